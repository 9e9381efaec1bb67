// Gold, level and exp: masking, the level-up, the gold counter and the delayed save.
#include <string>

#include "core/PrefsManager.h"
#include "core/Profile.h"
#include "core_fixture.h"
#include "scene/scene.h"

namespace {

using store::ReadStatus;
using store::SecurePrefs;

// Exercises gold, level, exp and the key flag through a GameManager wired to real labels, a slider
// and a key icon. SetUp leaves the manager inactive; a test may write a stored profile first, and
// login() then activates the manager and runs one step. Gold goes to the store at once with
// SecretKey added. Level and exp are masked with the same key in memory, but are saved unmasked
// and only after gains have paused.
class ProfileTest : public coretest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    scene::registerAll();
    soundManager();
    langManager();
    auto* views = object("ViewManager")->addComponent<ViewManager>();
    info = label("InfoText")->gameObject().addComponent<UI_AlertText>();
    views->InfoText = info;
    gold = label("Gold");
    auto* goldManager = gold->gameObject().addComponent<GoldManager>();
    level = label("Level");
    level->gameObject().addComponent<ui::Slider>();
    auto* slider = level->gameObject().addComponent<Level_Slider>();
    slider->UL = level;
    auto* keyObject = object("KeyIcon", uiRoot);
    keyIcon = object("Key", keyObject);
    auto* km = keyObject->addComponent<KeyManager>();
    km->Key = keyIcon;

    gmObject = object("GameManager");
    // Switched off before the component is added, so the manager cannot start until its references
    // below are set and a test logs in.
    gmObject->setActive(false);
    gm = gmObject->addComponent<GameManager>();
    gm->GoldM = goldManager;
    gm->LS = slider;
    gm->KM = km;
  }
  // The login activates the game manager once the stored profile is in place.
  void login(int storedLevel = -1, int storedExp = -1) {
    // The default of -1 writes nothing and so gives a new profile. Both values must be stored
    // before the activation below, which loads them.
    if (storedLevel >= 0) SecurePrefs::SetInt(PrefsManager::PrefsLv, storedLevel);
    if (storedExp >= 0) SecurePrefs::SetInt(PrefsManager::Prefsex, storedExp);
    gmObject->setActive(true);
    step();
  }
  float bar() { return level->gameObject().getComponent<ui::Slider>()->value(); }
  Object_UIGold* counter() {
    // Searches the world for the first gold counter and returns null when there is none, which is
    // how a test sees that the counter has removed itself.
    for (auto* o : world.findAllWithTag("Untagged"))
      if (auto* c = o->getComponent<Object_UIGold>()) return c;
    return nullptr;
  }

  UI_AlertText* info = nullptr;
  ui::Label* gold = nullptr;
  ui::Label* level = nullptr;
  eng::GameObject* keyIcon = nullptr;
  eng::GameObject* gmObject = nullptr;
  GameManager* gm = nullptr;
};

TEST_F(ProfileTest, GoldIsStoredMaskedAndNeverCached) {
  login();
  EXPECT_EQ(gm->getGold(), 0) << "a new profile has no gold";
  gm->addGold(120);
  EXPECT_EQ(gold->text(), "x 120");
  // The store holds the sum, so with a key of 500 the 120 coins would be stored as 620.
  EXPECT_EQ(SecurePrefs::GetInt(PrefsManager::PrefsGold, 0), 120 + gm->SecretKey);
  // Changes the store without going through the manager, so a cached balance would show up as 120
  // in the next check.
  SecurePrefs::SetInt(PrefsManager::PrefsGold, 50 + gm->SecretKey);
  EXPECT_EQ(gm->getGold(), 50) << "every read goes to the store";
  // 50 - 80 gives -30; addGold does not stop at zero.
  gm->addGold(-80);
  EXPECT_EQ(gm->getGold(), -30) << "only the callers keep the balance from going below zero";
  gm->setGold(7);
  EXPECT_EQ(gold->text(), "x 7");
  gm->setaddGold(3);
  EXPECT_EQ(gm->getGold(), 10);
  EXPECT_EQ(gold->text(), "x 7") << "setaddGold leaves the label alone";
}

TEST_F(ProfileTest, GoldLabelShowsTheStoredGoldWhenItStarts) {
  // Gets the key before the manager runs, so the gold is stored with the same mask that is later
  // taken off.
  SecurePrefs::SetInt(PrefsManager::PrefsGold, 250 + GameManager::SecretKeySetting());
  login();
  EXPECT_EQ(gold->text(), "x 250");
}

