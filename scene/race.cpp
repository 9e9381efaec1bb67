// Scene data of the race's stage flow: the start fence across the first
// entrance, the keys (the maze's and the key-maker's one-use key), the marker
// over another player's key pickup, and the key box closing each stage's exit.
// These are registered after the maze's data and are the templates the game
// uses under these paths.
#include "match/world/Object_AnotherKey.h"
#include "match/world/Object_Fence.h"
#include "match/world/Object_Key.h"
#include "match/world/Object_KeyBox.h"
#include "platform/engine/engine.h"
#include "platform/net/net.h"
#include "scene/object_build.h"
#include "scene/scene.h"

namespace scene {

namespace {

using build::addBox;
using build::addMesh;
using build::addSound;
using eng::Color;
using eng::GameObject;
using eng::Vec3;

// A key lying in the maze: tagged "Object_Key" (the find-key pointer and the key
// observation look keys up by that tag), a trigger the player walks into, and
// the pickup sound.
void key(GameObject& o, bool once, Color color) {
  o.setTag("Object_Key");
  o.addComponent<Object_Key>()->OnceKey = once;
  addMesh(o, eng::MeshShape::Torus, color, {0.4f, 0.4f, 0.1f});
  addBox(o, {0.6f, 1, 0.6f}, {}, true);
  addSound(o, "KeyPick");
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

  eng::Templates::add("Map/Key", [](GameObject& o) { key(o, false, Color::hex(0xffd700)); });
  // The key-maker's key: taken once, and not dropped again by a dying player.
  eng::Templates::add("Map/KeyOnce", [](GameObject& o) { key(o, true, Color::hex(0xc0e8ff)); });

  // The marker over another player who just touched a key near this camera.
  eng::Templates::add("Map/Key_Another", [](GameObject& o) {
    o.addComponent<Object_AnotherKey>();
    addMesh(o, eng::MeshShape::Torus, Color::hex(0xffd700, 0.8f), {0.4f, 0.4f, 0.1f});
  });

  // The key box on a stage's exit cell: solid, with a slightly larger trigger so
  // a player pushing against it touches it; its first child, the lock, rises
  // out of it while it sinks.
  eng::Templates::add("Map/KeyBox", [](GameObject& o) {
    o.setTag("Object_KeyBox");
    GameObject* lock = eng::createObject("Lock", &o.transform());
    lock->transform().setLocalPosition({0, 0.6f, 0});
    addMesh(*lock, eng::MeshShape::Diamond, Color::hex(0xffe066), {0.4f, 0.4f, 0.4f});
    o.addComponent<Object_KeyBox>();
    addMesh(o, eng::MeshShape::Cube, Color::hex(0xb8860b), {1, 1, 1});
    addBox(o, {1, 1, 1}, {}, false);
    addBox(o, {1.2f, 1.2f, 1.2f}, {}, true);
    addSound(o, "KeyBoxOpen");
  });
}

}  // namespace scene
