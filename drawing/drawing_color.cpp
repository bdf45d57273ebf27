// The DrawingML colour value and the arithmetic of its modifiers.
#include "drawing/drawing_color.h"

#include <algorithm>

#include "util/colors.h"
#include "util/measures.h"
#include "util/sorted_table.h"
#include "util/value_parsers.h"

namespace kw {

namespace {

// RRGGBB as written to 0x00BBGGRR.
constexpr uint32_t Rgb(uint32_t rrggbb) {
  // The constexpr swap of the two outer bytes lets the preset table below be built and checked at
  // compile time; 0xF0F8FF becomes 0xFFF8F0.
  return ((rrggbb & 0xFF) << 16) | (rrggbb & 0xFF00) | ((rrggbb >> 16) & 0xFF);
}

double Clamp01(double v) noexcept { return v < 0 ? 0 : (v > 1 ? 1 : v); }
// Takes 64 bits so that a sum outside the byte range, such as 302 or -40, arrives intact and is
// limited here instead of wrapping.
int64_t ClampChannel(int64_t v) noexcept { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// The parsers and ranges of the modifier values.
enum class Parser { kNone, kPercentageBounded, kNonNegative, kSignedBounded, kSigned, kAngle, kInt32 };
// The parser settles which spellings are accepted; min and max are inclusive and are checked
// afterwards on the parsed number. For Parser::kNone they are not looked at.
struct ModifierRule {
  El element;
  Parser parser;
  int64_t min, max;
};
// Far beyond what an int32_t can hold, so as a limit it never refuses a parsed value. A rule of 0
// to kAny therefore means "not negative", and -kAny to kAny means no limit at all.
constexpr int64_t kAny = int64_t{1} << 40;
// One row per modifier element. An element without a row is no colour modifier for IsColorModifier
// and is refused by ParseModifierValue, so a new modifier needs a row here as well as a case in
// ApplyModifier.
constexpr std::array<ModifierRule, 26> kModifierRules{{
    {El::alpha, Parser::kPercentageBounded, 0, 100000},
    {El::alphaMod, Parser::kNonNegative, 0, kAny},
    {El::alphaOff, Parser::kSignedBounded, -100000, 100000},
    {El::blue, Parser::kSigned, 0, 100000},
    {El::blueMod, Parser::kSigned, 0, kAny},
    {El::blueOff, Parser::kSigned, -kAny, kAny},
    {El::comp, Parser::kNone, 0, 0},
    {El::gray, Parser::kNone, 0, 0},
    {El::green, Parser::kSigned, 0, 100000},
    {El::greenMod, Parser::kSigned, 0, kAny},
    {El::greenOff, Parser::kSigned, -kAny, kAny},
    {El::hue, Parser::kAngle, 0, 21600000},
    {El::hueMod, Parser::kNonNegative, 0, kAny},
    {El::hueOff, Parser::kInt32, -kAny, kAny},
    {El::inv, Parser::kNone, 0, 0},
    {El::lum, Parser::kSigned, 0, 100000},
    {El::lumMod, Parser::kSigned, -kAny, kAny},
    {El::lumOff, Parser::kSigned, -kAny, kAny},
    {El::red, Parser::kSigned, 0, 100000},
    {El::redMod, Parser::kSigned, 0, kAny},
    {El::redOff, Parser::kSigned, -kAny, kAny},
    {El::sat, Parser::kSigned, 0, 100000},
    {El::satMod, Parser::kSigned, -kAny, kAny},
    {El::satOff, Parser::kSigned, -kAny, kAny},
    {El::shade, Parser::kPercentageBounded, 0, 100000},
    {El::tint, Parser::kPercentageBounded, 0, 100000},
}};

// A linear scan, so the order of the rows carries no meaning. The pointer returned is into the
// constant table and stays valid; null means the element has no rule.
const ModifierRule* FindRule(int32_t element) noexcept {
  for (const ModifierRule& r : kModifierRules)
    if (Id(r.element) == element) return &r;
  return nullptr;
}

}  // namespace

// ---- Modifier list ------------------------------------------------------------------------

DrawingColorModifierList::Node::~Node() {
  // Unlink the chain while this node is its only owner, so that destroying a list of a
  // million modifiers does not recurse a million levels deep.
  std::shared_ptr<const Node> next = std::move(previous);
  // A count of 1 means that only this local pointer holds the node, so it can be emptied. The walk
  // stops at the first node that another list or node also holds: from there on the chain lives on
  // with that owner and must not be changed.
  while (next && next.use_count() == 1) {
    // The link is moved out before the node is released in the next step, so the node's own
    // destructor finds a null previous and returns without going deeper.
    std::shared_ptr<const Node> after = std::move(const_cast<Node&>(*next).previous);
    next = std::move(after);
  }
}

void DrawingColorModifierList::Append(const DrawingColorModifier& modifier) {
  // The new node takes over this list's reference to the old tail. A list copied earlier still
  // holds its own reference to that tail and does not see the addition, which is how copies share
  // a common beginning and then diverge.
  m_last = std::make_shared<const Node>(std::move(m_last), modifier);
  ++m_count;
}

std::vector<DrawingColorModifier> DrawingColorModifierList::ToVector() const {
  std::vector<DrawingColorModifier> out(m_count);
  size_t i = m_count;
  // The chain runs from the newest modifier to the oldest, so the vector is filled from its end:
  // with three modifiers the last one read goes to index 2 and the first to index 0.
  for (const Node* n = m_last.get(); n && i > 0; n = n->previous.get()) out[--i] = n->modifier;
  return out;
}

// ---- Colour -------------------------------------------------------------------------------

void DrawingColor::SetRgb(uint32_t colour) {
  // Dropping the top byte keeps a defined colour from ever equalling kNoDrawingColour. It also
  // means that passing kNoDrawingColour in gives a defined black, so a caller must test for "no
  // colour" beforehand.
  m_packed = colour & 0x00FFFFFFu;
  m_defined = true;
  UpdateHslFromRgb();
}

void DrawingColor::UpdateHslFromRgb() {
  // The packed value of an undefined colour is only a marker and must not be converted as if it
  // were black.
  if (!m_defined) {
    h = s = l = 0;
    return;
  }
  RgbToHsl(m_packed, h, s, l);
}

void DrawingColor::UpdateRgbFromHsl() {
  // The exact comparison with 0.0 works because Clamp01 yields a true 0. It applies only to an
  // undefined colour: a defined one with all three at 0 goes on to the conversion, so an hslClr
  // that means black has to be marked defined first.
  if (!m_defined && h == 0.0 && s == 0.0 && l == 0.0) {
    m_packed = kNoDrawingColour;
    return;
  }
  // h, s and l are left as they are rather than read back from the rounded bytes, so a run of
  // luminance or saturation modifiers works on the doubles without gathering rounding errors.
  m_packed = HslToRgb(h, s, l) & 0x00FFFFFFu;
  m_defined = true;
}

void DrawingColor::SetChannels(int64_t red, int64_t green, int64_t blue) {
  // Each channel is limited to 8 bits before the shift, so none can spill into its neighbour.
  m_packed = static_cast<uint32_t>(ClampChannel(red) | (ClampChannel(green) << 8) | (ClampChannel(blue) << 16));
  m_defined = true;
  UpdateHslFromRgb();
}

// Works on one of three representations. Alpha cases change only alpha and return; red, green,
// blue, comp, inv and gray go through SetChannels, which derives the working colour again; hue,
// saturation and luminance cases break out of the switch to the conversion at the end. Whichever
// side is changed, the other must be refreshed, since the next modifier may use either.
void DrawingColor::ApplyModifier(const DrawingColorModifier& modifier) {
  const int64_t v = modifier.value;
  const double d = static_cast<double>(modifier.value);
  // An undefined colour's channels read as 0 (its packed value is kNoDrawingColour).
  const uint32_t packed = m_defined ? m_packed : 0;
  int64_t red = packed & 0xFF, green = (packed >> 8) & 0xFF, blue = (packed >> 16) & 0xFF;
  // kAlphaUnset is above 100000, so an unset alpha enters the relative modifiers as fully opaque:
  // alphaOff of -30000 on it gives 70000.
  const int64_t opaque = alpha > 100000 ? 100000 : alpha;
  // Turns a value in 1000ths of a percent into channel steps: 40000 gives 102. The narrowing loses
  // nothing, because the value came from an int32_t.
  const auto scale255 = [](int64_t value) { return MulDiv(255, static_cast<int32_t>(value), 100000); };
  const auto scaleChannel = [](int64_t channel, int64_t value) {
    // Only the top is limited here; a product below 0 is caught by ClampChannel in SetChannels.
    // Channel 200 with 50000 gives 100.
    return std::min<int64_t>(MulDiv(static_cast<int32_t>(channel), static_cast<int32_t>(value), 100000), 255);
  };
  switch (static_cast<El>(modifier.element)) {
    // Replaces the alpha outright and caps only the top; the lower bound of 0 comes from the
    // element's rule in kModifierRules.
    case El::alpha: alpha = static_cast<uint32_t>(std::min<int64_t>(v, 100000)); return;
    case El::alphaMod:
      // The product needs 64 bits: 100000 times a large factor is far beyond 32.
      alpha = static_cast<uint32_t>(std::clamp<int64_t>(MulDiv64(opaque, v, 100000), 0, 100000));
      return;
    case El::alphaOff: alpha = static_cast<uint32_t>(std::clamp<int64_t>(opaque + v, 0, 100000)); return;
    // The absolute forms replace one channel and keep the other two. On an undefined colour those
    // two count as 0, and the colour is defined from then on.
    case El::red: SetChannels(std::min<int64_t>(scale255(v), 255), green, blue); return;
    case El::green: SetChannels(red, std::min<int64_t>(scale255(v), 255), blue); return;
    case El::blue: SetChannels(red, green, std::min<int64_t>(scale255(v), 255)); return;
    case El::redMod: SetChannels(scaleChannel(red, v), green, blue); return;
    case El::greenMod: SetChannels(red, scaleChannel(green, v), blue); return;
    case El::blueMod: SetChannels(red, green, scaleChannel(blue, v)); return;
    // The offset is added unlimited and SetChannels clamps the sum: 200 with an offset of 40000 is
    // 200 + 102 = 302, stored as 255.
    case El::redOff: SetChannels(red + scale255(v), green, blue); return;
    case El::greenOff: SetChannels(red, green + scale255(v), blue); return;
    case El::blueOff: SetChannels(red, green, blue + scale255(v)); return;
    // The full range of 21600000 maps to 1, so 10800000 gives 0.5.
    case El::hue: h = Clamp01(d / 21600000.0); break;
    case El::hueMod: h = Clamp01(h * d / 100000.0); break;
    case El::hueOff: h = Clamp01(h + d / 21600000.0); break;  // limited, not wrapped round
    case El::sat: s = Clamp01(d / 100000.0); break;
    // A negative factor is a factor below 0: the value clamps to 0.
    case El::satMod: s = Clamp01(s * d / 100000.0); break;
    case El::satOff: s = Clamp01(s + d / 100000.0); break;
    case El::lum: l = Clamp01(d / 100000.0); break;
    // Order matters between the factor and the offset: l = 0.4 with lumMod 75000 and then lumOff
    // 25000 gives 0.3 and then 0.55, while the reverse order gives 0.65 and then 0.4875.
    case El::lumMod: l = Clamp01(l * d / 100000.0); break;
    case El::lumOff: l = Clamp01(l + d / 100000.0); break;
    case El::shade: l = Clamp01(l * d / 100000.0); break;
    case El::tint: {
      const double t = d / 100000.0;
      // Moves the luminance towards 1 by the share that t leaves over: l = 0.5 with 40000 gives
      // 0.2 + 0.6 = 0.8. A value of 100000 changes nothing and 0 gives full luminance.
      l = Clamp01(l * t + (1 - t));
      break;
    }
    case El::comp:
      // With equal channels the subtraction below would give 0 for all three, so without this test
      // every grey would turn black.
      if (!m_defined || (red == green && green == blue)) return;
      {
        // Each channel is taken from the largest one, not from 255: (200, 50, 0) becomes (0, 150,
        // 200).
        const int64_t m = std::max({red, green, blue});
        SetChannels(m - red, m - green, m - blue);
      }
      return;
    case El::inv:
      // Unlike the absolute channel modifiers, this leaves an undefined colour undefined rather
      // than turning its zero channels into white.
      if (m_defined) SetChannels(255 - red, 255 - green, 255 - blue);
      return;
    case El::gray:
      if (!m_defined || (red == green && green == blue)) return;
      {
        // A plain average with the fraction dropped, without weights for the channels: (200, 100,
        // 50) gives 350 / 3 = 116.
        const int64_t g = (red + green + blue) / 3;
        SetChannels(g, g, g);
      }
      return;
    default: return;
  }
  // Reached only by the hue, saturation and luminance cases. An undefined colour gains a value
  // here only if the modifier made one of the three non-zero: lumMod leaves it undefined, lumOff
  // of 50000 defines it.
  UpdateRgbFromHsl();
}

void DrawingColor::ApplyModifiers(const DrawingColorModifierList& list) {
  // The list can only be walked backwards, so it is unrolled into a vector first; the modifiers do
  // not commute and have to run in document order.
  for (const DrawingColorModifier& m : list.ToVector()) ApplyModifier(m);
}

// ---- Modifier values ----------------------------------------------------------------------

bool IsColorModifier(int32_t element, ModifierValue& value) noexcept {
  const ModifierRule* rule = FindRule(element);
  if (!rule) return false;
  value = rule->parser == Parser::kNone ? ModifierValue::kNone : ModifierValue::kRequired;
  return true;
}

bool ParseModifierValue(int32_t element, std::u16string_view text, int32_t& value) noexcept {
  const ModifierRule* rule = FindRule(element);
  if (!rule) return false;
  int32_t v = 0;
  bool ok = false;
  switch (rule->parser) {
    // The text is not looked at, so these elements succeed with 0 whatever val they carry.
    case Parser::kNone: value = 0; return true;
    case Parser::kPercentageBounded: ok = ParsePercentageBounded(text, v); break;
    case Parser::kNonNegative: ok = ParseNonNegativeMeasure(text, v); break;
    case Parser::kSignedBounded: ok = ParseSignedMeasureBounded(text, v); break;
    case Parser::kSigned: ok = ParseSignedMeasure(text, v); break;
    case Parser::kInt32: ok = ParseInt32(text, v); break;
    case Parser::kAngle: {
      uint32_t angle = 0;
      ok = ParseAngle(text, angle);
      // An angle too large for int32_t turns negative here and is then refused by the minimum of 0
      // in the hue rule.
      v = static_cast<int32_t>(angle);
      break;
    }
  }
  // The range test follows every parser, so a signed parser can serve an element that must not be
  // negative: red with -5 parses and is refused here. The caller's value is written only on
  // success.
  if (!ok || v < rule->min || v > rule->max) return false;
  value = v;
  return true;
}

// ---- Presets ------------------------------------------------------------------------------

constexpr std::array<PresetColour, kPresetColourCount> kPresetColours{{
    {u"aliceBlue", Rgb(0xF0F8FF)},
    {u"antiqueWhite", Rgb(0xFAEBD7)},
    {u"aqua", Rgb(0x00FFFF)},
    {u"aquamarine", Rgb(0x7FFFD4)},
    {u"azure", Rgb(0xF0FFFF)},
    {u"beige", Rgb(0xF5F5DC)},
    {u"bisque", Rgb(0xFFE4C4)},
    {u"black", Rgb(0x000000)},
    {u"blanchedAlmond", Rgb(0xFFEBCD)},
    {u"blue", Rgb(0x0000FF)},
    {u"blueViolet", Rgb(0x8A2BE2)},
    {u"brown", Rgb(0xA52A2A)},
    {u"burlyWood", Rgb(0xDEB887)},
    {u"cadetBlue", Rgb(0x5F9EA0)},
    {u"chartreuse", Rgb(0x7FFF00)},
    {u"chocolate", Rgb(0xD2691E)},
    {u"coral", Rgb(0xFF7F50)},
    {u"cornflowerBlue", Rgb(0x6495ED)},
    {u"cornsilk", Rgb(0xFFF8DC)},
    {u"crimson", Rgb(0xDC143C)},
    {u"cyan", Rgb(0x00FFFF)},
    {u"deepPink", Rgb(0xFF1493)},
    {u"deepSkyBlue", Rgb(0x00BFFF)},
    {u"dimGray", Rgb(0x696969)},
    {u"dkBlue", Rgb(0x00008B)},
    {u"dkCyan", Rgb(0x008B8B)},
    {u"dkGoldenrod", Rgb(0xB8860B)},
    {u"dkGray", Rgb(0xA9A9A9)},
    {u"dkGreen", Rgb(0x006400)},
    {u"dkKhaki", Rgb(0xBDB76B)},
    {u"dkMagenta", Rgb(0x8B008B)},
    {u"dkOliveGreen", Rgb(0x556B2F)},
    {u"dkOrange", Rgb(0xFF8C00)},
    {u"dkOrchid", Rgb(0x9932CC)},
    {u"dkRed", Rgb(0x8B0000)},
    {u"dkSalmon", Rgb(0xE9967A)},
    {u"dkSeaGreen", Rgb(0x8FBC8B)},
    {u"dkSlateBlue", Rgb(0x483D8B)},
    {u"dkSlateGray", Rgb(0x2F4F4F)},
    {u"dkTurquoise", Rgb(0x00CED1)},
    {u"dkViolet", Rgb(0x9400D3)},
    {u"dodgerBlue", Rgb(0x1E90FF)},
    {u"firebrick", Rgb(0xB22222)},
    {u"floralWhite", Rgb(0xFFFAF0)},
    {u"forestGreen", Rgb(0x228B22)},
    {u"fuchsia", Rgb(0xFF00FF)},
    {u"gainsboro", Rgb(0xDCDCDC)},
    {u"ghostWhite", Rgb(0xF8F8FF)},
    {u"gold", Rgb(0xFFD700)},
    {u"goldenrod", Rgb(0xDAA520)},
    {u"gray", Rgb(0x808080)},
    {u"green", Rgb(0x008000)},
    {u"greenYellow", Rgb(0xADFF2F)},
    {u"honeydew", Rgb(0xF0FFF0)},
    {u"hotPink", Rgb(0xFF69B4)},
    {u"indianRed", Rgb(0xCD5C5C)},
    {u"indigo", Rgb(0x4B0082)},
    {u"ivory", Rgb(0xFFFFF0)},
    {u"khaki", Rgb(0xF0E68C)},
    {u"lavender", Rgb(0xE6E6FA)},
    {u"lavenderBlush", Rgb(0xFFF0F5)},
    {u"lawnGreen", Rgb(0x7CFC00)},
    {u"lemonChiffon", Rgb(0xFFFACD)},
    {u"lime", Rgb(0x00FF00)},
    {u"limeGreen", Rgb(0x32CD32)},
    {u"linen", Rgb(0xFAF0E6)},
    {u"ltBlue", Rgb(0xADD8E6)},
    {u"ltCoral", Rgb(0xF08080)},
    {u"ltCyan", Rgb(0xE0FFFF)},
    {u"ltGoldenrodYellow", Rgb(0xFAFA78)},
    {u"ltGray", Rgb(0xD3D3D3)},
    {u"ltGreen", Rgb(0x90EE90)},
    {u"ltPink", Rgb(0xFFB6C1)},
    {u"ltSalmon", Rgb(0xFFA07A)},
    {u"ltSeaGreen", Rgb(0x20B2AA)},
    {u"ltSkyBlue", Rgb(0x87CEFA)},
    {u"ltSlateGray", Rgb(0x778899)},
    {u"ltSteelBlue", Rgb(0xB0C4DE)},
    {u"ltYellow", Rgb(0xFFFFE0)},
    {u"magenta", Rgb(0xFF00FF)},
    {u"maroon", Rgb(0x800000)},
    {u"medAquamarine", Rgb(0x66CDAA)},
    {u"medBlue", Rgb(0x0000CD)},
    {u"medOrchid", Rgb(0xBA55D3)},
    {u"medPurple", Rgb(0x9370DB)},
    {u"medSeaGreen", Rgb(0x3CB371)},
    {u"medSlateBlue", Rgb(0x7B68EE)},
    {u"medSpringGreen", Rgb(0x00FA9A)},
    {u"medTurquoise", Rgb(0x48D1CC)},
    {u"medVioletRed", Rgb(0xC71585)},
    {u"midnightBlue", Rgb(0x191970)},
    {u"mintCream", Rgb(0xF5FFFA)},
    {u"mistyRose", Rgb(0xFFE4E1)},
    {u"moccasin", Rgb(0xFFE4B5)},
    {u"navajoWhite", Rgb(0xFFDEAD)},
    {u"navy", Rgb(0x000080)},
    {u"oldLace", Rgb(0xFDF5E6)},
    {u"olive", Rgb(0x808000)},
    {u"oliveDrab", Rgb(0x6B8E23)},
    {u"orange", Rgb(0xFFA500)},
    {u"orangeRed", Rgb(0xFF4500)},
    {u"orchid", Rgb(0xDA70D6)},
    {u"paleGoldenrod", Rgb(0xEEE8AA)},
    {u"paleGreen", Rgb(0x98FB98)},
    {u"paleTurquoise", Rgb(0xAFEEEE)},
    {u"paleVioletRed", Rgb(0xDB7093)},
    {u"papayaWhip", Rgb(0xFFEFD5)},
    {u"peachPuff", Rgb(0xFFDAB9)},
    {u"peru", Rgb(0xCD853F)},
    {u"pink", Rgb(0xFFC0CB)},
    {u"plum", Rgb(0xDDA0DD)},
    {u"powderBlue", Rgb(0xB0E0E6)},
    {u"purple", Rgb(0x800080)},
    {u"red", Rgb(0xFF0000)},
    {u"rosyBrown", Rgb(0xBC8F8F)},
    {u"royalBlue", Rgb(0x4169E1)},
    {u"saddleBrown", Rgb(0x8B4513)},
    {u"salmon", Rgb(0xFA8072)},
    {u"sandyBrown", Rgb(0xF4A460)},
    {u"seaGreen", Rgb(0x2E8B57)},
    {u"seaShell", Rgb(0xFFF5EE)},
    {u"sienna", Rgb(0xA0522D)},
    {u"silver", Rgb(0xC0C0C0)},
    {u"skyBlue", Rgb(0x87CEEB)},
    {u"slateBlue", Rgb(0x6A5ACD)},
    {u"slateGray", Rgb(0x708090)},
    {u"snow", Rgb(0xFFFAFA)},
    {u"springGreen", Rgb(0x00FF7F)},
    {u"steelBlue", Rgb(0x4682B4)},
    {u"tan", Rgb(0xD2B48C)},
    {u"teal", Rgb(0x008080)},
    {u"thistle", Rgb(0xD8BFD8)},
    {u"tomato", Rgb(0xFF6347)},
    {u"turquoise", Rgb(0x40E0D0)},
    {u"violet", Rgb(0xEE82EE)},
    {u"wheat", Rgb(0xF5DEB3)},
    {u"white", Rgb(0xFFFFFF)},
    {u"whiteSmoke", Rgb(0xF5F5F5)},
    {u"yellow", Rgb(0xFFFF00)},
    {u"yellowGreen", Rgb(0x9ACD32)},
}};

// The order is by code unit, so capitals come before small letters. A new name has to go in its
// sorted place, and kPresetColourCount has to grow with it.
static_assert(IsSortedRecords(kPresetColours), "preset colours are searched by bisection");
// Spot checks that the entries are stored as 0x00BBGGRR: red must come out as 0x0000FF. The
// indices are fixed positions, so inserting a name ahead of either one means adjusting them.
static_assert(kPresetColours[7].name == u"black" && kPresetColours[7].colour == 0 &&
              kPresetColours[113].name == u"red" && kPresetColours[113].colour == 0x0000FF);

bool FindPresetColour(std::u16string_view name, uint32_t& colour) noexcept {
  const int32_t i = FindSortedRecord(name, kPresetColours);
  // A negative index means the name is not in the table; the caller's colour is then left
  // untouched.
  if (i < 0) return false;
  colour = kPresetColours[static_cast<size_t>(i)].colour;
  return true;
}

}  // namespace kw
