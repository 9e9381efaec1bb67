// Object_Knot: the root knot of a thrown trap ("Map/Object_knot"). For its 5 s
// it holds the player's added speed at minus the base speed in every step, so
// the joystick still turns the player but moves it nowhere; at the end the
// added speed is set back to 0. The speed skills write the same value: the
// last writer of a step holds.
#pragma once

#include "match/world/Object_Status.h"

class Object_Knot : public Object_Status {
 protected:
  void Hold(Player_Controller& pc) override;
  void End(Player_Controller& pc) override;
};
