// Object_Bomb: a bomb thrown by a player ("BombThrow"). Every client makes its
// own local copy (the thrower's client 0.3 s after the throw, the others when
// the call arrives); 2.5 s after it starts the copy explodes where it lies: it
// makes the explosion ("Map/Explosion"), hands it the thrower's view and goes.
// It touches nobody itself.
#pragma once

#include "match/world/WorldObject.h"
#include "platform/net/net.h"

class Object_Bomb : public WorldObject {
 public:
  static constexpr float kFuse = 2.5f;

  eng::Ref<net::NetworkView> pv;  // the thrower's network view, set by the throw call

  void onStart() override;
  void Explode();

  ENG_METHODS_EXTENDING(Object_Bomb, WorldObject, ENG_METHOD(Explode))
};
