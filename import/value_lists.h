// The enumerated attribute values the body import keeps as indexes: each list is the
// simple type's names in ordinal order, so a value's index is its position here.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "util/sorted_table.h"

namespace kw::vals {

using namespace std::string_view_literals;

// The position in this list is the value that gets stored, so "center" becomes 1 and "start"
// becomes 10. "left" and "start" keep separate indexes, as do "right" and "end", and code that
// treats them alike has to test both.
inline constexpr std::array kJc{u"both"sv, u"center"sv, u"distribute"sv, u"end"sv, u"highKashida"sv, u"left"sv,
                                u"lowKashida"sv, u"mediumKashida"sv, u"numTab"sv, u"right"sv, u"start"sv,
                                u"thaiDistribute"sv};
// The enumerators number themselves from 0, so they must follow kJc name for name. The checks at
// the end of the file cover order and count, not this pairing; a name inserted in kJc moves every
// later index.
enum JcIndex : uint32_t {
  kJcBoth, kJcCenter, kJcDistribute, kJcEnd, kJcHighKashida, kJcLeft, kJcLowKashida, kJcMediumKashida,
  kJcNumTab, kJcRight, kJcStart, kJcThaiDistribute
};

// Index 0 is "atLeast" and "auto" is 1, so a zeroed field does not mean automatic spacing.
inline constexpr std::array kLineSpacingRule{u"atLeast"sv, u"auto"sv, u"exact"sv};
enum LineRuleIndex : uint32_t { kLineAtLeast, kLineAuto, kLineExact };

inline constexpr std::array kTextAlignment{u"auto"sv, u"baseline"sv, u"bottom"sv, u"center"sv, u"top"sv};
// Ordinal order compares code units: capitals sort before small letters and a prefix before its
// longer forms. That is why "lrTbV" precedes "lrV" and "tb" precedes "tbLrV".
inline constexpr std::array kTextDirection{u"btLr"sv, u"lr"sv,  u"lrTb"sv,  u"lrTbV"sv, u"lrV"sv,  u"rl"sv,
                                           u"rlV"sv,  u"tb"sv,  u"tbLrV"sv, u"tbRl"sv,  u"tbRlV"sv, u"tbV"sv};
// "none" comes last, at 4; a zero index means "allLines".
inline constexpr std::array kTextboxTightWrap{u"allLines"sv, u"firstAndLastLine"sv, u"firstLineOnly"sv,
                                              u"lastLineOnly"sv, u"none"sv};

// These indexes are not interchangeable with those of kJc: "right" is 7 here but 9 there, although
// "left" is 5 in both.
inline constexpr std::array kTabJc{u"bar"sv,  u"center"sv, u"clear"sv, u"decimal"sv, u"end"sv,
                                   u"left"sv, u"num"sv,    u"right"sv, u"start"sv};
enum TabJcIndex : uint32_t { kTabBar, kTabCenter, kTabClear, kTabDecimal, kTabEnd, kTabLeft, kTabNum, kTabRight, kTabStart };

inline constexpr std::array kThemeColor{u"accent1"sv, u"accent2"sv, u"accent3"sv, u"accent4"sv, u"accent5"sv,
                                        u"accent6"sv, u"background1"sv, u"background2"sv, u"dark1"sv, u"dark2"sv,
                                        u"followedHyperlink"sv, u"hyperlink"sv, u"light1"sv, u"light2"sv,
                                        u"none"sv, u"text1"sv, u"text2"sv};
// Position of "none" in kThemeColor, counted by hand: six accents, two backgrounds, two darks, two
// hyperlinks and two lights come before it. It has to move with any name added ahead of it.
inline constexpr uint32_t kThemeColorNone = 14;

// kShdShare runs parallel to this list, so both must change together. Text order puts "pct5" at
// 16, between "pct45" and "pct50", and its share there is 50, or 5 %. Some names drop a half:
// "pct12" at 7 has the share 125, or 12.5 %.
inline constexpr std::array kShd{
    u"clear"sv, u"diagCross"sv, u"diagStripe"sv, u"horzCross"sv, u"horzStripe"sv, u"nil"sv, u"pct10"sv,
    u"pct12"sv, u"pct15"sv, u"pct20"sv, u"pct25"sv, u"pct30"sv, u"pct35"sv, u"pct37"sv, u"pct40"sv, u"pct45"sv,
    u"pct5"sv, u"pct50"sv, u"pct55"sv, u"pct60"sv, u"pct62"sv, u"pct65"sv, u"pct70"sv, u"pct75"sv, u"pct80"sv,
    u"pct85"sv, u"pct87"sv, u"pct90"sv, u"pct95"sv, u"reverseDiagStripe"sv, u"solid"sv, u"thinDiagCross"sv,
    u"thinDiagStripe"sv, u"thinHorzCross"sv, u"thinHorzStripe"sv, u"thinReverseDiagStripe"sv,
    u"thinVertStripe"sv, u"vertStripe"sv};
inline constexpr uint32_t kShdClear = 0;
inline constexpr uint32_t kShdNil = 5;
// The share at this index is 1000, the pattern colour in full.
inline constexpr uint32_t kShdSolid = 30;
// Lies outside both kShd and kShdShare, so it must be tested for before either is indexed.
inline constexpr uint32_t kShdUnknown = 0xFFFFFFFF;
// Share in tenths of a percent of the pattern colour for each ST_Shd index; 0 for the
// patterns that are not percentages (clear, nil and the hatches).
inline constexpr std::array<uint16_t, 38> kShdShare{
    0,   0,   0,   0,   0,   0,   100, 125, 150, 200, 250, 300, 350, 375, 400, 450, 50, 500, 550,
    600, 625, 650, 700, 750, 800, 850, 875, 900, 950, 0,   1000, 0,  0,   0,   0,   0,   0,  0};

// "dashedHeavy" follows "dashLongHeavy" because a capital L sorts before a small e.
inline constexpr std::array kUnderline{u"dash"sv,       u"dashDotDotHeavy"sv, u"dashDotHeavy"sv, u"dashLong"sv,
                                       u"dashLongHeavy"sv, u"dashedHeavy"sv, u"dotDash"sv,      u"dotDotDash"sv,
                                       u"dotted"sv,     u"dottedHeavy"sv,     u"double"sv,       u"none"sv,
                                       u"single"sv,     u"thick"sv,           u"wave"sv,         u"wavyDouble"sv,
                                       u"wavyHeavy"sv,  u"words"sv};
// Only some of the names have an enumerator, so the values are written out and must be kept equal
// to the positions in kUnderline.
enum UnderlineIndex : uint32_t { kUnderlineDouble = 10, kUnderlineNone = 11, kUnderlineSingle = 12, kUnderlineThick = 13, kUnderlineWords = 17 };

inline constexpr std::array kVerticalAlignRun{u"baseline"sv, u"subscript"sv, u"superscript"sv};
enum VertAlignIndex : uint32_t { kVertBaseline, kVertSubscript, kVertSuperscript };

// Index 0 is "cs"; "default" is 1, so a zeroed field is not the default hint.
inline constexpr std::array kHint{u"cs"sv, u"default"sv, u"eastAsia"sv};
// The major fonts fill 0 to 3 and the minor fonts 4 to 7 in the same script order, so adding 4
// turns a major index into its minor partner: "majorEastAsia" 2, "minorEastAsia" 6.
inline constexpr std::array kThemeFont{u"majorAscii"sv, u"majorBidi"sv, u"majorEastAsia"sv, u"majorHAnsi"sv,
                                       u"minorAscii"sv, u"minorBidi"sv, u"minorEastAsia"sv, u"minorHAnsi"sv};

// The 17 highlight names with their colours (0x00BBGGRR).
struct HighlightColour {
  std::u16string_view name;
  // Red is in the lowest byte, so "darkBlue" is 0x00800000. "none" alone sets the top byte, which
  // keeps it distinct from black, whose value is 0.
  uint32_t colour;
};
inline constexpr std::array<HighlightColour, 17> kHighlight{{
    {u"black", 0x00000000}, {u"blue", 0x00FF0000}, {u"cyan", 0x00FFFF00}, {u"darkBlue", 0x00800000},
    {u"darkCyan", 0x00808000}, {u"darkGray", 0x00808080}, {u"darkGreen", 0x00008000},
    {u"darkMagenta", 0x00800080}, {u"darkRed", 0x00000080}, {u"darkYellow", 0x00008080},
    {u"green", 0x0000FF00}, {u"lightGray", 0x00C0C0C0}, {u"magenta", 0x00FF00FF}, {u"none", 0xFF000000},
    {u"red", 0x000000FF}, {u"white", 0x00FFFFFF}, {u"yellow", 0x0000FFFF},
}};

// Section and page lists of the structure pass.
inline constexpr std::array kSectionType{u"continuous"sv, u"evenPage"sv, u"nextColumn"sv, u"nextPage"sv, u"oddPage"sv};
// Zero means "continuous"; "nextPage" is 3.
enum SectionTypeIndex : uint32_t { kSectContinuous, kSectEvenPage, kSectNextColumn, kSectNextPage, kSectOddPage };
// Zero means "landscape", so a field that should start as portrait needs an explicit 1.
inline constexpr std::array kOrientation{u"landscape"sv, u"portrait"sv};
inline constexpr std::array kReferenceType{u"default"sv, u"even"sv, u"first"sv};

// ST_NumberFormat, for page numbers.
inline constexpr std::array kNumberFormat{u"aiueo"sv, u"aiueoFullWidth"sv, u"arabicAbjad"sv,
    u"arabicAlpha"sv, u"bahtText"sv, u"bullet"sv, u"cardinalText"sv, u"chicago"sv, u"chineseCounting"sv,
    u"chineseCountingThousand"sv, u"chineseLegalSimplified"sv, u"chosung"sv, u"custom"sv, u"decimal"sv,
    u"decimalEnclosedCircle"sv, u"decimalEnclosedCircleChinese"sv, u"decimalEnclosedFullstop"sv,
    u"decimalEnclosedParen"sv, u"decimalFullWidth"sv, u"decimalFullWidth2"sv, u"decimalHalfWidth"sv,
    u"decimalZero"sv, u"dollarText"sv, u"ganada"sv, u"hebrew1"sv, u"hebrew2"sv, u"hex"sv,
    u"hindiConsonants"sv, u"hindiCounting"sv, u"hindiNumbers"sv, u"hindiVowels"sv, u"ideographDigital"sv,
    u"ideographEnclosedCircle"sv, u"ideographLegalTraditional"sv, u"ideographTraditional"sv,
    u"ideographZodiac"sv, u"ideographZodiacTraditional"sv, u"iroha"sv, u"irohaFullWidth"sv,
    u"japaneseCounting"sv, u"japaneseDigitalTenThousand"sv, u"japaneseLegal"sv, u"koreanCounting"sv,
    u"koreanDigital"sv, u"koreanDigital2"sv, u"koreanLegal"sv, u"lowerLetter"sv, u"lowerRoman"sv, u"none"sv,
    u"numberInDash"sv, u"ordinal"sv, u"ordinalText"sv, u"russianLower"sv, u"russianUpper"sv,
    u"taiwaneseCounting"sv, u"taiwaneseCountingThousand"sv, u"taiwaneseDigital"sv, u"thaiCounting"sv,
    u"thaiLetters"sv, u"thaiNumbers"sv, u"upperLetter"sv, u"upperRoman"sv, u"vietnameseCounting"sv};
// The order and the count are checked at compile time, since stored indexes depend on both;
// "decimal" is 13.
static_assert(IsSortedOrdinal(kNumberFormat) && kNumberFormat.size() == 63);

// Border style rows the import relies on (indexes into the 199 names of ST_Border).
inline constexpr uint32_t kBorderDouble = 61;
inline constexpr uint32_t kBorderNil = 108;
// "nil" and "none" are different indexes, so a test for one does not catch the other.
inline constexpr uint32_t kBorderNone = 109;
inline constexpr uint32_t kBorderThick = 156;
inline constexpr uint32_t kBorderTriple = 183;
// Valid border indexes run from 0 to 198.
inline constexpr uint32_t kBorderStyleCount = 199;

// A list that is out of order stops the build here, before a lookup that relies on sorted names
// can miss an entry.
static_assert(IsSortedOrdinal(kJc) && IsSortedOrdinal(kLineSpacingRule) && IsSortedOrdinal(kTextAlignment));
static_assert(IsSortedOrdinal(kTextDirection) && IsSortedOrdinal(kTextboxTightWrap) && IsSortedOrdinal(kTabJc));
static_assert(IsSortedOrdinal(kThemeColor) && IsSortedOrdinal(kShd) && IsSortedOrdinal(kUnderline));
static_assert(IsSortedOrdinal(kVerticalAlignRun) && IsSortedOrdinal(kHint) && IsSortedOrdinal(kThemeFont));
static_assert(IsSortedRecords(kHighlight) && IsSortedOrdinal(kSectionType) && IsSortedOrdinal(kOrientation));
static_assert(IsSortedOrdinal(kReferenceType));
static_assert(kJc.size() == 12 && kTextDirection.size() == 12 && kTabJc.size() == 9 && kThemeColor.size() == 17);
static_assert(kShd.size() == 38 && kUnderline.size() == 18 && kThemeFont.size() == 8);

}  // namespace kw::vals
