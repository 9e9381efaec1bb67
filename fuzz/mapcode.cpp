// The map code reader on arbitrary text: it never crashes, and whatever it
// accepts writes back to a code that reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "match/maze/MapCode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Both reads and the cell check must use the same count, or a cell accepted by one could be
  // refused by another.
  constexpr int kObjects = 13;
  auto code = maze::ReadMapCode(text, kObjects);
  if (!code) return 0;
  if (code->stages.empty() || code->stages.size() > maze::kMaxMapStages) std::abort();
  std::string again;
  for (size_t n = 0; n < code->stages.size(); ++n) {
    const maze::MapStage& st = code->stages[n];
    // Checked before st.at reads the cells; the casts keep the product out of int, where large
    // sides could overflow.
    if (st.cells.size() != static_cast<size_t>(st.rows) * static_cast<size_t>(st.cols)) std::abort();
    maze::MazeGrid grid(static_cast<size_t>(st.rows), std::vector<int>(static_cast<size_t>(st.cols)));
    for (int r = 0; r < st.rows; ++r)
      for (int c = 0; c < st.cols; ++c) {
        if (!maze::IsKnownCellCode(st.at(r, c), kObjects)) std::abort();
        grid[r][c] = st.at(r, c);
      }
    // Separators go between stages only: three stages are written as a;b;c#.
    if (n) again += ";";
    maze::WriteStageText(again, grid);
  }
  again += "#";
  auto reread = maze::ReadMapCode(again, kObjects);
  // Equal counts are needed before the loop below may index both lists with one n.
  if (!reread || reread->stages.size() != code->stages.size()) std::abort();
  for (size_t n = 0; n < code->stages.size(); ++n)
    if (reread->stages[n].cells != code->stages[n].cells) std::abort();
  return 0;
}