TEST_F(ProfileTest, LevelAndExpAreMaskedInMemoryAndShownAtStart) {
  login(3, 55);
  EXPECT_EQ(gm->getLevel(), 3);
  EXPECT_EQ(gm->Level, 3 + gm->SecretKey);
  EXPECT_EQ(gm->exp, 55 + gm->SecretKey);
  EXPECT_EQ(level->text(), "Level.3");
  // Level 3 needs 3 x 20 + 50 = 110 exp, so 55 fills half the bar.
  EXPECT_NEAR(bar(), 55.0f / 110.0f, 1e-6);
}

struct LevelCase {
  int level, gain, expectedLevel, expectedExp;
};

TEST_F(ProfileTest, LeavingALevelNeedsLevelTimesTwentyPlusFifty) {
  login();
  // Level 1 needs 70 and level 10 needs 250. One less leaves the level as it is, the exact amount
  // leaves 0 exp, and 260 carries 10 over.
  const LevelCase cases[] = {
      {1, 69, 1, 69}, {1, 70, 2, 0}, {10, 249, 10, 249}, {10, 250, 11, 0}, {10, 260, 11, 10}};
  for (const auto& c : cases) {
    SecurePrefs::SetInt(PrefsManager::PrefsLv, c.level);
    SecurePrefs::SetInt(PrefsManager::Prefsex, 0);
    // Reloads from the store, which replaces the level and exp left in memory by the previous
    // case.
    gm->LoadLevel();
    gm->addExp(c.gain);
    EXPECT_EQ(gm->getLevel(), c.expectedLevel) << c.level << " + " << c.gain;
    EXPECT_EQ(gm->exp - gm->SecretKey, c.expectedExp) << c.level << " + " << c.gain;
  }
}

TEST_F(ProfileTest, OneLevelPerGainAtMost) {
  login(1, 0);
  // 200 - 70 leaves 130. That would also pay for level 2, but one call checks for a level-up only
  // once.
  gm->addExp(200);
  EXPECT_EQ(gm->getLevel(), 2);
  EXPECT_EQ(gm->exp - gm->SecretKey, 130) << "more than the 90 that level 2 needs";
  EXPECT_EQ(level->text(), "Level.2");
  // A gain of 0 still runs the check: 130 - 90 = 40 and level 3.
  gm->addExp(0);
  EXPECT_EQ(gm->getLevel(), 3) << "the next gain levels up once more";
  EXPECT_EQ(gm->exp - gm->SecretKey, 40);
}

TEST_F(ProfileTest, LevelUpPaysGoldByTheNewLevel) {
  login();
  struct Range {
    int from, lo, hi;
  };
  // New levels 50 and 81 share one range, so the reward no longer grows between them.
  for (const Range r : {Range{1, 24, 43}, Range{49, 120, 139}, Range{80, 120, 139}}) {
    // Starting values beyond any payment, so the first draw replaces both.
    int lo = 1 << 30, hi = -1;
    for (int i = 0; i < 40; ++i) {
      SecurePrefs::SetInt(PrefsManager::PrefsLv, r.from);
      SecurePrefs::SetInt(PrefsManager::Prefsex, 0);
      gm->LoadLevel();
      const int before = gm->getGold();
      // Exactly the exp the level needs, so each call gives one level-up and one payment.
      gm->addExp(r.from * 20 + 50);
      const int paid = gm->getGold() - before;  // stored at once
      lo = std::min(lo, paid);
      hi = std::max(hi, paid);
    }
    EXPECT_GE(lo, r.lo) << "new level " << r.from + 1;
    EXPECT_LE(hi, r.hi) << "new level " << r.from + 1;
    EXPECT_LT(lo, hi) << "the amount is drawn";
  }
}

