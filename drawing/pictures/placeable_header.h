// The Aldus placeable metafile header: 22 bytes in front of a Windows metafile (key
// 0x9AC6CDD7, handle, bounding box, units per inch, reserved, XOR checksum of the ten
// words before it), which the host wants in front of every Windows metafile it keeps.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace kw {

inline constexpr size_t kPlaceableHeaderSize = 22;
using PlaceableHeader = std::array<uint8_t, kPlaceableHeaderSize>;

// The XOR of the first ten 16-bit words.
uint16_t PlaceableChecksum(std::span<const uint8_t, kPlaceableHeaderSize> header) noexcept;

// True when `bytes` begin with a placeable header whose checksum is right. A stored
// checksum of 0 is accepted with `fill` (the header is then taken with the computed one);
// without it a stored 0 must equal the computed checksum. With `out`, the header (its
// checksum filled in) is copied there when it is valid.
bool CheckPlaceableHeader(std::span<const uint8_t> bytes, bool fill, PlaceableHeader* out = nullptr) noexcept;

// A header over the bounding box with the given units per inch.
void BuildPlaceableHeader(PlaceableHeader& header, int16_t left, int16_t top, int16_t right, int16_t bottom,
                          uint16_t unitsPerInch) noexcept;

}  // namespace kw
