// The skill names and descriptions: 44 of each in five languages, looked up in
// the current language.
#include <climits>
#include <iterator>
#include <set>
#include <stdexcept>
#include <tuple>

#include "core/LangManager.h"
#include "tests/skills/skills_fixture.h"

namespace skilltest {
namespace {

// Runs the catalogue alone in a small world, without scene or player. The tests switch language by
// writing the static LangType, which the lookups read each time, so one manager serves all five
// languages.
class SkillTexts : public ::testing::Test {
 protected:
  // LangType is static and outlives the test; without the reset, a later test that expects
  // English, language 0, would read the last language set here.
  void TearDown() override { LangManager::LangType = 0; }

  // Must stay declared before scope and sm, since both are initialised from it; members are
  // destroyed in reverse order, so the world goes last.
  eng::World world{eng::WorldConfig{"texts", kStep, 1.0f / 3, 3, false}};
  eng::World::Scope scope{world};
  // The pointer only borrows the component, which lives on the object created in the world; the
  // fixture does not delete it.
  SkillManager* sm = world.createObject("SkillManager")->addComponent<SkillManager>();
};

// Brackets and braces in a text: each text holds only its leading colour tag.
int brackets(const std::string& s) {
  // The leading tag alone gives 2, one for each square bracket, so any further bracket or opening
  // brace in a text raises the count.
  int n = 0;
  for (char c : s) n += (c == '[' || c == ']' || c == '{') ? 1 : 0;
  return n;
}

TEST_F(SkillTexts, CatalogueBuildsItsTableWhenCreated) {
  EXPECT_EQ(SkillManager::SM.get().get(), sm);
  ASSERT_TRUE(sm->Lang);
  // 88 entries in each language are the 44 names and the 44 descriptions, kept in the same table
  // under different keys.
  for (const auto& dict : *sm->Lang) EXPECT_EQ(dict.size(), 88u);
}

TEST_F(SkillTexts, EveryIdHasANameAndADescriptionInEveryLanguage) {
  for (int lang = 0; lang < SkillManager::kLanguageCount; ++lang) {
    LangManager::LangType = lang;
    std::set<std::string> names;
    for (int id = 1; id <= SkillManager::kSkillCount; ++id) {
      SCOPED_TRACE(testing::Message() << "language " << lang << ", skill " << id);
      const std::string name = sm->getSkillLang(id);
      const std::string info = sm->getSkillinfo(id);
      // rfind with position 0 can match only at the very start, so 0 means that the text begins
      // with the tag and any other text gives npos.
      EXPECT_EQ(name.rfind("[ffffff]*", 0), 0u) << name;
      EXPECT_EQ(info.rfind("[ffffff]", 0), 0u) << info;
      // The name prefix is 9 characters long and the description prefix 8, so a greater size means
      // that some text follows the tag.
      EXPECT_GT(name.size(), 9u);
      EXPECT_GT(info.size(), 8u);
      EXPECT_EQ(brackets(name), 2) << "no markup but the leading tag: " << name;
      EXPECT_EQ(brackets(info), 2) << "no markup but the leading tag: " << info;
      names.insert(name);
      // Language 0 is the English text itself and would always equal its own copy.
      if (lang > 0) {
        // Translated, not the English text again (a few names are the same word).
        LangManager::LangType = 0;
        const std::string english = sm->getSkillinfo(id);
        // Has to be set back before the next id, or the rest of this language's round would read
        // English.
        LangManager::LangType = lang;
        EXPECT_NE(info, english);
      }
    }
    // The set drops duplicates, so two skills sharing a name in one language would leave 43.
    EXPECT_EQ(names.size(), 44u) << "each skill has its own name";
  }
}

// Texts are compared character by character, spacing and spelling included, so any edit to an
// English text in the catalogue needs the same edit here. No language is set because the fixture
// leaves each test at 0, English.
TEST_F(SkillTexts, AllFortyFourEnglishTextsStandAsTheGameWritesThem) {
  // Skill 15's English name is checked with its other languages below.
  const std::tuple<int, const char*, const char*> cases[] = {
      {1, "[ffffff]*Jump", "[ffffff]can jump"},
      {2, "[ffffff]*Wide eyesight", "[ffffff](Passive)can have broader view"},
      {3, "[ffffff]*Dash", "[ffffff]can sprint momentarily"},
      {4, "[ffffff]*Pass sand block", "[ffffff](Passive)can pass through sand block"},
      {5, "[ffffff]*Destroy ice block", "[ffffff](Passive)can destroy ice block"},
      {6, "[ffffff]*Trace", "[ffffff](Passive)can leave trace"},
      {7, "[ffffff]*Hawk Eye", "[ffffff]can see far for a while"},
      {8, "[ffffff]*increase base speed", "[ffffff](Passive)base speed increases 10%"},
      {9, "[ffffff]*summon snake", "[ffffff]summon snake"},
      {10, "[ffffff]*Kid", "[ffffff](Passive)character gets smaller"},
      {11, "[ffffff]*Shield",
       "[ffffff](Passive)will be invulnerable to all damages even when it is not respawn time"},
      {12, "[ffffff]*Key making", "[ffffff]can produce key once"},
      {13, "[ffffff]*Antman", "[ffffff]will get smaller for a while"},
      {14, "[ffffff]*Snake friendliness", "[ffffff](Passive)will not be damaged by snake"},
      {15, nullptr, "[ffffff](Passive)will not be damaged by iron thorn trap"},
      {16, "[ffffff]*Wall Create", "[ffffff]can install wall that goes up and down"},
      {17, "[ffffff]*Bomb", "[ffffff]can throw bomb that explodes upon contact"},
      {18, "[ffffff]*Double gold", "[ffffff](Passive)earn two pieces of gold in maze"},
      {19, "[ffffff]*Teleport", "[ffffff]teleport to other random users (within 20m and 3rd stage)"},
      {20, "[ffffff]*HP Recovery", "[ffffff](Passive)will recover 1 health point every 30 seconds"},
      {21, "[ffffff]*Observation", "[ffffff]can see other random user for 3 seconds"},
      {22, "[ffffff]*Random HP",
       "[ffffff](Passive)Your health will be randomly selected regardless of your abilities (1-4)"},
      {23, "[ffffff]*Find Key", "[ffffff]Arrows will guide you to the key for a moment"},
      {24, "[ffffff]*Summon cloud", "[ffffff]can summon cloud that covers the screen for a moment"},
      {25, "[ffffff]*Trap", "[ffffff]can install trap  that will disable movement for 5seconds"},
      {26, "[ffffff]*Waaaah!Kwaaaah!",
       "[ffffff]can gather your energy for 3 seconds and sprint in full blast for 10 seconds"},
      {27, "[ffffff]*Iron thorn trap", "[ffffff]can install iron thron trap"},
      {28, "[ffffff]*Pass moving block", "[ffffff](Passive)can pass through moving block"},
      {29, "[ffffff]*Free Start", "[ffffff](Passive)will begin from saved game point by default"},
      {30, "[ffffff]*Block Passing",
       "[ffffff](Passive)will pass through all blocks excluding default blocks"},
      {31, "[ffffff]*Summon Fire", "[ffffff]can install moving fire"},
      {32, "[ffffff]*Resist Fire", "[ffffff]will not be damaged by fire"},
      {33, "[ffffff]*Stage Reward UP", "[ffffff](Passive) will receive 20% more of stage award"},
      {34, "[ffffff]*Maze Exp UP", "[ffffff](Passive) will earn 50% more of maze exp"},
      {35, "[ffffff]*Expensive", "[ffffff](Passive) will earn 500 gold when you delete this character"},
      {36, "[ffffff]*FastSlowly", "[ffffff](Passive) Moving speed changes randomly for certain time"},
      {37, "[ffffff]*Poisonous Mushroom",
       "[ffffff]Plant poisonous mushroom that confuses movement upon contact"},
      {38, "[ffffff]*Fly", "[ffffff]can Fly"},
      {39, "[ffffff]*Key Observation", "[ffffff]Look for the location of a key"},
      {40, "[ffffff]*Giant", "[ffffff]While the body is growing faster"},
      {41, "[ffffff]*invincibility", "[ffffff]This is a moment for Invincible"},
      {42, "[ffffff]*Paper Man", "[ffffff]flat like paper"},
      {43, "[ffffff]*Bling-bling", "[ffffff]This Character is bling-bling"},
      {44, "[ffffff]*Like mushroom", "[ffffff]Eating Poisonous mushrooms faster"},
  };
  // Stops the test if a row is added or lost; the loop alone would pass with a skill left out.
  ASSERT_EQ(std::size(cases), 44u);
  for (const auto& [id, name, info] : cases) {
    SCOPED_TRACE(testing::Message() << "skill " << id);
    // Skill 15 has a null name here, and comparing a string with a null pointer is undefined
    // behaviour.
    if (name) {
      EXPECT_EQ(sm->getSkillLang(id), name);
    }
    EXPECT_EQ(sm->getSkillinfo(id), info);
  }
}

TEST_F(SkillTexts, SteelSkinInEveryLanguage) {
  // The order is that of LangType: the index of a name is the language number under which it is
  // looked up.
  const char* names[] = {"[ffffff]*Steel skin", "[ffffff]*강철피부", "[ffffff]*鋼鉄皮膚",
                         "[ffffff]*Piel de acero", "[ffffff]*ผิวเหล็กกล้า"};
  for (int lang = 0; lang < 5; ++lang) {
    LangManager::LangType = lang;
    EXPECT_EQ(sm->getSkillLang(15), names[lang]);
  }
}

// getSkillinfo(44) and getSkillLang(1044) read the same entry. getSkillLang therefore accepts 1001
// to 1044 as well as 1 to 44, and a new skill id must not run into the description keys. The first
// and last ids are checked in each language.
TEST_F(SkillTexts, DescriptionKeysAreTheIdPlusAThousand) {
  for (int lang = 0; lang < 5; ++lang) {
    LangManager::LangType = lang;
    EXPECT_EQ(sm->getSkillinfo(44), sm->getSkillLang(1044));
    EXPECT_EQ(sm->getSkillinfo(1), sm->getSkillLang(1001));
  }
}

TEST_F(SkillTexts, AnIdOutsideTheCatalogueThrows) {
  // The values sit at the edges of both key ranges: 0 and 45 beside the names, 999 in the gap
  // below the descriptions, 1045 just above them. For getSkillinfo the offset is added on top, so
  // 0 leads to key 1000 and 45 to 1045, neither of which exists.
  for (int k : {0, -1, 45, 999, 1045, INT_MIN}) {
    EXPECT_THROW(sm->getSkillLang(k), std::out_of_range) << k;
    EXPECT_THROW(sm->getSkillinfo(k), std::out_of_range) << k;
  }
  // INT_MAX + 1000 does not fit in an int, and signed overflow is undefined, so such an id has to
  // be turned away without relying on that sum. INT_MIN in the list above has no such problem, as
  // adding 1000 to it stays in range.
  EXPECT_THROW(sm->getSkillinfo(INT_MAX), std::out_of_range);
}

TEST_F(SkillTexts, ALookupWithoutATableBuildsIt) {
  // Empties the table built at creation, so the next lookup meets a null pointer. It must rebuild
  // the table before reading it and keep the result, which the last check confirms.
  sm->Lang.reset();
  EXPECT_EQ(sm->getSkillLang(38), "[ffffff]*Fly");
  EXPECT_TRUE(sm->Lang);
}

}  // namespace
}  // namespace skilltest
