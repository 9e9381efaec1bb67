/*
 * Simulates an ad service separately for each world. Free functions find the current world's
 * BackendState, whose load() hands out Ad objects that point back to it weakly; Ad::show() returns
 * through that pointer. Results are posted to the world rather than delivered inside the call. A
 * headless show posts its end at once, while a timed show occupies the single showing slot until a
 * frame hook finds its time is up.
 */
#include "platform/ads/ads.h"

#include <algorithm>

#include "platform/engine/world.h"
#include "platform/settings/settings.h"

namespace ads {

// One world's ad service.
struct BackendState : std::enable_shared_from_this<BackendState> {
  eng::World* world = nullptr;
  bool timed = false;
  float seconds = 3.0f;
  HeadlessScript script;

  struct Showing {
    AdPtr ad;
    double until = 0;
    std::function<void(const Reward&)> onReward;
  };
  std::optional<Showing> showing;
  int hookId = -1;

  void post(std::function<void()> task) { world->post(std::move(task)); }

  // Ends a show: the reward (if earned) first, then the closed handlers.
  static void finish(Showing s) {
    // Destroying an ad before its end is delivered drops the reward as well as the closed
    // handlers. If onReward destroys it, closed_ is already empty when copied below.
    if (s.ad->destroyed_) return;
    if (s.onReward) s.onReward(Reward{});
    auto handlers = s.ad->closed_;  // a handler may subscribe or destroy
    for (auto& h : handlers)
      if (h && !s.ad->destroyed_) h();
  }

  void show(const AdPtr& ad, std::function<void(const Reward&)> onReward) {
    // destroy() does not empty the slot itself, so a destroyed ad is cleared here before it can
    // block the next one.
    if (showing && showing->ad->destroyed()) showing.reset();
    if (!ad->canShow() || showing) {
      eng::logWarning("ads: show refused: the ad cannot show or another one is on screen");
      return;
    }
    ad->shown_ = true;
    ++script.shows;
    if (ad->format_ != Format::Rewarded) onReward = nullptr;
    // Only a show that would have paid uses up a withheld reward; one without a callback leaves
    // the count alone.
    if (onReward && script.withholdRewards > 0) {
      --script.withholdRewards;
      onReward = nullptr;
    }
    if (!timed) {
      post([s = Showing{ad, 0, std::move(onReward)}] { finish(s); });
      return;
    }
    // Shown at frame time 10 with 3 seconds, the ad closes on the first hook run at 13 or later.
    showing = Showing{ad, world->frameTime() + seconds, std::move(onReward)};
    if (hookId < 0) {
      // The hook is added once and serves all later shows. It holds a weak pointer so that it does
      // not keep this state alive.
      std::weak_ptr<BackendState> weak = shared_from_this();
      hookId = world->addFrameHook([weak] {
        auto self = weak.lock();
        if (!self || !self->showing) return;
        if (self->showing->ad->destroyed_) {
          self->showing.reset();
          return;
        }
        if (self->world->frameTime() < self->showing->until) return;
        // The slot is emptied before the callbacks run, so a closed handler can show the next ad
        // without being refused.
        Showing s = std::move(*self->showing);
        self->showing.reset();
        finish(std::move(s));
      });
    }
  }

  void load(Format f, const std::string& unitId, LoadCallback done) {
    ++script.loads;
    std::optional<LoadError> error;
    // An empty unit id is tested first and does not use up a scripted failure.
    if (unitId.empty()) {
      error = LoadError{kInvalidRequest, "no ad unit id"};
    } else if (script.failLoads > 0) {
      --script.failLoads;
      error = LoadError{kNoFill, "no ad to show"};
    }
    AdPtr ad = error ? nullptr : std::make_shared<Ad>(f, unitId, weak_from_this());
    post([done = std::move(done), ad, error] {
      if (done) done(ad, error);
    });
  }
};

namespace {

eng::WorldStatic<std::shared_ptr<BackendState>> g_backend;

BackendState& backendOf(eng::World& world) {
  // Makes the given world current, so that g_backend.get() finds that world's slot and not the
  // caller's.
  eng::World::Scope scope(world);
  auto& b = g_backend.get();
  if (!b) {
    b = std::make_shared<BackendState>();
    b->world = &world;
  }
  return *b;
}

BackendState& backend() {
  return backendOf(eng::World::current());
}

}  // namespace

bool Ad::canShow() const {
  return !shown_ && !destroyed_ && !backend_.expired();
}

void Ad::show() {
  if (auto b = backend_.lock()) b->show(shared_from_this(), nullptr);
}

void Ad::show(std::function<void(const Reward&)> onReward) {
  if (auto b = backend_.lock()) b->show(shared_from_this(), std::move(onReward));
}

void Ad::onClosed(std::function<void()> handler) {
  if (!destroyed_) closed_.push_back(std::move(handler));
}

void Ad::destroy() {
  destroyed_ = true;
  closed_.clear();
}

void initialize(std::function<void(bool)> done) {
  BackendState& b = backend();
  bool ready = !b.script.failInitialize && !settings::get<std::string>("ads.appId", "").empty();
  // A scripted failure stays out of the log; only a missing id is reported.
  if (!ready && !b.script.failInitialize) eng::logError("ads: the setting \"ads.appId\" is missing");
  b.post([done = std::move(done), ready] {
    if (done) done(ready);
  });
}

void loadInterstitial(const std::string& unitId, LoadCallback done) {
  backend().load(Format::Interstitial, unitId, std::move(done));
}

void loadRewarded(const std::string& unitId, LoadCallback done) {
  backend().load(Format::Rewarded, unitId, std::move(done));
}

OnScreen onScreen() {
  BackendState& b = backend();
  OnScreen s;
  if (b.showing && !b.showing->ad->destroyed()) {
    s.showing = true;
    s.format = b.showing->ad->format();
    // Clamped because the time may already have passed before the hook closes the ad.
    s.secondsLeft = std::max(0.0f, static_cast<float>(b.showing->until - b.world->frameTime()));
  }
  return s;
}

void useHeadless(eng::World& world) {
  backendOf(world).timed = false;
}

void useTimed(eng::World& world, float seconds) {
  BackendState& b = backendOf(world);
  b.timed = true;
  // Zero is a valid duration, closing at the next hook run. The setting is read here, not at each
  // show.
  b.seconds = seconds >= 0 ? seconds : settings::get<float>("ads.placeholderSeconds", 3.0f);
}

HeadlessScript& headlessScript() {
  return backend().script;
}

}  // namespace ads
