// Scene data of the maze: the block, floor and stage-flow templates, the floor
// materials, the maze manager with its holders and pools, the stage-object table
// (MapObject) and the per-stage object counts.
#include <array>
#include <string>

#include "core/GameManager.h"
#include "match/maze/MazeElement.h"
#include "match/maze/MazeManager.h"
#include "match/world/Object_Tunnel.h"
#include "platform/net/net.h"
#include "scene/maze_data.h"
#include "scene/object_build.h"
#include "scene/scene.h"

namespace scene {

namespace {

using build::addBox;
using build::addMesh;
using build::child;
using eng::Color;
using eng::GameObject;
using eng::Vec3;

// The stage objects. The index of a row is its cell code in every map code, so
// the rows never move; a new kind of object gets a new index at the end. Rows 3
// and 11 are the rotate blocks: they are never placed as objects, their counts
// turn plain wall cells into rotate block cells.
//
// Every stage holds keys (besides the spare key its key box drops), coins and
// orbs grow with the stage, hazards come in from stage 2 on. The smallest grid of
// stage 1 has 50 open cells outside its last row and column; these counts take
// at most a third of any stage's smallest grid (MazeManager checks them at load).
constexpr std::array<StageObject, kStageObjectCount> kStageObjects{{
    {"Map/Gold", "coin", true, {8, 10, 12, 12, 14, 16, 18, 24}},
    {"Map/Exp", "exp orb", true, {2, 3, 3, 4, 4, 5, 5, 6}},
    {"Map/Key", "key", true, {1, 1, 2, 2, 2, 2, 3, 3}},
    {"Map/RotateBlock", "rotate block", true, {2, 3, 4, 4, 5, 6, 7, 8}},
    {"Map/Item_Bomb", "bomb item", true, {1, 1, 1, 1, 1, 1, 1, 2}},
    {"Map/Item_Mushroom", "poisonous mushroom item", true, {0, 1, 1, 1, 1, 1, 1, 1}},
    {"Map/Item_Spike", "spike trap item", true, {0, 0, 1, 1, 1, 1, 1, 1}},
    {"Map/Item_Speed", "speed-up or heal item", true, {1, 1, 1, 1, 1, 2, 2, 2}},
    {"Map/Fire", "fire", true, {0, 1, 1, 2, 2, 3, 3, 4}},
    {"Map/Spike", "spike", true, {0, 1, 2, 2, 3, 3, 4, 4}},
    {"Map/Electric", "electric spark", true, {0, 0, 1, 1, 2, 2, 3, 3}},
    {"Map/RotateSpikeBlock", "rotate spike block", true, {0, 0, 1, 1, 2, 2, 3, 4}},
    {"Map/Electric2", "fast electric spark", true, {0, 0, 0, 1, 1, 1, 2, 2}},
}};

void addBlock(const char* path, const char* tag, Color color) {
  eng::Templates::add(path, [tag, color](GameObject& o) {
    o.setTag(tag);
    addMesh(o, eng::MeshShape::Cube, color);
    addBox(o, {1, 1, 1});
  });
}

}  // namespace

const std::array<StageObject, kStageObjectCount>& stageObjects() {
  return kStageObjects;
}

void registerMazeData() {
  // Wall blocks of the four stage styles, sand and ice (and water, whose pool the
  // reset keeps). The tags are what the reset sorts them into pools by.
  addBlock("Map/Block_Normal", "Block_Normal", Color::hex(0x8a8f98));
  addBlock("Map/Block_Normal2", "Block_Normal2", Color::hex(0xa0634a));
  addBlock("Map/Block_Normal3", "Block_Normal3", Color::hex(0x4f8a4c));
  addBlock("Map/Block_Normal4", "Block_Normal4", Color::hex(0x53679e));
  addBlock("Map/Block_Sand", "Block_Sand", Color::hex(0xe3c98a));
  addBlock("Map/Block_Ice", "Block_Ice", Color::hex(0xbfe9f5, 0.85f));
  addBlock("Map/Block_Water", "Block_Water", Color::hex(0x3d7fd1, 0.8f));

  // The floor slab: the builder scales it to the stage and gives it the stage's material.
  eng::Templates::add("Map/Land", [](GameObject& o) {
    o.setTag("Land");
    addMesh(o, eng::MeshShape::Cube, Color::white());
    addBox(o, {1, 1, 1});
  });
  const std::array<uint32_t, 8> landColors{0xc9d6a3, 0xd8c3a0, 0xa9cfa0, 0xb3c4de,
                                           0xd9d2b4, 0xc6b8d9, 0xcfd9c2, 0xe0c4b4};
  for (int i = 0; i < 8; ++i)
    eng::Materials::add({"Material/Land " + std::to_string(i + 1), Color::hex(landColors[i]), "floor_tiles"});

  eng::Templates::add("Map/Arrow", [](GameObject& o) {
    addMesh(o, eng::MeshShape::Cone, Color::hex(0xffd23f), {0.6f, 0.6f, 0.6f}, {0, 0, 0})->rotation = {90, 0,
                                                                                                       0};
    o.addComponent<eng::TweenPosition>()->to = {0, 0.3f, 0};
  });

  // The tunnel: its pivot stands half a cell left of and one unit under the gap
  // cell in front of the stage's entrance; floor and side walls close the gap row.
  eng::Templates::add("Map/Tunnel", [](GameObject& o) {
    o.setTag("Object_Tunnel");
    o.addComponent<Object_Tunnel>();
    addBox(o, {0.9f, 2, 0.6f}, {0.5f, 1.5f, 0}, true);
    // The gap cell's floor, level with the stages' floors: a player passing the
    // tunnel, or respawning at its gate point, stands on it.
    GameObject& floor = child(o, "Floor", {0.5f, 0.5f, 0});
    addMesh(floor, eng::MeshShape::Cube, Color::hex(0x6b5a45), {1, 0.1f, 1});
    addBox(floor, {1, 0.1f, 1});
    GameObject& left = child(o, "WallL", {-0.5f, 1, 0});
    left.setTag("Block_Tunnel");
    addMesh(left, eng::MeshShape::Cube, Color::hex(0x6b5a45));
    addBox(left, {1, 1, 1});
    GameObject& right = child(o, "WallR", {1.5f, 1, 0});
    right.setTag("Block_Tunnel");
    addMesh(right, eng::MeshShape::Cube, Color::hex(0x6b5a45));
    addBox(right, {1, 1, 1});
    GameObject& arch = child(o, "Arch", {0.5f, 1.8f, 0});
    addMesh(arch, eng::MeshShape::Cube, Color::hex(0x7d6a52), {3, 0.4f, 1});
  });

  // Behind the last exit: the platform where the goal lies and the flags are planted.
  eng::Templates::add("Map/EndZone", [](GameObject& o) {
    GameObject& floor = child(o, "Floor", {0, 2.35f, 0});
    addMesh(floor, eng::MeshShape::Cube, Color::hex(0xf2e6b8), {8, 0.1f, 6});
    addBox(floor, {8, 0.1f, 6});
    const Vec3 walls[3] = {{-4.5f, 2.85f, 0}, {3.0f, 2.85f, 0}, {0, 2.85f, 3.5f}};
    const Vec3 sizes[3] = {{1, 1, 6}, {1, 1, 6}, {10, 1, 1}};
    for (int i = 0; i < 3; ++i) {
      GameObject& w = child(o, "Wall", walls[i]);
      w.setTag("Block_EndZone");
      addMesh(w, eng::MeshShape::Cube, Color::hex(0xc9b458), sizes[i]);
      addBox(w, sizes[i]);
    }
    GameObject& goal = child(o, "Goal", {1.5f, 3.35f, 1.5f});
    addMesh(goal, eng::MeshShape::Cylinder, Color::hex(0xffffff, 0.5f), {1, 0.05f, 1});
    addBox(goal, {1, 1, 1}, {}, true);
  });

  // The maze element: the room object that carries the map code (the start
  // fence, the other room object of a new maze, is the race area's).
  eng::Templates::add("MazeElement", [](GameObject& o) {
    o.addComponent<net::NetworkView>();
    o.addComponent<MazeElement>();
  });
}

namespace {

// The start pad in front of the first stage's entrance, where a race's players
// start (the free start's area, x 0.7 to 4.3 and z -5.3 to -0.7, and the start
// point (2.5, -3.5)). Its top is level with the stages' floors; the first
// stage's front wall closes its front but for the entrance, low walls like the
// maze's close the other three sides. It belongs to no maze: resets leave it.
constexpr float kPadLeft = -0.5f, kPadRight = 5.5f;   // x
constexpr float kPadBack = -5.5f, kPadFront = -0.5f;  // z
constexpr float kFloorY = -0.5f, kFloorThickness = 0.1f;

void buildStartPad(eng::World& world) {
  GameObject* pad = world.createObject("StartPad");
  const float width = kPadRight - kPadLeft, depth = kPadFront - kPadBack;
  GameObject& floor = child(*pad, "Floor", {(kPadLeft + kPadRight) / 2, kFloorY, (kPadBack + kPadFront) / 2});
  auto* mesh = addMesh(floor, eng::MeshShape::Cube, Color::white(), {width, kFloorThickness, depth});
  mesh->material = eng::Materials::find("Material/Land 1");
  mesh->textureScale = {width, depth};
  addBox(floor, {width, kFloorThickness, depth});
  struct Wall {
    Vec3 at, size;
  };
  const Wall walls[3] = {{{kPadLeft - 0.5f, 0, (kPadBack + kPadFront) / 2}, {1, 1, depth}},
                         {{kPadRight + 0.5f, 0, (kPadBack + kPadFront) / 2}, {1, 1, depth}},
                         {{(kPadLeft + kPadRight) / 2, 0, kPadBack - 0.5f}, {width + 2, 1, 1}}};
  for (const Wall& w : walls) {
    GameObject& wall = child(*pad, "Wall", w.at);
    wall.setTag("Block_StartPad");
    addMesh(wall, eng::MeshShape::Cube, Color::hex(0x8a8f98), w.size);
    addBox(wall, w.size);
    wall.setStatic(true);
  }
  floor.setStatic(true);
}

}  // namespace

void buildMazeObjects(eng::World& world) {
  buildStartPad(world);
  GameObject* root = world.createObject("MazeManager");
  auto* mm = root->addComponent<MazeManager>();
  mm->Block_Normal = eng::Templates::find("Map/Block_Normal");
  mm->Block_Normal2 = eng::Templates::find("Map/Block_Normal2");
  mm->Block_Normal3 = eng::Templates::find("Map/Block_Normal3");
  mm->Block_Normal4 = eng::Templates::find("Map/Block_Normal4");
  mm->Block_Sand = eng::Templates::find("Map/Block_Sand");
  mm->Block_Ice = eng::Templates::find("Map/Block_Ice");
  mm->Land = eng::Templates::find("Map/Land");
  mm->Arrow = eng::Templates::find("Map/Arrow");

  // The holders: the maze holder at the world origin, the temporary holder with
  // the pools (empty at load: the first mazes make their blocks), the flag holder.
  mm->mh = &child(*root, "MazeHolder");
  GameObject& temp = child(*root, "MazeTemp");
  mm->mt = &temp;
  mm->mtn = &child(temp, "normal");
  mm->mtn2 = &child(temp, "normal2");
  mm->mtn3 = &child(temp, "normal3");
  mm->mtn4 = &child(temp, "normal4");
  mm->mts = &child(temp, "sand");
  mm->mti = &child(temp, "ice");
  mm->mtw = &child(temp, "water");
  mm->rankflag = &child(*root, "RankFlag");
  GameObject* skills = world.findIncludingInactive("PlayerSkill");
  if (!skills) skills = world.createObject("PlayerSkill");
  mm->PS = skills;

  std::vector<int>* counts[8] = {&mm->ObjectCount,  &mm->ObjectCount2, &mm->ObjectCount3, &mm->ObjectCount4,
                                 &mm->ObjectCount5, &mm->ObjectCount6, &mm->ObjectCount7, &mm->ObjectCount8};
  for (const StageObject& row : kStageObjects) {
    const eng::Template* t = eng::Templates::find(row.path);
    mm->MapObject.push_back(t);
    for (size_t k = 0; k < 8; ++k) counts[k]->push_back(row.ready && t ? row.counts[k] : 0);
  }

  if (GameObject* gmObject = world.findIncludingInactive("GameManager"))
    if (auto* gm = gmObject->getComponent<GameManager>()) gm->MM = mm;
}

}  // namespace scene
