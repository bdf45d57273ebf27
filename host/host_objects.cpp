// Host object records: the host OLE item and drawing descriptions.
#include "host/host_objects.h"

#include <algorithm>
#include <cstring>

#include "frame/byte_cursor.h"
#include "host/host_format.h"

namespace kw {

namespace {

// The range a field of `size` bytes holds.
void FieldRange(HeadFieldPlace p, int64_t& lo, int64_t& hi) {
  const unsigned bits = 8u * p.size;
  if (p.isSigned) {
    hi = (int64_t{1} << (bits - 1)) - 1;
    lo = -hi - 1;
  } else {
    lo = 0;
    hi = (int64_t{1} << bits) - 1;
  }
  if (p.limit != 0) hi = std::min<int64_t>(hi, p.limit);
}

void Store(std::span<uint8_t> record, HeadForm form, HeadFieldPlace p, uint64_t raw) {
  ByteWriter w(record.first(std::min(record.size(), kHeadFormSize[static_cast<size_t>(form)])));
  w.Seek(p.offset);
  switch (p.size) {
    case 1: w.U8(static_cast<uint8_t>(raw)); break;
    case 2: w.U16(static_cast<uint16_t>(raw)); break;
    default: w.U32(static_cast<uint32_t>(raw)); break;
  }
}

}  // namespace

void SetHeadField(std::span<uint8_t> record, HeadForm form, HeadField field, int64_t value) {
  const HeadFieldPlace p = PlaceOf(form, field);
  if (!p.Present()) return;
  int64_t lo = 0, hi = 0;
  FieldRange(p, lo, hi);
  Store(record, form, p, static_cast<uint64_t>(std::clamp(value, lo, hi)));
}

void OrHeadField(std::span<uint8_t> record, HeadForm form, HeadField field, uint32_t bits) {
  const HeadFieldPlace p = PlaceOf(form, field);
  if (!p.Present()) return;
  const uint64_t old = static_cast<uint64_t>(GetHeadField(record, form, field).value_or(0));
  Store(record, form, p, old | bits);
}

std::optional<int64_t> GetHeadField(std::span<const uint8_t> record, HeadForm form, HeadField field) {
  const HeadFieldPlace p = PlaceOf(form, field);
  if (!p.Present()) return std::nullopt;
  ByteReader r(record.first(std::min(record.size(), kHeadFormSize[static_cast<size_t>(form)])));
  r.Seek(p.offset);
  switch (p.size) {
    case 1: return p.isSigned ? int64_t{r.I8()} : int64_t{r.U8()};
    case 2: return p.isSigned ? int64_t{r.I16()} : int64_t{r.U16()};
    default: return p.isSigned ? int64_t{r.I32()} : int64_t{r.U32()};
  }
}

uint32_t FindQxobjItem(std::span<const uint8_t> body) {
  if (body.size() <= kQxobjStorageOffset) return 0;
  uint32_t total = LoadLE32(body.data());
  if (uint64_t{total} + 4 != body.size()) return 0;
  uint32_t storage = LoadLE32(body.data() + 38);
  if (storage >= total) return 0;
  if (uint64_t{kQxobjStorageOffset} + storage > body.size()) return 0;
  // The class record is checked for this item itself.
  if (LoadLE16(body.data() + 8) != 10 || std::memcmp(body.data() + 10, "CQxobjItem", 10) != 0) return 0;
  return storage;
}

HostDrawingDescription ToDrawingDescription(std::span<const uint8_t> record, int64_t basePosition,
                                            std::string* name) {
  ByteReader r(record);
  HostDrawingDescription d;
  uint32_t extent = r.U32At(0);
  d.type = r.U16At(4);
  if (d.type == 0) d.type = hostobj::kPicture;
  d.value6 = r.U16At(6);
  d.constant = 1;
  d.value8 = r.I16At(8);
  uint16_t flags = r.U16At(20);
  d.position = (flags & hostobj::kAbsolutePosition) ? int64_t{r.I32At(10)} : int64_t{r.U32At(10)} + basePosition;
  d.width = r.I16At(14);
  d.height = r.I16At(16);
  d.value18 = r.U16At(18);
  d.value26 = r.U16At(26);
  const size_t wordAt[5] = {20, 28, 30, 32, 34};
  for (size_t i = 0; i < 5; ++i) d.words[i] = r.U16At(wordAt[i]);
  uint32_t dataLength = r.U32At(kListHeadBodyLength);
  d.dataLength = dataLength - std::min(dataLength, extent);
  if (dataLength >= extent && extent >= 44) {
    size_t ext = recsize::kListHead + (dataLength - extent);
    ByteReader e(record);
    e.Seek(ext);
    d.hasExtension = true;
    d.ext4 = r.U32At(ext + 4);
    d.ext12 = r.U32At(ext + 12);
    d.ext16 = r.U32At(ext + 16);
    int32_t fullW = r.I32At(ext + 18), fullH = r.I32At(ext + 22);
    if (fullW > 0) d.width = fullW;
    if (fullH > 0) d.height = fullH;
    if (name) {
      uint32_t n = r.U32At(ext + 8);
      auto bytes = r.BytesAt(ext + 44, n);
      name->assign(bytes.begin(), bytes.end());
      auto nul = name->find('\0');
      if (nul != std::string::npos) name->resize(nul);
    }
  }
  return d;
}

HostDrawingDescription ObjectToDrawingDescription(std::span<const uint8_t> record,
                                                  std::optional<std::span<const uint8_t>> entry) {
  ByteReader r(record);
  HostDrawingDescription d;
  d.type = r.U32At(0);
  if (d.type == 0) d.type = hostobj::kPicture;
  d.words[0] = r.U16At(4);
  d.value6 = r.U16At(6);
  d.value8 = r.U16At(8);
  d.width = r.U16At(10);
  d.height = r.U16At(12);
  d.dataLength = r.U32At(kInlineHeadBodyLength);
  if (entry) {
    ByteReader e(*entry);
    int32_t w = e.I32At(12), h = e.I32At(16);
    if (w > 0) d.width = w;
    if (h > 0) d.height = h;
  }
  return d;
}

HostDrawingDescription CopyDrawingDescription(const HostDrawingDescription& src) {
  HostDrawingDescription d = src;
  if (d.type == 0) d.type = hostobj::kPicture;
  return d;
}

}  // namespace kw
