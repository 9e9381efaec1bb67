// A first, brute-force physics: bounds overlaps for triggers, no controller
// collisions yet. It keeps the contract of physics.h so that the rest of the
// engine and the game can run; a faster and exact version replaces it.
#include "platform/engine/physics.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/world.h"

namespace eng {

Aabb Collider::bounds() const {
  const Transform& t = transform();
  Vec3 s = t.lossyScale();
  Vec3 as{std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
  Vec3 c = t.transformPoint(center);
  Vec3 half{};
  switch (shape()) {
    case ColliderShape::Box: {
      Vec3 h = scale(static_cast<const BoxCollider*>(this)->size, as) * 0.5f;
      Quat q = t.rotation();
      Vec3 ax = q * Vec3{1, 0, 0}, ay = q * Vec3{0, 1, 0}, az = q * Vec3{0, 0, 1};
      half = {std::fabs(ax.x) * h.x + std::fabs(ay.x) * h.y + std::fabs(az.x) * h.z,
              std::fabs(ax.y) * h.x + std::fabs(ay.y) * h.y + std::fabs(az.y) * h.z,
              std::fabs(ax.z) * h.x + std::fabs(ay.z) * h.y + std::fabs(az.z) * h.z};
      break;
    }
    case ColliderShape::Sphere: {
      float r = static_cast<const SphereCollider*>(this)->radius * std::max({as.x, as.y, as.z});
      half = {r, r, r};
      break;
    }
    case ColliderShape::Capsule: {
      auto* cap = static_cast<const CapsuleCollider*>(this);
      float r = cap->radius * std::max(as.x, as.z);
      float h = std::max(cap->height * 0.5f * as.y, r);
      half = {r, h, r};
      break;
    }
  }
  return {c - half, c + half};
}

void Collider::onEnable() {
  world().physics().add(*this);
}
void Collider::onDisable() {
  world().physics().remove(*this);
}

CollisionFlags CharacterController::move(Vec3 delta) {
  return world().physics().moveController(*this, delta, grounded_);
}

void Rigidbody::addForce(Vec3 f, ForceMode mode) {
  switch (mode) {
    case ForceMode::VelocityChange:
      velocity += f;
      break;
    case ForceMode::Impulse:
      velocity += f / std::max(mass, 1e-6f);
      break;
    case ForceMode::Acceleration:
      velocity += f * world().fixedDeltaTime();
      break;
    case ForceMode::Force:
      velocity += f * (world().fixedDeltaTime() / std::max(mass, 1e-6f));
      break;
  }
}
void Rigidbody::onEnable() {
  world().physics().add(*this);
}
void Rigidbody::onDisable() {
  world().physics().remove(*this);
}

struct Physics::Impl {
  std::vector<Collider*> colliders;
  std::vector<Rigidbody*> bodies;
  struct Pair {
    Ref<Collider> a, b;
  };
  std::vector<Pair> contacts;
};

Physics::Physics() : impl_(std::make_unique<Impl>()) {}
Physics::~Physics() = default;

void Physics::add(Collider& c) {
  if (c.physicsId >= 0) return;
  c.physicsId = static_cast<int>(impl_->colliders.size());
  impl_->colliders.push_back(&c);
}

void Physics::remove(Collider& c) {
  if (c.physicsId < 0) return;
  auto& v = impl_->colliders;
  size_t i = static_cast<size_t>(c.physicsId);
  v[i] = v.back();
  v[i]->physicsId = static_cast<int>(i);
  v.pop_back();
  c.physicsId = -1;
}

void Physics::add(Rigidbody& b) {
  if (b.physicsId >= 0) return;
  b.physicsId = static_cast<int>(impl_->bodies.size());
  impl_->bodies.push_back(&b);
}

void Physics::remove(Rigidbody& b) {
  if (b.physicsId < 0) return;
  auto& v = impl_->bodies;
  size_t i = static_cast<size_t>(b.physicsId);
  v[i] = v.back();
  v[i]->physicsId = static_cast<int>(i);
  v.pop_back();
  b.physicsId = -1;
}

size_t Physics::colliderCount() const {
  return impl_->colliders.size();
}

CollisionFlags Physics::moveController(CharacterController& cc, Vec3 delta, bool& grounded) {
  cc.transform().setPosition(cc.transform().position() + delta);
  grounded = false;
  return {};
}

namespace {
void notify(Collider& self, Collider& other, int kind) {
  GameObject& o = self.gameObject();
  auto& comps = o.components();
  for (size_t i = 0; i < comps.size(); ++i) {
    Component* c = comps[i].get();
    if (!c->isActiveAndEnabled()) continue;
    o.world().guarded("trigger callback", [&] {
      if (kind == 0)
        c->onTriggerEnter(other);
      else if (kind == 1)
        c->onTriggerStay(other);
      else
        c->onTriggerExit(other);
    });
  }
}
}  // namespace

void Physics::step(float dt) {
  // Rigid bodies: gravity and a simple rest on solid bounds.
  for (size_t i = 0; i < impl_->bodies.size(); ++i) {
    Rigidbody* b = impl_->bodies[i];
    if (b->isKinematic) continue;
    if (b->useGravity) b->velocity += gravity * dt;
    Transform& t = b->transform();
    t.setPosition(t.position() + b->velocity * dt);
  }

  std::vector<Impl::Pair> now;
  auto& cs = impl_->colliders;
  for (size_t i = 0; i < cs.size(); ++i) {
    Collider* a = cs[i];
    if (!a->isTrigger()) continue;
    Aabb ab = a->bounds();
    for (size_t j = 0; j < cs.size(); ++j) {
      Collider* b = cs[j];
      if (a == b || &a->gameObject() == &b->gameObject()) continue;
      if (b->isTrigger() && j < i) continue;  // trigger pairs once
      if (ab.overlaps(b->bounds())) now.push_back({a, b});
    }
  }
  auto same = [](const Impl::Pair& x, const Impl::Pair& y) {
    return (x.a.get() == y.a.get() && x.b.get() == y.b.get()) ||
           (x.a.get() == y.b.get() && x.b.get() == y.a.get());
  };
  std::vector<Impl::Pair> previous;
  previous.swap(impl_->contacts);
  for (auto& p : now) {
    bool was = std::any_of(previous.begin(), previous.end(), [&](const Impl::Pair& q) { return same(p, q); });
    Collider* a = p.a.get();
    Collider* b = p.b.get();
    if (!a || !b) continue;
    notify(*a, *b, was ? 1 : 0);
    if (Collider* a2 = p.a.get(); a2 && p.b.get()) notify(*p.b.get(), *a2, was ? 1 : 0);
  }
  for (auto& q : previous) {
    Collider* a = q.a.get();
    Collider* b = q.b.get();
    if (!a || !b) continue;
    if (a->physicsId < 0 || b->physicsId < 0) continue;  // switched off: no exit
    if (!a->isTrigger() && !b->isTrigger()) continue;
    bool still = std::any_of(now.begin(), now.end(), [&](const Impl::Pair& p) { return same(p, q); });
    if (!still) {
      notify(*a, *b, 2);
      if (q.a.get() && q.b.get()) notify(*b, *a, 2);
    }
  }
  impl_->contacts = std::move(now);
}

bool Physics::raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hit,
                      const GameObject* ignore) {
  Vec3 d = direction.normalized();
  float best = maxDistance;
  Collider* bestC = nullptr;
  for (Collider* c : impl_->colliders) {
    if (c->isTrigger()) continue;
    if (ignore && (&c->gameObject() == ignore || c->transform().isChildOf(&ignore->transform()))) continue;
    Aabb b = c->bounds();
    float tmin = 0, tmax = best;
    bool miss = false;
    for (int k = 0; k < 3 && !miss; ++k) {
      float o = k == 0 ? origin.x : k == 1 ? origin.y : origin.z;
      float v = k == 0 ? d.x : k == 1 ? d.y : d.z;
      float lo = k == 0 ? b.min.x : k == 1 ? b.min.y : b.min.z;
      float hi = k == 0 ? b.max.x : k == 1 ? b.max.y : b.max.z;
      if (std::fabs(v) < 1e-9f) {
        if (o < lo || o > hi) miss = true;
      } else {
        float t1 = (lo - o) / v, t2 = (hi - o) / v;
        if (t1 > t2) std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        if (tmin > tmax) miss = true;
      }
    }
    if (!miss && tmin <= best) {
      best = tmin;
      bestC = c;
    }
  }
  if (!bestC) return false;
  if (hit) *hit = {bestC, origin + d * best, -d, best};
  return true;
}

std::vector<Collider*> Physics::overlapSphere(Vec3 center, float radius) {
  std::vector<Collider*> out;
  Aabb s{center - Vec3{radius, radius, radius}, center + Vec3{radius, radius, radius}};
  for (Collider* c : impl_->colliders)
    if (s.overlaps(c->bounds())) out.push_back(c);
  return out;
}

}  // namespace eng
