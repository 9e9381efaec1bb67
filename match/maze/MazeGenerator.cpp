// Maze generation: the master's half of MazeManager. Every random draw comes from
// the engine's shared generator, in a fixed order (the sizes, then stage by stage
// the special walls, the carver choice of stages 4 and 5, one draw per carving
// step, the object draws); the map code is the only result that leaves the master.
#include <algorithm>

#include "match/maze/MazeManager.h"
#include "platform/net/net.h"

using maze::MazeGrid;

namespace {

// Every 35th cell of the row-major sweep is a special-wall candidate.
constexpr int kSpecialWallPeriod = 35;

bool isWall(int code) {
  return code < -6;
}

}  // namespace

void MazeManager::GenerateMaze() {
  ClearMaze();
  const std::string code = MakeMapCode();
  net::instantiateRoomObject("Map/Fence", {1, 0, 0}, eng::Quat{}, 0);
  net::instantiateRoomObject("MazeElement", {1, 0, 0}, eng::Quat{}, 0, eng::ValueList{code});
  mapcode = "Loading";
}

std::string MazeManager::MakeMapCode() {
  // The draw order is part of the contract: stages 3, 5 and 7 draw the height first.
  s1w = eng::R(5, 9);
  s1h = eng::R(5, 9);
  s2w = eng::R(9, 13);
  s2h = eng::R(6, 9);
  s3h = eng::R(10, 14);
  s3w = eng::R(8, 11);
  s4w = eng::R(15, 18);
  s4h = eng::R(5, 7);
  s5h = eng::R(16, 21);
  s5w = eng::R(9, 13);
  s6w = eng::R(14, 17);
  s6h = eng::R(10, 16);
  s7h = eng::R(19, 23);
  s7w = eng::R(11, 16);
  s8w = eng::R(32, 35);
  s8h = eng::R(12, 14);
  return GenerateStages();
}

std::string MazeManager::GenerateStages() {
  std::string code;
  code.reserve(24000);
  for (int k = 1; k <= 8; ++k) {
    MazeGrid grid = CreateStageGrid(k);
    CarveStage(grid, k);
    if (k > 1) code.push_back(';');
    code += PlaceObjectsAndEncode(grid, k);
  }
  code.push_back('#');
  return code;
}

MazeGrid& MazeManager::CarveStage(MazeGrid& grid, int stage) {
  switch (stage) {
    case 1:
    case 3:
      return CarveBacktracker(grid);
    case 4:
    case 5:
      return CarveRandom(grid);
    default:
      return CarvePrim(grid);
  }
}

MazeGrid MazeManager::CreateStageGrid(int stage) {
  const int sizes[8][2] = {{s1w, s1h}, {s2w, s2h}, {s3w, s3h}, {s4w, s4h},
                           {s5w, s5h}, {s6w, s6h}, {s7w, s7h}, {s8w, s8h}};
  const int k = std::clamp(stage, 1, 8) - 1;
  cols = 2 * sizes[k][0] + 1;
  rows = 2 * sizes[k][1] + 1;
  MazeGrid grid(static_cast<size_t>(rows), std::vector<int>(static_cast<size_t>(cols), maze::kCellWall));

  // Special walls. One count runs through the whole sweep. A candidate in the
  // last row or column is not used and the count does not restart: it stays at
  // the period, so the next cell outside the last row and column takes the
  // special wall (after a candidate in the last column that is column 0 of the
  // next row, an outer-wall cell the builder shows as a plain block).
  int count = 0;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      count = std::min(count + 1, kSpecialWallPeriod);
      if (count < kSpecialWallPeriod || r == rows - 1 || c == cols - 1) continue;
      count = 0;
      int a = eng::R(0, 3);
      if (a == 0)
        grid[r][c] = maze::kCellSand;
      else if (a == 1)
        grid[r][c] = maze::kCellIce;
      else
        grid[r][c] = maze::kCellRotate - eng::R(0, maze::kRotateTypes);
    }
  }
  grid[0][1] = maze::kCellOpen;
  grid[rows - 1][cols - 2] = maze::kCellOpen;
  return grid;
}

