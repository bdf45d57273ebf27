// Deleting table text: the text of the cells that merges absorbed, taken out of the story
// in one pass when a table tree is emitted, and the positions of the tree and of the host
// tables already made kept in step with every deletion of the builder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace kw {

class CTbl;

// Sorted, disjoint 1-based inclusive ranges and the number of their positions at or
// before a position.
class DeletedRanges {
 public:
  explicit DeletedRanges(std::vector<std::pair<uint32_t, uint32_t>> ranges);
  // Positions deleted at or before p.
  uint64_t UpTo(uint64_t p) const;
  bool Deleted(uint64_t p) const { return UpTo(p) != (p == 0 ? 0 : UpTo(p - 1)); }
  // The range holding [first, last] whole, or null.
  const std::pair<uint32_t, uint32_t>* Holding(uint32_t first, uint32_t last) const;
  const std::vector<std::pair<uint32_t, uint32_t>>& Ranges() const { return m_ranges; }
  // A first position and a last position after the deletion.
  uint32_t First(uint32_t p) const { return static_cast<uint32_t>(p - UpTo(p == 0 ? 0 : p - 1)); }
  uint32_t Last(uint32_t p) const { return static_cast<uint32_t>(p - UpTo(p)); }
  bool Empty() const { return m_ranges.empty(); }

  // Positions asked for in ascending order are found by walking on from the last answer.
  class Walk {
   public:
    explicit Walk(const DeletedRanges& d) : m_d(d) {}
    uint64_t UpTo(uint64_t p);
    uint32_t First(uint32_t p) { return static_cast<uint32_t>(p - UpTo(p == 0 ? 0 : p - 1)); }
    uint32_t Last(uint32_t p) { return static_cast<uint32_t>(p - UpTo(p)); }

   private:
    const DeletedRanges& m_d;
    size_t m_next = 0;     // ranges before it start at or before the last position asked
    uint64_t m_last = 0;
  };

 private:
  std::vector<std::pair<uint32_t, uint32_t>> m_ranges;
  std::vector<uint64_t> m_before;  // positions deleted before each range
};

struct TableDeletion {
  // Deletes the text of every absorbed cell of the tree (tables in `order`), moves the
  // tree's positions, drops the nested tables whose text went and the rows it emptied.
  static void DeleteAbsorbedText(const std::vector<CTbl*>& order);
  // Moves the positions of a table and what is nested in it for one deletion.
  static void ShiftTable(CTbl& table, const DeletedRanges& d);
};

}  // namespace kw
