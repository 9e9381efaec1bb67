// Scene data of the world objects: the maze coin and the pooled reward coin,
// the maze exp orb and the stage box's orb, the stage reward box, the
// save-point marker, the two rank flags, and the goal on the end zone.
#include <string>

#include "match/world/Object_Exp.h"
#include "match/world/Object_Flag.h"
#include "match/world/Object_Gold.h"
#include "match/world/Object_StageBox.h"
#include "match/world/Trigger_End.h"
#include "platform/engine/engine.h"
#include "platform/net/net.h"
#include "scene/object_build.h"
#include "scene/scene.h"

namespace scene {

namespace {

using build::addBox;
using build::addMesh;
using build::addSound;
using build::addText;
using build::child;
using eng::Color;
using eng::GameObject;
using eng::Vec3;

constexpr const char* kCoinClip = "CoinPick";
constexpr const char* kExpPickClip = "ExpPick";
constexpr const char* kExpPayClip = "ExpPay";
constexpr const char* kStageClearClip = "StageClear";

// Players stand between the floor and the height cap (2.5): at 0.1 after a
// start, at 1 after a respawn at a gate, higher with a jump. A pickup's trigger
// reaches a player anywhere in that range.
constexpr Vec3 kPickupTrigger{0.5f, 2.6f, 0.5f};
constexpr Vec3 kPickupTriggerCentre{0, 1.2f, 0};

// A coin standing on its cell; its trigger reaches a player's body.
void buildCoin(GameObject& o, bool pooled) {
  o.setTag("Object_Gold");
  auto* gold = o.addComponent<Object_Gold>();
  gold->two = pooled;
  addMesh(o, eng::MeshShape::Cylinder, Color::hex(0xffc83d), {0.35f, 0.06f, 0.35f}, {0, 0.4f, 0})
      ->rotation = {90, 0, 0};
  addBox(o, kPickupTrigger, kPickupTriggerCentre, true);
  gold->AS = addSound(o, kCoinClip);
}

// An exp orb: a glowing ball that bobs and turns on a child, and its value label.
void buildOrb(GameObject& o, bool maze) {
  o.setTag("Object_Exp");
  auto* orb = o.addComponent<Object_Exp>();
  orb->auto_ = maze;
  addBox(o, kPickupTrigger, kPickupTriggerCentre, true);
  GameObject& model = child(o, "Model", {0, 0.4f, 0});
  addMesh(model, eng::MeshShape::Sphere, Color::hex(0x7cf2a8, 0.9f), {0.3f, 0.3f, 0.3f});
  auto* bob = model.addComponent<eng::TweenPosition>();
  bob->from = {0, 0.35f, 0};
  bob->to = {0, 0.5f, 0};
  bob->duration = 1.2f;
  auto* turn = model.addComponent<eng::TweenRotation>();
  turn->degreesPerSecond = {0, 120, 0};
  orb->TP = bob;
  orb->TR = turn;
  orb->tm = addText(child(o, "Value", {0, 0.85f, 0}), 0.04f, Color::hex(0xd9ffe6));
  orb->AS = o.addComponent<eng::AudioSource>();
  orb->AC1 = eng::AudioClips::find(kExpPickClip);
  orb->AC2 = eng::AudioClips::find(kExpPayClip);
}

// A rank flag: pole, cloth in the rank's colour and the finisher's name.
void buildFlag(GameObject& o, Color cloth) {
  o.setTag("Object_Flag");
  auto* view = o.addComponent<net::NetworkView>();
  auto* flag = o.addComponent<Object_Flag>();
  flag->pv = view;
  addMesh(o, eng::MeshShape::Cylinder, Color::hex(0xdcdcdc), {0.05f, 1.2f, 0.05f}, {0, 0.6f, 0});
  addMesh(o, eng::MeshShape::Cube, cloth, {0.45f, 0.3f, 0.02f}, {0.24f, 1.0f, 0});
  flag->TM = addText(child(o, "Name", {0, 1.4f, 0}), 0.04f, Color::white());
}

}  // namespace

void registerWorldData() {
  eng::AudioClips::add(kCoinClip, 0.3f);
  eng::AudioClips::add(kExpPickClip, 0.4f);
  eng::AudioClips::add(kExpPayClip, 0.2f);
  eng::AudioClips::add(kStageClearClip, 1.2f);

  eng::Templates::add("Map/Gold", [](GameObject& o) { buildCoin(o, false); });
  eng::Templates::add("Map/Gold2", [](GameObject& o) { buildCoin(o, true); });
  eng::Templates::add("Map/Exp", [](GameObject& o) { buildOrb(o, true); });
  eng::Templates::add("Map/Exp2", [](GameObject& o) { buildOrb(o, false); });

  // The reward box over the player's head, with its caption and its sound.
  eng::Templates::add("Map/StageBox", [](GameObject& o) {
    auto* box = o.addComponent<Object_StageBox>();
    addMesh(o, eng::MeshShape::Cube, Color::hex(0xd9a441), {0.45f, 0.35f, 0.35f});
    addMesh(o, eng::MeshShape::Cube, Color::hex(0xf4e2a1), {0.48f, 0.08f, 0.38f}, {0, 0.14f, 0});
    box->tk = addText(child(o, "Caption", {0, 0.45f, 0}), 0.05f, Color::hex(0xfff3b0));
    box->AS = addSound(o, kStageClearClip);
  });

  // Where the local player respawns: a tilted banner at the last gate passed.
  eng::Templates::add("Map/SavePoint", [](GameObject& o) {
    addMesh(o, eng::MeshShape::Cylinder, Color::hex(0xbfbfbf), {0.05f, 0.8f, 0.05f}, {0, 0.4f, 0});
    addMesh(o, eng::MeshShape::Quad, Color::hex(0x4fc3f7, 0.9f), {0.35f, 0.25f, 1}, {0.18f, 0.65f, 0});
  });

  eng::Templates::add("Map/Flag", [](GameObject& o) { buildFlag(o, Color::hex(0xffd700)); });
  eng::Templates::add("Map/Flag2", [](GameObject& o) { buildFlag(o, Color::hex(0x5aa9e6)); });

  // The goal: the trigger of the end zone's "Goal" (the maze's end-zone model).
  if (const eng::Template* zone = eng::Templates::find("Map/EndZone")) {
    eng::TemplateBuilder base = zone->build;
    eng::Templates::add("Map/EndZone", [base](GameObject& o) {
      base(o);
      eng::Transform* goal = o.transform().find("Goal");
      if (!goal) {
        eng::logError("scene: the end zone has no \"Goal\"");
        return;
      }
      if (!goal->gameObject().getComponent<Trigger_End>()) goal->gameObject().addComponent<Trigger_End>();
      // It reaches a player at any height up to the cap, like the pickups.
      if (auto* box = goal->gameObject().getComponent<eng::BoxCollider>()) {
        box->size = {1, 3, 1};
        box->center = {0, 1, 0};
      }
    });
  } else {
    eng::logError("scene: the end zone is registered after the world objects");
  }
}

}  // namespace scene
