#include "match/world/Object_Trap.h"

#include "match/player/Player_Controller.h"
#include "match/world/Object_Knot.h"

void Object_Trap::Touch(Player_Controller& pc) {
  eng::GameObject* knot = eng::instantiate("Map/Object_knot", &pc.transform(), kMarkPosition);
  if (!knot) return;
  // Only the caught player's own client reports the catch.
  if (IsLocal(pc) && pv)
    if (auto* k = knot->getComponent<Object_Knot>()) k->pv = pv;
}
