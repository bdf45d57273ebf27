// w:bookmarkStart and w:bookmarkEnd: bookmarks collected while a story is read and handed
// to the builder at the story's end, as host bookmark ranges (option 0x04000000) and as
// bookmark fields at their starts (option 0x400).
#include "import/fields/hyperlinks.h"
#include "import/import.h"
#include "import/recorded_groups.h"
#include "util/name_decoration.h"
#include "util/value_parsers.h"

namespace kw {

// Records a bookmark as open, and may start a bookmark field at once. The entry waits in the
// story's list, found by id, until ReadBookmarkEnd closes it and FlushBookmarks turns it into a
// range or keeps its field.
void CImport::ReadBookmarkStart() {
  ImportFieldState& f = m_fields;
  int32_t colFirst = -1, colLast = -1, id = 0;
  bool idParsed = false;
  std::u16string name;
  while (NextAttribute()) {
    if (!IsWordNamespaceId(m_cursor.nsId)) continue;
    if (m_cursor.id == Id(At::colFirst)) ParseInt32(m_cursor.value, colFirst);
    else if (m_cursor.id == Id(At::colLast)) ParseInt32(m_cursor.value, colLast);
    else if (m_cursor.id == Id(At::id)) idParsed = ParseInt32(m_cursor.value, id);
    else if (m_cursor.id == Id(At::name)) name = m_cursor.value;
  }
  PendingBookmark b;
  bool column = false;
  // A bookmark limited to table columns is dropped when ranges are wanted; otherwise it goes on
  // with the flag set.
  if (colFirst >= 0) b.flags |= PendingBookmark::kColumnFirst, column = f.bookmarkRanges;
  if (colLast >= 0) b.flags |= PendingBookmark::kColumnLast, column = column || f.bookmarkRanges;
  // While an id is on the list, a second start with the same id is ignored, so the first one wins.
  if (!idParsed || name.empty() || f.bookmarkById.count(id) != 0 || column) return;
  ParagraphBuilder& builder = *m_currentBuilder;
  if (const CTbl* table = CurrentTable()) {
    TablePosition position;
    table->GetPosition(position, builder.TextLength());
    const uint32_t words[8] = {position.depth, position.serial, position.rows, position.cells,
                               position.parentSerial, position.parentRow, position.parentCell, position.flags};
    for (size_t i = 0; i < 8; ++i) StoreLE32(b.tablePosition.data() + 4 * i, words[i]);
  }
  b.id = id;
  b.start = builder.TextLength();
  b.flags |= PendingBookmark::kOpen;
  // No entry is made, so the matching end finds no id and does nothing.
  if (IsInternalBookmark(name)) return;
  std::u16string stripped = name;
  if (StripBookmarkPrefix(stripped)) b.flags |= PendingBookmark::kDecorated;
  // A field is opened only while no other is current. Pending characters are flushed first, so
  // that they stay outside the new field.
  if (!stripped.empty() && f.currentId == 0 && f.linkFields) {
    FlushCharacterFormat(0);
    builder.DropTrailingEmptyRuns();
    uint8_t kind = 0;
    const bool afterEmptyField = builder.TrailingEmptyFieldRun(kind);
    if (!afterEmptyField || (builder.LastRun().fieldFlags == 4 && f.bookmarkRanges)) {
      b.hostField = BeginHostField(fieldkind::kBookmark, 0);
      FlushCharacterFormat(1);
      if (m_paragraphState & pstate::kRunStarted) m_paragraphState &= ~pstate::kCarryBookmark;
      else if (m_paragraphState & pstate::kMarkProperties) m_paragraphState |= pstate::kCarryBookmark;
      // The name without a terminator; the value word is its byte length plus 2.
      f.record.Clear();
      f.record.id = b.hostField;
      f.record.kind = fieldkind::kBookmark;
      // A stripped name of five units gives 10 data bytes and a value of 12.
      f.record.SetUnits(stripped);
      f.record.value = static_cast<uint32_t>(f.record.data.size() + 2);
      AddFieldData(f.typedFieldType);
      EndHostField();
    }
  }
  b.name = std::move(name);
  // The map holds an index, not a pointer, because the list may move as it grows; it is taken
  // before the push, when the size is the new entry's index.
  f.bookmarkById.emplace(id, f.bookmarks.size());
  f.bookmarks.push_back(std::move(b));
}

void CImport::ReadBookmarkEnd() {
  int32_t id = 0;
  bool parsed = false;
  while (NextAttribute()) {
    if (IsWordNamespaceId(m_cursor.nsId) && m_cursor.id == Id(At::id)) parsed = ParseInt32(m_cursor.value, id);
  }
  if (!parsed) return;
  ImportFieldState& f = m_fields;
  auto it = f.bookmarkById.find(id);
  if (it == f.bookmarkById.end()) return;
  PendingBookmark& b = f.bookmarks[it->second];
  b.end = m_currentBuilder->TextLength();
  b.flags &= ~PendingBookmark::kOpen;
  // A start and end both at 10 enclose no characters; such a bookmark gets no range and can only
  // live on as a field.
  if (b.end == b.start) b.flags |= PendingBookmark::kCollapsed;
}

void CImport::FlushBookmarks() {
  ImportFieldState& f = m_fields;
  ParagraphBuilder& builder = *m_currentBuilder;
  // The bookmark fields to remove, in the order the bookmarks give them; removed from the
  // runs in one pass afterwards.
  std::vector<uint32_t> removals;
  auto removeField = [&](PendingBookmark& b) {
    const uint32_t id = b.hostField;
    // Cleared first, so a second call for the same bookmark does nothing; the loop below can make
    // both calls.
    b.hostField = 0;
    if (id == 0) return;
    if (f.pendingPlaceholder == id) f.pendingPlaceholder = 0;
    if (f.currentId == id) EndHostField();
    // Only the newest id is given back: with the counter at 7, removing field 7 makes it 6, while
    // removing field 5 leaves it.
    if (id == f.counter) --f.counter;
    removals.push_back(id);
  };
  bool haveStart = false;
  uint32_t sharedStart = 0;
  for (PendingBookmark& b : f.bookmarks) {
    if (b.removed) continue;
    if (b.flags & PendingBookmark::kOpen) {
      // A bookmark that was never closed loses its field and gets no range.
      removeField(b);
      continue;
    }
    // Of several bookmarks with one start, only the first that keeps its field has one; the later
    // ones lose theirs.
    if (haveStart && b.start == sharedStart) removeField(b);
    if ((b.flags & PendingBookmark::kCollapsed) == 0 && f.bookmarkRanges) {
      removeField(b);
      std::u16string name = b.name;
      if (b.flags & PendingBookmark::kDecorated) StripBookmarkPrefix(name);
      HostBookmark range;
      range.SetFirst(b.start);
      range.SetLast(b.end);
      range.raw[8] = 1;
      range.raw[9] = 0;
      range.raw[10] = 255;
      range.raw[14] = 60;
      range.SetNameIndex(builder.AddBookmarkName(name));
      // The builder refuses a range that starts before an earlier one, partly overlaps one or
      // repeats it; such a range is left out and the loop goes on.
      builder.InsertBookmarkRange(range);
    } else if (b.hostField != 0) {
      haveStart = true;
      sharedStart = b.start;
    }
  }
  builder.RemoveFields(removals);
  // Emptied with the map, whose indexes would otherwise point past the list, so that the next
  // story can use the same ids again.
  f.bookmarks.clear();
  f.bookmarkById.clear();
  f.removedBookmarks = 0;
}

}  // namespace kw
