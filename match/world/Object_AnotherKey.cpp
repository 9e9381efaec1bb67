#include "match/world/Object_AnotherKey.h"

void Object_AnotherKey::setting(eng::Transform& followed) {
  player = &followed.gameObject();
  startRoutine(MainLoop());
}

eng::Routine Object_AnotherKey::MainLoop() {
  while (true) {
    // A followed player that is gone leaves the marker where it is.
    if (player) {
      const eng::Vec3 p = player->transform().position();
      transform().setPosition({p.x, p.y + 1.5f, p.z});
    }
    transform().rotate(v2);
    time -= eng::Time::fixedDeltaTime();
    if (time <= 0) {
      eng::destroy(&gameObject());
      co_return;
    }
    co_await eng::nextFixedStep();
  }
}
