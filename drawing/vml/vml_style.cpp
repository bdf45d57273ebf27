// The multi-valued VML attributes: "style" items, coordinate pairs, insets and booleans.
#include "drawing/vml/vml_style.h"

#include <algorithm>
#include <array>

#include "drawing/drawing_objects.h"
#include "drawing/objects/object_tree.h"
#include "util/measures.h"
#include "util/sorted_table.h"
#include "util/value_parsers.h"

namespace kw {

namespace {

using Name = std::u16string_view;

// The order carries meaning: the two false spellings come first, and ReadVmlBoolean tests the
// index.
constexpr std::array<Name, 4> kBooleanNames{u"f", u"false", u"t", u"true"};
static_assert(IsSortedOrdinal(kBooleanNames));

// The style properties, sorted; the enumerators follow the same order.
constexpr std::array<Name, 26> kStyleNames{
    u"height",
    u"left",
    u"margin-bottom",
    u"margin-left",
    u"margin-right",
    u"margin-top",
    u"mso-height-percent",
    u"mso-height-relative",
    u"mso-left-percent",
    u"mso-position-horizontal",
    u"mso-position-horizontal-relative",
    u"mso-position-vertical",
    u"mso-position-vertical-relative",
    u"mso-top-percent",
    u"mso-width-percent",
    u"mso-width-relative",
    u"mso-wrap-distance-bottom",
    u"mso-wrap-distance-left",
    u"mso-wrap-distance-right",
    u"mso-wrap-distance-top",
    u"mso-wrap-style",
    u"position",
    u"top",
    u"visibility",
    u"width",
    u"z-index",
};
// This checks the sorting but not the match with the enumerators below. A found index is cast
// straight to Style, so a new property needs its enumerator at the same place: "left" is at index
// 1, as is kLeft.
static_assert(IsSortedOrdinal(kStyleNames));
enum class Style : int32_t {
  kHeight, kLeft, kMarginBottom, kMarginLeft, kMarginRight, kMarginTop, kHeightPercent, kHeightRelative,
  kLeftPercent, kHorizontal, kHorizontalRelative, kVertical, kVerticalRelative, kTopPercent, kWidthPercent,
  kWidthRelative, kWrapBottom, kWrapLeft, kWrapRight, kWrapTop, kWrapStyle, kPosition, kTop, kVisibility,
  kWidth, kZIndex,
};

// The names and codes are paired by index, here and in the tables below. Two names may share a
// code: "from-left" and "left" both give 1.
constexpr std::array<Name, 7> kHAlignNames{u"absolute", u"center", u"from-left", u"inside", u"left", u"outside", u"right"};
constexpr std::array<int32_t, 7> kHAlignCodes{0, 2, 1, 4, 1, 5, 3};
constexpr std::array<Name, 7> kVAlignNames{u"absolute", u"bottom", u"center", u"from-top", u"inside", u"outside", u"top"};
constexpr std::array<int32_t, 7> kVAlignCodes{0, 3, 2, 1, 4, 5, 1};
constexpr std::array<Name, 8> kHRelativeNames{u"char",   u"inner-margin-area", u"left-margin-area", u"margin",
                                              u"outer-margin-area", u"page", u"right-margin-area", u"text"};
constexpr std::array<int32_t, 8> kHRelativeCodes{3, 7, 4, 0, 6, 1, 5, 2};
// "char" and "line" share code 3, and the codes differ from the horizontal ones: "text" is 2 in
// both, but "margin-area" names do not carry over.
constexpr std::array<Name, 9> kVRelativeNames{u"bottom-margin-area", u"char", u"inner-margin-area", u"line", u"margin",
                                              u"outer-margin-area",  u"page", u"text", u"top-margin-area"};
constexpr std::array<int32_t, 9> kVRelativeCodes{5, 3, 6, 3, 0, 7, 1, 2, 4};
constexpr std::array<Name, 6> kWidthRelativeNames{u"inner-margin-area", u"left-margin-area", u"margin",
                                                  u"outer-margin-area", u"page", u"right-margin-area"};
constexpr std::array<int32_t, 6> kWidthRelativeCodes{4, 2, 0, 5, 1, 3};
constexpr std::array<Name, 6> kHeightRelativeNames{u"bottom-margin-area", u"inner-margin-area", u"margin",
                                                   u"outer-margin-area",  u"page", u"top-margin-area"};
constexpr std::array<int32_t, 6> kHeightRelativeCodes{3, 4, 0, 5, 1, 2};
static_assert(IsSortedOrdinal(kHAlignNames) && IsSortedOrdinal(kVAlignNames) && IsSortedOrdinal(kHRelativeNames) &&
              IsSortedOrdinal(kVRelativeNames) && IsSortedOrdinal(kWidthRelativeNames) &&
              IsSortedOrdinal(kHeightRelativeNames));

template <class Names, class Codes>
int32_t CodeOf(Name text, const Names& names, const Codes& codes) noexcept {
  const int32_t i = FindSortedName(text, names);
  return i < 0 ? -1 : codes[static_cast<size_t>(i)];
}

bool IsSpace(char16_t c) noexcept { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

Name TrimEnd(Name s) noexcept {
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

// A percentage in tenths of a percent from -10000 to 10000 into thousandths of a percent
// (true); -10001 unsets it; anything else leaves it alone.
bool ReadPercent(Name value, int32_t& field) noexcept {
  // "500" is stored as 50000. The result is true only when a percentage is now set, and the
  // callers then drop the named alignment; after -10001 it is false and the alignment stays.
  int32_t v = 0;
  if (!ParseInt32(value, v)) return false;
  if (v == -10001) field = kUnsetPercent32;
  else if (v >= -10000 && v <= 10000) field = v * 100;
  else return false;
  return field != kUnsetPercent32;
}

int32_t WrapDistance(Name value, uint32_t dpi) noexcept {
  // A number without a unit counts as EMU, and negative distances become 0.
  return std::max(ParseCssLength(value, dpi, 0, static_cast<int32_t>(CssUnit::kEmu)), 0);
}

// The items of a list separated by commas or spaces: fn(index, token) for each non-empty
// token; an empty place between two commas only counts.
template <class Fn>
void ForEachListItem(Name text, size_t maxItems, Fn fn) {
  // For "10,,20" the calls are (0, "10") and (2, "20"): the empty place uses up index 1. Spaces
  // around a comma belong to the same separator, so "10 , 20" has two items. Each round moves
  // forward or returns, so the loop ends.
  size_t pos = 0, index = 0;
  while (index < maxItems) {
    while (pos < text.size() && IsSpace(text[pos])) ++pos;
    if (pos >= text.size()) return;
    const size_t start = pos;
    while (pos < text.size() && text[pos] != u',' && !IsSpace(text[pos])) ++pos;
    if (pos > start) fn(index, text.substr(start, pos - start));
    while (pos < text.size() && IsSpace(text[pos])) ++pos;
    if (pos < text.size() && text[pos] == u',') ++pos;
    ++index;
  }
}

}  // namespace

bool ReadVmlBoolean(std::u16string_view text) noexcept {
  const int32_t i = FindSortedName(text, kBooleanNames);
  // Only "f" and "false", at indexes 0 and 1, read as false. Anything not in the table gives -1
  // and counts as true.
  return i < 0 || i >= 2;
}

int ParseCoordPair(std::u16string_view text, int32_t& first, int32_t& second) noexcept {
  // A number that is missing leaves its variable alone, so callers pass in their defaults: ",500"
  // changes only the second and returns 1.
  int count = 0;
  ForEachListItem(text, 2, [&](size_t index, Name token) {
    (index == 0 ? first : second) = ParseDecimalInt(token, true);
    ++count;
  });
  return count;
}

void ParseVmlStyle(CFIShape& object, std::u16string_view style, uint32_t dpiX, uint32_t dpiY) noexcept {
  // The parent must already be set when the style is read. Bare numbers of a group member are
  // coordinate units, which EndVmlGroup later rescales; elsewhere they follow the ordinary rule
  // for a number without a unit.
  const bool member = object.parent != nullptr;
  const int32_t bareUnit = static_cast<int32_t>(member ? CssUnit::kPlain : CssUnit::kNone);
  size_t pos = 0;
  while (pos < style.size()) {
    while (pos < style.size() && IsSpace(style[pos])) ++pos;
    const size_t nameStart = pos;
    while (pos < style.size() && style[pos] != u':' && style[pos] != u';') ++pos;
    // What was applied before that item stays: in "left:10;x;top:5" left is set and top is never
    // reached.
    if (pos >= style.size() || style[pos] != u':') return;  // an item without a colon ends the list
    const Name name = TrimEnd(style.substr(nameStart, pos - nameStart));
    ++pos;
    while (pos < style.size() && IsSpace(style[pos])) ++pos;
    Name value;
    if (pos < style.size() && (style[pos] == u'"' || style[pos] == u'\'')) {
      // A quoted value may contain semicolons. Text between the closing quote and the next
      // semicolon is skipped, and a quote that is never closed takes the rest of the style.
      const char16_t quote = style[pos++];
      const size_t start = pos;
      while (pos < style.size() && style[pos] != quote) ++pos;
      value = style.substr(start, pos - start);
      if (pos < style.size()) ++pos;
      while (pos < style.size() && style[pos] != u';') ++pos;
    } else {
      const size_t start = pos;
      while (pos < style.size() && style[pos] != u';') ++pos;
      value = TrimEnd(style.substr(start, pos - start));
    }
    if (pos < style.size()) ++pos;  // the ";"
    // An empty name or value ends the list too, whereas a property that is not in the table is
    // merely passed over.
    if (name.empty() || value.empty()) return;

    const int32_t property = FindSortedName(name, kStyleNames);
    if (property < 0) continue;
    const bool automatic = value == u"auto";
    auto length = [&](uint32_t dpi) { return ParseCssLength(value, dpi, 0, bareUnit); };
    switch (static_cast<Style>(property)) {
      case Style::kLeft:
      // Both spellings write the same field, so the later one in the style wins; the same holds
      // for top and margin-top.
      case Style::kMarginLeft:
        if (!automatic) object.left = length(dpiX);
        break;
      case Style::kTop:
      case Style::kMarginTop:
        if (!automatic) object.top = length(dpiY);
        break;
      case Style::kWidth:
        // This stores the width itself, not an edge, and the height goes into bottom likewise.
        // ApplySizeRule adds left and top afterwards.
        if (!automatic) object.right = length(dpiX);
        break;
      case Style::kHeight:
        if (!automatic) object.bottom = length(dpiY);
        break;
      case Style::kPosition:
        // For an object outside a group, "absolute" and "static" each clear the flags of the other
        // kinds of placement, so the last one given holds. Other values change nothing, and
        // "static" is ignored on a group member.
        if (value == u"absolute") {
          if (member) {
            object.flags |= CFIShape::kHasParent;
          } else {
            object.flags |= CFIShape::kKeepAtRangeStart;
            object.flags &= ~(CFIShape::kAsCharacter | CFIShape::kGraphicFrame | CFIShape::kInlineObject);
          }
        } else if (value == u"static" && !member) {
          object.flags |= CFIShape::kInlineObject;
          object.flags &= ~(CFIShape::kKeepAtRangeStart | CFIShape::kAsCharacter | CFIShape::kGraphicFrame);
        }
        break;
      case Style::kHorizontal: {
        const int32_t code = CodeOf(value, kHAlignNames, kHAlignCodes);
        if (code >= 0) {
          object.hAlign = code;
          // A named alignment and a percentage exclude each other: setting one unsets the other,
          // so the later item wins. The vertical pair works in the same way.
          object.hPct = kUnsetPercent32;
        }
        break;
      }
      case Style::kHorizontalRelative: {
        const int32_t code = CodeOf(value, kHRelativeNames, kHRelativeCodes);
        if (code >= 0) object.hRelativeFrom = code;
        break;
      }
      case Style::kLeftPercent: {
        if (ReadPercent(value, object.hPct)) object.hAlign = -1;
        break;
      }
      case Style::kVertical: {
        const int32_t code = CodeOf(value, kVAlignNames, kVAlignCodes);
        if (code >= 0) {
          object.vAlign = code;
          object.vPct = kUnsetPercent32;
        }
        break;
      }
      case Style::kVerticalRelative: {
        const int32_t code = CodeOf(value, kVRelativeNames, kVRelativeCodes);
        if (code >= 0) SetVerticalRelativeFrom(object, code);
        break;
      }
      case Style::kTopPercent: {
        if (ReadPercent(value, object.vPct)) object.vAlign = -1;
        break;
      }
      // Width and height have no named alternative to cancel, so the result is not needed.
      case Style::kWidthPercent: ReadPercent(value, object.widthPct); break;
      case Style::kHeightPercent: ReadPercent(value, object.heightPct); break;
      case Style::kWidthRelative: {
        const int32_t code = CodeOf(value, kWidthRelativeNames, kWidthRelativeCodes);
        if (code >= 0) object.widthRelativeFrom = code;
        break;
      }
      case Style::kHeightRelative: {
        const int32_t code = CodeOf(value, kHeightRelativeNames, kHeightRelativeCodes);
        if (code >= 0) object.heightRelativeFrom = code;
        break;
      }
      case Style::kWrapLeft: object.wrapDistance.left = WrapDistance(value, dpiX); break;
      case Style::kWrapRight: object.wrapDistance.right = WrapDistance(value, dpiX); break;
      case Style::kWrapTop: object.wrapDistance.top = WrapDistance(value, dpiY); break;
      case Style::kWrapBottom: object.wrapDistance.bottom = WrapDistance(value, dpiY); break;
      case Style::kZIndex: {
        int32_t z = 0;
        if (!ParseInt32(value, z)) break;
        int64_t rank = z;
        // A negative z-index puts the object behind the text and is shifted up, which keeps the
        // order among such objects: -5 becomes 503316475 and -503316480 becomes 0. Values below
        // that are stored unshifted.
        if (z < 0) {
          object.flags |= CFIShape::kBehindText;
          if (z >= -503316480) rank += 503316480;
        }
        object.relativeHeight = rank;
        break;
      }
      default: break;  // margin-bottom, margin-right, mso-wrap-style, visibility
    }
  }
}

void ParseInset(CFIShape& object, std::u16string_view text, uint32_t dpiY) noexcept {
  // The defaults go in first, so places left out or empty keep them: ",,0" sets the right inset to
  // 0 and leaves 144, 72 and 72 for left, top and bottom. Negative insets become 0.
  object.leftInset = 144;
  object.topInset = 72;
  object.rightInset = 144;
  object.bottomInset = 72;
  int32_t* slots[4] = {&object.leftInset, &object.topInset, &object.rightInset, &object.bottomInset};
  ForEachListItem(text, 4, [&](size_t index, Name token) {
    *slots[index] = std::max(ParseCssLength(token, dpiY, 0, static_cast<int32_t>(CssUnit::kNone)), 0);
  });
}

}  // namespace kw
