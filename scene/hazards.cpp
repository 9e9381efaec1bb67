// Scene data of the hazards: the maze fire, spike, electric spark and fast
// spark (rows of the maze's stage-object table), the rotate block and rotate
// spike block the maze builder puts into wall cells, and the cast objects of the
// skills: snake, spike group, fire, cloud and moving wall, each with its network
// view (and, but for the cloud, its lifetime).
//
// Heights: maze objects stand at y 0, the player's feet; the floor's top is a
// little under it. Wall blocks fill y -0.5 .. 0.5 of their cell, so the
// hazards' wall tests (rays and triggers about y 0 to 0.5) meet them.
#include <vector>

#include "match/world/Object_Cloud.h"
#include "match/world/Object_Electric.h"
#include "match/world/Object_Fire.h"
#include "match/world/Object_PlayerSnake.h"
#include "match/world/Object_RollerBox.h"
#include "match/world/Object_Skill_Destroy.h"
#include "match/world/Object_Spike.h"
#include "match/world/Object_UpDownWall.h"
#include "platform/engine/engine.h"
#include "platform/net/net.h"
#include "scene/object_build.h"
#include "scene/scene.h"

namespace scene {

namespace {

using build::addBox;
using build::addMesh;
using build::addSound;
using build::child;
using eng::Color;
using eng::GameObject;
using eng::Vec3;

constexpr const char* kFireClip = "FireCrackle";
constexpr const char* kSpikeClip = "SpikeThrust";
constexpr const char* kRollerClip = "RotateBlockSlide";
constexpr const char* kWallClip = "WallSlide";

// Lifetime of the cast snake, spike group, fire and wall on the caster's client.
constexpr float kCastLifetime = 60;

eng::ParticleSystem* addFlame(GameObject& parent, const char* name, Vec3 local, Color color, float size) {
  auto* p = child(parent, name, local).addComponent<eng::ParticleSystem>();
  p->duration = 2.5f;
  p->color = color;
  p->size = size;
  p->rate = 40;
  return p;
}

// ---------------- fire ----------------

// A fire: embers on the floor, three flame effects that burst at each jump and
// turn, and the burning trigger (a capsule through a player's body).
void buildFire(GameObject& o, bool cast) {
  o.setTag("Object_Fire");
  if (cast) o.addComponent<net::NetworkView>();
  auto* fire = o.addComponent<Object_Fire>();
  addMesh(o, eng::MeshShape::Cylinder, Color::hex(0x8c2a12), {0.5f, 0.04f, 0.5f}, {0, -0.42f, 0});
  addMesh(o, eng::MeshShape::Cone, Color::hex(0xff7a1a, 0.85f), {0.35f, 0.45f, 0.35f}, {0, -0.2f, 0});
  auto* sc = o.addComponent<eng::CapsuleCollider>();
  sc->radius = 0.35f;
  sc->height = 1.2f;
  sc->center = {0, 0.4f, 0};
  sc->setTrigger(true);
  fire->SC = sc;
  fire->PS = addFlame(o, "Flame", {0, 0, 0}, Color::hex(0xff5a1a), 0.3f);
  fire->PS1 = addFlame(o, "Flame1", {0, 0.25f, 0}, Color::hex(0xffa020), 0.22f);
  fire->PS2 = addFlame(o, "Flame2", {0, 0.5f, 0}, Color::hex(0xffe070), 0.14f);
  fire->AS = addSound(o, kFireClip);
  if (cast) o.addComponent<Object_Skill_Destroy>()->Destroytime = kCastLifetime;
}

// ---------------- spikes ----------------

// A spike: a direct child of its holder (the overlap rule removes the holder),
// a tuft of cones over its stinging trigger. The trigger reaches above the
// floor only while the spike is up.
void addSpike(GameObject& holder, Vec3 at, Vec3 size, const std::vector<Vec3>& cones) {
  GameObject& s = child(holder, "Spike", at);
  s.setTag("Object_Spike");
  auto* spike = s.addComponent<Object_Spike>();
  for (const Vec3& c : cones) addMesh(s, eng::MeshShape::Cone, Color::hex(0xd8dde3), {0.18f, 0.6f, 0.18f}, c);
  spike->BC = addBox(s, size, {}, true);
  spike->AS = addSound(s, kSpikeClip);
}

// The maze's spike cell is one spike over the whole cell (a player is stung at
// most once per thrust); neighbouring cells' spikes do not touch. The cast
// group is two spikes side by side, the second of which the caster's client
// switches off when it casts.
void buildSpikeHolder(GameObject& o, bool cast) {
  o.setTag("Object_SpikeTrap");
  if (cast) {
    o.addComponent<net::NetworkView>();
    o.addComponent<Object_Spike_RPC>();
    o.addComponent<Object_Skill_Destroy>()->Destroytime = kCastLifetime;
  }
  // The plate the spikes come out of.
  addMesh(o, eng::MeshShape::Cube, Color::hex(cast ? 0x5a4a6a : 0x4a4f57), {0.95f, 0.03f, 0.95f},
          {0, -0.43f, 0});
  if (cast) {
    const std::vector<Vec3> cones{{0, 0, -0.25f}, {0, 0, 0.25f}};
    addSpike(o, {-0.25f, 0, 0}, {0.4f, 1.2f, 0.9f}, cones);
    addSpike(o, {0.25f, 0, 0}, {0.4f, 1.2f, 0.9f}, cones);
  } else {
    addSpike(o, {}, {0.9f, 1.2f, 0.9f},
             {{-0.25f, 0, -0.25f}, {0.25f, 0, -0.25f}, {-0.25f, 0, 0.25f}, {0.25f, 0, 0.25f}});
  }
}

// ---------------- electric sparks ----------------

void buildSpark(GameObject& o, bool fast) {
  o.setTag("Object_Electric");
  auto* spark = o.addComponent<Object_Electric>();
  spark->two = fast;
  // The fast spark turns left: from 360 (the same heading as 0) its first left
  // turn is 270, where from 0 it would give 360 and run on into the wall.
  if (fast) spark->direction = 360;
  addBox(o, {0.4f, 0.4f, 0.4f}, {0, 0.2f, 0}, true);
  addMesh(o, eng::MeshShape::Sphere, Color::hex(fast ? 0xff9df0 : 0x9de8ff, 0.9f), {0.22f, 0.22f, 0.22f},
          {0, 0.2f, 0});
  GameObject& icon = child(o, "Icon", {0, 0.3f, 0});
  auto* sprite = icon.addComponent<eng::SpriteRenderer>();
  sprite->sprite = "electric";
  sprite->size = {0.55f, 0.55f};
  sprite->color = fast ? Color::hex(0xffb0f0) : Color::hex(0xfff070);
  spark->icon = &icon;
}

// ---------------- rotate blocks ----------------

// The sliding block, tagged "Block_Rotate" (the pass-moving-blocks skill lets a
// player through it). It starts on top of the normal block of its wall cell.
GameObject& buildRoller(GameObject& o, Color color) {
  o.setTag("Block_Rotate");
  auto* roller = o.addComponent<Object_RollerBox>();
  addMesh(o, eng::MeshShape::Cube, color, {0.98f, 0.98f, 0.98f});
  addBox(o, {0.98f, 0.98f, 0.98f}, {}, false);
  roller->AS = addSound(o, kRollerClip);
  return o;
}

void buildRotateSpikeBlock(GameObject& o) {
  buildRoller(o, Color::hex(0x9e2a2b));
  // A spike on each side, pointing outwards, with a trigger just beyond the face.
  struct Side {
    Vec3 at, turn;
  };
  const Side sides[4] = {{{0.6f, 0, 0}, {0, 0, -90}},
                         {{-0.6f, 0, 0}, {0, 0, 90}},
                         {{0, 0, 0.6f}, {90, 0, 0}},
                         {{0, 0, -0.6f}, {-90, 0, 0}}};
  for (const Side& s : sides) {
    GameObject& spike = child(o, "Spikes", s.at);
    spike.setTag("Object_RotateSpike");
    spike.addComponent<Object_Rotate_Spike>();
    addMesh(spike, eng::MeshShape::Cone, Color::hex(0xdddddd), {0.22f, 0.25f, 0.22f})->rotation = s.turn;
    addBox(spike, {0.25f, 0.6f, 0.25f}, {}, true);
  }
}

// ---------------- cast snake ----------------

void buildSnake(GameObject& o) {
  o.setTag("Object_Snake");
  o.addComponent<net::NetworkView>();
  auto* snake = o.addComponent<Object_PlayerSnake>();
  addMesh(o, eng::MeshShape::Capsule, Color::hex(0x4caf50), {0.18f, 0.6f, 0.18f}, {0, 0.1f, -0.05f})
      ->rotation = {90, 0, 0};
  addMesh(o, eng::MeshShape::Sphere, Color::hex(0x2e7d32), {0.22f, 0.18f, 0.26f}, {0, 0.12f, 0.28f});
  addBox(o, {0.4f, 0.5f, 0.7f}, {0, 0.25f, 0}, true);
  // The markers over the snake: the caster's and everybody else's.
  GameObject& ally = child(o, "Alli", {0, 1.1f, 0});
  auto* a = ally.addComponent<eng::SpriteRenderer>();
  a->sprite = "snake_marker";
  a->size = {0.4f, 0.4f};
  a->color = Color::hex(0x60e060);
  GameObject& enemy = child(o, "Enemy", {0, 1.1f, 0});
  auto* e = enemy.addComponent<eng::SpriteRenderer>();
  e->sprite = "snake_marker";
  e->size = {0.4f, 0.4f};
  e->color = Color::hex(0xff5050);
  snake->Alli = &ally;
  snake->Enemy = &enemy;
  o.addComponent<Object_Skill_Destroy>()->Destroytime = kCastLifetime;
}

// ---------------- cast cloud and wall ----------------

void buildCloud(GameObject& o) {
  o.addComponent<net::NetworkView>();
  auto* cloud = o.addComponent<Object_Cloud>();
  auto* sprite = o.addComponent<eng::SpriteRenderer>();
  sprite->sprite = "cloud";
  sprite->size = {3.5f, 2.5f};
  sprite->color = cloud->c1;  // fades in from nothing
  cloud->SR = sprite;
}

void buildWall(GameObject& o) {
  o.setTag("Block_UpDownWall");
  o.addComponent<net::NetworkView>();
  auto* wall = o.addComponent<Object_UpDownWall>();
  addMesh(o, eng::MeshShape::Cube, Color::hex(0x7b6f63), {1, 1, 0.4f});
  addBox(o, {1, 1, 0.4f}, {}, false);
  wall->AS = addSound(o, kWallClip);
  o.addComponent<Object_Skill_Destroy>()->Destroytime = kCastLifetime;
}

}  // namespace

void registerHazardData() {
  eng::AudioClips::add(kFireClip, 0.9f);
  eng::AudioClips::add(kSpikeClip, 0.3f);
  eng::AudioClips::add(kRollerClip, 0.6f);
  eng::AudioClips::add(kWallClip, 0.8f);

  // Maze hazards (rows of the stage-object table): local copies, no view.
  eng::Templates::add("Map/Fire", [](GameObject& o) { buildFire(o, false); });
  eng::Templates::add("Map/Spike", [](GameObject& o) { buildSpikeHolder(o, false); });
  eng::Templates::add("Map/Electric", [](GameObject& o) { buildSpark(o, false); });
  eng::Templates::add("Map/Electric2", [](GameObject& o) { buildSpark(o, true); });
  eng::Templates::add("Map/RotateBlock", [](GameObject& o) { buildRoller(o, Color::hex(0xd9822b)); });
  eng::Templates::add("Map/RotateSpikeBlock", buildRotateSpikeBlock);

  // Cast objects: network objects owned by the caster.
  eng::Templates::add("Map/Player_Snake", buildSnake);
  eng::Templates::add("Map/Player_Spike", [](GameObject& o) { buildSpikeHolder(o, true); });
  eng::Templates::add("Map/Player_Fire", [](GameObject& o) { buildFire(o, true); });
  eng::Templates::add("Map/Object_Cloud", buildCloud);
  eng::Templates::add("Map/UpDownWall", buildWall);
}

}  // namespace scene
