// Reading and writing of the host format records over the byte cursors.
#include "host/host_records.h"

#include <algorithm>

namespace kw {

namespace {
// Takes exactly N bytes from the cursor, N being deduced from the field, so the count cannot drift
// from the array. FieldReader uses it, and HostCellFormat::Read calls it directly because that
// record has no field list.
template <size_t N>
void ReadArray(ByteReader& r, std::array<uint8_t, N>& a) {
  auto b = r.Bytes(N);
  std::copy(b.begin(), b.end(), a.begin());
}

// A record's layout is one list of its fields in file order, walked by a reader for Read
// and by a writer for Write. The reader binds each field by its exact type, so a list
// naming the wrong width for a field does not compile.
struct FieldReader {
  ByteReader& r;
  void U8(uint8_t& v) { v = r.U8(); }
  void U16(uint16_t& v) { v = r.U16(); }
  // char16_t is a type of its own and a uint16_t reference cannot bind to it; without this
  // overload the face name loop in kFontExtFields would not compile for reading.
  void U16(char16_t& v) { v = static_cast<char16_t>(r.U16()); }
  void I16(int16_t& v) { v = r.I16(); }
  void U32(uint32_t& v) { v = r.U32(); }
  template <size_t N>
  void Bytes(std::array<uint8_t, N>& a) { ReadArray(r, a); }
};
// Scalars come in by value, so a uint16_t passed to U32 would quietly widen to four bytes here.
// The FieldReader pass over the same list is what rejects such a mismatch.
struct FieldWriter {
  ByteSink& s;
  void U8(uint8_t v) { s.U8(v); }
  void U16(uint16_t v) { s.U16(v); }
  void U16(char16_t v) { s.U16(v); }
  void I16(int16_t v) { s.I16(v); }
  void U32(uint32_t v) { s.U32(v); }
  template <size_t N>
  void Bytes(const std::array<uint8_t, N>& a) { s.Bytes(a); }
};

// Starts from a default-constructed T and overwrites each field the list names, moving the
// caller's cursor on by the bytes read. A member the list leaves out, such as
// HostStyleRecord::name, keeps its default. Going field by field also keeps the struct's own
// padding out of the file layout.
template <class T, class Fields>
T ReadFields(ByteReader& r, Fields fields) {
  T x;
  FieldReader io{r};
  fields(x, io);
  return x;
}
// x is const, so the list's auto& parameter deduces a const record: the lambda that fills a record
// in ReadFields can only look at it here.
template <class T, class Fields>
void WriteFields(ByteSink& s, const T& x, Fields fields) {
  FieldWriter io{s};
  fields(x, io);
}

// The order of the calls is the file order: 2 + 2 + 4 + 2 + 4 = 14 bytes. kSize is a separate
// constant, so a field added or widened in a list needs the matching constant changed too.
constexpr auto kDocHeaderFields = [](auto& x, auto& io) {
  io.U16(x.version);
  io.U16(x.blockCount);
  io.U32(x.firstBlockOffset);
  io.U16(x.leadingObjectCount);
  io.U32(x.leadingObjectOffset);
};

constexpr auto kBlockFormatHeaderFields = [](auto& x, auto& io) {
  io.U32(x.size);
  // The array index is the HostCount value that Count() looks up, so that enum's order is also the
  // order in the file.
  for (auto& c : x.counts) io.U16(c);
  io.U16(x.flags);
};

constexpr auto kRunFields = [](auto& x, auto& io) {
  io.U16(x.fontIndex);
  io.U16(x.first);
  io.U16(x.length);
  io.I16(x.baseline);
  io.U32(x.colour);
  io.U16(x.fieldId);
  io.U8(x.fieldFlags);
  io.U8(x.fieldKind);
  io.U32(x.background);
};

// The number in a reserved field's name is its byte offset: 2 + 1 + 1 + 2 + 4 + 1 + 2 = 13 bytes
// precede reserved13, whose 5 bytes complete the 18.
constexpr auto kRunExtFields = [](auto& x, auto& io) {
  io.U16(x.styleIndex);
  io.U8(x.fieldByte);
  io.U8(x.reserved3);
  io.U16(x.lcid);
  io.U32(x.fieldWord);
  io.U8(x.fieldByte2);
  io.U16(x.placeholderWidth);
  io.Bytes(x.reserved13);
};

constexpr auto kFontEntryFields = [](auto& x, auto& io) {
  io.I16(x.height);
  io.I16(x.width);
  io.I16(x.escapement);
  io.I16(x.orientation);
  io.I16(x.weight);
  io.U8(x.italic);
  io.U8(x.underline);
  io.U8(x.strike);
  io.U8(x.charset);
  io.U8(x.outPrecision);
  io.U8(x.clipPrecision);
  io.U8(x.quality);
  io.U8(x.pitchFamily);
  io.Bytes(x.faceName);
};

// 16 + 32 x 2 = 80 bytes, which with the 50 bytes of kFontEntryFields make the 130 of
// HostFontSpec.
constexpr auto kFontExtFields = [](auto& x, auto& io) {
  io.Bytes(x.attributes);
  for (auto& c : x.faceName) io.U16(c);
};

constexpr auto kParagraphFields = [](auto& x, auto& io) {
  io.U16(x.formatIndex);
  io.U16(x.first);
  io.U16(x.last);
};

constexpr auto kParagraphExtFields = [](auto& x, auto& io) {
  io.U16(x.styleIndex);
  io.Bytes(x.reserved);
};

constexpr auto kParagraphFormatFields = [](auto& x, auto& io) {
  io.U16(x.flags);
  io.I16(x.leftIndent);
  io.I16(x.rightIndent);
  io.I16(x.firstLineIndent);
  io.U16(x.spaceBefore);
  io.U16(x.spaceAfter);
  io.U16(x.lineSpacing);
  io.U16(x.borderWord);
  io.U16(x.borderWidth);
  io.U16(x.borderDistance);
  // A tab stop takes three bytes in the file, so the 14 entries add 42 to the 20 bytes of words
  // before them. Copying the structs whole could bring in alignment padding.
  for (auto& t : x.tabs) {
    io.U8(t.kind);
    io.U16(t.position);
  }
};

// The numbers in the value and nameIndex fields are byte offsets and serve as a check on the
// order: separator sits at 4, so value5 follows at 5 and startValue at 7. The total is 32 bytes.
constexpr auto kParagraphFormatExtFields = [](auto& x, auto& io) {
  io.U16(x.listKind);
  io.U16(x.listLevel);
  io.U8(x.separator);
  io.U16(x.value5);
  io.U16(x.startValue);
  io.U16(x.value9);
  io.U16(x.value11);
  io.U8(x.value13);
  io.U16(x.value14);
  io.U16(x.nameIndex16);
  io.U16(x.nameIndex18);
  io.U16(x.value20);
  io.U16(x.nameIndex22);
  io.U32(x.borderColour);
  io.U32(x.shadingColour);
};

// Nests three other lists, so a change to the font or to either paragraph list shifts the style
// record as well. The font starts at byte 10, the paragraph format at 150, the list part at 212
// and nameLength at 246; the list ends at 274. The name is left out because its length varies:
// Read and Write handle it after the fixed part.
constexpr auto kStyleRecordFields = [](auto& x, auto& io) {
  io.U32(x.size);
  io.U16(x.type);
  io.U16(x.builtinIndex);
  io.U16(x.parent);
  kFontEntryFields(x.font, io);
  io.U32(x.colour);
  io.U32(x.background);
  io.I16(x.baseline);
  io.U16(x.language);
  io.U16(x.propertyMask);
  io.U16(x.runFlags);
  io.Bytes(x.reserved76);
  io.Bytes(x.reserved108);
  io.U16(x.value140);
  io.U32(x.numberColour);
  io.U32(x.numberShading);
  kParagraphFormatFields(x.paragraph, io);
  kParagraphFormatExtFields(x.list, io);
  io.U16(x.next);
  io.U32(x.nameLength);
  io.Bytes(x.reserved250);
};

// 12 bytes, with rows x columns cells counted after it by TotalSize. By these lists a 2 x 3 table
// takes 12 + 6 x 18 = 120 bytes.
constexpr auto kTableHeadFields = [](auto& x, auto& io) {
  io.U16(x.rows);
  io.U16(x.columns);
  io.Bytes(x.reserved);
};

constexpr auto kTableCellFields = [](auto& x, auto& io) {
  io.U16(x.first);
  io.U16(x.last);
  io.U32(x.left);
  io.U32(x.width);
  io.U16(x.formatIndex);
  io.U16(x.mergeFlags);
  io.U16(x.nameIndex);
};

constexpr auto kCellExtraFields = [](auto& x, auto& io) {
  io.U16(x.formulaName);
  io.U16(x.numberFormatName);
  io.U8(x.option);
  io.Bytes(x.reserved);
};

constexpr auto kFieldDataHeadFields = [](auto& x, auto& io) {
  io.U16(x.fieldId);
  io.U8(x.fieldKind);
  io.Bytes(x.reserved);
  io.U32(x.value);
  io.U32(x.dataLength);
};

constexpr auto kSectionRangeFields = [](auto& x, auto& io) {
  io.U16(x.section);
  io.U16(x.first);
  io.U16(x.last);
  io.Bytes(x.reserved);
};

constexpr auto kDocRecordHeaderFields = [](auto& x, auto& io) {
  io.U16(x.headerSize);
  io.U16(x.reserved2);
  io.U32(x.pageWidth);
  io.U32(x.pageHeight);
  io.U16(x.marginLeft);
  io.U16(x.marginTop);
  io.U16(x.marginRight);
  io.U16(x.marginBottom);
  io.U32(x.pageColour);
  io.U32(x.reserved24);
  io.U16(x.titleLength);
  io.U16(x.locationLength);
  io.U16(x.styleCount);
  io.U16(x.reserved34);
  io.U16(x.nameCount);
  io.U32(x.nameListLength);
  io.U16(x.bookmarkCount);
  io.U32(x.reserved44);
};

// Must add up to 50 bytes, the size of the buffer FromBytes decodes from; a longer list would run
// past its end.
constexpr auto kSectionHeaderFields = [](auto& x, auto& io) {
  io.U32(x.totalSize);
  io.U32(x.headerLength);
  io.U16(x.storyFlags);
  io.U32(x.reserved10);
  io.I16(x.headerDistance);
  io.I16(x.firstHeaderDistance);
  io.I16(x.footerDistance);
  io.I16(x.firstFooterDistance);
  io.U32(x.pageWidth);
  io.U32(x.pageHeight);
  for (auto& m : x.margins) io.I16(m);
  io.U32(x.sectionFlags);
  for (auto& l : x.links) io.U16(l);
};

constexpr auto kColumnRecordFields = [](auto& x, auto& io) {
  io.U16(x.count);
  io.U16(x.line);
  io.Bytes(x.reserved4);
  io.U32(x.spacing);
  io.Bytes(x.reserved12);
};

// The length is written as the record holds it, not computed as in HostStyleRecord::Write. 2 + 8 +
// 8 + 16 + 4 bytes lead up to reserved38, and its 6 bytes make 44.
constexpr auto kPageBorderFields = [](auto& x, auto& io) {
  io.U16(x.length);
  for (auto& w : x.widths) io.U16(w);
  for (auto& d : x.distances) io.U16(d);
  for (auto& c : x.colours) io.U32(c);
  io.U32(x.flags);
  io.Bytes(x.reserved38);
};

}  // namespace

// Like the other plain Read methods, returns the stored values without judging them; checking
// versions, counts and offsets is left to the caller.
HostDocHeader HostDocHeader::Read(ByteReader& r) { return ReadFields<HostDocHeader>(r, kDocHeaderFields); }
void HostDocHeader::Write(ByteSink& s) const { WriteFields(s, *this, kDocHeaderFields); }

HostBlockFormatHeader HostBlockFormatHeader::Read(ByteReader& r) {
  return ReadFields<HostBlockFormatHeader>(r, kBlockFormatHeaderFields);
}
void HostBlockFormatHeader::Write(ByteSink& s) const { WriteFields(s, *this, kBlockFormatHeaderFields); }

HostRun HostRun::Read(ByteReader& r) { return ReadFields<HostRun>(r, kRunFields); }
void HostRun::Write(ByteSink& s) const { WriteFields(s, *this, kRunFields); }

HostRunExt HostRunExt::Read(ByteReader& r) { return ReadFields<HostRunExt>(r, kRunExtFields); }
void HostRunExt::Write(ByteSink& s) const { WriteFields(s, *this, kRunExtFields); }

HostFontEntry HostFontEntry::Read(ByteReader& r) { return ReadFields<HostFontEntry>(r, kFontEntryFields); }
void HostFontEntry::Write(ByteSink& s) const { WriteFields(s, *this, kFontEntryFields); }
void HostFontEntry::SetFaceName(std::string_view ansi) {
  // Clearing first removes the tail of a longer earlier name and gives the zero padding. It
  // matters for comparison too, since HostFontSpec equality looks at all the bytes.
  faceName.fill(0);
  // Keep a terminating zero inside the 32 bytes.
  size_t n = std::min(ansi.size(), faceName.size() - 1);
  for (size_t i = 0; i < n; ++i) faceName[i] = static_cast<uint8_t>(ansi[i]);
}
// Stops at the first zero, or after all 32 bytes when a record that was read in has none, so it
// does not depend on the terminator SetFaceName leaves.
std::string HostFontEntry::FaceName() const {
  std::string s;
  for (uint8_t b : faceName) {
    if (!b) break;
    s.push_back(static_cast<char>(b));
  }
  return s;
}

HostFontExt HostFontExt::Read(ByteReader& r) { return ReadFields<HostFontExt>(r, kFontExtFields); }
void HostFontExt::Write(ByteSink& s) const { WriteFields(s, *this, kFontExtFields); }
void HostFontExt::SetFaceName(std::u16string_view name) {
  faceName.fill(0);
  // Counts UTF-16 units, not bytes: at most 31 are kept, and the last of the 32 stays zero.
  size_t n = std::min(name.size(), faceName.size() - 1);
  for (size_t i = 0; i < n; ++i) faceName[i] = name[i];
}
std::u16string HostFontExt::FaceName() const {
  std::u16string s;
  for (char16_t c : faceName) {
    if (!c) break;
    s.push_back(c);
  }
  return s;
}

// Serializes the entry and then its extension, 50 + 80 bytes. kSize must be no less than that sum,
// as the copy is not bounded by the array. Equality compares this result, so attributes and bytes
// behind the face name's zero count as differences.
std::array<uint8_t, HostFontSpec::kSize> HostFontSpec::Bytes() const {
  std::vector<uint8_t> v;
  ByteSink s(v);
  font.Write(s);
  ext.Write(s);
  std::array<uint8_t, kSize> a{};
  std::copy(v.begin(), v.end(), a.begin());
  return a;
}

HostParagraph HostParagraph::Read(ByteReader& r) { return ReadFields<HostParagraph>(r, kParagraphFields); }
void HostParagraph::Write(ByteSink& s) const { WriteFields(s, *this, kParagraphFields); }

HostParagraphExt HostParagraphExt::Read(ByteReader& r) {
  return ReadFields<HostParagraphExt>(r, kParagraphExtFields);
}
void HostParagraphExt::Write(ByteSink& s) const { WriteFields(s, *this, kParagraphExtFields); }

HostParagraphFormat HostParagraphFormat::Read(ByteReader& r) {
  return ReadFields<HostParagraphFormat>(r, kParagraphFormatFields);
}
void HostParagraphFormat::Write(ByteSink& s) const { WriteFields(s, *this, kParagraphFormatFields); }

HostStyleRecord HostStyleRecord::Read(ByteReader& r) {
  const size_t start = r.Position();
  HostStyleRecord x = ReadFields<HostStyleRecord>(r, kStyleRecordFields);
  // The sum is taken in 64 bits because nameLength comes from the file: 0xFFFFFFFF + 274 would
  // wrap to 273 in 32 bits and pass. This check also keeps the subtractions below from going under
  // zero.
  if (x.size < kFixedSize || uint64_t{x.size} < uint64_t{kFixedSize} + x.nameLength) ThrowError(err::kInconsistentData);
  // The cursor is now past the fixed part, so this asks whether the rest of the record is really
  // there before the name loop and the Seek rely on it.
  if (x.size - (r.Position() - start) > r.Remaining()) ThrowError(err::kInconsistentData);
  // The name up to its NUL, within the record.
  const size_t units = (x.size - kFixedSize) / 2;
  // The bound is the record's size, not nameLength. With size 286 there is room for (286 - 274) /
  // 2 = 6 units; a name "Body" ends at the fifth, its NUL.
  for (size_t i = 0; i < units; ++i) {
    const char16_t c = static_cast<char16_t>(r.U16());
    if (c == 0) break;
    x.name.push_back(c);
  }
  // Moves to the end the record declares, whatever the name loop left unread, so the next record
  // starts at the right place.
  r.Seek(start + x.size);
  return x;
}

void HostStyleRecord::Write(ByteSink& s) const {
  // Works on a copy so that both lengths can be computed in a const method; the values held in the
  // record are ignored and stay as they were. For "Body" nameLength is (4 + 1) x 2 = 10 and size
  // 274 + 10 = 284.
  HostStyleRecord x = *this;
  x.nameLength = static_cast<uint32_t>((name.size() + 1) * 2);
  x.size = static_cast<uint32_t>(kFixedSize) + x.nameLength;
  WriteFields(s, x, kStyleRecordFields);
  s.U16String(name);
  s.U16(0);
}

HostParagraphFormatExt HostParagraphFormatExt::Read(ByteReader& r) {
  return ReadFields<HostParagraphFormatExt>(r, kParagraphFormatExtFields);
}
void HostParagraphFormatExt::Write(ByteSink& s) const { WriteFields(s, *this, kParagraphFormatExtFields); }

HostTableHead HostTableHead::Read(ByteReader& r) { return ReadFields<HostTableHead>(r, kTableHeadFields); }
void HostTableHead::Write(ByteSink& s) const { WriteFields(s, *this, kTableHeadFields); }

HostTableCell HostTableCell::Read(ByteReader& r) { return ReadFields<HostTableCell>(r, kTableCellFields); }
void HostTableCell::Write(ByteSink& s) const { WriteFields(s, *this, kTableCellFields); }

HostCellExtra HostCellExtra::Read(ByteReader& r) { return ReadFields<HostCellExtra>(r, kCellExtraFields); }
void HostCellExtra::Write(ByteSink& s) const { WriteFields(s, *this, kCellExtraFields); }

// Written out by hand because the record is split over two cursors. The main one supplies 28
// bytes, ending with the first half of reserved24; the extension supplies 52, starting with the
// second half.
HostCellFormat HostCellFormat::Read(ByteReader& main, ByteReader* ext) {
  HostCellFormat f;
  for (auto& w : f.borderWidths) w = main.U16();
  for (auto& d : f.distances) d = main.U16();
  f.background = main.U32();
  f.verticalAlign = main.U8();
  f.rowOptions = main.U8();
  f.rowHeight = main.U16();
  auto a = main.Bytes(4);
  std::copy(a.begin(), a.end(), f.reserved24.begin());
  // Without an extension the second half of reserved24 and reserved48 stay zero and the border
  // colours keep their automatic default.
  if (ext) {
    auto b = ext->Bytes(4);
    std::copy(b.begin(), b.end(), f.reserved24.begin() + 4);
    for (auto& c : f.borderColours) c = ext->U32();
    ReadArray(*ext, f.reserved48);
  }
  return f;
}
void HostCellFormat::WriteMain(ByteSink& s) const {
  for (auto w : borderWidths) s.U16(w);
  for (auto d : distances) s.U16(d);
  s.U32(background);
  s.U8(verticalAlign);
  s.U8(rowOptions);
  s.U16(rowHeight);
  s.Bytes(std::span<const uint8_t>(reserved24.data(), 4));
}
// Mirrors the ext branch of Read: 4 + 16 + 32 = 52 bytes. A change to the order here or in
// WriteMain has to be made in Read as well.
void HostCellFormat::WriteExt(ByteSink& s) const {
  s.Bytes(std::span<const uint8_t>(reserved24.data() + 4, 4));
  for (auto c : borderColours) s.U32(c);
  s.Bytes(reserved48);
}

HostFieldDataHead HostFieldDataHead::Read(ByteReader& r) {
  return ReadFields<HostFieldDataHead>(r, kFieldDataHeadFields);
}
void HostFieldDataHead::Write(ByteSink& s) const { WriteFields(s, *this, kFieldDataHeadFields); }

HostSectionRange HostSectionRange::Read(ByteReader& r) {
  return ReadFields<HostSectionRange>(r, kSectionRangeFields);
}
void HostSectionRange::Write(ByteSink& s) const { WriteFields(s, *this, kSectionRangeFields); }

HostDocRecordHeader HostDocRecordHeader::Read(ByteReader& r) {
  return ReadFields<HostDocRecordHeader>(r, kDocRecordHeaderFields);
}
void HostDocRecordHeader::Write(ByteSink& s) const { WriteFields(s, *this, kDocRecordHeaderFields); }

HostSectionHeader HostSectionHeader::FromBytes(std::span<const uint8_t> first) {
  // Input shorter than 50 bytes is padded with zeros and every field is then decoded, so missing
  // distances and margins come out as 0, not as the struct's default -1. Bytes beyond 50 are
  // ignored. The span's size sets the limit; the decoded headerLength is not consulted.
  std::array<uint8_t, kSize> b{};
  std::copy_n(first.begin(), std::min(first.size(), kSize), b.begin());
  ByteReader r(b);
  return ReadFields<HostSectionHeader>(r, kSectionHeaderFields);
}
void HostSectionHeader::Write(ByteSink& s) const { WriteFields(s, *this, kSectionHeaderFields); }

HostColumnRecord HostColumnRecord::Read(ByteReader& r) {
  return ReadFields<HostColumnRecord>(r, kColumnRecordFields);
}
void HostColumnRecord::Write(ByteSink& s) const { WriteFields(s, *this, kColumnRecordFields); }

HostPageBorder HostPageBorder::Read(ByteReader& r) {
  return ReadFields<HostPageBorder>(r, kPageBorderFields);
}
void HostPageBorder::Write(ByteSink& s) const { WriteFields(s, *this, kPageBorderFields); }

// The head size identifies the kind of object, and with it where in the head the body length is
// stored. The result is head plus body: a 36-byte head with a body length of 100 gives 136.
size_t ObjectRecordLength(std::span<const uint8_t> data, size_t offset, size_t headSize, uint32_t code) {
  size_t lengthField = headSize == recsize::kInlineHead     ? kInlineHeadBodyLength
                       : headSize == recsize::kListHead     ? kListHeadBodyLength
                       : headSize == recsize::kPositionedHead ? kPositionedHeadBodyLength
                                                             : 0;
  // An offset of 0 stands for an unknown head size. The head has to be checked before the next
  // line, which loads the length through a bare pointer.
  if (!lengthField || !InRange(data.size(), offset, headSize)) ThrowError(code);
  // Added in 64 bits so that a huge body length cannot wrap to a small total and slip through the
  // second range check.
  uint64_t total = uint64_t{headSize} + LoadLE32(data.data() + offset + lengthField);
  if (!InRange(data.size(), offset, total)) ThrowError(code);
  return static_cast<size_t>(total);
}

// Differs from the default paragraph format in having no border word or width and in its tabs,
// which run from 1134 to 14 x 1134 = 15876, still within 16 bits.
HostParagraphFormat EmptyBlockParagraphFormat() {
  HostParagraphFormat f;
  f.borderWord = 0;
  f.borderWidth = 0;
  for (size_t i = 0; i < kHostTabStopCount; ++i) f.tabs[i] = {1, static_cast<uint16_t>(1134 * (i + 1))};
  return f;
}

HostFontSpec EmptyBlockFont() {
  HostFontSpec f;
  f.font.height = -10;
  f.font.weight = 400;
  f.font.quality = 2;
  f.font.pitchFamily = 0x12;
  // The face goes into both halves, ANSI in the entry and UTF-16 in the extension, so that they
  // name the same font.
  f.font.SetFaceName("Arial");
  f.ext.SetFaceName(u"Arial");
  return f;
}

namespace {
// Lays the block out in order: marker, story end, format header, run, font, paragraph, paragraph
// format, font extension. That is 4 + 2 + 22 + 20 + 50 + 6 + 62 + 80 = 246 bytes, and
// kEmptyParagraphBlockSize has to match.
std::vector<uint8_t> MakeEmptyParagraphBlock() {
  std::vector<uint8_t> out;
  ByteSink s(out);
  s.U32(textblk::kUtf16Marker << 16);
  s.U16(kStoryEnd);
  HostBlockFormatHeader h;
  // The size counts what follows the size field itself. The 10 bytes left out are the marker (4),
  // the story end (2) and this field (4), giving 246 - 10 = 236.
  h.size = textblk::kEmptyParagraphBlockSize - 10;
  h.counts = {1, 1, 1, 1, 0, 0, 0, 0};
  h.flags = blkflag::kFontExtensions;
  h.Write(s);
  HostRun run;
  run.length = 0;
  run.Write(s);
  HostFontSpec font = EmptyBlockFont();
  font.font.Write(s);
  HostParagraph{1, 1, 1}.Write(s);
  EmptyBlockParagraphFormat().Write(s);
  // The extension goes last, behind the paragraph format and not next to its font entry; the
  // kFontExtensions flag set above goes with it.
  font.ext.Write(s);
  return out;
}
}  // namespace

std::span<const uint8_t> EmptyParagraphBlock() {
  // Static storage keeps the bytes alive behind the returned span; a plain local vector would
  // leave callers with a dangling view.
  static const std::vector<uint8_t> block = MakeEmptyParagraphBlock();
  return block;
}

}  // namespace kw
