// Language choice, the text table and its lookup, fixed labels.
#include <set>
#include <stdexcept>

#include "core_fixture.h"
#include "scene/scene.h"

namespace {

using coretest::CoreTest;
using SL = eng::SystemLanguage;

// Checks how a language index from 0 to 4 is chosen and how texts are looked up with it. The
// ChoiceCase rows feed ChooseLanguage directly with a stored value, a device language and the
// expected index. The other tests make a LangManager, which sets the static LangType that getLang
// goes by. Because that value is static, a test can assign it to switch language without making a
// new manager.
struct ChoiceCase {
  int stored;
  SL device;
  int expected;
};

TEST(LangChoice, StoredChoiceWinsElseTheDeviceDecides) {
  // A stored 0 is a real choice and beats a Thai device; -1 stands for no choice.
  const ChoiceCase cases[] = {
      {-1, SL::Korean, 1},
      {-1, SL::Japanese, 2},
      {-1, SL::Spanish, 3},
      {-1, SL::Thai, 4},
      {-1, SL::English, 0},
      {-1, SL::Chinese, 0},
      {-1, SL::French, 0},
      {-1, SL::ChineseSimplified, 0},
      {3, SL::Korean, 3},
      {0, SL::Thai, 0},
      {4, SL::English, 4},
      // Values the game never writes count as unset, so no table is indexed past its end.
      {5, SL::Thai, 4},
      {-2, SL::Japanese, 2},
      {99, SL::English, 0},
      {-1000, SL::Korean, 1}};
  for (const auto& c : cases)
    EXPECT_EQ(LangManager::ChooseLanguage(c.stored, c.device), c.expected)
        << "stored " << c.stored << ", device " << static_cast<int>(c.device);
}

TEST_F(CoreTest, DeviceLanguageIsUsedButNeverStored) {
  // Set before the manager is made, since LangType is already checked below without a step in
  // between.
  world.device().language = SL::Korean;
  auto* lm = langManager();
  EXPECT_EQ(*LangManager::LangType, 1);
  EXPECT_EQ(LangManager::LM.get(), lm);
  // With nothing stored, a later run again takes its language from the device.
  EXPECT_FALSE(store::Prefs::hasKey("LangType"));
  EXPECT_EQ(lm->getLang("room"), "채널");
}

TEST_F(CoreTest, OutOfRangeStoredLanguageFallsBackToTheDevice) {
  // 7 is past the last index, 4, so it counts as unset and the Thai device gives 4.
  store::Prefs::setInt("LangType", 7);
  world.device().language = SL::Thai;
  auto* lm = langManager();
  EXPECT_EQ(*LangManager::LangType, 4);
  EXPECT_EQ(lm->getLang("count"), " ");
}

TEST_F(CoreTest, LanguageButtonStoresTheChoiceAndRestartsThroughTheBootScene) {
  scene::registerAll();
  world.device().language = SL::English;
  auto* lm = langManager();
  step();
  lm->LangChangeSP();
  EXPECT_EQ(store::Prefs::getInt("LangType", -1), 3);
  EXPECT_EQ(*LangManager::LangType, 3);
  // The choice is stored and in force at once, but the change to scene 0 needs this step.
  step();
  EXPECT_EQ(world.activeScene(), 0);

  // The next run finds the stored choice whatever the device says.
  world.device().language = SL::Korean;
  // Forgetting the old pointer makes langManager() build a new manager, which reads the stored
  // choice as a new run would.
  lang = nullptr;
  EXPECT_EQ(langManager()->getLang("single"), "Modo individual");
}

TEST_F(CoreTest, EveryKeyHasATextInEveryLanguageWithTheEnglishMarkup) {
  auto* lm = langManager();
  const auto& rows = LangRows();
  // Adding or removing a row means changing this number too.
  ASSERT_EQ(rows.size(), 63u);
  std::set<std::string> keys;
  for (const auto& row : rows) EXPECT_TRUE(keys.insert(row.key).second) << row.key << " twice";

  // rfind with position 0 can match only at the very start, so this is a prefix test.
  auto startsWith = [](const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; };
  for (int lang = 0; lang < LangManager::kLanguageCount; ++lang) {
    LangManager::LangType = lang;
    for (const auto& row : rows) {
      const std::string key = row.key;
      const std::string text = lm->getLang(key);
      const std::string english = row.text[0];
      EXPECT_FALSE(text.empty()) << key << " in language " << lang;
      // A placeholder must be in every translation of a row or in none, otherwise the formatted
      // value would go missing or the mark would stay on screen.
      EXPECT_EQ(text.find("{0}") != std::string::npos, english.find("{0}") != std::string::npos)
          << key << " in language " << lang;
      if (key == "ChatAlert") {
        // Only languages 0 and 1 carry this colour and star, so the row is kept out of the general
        // prefix check.
        EXPECT_EQ(startsWith(text, "[5CD1E5]*"), lang <= 1) << "language " << lang;
      } else {
        EXPECT_EQ(startsWith(text, "[ffffff]"), startsWith(english, "[ffffff]"))
            << key << " in language " << lang;
      }
      // Every tag is a colour tag of six hexadecimal digits.
      EXPECT_EQ(ui::stripMarkup(text).find('['), std::string::npos) << key << " in language " << lang;
    }
  }
}

TEST_F(CoreTest, TextsTheTableFixes) {
  auto* lm = langManager();
  LangManager::LangType = 0;
  EXPECT_EQ(lm->getLang("menu_noncharacterselect"), lm->getLang("select_char"));
  // English uses one text for both keys, while Korean and Japanese tell them apart below.
  EXPECT_EQ(lm->getLang("Server3"), lm->getLang("Server6"));
  EXPECT_EQ(lm->getLang("Playerfinish"), "[ffffff] has passed through the maze\n");
  EXPECT_EQ(ui::format(lm->getLang("adview"), {"250"}), "Watch AD\nGet [FAED7D]250coins[FFFFFF]!");
  EXPECT_EQ(ui::format(lm->getLang("chatopen"), {"ch7"}), "[ffffff]-Connected to ch7 channel");
  for (int lang = 1; lang < 5; ++lang) {
    LangManager::LangType = lang;
    // Only the English text ends with a line break.
    EXPECT_EQ(lm->getLang("Playerfinish").find('\n'), std::string::npos);
  }
  LangManager::LangType = 1;
  EXPECT_NE(lm->getLang("Server3"), lm->getLang("Server6"));
  EXPECT_EQ(ui::format(lm->getLang("chatopen"), {"ch7"}), "[ffffff]-ch7채널에 입장했습니다");
  LangManager::LangType = 2;
  EXPECT_NE(lm->getLang("Server3"), lm->getLang("Server6"));
  EXPECT_EQ(ui::format(lm->getLang("adview"), {"250"}), "広告を見て\n[FAED7D]250コイン[FFFFFF]獲得");
  LangManager::LangType = 4;
  // A single blank, not an empty string, so it still passes the check that every key has a text.
  EXPECT_EQ(lm->getLang("sec"), " ");
}

TEST_F(CoreTest, UnknownKeyThrowsAndTheEngineAbandonsTheCaller) {
  auto* lm = langManager();
  EXPECT_THROW(lm->getLang("start"), std::out_of_range) << "keys are case-sensitive";
  // One past the last gate key; a missing key throws and does not give an empty text.
  EXPECT_THROW(lm->getLang("gate8"), std::out_of_range);
  EXPECT_NO_THROW(lm->getLang("gate7"));
  // A table dropped at run time is rebuilt by the next lookup.
  lm->Lang.reset();
  EXPECT_EQ(lm->getLang("room"), "Channel");
}

TEST_F(CoreTest, FixedLabelShowsEnglishWhenItHasNoTextForTheLanguage) {
  auto makeLabel = [&](int language) {
    LangManager::LangType = language;
    auto* l = label("fixed");
    // Entry 0 is English and entry 1 Korean. Languages 2 and 4 lie past the end of this list and
    // so show entry 0.
    l->gameObject().addComponent<LangLabel>()->lang = {"Sound", "사운드"};
    // The label picks its text during this step, so LangType has to be set before it.
    step();
    return l->text();
  };
  EXPECT_EQ(makeLabel(2), "Sound");
  EXPECT_EQ(makeLabel(1), "사운드");
  EXPECT_EQ(makeLabel(4), "Sound");
}

}  // namespace
