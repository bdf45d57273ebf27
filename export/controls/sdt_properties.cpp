// The readers of stored content-control properties as one table: per context the elements
// kept (in schema order where the schema orders them), per element its namespace, whether
// it states the control's type, its attributes with their checks and its children. One
// walker, without recursion, applies the table; what it does not list is dropped.
#include "export/controls/sdt_properties.h"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "export/controls/sdt_tokens.h"
#include "util/date_time.h"
#include "util/formatters.h"
#include "util/value_parsers.h"
#include "xml/stored_xml.h"
#include "xml/vocabulary.h"

namespace kw {

// ---- Value checks ------------------------------------------------------------------------

namespace sdtcheck {

namespace {

// Only ASCII digits count; digits of other scripts fail the checks built on this.
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsHexDigit(char16_t c) {
  return IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Twips per unit of the universal measures, as a fraction.
struct Unit {
  std::u16string_view name;
  // Fractions keep the conversion exact: a centimetre is 1440 / 2.54 twips, which is 72000 / 127
  // and has no finite decimal form.
  uint64_t twipsNum, twipsDen;
};
constexpr std::array<Unit, 6> kUnits{{
    {u"cm", 72000, 127}, {u"in", 1440, 1}, {u"mm", 7200, 127}, {u"pc", 240, 1}, {u"pi", 240, 1}, {u"pt", 20, 1},
}};

// "-?[0-9]+(\.[0-9]+)?(mm|cm|in|pt|pc|pi)" in a unit of (num / den) twips, when it is a
// whole number of that unit within [min, max].
bool UniversalMeasure(std::u16string_view s, bool allowSign, uint64_t unitNum, uint64_t unitDen, int64_t min,
                      int64_t max, int64_t& value) {
  bool negative = false;
  size_t i = 0;
  if (allowSign && i < s.size() && s[i] == u'-') negative = true, ++i;
  unsigned __int128 number = 0;
  unsigned __int128 scale = 1;
  size_t digits = 0;
  while (i < s.size() && IsDigit(s[i])) {
    // At most 18 digits, counted across both parts, keep the number below 10^18, so the products
    // below fit easily in 128 bits.
    if (++digits > 18) return false;
    number = number * 10 + static_cast<unsigned>(s[i++] - u'0');
  }
  if (digits == 0) return false;
  if (i < s.size() && s[i] == u'.') {
    ++i;
    size_t fraction = 0;
    while (i < s.size() && IsDigit(s[i])) {
      if (++digits > 18) return false;
      ++fraction;
      number = number * 10 + static_cast<unsigned>(s[i++] - u'0');
      scale *= 10;
    }
    if (fraction == 0) return false;
  }
  // Exactly two characters must remain, as every unit name has two. A missing unit, a space before
  // it or text after it fails here.
  if (s.size() - i != 2) return false;
  const std::u16string_view name = s.substr(i);
  const Unit* unit = nullptr;
  for (const Unit& u : kUnits)
    if (u.name == name) unit = &u;
  if (!unit) return false;
  // number / scale units of (twipsNum / twipsDen) twips, in units of (unitNum / unitDen).
  const unsigned __int128 num = number * unit->twipsNum * unitDen;
  // For "1.5pt" in half-points (10 twips) number is 15 and scale 10, so num is 15 * 20 = 300, den
  // is 10 * 10 = 100 and the result is 3. "1.2pt" gives 240 / 100, which leaves a remainder and is
  // refused rather than rounded.
  const unsigned __int128 den = scale * unit->twipsDen * unitNum;
  if (num % den != 0) return false;
  const unsigned __int128 whole = num / den;
  // This has to come before the cast to int64_t, which would otherwise cut off high bits and could
  // let a huge value pass the range test.
  if (whole > static_cast<unsigned __int128>(INT64_MAX)) return false;
  const int64_t v = negative ? -static_cast<int64_t>(whole) : static_cast<int64_t>(whole);
  if (v < min || v > max) return false;
  value = v;
  return true;
}

// A decimal of the type, or a universal measure converted exactly to its unit.
bool Measure(std::u16string_view in, std::u16string& out, bool allowSign, uint64_t unitNum, uint64_t unitDen) {
  // A bare number is taken to be in the target unit already, so it is tried first and only
  // rewritten in its standard form. For half-points "24" stays 24, and "12pt" becomes 12 * 20 / 10
  // = 24.
  if (allowSign) {
    int32_t v = 0;
    if (ParseInt32(in, v)) return out = FormatInt(v), true;
  } else {
    uint32_t v = 0;
    if (ParseUInt32(in, v)) return out = FormatUnsigned(v), true;
  }
  int64_t v = 0;
  // These limits match the 32-bit type written at the end, so the casts below lose nothing.
  const int64_t min = allowSign ? INT32_MIN : 0;
  const int64_t max = allowSign ? INT32_MAX : UINT32_MAX;
  if (!UniversalMeasure(in, allowSign, unitNum, unitDen, min, max, v)) return false;
  out = allowSign ? FormatInt(static_cast<int32_t>(v)) : FormatUnsigned(static_cast<uint32_t>(v));
  return true;
}

// Exactly n hex digits, kept with the letter case they were stored in.
bool HexDigits(std::u16string_view in, std::u16string& out, size_t n) {
  if (in.size() != n || !std::all_of(in.begin(), in.end(), IsHexDigit)) return false;
  out.assign(in);
  return true;
}

// Reads exactly n digits and moves i past them. On failure i may already have moved, so callers
// must give up rather than try another reading from there.
bool Digits(std::u16string_view s, size_t& i, size_t n, uint32_t& value) {
  value = 0;
  for (size_t k = 0; k < n; ++k, ++i) {
    if (i >= s.size() || !IsDigit(s[i])) return false;
    value = value * 10 + static_cast<uint32_t>(s[i] - u'0');
  }
  return true;
}

}  // namespace

bool OnOff(std::u16string_view in, std::u16string& out) {
  // NormalizeOnOff works in place, so the value is copied first; after a failure out must not be
  // used.
  out.assign(in);
  return NormalizeOnOff(out);
}

bool Int32(std::u16string_view in, std::u16string& out) {
  int32_t v = 0;
  if (!ParseInt32(in, v)) return false;
  out = FormatInt(v);
  return true;
}

bool UInt32(std::u16string_view in, std::u16string& out) {
  uint32_t v = 0;
  if (!ParseUInt32(in, v)) return false;
  out = FormatUnsigned(v);
  return true;
}

// The last two arguments are the target unit in twips as a fraction: 10 / 1 for a half-point, 20 /
// 1 for a point. An eighth of a point is 2.5 twips, hence 5 / 2, and "0.5pt" comes out as 4.
bool HalfPoints(std::u16string_view in, std::u16string& out) { return Measure(in, out, false, 10, 1); }
bool SignedHalfPoints(std::u16string_view in, std::u16string& out) { return Measure(in, out, true, 10, 1); }
bool Twips(std::u16string_view in, std::u16string& out) { return Measure(in, out, false, 1, 1); }
bool SignedTwips(std::u16string_view in, std::u16string& out) { return Measure(in, out, true, 1, 1); }
bool EighthPoints(std::u16string_view in, std::u16string& out) { return Measure(in, out, false, 5, 2); }
bool Points(std::u16string_view in, std::u16string& out) { return Measure(in, out, false, 20, 1); }

// The percent sign is optional on input and never written: "150%" and "150" both give 150. Values
// over 600 are refused.
bool TextScale(std::u16string_view in, std::u16string& out) {
  if (!in.empty() && in.back() == u'%') in.remove_suffix(1);
  uint32_t v = 0;
  if (!ParseUInt32(in, v) || v > 600) return false;
  out = FormatUnsigned(v);
  return true;
}

bool Color(std::u16string_view in, std::u16string& out) {
  if (in == u"auto") return out.assign(in), true;
  return HexDigits(in, out, 6);
}

bool Hex2(std::u16string_view in, std::u16string& out) { return HexDigits(in, out, 2); }
bool Hex4(std::u16string_view in, std::u16string& out) { return HexDigits(in, out, 4); }

// Only checks the form and ranges; a value that passes is copied as stored, without a change of
// time zone or precision.
bool DateTime(std::u16string_view s, std::u16string& out) {
  // -?YYYY(Y*)-MM-DDThh:mm:ss(.s+)?(Z|(+|-)hh:mm)?
  size_t i = 0;
  if (i < s.size() && s[i] == u'-') ++i;
  size_t yearDigits = 0;
  uint64_t year = 0;
  while (i < s.size() && IsDigit(s[i])) {
    // Nine digits at most keep the year well within its integer.
    if (++yearDigits > 9) return false;
    year = year * 10 + static_cast<uint64_t>(s[i++] - u'0');
  }
  // A year needs four digits and may have more only without a leading zero: "0999" passes, "02024"
  // fails, and so does year 0. The index skips a minus sign to look at the first digit.
  if (yearDigits < 4 || (yearDigits > 4 && s[s[0] == u'-' ? 1 : 0] == u'0') || year == 0) return false;
  uint32_t month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // Moves on even when the character does not match, which is harmless because each use returns
  // false at once.
  auto expect = [&](char16_t c) { return i < s.size() && s[i++] == c; };
  if (!expect(u'-') || !Digits(s, i, 2, month) || !expect(u'-') || !Digits(s, i, 2, day) || !expect(u'T') ||
      !Digits(s, i, 2, hour) || !expect(u':') || !Digits(s, i, 2, minute) || !expect(u':') ||
      !Digits(s, i, 2, second))
    return false;
  // Leap years repeat every 400 years, so the year is reduced to 400..799, which fits 32 bits and
  // is never zero. 2024 becomes 424, a leap year, and 1900 becomes 700, which is not.
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(month, static_cast<uint32_t>(year % 400 + 400)))
    return false;
  // Hour 24 is allowed only as 24:00:00, the end of the day.
  const bool midnight = hour == 24 && minute == 0 && second == 0;
  if ((hour > 23 && !midnight) || minute > 59 || second > 59) return false;
  if (i < s.size() && s[i] == u'.') {
    ++i;
    const size_t from = i;
    while (i < s.size() && IsDigit(s[i])) ++i;
    if (i == from) return false;
  }
  if (i < s.size()) {
    if (s[i] == u'Z') {
      ++i;
    } else if (s[i] == u'+' || s[i] == u'-') {
      ++i;
      uint32_t zh = 0, zm = 0;
      // Offsets reach 14:00 at most, so "+14:00" passes and "+14:30" fails.
      if (!Digits(s, i, 2, zh) || !expect(u':') || !Digits(s, i, 2, zm) || zm > 59 || zh > 14 || (zh == 14 && zm != 0))
        return false;
    }
  }
  // Anything left over, such as a trailing space, refuses the whole value.
  if (i != s.size()) return false;
  out.assign(s);
  return true;
}

}  // namespace sdtcheck

// ---- The table ---------------------------------------------------------------------------

namespace {

using V = std::u16string_view;

// Passes maps each of these to its function. A new check needs a case there, since a value without
// one is refused.
enum class Check : uint8_t {
  kAny, kOnOff, kBoolean, kList, kInt32, kUInt32, kHalfPoints, kSignedHalfPoints, kTwips, kSignedTwips,
  kEighthPoints, kPoints, kTextScale, kColor, kHex2, kHex4, kDateTime,
};

// Attribute flags.
constexpr uint8_t kRequired = 1;      // the element is dropped when this one is not kept
// This differs from kRequired in what a missing attribute does: with this flag alone, a missing or
// empty attribute is harmless and only a value that is present and wrong removes the element.
constexpr uint8_t kDropsElement = 2;  // a value that fails its check drops the element
constexpr uint8_t kReadWordName = 4;  // also read as a w: attribute
// The value 12 includes the bit of kReadWordName, so testing for it must compare the whole mask:
// flags of 4 masked with 12 give 4, which is not kWordNames.
constexpr uint8_t kWordNames = 12;    // also read as a w: attribute, and always written as one

// The list is consulted only for Check::kList. Attributes are written in the order of their rules,
// whatever order they were stored in.
struct AttrRule {
  At name;
  Check check;
  uint8_t flags = 0;
  std::span<const V> list = {};
};

enum class Family : uint8_t { kWord, kW14, kW15 };

enum class Kind : uint8_t {
  kAttributes,  // the listed attributes and, by its context, children
  kEmpty,       // written empty: nothing of its content is kept
  kOnOffEmpty,  // written empty (on); dropped when the stored value is explicitly off
};

// Contexts are named by value instead of linked by pointer, as the tables form a ring: the run
// property rules lead to the run change rules, whose w:rPr leads back to a part of the run
// property rules.
enum class Ctx : uint8_t {
  kNone, kSdtPr, kSdtEndPr, kRunProperties, kRunPropertiesOriginal, kListItems, kDate, kDocPart, kPlaceholder,
  kCheckBox, kRepeatingSection, kRunChange,
};

// A rule is found by element and family together, so one element name may appear twice in a table,
// as color and dataBinding do for w: and w15:.
struct ElemRule {
  El element;
  Family family = Family::kWord;
  Kind kind = Kind::kAttributes;
  bool type = false;  // states the control's type
  std::span<const AttrRule> attrs = {};
  Ctx children = Ctx::kNone;
  bool childRequired = false;  // dropped unless a child is kept
};

// An unordered context keeps stored order and also repeated children. Setting ordered therefore
// does more than sort: it cuts each rule down to a single child.
struct Context {
  std::span<const ElemRule> rules;  // in schema order
  bool ordered = false;             // children written in that order, each once
};

// Value lists.
constexpr V kLockValues[] = {u"contentLocked", u"sdtContentLocked", u"sdtLocked", u"unlocked"};
// List values are compared exactly, including letter case.
constexpr V kMappedAsValues[] = {u"date", u"dateTime", u"text"};
constexpr V kCalendarValues[] = {u"gregorian",   u"gregorianArabic",      u"gregorianMeFrench",
                                 u"gregorianUs", u"gregorianXlitEnglish", u"gregorianXlitFrench",
                                 u"hebrew",      u"hijri",                u"japan",
                                 u"korea",       u"none",                 u"saka",
                                 u"taiwan",      u"thai"};
constexpr V kAppearanceValues[] = {u"boundingBox", u"hidden", u"tags"};
constexpr V kLineBorders[] = {
    u"dashDotStroked",        u"dashSmallGap",          u"dashed",                u"dotDash",
    u"dotDotDash",            u"dotted",                u"double",                u"doubleWave",
    u"inset",                 u"outset",                u"single",                u"thick",
    u"thickThinLargeGap",     u"thickThinMediumGap",    u"thickThinSmallGap",     u"thinThickLargeGap",
    u"thinThickMediumGap",    u"thinThickSmallGap",     u"thinThickThinLargeGap", u"thinThickThinMediumGap",
    u"thinThickThinSmallGap", u"threeDEmboss",          u"threeDEngrave",         u"triple",
    u"wave"};
constexpr V kBracketValues[] = {u"angle", u"curly", u"none", u"round", u"square"};
constexpr V kEffectValues[] = {u"antsBlack", u"antsRed", u"blinkBackground", u"lights", u"none", u"shimmer", u"sparkle"};
constexpr V kEmphasisValues[] = {u"circle", u"comma", u"dot", u"none", u"underDot"};
constexpr V kHighlightValues[] = {u"black",     u"blue",       u"cyan",        u"darkBlue", u"darkCyan",  u"darkGray",
                                  u"darkGreen", u"darkMagenta", u"darkRed",    u"darkYellow", u"green",  u"lightGray",
                                  u"magenta",   u"none",       u"red",         u"white",    u"yellow"};
constexpr V kThemeFontValues[] = {u"majorAscii", u"majorBidi", u"majorEastAsia", u"majorHAnsi",
                                  u"minorAscii", u"minorBidi", u"minorEastAsia", u"minorHAnsi"};
constexpr V kShadingValues[] = {
    u"clear",         u"diagCross",      u"diagStripe",     u"horzCross",          u"horzStripe",
    u"nil",           u"pct10",          u"pct12",          u"pct15",              u"pct20",
    u"pct25",         u"pct30",          u"pct35",          u"pct37",              u"pct40",
    u"pct45",         u"pct5",           u"pct50",          u"pct55",              u"pct60",
    u"pct62",         u"pct65",          u"pct70",          u"pct75",              u"pct80",
    u"pct85",         u"pct87",          u"pct90",          u"pct95",              u"reverseDiagStripe",
    u"solid",         u"thinDiagCross",  u"thinDiagStripe", u"thinHorzCross",      u"thinHorzStripe",
    u"thinReverseDiagStripe", u"thinVertStripe", u"vertStripe"};
constexpr V kUnderlineValues[] = {u"dash",       u"dashDotDotHeavy", u"dashDotHeavy", u"dashLong",   u"dashLongHeavy",
                                  u"dashedHeavy", u"dotDash",        u"dotDotDash",   u"dotted",     u"dottedHeavy",
                                  u"double",     u"none",            u"single",       u"thick",      u"wave",
                                  u"wavyDouble", u"wavyHeavy",       u"words"};
constexpr V kVertAlignValues[] = {u"baseline", u"subscript", u"superscript"};
constexpr V kThemeColorValues[] = {u"dark1",   u"light1",     u"dark2",   u"light2",      u"accent1",
                                   u"accent2", u"accent3",    u"accent4", u"accent5",     u"accent6",
                                   u"hyperlink", u"followedHyperlink", u"none", u"background1", u"text1",
                                   u"background2", u"text2"};
// The sizes are pinned so that an entry lost or added by mistake stops the build. A deliberate
// change to one of these lists must change its count here too.
static_assert(std::size(kLineBorders) == 25 && std::size(kShadingValues) == 38 && std::size(kUnderlineValues) == 18 &&
              std::size(kHighlightValues) == 17 && std::size(kCalendarValues) == 14 && std::size(kThemeColorValues) == 17);

// Attribute lists.
constexpr AttrRule kValAny[] = {{At::val, Check::kAny, kRequired}};
constexpr AttrRule kValInt32[] = {{At::val, Check::kInt32, kRequired}};
constexpr AttrRule kValUInt32[] = {{At::val, Check::kUInt32, kRequired}};
// Not required, because the bare element already means on: <w:b/> is kept without an attribute.
constexpr AttrRule kValOnOff[] = {{At::val, Check::kOnOff}};
constexpr AttrRule kLock[] = {{At::val, Check::kList, 0, kLockValues}};
constexpr AttrRule kListControl[] = {{At::lastValue, Check::kAny}};
constexpr AttrRule kListItem[] = {{At::displayText, Check::kAny}, {At::value, Check::kAny}};
// A binding without both its path and its store item is dropped. An empty value counts as missing,
// so xpath="" drops it as well.
constexpr AttrRule kDataBinding[] = {
    {At::prefixMappings, Check::kAny}, {At::xpath, Check::kAny, kRequired}, {At::storeItemID, Check::kAny, kRequired}};
// These attributes are read under either w: or w15: and written under w:, although the element
// itself is w15:.
constexpr AttrRule kDataBindingW15[] = {{At::prefixMappings, Check::kAny, kWordNames},
                                        {At::xpath, Check::kAny, kRequired | kWordNames},
                                        {At::storeItemID, Check::kAny, kRequired | kWordNames}};
constexpr AttrRule kDate[] = {{At::fullDate, Check::kDateTime}};
constexpr AttrRule kMappedAs[] = {{At::val, Check::kList, 0, kMappedAsValues}};
constexpr AttrRule kCalendar[] = {{At::val, Check::kList, 0, kCalendarValues}};
constexpr AttrRule kW14Boolean[] = {{At::val, Check::kBoolean}};
constexpr AttrRule kCheckState[] = {{At::val, Check::kHex4}, {At::font, Check::kAny}};
constexpr AttrRule kAppearance[] = {{At::val, Check::kList, 0, kAppearanceValues}};
constexpr AttrRule kColorW15[] = {{At::val, Check::kColor, kRequired | kWordNames},
                                  {At::themeColor, Check::kList, kDropsElement | kWordNames, kThemeColorValues},
                                  {At::themeShade, Check::kHex2, kWordNames},
                                  {At::themeTint, Check::kHex2, kWordNames}};
constexpr AttrRule kW15String[] = {{At::val, Check::kAny, kRequired | kWordNames}};
// Read as w15:val or w:val but written as w15:val, since only kReadWordName is set.
constexpr AttrRule kW15Flag[] = {{At::val, Check::kBoolean, kReadWordName}};
constexpr AttrRule kBorder[] = {{At::val, Check::kList, kRequired, kLineBorders},
                                {At::shadow, Check::kOnOff},
                                {At::frame, Check::kOnOff},
                                {At::color, Check::kColor},
                                {At::sz, Check::kEighthPoints},
                                {At::space, Check::kPoints},
                                {At::themeColor, Check::kList, kDropsElement, kThemeColorValues},
                                {At::themeShade, Check::kHex2},
                                {At::themeTint, Check::kHex2}};
constexpr AttrRule kColor[] = {{At::val, Check::kColor, kRequired},
                               {At::themeColor, Check::kList, kDropsElement, kThemeColorValues},
                               {At::themeShade, Check::kHex2},
                               {At::themeTint, Check::kHex2}};
constexpr AttrRule kEastAsianLayout[] = {{At::id, Check::kInt32},
                                         {At::combine, Check::kOnOff},
                                         {At::combineBrackets, Check::kList, 0, kBracketValues},
                                         {At::vert, Check::kOnOff},
                                         {At::vertCompress, Check::kOnOff}};
constexpr AttrRule kEffect[] = {{At::val, Check::kList, kRequired, kEffectValues}};
constexpr AttrRule kEmphasis[] = {{At::val, Check::kList, kRequired, kEmphasisValues}};
// A missing id is accepted, but an id that is not a number removes the whole w:fitText.
constexpr AttrRule kFitText[] = {{At::val, Check::kTwips, kRequired}, {At::id, Check::kInt32, kDropsElement}};
constexpr AttrRule kHighlight[] = {{At::val, Check::kList, kRequired, kHighlightValues}};
constexpr AttrRule kValHalfPoints[] = {{At::val, Check::kHalfPoints, kRequired}};
constexpr AttrRule kValSignedHalfPoints[] = {{At::val, Check::kSignedHalfPoints, kRequired}};
constexpr AttrRule kValSignedTwips[] = {{At::val, Check::kSignedTwips, kRequired}};
constexpr AttrRule kLanguage[] = {{At::val, Check::kAny}, {At::eastAsia, Check::kAny}, {At::bidi, Check::kAny}};
constexpr AttrRule kFonts[] = {{At::ascii, Check::kAny},
                               {At::hAnsi, Check::kAny},
                               {At::eastAsia, Check::kAny},
                               {At::cs, Check::kAny},
                               {At::asciiTheme, Check::kList, 0, kThemeFontValues},
                               {At::hAnsiTheme, Check::kList, 0, kThemeFontValues},
                               {At::eastAsiaTheme, Check::kList, 0, kThemeFontValues},
                               {At::cstheme, Check::kList, 0, kThemeFontValues}};
// A change needs a valid id and a non-empty author. The date may be missing, but a malformed one
// drops the change together with the original properties inside it.
constexpr AttrRule kRunChange[] = {{At::id, Check::kInt32, kRequired | kDropsElement},
                                   {At::author, Check::kAny, kRequired},
                                   {At::date, Check::kDateTime, kDropsElement}};
constexpr AttrRule kShading[] = {{At::val, Check::kList, kRequired, kShadingValues},
                                 {At::color, Check::kColor},
                                 {At::themeColor, Check::kList, kDropsElement, kThemeColorValues},
                                 {At::themeTint, Check::kHex2},
                                 {At::themeShade, Check::kHex2},
                                 {At::fill, Check::kColor},
                                 {At::themeFill, Check::kList, kDropsElement, kThemeColorValues},
                                 {At::themeFillTint, Check::kHex2},
                                 {At::themeFillShade, Check::kHex2}};
constexpr AttrRule kUnderline[] = {{At::val, Check::kList, 0, kUnderlineValues},
                                   {At::color, Check::kColor},
                                   {At::themeColor, Check::kList, kDropsElement, kThemeColorValues},
                                   {At::themeTint, Check::kHex2},
                                   {At::themeShade, Check::kHex2}};
constexpr AttrRule kVertAlign[] = {{At::val, Check::kList, kRequired, kVertAlignValues}};
constexpr AttrRule kTextScale[] = {{At::val, Check::kTextScale}};

// The common form of the run properties that are simply on or off: one optional w:val and no
// children.
constexpr ElemRule Toggle(El e) { return {e, Family::kWord, Kind::kAttributes, false, kValOnOff}; }

// The children of w:rPr in the order of CT_RPr (w:oMath is left out: no w:rPr of a
// content control may hold it); w:rPrChange last, and only where a change may stand.
constexpr ElemRule kRunPropertyRules[] = {
    {El::rStyle, Family::kWord, Kind::kAttributes, false, kValAny},
    {El::rFonts, Family::kWord, Kind::kAttributes, false, kFonts},
    Toggle(El::b),
    Toggle(El::bCs),
    Toggle(El::i),
    Toggle(El::iCs),
    Toggle(El::caps),
    Toggle(El::smallCaps),
    Toggle(El::strike),
    Toggle(El::dstrike),
    Toggle(El::outline),
    Toggle(El::shadow),
    Toggle(El::emboss),
    Toggle(El::imprint),
    Toggle(El::noProof),
    Toggle(El::snapToGrid),
    Toggle(El::vanish),
    Toggle(El::webHidden),
    {El::color, Family::kWord, Kind::kAttributes, false, kColor},
    {El::spacing, Family::kWord, Kind::kAttributes, false, kValSignedTwips},
    {El::w, Family::kWord, Kind::kAttributes, false, kTextScale},
    {El::kern, Family::kWord, Kind::kAttributes, false, kValHalfPoints},
    {El::position, Family::kWord, Kind::kAttributes, false, kValSignedHalfPoints},
    {El::sz, Family::kWord, Kind::kAttributes, false, kValHalfPoints},
    {El::szCs, Family::kWord, Kind::kAttributes, false, kValHalfPoints},
    {El::highlight, Family::kWord, Kind::kAttributes, false, kHighlight},
    {El::u, Family::kWord, Kind::kAttributes, false, kUnderline},
    {El::effect, Family::kWord, Kind::kAttributes, false, kEffect},
    {El::bdr, Family::kWord, Kind::kAttributes, false, kBorder},
    {El::shd, Family::kWord, Kind::kAttributes, false, kShading},
    {El::fitText, Family::kWord, Kind::kAttributes, false, kFitText},
    {El::vertAlign, Family::kWord, Kind::kAttributes, false, kVertAlign},
    Toggle(El::rtl),
    Toggle(El::cs),
    {El::em, Family::kWord, Kind::kAttributes, false, kEmphasis},
    {El::lang, Family::kWord, Kind::kAttributes, false, kLanguage},
    {El::eastAsianLayout, Family::kWord, Kind::kAttributes, false, kEastAsianLayout},
    Toggle(El::specVanish),
    {El::rPrChange, Family::kWord, Kind::kAttributes, false, kRunChange, Ctx::kRunChange, true},
};
// Everything but the last rule, so the original properties inside a w:rPrChange cannot hold
// another change. This relies on w:rPrChange staying the last entry, and it also bounds how deep
// the walk can go.
constexpr std::span<const ElemRule> kRunPropertiesOriginal(kRunPropertyRules, std::size(kRunPropertyRules) - 1);

// This w:rPr has no required child, so an empty one is still kept and satisfies the childRequired
// of w:rPrChange. A change from no formatting at all therefore survives.
constexpr ElemRule kRunChangeRules[] = {
    {El::rPr, Family::kWord, Kind::kAttributes, false, {}, Ctx::kRunPropertiesOriginal},
};

// Must be used with an unordered context: an ordered one keeps one child per rule, which would
// reduce every list to its first item.
constexpr ElemRule kListItemRules[] = {{El::listItem, Family::kWord, Kind::kAttributes, false, kListItem}};

constexpr ElemRule kDateRules[] = {
    {El::dateFormat, Family::kWord, Kind::kAttributes, false, kValAny},
    {El::lid, Family::kWord, Kind::kAttributes, false, kValAny},
    {El::storeMappedDataAs, Family::kWord, Kind::kAttributes, false, kMappedAs},
    {El::calendar, Family::kWord, Kind::kAttributes, false, kCalendar},
};

// Shared by docPartList and docPartObj, which differ only in the element that states the type.
constexpr ElemRule kDocPartRules[] = {
    {El::docPartGallery, Family::kWord, Kind::kAttributes, false, kValAny},
    {El::docPartCategory, Family::kWord, Kind::kAttributes, false, kValAny},
    {El::docPartUnique, Family::kWord, Kind::kOnOffEmpty},
};

constexpr ElemRule kPlaceholderRules[] = {{El::docPart, Family::kWord, Kind::kAttributes, false, kValAny}};

constexpr ElemRule kCheckBoxRules[] = {
    {El::checked, Family::kW14, Kind::kAttributes, false, kW14Boolean},
    {El::checkedState, Family::kW14, Kind::kAttributes, false, kCheckState},
    {El::uncheckedState, Family::kW14, Kind::kAttributes, false, kCheckState},
};

// Both children belong to the w15 family, and their w:val spelling is accepted too, but the title
// is written as w:val and the flag as w15:val.
constexpr ElemRule kRepeatingSectionRules[] = {
    {El::sectionTitle, Family::kW15, Kind::kAttributes, false, kW15String},
    {El::doNotAllowInsertDeleteSection, Family::kW15, Kind::kAttributes, false, kW15Flag},
};

// The children of w:sdtPr; they keep their stored order.
constexpr ElemRule kSdtPrRules[] = {
    {El::alias, Family::kWord, Kind::kAttributes, false, kValAny},
    {El::bibliography, Family::kWord, Kind::kEmpty, true},
    {El::citation, Family::kWord, Kind::kEmpty, true},
    {El::comboBox, Family::kWord, Kind::kAttributes, true, kListControl, Ctx::kListItems},
    {El::dataBinding, Family::kWord, Kind::kAttributes, false, kDataBinding},
    {El::date, Family::kWord, Kind::kAttributes, true, kDate, Ctx::kDate},
    {El::docPartList, Family::kWord, Kind::kAttributes, true, {}, Ctx::kDocPart},
    {El::docPartObj, Family::kWord, Kind::kAttributes, true, {}, Ctx::kDocPart},
    {El::dropDownList, Family::kWord, Kind::kAttributes, true, kListControl, Ctx::kListItems},
    {El::equation, Family::kWord, Kind::kEmpty, true},
    {El::group, Family::kWord, Kind::kEmpty, true},
    {El::id, Family::kWord, Kind::kAttributes, false, kValInt32},
    {El::label, Family::kWord, Kind::kAttributes, false, kValInt32},
    {El::lock, Family::kWord, Kind::kAttributes, false, kLock},
    {El::picture, Family::kWord, Kind::kEmpty, true},
    {El::placeholder, Family::kWord, Kind::kAttributes, false, {}, Ctx::kPlaceholder, true},
    {El::rPr, Family::kWord, Kind::kAttributes, false, {}, Ctx::kRunProperties},
    {El::richText, Family::kWord, Kind::kEmpty, true},
    {El::showingPlcHdr, Family::kWord, Kind::kOnOffEmpty},
    {El::tabIndex, Family::kWord, Kind::kAttributes, false, kValUInt32},
    {El::tag, Family::kWord, Kind::kAttributes, false, kValAny},
    {El::temporary, Family::kWord, Kind::kOnOffEmpty},
    {El::text, Family::kWord, Kind::kEmpty, true},
    {El::checkbox, Family::kW14, Kind::kAttributes, true, {}, Ctx::kCheckBox},
    {El::entityPicker, Family::kW14, Kind::kEmpty, true},
    {El::appearance, Family::kW15, Kind::kAttributes, false, kAppearance},
    {El::color, Family::kW15, Kind::kAttributes, false, kColorW15},
    {El::dataBinding, Family::kW15, Kind::kAttributes, false, kDataBindingW15},
    {El::repeatingSection, Family::kW15, Kind::kAttributes, true, {}, Ctx::kRepeatingSection},
    {El::repeatingSectionItem, Family::kW15, Kind::kEmpty, true},
    {El::webExtensionCreated, Family::kW15, Kind::kAttributes, false, kW15Flag},
    {El::webExtensionLinked, Family::kW15, Kind::kAttributes, false, kW15Flag},
};

// Its context is unordered, so more than one w:rPr would be kept here, each with its own children
// sorted.
constexpr ElemRule kSdtEndPrRules[] = {{El::rPr, Family::kWord, Kind::kAttributes, false, {}, Ctx::kRunProperties}};

// The two root rules are handed straight to Read and not looked up in a context. They list no
// attributes, so Begin cannot drop the root.
constexpr ElemRule kSdtPrRule{El::sdtPr, Family::kWord, Kind::kAttributes, false, {}, Ctx::kSdtPr};
constexpr ElemRule kSdtEndPrRule{El::sdtEndPr, Family::kWord, Kind::kAttributes, false, {}, Ctx::kSdtEndPr};

Context ContextOf(Ctx c) {
  switch (c) {
    case Ctx::kSdtPr: return {kSdtPrRules, false};
    case Ctx::kSdtEndPr: return {kSdtEndPrRules, false};
    case Ctx::kRunProperties: return {kRunPropertyRules, true};
    case Ctx::kRunPropertiesOriginal: return {kRunPropertiesOriginal, true};
    case Ctx::kListItems: return {kListItemRules, false};
    case Ctx::kDate: return {kDateRules, true};
    case Ctx::kDocPart: return {kDocPartRules, true};
    case Ctx::kPlaceholder: return {kPlaceholderRules, true};
    case Ctx::kCheckBox: return {kCheckBoxRules, true};
    case Ctx::kRepeatingSection: return {kRepeatingSectionRules, true};
    case Ctx::kRunChange: return {kRunChangeRules, true};
    case Ctx::kNone: break;
  }
  // No context means no rules, so no child can match.
  return {};
}

Ns PushNamespace(Family f) {
  switch (f) {
    case Family::kW14: return Ns::Word2010;
    case Family::kW15: return Ns::Word2012;
    case Family::kWord: break;
  }
  // Elements read from the strict namespace are written in the transitional one as well, so the
  // output uses a single w: namespace.
  return Ns::WordMain;
}

bool IsWord(int32_t ns) { return ns == Id(Ns::WordMain) || ns == Id(Ns::StrictWordMain); }

bool InFamily(Family f, int32_t ns) {
  // A name without a namespace fits any family, which covers attributes stored without a prefix.
  if (ns == kNoNamespace) return true;
  switch (f) {
    case Family::kW14: return ns == Id(Ns::Word2010);
    case Family::kW15: return ns == Id(Ns::Word2012);
    case Family::kWord: break;
  }
  return IsWord(ns);
}

// On success out holds the text to write, which may differ from the input, as with "12pt" becoming
// 24 for half-points. On failure its content means nothing and must not be written.
bool Passes(const AttrRule& rule, std::u16string_view in, std::u16string& out) {
  namespace c = sdtcheck;
  switch (rule.check) {
    case Check::kAny: return out.assign(in), true;
    case Check::kOnOff: return c::OnOff(in, out);
    case Check::kBoolean: return IsXsdBoolean(in) && (out.assign(in), true);
    case Check::kList: return std::find(rule.list.begin(), rule.list.end(), in) != rule.list.end() && (out.assign(in), true);
    case Check::kInt32: return c::Int32(in, out);
    case Check::kUInt32: return c::UInt32(in, out);
    case Check::kHalfPoints: return c::HalfPoints(in, out);
    case Check::kSignedHalfPoints: return c::SignedHalfPoints(in, out);
    case Check::kTwips: return c::Twips(in, out);
    case Check::kSignedTwips: return c::SignedTwips(in, out);
    case Check::kEighthPoints: return c::EighthPoints(in, out);
    case Check::kPoints: return c::Points(in, out);
    case Check::kTextScale: return c::TextScale(in, out);
    case Check::kColor: return c::Color(in, out);
    case Check::kHex2: return c::Hex2(in, out);
    case Check::kHex4: return c::Hex4(in, out);
    case Check::kDateTime: return c::DateTime(in, out);
  }
  return false;
}

// A stored on/off element that says "off" explicitly.
bool ExplicitlyOff(const StoredXmlNode& node, Family family) {
  // The first w:val found decides. An element without one counts as on, and so does one with an
  // unknown value.
  for (const StoredXmlAttribute& a : node.Attributes()) {
    if (a.attributeId != Id(At::val) || !InFamily(family, a.nsId)) continue;
    return a.value == u"0" || a.value == u"false" || a.value == u"off";
  }
  return false;
}

// Walks the stored tree depth first with its own stack of frames and writes to the stream as it
// goes. Begin pushes an element before it is known to be wanted, and a later failure cuts the
// stream back to where that element began. Finish sorts the children and pushes the end record,
// and Kept then reports the finished range to the parent.
class PropertyReader {
 public:
  PropertyReader(SdtTokenStream& stream, int32_t* typeElement) : m_stream(stream), m_typeElement(typeElement) {}

