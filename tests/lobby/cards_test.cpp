// The roster's cards and the selection frame: what the menu shows and what it
// selects for the spawn buttons.
#include <gtest/gtest.h>

#include <string>

#include "lobby/Skinparts.h"
#include "match/player/Player_Controller.h"
#include "match/skills/SkillManager.h"
#include "tests/lobby/lobby_fixture.h"

namespace {

using lobbytest::makeChar;
using lobbytest::MenuTest;
using store::SecurePrefs;

// Tests seed the store with storeRoster or SetString before calling start(), because start() is
// what builds the cards from it. A test that seeds nothing gets the first-start roster.
class Cards : public MenuTest {};

// Counts line ends, not lines: text after the last '\n' adds nothing.
int lineCount(const std::string& s) {
  int n = 0;
  for (char ch : s) n += ch == '\n';
  return n;
}

// Gives a name only for exactly one child. No part, or an old part left beside its replacement,
// gives "" and so fails a comparison with a part name.
std::string partUnder(const eng::Ref<eng::GameObject>& anchor) {
  const auto& t = anchor->transform();
  return t.childCount() == 1 ? t.child(0)->gameObject().name() : "";
}

TEST_F(Cards, FirstStartShowsFifteenCardsAndSelectsTheStarterForTheSpawnButtons) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_EQ(grid().childCount(), 15);
  const std::string starter = CharacterManager::DefaultChar().toJson();
  EXPECT_EQ(card(1).charstring, starter);
  EXPECT_EQ(card(1).slot, 1);
  EXPECT_EQ(partUnder(card(1).sp->Head), "27");
  for (int k = 2; k <= 15; ++k) {
    EXPECT_EQ(card(k).charstring, CharInfo::kEmpty) << k;
    EXPECT_EQ(card(k).slot, k);
    EXPECT_EQ(partUnder(card(k).sp->Head), "9999") << "the placeholder figure";
  }
  // Cards stand one below the other, 150 apart; they carry what the frame tests.
  EXPECT_FLOAT_EQ(grid().child(3)->localPosition().y, -450);
  // Children of the grid count from 0, while card() and slot count from 1, so child(0) is card 1.
  EXPECT_TRUE(grid().child(0)->gameObject().compareTag("Char"));

  EXPECT_EQ(cm->CurrentChar, starter);
  EXPECT_EQ(frame->CurruntSlot, 1);
  ASSERT_TRUE(SkillManager::SM);
  EXPECT_NE(card(1).info.find(SkillManager::SM->getSkillLang(3) + "\n"), std::string::npos)
      << "the starter's skill by its name";
  // The whole text is compared, so the blank lines that fill up the places of missing skills count
  // too.
  EXPECT_EQ(frame->SkillInfo->text(),
            SkillManager::SM->getSkillLang(3) + "-" + SkillManager::SM->getSkillinfo(3) + "\n\n\n\n\n");
  EXPECT_EQ(frame->UL->text(), card(1).info);
  // The sprite name carries the rating between two letters s: a rating of 3 gives "s3s".
  EXPECT_EQ(frame->UT->sprite, "s3s") << "skill1 1 + hp 2";
  EXPECT_TRUE(frame->GradeButton->activeSelf());
  EXPECT_TRUE(frame->SkillInfoArrow->activeSelf());
  EXPECT_FALSE(frame->SkillInfoPan->activeSelf());
  // CharSelect holds the slot minus one, so slot 1 is stored as 0. The fallback -1 tells "never
  // written" from "first card".
  EXPECT_EQ(SecurePrefs::GetInt("CharSelect", -1), 0);
}

