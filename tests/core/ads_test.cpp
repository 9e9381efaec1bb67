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
  // The headless ads are chosen before the GameManager exists, since its first steps already start
  // the service and load both ads. The button begins hidden, so a test that finds it active knows
  // the GameManager showed it.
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
    // A failed ASSERT in a helper leaves only the helper. The calling test would carry on, though
    // already marked as failed.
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
  // Both start outside the possible range, so the first draw replaces them.
  int lo = 1000, hi = 0;
  for (int i = 0; i < 400; ++i) {
    gm->RollAdCoin();
    lo = std::min(lo, gm->adcoin);
    hi = std::max(hi, gm->adcoin);
    ASSERT_EQ(adLabel->text(), "Watch AD\nGet [FAED7D]" + std::to_string(gm->adcoin) + "coins[FFFFFF]!");
  }
  EXPECT_GE(lo, 180);
  EXPECT_LE(hi, 309);
  // The range 180 to 309 holds 130 amounts. If they are equally likely, 400 draws practically
  // never miss all of 180 to 189 or all of 301 to 309, so these two checks show that the whole
  // range is used without making the test flaky.
  EXPECT_LT(lo, 190);
  EXPECT_GT(hi, 300);
}

TEST_F(AdsTest, FirstAmountIsRolledASecondAfterStartUp) {
  step();
  // The amount stays 0 until the delayed roll, so 0 here means "not rolled yet" rather than a
  // drawn value.
  EXPECT_EQ(gm->adcoin, 0);
  runSeconds(1.1f);
  EXPECT_GE(gm->adcoin, 180);
}

TEST_F(AdsTest, GoldAdPaysOnlyAfterItClosedAndTheUsedAdIsReloaded) {
  startAndLoad();
  runSeconds(1.3f);
  ASSERT_TRUE(chance->activeSelf()) << "the menu's ad check shows the button once an ad is ready";
  // Remembered now because a new amount is rolled with the payment, and the gold must match the
  // amount that was on offer when the ad began.
  const int coins = gm->adcoin;
  const auto used = gm->rewardad;

  gm->ShowGoldAd();
  EXPECT_TRUE(gm->ADview);
  EXPECT_TRUE(gm->goldad);
  EXPECT_FALSE(chance->activeSelf());
  step();  // the reward, then the close
  EXPECT_FALSE(gm->AdReward) << "the close has taken the reward over";
  // The payment is due 0.7 s after the close. At about 0.6 s there is no gold yet, though the used
  // ad has already been replaced; the 0.2 s further down pass the due time.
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
  // Makes the next ad close without giving its reward.
  ads::headlessScript().withholdRewards = 1;
  const int loads = ads::headlessScript().loads;
  gm->ShowGoldAd();
  runSeconds(2);
  EXPECT_EQ(gm->getGold(), 0);
  EXPECT_FALSE(gm->ADview);
  // Exactly one more load: the rewarded ad was used up, while the interstitial is still ready and
  // is left alone.
  EXPECT_EQ(ads::headlessScript().loads, loads + 1);
  EXPECT_TRUE(gm->rewardad->canShow());
}

TEST_F(AdsTest, RewardWithoutACloseEventPaysNothing) {
  startAndLoad();
  gm->goldad = true;
  // The reward callback is called directly, with no ad on screen. It only sets AdReward; the
  // payment hangs on the close, which never comes here, so waiting longer changes nothing.
  gm->OnGoldAdRewarded();
  runSeconds(3);
  EXPECT_EQ(gm->getGold(), 0);
  EXPECT_TRUE(gm->AdReward) << "still waiting for the close";
}

TEST_F(AdsTest, StageAdAsksForTheStageStartInsteadOfGold) {
  auto* cm = object("CharacterManager")->addComponent<CharacterManager>();
  // A stage can start only with a character selected and a room joined. Offline mode gives the
  // room without a server.
  cm->CurrentChar = CharacterManager::DefaultChar().toJson();
  gm->CM = cm;
  net::setOfflineMode(true);
  net::joinRandomRoom();
  startAndLoad();
  gm->ShowStageAd();
  // `goldad` is what tells the two rewarded ads apart once they close: false leads to the stage
  // start, true to the gold.
  EXPECT_FALSE(gm->goldad);
  runSeconds(1);
  EXPECT_EQ(gm->getGold(), 0);
  EXPECT_TRUE(gm->PlayerTransform) << "the stage start is reached by name 0.7 s after the close";
}

