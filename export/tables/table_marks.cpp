// Marks inside tables. Bookmark events that fall due where a row or a table ends are
// written between the rows or after the table, each end in the table it belongs to.
// Editable ranges that cross the cells of a table become one pair per cell: the starts
// of a row's pairs, with the cell's logical column as w:colFirst and w:colLast, go into
// the row's first cell, their ends into the table right after the row.
#include <algorithm>

#include "export/export.h"

namespace kw {

using exp::CTable;
using exp::ExportTableCell;
namespace cellflag = exp::cellflag;
namespace tableflag = exp::tableflag;

namespace {

// The cell pairs one block may make, in proportion to its cells: ranges over a whole
// table each cost one pair per cell, so that many of them would grow without bound. A
// range beyond the budget stays one pair over the text.
size_t CellPairBudget(const ExportTableState& st) {
  size_t cells = 0;
  for (size_t i = 1; i < st.inUse && i < st.models.size(); ++i) cells += st.models[i]->cells.size();
  return 2 * cells + 4096;
}

}  // namespace

// ---- Bookmarks ------------------------------------------------------------------------

void CExport::FlushBookmarkEventsLeavingTable(CWmlDomNode* node, bool lastRow) {
  // Written as at the level around the table. The end of a bookmark begun inside the table
  // (or deeper) is left to the next flush, in the next cell or after the table; at the end
  // of the last row the end of one begun around the table waits for the table's end.
  PendingMarks<BookmarkEvent>& events = m_bookmarks.events;
  const uint32_t depth = m_tables.depth;
  if (depth == 0) return;
  while (!events.Done() && IsMarkDue(events.NextPosition(), MarkDue::kAtOrBefore)) {
    const BookmarkEvent& e = events.items[events.cursor];
    if (e.kind == MarkKind::kEnd) {
      if (e.depth + 1 > depth) break;
      if (lastRow && e.depth + 1 == depth) break;
    }
    if (!WriteBookmarkEvent(events.cursor, depth - 1, node)) break;
    ++events.cursor;
  }
}

void CExport::FlushBookmarkEventsAtCellEnd(CWmlDomNode* node) { FlushBookmarkEventsLeavingTable(node, false); }

void CExport::FlushBookmarkEventsInTable(CWmlDomNode* node) {
  const CTable* t = m_tables.current;
  FlushBookmarkEventsLeavingTable(node, t && t->currentRow + 1 >= t->rows);
}

void CExport::FlushPendingMarksInTable(CWmlDomNode* node) {
  FlushBookmarkEventsInTable(node);
  FlushBookmarkMarksAt(node);
  FlushPermissionsInTable(node);
}

// ---- Editable ranges over cells -------------------------------------------------------

void CExport::SplitPermissionsOverCells() {
  m_flags &= ~expflag::kRowPermissions;  // no table is open at a block's start
  ExportTableState& st = m_tables;
  std::vector<PermissionRange>& items = m_permissions.events.items;
  if (items.empty() || st.topLevel.empty()) return;
  size_t budget = CellPairBudget(st);
  const uint64_t base = m_blockFirstAbs;
  const uint32_t lastTable = st.topLevel.back()->last;
  std::vector<CTable*> touched;
  std::vector<bool> isTouched;
  for (size_t i = 0; i < items.size(); ++i) {
    PermissionRange& e = items[i];
    // Events come in position order: those beyond the block wait for their own.
    if (e.position > m_blockLastAbs) break;
    if (e.kind != MarkKind::kStart || e.moved || e.position < base || e.partner >= items.size()) continue;
    // A range starts before character position + 1: block position position - base + 1.
    const uint64_t startAt = e.position - base + 1;
    if (startAt > lastTable) break;
    CTable* t = nullptr;
    if (LocateTablePosition(st, static_cast<uint32_t>(startAt), t) != TablePosition::kInside) continue;
    uint32_t row0 = 0, column0 = 0, row1 = 0, column1 = 0;
    size_t rowFirst0 = 0, cell0 = 0, rowFirst1 = 0, cell1 = 0;
    if (!FindTableCell(*t, static_cast<uint32_t>(startAt), row0, column0, rowFirst0, cell0)) continue;
    // Its end stands after its last character; a range that ends beyond its table (or
    // where no cell is) stays one pair over the text.
    const uint64_t endAbs = items[e.partner].position;
    const uint64_t endAt = std::max<uint64_t>(endAbs >= base ? endAbs - base : 0, startAt);
    if (endAt > t->last || !FindTableCell(*t, static_cast<uint32_t>(endAt), row1, column1, rowFirst1, cell1)) continue;
    if (cell1 == cell0) continue;
    // The walk counts the logical columns from the start's row's first cell.
    const size_t cost = cell1 - rowFirst0 + 1;
    if (cost > budget) continue;
    budget -= cost;
    e.moved = items[e.partner].moved = true;
    if (isTouched.size() <= t->index) isTouched.resize(size_t{t->index} + 1, false);
    if (!isTouched[t->index]) {
      isTouched[t->index] = true;
      touched.push_back(t);
    }

    bool first = true;
    int32_t column = 0;
    for (size_t k = rowFirst0; k <= cell1; ++k) {
      if ((k - rowFirst0) % t->columns == 0) column = 0;  // a row's first cell
      const ExportTableCell& c = t->cells[k];
      // A horizontal continuation is no column of its own; a vertical one is a column
      // without text of its own.
      if (c.flags & cellflag::kMergedLeft) continue;
      const int32_t logical = column++;
      if (k < cell0 || (c.flags & cellflag::kMergedAbove)) continue;
      PermissionRange pair = e;
      pair.start = static_cast<uint32_t>(std::min<uint64_t>(base + std::max<uint32_t>(c.first, 1) - 1, kNoMarkPosition - 1));
      pair.end = std::max(pair.start, static_cast<uint32_t>(std::min<uint64_t>(base + c.last, kNoMarkPosition - 1)));
      pair.position = pair.start;
      pair.row = static_cast<int32_t>(k / t->columns);
      pair.column = logical;
      pair.kind = MarkKind::kStart;
      pair.refused = pair.moved = false;
      pair.partner = 0;
      if (!first) pair.id = m_root->NextMarkId();
      first = false;
      t->permissions.push_back(pair);
    }
  }
  // Each table's pairs in row order (ranges in list order within a row).
  for (CTable* t : touched)
    std::stable_sort(t->permissions.begin(), t->permissions.end(),
                     [](const PermissionRange& a, const PermissionRange& b) { return a.row < b.row; });
  SkipMovedPermissions();
}

void CExport::SelectRowPermissionRanges() {
  m_flags &= ~expflag::kRowPermissions;
  CTable* t = m_tables.current;
  if (!t) return;
  t->selectedEvents = t->rowEvents = 0;
  t->flags &= ~tableflag::kRowEventsSelected;
  std::vector<PermissionRange>& events = t->permissions;
  const auto row = static_cast<int32_t>(t->currentRow);
  // Every row is selected in turn and drops its events at its end, so that the leading
  // events are the row's own.
  size_t k = 0;
  while (t->permissionCursor + k < events.size() && events[t->permissionCursor + k].row == row) ++k;
  if (k == 0) return;
  t->selectedEvents = t->rowEvents = static_cast<uint32_t>(k);
  t->flags |= tableflag::kRowEventsSelected;
  m_flags |= expflag::kRowPermissions;
}

void CExport::WriteRowPermissions(CTable& t, CWmlDomNode* node) {
  for (size_t i = 0; i < t.selectedEvents; ++i) {
    PermissionRange& e = t.permissions[t.permissionCursor + i];
    if (e.kind == MarkKind::kStart) {
      if (WritePermStart(e, node)) {
        m_root->m_flags |= expflag::kEditableRanges;
      } else {
        e.refused = true;  // its end is not written either
      }
    } else if (!e.refused) {
      WritePermEnd(e, node);
    }
  }
}

void CExport::FlushRowPermissions(CWmlDomNode* node) {
  if (!(m_flags & expflag::kRowPermissions) || !node) return;
  m_flags &= ~expflag::kRowPermissions;
  CTable* t = m_tables.current;
  if (!t) return;
  WriteRowPermissions(*t, node);
  ReleaseRowPermissionRanges(*t);
}

void CExport::FlushPermissionsInTable(CWmlDomNode* node) {
  CTable* t = m_tables.current;
  if (!t || !node) return;
  WriteRowPermissions(*t, node);
  ReleaseRowPermissionRanges(*t);
}

void ReleaseRowPermissionRanges(CTable& t) {
  if (t.selectedEvents != 0) {
    t.selectedEvents = t.rowEvents;
    for (size_t i = 0; i < t.rowEvents; ++i) {
      PermissionRange& e = t.permissions[t.permissionCursor + i];
      e.kind = MarkKind::kEnd;
      e.position = e.end;
    }
  }
  t.flags &= ~tableflag::kRowEventsSelected;
}

void DropRowPermissionRanges(CTable& t) {
  t.permissionCursor = std::min(t.permissions.size(), t.permissionCursor + t.selectedEvents);
  t.selectedEvents = t.rowEvents = 0;
}

// ---- The table writer's hooks ----------------------------------------------------------

void CExport::FlushRowMarks(CWmlDomNode* node) { FlushRowPermissions(node); }

void CExport::FlushMarksAfterRow(CWmlDomNode* node) {
  CTable* t = m_tables.current;
  // Starts that no paragraph of the row took (none should be left) go in before their ends.
  const bool startsLeft = t && (t->flags & tableflag::kRowEventsSelected);
  FlushPendingMarksInTable(node);
  if (!t) return;
  if (startsLeft) {
    m_flags &= ~expflag::kRowPermissions;
    FlushPermissionsInTable(node);
  }
  // The row's ends are written: its events go, so that the next row selects its own (kept,
  // they would stand in front of the next row's and every range would lose its rows from
  // the second on).
  if (node) DropRowPermissionRanges(*t);
}

void CExport::FlushMarksAfterTable(CWmlDomNode* node) {
  FlushBookmarkEventsAtCellEnd(node);
  FlushBookmarkMarksAt(node);
}

}  // namespace kw
