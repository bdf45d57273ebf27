/*
 * Turns colour text into COLORREF values and converts between COLORREF and hue, saturation and
 * lightness. ParseColourValue chooses between hexadecimal digits, the HTML names and the system
 * names, and the hexadecimal paths end by swapping RRGGBB into COLORREF order. A system name
 * becomes a table position, then a Windows index, then a query to the platform, so its colour
 * depends on the running system. The parsers write their output only on success, so a caller's
 * default survives a failed read.
 */
#include "util/colors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "frame/utf16.h"
#include "platform/system_colors.h"
#include "util/sorted_table.h"
#include "util/text_helpers.h"
#include "util/value_parsers.h"

namespace kw {

namespace {

struct NamedColour {
  std::u16string_view name;
  uint32_t value;
};
// The 16 colour keywords of HTML 4, as COLORREF.
constexpr std::array<NamedColour, 16> kHtmlColours{{
    {u"aqua", 0xFFFF00},  {u"black", 0x000000}, {u"blue", 0xFF0000},   {u"fuchsia", 0xFF00FF},
    {u"gray", 0x808080},  {u"green", 0x008000}, {u"lime", 0x00FF00},   {u"maroon", 0x000080},
    {u"navy", 0x800000},  {u"olive", 0x008080}, {u"purple", 0x800080}, {u"red", 0x0000FF},
    {u"silver", 0xC0C0C0}, {u"teal", 0x808000}, {u"white", 0xFFFFFF},  {u"yellow", 0x00FFFF},
}};
// FindSortedRecord counts on this order, so a name added out of place stops the build instead of
// being missed at run time.
static_assert(IsSortedRecords(kHtmlColours));

struct SystemColourName {
  std::u16string_view name;
  int32_t index;  // Windows system-colour index
};
// ST_SystemColorVal, sorted.
constexpr std::array<SystemColourName, 30> kSystemColours{{
    {u"3dDkShadow", 21},
    {u"3dLight", 22},
    {u"activeBorder", 10},
    {u"activeCaption", 2},
    {u"appWorkspace", 12},
    {u"background", 1},
    {u"btnFace", 15},
    {u"btnHighlight", 20},
    {u"btnShadow", 16},
    {u"btnText", 18},
    {u"captionText", 9},
    {u"gradientActiveCaption", 27},
    {u"gradientInactiveCaption", 28},
    {u"grayText", 17},
    {u"highlight", 13},
    {u"highlightText", 14},
    {u"hotLight", 26},
    {u"inactiveBorder", 11},
    {u"inactiveCaption", 3},
    {u"inactiveCaptionText", 19},
    {u"infoBk", 24},
    {u"infoText", 23},
    {u"menu", 4},
    {u"menuBar", 30},
    {u"menuHighlight", 29},
    {u"menuText", 7},
    {u"scrollBar", 0},
    {u"window", 5},
    {u"windowFrame", 6},
    {u"windowText", 8},
}};
// The positions in this table are also the entry numbers GetSystemColour and SystemColourIndex
// take, so inserting a name renumbers the entries after it.
static_assert(IsSortedRecords(kSystemColours));

// Swaps the red and blue bytes and keeps green: 0xFF8000 becomes 0x0080FF.
constexpr uint32_t RgbToColourRef(uint32_t rgb) noexcept {
  return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

// trunc(x x 255) modulo 256; a value that is not finite (or absurdly large) gives 0.
uint32_t Channel(double x) noexcept {
  const double v = std::trunc(x * 255.0);
  // Written as a negated range so that NaN, which fails both comparisons, is caught too; the bound
  // also keeps the cast to int64_t defined.
  if (!(v > -1e15 && v < 1e15)) return 0;
  return static_cast<uint32_t>(static_cast<int64_t>(v) & 0xFF);
}

}  // namespace

bool ParseHexColourOrAuto(std::u16string_view text, uint32_t& colour) noexcept {
  if (text.empty()) return false;
  if (text == u"auto") {
    colour = kColourAuto;
    return true;
  }
  return ParseHexColour(text, colour);
}

bool ParseHexColour(std::u16string_view text, uint32_t& colour) noexcept {
  if (text.size() <= 1) return false;
  if (text[0] == u'#') text.remove_prefix(1);
  uint32_t rgb = 0;
  // The "#" is gone by now, so "#F80" counts as three units and gives 0xFF8800. Four or five units
  // also take the short form, which reads just the first three.
  const bool ok = text.size() < 6 ? ParseShortHexColour(text, rgb, 3) : ParseHex(text, rgb, 6);
  if (!ok) return false;
  colour = RgbToColourRef(rgb);
  return true;
}

bool ParseShortHexColour(std::u16string_view text, uint32_t& value, uint32_t n) noexcept {
  if (n == 0 || text.size() < n) return false;
  uint32_t v = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const int d = HexDigitValue(text[i]);
    if (d < 0) return false;
    // Multiplying by 17 doubles the digit, so 8 becomes 136, or 0x88. Four digits fill the result;
    // a larger n would push the first bytes out.
    v = (v << 8) | static_cast<uint32_t>(d * 17);
  }
  value = v;
  return true;
}

bool ParseColourValue(std::u16string_view text, uint32_t& colour) {
  if (text.empty()) return false;
  std::u16string s(text);
  if (const size_t bracket = s.find(u'['); bracket != std::u16string::npos) {
    // "red [3]" is cut to "red " and must be trimmed to match a name. A text that is only an index
    // ends up empty and is refused before s[0] is read.
    s.erase(bracket);
    if (TrimSpaces(s) == 0) return false;
  }
  if (s[0] == u'#') return ParseHexColour(s, colour);
  if (const int32_t i = FindSortedRecord(s, kHtmlColours); i >= 0) {
    colour = kHtmlColours[static_cast<size_t>(i)].value;
    return true;
  }
  return ParseSysColourName(s, colour);
}

bool ParseSysColourName(std::u16string_view text, uint32_t& colour) noexcept {
  const int32_t i = FindSortedRecord(text, kSystemColours);
  // The search gives a table position, not a Windows index: "window" is entry 27 but index 5.
  return i >= 0 && GetSystemColour(static_cast<uint32_t>(i), colour);
}

bool GetSystemColour(uint32_t entry, uint32_t& colour) noexcept {
  const int32_t index = SystemColourIndex(entry);
  if (index < 0) return false;
  uint32_t c = 0;
  if (!platform::GetSysColor(index, c)) return false;
  // Black is a real answer only for an index that has a system brush.
  if (c == 0 && !platform::HasSysColorBrush(index)) return false;
  colour = c;
  return true;
}

int32_t SystemColourIndex(uint32_t entry) noexcept {
  return entry < kSystemColours.size() ? kSystemColours[entry].index : -1;
}

// Follows one channel round the colour circle: it climbs from p to q in the first sixth, holds q
// up to one half, falls back to p by two thirds and stays there. One wrap is enough because
// callers shift a hue in 0..1 by at most a third.
double HueToRgbComponent(double p, double q, double t) noexcept {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1.0 / 6) return p + (q - p) * 6 * t;
  if (t < 1.0 / 2) return q;
  if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
  return p;
}

