#include "match/world/Object_Thrown.h"

#include <cmath>

#include "core/GameManager.h"
#include "match/maze/MazeManager.h"
#include "match/player/Player_Controller.h"

void Object_Thrown::onStart() {
  auto& gm = GameManager::GM.get();
  if (gm && gm->MM && gm->MM->mh)
    transform().setParent(&gm->MM->mh->transform(), true);
  else
    eng::logWarning(eng::cat("world: no maze holder for the thrown ", gameObject().name()));
  lastY_ = transform().position().y;
  // A copy without a body has nothing to fall with: it lies where it was made.
  if (!getComponent<eng::Rigidbody>()) lying = true;
}

void Object_Thrown::onFixedUpdate() {
  if (lying) return;
  const float y = transform().position().y;
  restSteps_ = std::fabs(y - lastY_) < kRestMotion ? restSteps_ + 1 : 0;
  lastY_ = y;
  if (restSteps_ >= kRestSteps) lying = true;
}

void Object_Thrown::Contact(eng::Collider& other) {
  if (!lying || consumed_) return;
  Player_Controller* pc = PlayerOf(other);
  if (!pc) return;
  consumed_ = true;
  Touch(*pc);
  eng::destroy(&gameObject());
}
