// One tracked change as the import keeps it: in the revision slots while its element is
// read, and in the builder's list once a run (or a table row) has been marked with it.
#pragma once

#include <cstdint>

namespace kw {

namespace revkind {
inline constexpr uint32_t kInsertion = 0x1000;
inline constexpr uint32_t kDeletion = 0x2000;
}  // namespace revkind

struct RevisionMark {
  static constexpr int32_t kNoId = INT32_MIN;

  uint32_t first = 0;  // the position before the change's first character
  uint32_t last = 0;   // the change's last character
  int32_t id = kNoId;
  uint32_t author = 0;  // 1-based in the import's author table; 0 for none and "UNKNOWN"
  uint32_t kind = 0;    // revkind; 0 when a slot is not active
  uint64_t date = 0;    // FILETIME (UTC), 0 when absent or unreadable
  // Filled by table rows: the table's depth, the parent cell's number + 1 and, for a row's
  // own change, the row's cell count; 0 otherwise.
  uint32_t row = 0;
  uint32_t cell = 0;
  uint32_t cells = 0;

  bool Active() const noexcept { return kind != 0; }
  bool SameChange(const RevisionMark& o) const noexcept {
    return kind == o.kind && author == o.author && date == o.date;
  }
};

}  // namespace kw
