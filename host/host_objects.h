// Host object records: where each field of the three record heads and of the inline
// object entry lies (one table that the import's writers and the export's readers share),
// the picture record and the markup body, recognition of the host's own OLE item and the
// drawing description made from an object record's head.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace kw {

// ---- Head fields ------------------------------------------------------------------------
// The three heads of a host object record, by the form number the record writers take:
// 0 the 20-byte head of record table 5 (objects at a character), 1 the 60-byte head of the
// positioned objects (flag 0x0040), 2 the 36-byte head of the object lists of sections and
// the leading records. The 42-byte entry of an inline object (flag 0x0200) has fields of
// its own and is addressed like a fourth form.
enum class HeadForm : uint8_t { kInline = 0, kPositioned = 1, kList = 2, kInlineEntry = 3 };
inline constexpr size_t kHeadFormCount = 4;
inline constexpr std::array<size_t, kHeadFormCount> kHeadFormSize = {20, 60, 36, 42};

// The fields the record writers fill, in the order the object output hands them over,
// then the natural size of the inline forms, the extension size of the 36-byte head and
// the flag word of an inline text frame's entry.
enum class HeadField : uint8_t {
  kWrapCode,        // 1 in front of or behind the text, 2 top and bottom, 3 around (square)
  kType,            // HostObjectType
  kAnchorPosition,  // character position of the anchor in the block
  kX,
  kY,
  kWidth,
  kHeight,
  kScaleX,          // percent
  kScaleY,
  kFlags,           // 2 left, 4 right, 8 centred; 0x100 no move, 0x200 no resize; 0x1000 absolute
  kDistanceLeft,
  kDistanceTop,
  kDistanceRight,
  kDistanceBottom,
  kNameId,          // 1-based in the block's names
  kRelativeHeight,  // z-order rank
  kTransparency,    // 0 opaque .. 255
  kLength,          // bytes of the body after the head
  kNaturalWidth,    // twips
  kNaturalHeight,
  kExtensionSize,   // 36-byte head: bytes of the extension at the end of the body
  kFrameFlags,      // entry: bit 0, a text frame that stands in the line like a character
  kCount
};
inline constexpr size_t kHeadFieldCount = static_cast<size_t>(HeadField::kCount);

// Where a field lies in one form: its offset, its size in bytes (0: the form has no such
// field), whether it is read as a signed number, and the largest value it takes when
// that is below its range (sizes of the host's 16-bit fields stop at 32767).
struct HeadFieldPlace {
  uint8_t offset = 0;
  uint8_t size = 0;
  bool isSigned = false;
  uint16_t limit = 0;
  constexpr bool Present() const noexcept { return size != 0; }
};
inline constexpr uint16_t kHostSizeLimit = 32767;

struct HeadFieldRow {
  HeadField field;
  std::array<HeadFieldPlace, kHeadFormCount> places;  // by HeadForm
};

