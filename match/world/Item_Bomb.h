// Item_Bomb: a bomb item. Its taker gets a one-use bomb button ("Skill/Skill_Bomb")
// in the item row, unless he already holds one.
#pragma once

#include "match/world/ItemPickup.h"

class Item_Bomb : public ItemPickup {
 protected:
  void Grant(Player_Controller& pc) override { AddItemButton("Skill/Skill_Bomb", "Skill_Bomb", pc); }
};