TEST_F(Cards, TheRememberedSlotComesBackToTheFrameAtStart) {
  storeRoster({makeChar(1), makeChar(2), makeChar(5, 6)});
  SecurePrefs::SetInt("CharSelect", 2);
  ASSERT_NO_FATAL_FAILURE(start());
  // The stored 2 stands for slot 3. Its card lies 2 * 150 = 300 below the first, so the list has
  // to be shifted up by 300 to bring it into the frame.
  EXPECT_FLOAT_EQ(grid().localPosition().y, 300);
  EXPECT_EQ(frame->CurruntSlot, 3);
  EXPECT_EQ(cm->CurrentChar, makeChar(5, 6).toJson());
  EXPECT_EQ(frame->UT->sprite, "s5s") << "1 + 2 for two skills, hp 2";
}

TEST_F(Cards, AnEmptySlotInTheFrameSelectsNothing) {
  storeRoster({makeChar(1), makeChar(2)});
  ASSERT_NO_FATAL_FAILURE(start());
  scrollTo(4);
  EXPECT_EQ(frame->CurruntSlot, 4);
  EXPECT_EQ(cm->CurrentChar, "none");
  EXPECT_EQ(frame->UL->text(), text("menu_empty"));
  EXPECT_EQ(frame->UT->sprite, "s0s");
  EXPECT_FALSE(frame->GradeButton->activeSelf());
  EXPECT_FALSE(frame->SkillInfoArrow->activeSelf());
  EXPECT_FALSE(frame->SkillInfoPan->activeSelf());
  // The 0 was written when card 1 was read at the start; resting on slot 4 must not replace it
  // with 3.
  EXPECT_EQ(SecurePrefs::GetInt("CharSelect", -1), 0) << "an empty slot is not remembered";

  scrollTo(2);
  EXPECT_EQ(cm->CurrentChar, makeChar(2).toJson());
  EXPECT_EQ(SecurePrefs::GetInt("CharSelect", -1), 1);
}

TEST_F(Cards, ASlotRecordThatDoesNotParseIsSelectedAsItsCardShowsIt) {
  storeRoster({makeChar(1), makeChar(2)});
  CharSlots slots;
  ASSERT_TRUE(
      CharSlots::fromJson(SecurePrefs::GetString(std::string(lobbytest::kGuest) + "CharacterList"), slots));
  // Only the record inside slot 2 is damaged. The list around it is written by toJson() as usual,
  // so loading gets as far as this record and fails there alone.
  slots.c2 = "{\"head\":4,\"hp\":\"99\",\"speed\":9";  // damaged: cut short, a text for a number
  SecurePrefs::SetString(std::string(lobbytest::kGuest) + "CharacterList", slots.toJson());
  ASSERT_NO_FATAL_FAILURE(start());
  scrollTo(2);
  // The card shows the default character; that is what the player races with.
  const std::string shown = character{}.toJson();
  EXPECT_EQ(frame->UL->text(), CharInfo::InfoText(character{}));
  EXPECT_EQ(cm->CurrentChar, shown);
  // Follows the choice on into the match: the spawned player carries the character's JSON as the
  // second value of its instantiation data.
  gm->EndSButton();
  step();
  ASSERT_TRUE(gm->PlayerTransform);
  const eng::ValueList& data = gm->PlayerTransform->getComponent<net::NetworkView>()->instantiationData();
  // Has to stop the test when it fails, because data[1] below would otherwise read past the end.
  ASSERT_GE(data.size(), 2u);
  EXPECT_EQ(std::get<std::string>(data[1]), shown);
  // Falling back to the default character is for showing and racing only; selecting the card must
  // not write that default over the record.
  EXPECT_EQ(stored(2), slots.c2) << "the stored text stays as it is";
}

