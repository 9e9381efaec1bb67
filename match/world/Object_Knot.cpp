/*
 * Cancels the player's base speed: a move_speed of 5 gives -5.
 */
#include "match/world/Object_Knot.h"

#include "match/player/Player_Controller.h"

void Object_Knot::Hold(Player_Controller& pc) {
  pc.add_move_speed = -pc.move_speed;
}

void Object_Knot::End(Player_Controller& pc) {
  pc.add_move_speed = 0;
}
