// Object_Thrown: what a thrown trap and a thrown poisonous mushroom have in
// common. Every client makes its own local copy when the thrower's throw call
// arrives; the copy joins the maze's object holder when it starts (so the next
// maze reset removes it), falls by this client's physics and is consumed by the
// first player object (local or remote copy) that enters it here, in the air
// or lying, the thrower included: a thrower who stands still under his throw
// is caught as it falls onto him, one who walks on is free until he comes back.
//
// The throw point is one unit above the thrower's feet, inside his body (it
// reaches 1.08 high, a giant's far more). The one overlap that does not count
// as an entry is the thrower's own at the moment the copy is made, which
// would catch every thrower at his throw; he is caught once he has left the
// copy and enters it again (a standing thrower as it falls back onto him).
#pragma once

#include "match/world/WorldObject.h"
#include "platform/net/net.h"

class Player_Controller;

class Object_Thrown : public WorldObject {
 public:
  // Local position of the status mark made under the touched player object.
  static constexpr eng::Vec3 kMarkPosition{0, 0.3f, 0};

  eng::Ref<net::NetworkView> pv;  // the thrower's network view, set by the throw call

  void onStart() override;
  void onFixedUpdate() override;
  void onTriggerEnter(eng::Collider& other) override;

 protected:
  // The first entry of a player object into the copy; the copy goes right
  // after it.
  virtual void Touch(Player_Controller& pc) = 0;

 private:
  bool made_ = true;  // no fixed step has passed since the copy was made
  bool consumed_ = false;
};
