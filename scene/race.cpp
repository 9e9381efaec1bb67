// Scene data of the race's stage flow: the start fence across the first
// entrance, the keys (the maze's and the key-maker's one-use key), the marker
// over another player's key pickup, and the key box closing each stage's exit.
#include "match/world/Object_AnotherKey.h"
#include "match/world/Object_Fence.h"
#include "platform/engine/engine.h"
#include "platform/net/net.h"
#include "scene/scene.h"

namespace scene {

namespace {

using eng::Color;
using eng::GameObject;
using eng::Vec3;

void addMesh(GameObject& o, eng::MeshShape shape, Color color, Vec3 size, Vec3 offset = {}) {
  auto* m = o.addComponent<eng::MeshRenderer>();
  m->shape = shape;
  m->color = color;
  m->size = size;
  m->offset = offset;
}

void addBox(GameObject& o, Vec3 size, Vec3 center, bool trigger) {
  auto* b = o.addComponent<eng::BoxCollider>();
  b->size = size;
  b->center = center;
  b->setTrigger(trigger);
}

}  // namespace

void registerRaceData() {
  eng::AudioClips::add("KeyPick", 0.4f);
  eng::AudioClips::add("KeyBoxOpen", 0.8f);

  // The start fence: a room object across the first entrance at (1, 0, 0); its
  // network view carries the master's start announcement and removal.
  eng::Templates::add("Map/Fence", [](GameObject& o) {
    o.setTag("Object_Fence");
    auto* view = o.addComponent<net::NetworkView>();
    o.addComponent<Object_Fence>()->pv = view;
    addMesh(o, eng::MeshShape::Cube, Color::hex(0x8b5a2b), {1, 1.2f, 0.2f}, {0, 0.1f, 0});
    addBox(o, {1, 1.2f, 0.2f}, {0, 0.1f, 0}, false);
  });

  // The marker over another player who just touched a key near this camera.
  eng::Templates::add("Map/Key_Another", [](GameObject& o) {
    o.addComponent<Object_AnotherKey>();
    addMesh(o, eng::MeshShape::Torus, Color::hex(0xffd700, 0.8f), {0.4f, 0.4f, 0.1f});
  });
}

}  // namespace scene
