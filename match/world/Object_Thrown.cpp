#include "match/world/Object_Thrown.h"

#include "core/GameManager.h"
#include "match/maze/MazeManager.h"
#include "match/player/Player_Controller.h"

void Object_Thrown::onStart() {
  auto& gm = GameManager::GM.get();
  if (gm && gm->MM && gm->MM->mh)
    transform().setParent(&gm->MM->mh->transform(), true);
  else
    eng::logWarning(eng::cat("world: no maze holder for the thrown ", gameObject().name()));
}

void Object_Thrown::onFixedUpdate() {
  // The contacts of the copy's first step are those it was made in.
  made_ = false;
}

void Object_Thrown::onTriggerEnter(eng::Collider& other) {
  if (consumed_) return;
  Player_Controller* pc = PlayerOf(other);
  if (!pc) return;
  if (made_ && pv && &pc->gameObject() == &pv->gameObject()) return;  // thrown from inside him
  consumed_ = true;
  Touch(*pc);
  eng::destroy(&gameObject());
}
