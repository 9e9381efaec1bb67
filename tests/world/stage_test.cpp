// Tunnels and the stage reward box: the pass, the stored counters and best
// times, the save point, the reward amounts and the box's payment.
#include "core/PrefsManager.h"
#include "match/world/Object_Exp.h"
#include "match/world/Object_Gold.h"
#include "match/world/Object_StageBox.h"
#include "match/world/Object_Tunnel.h"
#include "platform/store/prefs.h"
#include "tests/world/world_fixture.h"

namespace {

using worldtest::OfflineWorld;
using worldtest::stored;

Object_StageBox* stageBox() {
  auto boxes = worldtest::allOf<Object_StageBox>();
  return boxes.empty() ? nullptr : boxes.front();
}

class TunnelTest : public OfflineWorld {
 protected:
  // A tunnel leading into stage index n with its pivot at p (as the builder places it).
  Object_Tunnel* tunnel(int n, eng::Vec3 p) {
    auto* o = eng::instantiate("Map/Tunnel", p, eng::Quat{}, &gm->MM->mh->transform());
    auto* t = o->getComponent<Object_Tunnel>();
    t->stage = n;
    return t;
  }
  // Walks the local player through the tunnel's gap cell.
  void pass(eng::Vec3 pivot) {
    moveTo({pivot.x + 0.5f, 0, pivot.z - 1.5f});
    step();
    moveTo({pivot.x + 0.5f, 0, pivot.z});
    step();
    moveTo({pivot.x + 0.5f, 0, pivot.z + 1.5f});
    step();
  }
};

TEST_F(TunnelTest, TheFirstPassCountsTheStageStoresTheBestTimeAndRewards) {
  const std::string prefix = PrefsManager::PrefsKey.get();
  store::SecurePrefs::SetInt(prefix + "StageTime3", 120);
  const eng::Vec3 pivot{10.5f, -1, 12};
  tunnel(3, pivot);
  step();
  me->Playtime = 95.7f;
  pass(pivot);

  EXPECT_EQ(stored("StageClear3", 0), 1);
  EXPECT_EQ(gm->gate, 2) << "the player respawns at this gate";
  EXPECT_NEAR(gm->MM->waypointtime, 95.7f, 0.05f) << "the play time at the pass";
  EXPECT_EQ(stored("StageTime3", 0), 95);
  EXPECT_TRUE(worldtest::contains(worldtest::alerts(ViewManager::VM->InfoText),
                                  me->PlayerName + worldtest::lang("gate3")))
      << "\"Gatepass\" reached every copy, this one included";

  Object_StageBox* box = stageBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->tk->text, "3 Stage Clear");
  EXPECT_EQ(box->ogold, Object_Tunnel::StageGold(1.1f, 3));
  EXPECT_GE(box->oexp, Object_Tunnel::StageExp(1.1f, 5, 3));
  EXPECT_LE(box->oexp, Object_Tunnel::StageExp(1.1f, 7, 3));

  ASSERT_TRUE(gm->MM->SavePoint);
  eng::Transform& mark = gm->MM->SavePoint->transform();
  EXPECT_EQ(mark.parent(), &gm->MM->mh->transform());
  EXPECT_LT(eng::distance(mark.position(), {pivot.x + 0.5f, 0.5f, pivot.z + 0.25f}), 1e-4f);
  EXPECT_LT(eng::angle(mark.rotation(), eng::Quat::euler(35, 0, 0)), 0.01f);

  // Back through it, even after a respawn at its gate: it stays passed.
  me->Playtime = 50;
  pass({pivot.x, pivot.y, pivot.z - 3});
  pass(pivot);
  EXPECT_EQ(stored("StageClear3", 0), 1);
  EXPECT_EQ(stored("StageTime3", 0), 95);
  EXPECT_EQ(worldtest::allOf<Object_StageBox>().size(), 1u);

  // The next tunnel moves the marker and stores its first time.
  const eng::Vec3 next{20.5f, -1, 30};
  tunnel(4, next);
  step();
  me->Playtime = 140.2f;
  pass(next);
  EXPECT_EQ(stored("StageClear4", 0), 1);
  EXPECT_EQ(stored("StageTime4", 0), 140);
  EXPECT_EQ(gm->gate, 3);
  EXPECT_LT(eng::distance(gm->MM->SavePoint->transform().position(), {next.x + 0.5f, 1, next.z + 0.25f}),
            1e-4f);
}

