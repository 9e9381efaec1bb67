// ItemPickup: what the four item pickups of the maze have in common (Item_Bomb,
// Item_Mushroom, Item_Spike, Item_Speed). The maze builder places a local copy
// on every client. The first player object that runs into a copy takes it
// there: on the taker's own client the item plays its sound and grants its
// reward (Grant); on every client the model goes and the item floats over the
// taker, spinning, for one second. While the camera's target is far away the
// item sleeps; each kind says what it does then (see the fields below).
#pragma once

#include "match/world/WorldObject.h"

class Player_Controller;

class ItemPickup : public WorldObject {
 public:
  static constexpr eng::Vec3 kFloat{0, 1.5f, 0};  // over the taker
  static constexpr float kItemFarWait = 0.5f;     // a lying bomb, mushroom or speed item
  static constexpr float kSpikeFarWait = 1.0f;    // a lying spike item

  bool getItem = false;              // taken (on this client)
  float time = 1;                    // seconds the taken item stays visible
  eng::Vec3 v{0, 3, 0};              // spin per step while lying, degrees
  eng::Vec3 v2{0, 12, 0};            // spin per step while taken
  eng::Ref<eng::GameObject> player;  // the player object that took it
  eng::Ref<eng::GameObject> Cube;    // the model, removed when taken

  void onStart() override;
  void onTriggerEnter(eng::Collider& other) override;
  eng::Routine MainLoop() override;

  // The one-use item button of a template ("Skill/Skill_Bomb") for the local
  // player, unless the item row already holds a button whose name starts with
  // `name` ("Skill_Bomb"). Null when none was added.
  static eng::GameObject* AddItemButton(const char* path, const char* name, Player_Controller& pc);
  // The timed speed-up icon in the passive row, acting for the player.
  static eng::GameObject* AddSpeedUp(Player_Controller& pc);

 protected:
  // What each kind does (the defaults are the bomb's and the mushroom's).
  bool spinWhileLying = true;  // a lying item turns while near
  bool floatWhileFar = false;  // a taken item goes on floating while far (else it goes at once)
  float lyingFarWait = kItemFarWait;

  // The reward of the local player who took it.
  virtual void Grant(Player_Controller& pc) = 0;

 private:
  // One step of the float over the taker; false once the item is gone.
  bool FloatStep();
};
