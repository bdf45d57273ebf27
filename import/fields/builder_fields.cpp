// The builder's field operations: field data in and out, a field's runs found and
// measured, a field removed from its runs, the renumbering of a story's fields before its
// blocks are made, and characters taken out of their fields.
//
// A field's runs follow one another: a host field collects the runs flushed while it is
// current, and only the newest field is ever current. Each field's first position is
// remembered, so that its runs are found by a binary search rather than a walk.
#include <algorithm>

#include "frame/byte_cursor.h"
#include "frame/error.h"
#include "import/paragraph_builder.h"
#include "util/field_names.h"

namespace kw {

namespace {

constexpr uint32_t kFormulaFieldType = 34;
constexpr uint32_t kMaxFieldId = 0xFFFF;
constexpr uint8_t kFirstTableFlag = 0x80;

// The name a bookmark field carries: its data units up to a U+0000 among them, or all
// of them; never beyond the record.
std::u16string BookmarkFieldName(const FieldDataRecord& r) {
  std::u16string name;
  for (size_t i = 0; i + 1 < r.data.size(); i += 2) {
    const char16_t c = static_cast<char16_t>(LoadLE16(r.data.data() + i));
    if (c == 0) break;
    name.push_back(c);
  }
  return name;
}

std::u16string FoldAscii(std::u16string_view s) {
  std::u16string out(s);
  for (char16_t& c : out)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return out;
}

}  // namespace

void ParagraphBuilder::AddFieldData(const FieldDataRecord& record, uint32_t fieldType) {
  if (record.kind == 0) {
    m_fieldData0.FindOrAdd(record);
    return;
  }
  const bool existed = m_fieldData1.Find(record.id) != nullptr;
  m_fieldData1.FindOrAdd(record);
  if (record.kind == 7 && fieldType == kFormulaFieldType) m_formulaField = record.id;
  if (!existed && record.kind == fieldkind::kBookmark && m_bookmarkFieldsIndexed)
    m_bookmarkFields[FoldAscii(BookmarkFieldName(record))].push_back(record.id);
}

bool ParagraphBuilder::RemoveFieldData(uint32_t id) {
  if (id == 0) return false;
  m_fieldData0.RemoveById(id);
  if (m_formulaField == id) m_formulaField = 0;
  const FieldDataRecord* r = m_fieldData1.Find(id);
  if (!r) return false;
  if (r->kind == fieldkind::kBookmark && m_bookmarkFieldsIndexed) {
    auto it = m_bookmarkFields.find(FoldAscii(BookmarkFieldName(*r)));
    if (it != m_bookmarkFields.end()) {
      std::erase(it->second, id);
      if (it->second.empty()) m_bookmarkFields.erase(it);
    }
  }
  m_fieldData1.RemoveById(id);
  return true;
}

uint32_t ParagraphBuilder::RemoveBookmarkField(std::u16string_view name) {
  if (name.empty()) return 0;
  // The names are indexed on the first look-up, and kept in step from then on.
  if (!m_bookmarkFieldsIndexed) {
    m_bookmarkFields.clear();
    m_fieldData1.ForEach([&](const FieldDataRecord& r) {
      if (r.kind == fieldkind::kBookmark) m_bookmarkFields[FoldAscii(BookmarkFieldName(r))].push_back(r.id);
    });
    m_bookmarkFieldsIndexed = true;
  }
  auto it = m_bookmarkFields.find(FoldAscii(name));
  if (it == m_bookmarkFields.end() || it->second.empty()) return 0;
  const uint32_t id = it->second.front();
  RemoveField(id, false);
  // A record whose runs are gone is not found again.
  RemoveFieldData(id);
  return id;
}

void ParagraphBuilder::NoteFieldRun(size_t runIndex) {
  const RunRecord& run = m_runs[runIndex];
  const uint32_t known = m_fieldStarts.Find(run.fieldId);
  if (known == FieldIdMap::kNone || run.first < known) m_fieldStarts.Set(run.fieldId, run.first);
}

size_t ParagraphBuilder::RunAt(uint32_t position) const {
  // The first run that holds the position or starts at or after it.
  auto it = std::partition_point(m_runs.begin(), m_runs.end(), [&](const RunRecord& r) {
    return r.first + r.length <= position && r.first < position;
  });
  return static_cast<size_t>(it - m_runs.begin());
}

size_t ParagraphBuilder::FirstRunOf(uint32_t id) {
  const size_t none = m_runs.size();
  if (id == 0) return none;
  const uint32_t start = m_fieldStarts.Find(id);
  if (start == FieldIdMap::kNone) return none;
  size_t i = RunAt(start);
  // Zero-length runs share a position: look through the runs that start there.
  for (size_t k = i; k < m_runs.size() && m_runs[k].first <= start; ++k) {
    if (m_runs[k].fieldId != id) continue;
    while (k > 0 && m_runs[k - 1].fieldId == id) --k;
    return k;
  }
  // The remembered start no longer holds (the run was divided or its text moved): look
  // the field up the long way and remember where it starts now.
  for (size_t k = 0; k < m_runs.size(); ++k) {
    if (m_runs[k].fieldId == id) {
      m_fieldStarts.Set(id, m_runs[k].first);
      return k;
    }
  }
  m_fieldStarts.Erase(id);
  return none;
}

FieldRuns ParagraphBuilder::FindFieldRuns(uint32_t id) {
  FieldRuns out;
  const size_t first = FirstRunOf(id);
  if (first >= m_runs.size()) return out;
  size_t last = first;
  while (last + 1 < m_runs.size() && m_runs[last + 1].fieldId == id) ++last;
  out.firstRun = static_cast<uint32_t>(first + 1);
  out.lastRun = static_cast<uint32_t>(last + 1);
  out.firstPosition = m_runs[first].first;
  const RunRecord& l = m_runs[last];
  out.lastPosition = l.length == 0 ? l.first : l.first + l.length - 1;
  return out;
}

uint32_t ParagraphBuilder::FieldRunState(uint32_t id) {
  if (id == 0 || m_runs.empty()) return 0;
  if (m_runs.back().fieldId == id) {
    for (size_t k = m_runs.size(); k > 0 && m_runs[k - 1].fieldId == id; --k)
      if (m_runs[k - 1].length != 0) return 2;
    return 1;
  }
  const size_t first = FirstRunOf(id);
  if (first >= m_runs.size()) return 0;
  if (first + 1 < m_runs.size() && m_runs[first + 1].fieldId == id) return 2;
  return m_runs[first].length != 0 ? 2 : 1;
}

void ParagraphBuilder::MergeLastRun() {
  const size_t n = m_runs.size();
  if (n < 2) return;
  RunRecord& last = m_runs[n - 1];
  const RunRecord& previous = m_runs[n - 2];
  if (last.fieldId == 0 || last.fieldId != previous.fieldId) return;
  const uint32_t previousFormat = previous.formatIndex;
  last.length += previous.length;
  last.first = previous.first;
  EraseRuns(n - 2, n - 1);
  if (previousFormat != m_runs.back().formatIndex) ReleaseCharacterFormat(previousFormat);
}

size_t ParagraphBuilder::ClearAndMerge(size_t index) {
  m_runs[index].ClearFieldAttributes();
  return MergeWithNeighbours(index);
}

void ParagraphBuilder::EraseRunAt(size_t index) {
  const uint32_t format = m_runs[index].formatIndex;
  EraseRuns(index, index + 1);
  ReleaseCharacterFormat(format);
}

bool ParagraphBuilder::RemoveField(uint32_t id, bool dropEmpty) {
  if (id == 0) return false;
  size_t i = FirstRunOf(id);
  if (i >= m_runs.size()) return false;
  m_fieldStarts.Erase(id);
  RemoveFieldData(id);
  const RunRecord& first = m_runs[i];
  const bool last = i + 1 == m_runs.size();
  if (last && first.length == 0 && first.fieldKind == fieldkind::kBookmark) dropEmpty = true;
  if (dropEmpty && first.length == 0 && (last || m_runs[i + 1].fieldId != id)) {
    EraseRunAt(i);
    return true;
  }
  while (i < m_runs.size() && m_runs[i].fieldId == id) i = ClearAndMerge(i) + 1;
  return false;
}

void ParagraphBuilder::RemoveFields(const std::vector<uint32_t>& order) {
  if (order.empty()) return;
  std::unordered_map<uint32_t, size_t> rank;
  for (size_t k = 0; k < order.size(); ++k) rank.try_emplace(order[k], k);
  const size_t n = m_runs.size();
  // The story's last run, an empty bookmark mark, is erased when its field is removed;
  // the empty mark before it then is the last run, and is erased too when its field is
  // removed later; and so on back.
  auto erasable = [&](size_t i) {
    const RunRecord& r = m_runs[i];
    return r.fieldId != 0 && r.length == 0 && r.fieldKind == fieldkind::kBookmark && rank.count(r.fieldId) != 0 &&
           (i == 0 || m_runs[i - 1].fieldId != r.fieldId);
  };
  size_t keepEnd = n;
  if (n > 0 && erasable(n - 1)) {
    keepEnd = n - 1;
    while (keepEnd > 0 && erasable(keepEnd - 1) &&
           rank[m_runs[keepEnd - 1].fieldId] > rank[m_runs[keepEnd].fieldId])
      --keepEnd;
  }
  std::vector<RunRecord> out;
  out.reserve(n);
  // Whether the output run may take its next neighbour: it ends with a run whose field
  // was just cleared (a cleared run merges once with each neighbour).
  bool openToNext = false;
  const bool erased = keepEnd != n;
  std::unordered_set<uint32_t> seen;
  for (size_t i = 0; i < n; ++i) {
    RunRecord r = m_runs[i];
    if (i >= keepEnd) {
      m_fieldStarts.Erase(r.fieldId);
      RemoveFieldData(r.fieldId);
      continue;
    }
    const bool removed = r.fieldId != 0 && rank.count(r.fieldId) != 0;
    if (!removed) {
      if (openToNext && !out.empty() && out.back().SameAttributes(r)) {
        out.back().length += r.length;
        openToNext = false;
        continue;
      }
      out.push_back(r);
      openToNext = false;
      continue;
    }
    const uint32_t id = r.fieldId;
    if (seen.insert(id).second) {
      m_fieldStarts.Erase(id);
      RemoveFieldData(id);
    }
    r.ClearFieldAttributes();
    if (!out.empty() && out.back().SameAttributes(r)) {
      out.back().length += r.length;
    } else {
      out.push_back(r);
    }
    openToNext = true;
  }
  m_runs = std::move(out);
  if (erased) CompactCharacterFormats(false);
  else m_charUsesCounted = false;
}

uint32_t ParagraphBuilder::RenumberFields(bool /*reorder*/) {
  // New ids in run order; a field whose runs are apart gets one id per stretch, its
  // records going with the first. Records that no run carries (or that the kind says it
  // has none) are dropped, so that no two records of a block share an id.
  std::unordered_map<uint32_t, uint32_t> first, second;
  uint32_t next = 1;
  uint32_t previous = 0;
  for (RunRecord& r : m_runs) {
    const uint32_t old = r.fieldId;
    if (old == 0) {
      previous = 0;
      continue;
    }
    if (old != previous) {
      if (next > kMaxFieldId) ThrowError(err::kInconsistentData);
      if (r.fieldFlags & kFirstTableFlag) first.try_emplace(old, next);
      if (FieldKindHasData(r.fieldKind)) second.try_emplace(old, next);
      previous = old;
      r.fieldId = next++;
    } else {
      r.fieldId = next - 1;
    }
  }
  if (m_formulaField != 0) {
    auto it = second.find(m_formulaField);
    m_formulaField = it == second.end() ? 0 : it->second;
  }
  m_fieldData0.Renumber(first);
  m_fieldData1.Renumber(second);
  m_fieldStarts.Clear();
  for (size_t i = 0; i < m_runs.size(); ++i)
    if (m_runs[i].fieldId != 0) NoteFieldRun(i);
  m_bookmarkFields.clear();
  m_bookmarkFieldsIndexed = false;
  return next;
}

void ParagraphBuilder::ClearFieldMarks(uint32_t first, uint32_t last) {
  ChangeRunsIn(first, last, [](const RunRecord& r) { return r.fieldId != 0; }, &ParagraphBuilder::ClearAndMerge);
}

}  // namespace kw
