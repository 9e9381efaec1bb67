// Item_Mushroom: a poisonous mushroom item. Its taker gets a one-use mushroom
// button ("Skill/Skill_Mushroom") in the item row, unless he already holds one.
#pragma once

#include "match/world/ItemPickup.h"

class Item_Mushroom : public ItemPickup {
 protected:
  void Grant(Player_Controller& pc) override { AddItemButton("Skill/Skill_Mushroom", "Skill_Mushroom", pc); }
};
