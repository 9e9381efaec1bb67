// Physics: colliders, triggers, character controllers, rigid bodies and ray casts.
//
// Colliders are components. A solid collider blocks character controllers, rigid
// bodies and rays; a trigger collider blocks nothing and reports contacts: every
// fixed step the world compares which colliders overlap each trigger with the
// step before and calls onTriggerEnter / onTriggerStay / onTriggerExit on the
// components of both objects, whatever moved them (a controller's move, a direct
// position write, a moving trigger). Colliders already inside a trigger when it
// is created or enabled get an enter; trigger-to-trigger contacts count too.
// Switching a collider off, or flipping its trigger flag, ends or keeps its
// contacts without a false exit.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/object.h"

namespace eng {

enum class ColliderShape { Box, Sphere, Capsule };

class Collider : public Component {
 public:
  bool isTrigger() const { return trigger_; }
  void setTrigger(bool t) { trigger_ = t; }
  // Offset of the shape from the object's origin, in local space.
  Vec3 center{};

  virtual ColliderShape shape() const = 0;
  // World-space bounds of the shape.
  Aabb bounds() const;

  void onEnable() override;
  void onDisable() override;

  // Physics bookkeeping.
  int physicsId = -1;

 private:
  bool trigger_ = false;
};

class BoxCollider : public Collider {
 public:
  Vec3 size{1, 1, 1};
  ColliderShape shape() const override { return ColliderShape::Box; }
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
  ColliderShape shape() const override { return ColliderShape::Sphere; }
};

// Upright capsule (along the local y axis).
class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.0f;
  ColliderShape shape() const override { return ColliderShape::Capsule; }
};

struct CollisionFlags {
  bool sides = false, above = false, below = false;
};

// An upright capsule moved by code with collide-and-slide against solid colliders.
class CharacterController : public CapsuleCollider {
 public:
  float skinWidth = 0.01f;
  // Moves by delta, sliding along the solid colliders it meets.
  CollisionFlags move(Vec3 delta);
  bool isGrounded() const { return grounded_; }

 private:
  bool grounded_ = false;
};

enum class ForceMode { Force, Impulse, VelocityChange, Acceleration };

// A body that falls with gravity and rests on solid colliders. It moves its
// object; its shape is the solid collider on the same object.
class Rigidbody : public Component {
 public:
  Vec3 velocity{};
  bool useGravity = true;
  bool isKinematic = false;
  float mass = 1.0f;
  void addForce(Vec3 f, ForceMode mode = ForceMode::Force);
  void onEnable() override;
  void onDisable() override;
  int physicsId = -1;
};

struct RaycastHit {
  Collider* collider = nullptr;
  Vec3 point{};
  Vec3 normal{};
  float distance = 0;
};

// The physics of one world.
class Physics {
 public:
  Physics();
  ~Physics();
  Physics(const Physics&) = delete;
  Physics& operator=(const Physics&) = delete;

  Vec3 gravity{0, -9.81f, 0};

  // One fixed step: rigid bodies move, trigger contacts are reported.
  void step(float dt);
  // The first solid collider along the ray within maxDistance; triggers and the
  // colliders of `ignore` (and its children) are skipped.
  bool raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hit = nullptr,
               const GameObject* ignore = nullptr);
  // Solid and trigger colliders whose bounds overlap the sphere.
  std::vector<Collider*> overlapSphere(Vec3 center, float radius);

  // Registration, used by the components.
  void add(Collider& c);
  void remove(Collider& c);
  void add(Rigidbody& b);
  void remove(Rigidbody& b);

  // Controller move (see CharacterController::move).
  CollisionFlags moveController(CharacterController& cc, Vec3 delta, bool& grounded);

  size_t colliderCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
