/*
 * Builds the vertex and index lists of the primitive shapes in code. Flat-sided shapes are
 * assembled from quads and single triangles with one normal per face, most round ones turn a
 * profile of (radius, height) points about the y axis, and the torus lays out its own grid.
 * Triangles pass through Builder::tri, which settles their winding. shapeMesh keeps the finished
 * meshes in two static tables, one per detail level, which live until the program ends.
 */
#include "app/client/mesh.h"

#include <array>
#include <cmath>

namespace client {

namespace {

using eng::Vec3;

struct Builder {
  MeshData d;
  // Returns the new vertex's index. Indices are 16 bits wide, so one mesh can hold at most 65536
  // vertices; the full capsule(5, 16) has 12 * 17 = 204.
  uint16_t add(Vec3 p, Vec3 n, float u, float v) {
    d.vertices.push_back({p.x, p.y, p.z, n.x, n.y, n.z, u, v});
    return static_cast<uint16_t>(d.vertices.size() - 1);
  }
  // Adds a triangle, flipped if needed so that it faces along the outward hint.
  void tri(uint16_t a, uint16_t b, uint16_t c, Vec3 outward) {
    const auto& A = d.vertices[a];
    const auto& B = d.vertices[b];
    const auto& C = d.vertices[c];
    Vec3 ab{B.px - A.px, B.py - A.py, B.pz - A.pz};
    Vec3 ac{C.px - A.px, C.py - A.py, C.pz - A.pz};
    // The cross product points to the side that the triangle faces. A negative dot product means
    // it faces away from the hint, and swapping two corners turns it round. A product of exactly 0
    // leaves the order as given, so the hint must not lie in the triangle's plane.
    if (eng::dot(eng::cross(ab, ac), outward) < 0) std::swap(b, c);
    d.indices.insert(d.indices.end(), {a, b, c});
  }
  void tri(uint16_t a, uint16_t b, uint16_t c) {
    const auto& A = d.vertices[a];
    const auto& B = d.vertices[b];
    const auto& C = d.vertices[c];
    Vec3 n{A.nx + B.nx + C.nx, A.ny + B.ny + C.ny, A.nz + B.nz + C.nz};
    tri(a, b, c, n);
  }
  // A quad of four corners in order around its edge, facing n.
  void quad(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, Vec3 n) {
    // The corners are new vertices, not shared with a neighbouring quad, so the normal stays
    // constant over the face and edges shade hard. cube() thus ends up with 24 vertices and 36
    // indices.
    uint16_t a = add(p0, n, 0, 0), b = add(p1, n, 1, 0), c = add(p2, n, 1, 1), e = add(p3, n, 0, 1);
    tri(a, b, c, n);
    tri(a, c, e, n);
  }
};

MeshData cube() {
  Builder b;
  const float h = 0.5f;
  // +x, -x, +y, -y, +z, -z faces, corners counted around the face.
  b.quad({h, -h, -h}, {h, -h, h}, {h, h, h}, {h, h, -h}, {1, 0, 0});
  b.quad({-h, -h, h}, {-h, -h, -h}, {-h, h, -h}, {-h, h, h}, {-1, 0, 0});
  b.quad({-h, h, -h}, {h, h, -h}, {h, h, h}, {-h, h, h}, {0, 1, 0});
  b.quad({-h, -h, h}, {h, -h, h}, {h, -h, -h}, {-h, -h, -h}, {0, -1, 0});
  b.quad({h, -h, h}, {-h, -h, h}, {-h, h, h}, {h, h, h}, {0, 0, 1});
  b.quad({-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h}, {0, 0, -1});
  return std::move(b.d);
}

MeshData plane() {
  Builder b;
  const float h = 0.5f;
  b.quad({-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}, {0, 1, 0});
  b.quad({-h, 0, h}, {h, 0, h}, {h, 0, -h}, {-h, 0, -h}, {0, -1, 0});
  return std::move(b.d);
}

MeshData quadShape() {
  Builder b;
  const float h = 0.5f;
  b.quad({-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}, {0, 0, -1});
  b.quad({h, -h, 0}, {-h, -h, 0}, {-h, h, 0}, {h, h, 0}, {0, 0, 1});
  return std::move(b.d);
}

// A surface of revolution about y: profile points (radius, y) from bottom to
// top with their 2D normals (nr, ny); the ends are closed by the profile.
MeshData lathe(const std::vector<std::array<float, 4>>& profile, int segments) {
  Builder b;
  int rings = static_cast<int>(profile.size());
  for (int r = 0; r < rings; ++r) {
    // A ring has segments + 1 vertices: the last repeats the position of the first with u = 1
    // instead of 0. Without it the texture would run backwards across the closing strip.
    for (int s = 0; s <= segments; ++s) {
      float a = 2 * eng::kPi * s / segments;
      float cs = std::cos(a), sn = std::sin(a);
      auto [rad, y, nr, ny] = profile[r];
      b.add({rad * cs, y, rad * sn}, Vec3{nr * cs, ny, nr * sn}.normalized(),
            static_cast<float>(s) / segments, static_cast<float>(r) / (rings - 1));
    }
  }
  // Corners of one grid cell: a and c lie on ring r, d and e next to them on ring r + 1. With 16
  // segments the stride is 17, so the cell r = 1, s = 2 uses the vertices 19, 20, 36 and 37.
  int stride = segments + 1;
  for (int r = 0; r + 1 < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      uint16_t a = r * stride + s, c = a + 1, d = (r + 1) * stride + s, e = d + 1;
      // Skip triangles that collapse at a pole.
      if (profile[r][0] > 1e-6f) b.tri(a, c, e);
      if (profile[r + 1][0] > 1e-6f) b.tri(a, e, d);
    }
  }
  return std::move(b.d);
}

MeshData sphere(int rings, int segments) {
  std::vector<std::array<float, 4>> p;
  for (int i = 0; i <= rings; ++i) {
    float t = -eng::kPi / 2 + eng::kPi * i / rings;
    p.push_back({0.5f * std::cos(t), 0.5f * std::sin(t), std::cos(t), std::sin(t)});
  }
  return lathe(p, segments);
}

MeshData capsule(int cap, int segments) {
  // Two half profiles, each with its own equator. The lower one ends at y = -0.25 and the upper
  // one starts at y = 0.25, both with radius 0.5, so the strip that lathe puts between them is the
  // straight side. cap must be at least 1.
  std::vector<std::array<float, 4>> p;
  for (int i = 0; i <= cap; ++i) {
    float t = -eng::kPi / 2 + eng::kPi / 2 * i / cap;
    p.push_back({0.5f * std::cos(t), -0.25f + 0.25f * std::sin(t), std::cos(t), std::sin(t)});
  }
  for (int i = 0; i <= cap; ++i) {
    float t = eng::kPi / 2 * i / cap;
    p.push_back({0.5f * std::cos(t), 0.25f + 0.25f * std::sin(t), std::cos(t), std::sin(t)});
  }
  return lathe(p, segments);
}

// Appends a flat disc at height y facing up (ny = 1) or down (ny = -1).
void disc(Builder& b, float y, float radius, float ny, int segments) {
  Vec3 n{0, ny, 0};
  uint16_t centre = b.add({0, y, 0}, n, 0.5f, 0.5f);
  uint16_t first = 0;
  for (int s = 0; s <= segments; ++s) {
    float a = 2 * eng::kPi * s / segments;
    uint16_t v = b.add({radius * std::cos(a), y, radius * std::sin(a)}, n, 0.5f + 0.5f * std::cos(a),
                       0.5f + 0.5f * std::sin(a));
    if (s > 0)
      b.tri(centre, static_cast<uint16_t>(v - 1), v, n);
    else
      first = v;
  }
  (void)first;
}

MeshData appendTo(MeshData base, const MeshData& more) {
  // Appended indices count from the start of their own mesh and must be shifted past the vertices
  // already in base, so the offset is read before the insert. For cylinder(16) the side has 34
  // vertices, and cap index 0 becomes 34.
  auto offset = static_cast<uint16_t>(base.vertices.size());
  base.vertices.insert(base.vertices.end(), more.vertices.begin(), more.vertices.end());
  for (uint16_t i : more.indices) base.indices.push_back(static_cast<uint16_t>(i + offset));
  return base;
}

MeshData cylinder(int segments) {
  MeshData side = lathe({{0.5f, -0.5f, 1, 0}, {0.5f, 0.5f, 1, 0}}, segments);
  Builder caps;
  disc(caps, 0.5f, 0.5f, 1, segments);
  disc(caps, -0.5f, 0.5f, -1, segments);
  return appendTo(std::move(side), caps.d);
}

MeshData cone(int segments) {
  // Slope normal of a cone with radius 0.5 and height 1: (1, 0.5) normalised.
  MeshData side = lathe({{0.5f, -0.5f, 1, 0.5f}, {0.0f, 0.5f, 1, 0.5f}}, segments);
  Builder caps;
  disc(caps, -0.5f, 0.5f, -1, segments);
  return appendTo(std::move(side), caps.d);
}

MeshData torus(int major, int minor) {
  Builder b;
  const float R = 0.35f, r = 0.15f;
  for (int i = 0; i <= major; ++i) {
    float a = 2 * eng::kPi * i / major;
    for (int j = 0; j <= minor; ++j) {
      float t = 2 * eng::kPi * j / minor;
      Vec3 n{std::cos(t) * std::cos(a), std::sin(t), std::cos(t) * std::sin(a)};
      Vec3 p{(R + r * std::cos(t)) * std::cos(a), r * std::sin(t), (R + r * std::cos(t)) * std::sin(a)};
      b.add(p, n, static_cast<float>(i) / major, static_cast<float>(j) / minor);
    }
  }
  int stride = minor + 1;
  for (int i = 0; i < major; ++i)
    for (int j = 0; j < minor; ++j) {
      uint16_t a = i * stride + j, c = a + 1, d = (i + 1) * stride + j, e = d + 1;
      b.tri(a, c, e);
      b.tri(a, e, d);
    }
  return std::move(b.d);
}

// A cut gem: a crown above an eight-sided girdle and a pointed pavilion below,
// flat-shaded facet by facet.
MeshData diamond() {
  Builder b;
  const int sides = 8;
  const float girdleY = 0.15f, top = 0.5f, bottom = -0.5f, radius = 0.5f, table = 0.25f;
  auto ring = [&](float rad, float y, int s) {
    float a = 2 * eng::kPi * s / sides;
    return Vec3{rad * std::cos(a), y, rad * std::sin(a)};
  };
  for (int s = 0; s < sides; ++s) {
    Vec3 g0 = ring(radius, girdleY, s), g1 = ring(radius, girdleY, s + 1);
    Vec3 t0 = ring(table, top, s), t1 = ring(table, top, s + 1);
    Vec3 mid = (g0 + g1) * 0.5f;
    // Crown facet (a quad between girdle and table).
    Vec3 crownN = eng::cross(g1 - g0, t0 - g0).normalized();
    // The sign of the cross product depends on the corner order. mid points from the centre out to
    // the girdle edge, so a negative dot product shows a normal that faces inwards.
    if (eng::dot(crownN, mid) < 0) crownN = -crownN;
    b.quad(g0, g1, t1, t0, crownN);
    // Pavilion facet down to the point.
    Vec3 bottomP{0, bottom, 0};
    Vec3 pn = eng::cross(g1 - g0, bottomP - g0).normalized();
    if (eng::dot(pn, mid) < 0) pn = -pn;
    uint16_t a = b.add(g0, pn, 0, 0), c = b.add(g1, pn, 1, 0), e = b.add(bottomP, pn, 0.5f, 1);
    b.tri(a, c, e, pn);
  }
  // The table on top.
  Vec3 up{0, 1, 0};
  uint16_t centre = b.add({0, top, 0}, up, 0.5f, 0.5f);
  for (int s = 0; s < sides; ++s) {
    Vec3 t0 = ring(table, top, s), t1 = ring(table, top, s + 1);
    uint16_t a = b.add(t0, up, 0, 0), c = b.add(t1, up, 1, 0);
    b.tri(centre, a, c, up);
  }
  return std::move(b.d);
}

}  // namespace

const MeshData& shapeMesh(eng::MeshShape shape, int detail) {
  // The order in both tables has to follow the values of eng::MeshShape, because shapeIndex casts
  // the enum straight to a position. The tables are built on the first call.
  static const std::array<MeshData, kShapeCount> full = {cube(),         sphere(10, 16), cylinder(16),
                                                         capsule(5, 16), plane(),        quadShape(),
                                                         cone(16),       torus(18, 8),   diamond()};
  static const std::array<MeshData, kShapeCount> low = {cube(),        sphere(5, 8), cylinder(8),
                                                        capsule(2, 8), plane(),      quadShape(),
                                                        cone(8),       torus(10, 5), diamond()};
  int i = shapeIndex(shape);
  if (i < 0 || i >= kShapeCount) i = 0;
  return detail > 0 ? low[i] : full[i];
}

}  // namespace client
