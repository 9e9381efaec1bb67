// The roster's gold-priced actions in the menu: draw, grade-up and delete.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "core/SoundManager.h"
#include "tests/lobby/lobby_fixture.h"

namespace {

using lobbytest::makeChar;
using lobbytest::MenuTest;

// Two helpers over the menu fixture: one replaces chance with a scripted draw, the other reads a
// slot back as a character, so a test can check single fields instead of text.
class RosterActions : public MenuTest {
 protected:
  // Runs the grade-up result with the random draw r it will make.
  void gradeResultWith(int r) {
    // The result is called directly, without the press that comes before it in play, so no gold is
    // taken and no waiting time passes.
    world.random().script({static_cast<double>(r)});
    cm->CharGradeResult();
    EXPECT_EQ(world.random().scriptedLeft(), 0u) << "the result makes one draw";
  }
  character storedChar(int slot) {
    character c;
    EXPECT_TRUE(character::fromJson(stored(slot), c)) << stored(slot);
    return c;
  }
};

TEST_F(RosterActions, ADrawTakesOneHundredGoldAndAddsTheCharacterUnderTheFrame) {
  storeRoster({makeChar(1), makeChar(2)});
  ASSERT_NO_FATAL_FAILURE(start());
  // One gold below the price of 100: the press is refused with an alert, and pick stays true,
  // which means that a new draw may start.
  setGold(99);
  cm->CharPick();
  EXPECT_TRUE(alerted(text("menu_needmoney")));
  EXPECT_EQ(gold(), 99);
  EXPECT_TRUE(cm->pick);

  setGold(100);
  cm->CharPick();
  EXPECT_EQ(gold(), 0) << "paid at the press";
  EXPECT_FALSE(cm->pick);
  EXPECT_FLOAT_EQ(grid().localPosition().y, 300) << "the free slot 3 is brought under the frame";
  eng::Transform* effect = frame->transform().find("Pickga");
  ASSERT_NE(effect, nullptr);
  EXPECT_FLOAT_EQ(effect->localPosition().z, -100);

  cm->CharPick();  // a second press while the draw resolves does nothing
  EXPECT_EQ(gold(), 0);
  runSeconds(1.4f);
  EXPECT_EQ(stored(3), "none");
  runSeconds(0.2f);
  EXPECT_NE(stored(3), "none");
  // pickslot counts from 0 while stored() and card() count from 1, so the character in slot 3
  // gives 2.
  EXPECT_EQ(cm->pickslot, 2);
  EXPECT_TRUE(cm->pick);
  EXPECT_EQ(cm->getcharcount(), 3);
  EXPECT_EQ(frame->transform().find("Pickga"), nullptr) << "the effect removed itself";
  step(2);
  EXPECT_EQ(cm->CurrentChar, stored(3)) << "the new character is selected";
  EXPECT_EQ(card(3).charstring, stored(3));
}

TEST_F(RosterActions, AFullRosterTakesNoDraw) {
  // Fourteen characters leave one slot. The first draw fills it and 500 - 100 leaves 400; the
  // second finds no slot and is refused without taking gold.
  std::vector<character> fourteen(14, makeChar(1));
  storeRoster(fourteen);
  ASSERT_NO_FATAL_FAILURE(start());
  setGold(500);
  cm->CharPick();
  runSeconds(1.6f);
  EXPECT_EQ(cm->getcharcount(), 15);
  EXPECT_EQ(gold(), 400);
  cm->CharPick();
  EXPECT_TRUE(alerted(text("menu_pick_full")));
  EXPECT_EQ(gold(), 400);
  EXPECT_TRUE(cm->pick);
}

TEST_F(RosterActions, DrawnCharactersKeepToTheirRanges) {
  ASSERT_NO_FATAL_FAILURE(start());
  std::set<float> views, speeds;
  int third = 0, second = 0, first = 0;
  // Levels 19 and 20 lie on both sides of the limit for a third skill. With 3000 draws at each of
  // three levels, the rare third skill has many chances to turn up for the counts below.
  for (int level : {1, 19, 20}) {
    for (int i = 0; i < 3000; ++i) {
      character c = cm->DrawCharacter(level);
      ASSERT_GE(c.head, 0);
      ASSERT_LT(c.head, CharacterManager::HEAD_COUNT);
      ASSERT_LT(c.hair, CharacterManager::HAIR_COUNT);
      ASSERT_LT(c.acc, CharacterManager::ACC_COUNT);
      ASSERT_LT(c.weapon, CharacterManager::WEAPON_COUNT);
      ASSERT_LT(c.shield, CharacterManager::SHIELD_COUNT);
      ASSERT_GE(c.hp, 1);
      ASSERT_LE(c.hp, 5);
      ASSERT_EQ(c.grade, 0);
      if (c.skill2) {
        ASSERT_GT(c.skill1, 0) << "no second skill without a first";
        ASSERT_NE(c.skill1, c.skill2);
      }
      if (c.skill3) {
        ASSERT_TRUE(c.skill1 && c.skill2) << "no third skill without both";
        ASSERT_TRUE(c.skill3 != c.skill1 && c.skill3 != c.skill2);
      }
      if (level < 20) {
        ASSERT_EQ(c.skill3, 0) << "a third skill needs level 20";
      }
      for (int s : {c.skill1, c.skill2, c.skill3}) ASSERT_TRUE(s >= 0 && s <= 44);
      first += c.skill1 > 0, second += c.skill2 > 0, third += c.skill3 > 0;
      views.insert(c.view);
      speeds.insert(c.speed);
    }
  }
  // The allowed views are built with a float division by 10 because the set is searched for exact
  // values: 42 / 10.0f gives the same float as 4.2f.
  std::set<float> tenths;
  for (int v = 42; v <= 50; ++v) tenths.insert(static_cast<float>(v) / 10.0f);
  for (float v : views) EXPECT_TRUE(tenths.count(v)) << v;
  // Views are cut to a tenth, so 5.0 needs a draw of no less than 5.0 and may not turn up. Eight
  // of the nine tenths from 4.2 to 5.0 are enough.
  EXPECT_GE(views.size(), 8u);
  std::set<float> speedSteps{0.8f, 0.9f, 1.0f, 1.1f};
  EXPECT_EQ(speeds, speedSteps);
  EXPECT_GT(third, 0);
  EXPECT_GT(second, third);
  EXPECT_GT(first, second);
  // What the card writes for a drawn character reads back the same.
  character c = cm->DrawCharacter(1);
  character back;
  ASSERT_TRUE(character::fromJson(c.toJson(), back));
  EXPECT_EQ(back.toJson(), c.toJson());
}

// The cut is of the number the float stands for: no value just below a tenth
// is lifted to it, and a float that is a tenth keeps it.
TEST(OneDecimal, ADrawnValueIsCutNotRoundedToOneDecimal) {
  // 1.3f is held as about 1.29999995, so cutting its exact value would give 1.2. The table expects
  // 1.3 for it, while the next float below, a different value, is cut to 1.2.
  struct Case {
    float drawn, cut;
    const char* text;  // as the record stores it
  };
  const Case cases[] = {
      {4.87f, 4.8f, "4.8"},
      {5.0f, 5.0f, "5.0"},
      {4.2f, 4.2f, "4.2"},
      {4.6f, 4.6f, "4.6"},
      {1.3f, 1.3f, "1.3"},
      {1.2999999f, 1.3f, "1.3"},  // the same float as 1.3f: it stands for 1.3
      {std::nextafter(1.3f, 0.0f), 1.2f, "1.2"},
      {std::nextafter(4.3f, 0.0f), 4.2f, "4.2"},
      {std::nextafter(1.1f, 2.0f), 1.1f, "1.1"},
      {4.29999f, 4.2f, "4.2"},
      {0.8f, 0.8f, "0.8"},
      {1.11f, 1.1f, "1.1"},
      {4.99999f, 4.9f, "4.9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.drawn);
    character ch;
    ch.view = CharacterManager::OneDecimal(c.drawn);
    EXPECT_EQ(ch.view, c.cut);
    // The comma belongs to the search: it keeps "4.8" from matching a longer number such as
    // 4.80000019.
    EXPECT_NE(ch.toJson().find(std::string("\"view\":") + c.text + ","), std::string::npos) << ch.toJson();
  }
}

// Each chance of the draw at its boundary, with the draws scripted in the
// draw's order: the six parts, the view, then the accessory, weapon and shield
// tests (each followed by its part when it hits), the hit-point chain, the
// skill chain (each hit followed by its skill) and the speed. Every miss draws
// 99 (or 100 for a skill test).
TEST_F(RosterActions, TheDrawsChancesHoldAtTheirBoundaries) {
  ASSERT_NO_FATAL_FAILURE(start());
  struct Row {
    const char* name;
    std::vector<double> tests;  // from the accessory test on, the speed last
    int level;
    int acc, weapon, shield, hp, skill1, skill2, skill3;
  };
  // The limits are inclusive: 25 gives an accessory, 12 a weapon or a shield. Hit points climb on
  // 50, 20, 7 and 2, one more for each hit, so 50, 20, 8 stops at 3 and 50, 20, 7, 2 reaches 5.
  // The last row draws the third skill test at level 19 and uses up its 8, but no skill draw
  // follows it.
  const Row rows[] = {
      {"accessory at 25", {25, 2, 99, 99, 99, 100}, 1, 2, 0, 0, 1, 0, 0, 0},
      {"accessory at 26", {26, 99, 99, 99, 100}, 1, 0, 0, 0, 1, 0, 0, 0},
      {"weapon at 12", {99, 12, 2, 99, 99, 100}, 1, 0, 2, 0, 1, 0, 0, 0},
      {"weapon at 13", {99, 13, 99, 99, 100}, 1, 0, 0, 0, 1, 0, 0, 0},
      {"shield at 12", {99, 99, 12, 2, 99, 100}, 1, 0, 0, 2, 1, 0, 0, 0},
      {"shield at 13", {99, 99, 13, 99, 100}, 1, 0, 0, 0, 1, 0, 0, 0},
      {"hit points at 51", {99, 99, 99, 51, 100}, 1, 0, 0, 0, 1, 0, 0, 0},
      {"hit points at 50, 21", {99, 99, 99, 50, 21, 100}, 1, 0, 0, 0, 2, 0, 0, 0},
      {"hit points at 50, 20, 8", {99, 99, 99, 50, 20, 8, 100}, 1, 0, 0, 0, 3, 0, 0, 0},
      {"hit points at 50, 20, 7, 3", {99, 99, 99, 50, 20, 7, 3, 100}, 1, 0, 0, 0, 4, 0, 0, 0},
      {"hit points at 50, 20, 7, 2", {99, 99, 99, 50, 20, 7, 2, 100}, 1, 0, 0, 0, 5, 0, 0, 0},
      {"skills at 70.01", {99, 99, 99, 99, 70.01}, 20, 0, 0, 0, 1, 0, 0, 0},
      {"skills at 70, 15.01", {99, 99, 99, 99, 70, 5, 15.01}, 20, 0, 0, 0, 1, 5, 0, 0},
      {"skills at 70, 15, 8.01", {99, 99, 99, 99, 70, 5, 15, 6, 8.01}, 20, 0, 0, 0, 1, 5, 6, 0},
      {"skills at 70, 15, 8", {99, 99, 99, 99, 70, 5, 15, 6, 8, 7}, 20, 0, 0, 0, 1, 5, 6, 7},
      {"skills at 70, 15, 8 below level 20", {99, 99, 99, 99, 70, 5, 15, 6, 8}, 19, 0, 0, 0, 1, 5, 6, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Six zeros pick the parts and 4.87 is the view. A draw made out of order shifts the values
    // after it, which shows in the fields, in the speed from the final 0.95 or in the count of
    // draws left.
    std::vector<double> draws{0, 0, 0, 0, 0, 0, 4.87};
    draws.insert(draws.end(), row.tests.begin(), row.tests.end());
    draws.push_back(0.95);
    world.random().script(draws);
    const character c = cm->DrawCharacter(row.level);
    EXPECT_EQ(world.random().scriptedLeft(), 0u) << "every scripted draw was made";
    EXPECT_EQ(c.acc, row.acc);
    EXPECT_EQ(c.weapon, row.weapon);
    EXPECT_EQ(c.shield, row.shield);
    EXPECT_EQ(c.hp, row.hp);
    EXPECT_EQ(c.skill1, row.skill1);
    EXPECT_EQ(c.skill2, row.skill2);
    EXPECT_EQ(c.skill3, row.skill3);
    EXPECT_FLOAT_EQ(c.view, 4.8f) << "cut, not rounded";
    EXPECT_FLOAT_EQ(c.speed, 0.9f) << "cut, not rounded";
  }
}

TEST_F(RosterActions, GradeUpIsRefusedWithoutASelectionOrGoldAndAlwaysClosesThePanel) {
  storeRoster({makeChar(1), makeChar(2)});
  ASSERT_NO_FATAL_FAILURE(start());
  setGold(49);
  gm->OpenGradePanel();
  cm->CharGrade();
  EXPECT_TRUE(alerted(text("menu_needmoney")));
  EXPECT_FALSE(gm->GradePanel->activeSelf());
  EXPECT_EQ(gold(), 49);

  setGold(200);
  scrollTo(5);
  gm->OpenGradePanel();
  cm->CharGrade();
  EXPECT_TRUE(alerted(text("select_char")));
  EXPECT_FALSE(gm->GradePanel->activeSelf());
  EXPECT_EQ(gold(), 200);

  scrollTo(1);
  cm->CharGrade();
  EXPECT_EQ(gold(), 150);
  // gra is false while a grade-up resolves. A press in that time takes no second 50, so the gold
  // stays at 150.
  EXPECT_FALSE(cm->gra);
  EXPECT_TRUE(cm->Grade->isPlaying());
  gm->OpenGradePanel();
  cm->CharGrade();  // while it resolves: only the panel closes
  EXPECT_EQ(gold(), 150);
  EXPECT_FALSE(gm->GradePanel->activeSelf());
  runSeconds(1.6f);
  EXPECT_TRUE(cm->gra);
  int grade = storedChar(1).grade;
  EXPECT_TRUE(grade == 1 || grade == 0);
}

TEST_F(RosterActions, GradeSevenSucceedsBelowFiftyAndAFailureFallsBackToZero) {
  storeRoster({makeChar(1, 0, 0, 7), makeChar(2, 0, 0, 7)});
  ASSERT_NO_FATAL_FAILURE(start());
  // Grade 7 succeeds below 71 - 3 x 7 = 50, so 49 is the highest draw that succeeds and 50 the
  // lowest that fails.
  gradeResultWith(49);
  EXPECT_EQ(storedChar(1).grade, 8);
  EXPECT_TRUE(cm->Sucess->isPlaying());
  EXPECT_TRUE(cm->gra);
  step(2);
  EXPECT_FALSE(frame->GradeButton->activeSelf()) << "grade 8 is the top";
  EXPECT_EQ(card(1).Grade->transform().child(0)->gameObject().name(), "8");

  scrollTo(2);
  EXPECT_TRUE(frame->GradeButton->activeSelf());
  gradeResultWith(50);
  EXPECT_EQ(storedChar(2).grade, 0);
  EXPECT_TRUE(cm->Fail->isPlaying());

  // The chance by grade: 71 - 3 x grade.
  for (int g = 0; g < 8; ++g) {
    // The slot is written anew before each result, because the result before it changed the grade.
    // For g = 0 a draw of 70 gives grade 1 and a draw of 71 gives 0.
    cm->SetCharSlot(makeChar(2, 0, 0, g).toJson(), 2);
    gradeResultWith(70 - 3 * g);
    EXPECT_EQ(storedChar(2).grade, g + 1) << g;
    cm->SetCharSlot(makeChar(2, 0, 0, g).toJson(), 2);
    gradeResultWith(71 - 3 * g);
    EXPECT_EQ(storedChar(2).grade, 0) << g;
  }
}

TEST_F(RosterActions, GradeEightTakesTheGoldAndChangesNothing) {
  storeRoster({makeChar(1, 0, 0, 8), makeChar(2)});
  ASSERT_NO_FATAL_FAILURE(start());
  setGold(50);
  // A failure below grade 8 resets the grade to 0, but at 8 the record stays as it was, text for
  // text, though Fail plays and the 50 gold is gone.
  cm->CharGrade();
  runSeconds(1.6f);
  EXPECT_EQ(gold(), 0);
  EXPECT_EQ(stored(1), makeChar(1, 0, 0, 8).toJson());
  EXPECT_TRUE(cm->Fail->isPlaying());
  EXPECT_TRUE(cm->gra);
}

TEST_F(RosterActions, AGradeUpWhoseCardWasScrolledAwayIsRefundedAndGradingStillWorks) {
  storeRoster({makeChar(1), makeChar(2)});
  ASSERT_NO_FATAL_FAILURE(start());
  setGold(50);
  cm->CharGrade();
  // Slot 7 is empty when the result comes, so there is no card to grade and the 50 gold paid at
  // the press returns. gra must become true again too, or the second grade-up below would be
  // refused.
  scrollTo(7);
  runSeconds(1.6f);
  EXPECT_EQ(gold(), 50);
  EXPECT_TRUE(cm->gra);
  EXPECT_EQ(cm->getcharcount(), 2);
  scrollTo(2);
  cm->CharGrade();
  EXPECT_EQ(gold(), 0);
  runSeconds(1.6f);
  EXPECT_TRUE(cm->gra);
}

TEST_F(RosterActions, DeletingACharacterWithSkillThirtyFivePaysFiveHundredGold) {
  struct Case {
    character c;
    int refund;
  };
  const Case cases[] = {
      {makeChar(35), 500}, {makeChar(3, 35), 500}, {makeChar(3, 4, 35), 500}, {makeChar(3, 4, 5), 0}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.c.toJson());
    // Eleven plain characters put the case in slot 12, and slot 11 shows whether a neighbour was
    // touched.
    std::vector<character> chars(11, makeChar(1));
    chars.push_back(k.c);  // slot 12
    storeRoster(chars);
    ASSERT_NO_FATAL_FAILURE(start());
    setGold(0);
    scrollTo(12);
    ASSERT_EQ(cm->CurrentChar, k.c.toJson());
    // Two calls lead to one deletion and one payment: the refund is 500, not 1000, and skk holds
    // the deleted character afterwards.
    frame->DeleteChar();
    frame->DeleteChar();
    EXPECT_EQ(stored(12), "none");
    EXPECT_EQ(stored(11), makeChar(1).toJson());
    EXPECT_EQ(gold(), k.refund);
    EXPECT_EQ(cm->skk.toJson(), k.c.toJson());
  }
}

TEST_F(RosterActions, DeleteDoesNothingWithoutASelectedCharacter) {
  storeRoster({makeChar(35), makeChar(2)});
  ASSERT_NO_FATAL_FAILURE(start());
  scrollTo(4);
  // The view rests on empty slot 4, so nothing is selected. Slot 1 stays, although deleting its
  // skill 35 would have paid 500 gold.
  cm->deletechar(1);
  EXPECT_EQ(stored(1), makeChar(35).toJson());
  EXPECT_EQ(gold(), 0);
  // A selection is set by hand so that the slot number 16 is the one reason left to refuse.
  cm->CurrentChar = makeChar(2).toJson();
  cm->deletechar(16);
  EXPECT_EQ(cm->getcharcount(), 2) << "a slot outside 1..15 removes nothing";
}

}  // namespace
