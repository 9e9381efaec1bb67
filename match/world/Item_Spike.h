// Item_Spike: an iron-thorn trap item. Its taker gets a one-use spike button
// ("Skill/Skill_Spike") in the item row, unless he already holds one. Unlike the
// other items, a taken spike item floats for its whole second even while far
// from the camera's target, and a lying one sleeps 1 s between its tests.
#pragma once

#include "match/world/ItemPickup.h"

class Item_Spike : public ItemPickup {
 public:
  Item_Spike() {
    floatWhileFar = true;
    lyingFarWait = kSpikeFarWait;
  }

 protected:
  void Grant(Player_Controller& pc) override { AddItemButton("Skill/Skill_Spike", "Skill_Spike", pc); }
};
