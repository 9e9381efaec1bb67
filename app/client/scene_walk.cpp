/*
 * Flattens a world's active object tree into the per-kind lists of one SceneFrame. walk() clears
 * the frame, then visit() recurses from each live root, passing the parent's matrix down and
 * sorting components by the flags kindOf() caches per type. A mesh joins the batch of its holder
 * if that is an ancestor; otherwise it is listed alone with its world matrix. Below an enabled UI
 * root walkUi() takes over, with matrices relative to that root. The lists point at the world's
 * components, so a frame must not outlive them.
 */
#include "app/client/scene_walk.h"

#include <cstring>
#include <typeinfo>

#include "platform/ui/ui.h"

namespace client {

namespace {

// Depends on order as well as values, so listing the same renderers in another sequence also
// changes a signature.
uint64_t mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  return h;
}
// Leaves the upper 32 bits zero, so callers can put a second float there with a shift by 32.
uint64_t bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

}  // namespace

void SceneFrame::clear() {
  camera = {};
  meshes.clear();
  // The emptied lists keep their capacity and are saved before batches.clear() would destroy them;
  // addBatch() hands them out again.
  for (auto& b : batches) {
    b.renderers.clear();
    spareLists_.push_back(std::move(b.renderers));
  }
  batches.clear();
  sprites.clear();
  texts.clear();
  particles.clear();
  audioSources.clear();
  uiRoots.clear();
  uiMeshes.clear();
  objectsVisited = 0;
}

BatchHolder& SceneFrame::addBatch(const eng::GameObject* holder) {
  BatchHolder& b = batches.emplace_back();
  b.holder = holder;
  if (!spareLists_.empty()) {
    b.renderers = std::move(spareLists_.back());
    spareLists_.pop_back();
  }
  return b;
}

// Puts the shape's own scale, rotation and offset before the object's matrix: with size 2 and
// offset (0, 1, 0), the point (0, 0.5, 0) becomes (0, 2, 0) in object space.
Mat4 shapeMatrix(const Mat4& objectWorld, const eng::MeshRenderer& r) {
  bool plain = r.offset == eng::Vec3{} && r.rotation == eng::Vec3{} && r.size == eng::Vec3{1, 1, 1};
  if (plain) return objectWorld;
  return objectWorld * Mat4::trs(r.offset, eng::Quat::euler(r.rotation), r.size);
}

eng::Color meshColor(const eng::MeshRenderer& r) {
  return r.material ? r.material->color : r.color;
}

// The flags combine, and dynamic_cast also matches derived classes. These casts run once per
// concrete type, because the result, even kOther, is stored in kinds_.
SceneWalker::Kind SceneWalker::kindOf(const eng::Component& c) {
  const std::type_info& t = typeid(c);
  // Runs of objects of one kind (a maze's blocks) ask about the same type.
  if (&t == lastType_) return lastKind_;
  // By address: one program has one type_info per type, and the name compare
  // that operator== falls back to would cost more than the whole walk.
  for (const auto& k : kinds_)
    if (k.type == &t) {
      lastType_ = &t;
      lastKind_ = k.kind;
      return k.kind;
    }
  int kind = kOther;
  if (dynamic_cast<const eng::MeshRenderer*>(&c)) kind |= kMesh;
  if (dynamic_cast<const eng::SpriteRenderer*>(&c)) kind |= kSprite;
  if (dynamic_cast<const eng::TextMesh*>(&c)) kind |= kText;
  if (dynamic_cast<const eng::ParticleSystem*>(&c)) kind |= kParticles;
  if (dynamic_cast<const eng::Camera*>(&c)) kind |= kCamera;
  if (dynamic_cast<const eng::AudioSource*>(&c)) kind |= kAudio;
  if (dynamic_cast<const ui::Root*>(&c)) kind |= kUiRoot;
  if (dynamic_cast<const ui::Widget*>(&c)) kind |= kWidget;
  kinds_.push_back({&t, static_cast<Kind>(kind)});
  lastType_ = &t;
  lastKind_ = static_cast<Kind>(kind);
  return static_cast<Kind>(kind);
}

