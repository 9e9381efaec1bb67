/*
 * Answers how far apart two shapes are, whether they share volume and where a ray enters one. Box
 * queries first move into the box's own frame, where the box is axis-aligned and clamping a point
 * gives its nearest point, and results are turned back to world space at the end. Capsule queries
 * reduce to distances between centre segments, with the radii compared or subtracted afterwards.
 * Box pairs use a separating-axis test, and fall back on edge distances once it has found them
 * apart. The ray tests first reject an origin inside the shape, because the helpers they call look
 * only for entries from outside.
 */
#include "platform/engine/geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace eng::geom {

namespace {
constexpr float kInf = std::numeric_limits<float>::infinity();

// Both arguments are in the box's frame, and e must not be negative, as std::clamp needs low <=
// high. A point inside comes back unchanged, so its distance to the box is 0.
Vec3 clampToBox(Vec3 p, Vec3 e) {
  return {std::clamp(p.x, -e.x, e.x), std::clamp(p.y, -e.y, e.y), std::clamp(p.z, -e.z, e.z)};
}

// Below a length of about 1e-10 the direction would be rounding noise or a division by zero, so
// the caller's fallback is taken instead.
Vec3 unitOr(Vec3 v, Vec3 fallback) {
  float l2 = v.sqrLength();
  return l2 > 1e-20f ? v / std::sqrt(l2) : fallback;
}

// Ray against an axis-aligned box [-e, e]: entry and exit parameters and the
// axis (and sign) of entry. False when the ray's line misses the box.
bool slab(Vec3 o, Vec3 d, Vec3 e, float* tEnter, float* tExit, int* axis, float* sign) {
  // Starts with the whole line and cuts it down axis by axis, so the entry may be negative and
  // callers must check it. With o = (-3,0,0), d = (1,0,0) and e = (1,1,1), the x axis gives 2 to
  // 4, entered through the -x face.
  float t0 = -kInf, t1 = kInf;
  int ax = -1;
  float sg = 0;
  for (int i = 0; i < 3; ++i) {
    float oi = comp(o, i), di = comp(d, i), ei = comp(e, i);
    // Parallel to this pair of faces: dividing would blow up, and the axis either rules the line
    // out or sets no limit. If d is zero on all axes, the entry axis stays -1.
    if (std::fabs(di) < 1e-12f) {
      if (oi <= -ei || oi >= ei) return false;
      continue;
    }
    float inv = 1.0f / di;
    float ta = (-ei - oi) * inv, tb = (ei - oi) * inv;
    float s = -1.0f;  // entering through the -e face
    if (ta > tb) {
      std::swap(ta, tb);
      s = 1.0f;
    }
    if (ta > t0) {
      t0 = ta;
      ax = i;
      sg = s;
    }
    t1 = std::min(t1, tb);
    if (t0 > t1) return false;
  }
  *tEnter = t0;
  *tExit = t1;
  *axis = ax;
  *sign = sg;
  return true;
}

// Smaller root of a t^2 + 2 b t + cc = 0, with b as half the usual coefficient. From (-5,0,0) with
// d = (2,0,0) and a unit sphere at the origin: a = 4, b = -10, cc = 24, disc = 4, so t = (10 - 2)
// / 4 = 2.
float raySphere(Vec3 o, Vec3 d, Vec3 c, float r) {
  Vec3 m = o - c;
  float a = dot(d, d);
  float b = dot(m, d);
  float cc = dot(m, m) - r * r;
  if (cc <= 0 || a < 1e-20f) return kInf;  // inside, or not moving
  if (b > 0) return kInf;                  // pointing away
  float disc = b * b - a * cc;
  if (disc < 0) return kInf;
  return (-b - std::sqrt(disc)) / a;
}

// Entry of the ray into the capsule ab / r; the origin is known to be outside.
float rayCapsuleOutside(Vec3 o, Vec3 d, Vec3 a, Vec3 b, float r) {
  // The entry is the earliest hit among the two end spheres and the side. That holds only because
  // the origin is outside all of them; kInf means no hit.
  float best = std::min(raySphere(o, d, a, r), raySphere(o, d, b, r));
  Vec3 ba = b - a;
  float baba = dot(ba, ba);
  if (baba < 1e-20f) return best;
  Vec3 oa = o - a;
  float bard = dot(ba, d), baoa = dot(ba, oa);
  float qa = baba * dot(d, d) - bard * bard;
  float qb = baba * dot(oa, d) - baoa * bard;
  float qc = baba * dot(oa, oa) - baoa * baoa - r * r * baba;
  // The side's quadratic is scaled by baba to avoid normalising the axis. qa near 0 means the ray
  // runs along the axis, where only the end spheres can be entered.
  if (qa > 1e-20f) {
    float h = qb * qb - qa * qc;
    if (h >= 0) {
      float t = (-qb - std::sqrt(h)) / qa;
      // y is the hit's place along the axis, scaled so that the ends are 0 and baba. Hits beyond
      // them are on the endless cylinder, not the capsule.
      float y = baoa + t * bard;
      if (t >= 0 && y > 0 && y < baba) best = std::min(best, t);
    }
  }
  return best;
}
}  // namespace

