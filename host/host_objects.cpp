// Host object records: the host OLE item and drawing descriptions.
#include "host/host_objects.h"

#include <algorithm>
#include <cstring>

#include "frame/byte_cursor.h"
#include "host/host_format.h"

namespace kw {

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