// The place of every field in every form. The host format fixes the 20-byte head and the
// entry, the type at 4, the scales at 26 and 28, the flags at 30 and the length at 56 of
// the 60-byte head, and the extent at 0, the type at 4, x at 8, y at 10, the clamped size
// at 14 and 16, the flags at 20 and the length at 22 of the 36-byte head; the other
// fields are placed around them (the host reads them back from the same places).
inline constexpr HeadFieldRow kHeadFieldTable[] = {
    //                                20-byte        60-byte        36-byte        entry
    {HeadField::kWrapCode,       {{{}, {0, 2}, {6, 2}, {}}}},
    {HeadField::kType,           {{{0, 4}, {4, 2}, {4, 2}, {}}}},
    {HeadField::kAnchorPosition, {{{}, {6, 4}, {}, {0, 4}}}},
    {HeadField::kX,              {{{}, {10, 4, true}, {8, 2, true}, {}}}},
    {HeadField::kY,              {{{}, {14, 4, true}, {10, 4, true}, {}}}},
    {HeadField::kWidth,          {{{}, {18, 4, true}, {14, 2, false, kHostSizeLimit}, {}}}},
    {HeadField::kHeight,         {{{}, {22, 4, true}, {16, 2, false, kHostSizeLimit}, {}}}},
    {HeadField::kScaleX,         {{{6, 2}, {26, 2}, {18, 2}, {}}}},
    {HeadField::kScaleY,         {{{8, 2}, {28, 2}, {26, 2}, {}}}},
    {HeadField::kFlags,          {{{4, 2}, {30, 2}, {20, 2}, {}}}},
    {HeadField::kDistanceLeft,   {{{}, {32, 2}, {28, 2}, {}}}},
    {HeadField::kDistanceTop,    {{{}, {34, 2}, {30, 2}, {}}}},
    {HeadField::kDistanceRight,  {{{}, {36, 2}, {32, 2}, {}}}},
    {HeadField::kDistanceBottom, {{{}, {38, 2}, {34, 2}, {}}}},
    {HeadField::kNameId,         {{{}, {40, 2}, {}, {8, 2}}}},
    {HeadField::kRelativeHeight, {{{}, {42, 4, true}, {}, {}}}},
    {HeadField::kTransparency,   {{{}, {46, 1}, {}, {10, 2}}}},
    {HeadField::kLength,         {{{16, 4}, {56, 4}, {22, 4}, {}}}},
    {HeadField::kNaturalWidth,   {{{10, 2, false, kHostSizeLimit}, {}, {}, {12, 4}}}},
    {HeadField::kNaturalHeight,  {{{12, 2, false, kHostSizeLimit}, {}, {}, {16, 4}}}},
    {HeadField::kExtensionSize,  {{{}, {}, {0, 4}, {}}}},
    {HeadField::kFrameFlags,     {{{}, {}, {}, {4, 2}}}},
};

constexpr bool HeadFieldTableIsComplete() {
  if (std::size(kHeadFieldTable) != kHeadFieldCount) return false;
  for (size_t i = 0; i < kHeadFieldCount; ++i) {
    if (static_cast<size_t>(kHeadFieldTable[i].field) != i) return false;
    for (size_t f = 0; f < kHeadFormCount; ++f) {
      const HeadFieldPlace p = kHeadFieldTable[i].places[f];
      if (p.Present() && (p.size == 3 || p.size > 4 || p.offset + p.size > kHeadFormSize[f])) return false;
    }
  }
  return true;
}
static_assert(HeadFieldTableIsComplete(), "one row per field in field order, each place inside its head");

constexpr HeadFieldPlace PlaceOf(HeadForm form, HeadField field) noexcept {
  return kHeadFieldTable[static_cast<size_t>(field)].places[static_cast<size_t>(form)];
}

// Writes `value` into the field of the head that starts `record`, clamped into the
// field's range and limit (a 16-bit width never wraps); a field the form does not have is left
// alone. A head that does not fit in `record` is code 9.
void SetHeadField(std::span<uint8_t> record, HeadForm form, HeadField field, int64_t value);
// ORs bits into an unsigned field.
void OrHeadField(std::span<uint8_t> record, HeadForm form, HeadField field, uint32_t bits);
// The field's value; none when the form does not have the field. A head that does not
// fit in `record` is code 2.
std::optional<int64_t> GetHeadField(std::span<const uint8_t> record, HeadForm form, HeadField field);

// ---- Picture record and markup body ------------------------------------------------------
// The picture record: a 24-byte head, then the linked name (n > 0) or the picture bytes.
namespace picrec {
inline constexpr size_t kHeadSize = 24;
inline constexpr size_t kTag = 2;           // u16 220
inline constexpr uint16_t kTagValue = 220;
inline constexpr size_t kLength = 4;        // u32 L, the whole record
inline constexpr size_t kScaleX = 8;        // u16 percent
inline constexpr size_t kScaleY = 10;
inline constexpr size_t kNameLength = 16;   // u16 n, read back signed; 0 = embedded
inline constexpr size_t kSkip = 18;         // u16 further bytes before the picture bytes
inline constexpr size_t kExtension = 20;    // three letters and a 0 byte
inline constexpr size_t kEmbeddedData = 26; // picture bytes of an embedded picture
inline constexpr size_t kPlaceableSize = 22;
inline constexpr int32_t kMaxLinkedNameBytes = 32767;
// A linked picture: n + 2w + 52 bytes for a name of n bytes and w UTF-16 units.
inline constexpr size_t kLinkedOverhead = 52;
}  // namespace picrec

