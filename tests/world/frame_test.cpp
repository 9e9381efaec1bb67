// The world objects' frame: the distance rule, the contact rule, damage and
// protection, and the checked reward calls.
#include "match/world/Object_Gold.h"
#include "match/world/WorldObject.h"
#include "tests/world/world_fixture.h"

namespace {

using worldtest::alerts;
using worldtest::contains;
using worldtest::lang;
using worldtest::OfflineWorld;
using worldtest::Room;

// A cast hazard as the hazards use the frame: its reward call goes through the
// shared handler; `alertOwnHit` as the fire (true) or the snake and spike.
class TestHazard : public WorldObject {
 public:
  // Handed to HitReward. When false, a hit on the caster's own player gives no alert either; the
  // damage test flips it between its steps.
  bool alertOwnHit = true;
  void HittingPlayer2(const std::string& victim) {
    HitReward(getComponent<net::NetworkView>(), victim, "HittingPlayer2", alertOwnHit);
  }
  // Makes the method callable by name. Damage and rpc below pass "HittingPlayer2" as a string, so
  // a rename here has to reach those strings too.
  ENG_METHODS_EXTENDING(TestHazard, WorldObject, ENG_METHOD(HittingPlayer2))
};

// Must run before the first instantiate of "Test/Hazard", which finds the template by this name.
// The offline damage test calls it directly, the room tests through SetUp.
void registerTestHazard() {
  eng::Templates::add("Test/Hazard", [](eng::GameObject& o) {
    o.addComponent<net::NetworkView>();
    o.addComponent<TestHazard>();
  });
}

TEST_F(OfflineWorld, NearMeansStrictlyWithinTwentyInDepthOfTheCameraTarget) {
  struct Case {
    float playerZ, z;
    bool near;
  };
  // The pairs sit on both sides of the limit. Target -1 and object 19 are exactly 20 apart, so
  // far; 18.99 leaves 19.99, so near. The targets at 50 and -1 show that the distance counts from
  // the target and not from the origin.
  const Case cases[] = {
      {0, 20, false},     {0, -20, false}, {0, 19.99f, true},  {0, -19.99f, true}, {50, 70.5f, false},
      {50, 30.01f, true}, {-1, 19, false}, {-1, 18.99f, true}, {-1, -21, false},   {-1, -20.99f, true},
  };
  for (const Case& c : cases) {
    gm->PlayerZ = c.playerZ;
    EXPECT_EQ(WorldObject::IsNear(c.z), c.near) << "target " << c.playerZ << ", object " << c.z;
  }
}

TEST_F(OfflineWorld, AFarCoinStandsStillAndWakesSoonAfterTheTargetComesNear) {
  auto* coinObject = eng::instantiate("Map/Gold", {8, 0, 60}, eng::Quat{});
  ASSERT_NE(coinObject, nullptr);
  eng::Ref<eng::GameObject> coin = coinObject;
  auto* edge = eng::instantiate("Map/Gold", {8, 0, 20}, eng::Quat{});
  auto* inside = eng::instantiate("Map/Gold", {8, 0, 19.5f}, eng::Quat{});
  // The target's depth is now 0, which puts the three coins at distances 60, 20 and 19.5. Only the
  // last may turn.
  moveTo({2.5f, 0, 0});
  runSeconds(3);
  EXPECT_LT(eng::angle(coin->transform().rotation(), eng::Quat{}), 1e-4f) << "far: it does not turn";
  EXPECT_LT(eng::angle(edge->transform().rotation(), eng::Quat{}), 1e-4f) << "exactly 20 ahead is far";
  EXPECT_GT(eng::angle(inside->transform().rotation(), eng::Quat{}), 1.0f) << "19.5 ahead is near";

  // Depth 55 is 5 short of the coin at 60, well inside the limit, so what remains to measure is
  // the delay before it notices.
  moveTo({2.5f, 0, 55});
  double woke = -1;
  // Stops at the first frame in which the rotation differs from the start. After 200 frames
  // without a turn, woke is still -1 and the assertion below fails.
  for (int i = 0; i < 200 && woke < 0; ++i) {
    step();
    if (eng::angle(coin->transform().rotation(), eng::Quat{}) > 1e-4f) woke = i * worldtest::kStep;
  }
  ASSERT_GE(woke, 0) << "the coin never woke";
  EXPECT_LE(woke, 2.2) << "the target's depth is read once a second, the coin tests it every 0.1 s";
}

TEST_F(OfflineWorld, OnlyPlayerTaggedCollidersCount) {
  // The crate has a collider but neither tag nor player component. The tag is added further down,
  // so the two conditions are tested one after the other.
  auto* other = eng::createObject("Crate");
  other->addComponent<eng::BoxCollider>();
  EXPECT_EQ(WorldObject::PlayerOf(*other->getComponent<eng::Collider>()), nullptr);
  EXPECT_EQ(WorldObject::LocalPlayerOf(*me->cc), me);
  other->setTag("Player");
  EXPECT_EQ(WorldObject::PlayerOf(*other->getComponent<eng::Collider>()), nullptr)
      << "a tagged object without a player component is nobody";
}

TEST_F(OfflineWorld, DamageHonoursTheProtectionAndPaysOnlyWhileTheVictimLives) {
  registerTestHazard();
  GameManager* g = gm;
  auto* hazard = net::instantiate("Test/Hazard", {0, 0, 0}, eng::Quat{}, 0);
  ASSERT_NE(hazard, nullptr);
  net::NetworkView* view = hazard->getComponent<net::NetworkView>();
  const int hp = g->HM->hitpoint;

  // The second argument is the victim's protection. When it is true, Damage returns false and
  // leaves both the hit points and the alerts alone.
  EXPECT_FALSE(WorldObject::Damage(*me, true, view, "HittingPlayer2"));
  step();
  EXPECT_EQ(g->HM->hitpoint, hp) << "protected: no damage";
  EXPECT_FALSE(contains(alerts(ViewManager::VM->AlertText2), me->PlayerName + lang("damage")))
      << "protected: no reward call";

  // The player's own fire: damage, then on its own client the alert with its
  // own name and no coin.
  const int gold = g->getGold();
  // The same call without protection returns true and costs one hit point. Victim and hazard owner
  // are the same client here, which is why the gold must not move.
  EXPECT_TRUE(WorldObject::Damage(*me, false, view, "HittingPlayer2"));
  step();
  EXPECT_EQ(g->HM->hitpoint, hp - 1);
  EXPECT_TRUE(contains(alerts(ViewManager::VM->AlertText2), me->PlayerName + lang("damage")));
  EXPECT_EQ(g->getGold(), gold);

  // A snake or spike of one's own: nothing at all.
  ViewManager::VM->AlertText2->Q.clear();
  // A line on display has already left the queue, so the label is emptied as well; otherwise the
  // previous damage line could pass for a new one.
  ViewManager::VM->AlertText2->UL->setText("");
  hazard->getComponent<TestHazard>()->alertOwnHit = false;
  WorldObject::Damage(*me, false, view, "HittingPlayer2");
  step();
  EXPECT_TRUE(alerts(ViewManager::VM->AlertText2).empty());

  // A hit that kills reports nothing.
  hazard->getComponent<TestHazard>()->alertOwnHit = true;
  while (g->HM->hitpoint > 1) me->Hit(1);
  // The loop above left one hit point, so this hit kills. The alert list was empty before it and
  // must stay so, even with alertOwnHit on.
  WorldObject::Damage(*me, false, view, "HittingPlayer2");
  step();
  EXPECT_FALSE(me->Alive);
  EXPECT_TRUE(alerts(ViewManager::VM->AlertText2).empty());
}

// Client 0 owns a cast hazard; clients 1 and 2 report hits on their copies.
class RewardRoom : public ::testing::Test {
 protected:
  void SetUp() override {
    registerTestHazard();
    // The hazard is cast once all three clients have their local player, because the tests need
    // those players' names and their owners.
    ASSERT_TRUE(room.h.runUntil([&] { return room.local(0) && room.local(1) && room.local(2); }));
    hazard = room.h.in(0, [] { return net::instantiate("Test/Hazard", {0, 0, 30}, eng::Quat{}, 0); });
    ASSERT_TRUE(hazard);
    // The view id is the same on each client, which lets copyOn find the copies of this one
    // hazard.
    viewId = room.h.in(0, [&] { return hazard->getComponent<net::NetworkView>()->viewId(); });
    ASSERT_TRUE(room.h.runUntil([&] { return copyOn(1) && copyOn(2); }));
    for (int i = 0; i < 3; ++i) names.push_back(room.local(i)->PlayerName);
    // Victims are reported by name, so two equal names would make a forged report look like an
    // honest one.
    ASSERT_NE(names[0], names[1]);
    ASSERT_NE(names[1], names[2]);
    room.h.run(1);  // the start's own alerts have shown
  }
  // Returns null until the hazard has reached client i; SetUp polls it for that reason. The search
  // runs inside client i's world and sees the views of that client.
  net::NetworkView* copyOn(int i) {
    return room.h.in(i, [&]() -> net::NetworkView* {
      for (auto* v : worldtest::allOf<net::NetworkView>())
        if (v->viewId() == viewId) return v;
      return nullptr;
    });
  }
  // Client i reports a hit on `victim` to the hazard's owner.
  void report(int i, const std::string& victim) {
    // Target::All runs the method on every client, the sender included. That is what lets the
    // tests check that copies without ownership stay silent.
    room.h.in(i, [&] { copyOn(i)->rpc("HittingPlayer2", net::Target::All, victim); });
    room.h.run(0.3);
  }
  int gold(int i) {
    return room.h.in(i, [] { return worldtest::gameManager()->getGold(); });
  }
  bool shown(int i, const std::string& victim) {
    return room.h.in(i,
                     [&] { return contains(alerts(ViewManager::VM->AlertText2), victim + lang("damage")); });
  }
  // Lets four seconds of alerts run off, then empties queue and label on each client, so that a
  // later shown() can't be satisfied by an earlier report.
  void quiet() {
    room.h.run(4);
    room.h.each([](int) {
      ViewManager::VM->AlertText2->Q.clear();
      ViewManager::VM->AlertText2->UL->setText("");
    });
  }