TEST_F(TunnelTest, AnotherClientsPlayerPassesWithoutEffectHere) {
  const eng::Vec3 pivot{10.5f, -1, 12};
  Object_Tunnel* t = tunnel(2, pivot);
  auto* other = eng::createObject("OtherPlayer", &gm->PM->transform());
  other->setTag("Player");
  auto* cc = other->addComponent<eng::CharacterController>();
  cc->center = {0, 0.6f, 0};
  other->addComponent<net::NetworkView>()->bind(77, 5, {});
  other->addComponent<Player_Controller>()->pv = other->getComponent<net::NetworkView>();
  step();
  other->transform().setPosition({pivot.x + 0.5f, 0, pivot.z});
  step(2);
  EXPECT_FALSE(t->active);
  EXPECT_EQ(stored("StageClear2", 0), 0);
  EXPECT_EQ(stageBox(), nullptr);
}

// A room of three players of whom one has no player object: a tunnel's
// reward counts the players in the room.
TEST(StageRewardRoom, ATunnelPaysByThePlayersInTheRoom) {
  worldtest::Room room(3);
  room.h.in(2, [&] { net::destroy(&room.local(2)->gameObject()); });
  room.h.run(1);
  const eng::Vec3 pivot{10.5f, -1, 12};
  room.h.in(0, [&] {
    EXPECT_EQ(net::players().size(), 3u);
    EXPECT_EQ(worldtest::gameManager()->PM->transform().childCount(), 2) << "two player objects";
    auto* o = eng::instantiate("Map/Tunnel", pivot, eng::Quat{}, &worldtest::mazeManager()->mh->transform());
    o->getComponent<Object_Tunnel>()->stage = 3;
  });
  room.h.step();
  Player_Controller* me = room.local(0);
  for (float dz : {-1.5f, 0.0f, 1.5f}) {
    room.h.in(0, [&] { me->transform().setPosition({pivot.x + 0.5f, 0, pivot.z + dz}); });
    room.h.step();
  }
  room.h.in(0, [&] {
    Object_StageBox* box = stageBox();
    ASSERT_NE(box, nullptr);
    // c = 1 + 0.1 x 3 = 1.3: gold 1.3 x 12, exp 1.3 x d x 3 x 2.3 for d = 5, 6, 7.
    EXPECT_EQ(box->ogold, 15);
    EXPECT_TRUE(box->oexp == 44 || box->oexp == 53 || box->oexp == 62) << box->oexp;
  });
}

TEST(StageReward, FactorAndAmountsFollowTheRoomSize) {
  EXPECT_FLOAT_EQ(Object_Tunnel::RewardFactor(true, 16), 0.5f) << "offline whatever the room holds";
  EXPECT_FLOAT_EQ(Object_Tunnel::RewardFactor(false, 1), 1.1f);
  EXPECT_FLOAT_EQ(Object_Tunnel::RewardFactor(false, 11), 2.1f);
  EXPECT_FLOAT_EQ(Object_Tunnel::RewardFactor(false, 16), 2.1f);
  struct Row {
    float c;
    int stage, gold, expLow, expHigh;
  };
  const Row rows[] = {
      {0.5f, 1, 2, 5, 8},   {0.5f, 4, 8, 23, 32},   {0.5f, 7, 14, 40, 56},
      {1.1f, 1, 4, 12, 17}, {1.1f, 4, 17, 50, 70},  {1.1f, 7, 30, 88, 123},
      {2.1f, 1, 8, 24, 33}, {2.1f, 4, 33, 96, 135}, {2.1f, 7, 58, 169, 236},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(Object_Tunnel::StageGold(r.c, r.stage), r.gold) << r.c << " stage " << r.stage;
    EXPECT_EQ(Object_Tunnel::StageExp(r.c, 5, r.stage), r.expLow) << r.c << " stage " << r.stage;
    EXPECT_EQ(Object_Tunnel::StageExp(r.c, 7, r.stage), r.expHigh) << r.c << " stage " << r.stage;
  }
}

class StageBoxTest : public OfflineWorld {
 protected:
  void SetUp() override {
    OfflineWorld::SetUp();
    testfloor::make(world, testfloor::kMazeFloor);
  }
  Object_StageBox* box(int exp, int gold, int stage) {
    auto* b = eng::instantiate("Map/StageBox", me->transform().position(), eng::Quat{})
                  ->getComponent<Object_StageBox>();
    b->Setting(exp, gold, me->transform(), stage);
    return b;
  }
  // Steps until the box is gone; the times (from now) at which gold came in,
  // and when an orb appeared.
  void watch(eng::Ref<eng::GameObject> b, std::vector<float>& coins, float& orbAt) {
    int gold = gm->getGold();
    orbAt = -1;
    for (int i = 1; i < 2000 && (b || orbAt < 0); ++i) {
      step();
      const float t = static_cast<float>(i) * worldtest::kStep;
      for (int g = gm->getGold(); gold < g; ++gold) coins.push_back(t);
      if (orbAt < 0 && !worldtest::allOf<Object_Exp>().empty()) orbAt = t;
      if (!b && orbAt < 0 && i > 10) break;
    }
  }
};

