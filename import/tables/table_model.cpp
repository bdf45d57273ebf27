// The table model while a table is read: the builder's table part begins and ends tables
// (finding each one's pre-pass record through a cursor), and each kw::CTbl records its
// rows, cells, bands, grid and formats as the rows and cells begin and end.
#include "import/tables/table_model.h"

#include <algorithm>

#include "frame/error.h"
#include "import/import.h"
#include "import/tables/table_emission.h"
#include "parts/styles_import.h"
#include "util/value_parsers.h"

namespace kw {

// ---- Formats ------------------------------------------------------------------------------

WidthValue ValidatedWidth(WidthValue w) {
  // An auto width passes with its value as it is; nil, or a dxa or pct of 0 or less, becomes auto
  // 0, which resolves to 0 twips.
  const bool valid = w.kind == WidthValue::kAuto || ((w.kind == WidthValue::kDxa || w.kind == WidthValue::kPct) && w.value > 0);
  return valid ? w : WidthValue{WidthValue::kAuto, 0};
}

uint32_t ResolveTableWidth(const WidthValue& w, uint32_t base) {
  if (w.value == 0) return 0;
  if (w.kind == WidthValue::kDxa) return w.value < 0 ? 0u : static_cast<uint32_t>(w.value);
  if (w.kind == WidthValue::kPct) {
    if (base == 0 || w.value < 0) return 0;
    // 5000 fiftieths are 100 percent, and adding 2500 rounds to the nearest twip: 1667 of a base
    // of 9360 gives 15605620 / 5000 = 3121. The product is taken in 64 bits and the result capped
    // to fit a signed 32-bit value.
    const int64_t twips = (int64_t{w.value} * base + 2500) / 5000;
    return static_cast<uint32_t>(std::min<int64_t>(twips, 0x7FFFFFFF));
  }
  return 0;
}

void RowFormat::TakeTableFormat(const TableFormat& t) {
  look = t.look;
  fixedLayout = t.fixedLayout;
  rightToLeft = t.rightToLeft;
  columnBandSize = t.columnBandSize;
  rowBandSize = t.rowBandSize;
  indent = t.indent;
  // The row's alignment is signed with -1 for unset, and alone survives this call when already
  // given; the other values copied here are overwritten.
  if (alignment < 0) alignment = static_cast<int32_t>(t.alignment);
  borders = t.borders;
  margins = t.margins;
  shading = t.shading;
}

void CellFormat::TakeRowDefaults(const RowFormat& row) {
  // The conditional bits replace the cell's, while a margin the cell format already holds wins
  // over the row's.
  conditionalBits = row.conditionalBits;
  for (size_t i = 0; i < margins.size(); ++i)
    if (margins[i] == kUnsetMargin) margins[i] = row.margins[i];
}

// ---- The builder's table part ---------------------------------------------------------------

TableRecords::TableRecords() {
  tables.reserve(20);
  cells.reserve(20);
  cellFormats.Reserve(10);
}

TableRecords::~TableRecords() { ReleaseTree(); }

// A deep tree is released from the leaves up, so that no destructor recurses deeply.
void TableRecords::ReleaseTree() {
  // This raw pointer points into the tree, so it is cleared before the tables go.
  m_current = nullptr;
  if (!m_root) return;
  std::vector<std::shared_ptr<CTbl>> pending;
  pending.push_back(std::move(m_root));
  while (!pending.empty()) {
    std::shared_ptr<CTbl> t = std::move(pending.back());
    pending.pop_back();
    // The children move to the list before `t` goes out of scope, so each table is dropped with an
    // empty m_nested and deep nesting costs list entries instead of stack.
    for (auto& n : t->m_nested) pending.push_back(std::move(n));
    t->m_nested.clear();
  }
}

// Without `clear` only the unfinished tree and its level and flags are dropped; the tables, cells
// and formats already emitted stay.
void TableRecords::Reset(bool clear) {
  ReleaseTree();
  m_level = 0;
  m_flags = 0;
  if (clear) {
    tables.clear();
    cells.clear();
    cellFormats.Clear();
    trees.clear();
  }
}

const UniqueStringTable* TableRecords::CellTexts() const { return m_owner ? &m_owner->Tables().cellTexts : nullptr; }

bool TableRecords::BeginTable(uint32_t position, uint32_t serial) {
  if (!m_owner || !m_builder) return false;
  ImportTableState& state = m_owner->Tables();
  // The cursor only moves forward, so tables must begin in ascending serial order. With records 5,
  // 9 and 14, serial 9 passes 5, takes 9 and leaves the cursor on 14; a serial without a record
  // takes nothing and the table is refused.
  auto& records = state.records;
  while (state.cursor < records.size() && records[state.cursor].serial < serial) ++state.cursor;
  if (state.cursor >= records.size() || records[state.cursor].serial != serial) return false;
  TablePrepassRecord& record = records[state.cursor++];
  // A table without rows is refused, but its record has been consumed and is emptied, so the next
  // table starts from the one after it.
  if (record.rows == 0 || record.rowRuns.empty()) {
    record = TablePrepassRecord{};
    return false;
  }
  std::shared_ptr<CTbl> table;
  if (m_level == 0) {
    m_root = std::make_shared<CTbl>(m_owner, m_builder, nullptr);
    table = m_root;
  } else {
    // A level above 0 implies a current table, since EndTable goes back to the parent whenever it
    // lowers the level to 1 or more.
    table = m_current->MakeNested();
  }
  ++m_level;
  table->m_prepass = std::move(record);
  record = TablePrepassRecord{};
  // `position` is the text length before the table, so its first character is one further.
  table->m_first = position + 1;
  table->m_availableWidth = m_owner->AvailableWidth();
  m_current = table.get();
  // The table starts from the document defaults; whatever its properties then write here is saved
  // by the first BeginRow as the base for the rows.
  m_owner->CurrentParagraphFormat() = m_owner->DefaultParagraphFormat();
  m_owner->CurrentCharacterFormat() = m_owner->DefaultCharacterFormat();
  return true;
}

void TableRecords::EndTable(uint32_t position) {
  if (!m_current) return;
  // Finishing comes before the step back to the parent and before emission, because it closes the
  // last row and resolves the horizontal merges.
  m_current->FinishTable(position);
  m_flags |= m_current->m_flags;
  if (m_level > 1) {
    m_current = m_current->m_parent;
    --m_level;
    return;
  }
  // Only the outermost table emits, when all nested ones are finished, and the tree is released
  // after the emission has read it.
  EmitTableTree(*m_root, *this);
  ReleaseTree();
  m_level = 0;
  m_flags = 0;
}

uint32_t TableRecords::AddTable(TableEntry entry) {
  if (entry.columns == 0) return 0;
  // The first cell index is the present cell count, so an entry has to be added before its own
  // cells are. The returned index is 1-based, with 0 for a table without columns.
  entry.firstCell = static_cast<uint32_t>(cells.size());
  tables.push_back(entry);
  return static_cast<uint32_t>(tables.size());
}

void TableRecords::CompactCellFormats(bool force) {
  const size_t n = cellFormats.Size();
  if (n == 0) return;
  // `map` first marks the formats in use and then holds their new 1-based numbers: of four formats
  // with 1 and 3 in use, 1 stays 1, 3 becomes 2, and 2 and 4 map to 0.
  std::vector<uint32_t> map(n + 1, 0);
  for (const CellEntry& c : cells)
    if (c.format != 0 && c.format <= n) map[c.format] = 1;
  uint32_t next = 0;
  bool erased = false;
  for (size_t i = 1; i <= n; ++i) {
    if (map[i]) map[i] = ++next;
    else erased = true;
  }
  // With nothing dropped the new numbers equal the old ones, so the work is needed only when
  // forced.
  if (!erased && !force) return;
  cellFormats.Retain(map);
  for (CellEntry& c : cells) c.format = c.format <= n ? map[c.format] : 0;
}

// ---- Rows and cells -----------------------------------------------------------------------

CTbl::~CTbl() = default;

std::shared_ptr<CTbl> CTbl::MakeNested() {
  auto child = std::make_shared<CTbl>(m_owner, m_builder, this);
  // Row and cell are kept as 0-based indexes of the last ones begun, and are 0 as well when there
  // is none yet; GetPosition adds 1.
  child->m_parentRow = m_rows.empty() ? 0 : static_cast<uint32_t>(m_rows.size() - 1);
  child->m_parentCell = m_rows.empty() || m_rows.back().cells.empty() ? 0 : static_cast<uint32_t>(m_rows.back().cells.size() - 1);
  m_nested.push_back(child);
  if (m_currentRow) m_currentRow->flags |= trow::kNested;
  if (m_currentCell) m_currentCell->flags |= tcell::kNested;
  m_flags |= ttable::kNested;
  return child;
}

void CTbl::BeginRow(uint32_t position, uint32_t serial) {
  m_flags |= ttable::kRowOpen;
  m_rowStart = position;
  CImport& owner = *m_owner;
  // The first row saves the formats as the table properties left them, and each later row goes
  // back to that copy, so one row's exceptions do not leak into the next. FinishRow runs before
  // the copy is restored, while the previous row's formats are still in place.
  if (m_rowCount != 0) {
    FinishRow();
    owner.CurrentParagraphFormat() = m_tableParaFormat;
    owner.CurrentCharacterFormat() = m_tableCharFormat;
    m_tableFormat = m_savedTableFormat;
    m_rowFormat = m_savedRowFormat;
    m_cellFormat = m_savedCellFormat;
  } else {
    m_tableParaFormat = owner.CurrentParagraphFormat();
    m_tableCharFormat = owner.CurrentCharacterFormat();
    m_savedTableFormat = m_tableFormat;
    m_savedRowFormat = m_rowFormat;
    m_savedCellFormat = m_cellFormat;
  }
  m_rows.emplace_back();
  m_currentRow = &m_rows.back();
  m_currentRow->serial = serial;
  m_currentCell = nullptr;
  m_cellCount = 0;
  // Vertical banding restarts in every row.
  m_verticalBand = 0x80;
  m_columnsInBand = 0;
  m_rowFormat.TakeTableFormat(m_tableFormat);
  RowFormat& rf = m_rowFormat;
  rf.conditionalBits = 0;
  if ((rf.look & look::kNoHorizontalBand) == 0 && rf.rowBandSize != 0) {
    // With a band size of 2 and a count starting at 0, two rows share a bit; the third raises the
    // count to 3, which sets it back to 1 and flips the bit between 0x20 and 0x10.
    if (++m_rowsInBand > rf.rowBandSize) {
      m_rowsInBand = 1;
      m_horizontalBand = m_horizontalBand == 0x20 ? 0x10 : 0x20;
    }
    rf.conditionalBits |= m_horizontalBand;
  }
  if (m_rowCount == 0) {
    m_currentRow->flags |= trow::kFirstRow;
    if (rf.look & look::kFirstRow) {
      // A first row that the look singles out loses its band bit, and the zeroed count lets the
      // banding start with the row after it.
      rf.conditionalBits = (rf.conditionalBits | 0x800) & ~0x30u;
      m_rowsInBand = 0;
    }
  }
  ++m_rowCount;
  // The pre-pass total reveals the last row while it begins, in time for its conditions to apply.
  // A table of one row can carry both 0x800 and 0x400.
  if (m_rowCount == m_prepass.rows) {
    m_currentRow->flags |= trow::kLastRow;
    if (rf.look & look::kLastRow) {
      rf.conditionalBits = (rf.conditionalBits | 0x400) & ~0x30u;
      m_rowsInBand = 0;
    }
  }
  // Stored after the resets above, so a first or last row that the look singles out gets 0.
  m_currentRow->bandRow = m_rowsInBand;
  ApplyRowConditions();
}

void CTbl::BeginCell(uint32_t position) {
  m_flags |= ttable::kCellOpen;
  CImport& owner = *m_owner;
  if (!m_currentRow) return;
  // The first cell merges in the row's defaults and keeps a copy; the later cells start from that
  // copy, so one cell's properties do not reach the next.
  if (m_cellCount == 0) {
    m_cellFormat.TakeRowDefaults(m_rowFormat);
    m_rowCellFormat = m_cellFormat;
    // A run covers consecutive rows and gives their cell count. The fallback 0 never equals the
    // count of a begun cell, which is at least 1.
    m_expectedCells = m_runIndex < m_prepass.rowRuns.size() ? m_prepass.rowRuns[m_runIndex].cells : 0;
  } else {
    m_cellFormat = m_rowCellFormat;
  }
  // The cell starts from the table's formats; only a styled table's cell paragraphs read
  // them (the others start from the document defaults).
  const bool styled = m_tableFormat.style != 0;
  if (styled) {
    owner.CurrentParagraphFormat() = m_tableParaFormat;
    owner.CurrentCharacterFormat() = m_tableCharFormat;
  }
  m_currentRow->cells.emplace_back();
  m_currentCell = &m_currentRow->cells.back();
  TableCell& cell = *m_currentCell;
  // The range is empty, with last before first, until EndCell sets the real end.
  cell.entry.first = position + 1;
  cell.entry.last = position;
  ++m_cellCount;
  ++m_totalCells;
  if (m_cellCount == m_expectedCells) cell.flags |= tcell::kLast;
  CellFormat& cf = m_cellFormat;
  const RowFormat& rf = m_rowFormat;
  if ((rf.look & look::kNoVerticalBand) == 0 && rf.columnBandSize != 0) {
    // With a band size of 2, cells 1 and 2 get 0x80 and cells 3 and 4 get 0x40. If the look
    // singles out the first column, its zeroed count shifts this by one: cells 2 and 3 get 0x80,
    // and 4 and 5 get 0x40.
    if (++m_columnsInBand > rf.columnBandSize) {
      m_columnsInBand = 1;
      m_verticalBand = m_verticalBand == 0x80 ? 0x40 : 0x80;
    }
    cf.conditionalBits |= m_verticalBand;
  }
  m_cellParagraphBits = 0;
  if (m_cellCount == 1) {
    cell.flags |= tcell::kFirst;
    if (rf.look & look::kFirstColumn) {
      // A column condition replaces the band bits, and a corner bit is added where it meets the
      // first or last row: the first cell of a first row ends with 0x800, 0x200 and 4, that is
      // 0xA04.
      cf.conditionalBits = (cf.conditionalBits | 0x200) & ~0xC0u;
      m_cellParagraphBits |= 0x200;
      if (rf.conditionalBits & 0x800) cf.conditionalBits |= 4;
      if (rf.conditionalBits & 0x400) cf.conditionalBits |= 1;
      m_columnsInBand = 0;
    }
  }
  // This relies on the pre-pass cell count, as the flag that EndRow sets comes too late for the
  // conditions. The only cell of a row can get both column bits.
  if ((cell.flags & tcell::kLast) && (rf.look & look::kLastColumn)) {
    cf.conditionalBits = (cf.conditionalBits | 0x100) & ~0xC0u;
    m_cellParagraphBits |= 0x100;
    if (rf.conditionalBits & 0x800) cf.conditionalBits |= 8;
    if (rf.conditionalBits & 0x400) cf.conditionalBits |= 2;
    m_columnsInBand = 0;
  }
  cf.columnBandCount = m_columnsInBand;
  if (cf.conditionalBits != 0) ApplyCellConditions();
  // Taken after the conditions have been applied, so that RestoreCellStartFormats returns to the
  // state in which the cell's content began.
  if (styled) {
    m_cellParaFormat = owner.CurrentParagraphFormat();
    m_cellCharFormat = owner.CurrentCharacterFormat();
  }
}

void CTbl::EndCell(uint32_t position) {
  m_flags &= ~ttable::kCellOpen;
  if (!m_currentCell) return;
  m_currentCell->entry.last = position;
  // The mask lets only the four merge requests through to the cell's flags. The format is queued
  // per ended cell, in the order of the row's cells.
  m_currentCell->flags |= m_cellFormat.mergeFlags & 0xF;
  m_rowCellFormats.push_back(m_cellFormat);
}

void CTbl::EndRow() {
  // The hooks run first, while the row is still marked open.
  RunRowEndHooks();
  m_flags &= ~ttable::kRowOpen;
  // The cell that really came last is marked, even where the pre-pass count did not match.
  if (m_currentCell) m_currentCell->flags |= tcell::kLast;
  // lastRow is compared with the 1-based row count: a run ending at row 3 gives way to the next as
  // row 3 ends.
  if (m_runIndex < m_prepass.rowRuns.size() && m_prepass.rowRuns[m_runIndex].lastRow <= m_rowCount) ++m_runIndex;
}

void CTbl::FinishTable(uint32_t position) {
  m_last = position;
  m_ended = true;
  if (m_currentRow) {
    // The last row has no following BeginRow to finish it, so both its flag and FinishRow are
    // taken care of here.
    m_currentRow->flags |= trow::kLastRow;
    FinishRow();
  }
  // Merges are resolved after the last row is finished, so that it is covered too; the table's
  // flag saves the walk over the rows when it is not set.
  if (m_flags & tcell::kHorizontalContinue)
    for (TableRow& row : m_rows)
      if (row.flags & tcell::kHorizontalContinue) ResolveHorizontalMerges(row);
}

bool CTbl::IsEmptyRow(uint32_t serial) {
  // The index only moves forward, so rows must be asked about in ascending serial order; asking
  // again with the same serial gives the same answer.
  const auto& rows = m_prepass.emptyRows;
  while (m_emptyRowIndex < rows.size() && rows[m_emptyRowIndex] < serial) ++m_emptyRowIndex;
  return m_emptyRowIndex < rows.size() && rows[m_emptyRowIndex] == serial;
}

uint32_t CTbl::CurrentCellLastParagraph() const {
  // The cell ends are indexed by the running cell count of the whole table, not of the row; 0
  // means that no end is known.
  if (!m_currentCell || m_totalCells == 0 || m_totalCells > m_prepass.cellEnds.size()) return 0;
  return m_prepass.cellEnds[m_totalCells - 1];
}

bool CTbl::RestoreCellStartFormats() {
  // False tells the caller that the current formats were left as they are, since only a styled
  // table saves them at the cell start.
  if (m_tableFormat.style == 0) return false;
  m_owner->CurrentParagraphFormat() = m_cellParaFormat;
  m_owner->CurrentCharacterFormat() = m_cellCharFormat;
  return true;
}

void CTbl::SetTableWidth(WidthValue width) {
  m_tableFormat.width = ValidatedWidth(width);
  // The resolved width is 0 for an auto width, which keeps AddGridWidth from scaling the grid.
  m_tableFormat.resolvedWidth = ResolveTableWidth(m_tableFormat.width, m_availableWidth);
}

void CTbl::AddGridColumn(uint32_t width) {
  if (m_plain) return;
  if (m_grid.size() >= kMaxGridColumns) {
    MakePlain();
    return;
  }
  m_grid.push_back({width, width, 0});
  // The column has to be in the grid by now, because AddGridWidth may scale all columns including
  // this one.
  AddGridWidth(width);
}

void CTbl::AddGridWidth(int64_t delta) {
  m_gridWidth = static_cast<uint64_t>(std::max<int64_t>(0, static_cast<int64_t>(m_gridWidth) + delta));
  const uint64_t w = m_tableFormat.resolvedWidth;
  // The grid is only ever shrunk to the table width; a narrower grid, or a table without a
  // resolved width, is left alone.
  if (w == 0 || m_gridWidth <= w || m_grid.empty()) return;
  uint64_t sum = 0;
  for (GridColumn& c : m_grid) {
    // Three columns of 400 in a table of 1000 sum to 1200 and become 333 each, 999 in all; the
    // last then takes the missing twip and ends at 334.
    c.width = static_cast<uint32_t>(MulDiv64(c.width, static_cast<int64_t>(w), static_cast<int64_t>(m_gridWidth)));
    sum += c.width;
  }
  // The rounding difference comes off (or onto) the last column.
  GridColumn& last = m_grid.back();
  const int64_t adjusted = int64_t{last.width} - (static_cast<int64_t>(sum) - static_cast<int64_t>(w));
  last.width = static_cast<uint32_t>(std::max<int64_t>(0, adjusted));
  // The total now equals the table width, so a further column of nonzero width scales the whole
  // grid again.
  m_gridWidth = w;
}

void CTbl::GetPosition(TablePosition& out, uint32_t position) const {
  out = TablePosition{};
  out.depth = m_prepass.depth;
  out.serial = m_prepass.serial;
  out.rows = m_rowCount;
  out.cells = m_cellCount;
  out.parentSerial = m_prepass.parent;
  if (m_parent) {
    out.parentRow = m_parentRow + 1;
    out.parentCell = m_parentCell + 1;
  }
  // Bit 1 means an open row and 2 a position at its start; below, 4 means an open cell and 8 a
  // position at its start. The row start is kept as a text length, the cell's first position as
  // one more, hence the + 1 there.
  if (m_flags & ttable::kRowOpen) {
    out.flags |= 1;
    if (m_rowStart == position) out.flags |= 2;
  }
  if (m_flags & ttable::kCellOpen) {
    out.flags |= 4;
    if (m_currentCell && m_currentCell->entry.first == position + 1) out.flags |= 8;
  }
}

}  // namespace kw

namespace kw {

// Editable ranges that wait for a column of this row, and the tracked changes of its cells
// and of the row itself.
uint32_t CTbl::Depth() const {
  // Counts the table itself, so an outermost table has depth 1.
  uint32_t depth = 1;
  for (const CTbl* t = m_parent; t; t = t->m_parent) ++depth;
  return depth;
}

void CTbl::RunRowEndHooks() {
  m_owner->ClosePendingColumnRanges(*this);
  m_owner->RecordRowRevisionMarks(*this);
}

}  // namespace kw
