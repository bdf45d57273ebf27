// What the import keeps of a story when the builder deletes many ranges at once (the text
// of absorbed table cells): its pending bookmarks and the positions of a form field's
// result, moved and dropped as deleting the ranges one by one from the last would.
#include <algorithm>

#include "import/import.h"
#include "import/tables/table_deletion.h"

namespace kw {

void CImport::OnTextRangesDeleted(const std::vector<std::pair<uint32_t, uint32_t>>& ranges) {
  if (ranges.empty()) return;
  ImportFieldState& f = m_fields;
  auto& list = f.bookmarks;
  // Pending bookmarks stand in order of their starts. For each range from the last, those
  // starting at or after its end move down (all of a suffix: counted once at the end), and
  // the walk back from there removes bookmarks until one ends, or an open one starts,
  // before the range.
  std::vector<uint64_t> shift(list.size() + 1, 0);
  for (size_t i = ranges.size(); i-- > 0;) {
    const uint32_t first = ranges[i].first, last = ranges[i].second;
    const uint32_t n = last - first + 1;
    auto it = std::lower_bound(list.begin(), list.end(), last,
                               [](const PendingBookmark& b, uint32_t q) { return b.start < q; });
    const size_t from = static_cast<size_t>(it - list.begin());
    shift[from] += n;
    for (size_t k = from; k-- > 0;) {
      PendingBookmark& b = list[k];
      if (b.removed) continue;
      const bool open = (b.flags & PendingBookmark::kOpen) != 0;
      if (!open && b.end < first) break;
      if (open && b.start < first) break;
      b.removed = true;
      f.bookmarkById.erase(b.id);
      ++f.removedBookmarks;
    }
  }
  uint64_t running = 0;
  for (size_t k = 0; k < list.size(); ++k) {
    running += shift[k];
    PendingBookmark& b = list[k];
    if (b.removed || running == 0) continue;
    b.start -= static_cast<uint32_t>(running);
    if ((b.flags & PendingBookmark::kOpen) == 0) b.end -= static_cast<uint32_t>(running);
  }
  if (f.removedBookmarks > 64 && f.removedBookmarks * 2 > list.size()) {
    std::erase_if(list, [](const PendingBookmark& b) { return b.removed; });
    f.bookmarkById.clear();
    for (size_t k = 0; k < list.size(); ++k) f.bookmarkById.emplace(list[k].id, k);
    f.removedBookmarks = 0;
  }
  if (f.flagWord & fresult::kFollowed) {
    // Positions at or after a range's end move down by its length.
    auto lowered = [&](uint32_t p) {
      uint64_t n = 0;
      for (const auto& r : ranges)
        if (p >= r.second) n += r.second - r.first + 1;
      return static_cast<uint32_t>(p - n);
    };
    f.resultStart = lowered(f.resultStart);
    f.resultEnd = lowered(f.resultEnd);
    const DeletedRanges d(ranges);
    std::erase_if(f.cellEnds, [&](uint32_t c) { return d.Deleted(c); });
    for (uint32_t& c : f.cellEnds) c = d.Last(c);
  }
}

}  // namespace kw
