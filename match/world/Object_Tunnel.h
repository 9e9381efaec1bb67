// Object_Tunnel: the passage between two stages. The maze builder puts one in
// the empty row in front of every stage's entrance but the first and sets
// `stage`; passing it (the contact, the stage reward and "Gatepass") comes with
// the tunnel's own behaviour.
#pragma once

#include "platform/engine/engine.h"

class Object_Tunnel : public eng::Component {
 public:
  int stage = 1;        // index of the stage it leads into (0-based): the stage just cleared, 1..7
  bool active = false;  // the local player has passed it in this race
};