TEST_F(Cards, ACardInTheFrameIsReadOnceUntilItChanges) {
  storeRoster({makeChar(1), makeChar(2)});
  ASSERT_NO_FATAL_FAILURE(start());
  auto* animator = grid().child(0)->gameObject().getComponent<eng::Animator>();
  EXPECT_TRUE(animator->getBool("Select"));
  runSeconds(1);
  EXPECT_FALSE(animator->getBool("Select")) << "cleared when the select animation ended";
  scrollTo(2);
  scrollTo(1);
  EXPECT_TRUE(animator->getBool("Select")) << "each time the card comes into the frame";

  // A choice made elsewhere stays while the same card rests in the frame, even
  // when the frame forgets its last contact.
  cm->CurrentChar = "something else";
  // The text set above matches no card, so any new read of the card would overwrite it and show up
  // in the check below.
  step(3);
  // Dropping the contact makes the frame meet card 1 afresh. Its uniqekey is still the one already
  // read, so CurrentChar must survive.
  frame->c = nullptr;
  step(3);
  EXPECT_EQ(cm->CurrentChar, "something else");

  // A changed record gets a new key: once the contact is cleared (as the
  // roster's own changes do) the frame reads it.
  int untouched = card(2).uniqekey;
  cm->SetCharSlot(makeChar(7).toJson(), 1);
  // The new key is not enough while the frame still holds its contact, so the contact is cleared
  // here by hand before the frame gets its steps.
  frame->c = nullptr;
  step(2);
  EXPECT_EQ(cm->CurrentChar, makeChar(7).toJson());
  EXPECT_EQ(card(2).uniqekey, untouched) << "a card whose slot did not change is left alone";
}

TEST_F(Cards, RefreshBringsEveryCardInLineWithTheStore) {
  ASSERT_NO_FATAL_FAILURE(start());
  // The starter holds slot 1, so the new character lands in slot 2. No step() runs before the
  // checks: the card must be up to date when AddChar returns, and the same goes for SetCharSlot
  // below.
  cm->AddChar(makeChar(3).toJson());
  EXPECT_EQ(card(2).charstring, makeChar(3).toJson());
  EXPECT_EQ(partUnder(card(2).sp->Head), "4");
  cm->SetCharSlot("none", 2);
  EXPECT_EQ(card(2).charstring, CharInfo::kEmpty);
  EXPECT_EQ(partUnder(card(2).sp->Head), "9999");

  // Cards lost from the grid are made again.
  eng::destroy(&grid().child(5)->gameObject());
  step();
  // The destroyed child(5) was card 6, which is why card 6 is checked for its slot number
  // afterwards, along with the full count of 15.
  cm->RefreshCharList();
  ASSERT_EQ(grid().childCount(), 15);
  EXPECT_EQ(card(1).charstring, CharacterManager::DefaultChar().toJson());
  EXPECT_EQ(card(6).slot, 6);
}

TEST_F(Cards, GradeBadgesFollowTheGrade) {
  // The fourth argument of makeChar is the grade, after the three skills.
  storeRoster({makeChar(1, 0, 0, 3), makeChar(1)});
  ASSERT_NO_FATAL_FAILURE(start());
  // This reference is used again after SetCharSlot, so it relies on the card and its Grade object
  // being updated in place, not built anew.
  const eng::Transform& badge = card(1).Grade->transform();
  ASSERT_EQ(badge.childCount(), 1);
  EXPECT_EQ(badge.child(0)->gameObject().name(), "3");
  EXPECT_FLOAT_EQ(badge.child(0)->localScale().x, 120);
  EXPECT_FLOAT_EQ(badge.child(0)->localPosition().y, 15);
  EXPECT_EQ(card(2).Grade->transform().childCount(), 0) << "grade 0 has no badge";
  cm->SetCharSlot(makeChar(1, 0, 0, 0).toJson(), 1);
  EXPECT_EQ(badge.childCount(), 0);
}