void SceneWalker::walk(const eng::World& world, SceneFrame& out) {
  out.clear();
  path_.clear();
  batchIndexOnPath_.clear();
  mainCamera_ = anyCamera_ = nullptr;
  Mat4 identity;
  for (const eng::GameObject* root : world.roots()) {
    if (root->activeSelf() && !root->destroyRequested()) visit(*root, identity, out);
  }
  // An enabled camera tagged MainCamera wins; otherwise the first enabled one met serves. With
  // neither, the camera stays as clear() reset it.
  const eng::Camera* cam = mainCamera_ ? mainCamera_ : anyCamera_;
  if (cam) {
    out.camera.found = true;
    out.camera.position = cam->transform().position();
    out.camera.rotation = cam->transform().rotation();
    out.camera.fieldOfView = cam->fieldOfView;
    out.camera.nearPlane = cam->nearPlane;
    out.camera.farPlane = cam->farPlane;
    out.camera.background = cam->background;
  }
}

void SceneWalker::visit(const eng::GameObject& obj, const Mat4& parentWorld, SceneFrame& out) {
  ++out.objectsVisited;
  const eng::Transform& t = obj.transform();
  // The world matrix is worked out only when something here needs it: most
  // objects of a maze are batched blocks without children.
  Mat4 world;
  bool haveWorld = false;
  auto worldMatrix = [&]() -> const Mat4& {
    if (!haveWorld) {
      world = parentWorld * Mat4::trs(t.localPosition(), t.localRotation(), t.localScale());
      haveWorld = true;
    }
    return world;
  };
  // The two stacks grow and shrink together, so one index names an object and its batch; -1 means
  // no batch has been opened for it yet.
  path_.push_back(&obj);
  batchIndexOnPath_.push_back(-1);

  const ui::Root* uiRoot = nullptr;
  for (const auto& cp : obj.components()) {
    const eng::Component& c = *cp;
    Kind kind = kindOf(c);
    if (kind == kOther || !c.enabled()) continue;
    if (kind & kMesh) {
      const auto& r = static_cast<const eng::MeshRenderer&>(c);
      int holderAt = -1;
      if (r.batchRoot) {
        // Searches upward from the parent: with a path of root, holder, block the size is 3 and i
        // starts at 1, the holder. A renderer naming its own object, or one that is no ancestor,
        // is listed as a single mesh.
        for (int i = static_cast<int>(path_.size()) - 2; i >= 0; --i)
          if (path_[i] == r.batchRoot) {
            holderAt = i;
            break;
          }
      }
      if (holderAt >= 0) {
        int& bi = batchIndexOnPath_[holderAt];
        if (bi < 0) {
          bi = static_cast<int>(out.batches.size());
          // The holder's own stamp seeds the signature, which then grows with each renderer added.
          out.addBatch(r.batchRoot).signature = mix(0, path_[holderAt]->transform().worldStamp());
        }
        BatchHolder& b = out.batches[bi];
        b.renderers.push_back(&r);
        eng::Color col = meshColor(r);
        uint64_t h = b.signature;
        h = mix(h, reinterpret_cast<uintptr_t>(&r));
        h = mix(h, t.worldStamp());
        h = mix(h, static_cast<uint64_t>(r.shape));
        // The colour is mixed in besides this pointer, since a material can be recoloured in place
        // while its address stays the same.
        h = mix(h, reinterpret_cast<uintptr_t>(r.material));
        h = mix(h, bits(col.r) ^ (bits(col.g) << 32));
        h = mix(h, bits(col.b) ^ (bits(col.a) << 32));
        h = mix(h, bits(r.textureScale.x) ^ (bits(r.textureScale.y) << 32));
        h = mix(h, bits(r.size.x) ^ (bits(r.size.y) << 32) ^ bits(r.size.z) * 31);
        h = mix(h, bits(r.offset.x) ^ (bits(r.offset.y) << 32) ^ bits(r.offset.z) * 31);
        b.signature = h;
      } else {
        out.meshes.push_back({&r, shapeMatrix(worldMatrix(), r), meshColor(r)});
      }
    }
    if (kind & kSprite) out.sprites.push_back({static_cast<const eng::SpriteRenderer*>(&c), worldMatrix()});
    if (kind & kText) out.texts.push_back({static_cast<const eng::TextMesh*>(&c), worldMatrix()});
    if (kind & kParticles) {
      out.particles.push_back(
          {static_cast<const eng::ParticleSystem*>(&c), worldMatrix().transformPoint({0, 0, 0})});
    }
    if (kind & kCamera) {
      const auto* cam = static_cast<const eng::Camera*>(&c);
      if (!anyCamera_) anyCamera_ = cam;
      if (!mainCamera_ && obj.compareTag("MainCamera")) mainCamera_ = cam;
    }
    if (kind & kAudio)
      out.audioSources.push_back(const_cast<eng::AudioSource*>(static_cast<const eng::AudioSource*>(&c)));
    if (kind & kUiRoot) {
      // Only the first enabled root on an object counts. Its children are handled after this loop,
      // so meshes on the root object itself still go to the 3D lists.
      if (!uiRoot) {
        uiRoot = static_cast<const ui::Root*>(&c);
        out.uiRoots.push_back(const_cast<ui::Root*>(uiRoot));
      }
    }
  }

  const auto& kids = t.children();
  for (size_t i = 0; i < kids.size(); ++i) {
    // The children of a stage holder are a thousand blocks scattered over the
    // heap: ask for the next ones' memory while this one is looked at.
    if (i + 6 < kids.size()) __builtin_prefetch(kids[i + 6]);
    // Child 6 is requested at i = 0 and first dereferenced here at i = 3, which gives its memory
    // three steps to arrive.
    if (i + 3 < kids.size()) {
      const auto& comps = kids[i + 3]->gameObject().components();
      if (!comps.empty()) __builtin_prefetch(comps.front().get());
    }
    const eng::GameObject& child = kids[i]->gameObject();
    if (!child.activeSelf() || child.destroyRequested()) continue;
    if (uiRoot) {
      // UI objects are drawn by the UI pass; their meshes go there in the root's own space.
      walkUi(child, Mat4{}, uiRoot, nullptr, out);
      continue;
    }
    visit(child, worldMatrix(), out);
  }
  path_.pop_back();
  batchIndexOnPath_.pop_back();
}