Aabb Obb::bounds() const {
  // Each world half extent adds up what the three box axes reach in that direction. A box with h =
  // (1,1,1) turned 45 degrees about z reaches 0.707 + 0.707 = 1.414 in x.
  Vec3 half{std::fabs(ax[0].x) * h.x + std::fabs(ax[1].x) * h.y + std::fabs(ax[2].x) * h.z,
            std::fabs(ax[0].y) * h.x + std::fabs(ax[1].y) * h.y + std::fabs(ax[2].y) * h.z,
            std::fabs(ax[0].z) * h.x + std::fabs(ax[1].z) * h.y + std::fabs(ax[2].z) * h.z};
  return {c - half, c + half};
}

Aabb Ssl::bounds() const {
  Vec3 rr{r, r, r};
  Vec3 lo{std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
  Vec3 hi{std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
  return {lo - rr, hi + rr};
}

Vec3 closestOnSegment(Vec3 p, Vec3 a, Vec3 b, float* t) {
  Vec3 ab = b - a;
  float l2 = dot(ab, ab);
  // A segment of no length, such as a sphere's, gives a itself with parameter 0.
  float s = l2 > 1e-20f ? std::clamp(dot(p - a, ab) / l2, 0.0f, 1.0f) : 0.0f;
  if (t) *t = s;
  return a + ab * s;
}

float segSegDist2(Vec3 p1, Vec3 q1, Vec3 p2, Vec3 q2, Vec3* c1, Vec3* c2) {
  Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  float a = dot(d1, d1), e = dot(d2, d2), f = dot(d2, r);
  float s = 0, t = 0;
  constexpr float eps = 1e-12f;
  if (a <= eps && e <= eps) {
    s = t = 0;
  } else if (a <= eps) {
    s = 0;
    t = std::clamp(f / e, 0.0f, 1.0f);
  } else {
    float c = dot(d1, r);
    if (e <= eps) {
      t = 0;
      s = std::clamp(-c / a, 0.0f, 1.0f);
    } else {
      float b = dot(d1, d2);
      float denom = a * e - b * b;
      // For nearly parallel segments denom vanishes and many pairs are equally near, so s starts
      // at 0 and the steps below settle t. The threshold scales with a * e so that it doesn't
      // depend on the segments' lengths.
      s = denom > eps * a * e ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
      t = (b * s + f) / e;
      // Once t is moved to an end, the old s no longer fits, so it is solved again for that end.
      // For (0,0,0)-(4,0,0) and (2,1,0)-(2,3,0), t = -0.5 becomes 0, s is 0.5 and the squared
      // distance is 1.
      if (t < 0) {
        t = 0;
        s = std::clamp(-c / a, 0.0f, 1.0f);
      } else if (t > 1) {
        t = 1;
        s = std::clamp((b - c) / a, 0.0f, 1.0f);
      }
    }
  }
  Vec3 x1 = p1 + d1 * s, x2 = p2 + d2 * t;
  if (c1) *c1 = x1;
  if (c2) *c2 = x2;
  return (x1 - x2).sqrLength();
}

Vec3 closestOnObb(Vec3 p, const Obb& box) {
  return box.toWorld(clampToBox(box.toLocal(p), box.h));
}

namespace {
// The nearest points in the box's frame: *ps on the segment, *pq on the box.
float segObbLocal(Vec3 a, Vec3 b, const Obb& box, Vec3* ps, Vec3* pq);
}  // namespace

float segObbDist2(Vec3 a, Vec3 b, const Obb& box, Vec3* onSeg, Vec3* onBox) {
  Vec3 ps, pq;
  float d2 = segObbLocal(a, b, box, &ps, &pq);
  if (onSeg) *onSeg = box.toWorld(ps);
  if (onBox) *onBox = box.toWorld(pq);
  return d2;
}

namespace {
// Cuts the segment where it crosses a face plane, finds the minimum of each piece and keeps the
// smallest. With h = (1,1,1), the segment (-3,0,0)-(1,0,0) is cut at t = 0.5; the first piece has
// A = 16, B = -16, C = 4, giving t = 0.5 and distance 0.
float segObbLocal(Vec3 a, Vec3 b, const Obb& box, Vec3* psOut, Vec3* pqOut) {
  Vec3 p0 = box.toLocal(a);
  Vec3 d = box.toLocal(b) - p0;
  // Breakpoints where the moving point crosses a face plane.
  float ts[8];
  int n = 0;
  ts[n++] = 0;
  for (int i = 0; i < 3; ++i) {
    float di = comp(d, i);
    if (std::fabs(di) < 1e-12f) continue;
    for (float face : {-comp(box.h, i), comp(box.h, i)}) {
      float t = (face - comp(p0, i)) / di;
      // Both ends plus at most two crossings on each of three axes fill the eight slots exactly.
      if (t > 0 && t < 1) ts[n++] = t;
    }
  }
  ts[n++] = 1;
  for (int i = 1; i < n; ++i)  // at most eight values
    for (int j = i; j > 0 && ts[j - 1] > ts[j]; --j) std::swap(ts[j - 1], ts[j]);
  float bestT = 0, best = kInf;
  for (int k = 0; k + 1 < n; ++k) {
    float lo = ts[k], hi = ts[k + 1];
    // No face plane is crossed between two breakpoints, so the middle tells on which side of each
    // face the whole piece lies.
    float mid = 0.5f * (lo + hi);
    // On this interval each axis is either inside its slab or beyond one face:
    // the squared distance is the quadratic A t^2 + B t + C.
    float A = 0, B = 0, C = 0;
    for (int i = 0; i < 3; ++i) {
      float pi = comp(p0, i), di = comp(d, i), hi_ = comp(box.h, i);
      float x = pi + di * mid;
      float face;
      if (x > hi_)
        face = hi_;
      else if (x < -hi_)
        face = -hi_;
      else
        continue;
      float q = pi - face;
      A += di * di;
      B += 2 * di * q;
      C += q * q;
    }
    // A is 0 when the distance is constant over the piece, so its start will do. Otherwise the
    // parabola's lowest point is held within the piece, outside which the coefficients don't
    // apply.
    float t = A > 1e-20f ? std::clamp(-B / (2 * A), lo, hi) : lo;
    float v = std::max(0.0f, (A * t + B) * t + C);
    if (v < best) {
      best = v;
      bestT = t;
    }
  }
  Vec3 ps = p0 + d * bestT;
  // Recompute from the points: the quadratic loses precision near 0.
  Vec3 q = clampToBox(ps, box.h);
  *psOut = ps;
  *pqOut = q;
  return (ps - q).sqrLength();
}
}  // namespace

bool overlap(const Ssl& s, const Ssl& t) {
  float rr = s.r + t.r;
  return segSegDist2(s.a, s.b, t.a, t.b) < rr * rr;
}

bool overlap(const Ssl& s, const Obb& box) {
  if (s.r <= 0) {
    // A bare segment overlaps when it runs through the box's inside.
    Vec3 m = box.toLocal((s.a + s.b) * 0.5f);
    return std::fabs(m.x) < box.h.x && std::fabs(m.y) < box.h.y && std::fabs(m.z) < box.h.z;
  }
  return segObbDist2(s.a, s.b, box) < s.r * s.r;
}

namespace {
// Separating-axis test; *depth / *axis get the least penetration (axis pointing
// from b to a) when the boxes overlap.
bool satOverlap(const Obb& a, const Obb& b, float* depth, Vec3* axis) {
  float R[3][3], AbsR[3][3];
  constexpr float eps = 1e-6f;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      R[i][j] = dot(a.ax[i], b.ax[j]);
      // Two nearly parallel edges have a cross product near zero, and rounding could then pass for
      // a separation. The small addition widens the projected extents against that.
      AbsR[i][j] = std::fabs(R[i][j]) + eps;
    }
  Vec3 tw = b.c - a.c;
  float t[3] = {dot(tw, a.ax[0]), dot(tw, a.ax[1]), dot(tw, a.ax[2])};
  float ea[3] = {a.h.x, a.h.y, a.h.z}, eb[3] = {b.h.x, b.h.y, b.h.z};
  float bestDepth = kInf;
  Vec3 bestAxis{0, 1, 0};
  auto consider = [&](float dist, float ra, float rb, Vec3 ax, float axLen) {
    // dist: centre distance along the (unnormalised) axis; separated when |dist| >= ra + rb.
    float over = ra + rb - std::fabs(dist);
    if (over <= 0) return false;
    // The edge axes aren't unit length, so depths must be divided by axLen before they can be
    // compared. A near-zero axis has no usable direction and is passed over.
    if (axLen > 1e-6f) {
      float dn = over / axLen;
      if (dn < bestDepth) {
        bestDepth = dn;
        // A positive dist means b lies on the +ax side, so a gets away along -ax.
        bestAxis = (dist > 0 ? -ax : ax) / axLen;
      }
    }
    return true;
  };
  for (int i = 0; i < 3; ++i) {
    float rb = eb[0] * AbsR[i][0] + eb[1] * AbsR[i][1] + eb[2] * AbsR[i][2];
    if (!consider(t[i], ea[i], rb, a.ax[i], 1.0f)) return false;
  }
  for (int j = 0; j < 3; ++j) {
    float ra = ea[0] * AbsR[0][j] + ea[1] * AbsR[1][j] + ea[2] * AbsR[2][j];
    float tj = t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j];
    if (!consider(tj, ra, eb[j], b.ax[j], 1.0f)) return false;
  }
  // The face axes alone miss boxes that pass each other edge to edge, so the cross product of each
  // edge pair is tried too.
  for (int i = 0; i < 3; ++i) {
    int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      float ra = ea[i1] * AbsR[i2][j] + ea[i2] * AbsR[i1][j];
      float rb = eb[j1] * AbsR[i][j2] + eb[j2] * AbsR[i][j1];
      float tt = t[i2] * R[i1][j] - t[i1] * R[i2][j];
      Vec3 ax = cross(a.ax[i], b.ax[j]);
      if (!consider(tt, ra, rb, ax, ax.length())) return false;
    }
  }
  if (depth) *depth = bestDepth;
  if (axis) *axis = bestAxis;
  return true;
}

