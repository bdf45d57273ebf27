/*
 * Holds a document data record (fixed header, title, location, styles, names, bookmarks) and
 * writes it behind its byte count. Setters that change stored bytes share m_runningSize: they take
 * the old part's size out and add the new one, so Write can put the total in front. InitPageSetup
 * starts a fresh record. SetNames and ClearNames must run before SetBookmarks, whose name
 * references point into m_names and would otherwise go stale.
 */
#include "import/doc_data.h"

#include <algorithm>

#include "frame/error.h"

namespace kw {

namespace {
uint16_t TextLengthField(uint32_t bytes) {
  // The header's length fields have 16 bits; a truncated length would no longer agree with the
  // text written.
  if (bytes > 0xFFFF) ThrowError(err::kInconsistentData);
  return static_cast<uint16_t>(bytes);
}
}  // namespace

void CDocData::InitPageSetup() {
  m_header = HostDocRecordHeader{};
  m_header.headerSize = 48;
  m_header.pageWidth = 12240;
  m_header.pageHeight = 15840;
  m_header.marginLeft = 1800;
  m_header.marginTop = 1440;
  m_header.marginRight = 1800;
  m_header.marginBottom = 1440;
  m_header.pageColour = 0x80000000u;
  // Set outright, so the parts below are cleared without subtracting their sizes.
  m_runningSize = 48;
  m_location.clear();
  m_title.clear();
  m_styles.clear();
  m_styleValues = {};
  m_names.Clear();
  m_bookmarks.clear();
}

void CDocData::SetPage(uint32_t width, uint32_t height, const std::array<uint16_t, 4>& margins) {
  m_header.pageWidth = width;
  m_header.pageHeight = height;
  m_header.marginLeft = margins[0];
  m_header.marginTop = margins[1];
  m_header.marginRight = margins[2];
  m_header.marginBottom = margins[3];
}

void CDocData::SetTitle(std::u16string_view text) {
  // Must come before the assignment, while m_title still holds the old text. SetLocation keeps the
  // same order.
  m_runningSize -= TextBytes(m_title);
  m_header.titleLength = 0;
  m_title.assign(text);
  m_header.titleLength = TextLengthField(TextBytes(m_title));
  m_runningSize += TextBytes(m_title);
}

void CDocData::SetLocation(std::u16string_view text) {
  m_runningSize -= TextBytes(m_location);
  m_header.locationLength = 0;
  m_location.assign(text);
  m_header.locationLength = TextLengthField(TextBytes(m_location));
  m_runningSize += TextBytes(m_location);
}

void CDocData::SetStyles(std::vector<uint8_t> bytes, uint16_t count) {
  m_runningSize -= static_cast<uint32_t>(m_styles.size());
  m_styles = std::move(bytes);
  m_header.styleCount = count;
  m_runningSize += static_cast<uint32_t>(m_styles.size());
}

void CDocData::SyncNames() {
  // m_names has already changed by now, so the old size comes from the header, which still holds
  // the length of the last sync.
  m_runningSize -= m_header.nameListLength;
  if (m_names.Count() > 0xFFFF || m_names.FlatSize() > 0x7FFFFFFF) ThrowError(err::kInconsistentData);
  m_header.nameCount = static_cast<uint16_t>(m_names.Count());
  m_header.nameListLength = static_cast<uint32_t>(m_names.FlatSize());
  m_runningSize += m_header.nameListLength;
}

// names must not be m_names itself, which is emptied before the loop reads. Entries are numbered
// from 1.
void CDocData::SetNames(const UniqueStringTable& names) {
  m_names.Clear();
  for (uint32_t i = 1; i <= names.Count(); ++i) m_names.FindOrAdd(names.At(i));
  SyncNames();
}

void CDocData::ClearNames() {
  m_names.Clear();
  SyncNames();
}

void CDocData::SetBookmarks(const std::vector<HostBookmark>& bookmarks, const UniqueStringTable& names) {
  m_runningSize -= static_cast<uint32_t>(37 * m_bookmarks.size());
  m_bookmarks = bookmarks;
  for (auto& b : m_bookmarks) {
    const uint16_t ref = b.NameIndex();
    uint32_t mapped = 0;
    // Translates the reference from the caller's table to m_names: a name at 2 there and at 5 here
    // turns 2 into 5. Zero or an out-of-range reference becomes 0.
    if (ref != 0 && ref <= names.Count()) mapped = m_names.FindOrAdd(names.At(ref));
    // A 16-bit reference cannot name a later bookmark: clamping would name another one.
    if (mapped > 0xFFFF) ThrowError(err::kInconsistentData);
    b.SetNameIndex(static_cast<uint16_t>(mapped));
  }
  if (m_bookmarks.size() > 0xFFFF) ThrowError(err::kInconsistentData);
  m_header.bookmarkCount = static_cast<uint16_t>(m_bookmarks.size());
  m_runningSize += static_cast<uint32_t>(37 * m_bookmarks.size());
  SyncNames();
}

void CDocData::SetFrameMargins(const std::array<int32_t, 4>& margins) {
  // A bare cast would turn 70000 into 4464; clamping gives 65535, and negative margins become 0.
  const auto field = [](int32_t v) { return static_cast<uint16_t>(std::clamp(v, 0, 0xFFFF)); };
  m_header.marginLeft = field(margins[0]);
  m_header.marginTop = field(margins[1]);
  m_header.marginRight = field(margins[2]);
  m_header.marginBottom = field(margins[3]);
}

// positions must be ascending, distinct and at least 1: the binary search needs the order, and the
// count up to p then never exceeds p, so the subtractions cannot wrap.
void CDocData::DeleteBookmarkPositions(std::span<const uint32_t> positions) {
  if (positions.empty() || m_bookmarks.empty()) return;
  // The number of removed positions at or before p.
  const auto upTo = [&](uint32_t p) {
    return static_cast<uint32_t>(std::upper_bound(positions.begin(), positions.end(), p) - positions.begin());
  };
  size_t kept = 0;
  for (size_t i = 0; i < m_bookmarks.size(); ++i) {
    HostBookmark b = m_bookmarks[i];
    const uint32_t first = b.First(), last = b.Last();
    const uint32_t atFirst = upTo(first), atLast = upTo(last);
    // With 3, 4 and 5 removed, a bookmark from 2 to 5 is dropped (3 - 0 == 5 - 2), while one from
    // 2 to 6 becomes 2 to 3. A bookmark with equal ends stays.
    if (last > first && atLast - atFirst == last - first) continue;  // all of it went
    b.SetFirst(first - atFirst);
    b.SetLast(last - atLast);
    m_bookmarks[kept++] = b;
  }
  m_runningSize -= static_cast<uint32_t>(37 * (m_bookmarks.size() - kept));
  m_bookmarks.resize(kept);
  m_header.bookmarkCount = static_cast<uint16_t>(kept);
}

// positions must be ascending and use the numbering before the insertion. One equal to a
// bookmark's end moves that end too: inserting at 2 and 7 turns 2 to 7 into 3 to 9.
void CDocData::InsertBookmarkPositions(std::span<const uint32_t> positions) {
  if (positions.empty() || m_bookmarks.empty()) return;
  const auto upTo = [&](uint32_t p) {
    return static_cast<uint32_t>(std::upper_bound(positions.begin(), positions.end(), p) - positions.begin());
  };
  for (HostBookmark& b : m_bookmarks) {
    const uint32_t first = b.First(), last = b.Last();
    b.SetFirst(first + upTo(first));
    b.SetLast(last + upTo(last));
  }
}

void CDocData::Write(ByteWriter& out) const {
  // The count leaves out its own four bytes; a size of zero stands alone, with no record after it.
  out.U32(m_runningSize);
  if (m_runningSize == 0) return;
  // Written in place (every text frame's record holds a copy of the styles); the fixed
  // header and the bookmarks go through a small buffer.
  const size_t start = out.Position();
  std::vector<uint8_t> bytes;
  ByteSink s(bytes);
  m_header.Write(s);
  out.Bytes(bytes);
  if (!m_title.empty()) {
    out.U16String(m_title);
    out.U16(0);
  }
  if (!m_location.empty()) {
    out.U16String(m_location);
    out.U16(0);
  }
  out.Bytes(m_styles);
  m_names.CopyFlat(out);
  // The sink still fills this buffer, so without clearing it the header would be written a second
  // time.
  bytes.clear();
  for (const auto& b : m_bookmarks) b.Write(s);
  out.Bytes(bytes);
  // The count is already in front of the record, so a setter that missed a size change shows up
  // here.
  if (out.Position() - start != m_runningSize) ThrowError(err::kInternal);
}

std::shared_ptr<CDocData> MakeDocData() { return std::make_shared<CDocData>(); }

size_t WriteDocData(const CDocData& data, ByteWriter& out) {
  const size_t before = out.Position();
  data.Write(out);
  return out.Position() - before;
}

}  // namespace kw
