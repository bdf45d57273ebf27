// The records of a host text block and of the document's containers, as plain values
// read from and written to the bounds-checked cursors. Each record round-trips byte for
// byte: bytes the filter does not interpret are kept raw.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "frame/byte_cursor.h"
#include "host/host_format.h"

namespace kw {

// Reads one record of type T at `offset` of `data`; an overrun raises `code`.
template <class T>
T ReadRecordAt(std::span<const uint8_t> data, size_t offset, uint32_t code = err::kInconsistentData) {
  ByteReader r(data, code);
  r.Seek(offset);
  return T::Read(r);
}
// The record's bytes.
template <class T>
std::vector<uint8_t> RecordBytes(const T& rec) {
  std::vector<uint8_t> out;
  ByteSink s(out);
  rec.Write(s);
  return out;
}

struct HostDocHeader {
  static constexpr size_t kSize = hostdoc::kHeaderSize;
  uint16_t version = kHostFormatVersion;
  uint16_t blockCount = 1;
  uint32_t firstBlockOffset = hostdoc::kHeaderSize;
  uint16_t leadingObjectCount = 0;
  uint32_t leadingObjectOffset = 0;
  static HostDocHeader Read(ByteReader& r);
  void Write(ByteSink& s) const;
};

struct HostBlockFormatHeader {
  static constexpr size_t kSize = textblk::kFormatHeaderSize;
  uint32_t size = 0;  // S
  std::array<uint16_t, 8> counts{};
  uint16_t flags = 0;
  uint16_t Count(HostCount c) const { return counts[static_cast<size_t>(c)]; }
  static HostBlockFormatHeader Read(ByteReader& r);
  void Write(ByteSink& s) const;
};

struct HostRun {
  static constexpr size_t kSize = recsize::kRun;
  uint16_t fontIndex = 1;
  uint16_t first = 1;
  uint16_t length = 0;
  int16_t baseline = 0;
  uint32_t colour = kAutoTextColour;
  uint16_t fieldId = 0;
  uint8_t fieldFlags = 0;
  uint8_t fieldKind = 0;
  uint32_t background = kAutoBackground;
  static HostRun Read(ByteReader& r);
  void Write(ByteSink& s) const;
};

struct HostRunExt {
  static constexpr size_t kSize = recsize::kRunExt;
  uint16_t styleIndex = 0;
  uint8_t fieldByte = 0;  // bit 0 also: do not proof
  uint8_t reserved3 = 0;
  uint16_t lcid = 0;
  uint32_t fieldWord = 0;
  uint8_t fieldByte2 = 0;
  uint16_t placeholderWidth = 0;
  std::array<uint8_t, 5> reserved13{};
  static HostRunExt Read(ByteReader& r);
  void Write(ByteSink& s) const;
};

// The 16-bit logical font of table 2.
struct HostFontEntry {
  static constexpr size_t kSize = recsize::kFont;
  int16_t height = 0;  // negative: character height in twips
  int16_t width = 0;
  int16_t escapement = 0;
  int16_t orientation = 0;
  int16_t weight = 400;
  uint8_t italic = 0;
  uint8_t underline = 0;  // 0 none, 1 single, 2 double, 5 words
  uint8_t strike = 0;
  uint8_t charset = 0;
  uint8_t outPrecision = 0;
  uint8_t clipPrecision = 0;
  uint8_t quality = 0;
  uint8_t pitchFamily = 0;
  std::array<uint8_t, 32> faceName{};  // ANSI, zero-padded
  static HostFontEntry Read(ByteReader& r);
  void Write(ByteSink& s) const;
  void SetFaceName(std::string_view ansi);
  std::string FaceName() const;  // up to the first zero
};

struct HostFontExt {
  static constexpr size_t kSize = recsize::kFontExt;
  std::array<uint8_t, 16> attributes{};
  std::array<char16_t, 32> faceName{};  // zero-padded
  static HostFontExt Read(ByteReader& r);
  void Write(ByteSink& s) const;
  void SetFaceName(std::u16string_view name);
  std::u16string FaceName() const;
};

// The joined 130-byte font of both directions.
struct HostFontSpec {
  static constexpr size_t kSize = recsize::kFontSpec;
  HostFontEntry font;
  HostFontExt ext;
  std::array<uint8_t, kSize> Bytes() const;
  bool operator==(const HostFontSpec& o) const { return Bytes() == o.Bytes(); }
};

struct HostParagraph {
  static constexpr size_t kSize = recsize::kParagraph;
  uint16_t formatIndex = 1;
  uint16_t first = 1;
  uint16_t last = 1;
  static HostParagraph Read(ByteReader& r);
  void Write(ByteSink& s) const;
};

struct HostParagraphExt {
  static constexpr size_t kSize = recsize::kParagraphExt;
  uint16_t styleIndex = 0;
  std::array<uint8_t, 16> reserved{};
  static HostParagraphExt Read(ByteReader& r);
  void Write(ByteSink& s) const;
};

struct HostTabStop {
  uint8_t kind = 1;  // 1 left, 2 right, 3 centre, 4 decimal, 5 right edge
  uint16_t position = 32767;
  bool operator==(const HostTabStop&) const = default;
};
inline constexpr HostTabStop kEmptyTabStop{1, 32767};
inline constexpr size_t kHostTabStopCount = 14;

namespace parafmt {
inline constexpr uint16_t kAlignMask = 0xC000;
inline constexpr uint16_t kAlignRight = 0x4000;
inline constexpr uint16_t kAlignCentre = 0x8000;
inline constexpr uint16_t kAlignJustify = 0xC000;
inline constexpr uint16_t kKashida = 0x0200;
inline constexpr uint16_t kRightToLeft = 0x0100;
inline constexpr uint16_t kKeepLines = 0x0001;
inline constexpr uint16_t kLineSpacingExact = 0x0002;
inline constexpr uint16_t kKeepWithNext = 0x0008;
inline constexpr uint16_t kPageBreakBefore = 0x0010;
inline constexpr uint16_t kWidowControl = 0x0020;
inline constexpr uint16_t kDefaultBorderWord = 0x0220;
inline constexpr uint16_t kDefaultBorderWidth = 15;
inline constexpr uint16_t kSingleLineSpacing = 100;
}  // namespace parafmt

// Table 4; default-constructed as the host's default paragraph format: all bytes 0 but
// line spacing 100, border word 0x0220 and border width 15.
struct HostParagraphFormat {
  static constexpr size_t kSize = recsize::kParagraphFormat;
  uint16_t flags = 0;
  int16_t leftIndent = 0;
  int16_t rightIndent = 0;
  int16_t firstLineIndent = 0;
  uint16_t spaceBefore = 0;
  uint16_t spaceAfter = 0;
  uint16_t lineSpacing = parafmt::kSingleLineSpacing;
  uint16_t borderWord = parafmt::kDefaultBorderWord;
  uint16_t borderWidth = parafmt::kDefaultBorderWidth;
  uint16_t borderDistance = 0;
  // All bytes 0 by default, like the rest; a writer fills unused entries with kEmptyTabStop.
  std::array<HostTabStop, kHostTabStopCount> tabs = ZeroTabStops();
  static constexpr std::array<HostTabStop, kHostTabStopCount> ZeroTabStops() {
    std::array<HostTabStop, kHostTabStopCount> t{};
    t.fill(HostTabStop{0, 0});
    return t;
  }
  static HostParagraphFormat Read(ByteReader& r);
  void Write(ByteSink& s) const;
};

// Extension of table 4 (the list-number part), laid out as the paragraph format's own
// description has it; the numbering code reads the values it needs.
struct HostParagraphFormatExt {
  static constexpr size_t kSize = recsize::kParagraphFormatExt;
  uint16_t listKind = 1;  // 1 none, 3 decimal, 4 lower letter, 5 upper letter, 6/7 roman
  uint16_t listLevel = 0;
  uint8_t separator = 0;
  uint16_t value5 = 0;
  uint16_t startValue = 0;
  uint16_t value9 = 0;
  uint16_t value11 = 0;
  uint8_t value13 = 0;
  uint16_t value14 = 0;
  uint16_t nameIndex16 = 0;
  uint16_t nameIndex18 = 0;
  uint16_t value20 = 0;
  uint16_t nameIndex22 = 0;
  uint32_t borderColour = kAutoTextColour;
  uint32_t shadingColour = kAutoBackground;
  static HostParagraphFormatExt Read(ByteReader& r);
  void Write(ByteSink& s) const;
};

struct HostTableHead {
  static constexpr size_t kSize = recsize::kTableHead;
  uint16_t rows = 0;
  uint16_t columns = 0;
  std::array<uint8_t, 8> reserved{};
  size_t CellCount() const { return size_t{rows} * columns; }
  size_t TotalSize() const { return kSize + CellCount() * recsize::kTableCell; }
  static HostTableHead Read(ByteReader& r);
  void Write(ByteSink& s) const;
};

struct HostTableCell {
  static constexpr size_t kSize = recsize::kTableCell;
  uint16_t first = 0;
  uint16_t last = 0;
  uint32_t left = 0;
  uint32_t width = 0;
  uint16_t formatIndex = 0;
  uint16_t mergeFlags = 0;  // 1 continues horizontal, 2 continues vertical, 4 starts horizontal
  uint16_t nameIndex = 0;
  static HostTableCell Read(ByteReader& r);
  void Write(ByteSink& s) const;
};

struct HostCellExtra {
  static constexpr size_t kSize = recsize::kCellExtra;
  uint16_t formulaName = 0;
  uint16_t numberFormatName = 0;
  uint8_t option = 0;
  std::array<uint8_t, 15> reserved{};
  static HostCellExtra Read(ByteReader& r);
  void Write(ByteSink& s) const;
};

// Cell format in its joined 80-byte form: main part (28) in table 7, the rest (52) in
// the flag-0x0400 part.
struct HostCellFormat {
  std::array<uint16_t, 4> borderWidths{};  // left, top, right, bottom
  std::array<uint16_t, 4> distances{};
  uint32_t background = kAutoBackground;
  uint8_t verticalAlign = 0;
  uint8_t rowOptions = 0;
  uint16_t rowHeight = 0;
  std::array<uint8_t, 8> reserved24{};
  std::array<uint32_t, 4> borderColours{kAutoTextColour, kAutoTextColour, kAutoTextColour, kAutoTextColour};
  std::array<uint8_t, 32> reserved48{};
  static HostCellFormat Read(ByteReader& main, ByteReader* ext);  // ext may be null
  void WriteMain(ByteSink& s) const;
  void WriteExt(ByteSink& s) const;
};

struct HostFieldDataHead {
  static constexpr size_t kSize = recsize::kFieldDataHead;
  uint16_t fieldId = 0;
  uint8_t fieldKind = 0;
  std::array<uint8_t, 3> reserved{};
  uint32_t value = 0;  // PAGE: low u16 first page number, high u16 number format
  uint32_t dataLength = 0;
  static HostFieldDataHead Read(ByteReader& r);
  void Write(ByteSink& s) const;
};

struct HostSectionRange {
  static constexpr size_t kSize = recsize::kSectionRange;
  uint16_t section = 1;
  uint16_t first = 1;
  uint16_t last = 1;
  std::array<uint8_t, 16> reserved{};
  static HostSectionRange Read(ByteReader& r);
  void Write(ByteSink& s) const;
};

// Records whose bytes are carried unchanged around a few named fields; `Self` is the
// record built on it, which Read returns.
template <class Self, size_t N>
struct HostRawRecord {
  static constexpr size_t kSize = N;
  std::array<uint8_t, N> raw{};
  uint16_t U16(size_t off) const { return LoadLE16(raw.data() + off); }
  uint32_t U32(size_t off) const { return LoadLE32(raw.data() + off); }
  uint64_t U64(size_t off) const { return LoadLE64(raw.data() + off); }
  void SetU16(size_t off, uint16_t v) { StoreLE16(raw.data() + off, v); }
  void SetU32(size_t off, uint32_t v) { StoreLE32(raw.data() + off, v); }
  void SetU64(size_t off, uint64_t v) { StoreLE64(raw.data() + off, v); }
  void ReadRaw(ByteReader& r) {
    auto b = r.Bytes(N);
    std::copy(b.begin(), b.end(), raw.begin());
  }
  void Write(ByteSink& s) const { s.Bytes(raw); }
  static Self Read(ByteReader& r) {
    Self rec;
    rec.ReadRaw(r);
    return rec;
  }
};

// A named range of text positions: bookmarks and editable ranges share the layout.
template <class Self, size_t N>
struct HostNamedRange : HostRawRecord<Self, N> {
  uint32_t First() const { return this->U32(0); }
  uint32_t Last() const { return this->U32(4); }
  uint16_t NameIndex() const { return this->U16(19); }
  void SetFirst(uint32_t v) { this->SetU32(0, v); }
  void SetLast(uint32_t v) { this->SetU32(4, v); }
  void SetNameIndex(uint16_t v) { this->SetU16(19, v); }
};

struct HostBookmark : HostNamedRange<HostBookmark, recsize::kBookmark> {};

struct HostPermissionRange : HostNamedRange<HostPermissionRange, recsize::kPermission> {
  HostPermissionRange() { SetU16(8, 10); }
};

struct HostRevisionMark : HostRawRecord<HostRevisionMark, recsize::kRevision> {
  HostRevisionMark() { SetU16(10, 10); }
  uint32_t First() const { return U32(0); }
  uint32_t Last() const { return U32(4); }
  uint16_t AuthorIndex() const { return U16(17); }
  uint64_t DateTime() const { return U64(19); }  // FILETIME
  uint16_t Kind() const { return U16(27); }
  void SetFirst(uint32_t v) { SetU32(0, v); }
  void SetLast(uint32_t v) { SetU32(4, v); }
  void SetAuthorIndex(uint16_t v) { SetU16(17, v); }
  void SetDateTime(uint64_t v) { SetU64(19, v); }
  void SetKind(uint16_t v) { SetU16(27, v); }
};

struct HostMark : HostRawRecord<HostMark, recsize::kMark> {
  uint32_t Position() const { return U32(0); }
  uint16_t NameIndex() const { return U16(14); }
  void SetPosition(uint32_t v) { SetU32(0, v); }
  void SetNameIndex(uint16_t v) { SetU16(14, v); }
};

// The 42-byte entry of an inline object (flag 0x0200).
struct HostInlineEntry : HostRawRecord<HostInlineEntry, recsize::kInlineEntry> {
  uint16_t NameIndex() const { return U16(8); }
  uint32_t OriginalWidth() const { return U32(12); }
  uint32_t OriginalHeight() const { return U32(16); }
  void SetNameIndex(uint16_t v) { SetU16(8, v); }
  void SetOriginalWidth(uint32_t v) { SetU32(12, v); }
  void SetOriginalHeight(uint32_t v) { SetU32(16, v); }
};

// ---- Containers -----------------------------------------------------------------------

struct HostDocRecordHeader {
  static constexpr size_t kSize = docrec::kHeaderSize;
  uint16_t headerSize = docrec::kHeaderSize;
  uint16_t reserved2 = 0;
  uint32_t pageWidth = docrec::kDefaultPageWidth;
  uint32_t pageHeight = docrec::kDefaultPageHeight;
  uint16_t marginLeft = docrec::kDefaultMarginLeftRight;
  uint16_t marginTop = docrec::kDefaultMarginTopBottom;
  uint16_t marginRight = docrec::kDefaultMarginLeftRight;
  uint16_t marginBottom = docrec::kDefaultMarginTopBottom;
  uint32_t pageColour = kAutoPageColour;
  uint32_t reserved24 = 0;
  uint16_t titleLength = 0;
  uint16_t locationLength = 0;
  uint16_t styleCount = 0;
  uint16_t reserved34 = 0;
  uint16_t nameCount = 0;
  uint32_t nameListLength = 0;
  uint16_t bookmarkCount = 0;
  uint32_t reserved44 = 0;
  static HostDocRecordHeader Read(ByteReader& r);  // reads the 48 bytes
  void Write(ByteSink& s) const;
};

// One style record of the document record (offsets in docrec::kStyle*): the fields in
// file order, the name after the fixed 274 bytes.
struct HostStyleRecord {
  static constexpr size_t kFixedSize = docrec::kStyleFixedSize;
  uint32_t size = 0;  // kFixedSize + nameLength (computed by Write)
  uint16_t type = 1;  // 1 paragraph, 2 character
  uint16_t builtinIndex = 0;  // built-in index + 1, 0 none
  uint16_t parent = 0;        // 1-based, 0 none
  HostFontEntry font;         // the font request with the face in the import code page
  uint32_t colour = kAutoTextColour;
  uint32_t background = kAutoBackground;
  int16_t baseline = 0;
  uint16_t language = 0;
  uint16_t propertyMask = 0x1FF;
  uint16_t runFlags = 0;
  std::array<uint8_t, 32> reserved76{};
  std::array<uint8_t, 32> reserved108{};
  uint16_t value140 = 0;
  uint32_t numberColour = kAutoTextColour;
  uint32_t numberShading = kAutoBackground;
  HostParagraphFormat paragraph;
  HostParagraphFormatExt list;  // list part; its two colours are the paragraph's border and shading
  uint16_t next = 0;  // 1-based, 0 none
  uint32_t nameLength = 0;  // bytes of the name with its NUL (computed by Write)
  std::array<uint8_t, 24> reserved250{};
  std::u16string name;
  // One record at the cursor: its size must hold the fixed part and the name's length.
  static HostStyleRecord Read(ByteReader& r);
  void Write(ByteSink& s) const;
};

// The first 50 bytes of a section record (a shorter header leaves the rest 0).
struct HostSectionHeader {
  static constexpr size_t kSize = secrec::kHeaderSize;
  uint32_t totalSize = 0;
  uint32_t headerLength = secrec::kHeaderSize;
  uint16_t storyFlags = 0;
  uint32_t reserved10 = 0;
  int16_t headerDistance = -1;
  int16_t firstHeaderDistance = -1;
  int16_t footerDistance = -1;
  int16_t firstFooterDistance = -1;
  uint32_t pageWidth = 0;
  uint32_t pageHeight = 0;
  std::array<int16_t, 4> margins{-1, -1, -1, -1};  // left, top, right, bottom
  uint32_t sectionFlags = 0;
  std::array<uint16_t, 4> links{};  // default header, first header, default footer, first footer
  // Reads min(headerLength, 50) bytes from an array holding the record's first bytes.
  static HostSectionHeader FromBytes(std::span<const uint8_t> first50);
  void Write(ByteSink& s) const;  // the 50 bytes
};

struct HostColumnRecord {
  static constexpr size_t kSize = secrec::kColumnRecordSize;
  uint16_t count = 1;
  uint16_t line = 0;
  std::array<uint8_t, 4> reserved4{};
  uint32_t spacing = 0;
  std::array<uint8_t, 16> reserved12{};
  static HostColumnRecord Read(ByteReader& r);
  void Write(ByteSink& s) const;
};

struct HostPageBorder {
  static constexpr size_t kSize = secrec::kPageBorderSize;
  uint16_t length = secrec::kPageBorderSize;
  std::array<uint16_t, 4> widths{};
  std::array<uint16_t, 4> distances{};
  std::array<uint32_t, 4> colours{kAutoTextColour, kAutoTextColour, kAutoTextColour, kAutoTextColour};
  uint32_t flags = 0;  // 1 from text, 2 surrounds header, 4 surrounds footer, 8 first page, 16 not first
  std::array<uint8_t, 6> reserved38{};
  static HostPageBorder Read(ByteReader& r);  // 44 bytes; the caller checks the length
  void Write(ByteSink& s) const;
};

// ---- Object record heads ------------------------------------------------------------
// Byte length of the object record starting at `offset` with a head of `headSize`
// (20, 36 or 60); raises `code` when the head or the body does not fit in `data`.
size_t ObjectRecordLength(std::span<const uint8_t> data, size_t offset, size_t headSize,
                          uint32_t code = err::kInconsistentData);

// The 246-byte block the import writes for a header or footer story without content;
// built once on first use (safely from any thread) and never changed.
std::span<const uint8_t> EmptyParagraphBlock();
// The paragraph format of the empty paragraph block: default words, 14 left tabs at 1134 x i.
HostParagraphFormat EmptyBlockParagraphFormat();
// Arial, half a point high, quality 2, pitch and family 0x12.
HostFontSpec EmptyBlockFont();

}  // namespace kw
