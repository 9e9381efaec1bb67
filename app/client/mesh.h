// The primitive shapes that eng::MeshRenderer names, as vertex data.
//
// Every shape fits the unit box (-0.5 .. 0.5 on each axis), so a renderer's
// size is the shape's extent. Triangles wind so that cross(b - a, c - a)
// points out of the shape in engine space. Flat shapes (plane, quad) are
// two-sided: they carry a back face of their own.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/render.h"

namespace client {

struct MeshVertex {
  float px, py, pz;
  float nx, ny, nz;
  float u, v;
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint16_t> indices;
};

constexpr int kShapeCount = 9;
inline int shapeIndex(eng::MeshShape s) {
  return static_cast<int>(s);
}

// The shape's mesh, built once and kept. Detail 1 is a coarser mesh of the
// round shapes for things that are small on screen.
constexpr int kDetailLevels = 2;
const MeshData& shapeMesh(eng::MeshShape shape, int detail = 0);

}  // namespace client