  void Read(const StoredXmlNode& root, const ElemRule& rule) {
    if (!Begin(root, rule)) return;
    // m_start still holds the place of the element just begun, and the stream size is now the
    // place after its attributes, where the children will start.
    m_frames.push_back({&root, &rule, ContextOf(rule.children), 0, m_start, m_stream.Size(), 0});
    while (!m_frames.empty()) {
      const size_t top = m_frames.size() - 1;
      // Offer may push a frame and move the vector's storage, which leaves this reference
      // dangling. That is why nextChild is advanced before the call, Offer gets an index, and the
      // loop starts again without touching f.
      Frame& f = m_frames[top];
      if (f.nextChild < f.node->ChildCount()) {
        const StoredXmlNode& child = f.node->Child(f.nextChild++);
        Offer(top, child);
        continue;
      }
      Finish();
    }
  }

 private:
  // A kept child as the range [from, to) of stream records, its end record included, with the
  // index of its rule as rank.
  struct Span {
    size_t from, to, rank;
  };
  struct Frame {
    // Points into the stored tree without owning it, so the tree must stay unchanged until Read
    // returns.
    const StoredXmlNode* node;
    const ElemRule* rule;
    Context context;
    size_t nextChild;
    size_t start;         // its element record
    size_t contentStart;  // its children
    size_t rank;          // its place among its parent's rules
    std::vector<Span> kept = {};
  };

