// Colour readers (hexadecimal RGB, "auto", HTML and system colour names, VML colour
// values) and the HSL conversions of theme tints and shades. Colours are COLORREF values
// 0x00BBGGRR; 0xFF000000 stands for "auto".
#pragma once

#include <cstdint>
#include <string_view>

namespace kw {

inline constexpr uint32_t kColourAuto = 0xFF000000u;

// "auto" (exactly) gives kColourAuto; anything else goes to ParseHexColour.
bool ParseHexColourOrAuto(std::u16string_view text, uint32_t& colour) noexcept;
// "RRGGBB" or "#RRGGBB" (units after the sixth digit are not examined), or the short form
// "RGB" when fewer than six units remain.
bool ParseHexColour(std::u16string_view text, uint32_t& colour) noexcept;
// The first n units as hexadecimal digits d, each giving the byte d x 17, most significant first.
bool ParseShortHexColour(std::u16string_view text, uint32_t& value, uint32_t n) noexcept;
// A VML colour: a "[n]" index is dropped; "#..." hexadecimal, an HTML colour name or a
// system colour name.
bool ParseColourValue(std::u16string_view text, uint32_t& colour);
// One of the 30 ST_SystemColorVal names, through the system's colour.
bool ParseSysColourName(std::u16string_view text, uint32_t& colour) noexcept;
// The colour of an entry (position in the sorted system colour name table).
bool GetSystemColour(uint32_t entry, uint32_t& colour) noexcept;
// The Windows system-colour index of an entry; -1 above 29.
int32_t SystemColourIndex(uint32_t entry) noexcept;

// hue, saturation and lightness each 0..1.
uint32_t HslToRgb(double hue, double saturation, double lightness) noexcept;
double HueToRgbComponent(double p, double q, double t) noexcept;
void RgbToHsl(uint32_t colour, double& hue, double& saturation, double& lightness) noexcept;

}  // namespace kw