// Writes twelve edges, four along each axis, so out must have room for twelve pairs.
void boxEdges(const Obb& b, Vec3 (*out)[2]) {
  int k = 0;
  for (int axis = 0; axis < 3; ++axis) {
    int u = (axis + 1) % 3, v = (axis + 2) % 3;
    for (float su : {-1.0f, 1.0f})
      for (float sv : {-1.0f, 1.0f}) {
        Vec3 base = b.c + b.ax[u] * (comp(b.h, u) * su) + b.ax[v] * (comp(b.h, v) * sv);
        Vec3 e = b.ax[axis] * comp(b.h, axis);
        out[k][0] = base - e;
        out[k][1] = base + e;
        ++k;
      }
  }
}
}  // namespace

bool overlap(const Obb& a, const Obb& b) {
  return satOverlap(a, b, nullptr, nullptr);
}

float separation(const Ssl& s, const Ssl& t, Vec3* n) {
  Vec3 c1, c2;
  float d2 = segSegDist2(s.a, s.b, t.a, t.b, &c1, &c2);
  float d = std::sqrt(d2);
  if (n) {
    // When the centre lines meet, c1 - c2 has no direction. The line between the midpoints stands
    // in, and straight up if those coincide as well.
    Vec3 fallback = unitOr(((s.a + s.b) - (t.a + t.b)) * 0.5f, Vec3{0, 1, 0});
    *n = unitOr(c1 - c2, fallback);
  }
  return d - s.r - t.r;
}

