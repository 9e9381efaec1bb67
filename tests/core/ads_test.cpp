// Ads and their rewards: the road from the button to the gold, the clean-up,
// the death interstitial, the gold-ad button and the master hand-over.
#include <algorithm>
#include <string>

#include "core/PrefsManager.h"
#include "core_fixture.h"
#include "lobby/CharacterManager.h"
#include "match/player/Player_Controller.h"
#include "scene/scene.h"
#include "tests/support/harness.h"

namespace {

class AdsTest : public coretest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    scene::registerAll();
    ads::useHeadless(world);
    soundManager();
    langManager();
    views = object("ViewManager")->addComponent<ViewManager>();
    views->Menu = object("Menu", nullptr);
    chance = object("ChanceButton", views->Menu.get());
    chance->setActive(false);
    adLabel = label("ADLabel");
    gm = object("GameManager")->addComponent<GameManager>();
    gm->ChanceButton = chance;
    gm->ADLabel = adLabel;
  }
  // Start-up: the service initialises and both ads load, a frame each.
  void startAndLoad() {
    step(4);
    ASSERT_TRUE(gm->rewardad && gm->rewardad->canShow());
    ASSERT_TRUE(gm->interstitial && gm->interstitial->canShow());
  }

  ViewManager* views = nullptr;
  eng::GameObject* chance = nullptr;
  ui::Label* adLabel = nullptr;
  GameManager* gm = nullptr;
};

TEST_F(AdsTest, GoldAdAmountIsDrawnFrom180To309AndShownAtOnce) {
  step();
  int lo = 1000, hi = 0;
  for (int i = 0; i < 400; ++i) {
    gm->RollAdCoin();
    lo = std::min(lo, gm->adcoin);
    hi = std::max(hi, gm->adcoin);
    ASSERT_EQ(adLabel->text(), "Watch AD\nGet [FAED7D]" + std::to_string(gm->adcoin) + "coins[FFFFFF]!");
  }
  EXPECT_GE(lo, 180);
  EXPECT_LE(hi, 309);
  EXPECT_LT(lo, 190);
  EXPECT_GT(hi, 300);
}

TEST_F(AdsTest, FirstAmountIsRolledASecondAfterStartUp) {
  step();
  EXPECT_EQ(gm->adcoin, 0);
  runSeconds(1.1f);
  EXPECT_GE(gm->adcoin, 180);
}

TEST_F(AdsTest, GoldAdPaysOnlyAfterItClosedAndTheUsedAdIsReloaded) {
  startAndLoad();
  runSeconds(1.3f);
  ASSERT_TRUE(chance->activeSelf()) << "the menu's ad check shows the button once an ad is ready";
  const int coins = gm->adcoin;
  const auto used = gm->rewardad;

  gm->ShowGoldAd();
  EXPECT_TRUE(gm->ADview);
  EXPECT_TRUE(gm->goldad);
  EXPECT_FALSE(chance->activeSelf());
  step();  // the reward, then the close
  EXPECT_FALSE(gm->AdReward) << "the close has taken the reward over";
  runSeconds(0.6f);
  EXPECT_EQ(gm->getGold(), 0) << "paid 0.2 s + 0.5 s after the close";
  EXPECT_FALSE(gm->ADview);
  EXPECT_NE(gm->rewardad, used) << "the used ad was replaced";
  EXPECT_TRUE(gm->rewardad->canShow());
  runSeconds(0.2f);
  EXPECT_EQ(gm->getGold(), coins);
  EXPECT_TRUE(adLabel->text().find(std::to_string(gm->adcoin)) != std::string::npos)
      << "a new amount for the next gold ad";
}

TEST_F(AdsTest, AdClosedWithoutTheRewardPaysNothingButIsReloaded) {
  startAndLoad();
  ads::headlessScript().withholdRewards = 1;
  const int loads = ads::headlessScript().loads;
  gm->ShowGoldAd();
  runSeconds(2);
  EXPECT_EQ(gm->getGold(), 0);
  EXPECT_FALSE(gm->ADview);
  EXPECT_EQ(ads::headlessScript().loads, loads + 1);
  EXPECT_TRUE(gm->rewardad->canShow());
}

TEST_F(AdsTest, RewardWithoutACloseEventPaysNothing) {
  startAndLoad();
  gm->goldad = true;
  gm->OnGoldAdRewarded();
  runSeconds(3);
  EXPECT_EQ(gm->getGold(), 0);
  EXPECT_TRUE(gm->AdReward) << "still waiting for the close";
}