// Collects only meshes, audio sources and nested roots; sprites, texts, particles and cameras
// below a UI root are not gathered. The anchor is the nearest object, this one included, with an
// enabled widget under the current root, or null.
void SceneWalker::walkUi(const eng::GameObject& obj, const Mat4& parent, const ui::Root* root,
                         const eng::GameObject* anchor, SceneFrame& out) {
  const eng::Transform& t = obj.transform();
  // The matrix is only worked out where a mesh or a child needs it.
  Mat4 local;
  bool haveLocal = false;
  auto localMatrix = [&]() -> const Mat4& {
    if (!haveLocal) {
      local = parent * Mat4::trs(t.localPosition(), t.localRotation(), t.localScale());
      haveLocal = true;
    }
    return local;
  };
  // A separate first pass settles the anchor, so a mesh listed before the widget on the same
  // object still gets it.
  for (const auto& cp : obj.components()) {
    Kind kind = kindOf(*cp);
    if (!cp->enabled()) continue;
    if (kind & kWidget) anchor = &obj;
    if (kind & kAudio)
      out.audioSources.push_back(
          const_cast<eng::AudioSource*>(static_cast<const eng::AudioSource*>(cp.get())));
  }
  for (const auto& cp : obj.components()) {
    Kind kind = kindOf(*cp);
    if (!cp->enabled()) continue;
    if (kind & kMesh) {
      const auto& r = static_cast<const eng::MeshRenderer&>(*cp);
      out.uiMeshes.push_back({{&r, shapeMatrix(localMatrix(), r), meshColor(r)}, root, anchor});
    }
    // A root inside a root draws its own hierarchy, after the outer one, in its own space.
    if (kind & kUiRoot) {
      // Component order matters here: meshes listed before this root belong to the outer one,
      // later ones to this one. Setting haveLocal keeps localMatrix() from replacing the identity
      // with a matrix in the outer root's space.
      root = static_cast<const ui::Root*>(cp.get());
      out.uiRoots.push_back(const_cast<ui::Root*>(root));
      local = Mat4{};
      haveLocal = true;
      anchor = nullptr;
    }
  }
  // root and anchor are by-value parameters, so a change made above reaches this object's
  // descendants but not its siblings.
  for (const eng::Transform* ch : t.children()) {
    const eng::GameObject& child = ch->gameObject();
    if (child.activeSelf() && !child.destroyRequested()) walkUi(child, localMatrix(), root, anchor, out);
  }
}

}  // namespace client
