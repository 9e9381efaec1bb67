// MazeManager: generates the race's maze on the master, writes it as a map code,
// and builds and resets the 3D maze on every client.
//
// Generation (master only): eight stage grids are carved into perfect mazes,
// sprinkled with special walls, rotate blocks and the stage objects of the scene's
// count tables, and written as one map code; the master then network-instantiates
// the start fence and the maze element that carries the code to every client.
//
// Building (every client): the maze element hands the code to Recive, which
// checks it whole, resets the previous maze and lays the stages side by side:
// stage n stands at the origin (x0, z0), x0(n + 1) = x0(n) + cols(n) - 3 and
// z0(n + 1) = z0(n) + rows(n) + 1, cell (r, c) at (x0 + c, 0, z0 + r). Blocks are
// taken from per-style pools when they hold any and stand under per-stage holders
// that go with the next reset; only block-tagged objects found directly under the
// maze holder go back into the pools.
//
// Other parts read GatePoint, EndVector, rankflag, mh, waypointtime, keymake,
// SavePoint, EndZone and mapcode. Reached as GameManager.GM.MM.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "match/maze/MapCode.h"
#include "platform/engine/engine.h"

// The directions CarveBacktracker may take from a cell: at most four, kept inline
// (the walk asks for them at every step).
struct DirectionList {
  std::array<int, 4> items{};
  int count = 0;
  void push_back(int d) { items[static_cast<size_t>(count++)] = d; }
  bool empty() const { return count == 0; }
  int size() const { return count; }
  int operator[](int i) const { return items[static_cast<size_t>(i)]; }
  const int* begin() const { return items.data(); }
  const int* end() const { return items.data() + count; }
};

class MazeManager : public eng::Component {
 public:
  // ---- generation ----
  // Stage sizes in rooms, drawn anew by each generation.
  int s1w = 8, s1h = 6, s2w = 12, s2h = 6, s3w = 14, s3h = 8, s4w = 16, s4h = 10;
  int s5w = 18, s5h = 11, s6w = 20, s6h = 13, s7w = 22, s7h = 15, s8w = 25, s8h = 18;
  int rows = 0;    // rows of the grid being made (2h + 1)
  int cols = 0;    // columns of the grid being made (2w + 1)
  int offset = 1;  // the first room cell
  // Stage objects by cell code (scene); an absent template (null) is never scattered.
  std::vector<const eng::Template*> MapObject;
  // Objects to scatter per MapObject index, for stages 1 to 8 (scene).
  std::vector<int> ObjectCount, ObjectCount2, ObjectCount3, ObjectCount4, ObjectCount5, ObjectCount6,
      ObjectCount7, ObjectCount8;
  // "none", "Loading" on the master right after generation, or the built code.
  std::string mapcode = "none";

  // ---- building ----
  const eng::Template* Block_Normal = nullptr;  // normal blocks of the four stage styles (scene)
  const eng::Template* Block_Normal2 = nullptr;
  const eng::Template* Block_Normal3 = nullptr;
  const eng::Template* Block_Normal4 = nullptr;
  const eng::Template* Block_Sand = nullptr;
  const eng::Template* Block_Ice = nullptr;
  const eng::Template* Land = nullptr;              // the floor slab of a stage
  const eng::Template* Arrow = nullptr;             // the start arrow marker
  eng::Ref<eng::GameObject> mh;                     // "MazeHolder": parent of every object of the maze
  eng::Ref<eng::GameObject> mt;                     // "MazeTemp": pools, arrow, end zone, objects about to go
  eng::Ref<eng::GameObject> mtn, mtn2, mtn3, mtn4;  // pools of normal blocks, styles 1 to 4
  eng::Ref<eng::GameObject> mts, mti, mtw;          // pools of sand, ice and water blocks
  eng::Ref<eng::GameObject> rankflag;               // holder of the rank flags (scene)
  eng::Ref<eng::GameObject> ArrowStart;             // the start arrow, made once
  eng::Ref<eng::GameObject> EndZone;                // behind the last exit, made once, placed by each build
  bool keymake = false;                             // a key-maker key was made in this maze
  eng::Ref<eng::GameObject> SavePoint;              // the local player's save-point marker
  eng::Ref<eng::GameObject> PS;                     // holder of the local player's cast skill objects (scene)
  eng::Vec3 EndVector{123, 0, 200};                 // world position of the last key box built
  std::array<eng::Vec3, 7> GatePoint{};             // gate g (1..7) at index g - 1
  float waypointtime = 0;                           // play time at the last tunnel passed
  eng::Vec3 tmp{0, 0, -50};                         // where pooled blocks are parked
  std::vector<eng::Ref<eng::GameObject>> Holder;    // the stage holders "Map0".."Map7"

