// Border sides and shading read from their attributes, and the resolution of a shading
// to the one background colour the host keeps.
#include "import/import.h"
#include "import/border_styles.h"
#include "parts/theme_colors.h"

namespace kw {

// The side starts from defaults, so nothing of an earlier reading of the same side survives an
// attribute that is absent now.
void CImport::ReadBorder(BorderLine& line) {
  line = BorderLine{};
  while (NextAttribute()) {
    const int32_t a = m_cursor.id;
    const std::u16string_view v = m_cursor.value;
    bool on = true;
    if (a == Id(At::color)) {
      detail::ReadHexColourOrAuto(v, line.colour);
    } else if (a == Id(At::frame) || a == Id(At::shadow)) {
      // A frame or shadow value that does not parse counts as on. Both together give flags 3.
      if (!ParseStOnOff(v, on)) on = true;
      if (on) line.flags |= a == Id(At::frame) ? 2u : 1u;
    } else if (a == Id(At::space)) {
      // Scaled by 20, so w:space="4" is stored as 80. The product is formed in 64 bits because it
      // could overflow a signed 32-bit value.
      line.space = static_cast<uint32_t>(static_cast<int64_t>(ParseDecimalInt(v, true)) * 20);
    } else if (a == Id(At::sz)) {
      line.width = static_cast<uint32_t>(ParseDecimalInt(v, true));
    } else if (a == Id(At::themeColor)) {
      const int32_t i = FindSortedName(v, vals::kThemeColor);
      line.theme.index = i < 0 ? vals::kThemeColorNone : static_cast<uint32_t>(i);
    } else if (a == Id(At::themeShade)) {
      ParseHex(v, line.theme.shade, 2);
    } else if (a == Id(At::themeTint)) {
      ParseHex(v, line.theme.tint, 2);
    } else if (a == Id(At::val)) {
      const int32_t i = FindSortedName(v, kBorderStyleNames);
      line.style = i < 0 ? vals::kBorderNone : static_cast<uint32_t>(i);
    }
  }
}

// Paragraph and table borders share six slots: insideH uses the one of between, and insideV the
// one of bar. Start and end map to left and right whatever the text direction. Elements that name
// no side are not taken.
void CImport::ReadBorderSide() {
  const int32_t el = WordElement();
  size_t slot;
  if (el == Id(El::top)) slot = BorderSet::kTop;
  else if (el == Id(El::left) || el == Id(El::start)) slot = BorderSet::kLeft;
  else if (el == Id(El::bottom)) slot = BorderSet::kBottom;
  else if (el == Id(El::right) || el == Id(El::end)) slot = BorderSet::kRight;
  else if (el == Id(El::between) || el == Id(El::insideH)) slot = BorderSet::kBetween;
  else if (el == Id(El::bar) || el == Id(El::insideV)) slot = BorderSet::kBar;
  else return;
  Take();
  ReadBorder(m_tempBorders.lines[slot]);
}

void CImport::ReadShading(Shading& shading) {
  shading = Shading{};
  while (NextAttribute()) {
    const int32_t a = m_cursor.id;
    const std::u16string_view v = m_cursor.value;
    auto theme = [&](uint32_t& index) {
      const int32_t i = FindSortedName(v, vals::kThemeColor);
      index = i < 0 ? vals::kThemeColorNone : static_cast<uint32_t>(i);
    };
    if (a == Id(At::color)) detail::ReadHexColourOrAuto(v, shading.colour);
    else if (a == Id(At::fill)) detail::ReadHexColourOrAuto(v, shading.fill);
    else if (a == Id(At::themeColor)) theme(shading.colourTheme.index);
    else if (a == Id(At::themeFill)) theme(shading.fillTheme.index);
    else if (a == Id(At::themeShade)) ParseHex(v, shading.colourTheme.shade, 2);
    else if (a == Id(At::themeTint)) ParseHex(v, shading.colourTheme.tint, 2);
    else if (a == Id(At::themeFillShade)) ParseHex(v, shading.fillTheme.shade, 2);
    else if (a == Id(At::themeFillTint)) ParseHex(v, shading.fillTheme.tint, 2);
    else if (a == Id(At::val)) {
      const int32_t i = FindSortedName(v, vals::kShd);
      // Kept apart from the known patterns, because ResolveShadingColor answers an unknown one
      // with the caller's default.
      shading.pattern = i < 0 ? vals::kShdUnknown : static_cast<uint32_t>(i);
    }
  }
}

// Reduces fill, pattern colour and pattern to one colour. Theme colours win over plain ones, and a
// pattern colour that is still missing becomes the window text colour. Solid yields the pattern
// colour, a pattern with a share yields a mix, and the rest yields the fill or, without one, the
// default.
uint32_t CImport::ResolveShadingColor(const Shading& shading, uint32_t defaultColour) const {
  uint32_t fill = ResolveThemeColor(*this, shading.fillTheme);
  if (fill == kNoColour) fill = shading.fill;
  uint32_t pattern = ResolveThemeColor(*this, shading.colourTheme);
  if (pattern == kNoColour) pattern = shading.colour;
  if (pattern == kNoColour) pattern = m_windowTextColour;
  if (shading.pattern == vals::kShdUnknown) return defaultColour;
  if (shading.pattern == vals::kShdSolid) return pattern;
  if (shading.pattern != vals::kShdClear && shading.pattern != vals::kShdNil && shading.pattern < vals::kShd.size()) {
    const uint32_t share = vals::kShdShare[shading.pattern];
    if (share != 0) {
      // Without a fill the pattern is mixed against white.
      const uint32_t base = fill == kNoColour ? 0x00FFFFFFu : fill;
      uint32_t out = 0;
      for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t f = (base >> shift) & 0xFF;
        const uint32_t p = (pattern >> shift) & 0xFF;
        // The share is in thousandths, and each channel is mixed separately and rounded down. A
        // share of 250 with black on white gives 255 * 750 / 1000 = 191 per channel, so the result
        // is 0x00BFBFBF.
        out |= ((f * (1000 - share) + p * share) / 1000) << shift;
      }
      return out;
    }
  }
  return fill != kNoColour ? fill : defaultColour;
}

}  // namespace kw