// The body of a chart, barcode or drawing: a 16-byte head {version, offset of the XML,
// its length, 0}, the XML, then the substitute picture's record.
namespace markupbody {
inline constexpr size_t kHeadSize = 16;
inline constexpr size_t kVersion = 0;
inline constexpr uint32_t kVersionValue = 100;
inline constexpr size_t kXmlOffset = 4;
inline constexpr size_t kXmlLength = 8;
}  // namespace markupbody

// Offset of the storage in a host OLE item body: u32 N + 54 at 0, class record
// {0xFFFF, 0, 10, "CQxobjItem"} at 4, u32 N at 38, N storage bytes at 42.
inline constexpr size_t kQxobjStorageOffset = 42;

// The storage length N of a host OLE item, 0 when the body is not one. The class record
// is checked for every item.
uint32_t FindQxobjItem(std::span<const uint8_t> body);

// The drawing description of one object: the head fields the object export reads, each
// from the place the head-field table gives it in the record's form (a field the form does
// not have stays at its default).
struct HostDrawingDescription {
  uint32_t type = 0;             // HostObjectType; 0x8000 for a type of 0
  uint32_t wrap = 0;             // wrap code: 1 in front of or behind the text, 2 top and bottom, 3 square
  uint32_t anchorPosition = 0;   // block position of the anchor (positioned objects)
  int32_t x = 0;                 // twips
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  uint16_t scaleX = 0;           // percent
  uint16_t scaleY = 0;
  uint16_t flags = 0;            // 0x0E alignment, 0x20 behind text, 0x100 no move, 0x200 no resize, 0x4000 hidden
  std::array<uint16_t, 4> distances{};  // wrap distances left, top, right, bottom (twips)
  uint32_t nameNumber = 0;       // 1-based in the block's names
  int32_t zOrder = 0;            // signed rank; 0 not ordered
  uint8_t transparency = 0;      // 0 opaque .. 255
  uint32_t dataLength = 0;       // body bytes (without a list record's extension)
  bool hasExtension = false;     // 36-byte head: the extension at the body's end
};

// Flag word bits of the description.
namespace drawflag {
inline constexpr uint16_t kAlignMask = 0x000E;
inline constexpr uint16_t kAlignLeft = 0x0002;
inline constexpr uint16_t kAlignRight = 0x0004;
inline constexpr uint16_t kAlignCenter = 0x0008;
inline constexpr uint16_t kBehindText = 0x0020;
inline constexpr uint16_t kNoMove = 0x0100;
inline constexpr uint16_t kNoResize = 0x0200;
inline constexpr uint16_t kHidden = 0x4000;
}  // namespace drawflag

// From a record with a 36-byte head (section object lists, leading records): `verticalOffset`
// is added to y unless the head marks an absolute position; the full size of the extension
// replaces the clamped one, and its ANSI name, when it has one, goes to *name. Code 2 when
// the head or the extension does not lie inside the record.
HostDrawingDescription ToDrawingDescription(std::span<const uint8_t> record, int64_t verticalOffset,
                                            std::string* name = nullptr);
// From a record with a 20-byte head (inline objects): width and height are the natural
// size at 10 and 12; the 42-byte entry gives the name number, the transparency and a
// positive natural size that replaces them.
HostDrawingDescription ObjectToDrawingDescription(std::span<const uint8_t> record,
                                                  std::optional<std::span<const uint8_t>> entry = std::nullopt);
// From a record with a 60-byte head (the positioned objects of a block).
HostDrawingDescription CopyDrawingDescription(std::span<const uint8_t> record);
HostDrawingDescription CopyDrawingDescription(const HostDrawingDescription& d);

}  // namespace kw