  // One child of the element of frame `top`.
  void Offer(size_t top, const StoredXmlNode& child) {
    // Text and other nodes that are not elements are dropped, even inside an element that is kept.
    if (!child.IsElement()) return;
    const Context& context = m_frames[top].context;
    const ElemRule* rule = nullptr;
    size_t rank = 0;
    for (size_t i = 0; i < context.rules.size() && !rule; ++i) {
      const ElemRule& r = context.rules[i];
      // The rank is the position in the table, so the order of the rules is the order of the
      // output in ordered contexts.
      if (Id(r.element) == child.ElementId() && InFamily(r.family, child.NamespaceId())) rule = &r, rank = i;
    }
    if (!rule) return;
    // The type is recorded only once an element has been kept. A w:date dropped for a failed check
    // would not block a later w:text, but a kept one makes every later type element disappear.
    if (rule->type && *m_typeElement != -1) return;  // the control has its type already
    // Tested before Begin, so there is nothing to take back from the stream.
    if (rule->kind == Kind::kOnOffEmpty && ExplicitlyOff(child, rule->family)) return;
    if (!Begin(child, *rule)) return;
    // Without children to visit, the element is closed at once and needs no frame. For the kinds
    // written empty this is also what discards their stored content.
    if (rule->kind != Kind::kAttributes || rule->children == Ctx::kNone) {
      m_stream.PushEnd();
      Kept(top, *rule, m_start, rank);
      return;
    }
    // The start is copied into the frame because the Begin of the first child overwrites m_start.
    m_frames.push_back({&child, rule, ContextOf(rule->children), 0, m_start, m_stream.Size(), rank});
  }

