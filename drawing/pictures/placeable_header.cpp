/*
 * Checks and builds the 22-byte header in front of a Windows metafile. Checking and building share
 * PlaceableChecksum, which covers bytes 0 to 19 and so never includes the stored checksum at
 * offset 20.
 */
#include "drawing/pictures/placeable_header.h"

#include <algorithm>

#include "drawing/drawing_objects.h"
#include "frame/byte_cursor.h"

namespace kw {

uint16_t PlaceableChecksum(std::span<const uint8_t, kPlaceableHeaderSize> header) noexcept {
  uint16_t sum = 0;
  for (size_t i = 0; i < 20; i += 2) sum ^= LoadLE16(header.data() + i);
  return sum;
}

bool CheckPlaceableHeader(std::span<const uint8_t> bytes, bool fill, PlaceableHeader* out) noexcept {
  if (bytes.size() < kPlaceableHeaderSize || LoadLE32(bytes.data()) != CFObj::kPlaceableKey) return false;
  PlaceableHeader h;
  std::copy_n(bytes.begin(), kPlaceableHeaderSize, h.begin());
  const uint16_t computed = PlaceableChecksum(h);
  const uint16_t stored = LoadLE16(h.data() + 20);
  // The computed checksum goes into the local copy, so the caller's bytes stay unchanged and only
  // `out` sees the completed header.
  if (stored == 0 && fill) StoreLE16(h.data() + 20, computed);
  else if (stored != computed) return false;
  if (out) *out = h;
  return true;
}

void BuildPlaceableHeader(PlaceableHeader& header, int16_t left, int16_t top, int16_t right, int16_t bottom,
                          uint16_t unitsPerInch) noexcept {
  header.fill(0);
  StoreLE32(header.data(), CFObj::kPlaceableKey);
  StoreLE16(header.data() + 6, static_cast<uint16_t>(left));
  StoreLE16(header.data() + 8, static_cast<uint16_t>(top));
  StoreLE16(header.data() + 10, static_cast<uint16_t>(right));
  StoreLE16(header.data() + 12, static_cast<uint16_t>(bottom));
  StoreLE16(header.data() + 14, unitsPerInch);
  // The checksum comes last because it covers every field set above. The handle and the reserved
  // bytes keep the zeros from fill.
  StoreLE16(header.data() + 20, PlaceableChecksum(header));
}

}  // namespace kw
