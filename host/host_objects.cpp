// Host object records: the host OLE item and drawing descriptions.
#include "host/host_objects.h"

#include <algorithm>
#include <cstring>

#include "frame/byte_cursor.h"
#include "frame/error.h"
#include "host/host_format.h"

namespace kw {

namespace {

// The range a field of `size` bytes holds.
void FieldRange(HeadFieldPlace p, int64_t& lo, int64_t& hi) {
  const unsigned bits = 8u * p.size;
  if (p.isSigned) {
    // The 64-bit arithmetic holds the full range of a 4-byte unsigned field. Two signed bytes give
    // -32768 to 32767, two unsigned bytes 0 to 65535.
    hi = (int64_t{1} << (bits - 1)) - 1;
    lo = -hi - 1;
  } else {
    lo = 0;
    hi = (int64_t{1} << bits) - 1;
  }
  // A limit of 0 means none; otherwise it only lowers the top, as for the 16-bit sizes that stop
  // at 32767.
  if (p.limit != 0) hi = std::min<int64_t>(hi, p.limit);
}

void Store(std::span<uint8_t> record, HeadForm form, HeadFieldPlace p, uint64_t raw) {
  // The writer sees no more than the head, so a field cannot spill into the body. The min keeps
  // first() within a record shorter than its head.
  ByteWriter w(record.first(std::min(record.size(), kHeadFormSize[static_cast<size_t>(form)])));
  w.Seek(p.offset);
  switch (p.size) {
    case 1: w.U8(static_cast<uint8_t>(raw)); break;
    case 2: w.U16(static_cast<uint16_t>(raw)); break;
    // Four bytes: HeadFieldTableIsComplete rejects a size of 3 or above 4 at compile time.
    default: w.U32(static_cast<uint32_t>(raw)); break;
  }
}

}  // namespace

void SetHeadField(std::span<uint8_t> record, HeadForm form, HeadField field, int64_t value) {
  const HeadFieldPlace p = PlaceOf(form, field);
  if (!p.Present()) return;
  int64_t lo = 0, hi = 0;
  FieldRange(p, lo, hi);
  // Saturates instead of wrapping: a width of 40000 goes into the 36-byte head as 32767, and -5 as
  // 0. A negative value for a signed field keeps its two's complement bytes through the cast.
  Store(record, form, p, static_cast<uint64_t>(std::clamp(value, lo, hi)));
}

void OrHeadField(std::span<uint8_t> record, HeadForm form, HeadField field, uint32_t bits) {
  const HeadFieldPlace p = PlaceOf(form, field);
  if (!p.Present()) return;
  const uint64_t old = static_cast<uint64_t>(GetHeadField(record, form, field).value_or(0));
  // Bits already set in the field survive. Nothing is clamped here: Store keeps the low bytes, so
  // bits above the field's width are dropped.
  Store(record, form, p, old | bits);
}

std::optional<int64_t> GetHeadField(std::span<const uint8_t> record, HeadForm form, HeadField field) {
  const HeadFieldPlace p = PlaceOf(form, field);
  if (!p.Present()) return std::nullopt;
  ByteReader r(record.first(std::min(record.size(), kHeadFormSize[static_cast<size_t>(form)])));
  r.Seek(p.offset);
  switch (p.size) {
    // The table's sign flag decides how the bytes widen: FF FF reads as -1 for x in the 36-byte
    // head but as 65535 for a scale.
    case 1: return p.isSigned ? int64_t{r.I8()} : int64_t{r.U8()};
    case 2: return p.isSigned ? int64_t{r.I16()} : int64_t{r.U16()};
    default: return p.isSigned ? int64_t{r.I32()} : int64_t{r.U32()};
  }
}

uint32_t FindQxobjItem(std::span<const uint8_t> body) {
  // Past this test the fixed reads below, up to offset 41, lie inside the body. At least one
  // storage byte must follow the 42.
  if (body.size() <= kQxobjStorageOffset) return 0;
  uint32_t total = LoadLE32(body.data());
  // Added in 64 bits, as a total near the 32-bit maximum would wrap to a small number. For N = 100
  // the total is 154 and the body 158 bytes.
  if (uint64_t{total} + 4 != body.size()) return 0;
  uint32_t storage = LoadLE32(body.data() + 38);
  if (storage >= total) return 0;
  if (uint64_t{kQxobjStorageOffset} + storage > body.size()) return 0;
  // The class record is checked for this item itself.
  if (LoadLE16(body.data() + 8) != 10 || std::memcmp(body.data() + 10, "CQxobjItem", 10) != 0) return 0;
  // A stored length of 0 returns the same 0 as a body that was not recognised.
  return storage;
}

namespace {

// Every field the form has, through the head-field table.
HostDrawingDescription ReadHeadFields(std::span<const uint8_t> record, HeadForm form) {
  // The head must lie inside the record (a shorter head is inconsistent data).
  if (record.size() < kHeadFormSize[static_cast<size_t>(form)]) ThrowError(err::kInconsistentData);
  // A field missing from the form reads as 0. A 36-byte head therefore leaves the name number,
  // z-order, transparency and anchor position at 0.
  auto get = [&](HeadField f, int64_t fallback = 0) { return GetHeadField(record, form, f).value_or(fallback); };
  auto i32 = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  HostDrawingDescription d;
  d.type = static_cast<uint32_t>(get(HeadField::kType));
  if (d.type == 0) d.type = hostobj::kPicture;
  d.wrap = static_cast<uint32_t>(get(HeadField::kWrapCode));
  d.anchorPosition = static_cast<uint32_t>(get(HeadField::kAnchorPosition));
  d.x = i32(get(HeadField::kX));
  d.y = i32(get(HeadField::kY));
  d.width = i32(get(HeadField::kWidth));
  d.height = i32(get(HeadField::kHeight));
  d.scaleX = static_cast<uint16_t>(get(HeadField::kScaleX));
  d.scaleY = static_cast<uint16_t>(get(HeadField::kScaleY));
  d.flags = static_cast<uint16_t>(get(HeadField::kFlags));
  d.distances = {static_cast<uint16_t>(get(HeadField::kDistanceLeft)),
                 static_cast<uint16_t>(get(HeadField::kDistanceTop)),
                 static_cast<uint16_t>(get(HeadField::kDistanceRight)),
                 static_cast<uint16_t>(get(HeadField::kDistanceBottom))};
  d.nameNumber = static_cast<uint32_t>(get(HeadField::kNameId));
  d.zOrder = i32(get(HeadField::kRelativeHeight));
  d.transparency = static_cast<uint8_t>(std::min<int64_t>(get(HeadField::kTransparency), 255));
  d.dataLength = static_cast<uint32_t>(get(HeadField::kLength));
  return d;
}

}  // namespace

HostDrawingDescription ToDrawingDescription(std::span<const uint8_t> record, int64_t verticalOffset,
                                            std::string* name) {
  HostDrawingDescription d = ReadHeadFields(record, HeadForm::kList);
  if (!(d.flags & hostobj::kAbsolutePosition)) {
    // The sum is formed in 64 bits and then clamped, so a y near the 32-bit limit stays there
    // instead of changing sign.
    d.y = static_cast<int32_t>(std::clamp<int64_t>(int64_t{d.y} + verticalOffset, INT32_MIN, INT32_MAX));
  }
  // The body length counts the extension at the body's end (at least 44 bytes).
  const uint32_t extent = static_cast<uint32_t>(GetHeadField(record, HeadForm::kList, HeadField::kExtensionSize).value_or(0));
  const uint32_t length = d.dataLength;
  // The min keeps the unsigned subtraction from wrapping when the extension claims more than the
  // body: 149 - 49 leaves 100, while 20 - 49 leaves 0.
  d.dataLength = length - std::min(length, extent);
  // An extension shorter than its 44 fixed bytes is not read, and hasExtension stays false,
  // although its size has already been taken off dataLength.
  if (length >= extent && extent >= 44) {
    ByteReader r(record);
    // Counted from the start of the record: a 36-byte head and 100 body bytes put the extension at
    // 136.
    const size_t ext = recsize::kListHead + (length - extent);
    d.hasExtension = true;
    const int32_t fullW = r.I32At(ext + 18), fullH = r.I32At(ext + 22);
    // The head's 16-bit size stops at 32767, so a width of 50000 survives only here. Zero or a
    // negative number keeps the head's value.
    if (fullW > 0) d.width = fullW;
    if (fullH > 0) d.height = fullH;
    if (name) {
      const uint32_t n = r.U32At(ext + 8);
      auto bytes = r.BytesAt(ext + 44, n);
      name->assign(bytes.begin(), bytes.end());
      // The stored length counts the terminator, so the name is cut at its first 0 byte: the five
      // bytes of "Logo" become four characters. Without an extension *name is left untouched.
      auto nul = name->find('\0');
      if (nul != std::string::npos) name->resize(nul);
    }
  }
  return d;
}

HostDrawingDescription ObjectToDrawingDescription(std::span<const uint8_t> record,
                                                  std::optional<std::span<const uint8_t>> entry) {
  HostDrawingDescription d = ReadHeadFields(record, HeadForm::kInline);
  // The 20-byte head has no plain width or height, so ReadHeadFields left both at 0; the natural
  // size fills them.
  d.width = static_cast<int32_t>(GetHeadField(record, HeadForm::kInline, HeadField::kNaturalWidth).value_or(0));
  d.height = static_cast<int32_t>(GetHeadField(record, HeadForm::kInline, HeadField::kNaturalHeight).value_or(0));
  if (entry) {
    // Tested before any field is read, so a short entry is reported as inconsistent data.
    if (entry->size() < recsize::kInlineEntry) ThrowError(err::kInconsistentData);
    const auto get = [&](HeadField f) { return GetHeadField(*entry, HeadForm::kInlineEntry, f).value_or(0); };
    d.nameNumber = static_cast<uint32_t>(get(HeadField::kNameId));
    // The entry stores transparency in two bytes and the description in one: 300 becomes 255,
    // where a bare cast would give 44.
    d.transparency = static_cast<uint8_t>(std::min<int64_t>(get(HeadField::kTransparency), 255));
    const int64_t w = get(HeadField::kNaturalWidth), h = get(HeadField::kNaturalHeight);
    // The entry's size is an unsigned 32-bit number, capped so that it cannot turn negative. A 0
    // keeps the size from the 20-byte head.
    if (w > 0) d.width = static_cast<int32_t>(std::min<int64_t>(w, INT32_MAX));
    if (h > 0) d.height = static_cast<int32_t>(std::min<int64_t>(h, INT32_MAX));
  }
  return d;
}

HostDrawingDescription CopyDrawingDescription(std::span<const uint8_t> record) {
  // The 60-byte head holds full 32-bit sizes, the name number and the transparency itself, so no
  // entry or extension has to be merged in.
  return ReadHeadFields(record, HeadForm::kPositioned);
}

HostDrawingDescription CopyDrawingDescription(const HostDrawingDescription& src) {
  HostDrawingDescription d = src;
  // Applies the same default as ReadHeadFields, because a description that was not read from a
  // record can still have type 0.
  if (d.type == 0) d.type = hostobj::kPicture;
  return d;
}

}  // namespace kw
