/*
 * Drives the blast from one repeating tick whose count picks the stage, while trigger entries hurt
 * only this client's own player.
 */
#include "match/world/Object_Explosion.h"

#include "match/player/Player_Controller.h"

void Object_Explosion::onStart() {
  invokeRepeating("ExplosionTick", kTick, kTick);
}

void Object_Explosion::ExplosionTick() {
  ++count;
  if (count == 1) {
    // From here nobody can newly enter the blast.
    for (auto* c : gameObject().getComponents<eng::Collider>()) c->setEnabled(false);
  } else if (count >= 2) {
    cancelInvoke("ExplosionTick");
    eng::destroy(&gameObject());
  }
}

void Object_Explosion::onTriggerEnter(eng::Collider& other) {
  if (Player_Controller* pc = LocalPlayerOf(other)) pc->Hit(1, pv.get());
}
