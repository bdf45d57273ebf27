// The builder's editable ranges: begun and ended by the permission marks, kept in step with
// deletions, tidied before the blocks are made and cut with the story.
#include <algorithm>
#include <tuple>

#include "import/paragraph_builder.h"
#include "import/tables/table_model.h"

namespace kw {

namespace {

// What a deletion at first.. can reach of a range: nothing for a dropped range or a column
// range that still waits for its cell, else the larger of its positions.
uint32_t Reach(const RangePermData& r) {
  if (r.editor == 0 || r.first == RangePermData::kWaitsForCell) return 0;
  return std::max(r.first, r.last);
}

}  // namespace

void ParagraphBuilder::UpdatePermissionReach(const RangePermData& range) {
  if (range.index < m_permissionReach.Size()) m_permissionReach.Set(range.index, Reach(range));
}

void ParagraphBuilder::AddPermission(uint32_t id, int32_t editor, int32_t firstColumn, int32_t lastColumn) {
  if (m_permissionById.contains(id)) return;
  auto range = std::make_shared<RangePermData>();
  range->id = id;
  range->editor = editor;
  range->first = TextLength();
  range->firstColumn = firstColumn;
  range->lastColumn = lastColumn;
  range->index = static_cast<uint32_t>(m_permissions.size());
  m_permissionById.emplace(id, m_permissions.size());
  m_permissions.push_back(range);
  if (firstColumn >= 0) {
    if (firstColumn > 0) range->first = RangePermData::kWaitsForCell;
    range->state = permstate::kColumn;
    // Only a table whose current row has begun at most one cell can take it; it waits in
    // that table and in each enclosing one that has begun at most one cell of its row.
    CTbl* table = m_tables.Current();
    if (!table || table->CellsBegun() > 1) {
      range->editor = 0;
    } else {
      // The row's end orders them by first column (ties as they came).
      for (; table && table->CellsBegun() <= 1; table = table->Parent()) table->PendingPermissions().push_back(range);
    }
  }
  m_permissionReach.Append(Reach(*range));
}

void ParagraphBuilder::EndPermission(uint32_t id) {
  auto it = m_permissionById.find(id);
  if (it == m_permissionById.end()) return;
  RangePermData& r = *m_permissions[it->second];
  if (r.editor == 0) {
    r.state = permstate::kEnded;
  } else if (r.state == permstate::kColumn || r.state == permstate::kEnded) {
    // A column range stays only when its row closed it over its cell.
    r.state = permstate::kEnded;
    if (r.last <= r.first) r.editor = 0;
  } else {
    r.last = TextLength();
    r.state = permstate::kEnded;
    if (r.last <= r.first) r.editor = 0;  // an empty range is dropped
  }
  UpdatePermissionReach(r);
}

void ParagraphBuilder::ClosePermissionOverCell(RangePermData& range, uint32_t cellFirst, uint32_t cellLast) {
  range.first = cellFirst - 1;
  range.last = cellLast;
  UpdatePermissionReach(range);
}

void ParagraphBuilder::MakePermissionInert(RangePermData& range) {
  range.editor = 0;
  UpdatePermissionReach(range);
}

void ParagraphBuilder::ShiftPermissions(uint32_t a, uint32_t b, uint32_t n) {
  // Only ranges with a position at or after the deletion's start can change.
  std::vector<size_t> reached;
  m_permissionReach.ForEachAtLeast(a, [&](size_t i) { reached.push_back(i); });
  for (size_t i : reached) {
    RangePermData& r = *m_permissions[i];
    uint32_t& s = r.first;
    uint32_t& e = r.last;
    if (b <= s) {
      s -= n;
      if (e != 0) e -= n;
    } else {
      if (a <= s) s = a - 1;
      if (e != 0 && a <= e) {
        e = b > e ? a - 1 : e - n;
        if (e <= s) r.editor = 0;
      }
    }
    UpdatePermissionReach(r);
  }
}

void ParagraphBuilder::FinalizePermissions() {
  m_permissionById.clear();
  m_permissionReach.Clear();
  if (m_permissions.empty()) return;
  std::vector<uint32_t> ranks;
  if (m_editors) m_editors->GetSortedRanks(ranks);
  std::erase_if(m_permissions, [](const std::shared_ptr<RangePermData>& r) {
    return r->editor == 0 || r->state != permstate::kEnded;
  });
  for (auto& r : m_permissions) {
    if (r->editor < 0) r->rank = r->editor;
    else r->rank = static_cast<size_t>(r->editor) < ranks.size() ? static_cast<int32_t>(ranks[r->editor]) : 0;
  }
  // The order of a stepwise sort that drops the later of two equal ranges: a stable sort,
  // then equal neighbours removed in one pass.
  auto key = [](const std::shared_ptr<RangePermData>& r) { return std::make_tuple(r->first, r->last, r->rank); };
  std::stable_sort(m_permissions.begin(), m_permissions.end(),
                   [&](const auto& x, const auto& y) { return key(x) < key(y); });
  m_permissions.erase(std::unique(m_permissions.begin(), m_permissions.end(),
                                  [&](const auto& x, const auto& y) { return key(x) == key(y); }),
                      m_permissions.end());
  for (size_t i = 0; i < m_permissions.size(); ++i) m_permissions[i]->index = static_cast<uint32_t>(i);
}

void ParagraphBuilder::TruncatePermissions(uint32_t p) {
  auto beyond = std::find_if(m_permissions.begin(), m_permissions.end(),
                             [&](const std::shared_ptr<RangePermData>& r) { return r->first >= p; });
  m_permissions.erase(beyond, m_permissions.end());
  for (auto& r : m_permissions)
    if (r->last > p) r->last = p;
}

void ParagraphBuilder::CloseMarks() {
  FinalizePermissions();
  FinishRevisionMarks();
}

}  // namespace kw
