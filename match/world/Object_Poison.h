// Object_Poison: the poison of a poisonous mushroom ("Map/Object_Poison"). For
// its 5 s the player's poison flag is set, which swaps the joystick's axes; at
// the end it is cleared.
#pragma once

#include "match/world/Object_Status.h"

class Object_Poison : public Object_Status {
 protected:
  void Hold(Player_Controller& pc) override;
  void End(Player_Controller& pc) override;
};