TEST_F(Cards, TheSkillPanelListsTheSkillsAndOpensFromTheArrow) {
  // One, two, three and no skills, so that each scroll below changes the number of filled places
  // in the panel.
  storeRoster({makeChar(4), makeChar(4, 9), makeChar(4, 9, 12), makeChar()});
  ASSERT_NO_FATAL_FAILURE(start());
  const std::string one = CharInfo::SkillName(4) + "-" + CharInfo::SkillDescription(4);
  const std::string two = CharInfo::SkillName(9) + "-" + CharInfo::SkillDescription(9);
  const std::string three = CharInfo::SkillName(12) + "-" + CharInfo::SkillDescription(12);
  // Trailing line ends shrink as skills are added: five after one skill, four after two, none
  // after three.
  EXPECT_EQ(frame->SkillInfo->text(), one + "\n\n\n\n\n");
  scrollTo(2);
  EXPECT_EQ(frame->SkillInfo->text(), one + "\n\n" + two + "\n\n\n\n");
  scrollTo(3);
  EXPECT_EQ(frame->SkillInfo->text(), one + "\n\n" + two + "\n\n" + three);

  // Panel and arrow swap places while the card has skills. With none, as on card 4 below, both are
  // hidden, so one cannot be derived from the other.
  frame->InfoPanActive();
  EXPECT_TRUE(frame->SkillInfoPan->activeSelf());
  EXPECT_FALSE(frame->SkillInfoArrow->activeSelf());
  frame->InfoPanDimiss();
  EXPECT_FALSE(frame->SkillInfoPan->activeSelf());
  EXPECT_TRUE(frame->SkillInfoArrow->activeSelf());

  scrollTo(4);
  EXPECT_FALSE(frame->SkillInfoArrow->activeSelf()) << "no skills, no arrow";
  EXPECT_FALSE(frame->SkillInfoPan->activeSelf());
}

TEST_F(Cards, DeleteNeedsASecondPressWithinTwoSecondsAndKeepsTheLastCharacter) {
  storeRoster({makeChar(1), makeChar(2)});
  ASSERT_NO_FATAL_FAILURE(start());
  scrollTo(2);

  frame->DeleteChar();
  EXPECT_TRUE(frame->ReallyLabel->activeSelf());
  EXPECT_EQ(stored(2), makeChar(2).toJson()) << "the first press only arms";
  // Just past the two seconds: the label goes and the next press counts as a first one. The press
  // one second after that falls inside the window and deletes.
  runSeconds(2.1f);
  EXPECT_FALSE(frame->ReallyLabel->activeSelf());
  frame->DeleteChar();
  EXPECT_EQ(stored(2), makeChar(2).toJson()) << "a press after more than 2 s arms again";
  runSeconds(1);
  frame->DeleteChar();
  EXPECT_EQ(stored(2), "none");
  EXPECT_FALSE(frame->ReallyLabel->activeSelf());
  EXPECT_EQ(card(2).charstring, CharInfo::kEmpty);
  // Deleting changes the store and the card at once, but CurrentChar follows only when the frame
  // has had steps to read the card.
  step(2);
  EXPECT_EQ(cm->CurrentChar, "none") << "the frame reads the emptied card";

  // The one character left cannot go.
  scrollTo(1);
  frame->DeleteChar();
  EXPECT_TRUE(frame->DontLabel->activeSelf());
  EXPECT_FALSE(frame->ReallyLabel->activeSelf());
  // A second press inside the window would delete if the first had armed. It must not, since slot
  // 2 is already empty and this is the last character.
  frame->DeleteChar();
  EXPECT_EQ(stored(1), makeChar(1).toJson());
  runSeconds(2.1f);
  EXPECT_FALSE(frame->DontLabel->activeSelf());
}

TEST_F(Cards, ACardComesIntoTheFrameByTheWheelTheArrowKeysOrATap) {
  const std::vector<character> roster = {makeChar(1), makeChar(2), makeChar(3), makeChar(4)};
  storeRoster(roster);
  ASSERT_NO_FATAL_FAILURE(start());
  press("escape");  // no nickname yet: its popup goes first
  // The wheel is aimed at the parent of the grid, the object that holds the list, not at a single
  // card.
  const eng::GameObject& list = cm->tran->transform().parent()->gameObject();
  // Call this after each input and before looking at CurrentChar or CharSelect, which are written
  // only once the frame has read the card.
  auto selected = [&] {
    runSeconds(1.5f);  // the list comes to rest, the frame reads the card in it
    return frame->CurruntSlot;
  };
  wheel(list, -1);  // toward the user: the next card
  EXPECT_EQ(selected(), 2);
  EXPECT_EQ(cm->CurrentChar, roster[1].toJson());
  press("down");
  EXPECT_EQ(selected(), 3);
  press("up");
  EXPECT_EQ(selected(), 2);
  tap(card(3).gameObject());  // the card under the frame
  EXPECT_EQ(selected(), 3);
  tap(card(2).gameObject());
  EXPECT_EQ(selected(), 2);
  EXPECT_EQ(cm->CurrentChar, roster[1].toJson());
  EXPECT_EQ(SecurePrefs::GetInt("CharSelect", -1), 1) << "the picked card is remembered as a drag's is";

  // With a popup over the menu the list stays where it is.
  tap("Open");
  // Without this stop, a popup that failed to open would leave the checks below testing the wrong
  // thing.
  ASSERT_TRUE(world.find("Options"));
  wheel(list, -1);
  press("down");
  EXPECT_EQ(selected(), 2);
}