uint32_t HslToRgb(double h, double s, double l) noexcept {
  if (s == 0) {
    const uint32_t v = Channel(l);
    return v | (v << 8) | (v << 16);
  }
  // q is the highest channel level and p the lowest, with l midway between. For l = 0.5 and s = 1
  // they are 1 and 0, so hue 0 gives pure red, 0x0000FF.
  const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
  const double p = 2 * l - q;
  const uint32_t red = Channel(HueToRgbComponent(p, q, h + 1.0 / 3));
  const uint32_t green = Channel(HueToRgbComponent(p, q, h));
  const uint32_t blue = Channel(HueToRgbComponent(p, q, h - 1.0 / 3));
  return red | (green << 8) | (blue << 16);
}

void RgbToHsl(uint32_t colour, double& h, double& s, double& l) noexcept {
  const int r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
  const int max = std::max(r, std::max(g, b));
  const int min = std::min(r, std::min(g, b));
  l = (max + min) / 510.0;
  // Greys have no hue, and leaving here keeps the divisions by d below from dividing by zero.
  if (max == min) {
    h = s = 0;
    return;
  }
  const double d = (max - min) / 255.0;
  s = l > 0.5 ? d / (2 - (max + min) / 255.0) : d / ((max + min) / 255.0);
  // Red, green and blue as the largest channel centre the hue on 0, 2 and 4 sixths; the other two
  // channels move it by up to one sixth either way.
  if (r == max) h = ((g - b) / 255.0 / d) / 6;
  else if (g != max) h = ((r - g) / 255.0 / d + 4) / 6;
  else h = ((b - r) / 255.0 / d + 2) / 6;
  // Hues between magenta and red come out negative: 0xFF00FF gives -1/6, which becomes 5/6.
  if (h < 0) h += 1;
}

}  // namespace kw