  Room room{3};
  // Declared after room, so it is destroyed before the room whose object it refers to.
  eng::Ref<eng::GameObject> hazard;
  int viewId = 0;
  std::vector<std::string> names;
};

TEST_F(RewardRoom, AReportFromTheVictimsOwnClientPaysTheOwnerAlertAndCoin) {
  const int before = gold(0);
  report(1, names[1]);
  EXPECT_TRUE(shown(0, names[1]));
  EXPECT_EQ(gold(0), before + 1) << "the reward coin pays at once";
  EXPECT_FALSE(shown(1, names[1])) << "copies that do not own the hazard do nothing";
  EXPECT_FALSE(shown(2, names[1]));
  EXPECT_EQ(room.h.in(0, [] { return static_cast<int>(worldtest::allOf<Object_Gold>().size()); }), 1)
      << "one reward coin flies over the owner";
}

TEST_F(RewardRoom, AReportNamingAnotherClientsPlayerOrNobodyIsDroppedAndLogged) {
  const int before = gold(0);
  // Two ways to fail the check: client 1 names client 2's player, and client 2 names a player that
  // does not exist. Neither may leave an alert or a coin with the owner.
  report(1, names[2]);
  report(2, "nobody");
  EXPECT_FALSE(shown(0, names[2]));
  EXPECT_FALSE(shown(0, "nobody"));
  EXPECT_EQ(gold(0), before);
  EXPECT_TRUE(room.logged(0, "whose player is not the victim it names"));
}

TEST_F(RewardRoom, BeforeTheStartTheAlertShowsWithoutACoin) {
  // A set Wait means that the start fence still stands. Any object will do for it.
  room.h.in(0, [] { worldtest::gameManager()->Wait = eng::createObject("Fence"); });
  const int before = gold(0);
  report(1, names[1]);
  EXPECT_TRUE(shown(0, names[1]));
  EXPECT_EQ(gold(0), before);
}

TEST_F(RewardRoom, NothingIsPaidOnceTheLocalPlayerIsGone) {
  // Client 0 still owns the hazard and still gets the report; what it lacks is a player to be
  // paid.
  room.h.in(0, [] { net::destroy(&worldtest::gameManager()->PlayerTransform->gameObject()); });
  room.h.run(0.3);
  // The reference must have emptied itself by now, or the test would run with the player still
  // present.
  ASSERT_FALSE(room.h.in(0, [] { return static_cast<bool>(worldtest::gameManager()->PlayerTransform); }));
  const int before = gold(0);
  report(1, names[1]);
  EXPECT_FALSE(shown(0, names[1]));
  EXPECT_EQ(gold(0), before);
  EXPECT_EQ(room.h.in(0, [] { return static_cast<int>(worldtest::allOf<Object_Gold>().size()); }), 0);
}

TEST_F(RewardRoom, APlayersHitReportIsCheckedTheSameWay) {
  // Client 1's copy of client 0's player. A call through its view reaches client 0 as the owner,
  // just as a report through a hazard's copy does.
  Player_Controller* attackerOn1 = room.copy(1, 0);
  const int before = gold(0);
  // Client 1 claims a hit on client 2's player: dropped.
  room.h.in(1, [&] { attackerOn1->pv->rpc("Hitting", net::Target::All, names[2]); });
  room.h.run(0.3);
  EXPECT_FALSE(shown(0, names[2]));
  EXPECT_EQ(gold(0), before);
  EXPECT_TRUE(room.logged(0, "\"Hitting\""));
  // Its own player's hit report pays.
  quiet();
  // Same sender and same view as the dropped call. The name alone differs, so the name decides.
  room.h.in(1, [&] { attackerOn1->pv->rpc("Hitting", net::Target::All, names[1]); });
  room.h.run(0.3);
  EXPECT_TRUE(shown(0, names[1]));
  EXPECT_EQ(gold(0), before + 1);
  // While the fence stands: the alert without a coin.
  quiet();
  room.h.in(0, [] { worldtest::gameManager()->Wait = eng::createObject("Fence"); });
  room.h.in(2, [&] { room.copy(2, 0)->pv->rpc("Hitting", net::Target::All, names[2]); });
  room.h.run(0.3);
  EXPECT_TRUE(shown(0, names[2]));
  // Still the one coin from client 1's report; client 2's valid report added none.
  EXPECT_EQ(gold(0), before + 1);
}

}  // namespace