TEST_F(Cards, AfterADeleteTheFrameMovesOnToTheNearestCharacterSoThatStartHasOne) {
  const std::vector<character> roster = {makeChar(1), makeChar(2), makeChar(3)};
  storeRoster(roster);
  ASSERT_NO_FATAL_FAILURE(start());
  press("escape");  // no nickname yet: its popup goes first
  scrollTo(2);
  tap("DeleteButton");
  tap("DeleteButton");
  EXPECT_EQ(stored(2), "none");
  // The two taps come without a wait between them, so they fall inside the two-second window. The
  // move to another card takes longer, and "none" can still be seen here.
  EXPECT_EQ(cm->CurrentChar, "none") << "first the frame reads the emptied card";
  runSeconds(1.5f);
  // Slots 1 and 3 are both one step from slot 2, and the tie goes to 3.
  EXPECT_EQ(frame->CurruntSlot, 3) << "then the following character, the nearer on a tie";
  EXPECT_EQ(cm->CurrentChar, roster[2].toJson());

  // The last card of the list: back to the nearest one before it.
  tap("DeleteButton");
  tap("DeleteButton");
  // Now slots 2 and 3 are empty and so is everything after them, so the frame has to pass over
  // slot 2 and go back two places to slot 1.
  runSeconds(1.5f);
  EXPECT_EQ(frame->CurruntSlot, 1);
  EXPECT_EQ(cm->CurrentChar, roster[0].toJson());

  tap("StartButton");
  step(3);
  EXPECT_TRUE(ViewManager::VM->Game->activeSelf()) << "the start has a character to start with";
  ASSERT_TRUE(gm->PlayerTransform);
}

TEST_F(Cards, TheRosterButtonShowsAndHidesTheListWithItsFrame) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(gm->CharPanel->activeSelf());
  gm->OpenChar();
  EXPECT_FALSE(gm->CharPanel->activeSelf());
  EXPECT_FALSE(gm->CharSelect->activeSelf());
  gm->OpenChar();
  EXPECT_TRUE(gm->CharPanel->activeSelf());
  EXPECT_TRUE(gm->CharSelect->activeSelf());
  // The frame was switched off with the list, so it gets a few steps to meet the card again; the
  // selection must come out the same as before.
  step(3);
  EXPECT_EQ(cm->CurrentChar, CharacterManager::DefaultChar().toJson());
}

// ---- the text block and the rating ----

struct TextCase {
  const char* name;
  character c;
  // The texts as they stand in the block, with hp including its colour tag where one is expected.
  std::string hp, speed, view;
  int rank;
};

