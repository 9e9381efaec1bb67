/*
 * Ends a cast object's life from its owner's copy.
 */
#include "match/world/Object_Skill_Destroy.h"

void Object_Skill_Destroy::onStart() {
  startRoutine("MainLoop");
}

eng::Routine Object_Skill_Destroy::MainLoop() {
  while (true) {
    if (!pv) pv = getComponent<net::NetworkView>();
    if (!pv || !pv->isMine()) {
      // This removes the component alone; the object stays until the owner's network removal.
      eng::destroy(this);
      co_return;
    }
    time += eng::Time::fixedDeltaTime();
    if (time > Destroytime) {
      net::destroy(&gameObject());
      co_return;
    }
    co_await eng::nextFixedStep();
  }
}