TEST_F(AdsTest, StageAdAsksForTheStageStartInsteadOfGold) {
  auto* cm = object("CharacterManager")->addComponent<CharacterManager>();
  cm->CurrentChar = CharacterManager::DefaultChar().toJson();
  gm->CM = cm;
  net::setOfflineMode(true);
  net::joinRandomRoom();
  startAndLoad();
  gm->ShowStageAd();
  EXPECT_FALSE(gm->goldad);
  runSeconds(1);
  EXPECT_EQ(gm->getGold(), 0);
  EXPECT_TRUE(gm->PlayerTransform) << "the stage start is reached by name 0.7 s after the close";
}

TEST_F(AdsTest, NoAdReadyMeansTheButtonsDoNothing) {
  ads::headlessScript().failLoads = 2;
  step(4);
  EXPECT_FALSE(gm->rewardad);
  gm->ShowGoldAd();
  gm->ShowStageAd();
  EXPECT_FALSE(gm->ADview);
  EXPECT_EQ(ads::headlessScript().shows, 0);
  runSeconds(2);
  EXPECT_FALSE(chance->activeSelf());
}

TEST_F(AdsTest, GoldAdButtonShowsOnlyInTheMenuAndNeverDuringAnAd) {
  startAndLoad();
  gm->ADview = true;
  runSeconds(1.3f);
  EXPECT_FALSE(chance->activeSelf()) << "an ad is on screen";
  gm->ADview = false;
  runSeconds(1.3f);
  EXPECT_TRUE(chance->activeSelf());
  views->Menu->setActive(false);
  runSeconds(1.3f);
  EXPECT_FALSE(chance->activeSelf()) << "hidden outside the menu view";
}

TEST_F(AdsTest, DeathShowsTheInterstitialAfterOneAndAHalfToTwoSeconds) {
  startAndLoad();
  gm->ScheduleDeathAd();
  runSeconds(1.45f);
  EXPECT_EQ(ads::headlessScript().shows, 0);
  runSeconds(0.6f);
  EXPECT_EQ(ads::headlessScript().shows, 1);
  runSeconds(0.4f);
  EXPECT_FALSE(gm->ADview);
  EXPECT_TRUE(gm->interstitial->canShow()) << "reloaded after the close";
}

TEST_F(AdsTest, DeathWithoutAReadyInterstitialShowsNothingAndLoadsOne) {
  ads::headlessScript().failLoads = 1;  // the interstitial loads first
  step(4);
  EXPECT_FALSE(gm->interstitial);
  const int loads = ads::headlessScript().loads;
  gm->ShowInterstitial();
  EXPECT_FALSE(gm->ADview);
  step(2);
  EXPECT_EQ(ads::headlessScript().loads, loads + 1);
  EXPECT_TRUE(gm->interstitial && gm->interstitial->canShow());
  EXPECT_EQ(ads::headlessScript().shows, 0);
}

TEST_F(AdsTest, MasterAloneInItsRoomKeepsTheRole) {
  net::setOfflineMode(true);
  net::joinRandomRoom();
  startAndLoad();
  gm->ShowGoldAd();
  step(2);
  EXPECT_TRUE(net::isMasterClient());
}

TEST(AdsHandOver, MasterWatchingTheGoldAdHandsTheRoleToAnotherPlayer) {
  harness::Options options;
  options.clients = 2;
  harness::Harness h(options);
  const auto s = h.connectSettings();
  h.each([&](int) { net::connect(s, "1.1"); });
  ASSERT_TRUE(h.runUntil([&] { return h.all([] { return net::connected(); }); }));
  h.in(0, [] { net::joinOrCreateRoom("hand", {}); });
  ASSERT_TRUE(h.runUntil([&] { return h.in(0, [] { return net::inRoom(); }); }));
  h.in(1, [] { net::joinOrCreateRoom("hand", {}); });
  ASSERT_TRUE(h.runUntil([&] { return h.all([] { return net::players().size() == 2; }); }));
  ASSERT_TRUE(h.in(0, [] { return net::isMasterClient(); }));
  // No ad is ready: the hand-over still happens.
  h.in(0, [] { eng::createObject("GameManager")->addComponent<GameManager>()->ShowGoldAd(); });
  ASSERT_TRUE(h.runUntil([&] { return h.in(1, [] { return net::isMasterClient(); }); }));
  EXPECT_FALSE(h.in(0, [] { return net::isMasterClient(); }));
}

}  // namespace
