// Object_Trap: a trap thrown by a player ("TrapThrow"). The first player object
// that enters the copy on a client, falling or lying, is caught there: a root knot
// ("Map/Object_knot") is made under that player object and the copy goes. On
// the caught player's own client the knot roots the player for 5 s and reports
// the catch to the thrower on pv; elsewhere it is a visible mark. The thrower
// is caught by his own trap like anybody else.
#pragma once

#include "match/world/Object_Thrown.h"

class Object_Trap : public Object_Thrown {
 protected:
  void Touch(Player_Controller& pc) override;
};
