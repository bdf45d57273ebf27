// Table text deletions. The builder deletes the text of absorbed cells for a whole tree at
// once: one pass over the text and over each record list, with the result of deleting the
// ranges one by one. Every deletion of the builder moves the open tree and the host tables
// already made, walking from the back, so that a deletion near the end touches only the
// tail.
#include "import/tables/table_deletion.h"

#include <algorithm>

#include "drawing/drawing_objects.h"
#include "frame/error.h"
#include "host/host_format.h"
#include "import/paragraph_builder.h"
#include "import/tables/table_model.h"

namespace kw {

// ---- Ranges -------------------------------------------------------------------------------

DeletedRanges::DeletedRanges(std::vector<std::pair<uint32_t, uint32_t>> ranges) : m_ranges(std::move(ranges)) {
  m_before.reserve(m_ranges.size());
  uint64_t total = 0;
  for (const auto& r : m_ranges) {
    m_before.push_back(total);
    total += uint64_t{r.second} - r.first + 1;
  }
}

uint64_t DeletedRanges::UpTo(uint64_t p) const {
  auto it = std::upper_bound(m_ranges.begin(), m_ranges.end(), p,
                             [](uint64_t q, const std::pair<uint32_t, uint32_t>& r) { return q < r.first; });
  if (it == m_ranges.begin()) return 0;
  const size_t i = static_cast<size_t>(it - m_ranges.begin()) - 1;
  return m_before[i] + std::min<uint64_t>(p, m_ranges[i].second) - m_ranges[i].first + 1;
}

uint64_t DeletedRanges::Walk::UpTo(uint64_t p) {
  if (p < m_last) return m_d.UpTo(p);  // out of order: the search
  m_last = p;
  const auto& r = m_d.m_ranges;
  while (m_next < r.size() && r[m_next].first <= p) ++m_next;
  if (m_next == 0) return 0;
  const size_t i = m_next - 1;
  return m_d.m_before[i] + std::min<uint64_t>(p, r[i].second) - r[i].first + 1;
}

const std::pair<uint32_t, uint32_t>* DeletedRanges::Holding(uint32_t first, uint32_t last) const {
  auto it = std::upper_bound(m_ranges.begin(), m_ranges.end(), first,
                             [](uint32_t q, const std::pair<uint32_t, uint32_t>& r) { return q < r.first; });
  if (it == m_ranges.begin()) return nullptr;
  --it;
  return it->first <= first && last <= it->second ? &*it : nullptr;
}

// ---- The builder's batch ------------------------------------------------------------------

void ParagraphBuilder::DeleteTextRanges(const std::vector<std::pair<uint32_t, uint32_t>>& ranges) {
  if (ranges.empty()) return;
  for (size_t i = 0; i < ranges.size(); ++i) {
    if (ranges[i].first == 0 || ranges[i].second < ranges[i].first || ranges[i].second > m_text.size() ||
        (i > 0 && ranges[i].first <= ranges[i - 1].second))
      ThrowError(err::kInternal);
  }
  if (ranges.size() == 1) {
    DeleteTextRange(ranges[0].first, ranges[0].second, 0, 0);
    return;
  }
  // Section boundaries never lie inside a deleted range.
  for (const SectionMark& m : m_sectionMarks) {
    for (uint32_t at : {m.first, m.last}) {
      if (at == 0) continue;
      auto it = std::upper_bound(ranges.begin(), ranges.end(), at,
                                 [](uint32_t q, const std::pair<uint32_t, uint32_t>& r) { return q < r.first; });
      if (it == ranges.begin()) continue;
      --it;
      const bool startInside = at == m.first && at > it->first && at <= it->second;
      const bool endInside = at == m.last && at >= it->first && at < it->second;
      if (startInside || endInside) ThrowError(err::kInternal);
    }
  }
  const DeletedRanges d(ranges);

  // 1. Text (the object anchors among it go with their objects).
  {
    size_t w = ranges.front().first - 1;
    uint32_t anchors = 0;
    for (size_t i = 0; i < ranges.size(); ++i) {
      for (uint32_t p = ranges[i].first; p <= ranges[i].second; ++p)
        if (IsAnchorChar(m_text[p - 1])) ++anchors;
      const size_t keepFrom = ranges[i].second;  // index after the range
      const size_t keepTo = i + 1 < ranges.size() ? ranges[i + 1].first - 1 : m_text.size();
      for (size_t k = keepFrom; k < keepTo; ++k) m_text[w++] = m_text[k];
    }
    m_text.resize(w);
    objectCount -= std::min(objectCount, anchors);
  }

  // 2. Paragraphs: one whose mark is deleted goes, and the next one takes over its start
  // when some of its text stays.
  {
    if (!m_paraUsesCounted) CountParagraphFormatUses();
    const uint32_t from = ranges.front().first;
    auto begin = std::partition_point(m_paragraphs.begin(), m_paragraphs.end(),
                                      [&](const ParagraphRecord& p) { return p.last < from; });
    size_t w = static_cast<size_t>(begin - m_paragraphs.begin());
    std::vector<uint32_t> released;
    uint32_t joinedFirst = 0;
    DeletedRanges::Walk walk(d);
    for (size_t r = w; r < m_paragraphs.size(); ++r) {
      ParagraphRecord p = m_paragraphs[r];
      const uint64_t before = walk.UpTo(p.first - 1);
      const uint64_t beforeLast = walk.UpTo(p.last - 1);
      const uint64_t upToLast = walk.UpTo(p.last);
      if (upToLast != beforeLast) {
        const uint64_t gone = upToLast - before;
        if (gone < uint64_t{p.last} - p.first + 1 && joinedFirst == 0) joinedFirst = static_cast<uint32_t>(p.first - before);
        released.push_back(p.formatIndex);
        if (p.formatIndex < m_paraUses.size()) --m_paraUses[p.formatIndex];
        continue;
      }
      p.first = joinedFirst != 0 ? joinedFirst : static_cast<uint32_t>(p.first - before);
      p.last = static_cast<uint32_t>(p.last - upToLast);
      joinedFirst = 0;
      m_paragraphs[w++] = p;
    }
    m_paragraphs.resize(w);
    paragraphEnd = m_paragraphs.empty() ? 0 : m_paragraphs.back().last;
    std::sort(released.begin(), released.end(), std::greater<>());
    released.erase(std::unique(released.begin(), released.end()), released.end());
    for (uint32_t index : released) ReleaseParagraphFormat(index);
  }

  // 3. Runs: a run that loses all its text goes (and its field's data when no neighbour
  // carries the field); the run that follows a deleted stretch joins an equal previous run.
  {
    if (!m_charUsesCounted) CountCharacterFormatUses();
    std::vector<uint32_t> released;
    const size_t start = RunAt(ranges.front().first);
    size_t w = start;
    size_t next = 0;  // the next range not yet passed
    bool pendingMerge = false;
    DeletedRanges::Walk runWalk(d);
    for (size_t r = start; r < m_runs.size(); ++r) {
      RunRecord run = m_runs[r];
      const uint64_t s = run.first;
      const uint64_t e = s + run.length;  // one past the run
      // Ranges that end before this run starts were passed: the run follows them.
      while (next < ranges.size() && ranges[next].second < s) {
        pendingMerge = true;
        ++next;
      }
      // Ranges inside the run (after its start) only shorten it.
      if (run.length != 0)
        while (next < ranges.size() && ranges[next].first > s && ranges[next].second <= e - 1) ++next;
      const uint64_t before = runWalk.UpTo(s - 1);
      const uint64_t atStart = runWalk.UpTo(s);
      const uint64_t gone = run.length == 0 ? atStart - before : runWalk.UpTo(e - 1) - before;
      const bool erase = run.length == 0 ? gone != 0 : gone == run.length;
      if (erase) {
        if (run.fieldId != 0) {
          const bool previous = w > 0 && m_runs[w - 1].fieldId == run.fieldId;
          const bool following = r + 1 < m_runs.size() && m_runs[r + 1].fieldId == run.fieldId;
          if (!previous && !following) {
            RemoveFieldData(run.fieldId);
            m_fieldStarts.Erase(run.fieldId);
          }
        }
        released.push_back(run.formatIndex);
        if (run.formatIndex < m_charUses.size()) --m_charUses[run.formatIndex];
        pendingMerge = true;
        continue;
      }
      const bool startsInRange = run.length != 0 && atStart != before;
      run.first = static_cast<uint32_t>(run.first - before);
      run.length = static_cast<uint32_t>(run.length - gone);
      if ((pendingMerge || startsInRange) && w > 0 && m_runs[w - 1].SameAttributes(run)) {
        m_runs[w - 1].length += run.length;
        if (run.formatIndex < m_charUses.size()) --m_charUses[run.formatIndex];
        pendingMerge = false;
        continue;
      }
      pendingMerge = false;
      m_runs[w++] = run;
    }
    m_runs.resize(w);
    for (size_t k = start; k < m_runs.size(); ++k) {
      const RunRecord& run = m_runs[k];
      if (run.fieldId != 0 && (k == 0 || m_runs[k - 1].fieldId != run.fieldId)) m_fieldStarts.Set(run.fieldId, run.first);
    }
    std::sort(released.begin(), released.end(), std::greater<>());
    released.erase(std::unique(released.begin(), released.end()), released.end());
    for (uint32_t index : released) ReleaseCharacterFormat(index);
    runStart = d.Last(runStart);
  }

  // 4. Section marks and the section end.
  for (SectionMark& m : m_sectionMarks) {
    m.first = d.First(m.first);
    if (m.last != 0) m.last = d.Last(m.last);
  }
  sectionEnd = d.Last(sectionEnd);

  // 5 and 6. Objects and anchored shapes inside a range go; the others move.
  std::erase_if(m_objects, [&](const std::shared_ptr<CFObj>& o) { return o && d.Deleted(o->anchorPosition); });
  for (auto& o : m_objects)
    if (o) o->anchorPosition = d.Last(o->anchorPosition);
  std::erase_if(m_anchoredShapes, [&](const std::shared_ptr<CFIShape>& s) { return s && d.Deleted(s->anchorPosition); });
  for (auto& s : m_anchoredShapes)
    if (s && d.UpTo(s->anchorPosition) != 0) s->SetAnchorPosition(d.Last(s->anchorPosition));

  // 7 and 8. What the owner keeps of the story.
  if (m_observer) m_observer->OnTextRangesDeleted(ranges);

  // 9. Permissions and revision marks, from the last range back (each range's positions
  // stand before the ranges after it).
  for (size_t i = ranges.size(); i-- > 0;) {
    const uint32_t n = ranges[i].second - ranges[i].first + 1;
    ShiftPermissions(ranges[i].first, ranges[i].second, n);
    ShiftRevisionMarks(ranges[i].first, ranges[i].second, n);
  }
}

void TextRangeObserver::OnTextRangesDeleted(const std::vector<std::pair<uint32_t, uint32_t>>& ranges) {
  for (size_t i = ranges.size(); i-- > 0;)
    OnTextRangeDeleted(ranges[i].first, ranges[i].second, ranges[i].second - ranges[i].first + 1);
}

// ---- The tree ---------------------------------------------------------------------------

namespace {

void MapCell(CellEntry& e, const DeletedRanges& d) {
  const uint32_t first = d.First(e.first);
  const uint32_t last = d.Last(e.last);
  e.first = first;
  e.last = last;
}

}  // namespace

void TableDeletion::DeleteAbsorbedText(const std::vector<CTbl*>& order) {
  std::vector<std::pair<uint32_t, uint32_t>> ranges;
  for (CTbl* t : order) {
    if (t->Plain()) continue;
    for (const TableRow& row : t->Rows())
      for (const TableCell& c : row.cells)
        if (c.deleteText && c.entry.first <= c.entry.last) ranges.emplace_back(c.entry.first, c.entry.last);
  }
  if (ranges.empty()) return;
  std::sort(ranges.begin(), ranges.end());
  // A range inside another (a nested table's cell in an absorbed cell) goes with it.
  size_t w = 0;
  for (size_t i = 0; i < ranges.size(); ++i) {
    if (w > 0 && ranges[i].first <= ranges[w - 1].second) {
      ranges[w - 1].second = std::max(ranges[w - 1].second, ranges[i].second);
      continue;
    }
    ranges[w++] = ranges[i];
  }
  ranges.resize(w);
  const DeletedRanges single(ranges);
  // Rows that lose all their text to one range are removed; tables inside a range go.
  for (CTbl* t : order) {
    for (TableRow& row : t->Rows()) {
      if (row.cells.empty()) continue;
      const uint32_t first = row.cells.front().entry.first;
      const uint32_t last = row.cells.back().entry.last;
      if (first <= last && single.Holding(first, last)) row.flags |= trow::kEmptied;
    }
    if (t->Parent() && t->LastPosition() >= t->FirstPosition() && single.Holding(t->FirstPosition(), t->LastPosition()))
      t->m_dropped = true;
  }
  // One pass over the builder's text and records; adjacent ranges make one stretch there.
  std::vector<std::pair<uint32_t, uint32_t>> joined;
  for (const auto& r : ranges) {
    if (!joined.empty() && joined.back().second + 1 == r.first) joined.back().second = r.second;
    else joined.push_back(r);
  }
  ParagraphBuilder& builder = order.front()->Builder();
  builder.Tables().m_treeMapsItself = true;
  builder.DeleteTextRanges(joined);
  builder.Tables().m_treeMapsItself = false;
  for (CTbl* t : order) {
    t->m_first = single.First(t->m_first);
    if (t->m_last != 0) t->m_last = single.Last(t->m_last);
    auto& rows = t->Rows();
    DeletedRanges::Walk walk(single);
    for (TableRow& row : rows) {
      for (TableCell& c : row.cells) {
        c.entry.first = walk.First(c.entry.first);
        c.entry.last = walk.Last(c.entry.last);
      }
    }
    // Emptied rows leave the table; a row joined to one of them is joined to the row
    // before it only when that row is of its group.
    bool any = false;
    for (const TableRow& row : rows) any = any || (row.flags & trow::kEmptied);
    if (!any) continue;
    std::vector<TableRow> kept;
    kept.reserve(rows.size());
    bool groupStartRemoved = false;
    for (TableRow& row : rows) {
      if (row.flags & trow::kEmptied) {
        if ((row.flags & trow::kJoinedAbove) == 0) groupStartRemoved = true;
        continue;
      }
      if (groupStartRemoved && (row.flags & trow::kJoinedAbove)) row.flags &= ~trow::kJoinedAbove;
      groupStartRemoved = false;
      kept.push_back(std::move(row));
    }
    rows = std::move(kept);
  }
}

void TableDeletion::ShiftTable(CTbl& table, const DeletedRanges& d) {
  const uint32_t first = d.Ranges().front().first;
  const uint32_t last = d.Ranges().back().second;
  const bool after = table.m_first > last;
  // Rows and cells from the back, up to the first cell wholly before the range.
  bool done = false;
  for (size_t r = table.m_rows.size(); r-- > 0 && !done;) {
    TableRow& row = table.m_rows[r];
    bool allInside = !row.cells.empty();
    for (size_t c = row.cells.size(); c-- > 0;) {
      CellEntry& e = row.cells[c].entry;
      if (!after && e.first < first && e.last < first) {
        done = true;
        allInside = false;
        break;
      }
      if (!(e.first >= first && e.last <= last)) allInside = false;
      MapCell(e, d);
    }
    if (allInside && &row != table.m_currentRow) row.flags |= trow::kEmptied;
  }
  if (table.m_rowStart >= last) table.m_rowStart -= last - first + 1;
  else if (table.m_rowStart >= first) table.m_rowStart = first - 1;
  // Nested tables from the back: those wholly inside the range go.
  auto& nested = table.m_nested;
  for (size_t k = nested.size(); k-- > 0;) {
    CTbl& child = *nested[k];
    if (child.m_ended && child.m_last < first && !after) break;
    if (child.m_ended && child.m_first >= first && child.m_last <= last) {
      nested.erase(nested.begin() + static_cast<ptrdiff_t>(k));
      continue;
    }
    ShiftTable(child, d);
  }
  if (after) table.m_first = d.First(table.m_first);
  if (table.m_last != 0) table.m_last = d.Last(table.m_last);
}

bool TableRecords::OnDeleteRange(uint32_t first, uint32_t last, uint32_t /*n*/) {
  if (m_treeMapsItself) return false;
  const DeletedRanges d({{first, last}});
  bool changed = false;
  if (m_root) {
    if (m_root->m_ended && first <= m_root->m_first && last >= m_root->m_last) {
      ReleaseTree();
      m_level = 0;
      m_flags = 0;
      return true;
    }
    TableDeletion::ShiftTable(*m_root, d);
    changed = true;
  }
  // Host tables already made, from the last tree back.
  for (size_t k = trees.size(); k-- > 0;) {
    EmittedTree& tree = trees[k];
    if (tree.last < first) break;
    const size_t cellEnd = k + 1 < trees.size() ? trees[k + 1].firstCell : cells.size();
    if (tree.first >= first && tree.last <= last) {
      // The whole tree's text went: its host tables go too.
      const size_t tableEnd = k + 1 < trees.size() ? trees[k + 1].firstTable : tables.size();
      const uint32_t tableCount = static_cast<uint32_t>(tableEnd - tree.firstTable);
      const uint32_t cellCount = static_cast<uint32_t>(cellEnd - tree.firstCell);
      tables.erase(tables.begin() + tree.firstTable, tables.begin() + static_cast<ptrdiff_t>(tableEnd));
      cells.erase(cells.begin() + tree.firstCell, cells.begin() + static_cast<ptrdiff_t>(cellEnd));
      for (size_t t = tree.firstTable; t < tables.size(); ++t) {
        tables[t].firstCell -= cellCount;
        tables[t].endCell -= cellCount;
      }
      for (size_t j = k + 1; j < trees.size(); ++j) {
        trees[j].firstTable -= tableCount;
        trees[j].firstCell -= cellCount;
      }
      trees.erase(trees.begin() + static_cast<ptrdiff_t>(k));
      changed = true;
      continue;
    }
    for (size_t c = tree.firstCell; c < cellEnd; ++c) {
      CellEntry& e = cells[c];
      e.first = d.First(e.first);
      e.last = d.Last(e.last);
    }
    tree.first = d.First(tree.first);
    tree.last = d.Last(tree.last);
    changed = true;
  }
  return changed;
}

}  // namespace kw
