// The movement skills' timelines: jump, dash, fly, charge and the timed speed-up.
#include <algorithm>
#include <vector>

#include "match/skills/MovementSkills.h"
#include "tests/skills/skills_fixture.h"

namespace skilltest {
namespace {

class Movement : public OfflineGame {
 protected:
  // Spawns a character with one skill and returns its button.
  eng::GameObject* withSkill(int id) {
    pc = spawn(makeCharacter({.skill1 = id}));
    if (!pc || active().size() != 1) return nullptr;
    return active()[0];
  }
  eng::Vec3 at() const { return pc->transform().position(); }
  // Lets the player come down onto what it stands on; its height there.
  float land() {
    runSeconds(0.5f);
    return at().y;
  }
  // The top of a maze wall block.
  static constexpr float kWallTop = 0.5f;

  Player_Controller* pc = nullptr;
};

TEST_F(Movement, JumpRisesForPointSixSecondsOverTheWallsAndLandsBackOnTheFloor) {
  eng::GameObject* b = withSkill(1);
  ASSERT_NE(b, nullptr);
  auto* jump = b->getComponent<Skill_Jump>();
  const float floor = land();
  EXPECT_NEAR(floor, testfloor::kMazeFloor, 0.02f) << "it stands on the start pad";
  const unsigned sounds = skillSounds();

  ASSERT_TRUE(tap(*b));
  EXPECT_NEAR(at().y, floor + 0.1f, 1e-4f) << "the first rise comes with the press";
  EXPECT_TRUE(pc->ani->getBool("Jump"));
  EXPECT_TRUE(b->getComponent<Skill_Cooltime>()->Cool);
  EXPECT_EQ(skillSounds(), sounds + 2) << "the press and the use";

  // A press while it rises only sounds.
  const float left = jump->jumptime;
  jump->Jump();
  EXPECT_EQ(skillSounds(), sounds + 3);
  EXPECT_EQ(jump->jumptime, left);

  // 0.1 a step for 0.6 s, against the fall, which grows meanwhile.
  int runs = 1;
  float peak = at().y;
  while (jump->s && runs < 100) {
    step(), ++runs;
    peak = std::max(peak, at().y);
  }
  EXPECT_GE(runs, 30);
  EXPECT_LE(runs, 32);
  EXPECT_FALSE(pc->ani->getBool("Jump"));
  EXPECT_GT(peak, kWallTop) << "high enough to clear a maze wall";
  EXPECT_LT(peak, Player_Controller::kHeightCeiling);

  // Down again within a second of the end of the rise, and standing.
  int falling = 0;
  while (at().y > floor + 1e-3f && falling < 100) step(), ++falling;
  EXPECT_LT(falling * kStep, 1.0f);
  EXPECT_NEAR(at().y, floor, 1e-3f);
  runSeconds(1);
  EXPECT_NEAR(at().y, floor, 1e-3f);
  EXPECT_EQ(pc->fall_speed, 0);
}

TEST_F(Movement, JumpIsCutAtThePlayersHeightLimit) {
  eng::GameObject* b = withSkill(1);
  ASSERT_NE(b, nullptr);
  const float floor = land();
  pc->transform().setPosition({2, 2, -3});  // over the start pad
  ASSERT_TRUE(tap(*b));
  float highest = 0;
  for (int i = 0; i < 50; ++i) {
    step();
    highest = std::max(highest, at().y);
  }
  // Unbounded, a jump from 2 would rise above 3. The player's own step puts it
  // back under the limit; a rise can show for one step before that.
  EXPECT_GT(highest, 2.5f);
  EXPECT_LE(highest, 2.5f + 0.1f + 1e-4f);
  runSeconds(2);
  EXPECT_NEAR(at().y, floor, 1e-3f) << "and it comes down";
}

TEST_F(Movement, DashMovesPointThreePerStepForPointThreeSecondsWhereThePlayerFaces) {
  eng::GameObject* b = withSkill(3);
  ASSERT_NE(b, nullptr);
  testfloor::make(world, testfloor::kMazeFloor);
  pc->transform().setPosition({20, 0, 20});  // open floor all round
  land();
  pc->Control(1, 0);  // faces +x
  step();
  const eng::Vec3 from = at();
  ASSERT_TRUE(tap(*b));
  runSeconds(1);
  const eng::Vec3 moved = at() - from;
  EXPECT_NEAR(moved.x, 0.3f * 15, 0.31f);
  EXPECT_NEAR(moved.z, 0, 1e-3f);
  EXPECT_NEAR(moved.y, 0, 1e-3f) << "along the floor";
  EXPECT_FALSE(b->getComponent<Skill_Dash>()->s);
}

TEST_F(Movement, FlightHoldsItsHeightsRisingThenBobbingForFiveSecondsThenFalls) {
  eng::GameObject* b = withSkill(38);
  ASSERT_NE(b, nullptr);
  auto* fly = b->getComponent<Skill_Fly>();
  const float floor = land();
  pc->transform().setPosition({2, 0, -3});  // over the start pad
  ASSERT_TRUE(tap(*b));
  std::vector<float> ys{at().y};
  int held = 0;
  while (fly->s && ys.size() < 300) {
    step();
    ys.push_back(at().y);
    // The fall waits: the player is where the flight put it.
    if (fly->s) held += at().y == fly->f;
  }
  EXPECT_FALSE(fly->s);
  EXPECT_NEAR(static_cast<int>(ys.size()), 251, 2) << "5 s of steps";
  EXPECT_GE(held, static_cast<int>(ys.size()) - 3);
  // Steps until the first turn, and the turning points after it.
  size_t turn = 0;
  for (size_t i = 1; i < ys.size() && !turn; ++i)
    if (ys[i] < ys[i - 1]) turn = i;
  EXPECT_NEAR(static_cast<int>(turn), 101, 2) << "0.01 a step from 0 to just over 1";
  float low = 10, high = 0;
  for (size_t i = turn; i + 1 < ys.size(); ++i) {
    low = std::min(low, ys[i]);
    high = std::max(high, ys[i]);
  }
  EXPECT_NEAR(high, 1.01f, 0.011f);
  EXPECT_NEAR(low, 0.49f, 0.011f);

  // Over: it falls from wherever it was back onto the floor.
  runSeconds(1);
  EXPECT_NEAR(at().y, floor, 1e-3f);

  // The joystick still moves it sideways in flight.
  b->getComponent<Skill_Cooltime>()->EndCooltime();
  ASSERT_TRUE(tap(*b));
  step();
  const float x = at().x;
  pc->Control(1, 0);
  EXPECT_GT(at().x, x);
}

TEST_F(Movement, ChargeStandsThreeSecondsThenSprintsEightAndAHalf) {
  eng::GameObject* b = withSkill(26);
  ASSERT_NE(b, nullptr);
  auto* charge = b->getComponent<Skill_UpUp>();
  ASSERT_TRUE(charge->Charge);
  EXPECT_EQ(charge->Charge->transform().parent(), nullptr) << "the effect is a 3D object";
  EXPECT_FALSE(charge->Charge->activeSelf());
  const float base = pc->move_speed;
  ASSERT_TRUE(tap(*b));

  // Standing: the joystick moves nothing.
  const eng::Vec3 from = at();
  for (int i = 0; i < 145; ++i) {
    pc->Control(1, 0);
    step();
  }
  EXPECT_NEAR((at() - from).x, 0, 1e-5f);
  EXPECT_FLOAT_EQ(pc->add_move_speed, -base);
  EXPECT_TRUE(charge->Charge->activeSelf());
  EXPECT_NEAR(charge->Charge->transform().position().x, at().x, 1e-5f);

  runSeconds(0.2f);
  EXPECT_FLOAT_EQ(pc->add_move_speed, 0.05f);
  EXPECT_FALSE(charge->Charge->activeSelf());
  const eng::Vec3 sprintFrom = at();
  pc->Control(1, 0);
  EXPECT_NEAR((at() - sprintFrom).x, base + 0.05f, 1e-5f);

  runSeconds(8.1f);
  EXPECT_FLOAT_EQ(pc->add_move_speed, 0.05f);
  runSeconds(0.3f);
  EXPECT_FLOAT_EQ(pc->add_move_speed, 0);
  EXPECT_FALSE(charge->s);
}

TEST_F(Movement, TheChargeEffectGoesWithItsButton) {
  eng::GameObject* b = withSkill(26);
  ASSERT_NE(b, nullptr);
  eng::Ref<eng::GameObject> effect = b->getComponent<Skill_UpUp>()->Charge;
  ASSERT_TRUE(effect);
  ASSERT_TRUE(tap(*b));
  step(10);
  // A new spawn clears the rows; the effect outside the UI goes too.
  spawn(makeCharacter({}));
  EXPECT_FALSE(effect);
}

TEST_F(Movement, SpeedUpDuringTheSprintReplacesItsBonusAndEndsItEarly) {
  eng::GameObject* b = withSkill(26);
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(tap(*b));
  runSeconds(3.5f);
  ASSERT_FLOAT_EQ(pc->add_move_speed, 0.05f);

  // The speed item's icon.
  eng::Ref<eng::GameObject> icon =
      eng::instantiate("Skill/Skill_SpeedUp", &gm->SkillGridPassive->transform());
  icon->transform().setLocalPosition(SkillManager::poisionpassive(static_cast<int>(passive().size())));
  icon->transform().setLocalScale({0.6f, 0.6f, 0.6f});
  icon->getComponent<SkillSpeedUp>()->PC = pc;
  step(2);
  EXPECT_FLOAT_EQ(pc->add_move_speed, 0.035f);
  runSeconds(4.8f);
  EXPECT_FLOAT_EQ(pc->add_move_speed, 0.035f);
  runSeconds(0.3f);
  EXPECT_FLOAT_EQ(pc->add_move_speed, 0) << "the rest of the sprint runs without bonus";
  EXPECT_FALSE(icon) << "the icon removes itself";
  runSeconds(2);
  EXPECT_FLOAT_EQ(pc->add_move_speed, 0);
  EXPECT_TRUE(b->getComponent<Skill_UpUp>()->s) << "the sprint still counts";
}

TEST_F(Movement, TwoSpeedUpsOneEndingFirstTheOtherWritesAgain) {
  pc = spawn(makeCharacter({}));
  ASSERT_NE(pc, nullptr);
  auto add = [&](float time) {
    eng::GameObject* icon = eng::instantiate("Skill/Skill_SpeedUp", &gm->SkillGridPassive->transform());
    auto* sp = icon->getComponent<SkillSpeedUp>();
    sp->PC = pc;
    sp->time = time;
    return sp;
  };
  add(1);
  add(2);
  step();
  EXPECT_FLOAT_EQ(pc->add_move_speed, 0.035f);
  runSeconds(1.1f);
  EXPECT_FLOAT_EQ(pc->add_move_speed, 0.035f) << "the second writes its bonus in every step";
  EXPECT_EQ(passive().size(), 1u);
  runSeconds(1);
  EXPECT_FLOAT_EQ(pc->add_move_speed, 0);
  EXPECT_TRUE(passive().empty());
}

}  // namespace
}  // namespace skilltest
