// Bookmarks: collapsed marks of each block, the start and end events of a story's ranges,
// names unique across the document (within 40 units) and ids from the root's counter, and
// the bookmark fields of the host.
#include <algorithm>

#include "export/export.h"
#include "export/marks/mark_events.h"
#include "export/wml_out.h"
#include "util/name_decoration.h"

namespace kw {

using wml::Add;
using wml::Set;

// The name table and the counter belong to the root, so that names from every story are made
// unique against one another. The result is an index into that table, which WriteBookmarkStart
// accepts only from 1 to the table's count.
uint32_t CExport::AddBookmarkName(std::u16string_view name) {
  ExportBookmarkState& root = m_root->m_bookmarks;
  return MakeUniqueBookmarkName(name, root.names, root.nameCounter, true, kBookmarkNameUnits);
}

void CExport::BuildBookmarkMarks() {
  PendingMarks<BookmarkMark>& marks = m_bookmarks.marks;
  marks.Clear();
  const HostBlockReader& r = m_host.current;
  const std::vector<std::u16string>& names = r.Names();
  const uint32_t count = r.MarkCount();
  marks.items.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const HostMark m = r.Mark(i);
    const uint16_t n = m.NameIndex();
    BookmarkMark mark;
    // The sum is taken in 64 bits so that it cannot wrap, then held one below kNoMarkPosition,
    // which would read as an exhausted list. A block at 0xFFFFFFF0 with a mark at 0x20 gives
    // 0x100000010 and is stored as 0xFFFFFFFE.
    const uint64_t position = uint64_t{m_blockFirstAbs} + m.Position();
    mark.position = static_cast<uint32_t>(std::min<uint64_t>(position, kNoMarkPosition - 1));
    // Name indexes count from 1: with three names, 3 selects names[2], while 0 and 4 pass an empty
    // name on to AddBookmarkName.
    mark.nameIndex = AddBookmarkName(n != 0 && n <= names.size() ? std::u16string_view(names[n - 1]) : u"");
    mark.id = m_root->NextMarkId();
    marks.items.push_back(mark);
  }
}

// Works in two passes: the first gives each record its name, id and range, the second lays the
// ordered events out and links each start with its end by index. Records {0,10} and {2,5} become
// start 0, start 2, end 5, end 10, with partners 0-3 and 1-2.
void CExport::BuildBookmarkEvents(std::span<const HostBookmark> records, std::span<const std::u16string> names) {
  PendingMarks<BookmarkEvent>& events = m_bookmarks.events;
  events.Clear();
  // Every record takes its name and id in table order, also one that is then not placed.
  std::vector<MarkRange> ranges(records.size());
  std::vector<BookmarkEvent> pairs(records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    const HostBookmark& b = records[i];
    const uint16_t n = b.NameIndex();
    pairs[i].nameIndex = AddBookmarkName(n != 0 && n <= names.size() ? std::u16string_view(names[n - 1]) : u"");
    pairs[i].id = m_root->NextMarkId();
    // An end before its start is taken as the start.
    ranges[i] = {b.First(), std::max(b.First(), b.Last())};
  }
  const std::vector<MarkEventRef> order = OrderBookmarkEvents(ranges);
  events.items.resize(order.size());
  std::vector<uint32_t> startAt(records.size(), 0);
  for (size_t k = 0; k < order.size(); ++k) {
    const MarkEventRef& ref = order[k];
    BookmarkEvent& e = events.items[k];
    // The copy gives both events of a range the same id, by which the written end is matched to
    // its start. It also resets the partner, so the links are set only after it.
    e = pairs[ref.range];
    e.kind = ref.end ? MarkKind::kEnd : MarkKind::kStart;
    e.position = ref.end ? ranges[ref.range].end : ranges[ref.range].start;
    if (!ref.end) {
      startAt[ref.range] = static_cast<uint32_t>(k);
    } else {
      // The order puts a range's start before its end, so startAt is already filled here and the
      // start's own link can be completed too.
      e.partner = startAt[ref.range];
      events.items[e.partner].partner = static_cast<uint32_t>(k);
    }
  }
}

void CExport::BuildStoryBookmarkEvents() {
  // Clearing comes before the early return, so that a story without bookmarks does not keep the
  // events of the one before.
  m_bookmarks.events.Clear();
  if (!m_host.docRecordValid || m_host.bookmarkCount == 0) return;
  // The record was validated with its bookmarks inside it.
  ByteReader r(m_host.doc.subspan(m_host.docRecordOffset, m_host.docRecordSize));
  // The offset counts from the beginning of the document data but the reader covers only the
  // record: with the record at 1000 and the bookmarks at 1120 it seeks to 120.
  r.Seek(m_host.bookmarksOffset - m_host.docRecordOffset);
  std::vector<HostBookmark> records(m_host.bookmarkCount);
  for (HostBookmark& b : records) b = HostBookmark::Read(r);
  BuildBookmarkEvents(records, m_host.recordNames);
}

bool CExport::WriteBookmarkStart(CWmlDomNode* node, uint32_t id, uint32_t nameIndex) {
  const UniqueStringTable& names = m_root->m_bookmarks.names;
  if (!node || nameIndex == 0 || nameIndex > names.Count()) return false;
  CWmlDomNode* start = Add(node, El::bookmarkStart);
  wml::SetInt(start, At::id, id);
  Set(start, At::name, names.At(nameIndex));
  return true;
}

bool CExport::WriteBookmarkEnd(CWmlDomNode* node, uint32_t id) {
  if (!node) return false;
  wml::SetInt(Add(node, El::bookmarkEnd), At::id, id);
  return true;
}

