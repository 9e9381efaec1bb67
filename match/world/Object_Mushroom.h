// Object_Mushroom: a poisonous mushroom thrown by a player ("MushroomThrow").
// An untouched copy is removed 30 s after it started. The first player object
// that enters the copy on a client, falling or lying, eats it there:
//   - the local player with the mushroom-lover passive gets a timed speed-up
//     (an icon in the passive row) instead, and nobody is told;
//   - the local player without it is poisoned for 5 s ("Map/Object_Poison"
//     under the player object), which is reported to the thrower on pv;
//   - another client's player gets the poison as a visible mark only.
#pragma once

#include "match/world/Object_Thrown.h"

class Object_Mushroom : public Object_Thrown {
 public:
  static constexpr float kLifetime = 30;

  void onStart() override;
  void DestroySelf();

  ENG_METHODS_EXTENDING(Object_Mushroom, WorldObject, ENG_METHOD(DestroySelf))

 protected:
  void Touch(Player_Controller& pc) override;
};
