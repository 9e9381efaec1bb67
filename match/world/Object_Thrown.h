// Object_Thrown: what a thrown trap and a thrown poisonous mushroom have in
// common. Every client makes its own local copy when the thrower's throw call
// arrives; the copy joins the maze's object holder when it starts (so the next
// maze reset removes it), falls by this client's physics and, once it lies on
// the ground, is consumed by the first player object (local or remote copy)
// that touches it here.
//
// The throw point is one unit above the thrower, inside his own body, so a
// copy only catches once it has landed: a thrower who walks on is free, one
// who stands still (or comes back) is caught by his own trap. A player who is
// already standing where it lands counts as touching it from then on.
#pragma once

#include "match/world/WorldObject.h"

class Player_Controller;

class Object_Thrown : public WorldObject {
 public:
  // Vertical movement per fixed step under which a falling copy is at rest.
  static constexpr float kRestMotion = 1e-4f;
  // Fixed steps at rest before the copy counts as lying.
  static constexpr int kRestSteps = 2;
  // Local position of the status mark made under the touched player object.
  static constexpr eng::Vec3 kMarkPosition{0, 0.3f, 0};

  bool lying = false;  // landed: contacts count from now on

  void onStart() override;
  void onFixedUpdate() override;
  void onTriggerEnter(eng::Collider& other) override { Contact(other); }
  void onTriggerStay(eng::Collider& other) override { Contact(other); }

 protected:
  // The first contact of a player object with the lying copy; the copy goes
  // right after it.
  virtual void Touch(Player_Controller& pc) = 0;

 private:
  void Contact(eng::Collider& other);

  float lastY_ = 0;
  int restSteps_ = 0;
  bool consumed_ = false;
};
