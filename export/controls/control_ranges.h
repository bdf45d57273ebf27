// Where a content control stands in a host text block: the level a host form field can be
// written at (inline, block, cell, row) and the range of a control the body and table
// writers open and close. Both are pure functions of the block's paragraphs and tables.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace kw {

// Content-control levels (the field types of SDTCELL, SDTRUN, SDTBLOCK and SDTROW).
namespace sdtlevel {
inline constexpr uint32_t kCell = 98;
inline constexpr uint32_t kInline = 99;
inline constexpr uint32_t kBlock = 100;
inline constexpr uint32_t kRow = 101;
}  // namespace sdtlevel

// First and last character position (1-based, inclusive) of a paragraph or a cell; a
// paragraph's last position is its mark.
struct PositionSpan {
  uint32_t first = 0;
  uint32_t last = 0;
};

// The tables of a block as the control code sees them: each with its range, its rows of
// cells, and the tables nested in its cells; lists in text order.
struct ControlTable {
  uint32_t first = 0, last = 0;
  std::vector<std::vector<PositionSpan>> rows;
  std::vector<uint32_t> nested;  // indexes into ControlTables::tables
  int32_t parent = -1;
};

struct ControlTables {
  std::vector<ControlTable> tables;
  std::vector<uint32_t> top;
  bool Empty() const noexcept { return top.empty(); }
};

// Where a position lies against a list of sibling tables.
enum class TablePlace { kNoTable = 0, kInside = 1, kBefore = 2, kAfter = 3, kBetween = 4 };
// kInside: `table` holds it; kBefore: the first table; kAfter: the last; kBetween: the
// table before the gap. Binary search.
TablePlace LocateControlTable(const ControlTables& tables, std::span<const uint32_t> list, uint32_t position,
                              uint32_t& table);

struct CellAt {
  uint32_t row = 0, column = 0;  // zero-based
  PositionSpan cell;
  PositionSpan rowFirstCell;
  PositionSpan rowLastCell;
};
// The cell of the table that holds the position: the first row whose last cell ends at or
// after it, and in it the cell that holds it. Binary search over the rows.
bool FindControlCell(const ControlTable& table, uint32_t position, CellAt& at);

// The first paragraph whose last position is at or after `position`, from `from` on;
// paragraphs.size() when none. Binary search.
size_t ParagraphAtOrAfter(std::span<const PositionSpan> paragraphs, uint32_t position, size_t from = 0);

// A host form field's range and what the level rules need of it.
struct FormFieldPlace {
  uint32_t start = 0, end = 0;  // block positions of its first and last character
  bool textAfter = false;       // the run after it has text and no field
  bool continues = false;       // it continues in the next block
  bool anchorInside = false;    // an object anchor (U+0001) lies in its range
  bool textField = false;       // kind 16, which may hold an anchor
};
struct FormFieldLevel {
  uint32_t level = 0;  // 0: stays a legacy form field
  uint32_t tableDepth = 0;
  bool widen = false;  // the range grows by the character after it
};
// The level at which a host form field becomes a content control.
FormFieldLevel SettleFormFieldLevel(const FormFieldPlace& field, std::span<const PositionSpan> paragraphs,
                                    const ControlTables& tables);

// The range of a control found in the block's field list, as the writers open it.
struct ControlRange {
  uint32_t level = 0;
  uint32_t start = 0, end = 0;
  uint32_t tableDepth = 0;
};
// Clamps a control's runs [start, end] of the given level to what the writers can open and
// close: an inline control within its paragraph, a block control over whole paragraphs,
// cell and row controls within their table, at the depth they open at. `runsReachEnd`:
// the control's runs reach the end of the block's runs.
ControlRange PlaceControlRange(uint32_t level, uint32_t start, uint32_t end, bool runsReachEnd,
                               std::span<const PositionSpan> paragraphs, const ControlTables& tables);

}  // namespace kw
