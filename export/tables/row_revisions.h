// The tracked insertion or deletion that covers a table row: of the block's revision
// records, read in order while their start is at most the position before the row, the
// last that starts at or after the enclosing cell and ends at or after the row's end.
// Searched through a tree over the records, so that a block with many rows and many
// records does not read every record for every row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kw {

class HostBlockReader;

class RowRevisionIndex {
 public:
  struct Record {
    uint32_t start = 0;
    uint32_t end = 0;
    uint32_t author = 0;  // 1-based name index in the block
    uint64_t date = 0;    // FILETIME
  };
  struct Found {
    const Record* insertion = nullptr;
    const Record* deletion = nullptr;  // only one that comes after the insertion
  };

  // The records of the block the reader maps.
  void Build(const HostBlockReader& reader);
  bool Empty() const noexcept { return m_count == 0; }
  // rowStart: the position before the row's first cell; rowEnd: its last cell's last
  // position; outer: the position before the enclosing cell (0 for a top-level table).
  Found Find(uint32_t rowStart, uint32_t rowEnd, uint32_t outer) const;

 private:
  // Per kind: the records of that kind in block order and a tree of their largest
  // start and end per range of record numbers.
  struct Kind {
    std::vector<uint32_t> order;  // record numbers
    std::vector<uint32_t> maxStart, maxEnd;
    size_t leaves = 0;
    void Build(const std::vector<Record>& records);
    // The last record (by number, below `limit`) with start >= minStart and end >= minEnd.
    int64_t Last(const std::vector<Record>& records, uint32_t limit, uint32_t minStart, uint32_t minEnd) const;
  };
  std::vector<Record> m_records;
  std::vector<uint32_t> m_startReach;  // largest start among records 0..i
  Kind m_insertions, m_deletions;
  size_t m_count = 0;
};

}  // namespace kw
