/*
 * Raises the player's poison flag in Hold, lowers it in End.
 */
#include "match/world/Object_Poison.h"

#include "match/player/Player_Controller.h"

void Object_Poison::Hold(Player_Controller& pc) {
  pc.poison = true;
}

void Object_Poison::End(Player_Controller& pc) {
  pc.poison = false;
}
