/*
 * Decides at which level (inline, block, cell or row) a content control can stand and which
 * positions it covers, from paragraph spans and a tree of tables. Binary searches find the table,
 * cell or paragraph at a position. The two functions that settle a control use them first on
 * paragraphs, then on tables, one nesting level per pass. SettleFormFieldLevel takes a form
 * field's range as it is or one position wider, or refuses it, while PlaceControlRange moves and
 * trims a stored control's range. The searches rely on spans in text order.
 */
#include "export/controls/control_ranges.h"

#include <algorithm>

namespace kw {

// In a gap, `table` names the table before it: with tables at 10..20 and 30..40, position 25 gives
// kBetween and the first table.
TablePlace LocateControlTable(const ControlTables& tables, std::span<const uint32_t> list, uint32_t position,
                              uint32_t& table) {
  table = 0;
  if (list.empty()) return TablePlace::kNoTable;
  // The first table that ends at or after the position.
  const auto it = std::partition_point(list.begin(), list.end(),
                                       [&](uint32_t t) { return tables.tables[t].last < position; });
  const size_t i = static_cast<size_t>(it - list.begin());
  if (i < list.size() && tables.tables[list[i]].first <= position) {
    table = list[i];
    return TablePlace::kInside;
  }
  if (i == 0) {
    table = list.front();
    return TablePlace::kBefore;
  }
  if (i == list.size()) {
    table = list.back();
    return TablePlace::kAfter;
  }
  table = list[i - 1];
  return TablePlace::kBetween;
}

// Finds the row by the end of its last cell, then the cell within that row. A position inside the
// table but in no cell gives false, with `at` left reset.
bool FindControlCell(const ControlTable& table, uint32_t position, CellAt& at) {
  at = CellAt{};
  if (table.rows.empty() || position < table.first || position > table.last) return false;
  auto rowLast = [](const std::vector<PositionSpan>& row) { return row.empty() ? 0u : row.back().last; };
  const auto rowIt = std::partition_point(table.rows.begin(), table.rows.end(),
                                          [&](const std::vector<PositionSpan>& row) { return rowLast(row) < position; });
  if (rowIt == table.rows.end() || rowIt->empty()) return false;
  const std::vector<PositionSpan>& row = *rowIt;
  auto cell = std::partition_point(row.begin(), row.end(), [&](const PositionSpan& c) { return c.last < position; });
  // Empty cells (first after last) end where the cell before them ends: step over them.
  while (cell != row.end() && cell->first > position && cell->last >= position) ++cell;
  if (cell == row.end() || cell->first > position || cell->last < position) return false;
  at.row = static_cast<uint32_t>(rowIt - table.rows.begin());
  at.column = static_cast<uint32_t>(cell - row.begin());
  at.cell = *cell;
  at.rowFirstCell = row.front();
  at.rowLastCell = row.back();
  return true;
}

// The result indexes the whole span even when the search begins at `from`, and equals the span's
// size when no paragraph ends that late. If the position falls in a gap, the paragraph found
// begins after it.
size_t ParagraphAtOrAfter(std::span<const PositionSpan> paragraphs, uint32_t position, size_t from) {
  if (from >= paragraphs.size()) return paragraphs.size();
  const auto it = std::partition_point(paragraphs.begin() + static_cast<std::ptrdiff_t>(from), paragraphs.end(),
                                       [&](const PositionSpan& p) { return p.last < position; });
  return static_cast<size_t>(it - paragraphs.begin());
}

FormFieldLevel SettleFormFieldLevel(const FormFieldPlace& f, std::span<const PositionSpan> paragraphs,
                                    const ControlTables& tables) {
  const FormFieldLevel none;
  if (f.continues) return none;
  if (f.anchorInside && !f.textField) return none;
  const size_t p1 = ParagraphAtOrAfter(paragraphs, f.start);
  if (p1 == paragraphs.size()) return none;
  const size_t p2 = ParagraphAtOrAfter(paragraphs, f.end, p1);
  if (p2 == paragraphs.size()) return none;
  const PositionSpan& P1 = paragraphs[p1];
  const PositionSpan& P2 = paragraphs[p2];

  // Within one paragraph, or over whole paragraphs.
  uint32_t fallback = 0;
  if (p1 == p2) {
    // An end short of the paragraph's last position settles the level, wherever the field starts.
    // In a paragraph 10..20, a field 12..15 is inline, 12..20 gets no level, and 10..20 goes on as
    // a block.
    if (f.end != P1.last) return {sdtlevel::kInline, 0, false};
    if (f.start != P1.first || f.start == f.end) return none;
    fallback = sdtlevel::kBlock;
    if (tables.Empty()) return {sdtlevel::kBlock, 0, false};
  } else {
    if (f.start != P1.first) return none;
    if (tables.Empty()) return f.end == P2.last ? FormFieldLevel{sdtlevel::kBlock, 0, false} : none;
  }
  // When no table level fits, a field over one whole paragraph is still a block at depth 0, while
  // one over several paragraphs gets no level.
  const FormFieldLevel fallen = fallback ? FormFieldLevel{fallback, 0, false} : none;

  // Tables: whole tables, one cell, whole rows; nested tables pass by pass.
  std::span<const uint32_t> list = tables.top;
  uint32_t depth = 0;
  PositionSpan previousCell;
  // A pass goes deeper only when one cell holds both ends, so the walk stops at the latest where a
  // table has no nested tables.
  for (;;) {
    uint32_t ts = 0, te = 0;
    const bool startIn = LocateControlTable(tables, list, f.start, ts) == TablePlace::kInside;
    const bool endIn = LocateControlTable(tables, list, f.end, te) == TablePlace::kInside;
    if (!startIn && !endIn) {
      if (f.end == P2.last) return {sdtlevel::kBlock, depth, false};
      if (f.textAfter && depth != 0 && f.end + 1 == previousCell.last) return {sdtlevel::kBlock, depth, true};
      return fallen;
    }
    CellAt cs, ce;
    const bool startCell = startIn && FindControlCell(tables.tables[ts], f.start, cs);
    const bool endCell = endIn && FindControlCell(tables.tables[te], f.end, ce);
    const bool atTableStart = startCell && f.start == tables.tables[ts].first;
    bool widen = false;
    bool atTableEnd = false;
    if (endCell) {
      if (f.end == tables.tables[te].last) atTableEnd = true;
      else if (f.textAfter && f.end + 1 == tables.tables[te].last) atTableEnd = widen = true;
    }
    // With a table at 10..50, the fields 10..50, 5..50 and 10..80 each take it in from outside, so
    // the control is a block at the current depth. So is 10..49 with text after it, widened by
    // one.
    if ((atTableStart || !startCell) && (atTableEnd || (atTableStart && !endCell)))
      return {sdtlevel::kBlock, depth, widen};
    if (!startCell || !endCell || ts != te) return fallen;
    ++depth;
    if (cs.row == ce.row && cs.column == ce.column) {
      if (f.start == cs.cell.first && f.end == cs.cell.last) return {sdtlevel::kCell, depth, false};
      if (f.start == cs.cell.first && f.textAfter && f.end + 1 == cs.cell.last) return {sdtlevel::kCell, depth, true};
      previousCell = cs.cell;
      list = tables.tables[ts].nested;
      continue;
    }
    // Whole rows need a start at the first cell of a row and an end in the last column. With rows
    // 10..19, 20..29 and 30..39, a field 10..29 becomes a row control over two rows.
    if (f.start == cs.rowFirstCell.first && ce.column + 1 == tables.tables[te].rows[ce.row].size()) {
      if (f.end == ce.cell.last) return {sdtlevel::kRow, depth, false};
      if (f.textAfter && f.end + 1 == ce.cell.last) return {sdtlevel::kRow, depth, true};
    }
    return fallen;
  }
}

ControlRange PlaceControlRange(uint32_t level, uint32_t start, uint32_t end, bool runsReachEnd,
                               std::span<const PositionSpan> paragraphs, const ControlTables& tables) {
  ControlRange r{level, start, end, 0};
  size_t p = ParagraphAtOrAfter(paragraphs, start);
  if (p == paragraphs.size()) return r;
  if (level == sdtlevel::kInline) {
    // An inline control ends with its paragraph at the latest.
    r.end = std::min(r.end, paragraphs[p].last);
    return r;
  }
  if (tables.Empty()) r.level = sdtlevel::kBlock;
  if (r.start != paragraphs[p].first) {
    if (r.end <= paragraphs[p].last) {
      r.level = sdtlevel::kInline;
      return r;
    }
    if (p + 1 == paragraphs.size()) {
      r.end = paragraphs[p].last;
      r.level = sdtlevel::kInline;
      return r;
    }
    // The partly covered first paragraph is given up when the next is covered in full: with
    // paragraphs 1..10 and 11..20, a range 5..20 becomes 11..20.
    if (r.end >= paragraphs[p + 1].last) {
      ++p;
      r.start = paragraphs[p].first;
    }
  }
  // Over whole paragraphs: the end goes back to the last paragraph it covers.
  size_t q = ParagraphAtOrAfter(paragraphs, r.end, p);
  if (q == paragraphs.size()) {
    q = paragraphs.size() - 1;
    r.end = paragraphs[q].last;
  }
  // With paragraphs 11..20 and 21..30, a range 11..25 is cut back to 11..20. One that ends at 29
  // grows to 30 if its runs reach the end of the block.
  if (paragraphs[q].last != r.end) {
    if (runsReachEnd && paragraphs[q].last == r.end + 1) {
      r.end = paragraphs[q].last;
    } else if (q == p) {
      r.level = sdtlevel::kInline;
      return r;
    } else {
      r.end = paragraphs[q - 1].last;
    }
  }
  if (tables.Empty()) return r;

  // In tables: the depth at which the control opens, its end kept inside what it opens in.
  std::span<const uint32_t> list = tables.top;
  int32_t parent = -1;
  for (;;) {
    uint32_t t = 0;
    const TablePlace place = LocateControlTable(tables, list, r.start, t);
    if (place != TablePlace::kInside) {
      r.level = sdtlevel::kBlock;
      if (place == TablePlace::kAfter && r.tableDepth > 0 && parent >= 0) {
        r.end = std::min(r.end, tables.tables[static_cast<size_t>(parent)].last);
      } else if (place == TablePlace::kBefore || place == TablePlace::kBetween) {
        // A start outside these tables cannot have its end partway through one, so the end moves
        // to just before that table: 5..30 with a table at 10..40 becomes 5..9.
        uint32_t e = 0;
        if (LocateControlTable(tables, list, r.end, e) == TablePlace::kInside && r.end != tables.tables[e].last)
          r.end = tables.tables[e].first - 1;
      }
      if (r.start > r.end) r.start = r.end = 0;
      return r;
    }
    ++r.tableDepth;
    const ControlTable& table = tables.tables[t];
    CellAt c;
    if (!FindControlCell(table, r.start, c)) return r;
    // A cell control that does not fill its cell keeps its level for the next pass, where a cell
    // of a nested table may fit. If no nested table holds the start, it becomes a block.
    if (r.level == sdtlevel::kCell) {
      r.end = std::min(r.end, c.cell.last);
      if (r.start == c.cell.first && r.end == c.cell.last) return r;
    } else if (r.level == sdtlevel::kRow) {
      r.end = std::min(r.end, c.rowLastCell.last);
      if (r.start == c.rowFirstCell.first && r.end == c.rowLastCell.last) return r;
      r.end = std::min(r.end, c.cell.last);
    } else {
      // A block that covers the whole table opens around it, so the depth just counted for
      // entering the table is taken back.
      if (r.start <= table.first && r.end >= table.last) {
        --r.tableDepth;
        return r;
      }
      if (r.start > c.cell.first && c.cell.last < r.end) r.end = c.cell.last;
    }
    list = table.nested;
    // Kept for the next pass, which trims a block starting after the last nested table to the end
    // of this one.
    parent = static_cast<int32_t>(t);
  }
}

}  // namespace kw