  // ---- generation ----
  // Master only: a new maze for the room (network objects included).
  void GenerateMaze();
  // Steps 2 to 4 of GenerateMaze: the stage sizes, the eight stages and the map code.
  std::string MakeMapCode();
  // Steps 3 and 4 on the sizes held in s1w .. s8h: the eight stages and the map code.
  std::string GenerateStages();
  maze::MazeGrid CreateStageGrid(int stage);
  maze::MazeGrid& CarveBacktracker(maze::MazeGrid& grid);
  maze::MazeGrid& CarvePrim(maze::MazeGrid& grid);
  maze::MazeGrid& CarveRandom(maze::MazeGrid& grid);
  // The carver of stage 1..8: the backtracker for stages 1 and 3, the random
  // choice for 4 and 5, the frontier carver for the others.
  maze::MazeGrid& CarveStage(maze::MazeGrid& grid, int stage);
  DirectionList CarveDirections(const maze::MazeGrid& grid, int r, int c) const;
  int PickDirection(const DirectionList& directions);
  // The frontier entry CarvePrim takes out of `count`: the last one only when alone.
  int PickFrontierIndex(int count);
  std::string PlaceObjectsAndEncode(maze::MazeGrid& grid, int stage);
  // The count array of stage 1..8 (null for any other number).
  std::vector<int>* StageCounts(int stage);
  // Brings every stage's counts within what the smallest grid of that stage can
  // hold (logged); run when the scene is loaded.
  void CheckObjectCounts();

  // ---- building ----
  // Checks a map code against this manager's MapObject table.
  std::optional<maze::MapCode> CheckMapCode(const std::string& code) const;
  // Builds the maze of a map code; a bad code is logged and the standing maze stays.
  bool Recive(const std::string& code);
  // Builds the maze held in mapcode.
  void BuildMaze();
  eng::GameObject* PlaceWallBlock(const maze::MapStage& grid, int r, int c, eng::GameObject& holder, int x0,
                                  int z0, int stage);
  eng::GameObject* TakeNormalBlock(float x, float z, int stage);
  eng::GameObject* NewNormalBlock(float x, float z, int stage);
  void Reset();
  // Removes the network objects held under the game manager's object (the old maze element).
  void ClearMaze();
  void GameReady();
  void DeletePlayerSkill();

  void onStart() override;

  ENG_METHODS(MazeManager, ENG_METHOD(GenerateMaze), ENG_METHOD(Reset), ENG_METHOD(ClearMaze))

  // Smallest room counts (w, h) of each stage, and the largest, as the generator draws them.
  static constexpr std::array<std::array<int, 2>, 8> kMinStageRooms{
      {{5, 5}, {9, 6}, {8, 10}, {15, 5}, {9, 16}, {14, 10}, {11, 19}, {32, 12}}};
  static constexpr std::array<std::array<int, 2>, 8> kMaxStageRooms{
      {{8, 8}, {12, 8}, {10, 13}, {17, 6}, {12, 20}, {16, 15}, {15, 22}, {34, 13}}};
  // Draws after which the scattering of one object gives up (the counts are
  // checked against the grids at scene load, so this only bounds a mistake).
  static constexpr int kMaxPlacementDraws = 4000;

 private:
  void buildMaze(const maze::MapCode& code);
  void findReferences();
  eng::GameObject* takeFromPool(eng::GameObject* pool, float x, float z);
  eng::GameObject* stagePool(int stage) const;

  eng::GameObject* plainHolder_ = nullptr;  // the stage holder being built, when it adds no placement
};
