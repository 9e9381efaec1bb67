// Scene data of the thrown objects, the cast and throw skill buttons and the
// item pickups: "Map/Object_Trap", "Map/Object_Mushroom" and "Map/Bomb" (local
// copies with a rigid body that falls and lands), "Map/Explosion", the status
// marks "Map/Object_knot" and "Map/Object_Poison", the buttons "Skill/Skill_Snake",
// "Skill/Skill_Spike", "Skill/Skill_Fire", "Skill/Skill_Cloud",
// "Skill/Skill_UpDownWall", "Skill/Skill_Bomb", "Skill/Skill_Trap",
// "Skill/Skill_Mushroom", and the maze items "Map/Item_Bomb", "Map/Item_Mushroom",
// "Map/Item_Spike" and "Map/Item_Speed" (rows 4 to 7 of the stage-object table).
//
// Maze objects stand on their cell at height 0 and reach a player's body with
// a trigger one unit high. A thrown object's trigger is also the shape its body
// lands with: its bottom is at the object's origin, and it is narrower than a
// player, so that one thrown next to a wall does not start inside the wall.
#include <cstdint>

#include "match/skills/CastSkills.h"
#include "match/world/Item_Bomb.h"
#include "match/world/Item_Mushroom.h"
#include "match/world/Item_Speed.h"
#include "match/world/Item_Spike.h"
#include "match/world/Object_Bomb.h"
#include "match/world/Object_Explosion.h"
#include "match/world/Object_Knot.h"
#include "match/world/Object_Mushroom.h"
#include "match/world/Object_Poison.h"
#include "match/world/Object_Trap.h"
#include "platform/engine/engine.h"
#include "scene/object_build.h"
#include "scene/scene.h"
#include "scene/skill_buttons.h"

