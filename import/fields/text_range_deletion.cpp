// Deleting a stretch of a story's text after it was built (a form field's filler, a
// placeholder character): the text, and every record that refers to positions brought
// back into line in one pass per list, starting at the first record the range reaches.
#include <algorithm>

#include "drawing/drawing_objects.h"
#include "frame/error.h"
#include "host/host_format.h"
#include "import/paragraph_builder.h"

namespace kw {

namespace {

// A broken promise of the callers: the text is not what the builder's records say.
[[noreturn]] void Inconsistent() { ThrowError(err::kInternal); }

}  // namespace

bool ParagraphBuilder::CrossesSection(uint32_t first, uint32_t last) const {
  for (const SectionMark& m : m_sectionMarks) {
    if (m.first > first && m.first <= last) return true;
    if (m.last != 0 && m.last >= first && m.last < last) return true;
  }
  return false;
}

bool ParagraphBuilder::DeleteTextRange(uint32_t first, uint32_t last, uint8_t options, uint32_t fieldId) {
  if (first == 0 || last < first || last > m_text.size()) Inconsistent();
  const uint32_t n = last - first + 1;

  // 1. Text (the object anchors among it go with their objects).
  uint32_t anchors = 0;
  for (uint32_t p = first; p <= last; ++p)
    if (IsAnchorChar(m_text[p - 1])) ++anchors;
  objectCount -= std::min(objectCount, anchors);
  m_text.erase(first - 1, n);

  // 2. Paragraphs.
  {
    auto begin = std::partition_point(m_paragraphs.begin(), m_paragraphs.end(),
                                      [&](const ParagraphRecord& p) { return p.last < first; });
    size_t w = static_cast<size_t>(begin - m_paragraphs.begin());
    std::vector<uint32_t> released;
    uint32_t joinedFirst = 0;
    if (!m_paraUsesCounted) CountParagraphFormatUses();
    for (size_t r = w; r < m_paragraphs.size(); ++r) {
      ParagraphRecord p = m_paragraphs[r];
      if (p.first > last) {
        // A paragraph that ended inside the range left its first characters to the next
        // paragraph, also when that one starts right after the range.
        p.first = joinedFirst != 0 ? joinedFirst : p.first - n;
        p.last -= n;
        joinedFirst = 0;
      } else if (p.first >= first && p.last <= last) {
        released.push_back(p.formatIndex);
        if (p.formatIndex < m_paraUses.size()) --m_paraUses[p.formatIndex];
        continue;
      } else if (p.first < first && p.last <= last) {
        // Ends inside the range: joins the paragraph that ends after it.
        joinedFirst = p.first;
        released.push_back(p.formatIndex);
        if (p.formatIndex < m_paraUses.size()) --m_paraUses[p.formatIndex];
        continue;
      } else if (p.first < first) {
        p.last -= n;  // holds the whole range
      } else {
        p.first = joinedFirst != 0 ? joinedFirst : first;  // starts inside, ends after
        p.last -= n;
        joinedFirst = 0;
      }
      m_paragraphs[w++] = p;
    }
    m_paragraphs.resize(w);
    paragraphEnd = m_paragraphs.empty() ? 0 : m_paragraphs.back().last;
    std::sort(released.begin(), released.end(), std::greater<>());
    released.erase(std::unique(released.begin(), released.end()), released.end());
    for (uint32_t index : released) ReleaseParagraphFormat(index);
  }

  // 3. Runs.
  bool markKept = false;
  {
    std::vector<uint32_t> released;
    if (!m_charUsesCounted) CountCharacterFormatUses();
    auto drop = [&](const RunRecord& r) {
      released.push_back(r.formatIndex);
      if (r.formatIndex < m_charUses.size()) --m_charUses[r.formatIndex];
    };
    size_t i = RunAt(first);
    const size_t start = i;
    bool done = false;
    if (i < m_runs.size() && m_runs[i].first < first) {
      RunRecord& r = m_runs[i];
      if (r.first + r.length - 1 >= last) {
        r.length -= n;
        for (size_t k = i + 1; k < m_runs.size(); ++k) m_runs[k].first -= n;
        done = true;
      } else {
        r.length = first - r.first;
      }
      ++i;
    }
    if (!done) {
      size_t w = i;
      if (fieldId != 0 && i < m_runs.size() && m_runs[i].first == first) {
        size_t k = i;
        if (m_runs[k].fieldId != fieldId) {
          if (m_runs[k].length != 0 || k + 1 >= m_runs.size() || m_runs[k + 1].fieldId != fieldId) Inconsistent();
          ++k;
        }
        // The field's mark stays at `first`, as an empty run (holding only what it had
        // beyond the range, if anything).
        RunRecord& mark = m_runs[k];
        const int64_t end = int64_t{mark.first} + mark.length - 1;
        mark.length = end > last ? static_cast<uint32_t>(end - last) : 0;
        mark.first = first;
        markKept = true;
        w = k + 1;
        i = k + 1;
      }
      // Erase the runs inside the range; the one that reaches beyond it starts at first.
      size_t r = i;
      for (; r < m_runs.size(); ++r) {
        const RunRecord& run = m_runs[r];
        const int64_t end = int64_t{run.first} + run.length - 1;
        if (run.first > last || end > last) break;
        if (run.fieldId != 0) {
          const bool previous = w > 0 && m_runs[w - 1].fieldId == run.fieldId;
          const bool next = r + 1 < m_runs.size() && m_runs[r + 1].fieldId == run.fieldId;
          if (!previous && !next) {
            RemoveFieldData(run.fieldId);
            m_fieldStarts.Erase(run.fieldId);
          }
        }
        drop(run);
      }
      const size_t survivor = w;
      if (r < m_runs.size() && m_runs[r].first <= last) {
        RunRecord& run = m_runs[r];
        run.length -= last - run.first + 1;
        run.first = first;
        m_runs[w++] = run;
        ++r;
      }
      for (; r < m_runs.size(); ++r) {
        RunRecord run = m_runs[r];
        run.first -= n;
        m_runs[w++] = run;
      }
      m_runs.resize(w);
      if (survivor > 0 && survivor < m_runs.size() && m_runs[survivor - 1].SameAttributes(m_runs[survivor])) {
        m_runs[survivor - 1].length += m_runs[survivor].length;
        EraseRuns(survivor, survivor + 1);
      }
    }
    // Fields whose runs moved keep their remembered starts.
    for (size_t k = start; k < m_runs.size(); ++k) {
      const RunRecord& run = m_runs[k];
      if (run.fieldId != 0 && (k == 0 || m_runs[k - 1].fieldId != run.fieldId)) m_fieldStarts.Set(run.fieldId, run.first);
    }
    std::sort(released.begin(), released.end(), std::greater<>());
    released.erase(std::unique(released.begin(), released.end()), released.end());
    for (uint32_t index : released) ReleaseCharacterFormat(index);
    if (markKept && !m_runs.empty()) runStart = m_runs.back().first + m_runs.back().length - 1;
    else if (runStart >= last) runStart -= n;
    else if (runStart >= first) runStart = first - 1;
  }

  // 4. Section marks: a range never crosses a section's start or end.
  if (!m_sectionMarks.empty()) {
    auto& marks = m_sectionMarks;
    SectionMark& m = marks.back();
    bool walkEarlier = false;
    if (m.last != 0) {
      if (first > m.last) {
      } else if (first >= m.first) {
        if (last > m.last) Inconsistent();
        m.last -= n;
      } else {
        if (last >= m.first || marks.size() == 1) Inconsistent();
        m.first -= n;
        m.last -= n;
        walkEarlier = true;
      }
    } else if (first < m.first && marks.size() > 1) {
      walkEarlier = true;
      if (last < m.first) m.first -= n;
    }
    if (walkEarlier) {
      for (size_t k = marks.size() - 1; k-- > 0;) {
        SectionMark& e = marks[k];
        if (e.first > first) {
          if (e.first <= last || k == 0) Inconsistent();
          e.first -= n;
          if (e.last != 0) e.last -= n;
          continue;
        }
        if (e.last != 0 && last > e.last) Inconsistent();
        if (e.last != 0) e.last -= n;
        break;
      }
    }
  }
  if (sectionEnd >= last) sectionEnd -= n;

  // 5. Objects.
  std::erase_if(m_objects, [&](const std::shared_ptr<CFObj>& o) {
    return o && o->anchorPosition >= first && o->anchorPosition <= last;
  });
  for (auto& o : m_objects)
    if (o && o->anchorPosition > last) o->anchorPosition -= n;

  // 6. Anchored shapes.
  const bool keepAtStart = (options & 1) != 0;
  std::erase_if(m_anchoredShapes, [&](const std::shared_ptr<CFIShape>& s) {
    if (!s || s->anchorPosition < first || s->anchorPosition > last) return false;
    return !(keepAtStart && s->anchorPosition == first && (s->flags & CFIShape::kKeepAtRangeStart));
  });
  for (auto& s : m_anchoredShapes)
    if (s && s->anchorPosition > last) s->SetAnchorPosition(s->anchorPosition - n);

  // 7 and 8. What the owner keeps of the story.
  if (m_observer) m_observer->OnTextRangeDeleted(first, last, n);

  // 9. Permissions, revision marks and tables.
  ShiftPermissions(first, last, n);
  ShiftRevisionMarks(first, last, n);
  return m_tables.OnDeleteRange(first, last, n);
}

}  // namespace kw
