// What one walk of the scene hands the renderer, without GL.
#include <gtest/gtest.h>

#include "app/client/scene_walk.h"

namespace {

// Builds small worlds by hand, walks them and checks the lists the walk fills: batches by holder,
// single meshes, sprites, texts and the camera. A test sets up its objects, calls staticBatch
// where it wants a batch, then walks and reads the frame. The scope is declared after the world it
// is built from, so it also ends before that world does.
class SceneWalkTest : public ::testing::Test {
 protected:
  eng::World world{eng::WorldConfig{"walk", 0.02f, 1.0f / 3, 3, false}};
  eng::World::Scope scope{world};

  eng::GameObject* block(eng::Transform* parent, eng::Vec3 at) {
    auto* b = world.createObject("Block", parent);
    b->transform().setPosition(at);
    b->setStatic(true);
    b->addComponent<eng::MeshRenderer>();
    return b;
  }
  // The pointer leads into the frame's own list, so the tests look it up again after a further
  // walk and keep only the signature by value. Null means that the holder has no batch in this
  // frame.
  const client::BatchHolder* batchOf(const client::SceneFrame& f, const eng::GameObject* holder) {
    for (const auto& b : f.batches)
      if (b.holder == holder) return &b;
    return nullptr;
  }
};

TEST_F(SceneWalkTest, StaticHolderIsOneBatchWhoseSignatureChangesOnlyWithItsContent) {
  auto* holder = world.createObject("Map0");
  for (int i = 0; i < 5; ++i) block(&holder->transform(), {float(i), 0, 0});
  auto* loose = world.createObject("Coin");
  loose->addComponent<eng::MeshRenderer>()->shape = eng::MeshShape::Cylinder;
  eng::staticBatch(*holder);

  client::SceneWalker walker;
  client::SceneFrame f;
  walker.walk(world, f);
  const client::BatchHolder* b = batchOf(f, holder);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->renderers.size(), 5u);
  ASSERT_EQ(f.meshes.size(), 1u);  // only the coin is drawn on its own
  uint64_t first = b->signature;

  walker.walk(world, f);
  EXPECT_EQ(batchOf(f, holder)->signature, first) << "nothing changed, the cached batch stays";

  holder->transform().child(2)->gameObject().getComponent<eng::MeshRenderer>()->color =
      eng::Color::hex(0xff0000);
  walker.walk(world, f);
  uint64_t recoloured = batchOf(f, holder)->signature;
  EXPECT_NE(recoloured, first);

  // Compared with the recoloured signature, not the first one, so the move alone has to change it:
  // the block goes from x = 0 to z = 3 with its colour untouched.
  holder->transform().child(0)->setLocalPosition({0, 0, 3});
  walker.walk(world, f);
  EXPECT_NE(batchOf(f, holder)->signature, recoloured);
}

TEST_F(SceneWalkTest, BlockReturnedToItsPoolIsDrawnOnItsOwn) {
  auto* holder = world.createObject("Map0");
  auto* pool = world.createObject("normal");
  auto* a = block(&holder->transform(), {0, 0, 0});
  block(&holder->transform(), {1, 0, 0});
  eng::staticBatch(*holder);
  // The reset parks a block in its pool; its batchRoot still names the old holder.
  a->transform().setParent(&pool->transform());
  // Set after the change of parent, so the block's final place does not depend on what that change
  // does to its position. The value comes back below as the z translation of its own model matrix.
  a->transform().setPosition({0, 0, -50});

  client::SceneWalker walker;
  client::SceneFrame f;
  walker.walk(world, f);
  ASSERT_NE(batchOf(f, holder), nullptr);
  EXPECT_EQ(batchOf(f, holder)->renderers.size(), 1u);
  ASSERT_EQ(f.meshes.size(), 1u);
  EXPECT_EQ(f.meshes[0].renderer, a->getComponent<eng::MeshRenderer>());
  EXPECT_FLOAT_EQ(f.meshes[0].model.at(2, 3), -50.0f);
}

TEST_F(SceneWalkTest, HiddenObjectsAndDisabledRenderersAreLeftOut) {
  auto* hidden = world.createObject("Hidden");
  hidden->addComponent<eng::MeshRenderer>();
  auto* child = world.createObject("Child", &hidden->transform());
  child->addComponent<eng::SpriteRenderer>();
  // The child is never switched off itself; its sprite has to go because its parent is inactive.
  // The next object is the other case: active, with its only renderer disabled.
  hidden->setActive(false);
  auto* off = world.createObject("Off");
  off->addComponent<eng::TextMesh>()->setEnabled(false);
  // One visible text proves that the walk did gather something, so the empty lists are not just
  // the result of a walk that found nothing.
  auto* shown = world.createObject("Shown");
  shown->addComponent<eng::TextMesh>()->text = "hi";

  client::SceneWalker walker;
  client::SceneFrame f;
  walker.walk(world, f);
  EXPECT_TRUE(f.meshes.empty());
  EXPECT_TRUE(f.sprites.empty());
  ASSERT_EQ(f.texts.size(), 1u);
  EXPECT_EQ(f.texts[0].text->text, "hi");
}

TEST_F(SceneWalkTest, WorldMatrixCombinesParentsAndTheShapesOwnPlacement) {
  auto* parent = world.createObject("Parent");
  parent->transform().setPosition({10, 0, 0});
  parent->transform().setEulerAngles({0, 90, 0});  // +z turns towards +x
  parent->transform().setLocalScale({2, 2, 2});
  auto* child = world.createObject("Child", &parent->transform());
  child->transform().setLocalPosition({0, 0, 1});
  auto* r = child->addComponent<eng::MeshRenderer>();
  r->offset = {0, 0.5f, 0};

  client::SceneWalker walker;
  client::SceneFrame f;
  walker.walk(world, f);
  ASSERT_EQ(f.meshes.size(), 1u);
  // The shape's middle goes through offset, child and parent: (0, 0.5, 1) in the parent's space is
  // doubled to (0, 1, 2), turned to (2, 1, 0) and moved to (12, 1, 0).
  eng::Vec3 centre = f.meshes[0].model.transformPoint({0, 0, 0});
  eng::Vec3 expected = child->transform().transformPoint(r->offset);
  EXPECT_NEAR(centre.x, expected.x, 1e-4f);
  EXPECT_NEAR(centre.y, expected.y, 1e-4f);
  EXPECT_NEAR(centre.z, expected.z, 1e-4f);
  // A number worked out by hand, since the expected point above comes from the engine's own
  // transform and would share any mistake made there.
  EXPECT_NEAR(centre.x, 12.0f, 1e-4f);
}

TEST_F(SceneWalkTest, CameraTaggedMainCameraWinsOverOthers) {
  // The untagged camera is created first, so a walk that simply kept the first camera it met would
  // report 30 and fail.
  auto* other = world.createObject("Other");
  other->addComponent<eng::Camera>()->fieldOfView = 30;
  auto* main = world.createObject("Main");
  main->setTag("MainCamera");
  main->transform().setPosition({1, 2, 3});
  main->addComponent<eng::Camera>()->fieldOfView = 70;

  client::SceneWalker walker;
  client::SceneFrame f;
  walker.walk(world, f);
  ASSERT_TRUE(f.camera.found);
  EXPECT_FLOAT_EQ(f.camera.fieldOfView, 70);
  EXPECT_FLOAT_EQ(f.camera.position.z, 3);
}

}  // namespace