TEST_F(StageBoxTest, CoinsComeAfterTwoSecondsAtThePaceThenTheOrbWithAllTheExp) {
  moveTo({5, 0, 5});
  // Three coins wait in the pool; the other seven are made.
  for (int i = 0; i < 3; ++i) {
    auto* c = eng::instantiate("Map/Gold2", Object_Gold::kParked, eng::Quat{}, &gm->Gold2->transform());
    c->getComponent<Object_Gold>()->get = true;
  }
  step();
  Object_StageBox* b = box(30, 10, 2);
  EXPECT_EQ(b->tk->text, "2 Stage Clear");
  EXPECT_TRUE(b->AS->isPlaying());
  eng::Ref<eng::GameObject> ref = &b->gameObject();
  std::vector<float> coins;
  float orbAt = -1;
  const int exp0 = gm->exp;
  watch(ref, coins, orbAt);
  ASSERT_EQ(coins.size(), 10u);
  // Each wait is counted down in fixed steps and the payment takes a step of
  // its own, so an interval is its length rounded up to whole steps, plus one.
  const float slack = 2 * worldtest::kStep;
  EXPECT_GE(coins[0], 2.0f);
  EXPECT_LE(coins[0], 2.0f + slack);
  for (size_t i = 1; i < coins.size(); ++i) {
    EXPECT_GE(coins[i] - coins[i - 1], 0.35f - 1e-3f) << i;
    EXPECT_LE(coins[i] - coins[i - 1], 0.35f + slack) << i;
  }
  EXPECT_GE(orbAt - coins.back(), 0.35f - 1e-3f);
  EXPECT_LE(orbAt - coins.back(), 0.35f + slack);
  EXPECT_FALSE(ref);
  runSeconds(2);
  EXPECT_EQ(gm->exp - exp0, 30) << "the orb pays the box's whole exp";
  // A coin back from its flight is reused: the three pooled coins serve all ten.
  EXPECT_EQ(gm->Gold2->transform().childCount(), 3);
  EXPECT_EQ(worldtest::allOf<Object_Gold>().size(), 3u);
}

TEST_F(StageBoxTest, AnEmptyGoldRewardShowsTheOrbAfterTwoSeconds) {
  moveTo({5, 0, 5});
  eng::Ref<eng::GameObject> ref = &box(12, 0, 1)->gameObject();
  std::vector<float> coins;
  float orbAt = -1;
  watch(ref, coins, orbAt);
  EXPECT_TRUE(coins.empty());
  EXPECT_GE(orbAt, 2.0f);
  EXPECT_LE(orbAt, 2.0f + 2 * worldtest::kStep);
}

TEST_F(StageBoxTest, TheBonusRaisesStageRewardsButNotTheMazeClear) {
  moveTo({5, 0, 5});
  me->StageBounus20 = true;
  Object_StageBox* stage = box(25, 9, 4);
  EXPECT_TRUE(stage->bounus20);
  EXPECT_EQ(stage->oexp, 30);
  EXPECT_EQ(stage->ogold, 10);
  Object_StageBox* clear = box(25, 9, Object_StageBox::kMazeClearStage);
  EXPECT_FALSE(clear->bounus20);
  EXPECT_EQ(clear->oexp, 25);
  EXPECT_EQ(clear->ogold, 9);
  EXPECT_EQ(clear->tk->text, "Maze Clear");
  EXPECT_FALSE(clear->AS->isPlaying()) << "the maze clear plays no sound";
}

TEST_F(StageBoxTest, ABoxWhosePlayerIsGoneGoesWithoutPaying) {
  moveTo({5, 0, 5});
  eng::Ref<eng::GameObject> ref = &box(40, 20, 3)->gameObject();
  runSeconds(0.5f);
  const int gold = gm->getGold();
  net::destroy(&me->gameObject());
  runSeconds(3);
  EXPECT_FALSE(ref);
  EXPECT_EQ(gm->getGold(), gold);
  EXPECT_TRUE(worldtest::allOf<Object_Exp>().empty());
}

}  // namespace
