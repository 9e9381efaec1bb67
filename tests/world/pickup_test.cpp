// Coins and exp orbs: who takes them, who pays, the reward coins' pool and the
// orbs' values and payout.
#include "match/world/Object_Exp.h"
#include "match/world/Object_Gold.h"
#include "match/world/WorldObject.h"
#include "tests/world/world_fixture.h"

namespace {

using worldtest::OfflineWorld;

// The orb test compares this pointer with the source's current clip, to tell the payout sound from
// others played there.
const eng::AudioClip* payoutClip() {
  return eng::AudioClips::find("ExpPay");
}

using worldtest::Room;

TEST_F(OfflineWorld, ATouchedCoinPaysItsTakerFliesAndGoes) {
  moveTo({5, 0, 5});
  eng::Ref<eng::GameObject> coin = eng::instantiate("Map/Gold", {5, 0, 5.2f}, eng::Quat{});
  // Read before the first step, while the coin is still unpaid, so that the difference is this
  // coin's pay alone.
  const int gold = gm->getGold();
  step(2);
  auto* g = coin->getComponent<Object_Gold>();
  EXPECT_TRUE(g->get);
  EXPECT_EQ(gm->getGold(), gold + 1);
  EXPECT_TRUE(g->AS->isPlaying());
  EXPECT_GT(coin->transform().position().y, 1.4f) << "it flies over the taker";
  EXPECT_LT(coin->transform().localScale().x, 1.0f) << "shrinking";
  // Walking through it again pays nothing more.
  moveTo({5, 0, 4});
  // The step away from the coin is needed for the return to count as a new touch.
  step();
  moveTo({5, 0, 5});
  step();
  EXPECT_EQ(gm->getGold(), gold + 1);
  runSeconds(0.6f);
  EXPECT_FALSE(coin) << "a maze coin goes after its 0.5 s flight";
}

TEST_F(OfflineWorld, PickupsReachAPlayerAtAnyHeightTheGamePlacesItAt) {
  // 0.1 after a start, 1 after a respawn at a gate, 2.49 at the height cap.
  for (float y : {0.1f, 1.0f, 2.49f}) {
    // The player stands away while the coin and orb are made, so the first touch happens at the
    // height under test.
    moveTo({5, 0, 5});
    step();
    const int gold = gm->getGold();
    eng::Ref<eng::GameObject> coin = eng::instantiate("Map/Gold", {9, 0, 9}, eng::Quat{});
    auto* orb = eng::instantiate("Map/Exp2", {9, 0, 9}, eng::Quat{})->getComponent<Object_Exp>();
    orb->setting(3);
    step();
    moveTo({9, y, 9});
    step(2);
    EXPECT_EQ(gm->getGold(), gold + 1) << "height " << y;
    EXPECT_TRUE(orb->get) << "height " << y;
    runSeconds(1.5f);
  }
}

TEST_F(OfflineWorld, DoubleGoldDoublesMazeCoinsButNotRewardCoins) {
  me->DoubleGold = true;
  moveTo({5, 0, 5});
  eng::instantiate("Map/Gold", {5, 0, 5}, eng::Quat{});
  const int gold = gm->getGold();
  step(2);
  EXPECT_EQ(gm->getGold(), gold + 2);
  auto* reward = eng::instantiate("Map/Gold2", {5, 0, 5}, eng::Quat{})->getComponent<Object_Gold>();
  // Set pays at once, without a step. The total is 2 for the doubled maze coin and 1 for the
  // reward coin, so gold + 3.
  reward->Set(&me->transform());
  EXPECT_EQ(gm->getGold(), gold + 3);
}

TEST_F(OfflineWorld, ARewardCoinFliesForItsTimeThenWaitsInThePool) {
  moveTo({5, 0, 5});
  eng::Ref<eng::GameObject> coin = eng::instantiate("Map/Gold2", {0, 0, 0}, eng::Quat{});
  coin->getComponent<Object_Gold>()->Set(&me->transform());
  EXPECT_EQ(coin->transform().position(), (eng::Vec3{5, 0, 5})) << "placed at the player";
  // The two waits bracket the flight: at 0.6 s the coin has no parent, and by 0.8 s it hangs under
  // Gold2. A maze coin would be gone by then.
  runSeconds(0.6f);
  EXPECT_EQ(coin->transform().parent(), nullptr) << "still flying after 0.6 s";
  runSeconds(0.2f);
  ASSERT_TRUE(coin) << "a pooled coin is kept";
  EXPECT_EQ(coin->transform().parent(), &gm->Gold2->transform());
  EXPECT_EQ(coin->transform().position(), Object_Gold::kParked);
  // Gold is read after parking, so the next two seconds must neither move the coin nor pay for it
  // again.
  const int gold = gm->getGold();
  runSeconds(2);
  EXPECT_EQ(coin->transform().position(), Object_Gold::kParked) << "a parked coin sleeps";
  EXPECT_EQ(gm->getGold(), gold);
}

TEST_F(OfflineWorld, AThousandHitRewardsLeaveTheStepAsCheapAsTheFirst) {
  // A long stay in a room: every hit reward makes a coin that goes to the pool
  // after its flight. The parked coins lie at one point with their triggers
  // off, and the pool keeps a bounded number of them.
  testfloor::make(world);
  moveTo({5, 0, 5});
  runSeconds(1);
  // The baseline is taken after a second of settling and before the first reward, so any trigger
  // left on later shows as a higher count.
  const size_t colliders = world.physics().colliderCount();
  const int gold = gm->getGold();
  for (int i = 0; i < 1000; ++i) {
    WorldObject::PayRewardCoin();
    // Rewards come every 0.1 s and a flight lasts 0.6 to 0.8 s, so several coins are in the air at
    // once and the pool is drawn on and refilled throughout.
    runSeconds(0.1f);
  }
  // Lets the last coins land; one still flying would have its trigger on and would not be among
  // the pool's children.
  runSeconds(1);
  EXPECT_EQ(gm->getGold(), gold + 1000) << "every reward paid";
  const int pooled = gm->Gold2->transform().childCount();
  EXPECT_GT(pooled, 0);
  EXPECT_LE(pooled, Object_Gold::kMaxPooled);
  // Equal counts mean that no coin lives outside the pool: those beyond kMaxPooled were destroyed,
  // not just unparented.
  EXPECT_EQ(static_cast<int>(worldtest::allOf<Object_Gold>().size()), pooled) << "the others went";
  EXPECT_EQ(world.physics().colliderCount(), colliders) << "no parked coin's trigger is on";
  EXPECT_EQ(world.physics().eventCount(), 0u);

  // A coin taken out of the pool again has its trigger back while it flies.
  auto* coin = gm->Gold2->transform().child(0)->gameObject().getComponent<Object_Gold>();
  coin->transform().setParent(nullptr);
  // Set turns the trigger on again and pays the reward once more, hence 1001.
  coin->Set(&me->transform());
  EXPECT_TRUE(coin->gameObject().getComponent<eng::Collider>()->enabled());
  EXPECT_EQ(gm->getGold(), gold + 1001);
}

TEST(WorldPickups, EveryClientSeesACoinTakenButOnlyTheTakersClientPays) {
  Room room(2);
  const eng::Vec3 at{6, 0, 6};
  std::vector<eng::Ref<eng::GameObject>> coins;
  // Each client makes its own local copy of the coin at the same place, and coins[i] is the one in
  // client i's world.
  room.h.each([&](int) { coins.push_back(eng::instantiate("Map/Gold", at, eng::Quat{})); });
  const int gold0 = room.h.in(0, [] { return worldtest::gameManager()->getGold(); });
  const int gold1 = room.h.in(1, [] { return worldtest::gameManager()->getGold(); });
  // Only client 0 moves its player. Client 1 learns of it through the network and judges the touch
  // on its own copy of the coin.
  room.h.in(0, [&] { room.local(0)->transform().setPosition(at); });
  room.h.run(1);  // the position reaches client 1
  EXPECT_EQ(room.h.in(0, [] { return worldtest::gameManager()->getGold(); }), gold0 + 1);
  EXPECT_EQ(room.h.in(1, [] { return worldtest::gameManager()->getGold(); }), gold1) << "nothing paid there";
  EXPECT_FALSE(coins[0]);
  EXPECT_FALSE(coins[1]) << "client 1 saw client 0's player take its copy";
}

TEST_F(OfflineWorld, AMazeOrbDrawsItsValueFromItsStage) {
  MazeManager* mm = gm->MM.get();
  // Puts the seven gates at z 20, 40, up to 140, which makes eight stages.
  for (int k = 0; k < 7; ++k) mm->GatePoint[static_cast<size_t>(k)] = {0, 1, 20.0f * (k + 1)};
  struct Case {
    float z;
    int stage;
  };
  // The stage is one more than the number of gates strictly passed: z 20 is still stage 1, 20.01
  // is stage 2, 61 has passed three gates and is stage 4. Beyond the last gate it stays at 8.
  const Case cases[] = {{0, 1}, {20, 1}, {20.01f, 2}, {60, 3}, {61, 4}, {100.5f, 6}, {140.5f, 8}, {400, 8}};
  for (const Case& c : cases) {
    EXPECT_EQ(Object_Exp::StageAt(c.z), c.stage) << "z " << c.z;
    for (int n = 0; n < 40; ++n) {
      auto* orb = eng::instantiate("Map/Exp", {30, 0, c.z}, eng::Quat{})->getComponent<Object_Exp>();
      // The orb has its drawn value only after a step, so exp must not be read earlier.
      step();
      // Stages count from 1 and the table from 0. The range is half open: low can be drawn, high
      // cannot.
      const auto r = Object_Exp::kStageValue[static_cast<size_t>(c.stage - 1)];
      ASSERT_GE(orb->exp, r.low) << "z " << c.z;
      ASSERT_LT(orb->exp, r.high) << "z " << c.z;
      eng::destroy(&orb->gameObject());
    }
  }
}

TEST_F(OfflineWorld, AnOrbPaysTwoAStepAfterItsDelayWithASoundAtMultiplesOfSeven) {
  struct Case {
    int value;
    std::vector<int> payments;
    int sounds;
  };
  // The sound counts fit a check of what is left after a payment. 15 leaves 13, 11, 9, 7, 5, 3, 1,
  // 0 and sounds at 7 and 0; 14 leaves only even numbers and sounds just at 0. An orb of value 0
  // pays nothing and makes no sound.
  const Case cases[] = {
      {7, {2, 2, 2, 1}, 1}, {15, {2, 2, 2, 2, 2, 2, 2, 1}, 2}, {14, {2, 2, 2, 2, 2, 2, 2}, 1}, {0, {}, 0}};
  for (const Case& c : cases) {
    moveTo({5, 0, 5});
    step();
    auto* orb = eng::instantiate("Map/Exp2", {5, 0, 40}, eng::Quat{})->getComponent<Object_Exp>();
    eng::Ref<eng::GameObject> ref = &orb->gameObject();
    // Its sound source stands apart, so that the sound of its last step is heard
    // after it has gone.
    auto* sound = eng::createObject("OrbSound")->addComponent<eng::AudioSource>();
    orb->AS = sound;
    orb->setting(c.value);
    step();
    const int exp0 = gm->exp;
    moveTo({5, 0, 40});
    step();  // taken: the first step of its payout counts the delay
    // ref is tested first because an orb of value 0 may already be gone, and then orb must not be
    // read.
    ASSERT_TRUE(!ref || orb->get) << c.value;
    std::vector<int> paid;
    unsigned last = sound->playCount();
    int sounds = 0;
    int prev = gm->exp;
    // Ends when the orb goes; the limit of 200 steps keeps an orb that never finishes from hanging
    // the test. The body reads only gm and the separate sound source, never orb.
    for (int i = 0; i < 200 && ref; ++i) {
      step();
      // Steps without a payment, such as those of the delay, are left out, so the list holds just
      // the amounts in order.
      if (gm->exp != prev) paid.push_back(gm->exp - prev);
      prev = gm->exp;
      // A higher play count alone is not enough, since the source may have played another clip.
      if (sound->playCount() != last && sound->clip == payoutClip()) ++sounds;
      last = sound->playCount();
    }
    EXPECT_FALSE(ref) << "the orb goes once it has paid";
    EXPECT_EQ(paid, c.payments) << "value " << c.value;
    EXPECT_EQ(sounds, c.sounds) << "value " << c.value;
    EXPECT_EQ(gm->exp - exp0, c.value);
    moveTo({5, 0, 5});
    step();
  }
}

TEST_F(OfflineWorld, TheExpPassiveRaisesMazeOrbsOnly) {
  me->exp50 = true;
  moveTo({5, 0, 5});
  auto* maze = eng::instantiate("Map/Exp", {5, 0, 9}, eng::Quat{})->getComponent<Object_Exp>();
  auto* reward = eng::instantiate("Map/Exp2", {5, 0, 9}, eng::Quat{})->getComponent<Object_Exp>();
  reward->setting(5);
  step();
  // Set after the step in which the orb draws its own value, or the draw would overwrite it.
  maze->exp = 5;  // as if drawn
  moveTo({5, 0, 9});
  step();
  // Half more than 5 is 7.5, and the whole-number value keeps 7. The bonus is in exp right at the
  // touch, and one step is too short for the payout to have lowered it.
  EXPECT_EQ(maze->exp, 7);
  EXPECT_EQ(reward->exp, 5);
}

TEST_F(OfflineWorld, AnOrbWhoseTakerIsGonePaysTheRestWhereItIs) {
  moveTo({5, 0, 5});
  auto* orb = eng::instantiate("Map/Exp2", {5, 0, 5}, eng::Quat{})->getComponent<Object_Exp>();
  eng::Ref<eng::GameObject> ref = &orb->gameObject();
  orb->setting(20);
  step(2);
  ASSERT_TRUE(orb->get);
  // Read after the take and just before the player goes, with no step between, so the 20 checked
  // at the end are all paid without a taker.
  const int exp0 = gm->exp;
  net::destroy(&me->gameObject());
  runSeconds(0.3f);
  // The position is sampled twice, 0.2 s apart, while the orb still exists: the same value means
  // that it has stopped following.
  const eng::Vec3 left = orb->transform().position();
  runSeconds(0.2f);
  ASSERT_TRUE(ref);
  EXPECT_EQ(orb->transform().position(), left) << "it stays where it is";
  runSeconds(2);
  EXPECT_FALSE(ref);
  EXPECT_EQ(gm->exp - exp0, 20);
}

TEST_F(OfflineWorld, AnOrbsIdleAnimationsRunOnlyNearTheTarget) {
  // The orbs are 10 and 30 ahead in z, and later the far one is only 5 ahead. Both stand 4 to the
  // side, so the player does not take them in passing.
  moveTo({5, 0, 0});
  auto* near = eng::instantiate("Map/Exp2", {9, 0, 10}, eng::Quat{})->getComponent<Object_Exp>();
  auto* far = eng::instantiate("Map/Exp2", {9, 0, 30}, eng::Quat{})->getComponent<Object_Exp>();
  near->setting(3);
  far->setting(3);
  runSeconds(2.2f);
  EXPECT_TRUE(near->TP->enabled() && near->TR->enabled());
  EXPECT_FALSE(far->TP->enabled() || far->TR->enabled());
  moveTo({5, 0, 25});
  // The animations need not change in the step of the move, so the state is read only after the
  // same wait as before.
  runSeconds(2.2f);
  EXPECT_TRUE(far->TP->enabled() && far->TR->enabled());
}

TEST(WorldPickups, AnOrbTakenByAnotherClientsPlayerIsDroppedHereAndPaidThere) {
  Room room(2);
  const eng::Vec3 at{7, 0, 7};
  std::vector<eng::Ref<eng::GameObject>> orbs;
  room.h.each([&](int) {
    auto* o = eng::instantiate("Map/Exp2", at, eng::Quat{});
    o->getComponent<Object_Exp>()->setting(4);
    orbs.push_back(o);
  });
  // Client 1's exp is read before the touch, so an equal value later shows that the lost copy paid
  // nothing there.
  const int exp1 = room.h.in(1, [] { return worldtest::gameManager()->exp; });
  room.h.in(0, [&] { room.local(0)->transform().setPosition(at); });
  room.h.run(0.5);
  EXPECT_FALSE(orbs[1]) << "client 1's copy goes at the touch";
  EXPECT_EQ(room.h.in(1, [] { return worldtest::gameManager()->exp; }), exp1);
  // On the taker's client the orb must still exist, marked as taken, while client 1's copy has
  // gone without any payout.
  ASSERT_TRUE(orbs[0]);
  EXPECT_TRUE(room.h.in(0, [&] { return orbs[0]->getComponent<Object_Exp>()->get; }));
}

}  // namespace
