// Object_Electric: an electric spark of the maze. It runs straight ahead (one
// unit per second, the fast kind 1.4) and turns when its trigger touches a wall
// block or a maze object: a quarter to the right, or to the left for the fast
// kind. It runs only while the camera's target is near (the distance rule). It
// hurts the local player at most once a second; the snake-friend passive
// protects and still restarts that second. No reward: sparks belong to nobody.
#pragma once

#include "match/world/WorldObject.h"

class Object_Electric : public WorldObject {
 public:
  static constexpr float kSpeed = 1.0f;       // units per second
  static constexpr float kFastFactor = 1.4f;  // the fast kind (`two`)
  static constexpr float kHitCooldown = 1.0f;

  eng::Ref<eng::GameObject> icon;  // the spark's picture, set to a fixed world rotation at each turn
  int direction = 0;               // heading about the vertical axis, degrees
  float hittime = 0;               // seconds since the last hit, counted up to 1
  bool two = false;                // the fast kind, which turns left (template setting)
  bool rote = false;               // near in this step
  eng::Vec3 v{30, 270, 0};         // icon's world rotation after a right turn
  eng::Vec3 v2{30, 90, 0};         // after a left turn

  Object_Electric() {
    farWait = 1.0f;
    stepAfterFar = true;
  }

  void onStart() override;
  void onTriggerEnter(eng::Collider& other) override;

 protected:
  bool NearStep() override;
};
