// Interstitial and rewarded ads, as game code calls them, with two stand-in
// backends for the ads service (there is no ad network on the desktop):
//   - headless (the default): every step completes at the next frame; tests
//     script failures through headlessScript();
//   - timed (the windowed client): a shown ad stays on screen for the setting
//     "ads.placeholderSeconds" of frame time while the client draws a
//     placeholder from onScreen(), then closes.
//
// Every callback runs on the main thread of the world that made the call,
// between steps, never inside the call itself. A rewarded ad's reward callback
// always runs before its closed handlers. A shown ad cannot show again: load a
// new one. The application id is the setting "ads.appId"; the unit ids
// ("ads.interstitialUnit", "ads.rewardedUnit") are the callers' to read.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace eng {
class World;
}

namespace ads {

enum class Format { Interstitial, Rewarded };

struct Reward {
  std::string type = "reward";
  int amount = 1;
};

struct LoadError {
  int code = 0;  // kInvalidRequest or kNoFill
  std::string message;
};
constexpr int kInvalidRequest = 1;  // an empty unit id
constexpr int kNoFill = 3;          // no ad available (scripted in tests)

struct BackendState;

class Ad : public std::enable_shared_from_this<Ad> {
 public:
  Format format() const { return format_; }
  const std::string& unitId() const { return unitId_; }
  // Loaded, not shown yet and not destroyed.
  bool canShow() const;
  // Shows an interstitial (a rewarded ad shown this way pays no reward).
  void show();
  // Shows a rewarded ad; onReward runs when the reward is earned, before the close.
  void show(std::function<void(const Reward&)> onReward);
  // Runs handler each time the ad's full-screen content closes.
  void onClosed(std::function<void()> handler);
  // The ad can no longer show; its handlers are dropped (also when on screen).
  void destroy();
  bool destroyed() const { return destroyed_; }

  Ad(Format f, std::string unit, std::weak_ptr<BackendState> backend)
      : format_(f), unitId_(std::move(unit)), backend_(std::move(backend)) {}

 private:
  friend struct BackendState;
  Format format_;
  std::string unitId_;
  std::weak_ptr<BackendState> backend_;
  bool shown_ = false;
  bool destroyed_ = false;
  std::vector<std::function<void()>> closed_;
};

using AdPtr = std::shared_ptr<Ad>;
// Exactly one of ad and error is set.
using LoadCallback = std::function<void(AdPtr ad, std::optional<LoadError> error)>;

// Initialises the service for the current world; done(ready) follows.
void initialize(std::function<void(bool ready)> done);
void loadInterstitial(const std::string& unitId, LoadCallback done);
void loadRewarded(const std::string& unitId, LoadCallback done);

// What is on screen in the current world, for the client to draw.
struct OnScreen {
  bool showing = false;
  Format format = Format::Interstitial;
  float secondsLeft = 0;
};
OnScreen onScreen();

// Picks a world's backend (before its first ad call). seconds < 0: the setting
// "ads.placeholderSeconds" (default 3).
void useHeadless(eng::World& world);
void useTimed(eng::World& world, float seconds = -1);

// Scripted behaviour of the headless backend, per world.
struct HeadlessScript {
  bool failInitialize = false;  // initialize reports not ready
  int failLoads = 0;            // the next n loads fail with kNoFill
  int withholdRewards = 0;      // the next n rewarded shows close without a reward
  // Counts, for tests.
  int shows = 0;
  int loads = 0;
};
HeadlessScript& headlessScript();

}  // namespace ads
