// The local player's loop: play time, height, movement, damage, death and the
// removal that follows, the key left behind, the warp to the start.
#include "tests/player/player_fixture.h"

namespace {

using playertest::makeCharacter;
using playertest::OfflineGame;

// Runs each test in a fresh offline main scene where GameStart is held, so no maze is generated
// and the start pad is the floor the standing tests rely on.
class PlayerLoop : public OfflineGame {
 protected:
  // A place on the start pad, in front of the maze entrance.
  static constexpr eng::Vec3 kOnThePad{1, 0, -2};
  // The move comes after spawn has already stepped the world once, so the player is teleported
  // from where it appeared. A failed spawn returns null, which is why callers assert before using
  // the result.
  Player_Controller* spawnAt(eng::Vec3 p, int hp = 2) {
    Player_Controller* pc = spawn(makeCharacter({hp}));
    if (pc) pc->transform().setPosition(p);
    return pc;
  }
  bool menuShown() const { return ViewManager::VM->Menu->activeSelf(); }
  std::vector<eng::GameObject*> droppedKeys() { return world.findAllWithTag("Object_Key"); }
};

// Walks one timeline measured from the hit: silence at 0.44 s, the die sound by 0.54 s, the ad
// pending at 1.04 s, no menu at 2.84 s, the menu by 3.14 s, the player still there at 3.94 s and
// gone by 4.24 s. Changing one wait shifts every later check.
TEST_F(PlayerLoop, DeathPlaysTheSoundThenTheAdThenShowsTheMenuAndRemovesThePlayer) {
  Player_Controller* pc = spawnAt({1, 0, 1}, 1);
  ASSERT_NE(pc, nullptr);
  // The reference turns false once the player is destroyed. The raw pointer must not be used after
  // that, so the removal is tested through this one.
  eng::Ref<Player_Controller> ref(pc);
  pc->Hit(1);
  EXPECT_FALSE(pc->Alive);
  EXPECT_FALSE(pc->ani->getBool("Alive"));
  EXPECT_EQ(gm->HM->hitpoint, 0);

  runSeconds(0.44f);
  EXPECT_NE(pc->AS->clip, pc->aDie);
  runSeconds(0.1f);
  EXPECT_EQ(pc->AS->clip, pc->aDie);
  EXPECT_TRUE(pc->AS->isPlaying());
  EXPECT_FALSE(gm->isInvoking("ShowInterstitial"));
  runSeconds(0.5f);
  EXPECT_TRUE(gm->isInvoking("ShowInterstitial")) << "the death ad is scheduled 1 s after the death";

  // A dead player neither dies again nor takes damage or moves.
  pc->Dead();
  // The first death's sound call has already run by now, so a pending one could only come from the
  // second Dead.
  EXPECT_FALSE(pc->isInvoking("PlayDieSound"));
  const eng::Vec3 at = pc->transform().position();
  pc->Hit(1);
  pc->Control(1, 1);
  EXPECT_EQ(gm->HM->hitpoint, 0);
  EXPECT_EQ(pc->transform().position(), at);

  runSeconds(1.8f);  // 2.84 s after the death
  EXPECT_FALSE(menuShown());
  runSeconds(0.3f);
  EXPECT_TRUE(menuShown());
  EXPECT_TRUE(ref);
  runSeconds(0.8f);  // 3.94 s
  EXPECT_TRUE(ref) << "removed 1 s of real time after the menu";
  runSeconds(0.3f);
  EXPECT_FALSE(ref);
  // The manager's own reference empties with the player, so no separate reset is needed before the
  // next spawn.
  EXPECT_FALSE(gm->PlayerTransform);
}

// Placing the player at -10.5 puts it under the fall limit directly, and a single step must notice
// it. The 4.3 s wait then covers both the menu and the removal, as after a death by damage.
TEST_F(PlayerLoop, AFallBelowTheLimitRemovesThePlayerWithoutSoundOrAd) {
  Player_Controller* pc = spawnAt({1, 0, 1});
  ASSERT_NE(pc, nullptr);
  eng::Ref<Player_Controller> ref(pc);
  pc->transform().setPosition({1, -10.5f, 1});
  step();
  EXPECT_FALSE(pc->Alive);
  EXPECT_TRUE(pc->ani->getBool("Alive")) << "no death animation for a fall";
  runSeconds(4.3f);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(gm->isInvoking("ShowInterstitial"));
  EXPECT_TRUE(menuShown());
}

// The start pad is part of the main scene: it stands before any maze does.
TEST_F(PlayerLoop, APlayerAtTheStartPointComesToRestOnTheStartPadAndStandsStill) {
  // The warp overrides the spawn position, so only its own start point counts. The fall onto the
  // pad is vertical, which is why x and z are compared exactly while y only has to lie between
  // -0.45 and 0.
  Player_Controller* pc = spawnAt(kOnThePad);
  ASSERT_NE(pc, nullptr);
  pc->PlayerStartPointWarp();
  runSeconds(0.5f);
  const eng::Vec3 rest = pc->transform().position();
  EXPECT_EQ(rest.x, Player_Controller::kStartPoint.x);
  EXPECT_EQ(rest.z, Player_Controller::kStartPoint.z);
  EXPECT_LT(rest.y, 0) << "down from the start point's height onto the floor";
  EXPECT_GT(rest.y, -0.45f);
  runSeconds(3);
  // Exact equality after three more seconds: a standing player must neither sink nor jitter, and
  // its fall speed stays at zero instead of building up under gravity.
  EXPECT_EQ(pc->transform().position(), rest);
  EXPECT_EQ(pc->fall_speed, 0);
  EXPECT_TRUE(pc->Alive);
}

// With no maze built the pad's front edge is the edge of the world.
TEST_F(PlayerLoop, WalkingOffTheEdgeOfTheWorldFallsBelowTheLimitAndTakesTheFallPath) {
  Player_Controller* pc = spawnAt({2.5f, 0, -1});
  ASSERT_NE(pc, nullptr);
  eng::Ref<Player_Controller> ref(pc);
  runSeconds(0.5f);
  const float floor = pc->transform().position().y;
  float walked = 0, fell = 0;
  // Each step's time goes to walking or falling, depending on whether the player is more than 1e-3
  // below its resting height. The 10 s total ends the loop even if the player never falls.
  while (pc->Alive && walked + fell < 10) {
    pc->Control(0, 1);
    step();
    (pc->transform().position().y < floor - 1e-3f ? fell : walked) += playertest::kStep;
  }
  EXPECT_FALSE(pc->Alive);
  EXPECT_LT(walked, 0.5f) << "a few steps to the edge";
  // From the floor to the fall limit takes sqrt(2 h / g), about 1.4 s, in free fall.
  EXPECT_GT(fell, 1.3f);
  EXPECT_LT(fell, 2.0f);
  EXPECT_LT(pc->transform().position().y, Player_Controller::kFallLimit);
  EXPECT_TRUE(pc->ani->getBool("Alive")) << "no death animation for a fall";
  runSeconds(4.3f);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(gm->isInvoking("ShowInterstitial"));
  EXPECT_TRUE(menuShown());
}

// After one second from rest the speed equals kGravity times 1 and the drop is half of kGravity.
// The tolerances leave room for the error of adding the fall up in steps. Dead then has to freeze
// the player in mid-air.
TEST_F(PlayerLoop, AFallGainsSpeedByGravityAndADeadPlayerNoLongerFalls) {
  Player_Controller* pc = spawnAt(kOnThePad);
  ASSERT_NE(pc, nullptr);
  runSeconds(0.5f);
  EXPECT_EQ(pc->fall_speed, 0) << "standing";
  pc->transform().setPosition({2.5f, 0, 10});  // over nothing
  runSeconds(1);
  EXPECT_NEAR(pc->fall_speed, Player_Controller::kGravity, 0.05f);
  EXPECT_NEAR(pc->transform().position().y, -0.5f * Player_Controller::kGravity, 0.15f) << "g t^2 / 2";
  pc->Dead();
  const eng::Vec3 at = pc->transform().position();
  runSeconds(1);
  EXPECT_EQ(pc->transform().position(), at);
}

TEST_F(PlayerLoop, AReusableKeyStaysInTheMazeWhereThePlayerDied) {
  for (bool once : {false, true}) {
    SCOPED_TRACE(once ? "one-use key" : "reusable key");
    // The player dies at height 1.2 before any step and a dead player does not fall, so a key
    // found at 0.25 did not simply take over the player's height.
    Player_Controller* pc = spawnAt({3, 1.2f, 7}, 1);
    ASSERT_NE(pc, nullptr);
    once ? pc->KeyOnce() : pc->Key();
    pc->Hit(1);
    // By 3.2 s the menu is up and the key has been left, but the player is not yet removed. The
    // later 1.2 s bring the total to 4.4 s, past the removal, so the next round spawns afresh.
    runSeconds(3.2f);
    const auto keys = droppedKeys();
    if (once) {
      EXPECT_TRUE(keys.empty()) << "a one-use key is lost";
    } else {
      ASSERT_EQ(keys.size(), 1u);
      // Dropped at height 0; a lying key shows itself at 0.25.
      const eng::Vec3 at = keys[0]->transform().position();
      EXPECT_EQ(at.x, 3);
      EXPECT_EQ(at.z, 7);
      EXPECT_FLOAT_EQ(at.y, 0.25f);
    }
    runSeconds(1.2f);
    // Keys left by the reusable round would be counted in the one-use round, which expects none.
    for (auto* k : keys) eng::destroy(k);
    step();
  }
}

TEST_F(PlayerLoop, MovementFollowsTheStickAndPoisonSwapsTheAxes) {
  Player_Controller* pc = spawnAt({1, 0, 1});
  ASSERT_NE(pc, nullptr);
  const float a = pc->move_speed;
  struct Case {
    bool poison;
    eng::Vec2 stick;
    eng::Vec3 moved;
  };
  // A healthy stick (x, y) moves along (x, z). Poison swaps the two and keeps the signs: stick (0,
  // -1) gives a move of -1 along x and 0 along z.
  const Case cases[] = {
      {false, {1, 0}, {1, 0, 0}},
      {false, {0, 1}, {0, 0, 1}},
      {true, {1, 0}, {0, 0, 1}},
      {true, {0, -1}, {-1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.poison ? "poisoned " : "") << c.stick.x << "," << c.stick.y);
    pc->poison = c.poison;
    const eng::Vec3 before = pc->transform().position();
    // Control moves the player within the call, by move_speed for a full stick. No step runs
    // before the measurement, so gravity and the frame's own updates stay out of it.
    pc->Control(c.stick.x, c.stick.y);
    const eng::Vec3 d = pc->transform().position() - before;
    EXPECT_NEAR(d.x, c.moved.x * a, 1e-4f);
    EXPECT_NEAR(d.z, c.moved.z * a, 1e-4f);
    EXPECT_NEAR(eng::dot(pc->transform().forward(), c.moved), 1.0f, 1e-4f) << "faces the way it moved";
    EXPECT_EQ(pc->ani->getFloat("Speed"), 1);
    EXPECT_TRUE(pc->AS2->isPlaying());
  }
  pc->add_move_speed = 0.1f;
  pc->poison = false;
  const float x = pc->transform().position().x;
  pc->Control(1, 0);
  EXPECT_NEAR(pc->transform().position().x - x, a + 0.1f, 1e-4f);
  pc->Controld();
  EXPECT_EQ(pc->ani->getFloat("Speed"), 0);
}

TEST_F(PlayerLoop, PlayTimeCountsUntilTheGoalAndTheHeightIsCapped) {
  Player_Controller* pc = spawnAt(kOnThePad);
  ASSERT_NE(pc, nullptr);
  runSeconds(1.5f);
  EXPECT_NEAR(pc->Playtime, 1.5f, 0.05f);
  // The label shows whole seconds cut off, not rounded: about 1.5 s reads as 1.
  EXPECT_EQ(ViewManager::VM->GameTimeText->text(), "1");
  gm->MazeGoal = true;
  const float t = pc->Playtime;
  runSeconds(1);
  EXPECT_EQ(pc->Playtime, t);

  // Height 3 is above the cap, so one step sets the player to 2.49.
  pc->transform().setPosition({1, 3, -2});
  step();
  EXPECT_FLOAT_EQ(pc->transform().position().y, 2.49f);
  runSeconds(1);  // back on the floor
  // The second before this let the player land and lose its fall speed. Starting from rest, one
  // step's drop is less than 0.01, so a height still above 2.49 shows that the cap did not act.
  pc->transform().setPosition({1, 2.5f, -2});
  step();
  EXPECT_GT(pc->transform().position().y, 2.49f) << "only above 2.5: at 2.5 it just falls";
}

TEST_F(PlayerLoop, DamageHitsPointsUnlessInvincible) {
  Player_Controller* pc = spawnAt({1, 0, 1}, 3);
  ASSERT_NE(pc, nullptr);
  pc->invincibility = true;
  pc->Hit(2);
  EXPECT_EQ(gm->HM->hitpoint, 3);
  EXPECT_FALSE(pc->Particle->isPlaying());
  pc->invincibility = false;
  pc->Hit(2);
  EXPECT_EQ(gm->HM->hitpoint, 1);
  EXPECT_TRUE(pc->Alive);
  EXPECT_TRUE(pc->Particle->isPlaying());
  EXPECT_TRUE(pc->ani->getBool("Hit"));
  EXPECT_EQ(pc->AS->clip, pc->aHit);
  // The points go from 3 to 1 by the hit, then to 2 here. Starting two below the original 3 leaves
  // room to tell a gain of one from a larger one.
  pc->HPRegen(7);
  EXPECT_EQ(gm->HM->hitpoint, 2) << "one point whatever the argument";
}

// (A report from another client while the fence stands is shown without a
// coin: tests/world checks it in a room.)
TEST_F(PlayerLoop, AHitReportNamingNoPlayerOfTheRoomIsDropped) {
  Player_Controller* pc = spawnAt({1, 0, 1});
  ASSERT_NE(pc, nullptr);
  gm->Wait = world.createObject("fence");
  // Called directly, as if the report had arrived, with a name that belongs to nobody in the room.
  pc->Hitting("Zed");
  EXPECT_FALSE(playertest::contains(playertest::alerts(*ViewManager::VM->AlertText2),
                                    "Zed" + LangManager::LM->getLang("damage")));
}

TEST_F(PlayerLoop, WarpToTheStartClearsKeyPlayTimeCastObjectsAndItems) {
  Player_Controller* pc = spawnAt({4, 0, 30});
  ASSERT_NE(pc, nullptr);
  pc->Key();
  // Lets the play time rise above zero, so that the reset below is visible.
  runSeconds(0.5f);
  eng::GameObject* skills = world.findIncludingInactive("PlayerSkill");
  // Two kinds of cast object go under the skill holder: this one is created through the network,
  // the next is a plain local object. The warp must remove both without logging an ownership
  // refusal.
  eng::Ref<eng::GameObject> own = net::instantiate("Map/Bomb", {0, 0, 0}, eng::Quat{}, 0);
  ASSERT_TRUE(own);
  own->transform().setParent(&skills->transform());
  eng::Ref<eng::GameObject> plain = world.createObject("cast", &skills->transform());
  eng::Ref<eng::GameObject> item = world.createObject("item", &gm->ItemGrid->transform());

  pc->PlayerStartPointWarp();
  EXPECT_EQ(pc->transform().position(), (eng::Vec3{2.5f, 0, -3.5f}));
  EXPECT_FALSE(gm->Key);
  EXPECT_EQ(pc->Playtime, 0);
  // The grid is empty straight after the warp, while the references to the removed objects are
  // checked only after a step, when their destruction has taken effect.
  EXPECT_EQ(gm->ItemGrid->transform().childCount(), 0);
  step();
  EXPECT_FALSE(own);
  EXPECT_FALSE(plain);
  EXPECT_FALSE(item);
  EXPECT_FALSE(logged("only the owner"));
}

}  // namespace
