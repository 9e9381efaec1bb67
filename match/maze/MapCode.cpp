/*
 * Converts mazes between grids and text, and refuses text that is out of shape. ReadMapCode
 * screens the length, the final '#' and the characters, cuts the text at ';' for readStage, and
 * last lets WithinBuildCost weigh the whole maze. The first failure ends the reading and its
 * reason is passed up through why. In the other direction WriteStageText appends a single stage,
 * without the ';' or '#' around it.
 */
#include "match/maze/MapCode.h"

#include <charconv>
#include <cstring>

namespace maze {

namespace {

// Returns false every time, so a check can report and leave in one statement.
bool fail(std::string* why, std::string message) {
  if (why) *why = std::move(message);
  return false;
}

// A plain decimal integer of the int range filling the whole item: an optional
// "-" and at least one digit.
bool parseInt(std::string_view item, int& out) {
  size_t digits = item.size() - (!item.empty() && item[0] == '-' ? 1 : 0);
  if (digits == 0) return false;
  const char* end = item.data() + item.size();
  auto [ptr, ec] = std::from_chars(item.data(), end, out);
  // from_chars stops at the first character it cannot use, so "12-3" would read as 12 without the
  // test on ptr. A number outside the int range sets ec.
  return ec == std::errc() && ptr == end;
}

// On failure the stage may be partly filled, so the caller has to discard it.
bool readStage(std::string_view text, int objectCount, MapStage& stage, std::string* why) {
  size_t dot = text.find('.');
  if (dot == std::string_view::npos) return fail(why, "no '.' after the header");
  std::string_view header = text.substr(0, dot);
  size_t comma = header.find(',');
  if (comma == std::string_view::npos || header.find(',', comma + 1) != std::string_view::npos)
    return fail(why, "the header is not two items");
  int rows = 0, cols = 0;
  if (!parseInt(header.substr(0, comma), rows) || !parseInt(header.substr(comma + 1), cols))
    return fail(why, "the header is not two integers");
  auto sideOk = [](int n) { return n >= kMinMapSide && n <= kMaxMapSide && n % 2 == 1; };
  if (!sideOk(rows) || !sideOk(cols))
    return fail(why, "a side is not odd or not within " + std::to_string(kMinMapSide) + ".." +
                         std::to_string(kMaxMapSide));

  // The sides were checked first, so count is at most 101 x 101 = 10,201 and a header cannot make
  // the reserve below huge.
  const size_t count = static_cast<size_t>(rows) * static_cast<size_t>(cols);
  stage.rows = rows;
  stage.cols = cols;
  stage.cells.clear();
  stage.cells.reserve(count);
  std::string_view rest = text.substr(dot + 1);
  while (stage.cells.size() < count) {
    size_t end = rest.find(',');
    // The last item needs no "," behind it to be read; what follows it is not read.
    std::string_view item = rest.substr(0, end);
    int code = 0;
    if (!parseInt(item, code)) {
      // An empty rest means the text ran out, as after "1,2," when a third item is due. An empty
      // item before a comma, as in "1,,2", gets the other message.
      if (end == std::string_view::npos && item.empty())
        return fail(why, "fewer cell items than rows x cols");
      return fail(why, "a cell item is not an integer");
    }
    if (!IsKnownCellCode(code, objectCount)) return fail(why, "unknown cell code " + std::to_string(code));
    stage.cells.push_back(code);
    if (end == std::string_view::npos) {
      rest = {};
      if (stage.cells.size() < count) return fail(why, "fewer cell items than rows x cols");
    } else {
      rest.remove_prefix(end + 1);
    }
  }
  return true;
}

}  // namespace

bool IsKnownCellCode(int code, int objectCount) {
  // With an objectCount of 20, code 19 is known, while 20, 3 and 11 are not.
  if (code >= 0) return code < objectCount && code != kObjectRotateBlock && code != kObjectRotateSpikeBlock;
  return true;  // nothing, floor, a wall block or a rotate (spike) block of some type
}

std::optional<MapCode> ReadMapCode(std::string_view text, int objectCount, std::string* why) {
  // Tested before the scan below, so the work on an overlong text stays constant.
  if (text.size() > kMaxMapCodeLength) {
    fail(why, "longer than any map code");
    return std::nullopt;
  }
  if (text.empty() || text.back() != '#') {
    fail(why, "no final '#'");
    return std::nullopt;
  }
  text.remove_suffix(1);
  // The final '#' is already cut off, so a second one inside the text is refused here.
  for (char ch : text) {
    bool ok = (ch >= '0' && ch <= '9') || ch == '-' || ch == ',' || ch == '.' || ch == ';';
    if (!ok) {
      fail(why, "a character that no map code holds");
      return std::nullopt;
    }
  }
  MapCode code;
  size_t start = 0;
  while (true) {
    // Tested before the next piece is read, so a ninth stage is never parsed.
    if (static_cast<int>(code.stages.size()) == kMaxMapStages) {
      fail(why, "more than " + std::to_string(kMaxMapStages) + " stages");
      return std::nullopt;
    }
    size_t end = text.find(';', start);
    // An empty piece, from "#" alone or from a ';' right before the '#', fails in readStage for
    // want of a '.'. An accepted code therefore has at least one stage.
    std::string_view piece = text.substr(start, end == std::string_view::npos ? end : end - start);
    MapStage stage;
    std::string reason;
    if (!readStage(piece, objectCount, stage, &reason)) {
      fail(why, "stage " + std::to_string(code.stages.size() + 1) + ": " + reason);
      return std::nullopt;
    }
    code.stages.push_back(std::move(stage));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  // The bounds apply to the sum over all stages, so this has to wait until the last one is read.
  if (!WithinBuildCost(code, why)) return std::nullopt;
  return code;
}

bool WithinBuildCost(const MapCode& code, std::string* why) {
  long long cells = 0, objects = 0, spikeBlocks = 0;
  for (const MapStage& stage : code.stages) {
    cells += static_cast<long long>(stage.rows) * stage.cols;
    for (int cell : stage.cells) {
      // Spike blocks lie below kCellRotate too and count twice: -22 is an object and a spike
      // block, -12 only an object, -8 neither.
      if (cell >= 0 || cell <= kCellRotate) ++objects;
      if (cell <= kCellRotateSpike) ++spikeBlocks;
    }
  }
  auto over = [&](long long n, int bound, const char* what) {
    return fail(why, std::to_string(n) + " " + what + ", more than the " + std::to_string(bound) +
                         " a maze may have");
  };
  if (cells > kMaxMapCells) return over(cells, kMaxMapCells, "cells");
  if (objects > kMaxMapObjects) return over(objects, kMaxMapObjects, "objects");
  if (spikeBlocks > kMaxMapRotateSpikeBlocks)
    return over(spikeBlocks, kMaxMapRotateSpikeBlocks, "rotate spike blocks");
  return true;
}

namespace {

// The text of every cell code a map code holds, and of the sides: -25 .. 127.
struct SmallNumbers {
  static constexpr int kMin = -25, kMax = 127;
  char text[kMax - kMin + 1][4];
  unsigned char length[kMax - kMin + 1];
  SmallNumbers() {
    for (int v = kMin; v <= kMax; ++v) {
      // The longest texts, "-25" and "127", take three of the four bytes. No terminator is stored;
      // length marks the end.
      auto [end, ec] = std::to_chars(text[v - kMin], text[v - kMin] + 4, v);
      (void)ec;
      length[v - kMin] = static_cast<unsigned char>(end - text[v - kMin]);
    }
  }
  bool has(int v) const { return v >= kMin && v <= kMax; }
};
// Filled during static initialization, so a static initializer in another source file must not
// rely on it.
const SmallNumbers kSmall;

size_t decimalLength(int v) {
  if (kSmall.has(v)) return kSmall.length[v - SmallNumbers::kMin];
  char buf[12];
  return static_cast<size_t>(std::to_chars(buf, buf + sizeof buf, v).ptr - buf);
}

// Returns the position after the separator. For -7 it copies four bytes, advances two, and sep
// overwrites the third.
char* writeDecimal(char* p, int v, char sep) {
  if (kSmall.has(v)) {
    const int i = v - SmallNumbers::kMin;
    std::memcpy(p, kSmall.text[i], 4);  // the buffer has room: a separator and more follow
    p += kSmall.length[i];
  } else {
    p = std::to_chars(p, p + 11, v).ptr;
  }
  *p++ = sep;
  return p;
}

}  // namespace

void WriteStageText(std::string& out, const MazeGrid& grid) {
  // Measured first, then written in place: a stage text is thousands of items.
  const int rows = static_cast<int>(grid.size());
  // The first row sets the width for the header; the rows must all be equally long, or the items
  // would not match it.
  const int cols = rows ? static_cast<int>(grid[0].size()) : 0;
  // The 2 stands for the ',' and '.' of the header. A 3 x 3 grid of -7 gives 4 + 9 x 3 = 31
  // characters.
  size_t length = decimalLength(rows) + decimalLength(cols) + 2;
  for (const auto& row : grid)
    for (int v : row) length += decimalLength(v) + 1;
  const size_t start = out.size();
  // Three bytes of slack: writeDecimal copies four bytes of a short number's text.
  out.resize(start + length + 3);
  // Taken after the resize, which may move the buffer.
  char* p = out.data() + start;
  p = writeDecimal(p, rows, ',');
  p = writeDecimal(p, cols, '.');
  for (const auto& row : grid)
    for (int v : row) p = writeDecimal(p, v, ',');
  out.resize(start + length);
}

}  // namespace maze
