// Object_PlayerSnake: the snake cast by the snake skill ("Map/Player_Snake", a
// network object owned by the caster). Every client crawls its own copy forward
// at one unit per second and turns it a quarter to the right whenever a wall
// block or maze object is just ahead; a boxed-in snake keeps turning. There is
// no distance rule.
//
// A snake never hurts its caster: on the caster's client its contacts are
// ignored. On any other client it hurts the local player at most once a second
// (first 2 s after it started there); the snake-friend passive protects, and a
// contact with a protected player still restarts that second. A hit is paid to
// the caster through "HittingPlayer".
#pragma once

#include "match/world/WorldObject.h"

class Object_PlayerSnake : public WorldObject {
 public:
  static constexpr float kSpeed = 1.0f;       // units per second
  static constexpr float kLookAhead = 0.15f;  // the obstacle test's reach
  static constexpr float kHitCooldown = 1.0f;

  eng::Ref<eng::GameObject> icon;  // the marker shown over the snake (Alli or Enemy)
  int direction = 0;               // heading about the vertical axis: 0, 90, 180, 270
  float hittime = -1;              // seconds since the last hit, counted up to 1
  eng::Vec3 v{30, 270, 0};         // world rotation of the marker after a turn, degrees
  eng::Ref<net::NetworkView> pv;
  eng::Ref<eng::GameObject> Enemy, Alli;  // the marker other players see, and the caster's

  void onStart() override;
  void onTriggerEnter(eng::Collider& other) override;

  // The crawl, each fixed step (no distance rule).
  eng::Routine MainLoop() override;

  // "HittingPlayer" (victim's name): the caster's copy pays him for a hit, after
  // the frame's check of the call.
  void HittingPlayer(const std::string& victim);

  ENG_METHODS_EXTENDING(Object_PlayerSnake, WorldObject, ENG_METHOD(HittingPlayer))
};