bool CExport::WriteBookmarkEvent(size_t index, uint32_t tableDepth, CWmlDomNode* node) {
  std::vector<BookmarkEvent>& events = m_bookmarks.events.items;
  if (!node || index >= events.size()) return false;
  const BookmarkEvent& e = events[index];
  if (e.kind == MarkKind::kEnd) return WriteBookmarkEnd(node, e.id);
  // The depth goes to the end event, found through the partner index, because it tells where the
  // start was written. A start outside tables leaves it at 0.
  if (tableDepth != 0 && e.partner < events.size()) events[e.partner].depth = tableDepth;
  return WriteBookmarkStart(node, e.id, e.nameIndex);
}

void CExport::WriteBookmarkField(CWmlDomNode* parent, const ExportField& field) {
  if (!field.hasData) return;
  // The name is the data's units up to its first NUL, all of them when it holds none.
  std::u16string name;
  // Units are read low byte first, so 41 00 42 00 00 00 gives "AB". An odd last byte is ignored.
  for (size_t i = 0; i + 1 < field.data.size(); i += 2) {
    const auto c = static_cast<char16_t>(field.data[i] | (field.data[i + 1] << 8));
    if (c == 0) break;
    name.push_back(c);
  }
  // An empty name starts no run and takes no id, and it leaves the bookmark values in m_fields as
  // they were.
  if (name.empty()) return;
  StartRun(parent);
  m_fields.bookmarkId = m_root->NextMarkId();
  m_fields.bookmarkOpen = WriteBookmarkStart(parent, m_fields.bookmarkId, AddBookmarkName(name));
}

// ---- Flushes ---------------------------------------------------------------------------

bool CExport::IsMarkDue(uint32_t position, MarkDue due) const noexcept {
  // With m_absPos at 10, a mark at 10 waits under kBefore and is due under kAtOrBefore.
  switch (due) {
    case MarkDue::kBefore:
      return position < m_absPos;
    case MarkDue::kAtOrBefore:
      return position <= m_absPos;
    case MarkDue::kAll:
      return true;
  }
  return false;
}

void CExport::FlushBookmarkMarks(CWmlDomNode* node, MarkDue due) {
  PendingMarks<BookmarkMark>& marks = m_bookmarks.marks;
  while (!marks.Done() && IsMarkDue(marks.NextPosition(), due)) {
    const BookmarkMark& m = marks.items[marks.cursor];
    // Start and end both fail on a null node, so a mark is written as a pair or not at all. The
    // cursor stays on a mark that fails, and a later flush meets it again.
    if (!WriteBookmarkStart(node, m.id, m.nameIndex) || !WriteBookmarkEnd(node, m.id)) break;
    ++marks.cursor;
  }
  // After a kAll flush nothing is left pending, whether or not it could be written.
  if (due == MarkDue::kAll) marks.Clear();
}

// Only the cursor moves while events are written. Erasing entries here would break the partner
// indexes, which count from the front of the list.
void CExport::FlushBookmarkEvents(CWmlDomNode* node, MarkDue due) {
  PendingMarks<BookmarkEvent>& events = m_bookmarks.events;
  while (!events.Done() && IsMarkDue(events.NextPosition(), due)) {
    if (!WriteBookmarkEvent(events.cursor, m_tables.depth, node)) break;
    ++events.cursor;
  }
  if (due == MarkDue::kAll) events.Clear();
}

void CExport::FlushBookmarkMarksBefore(CWmlDomNode* node) { FlushBookmarkMarks(node, MarkDue::kBefore); }
void CExport::FlushBookmarkMarksAt(CWmlDomNode* node) { FlushBookmarkMarks(node, MarkDue::kAtOrBefore); }
void CExport::FlushAllBookmarkMarks(CWmlDomNode* node) { FlushBookmarkMarks(node, MarkDue::kAll); }
void CExport::FlushBookmarkEventsBefore(CWmlDomNode* node) { FlushBookmarkEvents(node, MarkDue::kBefore); }
void CExport::FlushBookmarkEventsAt(CWmlDomNode* node) { FlushBookmarkEvents(node, MarkDue::kAtOrBefore); }
void CExport::FlushAllBookmarkEvents(CWmlDomNode* node) { FlushBookmarkEvents(node, MarkDue::kAll); }

// The lists are flushed one after another, not merged by position: with m_absPos at 10, a
// permission event at 7 is written before a bookmark event at 5. FlushAllPendingMarks takes the
// lists in the opposite order.
void CExport::FlushPendingMarksBefore(CWmlDomNode* node) {
  FlushPermissionsBefore(node);
  FlushBookmarkMarksBefore(node);
  FlushBookmarkEventsBefore(node);
}

void CExport::FlushPendingMarksAt(CWmlDomNode* node) {
  FlushPermissionsAt(node);
  FlushBookmarkMarksAt(node);
  FlushBookmarkEventsAt(node);
}

void CExport::FlushAllPendingMarks(CWmlDomNode* node) {
  FlushAllBookmarkEvents(node);
  FlushAllBookmarkMarks(node);
  FlushAllPermissions(node);
}

// An exhausted list answers kNoMarkPosition, the largest 32-bit value, which is below no 32-bit
// position, so the strict comparison needs no test for it.
bool CExport::HasMarkBeforePosition() const noexcept {
  return m_bookmarks.marks.NextPosition() < m_absPos || m_bookmarks.events.NextPosition() < m_absPos ||
         m_permissions.events.NextPosition() < m_absPos;
}

bool CExport::HasMarkAtOrBeforePosition() const noexcept {
  // No list holds a mark at the position of "none left".
  const auto due = [&](uint32_t p) { return p != kNoMarkPosition && p <= m_absPos; };
  return due(m_bookmarks.marks.NextPosition()) || due(m_bookmarks.events.NextPosition()) ||
         due(m_permissions.events.NextPosition());
}

}  // namespace kw
