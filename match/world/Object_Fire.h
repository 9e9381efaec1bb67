// Object_Fire: a fire that jumps one maze cell every 4 s, burns for 2.5 s after
// each jump and rests for 1.5 s. At a wall (a solid collider tagged "Block..." or
// "Object..." less than a cell ahead) it turns instead: a quarter to the right
// while it has never jumped, right round once it has, so a fire that got going
// patrols its corridor back and forth. It ticks every 0.5 s of real time while
// the camera's target is near and sleeps while far (the world objects' distance
// rule).
//
// Maze fires are local copies on every client; the fire skill casts
// "Map/Player_Fire", a network object whose view `pv` carries the reward call
// "HittingPlayer2" to its owner. A burning fire that has jumped hurts the local
// player at most once per tick; the fire-resistance passive protects.
#pragma once

#include "match/world/WorldObject.h"

class Object_Fire : public WorldObject {
 public:
  static constexpr float kTick = 0.5f;        // real seconds between ticks while near
  static constexpr int kJumpTick = 8;         // ticks from one jump or turn to the next (4 s)
  static constexpr int kBurnTicks = 5;        // the trigger goes off at this tick (2.5 s)
  static constexpr float kLookAhead = 0.99f;  // the wall test's reach: less than a cell

  eng::Ref<eng::ParticleSystem> PS, PS1, PS2;  // flames, replayed at each jump and turn
  eng::Ref<eng::CapsuleCollider> SC;           // the burning trigger
  eng::Ref<net::NetworkView> pv;               // a cast fire's view; null for a maze fire
  int b = 0;                                   // ticks since the last jump or turn
  bool hiter = false;                          // the local player was hit in this tick
  bool find = false;                           // the fire has jumped at least once
  eng::Ref<eng::AudioSource> AS;               // the crackle

  Object_Fire() {
    farWait = 1.0f;
    nearTick = kTick;
  }

  void onCreate() override;
  void onStart() override;
  void onTriggerEnter(eng::Collider& other) override;

  // "HittingPlayer2" (victim's name): the owner's copy of a cast fire pays its
  // owner for a hit, after the frame's check of the call.
  void HittingPlayer2(const std::string& victim);

  ENG_METHODS_EXTENDING(Object_Fire, WorldObject, ENG_METHOD(HittingPlayer2))

 protected:
  bool NearStep() override;

 private:
  void Flare();  // flames, crackle and the trigger on
};
