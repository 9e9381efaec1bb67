/*
 * Works on rotations as quaternions: reads Euler angles back, measures and blends between two
 * rotations, and builds one from a direction. Quaternion inputs are normalised before use, so
 * their length does not matter. rotateTowards measures the gap with angle and hands slerp the
 * matching fraction.
 */
#include "platform/engine/math.h"

namespace eng {

namespace {
float wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  // Adding 360 to a tiny negative such as -1e-9 rounds to exactly 360; this step turns that into
  // 0.
  if (r >= 360.0f) r -= 360.0f;
  return r;
}
}  // namespace

Vec3 Quat::eulerAngles() const {
  // Rotation matrix of q = Ry * Rx * Rz; read back pitch from m12 = -sin(x).
  Quat q = normalized();
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  float m00 = 1 - 2 * (yy + zz), m01 = 2 * (xy - wz), m02 = 2 * (xz + wy);
  float m10 = 2 * (xy + wz), m11 = 1 - 2 * (xx + zz), m12 = 2 * (yz - wx);
  float m20 = 2 * (xz - wy), m22 = 1 - 2 * (xx + yy);
  (void)m01;
  // Rounding can push the sine just past 1, where asin gives NaN.
  float sx = std::clamp(-m12, -1.0f, 1.0f);
  float ex, ey, ez;
  if (std::fabs(sx) < 0.99999f) {
    ex = std::asin(sx);
    ey = std::atan2(m02, m22);
    ez = std::atan2(m10, m11);
  } else {
    // Looking straight up or down: yaw and roll share an axis; put it all in yaw.
    ex = sx > 0 ? kPi / 2 : -kPi / 2;
    ey = std::atan2(-m20, m00);
    ez = 0;
  }
  return {wrap360(ex * kRad2Deg), wrap360(ey * kRad2Deg), wrap360(ez * kRad2Deg)};
}

float angle(const Quat& a, const Quat& b) {
  float d = std::min(std::fabs(dot(a.normalized(), b.normalized())), 1.0f);
  // Gaps under about 0.16 degrees count as 0, as acos is imprecise this close to 1.
  return d > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(d) * kRad2Deg;
}

Quat slerp(const Quat& a, const Quat& b, float t) {
  t = clamp01(t);
  Quat qa = a.normalized(), qb = b.normalized();
  float d = dot(qa, qb);
  // q and -q are the same rotation; flipping one makes the blend take the shorter arc.
  if (d < 0) {
    qb = {-qb.x, -qb.y, -qb.z, -qb.w};
    d = -d;
  }
  // sin(th) nears zero here, so close rotations are blended linearly instead of divided by it.
  if (d > 0.9995f) {
    Quat r{qa.x + (qb.x - qa.x) * t, qa.y + (qb.y - qa.y) * t, qa.z + (qb.z - qa.z) * t,
           qa.w + (qb.w - qa.w) * t};
    return r.normalized();
  }
  float th = std::acos(d);
  float s = std::sin(th);
  float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
  return Quat{qa.x * wa + qb.x * wb, qa.y * wa + qb.y * wb, qa.z * wa + qb.z * wb, qa.w * wa + qb.w * wb}
      .normalized();
}

Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  float a = angle(from, to);
  // Also keeps a zero gap out of the division below. With 90 degrees to go and a limit of 30,
  // slerp gets t = 1/3.
  if (a <= 0.0f || a <= maxDegrees) return to.normalized();
  return slerp(from, to, maxDegrees / a);
}

Quat lookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = forward.normalized();
  if (f.sqrLength() < 1e-12f) return Quat{};
  Vec3 r = cross(up, f);
  if (r.sqrLength() < 1e-12f) {
    // Forward parallel to up: pick any right axis.
    r = cross(Vec3{1, 0, 0}, f);
    if (r.sqrLength() < 1e-12f) r = cross(Vec3{0, 0, 1}, f);
  }
  r = r.normalized();
  Vec3 u = cross(f, r);
  // Columns r, u, f form the rotation matrix.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float tr = m00 + m11 + m22;
  Quat q;
  // The branches keep s away from zero. Forward (0, 0, -1) gives the diagonal -1, 1, -1, so the
  // m11 branch runs with s = 4 and yields (0, 1, 0, 0).
  if (tr > 0) {
    float s = std::sqrt(tr + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}

}  // namespace eng
