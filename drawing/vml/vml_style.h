// The attribute values of VML shapes that carry more than one value: the CSS-like "style"
// (box, placement, wrap distances, z-order), "coordsize" / "coordorigin" pairs, text-box
// insets, and VML booleans.
#pragma once

#include <cstdint>
#include <string_view>

namespace kw {

class CFIShape;

// "f" and "false" are false; "t", "true" and any other text true.
bool ReadVmlBoolean(std::u16string_view text) noexcept;

// Up to two integers separated by commas or spaces; a missing one leaves its slot alone.
// Returns how many were read.
int ParseCoordPair(std::u16string_view text, int32_t& first, int32_t& second) noexcept;

// The "style" attribute onto the object: the box as left and top with the width and height
// kept in right and bottom (the end of the attributes turns them into edges), placement
// codes and percentages, wrap distances and the z-order. Lengths in twips at the given
// resolutions; a group member's bare numbers are its group's coordinate units, another
// object's bare numbers count 0.
void ParseVmlStyle(CFIShape& object, std::u16string_view style, uint32_t dpiX, uint32_t dpiY) noexcept;

// "inset": reset to 144, 72, 144, 72 twips, then up to four lengths (left, top, right,
// bottom); a bare number gives 0 and a negative length 0.
void ParseInset(CFIShape& object, std::u16string_view text, uint32_t dpiY) noexcept;

}  // namespace kw
