// Merged static geometry: hidden faces left out, chunks with their bounds.
#include <gtest/gtest.h>

#include "app/client/mesh.h"
#include "app/client/static_geometry.h"

namespace {

class StaticGeometryTest : public ::testing::Test {
 protected:
  eng::World world{eng::WorldConfig{"static", 0.02f, 1.0f / 3, 3, false}};
  eng::World::Scope scope{world};
  eng::GameObject* holder = world.createObject("Map0");

  // The static flag, the renderer and the place under `holder` are all set before build() runs,
  // because batching works on what the holder contains at that moment.
  void block(eng::Vec3 at, eng::MeshShape shape = eng::MeshShape::Cube) {
    auto* b = world.createObject("Block", &holder->transform());
    b->transform().setPosition(at);
    b->setStatic(true);
    b->addComponent<eng::MeshRenderer>()->shape = shape;
  }
  // Batching has to come before the walk, which then reports the merged holder as a single batch.
  // The size check does not stop the function, so at(0) is what throws if there is no batch. The
  // callback gives every renderer the same value, 0.
  client::StaticGeometry build() {
    eng::staticBatch(*holder);
    client::SceneWalker walker;
    client::SceneFrame f;
    walker.walk(world, f);
    EXPECT_EQ(f.batches.size(), 1u);
    return client::buildStaticGeometry(f.batches.at(0), [](const eng::MeshRenderer&) { return 0.0f; });
  }
};

TEST_F(StaticGeometryTest, FacesBetweenNeighbouringBlocksAndBottomsAreLeftOut) {
  block({0, 0, 0});
  block({1, 0, 0});
  client::StaticGeometry g = build();
  // Two cubes: 12 faces, less the two they share and the two bottoms.
  EXPECT_EQ(g.indices.size(), 8u * 6);
  // Each of the 8 faces that remain has 4 vertices of its own and 6 indices for two triangles,
  // giving 32 vertices and 48 indices.
  EXPECT_EQ(g.vertices.size(), 8u * 4);
  EXPECT_EQ(g.facesDropped, 4u);
  for (const auto& v : g.vertices) EXPECT_GT(v.ny, -0.5f) << "no face looks down";
}

TEST_F(StaticGeometryTest, BlocksThatDoNotTouchKeepTheirSides) {
  block({0, 0, 0});
  // One empty cell lies between the cubes, so each loses its bottom only: 2 * 5 = 10 faces. The
  // sphere shares the first cube's cell, yet it hides none of that cube's faces and keeps all of
  // its own indices.
  block({2, 0, 0});
  block({0, 0, 0}, eng::MeshShape::Sphere);  // not a cube: kept whole
  client::StaticGeometry g = build();
  const size_t sphere = client::shapeMesh(eng::MeshShape::Sphere).indices.size();
  EXPECT_EQ(g.indices.size(), 10u * 6 + sphere);
}

TEST_F(StaticGeometryTest, LargeHoldersAreCutIntoChunksThatCoverTheirBlocks) {
  // This makes 20 * 10 = 200 blocks with a gap between neighbours, so no side faces are dropped.
  for (int x = 0; x < 40; x += 2)
    for (int z = 0; z < 20; z += 2) block({float(x), 0, float(z)});
  client::StaticGeometry g = build();
  ASSERT_EQ(g.chunks.size(), 6u);  // 40 x 20 cells in chunks of 16 x 16: 3 x 2
  // `next` is where the coming chunk has to begin. Starting at 0 and ending at the size of the
  // index list, it proves that the chunks cover every index once, without gaps or overlap.
  uint32_t next = 0;
  for (const auto& c : g.chunks) {
    EXPECT_EQ(c.firstIndex, next) << "chunks follow each other in the index list";
    next += c.indexCount;
    EXPECT_LE(c.max.x - c.min.x, client::kChunkCells + 1);
  }
  EXPECT_EQ(next, g.indices.size());
  for (uint32_t i : g.indices) ASSERT_LT(i, g.vertices.size());
}

}  // namespace