TEST_F(AdsTest, StageAdWithoutASelectedCharacterIsRefusedBeforeTheAd) {
  auto* alert = label("AlertText")->gameObject().addComponent<UI_AlertText>();
  views->AlertText = alert;
  auto* cm = object("CharacterManager")->addComponent<CharacterManager>();
  // "none" stands for no selection. The check for it comes before the ad is shown, so the refusal
  // costs neither the player's time nor the loaded ad.
  cm->CurrentChar = "none";
  gm->CM = cm;
  net::setOfflineMode(true);
  net::joinRandomRoom();
  startAndLoad();
  const auto ready = gm->rewardad;
  gm->ShowStageAd();
  EXPECT_FALSE(gm->ADview);
  EXPECT_EQ(ads::headlessScript().shows, 0) << "no ad watched for a start that cannot be";
  ASSERT_FALSE(alert->Q.empty());
  EXPECT_EQ(alert->Q.back().text, langManager()->getLang("select_char"));
  EXPECT_EQ(alert->Q.back().seconds, 2);
  // Waits well past the 0.7 s between a close and the stage start, so a start that was wrongly
  // scheduled would have shown up by now.
  runSeconds(2);
  EXPECT_EQ(gm->rewardad, ready);
  EXPECT_TRUE(gm->rewardad->canShow()) << "the ad is kept for a later start";
  EXPECT_FALSE(gm->PlayerTransform);

  cm->CurrentChar = CharacterManager::DefaultChar().toJson();
  gm->ShowStageAd();
  EXPECT_EQ(ads::headlessScript().shows, 1) << "once a character is selected";
}

TEST_F(AdsTest, NoAdReadyMeansTheButtonsDoNothing) {
  // Two failures use up the first load of each ad, so neither is ready.
  ads::headlessScript().failLoads = 2;
  step(4);
  EXPECT_FALSE(gm->rewardad);
  gm->ShowGoldAd();
  gm->ShowStageAd();
  EXPECT_FALSE(gm->ADview);
  EXPECT_EQ(ads::headlessScript().shows, 0);
  // Long enough for the menu's ad check to run, yet far short of the retry period, so the ads are
  // still missing.
  runSeconds(2);
  EXPECT_FALSE(chance->activeSelf());
}

// A start-up of the ads service or loads that fail: the ads come once the
// network is back, at the next retry.
struct AdFailure {
  const char* name;
  int failedStarts;  // start-ups that fail, the first and then one every retry period
  int failedLoads;   // loads that fail once the service has started
};

// Joins the ads fixture with a failure case as its parameter, so each case runs the same test from
// a fresh start.
class AdRetry : public AdsTest, public ::testing::WithParamInterface<AdFailure> {
 protected:
  bool bothReady() const {
    return gm->rewardad && gm->rewardad->canShow() && gm->interstitial && gm->interstitial->canShow();
  }
};

TEST_P(AdRetry, IsTriedAgainLaterUntilBothAdsAreReady) {
  const AdFailure& c = GetParam();
  ads::headlessScript().failInitialize = c.failedStarts > 0;
  ads::headlessScript().failLoads = c.failedLoads;
  step(4);
  // Every failed start-up costs one retry. Failed loads cost one more between them, as a single
  // retry asks for all the ads that are missing. One failed start and one failed load therefore
  // need two retries.
  const int retries = c.failedStarts + (c.failedLoads > 0 ? 1 : 0);
  for (int r = 0; r < retries; ++r) {
    EXPECT_FALSE(bothReady()) << "retry " << r;
    // Stops half a second before the retry is due and then, after the checks, runs 0.1 s past it,
    // which pins the retry to its period from both sides.
    runSeconds(GameManager::kAdRetrySeconds - 0.5f);
    EXPECT_FALSE(bothReady()) << "not before the retry period, retry " << r;
    // Cleared just before the retry that is meant to succeed. With two failed starts the first
    // round leaves the failure on and the second lifts it; with none the condition never holds.
    if (r + 1 == c.failedStarts) ads::headlessScript().failInitialize = false;  // the network is back
    runSeconds(0.6f);
  }
  ASSERT_TRUE(bothReady());
  runSeconds(1.3f);
  EXPECT_TRUE(chance->activeSelf()) << "the gold-ad button comes with the rewarded ad";

  // Ready ads are not asked for again.
  const int loads = ads::headlessScript().loads;
  // Three further periods would reveal a retry that goes on loading although both ads are ready.
  runSeconds(3 * GameManager::kAdRetrySeconds);
  EXPECT_EQ(ads::headlessScript().loads, loads);
}

