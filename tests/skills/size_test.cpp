// The size skills: the giant and antman resize, hold 5 s and return to the
// size saved at the first use of their button.
#include <vector>

#include "match/skills/SizeSkills.h"
#include "tests/skills/skills_fixture.h"

namespace skilltest {
namespace {

// Each test spawns its own player and works in whole steps, because the resizes move once per step
// and the expected counts depend on it. A fresh player stands at scale 1.5, so tests that need
// round numbers set scale 1 before the first press, which is when the button saves the size to
// return to.
class Size : public OfflineGame {
 protected:
  float scaleX() const { return pc->transform().localScale().x; }
  // Looks the row up again on each call, so it stays right after a respawn; at() throws when the
  // row has no such button.
  eng::GameObject* button(int place) { return active().at(place); }
  // Steps until the scale stops changing towards the target, returning the count.
  int stepsUntil(const eng::Vec3& target, int limit = 400) {
    // Steps before comparing, so the count starts at 1. The comparison is exact, which works
    // because a resize ends on the target itself, not just near it.
    for (int n = 1; n <= limit; ++n) {
      step();
      if (pc->transform().localScale() == target) return n;
    }
    // No expected count is negative, so running out of steps fails the caller's check.
    return -1;
  }

  Player_Controller* pc = nullptr;
};

TEST_F(Size, GiantGrowsHoldsAndReturnsExactlyWithItsSpeed) {
  pc = spawn(makeCharacter({.skill1 = 40}));
  ASSERT_NE(pc, nullptr);
  pc->transform().setLocalScale({1, 1, 1});
  auto* giant = button(0)->getComponent<Skill_Giant>();
  ASSERT_TRUE(tap(*button(0)));
  EXPECT_NEAR(scaleX(), 1.04f, 1e-5f) << "the first step comes with the press";
  // The bonus follows the scale around the normal 1.5: (1.04 - 1.5) * 0.04 = -0.0184, so a player
  // below normal size is slowed at first.
  EXPECT_NEAR(pc->add_move_speed, (1.04f - 1.5f) * 0.04f, 1e-6f);
  // 148 more steps: 149 in all.
  EXPECT_EQ(stepsUntil({3, 3, 3}), 148);
  const float held = pc->add_move_speed;
  // The bonus belongs to the last scale before the jump to 3: (2.9 - 1.5) * 0.04 = 0.056. Worked
  // out from 3 it would be 0.06, outside the tolerance.
  EXPECT_NEAR(held, 0.056f, 0.002f);

  // The hold: 5 s at exactly 3, the bonus left as the growth ended.
  runSeconds(4.9f);
  EXPECT_EQ(pc->transform().localScale(), (eng::Vec3{3, 3, 3}));
  EXPECT_FLOAT_EQ(pc->add_move_speed, held);
  std::vector<float> speeds;
  // The limit of 200 covers the rest of the hold and the 149 steps of the return; each sample is
  // the bonus after one step.
  for (int i = 0; i < 200 && !(pc->transform().localScale() == eng::Vec3{1, 1, 1}); ++i) {
    step();
    speeds.push_back(pc->add_move_speed);
  }
  ASSERT_FALSE(speeds.empty());
  EXPECT_EQ(pc->transform().localScale(), (eng::Vec3{1, 1, 1}));
  EXPECT_FLOAT_EQ(speeds.back(), 0) << "0 once back";
  // Leading samples equal to the held bonus belong to the hold, so first ends up at the first step
  // of the return.
  size_t first = 0;
  while (first < speeds.size() && speeds[first] == held) ++first;
  ASSERT_LT(first + 2, speeds.size());
  EXPECT_NEAR(speeds[first], 0.11f, 0.005f) << "the return starts faster";
  // The last sample is the 0 written on arrival, so the one before it shows the last moving step,
  // below size 1.5 and therefore negative.
  EXPECT_NEAR(speeds[speeds.size() - 2], -0.03f, 0.003f);
  EXPECT_EQ(speeds.size() - first, 149u) << "the return takes as long as the growth";
  EXPECT_FALSE(giant->sf || giant->s || giant->s2);
}

TEST_F(Size, AntmanShrinksToATenthWithoutTouchingTheSpeed) {
  pc = spawn(makeCharacter({.skill1 = 13}));
  ASSERT_NE(pc, nullptr);
  pc->transform().setLocalScale({1, 1, 1});
  // A bonus other than 0 shows both kinds of interference: adding to it and clearing it at the
  // end.
  pc->add_move_speed = 0.02f;
  ASSERT_TRUE(tap(*button(0)));
  EXPECT_EQ(stepsUntil({0.1f, 0.1f, 0.1f}), 108) << "109 steps with the press";
  // The hold, then the return, step by step.
  int held = 0;
  // The step that leaves the hold is counted here too, so the return below has one step fewer to
  // go.
  while (held < 400 && pc->transform().localScale() == eng::Vec3{0.1f, 0.1f, 0.1f}) {
    step();
    ++held;
  }
  EXPECT_NEAR(held * kStep, 5.0f, 0.05f);
  EXPECT_EQ(stepsUntil({1, 1, 1}), 109 - 1) << "the step that left the hold was the first of the return";
  EXPECT_FLOAT_EQ(pc->add_move_speed, 0.02f);
}

TEST_F(Size, APressWhileResizingOrHoldingOnlySounds) {
  pc = spawn(makeCharacter({.skill1 = 40}));
  ASSERT_NE(pc, nullptr);
  auto* giant = button(0)->getComponent<Skill_Giant>();
  ASSERT_TRUE(tap(*button(0)));
  step(10);
  // The first round presses during the growth, the second during the hold that the 3.5 s lead
  // into.
  for (int phase = 0; phase < 2; ++phase) {
    const unsigned sounds = skillSounds();
    const float hold = giant->invtime;
    const eng::Vec3 scale = pc->transform().localScale();
    giant->giant();
    EXPECT_EQ(skillSounds(), sounds + 1);
    EXPECT_EQ(giant->invtime, hold);
    EXPECT_EQ(pc->transform().localScale(), scale);
    runSeconds(3.5f);  // into the hold
  }
}

TEST_F(Size, AKidReturnsToItsOwnSize) {
  for (int skill : {13, 40}) {
    SCOPED_TRACE(skill);
    pc = spawn(makeCharacter({.skill1 = 10, .skill2 = skill}));
    ASSERT_NE(pc, nullptr);
    const eng::Vec3 kid = pc->transform().localScale();
    EXPECT_NEAR(kid.x, 1.5f * 0.6f, 1e-5f);
    // Skill 10 is passive and has no button in this row, so button 0 belongs to the resize skill.
    ASSERT_TRUE(tap(*button(0)));
    runSeconds(14);
    EXPECT_EQ(pc->transform().localScale(), kid);
    EXPECT_FLOAT_EQ(pc->add_move_speed, 0);
  }
}

TEST_F(Size, AntmanUsedWhileGiantKeepsTheGiantSizeForTheButtonsLife) {
  pc = spawn(makeCharacter({.skill1 = 40, .skill2 = 13}));
  ASSERT_NE(pc, nullptr);
  ASSERT_TRUE(tap(*button(0)));
  runSeconds(3.5f);
  ASSERT_EQ(pc->transform().localScale(), (eng::Vec3{3, 3, 3}));
  // Skill_Invisible is the component behind antman, skill 13.
  auto* antman = button(1)->getComponent<Skill_Invisible>();
  ASSERT_TRUE(tap(*button(1)));
  EXPECT_EQ(antman->v, (eng::Vec3{3, 3, 3}));
  // Antman was pressed later, so its return is the last to write the scale, after giant's own
  // return.
  runSeconds(16);
  EXPECT_EQ(pc->transform().localScale(), (eng::Vec3{3, 3, 3})) << "antman's return brings back the giant";

  // A later use of antman still returns to the giant size.
  runSeconds(10);
  ASSERT_FALSE(button(1)->getComponent<Skill_Cooltime>()->Cool);
  ASSERT_TRUE(tap(*button(1)));
  runSeconds(12);
  EXPECT_EQ(antman->v, (eng::Vec3{3, 3, 3}));
  EXPECT_EQ(pc->transform().localScale(), (eng::Vec3{3, 3, 3}));
}

// A press accepted while the last use is still returning turns it round: only
// the new resize moves the scale, and it reaches the skill size.
TEST_F(Size, APressDuringTheReturnStopsTheReturn) {
  pc = spawn(makeCharacter({.skill1 = 40}));
  ASSERT_NE(pc, nullptr);
  auto* giant = button(0)->getComponent<Skill_Giant>();
  ASSERT_TRUE(tap(*button(0)));
  runSeconds(3 + 5 + 0.5f);
  ASSERT_TRUE(giant->s2) << "returning";
  float last = scaleX();
  ASSERT_LT(last, 3.0f);
  giant->giant();
  EXPECT_FALSE(giant->s2);
  bool shrank = false;
  // 150 steps are enough: even the longer way from 1 to 3 takes 149.
  for (int i = 0; i < 150; ++i) {
    step();
    // Compares with the step before, not with the start, so a single step backwards is caught even
    // if the scale grows overall.
    if (scaleX() < last - 1e-6f) shrank = true;
    last = scaleX();
  }
  EXPECT_FALSE(shrank);
  EXPECT_EQ(pc->transform().localScale(), (eng::Vec3{3, 3, 3}));
  runSeconds(10);
  // The second press came at a size between 1.5 and 3; ending at 1.5 shows that it did not save
  // that size.
  EXPECT_EQ(pc->transform().localScale(), (eng::Vec3{1.5f, 1.5f, 1.5f})) << "back to the saved size";
}

TEST(SizeOnOtherClients, TheOtherClientsCopyFollowsTheGiant) {
  Room room(2);
  Player_Controller* mine = room.spawn(0, makeCharacter({.skill1 = 40}));
  ASSERT_NE(mine, nullptr);
  room.h.in(0, [&] {
    // GM is read inside the call for client 0, so that it is that client's game manager.
    auto* giant = rowChildren(GameManager::GM->SkillGrid.get()).at(0)->getComponent<Skill_Giant>();
    giant->giant();
  });
  // After 4 s the growth is over and the hold still runs; the 9 s further down cover the rest of
  // the hold and the return.
  room.h.run(4);
  Player_Controller* copy = room.copy(1, 0);
  ASSERT_NE(copy, nullptr);
  room.h.in(1, [&] { EXPECT_NEAR(copy->transform().localScale().y, 3.0f, 0.05f); });
  room.h.run(9);
  room.h.in(1, [&] { EXPECT_NEAR(copy->transform().localScale().y, 1.5f, 0.05f); });
}

}  // namespace
}  // namespace skilltest
