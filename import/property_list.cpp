/*
 * Turns paragraph and run property elements, as the reader stands on them, into flat lists of
 * 32-bit words, and later replays such lists onto paragraph and character formats. A property with
 * one value is a key and that value; one with several attributes is a key, its pairs and
 * kRecordedGroupEnd, and borders, tabs and margins nest such groups. The recorders' return value
 * tells the caller which children to record next and whether a group stays open for them. The
 * replays read words by position, so an element recorded as a group must be replayed as one. Names
 * not found in a value list are often recorded all the same, and the replay picks the fallback.
 * Margin and width groups are only recorded here.
 */
#include "import/property_list.h"

#include <algorithm>
#include <array>

#include "import/border_styles.h"
#include "import/on_off_properties.h"
#include "util/measures.h"
#include "import/value_lists.h"
#include "import/width_value.h"
#include "util/language_tags.h"
#include "util/sorted_table.h"
#include "util/value_parsers.h"

namespace kw {

namespace {

// Being the largest 32-bit value, it fails each upper-bound test such as v < 3 in the replays,
// which is how an unknown name reaches its fallback.
constexpr uint32_t kUnchecked = 0xFFFFFFFF;  // a recorded name that is not in its list
// Valid theme colour indices run from 0 to 16; ReplayColour turns anything above into no theme
// colour.
constexpr uint32_t kThemeColorCount = 17;
const int32_t kTransitional = Id(Ns::WordMain);

// Key and value go in together, because the replays step two words at a time and a lone word would
// shift everything behind it.
void Pair(PropertyList& list, uint32_t key, uint32_t value) {
  list.push_back(key);
  list.push_back(value);
}

bool OnOffText(std::u16string_view text) {
  bool on = true;  // a text that is no ST_OnOff spelling counts as on
  ParseStOnOff(text, on);
  return on;
}

// The parse result is not looked at, so the callers write a pair for the attribute whatever its
// text was.
uint32_t HexByte(std::u16string_view text) {
  uint32_t v = kUnchecked;
  ParseHex(text, v, 2);
  return v;
}

// ST_HexColor: "auto" is no colour; RRGGBB becomes 0x00BBGGRR.
bool HexColourOrAuto(std::u16string_view text, uint32_t& colour) {
  if (text == u"auto") {
    colour = kNoColour;
    return true;
  }
  uint32_t rgb = 0;
  // The length is tested first, so a short text such as "FFF" is refused and the caller records no
  // pair, leaving an earlier colour in force.
  if (text.size() < 6 || !ParseHex(text, rgb, 6)) return false;
  // Red and blue change places while green stays: FF8000 is read as 0xFF8000 and becomes
  // 0x000080FF.
  colour = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
  return true;
}

// An unknown name still gives a value here, unlike in RecordValIndex. The pair is then written and
// overrides an earlier list with the fallback that the replay chooses.
template <class Table>
uint32_t IndexUnchecked(std::u16string_view name, const Table& table) {
  const int32_t i = FindSortedName(name, table);
  return i < 0 ? kUnchecked : static_cast<uint32_t>(i);
}

// The match is exact, and an unknown name gives the same result as no highlight at all.
uint32_t HighlightColour(std::u16string_view name) {
  for (const auto& h : vals::kHighlight)
    if (h.name == name) return h.colour;
  return kNoColour;
}

// The namespace counts as well as the name: Is takes an attribute from any Word namespace,
// IsTransitional only from the transitional one, which is what the left and right spellings need.
bool Is(const AttributeCursor& c, At a) { return c.id == Id(a) && IsWordNamespaceId(c.nsId); }
bool IsTransitional(const AttributeCursor& c, At a) { return c.id == Id(a) && c.nsId == kTransitional; }

// Writes the pairs of an open group; the caller pushes the key before and the terminator after.
// Attributes keep their document order, and one that does not parse leaves no pair, so a replay
// does not touch that field.
void RecordIndentation(SaxEngine& r, PropertyList& list) {
  while (r.NextAttribute()) {
    const AttributeCursor& c = r.Cursor();
    if (!IsWordNamespaceId(c.nsId)) continue;
    const std::u16string_view v = c.value;
    if (Is(c, At::start) || Is(c, At::end) || IsTransitional(c, At::left) || IsTransitional(c, At::right)) {
      int32_t t = 0;
      // Start and end indents may be negative. The cast keeps the bits, and the replay casts back:
      // -720 is stored as 0xFFFFFD30 and comes out as -720.
      if (ParseInt64OrTwipsMeasure(v, t)) Pair(list, c.Key(), static_cast<uint32_t>(t));
    } else if (Is(c, At::firstLine)) {
      uint32_t t = 0;
      if (ParseTwipsMeasure(v, t)) Pair(list, c.Key(), t);
    } else if (Is(c, At::hanging)) {
      // A hanging indent written negative counts as its size.
      uint32_t t = 0;
      // The sign is cut off before the unsigned parse, so "-360" is recorded as 360.
      if (ParseTwipsMeasure(!v.empty() && v[0] == u'-' ? v.substr(1) : v, t)) Pair(list, c.Key(), t);
    } else if (Is(c, At::startChars) || Is(c, At::endChars) || Is(c, At::firstLineChars) || Is(c, At::hangingChars) ||
               IsTransitional(c, At::leftChars) || IsTransitional(c, At::rightChars)) {
      int32_t n = 0;
      if (ParseInt32(v, n)) Pair(list, c.Key(), static_cast<uint32_t>(n));
    }
  }
}

// Like RecordIndentation, it fills a group that the caller opens and ends. Measures and counts
// that do not parse leave nothing, while the autospacing switches and the line rule give a pair
// for any text.
void RecordSpacing(SaxEngine& r, PropertyList& list) {
  while (r.NextAttribute()) {
    const AttributeCursor& c = r.Cursor();
    if (!IsWordNamespaceId(c.nsId)) continue;
    const std::u16string_view v = c.value;
    if (Is(c, At::after) || Is(c, At::before)) {
      uint32_t t = 0;
      if (ParseTwipsMeasure(v, t)) Pair(list, c.Key(), t);
    } else if (Is(c, At::afterAutospacing) || Is(c, At::beforeAutospacing)) {
      Pair(list, c.Key(), OnOffText(v) ? 1 : 0);
    } else if (Is(c, At::afterLines) || Is(c, At::beforeLines)) {
      int32_t n = 0;
      if (ParseInt32(v, n)) Pair(list, c.Key(), static_cast<uint32_t>(n));
    } else if (Is(c, At::line)) {
      int32_t t = 0;
      if (ParseInt64OrTwipsMeasure(v, t)) Pair(list, c.Key(), static_cast<uint32_t>(t));
    } else if (Is(c, At::lineRule)) {
      Pair(list, c.Key(), IndexUnchecked(v, vals::kLineSpacingRule));
    }
  }
}

// For elements whose one value is a name from a sorted list. Nothing is recorded when val is
// absent, stands in another namespace than its element, or names nothing in the list, so the value
// of an earlier list then stays.
template <class Table>
void RecordValIndex(SaxEngine& r, PropertyList& list, uint32_t key, int32_t elementNs, const Table& table) {
  if (!r.FindAttribute(At::val) || r.Cursor().nsId != elementNs) return;
  const int32_t i = FindSortedName(r.Cursor().value, table);
  if (i >= 0) Pair(list, key, static_cast<uint32_t>(i));
}

}  // namespace

// Records one paragraph property. For kBorderSides and kTabs the key is already in the list and
// the group is still open: the caller must record the children and then the terminator, or the
// replay runs on into the next property. kNone means that nothing more is expected, kNotRecorded
// that the list is unchanged.
RecordedChildren RecordParagraphElement(SaxEngine& reader, PropertyList& list) {
  const ElementFrame& f = reader.CurrentFrame();
  if (!IsWordNamespaceId(f.nsId)) return RecordedChildren::kNotRecorded;
  const int32_t el = f.elementId;
  const uint32_t key = f.Key();
  // On/off elements are tested first here and first among the simple pairs of
  // ApplyParagraphPropertyList, so both sides agree that they are one key and one value.
  if (ParagraphOnOffFlag(el) != 0) {
    Pair(list, key, reader.ReadValOnOff() ? 1 : 0);
    return RecordedChildren::kNone;
  }
  if (el == Id(El::cnfStyle)) {
    Pair(list, key, reader.ReadCnfStyle());
  } else if (el == Id(El::divId) || el == Id(El::outlineLvl)) {
    if (reader.FindAttribute(At::val)) {
      int32_t n = 0;
      ParseInt32(reader.Cursor().value, n);
      // A pair is written whenever val is present. A negative outline level becomes a huge
      // unsigned number, which the replay's v < 10 test ignores.
      Pair(list, key, static_cast<uint32_t>(n));
    }
  } else if (el == Id(El::jc)) {
    RecordValIndex(reader, list, key, f.nsId, vals::kJc);
  } else if (el == Id(El::textAlignment)) {
    RecordValIndex(reader, list, key, f.nsId, vals::kTextAlignment);
  } else if (el == Id(El::textDirection)) {
    RecordValIndex(reader, list, key, f.nsId, vals::kTextDirection);
  } else if (el == Id(El::textboxTightWrap)) {
    RecordValIndex(reader, list, key, f.nsId, vals::kTextboxTightWrap);
  } else if (el == Id(El::ind)) {
    // The key goes in even when no attribute turns out usable; the replay accepts the empty group
    // and changes nothing.
    list.push_back(key);
    RecordIndentation(reader, list);
    EndRecordedGroup(list);
  } else if (el == Id(El::spacing)) {
    list.push_back(key);
    RecordSpacing(reader, list);
    EndRecordedGroup(list);
  } else if (el == Id(El::numPr)) {
    // No key is pushed for numPr itself. Its children become plain top-level pairs through
    // RecordNumPrElement, so there is no group to end.
    return RecordedChildren::kNumPr;
  } else if (el == Id(El::pBdr)) {
    list.push_back(key);
    return RecordedChildren::kBorderSides;
  } else if (el == Id(El::shd)) {
    RecordShadingElement(reader, list);
  } else if (el == Id(El::tabs)) {
    list.push_back(key);
    return RecordedChildren::kTabs;
  } else {
    return RecordedChildren::kNotRecorded;
  }
  return RecordedChildren::kNone;
}

// Writes one complete side group inside the open pBdr group. An element without a border slot
// leaves no trace, not even a key.
void RecordBorderSideElement(SaxEngine& reader, PropertyList& list) {
  const ElementFrame& f = reader.CurrentFrame();
  if (BorderSideSlot(f.nsId, f.elementId) < 0) return;
  list.push_back(f.Key());
  while (reader.NextAttribute()) {
    const AttributeCursor& c = reader.Cursor();
    if (!IsWordNamespaceId(c.nsId)) continue;
    const std::u16string_view v = c.value;
    uint32_t colour = 0;
    if (Is(c, At::color)) {
      if (HexColourOrAuto(v, colour)) Pair(list, c.Key(), colour);
    } else if (Is(c, At::frame) || Is(c, At::shadow)) {
      Pair(list, c.Key(), OnOffText(v) ? 1 : 0);
    } else if (Is(c, At::space)) {
      // Negative spacings and widths count as 0 rather than wrapping to huge values.
      Pair(list, c.Key(), static_cast<uint32_t>(std::max<int64_t>(0, ParseDecimalInt(v)) * 20));
    } else if (Is(c, At::sz)) {
      // The size is stored as written, while the spacing above is multiplied by 20, so space 4
      // becomes 80 and sz 4 stays 4.
      Pair(list, c.Key(), static_cast<uint32_t>(std::max(0, ParseDecimalInt(v))));
    } else if (Is(c, At::themeColor)) {
      Pair(list, c.Key(), IndexUnchecked(v, vals::kThemeColor));
    } else if (Is(c, At::themeShade) || Is(c, At::themeTint)) {
      Pair(list, c.Key(), HexByte(v));
    } else if (Is(c, At::val)) {
      Pair(list, c.Key(), IndexUnchecked(v, kBorderStyleNames));
    }
  }
  EndRecordedGroup(list);
}

// Writes one complete tab group inside the open tabs group. A missing val or pos simply has no
// pair, and ReplayTabs then uses its starting values.
void RecordTabElement(SaxEngine& reader, PropertyList& list) {
  const ElementFrame& f = reader.CurrentFrame();
  if (!IsWordNamespaceId(f.nsId) || f.elementId != Id(El::tab)) return;
  list.push_back(f.Key());
  while (reader.NextAttribute()) {
    const AttributeCursor& c = reader.Cursor();
    if (Is(c, At::val)) {
      Pair(list, c.Key(), IndexUnchecked(c.value, vals::kTabJc));
    } else if (Is(c, At::pos)) {
      int32_t t = 0;
      if (ParseInt64OrTwipsMeasure(c.value, t)) Pair(list, c.Key(), static_cast<uint32_t>(t));
    }
  }
  EndRecordedGroup(list);
}

void RecordNumPrElement(SaxEngine& reader, PropertyList& list) {
  const ElementFrame& f = reader.CurrentFrame();
  if (!IsWordNamespaceId(f.nsId) || (f.elementId != Id(El::ilvl) && f.elementId != Id(El::numId))) return;
  // The key is the element's, not that of val, because the replay looks for ilvl and numId as
  // simple pairs.
  const uint32_t key = f.Key();
  if (!reader.FindAttribute(At::val)) return;
  int32_t n = 0;
  ParseInt32(reader.Cursor().value, n);
  Pair(list, key, static_cast<uint32_t>(n));
}

// Serves paragraphs and runs alike, and unlike most other groups it takes its key back when no
// attribute was usable.
void RecordShadingElement(SaxEngine& reader, PropertyList& list) {
  const size_t start = list.size();
  list.push_back(reader.CurrentFrame().Key());
  while (reader.NextAttribute()) {
    const AttributeCursor& c = reader.Cursor();
    if (!IsWordNamespaceId(c.nsId)) continue;
    const std::u16string_view v = c.value;
    uint32_t colour = 0;
    if (Is(c, At::color) || Is(c, At::fill)) {
      if (HexColourOrAuto(v, colour)) Pair(list, c.Key(), colour);
    } else if (Is(c, At::themeColor) || Is(c, At::themeFill)) {
      Pair(list, c.Key(), IndexUnchecked(v, vals::kThemeColor));
    } else if (Is(c, At::themeShade) || Is(c, At::themeTint) || Is(c, At::themeFillShade) || Is(c, At::themeFillTint)) {
      Pair(list, c.Key(), HexByte(v));
    } else if (Is(c, At::val)) {
      Pair(list, c.Key(), IndexUnchecked(v, vals::kShd));
    }
  }
  // One word more than at the start means that only the key was added, so it is removed and the
  // replay meets no shading at all.
  if (list.size() == start + 1) list.resize(start);  // nothing usable: no trace
  else EndRecordedGroup(list);
}

// Opens the margins group and leaves it open: the sides follow through RecordMarginSideElement,
// and the caller writes the closing terminator.
void BeginRecordedMargins(SaxEngine& reader, PropertyList& list) { list.push_back(reader.CurrentFrame().Key()); }

void RecordMarginSideElement(SaxEngine& reader, PropertyList& list) {
  const ElementFrame& f = reader.CurrentFrame();
  if (!IsWordNamespaceId(f.nsId)) return;
  const int32_t el = f.elementId;
  if (el != Id(El::top) && el != Id(El::left) && el != Id(El::start) && el != Id(El::bottom) && el != Id(El::right) &&
      el != Id(El::end))
    return;
  // RecordWidthGroup writes only the pairs and the terminator, so the side's key has to go in
  // first.
  list.push_back(f.Key());
  RecordWidthGroup(reader, list);
}

void RecordWidthGroup(SaxEngine& reader, PropertyList& list) {
  // The namespace is taken from the element before its attributes are read, and both pair keys are
  // built with it, whatever namespace the attributes had.
  const int32_t ns = reader.CurrentFrame().nsId;
  const WidthReading w = ReadWidthAttributes(reader);
  // A zero width is left out, and the type is written only when given, so an element with neither
  // yields an empty group.
  if (w.width.value != 0) Pair(list, MakeKey(ns, Id(At::w)), static_cast<uint32_t>(w.width.value));
  if (w.typeGiven) Pair(list, MakeKey(ns, Id(At::type)), w.typeIndex);
  EndRecordedGroup(list);
}

// Records one run property and notes in the marks which kinds of property were given. A mark means
// that the element was present, not that it is on: bold switched off sets the same bit as bold
// switched on.
RecordedChildren RecordRunElement(SaxEngine& reader, PropertyList& list, const RunRecording& run) {
  const ElementFrame& f = reader.CurrentFrame();
  if (!IsWordNamespaceId(f.nsId)) return RecordedChildren::kNotRecorded;
  const int32_t el = f.elementId;
  const uint32_t key = f.Key();
  RunPropertyMarks scratch;
  // Without marks from the caller the bits go to a local that is thrown away, so the branches need
  // no null test.
  RunPropertyMarks& marks = run.marks ? *run.marks : scratch;

  if (FindRunOnOff(el)) {
    Pair(list, key, reader.ReadValOnOff() ? 1 : 0);
    // The complex-script twin of a property uses the same bit in the second word: b and bCs share
    // 0x4, sz and szCs 0x2, ascii and cs fonts 0x1.
    if (el == Id(El::b)) marks.first |= 0x4;
    else if (el == Id(El::bCs)) marks.second |= 0x4;
    else if (el == Id(El::i)) marks.first |= 0x8;
    else if (el == Id(El::strike) || el == Id(El::dstrike)) marks.first |= 0x20;
  } else if (el == Id(El::color)) {
    list.push_back(key);
    while (reader.NextAttribute()) {
      const AttributeCursor& c = reader.Cursor();
      uint32_t colour = 0;
      const size_t before = list.size();
      if (Is(c, At::themeColor)) Pair(list, c.Key(), IndexUnchecked(c.value, vals::kThemeColor));
      else if (Is(c, At::themeShade) || Is(c, At::themeTint)) Pair(list, c.Key(), HexByte(c.value));
      else if (Is(c, At::val) && HexColourOrAuto(c.value, colour)) Pair(list, c.Key(), colour);
      // The mark depends on the list having grown, so a colour element with nothing usable leaves
      // an empty group and no mark.
      if (list.size() != before) marks.first |= 0x80;
    }
    EndRecordedGroup(list);
  } else if (el == Id(El::highlight)) {
    // A pair is written even without val, so a bare highlight element replaces the highlight of an
    // earlier list by none.
    Pair(list, key, reader.FindAttribute(At::val) ? HighlightColour(reader.Cursor().value) : kNoColour);
    marks.first |= 0x100;
  } else if (el == Id(El::lang)) {
    list.push_back(key);
    while (reader.NextAttribute()) {
      const AttributeCursor& c = reader.Cursor();
      if (Is(c, At::val) || Is(c, At::eastAsia) || Is(c, At::bidi)) {
        int32_t language = 1024;
        ParseLanguageCode(c.value, language);
        // Each of the three attributes gives a pair even when its code is not recognised, because
        // the parse result is not checked.
        Pair(list, c.Key(), static_cast<uint32_t>(language));
      }
    }
    EndRecordedGroup(list);
  } else if (el == Id(El::position)) {
    int32_t hp = 0;
    if (reader.FindAttribute(At::val)) ParseInt64OrMeasureDiv10(reader.Cursor().value, hp);
    // The pair is written even when val is missing, and then carries 0, which resets a position
    // from an earlier list.
    Pair(list, key, static_cast<uint32_t>(hp));
    marks.first |= 0x40;
  } else if (el == Id(El::rFonts)) {
    list.push_back(key);
    while (reader.NextAttribute()) {
      const AttributeCursor& c = reader.Cursor();
      if (Is(c, At::ascii) || Is(c, At::eastAsia) || Is(c, At::hAnsi) || Is(c, At::cs)) {
        // The list holds the number that the caller's lookup returns for the font name, or 0 when
        // the caller gave no lookup.
        Pair(list, c.Key(), run.findFont ? run.findFont(c.value) : 0);
      } else if (Is(c, At::asciiTheme) || Is(c, At::eastAsiaTheme) || Is(c, At::hAnsiTheme) || Is(c, At::cstheme)) {
        Pair(list, c.Key(), IndexUnchecked(c.value, vals::kThemeFont));
      } else if (Is(c, At::hint)) {
        const int32_t i = FindSortedName(c.value, vals::kHint);
        if (i >= 0) Pair(list, c.Key(), static_cast<uint32_t>(i));
        // Leaves before the marks below. Those compare only the attribute's id, so a hint or an
        // attribute of a foreign namespace must not get that far.
        continue;
      } else {
        continue;
      }
      if (c.id == Id(At::ascii) || c.id == Id(At::asciiTheme)) marks.first |= 0x1;
      if (c.id == Id(At::cs) || c.id == Id(At::cstheme)) marks.second |= 0x1;
    }
    EndRecordedGroup(list);
  } else if (el == Id(El::shd)) {
    RecordShadingElement(reader, list);
    marks.first |= 0x100;
  } else if (el == Id(El::sz) || el == Id(El::szCs)) {
    uint32_t hp = 0;
    // A size that is missing, unreadable or zero leaves neither pair nor mark, so the size from an
    // earlier list stays in force.
    if (reader.FindAttribute(At::val) && ParseTwipsMeasure10(reader.Cursor().value, hp) && hp != 0) {
      Pair(list, key, hp);
      if (el == Id(El::sz)) marks.first |= 0x2;
      else marks.second |= 0x2;
    }
  } else if (el == Id(El::u)) {
    list.push_back(key);
    // Underline is a group of at most one pair, keyed by the attribute and not the element, which
    // is what ReplayUnderline expects.
    if (reader.FindAttribute(At::val)) Pair(list, reader.Cursor().Key(), IndexUnchecked(reader.Cursor().value, vals::kUnderline));
    EndRecordedGroup(list);
    marks.first |= 0x10;
  } else if (el == Id(El::vertAlign)) {
    if (reader.FindAttribute(At::val)) {
      Pair(list, key, IndexUnchecked(reader.Cursor().value, vals::kVerticalAlignRun));
      marks.first |= 0x40;
    }
  } else {
    return RecordedChildren::kNotRecorded;
  }
  return RecordedChildren::kNone;
}

// ---- Replays ------------------------------------------------------------------------------

namespace {

// Reads the next (key, value) pair of a group: false at the terminator (cursor behind it)
// or when the list ends (then `broken` is set).
bool NextPair(const uint32_t*& c, const uint32_t* end, uint32_t& key, uint32_t& value, bool& broken) {
  if (c >= end) {
    broken = true;
    return false;
  }
  key = *c++;
  // The terminator is tested before a value is read because it has none; reading on would swallow
  // the key of the next property.
  if (key == kRecordedGroupEnd) return false;
  if (c >= end || !IsWordNamespaceId(static_cast<int32_t>(key >> 16))) {
    broken = true;
    return false;
  }
  value = *c++;
  return true;
}

// A key holds the namespace id in its upper 16 bits and the element or attribute id in its lower
// 16: 0x00050012 is name 18 in namespace 5.
int32_t NameOf(uint32_t key) { return static_cast<int32_t>(key & 0xFFFF); }
bool IsTransitionalKey(uint32_t key) { return static_cast<int32_t>(key >> 16) == kTransitional; }

// Walks the (key, value) pairs of one group: `take` returns false for a key it does not
// know, which refuses the group. True when the group ended at its terminator.
template <class Take>
bool ForEachPair(const uint32_t*& c, const uint32_t* end, Take take) {
  uint32_t key = 0, v = 0;
  bool broken = false;
  while (NextPair(c, end, key, v, broken))
    if (!take(key, v)) return false;
  // Pairs taken before a break or an unknown key have already changed the format; a refusal stops
  // the replay but undoes nothing.
  return !broken;
}

bool ReplayIndentation(ParagraphFormat& f, const uint32_t*& c, const uint32_t* end) {
  // The flags live for one group, so a first line in a later list can still replace a hanging
  // indent from an earlier one.
  bool hanging = false, hangingChars = false;
  return ForEachPair(c, end, [&](uint32_t key, uint32_t v) {
    const int32_t a = NameOf(key);
    // True for a key outside the transitional namespace. There the left and right names are
    // unknown and refuse the group, matching what RecordIndentation lets through.
    const bool strictOnly = !IsTransitionalKey(key);
    if (a == Id(At::start) || (a == Id(At::left) && !strictOnly)) {
      f.leftIndent = static_cast<int32_t>(v);
    } else if (a == Id(At::end) || (a == Id(At::right) && !strictOnly)) {
      f.rightIndent = static_cast<int32_t>(v);
    } else if (a == Id(At::startChars) || (a == Id(At::leftChars) && !strictOnly)) {
      f.leftChars = static_cast<int32_t>(v);
    } else if (a == Id(At::endChars) || (a == Id(At::rightChars) && !strictOnly)) {
      f.rightChars = static_cast<int32_t>(v);
    } else if (a == Id(At::hanging)) {
      f.hanging = v;
      f.firstLine = 0;
      hanging = true;
    } else if (a == Id(At::firstLine)) {
      if (!hanging) {
        f.firstLine = v;
        f.hanging = 0;
      }
    } else if (a == Id(At::hangingChars)) {
      f.hangingChars = static_cast<int32_t>(v);
      f.firstLineChars = 0;
      hangingChars = true;
    } else if (a == Id(At::firstLineChars)) {
      if (!hangingChars) {
        f.firstLineChars = static_cast<int32_t>(v);
        f.hangingChars = 0;
      }
    } else {
      return false;
    }
    return true;
  });
}

// Only the line rule is range-checked: an unrecognised name was recorded as kUnchecked and becomes
// 1. The autospacing switches clear their flag as well as set it, so a later list can turn one
// off.
bool ReplaySpacing(ParagraphFormat& f, const uint32_t*& c, const uint32_t* end) {
  return ForEachPair(c, end, [&](uint32_t key, uint32_t v) {
    const int32_t a = NameOf(key);
    if (a == Id(At::before)) f.spaceBefore = v;
    else if (a == Id(At::beforeLines)) f.linesBefore = static_cast<int32_t>(v);
    else if (a == Id(At::after)) f.spaceAfter = v;
    else if (a == Id(At::afterLines)) f.linesAfter = static_cast<int32_t>(v);
    else if (a == Id(At::line)) f.line = static_cast<int32_t>(v);
    else if (a == Id(At::beforeAutospacing)) f.flags = v ? f.flags | pflag::kBeforeAutospacing : f.flags & ~pflag::kBeforeAutospacing;
    else if (a == Id(At::afterAutospacing)) f.flags = v ? f.flags | pflag::kAfterAutospacing : f.flags & ~pflag::kAfterAutospacing;
    else if (a == Id(At::lineRule)) f.lineRule = v < 3 ? v : 1u;
    else return false;
    return true;
  });
}

// Reads side groups until the terminator of the pBdr group itself. ApplyBorderLineList has to
// leave the cursor behind each side's own terminator, or the next word would not be a side key.
bool ReplayBorders(ParagraphFormat& f, const uint32_t*& c, const uint32_t* end) {
  while (c < end) {
    const uint32_t side = *c++;
    if (side == kRecordedGroupEnd) return true;
    const int32_t el = NameOf(side);
    if (el == Id(El::insideH) || el == Id(El::insideV)) return false;  // not a paragraph side
    const int32_t slot = BorderSideSlot(static_cast<int32_t>(side >> 16), el);
    if (slot < 0) return false;
    // Each side starts from a fresh line, so a later list replaces the whole side and does not
    // merge with attributes set before.
    BorderLine line;
    if (!ApplyBorderLineList(line, c, end)) return false;
    f.borders.lines[static_cast<size_t>(slot)] = line;
  }
  // Running out of words without the outer terminator means a damaged list, so it is refused even
  // though the sides read so far are in place.
  return false;
}

bool ReplayTabs(ParagraphFormat& f, const uint32_t*& c, const uint32_t* end) {
  while (c < end) {
    const uint32_t tab = *c++;
    if (tab == kRecordedGroupEnd) return true;
    if (!IsWordNamespaceId(static_cast<int32_t>(tab >> 16)) || NameOf(tab) != Id(El::tab)) return false;
    // These values stand when the tab has no val or pos. An unknown name also arrives as
    // kUnchecked, so a missing and an unrecognised kind look alike to AddTabStop.
    uint32_t kind = kUnchecked;
    int32_t position = 0;
    const bool ok = ForEachPair(c, end, [&](uint32_t key, uint32_t v) {
      if (NameOf(key) == Id(At::val)) kind = v;
      else if (NameOf(key) == Id(At::pos)) position = static_cast<int32_t>(v);
      else return false;
      return true;
    });
    if (!ok) return false;
    // The stop is added after its group has ended properly, so a damaged tab adds nothing.
    f.AddTabStop(kind, position);
  }
  return false;
}

void SetFlag(uint32_t& flags, uint32_t bit, bool on) { flags = on ? flags | bit : flags & ~bit; }

}  // namespace

// Replays a list over what the format already holds, so lists applied one after another build up
// and the later value wins. It stops silently at the first word that it cannot place, since the
// length of an unknown entry cannot be told; what was applied before stays. A new element needs a
// branch here and in RecordParagraphElement, in the same shape.
void ApplyParagraphPropertyList(ParagraphFormat& f, const PropertyList& list) {
  const uint32_t* c = list.data();
  const uint32_t* const end = c + list.size();
  while (c < end) {
    const uint32_t key = *c++;
    if (!IsWordNamespaceId(static_cast<int32_t>(key >> 16))) return;
    const int32_t el = NameOf(key);
    // Groups.
    if (el == Id(El::ind)) {
      if (!ReplayIndentation(f, c, end)) return;
      continue;
    }
    if (el == Id(El::spacing)) {
      if (!ReplaySpacing(f, c, end)) return;
      continue;
    }
    if (el == Id(El::pBdr)) {
      if (!ReplayBorders(f, c, end)) return;
      continue;
    }
    if (el == Id(El::shd)) {
      if (!ApplyShadingList(f.shading, c, end)) return;
      continue;
    }
    if (el == Id(El::tabs)) {
      if (!ReplayTabs(f, c, end)) return;
      continue;
    }
    // Simple pairs.
    if (c >= end) return;
    const uint32_t v = *c++;
    // Out-of-range values are treated in two ways: alignment falls back to 5, while outline level,
    // text alignment, text direction and tight wrap keep what the format had. An outline level of
    // 12, for example, changes nothing.
    if (const uint32_t bit = ParagraphOnOffFlag(el)) SetFlag(f.flags, bit, v != 0);
    else if (el == Id(El::cnfStyle)) f.conditionalFlags = v;
    else if (el == Id(El::divId)) f.divId = v;
    else if (el == Id(El::ilvl)) f.listLevel = v;
    else if (el == Id(El::numId)) f.list = v;
    else if (el == Id(El::jc)) f.alignment = v < 12 ? v : 5u;
    else if (el == Id(El::outlineLvl)) { if (v < 10) f.outlineLevel = v; }
    else if (el == Id(El::textAlignment)) { if (v < 5) f.textAlignment = v; }
    else if (el == Id(El::textDirection)) { if (v < 12) f.textDirection = static_cast<int32_t>(v); }
    else if (el == Id(El::textboxTightWrap)) { if (static_cast<int32_t>(v) >= 0) f.textboxTightWrap = v; }
    else return;
  }
}

namespace {

// An index of 17 or more, which includes an unrecognised name, becomes kThemeColorNone; shade and
// tint are stored as recorded.
bool ReplayColour(CharacterFormat& f, const uint32_t*& c, const uint32_t* end) {
  return ForEachPair(c, end, [&](uint32_t key, uint32_t v) {
    const int32_t a = NameOf(key);
    if (a == Id(At::val)) f.colour = v;
    else if (a == Id(At::themeColor)) f.colourTheme.index = v < kThemeColorCount ? v : vals::kThemeColorNone;
    else if (a == Id(At::themeShade)) f.colourTheme.shade = v;
    else if (a == Id(At::themeTint)) f.colourTheme.tint = v;
    else return false;
    return true;
  });
}

bool ReplayLanguages(CharacterFormat& f, const uint32_t*& c, const uint32_t* end) {
  return ForEachPair(c, end, [&](uint32_t key, uint32_t v) {
    const int32_t a = NameOf(key);
    if (a == Id(At::val)) f.language = v;
    else if (a == Id(At::eastAsia)) f.eastAsianLanguage = v;
    else if (a == Id(At::bidi)) f.complexLanguage = v;
    else return false;
    return true;
  });
}

// A font name replaces the theme font of its slot that an earlier list (a style below, the
// document defaults) gave, as the same element read directly does; a theme font of the same
// group still wins over its name, whatever their order.
bool ReplayFonts(CharacterFormat& f, const uint32_t*& c, const uint32_t* end) {
  std::array<bool, 4> themed{};
  {
    // This pass walks a copy of the cursor, so the real one below starts at the same pair. Its
    // result can be ignored because the second pass meets the same break and reports it.
    const uint32_t* peek = c;
    ForEachPair(peek, end, [&](uint32_t key, uint32_t) {
      const int32_t a = NameOf(key);
      if (a == Id(At::asciiTheme)) themed[CharacterFormat::kAscii] = true;
      else if (a == Id(At::eastAsiaTheme)) themed[CharacterFormat::kEastAsia] = true;
      else if (a == Id(At::hAnsiTheme)) themed[CharacterFormat::kHAnsi] = true;
      else if (a == Id(At::cstheme)) themed[CharacterFormat::kComplex] = true;
      return true;
    });
  }
  // Example: a style below gave theme font 2 for the ascii slot. A group with only a font name
  // sets that slot to -1; if the group also has asciiTheme, the slot is left for that attribute to
  // fill.
  auto font = [&](size_t slot, uint32_t v) {
    f.fonts[slot] = v;
    if (!themed[slot]) f.themeFonts[slot] = -1;
  };
  return ForEachPair(c, end, [&](uint32_t key, uint32_t v) {
    const int32_t a = NameOf(key);
    // An unrecognised theme font was recorded as 0xFFFFFFFF and turns into -1 here, the same value
    // that marks a slot without a theme font.
    const int32_t theme = static_cast<int32_t>(v);
    if (a == Id(At::ascii)) font(CharacterFormat::kAscii, v);
    else if (a == Id(At::eastAsia)) font(CharacterFormat::kEastAsia, v);
    else if (a == Id(At::hAnsi)) font(CharacterFormat::kHAnsi, v);
    else if (a == Id(At::cs)) font(CharacterFormat::kComplex, v);
    else if (a == Id(At::asciiTheme)) f.themeFonts[CharacterFormat::kAscii] = theme;
    else if (a == Id(At::eastAsiaTheme)) f.themeFonts[CharacterFormat::kEastAsia] = theme;
    else if (a == Id(At::hAnsiTheme)) f.themeFonts[CharacterFormat::kHAnsi] = theme;
    else if (a == Id(At::cstheme)) f.themeFonts[CharacterFormat::kComplex] = theme;
    else if (a == Id(At::hint)) f.hint = v < 3 ? v : 1u;
    else return false;
    return true;
  });
}

// An empty group, from an underline element without val, leaves the underline as it was; an
// unrecognised style becomes a single underline.
bool ReplayUnderline(CharacterFormat& f, const uint32_t*& c, const uint32_t* end) {
  return ForEachPair(c, end, [&](uint32_t key, uint32_t v) {
    if (NameOf(key) != Id(At::val)) return false;
    f.underline = v < vals::kUnderline.size() ? v : vals::kUnderlineSingle;
    return true;
  });
}

}  // namespace

// Replays a run list over the format, with the same silent stop at an unknown or damaged entry as
// for paragraphs. The options change two rules: how on/off properties combine with what is already
// set, and whether a size of 24 is taken.
void ApplyCharacterPropertyList(CharacterFormat& f, const PropertyList& list, uint32_t options) {
  const uint32_t* c = list.data();
  const uint32_t* const end = c + list.size();
  while (c < end) {
    const uint32_t key = *c++;
    if (!IsWordNamespaceId(static_cast<int32_t>(key >> 16))) return;
    const int32_t el = NameOf(key);
    bool ok = true;
    if (el == Id(El::color)) ok = ReplayColour(f, c, end);
    else if (el == Id(El::lang)) ok = ReplayLanguages(f, c, end);
    else if (el == Id(El::rFonts)) ok = ReplayFonts(f, c, end);
    else if (el == Id(El::u)) ok = ReplayUnderline(f, c, end);
    else if (el == Id(El::shd)) ok = ApplyShadingList(f.shading, c, end);
    else {
      if (c >= end) return;
      const uint32_t v = *c++;
      if (const RunOnOff* rf = FindRunOnOff(el)) {
        // An explicit off clears the flag whatever the options say. With kToggle, an on inverts a
        // toggling property, so bold over a format that is already bold gives not bold; without
        // it, on simply sets the flag.
        if (v == 0) f.flags &= ~rf->flag;
        else if (rf->toggles && (options & replay::kToggle)) f.flags ^= rf->flag;
        else f.flags |= rf->flag;
      } else if (el == Id(El::highlight)) {
        f.highlight = v;
      } else if (el == Id(El::position)) {
        f.position = static_cast<int32_t>(v);
      } else if (el == Id(El::sz)) {
        // Under kSizeRule a recorded 24 is taken only when the present size is 20: 20 becomes 24,
        // 22 stays 22, while a recorded 28 replaces either. The complex-script size follows the
        // same rule against its own present value.
        if (!((options & replay::kSizeRule) && v == 24 && f.size != 20)) f.size = v;
      } else if (el == Id(El::szCs)) {
        if (!((options & replay::kSizeRule) && v == 24 && f.complexSize != 20)) f.complexSize = v;
      } else if (el == Id(El::vertAlign)) {
        f.verticalAlignment = v < 3 ? v : 0u;
      } else {
        return;
      }
    }
    // A refused group leaves the cursor somewhere inside it, so reading on would take attribute
    // keys for elements.
    if (!ok) return;
  }
}

}  // namespace kw