// The last argument names each case after its `name` field. GoogleTest accepts only letters,
// digits and underscores there, so a new case needs a name without spaces.
INSTANTIATE_TEST_SUITE_P(Failures, AdRetry,
                         ::testing::Values(AdFailure{"StartUpFailsTwice", 2, 0},
                                           AdFailure{"BothLoadsFail", 0, 2},
                                           AdFailure{"StartUpThenALoadFail", 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsTest, ALoadFailureLeavesAReadyAdAloneAndNoUnitIdIsNotAskedForAgain) {
  ads::headlessScript().failLoads = 1;  // the interstitial, first
  step(4);
  EXPECT_FALSE(gm->interstitial);
  gm->ShowInterstitial();  // a death asks for one meanwhile, and gets it
  // The single failure is already used up, so the load that the request started succeeds within
  // these two steps.
  step(2);
  ASSERT_TRUE(gm->interstitial && gm->interstitial->canShow());
  const auto ready = gm->interstitial;
  const int loads = ads::headlessScript().loads;
  runSeconds(GameManager::kAdRetrySeconds + 1);
  EXPECT_EQ(gm->interstitial, ready) << "the retry finds both ads ready";
  EXPECT_EQ(ads::headlessScript().loads, loads);

  // Without a rewarded unit id no load can ever work: it is not retried.
  gm->radId.clear();
  gm->LoadRewardedAd();
  step(2);
  // Read after the attempt without an id has had its two steps, so only loads made by a later
  // retry would change the count.
  const int tried = ads::headlessScript().loads;
  runSeconds(2 * GameManager::kAdRetrySeconds + 1);
  EXPECT_EQ(ads::headlessScript().loads, tried);
}

TEST_F(AdsTest, ARetryDueWhileAnAdIsOnScreenLeavesItToCloseAndReloadsAfter) {
  // The timed ads stay on screen for 40 s instead of closing in the next step.
  ads::useTimed(world, 40);  // on screen past the retry
  ads::headlessScript().failLoads = 2;
  step(4);
  gm->ShowInterstitial();  // none ready: a death's request loads one
  step(2);
  ASSERT_TRUE(gm->interstitial && gm->interstitial->canShow());
  gm->ShowInterstitial();
  ASSERT_TRUE(gm->ADview);
  // The ad must still be showing one second after the retry and gone ten seconds later. With 40 s
  // on screen this works for a retry period between roughly 29 and 39 s, so changing
  // kAdRetrySeconds beyond that means changing the 40 as well.
  runSeconds(GameManager::kAdRetrySeconds + 1);
  EXPECT_TRUE(ads::onScreen().showing) << "the retry does not take the ad off the screen";
  runSeconds(10);
  EXPECT_FALSE(ads::onScreen().showing);
  EXPECT_FALSE(gm->ADview) << "the ad closed as ever";
  EXPECT_TRUE(gm->interstitial && gm->interstitial->canShow());
  EXPECT_TRUE(gm->rewardad && gm->rewardad->canShow()) << "the close reloaded the missing rewarded ad";
}

TEST_F(AdsTest, GoldAdButtonShowsOnlyInTheMenuAndNeverDuringAnAd) {
  startAndLoad();
  // Only the flag is set and no ad is shown, which isolates what the button check looks at. Each
  // wait of 1.3 s gives that repeating check time to run again.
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
  // The delay is random between 1.5 and 2 s. Nothing may show at 1.45 s, and by 2.05 s the ad must
  // have been shown, whatever was drawn.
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
  // One load only, for the interstitial: the rewarded ad loaded normally at the start.
  EXPECT_EQ(ads::headlessScript().loads, loads + 1);
  EXPECT_TRUE(gm->interstitial && gm->interstitial->canShow());
  EXPECT_EQ(ads::headlessScript().shows, 0);
}

TEST_F(AdsTest, MasterAloneInItsRoomKeepsTheRole) {
  // The offline room has just this one player, so there is nobody to take the role over while the
  // ad is watched.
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
  // `each` runs the code on every client, `in` on the one with the given index, and `all` asks
  // whether a condition holds on every one of them.
  h.each([&](int) { net::connect(s, "1.1"); });
  ASSERT_TRUE(h.runUntil([&] { return h.all([] { return net::connected(); }); }));
  h.in(0, [] { net::joinOrCreateRoom("hand", {}); });
  // Client 0 must be in the room before client 1 joins. That makes it the creator and so the
  // master, which the test relies on further down.
  ASSERT_TRUE(h.runUntil([&] { return h.in(0, [] { return net::inRoom(); }); }));
  h.in(1, [] { net::joinOrCreateRoom("hand", {}); });
  // Both clients have to see two players first, otherwise client 0 might find nobody to hand the
  // role to.
  ASSERT_TRUE(h.runUntil([&] { return h.all([] { return net::players().size() == 2; }); }));
  ASSERT_TRUE(h.in(0, [] { return net::isMasterClient(); }));
  // No ad is ready: the hand-over still happens.
  h.in(0, [] { eng::createObject("GameManager")->addComponent<GameManager>()->ShowGoldAd(); });
  // The wait is on the receiving client. Once it sees itself as master, the old one must have
  // given the role up already.
  ASSERT_TRUE(h.runUntil([&] { return h.in(1, [] { return net::isMasterClient(); }); }));
  EXPECT_FALSE(h.in(0, [] { return net::isMasterClient(); }));
}

}  // namespace