  // The element of the top frame has had all its children.
  void Finish() {
    // Moved out before the pop, since its range and kept children are still needed below.
    Frame f = std::move(m_frames.back());
    m_frames.pop_back();
    if (f.rule->childRequired && f.kept.empty()) {
      // Takes back the element start and attributes; the parent never hears of it, so it counts
      // neither as a kept child nor as a type.
      m_stream.Truncate(f.start);
      return;
    }
    if (f.context.ordered && !f.kept.empty()) {
      // Stability decides which duplicate survives. Children stored as i, b, i have ranks 4, 2, 4
      // and sort to b, first i, second i; the loop below then skips the second i because its rank
      // equals the one before.
      std::stable_sort(f.kept.begin(), f.kept.end(), [](const Span& a, const Span& b) { return a.rank < b.rank; });
      // Each child at most once: the first one stored stays.
      std::vector<std::pair<size_t, size_t>> spans;
      for (size_t i = 0; i < f.kept.size(); ++i)
        if (i == 0 || f.kept[i].rank != f.kept[i - 1].rank) spans.emplace_back(f.kept[i].from, f.kept[i].to);
      // Has to run before the end record is pushed, while the stream from contentStart on holds
      // nothing but the children that the ranges describe.
      m_stream.Reorder(f.contentStart, spans);
    }
    m_stream.PushEnd();
    // The size is read only after the reordering and the end record, so the parent gets the final
    // range even when duplicates were removed. The root has no parent to tell.
    if (!m_frames.empty()) Kept(m_frames.size() - 1, *f.rule, f.start, f.rank);
  }

