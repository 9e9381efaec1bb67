// The map code: the text form of a whole maze, the only description of a maze
// that travels between clients.
//
//   map code   = stage text { ";" stage text } "#"
//   stage text = rows "," cols "." { cell code "," }      (rows x cols items, row-major)
//
// Numbers are plain decimal integers ("-10", "0", "12"). Cell (r, c) is item
// r x cols + c of the list after the ".". Items after the first rows x cols (the
// empty item after the last ",") are not read.
//
// Cell codes, as the generator writes them: 0 and above an object (an index
// into MazeManager.MapObject; 3 and 11 are never object codes), -2 open floor,
// -7 plain wall, -8 sand wall, -9 ice wall, -10..-15 rotate block of type 0..5,
// -20..-25 rotate spike block of type 0..5. The reader reads every negative code:
// -1 and -3..-6 stand for nothing, -16..-19 for rotate blocks of type 6..9 and
// -26 and below for rotate spike blocks of type 6 and above.
//
// The master writes the code; every other client reads one that came over the
// network, so ReadMapCode checks the text whole before anyone acts on it and
// refuses anything out of shape: more than eight stages, a header that is not
// two odd sides of 3 to kMaxMapSide, fewer cell items than rows x cols, an item
// that is not a plain integer, an object code that does not index MapObject
// (or is 3 or 11); and a maze whose build would cost more than any real one
// (WithinBuildCost).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace maze {

// The grid a stage is generated in: [row][column].
using MazeGrid = std::vector<std::vector<int>>;

// Cell codes.
constexpr int kCellOpen = -2;
constexpr int kCellWall = -7;
constexpr int kCellSand = -8;
constexpr int kCellIce = -9;
constexpr int kCellRotate = -10;       // -10 - type, type 0..5
constexpr int kCellRotateSpike = -20;  // -20 - type, type 0..5
constexpr int kRotateTypes = 6;
// MapObject indices that stand for the rotate blocks; never written as object codes.
constexpr int kObjectRotateBlock = 3;
constexpr int kObjectRotateSpikeBlock = 11;

// Limits of a map code accepted from another client. The generator makes at most
// eight stages of 11..45 rows and 11..69 columns; the side limit leaves a margin.
constexpr int kMaxMapStages = 8;
constexpr int kMinMapSide = 3;
constexpr int kMaxMapSide = 101;
// The longest text a generated code can take at these limits (every item
// "-25,", a header per stage), rounded up; a longer text is refused whole.
constexpr size_t kMaxMapCodeLength = kMaxMapStages * (kMaxMapSide * kMaxMapSide * 4 + 16) + 1;

// What building a map code may cost every client. The shape limits above still
// let a code of eight 101 x 101 stages through, which takes seconds to build
// and freezes every frame after it; the builder's cost goes with the cells (a
// block or nothing each) and the objects (a template each, many with a routine
// or a trigger). The generator's largest maze has 7,042 cells (the largest
// stages of MazeManager::kMaxStageRooms) and at most about 500 objects (the
// scene's object counts of all stages, about 300, and a special wall on every
// 35th cell); the bounds are more than twice and four times that. An object is
// a cell with an object code or a rotate block code. Rotate spike blocks are by
// far the dearest object (four triggers turning with the block through the
// blocks around it: a tightly packed field of 2,048 costs about 24 ms a step,
// 160 well under a millisecond); the generator writes at most 13, so they have
// a bound of their own, more than ten times that.
constexpr int kMaxMapCells = 16384;
constexpr int kMaxMapObjects = 2048;
constexpr int kMaxMapRotateSpikeBlocks = 160;

struct MapStage {
  int rows = 0;
  int cols = 0;
  std::vector<int> cells;  // rows x cols, row-major
  int at(int r, int c) const { return cells[static_cast<size_t>(r) * static_cast<size_t>(cols) + c]; }
};

struct MapCode {
  std::vector<MapStage> stages;
};

// True for a code the reader reads (objectCount: the number of MapObject
// templates): every negative code, and the object codes of the table.
bool IsKnownCellCode(int code, int objectCount);

// Reads and checks a whole map code (with its final "#"). On a bad code returns
// nothing and, when `why` is given, says what was wrong.
std::optional<MapCode> ReadMapCode(std::string_view text, int objectCount, std::string* why = nullptr);

// True when building the maze costs no more than the bounds above allow; else
// says which bound it passes. ReadMapCode refuses a code that fails it.
bool WithinBuildCost(const MapCode& code, std::string* why = nullptr);

// Appends the stage text of a grid: rows "," cols "." and every cell followed by ",".
void WriteStageText(std::string& out, const MazeGrid& grid);

}  // namespace maze