float separation(const Ssl& s, const Obb& box, Vec3* n) {
  Vec3 ps, pb;
  float d2 = segObbLocal(s.a, s.b, box, &ps, &pb);
  // Beyond this distance the nearest points give a reliable direction. Closer than 1e-5 the
  // segment counts as touching or entering the box, and the way out is sought along the box axes.
  if (d2 > 1e-10f) {
    float d = std::sqrt(d2);
    if (n) *n = box.dirToWorld((ps - pb) / d);
    return d - s.r;
  }
  // The segment runs into the box: push out along the box axis that needs least.
  Vec3 la = box.toLocal(s.a), lb = box.toLocal(s.b);
  float best = kInf;
  Vec3 bestN{0, 1, 0};
  for (int i = 0; i < 3; ++i) {
    float lo = std::min(comp(la, i), comp(lb, i)), hi = std::max(comp(la, i), comp(lb, i));
    // The whole segment must clear the face, so its far end counts. With h.x = 1, local x from 0.4
    // to 0.8 and r = 0.1, leaving along +x takes 1 - 0.4 + 0.1 = 0.7 and along -x 0.8 + 1 + 0.1 =
    // 1.9.
    float up = comp(box.h, i) - lo + s.r;    // move along +axis
    float down = hi + comp(box.h, i) + s.r;  // move along -axis
    if (up < best) {
      best = up;
      bestN = box.ax[i];
    }
    if (down < best) {
      best = down;
      bestN = -box.ax[i];
    }
  }
  if (n) *n = bestN;
  return -best;
}

