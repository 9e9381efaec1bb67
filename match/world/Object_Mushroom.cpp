/*
 * Gives whoever touches the mushroom a speed-up or a poison object, and removes an untouched
 * mushroom by a named timer call.
 */
#include "match/world/Object_Mushroom.h"

#include "match/player/Player_Controller.h"
#include "match/world/ItemPickup.h"
#include "match/world/Object_Poison.h"

void Object_Mushroom::onStart() {
  Object_Thrown::onStart();
  invoke("DestroySelf", kLifetime);
}

void Object_Mushroom::DestroySelf() {
  eng::destroy(&gameObject());
}

void Object_Mushroom::Touch(Player_Controller& pc) {
  const bool local = IsLocal(pc);
  if (local && pc.mushroomman) {
    ItemPickup::AddSpeedUp(pc);
    return;
  }
  eng::GameObject* poison = eng::instantiate("Map/Object_Poison", &pc.transform(), kMarkPosition);
  if (!poison) return;
  // Another client's player gets a poison whose pv is not set here.
  if (local && pv)
    if (auto* p = poison->getComponent<Object_Poison>()) p->pv = pv;
}
