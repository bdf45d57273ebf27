// Building the table models of a block: cells and their formats, merge normalisation,
// vertically merged regions, the grid, table borders and margins, the tree of nested
// tables, and the split of tables at section ends.
#include "export/tables/table_model.h"

#include <algorithm>
#include <unordered_map>

#include "export/property_writers.h"
#include "host/export_host_state.h"

namespace kw {

using exp::CTable;
using exp::ExportCellFormat;
using exp::ExportTableCell;
using exp::MergedCellRegion;
namespace cellflag = exp::cellflag;
namespace tableflag = exp::tableflag;

namespace {

constexpr int64_t kMaxEdge = INT32_MAX;

// Host table data that contradicts itself in a way the model cannot take.
[[noreturn]] void Inconsistent() { ThrowError(err::kInternal); }
// Host data beyond what the format can hold (the block reader's overrun code).
[[noreturn]] void OutOfRange() { ThrowError(err::kInconsistentData); }

// The format a cell takes when its index names none: the import's template, all zero but
// automatic background and border colours, and a row that may break and is no header.
ExportCellFormat DefaultCellFormat() {
  ExportCellFormat f;
  f.rowOptions = 5;
  return f;
}

FormatTable<80>::Record FormatBytes(const ExportCellFormat& f) {
  std::vector<uint8_t> v;
  v.reserve(80);
  ByteSink s(v);
  f.WriteMain(s);
  f.WriteExt(s);
  FormatTable<80>::Record r{};
  std::copy(v.begin(), v.end(), r.begin());
  return r;
}

int32_t I16(uint16_t v) { return static_cast<int16_t>(v); }

// The right edge of the horizontal run that starts at cell `c` of its row (flag-4 cells
// followed), and the run's last column.
std::pair<int64_t, uint32_t> RunEnd(const CTable& t, uint32_t row, uint32_t column) {
  while (column + 1 < t.columns && (t.Cell(row, column).flags & cellflag::kMergedRight)) ++column;
  return {t.Cell(row, column).Right(), column};
}

}  // namespace

// ---- Models ---------------------------------------------------------------------------

void CTable::Reset() {
  parent = next = firstChild = lastChild = nullptr;
  rowFirstCell = currentCell = 0;
  depth = rows = columns = currentRow = currentColumn = 0;
  first = last = 0;
  selectedEvents = rowEvents = 0;
  revision = {};
  borderWidths = {};
  borderColours = {};
  margins = {};
  flags = 0;
  cells.clear();
  regions.clear();
  formats.Clear();
  formatViews.clear();
  grid.clear();
  rowReach.clear();
  permissions.clear();
  permissionCursor = 0;
}

uint32_t CTable::InternFormat(const ExportCellFormat& format) {
  const uint32_t n = formats.FindOrAdd(FormatBytes(format));
  if (n > formatViews.size()) formatViews.push_back(format);
  return n;
}

void ExportTableState::ResetModels() {
  for (size_t i = 0; i < inUse && i < models.size(); ++i) models[i]->Reset();
  inUse = 0;
}

void ExportTableState::AppendModels(size_t count, bool reset) {
  if (reset && inUse) ResetModels();
  while (models.size() < count) models.push_back(std::make_unique<CTable>());
  for (size_t i = inUse; i < count; ++i) models[i]->index = static_cast<uint32_t>(i);
  inUse = count;
}

namespace {

// ---- Cells ----------------------------------------------------------------------------

struct TableSource {
  const HostBlockReader* reader;
  HostTableList list;
  size_t table;
  bool extras;        // the block has cell extras for this list
  size_t firstExtra;  // the extra of this table's first cell
};

void LoadTableCells(ExportTableState& st, CTable& t, const TableSource& src) {
  const HostBlockReader& r = *src.reader;
  for (uint32_t slot : st.formatMapUsed) st.formatMap[slot] = 0;
  st.formatMapUsed.clear();
  const size_t count = size_t{t.rows} * t.columns;
  t.cells.assign(count, ExportTableCell{});
  t.rowFirstCell = t.currentCell = 0;
  const uint32_t hostFormats = r.Count(HostCount::kCellFormats);
  for (size_t i = 0; i < count; ++i) {
    const HostTableCell hc = r.TableCell(src.list, src.table, i);
    ExportTableCell& c = t.cells[i];
    c.first = hc.first;
    c.last = hc.last;
    // The left edge is signed: a table may start left of its paragraph (a negative
    // indent), as nested tables made by other programs often do.
    c.left = static_cast<int32_t>(hc.left);
    c.width = hc.width;
    if (c.Right() > kMaxEdge) OutOfRange();
    // A left edge left of the cell before it in the row would give a negative span.
    if (i % t.columns != 0 && c.left < t.cells[i - 1].left) OutOfRange();
    c.flags = hc.mergeFlags & cellflag::kHostFlags;
    c.name = hc.nameIndex;
    if (src.extras) c.extra = r.CellExtra(src.firstExtra + i);
    // An index of 0 or past the block's formats takes the default format.
    const uint32_t h = hc.formatIndex;
    const uint32_t slot = h == 0 || h > hostFormats ? 0 : h;
    uint32_t& mapped = st.formatMap[slot];
    if (mapped == 0) {
      mapped = t.InternFormat(slot == 0 ? DefaultCellFormat() : r.CellFormat(slot - 1u));
      st.formatMapUsed.push_back(slot);
    }
    c.format = mapped;
  }
}

// ---- Merges ---------------------------------------------------------------------------

void NormalizeCellMerges(CTable& t) {
  for (uint32_t row = 0; row < t.rows; ++row) {
    // Horizontal runs: a continuation (flag 1) must be empty and not in column 0; the
    // cell before a run's first continuation starts it (flag 4), and flag 4 stays only
    // where a continuation follows.
    for (uint32_t col = 0; col < t.columns; ++col) {
      ExportTableCell& c = t.Cell(row, col);
      if ((c.flags & cellflag::kMergedLeft) && (col == 0 || !c.Empty())) c.flags &= ~cellflag::kMergedLeft;
      if ((c.flags & cellflag::kMergedLeft) && !(t.Cell(row, col - 1).flags & cellflag::kMergedLeft))
        t.Cell(row, col - 1).flags |= cellflag::kMergedRight;
    }
    for (uint32_t col = 0; col < t.columns; ++col) {
      ExportTableCell& c = t.Cell(row, col);
      if ((c.flags & cellflag::kMergedRight) &&
          (col + 1 == t.columns || !(t.Cell(row, col + 1).flags & cellflag::kMergedLeft)))
        c.flags &= ~cellflag::kMergedRight;
    }
    // Vertical continuations must be empty; in the first row they have nothing to
    // continue and are written as ordinary empty cells.
    bool any = false;
    for (uint32_t col = 0; col < t.columns; ++col) {
      ExportTableCell& c = t.Cell(row, col);
      if (!(c.flags & cellflag::kMergedAbove)) continue;
      if (!c.Empty()) {
        c.flags &= ~cellflag::kMergedAbove;
      } else if (row == 0) {
        c.flags = static_cast<uint16_t>((c.flags & ~cellflag::kMergedAbove) | cellflag::kFirstRowContinuation);
      } else {
        any = true;
      }
    }
    if (!any) continue;
    // Each continuation finds the cell above with its left edge, searching the row above
    // forward only, and marks the cells above it up to its right edge as continued.
    uint32_t above = 0;  // where the last search stopped
    for (uint32_t col = 0; col < t.columns; ++col) {
      if (!(t.Cell(row, col).flags & cellflag::kMergedAbove)) continue;
      const int64_t left = t.Cell(row, col).left;
      uint32_t runLast = col;
      while (runLast + 1 < t.columns && (t.Cell(row, runLast).flags & cellflag::kMergedRight)) {
        ++runLast;
        t.Cell(row, runLast).flags |= cellflag::kMergedAbove;
      }
      const int64_t right = t.Cell(row, runLast).Right();
      for (;;) {
        if (above >= t.columns) Inconsistent();
        const ExportTableCell& a = t.Cell(row - 1, above);
        if (a.width == 0 && above < col) {
          ++above;
          continue;
        }
        if (a.left == left) break;
        if (a.left > left) Inconsistent();
        ++above;
      }
      for (;;) {
        if (above >= t.columns) Inconsistent();
        ExportTableCell& a = t.Cell(row - 1, above);
        a.flags |= cellflag::kMergeStart;
        // A horizontal run above is marked whole.
        while ((t.Cell(row - 1, above).flags & cellflag::kMergedRight) && above + 1 < t.columns) {
          ++above;
          t.Cell(row - 1, above).flags |= cellflag::kMergeStart;
        }
        const int64_t end = t.Cell(row - 1, above).Right();
        ++above;
        if (end == right) break;
        if (end > right) Inconsistent();
      }
      col = runLast;
    }
  }
}

void ApplyVerticalMergeFormats(CTable& t) {
  // Regions open before the current row, by their left and right edges.
  std::vector<MergedCellRegion> open, next;
  std::unordered_multimap<uint64_t, size_t> byEdges;
  auto key = [](int64_t left, int64_t right) {
    return (static_cast<uint64_t>(left) << 32) ^ static_cast<uint64_t>(right);
  };
  auto close = [&](const MergedCellRegion& region) {
    if (region.lastRow > region.firstRow) t.regions.push_back(region);
  };
  for (uint32_t row = 0; row < t.rows; ++row) {
    byEdges.clear();
    for (size_t i = 0; i < open.size(); ++i) byEdges.emplace(key(open[i].left, open[i].right), i);
    std::vector<bool> extended(open.size(), false);
    next.clear();
    for (uint32_t col = 0; col < t.columns; ++col) {
      const ExportTableCell& c = t.Cell(row, col);
      const auto [right, runLast] = RunEnd(t, row, col);
      if (row > 0 && (c.flags & cellflag::kMergedAbove)) {
        auto [lo, hi] = byEdges.equal_range(key(c.left, right));
        for (auto it = lo; it != hi; ++it) {
          MergedCellRegion& region = open[it->second];
          if (region.left != c.left || region.right != right || extended[it->second]) continue;
          region.lastRow = row;
          extended[it->second] = true;
          break;
        }
      } else if ((c.flags & (cellflag::kMergeStart | cellflag::kMergedAbove)) == cellflag::kMergeStart) {
        next.push_back({row, row, col, runLast, c.left, right});
      }
      col = runLast;
    }
    // Regions not extended in this row end; the ones opened here join those that go on.
    std::vector<MergedCellRegion> still;
    for (size_t i = 0; i < open.size(); ++i) {
      if (extended[i]) still.push_back(open[i]);
      else close(open[i]);
    }
    still.insert(still.end(), next.begin(), next.end());
    open.swap(still);
  }
  for (const MergedCellRegion& region : open) close(region);
  std::sort(t.regions.begin(), t.regions.end(), [](const MergedCellRegion& a, const MergedCellRegion& b) {
    return a.firstRow != b.firstRow ? a.firstRow < b.firstRow : a.firstColumn < b.firstColumn;
  });

  // The continuations of a region's first column take its first cell's side borders and
  // paddings, the last one also its bottom.
  for (const MergedCellRegion& region : t.regions) {
    const ExportCellFormat top = t.Format(t.Cell(region.firstRow, region.firstColumn));
    for (uint32_t row = region.firstRow + 1; row <= region.lastRow; ++row) {
      ExportTableCell& c = t.Cell(row, region.firstColumn);
      ExportCellFormat f = t.Format(c);
      for (size_t side : {size_t{0}, size_t{2}}) {  // left, right
        f.borderWidths[side] = top.borderWidths[side];
        f.distances[side] = top.distances[side];
        f.borderColours[side] = top.borderColours[side];
      }
      if (row == region.lastRow) {
        f.borderWidths[3] = top.borderWidths[3];
        f.distances[3] = top.distances[3];
        f.borderColours[3] = top.borderColours[3];
      }
      c.format = t.InternFormat(f);
    }
  }
}

// ---- Grid, borders, margins -----------------------------------------------------------

// The edges of every cell and row, sorted once. A cell whose span would be empty (its
// boundary is its own left edge) gets a zero-width column of its own: its edge enters
// the grid once more for each such cell that one row holds there, so that every written
// cell spans at least one column and every row covers the whole grid.
void BuildTableGrid(CTable& t) {
  t.grid.clear();
  if (t.rows == 0 || t.columns == 0) return;
  std::vector<int64_t> edges;
  edges.reserve(t.cells.size() + t.rows);
  for (uint32_t row = 0; row < t.rows; ++row) {
    for (uint32_t col = 0; col < t.columns; ++col) edges.push_back(t.Cell(row, col).left);
    edges.push_back(t.Cell(row, t.columns - 1).Right());
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  auto edgeIndex = [&](int64_t e) -> size_t {
    auto it = std::lower_bound(edges.begin(), edges.end(), e);
    if (it == edges.end() || *it != e) Inconsistent();
    return static_cast<size_t>(it - edges.begin());
  };
  // Each written cell's boundary: the next written cell's left edge, or the row's end.
  auto boundary = [&](uint32_t row, uint32_t col, uint32_t& after) -> int64_t {
    after = col + 1;
    if (t.Cell(row, col).flags & cellflag::kMergedRight)
      while (after < t.columns && (t.Cell(row, after).flags & cellflag::kMergedLeft)) ++after;
    return after < t.columns ? t.Cell(row, after).left : t.Cell(row, t.columns - 1).Right();
  };
  // Zero-width columns needed at each edge: the most empty spans one row has there.
  std::vector<uint32_t> extra(edges.size(), 0);
  for (uint32_t row = 0; row < t.rows; ++row) {
    size_t runEdge = SIZE_MAX;
    uint32_t run = 0;
    for (uint32_t col = 0, after = 0; col < t.columns; col = after) {
      const int64_t left = t.Cell(row, col).left;
      if (boundary(row, col, after) != left) continue;
      const size_t e = edgeIndex(left);
      run = e == runEdge ? run + 1 : 1;
      runEdge = e;
      extra[e] = std::max(extra[e], run);
    }
  }
  std::vector<size_t> firstCopy(edges.size());
  for (size_t i = 0; i < edges.size(); ++i) {
    firstCopy[i] = t.grid.size();
    t.grid.insert(t.grid.end(), size_t{extra[i]} + 1, edges[i]);
  }
  // Spans follow each other through the row from its first edge.
  for (uint32_t row = 0; row < t.rows; ++row) {
    size_t at = firstCopy[edgeIndex(t.Cell(row, 0).left)];
    for (uint32_t col = 0, after = 0; col < t.columns; col = after) {
      const int64_t right = boundary(row, col, after);
      const size_t end = right == t.Cell(row, col).left ? at + 1 : firstCopy[edgeIndex(right)];
      ExportTableCell& c = t.Cell(row, col);
      c.gridStart = static_cast<int32_t>(at);
      c.gridSpan = static_cast<int32_t>(end - at);
      for (uint32_t k = col + 1; k < after; ++k) {
        t.Cell(row, k).gridStart = static_cast<int32_t>(end);
        t.Cell(row, k).gridSpan = 0;
      }
      at = end;
    }
  }
}

void ConvertTableBorderWidths(CTable& t) {
  t.borderWidths = {};
  t.borderColours = {};
  t.margins = {};
  if (t.cells.empty()) return;
  using exp::MarginSide;
  using exp::TableSide;
  auto set = [&](TableSide side, uint16_t width, uint32_t colour) {
    if (I16(width) <= 0) return;
    t.borderWidths[static_cast<size_t>(side)] = TwipsToEighthPoints(I16(width));
    t.borderColours[static_cast<size_t>(side)] = colour;
  };
  // Host format sides: left 0, top 1, right 2, bottom 3.
  const ExportCellFormat* f = &t.Format(t.cells[0]);
  set(TableSide::kTop, f->borderWidths[1], f->borderColours[1]);
  set(TableSide::kLeft, f->borderWidths[0], f->borderColours[0]);
  if (t.rows > 1) set(TableSide::kInsideH, f->borderWidths[3], f->borderColours[3]);
  if (t.columns > 1) set(TableSide::kInsideV, f->borderWidths[2], f->borderColours[2]);
  for (uint32_t col = 1; col < t.columns; ++col) {
    if (!(t.Cell(0, col).flags & cellflag::kMergedLeft)) {
      f = &t.Format(t.Cell(0, col));
      break;
    }
  }
  t.margins[static_cast<size_t>(MarginSide::kTop)] = I16(f->distances[1]);
  t.margins[static_cast<size_t>(MarginSide::kLeft)] = I16(f->distances[0]) + I16(f->borderWidths[0]);
  t.margins[static_cast<size_t>(MarginSide::kBottom)] = I16(f->distances[3]);
  t.margins[static_cast<size_t>(MarginSide::kRight)] = I16(f->distances[2]) + I16(f->borderWidths[2]);
  uint32_t col = t.columns - 1;
  while (col > 0 && (t.Cell(t.rows - 1, col).flags & cellflag::kMergedLeft)) --col;
  const ExportCellFormat& g = t.Format(t.Cell(t.rows - 1, col));
  set(TableSide::kBottom, g.borderWidths[3], g.borderColours[3]);
  set(TableSide::kRight, g.borderWidths[2], g.borderColours[2]);
}

// What FindTableCell searches with: the largest last position so far, per row and per cell.
void ComputeReach(CTable& t) {
  t.rowReach.assign(t.rows, 0);
  uint32_t rowMax = 0;
  for (uint32_t row = 0; row < t.rows; ++row) {
    uint32_t cellMax = 0;
    for (uint32_t col = 0; col < t.columns; ++col) {
      ExportTableCell& c = t.Cell(row, col);
      cellMax = std::max(cellMax, c.last);
      c.reach = cellMax;
    }
    rowMax = std::max(rowMax, t.Cell(row, t.columns - 1).last);
    t.rowReach[row] = rowMax;
  }
}

void FinishTable(CTable& t) {
  BuildTableGrid(t);
  ConvertTableBorderWidths(t);
  ComputeReach(t);
}

// ---- The tree -------------------------------------------------------------------------

void LinkTouching(CTable& before, CTable& after) {
  if (after.first >= before.last && after.first - before.last < 2) {
    before.flags |= tableflag::kTableFollows;
    after.flags |= tableflag::kFollowsTable;
  }
}

// Places the table among the children of the root, descending into the child that holds
// it; tables that overlap a sibling without lying inside it are inconsistent.
void InsertTable(ExportTableState& st, CTable& t, CTable* previous) {
  // The search starts at the innermost table around the one placed before that holds
  // the new one (tables come parent first, mostly in document order): that is where the
  // descent from the root would arrive, without walking down a deep nesting each time.
  CTable* parent = st.root;
  for (CTable* a = previous; a && a != st.root; a = a->parent) {
    if (t.first >= a->first && t.last <= a->last) {
      parent = a;
      break;
    }
  }
  uint32_t depth = parent->depth + 1;
  for (;;) {
    auto& index = st.childIndex;
    const uint32_t p = parent->index;
    CTable* last = parent->lastChild;
    if (!last) {
      parent->firstChild = parent->lastChild = &t;
      break;
    }
    if (t.first > last->last) {
      last->next = &t;
      parent->lastChild = &t;
      LinkTouching(*last, t);
      break;
    }
    // The first child starting after the new table's end, and the one before it.
    auto it = index.upper_bound({p, t.last});
    CTable* after = it != index.end() && it->first.first == p ? it->second : nullptr;
    CTable* before = nullptr;
    if (it != index.begin()) {
      auto prev = std::prev(it);
      if (prev->first.first == p) before = prev->second;
    }
    if (before && t.first >= before->first && t.last <= before->last) {
      parent = before;  // it lies inside that child
      ++depth;
      continue;
    }
    if (before && t.first <= before->last) Inconsistent();
    if (!after) Inconsistent();
    t.next = after;
    if (before) {
      before->next = &t;
    } else {
      parent->firstChild = &t;
    }
    LinkTouching(t, *after);
    break;
  }
  t.parent = parent;
  t.depth = depth;
  st.childIndex.emplace(std::make_pair(parent->index, t.first), &t);
}

// ---- Splitting at section ends --------------------------------------------------------

// The first row from 1 on that starts after the section end, is not empty (the next row
// does not start where it does) and has no vertical merge; 0 when none.
uint32_t SplitRow(const CTable& t, uint32_t sectionEnd) {
  for (uint32_t row = 1; row < t.rows; ++row) {
    const uint32_t start = t.Cell(row, 0).first;
    if (start == 0 || sectionEnd > start - 1) continue;
    if (row + 1 < t.rows && t.Cell(row + 1, 0).first == start) continue;
    bool merged = false;
    for (uint32_t col = 0; col < t.columns && !merged; ++col)
      merged = (t.Cell(row, col).flags & (cellflag::kMergedAbove | cellflag::kMergeStart)) != 0;
    if (!merged) return row;
  }
  return 0;
}

void SplitTable(ExportTableState& st, CTable& t, uint32_t row) {
  st.AppendModels(st.inUse + 1, false);
  CTable& part = *st.Model(st.inUse - 1);
  part.rows = t.rows - row;
  part.columns = t.columns;
  part.cells.assign(t.cells.begin() + static_cast<std::ptrdiff_t>(size_t{row} * t.columns), t.cells.end());
  part.first = part.cells[0].first;
  part.last = t.last;
  part.depth = 1;
  part.parent = st.root;
  part.next = t.next;
  part.flags = tableflag::kFollowsTable | (t.flags & tableflag::kTableFollows);
  // Its formats are its own.
  std::vector<uint32_t> renumber(t.formatViews.size() + 1, 0);
  for (ExportTableCell& c : part.cells) {
    uint32_t& n = renumber[c.format];
    if (n == 0) n = part.InternFormat(t.formatViews[c.format - 1]);
    c.format = n;
  }
  t.cells.resize(size_t{row} * t.columns);
  t.rows = row;
  t.last = part.first - 1;
  t.next = &part;
  if (st.root->lastChild == &t) st.root->lastChild = &part;
  // The children after the split move with their rows.
  CTable* beforeMoved = nullptr;
  CTable* moved = t.firstChild;
  while (moved && moved->first <= t.last) {
    beforeMoved = moved;
    moved = moved->next;
  }
  if (moved) {
    part.firstChild = moved;
    part.lastChild = t.lastChild;
    for (CTable* c = moved; c; c = c->next) c->parent = &part;
    if (beforeMoved) {
      beforeMoved->next = nullptr;
      t.lastChild = beforeMoved;
    } else {
      t.firstChild = t.lastChild = nullptr;
    }
  }
  t.flags = 0;
  FinishTable(t);
  FinishTable(part);
}

void SplitAtSectionEnds(ExportTableState& st, HostExportState& host) {
  HostBlockReader& r = host.current;
  CTable* t = st.root->firstChild;
  for (size_t i = 0; i < r.SectionRangeCount() && t; ++i) {
    const uint32_t p = r.SectionRange(i).last;
    while (t && t->last <= p) t = t->next;
    if (!t || t->first > p) continue;
    // The section ends inside t: split it at a row boundary when one qualifies.
    if (t->rows > 1)
      if (const uint32_t row = SplitRow(*t, p)) SplitTable(st, *t, row);
    // Either way the section runs to the part's end.
    DropSectionsInTable(host, i, static_cast<uint16_t>(t->last));
  }
}

}  // namespace

void BuildExportTables(ExportTableState& st, HostExportState& host, bool mainStory) {
  const HostBlockReader& r = host.current;
  st.ResetModels();
  st.root = nullptr;
  st.topLevel.clear();
  st.stack.clear();
  st.stackTop = 0;
  st.depth = 0;
  st.current = nullptr;
  st.nextTableAt = 0;
  st.cellEnd = 0;
  st.childIndex.clear();
  const HostTableList lists[] = {HostTableList::kTable6, HostTableList::kFurther, HostTableList::kMain};
  size_t n = 0;
  for (HostTableList list : lists) n += r.TableCount(list);
  if (n == 0) return;

  st.AppendModels(n + 1, true);
  st.root = st.Model(0);
  const size_t formatSlots = size_t{r.Count(HostCount::kCellFormats)} + 1;
  if (st.formatMap.size() < formatSlots) st.formatMap.resize(formatSlots, 0);
  for (uint32_t slot : st.formatMapUsed) st.formatMap[slot] = 0;
  st.formatMapUsed.clear();

  // Nothing after the block's last character can ever be reached.
  const uint32_t blockEnd = r.TextLength() + 1;
  const bool extras = r.HasPart(HostBlockPart::kCellExtras);
  uint32_t maxDepth = 0;
  size_t model = 1;
  CTable* previous = nullptr;
  for (HostTableList list : lists) {
    size_t extra = 0;
    for (size_t i = 0; i < r.TableCount(list); ++i) {
      CTable& t = *st.Model(model++);
      const HostTableHead head = r.Table(list, i);
      t.rows = head.rows;
      t.columns = head.columns;
      if (t.rows == 0 || t.columns == 0) Inconsistent();
      const TableSource src{&r, list, i, extras && list == HostTableList::kMain, extra};
      LoadTableCells(st, t, src);
      extra += t.cells.size();
      t.first = t.cells.front().first;
      t.last = t.cells.back().last;
      if (t.first == 0 || t.first > t.last) Inconsistent();
      if (t.last > blockEnd) OutOfRange();
      NormalizeCellMerges(t);
      ApplyVerticalMergeFormats(t);
      InsertTable(st, t, previous);
      previous = &t;
      FinishTable(t);
      maxDepth = std::max(maxDepth, t.depth);
    }
  }
  st.childIndex.clear();

  if (mainStory) SplitAtSectionEnds(st, host);

  for (CTable* t = st.root->firstChild; t; t = t->next) st.topLevel.push_back(t);
  st.stack.assign(size_t{maxDepth} + 2, nullptr);
  size_t level = 1;
  for (CTable* t = st.root->firstChild; t; t = t->firstChild) st.stack[level++] = t;
  st.stackTop = level - 1;
  const CTable& first = *st.root->firstChild;
  st.nextTableAt = first.cells.front().first;
  st.cellEnd = first.cells.front().last;
}

bool FindTableCell(const exp::CTable& t, uint32_t position, uint32_t& row, uint32_t& column, size_t& rowFirst,
                   size_t& cell) {
  row = column = 0;
  rowFirst = cell = 0;
  if (t.rows == 0 || t.columns == 0 || t.cells.empty() || t.rowReach.size() != t.rows) return false;
  if (position < t.first || position > t.last) return false;
  // The first row whose last cell ends at or after the position.
  auto r = std::lower_bound(t.rowReach.begin(), t.rowReach.end(), position);
  if (r == t.rowReach.end()) return false;
  const uint32_t found = static_cast<uint32_t>(r - t.rowReach.begin());
  const size_t base = size_t{found} * t.columns;
  // In it the first cell that holds the position.
  size_t lo = 0, hi = t.columns;
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    if (t.cells[base + mid].reach < position) lo = mid + 1;
    else hi = mid;
  }
  for (size_t c = lo; c < t.columns; ++c) {
    const exp::ExportTableCell& x = t.cells[base + c];
    if (x.first <= position && position <= x.last) {
      row = found;
      column = static_cast<uint32_t>(c);
      rowFirst = base;
      cell = base + c;
      return true;
    }
  }
  return false;
}

TablePosition LocateTablePosition(const ExportTableState& st, uint32_t position, exp::CTable*& out) {
  out = nullptr;
  const auto& tables = st.topLevel;
  if (tables.empty()) return TablePosition::kNoTable;
  if (position > tables.back()->last) {
    out = tables.back();
    return TablePosition::kAfter;
  }
  if (position < tables.front()->first) {
    out = tables.front();
    return TablePosition::kBefore;
  }
  // The last table that starts at or before the position.
  auto it = std::upper_bound(tables.begin(), tables.end(), position,
                             [](uint32_t pos, const exp::CTable* t) { return pos < t->first; });
  out = *std::prev(it);
  return position <= out->last ? TablePosition::kInside : TablePosition::kBetween;
}

}  // namespace kw
