#include "match/world/Object_Cloud.h"

#include "platform/net/net.h"

void Object_Cloud::onCreate() {
  if (!SR) SR = gameObject().getComponentInChildren<eng::SpriteRenderer>(true);
}

void Object_Cloud::onStart() {
  startRoutine("EffectLoop");
}

eng::Routine Object_Cloud::EffectLoop() {
  while (s) {
    const float dt = eng::Time::fixedDeltaTime();
    time += dt;
    // Each fade moves the colour by the step's length of what is left to go.
    if (SR && time < kFadeInUntil) SR->color = eng::lerp(SR->color, c2, dt);
    if (SR && time >= kFadeOutFrom) SR->color = eng::lerp(SR->color, c1, dt);
    if (time >= kLifetime) {
      auto* view = getComponent<net::NetworkView>();
      if (view && view->isMine()) {
        net::destroy(&gameObject());
        co_return;
      }
      if (!view || view->viewId() == 0) {
        // Not a network copy: nobody else will remove it.
        eng::destroy(&gameObject());
        co_return;
      }
      // Another client's cloud: hidden and stopped until its owner removes it.
      s = false;
      if (SR) SR->color = c1;
      co_return;
    }
    co_await eng::nextFixedStep();
  }
}
