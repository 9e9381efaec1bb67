// One walk over a world's scene per frame: everything the renderer, the UI pass
// and the mixer need, gathered without touching GL.
//
// The walk visits active objects only, in hierarchy order, and works out world
// matrices top-down as it goes (one multiply per object). Mesh renderers that
// static batching gave to a holder on the current path are not drawn one by
// one: they are listed under their holder with a signature of what they look
// like and where they stand, so the renderer rebuilds a holder's batch only
// when that signature changes. A renderer whose batch holder is no longer
// among its parents (a block returned to its pool) is drawn on its own again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/client/glmath.h"
#include "platform/engine/engine.h"

namespace ui {
class Root;
}

namespace client {

struct MeshItem {
  const eng::MeshRenderer* renderer;
  Mat4 model;  // world matrix of the shape (object, offset, rotation, size)
  eng::Color color;
};

struct BatchHolder {
  const eng::GameObject* holder;
  uint64_t signature = 0;
  std::vector<const eng::MeshRenderer*> renderers;
};

struct SpriteItem {
  const eng::SpriteRenderer* sprite;
  Mat4 world;  // the object's world matrix
};
struct TextItem {
  const eng::TextMesh* text;
  Mat4 world;
};
struct ParticleItem {
  const eng::ParticleSystem* particles;
  eng::Vec3 position;
};

// A mesh renderer inside a UI hierarchy (a roster card's character model): drawn
// by the UI pass with the root's flat projection, right after the widget it
// hangs under (its anchor), inside that widget's clip.
struct UiMeshItem {
  MeshItem mesh;  // model: the root's own space (UI units)
  const ui::Root* root;
  const eng::GameObject* anchor;  // nearest object up the hierarchy with a widget, or null
};

struct CameraView {
  bool found = false;
  eng::Vec3 position{0, 10, -10};
  eng::Quat rotation = eng::Quat::euler(45, 0, 0);
  float fieldOfView = 60, nearPlane = 0.1f, farPlane = 300;
  eng::Color background = eng::Color::hex(0x1b2433);
};

struct SceneFrame {
  CameraView camera;
  std::vector<MeshItem> meshes;  // drawn one by one (instanced by shape)
  std::vector<BatchHolder> batches;
  std::vector<SpriteItem> sprites;
  std::vector<TextItem> texts;
  std::vector<ParticleItem> particles;
  std::vector<eng::AudioSource*> audioSources;
  std::vector<ui::Root*> uiRoots;
  std::vector<UiMeshItem> uiMeshes;
  size_t objectsVisited = 0;

  // Empties the lists but keeps their storage, so a frame allocates nothing new.
  void clear();
  // A new batch entry whose renderer list reuses storage of earlier frames.
  BatchHolder& addBatch(const eng::GameObject* holder);

 private:
  std::vector<std::vector<const eng::MeshRenderer*>> spareLists_;
};

// The world matrix of a mesh renderer's shape, given its object's world matrix.
Mat4 shapeMatrix(const Mat4& objectWorld, const eng::MeshRenderer& r);
// The colour a mesh renderer is drawn in (its material's when it has one).
eng::Color meshColor(const eng::MeshRenderer& r);

class SceneWalker {
 public:
  // Fills the frame from the world's root objects.
  void walk(const eng::World& world, SceneFrame& out);

 private:
  enum Kind : uint8_t {
    kOther = 0,
    kMesh = 1 << 0,
    kSprite = 1 << 1,
    kText = 1 << 2,
    kParticles = 1 << 3,
    kCamera = 1 << 4,
    kAudio = 1 << 5,
    kUiRoot = 1 << 6,
    kWidget = 1 << 7,
  };
  Kind kindOf(const eng::Component& c);
  void visit(const eng::GameObject& obj, const Mat4& parentWorld, SceneFrame& out);
  // Inside a UI root: sounds, inner roots and meshes (in the root's space).
  void walkUi(const eng::GameObject& obj, const Mat4& parent, const ui::Root* root,
              const eng::GameObject* anchor, SceneFrame& out);

  struct TypeKind {
    const std::type_info* type;
    Kind kind;
  };
  std::vector<TypeKind> kinds_;
  const std::type_info* lastType_ = nullptr;
  Kind lastKind_ = kOther;
  std::vector<const eng::GameObject*> path_;
  std::vector<int> batchIndexOnPath_;  // index into out.batches per path entry, -1 when none
  const eng::Camera* mainCamera_ = nullptr;
  const eng::Camera* anyCamera_ = nullptr;
};

}  // namespace client