namespace scene {

namespace {

using build::addBox;
using build::addMesh;
using build::addParticles;
using build::addSound;
using build::child;
using eng::Color;
using eng::GameObject;
using eng::Vec3;
using skillui::Cooldown;
using skillui::skillButton;

constexpr const char* kItemClip = "ItemPick";
constexpr const char* kBlastClip = "BombBlast";
constexpr const char* kTrapClip = "TrapSnap";

// Cool-down lengths of the cast and throw buttons; a one-use item button has
// none.
constexpr Cooldown kSnakeCool{15};
constexpr Cooldown kSpikeCool{12};
constexpr Cooldown kFireCool{15};
constexpr Cooldown kCloudCool{20};
constexpr Cooldown kWallCool{10};
constexpr Cooldown kBombCool{8};
constexpr Cooldown kTrapCool{10};
constexpr Cooldown kMushroomCool{10};

constexpr Vec3 kThrownTrigger{0.5f, 1, 0.5f};
constexpr Vec3 kItemTrigger{0.6f, 1, 0.6f};
constexpr float kBlastRadius = 1.2f;

// A trigger standing on the object's feet.
eng::BoxCollider* addTrigger(GameObject& o, Vec3 size) {
  return addBox(o, size, {0, size.y / 2, 0}, true);
}

void sound(GameObject& o, const char* clip, bool onAwake) {
  addSound(o, clip)->playOnAwake = onAwake;
}

// ---- the thrown objects ----

void buildTrap(GameObject& o) {
  o.addComponent<Object_Trap>();
  o.addComponent<eng::Rigidbody>();
  addTrigger(o, kThrownTrigger);
  addMesh(o, eng::MeshShape::Torus, Color::hex(0x5d6166), {0.4f, 0.4f, 0.08f}, {0, 0.04f, 0}, {90, 0, 0});
  for (int i = 0; i < 6; ++i) {
    const float a = static_cast<float>(i) * 60;
    GameObject& tooth = child(o, "Tooth");
    tooth.transform().setLocalEulerAngles({0, a, 0});
    addMesh(tooth, eng::MeshShape::Cone, Color::hex(0xc9ccd1), {0.06f, 0.12f, 0.06f}, {0, 0.1f, 0.17f});
  }
}

void buildMushroom(GameObject& o) {
  o.addComponent<Object_Mushroom>();
  o.addComponent<eng::Rigidbody>();
  addTrigger(o, kThrownTrigger);
  addMesh(o, eng::MeshShape::Cylinder, Color::hex(0xf2ead3), {0.1f, 0.18f, 0.1f}, {0, 0.09f, 0});
  addMesh(o, eng::MeshShape::Sphere, Color::hex(0x9b30c8), {0.32f, 0.18f, 0.32f}, {0, 0.2f, 0});
  addMesh(o, eng::MeshShape::Sphere, Color::hex(0xe6f5a0), {0.06f, 0.04f, 0.06f}, {0.07f, 0.28f, 0.03f});
  addMesh(o, eng::MeshShape::Sphere, Color::hex(0xe6f5a0), {0.05f, 0.04f, 0.05f}, {-0.06f, 0.27f, -0.05f});
}

void buildBomb(GameObject& o) {
  o.addComponent<Object_Bomb>();
  o.addComponent<eng::Rigidbody>();
  // The landing shape; a bomb touches nobody, so it blocks nobody either.
  auto* shape = o.addComponent<eng::SphereCollider>();
  shape->radius = 0.18f;
  shape->center = {0, 0.18f, 0};
  shape->setTrigger(true);
  addMesh(o, eng::MeshShape::Sphere, Color::hex(0x22252b), {0.36f, 0.36f, 0.36f}, {0, 0.18f, 0});
  addMesh(o, eng::MeshShape::Cylinder, Color::hex(0x8a6d3b), {0.04f, 0.1f, 0.04f}, {0.06f, 0.38f, 0},
          {0, 0, -30});
  addParticles(child(o, "Fuse", {0.09f, 0.44f, 0}), 0xffb030, 0.04f, 25, true);
}

void buildExplosion(GameObject& o) {
  o.addComponent<Object_Explosion>();
  auto* blast = o.addComponent<eng::SphereCollider>();
  blast->radius = kBlastRadius;
  blast->center = {0, 0.4f, 0};
  blast->setTrigger(true);
  addMesh(o, eng::MeshShape::Sphere, Color::hex(0xff7a1a, 0.55f), {1.8f, 1.4f, 1.8f}, {0, 0.4f, 0});
  auto* fire = addParticles(o, 0xffc040, 0.3f, 160, false);
  fire->duration = 0.6f;
  sound(o, kBlastClip, true);
}

// ---- the status marks ----

void buildKnot(GameObject& o) {
  o.addComponent<Object_Knot>();
  addMesh(o, eng::MeshShape::Torus, Color::hex(0x8b5a2b), {0.5f, 0.5f, 0.08f}, {}, {90, 0, 0});
  addMesh(o, eng::MeshShape::Torus, Color::hex(0x6e4520), {0.42f, 0.42f, 0.07f}, {0, 0.12f, 0}, {90, 0, 0});
  sound(o, kTrapClip, true);
}

void buildPoison(GameObject& o) {
  o.addComponent<Object_Poison>();
  addParticles(child(o, "Bubbles", {0, 0.5f, 0}), 0x7fd43b, 0.06f, 30, true);
  addMesh(o, eng::MeshShape::Sphere, Color::hex(0x7fd43b, 0.25f), {0.6f, 0.9f, 0.6f}, {0, 0.3f, 0});
}

// ---- the items ----

// An item: its trigger and sound on the root, its model on the child "Cube".
template <class Item>
Item* item(GameObject& o) {
  o.setTag("Object_Item");
  auto* it = o.addComponent<Item>();
  addTrigger(o, kItemTrigger);
  sound(o, kItemClip, false);
  GameObject& cube = child(o, "Cube", {0, 0.35f, 0});
  addMesh(cube, eng::MeshShape::Cube, Color::hex(0xf4f1e8, 0.35f), {0.42f, 0.42f, 0.42f});
  it->Cube = &cube;
  return it;
}

void buildItemBomb(GameObject& o) {
  GameObject& cube = *item<Item_Bomb>(o)->Cube;
  addMesh(cube, eng::MeshShape::Sphere, Color::hex(0x22252b), {0.26f, 0.26f, 0.26f});
  addMesh(cube, eng::MeshShape::Cylinder, Color::hex(0xffb030), {0.03f, 0.08f, 0.03f}, {0, 0.16f, 0});
}

void buildItemMushroom(GameObject& o) {
  GameObject& cube = *item<Item_Mushroom>(o)->Cube;
  addMesh(cube, eng::MeshShape::Cylinder, Color::hex(0xf2ead3), {0.08f, 0.14f, 0.08f}, {0, -0.06f, 0});
  addMesh(cube, eng::MeshShape::Sphere, Color::hex(0x9b30c8), {0.26f, 0.15f, 0.26f}, {0, 0.04f, 0});
}

void buildItemSpike(GameObject& o) {
  GameObject& cube = *item<Item_Spike>(o)->Cube;
  for (const float x : {-0.08f, 0.08f})
    addMesh(cube, eng::MeshShape::Cone, Color::hex(0xc9ccd1), {0.1f, 0.26f, 0.1f}, {x, 0, 0});
}

void buildItemSpeed(GameObject& o) {
  auto* it = item<Item_Speed>(o);
  GameObject& cube = *it->Cube;
  GameObject& blue = child(cube, "Blue");
  addMesh(blue, eng::MeshShape::Cone, Color::hex(0x3d8bff), {0.22f, 0.24f, 0.22f}, {0, 0.02f, 0},
          {0, 0, -90});
  GameObject& red = child(cube, "Red");
  addMesh(red, eng::MeshShape::Cube, Color::hex(0xff4d5a), {0.26f, 0.08f, 0.08f});
  addMesh(red, eng::MeshShape::Cube, Color::hex(0xff4d5a), {0.08f, 0.26f, 0.08f});
  it->blue = &blue;
  it->red = &red;
}

}  // namespace

void registerThrowData() {
  eng::AudioClips::add(kItemClip, 0.4f);
  eng::AudioClips::add(kBlastClip, 1.0f);
  eng::AudioClips::add(kTrapClip, 0.3f);

  eng::Templates::add("Map/Object_Trap", buildTrap);
  eng::Templates::add("Map/Object_Mushroom", buildMushroom);
  eng::Templates::add("Map/Bomb", buildBomb);
  eng::Templates::add("Map/Explosion", buildExplosion);
  eng::Templates::add("Map/Object_knot", buildKnot);
  eng::Templates::add("Map/Object_Poison", buildPoison);

  // ---- the cast and throw buttons ----
  eng::Templates::add("Skill/Skill_Snake", [](GameObject& o) {
    skillButton<Skill_Snake>(o, "SkillIcon_Snake", 0x4fae4f, kSnakeCool, "Snake");
  });
  eng::Templates::add("Skill/Skill_Spike", [](GameObject& o) {
    skillButton<Skill_Spike>(o, "SkillIcon_Spike", 0xd0d4dc, kSpikeCool, "Spike");
  });
  eng::Templates::add("Skill/Skill_Fire", [](GameObject& o) {
    skillButton<Skill_Fire>(o, "SkillIcon_Fire", 0xff5a2a, kFireCool, "Fire");
  });
  eng::Templates::add("Skill/Skill_Cloud", [](GameObject& o) {
    skillButton<Skill_Cloud>(o, "SkillIcon_Cloud", 0xdfe8f2, kCloudCool, "Cloud");
  });
  eng::Templates::add("Skill/Skill_UpDownWall", [](GameObject& o) {
    skillButton<Skill_UpDownWall>(o, "SkillIcon_Wall", 0xb08a5a, kWallCool, "Wall");
  });
  eng::Templates::add("Skill/Skill_Bomb", [](GameObject& o) {
    skillButton<Skill_Bomb>(o, "SkillIcon_Bomb", 0xff9a3d, kBombCool, "Bomb");
  });
  eng::Templates::add("Skill/Skill_Trap", [](GameObject& o) {
    skillButton<Skill_Trap>(o, "SkillIcon_Trap", 0xa8b0ba, kTrapCool, "Trap");
  });
  eng::Templates::add("Skill/Skill_Mushroom", [](GameObject& o) {
    skillButton<Skill_Mushroom>(o, "SkillIcon_Mushroom", 0xc65ce0, kMushroomCool, "Mushroom");
  });

  // ---- the items ----
  eng::Templates::add("Map/Item_Bomb", buildItemBomb);
  eng::Templates::add("Map/Item_Mushroom", buildItemMushroom);
  eng::Templates::add("Map/Item_Spike", buildItemSpike);
  eng::Templates::add("Map/Item_Speed", buildItemSpeed);
}

}  // namespace scene