TEST_F(ProfileTest, GoldCounterCountsTheLabelUpOneCoinPerStep) {
  login(1, 0);
  gm->addGold(100);
  gm->addExp(70);
  Object_UIGold* c = counter();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->gameObject().transform().parent(), &gm->KM->transform());
  // The reward is random, so it is read from the counter and the later checks are built on it.
  const int g = c->setgold;
  EXPECT_EQ(gm->getGold(), 100 + g) << "the reward is stored at once";
  EXPECT_EQ(c->UL->text(), std::to_string(g));

  // 0.1 s short of the wait, so neither the label nor the counter has moved.
  runSeconds(1.4f);
  EXPECT_EQ(gold->text(), "x 100") << "counting waits 1.5 s";
  EXPECT_EQ(c->gold, g);
  int steps = 0;
  while (c->gets && steps < 1000) step(), ++steps;
  EXPECT_EQ(c->gold, 0);
  EXPECT_EQ(c->UL->text(), "0");
  // The label is one coin short when counting ends; the last coin shows only once the counter is
  // gone.
  EXPECT_EQ(gold->text(), "x " + std::to_string(100 + g - 1));
  // The 0.1 s left of the wait is 5 steps, then comes one step per coin; two steps either way are
  // allowed.
  EXPECT_NEAR(steps, 0.1f / coretest::kStep + g, 2);

  // The finished counter is still there after 0.9 s and gone after 1.1 s.
  runSeconds(0.9f);
  ASSERT_EQ(counter(), c);
  runSeconds(0.2f);
  EXPECT_EQ(counter(), nullptr);
  EXPECT_EQ(gold->text(), "x " + std::to_string(100 + g));
}

TEST_F(ProfileTest, CoinSoundPlaysOnEveryFourthCoin) {
  login();
  // Made directly and not by a level-up, so the amount can be set to a fixed 10.
  auto* o = eng::instantiate("UI/UILevelUpGold", nullptr);
  auto* c = o->getComponent<Object_UIGold>();
  ASSERT_TRUE(c->AS);
  c->Setting(10);
  while (c->gets) step();
  EXPECT_EQ(c->AS->playCount(), 3u) << "at 8, 4 and 0 coins left";
}

TEST_F(ProfileTest, SaveWaitsHalfASecondAfterTheLastGain) {
  login();
  int out = 0;
  // The gains are 0.4 s apart and each restarts the half-second wait, so nothing is saved in 2 s
  // although the total is far longer than one wait.
  for (int i = 0; i < 5; ++i) {
    gm->addExp(1);
    runSeconds(0.4f);
    // TryGetInt tells a missing entry from a stored one, which a fallback value could not do as
    // clearly.
    EXPECT_EQ(SecurePrefs::TryGetInt(PrefsManager::Prefsex, out), ReadStatus::Missing) << "gain " << i;
  }
  EXPECT_FALSE(gm->save);
  // Brings the pause after the last gain to 0.6 s, past the half second.
  runSeconds(0.2f);
  EXPECT_TRUE(gm->save);
  ASSERT_EQ(SecurePrefs::TryGetInt(PrefsManager::Prefsex, out), ReadStatus::Ok);
  EXPECT_EQ(out, 5) << "stored unmasked";
  ASSERT_EQ(SecurePrefs::TryGetInt(PrefsManager::PrefsLv, out), ReadStatus::Ok);
  EXPECT_EQ(out, 1);
}

TEST_F(ProfileTest, KeyIconFollowsTheKeyFlag) {
  login();
  // Hidden by hand first, so the icon can be on only because setKey showed it.
  keyIcon->setActive(false);
  gm->setKey(true);
  EXPECT_TRUE(gm->Key);
  EXPECT_TRUE(keyIcon->activeSelf());
  // Setting the same value twice must not toggle the icon.
  gm->setKey(true);
  EXPECT_TRUE(keyIcon->activeSelf());
  gm->setKey(false);
  EXPECT_FALSE(keyIcon->activeSelf());
}

TEST_F(ProfileTest, LevelInfoShowsTheSkillChanceOfTheLevel) {
  struct Case {
    int level;
    const char* percent;
  };
  login();
  for (const Case c : {Case{1, "0"}, Case{2, "0.05"}, Case{4, "0.15"}, Case{21, "1"}}) {
    // Written with the key added, because the level is unmasked whenever it is read.
    gm->Level = c.level + gm->SecretKey;
    // No step runs in this loop to empty the queue, and a third waiting message would be dropped.
    info->Q.clear();
    gm->LevelInfo();
    ASSERT_EQ(info->Q.size(), 1u);
    EXPECT_EQ(info->Q.front().text, std::string("Level.") + std::to_string(c.level) +
                                        " - [ffffff]Character skill selection percentage" + c.percent + "%");
    EXPECT_FLOAT_EQ(info->Q.front().seconds, 4.0f);
  }
  // The loop leaves one message waiting; this call makes it two and the next one is dropped.
  gm->LevelInfo();
  gm->LevelInfo();
  EXPECT_EQ(info->Q.size(), 2u) << "dropped while two wait";
}

}  // namespace
