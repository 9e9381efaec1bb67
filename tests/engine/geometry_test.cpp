// The exact shape tests, checked against brute force on random shapes.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/geometry.h"

namespace {

using eng::Quat;
using eng::Vec3;
using namespace eng::geom;

// Each test makes its own Rand from the one fixed seed, so a failing index i leads back to the
// same shapes when the same build runs again. Draws are consumed in order: one more draw inside a
// loop changes every shape after it.
struct Rand {
  eng::Random r{1234};
  float f(float a, float b) { return r.F(a, b); }
  Vec3 v(float s) { return {f(-s, s), f(-s, s), f(-s, s)}; }
  // The three axes are the unit axes turned by one rotation, so they stay perpendicular and of
  // length one. Half extents start at 0.1, which keeps flat boxes out.
  Obb box() {
    Quat q = Quat::euler(f(0, 360), f(0, 360), f(0, 360));
    Obb b;
    b.c = v(1.5f);
    b.ax[0] = q * Vec3{1, 0, 0};
    b.ax[1] = q * Vec3{0, 1, 0};
    b.ax[2] = q * Vec3{0, 0, 1};
    b.h = {f(0.1f, 1), f(0.1f, 1), f(0.1f, 1)};
    return b;
  }
};

float pointBoxDist(Vec3 p, const Obb& b) {
  return distance(p, closestOnObb(p, b));
}

// Sampled points lie on the segment, so their minimum can't be below the true one, which gives the
// first check. The second allows one sample spacing plus rounding: a segment of length 4 may
// differ by 0.002 + 0.0001.
TEST(Geometry, SegmentToBoxDistanceIsTheTrueMinimum) {
  Rand rnd;
  for (int i = 0; i < 400; ++i) {
    Obb b = rnd.box();
    Vec3 a = rnd.v(3), c = rnd.v(3);
    float exact = std::sqrt(segObbDist2(a, c, b));
    float sampled = 1e30f;
    for (int k = 0; k <= 2000; ++k) sampled = std::min(sampled, pointBoxDist(a + (c - a) * (k / 2000.0f), b));
    EXPECT_LE(exact, sampled + 1e-4f) << i;
    EXPECT_NEAR(exact, sampled, distance(a, c) / 2000.0f + 1e-4f) << i;
  }
}

TEST(Geometry, SegmentDistancesMatchSampling) {
  Rand rnd;
  for (int i = 0; i < 300; ++i) {
    Vec3 p1 = rnd.v(2), q1 = rnd.v(2), p2 = rnd.v(2), q2 = rnd.v(2);
    // With no length left, the tolerance below shrinks to the bare 1e-4.
    if (i % 10 == 0) q1 = p1;  // a point against a segment
    float exact = std::sqrt(segSegDist2(p1, q1, p2, q2));
    float sampled = 1e30f;
    for (int k = 0; k <= 400; ++k) {
      // Only the first segment is sampled; the nearest point on the second is computed for each
      // sample, so one loop is enough.
      Vec3 x = p1 + (q1 - p1) * (k / 400.0f);
      sampled = std::min(sampled, distance(x, closestOnSegment(x, p2, q2)));
    }
    EXPECT_LE(exact, sampled + 1e-4f);
    EXPECT_NEAR(exact, sampled, distance(p1, q1) / 400.0f + 1e-4f);
  }
}

TEST(Geometry, BoxOverlapAgreesWithTheSeparationDistance) {
  Rand rnd;
  int overlapping = 0;
  for (int i = 0; i < 2000; ++i) {
    Obb a = rnd.box(), b = rnd.box();
    bool o = overlap(a, b);
    Vec3 n;
    float d = separation(a, b, &n);
    if (o) {
      ++overlapping;
      EXPECT_LE(d, 0.0f);
      // Pushed out by the reported depth along n, they no longer overlap.
      Obb moved = a;
      // A negative d is the depth, so a d of -0.2 moves the box 0.201 along n; the extra 0.001
      // keeps rounding from leaving the two in touch.
      moved.c += n * (-d + 1e-3f);
      EXPECT_FALSE(overlap(moved, b)) << i;
    } else {
      EXPECT_GE(d, 0.0f);
      // The distance is exact: a vertex or edge point of one is that far from the other.
      float sampled = 1e30f;
      // The three low bits of e pick the signs: e = 5 is +x, -y, +z. Only corners of a are tried,
      // so they bound d from above and don't pin it down when an edge or a corner of b is nearest.
      for (int e = 0; e < 8; ++e) {
        Vec3 corner = a.c + a.ax[0] * (e & 1 ? a.h.x : -a.h.x) + a.ax[1] * (e & 2 ? a.h.y : -a.h.y) +
                      a.ax[2] * (e & 4 ? a.h.z : -a.h.z);
        sampled = std::min(sampled, pointBoxDist(corner, b));
      }
      EXPECT_LE(d, sampled + 1e-4f) << i;
    }
  }
  // Makes sure the overlapping branch was really exercised and didn't pass for want of cases.
  EXPECT_GT(overlapping, 100);
}

TEST(Geometry, CapsuleOverlapMatchesItsDistance) {
  Rand rnd;
  for (int i = 0; i < 1000; ++i) {
    Obb b = rnd.box();
    Ssl s{rnd.v(2.5f), rnd.v(2.5f), rnd.f(0.05f, 0.6f)};
    Vec3 n;
    float d = separation(s, b, &n);
    // Overlap is strict: a distance of exactly zero counts as apart.
    EXPECT_EQ(overlap(s, b), d < 0) << i;
    if (d < 0) {
      Ssl moved{s.a + n * (-d + 1e-3f), s.b + n * (-d + 1e-3f), s.r};
      EXPECT_FALSE(overlap(moved, b)) << i;
    }
  }
}

TEST(Geometry, RaysFindTheFirstPointOfTheShape) {
  Rand rnd;
  for (int i = 0; i < 600; ++i) {
    Obb b = rnd.box();
    Ssl s{rnd.v(1), rnd.v(1), rnd.f(0.1f, 0.5f)};
    Vec3 o = rnd.v(4) * 1.5f;
    // Leans back towards the origin with some scatter, so the rays give both hits and misses.
    Vec3 d = (rnd.v(1) - o * 0.25f).normalized();
    // March along the ray and find the first sample inside each shape.
    float inBox = -1, inSsl = -1;
    Vec3 lo = b.toLocal(o);
    bool startsInBox = std::fabs(lo.x) < b.h.x && std::fabs(lo.y) < b.h.y && std::fabs(lo.z) < b.h.z;
    bool startsInSsl = distance(o, closestOnSegment(o, s.a, s.b)) < s.r;
    // 12,000 steps of 0.001 reach 12, the same length the ray calls below are given; both must
    // change together.
    for (int k = 0; k <= 12000 && (inBox < 0 || inSsl < 0); ++k) {
      float t = k * 0.001f;
      Vec3 p = o + d * t;
      Vec3 l = b.toLocal(p);
      if (inBox < 0 && std::fabs(l.x) < b.h.x && std::fabs(l.y) < b.h.y && std::fabs(l.z) < b.h.z) inBox = t;
      if (inSsl < 0 && distance(p, closestOnSegment(p, s.a, s.b)) < s.r) inSsl = t;
    }
    float t;
    Vec3 n;
    bool hb = rayObb(o, d, 12, b, &t, &n);
    if (startsInBox) {
      // A ray that begins inside a shape is expected to report no hit, not a hit at zero.
      EXPECT_FALSE(hb);
    } else {
      ASSERT_EQ(hb, inBox >= 0) << i;
      if (hb) {
        EXPECT_NEAR(t, inBox, 2e-3f) << i;
      }
    }
    bool hs = raySsl(o, d, 12, s, &t, &n);
    if (startsInSsl) {
      EXPECT_FALSE(hs);
    } else {
      ASSERT_EQ(hs, inSsl >= 0) << i;
      if (hs) {
        EXPECT_NEAR(t, inSsl, 2e-3f) << i;
      }
    }
  }
}

TEST(Geometry, RoundedBoxRayMatchesMarching) {
  Rand rnd;
  for (int i = 0; i < 600; ++i) {
    Vec3 e{rnd.f(0.1f, 1), rnd.f(0.1f, 1), rnd.f(0.1f, 1)};
    float r = rnd.f(0.05f, 0.5f);
    Vec3 o = rnd.v(3);
    // Here t is a fraction of d, not a distance: with d of length 6, t = 0.5 lies 3 units along.
    Vec3 d = (rnd.v(0.5f) - o).normalized() * rnd.f(0.5f, 6.0f);  // not unit: t in [0, 1]
    auto dist = [&](Vec3 p) {
      // The box is centred on the origin and lined up with the axes, so clamping each coordinate
      // gives its nearest point; the rounded shape is everything within r of that.
      Vec3 q{std::clamp(p.x, -e.x, e.x), std::clamp(p.y, -e.y, e.y), std::clamp(p.z, -e.z, e.z)};
      return distance(p, q);
    };
    if (dist(o) < r) continue;
    float first = -1;
    for (int k = 0; k <= 20000; ++k) {
      if (dist(o + d * (k / 20000.0f)) < r) {
        first = k / 20000.0f;
        break;
      }
    }
    float t;
    Vec3 n;
    bool h = rayRoundedBoxLocal(o, d, 1.0f, e, r, &t, &n);
    ASSERT_EQ(h, first >= 0) << i;
    if (h) {
      EXPECT_NEAR(t, first, 1e-4f + 1.0f / 20000) << i;
      EXPECT_NEAR(n.length(), 1.0f, 1e-4f);
    }
  }
}

}  // namespace
