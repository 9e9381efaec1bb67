// The skill names and descriptions: 44 of each in five languages, looked up in
// the current language.
#include <climits>
#include <set>
#include <stdexcept>

#include "core/LangManager.h"
#include "tests/skills/skills_fixture.h"

namespace skilltest {
namespace {

class SkillTexts : public ::testing::Test {
 protected:
  void TearDown() override { LangManager::LangType = 0; }

  eng::World world{eng::WorldConfig{"texts", kStep, 1.0f / 3, 3, false}};
  eng::World::Scope scope{world};
  SkillManager* sm = world.createObject("SkillManager")->addComponent<SkillManager>();
};

// Brackets and braces in a text: each text holds only its leading colour tag.
int brackets(const std::string& s) {
  int n = 0;
  for (char c : s) n += (c == '[' || c == ']' || c == '{') ? 1 : 0;
  return n;
}

TEST_F(SkillTexts, CatalogueBuildsItsTableWhenCreated) {
  EXPECT_EQ(SkillManager::SM.get().get(), sm);
  ASSERT_TRUE(sm->Lang);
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
      EXPECT_EQ(name.rfind("[ffffff]*", 0), 0u) << name;
      EXPECT_EQ(info.rfind("[ffffff]", 0), 0u) << info;
      EXPECT_GT(name.size(), 9u);
      EXPECT_GT(info.size(), 8u);
      EXPECT_EQ(brackets(name), 2) << "no markup but the leading tag: " << name;
      EXPECT_EQ(brackets(info), 2) << "no markup but the leading tag: " << info;
      names.insert(name);
      if (lang > 0) {
        // Translated, not the English text again (a few names are the same word).
        LangManager::LangType = 0;
        const std::string english = sm->getSkillinfo(id);
        LangManager::LangType = lang;
        EXPECT_NE(info, english);
      }
    }
    EXPECT_EQ(names.size(), 44u) << "each skill has its own name";
  }
}

TEST_F(SkillTexts, EnglishTextsStandAsTheGameWritesThem) {
  const std::tuple<int, const char*, const char*> cases[] = {
      {1, "[ffffff]*Jump", "[ffffff]can jump"},
      {11, "[ffffff]*Shield",
       "[ffffff](Passive)will be invulnerable to all damages even when it is not respawn time"},
      {25, "[ffffff]*Trap", "[ffffff]can install trap  that will disable movement for 5seconds"},
      {26, "[ffffff]*Waaaah!Kwaaaah!",
       "[ffffff]can gather your energy for 3 seconds and sprint in full blast for 10 seconds"},
      {27, "[ffffff]*Iron thorn trap", "[ffffff]can install iron thron trap"},
      {33, "[ffffff]*Stage Reward UP", "[ffffff](Passive) will receive 20% more of stage award"},
      {44, "[ffffff]*Like mushroom", "[ffffff]Eating Poisonous mushrooms faster"}};
  for (const auto& [id, name, info] : cases) {
    EXPECT_EQ(sm->getSkillLang(id), name);
    EXPECT_EQ(sm->getSkillinfo(id), info);
  }
}

TEST_F(SkillTexts, SteelSkinInEveryLanguage) {
  const char* names[] = {"[ffffff]*Steel skin", "[ffffff]*강철피부", "[ffffff]*鋼鉄皮膚",
                         "[ffffff]*Piel de acero", "[ffffff]*ผิวเหล็กกล้า"};
  for (int lang = 0; lang < 5; ++lang) {
    LangManager::LangType = lang;
    EXPECT_EQ(sm->getSkillLang(15), names[lang]);
  }
}

TEST_F(SkillTexts, DescriptionKeysAreTheIdPlusAThousand) {
  for (int lang = 0; lang < 5; ++lang) {
    LangManager::LangType = lang;
    EXPECT_EQ(sm->getSkillinfo(44), sm->getSkillLang(1044));
    EXPECT_EQ(sm->getSkillinfo(1), sm->getSkillLang(1001));
  }
}

TEST_F(SkillTexts, AnIdOutsideTheCatalogueThrows) {
  for (int k : {0, -1, 45, 999, 1045, INT_MIN}) {
    EXPECT_THROW(sm->getSkillLang(k), std::out_of_range) << k;
    EXPECT_THROW(sm->getSkillinfo(k), std::out_of_range) << k;
  }
  EXPECT_THROW(sm->getSkillinfo(INT_MAX), std::out_of_range);
}

TEST_F(SkillTexts, ALookupWithoutATableBuildsIt) {
  sm->Lang.reset();
  EXPECT_EQ(sm->getSkillLang(38), "[ffffff]*Fly");
  EXPECT_TRUE(sm->Lang);
}

}  // namespace
}  // namespace skilltest
