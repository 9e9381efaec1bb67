// Exact tests between the physics shapes, in world space. Internal to the
// engine (physics.cpp and its tests); game code uses physics.h.
//
// Two shape kinds cover every collider:
//   Obb  an oriented box (box colliders)
//   Ssl  a segment swept by a radius (capsules; a sphere is a segment of length 0)
// "Overlap" means the shapes share volume: shapes that only touch do not overlap.
#pragma once

#include "platform/engine/math.h"

namespace eng::geom {

struct Obb {
  Vec3 c;      // centre
  Vec3 ax[3];  // unit axes (the box's local x, y, z in world space)
  Vec3 h;      // half extents along the axes
  // A point in the box's frame and back.
  Vec3 toLocal(Vec3 p) const {
    Vec3 d = p - c;
    return {dot(d, ax[0]), dot(d, ax[1]), dot(d, ax[2])};
  }
  Vec3 dirToLocal(Vec3 d) const { return {dot(d, ax[0]), dot(d, ax[1]), dot(d, ax[2])}; }
  Vec3 toWorld(Vec3 p) const { return c + ax[0] * p.x + ax[1] * p.y + ax[2] * p.z; }
  Vec3 dirToWorld(Vec3 d) const { return ax[0] * d.x + ax[1] * d.y + ax[2] * d.z; }
  Aabb bounds() const;
};

struct Ssl {
  Vec3 a, b;
  float r = 0;
  Aabb bounds() const;
};

inline float comp(Vec3 v, int i) {
  return i == 0 ? v.x : i == 1 ? v.y : v.z;
}
inline void setComp(Vec3& v, int i, float x) {
  (i == 0 ? v.x : i == 1 ? v.y : v.z) = x;
}

// ---- closest points ----
// The point of segment ab nearest to p; *t gets its parameter (0 at a, 1 at b).
Vec3 closestOnSegment(Vec3 p, Vec3 a, Vec3 b, float* t = nullptr);
// Squared distance between segments p1q1 and p2q2, with the nearest points.
float segSegDist2(Vec3 p1, Vec3 q1, Vec3 p2, Vec3 q2, Vec3* c1 = nullptr, Vec3* c2 = nullptr);
// The point of the (solid) box nearest to p.
Vec3 closestOnObb(Vec3 p, const Obb& box);
// Squared distance between segment ab and the solid box (0 when they meet), with the
// nearest points. Exact: the distance is convex and piecewise quadratic along the segment.
float segObbDist2(Vec3 a, Vec3 b, const Obb& box, Vec3* onSeg = nullptr, Vec3* onBox = nullptr);

// ---- overlaps ----
bool overlap(const Ssl& s, const Ssl& t);
bool overlap(const Ssl& s, const Obb& box);
// Separating-axis test over the 15 axes of two boxes.
bool overlap(const Obb& a, const Obb& b);

// ---- distances (0 when the shapes meet) ----
// Distance between the shapes and the direction n (unit) in which the first one
// would have to move to get away from the second. When they meet, n is the
// direction of least penetration and the result is minus that depth (or 0).
float separation(const Ssl& s, const Ssl& t, Vec3* n);
float separation(const Ssl& s, const Obb& box, Vec3* n);
float separation(const Obb& a, const Obb& b, Vec3* n);
float separation(const Obb& a, const Ssl& s, Vec3* n);

// ---- rays ----
// Ray o + t d (d need not be unit; t in [0, tmax]). A ray that starts inside the
// shape does not hit it. On a hit, *t and the outward normal *n are set.
bool rayObb(Vec3 o, Vec3 d, float tmax, const Obb& box, float* t, Vec3* n);
bool raySsl(Vec3 o, Vec3 d, float tmax, const Ssl& s, float* t, Vec3* n);
// Ray against a box rounded by radius r (the box swept by a sphere), in the box's
// own frame: half extents e, centred at the origin, axis-aligned.
bool rayRoundedBoxLocal(Vec3 o, Vec3 d, float tmax, Vec3 e, float r, float* t, Vec3* n);

}  // namespace eng::geom
