// Object_Explosion: the blast of a bomb ("Map/Explosion"). A player that enters
// its trigger during its first 0.5 s (standing in it when it is made counts
// once) takes one hit point of damage on his own client, where the hit is also
// reported to the thrower on pv: Player_Controller.Hit (1, pv), in which a
// ready shield and invincibility apply. At 0.5 s its collider goes off, at 1 s
// the blast is removed. The thrower is hurt by his own bomb too.
#pragma once

#include "match/world/WorldObject.h"
#include "platform/net/net.h"

class Object_Explosion : public WorldObject {
 public:
  static constexpr float kTick = 0.5f;

  eng::Ref<net::NetworkView> pv;  // passed on from the bomb
  int count = 0;                  // ticks so far

  void onStart() override;
  void onTriggerEnter(eng::Collider& other) override;
  void ExplosionTick();

  ENG_METHODS_EXTENDING(Object_Explosion, WorldObject, ENG_METHOD(ExplosionTick))
};