DirectionList MazeManager::CarveDirections(const MazeGrid& grid, int r, int c) const {
  DirectionList d;
  if (c + 2 <= cols - 1 && isWall(grid[r][c + 2])) d.push_back(0);
  if (r > 1 && isWall(grid[r - 2][c])) d.push_back(1);
  if (c > 1 && isWall(grid[r][c - 2])) d.push_back(2);
  if (r + 2 <= rows - 1 && isWall(grid[r + 2][c])) d.push_back(3);
  return d;
}

int MazeManager::PickDirection(const DirectionList& directions) {
  return directions[eng::R(0, directions.size())];
}

MazeGrid& MazeManager::CarveBacktracker(MazeGrid& grid) {
  // Two stacks with a bottom marker; the walk ends when the marker is popped.
  std::vector<int> rowStack{0}, colStack{0};
  rowStack.reserve(static_cast<size_t>(rows * cols / 4 + 2));
  colStack.reserve(rowStack.capacity());
  grid[offset][offset] = maze::kCellOpen;
  eng::logDebug("start");
  int r = offset, c = offset;
  // Steps by direction: 0 right, 1 up (towards row 0), 2 left, 3 down.
  static constexpr int kDr[4] = {0, -1, 0, 1};
  static constexpr int kDc[4] = {1, 0, -1, 0};
  while (!rowStack.empty()) {
    const DirectionList d = CarveDirections(grid, r, c);
    if (d.empty()) {
      r = rowStack.back();
      c = colStack.back();
      rowStack.pop_back();
      colStack.pop_back();
      continue;
    }
    int dir = PickDirection(d);
    grid[r + kDr[dir]][c + kDc[dir]] = maze::kCellOpen;
    r += 2 * kDr[dir];
    c += 2 * kDc[dir];
    grid[r][c] = maze::kCellOpen;
    rowStack.push_back(r);
    colStack.push_back(c);
  }
  return grid;
}

int MazeManager::PickFrontierIndex(int count) {
  // R(0, count - 1): 0 .. count - 2, so the newest entry waits unless it is alone.
  return eng::R(0, count - 1);
}

MazeGrid& MazeManager::CarvePrim(MazeGrid& grid) {
  // Directions here: 0 towards row - 2, 1 towards column + 2, 2 towards row + 2, 3 towards column - 2.
  static constexpr int kDr[4] = {-1, 0, 1, 0};
  static constexpr int kDc[4] = {0, 1, 0, -1};
  // The three directions appended after a step, every one but the way back.
  static constexpr int kNext[4][3] = {{0, 1, 3}, {0, 1, 2}, {1, 2, 3}, {0, 3, 2}};
  grid[offset][offset] = maze::kCellOpen;
  struct Entry {
    int row, col, dir;
  };
  std::vector<Entry> frontier{{1, 1, 1}, {1, 1, 2}};
  // Every room is entered once and appends three entries.
  frontier.reserve(static_cast<size_t>(3 * ((rows / 2) * (cols / 2)) + 2));
  while (!frontier.empty()) {
    // Taken out by its place; later entries move down one place.
    const int i = PickFrontierIndex(static_cast<int>(frontier.size()));
    const Entry e = frontier[static_cast<size_t>(i)];
    frontier.erase(frontier.begin() + i);
    bool inside = false;
    switch (e.dir) {
      case 0:
        inside = e.row >= offset + 2;
        break;
      case 1:
        inside = e.col <= cols - offset - 3;
        break;
      case 2:
        inside = e.row <= rows - offset - 3;
        break;
      default:
        inside = e.col >= offset + 2;
        break;
    }
    if (!inside) continue;
    const int tr = e.row + 2 * kDr[e.dir], tc = e.col + 2 * kDc[e.dir];
    if (!isWall(grid[tr][tc])) continue;
    grid[e.row + kDr[e.dir]][e.col + kDc[e.dir]] = maze::kCellOpen;
    grid[tr][tc] = maze::kCellOpen;
    for (int nd : kNext[e.dir]) frontier.push_back({tr, tc, nd});
  }
  return grid;
}

MazeGrid& MazeManager::CarveRandom(MazeGrid& grid) {
  if (eng::R(0, 5) == 0) return CarveBacktracker(grid);
  return CarvePrim(grid);
}

