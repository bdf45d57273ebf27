// w:permStart and w:permEnd: an editable range of a protected document, for one editor (or
// a group, which the host cannot name), over text or over one table column.
#include "import/import.h"
#include "import/recorded_groups.h"
#include "import/tables/table_model.h"

#include <algorithm>

namespace kw {

void CImport::ReadPermissionStart() {
  int32_t id = 0, firstColumn = -1, lastColumn = -1;
  bool hasId = false;
  int32_t editor = -1;
  while (NextAttribute()) {
    if (!IsWordNamespaceId(m_cursor.nsId)) continue;
    if (m_cursor.id == Id(At::id)) {
      hasId = ParseInt32(m_cursor.value, id);
    } else if (m_cursor.id == Id(At::ed)) {
      editor = static_cast<int32_t>(m_permissions.editors.FindOrAdd(m_cursor.value));
    } else if (m_cursor.id == Id(At::colFirst)) {
      if (!ParseInt32(m_cursor.value, firstColumn)) firstColumn = -1;
    } else if (m_cursor.id == Id(At::colLast)) {
      if (!ParseInt32(m_cursor.value, lastColumn)) lastColumn = -1;
    }
  }
  if (!hasId) return;
  const uint32_t key = static_cast<uint32_t>(id);
  ParagraphBuilder& b = *m_currentBuilder;
  const bool noColumns = firstColumn < 0 && lastColumn < 0;
  const bool oneColumn = firstColumn >= 0 && lastColumn == firstColumn;
  if ((noColumns || oneColumn) && editor != 0) {
    b.AddPermission(key, editor, firstColumn, lastColumn);
  } else {
    // Without an editor, with one column given or with two different ones: a range
    // without effect (its id stays taken).
    b.AddPermission(key, 0, -1, -1);
  }
}

void CImport::ReadPermissionEnd() {
  while (NextAttribute()) {
    if (!IsWordNamespaceId(m_cursor.nsId) || m_cursor.id != Id(At::id)) continue;
    int32_t id = 0;
    if (ParseInt32(m_cursor.value, id)) m_currentBuilder->EndPermission(static_cast<uint32_t>(id));
    return;
  }
}

// The end of a table row: each range waiting for a column is closed over the cell of its
// column (cells that continue a horizontal merge not counted), made inert when the row
// has passed its column, and dropped when it has ended already; none waits longer.
void CImport::ClosePendingColumnRanges(CTbl& table) {
  auto& pending = table.PendingPermissions();
  if (pending.empty()) return;
  std::stable_sort(pending.begin(), pending.end(),
                   [](const auto& x, const auto& y) { return x->firstColumn < y->firstColumn; });
  ParagraphBuilder& b = table.Builder();
  if (const TableRow* row = table.CurrentRow()) {
    size_t k = 0;
    uint32_t count = 0;
    for (const TableCell& cell : row->cells) {
      if (cell.flags & tcell::kHorizontalContinue) continue;
      ++count;
      for (; k < pending.size(); ++k) {
        RangePermData& r = *pending[k];
        if (r.state == permstate::kEnded) continue;
        const uint32_t column = static_cast<uint32_t>(r.firstColumn) + 1;
        if (column > count) break;
        if (column == count) b.ClosePermissionOverCell(r, cell.entry.first, cell.entry.last);
        else b.MakePermissionInert(r);
      }
    }
  }
  pending.clear();
}

}  // namespace kw
