// The search for the tracked change that covers a table row.
#include "export/tables/row_revisions.h"

#include <algorithm>

#include "host/host_block_reader.h"

namespace kw {

// Copies what the search needs out of the reader, so Find works on m_records alone.
void RowRevisionIndex::Build(const HostBlockReader& reader) {
  m_records.clear();
  m_startReach.clear();
  m_count = reader.RevisionCount();
  m_records.reserve(m_count);
  m_insertions.order.clear();
  m_deletions.order.clear();
  uint32_t reach = 0;
  for (size_t i = 0; i < m_count; ++i) {
    const HostRevisionMark m = reader.Revision(i);
    m_records.push_back({m.First(), m.Last(), m.AuthorIndex(), m.DateTime()});
    // The running maximum never falls even where starts do, which lets Find use a binary search:
    // starts 5, 9, 7 give 5, 9, 9.
    reach = std::max(reach, m.First());
    m_startReach.push_back(reach);
    // A record with both bits enters both lists. Rising i keeps each list sorted, as the
    // lower_bound in Last requires.
    if (m.Kind() & kRevisionInsertion) m_insertions.order.push_back(static_cast<uint32_t>(i));
    if (m.Kind() & kRevisionDeletion) m_deletions.order.push_back(static_cast<uint32_t>(i));
  }
  m_insertions.Build(m_records);
  m_deletions.Build(m_records);
}

void RowRevisionIndex::Kind::Build(const std::vector<Record>& records) {
  // At least one leaf, so the root at node 1 exists even for an empty list. Five records get eight
  // leaves, the spare ones staying zero.
  leaves = 1;
  while (leaves < order.size()) leaves *= 2;
  maxStart.assign(2 * leaves, 0);
  maxEnd.assign(2 * leaves, 0);
  for (size_t i = 0; i < order.size(); ++i) {
    maxStart[leaves + i] = records[order[i]].start;
    maxEnd[leaves + i] = records[order[i]].end;
  }
  // Runs downwards because a parent needs its children, 2n and 2n + 1, finished first.
  for (size_t n = leaves - 1; n >= 1; --n) {
    maxStart[n] = std::max(maxStart[2 * n], maxStart[2 * n + 1]);
    maxEnd[n] = std::max(maxEnd[2 * n], maxEnd[2 * n + 1]);
  }
}

int64_t RowRevisionIndex::Kind::Last(const std::vector<Record>& records, uint32_t limit, uint32_t minStart,
                                     uint32_t minEnd) const {
  // Turns the limit on record numbers into a number of leaves of this kind.
  const size_t count = static_cast<size_t>(std::lower_bound(order.begin(), order.end(), limit) - order.begin());
  if (count == 0) return -1;
  // From the right, skipping ranges whose largest start or end is too small.
  struct Range {
    size_t node, lo, hi;
  };
  std::vector<Range> stack{{1, 0, leaves}};
  while (!stack.empty()) {
    const Range r = stack.back();
    stack.pop_back();
    // The two maxima may come from different records, so a range can pass and still hold no match.
    if (r.lo >= count || maxStart[r.node] < minStart || maxEnd[r.node] < minEnd) continue;
    if (r.hi - r.lo == 1) {
      const Record& rec = records[order[r.lo]];
      if (rec.start >= minStart && rec.end >= minEnd) return order[r.lo];
      continue;
    }
    const size_t mid = (r.lo + r.hi) / 2;
    stack.push_back({2 * r.node, r.lo, mid});
    stack.push_back({2 * r.node + 1, mid, r.hi});  // searched first
  }
  return -1;
}

RowRevisionIndex::Found RowRevisionIndex::Find(uint32_t rowStart, uint32_t rowEnd, uint32_t outer) const {
  Found found;
  if (m_count == 0) return found;
  // The records read: those before the first whose start lies after the row's start.
  const uint32_t limit =
      static_cast<uint32_t>(std::upper_bound(m_startReach.begin(), m_startReach.end(), rowStart) - m_startReach.begin());
  // With reaches 5, 9, 9 and rowStart 8 the limit is 1: the third record stays unread although it
  // starts at 7.
  const int64_t ins = m_insertions.Last(m_records, limit, outer, rowEnd);
  const int64_t del = m_deletions.Last(m_records, limit, outer, rowEnd);
  // Both results are -1 when nothing matches; a record of both kinds gives equal numbers and fills
  // both fields.
  if (ins >= 0) found.insertion = &m_records[static_cast<size_t>(ins)];
  // An insertion clears a deletion read before it.
  if (del >= 0 && del >= ins) found.deletion = &m_records[static_cast<size_t>(del)];
  // The pointers lead into m_records and hold only until the next Build.
  return found;
}

}  // namespace kw