std::vector<int>* MazeManager::StageCounts(int stage) {
  switch (stage) {
    case 1:
      return &ObjectCount;
    case 2:
      return &ObjectCount2;
    case 3:
      return &ObjectCount3;
    case 4:
      return &ObjectCount4;
    case 5:
      return &ObjectCount5;
    case 6:
      return &ObjectCount6;
    case 7:
      return &ObjectCount7;
    case 8:
      return &ObjectCount8;
    default:
      return nullptr;
  }
}

std::string MazeManager::PlaceObjectsAndEncode(MazeGrid& grid, int stage) {
  const std::vector<int>* counts = StageCounts(stage);
  if (!MapObject.empty() && counts && !grid.empty()) {
    const int gridRows = static_cast<int>(grid.size());
    const int gridCols = static_cast<int>(grid[0].size());
    const size_t n = std::min(MapObject.size(), counts->size());
    for (size_t i = 0; i < n; ++i) {
      for (int placed = 0; placed < (*counts)[i]; ++placed) {
        // The last row and column are never drawn; row 0 and column 0 are.
        int draws = 0;
        for (; draws < kMaxPlacementDraws; ++draws) {
          const int r = eng::R(0, gridRows - 1), c = eng::R(0, gridCols - 1);
          int& cell = grid[r][c];
          if (i == maze::kObjectRotateBlock || i == maze::kObjectRotateSpikeBlock) {
            if (cell != maze::kCellWall) continue;
            int base = i == maze::kObjectRotateBlock ? maze::kCellRotate : maze::kCellRotateSpike;
            cell = base - eng::R(0, maze::kRotateTypes);
          } else {
            if (cell != maze::kCellOpen) continue;
            cell = static_cast<int>(i);
          }
          break;
        }
        if (draws == kMaxPlacementDraws) {
          eng::logWarning(eng::cat("maze: stage ", stage, " has no room left for object ", i, "; ",
                                   (*counts)[i] - placed, " not placed"));
          break;
        }
      }
    }
  }
  std::string text;
  maze::WriteStageText(text, grid);
  return text;
}

void MazeManager::CheckObjectCounts() {
  const int templates = static_cast<int>(MapObject.size());
  for (int k = 1; k <= 8; ++k) {
    std::vector<int>& counts = *StageCounts(k);
    if (static_cast<int>(counts.size()) < templates) {
      eng::logError(eng::cat("maze: stage ", k, " has ", counts.size(), " counts for ", templates,
                             " object templates; the missing ones count 0"));
      counts.resize(static_cast<size_t>(templates), 0);
    }
    // What the smallest grid of the stage surely holds outside its last row and
    // column: 2wh open cells (the rooms, the w h - 1 passages of the tree and the
    // entrance), and of the 4wh cells there all but those and the special walls
    // stay plain walls.
    const int w = kMinStageRooms[static_cast<size_t>(k - 1)][0];
    const int h = kMinStageRooms[static_cast<size_t>(k - 1)][1];
    const int gridCells = (2 * w + 1) * (2 * h + 1);
    int openRoom = 2 * w * h;
    int wallRoom = 2 * w * h - gridCells / kSpecialWallPeriod;
    for (int i = 0; i < templates; ++i) {
      int& n = counts[static_cast<size_t>(i)];
      if (n < 0) n = 0;
      if (!MapObject[static_cast<size_t>(i)] && i != maze::kObjectRotateBlock &&
          i != maze::kObjectRotateSpikeBlock) {
        if (n > 0)
          eng::logError(eng::cat("maze: stage ", k, " counts ", n, " of object ", i,
                                 " whose template is missing; it counts 0"));
        n = 0;
        continue;
      }
      int& room = (i == maze::kObjectRotateBlock || i == maze::kObjectRotateSpikeBlock) ? wallRoom : openRoom;
      if (n > room) {
        eng::logError(eng::cat("maze: stage ", k, " counts ", n, " of object ", i,
                               " but its smallest grid has room for ", room, "; it counts ", room));
        n = room;
      }
      room -= n;
    }
  }
}
