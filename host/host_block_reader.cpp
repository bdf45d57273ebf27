// Mapping of a host text block: placement of its tables and parts, each checked against
// the block end and the buffer; one-byte text conversion.
#include "host/host_block_reader.h"

#include <algorithm>

#include "host/host_code_page.h"

namespace kw {

namespace {
constexpr size_t kTableListIndex[3] = {static_cast<size_t>(HostBlockPart::kTableList),
                                       static_cast<size_t>(HostBlockPart::kFurtherTables),
                                       static_cast<size_t>(HostBlockPart::kTables)};
// True for the parts that begin with their own u16 entry count. The list has to agree with Read,
// which records the offset of that count word as the part's offset for exactly these parts;
// PartEntries relies on it to step over the word.
bool IsCounted(HostBlockPart p) {
  switch (p) {
    case HostBlockPart::kFurtherTables:
    case HostBlockPart::kPositionedObjects:
    case HostBlockPart::kSectionRanges:
    case HostBlockPart::kNames:
    case HostBlockPart::kTables:
    case HostBlockPart::kBookmarks:
    case HostBlockPart::kEditableRanges:
    case HostBlockPart::kTrackedChanges:
    case HostBlockPart::kExtraData:
    case HostBlockPart::kMarks:
      return true;
    default:
      return false;
  }
}
}  // namespace

// The buffer is set before the blocks are walked, and the overrun code is still the default here.
// With a count of 0 only the position is set and nothing is mapped.
HostBlockReader::HostBlockReader(std::span<const uint8_t> buffer, size_t offset, size_t count) : m_buffer(buffer) {
  SkipBlocks(offset, count);
}

// The buffer and the overrun code survive, so the reader can map again without being set up anew.
// The position goes back to 0, which is why Read works out its start before calling this.
void HostBlockReader::Reset() {
  m_mapped = false;
  m_start = m_end = m_position = 0;
  m_textLength = 0;
  m_charWidth = 2;
  m_codePage = 0;
  m_formatHeader = 0;
  m_header = {};
  m_secondFlags = 0;
  m_totalCells = 0;
  m_parts = {};
  m_inlineObjects.clear();
  m_fieldData.clear();
  for (auto& t : m_tables) t.clear();
  m_positioned.clear();
  m_text.clear();
  m_names.clear();
  m_ownRanges.reset();
  m_ownRangeNumbers.clear();
}

// Each Read without an offset starts at the position the previous one left, which is the end of
// its block. Names are not collected on the way, and with n of 0 an earlier mapping stays in place
// while only the position changes.
size_t HostBlockReader::SkipBlocks(size_t offset, size_t n) {
  m_position = offset;
  for (size_t i = 0; i < n; ++i) Read(std::nullopt, 0);
  return m_position;
}

// The reader sees the buffer only up to m_end, so a record cannot run on into the next block.
// Offsets still count from the start of the buffer, not of the block. Read must have set m_end
// first; after Reset the span is empty.
ByteReader HostBlockReader::At(size_t offset) const {
  ByteReader r(m_buffer.subspan(0, m_end), m_overrunCode);
  r.Seek(offset);
  return r;
}

// Walks the block once from front to back. The block stores no part offsets, so each part is found
// only by having passed the parts before it, and the order of the steps below is the layout
// itself. Starting with Reset means that a mapping that raises an error part way leaves Mapped()
// false.
void HostBlockReader::Read(std::optional<size_t> offset, uint32_t options) {
  // Taken before Reset, which clears m_position.
  size_t start = offset.value_or(m_position);
  std::span<const uint8_t> buffer = m_buffer;
  uint32_t code = m_overrunCode;
  Reset();
  m_buffer = buffer;
  m_overrunCode = code;
  m_start = start;

  // The end of the block is not known yet, so this reader covers the whole buffer; At() can be
  // used only once m_end is set.
  ByteReader head(m_buffer, m_overrunCode);
  head.Seek(start);
  uint32_t lengthWord = head.U32();
  m_textLength = lengthWord & 0xFFFF;
  // The low half of the length word is the character count and the high half tells the width: the
  // marker means two bytes per character, any other value one.
  m_charWidth = (lengthWord >> 16) == textblk::kUtf16Marker ? 2 : 1;
  // Positions are u16: a block of 65535 characters has no place for its last paragraph end.
  if (m_textLength > textblk::kMaxTextLength) ThrowError(m_overrunCode);
  // The final character is not part of the count, hence the + 1: a length of 5 takes 12 bytes as
  // UTF-16 and 6 as one-byte text.
  size_t textBytes = (size_t{m_textLength} + 1) * m_charWidth;
  head.Skip(textBytes);
  m_formatHeader = head.Position();
  m_header = HostBlockFormatHeader::Read(head);
  // A zero in one of the first four counts is reported as a bad argument, not with the overrun
  // code.
  for (size_t c = 0; c < 4; ++c)
    if (m_header.counts[c] == 0) ThrowError(err::kBadArgument);
  // The size field counts from 4 bytes into the format header: with the header at 100 and a size
  // of 200 the block ends at 304. The sum is made in 64 bits so that it can be compared with the
  // buffer size before it is narrowed. The end must also leave room for the whole fixed header.
  uint64_t end = uint64_t{m_formatHeader} + 4 + m_header.size;
  if (end > m_buffer.size() || end < m_formatHeader + textblk::kFormatHeaderSize) ThrowError(m_overrunCode);
  m_end = static_cast<size_t>(end);

  ByteReader r = At(m_formatHeader + textblk::kFormatHeaderSize);
  // Text: the converted copy is made after the parts, which may name the code page.
  if (m_charWidth == 2) {
    ByteReader t = At(start + textblk::kText);
    m_text = t.U16String(size_t{m_textLength} + 1);
  }

  // The end of the last part placed so far. A part that is absent gets this as its offset, which
  // is where it would stand in the block order.
  size_t running = r.Position();
  // Must be called after the cursor has passed the part, because it takes the cursor as the new
  // running end. The byte count covers the entries only, without a leading count word.
  auto place = [&](HostBlockPart p, size_t offsetOfPart, size_t bytes, uint32_t count) {
    PartInfo& info = m_parts[Index(p)];
    info.offset = offsetOfPart;
    info.bytes = bytes;
    info.count = count;
    info.present = true;
    running = r.Position();
  };
  // For parts without a count word, whose number of entries is known from elsewhere: the header,
  // or the cell total of the main tables.
  auto fixed = [&](HostBlockPart p, size_t count, size_t size) {
    size_t at = r.Position();
    r.Skip(count * size);
    place(p, at, count * size, static_cast<uint32_t>(count));
  };
  auto absent = [&](HostBlockPart p) { m_parts[Index(p)].offset = running; };
  // For parts with a leading u16 count and entries of one size. Three entries of 8 bytes give an
  // offset at the count word, 24 bytes and a cursor moved by 26.
  auto counted = [&](HostBlockPart p, size_t size) {
    size_t at = r.Position();
    uint16_t n = r.U16();
    r.Skip(size_t{n} * size);
    place(p, at, size_t{n} * size, n);
  };
  // A list of object records with the given head size.
  auto objects = [&](HostBlockPart p, size_t n, size_t headSize, std::vector<size_t>& offsets, size_t at,
                     size_t entriesAt) {
    r.Seek(entriesAt);
    // The records differ in length, so the start of each is kept for direct access later. Each
    // length is worked out from the record itself, within the block end.
    for (size_t i = 0; i < n; ++i) {
      offsets.push_back(r.Position());
      r.Skip(ObjectRecordLength(m_buffer.subspan(0, m_end), r.Position(), headSize, m_overrunCode));
    }
    place(p, at, r.Position() - entriesAt, static_cast<uint32_t>(n));
  };
  // Each table is a head followed by its cells, so its length depends on the cell count in the
  // head. A non-null `cells` adds up the cells of all tables in the list.
  auto tables = [&](HostBlockPart p, size_t n, std::vector<size_t>& offsets, size_t at, size_t entriesAt,
                    size_t* cells) {
    r.Seek(entriesAt);
    for (size_t i = 0; i < n; ++i) {
      offsets.push_back(r.Position());
      HostTableHead t = HostTableHead::Read(r);
      r.Skip(t.CellCount() * recsize::kTableCell);
      if (cells) *cells += t.CellCount();
    }
    place(p, at, r.Position() - entriesAt, static_cast<uint32_t>(n));
  };

  // Several of these counts are used twice: the extension parts for runs, fonts, paragraphs,
  // paragraph formats and cell formats, and the inline entries, carry no count of their own and
  // have one entry for each record of the base table.
  const uint16_t c1 = Count(HostCount::kRuns), c2 = Count(HostCount::kFonts), c3 = Count(HostCount::kParagraphs),
                 c4 = Count(HostCount::kParagraphFormats), c5 = Count(HostCount::kInlineObjects),
                 c6 = Count(HostCount::kTables), c7 = Count(HostCount::kCellFormats),
                 c8 = Count(HostCount::kFieldData);
  fixed(HostBlockPart::kRuns, c1, recsize::kRun);
  fixed(HostBlockPart::kFonts, c2, recsize::kFont);
  fixed(HostBlockPart::kParagraphs, c3, recsize::kParagraph);
  fixed(HostBlockPart::kParagraphFormats, c4, recsize::kParagraphFormat);
  // These records have their count in the format header, so the part and its first entry start at
  // the same place.
  objects(HostBlockPart::kInlineObjects, c5, recsize::kInlineHead, m_inlineObjects, r.Position(), r.Position());
  tables(HostBlockPart::kTableList, c6, m_tables[0], r.Position(), r.Position(), nullptr);
  fixed(HostBlockPart::kCellFormats, c7, recsize::kCellFormat);
  {
    // Each record is a head that gives the length of the data after it. The number of records
    // comes from the format header, so there is no count word to step over.
    size_t at = r.Position();
    for (size_t i = 0; i < c8; ++i) {
      m_fieldData.push_back(r.Position());
      HostFieldDataHead h = HostFieldDataHead::Read(r);
      r.Skip(h.dataLength);
    }
    place(HostBlockPart::kFieldData, at, r.Position() - at, c8);
  }

  const uint16_t flags = m_header.flags;
  // Every optional part goes through here even when its bit is clear, so that an absent part still
  // gets its place in the order.
  auto flagged = [&](uint16_t bit, HostBlockPart p, auto&& body) {
    if (flags & bit) body();
    else absent(p);
  };
  flagged(blkflag::kFontExtensions, HostBlockPart::kFontExtensions,
          [&] { fixed(HostBlockPart::kFontExtensions, c2, recsize::kFontExt); });
  flagged(blkflag::kCodePage, HostBlockPart::kCodePage, [&] {
    size_t at = r.Position();
    r.Skip(16);
    uint32_t cp = r.U32();
    place(HostBlockPart::kCodePage, at, recsize::kCodePageRecord, 1);
    // The page number follows 16 bytes that are skipped. It is kept only for one-byte text; for
    // UTF-16 text CodePage() stays 0 though the part is marked present.
    if (m_charWidth == 1) m_codePage = cp;
  });
  flagged(blkflag::kParagraphFormatExtensions, HostBlockPart::kParagraphFormatExtensions,
          [&] { fixed(HostBlockPart::kParagraphFormatExtensions, c4, recsize::kParagraphFormatExt); });
  flagged(blkflag::kRunExtensions, HostBlockPart::kRunExtensions,
          [&] { fixed(HostBlockPart::kRunExtensions, c1, recsize::kRunExt); });
  flagged(blkflag::kParagraphExtensions, HostBlockPart::kParagraphExtensions,
          [&] { fixed(HostBlockPart::kParagraphExtensions, c3, recsize::kParagraphExt); });
  flagged(blkflag::kFurtherTables, HostBlockPart::kFurtherTables, [&] {
    size_t at = r.Position();
    uint16_t n = r.U16();
    tables(HostBlockPart::kFurtherTables, n, m_tables[1], at, r.Position(), nullptr);
  });
  flagged(blkflag::kPositionedObjects, HostBlockPart::kPositionedObjects, [&] {
    size_t at = r.Position();
    uint16_t n = r.U16();
    objects(HostBlockPart::kPositionedObjects, n, recsize::kPositionedHead, m_positioned, at, r.Position());
  });
  flagged(blkflag::kSectionRanges, HostBlockPart::kSectionRanges,
          [&] { counted(HostBlockPart::kSectionRanges, recsize::kSectionRange); });
  flagged(blkflag::kNameList, HostBlockPart::kNames, [&] {
    size_t at = r.Position();
    uint16_t n = r.U16();
    size_t entries = r.Position();
    // The names are zero-terminated and have no stored length, so they are read through even when
    // they are not collected; otherwise the parts after them could not be found. NameCount() is
    // therefore right without kCollectNames, while Names() stays empty.
    for (size_t i = 0; i < n; ++i) {
      std::u16string name;
      for (char16_t c; (c = static_cast<char16_t>(r.U16())) != 0;)
        if (options & kCollectNames) name.push_back(c);
      if (options & kCollectNames) m_names.push_back(std::move(name));
    }
    place(HostBlockPart::kNames, at, r.Position() - entries, n);
  });
  flagged(blkflag::kInlineObjectEntries, HostBlockPart::kInlineEntries,
          [&] { fixed(HostBlockPart::kInlineEntries, c5, recsize::kInlineEntry); });
  flagged(blkflag::kCellFormatExtensions, HostBlockPart::kCellFormatExtensions,
          [&] { fixed(HostBlockPart::kCellFormatExtensions, c7, recsize::kCellFormatExt); });
  flagged(blkflag::kTables, HostBlockPart::kTables, [&] {
    size_t at = r.Position();
    uint16_t n = r.U16();
    // Only this list feeds m_totalCells, which sizes the cell extras further on; the other two
    // table lists pass no counter.
    tables(HostBlockPart::kTables, n, m_tables[2], at, r.Position(), &m_totalCells);
  });
  flagged(blkflag::kBookmarks, HostBlockPart::kBookmarks, [&] { counted(HostBlockPart::kBookmarks, recsize::kBookmark); });
  flagged(blkflag::kEditableRanges, HostBlockPart::kEditableRanges,
          [&] { counted(HostBlockPart::kEditableRanges, recsize::kPermission); });
  flagged(blkflag::kTrackedChanges, HostBlockPart::kTrackedChanges,
          [&] { counted(HostBlockPart::kTrackedChanges, recsize::kRevision); });
  // Without this part m_secondFlags keeps the 0 from Reset, so the parts that depend on it count
  // as absent.
  flagged(blkflag::kSecondFlagWord, HostBlockPart::kSecondFlagWord, [&] {
    size_t at = r.Position();
    m_secondFlags = r.U16();
    place(HostBlockPart::kSecondFlagWord, at, 2, 1);
  });
  auto second = [&](uint16_t bit, HostBlockPart p, auto&& body) {
    if (m_secondFlags & bit) body();
    else absent(p);
  };
  // One entry for each cell of the main tables, across all of them: tables of 6 and 4 cells give
  // 10 entries. The main tables must have been walked before this.
  second(blkflag::kCellExtras, HostBlockPart::kCellExtras,
         [&] { fixed(HostBlockPart::kCellExtras, m_totalCells, recsize::kCellExtra); });
  second(blkflag::kExtraData, HostBlockPart::kExtraData, [&] {
    size_t at = r.Position();
    uint16_t n = r.U16();
    size_t entries = r.Position();
    // Same record shape as the field data, but the offsets are not kept, so single records here
    // cannot be reached by index.
    for (size_t i = 0; i < n; ++i) {
      HostFieldDataHead h = HostFieldDataHead::Read(r);
      r.Skip(h.dataLength);
    }
    place(HostBlockPart::kExtraData, at, r.Position() - entries, n);
  });
  second(blkflag::kMarks, HostBlockPart::kMarks, [&] { counted(HostBlockPart::kMarks, recsize::kMark); });

  // The next block starts at the end the header declares, not where the last part stopped, so
  // bytes left between the two are passed over.
  m_position = m_end;
  m_mapped = true;
  // Has to come last, since it reads both the code-page part and the paragraph table.
  if (m_charWidth == 1) ConvertOneByteText();
}

// Fills m_text from one-byte text and replaces m_codePage with the page really used, so CodePage()
// is also set when the block has no record. m_textLength remains a count of bytes and can be
// larger than TextLength().
void HostBlockReader::ConvertOneByteText() {
  ByteReader t = At(m_start + textblk::kText);
  auto bytes = t.Bytes(size_t{m_textLength} + 1);
  // Only a code-page record naming 1252 (or naming a page that resolves to it) selects the
  // fixed table; text without a record is converted in the system's page like any other.
  const bool recorded = HasPart(HostBlockPart::kCodePage);
  uint32_t cp = recorded ? ResolveBlockCodePage(m_codePage) : SystemAnsiCodePage();
  m_codePage = cp;
  if (recorded && cp == 1252) {
    m_text = Windows1252ToUtf16(bytes);
    return;
  }
  // Through the converter: the converted text must hold exactly the characters the
  // paragraph table says (last position of the last paragraph - 1), plus its end.
  std::u16string converted = CodePageToUtf16(cp, bytes.first(m_textLength));
  HostParagraph lastPara = Paragraph(ParagraphCount() - 1);
  if (m_textLength != 0 && converted.size() + 1 != lastPara.last) ThrowError(err::kInternal);
  converted.push_back(static_cast<char16_t>(bytes[m_textLength]));
  m_text = std::move(converted);
}

// The span points into the caller's buffer, so it is valid only as long as that buffer is. It
// includes the final character.
std::span<const uint8_t> HostBlockReader::OneByteText() const {
  if (!m_mapped || m_charWidth != 1) return {};
  return m_buffer.subspan(m_start + textblk::kText, size_t{m_textLength} + 1);
}

// Two bytes are added only for a counted part that is present; an absent one has no count word,
// and its offset is just its place in the order.
size_t HostBlockReader::PartEntries(HostBlockPart p) const {
  const PartInfo& info = m_parts[Index(p)];
  return info.offset + (IsCounted(p) && info.present ? 2 : 0);
}

// Works only for parts whose entries all have the same size. An absent part raises the overrun
// code just as an index past the count does.
size_t HostBlockReader::Entry(HostBlockPart p, size_t i, size_t size) const {
  const PartInfo& info = m_parts[Index(p)];
  if (!info.present || i >= info.count) ThrowError(m_overrunCode);
  return PartEntries(p) + i * size;
}

template <class T>
T HostBlockReader::RecordAt(HostBlockPart p, size_t i) const {
  ByteReader r = At(Entry(p, i, T::kSize));
  return T::Read(r);
}
// Only a missing part gives an empty result. An index out of range in a part that is present still
// raises an error.
template <class T>
std::optional<T> HostBlockReader::OptionalRecordAt(HostBlockPart p, size_t i) const {
  if (!HasPart(p)) return std::nullopt;
  return RecordAt<T>(p, i);
}

HostRun HostBlockReader::Run(size_t i) const {
  return RecordAt<HostRun>(HostBlockPart::kRuns, i);
}
std::optional<HostRunExt> HostBlockReader::RunExt(size_t i) const {
  return OptionalRecordAt<HostRunExt>(HostBlockPart::kRunExtensions, i);
}
HostFontEntry HostBlockReader::Font(size_t i) const {
  return RecordAt<HostFontEntry>(HostBlockPart::kFonts, i);
}
std::optional<HostFontExt> HostBlockReader::FontExt(size_t i) const {
  return OptionalRecordAt<HostFontExt>(HostBlockPart::kFontExtensions, i);
}
HostParagraph HostBlockReader::Paragraph(size_t i) const {
  return RecordAt<HostParagraph>(HostBlockPart::kParagraphs, i);
}
std::optional<HostParagraphExt> HostBlockReader::ParagraphExt(size_t i) const {
  return OptionalRecordAt<HostParagraphExt>(HostBlockPart::kParagraphExtensions, i);
}
HostParagraphFormat HostBlockReader::ParagraphFormat(size_t i) const {
  return RecordAt<HostParagraphFormat>(HostBlockPart::kParagraphFormats, i);
}
std::optional<HostParagraphFormatExt> HostBlockReader::ParagraphFormatExt(size_t i) const {
  return OptionalRecordAt<HostParagraphFormatExt>(HostBlockPart::kParagraphFormatExtensions, i);
}
std::span<const uint8_t> HostBlockReader::InlineObject(size_t i) const {
  if (i >= m_inlineObjects.size()) ThrowError(m_overrunCode);
  size_t at = m_inlineObjects[i];
  return m_buffer.subspan(at, ObjectRecordLength(m_buffer.subspan(0, m_end), at, recsize::kInlineHead));
}
// Unlike the other optional records, an index out of range also gives an empty result here.
std::optional<HostInlineEntry> HostBlockReader::InlineEntry(size_t i) const {
  if (!HasPart(HostBlockPart::kInlineEntries) || i >= PartCount(HostBlockPart::kInlineEntries)) return std::nullopt;
  return RecordAt<HostInlineEntry>(HostBlockPart::kInlineEntries, i);
}
// A format is joined from two tables at the same index; the null pointer tells the record reader
// that the block has no extension part.
HostCellFormat HostBlockReader::CellFormat(size_t i) const {
  ByteReader m = At(Entry(HostBlockPart::kCellFormats, i, recsize::kCellFormat));
  if (HasPart(HostBlockPart::kCellFormatExtensions)) {
    ByteReader e = At(Entry(HostBlockPart::kCellFormatExtensions, i, recsize::kCellFormatExt));
    return HostCellFormat::Read(m, &e);
  }
  return HostCellFormat::Read(m, nullptr);
}
// The data begins right after the head, and the returned span is a view into the buffer, not a
// copy.
HostBlockReader::FieldData HostBlockReader::FieldDataAt(size_t i) const {
  if (i >= m_fieldData.size()) ThrowError(m_overrunCode);
  ByteReader r = At(m_fieldData[i]);
  FieldData fd;
  fd.head = HostFieldDataHead::Read(r);
  fd.data = r.Bytes(fd.head.dataLength);
  return fd;
}
uint32_t HostBlockReader::TableCount(HostTableList list) const {
  return static_cast<uint32_t>(m_tables[static_cast<size_t>(list)].size());
}
size_t HostBlockReader::TableOffset(HostTableList list, size_t t) const {
  const auto& v = m_tables[static_cast<size_t>(list)];
  if (t >= v.size()) ThrowError(m_overrunCode);
  return v[t];
}
HostTableHead HostBlockReader::Table(HostTableList list, size_t t) const {
  ByteReader r = At(TableOffset(list, t));
  return HostTableHead::Read(r);
}
// The cells follow the head without gaps, so cell 3 lies three cell sizes after it. The index is
// checked against this table's own head, because a larger one could land in the bytes of the next
// table.
HostTableCell HostBlockReader::TableCell(HostTableList list, size_t t, size_t cell) const {
  HostTableHead head = Table(list, t);
  if (cell >= head.CellCount()) ThrowError(m_overrunCode);
  ByteReader r = At(TableOffset(list, t) + recsize::kTableHead + cell * recsize::kTableCell);
  return HostTableCell::Read(r);
}
std::span<const uint8_t> HostBlockReader::PositionedObject(size_t i) const {
  if (i >= m_positioned.size()) ThrowError(m_overrunCode);
  size_t at = m_positioned[i];
  return m_buffer.subspan(at, ObjectRecordLength(m_buffer.subspan(0, m_end), at, recsize::kPositionedHead));
}
uint32_t HostBlockReader::SectionRangeCount() const {
  if (m_ownRanges) return static_cast<uint32_t>(m_ownRanges->size());
  return PartCount(HostBlockPart::kSectionRanges);
}
// Once the ranges are detached the block's own records are no longer looked at, so callers see the
// edited ranges. Both ways raise the overrun code for a bad index.
HostSectionRange HostBlockReader::SectionRange(size_t i) const {
  if (m_ownRanges) {
    if (i >= m_ownRanges->size()) ThrowError(m_overrunCode);
    return (*m_ownRanges)[i];
  }
  return RecordAt<HostSectionRange>(HostBlockPart::kSectionRanges, i);
}
// Number 0 stands for no name. The result is also empty when the block was mapped without
// kCollectNames.
std::u16string HostBlockReader::NameAt(uint32_t n) const {
  if (n == 0 || n > m_names.size()) return {};
  return m_names[n - 1];
}
HostBookmark HostBlockReader::Bookmark(size_t i) const {
  return RecordAt<HostBookmark>(HostBlockPart::kBookmarks, i);
}
HostPermissionRange HostBlockReader::Permission(size_t i) const {
  return RecordAt<HostPermissionRange>(HostBlockPart::kEditableRanges, i);
}
HostRevisionMark HostBlockReader::Revision(size_t i) const {
  return RecordAt<HostRevisionMark>(HostBlockPart::kTrackedChanges, i);
}
HostCellExtra HostBlockReader::CellExtra(size_t i) const {
  return RecordAt<HostCellExtra>(HostBlockPart::kCellExtras, i);
}
HostMark HostBlockReader::Mark(size_t i) const {
  return RecordAt<HostMark>(HostBlockPart::kMarks, i);
}
// Hands over both tables whole, and the record loader picks entry i in each. The extension span
// stays empty without its part, which the loader takes as having no extension.
HostFontSpec HostBlockReader::LoadFont(size_t i) const {
  if (i >= Count(HostCount::kFonts)) ThrowError(m_overrunCode);
  auto t2 = m_buffer.subspan(PartEntries(HostBlockPart::kFonts), PartBytes(HostBlockPart::kFonts));
  std::span<const uint8_t> ext;
  if (HasPart(HostBlockPart::kFontExtensions))
    ext = m_buffer.subspan(PartEntries(HostBlockPart::kFontExtensions), PartBytes(HostBlockPart::kFontExtensions));
  return LoadFontRecord(t2, ext, i);
}

// The copy is built in locals and put in place at the end, because SectionRange reads from the
// block only while m_ownRanges is unset. A block without ranges gets an empty copy, which still
// counts as detached.
void HostBlockReader::DetachSectionRanges() {
  if (m_ownRanges) return;
  std::vector<HostSectionRange> ranges;
  std::vector<uint32_t> numbers;
  for (size_t i = 0; i < PartCount(HostBlockPart::kSectionRanges); ++i) {
    ranges.push_back(SectionRange(i));
    numbers.push_back(static_cast<uint32_t>(i + 1));
  }
  m_ownRanges = std::move(ranges);
  m_ownRangeNumbers = std::move(numbers);
}

// Works on the reader's copy; the block's bytes do not change. With ranges 1-10, 11-20, 21-30 and
// 31-40, setting the first to end at 25 drops 11-20, turns 21-30 into 26-30 and leaves 31-40
// alone; both reported numbers are 2. Setting it to 5 instead only moves the second range to 6-20.
void HostBlockReader::SetSectionRangeEnd(size_t index, uint16_t newLast, uint32_t& firstDropped,
                                         uint32_t& lastDropped) {
  firstDropped = lastDropped = 0;
  // A bad index or an unchanged end returns with both numbers 0 and makes no copy.
  if (index >= SectionRangeCount() || SectionRange(index).last == newLast) return;
  DetachSectionRanges();
  auto& ranges = *m_ownRanges;
  auto& numbers = m_ownRangeNumbers;
  ranges[index].last = newLast;
  // The ranges after it move to start right after the one before them; those that nothing
  // is left of are dropped, the list compacted in one pass. They are reported by their
  // numbers in the block as mapped, which earlier drops do not change.
  size_t out = index + 1;
  size_t i = index + 1;
  // Kept in 32 bits so that an end of 65535 gives a next start of 65536, past any u16 position,
  // instead of wrapping to 0.
  uint32_t prevEnd = newLast;
  for (; i < ranges.size(); ++i) {
    // From the first range that already follows on directly, the rest of the list needs no change.
    if (ranges[i].first == prevEnd + 1) break;
    const uint32_t newFirst = prevEnd + 1;
    // A dropped range leaves prevEnd as it is, so the next one is measured against the last range
    // kept.
    if (newFirst > ranges[i].last) {
      if (!firstDropped) firstDropped = numbers[i];
      lastDropped = numbers[i];
      continue;
    }
    ranges[i].first = static_cast<uint16_t>(newFirst);
    prevEnd = ranges[i].last;
    ranges[out] = ranges[i];
    numbers[out] = numbers[i];
    ++out;
  }
  // The two indexes differ only when something was dropped. The slots between them hold dropped or
  // already moved ranges; the untouched tail from i on closes up behind them.
  if (out != i) {
    ranges.erase(ranges.begin() + static_cast<std::ptrdiff_t>(out), ranges.begin() + static_cast<std::ptrdiff_t>(i));
    numbers.erase(numbers.begin() + static_cast<std::ptrdiff_t>(out), numbers.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void ReadHostBlock(HostBlockReader& reader, std::optional<size_t> offset, uint32_t options) {
  reader.Read(offset, options);
}

// Maps the whole block to find its end, so an inconsistent block raises an error here too. The
// result counts from the start of the buffer, not from `offset`.
size_t GetBlockEnd(std::span<const uint8_t> buffer, size_t offset) {
  HostBlockReader r;
  r.SetBuffer(buffer);
  r.Read(offset, 0);
  return r.End();
}

// The block must start at the beginning of the span. The previous contents of `names` are
// replaced, with an empty list when the block has no names.
size_t ReadBlockNames(std::span<const uint8_t> block, std::vector<std::u16string>& names) {
  HostBlockReader r;
  r.SetBuffer(block);
  r.Read(0, HostBlockReader::kCollectNames);
  names = r.Names();
  return names.size();
}

// Positions are 1-based, so position 3 is tested as text[2]. The search includes the final
// character, and a start past the end of the text gives 0.
uint32_t FindAnchorCharacter(std::span<const uint8_t> block, uint32_t start) {
  HostBlockReader r;
  r.SetBuffer(block);
  r.Read(0, 0);
  auto text = r.Text();
  for (size_t pos = start ? start : 1; pos <= text.size(); ++pos)
    if (IsAnchorChar(text[pos - 1])) return static_cast<uint32_t>(pos);
  return 0;
}

// The wide face name of the extension is used when it has at least one character; otherwise the
// one-byte name is converted in the system's page. The attributes are taken from the extension in
// either case.
HostFontSpec LoadFontRecord(std::span<const uint8_t> table2, std::span<const uint8_t> extensions, size_t n) {
  HostFontSpec spec;
  ByteReader main(table2);
  main.Seek(n * recsize::kFont);
  spec.font = HostFontEntry::Read(main);
  // The ANSI face up to its first zero; what follows it is not copied.
  auto zero = std::find(spec.font.faceName.begin(), spec.font.faceName.end(), uint8_t{0});
  std::fill(zero, spec.font.faceName.end(), uint8_t{0});
  std::string ansi = spec.font.FaceName();
  spec.ext = {};
  bool wideName = false;
  if (!extensions.empty()) {
    ByteReader ext(extensions);
    ext.Seek(n * recsize::kFontExt);
    HostFontExt x = HostFontExt::Read(ext);
    spec.ext.attributes = x.attributes;
    // Only the characters before the first zero are copied; the rest of the target is already zero
    // from the reset above.
    auto z = std::find(x.faceName.begin(), x.faceName.end(), char16_t{0});
    std::copy(x.faceName.begin(), z, spec.ext.faceName.begin());
    wideName = z != x.faceName.begin();
  }
  if (!wideName && !ansi.empty()) {
    std::vector<uint8_t> bytes(ansi.begin(), ansi.end());
    std::u16string face = CodePageToUtf16(SystemAnsiCodePage(), bytes);
    // A converted name longer than the field is cut to its size, and one that fills it has no zero
    // after it.
    std::copy_n(face.begin(), std::min(face.size(), spec.ext.faceName.size()), spec.ext.faceName.begin());
  }
  return spec;
}

}  // namespace kw