  // To be called only after the end record is pushed, because the current stream size is taken as
  // the end of the child.
  void Kept(size_t parent, const ElemRule& rule, size_t from, size_t rank) {
    m_frames[parent].kept.push_back({from, m_stream.Size(), rank});
    if (rule.type && *m_typeElement == -1) *m_typeElement = Id(rule.element);
  }

  // The element start and its kept attributes; false (nothing pushed) when it is dropped.
  bool Begin(const StoredXmlNode& node, const ElemRule& rule) {
    // Callers read this after Begin returns, so it must be used or copied before the next Begin.
    m_start = m_stream.Size();
    const int32_t ns = Id(PushNamespace(rule.family));
    m_stream.PushElementStart(Id(rule.element), ns);
    // The kinds written empty lose their stored attributes here too.
    if (rule.kind != Kind::kAttributes) return true;
    for (const AttrRule& a : rule.attrs) {
      const StoredXmlAttribute* stored = nullptr;
      for (const StoredXmlAttribute& s : node.Attributes()) {
        // The first stored attribute that matches in name and namespace is used, and later matches
        // are ignored even if its value then fails.
        if (s.attributeId != Id(a.name)) continue;
        if (InFamily(rule.family, s.nsId) || ((a.flags & kReadWordName) && IsWord(s.nsId))) {
          stored = &s;
          break;
        }
      }
      bool kept = false;
      // An empty value is treated as a missing attribute: it is not written, does not trigger
      // kDropsElement, and fails kRequired.
      if (stored && !stored->value.empty()) {
        if (Passes(a, stored->value, m_value)) {
          // An attribute the stream does not take counts as not kept, so a required one then
          // removes the element below.
          kept = m_stream.PushAttribute(Id(a.name), (a.flags & kWordNames) == kWordNames ? Id(Ns::WordMain) : ns, m_value);
        } else if (a.flags & kDropsElement) {
          m_stream.Truncate(m_start);
          return false;
        }
      }
      // Catches every way of losing a required attribute: missing, empty, failing its check or not
      // taken by the stream.
      if (!kept && (a.flags & kRequired)) {
        m_stream.Truncate(m_start);
        return false;
      }
    }
    return true;
  }

  SdtTokenStream& m_stream;
  // Holds -1 until a type element has been kept, then the id of that element. The caller owns the
  // variable.
  int32_t* m_typeElement;
  std::vector<Frame> m_frames;
  // A scratch buffer reused for every checked value; its content counts only between Passes and
  // PushAttribute.
  std::u16string m_value;
  size_t m_start = 0;
};

}  // namespace

// typeElement should be -1 on entry, as any other value makes the reader drop every type element.
// It stays -1 when no type is kept. Properties that are dropped do not affect the result, which is
// true in all cases.
bool ReadSdtProperties(const StoredXmlNode& sdtPr, SdtTokenStream& stream, int32_t& typeElement) {
  PropertyReader(stream, &typeElement).Read(sdtPr, kSdtPrRule);
  return true;
}

bool ReadSdtEndProperties(const StoredXmlNode& sdtEndPr, SdtTokenStream& stream) {
  // No rule reachable from w:sdtEndPr states a type, so this only fills the reader's parameter.
  int32_t unused = -1;
  PropertyReader(stream, &unused).Read(sdtEndPr, kSdtEndPrRule);
  return true;
}

}  // namespace kw
