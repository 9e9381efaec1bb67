/*
 * Runs a timed status as one routine that finds its player, reports once, then calls Hold in each
 * fixed step until End and its own removal.
 */
#include "match/world/Object_Status.h"

#include "match/player/Player_Controller.h"

void Object_Status::onStart() {
  startRoutine("EffectLoop");
}

eng::Routine Object_Status::EffectLoop() {
  while (true) {
    if (!PC) {
      eng::Transform* parent = transform().parent();
      PC = parent ? parent->gameObject().getComponent<Player_Controller>() : nullptr;
      if (!PC) {
        eng::logWarning(eng::cat("world: ", gameObject().name(), " stands under no player object"));
        eng::destroy(&gameObject());
        co_return;
      }
    }
    Player_Controller& pc = *PC;
    if (!t && IsLocal(pc)) {
      pc.Maz(pv.get());
      t = true;
    }
    time += eng::Time::fixedDeltaTime();
    // The step that brings time to 5 s calls End and no longer Hold.
    if (time < kDuration) {
      Hold(pc);
    } else {
      End(pc);
      eng::destroy(&gameObject());
      co_return;
    }
    co_await eng::nextFixedStep();
  }
}
