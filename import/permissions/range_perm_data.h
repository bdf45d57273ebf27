// One editable range (w:permStart .. w:permEnd) as the builder keeps it until the block is
// made: held by shared pointer in the builder's list and, while a column range waits for
// its cell, in the pending list of its table.
#pragma once

#include <cstdint>

namespace kw {

namespace permstate {
inline constexpr uint32_t kOpen = 0;
inline constexpr uint32_t kEnded = 1;
inline constexpr uint32_t kColumn = 2;  // an open range that waits for a cell of its row
}  // namespace permstate

struct RangePermData {
  static constexpr uint32_t kWaitsForCell = 0xFFFFFFFFu;

  uint32_t id = 0;
  int32_t editor = 0;  // 1-based in the import's editor table; -1 none given; 0 the range is dropped
  int32_t rank = 0;    // the editor's place among the sorted editor names (filled when finished)
  uint32_t first = 0;  // text length when the range began (the position before its first character)
  uint32_t last = 0;   // text length when it ended; 0 until then
  int32_t firstColumn = -1;
  int32_t lastColumn = -1;
  uint32_t state = permstate::kOpen;
  uint32_t index = 0;  // its place in the builder's list
};

}  // namespace kw
