// The autopilot's maze map, and its walk through the first stages of many mazes.
#include <gtest/gtest.h>

#include <string>

#include "core/GameManager.h"
#include "lobby/CharacterManager.h"
#include "lobby/ServerManager.h"
#include "match/maze/MazeManager.h"
#include "match/player/Player_Controller.h"
#include "platform/net/net.h"
#include "scene/scene.h"
#include "tests/support/autopilot.h"
#include "tests/support/harness.h"

namespace {

using autopilot::CellPos;
using autopilot::MazeMap;

// Two tiny stages: 5 x 5 with the room (1..3, 1..3) open, then 3 x 5.
const char* kTwoStages =
    "5,5."
    "-7,-2,-7,-7,-7,"
    "-7,-2,-2,-2,-7,"
    "-7,-7,-7,-2,-7,"
    "-7,-2,-2,-2,-7,"
    "-7,-7,-7,-2,-7,"
    ";3,5."
    "-7,-2,-7,-7,-7,"
    "-7,-2,-2,0,-7,"
    "-7,-7,-7,-2,-7,#";

// Checks how stages are chained. The first covers z = 0 to 4 and leaves through column 3; row 5
// holds only the tunnel cell, so the second starts at z = 6. Its entrance is in its own column 1,
// so it is shifted to x0 = 3 - 1 = 2 to line up with the exit.
TEST(AutopilotMap, LaysTheStagesOutAsTheBuilderDoes) {
  std::string why;
  auto m = MazeMap::fromMapCode(kTwoStages, 13, &why);
  ASSERT_TRUE(m) << why;
  ASSERT_EQ(m->stages().size(), 2u);
  const MazeMap::Stage& second = m->stages()[1];
  EXPECT_EQ(second.x0, 2);
  EXPECT_EQ(second.z0, 6);
  EXPECT_EQ(m->stages()[0].exit(), (CellPos{3, 4}));
  EXPECT_EQ(m->at({3, 4}), MazeMap::Cell::Box);
  EXPECT_EQ(m->at({3, 5}), MazeMap::Cell::Open) << "the tunnel cell in the empty row";
  EXPECT_EQ(m->at({2, 5}), MazeMap::Cell::Void) << "beside the tunnel";
  EXPECT_EQ(m->at({4, 7}), MazeMap::Cell::Open) << "an object cell is walkable";
  EXPECT_EQ(m->at({0, -5}), MazeMap::Cell::Open) << "the start pad";
  EXPECT_EQ(m->stageOf({3, 7}), 1);
  // The tunnel row lies between the stages and belongs to neither, hence -1.
  EXPECT_EQ(m->stageOf({3, 5}), -1);
}

TEST(AutopilotMap, PathsGoThroughOpenCellsAndWaitForClosedOnes) {
  auto m = MazeMap::fromMapCode(kTwoStages, 13);
  ASSERT_TRUE(m);
  auto p = m->path({2, -3}, {3, 6});
  ASSERT_FALSE(p.empty());
  EXPECT_EQ(p.front(), (CellPos{2, -3}));
  EXPECT_EQ(p.back(), (CellPos{3, 6}));
  // The path includes both ends: four steps to the entrance at (1, 0) and eight more to (3, 6)
  // make 12 steps, or 13 cells.
  EXPECT_EQ(p.size(), 13u)
      << "the shortest way: in at (1, 0), round the wall, through the box and the tunnel";
  for (size_t i = 1; i < p.size(); ++i)
    EXPECT_EQ(std::abs(p[i].x - p[i - 1].x) + std::abs(p[i].z - p[i - 1].z), 1) << "4-way steps";
  // The predicate blocks cells that would be crossed, but not the goal, so a walker can be sent to
  // a box that is still closed.
  auto closed = [](CellPos c) { return c == CellPos{3, 4}; };
  EXPECT_TRUE(m->path({2, -3}, {3, 6}, closed).empty()) << "a standing box closes the way on";
  EXPECT_FALSE(m->path({2, -3}, {3, 4}, closed).empty()) << "a closed goal itself may be walked to";
  EXPECT_TRUE(m->path({2, -3}, {0, 1}).empty()) << "walls are never entered";
  // The header announces 5 x 5 cells but only one follows.
  EXPECT_FALSE(MazeMap::fromMapCode("5,5.-7,#", 13)) << "a code that does not read gives no map";
}

// One client alone in a room (on the in-process server) walks the first stage.
TEST(AutopilotWalk, FinishesTheFirstStageOfManyMazes) {
  scene::registerAll();
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    harness::Options o;
    o.clients = 1;
    o.seed = seed * 7919;
    o.setUp = [](eng::World& w, int) { w.loadSceneNow(1); };
    harness::Harness h(o);
    // A finished code ends in '#', which rules out the "none" that stands there before a maze
    // exists.
    auto built = [] {
      auto& g = GameManager::GM.get();
      return g && g->MM && !g->MM->mapcode.empty() && g->MM->mapcode.back() == '#' && net::inRoom();
    };
    ASSERT_TRUE(h.runUntil([&] { return h.in(0, built); }, 15));
    h.in(0, [] {
      CharacterManager& cm = *GameManager::GM->CM;
      cm.CharSelect(cm.GetCharSlot(1));
      GameManager::GM->EndSButton();
    });
    autopilot::Autopilot ap(h.world(0));
    // These calls queue the walk; the harness carries it out as it runs.
    ap.takeKey(0).openBox(0).enterStage(1);
    EXPECT_TRUE(h.runUntil([&] { return ap.idle(); }, 300)) << h.in(0, [&] { return ap.status(); });
    // Being idle only means that no work is left, so failure is asked for separately.
    EXPECT_FALSE(ap.failed()) << ap.failure();
  }
}

}  // namespace
