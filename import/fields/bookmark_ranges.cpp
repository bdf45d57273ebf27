// The bookmark ranges of a story in their order: by first position, the longer of two
// with one start first, each after the innermost range that contains it. Ranges arrive in
// the order of their starts, so the ranges that can matter to a new one are those that
// contain the latest start: they form one chain, kept ordered by end.
#include <algorithm>

#include "frame/error.h"
#include "import/paragraph_builder.h"

namespace kw {

bool ParagraphBuilder::InsertBookmarkRange(const HostBookmark& range) {
  const uint32_t s = range.First();
  const uint32_t e = range.Last();
  if (!m_bookmarks.empty()) {
    // A range may not start before one that is there already.
    if (s < m_latestRangeStart) return false;
    // Ranges that end by the new start lie before it, now and for every later range.
    while (!m_openRanges.empty() && static_cast<uint32_t>(-std::prev(m_openRanges.end())->first) <= s)
      m_openRanges.erase(std::prev(m_openRanges.end()));
    // The rest contain the new start; those that end before the new end must start where
    // it does (it encloses them), else the two overlap in part.
    auto inner = m_openRanges.lower_bound({-int64_t{e} + 1, 0});
    if (inner != m_openRanges.end() && inner->second < s) return false;
    if (m_openRanges.count({-int64_t{e}, s}) != 0) return false;  // the same range again
    if (inner != m_openRanges.end()) m_bookmarksSorted = false;
  }
  m_bookmarks.push_back(range);
  m_openRanges.insert({-int64_t{e}, s});
  m_latestRangeStart = s;
  return true;
}

void ParagraphBuilder::SortBookmarks() {
  if (m_bookmarksSorted) return;
  std::stable_sort(m_bookmarks.begin(), m_bookmarks.end(), [](const HostBookmark& a, const HostBookmark& b) {
    if (a.First() != b.First()) return a.First() < b.First();
    return a.Last() > b.Last();
  });
  m_bookmarksSorted = true;
}

const std::vector<HostBookmark>& ParagraphBuilder::Bookmarks() {
  SortBookmarks();
  return m_bookmarks;
}

uint16_t ParagraphBuilder::AddBookmarkName(std::u16string_view name) {
  if (name.empty()) return 0;
  const uint32_t index = m_bookmarkNames.FindOrAdd(name);
  if (index > 0xFFFF) ThrowError(err::kInconsistentData);
  return static_cast<uint16_t>(index);
}

void ParagraphBuilder::ClearBookmarks() {
  m_bookmarks.clear();
  m_bookmarkNames.Clear();
  m_openRanges.clear();
  m_latestRangeStart = 0;
  m_bookmarksSorted = true;
}

}  // namespace kw
