// The builder's revision marks: one per run flushed inside a change and per changed table
// row, joined where one change goes on, kept in step with deletions and cut with the story.
// The list stays in order of start throughout.
#include <algorithm>

#include "import/paragraph_builder.h"

namespace kw {

namespace {

bool SameRange(const RevisionMark& a, const RevisionMark& b) { return a.first == b.first && a.last == b.last; }

// An insertion followed by a deletion of exactly its range: a run that was inserted and
// deleted again.
bool InsertedAndDeleted(const std::vector<RevisionMark>& marks, size_t i) {
  return i + 1 < marks.size() && marks[i].kind == revkind::kInsertion && marks[i + 1].kind == revkind::kDeletion &&
         SameRange(marks[i], marks[i + 1]);
}

}  // namespace

void ParagraphBuilder::AddRevisionMark(const RevisionMark& mark) { m_revisionMarks.push_back(mark); }

void ParagraphBuilder::InsertRevisionMark(const RevisionMark& mark) {
  m_revisionsPending = 1;
  auto& marks = m_revisionMarks;
  if (marks.empty() || mark.first >= marks.back().last) {
    marks.push_back(mark);
    return;
  }
  const size_t at = static_cast<size_t>(
      std::partition_point(marks.begin(), marks.end(), [&](const RevisionMark& m) { return m.first < mark.first; }) -
      marks.begin());
  // The marks it covers of the same change go; the others keep their order after it.
  size_t end = at;
  while (end < marks.size() && marks[end].first < mark.last) ++end;
  std::vector<RevisionMark> kept;
  kept.reserve(end - at + 1);
  kept.push_back(mark);
  for (size_t i = at; i < end; ++i)
    if (!marks[i].SameChange(mark)) kept.push_back(marks[i]);
  if (kept.size() <= end - at) {
    std::copy(kept.begin(), kept.end(), marks.begin() + static_cast<std::ptrdiff_t>(at));
    marks.erase(marks.begin() + static_cast<std::ptrdiff_t>(at + kept.size()),
                marks.begin() + static_cast<std::ptrdiff_t>(end));
  } else {
    // Nothing was covered: one mark more.
    marks.insert(marks.begin() + static_cast<std::ptrdiff_t>(at), mark);
  }
  InvalidateRevisionReach(at);
}

size_t ParagraphBuilder::JoinRevisionMarks(uint32_t from, uint32_t to, uint32_t row, uint32_t cell,
                                          size_t startIndex) {
  auto& marks = m_revisionMarks;
  size_t r = startIndex, w = startIndex;
  // The previous mark of each kind that is being joined (index into the compacted list).
  constexpr size_t kNone = SIZE_MAX;
  size_t lastInsertion = kNone, lastDeletion = kNone;
  while (r < marks.size() && marks[r].first < to) {
    RevisionMark m = marks[r];
    if (m.last <= from || m.row != 0) {
      marks[w++] = m;
      ++r;
      continue;
    }
    if (InsertedAndDeleted(marks, r) && marks[r + 1].row == 0) {
      // The pair takes the numbers and is kept apart from joining.
      RevisionMark d = marks[r + 1];
      m.row = d.row = row;
      m.cell = d.cell = cell;
      marks[w++] = m;
      marks[w++] = d;
      r += 2;
      continue;
    }
    m.row = row;
    m.cell = cell;
    size_t* previous = m.kind == revkind::kInsertion ? &lastInsertion : m.kind == revkind::kDeletion ? &lastDeletion : nullptr;
    if (previous && *previous != kNone) {
      RevisionMark& p = marks[*previous];
      if (p.last == m.first && p.author == m.author && p.date == m.date) {
        p.last = m.last;
        ++r;
        continue;
      }
    }
    if (previous) *previous = w;
    marks[w++] = m;
    ++r;
  }
  if (w != r) {
    marks.erase(marks.begin() + static_cast<std::ptrdiff_t>(w), marks.begin() + static_cast<std::ptrdiff_t>(r));
  }
  InvalidateRevisionReach(startIndex);
  return w;
}

void ParagraphBuilder::MergeRowRevisionMarks() {
  auto& marks = m_revisionMarks;
  std::vector<uint8_t> removed(marks.size(), 0);
  for (size_t i = 0; i < marks.size(); ++i) {
    if (removed[i]) continue;
    RevisionMark& m = marks[i];
    if (m.cells == 0 || (m.kind != revkind::kInsertion && m.kind != revkind::kDeletion)) continue;
    if (InsertedAndDeleted(marks, i) && marks[i + 1].row == m.row && marks[i + 1].cell == m.cell &&
        marks[i + 1].cells == m.cells) {
      ++i;  // the pair is skipped
      continue;
    }
    // The marks within its end, and the next row's own mark that starts at its end.
    for (size_t j = i + 1; j < marks.size() && marks[j].first <= m.last; ++j) {
      if (removed[j] || marks[j].row == 0) continue;
      const RevisionMark& x = marks[j];
      if (x.first == m.last && x.cells == m.cells && x.row == m.row && x.cell == m.cell && x.SameChange(m)) {
        m.last = x.last;
        removed[j] = 1;
      }
    }
  }
  size_t w = 0;
  for (size_t i = 0; i < marks.size(); ++i)
    if (!removed[i]) marks[w++] = marks[i];
  marks.resize(w);
  InvalidateRevisionReach(0);
}

void ParagraphBuilder::SeparateRevisionDates() {
  auto& marks = m_revisionMarks;
  for (size_t i = 0; i < marks.size(); ++i) {
    const uint32_t end = marks[i].last;
    const uint64_t date = marks[i].date;
    // Marks are in order of start: one that starts after this end cannot end within it,
    // and neither can any after it.
    for (size_t j = i + 1; j < marks.size() && marks[j].first <= end; ++j)
      if (marks[j].last <= end && marks[j].date == date) ++marks[j].date;
  }
}

void ParagraphBuilder::FinishRevisionMarks() {
  if (m_revisionMarks.empty()) return;
  JoinRevisionMarks(0, UINT32_MAX, 0, 0, 0);
  if (m_revisionsPending) MergeRowRevisionMarks();
  SeparateRevisionDates();
}

size_t ParagraphBuilder::FirstRevisionMarkReaching(uint32_t position) {
  auto& marks = m_revisionMarks;
  // The running largest end of the marks, in order of start.
  if (m_revisionReach.size() < marks.size()) m_revisionReach.resize(marks.size());
  for (size_t i = m_revisionReachValid; i < marks.size(); ++i)
    m_revisionReach[i] = std::max(i == 0 ? 0u : m_revisionReach[i - 1], marks[i].last);
  m_revisionReachValid = marks.size();
  return static_cast<size_t>(
      std::lower_bound(m_revisionReach.begin(), m_revisionReach.begin() + static_cast<std::ptrdiff_t>(marks.size()),
                       position) -
      m_revisionReach.begin());
}

size_t ParagraphBuilder::FirstRevisionMarkEndingAfter(uint32_t position) {
  return position == UINT32_MAX ? m_revisionMarks.size() : FirstRevisionMarkReaching(position + 1);
}

void ParagraphBuilder::ShiftRevisionMarks(uint32_t first, uint32_t last, uint32_t n) {
  auto& marks = m_revisionMarks;
  if (marks.empty()) return;
  // A mark that ends before the deletion is left as it is.
  const size_t k = FirstRevisionMarkReaching(first);
  size_t w = k;
  for (size_t r = k; r < marks.size(); ++r) {
    RevisionMark m = marks[r];
    if (m.first >= last) {
      m.first -= n;
      if (m.last != 0) m.last -= n;
    } else {
      if (m.first >= first) m.first = first - 1;
      if (m.last != 0 && m.last >= first) m.last = last > m.last ? first - 1 : m.last - n;
      if (m.first >= m.last) continue;  // nothing of it is left
    }
    marks[w++] = m;
  }
  marks.resize(w);
  InvalidateRevisionReach(k);
}

void ParagraphBuilder::TruncateRevisionMarks(uint32_t limit) {
  auto beyond = std::find_if(m_revisionMarks.begin(), m_revisionMarks.end(),
                             [&](const RevisionMark& m) { return m.first >= limit; });
  m_revisionMarks.erase(beyond, m_revisionMarks.end());
  for (auto& m : m_revisionMarks)
    if (m.last > limit) m.last = limit;
  InvalidateRevisionReach(0);
}

}  // namespace kw
