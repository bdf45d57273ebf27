/*
 * Collects a story by appending text first and then closing the stretch since the previous record:
 * AddParagraph and AddRun take their positions from the current text length, so callers append
 * before they close. Positions are 1-based, and records name their formats by 1-based index into
 * interned tables. Inserting and erasing runs goes through InsertRun and EraseRuns, which keep the
 * format use counts in step once these have been made. Releasing or compacting formats renumbers
 * the records that point to them, so an index held elsewhere can go stale. A separate search finds
 * a drawing object in nested groups.
 */
#include "import/paragraph_builder.h"

#include <tuple>

#include "drawing/drawing_objects.h"
#include "frame/byte_cursor.h"
#include "frame/error.h"

namespace kw {

namespace {
// The one list of what makes two runs alike, with `first` and `length` left out. A field added to
// RunRecord has to be added here too, or runs that differ in it are merged. Formats compare by
// index, which works because the table interns them.
auto Attributes(const RunRecord& r) {
  return std::tie(r.formatIndex, r.vertical, r.colour, r.fieldId, r.fieldFlags, r.fieldKind, r.background,
                  r.styleIndex, r.dataByte, r.reserved27, r.language, r.dataWord, r.dataByte2,
                  r.placeholderWidth, r.reserved37);
}
}  // namespace

bool RunRecord::SameAttributes(const RunRecord& o) const { return Attributes(*this) == Attributes(o); }

void RunRecord::ClearFieldAttributes() {
  fieldId = 0;
  fieldFlags = 0;
  fieldKind = 0;
  dataByte = 0;
  dataWord = 0;
  dataByte2 = 0;
  placeholderWidth = 0;
}

ParagraphBuilder::ParagraphBuilder(const UniqueStringTable* names) : m_names(names) {
  m_text.reserve(7);
  Reserve();
}

void ParagraphBuilder::Reserve() {
  if (m_paragraphs.capacity() < 1000) m_paragraphs.reserve(1000);
  m_paraFormats.Reserve(20);
  if (m_runs.capacity() < 500) m_runs.reserve(500);
  m_charFormats.Reserve(20);
  if (m_objects.capacity() < 10) m_objects.reserve(10);
  if (m_anchoredShapes.capacity() < 10) m_anchoredShapes.reserve(10);
}

void ParagraphBuilder::Clear() {
  m_text.clear();
  m_paragraphs.clear();
  m_paraFormats.Clear();
  m_runs.clear();
  m_charFormats.Clear();
  m_sectionMarks.clear();
  m_objects.clear();
  m_anchoredShapes.clear();
  m_bookmarks.clear();
  m_bookmarkNames.Clear();
  m_revisionMarks.clear();
  m_revisionReach.clear();
  m_revisionReachValid = 0;
  m_permissions.clear();
  m_permissionById.clear();
  m_permissionReach.Clear();
  m_fieldData0.Clear();
  m_fieldData1.Clear();
  m_formulaField = 0;
  m_fieldStarts.Clear();
  m_bookmarkFields.clear();
  m_bookmarkFieldsIndexed = false;
  ClearBookmarks();
  // The use counts are indexed by format, and the format tables have just been emptied, so the
  // next release must count afresh.
  ForgetFormatUses();
  m_tables.Clear();
  paragraphEnd = runStart = tableEnd = objectCount = 0;
  m_revisionsPending = 0;
}

void ParagraphBuilder::AppendUnit(char16_t c) {
  if (m_text.size() >= kMaxStoryLength) ThrowError(err::kInconsistentData);
  m_text.push_back(c);
}

void ParagraphBuilder::AppendUnits(const char16_t* units, size_t count) {
  // Comparing with the room left avoids the sum of size and count, which could wrap for a huge
  // count.
  if (count > kMaxStoryLength - m_text.size()) ThrowError(err::kInconsistentData);
  m_text.append(units, count);
}

void ParagraphBuilder::AddParagraph(ParagraphRecord record, const ParagraphFormatTable::Record& format) {
  // Taken before paragraphEnd moves on. With paragraphs closed at text lengths 5 and 9, the
  // records cover 1..5 and 6..9.
  record.first = paragraphEnd + 1;
  record.last = TextLength();
  paragraphEnd = TextLength();
  record.formatIndex = m_paraFormats.FindOrAdd(format);
  m_paragraphs.push_back(record);
  if (m_paraUsesCounted) {
    const uint32_t index = record.formatIndex;
    if (m_paraUses.size() <= index) m_paraUses.resize(index + 1, 0);
    ++m_paraUses[index];
  }
}

void ParagraphBuilder::AddRun(RunRecord run) {
  const uint32_t t = TextLength();
  if (m_runs.empty()) {
    run.first = 1;
    run.length = t;
  } else {
    RunRecord& last = m_runs.back();
    // The caller's position and length are ignored. If the last run covers 1..4 and the text is
    // now 9 long, an equal run stretches the last one to length 9, while a different one gets
    // first 5 and length 5. With no text added since, the new run gets first 5 and length 0.
    if (run.SameAttributes(last)) {
      last.length = t - last.first + 1;
      return;
    }
    run.first = last.first + last.length;
    run.length = t - run.first + 1;
  }
  InsertRun(m_runs.size(), run);
}

void ParagraphBuilder::InsertRun(size_t at, const RunRecord& run) {
  // `run` is read again after the insertion, which may move the elements, so it must not refer to
  // a run inside m_runs.
  m_runs.insert(m_runs.begin() + static_cast<ptrdiff_t>(at), run);
  if (m_charUsesCounted) {
    if (m_charUses.size() <= run.formatIndex) m_charUses.resize(run.formatIndex + 1u, 0);
    ++m_charUses[run.formatIndex];
  }
  if (run.fieldId != 0) NoteFieldRun(at);
}

void ParagraphBuilder::EraseRuns(size_t from, size_t to) {
  if (m_charUsesCounted)
    for (size_t i = from; i < to; ++i)
      if (m_runs[i].formatIndex < m_charUses.size()) --m_charUses[m_runs[i].formatIndex];
  m_runs.erase(m_runs.begin() + static_cast<ptrdiff_t>(from), m_runs.begin() + static_cast<ptrdiff_t>(to));
}

size_t ParagraphBuilder::MergeWithNeighbours(size_t index) {
  // The left neighbour is tried first and the index follows the text into it, so up to three runs
  // become one: equal runs of lengths 3, 2 and 4, called with index 1, end as one of length 9 at
  // index 0.
  if (index > 0 && m_runs[index - 1].SameAttributes(m_runs[index])) {
    m_runs[index - 1].length += m_runs[index].length;
    EraseRuns(index, index + 1);
    --index;
  }
  if (index + 1 < m_runs.size() && m_runs[index + 1].SameAttributes(m_runs[index])) {
    m_runs[index].length += m_runs[index + 1].length;
    EraseRuns(index + 1, index + 2);
  }
  return index;
}

void ParagraphBuilder::ChangeRunsIn(uint32_t first, uint32_t last, bool (*qualifies)(const RunRecord&),
                                    size_t (ParagraphBuilder::*change)(size_t)) {
  if (first > last) return;
  size_t i = RunAt(first);
  while (i < m_runs.size() && m_runs[i].first <= last) {
    RunRecord& r = m_runs[i];
    // An empty run ends one before it starts, so one standing at `first` is passed over, while one
    // further inside the range can still be changed. The 64-bit sum cannot wrap.
    const int64_t end = int64_t{r.first} + r.length - 1;
    if (end < first || !qualifies(r)) {
      ++i;
      continue;
    }
    // For a run over 1..10 and the range 4..6, this step leaves 1..3 and 4..10; the next turn
    // splits the latter into 4..6 and 7..10, and only 4..6 is changed. InsertRun may move the
    // elements, so `r` must not be used after it.
    if (r.first < first) {
      // The part before the range stays as it is; the walk goes on with the rest.
      RunRecord rest = r;
      rest.first = first;
      rest.length = r.length - (first - r.first);
      m_runs[i].length = first - m_runs[i].first;
      InsertRun(i + 1, rest);
      ++i;
      continue;
    }
    if (end > last) {
      RunRecord rest = r;
      rest.first = last + 1;
      rest.length = static_cast<uint32_t>(end - last);
      m_runs[i].length = last - m_runs[i].first + 1;
      InsertRun(i + 1, rest);
    }
    // The change may merge the run into the one before it. Going on from the returned index avoids
    // skipping the run that then slides into place i.
    i = (this->*change)(i) + 1;
  }
}

void ParagraphBuilder::CountCharacterFormatUses() {
  m_charUses.assign(m_charFormats.Size() + 1, 0);
  for (const auto& r : m_runs)
    if (r.formatIndex < m_charUses.size()) ++m_charUses[r.formatIndex];
  m_charUsesCounted = true;
}

void ParagraphBuilder::CountParagraphFormatUses() {
  m_paraUses.assign(m_paraFormats.Size() + 1, 0);
  for (const auto& p : m_paragraphs)
    if (p.formatIndex < m_paraUses.size()) ++m_paraUses[p.formatIndex];
  m_paraUsesCounted = true;
}

bool ParagraphBuilder::AppendFinalParagraph() {
  // The mark goes in before AddParagraph so that the new paragraph has a character to cover. It is
  // appended even when there are no paragraphs and the result is false.
  AppendUnit(u'\0');
  if (m_paragraphs.empty()) return false;
  ParagraphRecord record = m_paragraphs.back();
  // A copy is edited because other paragraphs may share the interned record; AddParagraph then
  // interns the edited one under its own index.
  ParagraphFormatTable::Record format = m_paraFormats.At(record.formatIndex);
  StoreLE16(format.data() + 14, 0x0220);
  StoreLE16(format.data() + 16, 15);
  StoreLE16(format.data() + 18, 0);
  StoreLE16(format.data() + 62, 1);
  std::fill(format.begin() + 64, format.begin() + 86, uint8_t{0});
  StoreLE32(format.data() + 86, 0x40000000);
  StoreLE32(format.data() + 90, 0x50000000);
  AddParagraph(record, format);
  return true;
}

// Releasing a format that records still use changes nothing; the use counts are made on
// the first release and kept in step from then on.
void ParagraphBuilder::ReleaseParagraphFormat(uint32_t index) {
  if (index == 0 || index > m_paraFormats.Size()) return;
  if (!m_paraUsesCounted) CountParagraphFormatUses();
  if (index < m_paraUses.size() && m_paraUses[index] != 0) return;
  std::vector<uint8_t> keep(m_paraFormats.Size() + 1, 1);
  keep[index] = 0;
  m_paraFormats.Retain(keep);
  // Follows the table, where the records after the removed one move down: releasing 3 turns 4 into
  // 3. The use counts lose the same place below, so that they still line up.
  for (auto& p : m_paragraphs)
    if (p.formatIndex > index) --p.formatIndex;
  if (index < m_paraUses.size()) m_paraUses.erase(m_paraUses.begin() + index);
}

void ParagraphBuilder::ReleaseCharacterFormat(uint32_t index) {
  if (index == 0 || index > m_charFormats.Size()) return;
  if (!m_charUsesCounted) CountCharacterFormatUses();
  // A format interned after the counting may lie beyond the end of m_charUses; since InsertRun
  // grows the counts, no run uses it and it can go.
  if (index < m_charUses.size() && m_charUses[index] != 0) return;
  std::vector<uint8_t> keep(m_charFormats.Size() + 1, 1);
  keep[index] = 0;
  m_charFormats.Retain(keep);
  for (auto& r : m_runs)
    if (r.formatIndex > index) --r.formatIndex;
  if (index < m_charUses.size()) m_charUses.erase(m_charUses.begin() + index);
}

namespace {
// Drops the records no user refers to and renumbers the users; `Users` is a vector of
// records with a formatIndex member.
template <class Table, class Users>
void Compact(Table& table, Users& users, std::vector<uint32_t>& map, bool force) {
  const size_t n = table.Size();
  if (n == 0) return;
  map.assign(n + 1, 0);
  for (const auto& u : users)
    if (u.formatIndex >= 1 && u.formatIndex <= n) map[u.formatIndex] = 1;
  uint32_t next = 0;
  bool erased = false;
  for (size_t i = 1; i <= n; ++i) {
    // The marks turn into new numbers in place, and the same map then tells Retain what to keep.
    // With four records of which 1 and 4 are used, the map becomes 0, 1, 0, 0, 2, so a user of 4
    // now points to 2.
    if (map[i]) map[i] = ++next;
    else erased = true;
  }
  if (erased) table.Retain(map);
  // With nothing erased the map changes no valid index; `force` then serves to set indexes beyond
  // the table to 0.
  if (erased || force)
    for (auto& u : users)
      u.formatIndex = static_cast<decltype(u.formatIndex)>(u.formatIndex <= n ? map[u.formatIndex] : 0);
}
}  // namespace

void ParagraphBuilder::CompactParagraphFormats(bool force) {
  Compact(m_paraFormats, m_paragraphs, m_indexMap, force);
  m_paraUsesCounted = false;
}
void ParagraphBuilder::CompactCharacterFormats(bool force) {
  Compact(m_charFormats, m_runs, m_indexMap, force);
  m_charUsesCounted = false;
}

void ParagraphBuilder::RemoveEmptyRuns() {
  // One pass: each rule looks at the run list as the earlier removals left it. Removed
  // runs leave their character formats unused; one compaction then gives the same
  // records and numbers as releasing them one by one.
  const size_t n = m_runs.size();
  std::vector<RunRecord> out;
  out.reserve(n);
  bool removed = false;
  // A removed run's field loses its data when neither neighbour (as the list stands at
  // that moment) carries it.
  auto remove = [&](size_t i) {
    removed = true;
    const uint32_t id = m_runs[i].fieldId;
    if (id == 0) return;
    // The left neighbour comes from `out`, where earlier removals have already taken effect, and
    // the right one from the runs not yet visited.
    const bool previous = !out.empty() && out.back().fieldId == id;
    const bool next = i + 1 < n && m_runs[i + 1].fieldId == id;
    if (!previous && !next) RemoveFieldData(id);
  };
  for (size_t i = 0; i < n; ++i) {
    const RunRecord& r = m_runs[i];
    if (r.length != 0) {
      out.push_back(r);
      continue;
    }
    const size_t remaining = out.size() + (n - i);
    // The last run left is kept even when empty, so a list that had runs does not end up without
    // one.
    if (remaining == 1) {
      out.push_back(r);
    } else if (i + 1 == n) {
      if (r.fieldId != 0) out.push_back(r);
      else remove(i);
    } else if (r.fieldId == 0) {
      remove(i);
    } else {
      // An empty field mark keeps its place; an empty run right after it goes instead,
      // whatever it carries.
      out.push_back(r);
      while (i + 1 < n && m_runs[i + 1].length == 0) remove(++i);
    }
  }
  if (!removed) return;
  m_runs = std::move(out);
  CompactCharacterFormats(false);
}

void ParagraphBuilder::DropTrailingEmptyRuns() {
  while (!m_runs.empty() && m_runs.back().length == 0 && m_runs.back().fieldId == 0) PopLastRun();
}

RunRecord ParagraphBuilder::TakeLastRun() {
  const RunRecord last = m_runs.back();
  EraseRuns(m_runs.size() - 1, m_runs.size());
  return last;
}

RunRecord ParagraphBuilder::PopLastRun() {
  const RunRecord last = m_runs.back();
  EraseRuns(m_runs.size() - 1, m_runs.size());
  // Has to follow the erasure: while the run is still counted as a user, the release would do
  // nothing. The index in the returned record may therefore no longer name its format.
  ReleaseCharacterFormat(last.formatIndex);
  return last;
}

bool ParagraphBuilder::TrailingEmptyFieldRun(uint8_t& kind) const {
  kind = 0;
  if (m_runs.empty() || m_runs.back().length != 0 || m_runs.back().fieldId == 0) return false;
  kind = m_runs.back().fieldKind;
  return true;
}

std::shared_ptr<CFIShape> FindObjectNode(const std::vector<std::shared_ptr<CFIShape>>& shapes, uint32_t id,
                                         bool byHostObjectId) {
  // Group nesting comes from the input: walk with an explicit stack, children in order.
  std::vector<const std::shared_ptr<CFIShape>*> pending;
  // Pushed in reverse so that the first shape is popped first. Children go on top of the stack in
  // the same way, so a group's contents are searched before its next sibling.
  for (auto it = shapes.rbegin(); it != shapes.rend(); ++it) pending.push_back(&*it);
  while (!pending.empty()) {
    const std::shared_ptr<CFIShape>& shape = *pending.back();
    pending.pop_back();
    if (!shape) continue;
    const bool marked = (shape->flags & CFIShape::kByHostObjectId) != 0;
    if (byHostObjectId ? (marked && shape->hostObjectId == id) : (!marked && id != 0 && shape->shapeId == id))
      return shape;
    for (auto it = shape->children.rbegin(); it != shape->children.rend(); ++it) pending.push_back(&*it);
  }
  return nullptr;
}

}  // namespace kw
