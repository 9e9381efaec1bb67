// Object_Status: a timed status made under a player object by a thrown trap
// (the root knot) or a poisonous mushroom (the poison), on every client that
// saw the contact. Its routine EffectLoop takes the player (its parent) at the
// first step; on that player's own client it then reports the hit to the
// thrower once (Player_Controller.Maz on pv: nothing when pv is unset or the
// player is invincible) and holds the effect for 5 s of fixed steps; on the
// other clients it is a mark that goes after the same time. It goes with the
// player object when that is removed first.
#pragma once

#include "match/world/WorldObject.h"
#include "platform/net/net.h"

class Player_Controller;

class Object_Status : public WorldObject {
 public:
  static constexpr float kDuration = 5;

  eng::Ref<Player_Controller> PC;  // the player under which it stands, taken at the first step
  eng::Ref<net::NetworkView> pv;   // the thrower's view; set only on the local player's copy
  float time = 0;                  // seconds since the start
  bool t = false;                  // the report has been sent

  void onStart() override;
  eng::Routine EffectLoop();

  ENG_METHODS_EXTENDING(Object_Status, WorldObject, ENG_METHOD(EffectLoop))

 protected:
  // The effect on the player: held in every step of its time, then ended.
  virtual void Hold(Player_Controller& pc) = 0;
  virtual void End(Player_Controller& pc) = 0;
};