TEST(CardText, HitPointsSpeedAndViewIncludeTheGradeAndAreCutToFourCharacters) {
  // Without a text table the keys stand for their texts.
  eng::World w(eng::WorldConfig{"text", 0.02f, 1.0f / 3, 1, false});
  // Makes w the current world for the CharInfo calls. It is declared after w and so ends before
  // it.
  eng::World::Scope scope(w);
  // The character has no skills, so the ratings below come from the other values alone.
  auto with = [](int hp, float speed, float view, int grade, int weapon = 0, int shield = 0) {
    character c = makeChar(0, 0, 0, grade, hp);
    c.speed = speed;
    c.view = view;
    c.weapon = weapon;
    c.shield = shield;
    return c;
  };
  // The views fit 0.05 a grade: 4.5 + 8 * 0.05 = 4.9 and 4.5 + 3 * 0.05 = 4.65. The ratings equal
  // the stored hp plus 2 in the three graded rows, hp alone for the starter, and 1 + 3 with weapon
  // and shield. The hp text can differ from the stored hp: 3 shows as 4 at grade 8, while 5 stays
  // 5.
  const TextCase cases[] = {
      {"grade 8, hp 5", with(5, 1.0f, 4.5f, 8), "[FF6C6C]5", "1.25", "4.9", 7},
      {"grade 8, hp 3", with(3, 1.0f, 4.5f, 8), "[FF6C6C]4", "1.25", "4.9", 5},
      {"grade 3", with(2, 1.0f, 4.5f, 3), "2", "1.09", "4.65", 4},
      {"starter values", with(2, 1.0f, 4.5f, 0), "2", "1", "4.5", 2},
      {"weapon and shield", with(1, 0.8f, 5.0f, 0, 3, 2), "1", "0.8", "5", 4},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    std::string t = CharInfo::InfoText(k.c);
    // The closing colour tag is expected even where hp has no opening one.
    EXPECT_NE(t.find("menu_hp" + k.hp + "[FFFFFF]\n"), std::string::npos) << t;
    // The line end belongs to the match: it proves that the number stops there and has no further
    // digits.
    EXPECT_NE(t.find("speed" + k.speed + "\n"), std::string::npos) << t;
    EXPECT_NE(t.find("view" + k.view + "\n"), std::string::npos) << t;
    EXPECT_EQ(CharInfo::Rank(k.c), k.rank);
    bool arms = k.c.weapon > 0;
    // 22 is the length of the two keys together, 11 + 11. The size test comes first because size()
    // - 22 would wrap around on a shorter text and substr would throw.
    EXPECT_EQ(t.size() >= 22 && t.substr(t.size() - 22) == "menu_weaponmenu_shield", arms) << "no line ends";
  }
  // Hp 5 at grade 8 already rates 7 in the first row; weapon, shield and three skills on top would
  // go past 8.
  character rich = with(5, 1.1f, 5.0f, 8, 1, 1);
  rich.skill1 = 1, rich.skill2 = 2, rich.skill3 = 3;
  EXPECT_EQ(CharInfo::Rank(rich), 8) << "capped";
}

TEST(CardText, TheSkillBlockAlwaysTakesThreeLines) {
  eng::World w(eng::WorldConfig{"text", 0.02f, 1.0f / 3, 1, false});
  eng::World::Scope scope(w);
  // The first element names its type so that the list's type can be deduced; the bare braces after
  // it are then converted to the same vector type.
  for (auto skills : {std::vector<int>{}, {7}, {7, 8}, {7, 8, 9}}) {
    // A missing skill is passed as 0, which stands for no skill.
    character c = makeChar(skills.size() > 0 ? skills[0] : 0, skills.size() > 1 ? skills[1] : 0,
                           skills.size() > 2 ? skills[2] : 0);
    std::string t = CharInfo::InfoText(c);
    size_t hp = t.find("menu_hp");
    ASSERT_NE(hp, std::string::npos);
    // The skill block is everything ahead of the hp line, so the count below is not affected by
    // the lines that follow.
    std::string block = t.substr(0, hp);
    EXPECT_EQ(block.rfind("menu_skill\n", 0), 0u);
    // With one skill the other two lines still have to be there, which keeps the hp line at the
    // same height on each card.
    EXPECT_EQ(lineCount(block), 4) << "the title and three lines";
    EXPECT_EQ(block.find("menu_none") != std::string::npos, skills.empty());
    for (int id : skills) EXPECT_NE(block.find(CharInfo::SkillName(id) + "\n"), std::string::npos);
  }
}

}  // namespace
