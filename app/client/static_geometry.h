// The merged geometry of one static holder, made when its batch is (re)built.
//
// Every batched renderer's shape is moved into world space and merged into one
// vertex and index list. Two things keep the vertex work small on the largest
// maze: faces that two cubes share (neighbouring wall blocks) are left out, and
// so are the bottom faces of cubes (the camera is always above the maze); and
// the geometry is cut into chunks of kChunkCells x kChunkCells cells, each with
// its own bounds, so that only the chunks in view are drawn. Chunks lie in the
// index list row by row, so neighbouring chunks in view draw in one call.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "app/client/scene_walk.h"

namespace client {

constexpr float kChunkCells = 16;

struct StaticVertex {
  float px, py, pz, nx, ny, nz, u, v;
  uint8_t r, g, b, a;
  float layer;
};

struct StaticChunk {
  uint32_t firstIndex = 0, indexCount = 0;
  eng::Vec3 min{}, max{};
};

struct StaticGeometry {
  std::vector<StaticVertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<StaticChunk> chunks;  // in index order
  bool opaque = true;
  size_t facesDropped = 0;
};

// The normal transform of a matrix's 3 x 3 part (the inverse transpose up to scale).
void normalMatrix(const Mat4& m, float n[9]);
// A colour channel 0..1 as a byte.
uint8_t unit8(float v);

// layerOf gives the surface texture layer of a renderer.
StaticGeometry buildStaticGeometry(const BatchHolder& holder,
                                   const std::function<float(const eng::MeshRenderer&)>& layerOf);

}  // namespace client
