/*
 * Runs the bomb's fuse, then puts a blast carrying the same thrower view where the bomb lay.
 */
#include "match/world/Object_Bomb.h"

#include "match/world/Object_Explosion.h"

void Object_Bomb::onStart() {
  invoke("Explode", kFuse);
}

void Object_Bomb::Explode() {
  eng::GameObject* blast = eng::instantiate("Map/Explosion", transform().position(), eng::Quat{});
  if (blast && pv)
    if (auto* e = blast->getComponent<Object_Explosion>()) e->pv = pv;
  eng::destroy(&gameObject());
}
