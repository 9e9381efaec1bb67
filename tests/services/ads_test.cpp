/*
 * Drives the ads interface through loading, showing, closing and destroying, with a headless
 * backend that can be scripted to fail and a timed one that keeps an ad on screen. Results arrive
 * through callbacks that run while the world steps a frame, so a test makes its calls, steps the
 * world and then looks at what was recorded. The callbacks append to one shared list of events,
 * which makes their order as testable as their number.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ads/ads.h"
#include "platform/engine/engine.h"

namespace {

class AdsTest : public ::testing::Test {
 protected:
  // Returns a loaded ad, for tests in which loading must succeed. It steps one frame itself; the
  // callback writes to the local variable by reference, so it has to run before this returns.
  ads::AdPtr load(ads::Format f, const std::string& unit = "unit-1") {
    ads::AdPtr got;
    auto done = [&](ads::AdPtr ad, std::optional<ads::LoadError> err) {
      EXPECT_FALSE(err.has_value());
      got = ad;
    };
    if (f == ads::Format::Rewarded)
      ads::loadRewarded(unit, done);
    else
      ads::loadInterstitial(unit, done);
    world.frame(1.0f / 60);
    return got;
  }
  eng::World world{eng::WorldConfig{"ads", 0.02f, 1.0f / 3, 1, false}};
  // Declared after the world, so it ends before the world is destroyed.
  eng::World::Scope scope{world};
  std::vector<std::string> events;
};

TEST_F(AdsTest, CallbacksComeOnTheNextFrameNeverInsideTheCall) {
  bool ready = false;
  ads::initialize([&](bool r) { ready = r; });
  ads::AdPtr ad;
  ads::loadInterstitial("unit-i", [&](ads::AdPtr a, std::optional<ads::LoadError>) { ad = a; });
  EXPECT_FALSE(ready);
  EXPECT_EQ(ad, nullptr);
  world.frame(1.0f / 60);
  EXPECT_TRUE(ready);
  ASSERT_NE(ad, nullptr);
  EXPECT_EQ(ad->format(), ads::Format::Interstitial);
  EXPECT_EQ(ad->unitId(), "unit-i");
  EXPECT_TRUE(ad->canShow());
  ad->onClosed([&] { events.push_back("closed"); });
  ad->show();
  // The ad is used up as soon as show() returns, although the close is reported only in the next
  // frame.
  EXPECT_FALSE(ad->canShow());
  EXPECT_TRUE(events.empty());
  world.frame(1.0f / 60);
  EXPECT_EQ(events, std::vector<std::string>{"closed"});
}

TEST_F(AdsTest, TheRewardReachesTheGameBeforeTheClose) {
  ads::AdPtr ad = load(ads::Format::Rewarded);
  ASSERT_NE(ad, nullptr);
  ad->onClosed([&] { events.push_back("closed"); });
  ad->show([&](const ads::Reward&) { events.push_back("reward"); });
  world.frame(1.0f / 60);
  EXPECT_EQ(events, (std::vector<std::string>{"reward", "closed"}));
  // A shown ad does not show again.
  ad->show([&](const ads::Reward&) { events.push_back("reward"); });
  // The second show() adds neither a reward nor a close, so the count stays at 2.
  world.frame(1.0f / 60);
  EXPECT_EQ(events.size(), 2u);
}

TEST_F(AdsTest, ScriptedFailuresReachTheCallbacks) {
  ads::headlessScript().failInitialize = true;
  // Only the first load fails: the codes begin with kNoFill and then 0, which note() records for
  // success.
  ads::headlessScript().failLoads = 1;
  bool ready = true;
  ads::initialize([&](bool r) { ready = r; });
  std::vector<int> codes;
  auto note = [&](ads::AdPtr ad, std::optional<ads::LoadError> err) {
    EXPECT_NE(ad == nullptr, !err.has_value());  // exactly one of them
    codes.push_back(err ? err->code : 0);
  };
  ads::loadRewarded("unit-r", note);
  ads::loadRewarded("unit-r", note);
  ads::loadRewarded("", note);
  world.frame(1.0f / 60);
  EXPECT_FALSE(ready);
  EXPECT_EQ(codes, (std::vector<int>{ads::kNoFill, 0, ads::kInvalidRequest}));

  // Holds back the reward of one ad; the close still comes, so a game must not take a close as
  // proof of a reward.
  ads::headlessScript().withholdRewards = 1;
  ads::AdPtr ad = load(ads::Format::Rewarded);
  ad->onClosed([&] { events.push_back("closed"); });
  ad->show([&](const ads::Reward&) { events.push_back("reward"); });
  world.frame(1.0f / 60);
  EXPECT_EQ(events, std::vector<std::string>{"closed"});  // skipped: closed, no reward
}

TEST_F(AdsTest, TheTimedBackendKeepsTheAdOnScreenForItsTime) {
  ads::useTimed(world, 2.0f);
  ads::AdPtr ad = load(ads::Format::Rewarded);
  ASSERT_NE(ad, nullptr);
  ad->onClosed([&] { events.push_back("closed"); });
  EXPECT_FALSE(ads::onScreen().showing);
  ad->show([&](const ads::Reward&) { events.push_back("reward"); });
  ads::OnScreen s = ads::onScreen();
  EXPECT_TRUE(s.showing);
  EXPECT_EQ(s.format, ads::Format::Rewarded);
  // Time counts from show(), not from loading. After 1 s about 1 s is left, with a tolerance wider
  // than one 0.1 s step; after 2.2 s the ad has closed.
  EXPECT_NEAR(s.secondsLeft, 2.0f, 0.05f);
  world.runFor(1.0f, 0.1f);
  EXPECT_TRUE(events.empty());
  EXPECT_NEAR(ads::onScreen().secondsLeft, 1.0f, 0.15f);
  world.runFor(1.2f, 0.1f);
  EXPECT_EQ(events, (std::vector<std::string>{"reward", "closed"}));
  EXPECT_FALSE(ads::onScreen().showing);
}

TEST_F(AdsTest, ADestroyedAdReportsNothingAndLeavesTheScreen) {
  ads::useTimed(world, 1.0f);
  ads::AdPtr ad = load(ads::Format::Interstitial);
  ad->onClosed([&] { events.push_back("closed"); });
  ad->show();
  ads::AdPtr other = load(ads::Format::Interstitial);
  // A refused show() does not use the ad up, so the same ad can be shown once the screen is free.
  other->show();  // refused while one is on screen
  EXPECT_TRUE(other->canShow());
  ad->destroy();
  EXPECT_FALSE(ad->canShow());
  EXPECT_FALSE(ads::onScreen().showing);
  other->show();  // the screen is free at once
  EXPECT_TRUE(ads::onScreen().showing);
  // Long enough for the second ad to run out too. That one has no callback, so an event here could
  // come only from the destroyed ad.
  world.runFor(2.0f, 0.1f);
  EXPECT_TRUE(events.empty());
}

}  // namespace
