// Document record and section records of a host document.
#include "host/host_document.h"

#include <algorithm>

#include "host/host_block_reader.h"
#include "util/unique_string_table.h"

namespace kw {

namespace {
// Finds and parses the parts of a host document that lie outside its main text blocks, working on
// byte spans and keeping no state between calls. LocateReservedWord gives the spot after which the
// document record follows; GetDocRecordTail walks that record's styles, and LoadNameList starts
// where the walk ends. ValidateDocRecord answers with a bool, whereas the readers throw.
// ReadSectionTable steps from one section record to the next by their stated sizes and stores
// positions relative to the whole document.
constexpr uint32_t kOverrun = err::kInconsistentData;
}  // namespace

size_t LocateReservedWord(std::span<const uint8_t> doc, const HostDocHeader& header) {
  if (header.leadingObjectCount) {
    ByteReader r(doc, kOverrun);
    r.Seek(header.leadingObjectOffset);
    // Object records have no common length, so the end is found by measuring each one in turn from
    // the current position.
    for (size_t i = 0; i < header.leadingObjectCount; ++i)
      r.Skip(ObjectRecordLength(doc, r.Position(), recsize::kListHead));
    return r.Position();
  }
  HostBlockReader walker;
  walker.SetBuffer(doc);
  return walker.SkipBlocks(header.firstBlockOffset, header.blockCount);
}

bool ValidateDocRecord(std::span<const uint8_t> rec) {
  const size_t D = rec.size();
  if (D < docrec::kHeaderSize) return false;
  ByteReader r(rec);
  HostDocRecordHeader h = HostDocRecordHeader::Read(r);
  if (h.headerSize < docrec::kHeaderSize) return false;
  // Summed in 64 bits, since a large stated list length could wrap a narrower sum and pass the
  // test.
  uint64_t fixed = uint64_t{h.headerSize} + h.titleLength + h.locationLength + h.nameListLength;
  if (fixed > D) return false;
  // The bookmarks after the name list must fit as well; a record that says otherwise
  // would have them read past its end.
  if (fixed + uint64_t{h.bookmarkCount} * recsize::kBookmark > D) return false;
  size_t pos = size_t{h.headerSize} + h.titleLength + h.locationLength;
  // Styles must stop before the names and bookmarks: with D = 400, 40 name bytes and no bookmarks,
  // the walk may reach 360 at most.
  uint64_t limit = D - h.nameListLength - uint64_t{h.bookmarkCount} * recsize::kBookmark;
  for (size_t i = 0; i < h.styleCount; ++i) {
    if (pos + 4 > limit) return false;
    uint32_t size = LoadLE32(rec.data() + pos);
    // A zero size would not move the walk.
    if (size < 4 || size > limit - pos) return false;
    pos += size;
  }
  return true;
}

size_t GetDocRecordTail(std::span<const uint8_t> rec) {
  ByteReader r(rec);
  HostDocRecordHeader h = HostDocRecordHeader::Read(r);
  size_t pos = size_t{h.headerSize} + h.titleLength + h.locationLength;
  for (size_t i = 0; i < h.styleCount; ++i) {
    uint32_t size = r.U32At(pos);
    if (size < 4) ThrowError(kOverrun);
    pos += size;
  }
  // The last size is added without reading through the style, so the end is compared with the
  // record here.
  if (pos > rec.size()) ThrowError(kOverrun);
  return pos;
}

void LoadNameList(std::span<const uint8_t> rec, std::vector<std::u16string>& names) {
  names.clear();
  ByteReader hr(rec);
  HostDocRecordHeader h = HostDocRecordHeader::Read(hr);
  size_t at = GetDocRecordTail(rec);
  if (!InRange(rec.size(), at, h.nameListLength)) ThrowError(err::kInternal);
  // A name running past the list's stated length is code 9.
  ByteReader r(rec.subspan(at, h.nameListLength), err::kInternal);
  // Names are zero-terminated UTF-16 units. An empty name is kept as an entry, so that the names
  // after it hold their places.
  for (size_t i = 0; i < h.nameCount; ++i) {
    std::u16string name;
    for (char16_t c; (c = static_cast<char16_t>(r.U16())) != 0;) name.push_back(c);
    names.push_back(std::move(name));
  }
}

void LoadRecordStrings(std::span<const uint8_t> rec, UniqueStringTable& table) {
  table.Clear();
  std::vector<std::u16string> names;
  LoadNameList(rec, names);
  for (const auto& n : names) table.FindOrAdd(n);
}

size_t ReadSectionTable(std::vector<HostParsedSection>& sections, std::span<const uint8_t> doc, size_t offset,
                        uint16_t count) {
  sections.assign(count, HostParsedSection{});
  size_t at = offset;
  for (size_t i = 0; i < count; ++i) {
    HostParsedSection& sec = sections[i];
    ByteReader outer(doc, kOverrun);
    outer.Seek(at);
    uint32_t total = outer.U32();
    uint32_t headerLength = outer.U32();
    if (!InRange(doc.size(), at, total)) ThrowError(kOverrun);
    // The two sizes themselves lie inside the record.
    if (total < 8) ThrowError(err::kInternal);
    std::span<const uint8_t> rec = doc.subspan(at, total);
    sec.offset = at;
    sec.totalSize = total;
    // A header length of 60 in a 200-byte record parses 50 bytes here, while the reader below
    // still starts at 60.
    sec.header = HostSectionHeader::FromBytes(rec.first(std::min<size_t>({headerLength, secrec::kHeaderSize, total})));
    // The header lists its four links in header/footer order; they are stored by kind. Even-page
    // links come later, from the record itself.
    for (size_t k = 0; k < 4; ++k) sec.links[static_cast<size_t>(kHeaderFooterOrder[k])] = sec.header.links[k];
    // Parts overrunning the record's stated size: code 9.
    ByteReader r(rec, err::kInternal);
    r.Seek(headerLength);
    const uint16_t flags = sec.header.storyFlags;
    // The block is read relative to the record, so `at` is added to get a document offset. The
    // position must be stored before the seek moves past the block.
    auto textBlock = [&](HostStoryKind kind) {
      HostBlockReader block;
      block.SetBuffer(rec);
      block.SetOverrunCode(err::kInternal);
      block.Read(r.Position(), 0);
      sec.storyBlock[static_cast<size_t>(kind)] = at + r.Position();
      r.Seek(block.End());
    };
    auto objectList = [&](HostStoryKind kind) {
      uint16_t n = r.U16();
      sec.objectCount[static_cast<size_t>(kind)] = n;
      sec.objectList[static_cast<size_t>(kind)] = at + r.Position();
      for (size_t j = 0; j < n; ++j) r.Skip(ObjectRecordLength(rec, r.Position(), recsize::kListHead, err::kInternal));
    };
    for (HostStoryKind k : kHeaderFooterOrder)
      if (flags & StoryFlags(k).text) textBlock(k);
    for (HostStoryKind k : kHeaderFooterOrder)
      if (flags & StoryFlags(k).objectList) objectList(k);
    // Too few bytes are left for a column record: default columns, marked equal, stand in, and
    // nothing further of this record is parsed.
    if (r.Remaining() < secrec::kColumnRecordSize) {
      sec.columns = HostColumnRecord{};
      sec.header.sectionFlags |= secrec::kEqualColumns;
      at += total;
      continue;
    }
    sec.columns = HostColumnRecord::Read(r);
    if ((flags & secrec::kColumnWidthsPresent) && sec.columns.count) {
      std::vector<uint32_t> widths;
      for (size_t c = 0; c < sec.columns.count; ++c) widths.push_back(r.U32());
      sec.columnWidths = HostU32List(std::move(widths));
    }
    // Spacings lie between columns: three columns have two, a single column has none.
    if ((flags & secrec::kColumnSpacingsPresent) && sec.columns.count >= 2) {
      std::vector<uint32_t> spacings;
      for (size_t c = 0; c + 1 < sec.columns.count; ++c) spacings.push_back(r.U32());
      sec.columnSpacings = HostU32List(std::move(spacings));
    }
    if (flags & secrec::kPageBorderPresent) {
      uint16_t length = r.Remaining() >= 2 ? r.U16At(r.Position()) : 0;
      if (length < secrec::kPageBorderSize || length > r.Remaining()) {
        // The rest of the record is ignored, even-page stories included.
        sec.header.storyFlags = static_cast<uint16_t>(sec.header.storyFlags & ~secrec::kPageBorderPresent);
        at += total;
        continue;
      }
      // Seeking by the stated length skips the bytes of a longer border record that Read does not
      // take.
      size_t borderAt = r.Position();
      sec.pageBorder = HostPageBorder::Read(r);
      r.Seek(borderAt + length);
    }
    // An even-page story has its link in front; a block follows only when that link is 0.
    for (HostStoryKind k : kEvenOrder) {
      if (!(flags & StoryFlags(k).text)) continue;
      uint16_t link = r.U16();
      sec.links[static_cast<size_t>(k)] = link;
      if (link == 0) textBlock(k);
    }
    for (HostStoryKind k : kEvenOrder)
      if (flags & StoryFlags(k).objectList) objectList(k);
    // Advancing by the stated size passes over trailing bytes left unread.
    at += total;
  }
  return at;
}

}  // namespace kw
