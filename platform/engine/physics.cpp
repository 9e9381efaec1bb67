// The physics of one world.
//
// Every enabled collider has a proxy: its world-space shape (an oriented box or
// a swept segment), its bounds and its place in a uniform grid over x and z
// (one-unit cells centred on integer coordinates, so a maze block sits in one
// cell; colliders larger than kBigCells cells, such as floor slabs, live in a
// short list that every query reads). A write to a transform queues it; before
// the next query or step the colliders of the queued transforms and of their
// children get new shapes, and only those are tested again for trigger
// contacts, so a step costs what moved, not what exists.
#include "platform/engine/physics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "platform/engine/geometry.h"
#include "platform/engine/world.h"

namespace eng {

namespace {

using geom::Obb;
using geom::Ssl;

// The count is of covered x/z cells: an 8 by 8 footprint (64) still goes into the grid, a 9 by 8
// one (72) goes to the big list.
constexpr int kBigCells = 64;        // colliders covering more cells go to the big list
// Must stay larger than kBackoff: after a sweep stops 1e-4 short of a contact, the next slide pass
// has to see that obstacle as touching (1e-4 < 2e-4) so that it becomes a plane to slide along.
constexpr float kTouch = 2e-4f;      // within this of the skin, a solid counts as touching
constexpr float kBackoff = 1e-4f;    // a sweep stops this far before the contact
constexpr float kBodySkin = 0.005f;  // rigid bodies rest this far above what holds them
// Motion still left after this many passes is dropped, so a mover in a tight corner may travel
// less than asked but never loops on.
constexpr int kSlideIterations = 5;

// A world transform kept as separate position, rotation and scale. Scales are multiplied per
// component, so a rotated child of an unevenly scaled parent gets no shear.
struct Pose {
  Vec3 pos;
  Quat rot;
  Vec3 scl;
};

// Recurses to the root and composes on the way back, with nothing cached; the cost grows with the
// depth of the hierarchy.
Pose worldPose(const Transform& t) {
  const Transform* p = t.parent();
  if (!p) return {t.localPosition(), t.localRotation(), t.localScale()};
  Pose pp = worldPose(*p);
  return {pp.pos + pp.rot * scale(pp.scl, t.localPosition()), pp.rot * t.localRotation(),
          scale(pp.scl, t.localScale())};
}

Vec3 absv(Vec3 v) {
  return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

// isBox tells which of box and ssl holds the shape; the other one keeps its default value. aabb is
// filled for both kinds.
struct WorldShape {
  bool isBox = true;
  Obb box;
  Ssl ssl;
  Aabb aabb;
};

// The centre uses the signed scale, so a mirrored parent moves it to the other side, while sizes
// use the absolute scale and stay non-negative.
WorldShape shapeOf(const Collider& c) {
  Pose p = worldPose(c.transform());
  Vec3 s = absv(p.scl);
  Vec3 centre = p.pos + p.rot * scale(p.scl, c.center);
  WorldShape w;
  switch (c.shape()) {
    case ColliderShape::Box: {
      const auto& b = static_cast<const BoxCollider&>(c);
      w.isBox = true;
      w.box.c = centre;
      w.box.ax[0] = p.rot * Vec3{1, 0, 0};
      w.box.ax[1] = p.rot * Vec3{0, 1, 0};
      w.box.ax[2] = p.rot * Vec3{0, 0, 1};
      // Half extents: a size of 2 under a scale of -3 gives |2 * 3| * 0.5 = 3.
      w.box.h = absv(scale(b.size, s)) * 0.5f;
      w.aabb = w.box.bounds();
      break;
    }
    case ColliderShape::Sphere: {
      const auto& sp = static_cast<const SphereCollider&>(c);
      w.isBox = false;
      // A sphere is a swept segment of zero length. The largest scale component sets its radius,
      // so uneven scaling never turns it into an ellipsoid.
      w.ssl = {centre, centre, std::fabs(sp.radius) * std::max({s.x, s.y, s.z})};
      w.aabb = w.ssl.bounds();
      break;
    }
    case ColliderShape::Capsule: {
      const auto& cap = static_cast<const CapsuleCollider&>(c);
      // Character controllers stand upright whatever the rotation of their transform;
      // moveController relies on the same vertical axis.
      bool upright = dynamic_cast<const CharacterController*>(&c) != nullptr;
      Vec3 axis = upright ? Vec3{0, 1, 0} : (p.rot * Vec3{0, 1, 0}).normalized();
      float r = std::fabs(cap.radius) * std::max(s.x, s.z);
      // Half the height is never less than the radius. With radius 0.5 and height 0.6, half
      // becomes 0.5 and hs 0, so the capsule degenerates to a sphere instead of getting a negative
      // segment.
      float half = std::max(std::fabs(cap.height) * s.y * 0.5f, r);
      float hs = half - r;
      w.isBox = false;
      w.ssl = {centre - axis * hs, centre + axis * hs, r};
      w.aabb = w.ssl.bounds();
      break;
    }
  }
  return w;
}

// Mixed pairs go to the segment-against-box test, which takes the segment first, hence the swapped
// arguments when a is the box.
bool shapesOverlap(const WorldShape& a, const WorldShape& b) {
  if (a.isBox && b.isBox) return geom::overlap(a.box, b.box);
  if (a.isBox) return geom::overlap(b.ssl, a.box);
  if (b.isBox) return geom::overlap(a.ssl, b.box);
  return geom::overlap(a.ssl, b.ssl);
}

// True for the ancestor itself and for its descendants. A null ancestor matches nothing, so
// callers can pass null to exclude nobody.
bool within(const GameObject& o, const GameObject* ancestor) {
  if (!ancestor) return false;
  return &o == ancestor || o.transform().isChildOf(&ancestor->transform());
}

// Packs two ints into one key, for grid cells as well as for slot pairs. The cast through uint32_t
// keeps a negative b from sign-extending over a's half. The order matters: (a, b) and (b, a) are
// different keys.
uint64_t pairKey(int a, int b) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
}

// Cell indices stay far inside int range whatever the coordinate.
constexpr float kGridLimit = 1e8f;
// Cell k covers [k - 0.5, k + 0.5): 0.49 falls in cell 0 and 0.5 in cell 1.
int cellOf(float x) {
  return static_cast<int>(std::floor(std::clamp(x, -kGridLimit, kGridLimit) + 0.5f));
}
// Last cell of a range whose upper end is x (cells are half-open).
int lastCellOf(float x) {
  // An upper end of 0.5 gives ceil(1.0) - 1 = 0, so a block from -0.5 to 0.5 occupies cell 0 alone
  // and does not spill into cell 1. A zero-width range on a boundary can come out below cellOf,
  // which place() corrects with max.
  return static_cast<int>(std::ceil(std::clamp(x, -kGridLimit, kGridLimit) + 0.5f)) - 1;
}

enum class Kind : uint8_t { Enter, Stay, Exit };

// Tells the components of self's object about other; dispatch calls it once for each side of a
// pair.
void notify(Collider& self, Collider& other, Kind kind) {
  GameObject& o = self.gameObject();
  const auto& comps = o.components();
  // Walks by index and reads the size anew each time, because a callback may add components and so
  // invalidate iterators.
  for (size_t i = 0; i < comps.size(); ++i) {
    Component* c = comps[i].get();
    // Checked before each call, since an earlier callback in this loop may have disabled the
    // component or asked for the object's destruction.
    if (!c->isActiveAndEnabled() || c->destroyRequested() || o.destroyRequested()) continue;
    o.world().guarded("trigger callback", [&] {
      if (kind == Kind::Enter)
        c->onTriggerEnter(other);
      else if (kind == Kind::Stay)
        c->onTriggerStay(other);
      else
        c->onTriggerExit(other);
    });
  }
}

// Collide-and-slide of a shape moved by delta among obstacles 0..count-1.
//   dist(i, offset, &n): distance from the moved shape (displaced by offset) to
//     obstacle i beyond the skin (< 0 inside it), n pointing away from the obstacle.
//   sweep(i, offset, motion, &t, &n): first t in [0, 1] at which the shape moving
//     by motion from offset comes within the skin of obstacle i.
// Returns the displacement; flags and the constraining normals are collected.
template <class Dist, class Sweep>
Vec3 slide(Vec3 delta, int count, Dist&& dist, Sweep&& sweep, CollisionFlags& flags,
           std::vector<Vec3>* blockers) {
  // offset is what has been travelled so far, rem what is still to go; the shape itself is never
  // moved here, dist and sweep receive the offset instead.
  Vec3 offset{};
  Vec3 rem = delta;
  std::vector<Vec3> normals;
  std::vector<char> touching(static_cast<size_t>(count));
  // 0.7 is the cosine of about 45 degrees: surfaces flatter than that count as floor or ceiling,
  // steeper ones as sides.
  auto flag = [&](Vec3 n) {
    if (n.y > 0.7f)
      flags.below = true;
    else if (n.y < -0.7f)
      flags.above = true;
    else
      flags.sides = true;
    if (blockers) blockers->push_back(n);
  };
  // Each pass collects the touched planes, bends the remaining motion so that it enters none of
  // them, then sweeps to the next obstacle. The new contact becomes a plane in the following pass.
  for (int iter = 0; iter < kSlideIterations; ++iter) {
    normals.clear();
    for (int i = 0; i < count; ++i) {
      Vec3 n;
      float d = dist(i, offset, &n);
      // Remembered for the sweep below, which leaves these obstacles out: the plane test already
      // handles them, and sweeping them would report a hit at t = 0 and stall the motion.
      touching[static_cast<size_t>(i)] = d < kTouch;
      if (d < kTouch) normals.push_back(n);
    }
    // Keep the motion out of everything touched: slide along one plane, or along
    // the crease of two, or stop.
    float tol = -1e-6f * std::max(rem.length(), 1e-6f);
    // The slightly negative tolerance absorbs rounding. After projection onto a plane the dot
    // product is rarely exactly 0, and a strict test would reject the projected motion.
    auto violates = [&](Vec3 v, Vec3 n) { return dot(v, n) < tol; };
    auto clean = [&](Vec3 v) {
      for (Vec3 n : normals)
        if (violates(v, n)) return false;
      return true;
    };
    // Flags are raised for planes the motion actually presses into. Moving along or away from a
    // touched floor passes the clean test and does not set below.
    if (!clean(rem)) {
      Vec3 out{};
      bool found = false;
      for (Vec3 n : normals) {
        if (!violates(rem, n)) continue;
        // Drops the part going into the plane: rem (1, -1, 0) on a floor with normal (0, 1, 0)
        // becomes (1, 0, 0). The result is taken only if it enters no other touched plane.
        Vec3 v = rem - n * dot(rem, n);
        if (clean(v)) {
          out = v;
          found = true;
          flag(n);
          break;
        }
      }
      // No single plane was enough, so try the line where two of them meet, such as the corner
      // between a wall and the floor.
      for (size_t i = 0; !found && i < normals.size(); ++i)
        for (size_t j = i + 1; !found && j < normals.size(); ++j) {
          Vec3 c = cross(normals[i], normals[j]);
          // Nearly parallel normals have no usable crease, and normalizing their tiny cross
          // product would give a meaningless direction.
          if (c.sqrLength() < 1e-10f) continue;
          c = c.normalized();
          Vec3 v = c * dot(rem, c);
          if (clean(v)) {
            out = v;
            found = true;
            flag(normals[i]);
            flag(normals[j]);
          }
        }
      // Wedged in: out is still zero, so the motion ends at the length test below, and every plane
      // that was pressed is reported.
      if (!found)
        for (Vec3 n : normals)
          if (violates(rem, n)) flag(n);
      rem = out;
    }
    float len = rem.length();
    if (len < 1e-7f) break;
    float best = 1.0f;
    Vec3 bestN{};
    bool hit = false;
    for (int i = 0; i < count; ++i) {
      // See the plane handling above: a touching obstacle constrains rem already.
      if (touching[static_cast<size_t>(i)]) continue;
      float t;
      Vec3 n;
      if (sweep(i, offset, rem, &t, &n) && t < best) {
        best = t;
        bestN = n;
        hit = true;
      }
    }
    // Nothing in the way, so the rest of the motion is taken in full.
    if (!hit) {
      offset += rem;
      break;
    }
    // Stops kBackoff short, converted from a distance to a fraction of rem: best 0.5 over a length
    // of 2 gives 0.5 - 0.00005 = 0.49995. The max keeps a contact nearer than that from pushing
    // the shape backwards.
    float go = std::max(0.0f, best - kBackoff / len);
    offset += rem * go;
    rem = rem * (1.0f - go);
    // A contact is normally flagged in the next pass, when it shows up as touching; after the last
    // pass there is none, so it is flagged here.
    if (iter + 1 == kSlideIterations) flag(bestN);
  }
  return offset;
}

// Conservative advancement: the first t in [0, 1] at which dist drops to 0 while
// the shape moves by motion (dist shrinks at most by |motion| per unit of t).
template <class Dist>
bool advance(Vec3 motion, Dist&& dist, float* tHit, Vec3* nHit) {
  float len = motion.length();
  // Without motion nothing can be hit, and the division by len below would blow up.
  if (len < 1e-9f) return false;
  float t = 0;
  for (int it = 0; it < 48; ++it) {
    Vec3 n;
    float d = dist(motion * t, &n);
    // Also true for a shape that starts inside the skin, which therefore reports a hit at t = 0.
    if (d < 1e-5f) {
      *tHit = t;
      *nHit = n;
      return true;
    }
    // The gap cannot close sooner than this, so the step never jumps past the contact: d = 0.5
    // with len = 2 advances t by 0.25.
    t += d / len;
    if (t > 1.0f) return false;
    // Grazing motion may converge too slowly. t has not passed a contact yet, so reporting a hit
    // here errs towards stopping early rather than going through.
    if (it == 47) {
      *tHit = t;
      *nHit = n;
      return true;
    }
  }
  return false;
}

}  // namespace

// ---------------- components ----------------

Aabb Collider::bounds() const {
  // Computed from the transform at the time of the call, not from the proxy, so it does not depend
  // on a sync or on the collider being registered.
  return shapeOf(*this).aabb;
}

// For an unregistered collider the flag is just stored; physicsId is negative then, and the flag
// is read after add().
void Collider::setTrigger(bool t) {
  if (t == trigger_) return;
  trigger_ = t;
  if (physicsId >= 0) world().physics().changed(*this);
}

// Queues a new read of the shape, for use after a change that does not go through the transform,
// such as a new size.
void Collider::refresh() {
  if (physicsId >= 0) world().physics().changed(*this);
}

void Collider::onEnable() {
  world().physics().add(*this);
}
void Collider::onDisable() {
  world().physics().remove(*this);
}

// moveController writes grounded_ through its reference parameter, while the full set of flags is
// kept in flags_.
CollisionFlags CharacterController::move(Vec3 delta) {
  flags_ = world().physics().moveController(*this, delta, grounded_);
  return flags_;
}

void Rigidbody::addForce(Vec3 f, ForceMode mode) {
  if (!f.isFinite()) return;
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

// ---------------- the physics ----------------

struct Physics::Impl {
  // The cached state of one registered collider. Its index in proxies is the slot stored in
  // Collider::physicsId; slots are reused, so anything that outlives a call keeps the generation
  // next to the slot.
  struct Proxy {
    Collider* c = nullptr;
    GameObject* obj = nullptr;
    // Grows with every add and is never reused. Sorting by it makes results follow the order of
    // registration rather than slot or grid order.
    unsigned long long serial = 0;
    // Incremented when the slot is released, which makes all older tickets, contacts and events
    // for that slot invalid.
    uint32_t gen = 0;
    bool alive = false;
    bool trigger = false;
    bool controller = false;
    int layer = 0;
    // The shape has to be read again; the slot has a ticket in dirtyList.
    bool dirty = false;
    // The shape was read again and its contacts are still to be tested; stays set until
    // updateContacts has finished.
    bool changed = false;
    WorldShape shape;
    // grid placement
    bool placed = false, big = false;
    int x0 = 0, z0 = 0, x1 = -1, z1 = -1;
    // Equals queryMark once the current query has visited this proxy, so one that covers several
    // cells is visited once.
    unsigned mark = 0;
    // controller shape as last read
    float radius = 0, height = 0;
    Vec3 centre{};
  };
  struct Ticket {
    int slot;
    uint32_t gen;
  };
  struct Contact {
    int a, b;  // a has the lower serial
    uint32_t ga, gb;
  };
  // Holds serials and generations by value, so events can be sorted, and recognised as stale, even
  // after the proxies have changed.
  struct Event {
    Kind kind;
    unsigned long long sa, sb;
    Ref<Collider> a, b;
    int slotA, slotB;
    uint32_t ga, gb;
  };

  std::vector<Proxy> proxies;
  std::vector<int> freeSlots;
  unsigned long long nextSerial = 1;
  size_t liveCount = 0;
  std::vector<int> controllers;
  std::vector<Rigidbody*> bodies;

  // Each queued transform knows its index here through physicsQueue_. Entries are set to null
  // instead of erased, so the other indices stay right.
  std::vector<Transform*> movedQueue;
  std::vector<Ticket> dirtyList, changedList;

  std::unordered_map<uint64_t, std::vector<int>> cells;
  std::vector<int> big;
  // Grows as colliders are placed and is not shrunk when they leave. It limits box queries and
  // lets a ray stop once it has gone past everything.
  int minX = 0, maxX = -1, minZ = 0, maxZ = -1;  // cells ever used
  unsigned queryMark = 0;

  std::vector<Contact> contacts;
  std::vector<Event> events;
  size_t reported = 0;  // events of the last step

  // Tells whether a remembered slot still belongs to the same registration.
  bool valid(int slot, uint32_t gen) const {
    return slot >= 0 && static_cast<size_t>(slot) < proxies.size() && proxies[slot].alive &&
           proxies[slot].gen == gen;
  }

  // ---- grid ----
  static uint64_t cellKey(int x, int z) { return pairKey(x, z); }

  void unplace(int slot) {
    Proxy& p = proxies[slot];
    if (!p.placed) return;
    // Swaps with the last entry instead of shifting. This scrambles the order within a cell, which
    // is why the users of the grid sort by serial or break ties by it.
    auto drop = [slot](std::vector<int>& v) {
      auto it = std::find(v.begin(), v.end(), slot);
      if (it != v.end()) {
        *it = v.back();
        v.pop_back();
      }
    };
    if (p.big) {
      drop(big);
    } else {
      for (int x = p.x0; x <= p.x1; ++x)
        for (int z = p.z0; z <= p.z1; ++z) {
          auto it = cells.find(cellKey(x, z));
          if (it != cells.end()) drop(it->second);
        }
    }
    p.placed = false;
  }

  // Puts the slot into the cells its current bounds cover, or into the big list. Needs p.shape to
  // be up to date.
  void place(int slot) {
    Proxy& p = proxies[slot];
    const Aabb& b = p.shape.aabb;
    // Infinite, NaN or very distant bounds give no sensible cell range; such a collider goes to
    // the big list, where every query still meets it.
    bool finite = b.min.isFinite() && b.max.isFinite() && std::fabs(b.min.x) < 1e7f &&
                  std::fabs(b.max.x) < 1e7f && std::fabs(b.min.z) < 1e7f && std::fabs(b.max.z) < 1e7f;
    int x0 = 0, x1 = 0, z0 = 0, z1 = 0;
    bool isBig = !finite;
    if (finite) {
      x0 = cellOf(b.min.x);
      x1 = std::max(x0, lastCellOf(b.max.x));
      z0 = cellOf(b.min.z);
      z1 = std::max(z0, lastCellOf(b.max.z));
      // Multiplied as long long: with bounds up to 1e7 on each side the cell count can reach about
      // 4e14, far beyond int.
      isBig = static_cast<long long>(x1 - x0 + 1) * (z1 - z0 + 1) > kBigCells;
    }
    // Small movements mostly stay within the same cells, and then the grid needs no update.
    if (p.placed && !p.big && !isBig && x0 == p.x0 && x1 == p.x1 && z0 == p.z0 && z1 == p.z1) return;
    if (p.placed && p.big && isBig) return;
    // Must come before the new range is stored, because unplace uses the old x0..z1 and big to
    // find the entries to remove.
    unplace(slot);
    p.placed = true;
    p.big = isBig;
    if (isBig) {
      big.push_back(slot);
      return;
    }
    p.x0 = x0;
    p.x1 = x1;
    p.z0 = z0;
    p.z1 = z1;
    for (int x = x0; x <= x1; ++x)
      for (int z = z0; z <= z1; ++z) cells[cellKey(x, z)].push_back(slot);
    if (maxX < minX) {
      minX = x0;
      maxX = x1;
      minZ = z0;
      maxZ = z1;
    } else {
      minX = std::min(minX, x0);
      maxX = std::max(maxX, x1);
      minZ = std::min(minZ, z0);
      maxZ = std::max(maxZ, z1);
    }
  }

  // Calls f(slot) once for every proxy whose grid cells meet the box.
  template <class F>
  void query(const Aabb& b, F&& f) {
    // f must not start another query: that would raise queryMark in the middle of this one, and
    // proxies already visited would be visited again. The cells are a coarse filter, so f has to
    // test the bounds or shapes itself.
    ++queryMark;
    auto visit = [&](int slot) {
      Proxy& p = proxies[slot];
      if (p.mark == queryMark) return;
      p.mark = queryMark;
      f(slot);
    };
    for (size_t i = 0; i < big.size(); ++i) visit(big[i]);
    // A box without finite bounds cannot be turned into cells, so every placed proxy is visited.
    // The mark keeps those of the big list from coming twice.
    if (!(b.min.isFinite() && b.max.isFinite())) {
      for (size_t s = 0; s < proxies.size(); ++s)
        if (proxies[s].alive && proxies[s].placed) visit(static_cast<int>(s));
      return;
    }
    int x0 = std::max(cellOf(b.min.x), minX), x1 = std::min(lastCellOf(b.max.x), maxX);
    int z0 = std::max(cellOf(b.min.z), minZ), z1 = std::min(lastCellOf(b.max.z), maxZ);
    if (x1 < x0 || z1 < z0) return;
    long long n = static_cast<long long>(x1 - x0 + 1) * (z1 - z0 + 1);
    // When the box covers far more cells than there are colliders, looking through the proxies is
    // cheaper: with 100 live colliders this happens above 264 cells.
    if (n > static_cast<long long>(liveCount) * 2 + 64) {
      for (size_t s = 0; s < proxies.size(); ++s)
        if (proxies[s].alive && proxies[s].placed) visit(static_cast<int>(s));
      return;
    }
    for (int x = x0; x <= x1; ++x)
      for (int z = z0; z <= z1; ++z) {
        auto it = cells.find(cellKey(x, z));
        if (it == cells.end()) continue;
        const std::vector<int>& v = it->second;
        for (size_t i = 0; i < v.size(); ++i) visit(v[i]);
      }
  }

  // ---- bookkeeping ----
  void markDirty(int slot) {
    Proxy& p = proxies[slot];
    if (p.dirty) return;
    p.dirty = true;
    dirtyList.push_back({slot, p.gen});
  }

  void markChanged(int slot) {
    Proxy& p = proxies[slot];
    if (p.changed) return;
    p.changed = true;
    changedList.push_back({slot, p.gen});
  }

  void readShape(int slot) {
    Proxy& p = proxies[slot];
    p.shape = shapeOf(*p.c);
    p.trigger = p.c->isTrigger();
    p.layer = p.c->layer;
    // Remembers the values the shape was built from, for pollControllers to compare with.
    if (p.controller) {
      const auto* cc = static_cast<const CharacterController*>(p.c);
      p.radius = cc->radius;
      p.height = cc->height;
      p.centre = cc->center;
    }
    place(slot);
  }

  // Moving a transform moves everything below it. The collider count spares the component scan on
  // objects that have none, but the recursion goes on regardless, as children may have some.
  void markSubtree(Transform& t) {
    if (t.physicsColliders_ > 0) {
      const auto& comps = t.gameObject().components();
      for (const auto& comp : comps) {
        auto* c = dynamic_cast<Collider*>(comp.get());
        if (c && c->physicsId >= 0) markDirty(c->physicsId);
      }
    }
    for (Transform* ch : t.children()) markSubtree(*ch);
  }

  // Brings every proxy up to date with the transforms (and reads new ones).
  void sync() {
    if (!movedQueue.empty()) {
      std::vector<Transform*> queue;
      // Works on a local copy, so transforms queued from here on land in a fresh movedQueue.
      queue.swap(movedQueue);
      for (Transform* t : queue) {
        if (!t) continue;
        // Cleared so that the next write to this transform queues it again; moved() ignores
        // transforms that hold an index.
        t->physicsQueue_ = -1;
        markSubtree(*t);
      }
    }
    if (dirtyList.empty()) return;
    std::vector<Ticket> list;
    list.swap(dirtyList);
    for (const Ticket& k : list) {
      // The collider was removed after it was queued. If the slot has been reused, its new owner
      // has a ticket of its own.
      if (!valid(k.slot, k.gen)) continue;
      proxies[k.slot].dirty = false;
      readShape(k.slot);
      // Contacts are not tested here. sync may run many times in one step, and the changed slots
      // pile up until updateContacts takes them all together.
      markChanged(k.slot);
    }
  }

  // radius, height, center and layer are read straight from the controller here, and any
  // difference from the values last read queues a new read. Must run before sync to count in the
  // same step.
  void pollControllers() {
    for (int slot : controllers) {
      Proxy& p = proxies[slot];
      const auto* cc = static_cast<const CharacterController*>(p.c);
      if (cc->radius != p.radius || cc->height != p.height || !(cc->center == p.centre) ||
          cc->layer != p.layer)
        markDirty(slot);
    }
  }

  // ---- trigger contacts ----
  // A stay is told only where a component would hear it: most contacts are a
  // trigger resting against the blocks around it (a maze object against its
  // walls and floor), whose objects have no onTriggerStay at all, and those
  // cost nothing from one step to the next.
  bool heard(int a, int b) const {
    return proxies[a].obj->triggerStayListeners_ > 0 || proxies[b].obj->triggerStayListeners_ > 0;
  }
  void pushStay(int a, int b) {
    if (heard(a, b)) pushEvent(Kind::Stay, a, b);
  }

  // Rebuilds the contact list. Pairs in which neither side changed are carried over untested;
  // pairs with a changed side go into before and are looked for again. Those found again are
  // stays, new ones enters, and what is left in before has come apart. No callback runs in here,
  // so slots stay valid throughout.
  void updateContacts() {
    events.clear();
    std::vector<Contact> next;
    next.reserve(contacts.size() + 16);
    std::unordered_set<uint64_t> before;  // pairs of changed proxies that touched
    for (const Contact& c : contacts) {
      if (!valid(c.a, c.ga) || !valid(c.b, c.gb)) continue;  // switched off or gone: no exit
      if (proxies[c.a].changed || proxies[c.b].changed) {
        before.insert(pairKey(c.a, c.b));
        continue;
      }
      next.push_back(c);
      pushStay(c.a, c.b);
    }
    for (const Ticket& k : changedList) {
      if (!valid(k.slot, k.gen)) continue;
      int ps = k.slot;
      Proxy& p = proxies[ps];
      query(p.shape.aabb, [&](int qs) {
        if (qs == ps) return;
        Proxy& q = proxies[qs];
        // Colliders of the same object never make contacts with each other, and layers have to be
        // equal.
        if (!q.alive || q.obj == p.obj || q.layer != p.layer) return;
        if (!p.trigger && !q.trigger) return;
        // If both sides changed, each would find the other; the pair is taken from the side with
        // the lower serial alone.
        if (q.changed && q.serial < p.serial) return;  // found from q's side
        if (!p.shape.aabb.overlaps(q.shape.aabb) || !shapesOverlap(p.shape, q.shape)) return;
        // Puts the lower serial first, as Contact requires; without a fixed order the lookup in
        // before would miss pairs stored the other way round.
        int a = p.serial < q.serial ? ps : qs;
        int b = a == ps ? qs : ps;
        next.push_back({a, b, proxies[a].gen, proxies[b].gen});
        auto it = before.find(pairKey(a, b));
        if (it != before.end()) {
          // Removing the pair marks it as still touching, so it yields no exit below.
          before.erase(it);
          pushStay(a, b);
        } else {
          pushEvent(Kind::Enter, a, b);
        }
      });
    }
    for (uint64_t key : before) {
      int a = static_cast<int>(key >> 32), b = static_cast<int>(key & 0xffffffffu);
      const Proxy& pa = proxies[a];
      const Proxy& pb = proxies[b];
      // Apart while still a trigger pair: a real exit. A pair that no longer
      // involves a trigger (or shares no layer) ends silently.
      if ((pa.trigger || pb.trigger) && pa.layer == pb.layer) pushEvent(Kind::Exit, a, b);
    }
    // Done only after all pairs were tested, because the check for pairs with two changed sides
    // needs the flags of both.
    for (const Ticket& k : changedList)
      if (valid(k.slot, k.gen)) proxies[k.slot].changed = false;
    changedList.clear();
    contacts.swap(next);
    // Pairs come out of grid cells and a hash set in no fixed order; sorting by the two serials
    // makes the callback order repeatable.
    std::sort(events.begin(), events.end(),
              [](const Event& x, const Event& y) { return x.sa != y.sa ? x.sa < y.sa : x.sb < y.sb; });
  }

  void pushEvent(Kind kind, int a, int b) {
    Proxy& pa = proxies[a];
    Proxy& pb = proxies[b];
    events.push_back(
        {kind, pa.serial, pb.serial, Ref<Collider>(pa.c), Ref<Collider>(pb.c), a, b, pa.gen, pb.gen});
  }

  // Runs the callbacks after the contact lists are complete. The events are moved to a local list
  // first, since a callback may call back into the physics.
  void dispatch() {
    std::vector<Event> list;
    list.swap(events);
    reported = list.size();
    for (const Event& e : list) {
      for (int side = 0; side < 2; ++side) {
        // Looked up again for each side: the callbacks of the first may have destroyed or disabled
        // either collider, and then the second is not told. A collider switched off and on again
        // has a new generation and is dropped too.
        Collider* a = e.a.get();
        Collider* b = e.b.get();
        if (!a || !b || !valid(e.slotA, e.ga) || !valid(e.slotB, e.gb)) break;
        if (a->gameObject().destroyRequested() || b->gameObject().destroyRequested()) break;
        if (side == 0)
          notify(*a, *b, e.kind);
        else
          notify(*b, *a, e.kind);
      }
    }
  }

  // ---- moving shapes ----
  struct Obstacle {
    enum Type : uint8_t { UprightBox, VerticalSsl, Box, Capsule } type;
    int slot;
    Obb box;  // UprightBox: half extents grown along its vertical axis
    Ssl ssl;  // VerticalSsl: segment grown by the mover's half segment
  };

  // Solid colliders a moving shape of `layer` may meet inside `area`.
  void solidsNear(const Aabb& area, int layer, const GameObject* self, bool skipBodies,
                  std::vector<int>& out) {
    out.clear();
    query(area, [&](int s) {
      const Proxy& q = proxies[s];
      // Triggers never block, and neither do character controllers, whether the mover is a
      // controller or a rigid body.
      if (!q.alive || q.trigger || q.controller || q.layer != layer) return;
      if (!q.shape.aabb.overlaps(area)) return;
      // The mover's own colliders and those of its children must not hold it back.
      if (within(*q.obj, self)) return;
      if (skipBodies && q.obj->getComponent<Rigidbody>()) return;
      out.push_back(s);
    });
    // slide takes the first plane that works and keeps the first of equal hits, so the order of
    // obstacles can affect the result; sorting makes it independent of the grid's history.
    std::sort(out.begin(), out.end(), [this](int x, int y) { return proxies[x].serial < proxies[y].serial; });
  }
};

Physics::Physics() : impl_(std::make_unique<Impl>()) {}
// The world's objects are gone by now: the queue is not read.
Physics::~Physics() = default;

// Repeated writes before the next sync cost nothing more: the index marks the transform as queued.
void Physics::moved(Transform& t) {
  if (t.physicsQueue_ >= 0) return;
  t.physicsQueue_ = static_cast<int>(impl_->movedQueue.size());
  impl_->movedQueue.push_back(&t);
}

// Takes the transform out of the queue so that sync does not follow a pointer to it; the
// comparison makes sure the entry really is its own.
void Physics::forget(Transform& t) {
  if (t.physicsQueue_ < 0) return;
  size_t i = static_cast<size_t>(t.physicsQueue_);
  if (i < impl_->movedQueue.size() && impl_->movedQueue[i] == &t) impl_->movedQueue[i] = nullptr;
  t.physicsQueue_ = -1;
}

void Physics::add(Collider& c) {
  if (c.physicsId >= 0) return;
  Impl& m = *impl_;
  int slot;
  if (!m.freeSlots.empty()) {
    slot = m.freeSlots.back();
    m.freeSlots.pop_back();
  } else {
    slot = static_cast<int>(m.proxies.size());
    m.proxies.emplace_back();
  }
  Impl::Proxy& p = m.proxies[slot];
  uint32_t gen = p.gen;
  // Resets every field except the generation, which has to survive reuse or old tickets for this
  // slot would look valid again.
  p = Impl::Proxy{};
  p.gen = gen;
  p.c = &c;
  p.obj = &c.gameObject();
  p.serial = m.nextSerial++;
  p.alive = true;
  p.controller = dynamic_cast<CharacterController*>(&c) != nullptr;
  c.physicsId = slot;
  // Lets markSubtree skip objects without colliders; remove() has to undo it exactly once, which
  // the physicsId check guarantees.
  ++c.transform().physicsColliders_;
  ++m.liveCount;
  if (p.controller) m.controllers.push_back(slot);
  // The shape is read at the next query or step, so that fields set right after
  // the component was added still count.
  m.markDirty(slot);
}

void Physics::remove(Collider& c) {
  if (c.physicsId < 0) return;
  Impl& m = *impl_;
  int slot = c.physicsId;
  Impl::Proxy& p = m.proxies[slot];
  // Comes first, while the proxy still holds the cell range it was placed with.
  m.unplace(slot);
  if (p.controller) {
    auto it = std::find(m.controllers.begin(), m.controllers.end(), slot);
    if (it != m.controllers.end()) m.controllers.erase(it);
  }
  p.alive = false;
  p.dirty = p.changed = false;
  p.c = nullptr;
  p.obj = nullptr;
  // From here on, contacts and pending events that name this slot fail valid(), so the pair ends
  // without an exit callback.
  ++p.gen;
  m.freeSlots.push_back(slot);
  --m.liveCount;
  --c.transform().physicsColliders_;
  c.physicsId = -1;
}

void Physics::changed(Collider& c) {
  if (c.physicsId < 0) return;
  impl_->markDirty(c.physicsId);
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
  // Erased in place rather than swapped with the last, so bodies keep stepping in the order they
  // were added; the indices behind the gap are then renumbered.
  v.erase(v.begin() + static_cast<long>(i));
  for (size_t k = i; k < v.size(); ++k) v[k]->physicsId = static_cast<int>(k);
  b.physicsId = -1;
}

size_t Physics::colliderCount() const {
  return impl_->liveCount;
}

size_t Physics::contactCount() const {
  return impl_->contacts.size();
}

size_t Physics::eventCount() const {
  return impl_->reported;
}

// ---------------- character controllers ----------------

CollisionFlags Physics::moveController(CharacterController& cc, Vec3 delta, bool& grounded) {
  CollisionFlags flags;
  // Cleared before the early returns, so a zero or non-finite move leaves the controller not
  // grounded. It becomes true again when a move presses onto a floor, which takes a downward part
  // in delta.
  grounded = false;
  if (!delta.isFinite()) return flags;
  Transform& tr = cc.transform();
  if (delta.sqrLength() < 1e-14f) return flags;
  Impl& m = *impl_;
  m.sync();

  Pose pose = worldPose(tr);
  Vec3 s = absv(pose.scl);
  Vec3 start = pose.pos + pose.rot * scale(pose.scl, cc.center);
  // Same radius and height rules as the capsule case of shapeOf; the two have to agree, or
  // movement and trigger contacts would use different sizes.
  float r = std::fabs(cc.radius) * std::max(s.x, s.z);
  float hs = std::max(std::fabs(cc.height) * s.y * 0.5f, r) - r;
  // The skin is added to the radius, so the controller is held that far away from solids.
  float R = r + std::max(cc.skinWidth, 0.0f);
  Vec3 up{0, 1, 0};

  // Bounds of the shape at the start and at the end of the move, with a margin of 0.05, joined
  // into one box for the obstacle search.
  Aabb here = Ssl{start - up * hs, start + up * hs, R + 0.05f}.bounds();
  Aabb there = Ssl{start + delta - up * hs, start + delta + up * hs, R + 0.05f}.bounds();
  Aabb area{{std::min(here.min.x, there.min.x), std::min(here.min.y, there.min.y),
             std::min(here.min.z, there.min.z)},
            {std::max(here.max.x, there.max.x), std::max(here.max.y, there.max.y),
             std::max(here.max.z, there.max.z)}};
  std::vector<int> near;
  // Solids of rigid bodies are included here, unlike in the step, so they do block controllers.
  m.solidsNear(area, cc.layer, &cc.gameObject(), false, near);

  std::vector<Impl::Obstacle> obs;
  obs.reserve(near.size());
  for (int slot : near) {
    const WorldShape& w = m.proxies[slot].shape;
    Impl::Obstacle o{Impl::Obstacle::Box, slot, w.box, w.ssl};
    if (w.isBox) {
      for (int k = 0; k < 3; ++k) {
        // Any of the three axes may be the vertical one, so a box lying on its side qualifies as
        // well.
        if (std::fabs(w.box.ax[k].y) > 1.0f - 1e-6f) {
          o.type = Impl::Obstacle::UprightBox;
          // The distance from a vertical segment to an upright box equals that from its midpoint
          // to the box made taller by hs at both ends: a half height of 0.5 with hs 0.6 becomes
          // 1.1.
          geom::setComp(o.box.h, k, geom::comp(o.box.h, k) + hs);
          break;
        }
      }
    } else {
      Vec3 axis = w.ssl.b - w.ssl.a;
      float l2 = axis.sqrLength();
      // Spheres (zero length) and segments whose horizontal part is below a millionth of their
      // length count as vertical.
      if (l2 < 1e-12f || (axis.x * axis.x + axis.z * axis.z) < 1e-12f * l2) {
        o.type = Impl::Obstacle::VerticalSsl;
        Vec3 lo = w.ssl.a.y <= w.ssl.b.y ? w.ssl.a : w.ssl.b;
        Vec3 hi = w.ssl.a.y <= w.ssl.b.y ? w.ssl.b : w.ssl.a;
        o.ssl = {lo - up * hs, hi + up * hs, w.ssl.r};
      } else {
        o.type = Impl::Obstacle::Capsule;
      }
    }
    obs.push_back(o);
  }

  auto dist = [&](int i, Vec3 offset, Vec3* n) -> float {
    const Impl::Obstacle& o = obs[static_cast<size_t>(i)];
    Vec3 c = start + offset;
    switch (o.type) {
      case Impl::Obstacle::UprightBox: {
        Vec3 l = o.box.toLocal(c);
        // Clamping the local point to the box gives its closest point; if the two differ, the
        // centre is outside and d points away from the box.
        Vec3 q{std::clamp(l.x, -o.box.h.x, o.box.h.x), std::clamp(l.y, -o.box.h.y, o.box.h.y),
               std::clamp(l.z, -o.box.h.z, o.box.h.z)};
        Vec3 d = l - q;
        float d2 = d.sqrLength();
        if (d2 > 1e-14f) {
          float len = std::sqrt(d2);
          *n = o.box.dirToWorld(d / len);
          return len - R;
        }
        // The centre is inside the box: leave through the nearest face. With a half extent of 0.5
        // and a local coordinate of 0.4 the depth is 0.1, and the sign of the coordinate picks the
        // side.
        float best = 1e30f;
        for (int k = 0; k < 3; ++k) {
          float depth = geom::comp(o.box.h, k) - std::fabs(geom::comp(l, k));
          if (depth < best) {
            best = depth;
            *n = o.box.ax[k] * (geom::comp(l, k) >= 0 ? 1.0f : -1.0f);
          }
        }
        return -best - R;
      }
      case Impl::Obstacle::VerticalSsl: {
        // The mover is a point here, the segment having been lengthened by hs at both ends.
        Vec3 q = geom::closestOnSegment(c, o.ssl.a, o.ssl.b);
        Vec3 d = c - q;
        float len = d.length();
        *n = len > 1e-7f ? d / len : up;
        return len - o.ssl.r - R;
      }
      case Impl::Obstacle::Box:
        return geom::separation(Ssl{c - up * hs, c + up * hs, 0}, o.box, n) - R;
      case Impl::Obstacle::Capsule:
        return geom::separation(Ssl{c - up * hs, c + up * hs, 0}, o.ssl, n) - R;
    }
    return 1e30f;
  };
  auto sweep = [&](int i, Vec3 offset, Vec3 motion, float* t, Vec3* n) -> bool {
    const Impl::Obstacle& o = obs[static_cast<size_t>(i)];
    Vec3 c = start + offset;
    switch (o.type) {
      case Impl::Obstacle::UprightBox: {
        Vec3 ln;
        // The motion is passed unnormalized with a limit of 1, so t comes back as the fraction of
        // the motion that slide expects.
        if (!geom::rayRoundedBoxLocal(o.box.toLocal(c), o.box.dirToLocal(motion), 1.0f, o.box.h, R, t, &ln))
          return false;
        *n = o.box.dirToWorld(ln);
        return true;
      }
      case Impl::Obstacle::VerticalSsl:
        return geom::raySsl(c, motion, 1.0f, Ssl{o.ssl.a, o.ssl.b, o.ssl.r + R}, t, n);
      // Tilted boxes and capsules have no direct ray test here, so the contact is approached step
      // by step through dist.
      default:
        return advance(
            motion, [&](Vec3 off, Vec3* nn) { return dist(i, offset + off, nn); }, t, n);
    }
  };

  Vec3 moved = slide(delta, static_cast<int>(obs.size()), dist, sweep, flags, nullptr);
  // The displacement is added to the transform's position, not the capsule centre, so an offset
  // center is kept. Results that are not finite are dropped.
  if (moved.isFinite() && moved.sqrLength() > 0) tr.setPosition(tr.position() + moved);
  grounded = flags.below;
  return flags;
}

// ---------------- the step ----------------

void Physics::step(float dt) {
  Impl& m = *impl_;
  // Rigid bodies first, so that the contacts see where they went.
  std::vector<Ref<Rigidbody>> bodies(m.bodies.begin(), m.bodies.end());
  for (auto& ref : bodies) {
    Rigidbody* b = ref.get();
    // The list is a snapshot of references; a body that is gone or was disabled since is passed
    // over.
    if (!b || b->physicsId < 0 || b->isKinematic) continue;
    // Velocity is updated before the position, so gravity already affects the motion of this step.
    if (b->useGravity) b->velocity += gravity * dt;
    if (!b->velocity.isFinite()) b->velocity = {};
    Vec3 motion = b->velocity * dt;
    if (motion.sqrLength() < 1e-16f) continue;
    // Inside the loop, since the bodies before this one have moved and their shapes must be
    // current.
    m.sync();
    GameObject& obj = b->gameObject();
    // One collider stands for the body: the first solid one, or the first trigger if there is no
    // solid.
    int shapeSlot = -1;
    for (const auto& comp : obj.components()) {
      auto* c = dynamic_cast<Collider*>(comp.get());
      if (!c || c->physicsId < 0) continue;
      if (!c->isTrigger()) {
        shapeSlot = c->physicsId;
        break;
      }
      if (shapeSlot < 0) shapeSlot = c->physicsId;
    }
    Transform& tr = obj.transform();
    // No registered collider, so nothing can stop it.
    if (shapeSlot < 0) {
      tr.setPosition(tr.position() + motion);
      continue;
    }
    const WorldShape self = m.proxies[shapeSlot].shape;
    int layer = m.proxies[shapeSlot].layer;
    Aabb a = self.aabb;
    Aabb area{{std::min(a.min.x, a.min.x + motion.x), std::min(a.min.y, a.min.y + motion.y),
               std::min(a.min.z, a.min.z + motion.z)},
              {std::max(a.max.x, a.max.x + motion.x), std::max(a.max.y, a.max.y + motion.y),
               std::max(a.max.z, a.max.z + motion.z)}};
    area.min -= Vec3{0.05f, 0.05f, 0.05f};
    area.max += Vec3{0.05f, 0.05f, 0.05f};
    std::vector<int> near;
    // Solids on objects that have a Rigidbody are left out: bodies do not block each other.
    m.solidsNear(area, layer, &obj, true, near);
    auto dist = [&](int i, Vec3 off, Vec3* n) -> float {
      const WorldShape& o = m.proxies[near[static_cast<size_t>(i)]].shape;
      // Shifts a copy of the shape. Both representations are moved because just one of them is in
      // use, and isBox decides below.
      WorldShape s = self;
      s.box.c += off;
      s.ssl.a += off;
      s.ssl.b += off;
      float d;
      if (s.isBox)
        d = o.isBox ? geom::separation(s.box, o.box, n) : geom::separation(s.box, o.ssl, n);
      else
        d = o.isBox ? geom::separation(s.ssl, o.box, n) : geom::separation(s.ssl, o.ssl, n);
      return d - kBodySkin;
    };
    auto sweep = [&](int i, Vec3 off, Vec3 mv, float* t, Vec3* n) -> bool {
      return advance(
          mv, [&](Vec3 o2, Vec3* nn) { return dist(i, off + o2, nn); }, t, n);
    };
    CollisionFlags flags;
    std::vector<Vec3> blockers;
    Vec3 moved = slide(motion, static_cast<int>(near.size()), dist, sweep, flags, &blockers);
    // Removes the velocity going into each blocking surface, without any bounce: (1, -3, 0) on a
    // floor has into = -3 and becomes (1, 0, 0). Without this, gravity would keep building up in a
    // resting body.
    for (Vec3 n : blockers) {
      float into = dot(b->velocity, n);
      if (into < 0) b->velocity -= n * into;
    }
    if (moved.isFinite() && moved.sqrLength() > 0) tr.setPosition(tr.position() + moved);
  }

  // The order counts: changed controllers are queued, sync reads all new shapes, contacts are
  // compared, and the callbacks run last. What a callback moves is tested for contacts in the next
  // step.
  m.pollControllers();
  m.sync();
  m.updateContacts();
  m.dispatch();
}

// ---------------- queries ----------------

bool Physics::raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hit,
                      const GameObject* ignore, int layer) {
  // Written as a negated comparison so that a NaN distance is refused too.
  if (!origin.isFinite() || !direction.isFinite() || !(maxDistance > 0)) return false;
  Vec3 d = direction.normalized();
  if (d.sqrLength() < 0.5f) return false;
  Impl& m = *impl_;
  m.sync();
  // Shrinks with every closer hit and is passed on as the limit for the following tests.
  float best = maxDistance;
  int bestSlot = -1;
  Vec3 bestN{};
  auto test = [&](int s) {
    const Impl::Proxy& p = m.proxies[s];
    if (!p.alive || p.trigger || p.layer != layer) return;
    if (within(*p.obj, ignore)) return;
    float t;
    Vec3 n;
    bool h = p.shape.isBox ? geom::rayObb(origin, d, best, p.shape.box, &t, &n)
                           : geom::raySsl(origin, d, best, p.shape.ssl, &t, &n);
    // Hits at equal distance go to the lower serial, so the answer does not depend on the order in
    // which cells are visited.
    if (h &&
        (t < best || (t == best && bestSlot >= 0 && p.serial < m.proxies[bestSlot].serial) || bestSlot < 0)) {
      best = t;
      bestSlot = s;
      bestN = n;
    }
  };
  // Walk the grid cells along the ray (in x and z), nearest first.
  ++m.queryMark;
  auto visit = [&](int s) {
    Impl::Proxy& p = m.proxies[s];
    if (p.mark == m.queryMark) return;
    p.mark = m.queryMark;
    test(s);
  };
  for (size_t i = 0; i < m.big.size(); ++i) visit(m.big[i]);
  if (m.maxX >= m.minX) {
    int x = cellOf(origin.x), z = cellOf(origin.z);
    int stepX = d.x > 0 ? 1 : (d.x < 0 ? -1 : 0);
    int stepZ = d.z > 0 ? 1 : (d.z < 0 ? -1 : 0);
    constexpr float kFar = 1e30f;
    // Distance along the ray to the first cell boundary: from x = 0.2 with d.x = 0.8 it is (0.5 -
    // 0.2) / 0.8 = 0.375. Each further cell then adds 1 / 0.8 = 1.25.
    float tMaxX = stepX ? ((x + 0.5f * stepX) - origin.x) / d.x : kFar;
    float tMaxZ = stepZ ? ((z + 0.5f * stepZ) - origin.z) / d.z : kFar;
    float tDX = stepX ? 1.0f / std::fabs(d.x) : kFar;
    float tDZ = stepZ ? 1.0f / std::fabs(d.z) : kFar;
    float t = 0;
    // A collider reaches at most into the cells its bounds cover, and a hit in
    // a cell can lie beyond that cell, so keep going while t is below the best.
    for (int guard = 0; guard < 1 << 22; ++guard) {
      // A ray may start outside the used area and still be heading for it; the walk ends once it
      // can no longer get there.
      bool inside = x >= m.minX && x <= m.maxX && z >= m.minZ && z <= m.maxZ;
      if (inside) {
        auto it = m.cells.find(Impl::cellKey(x, z));
        if (it != m.cells.end()) {
          const std::vector<int>& v = it->second;
          for (size_t i = 0; i < v.size(); ++i) visit(v[i]);
        }
      } else if ((stepX > 0 && x > m.maxX) || (stepX < 0 && x < m.minX) || (stepZ > 0 && z > m.maxZ) ||
                 (stepZ < 0 && z < m.minZ) || (stepX == 0 && (x < m.minX || x > m.maxX)) ||
                 (stepZ == 0 && (z < m.minZ || z > m.maxZ))) {
        break;
      }
      // A vertical ray stays in one x/z cell, which has just been tested.
      if (stepX == 0 && stepZ == 0) break;
      if (tMaxX < tMaxZ) {
        t = tMaxX;
        tMaxX += tDX;
        x += stepX;
      } else {
        t = tMaxZ;
        tMaxZ += tDZ;
        z += stepZ;
      }
      // t is where the ray enters the next cell, so nothing from there on can be closer than best.
      if (t > best) break;
    }
  }
  if (bestSlot < 0) return false;
  if (hit) *hit = {m.proxies[bestSlot].c, origin + d * best, bestN, best};
  return true;
}

// Unlike raycast, this reports triggers as well. The result is in order of registration, and a
// negative or NaN radius gives an empty list.
std::vector<Collider*> Physics::overlapSphere(Vec3 center, float radius, int layer) {
  std::vector<Collider*> out;
  if (!center.isFinite() || !(radius >= 0)) return out;
  Impl& m = *impl_;
  m.sync();
  WorldShape probe;
  probe.isBox = false;
  probe.ssl = {center, center, radius};
  probe.aabb = probe.ssl.bounds();
  std::vector<int> found;
  m.query(probe.aabb, [&](int s) {
    const Impl::Proxy& p = m.proxies[s];
    if (!p.alive || p.layer != layer) return;
    if (p.shape.aabb.overlaps(probe.aabb) && shapesOverlap(probe, p.shape)) found.push_back(s);
  });
  std::sort(found.begin(), found.end(),
            [&](int x, int y) { return m.proxies[x].serial < m.proxies[y].serial; });
  for (int s : found) out.push_back(m.proxies[s].c);
  return out;
}

}  // namespace eng
