/*
 * Tests the text form of mazes in both directions: WriteStageText turns a grid into one stage's
 * text, and ReadMapCode turns a whole code into stages or refuses it with a reason. Stage texts
 * are joined by ";" and closed by "#", which the callers add and the writer does not. Malformed
 * codes are made by hand or by swapping one cell of a small valid stage, so that a single fault
 * decides the result. Larger codes built by stagesOf test the limits on cells, objects and rotate
 * spike blocks, at the limit and one step past it.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "match/maze/MapCode.h"

namespace {

using maze::MazeGrid;
using maze::ReadMapCode;

// The two-room stage of the map code's own example.
const MazeGrid kTwoRooms{{-7, -2, -7, -7, -7}, {-7, -2, -2, 0, -7}, {-7, -7, -7, -2, -7}};
// The header gives rows and then columns, closed by a dot; the 15 cells follow row by row, each
// with a comma after it, the last one too.
const char* kTwoRoomsText = "3,5.-7,-2,-7,-7,-7,-7,-2,-2,0,-7,-7,-7,-7,-2,-7,";

// WriteStageText appends to the string it is given, so it needs an empty one here to yield a
// single stage.
std::string stageText(const MazeGrid& g) {
  std::string s;
  maze::WriteStageText(s, g);
  return s;
}

TEST(MapCode, WriterWritesTheDocumentedStageText) {
  EXPECT_EQ(stageText(kTwoRooms), kTwoRoomsText);
  // Negative codes keep their sign, zero and objects have none.
  EXPECT_EQ(stageText({{-10, 12, 0}, {-25, -2, 7}, {-7, -8, -9}}), "3,3.-10,12,0,-25,-2,7,-7,-8,-9,");
}

TEST(MapCode, WritingAndReadingAgree) {
  const MazeGrid other{{-7, -2, -7, -7, -7, -7, -7},
                       {-7, 1, -2, -2, -2, 4, -7},
                       {-7, -10, -7, -8, -7, -9, -7},
                       {-7, -2, -2, 2, -7, -2, -7},
                       {-7, -7, -21, -7, -15, -2, -7}};
  const std::string code = stageText(kTwoRooms) + ";" + stageText(other) + "#";
  EXPECT_EQ(code.substr(0, code.find(';')), kTwoRoomsText);
  auto read = ReadMapCode(code, 13);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->stages.size(), 2u);
  const MazeGrid* grids[2] = {&kTwoRooms, &other};
  for (size_t n = 0; n < 2; ++n) {
    const auto& st = read->stages[n];
    const MazeGrid& g = *grids[n];
    ASSERT_EQ(st.rows, static_cast<int>(g.size()));
    ASSERT_EQ(st.cols, static_cast<int>(g[0].size()));
    for (int r = 0; r < st.rows; ++r)
      for (int c = 0; c < st.cols; ++c) EXPECT_EQ(st.at(r, c), g[r][c]) << n << ":" << r << "," << c;
  }
}

// The reader takes rows times columns cells, here 15, and ignores what follows up to the "#". The
// comma after the last cell may therefore be there or not, and surplus items do no harm.
TEST(MapCode, ItemsAfterTheCellsAreNotRead) {
  // The empty item after the last "," and a "#" right behind the last cell.
  auto a = ReadMapCode(std::string(kTwoRoomsText) + "#", 13);
  ASSERT_TRUE(a);
  auto b = ReadMapCode("3,5.-7,-2,-7,-7,-7,-7,-2,-2,0,-7,-7,-7,-7,-2,-7#", 13);
  ASSERT_TRUE(b);
  EXPECT_EQ(a->stages[0].cells, b->stages[0].cells);
  auto c = ReadMapCode(std::string(kTwoRoomsText) + "5,6,#", 13);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->stages[0].cells, a->stages[0].cells);
}

// Each stage is valid on its own, so only their number can cause the refusal, and the reason has
// to name it.
TEST(MapCode, EightStagesAreReadNineAreRefused) {
  std::string eight, nine;
  for (int i = 0; i < 8; ++i) eight += (i ? ";" : "") + std::string(kTwoRoomsText);
  nine = eight + ";" + kTwoRoomsText;
  auto ok = ReadMapCode(eight + "#", 13);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->stages.size(), 8u);
  std::string why;
  EXPECT_FALSE(ReadMapCode(nine + "#", 13, &why));
  EXPECT_NE(why.find("stages"), std::string::npos) << why;
}

struct BadCode {
  const char* name;
  std::string text;
};

class MapCodeFromAnotherClient : public ::testing::TestWithParam<BadCode> {};

// The reason must not be empty, since it is all that tells the caller why a code was turned down.
TEST_P(MapCodeFromAnotherClient, IsRefusedWithAReason) {
  std::string why;
  EXPECT_FALSE(ReadMapCode(GetParam().text, 13, &why)) << GetParam().name;
  EXPECT_FALSE(why.empty());
}

// The index is row * 5 + column: 3 is the wall at (0,3), and 8 is (1,3), where the stage has its
// object 0. Since all else stays valid, the replaced item alone decides whether the code is read.
std::string withCell(int index, const std::string& item) {
  // The two-room stage with one of its fifteen items replaced.
  std::vector<std::string> items{"-7", "-2", "-7", "-7", "-7", "-7", "-2", "-2",
                                 "0",  "-7", "-7", "-7", "-7", "-2", "-7"};
  items[static_cast<size_t>(index)] = item;
  std::string s = "3,5.";
  for (const auto& i : items) s += i + ",";
  return s + "#";
}

// With 13 objects the codes 0 to 12 exist, but 3 and 11 are refused because rotate blocks are
// written as negative codes. The number cases go one past the int range, as with -2147483649, and
// far past it, and two sides of 2147483647 have a product that no 32-bit int holds. The longest
// case is one character over kMaxMapCodeLength.
INSTANTIATE_TEST_SUITE_P(
    Checks, MapCodeFromAnotherClient,
    ::testing::Values(
        BadCode{"empty", ""}, BadCode{"only the end", "#"}, BadCode{"no final hash", kTwoRoomsText},
        BadCode{"hash inside", std::string(kTwoRoomsText) + "#;" + kTwoRoomsText + "#"},
        BadCode{"empty stage", std::string(kTwoRoomsText) + ";;" + kTwoRoomsText + "#"},
        BadCode{"empty last stage", std::string(kTwoRoomsText) + ";#"}, BadCode{"no dot", "3,5,-7,-2,-7#"},
        BadCode{"one header item", "3.-7,-2,-7,-7,-7,-7,-7,-7,-7,#"},
        BadCode{"three header items", "3,3,3.-7,-2,-7,-7,-2,-7,-7,-2,-7,#"},
        BadCode{"even rows", "4,3.-7,-2,-7,-7,-2,-7,-7,-2,-7,-7,-2,-7,#"},
        BadCode{"side of one", "1,3.-7,-2,-7,#"}, BadCode{"negative side", "-3,3.-7,-2,-7,#"},
        BadCode{"side past the limit", "103,3.#"}, BadCode{"huge side", "99999999999,3.#"},
        BadCode{"rows times cols overflow", "2147483647,2147483647.#"},
        BadCode{"too few cells", "3,5.-7,-2,-7,-7,-7,-7,-2,-2,0,-7,-7,-7,-7,-2,#"},
        BadCode{"too few cells, no comma", "3,5.-7,-2,-7#"}, BadCode{"letter in a cell", withCell(3, "7a")},
        BadCode{"plus sign", withCell(3, "+1")}, BadCode{"space", withCell(3, " -7")},
        BadCode{"empty item", withCell(3, "")}, BadCode{"lone minus", withCell(3, "-")},
        BadCode{"below the int range", withCell(3, "-2147483649")},
        BadCode{"far below the int range", withCell(3, "-99999999999")},
        BadCode{"object 3", withCell(8, "3")}, BadCode{"object 11", withCell(8, "11")},
        BadCode{"object past the table", withCell(8, "13")},
        BadCode{"object far past the table", withCell(8, "99999")},
        BadCode{"foreign character", withCell(3, "-7\n")},
        BadCode{"longer than any map code", std::string(maze::kMaxMapCodeLength, '-') + "#"}),
    [](const auto& info) {
      // GoogleTest allows only letters, digits and underscores in these names, so "no dot" becomes
      // "no_dot". Two cases must not turn into the same name. The cast is needed because isalnum
      // is undefined for negative char values.
      std::string n;
      for (char ch : std::string(info.param.name))
        n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return n;
    });

// The scan goes past both ends of the object numbers: 13 to 19 must be unknown as well as 3 and
// 11, while each negative code down to -40 is known.
TEST(MapCode, EveryNegativeCodeAndTheObjectCodesAreRead) {
  std::vector<int> known;
  for (int code = -40; code < 20; ++code)
    if (maze::IsKnownCellCode(code, 13)) known.push_back(code);
  std::vector<int> expected;
  for (int code = -40; code < 0; ++code) expected.push_back(code);
  for (int object : {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 12}) expected.push_back(object);
  EXPECT_EQ(known, expected);
  // Without stage objects no object code is known.
  EXPECT_FALSE(maze::IsKnownCellCode(0, 0));
}

TEST(MapCode, CodesNoGeneratorWritesAreReadNotRefused) {
  // Nothing (-1, -3 .. -6), rotate blocks of type 6 .. 9 (-16 .. -19), rotate
  // spike blocks of type 6 and above (-26 and below), to the end of the int range.
  for (const char* item : {"-1", "-3", "-4", "-5", "-6", "-16", "-19", "-26", "-1000", "-2147483648"}) {
    std::string why;
    auto read = ReadMapCode(withCell(4, item), 13, &why);
    ASSERT_TRUE(read) << item << ": " << why;
    EXPECT_EQ(read->stages[0].at(0, 4), std::stoi(item)) << item;
  }
}

}  // namespace

namespace {

// A map code of stages of the given sides: walls around, every inner cell
// `inner` until `count` of them are (open floor after that).
std::string stagesOf(const std::vector<std::pair<int, int>>& sides, int inner, int count) {
  std::string code;
  for (const auto& [rows, cols] : sides) {
    MazeGrid g(static_cast<size_t>(rows), std::vector<int>(static_cast<size_t>(cols), maze::kCellWall));
    for (int r = 1; r + 1 < rows; ++r)
      for (int c = 1; c + 1 < cols; ++c) g[r][c] = count-- > 0 ? inner : maze::kCellOpen;
    if (!code.empty()) code += ";";
    maze::WriteStageText(code, g);
  }
  return code + "#";
}

// The name becomes the test's name as it stands, so it may hold only letters, digits and
// underscores. The refusal is a part of the expected reason.
struct CostCase {
  const char* name;
  std::string code;
  const char* refusal;  // null: read
};

// GoogleTest finds this through the argument's namespace and prints the name; otherwise it would
// print the bytes of the struct.
void PrintTo(const CostCase& c, std::ostream* os) {
  *os << c.name;
}

class MapCodeBuildCost : public ::testing::TestWithParam<CostCase> {};

TEST_P(MapCodeBuildCost, AMazeUpToTheBoundsIsReadAndOnePastThemIsRefused) {
  std::string why;
  const bool read = ReadMapCode(GetParam().code, 13, &why).has_value();
  if (!GetParam().refusal) {
    EXPECT_TRUE(read) << why;
  } else {
    EXPECT_FALSE(read);
    // Looking for the bound's own word makes sure that the code was refused for this limit and not
    // for another.
    EXPECT_NE(why.find(GetParam().refusal), std::string::npos) << why;
  }
}

// 7 x 45 x 45 + 47 x 47 cells are the cell bound; 45 x 45 stages have 1,849 inner cells.
const std::vector<std::pair<int, int>> kAtTheCellBound{{45, 45}, {45, 45}, {45, 45}, {45, 45},
                                                       {45, 45}, {45, 45}, {45, 45}, {47, 47}};
// The bound is 7 * 2025 + 2209 = 16384 cells; 101 * 101 + 81 * 81 = 16762 is past it. Codes -10
// and -25 show that rotate blocks count as objects and that spike blocks also have a limit of
// their own.
INSTANTIATE_TEST_SUITE_P(
    Bounds, MapCodeBuildCost,
    ::testing::Values(
        CostCase{"AtTheCellBound", stagesOf(kAtTheCellBound, maze::kCellOpen, 0), nullptr},
        CostCase{"PastTheCellBound", stagesOf({{101, 101}, {81, 81}}, maze::kCellOpen, 0), "cells"},
        CostCase{"AtTheObjectBound", stagesOf({{45, 45}, {45, 45}}, 0, maze::kMaxMapObjects), nullptr},
        CostCase{"PastTheObjectBound", stagesOf({{45, 45}, {45, 45}}, 12, maze::kMaxMapObjects + 1),
                 "objects"},
        CostCase{"RotateBlocksAreObjects", stagesOf({{45, 45}, {45, 45}}, -10, maze::kMaxMapObjects + 1),
                 "objects"},
        CostCase{"AtTheRotateSpikeBlockBound",
                 stagesOf({{45, 45}}, maze::kCellRotateSpike, maze::kMaxMapRotateSpikeBlocks), nullptr},
        CostCase{"PastTheRotateSpikeBlockBound",
                 stagesOf({{45, 45}}, -25, maze::kMaxMapRotateSpikeBlocks + 1), "rotate spike blocks"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