float separation(const Obb& a, const Obb& b, Vec3* n) {
  float depth;
  Vec3 axis;
  if (satOverlap(a, b, &depth, &axis)) {
    if (n) *n = axis;
    return -depth;
  }
  // Apart: the nearest points lie on an edge of one box or the other.
  Vec3 ea[12][2], eb[12][2];
  // Nearest features of two separate boxes are a corner and a face or two edges, and each case
  // involves an edge, so testing the edges of both boxes against the other solid box finds the
  // distance.
  boxEdges(a, ea);
  boxEdges(b, eb);
  float best = kInf;
  Vec3 bestN{0, 1, 0};
  for (int k = 0; k < 12; ++k) {
    Vec3 ps, pb;
    float d2 = segObbDist2(ea[k][0], ea[k][1], b, &ps, &pb);
    if (d2 < best) {
      best = d2;
      bestN = unitOr(ps - pb, bestN);
    }
    // Here the edge belongs to b, so the difference is taken the other way round below to keep the
    // normal pointing from b to a.
    d2 = segObbDist2(eb[k][0], eb[k][1], a, &ps, &pb);
    if (d2 < best) {
      best = d2;
      bestN = unitOr(pb - ps, bestN);
    }
  }
  if (n) *n = bestN;
  return std::sqrt(best);
}

// Swapping the shapes leaves the distance as it is but reverses the direction, as n must move the
// first shape.
float separation(const Obb& a, const Ssl& s, Vec3* n) {
  float d = separation(s, a, n);
  if (n) *n = -*n;
  return d;
}

bool rayObb(Vec3 o, Vec3 d, float tmax, const Obb& box, float* t, Vec3* n) {
  // The direction is turned but not normalised, so t means the same in the box's frame as in the
  // world.
  Vec3 lo = box.toLocal(o), ld = box.dirToLocal(d);
  if (std::fabs(lo.x) < box.h.x && std::fabs(lo.y) < box.h.y && std::fabs(lo.z) < box.h.z) return false;
  float t0, t1, sign;
  int axis;
  if (!slab(lo, ld, box.h, &t0, &t1, &axis, &sign)) return false;
  // A negative entry means the box is behind the origin, and axis stays -1 for a direction of zero
  // length.
  if (t0 < 0 || t0 > tmax || axis < 0) return false;
  *t = t0;
  *n = box.ax[axis] * sign;
  return true;
}

