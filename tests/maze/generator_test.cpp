/*
 * Tests maze generation on a bare world that holds one MazeManager. Each test sets room or object
 * counts and then runs the generation steps singly, or all together through MakeMapCode or
 * GenerateStages. The steps need their order: CreateStageGrid lays walls and doors, a carver opens
 * rooms and passages, and PlaceObjectsAndEncode scatters objects over the carved grid and returns
 * its text. Draws come from the world's random source, so a seed repeats a run and a script fixes
 * chosen draws. isPerfect judges grids that are carved but still without objects, while finished
 * codes are read back through ReadMapCode.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <queue>
#include <set>
#include <string>
#include <vector>

#include "match/maze/MapCode.h"
#include "match/maze/MazeManager.h"
#include "platform/engine/engine.h"
#include "scene/maze_data.h"

namespace {

using maze::MazeGrid;

// A template that builds nothing. The generator tests need only a non-null entry for each object
// number, because a null entry counts as a missing template and its objects are not scattered.
const eng::Template kDummy{"Test/Object", [](eng::GameObject&) {}};

// The codes a special wall may have: -8, -9 or a rotate block from -10 to -15. The plain wall and
// the rotate spike codes from -20 down give false, so a scattered spike block is not mistaken for
// a special wall.
bool special(int code) {
  return code == -8 || code == -9 || (code <= -10 && code >= -15);
}

// A world with one maze manager whose stage objects are 13 templates.
struct Generator {
  // The members are built in declaration order, so the world exists before the scope that makes it
  // current, and the scope ends before the world does. The manager must be created after both.
  explicit Generator(unsigned seed)
      : world(eng::WorldConfig{"gen", 0.02f, 1.0f / 3, seed, false}), scope(world) {
    mm = world.createObject("MazeManager")->addComponent<MazeManager>();
    mm->MapObject.assign(13, &kDummy);
    // StageCounts takes stage numbers from 1 to 8. All counts start at 0, so a test scatters only
    // what it asks for.
    for (int k = 1; k <= 8; ++k) mm->StageCounts(k)->assign(13, 0);
  }
  // Sets stage 1 only, so it has an effect on CreateStageGrid(1) and not on the other stages.
  // Sizes are in rooms: w by h rooms become 2h + 1 rows and 2w + 1 columns, so 5 by 5 gives an 11
  // by 11 grid.
  void setRooms(int w, int h) {
    mm->s1w = w;
    mm->s1h = h;
  }
  eng::World world;
  eng::World::Scope scope;
  // Belongs to the world, so it is valid only as long as this Generator lives.
  MazeManager* mm;
};

// Every room open, the outer wall closed but for the entrance and the exit, and
// the open cells a tree: connected and with one edge fewer than cells.
::testing::AssertionResult isPerfect(const MazeGrid& g) {
  const int rows = static_cast<int>(g.size()), cols = static_cast<int>(g[0].size());
  auto open = [&](int r, int c) { return g[r][c] == maze::kCellOpen; };
  // Rooms lie where row and column are both odd; the cells between them are walls or passages.
  for (int r = 1; r < rows; r += 2)
    for (int c = 1; c < cols; c += 2)
      if (!open(r, c)) return ::testing::AssertionFailure() << "room " << r << "," << c << " closed";
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      bool outer = r == 0 || c == 0 || r == rows - 1 || c == cols - 1;
      // The entrance is the second cell of the top row and the exit the last but one of the bottom
      // row. In a grid one room wide both are in column 1.
      bool door = (r == 0 && c == 1) || (r == rows - 1 && c == cols - 2);
      if (outer && open(r, c) != door)
        return ::testing::AssertionFailure() << "outer wall at " << r << "," << c;
      // Apart from open cells only codes of -7 and below may stand here. An object number (0 or
      // more) fails, so the check has to run before objects are placed.
      if (g[r][c] != maze::kCellOpen && g[r][c] >= -6)
        return ::testing::AssertionFailure() << "code " << g[r][c] << " at " << r << "," << c;
    }
  int cells = 0, edges = 0;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      if (!open(r, c)) continue;
      ++cells;
      // Looking only right and down counts each pair of open neighbours once. A single room gives
      // the open cells (0,1), (1,1) and (2,1): 3 cells and 2 edges.
      if (c + 1 < cols && open(r, c + 1)) ++edges;
      if (r + 1 < rows && open(r + 1, c)) ++edges;
    }
  std::vector<std::vector<bool>> seen(rows, std::vector<bool>(cols, false));
  std::queue<std::pair<int, int>> q;
  q.push({0, 1});
  // A cell is marked when it is queued, not when it is taken out, so it can't enter the queue
  // twice and reached counts it once. The start is known to be open from the outer wall check
  // above.
  seen[0][1] = true;
  int reached = 0;
  while (!q.empty()) {
    auto [r, c] = q.front();
    q.pop();
    ++reached;
    const int dr[4] = {1, -1, 0, 0}, dc[4] = {0, 0, 1, -1};
    for (int i = 0; i < 4; ++i) {
      int nr = r + dr[i], nc = c + dc[i];
      if (nr < 0 || nc < 0 || nr >= rows || nc >= cols || seen[nr][nc] || !open(nr, nc)) continue;
      seen[nr][nc] = true;
      q.push({nr, nc});
    }
  }
  if (reached != cells)
    return ::testing::AssertionFailure() << reached << " of " << cells << " open cells reached";
  // Every open cell has been reached by now, so the edges can't be fewer than cells - 1; a
  // difference here means that some passage closes a loop.
  if (edges != cells - 1)
    return ::testing::AssertionFailure() << edges << " edges for " << cells << " cells: a loop";
  return ::testing::AssertionSuccess();
}

TEST(MazeGeneration, BothCarversGiveAPerfectMazeOnManySizes) {
  Generator g(11);
  int grids = 0;
  // Widths run 1, 4, ... 34 and heights 1, 4, ... 22, which ends at the greatest width and height
  // in kStageRooms and starts at the single room, where entrance and exit share a column.
  for (int w = 1; w <= 34; w += 3) {
    for (int h = 1; h <= 22; h += 3) {
      for (int carver = 0; carver < 2; ++carver) {
        for (int rep = 0; rep < 3; ++rep) {
          g.setRooms(w, h);
          MazeGrid grid = g.mm->CreateStageGrid(1);
          if (carver == 0)
            g.mm->CarveBacktracker(grid);
          else
            g.mm->CarvePrim(grid);
          ASSERT_TRUE(isPerfect(grid)) << "carver " << carver << " on " << w << " x " << h;
          ++grids;
        }
      }
    }
  }
  // 12 widths, 8 heights, 2 carvers and 3 repeats make 576 grids; the count shows that no loop was
  // cut short.
  EXPECT_EQ(grids, 12 * 8 * 2 * 3);
}

// Equal seeds must give equal codes and another seed a different one. The object counts are the
// same in all three worlds, so the seed is the only difference between them.
TEST(MazeGeneration, SameDrawsGiveTheSameMapCode) {
  Generator a(99), b(99), c(100);
  for (Generator* g : {&a, &b, &c})
    for (int k = 1; k <= 8; ++k) *g->mm->StageCounts(k) = {3, 2, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  std::string codeA, codeB, codeC;
  {
    // Three Generators are alive at once and each opened its own scope, so the world to draw from
    // has to be made current again before its manager generates.
    eng::World::Scope s(a.world);
    codeA = a.mm->MakeMapCode();
  }
  {
    eng::World::Scope s(b.world);
    codeB = b.mm->MakeMapCode();
  }
  {
    eng::World::Scope s(c.world);
    codeC = c.mm->MakeMapCode();
  }
  EXPECT_EQ(codeA, codeB);
  EXPECT_NE(codeA, codeC);
}

TEST(MazeGeneration, MapCodeHoldsEightStagesOfTheDrawnSizes) {
  Generator g(5);
  for (int k = 1; k <= 8; ++k) *g.mm->StageCounts(k) = {4, 2, 1, 3, 1, 1, 1, 1, 1, 1, 1, 2, 1};
  for (int round = 0; round < 20; ++round) {
    const std::string code = g.mm->MakeMapCode();
    ASSERT_EQ(code.back(), '#');
    // Seven separators stand between eight stages. The last stage is followed by "#" alone, which
    // the next check confirms.
    EXPECT_EQ(std::count(code.begin(), code.end(), ';'), 7);
    EXPECT_EQ(code.find(";#"), std::string::npos);
    std::string why;
    auto read = maze::ReadMapCode(code, 13, &why);
    ASSERT_TRUE(read) << why;
    // MakeMapCode leaves the sizes it drew in these fields, so they are read after the call and
    // anew in each round.
    const int sizes[8][2] = {{g.mm->s1w, g.mm->s1h}, {g.mm->s2w, g.mm->s2h}, {g.mm->s3w, g.mm->s3h},
                             {g.mm->s4w, g.mm->s4h}, {g.mm->s5w, g.mm->s5h}, {g.mm->s6w, g.mm->s6h},
                             {g.mm->s7w, g.mm->s7h}, {g.mm->s8w, g.mm->s8h}};
    for (int k = 0; k < 8; ++k) {
      const auto& lo = MazeManager::kMinStageRooms[k];
      const auto& hi = MazeManager::kMaxStageRooms[k];
      EXPECT_GE(sizes[k][0], lo[0]);
      EXPECT_LE(sizes[k][0], hi[0]);
      EXPECT_GE(sizes[k][1], lo[1]);
      EXPECT_LE(sizes[k][1], hi[1]);
      const auto& st = read->stages[k];
      EXPECT_EQ(st.cols, 2 * sizes[k][0] + 1);
      EXPECT_EQ(st.rows, 2 * sizes[k][1] + 1);
      // The exit is never given an object.
      EXPECT_EQ(st.at(st.rows - 1, st.cols - 2), maze::kCellOpen);
    }
  }
}

// The room counts of the eight stages, width w and height h, lowest and
// highest, and whether the stage draws its height before its width.
struct StageRooms {
  int wLow, wHigh, hLow, hHigh;
  bool heightFirst;
};
// Written out here instead of taken from MazeManager's constants, so a change to the generator's
// ranges or draw order has to be repeated in this table.
constexpr StageRooms kStageRooms[8] = {
    {5, 8, 5, 8, false},   {9, 12, 6, 8, false},    {8, 10, 10, 13, true},  {15, 17, 5, 6, false},
    {9, 12, 16, 20, true}, {14, 16, 10, 15, false}, {11, 15, 19, 22, true}, {32, 34, 12, 13, false},
};

TEST(MazeGeneration, EachStageDrawsItsSizeFromItsOwnRangesInTheDrawOrder) {
  // The sixteen size draws scripted: every value one below its range, every
  // value one above it, and a value inside it that differs from the other side's;
  // the stage headers of the map code show what each stage took.
  enum Script { kBelow, kAbove, kInside };
  for (Script script : {kBelow, kAbove, kInside}) {
    SCOPED_TRACE(script == kBelow ? "below" : script == kAbove ? "above" : "inside");
    Generator g(31);
    std::vector<double> draws;
    std::vector<std::pair<int, int>> rooms;  // (w, h) each stage ends with
    for (const StageRooms& st : kStageRooms) {
      double w = 0, h = 0;
      int ew = 0, eh = 0;
      switch (script) {
        // A draw under the range must end at its lowest value: stage 1 gets 4 by 4 and is expected
        // to have 5 by 5 rooms, an 11 by 11 grid.
        case kBelow:
          w = st.wLow - 1, h = st.hLow - 1, ew = st.wLow, eh = st.hLow;
          break;
        case kAbove:
          w = st.wHigh + 1, h = st.hHigh + 1, ew = st.wHigh, eh = st.hHigh;
          break;
        // Both values are in range and differ, so swapped draws show up. Stage 1 gets w = 6 and h
        // = 7, which is 13 columns and 15 rows; taken in the wrong order they would give 15
        // columns and 13 rows.
        case kInside:
          w = ew = st.wLow + 1, h = eh = st.hHigh - 1;
          break;
      }
      if (st.heightFirst) {
        draws.push_back(h);
        draws.push_back(w);
      } else {
        draws.push_back(w);
        draws.push_back(h);
      }
      rooms.push_back({ew, eh});
    }
    g.world.random().script(draws);
    const std::string code = g.mm->MakeMapCode();
    // All sixteen values must have been used. A value left over would mean that some stage did not
    // draw both its sides.
    EXPECT_EQ(g.world.random().scriptedLeft(), 0u);
    auto read = maze::ReadMapCode(code, 13);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->stages.size(), 8u);
    for (size_t k = 0; k < 8; ++k) {
      EXPECT_EQ(read->stages[k].cols, 2 * rooms[k].first + 1) << "stage " << k + 1;
      EXPECT_EQ(read->stages[k].rows, 2 * rooms[k].second + 1) << "stage " << k + 1;
    }
  }
}

TEST(MazeGeneration, EachStageIsCarvedByItsOwnCarver) {
  // The backtracker writes "start" to the log; stages 4 and 5 choose their
  // carver with R(0, 5), the backtracker on 0. The first draw of the carving is
  // scripted to 0, then to 1.
  struct Row {
    int stage;
    bool backtrackerOn0, backtrackerOn1;
  };
  // Where both flags are equal the first draw has no say in the carver; only stages 4 and 5 change
  // with it.
  const Row rows[] = {{1, true, true},  {2, false, false}, {3, true, true},   {4, true, false},
                      {5, true, false}, {6, false, false}, {7, false, false}, {8, false, false}};
  Generator g(41);
  int starts = 0;
  g.world.setLogSink([&](eng::LogLevel, std::string_view line) { starts += line == "start"; });
  for (const Row& row : rows) {
    for (int first : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "stage " << row.stage << ", first draw " << first);
      MazeGrid grid = g.mm->CreateStageGrid(row.stage);
      // The counter is cleared and the draw scripted after the grid is made, so nothing that
      // CreateStageGrid logs or draws can affect the result.
      starts = 0;
      g.world.random().script({static_cast<double>(first)});
      g.mm->CarveStage(grid, row.stage);
      EXPECT_EQ(starts, (first == 0 ? row.backtrackerOn0 : row.backtrackerOn1) ? 1 : 0);
      EXPECT_TRUE(isPerfect(grid));
    }
  }
}

TEST(MazeGeneration, SpecialWallsOfAnElevenByElevenGrid) {
  Generator g(3);
  for (int rep = 0; rep < 20; ++rep) {
    g.setRooms(5, 5);
    MazeGrid grid = g.mm->CreateStageGrid(1);
    ASSERT_EQ(grid.size(), 11u);
    for (int r = 0; r < 11; ++r)
      for (int c = 0; c < 11; ++c) {
        // Counting cells row by row from 0, these are 34, 69 and 104, the last of each run of 35:
        // 3 * 11 + 1 = 34. The next would be 139, past the 121 cells of the grid.
        bool candidate = (r == 3 && c == 1) || (r == 6 && c == 3) || (r == 9 && c == 5);
        bool door = (r == 0 && c == 1) || (r == 10 && c == 9);
        if (candidate)
          EXPECT_TRUE(special(grid[r][c])) << r << "," << c << ": " << grid[r][c];
        else
          EXPECT_EQ(grid[r][c], door ? maze::kCellOpen : maze::kCellWall) << r << "," << c;
      }
    // (6,3) lies between the rooms (5,3) and (7,3), so it keeps its special code unless the carver
    // makes a passage there. The other two candidates are rooms themselves and are opened in every
    // maze.
    const int passage = grid[6][3];
    g.mm->CarveBacktracker(grid);
    EXPECT_EQ(grid[3][1], maze::kCellOpen);
    EXPECT_EQ(grid[9][5], maze::kCellOpen);
    EXPECT_TRUE(grid[6][3] == passage || grid[6][3] == maze::kCellOpen);
  }
}

TEST(MazeGeneration, SpecialWallCandidateInTheLastColumnGoesToTheNextCell) {
  // 35 columns: the first candidate is (0, 34), in the last column; the special
  // wall goes to the next cell, (1, 0), and from there every 35th cell is column 0,
  // down to row 9 (row 10 is the last row).
  Generator g(8);
  g.setRooms(17, 5);
  MazeGrid grid = g.mm->CreateStageGrid(1);
  ASSERT_EQ(grid[0].size(), 35u);
  EXPECT_EQ(grid[0][34], maze::kCellWall);
  std::set<std::pair<int, int>> found;
  for (int r = 0; r < 11; ++r)
    for (int c = 0; c < 35; ++c)
      if (special(grid[r][c])) found.insert({r, c});
  std::set<std::pair<int, int>> expected;
  for (int r = 1; r <= 9; ++r) expected.insert({r, 0});
  EXPECT_EQ(found, expected);
}

// For a frontier of n entries the pick lies in 0 to n - 2, so two entries always give 0. One entry
// would leave that range empty and gives 0 as its own case.
TEST(MazeGeneration, FrontierPickNeverTakesTheLastEntryUnlessAlone) {
  Generator g(21);
  EXPECT_EQ(g.mm->PickFrontierIndex(1), 0);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(g.mm->PickFrontierIndex(2), 0);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) seen.insert(g.mm->PickFrontierIndex(6));
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3, 4}));
}

TEST(MazeGeneration, ObjectsGoOnOpenCellsAndRotateBlocksOnPlainWalls) {
  Generator g(13);
  const std::vector<int> counts{5, 4, 3, 6, 2, 2, 2, 2, 2, 2, 2, 5, 2};
  for (int rep = 0; rep < 10; ++rep) {
    g.setRooms(8, 8);
    *g.mm->StageCounts(1) = counts;
    MazeGrid grid = g.mm->CreateStageGrid(1);
    g.mm->CarvePrim(grid);
    // Copied after carving, so each difference found below comes from the scattering. Two objects
    // on one cell would show as one change and make the counts fall short.
    const MazeGrid before = grid;
    const std::string text = g.mm->PlaceObjectsAndEncode(grid, 1);
    std::vector<int> placed(13, 0);
    int rotate = 0, rotateSpike = 0;
    for (size_t r = 0; r < grid.size(); ++r)
      for (size_t c = 0; c < grid[r].size(); ++c) {
        const int was = before[r][c], now = grid[r][c];
        if (was == now) continue;
        EXPECT_NE(r, grid.size() - 1);
        EXPECT_NE(c, grid[r].size() - 1);
        if (now >= 0) {
          EXPECT_EQ(was, maze::kCellOpen);
          EXPECT_NE(now, maze::kObjectRotateBlock);
          EXPECT_NE(now, maze::kObjectRotateSpikeBlock);
          ++placed[static_cast<size_t>(now)];
        } else {
          // Rotate blocks replace plain walls only; a special wall keeps the code it had.
          EXPECT_EQ(was, maze::kCellWall);
          if (now <= -10 && now >= -15)
            ++rotate;
          else if (now <= -20 && now >= -25)
            ++rotateSpike;
          else
            ADD_FAILURE() << "code " << now;
        }
      }
    // Objects 3 and 11 are the rotate block and the rotate spike block. They are written as
    // negative codes on walls and so are counted apart.
    for (int i = 0; i < 13; ++i)
      if (i != 3 && i != 11) {
        EXPECT_EQ(placed[static_cast<size_t>(i)], counts[static_cast<size_t>(i)]) << i;
      }
    EXPECT_EQ(rotate, counts[3]);
    EXPECT_EQ(rotateSpike, counts[11]);
    std::string expected;
    maze::WriteStageText(expected, grid);
    EXPECT_EQ(text, expected);
  }
}

TEST(MazeGeneration, WithoutStageObjectsNothingIsScattered) {
  Generator g(4);
  g.mm->MapObject.clear();
  g.setRooms(6, 6);
  MazeGrid grid = g.mm->CreateStageGrid(1);
  g.mm->CarveBacktracker(grid);
  const MazeGrid before = grid;
  g.mm->PlaceObjectsAndEncode(grid, 1);
  EXPECT_EQ(grid, before);
}

// Where 50 and 47 come from: 25 rooms, 24 passages and 2 doors are 51 open cells, less the exit in
// the unused last row. Without last row and column 100 cells remain; less the 50 open ones and up
// to 3 special walls, 47 are left.
TEST(MazeGeneration, CountsThatDoNotFitAreBroughtDownAtLoad) {
  Generator g(6);
  // Stage 1's smallest grid (5 x 5 rooms) has 50 open cells and at least 47 plain walls.
  *g.mm->StageCounts(1) = {40, 40, 0, 30, 0, 0, 0, 0, 0, 0, 0, 30, 0};
  g.mm->ObjectCount8 = {1};      // too short: the missing counts are 0
  g.mm->MapObject[5] = nullptr;  // a missing template is not scattered
  *g.mm->StageCounts(2) = {0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0};
  g.mm->CheckObjectCounts();
  // Counts are granted in object order from two separate stocks. Object 0 takes 40 of the 50 open
  // cells and object 1 gets the last 10; object 3 takes 30 of the 47 walls and object 11 gets 17.
  EXPECT_EQ(g.mm->ObjectCount, (std::vector<int>{40, 10, 0, 30, 0, 0, 0, 0, 0, 0, 0, 17, 0}));
  EXPECT_EQ(g.mm->ObjectCount8.size(), 13u);
  EXPECT_EQ(g.mm->ObjectCount2[5], 0);
  // What is left fits the smallest grid: generation on it ends with every object placed.
  g.setRooms(5, 5);
  MazeGrid grid = g.mm->CreateStageGrid(1);
  g.mm->CarvePrim(grid);
  g.mm->PlaceObjectsAndEncode(grid, 1);
  int objects = 0;
  // Rotate blocks are negative and not counted, so 50 means that objects 0 and 1 fill every open
  // cell they may use.
  for (const auto& row : grid)
    for (int v : row) objects += v >= 0;
  EXPECT_EQ(objects, 50);
}

TEST(MazeGeneration, ScatteringEndsWhenTheGridIsFull) {
  // Counts past the grid (never checked) still end: the attempts are bounded.
  Generator g(7);
  g.setRooms(5, 5);
  *g.mm->StageCounts(1) = {100000, 100000, 0, 100000, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  MazeGrid grid = g.mm->CreateStageGrid(1);
  g.mm->CarveBacktracker(grid);
  g.mm->PlaceObjectsAndEncode(grid, 1);
  // The last row and column are left out because nothing is scattered there, so the exit stays
  // open even in a full grid.
  for (size_t r = 0; r + 1 < grid.size(); ++r)
    for (size_t c = 0; c + 1 < grid[r].size(); ++c) EXPECT_NE(grid[r][c], maze::kCellOpen) << r << "," << c;
}

}  // namespace

namespace {

// The map code's build bounds stand well above the largest mazes that the
// generator makes with the scene's object counts.
TEST(MazeGeneration, TheLargestGeneratedMazesAreFarInsideTheBuildBounds) {
  Generator g(21);
  for (int k = 1; k <= 8; ++k)
    for (size_t i = 0; i < scene::stageObjects().size(); ++i)
      (*g.mm->StageCounts(k))[i] = scene::stageObjects()[i].counts[static_cast<size_t>(k - 1)];
  const auto& hi = MazeManager::kMaxStageRooms;
  for (int round = 0; round < 10; ++round) {
    int* sizes[8][2] = {{&g.mm->s1w, &g.mm->s1h}, {&g.mm->s2w, &g.mm->s2h}, {&g.mm->s3w, &g.mm->s3h},
                        {&g.mm->s4w, &g.mm->s4h}, {&g.mm->s5w, &g.mm->s5h}, {&g.mm->s6w, &g.mm->s6h},
                        {&g.mm->s7w, &g.mm->s7h}, {&g.mm->s8w, &g.mm->s8h}};
    for (size_t k = 0; k < 8; ++k) {
      *sizes[k][0] = hi[k][0];
      *sizes[k][1] = hi[k][1];
    }
    // Uses the sizes just set, where MakeMapCode would draw new ones. The exact cell total below
    // proves it: 17 * 17 for stage 1 up to 27 * 69 for stage 8 add up to 7042.
    const std::string code = g.mm->GenerateStages();
    std::string why;
    auto read = maze::ReadMapCode(code, 13, &why);
    ASSERT_TRUE(read) << why;
    int cells = 0, objects = 0, spikeBlocks = 0;
    for (const auto& st : read->stages) {
      cells += st.rows * st.cols;
      for (int cell : st.cells) {
        // Rotate blocks count as objects too, and a rotate spike block is counted in both totals.
        // The special walls -8 and -9 are in neither.
        objects += cell >= 0 || cell <= maze::kCellRotate;
        spikeBlocks += cell <= maze::kCellRotateSpike;
      }
    }
    EXPECT_EQ(cells, 7042);
    EXPECT_LE(cells * 2, maze::kMaxMapCells);
    EXPECT_LE(objects * 4, maze::kMaxMapObjects) << objects << " objects";
    EXPECT_LE(spikeBlocks * 10, maze::kMaxMapRotateSpikeBlocks) << spikeBlocks << " rotate spike blocks";
  }
}

}  // namespace
