// Physics: colliders, triggers, character controllers, rigid bodies and ray casts.
//
// Colliders are components: boxes (oriented with their object), spheres and
// capsules, each solid or a trigger. Tests between shapes are exact; shapes that
// only touch do not overlap. Colliders meet only colliders of their own layer
// (the UI keeps its colliders on kUiLayer, away from the maze).
//
// Triggers. A solid collider blocks character controllers, rigid bodies and rays;
// a trigger blocks nothing and reports contacts: every fixed step the world
// compares which colliders overlap each trigger with the step before and calls
// onTriggerEnter / onTriggerStay / onTriggerExit on the components of both
// objects, each with the other collider, whatever moved them (a controller's
// move, a direct position write, a moving trigger); a stay is told only when a
// component of either object has an onTriggerStay of its own, so contacts that
// nobody listens to between steps (a trigger resting against its walls) cost
// nothing from one step to the next. A pair counts when at least
// one of the two is a trigger; trigger-to-trigger contacts count too; colliders
// on the same object never touch each other. Colliders already inside a trigger
// when it is created or enabled get an enter at the next fixed step. Switching a
// collider off (or destroying it) ends its contacts silently: no exit. Flipping
// a trigger flag keeps the contacts that stay trigger contacts (a block that
// turns into a trigger while a carried trigger touches it reports no exit then;
// the exit comes when they separate) and silently drops those that no longer
// involve a trigger. Objects whose destroy was asked for receive nothing.
//
// Character controllers are upright capsules moved by code (move) with
// collide-and-slide against the solid colliders of their layer. Other
// controllers are not solid for a controller (players pass through each other),
// but they still touch triggers. A controller that starts inside a solid
// collider can move out of it but not deeper into it. Direct position writes are
// honoured as they are.
//
// Rigid bodies fall with gravity and rest on solid colliders (not on character
// controllers or other rigid bodies); they do not turn.
//
// Ray casts return the first solid collider along the ray; triggers, the
// caster's own colliders and colliders that contain the ray's origin are skipped.
//
// Moves are noticed through the transforms (any write to an object or one of
// its parents). After changing a collider's center, size, radius, height or
// layer at run time call refresh(); a controller's shape is re-read every step.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/object.h"

namespace eng {

constexpr int kDefaultLayer = 0;
constexpr int kUiLayer = 5;

enum class ColliderShape { Box, Sphere, Capsule };

class Collider : public Component {
 public:
  bool isTrigger() const { return trigger_; }
  void setTrigger(bool t);
  // Offset of the shape from the object's origin, in local space.
  Vec3 center{};
  // Colliders meet only colliders of the same layer.
  int layer = kDefaultLayer;

  virtual ColliderShape shape() const = 0;
  // World-space bounds of the shape.
  Aabb bounds() const;
  // Re-reads the shape after a run-time change of its fields.
  void refresh();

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

// Capsule along the local y axis (radius scaled by the larger of x and z,
// height by y; the height includes the two end caps).
class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.0f;
  ColliderShape shape() const override { return ColliderShape::Capsule; }
};

struct CollisionFlags {
  bool sides = false, above = false, below = false;
  bool none() const { return !sides && !above && !below; }
};

// An upright capsule (along world y, whatever the object's rotation) moved by code
// with collide-and-slide against solid colliders. It keeps skinWidth of space
// between itself and what it slides along.
class CharacterController : public CapsuleCollider {
 public:
  float skinWidth = 0.01f;
  // Moves by delta, sliding along the solid colliders it meets. A delta that is
  // not finite moves nothing.
  CollisionFlags move(Vec3 delta);
  // The last move was stopped from below.
  bool isGrounded() const { return grounded_; }
  CollisionFlags collisionFlags() const { return flags_; }

 private:
  bool grounded_ = false;
  CollisionFlags flags_;
};

enum class ForceMode { Force, Impulse, VelocityChange, Acceleration };

// A body that falls with gravity and rests on solid colliders. It moves its
// object; its shape is the first solid collider on the same object (a trigger
// collider there when it has no solid one; without any collider it falls freely).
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
  // The first solid collider of the layer along the ray within maxDistance;
  // triggers, colliders containing the origin and the colliders of `ignore` (and
  // its children) are skipped.
  bool raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hit = nullptr,
               const GameObject* ignore = nullptr, int layer = kDefaultLayer);
  // Solid and trigger colliders of the layer that overlap the sphere.
  std::vector<Collider*> overlapSphere(Vec3 center, float radius, int layer = kDefaultLayer);

  // Registration, used by the components.
  void add(Collider& c);
  void remove(Collider& c);
  void add(Rigidbody& b);
  void remove(Rigidbody& b);
  // The collider's shape or trigger flag changed.
  void changed(Collider& c);
  // A transform was written (called by Transform; the physics looks at the
  // colliders of it and its children before the next query or step).
  void moved(Transform& t);
  void forget(Transform& t);

  // Controller move (see CharacterController::move).
  CollisionFlags moveController(CharacterController& cc, Vec3 delta, bool& grounded);

  size_t colliderCount() const;
  // Pairs in contact (at least one of them a trigger) after the last step.
  size_t contactCount() const;
  // Contact events (enters, stays and exits; each told to both objects) the last step reported.
  size_t eventCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