bool raySsl(Vec3 o, Vec3 d, float tmax, const Ssl& s, float* t, Vec3* n) {
  if (s.r <= 0) return false;
  if ((o - closestOnSegment(o, s.a, s.b)).sqrLength() < s.r * s.r) return false;
  float hit = rayCapsuleOutside(o, d, s.a, s.b, s.r);
  // A miss is kInf, which fails this for any finite tmax.
  if (!(hit <= tmax)) return false;
  *t = hit;
  // The normal points from the nearest point of the centre segment to the hit. If these coincide,
  // it faces back along the ray.
  Vec3 p = o + d * hit;
  *n = unitOr(p - closestOnSegment(p, s.a, s.b), -d.normalized());
  return true;
}

bool rayRoundedBoxLocal(Vec3 o, Vec3 d, float tmax, Vec3 e, float r, float* t, Vec3* n) {
  if ((o - clampToBox(o, e)).sqrLength() < r * r) return false;  // starts inside
  // The box grown by r on all axes encloses the rounded one, so a ray that misses it needs no
  // further work.
  Vec3 big = e + Vec3{r, r, r};
  float t0, t1, sign;
  int axis;
  if (!slab(o, d, big, &t0, &t1, &axis, &sign)) return false;
  if (t0 > tmax || t1 < 0) return false;
  float hit = kInf;
  if (t0 >= 0) {
    Vec3 p = o + d * t0;
    // Counts the axes on which the entry point lies beyond the unrounded box. The entry face
    // accounts for one; a second means an edge region, where the grown box sticks out past the
    // rounding. With e = (1,1,1) and r = 0.5, a ray from (-5,1.2,0) along +x enters at
    // (-1.5,1.2,0), which counts 2.
    int outside = 0;
    for (int i = 0; i < 3; ++i)
      if (std::fabs(comp(p, i)) > comp(e, i)) ++outside;
    if (outside <= 1) hit = t0;  // a face: the expanded box is exact there
  }
  // Also reached when the origin is inside the grown box but outside the rounding, as t0 is then
  // negative.
  if (hit == kInf) {
    // Near an edge or corner: the rounded box is the union of the box grown along
    // one axis at a time and of the twelve edge capsules.
    for (int i = 0; i < 3; ++i) {
      // Only one axis grows at a time, which gives the flat faces without filling in the rounded
      // edges.
      Vec3 g = e;
      setComp(g, i, comp(e, i) + r);
      float a0, a1, sg;
      int ax;
      if (slab(o, d, g, &a0, &a1, &ax, &sg) && a0 >= 0) hit = std::min(hit, a0);
    }
    for (int axis2 = 0; axis2 < 3; ++axis2) {
      int u = (axis2 + 1) % 3, v = (axis2 + 2) % 3;
      for (float su : {-1.0f, 1.0f})
        for (float sv : {-1.0f, 1.0f}) {
          Vec3 base{};
          setComp(base, u, comp(e, u) * su);
          setComp(base, v, comp(e, v) * sv);
          Vec3 a = base, b = base;
          setComp(a, axis2, -comp(e, axis2));
          setComp(b, axis2, comp(e, axis2));
          // The origin is outside every part of the union, so the smallest entry is the true one.
          // In the example above, the edge capsule at x = -1, y = 1 is met at x = -1.458, so hit
          // is about 3.542 instead of 3.5.
          hit = std::min(hit, rayCapsuleOutside(o, d, a, b, r));
        }
    }
  }
  if (!(hit <= tmax)) return false;
  *t = hit;
  // The nearest point of the unrounded box gives the normal for faces, edges and corners alike.
  Vec3 p = o + d * hit;
  *n = unitOr(p - clampToBox(p, e), -d.normalized());
  return true;
}

}  // namespace eng::geom
