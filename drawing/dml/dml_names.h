// The value lists of the DrawingML model's enumerations, in the sorted order in which the
// readers search them and by whose positions the model stores a value; the stored-drawing
// writer writes a value back by its position.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "util/sorted_table.h"

namespace kw::ooxml::names {

using Name = std::u16string_view;

// ST_BlackWhiteMode.
inline constexpr std::array<Name, 11> kBlackWhiteModes{u"auto",     u"black",     u"blackGray", u"blackWhite",
                                                       u"clr",      u"gray",      u"grayWhite", u"hidden",
                                                       u"invGray",  u"ltGray",    u"white"};
// ST_TileFlipMode (gradient and tile flip).
inline constexpr std::array<Name, 4> kTileFlips{u"none", u"x", u"xy", u"y"};
// ST_RectAlignment (tile alignment).
inline constexpr std::array<Name, 9> kRectAlignments{u"b", u"bl", u"br", u"ctr", u"l", u"r", u"t", u"tl", u"tr"};
// ST_PathShadeType.
inline constexpr std::array<Name, 3> kPathShades{u"circle", u"rect", u"shape"};
// ST_LineCap, ST_CompoundLine, ST_PenAlignment.
inline constexpr std::array<Name, 3> kLineCaps{u"flat", u"rnd", u"sq"};
// The sort is by spelling, so the plain single line is not the first entry: dbl is 0 and sng is 1.
// A cmpd of 0 is therefore a double line, not an unset one.
inline constexpr std::array<Name, 5> kCompoundLines{u"dbl", u"sng", u"thickThin", u"thinThick", u"tri"};
inline constexpr std::array<Name, 2> kPenAlignments{u"ctr", u"in"};
// ST_PresetLineDashVal.
inline constexpr std::array<Name, 11> kPresetDashes{u"dash",    u"dashDot",    u"dot",           u"lgDash",
                                                    u"lgDashDot", u"lgDashDotDot", u"solid",       u"sysDash",
                                                    u"sysDashDot", u"sysDashDotDot", u"sysDot"};
// ST_LineEndType, ST_LineEndWidth and ST_LineEndLength (the last two share their names).
inline constexpr std::array<Name, 6> kLineEndTypes{u"arrow", u"diamond", u"none", u"oval", u"stealth", u"triangle"};
// Alphabetical, not by size: lg is 0, med 1 and sm 2, so a larger position means a smaller end and
// positions must not be compared as magnitudes. LineEnd::w and LineEnd::len both index this one
// list.
inline constexpr std::array<Name, 3> kLineEndSizes{u"lg", u"med", u"sm"};
// ST_PathFillMode.
inline constexpr std::array<Name, 6> kPathFills{u"darken", u"darkenLess", u"lighten", u"lightenLess", u"none", u"norm"};
// Text body properties: ST_TextVertOverflowType, ST_TextHorzOverflowType, ST_TextVerticalType,
// ST_TextWrappingType, ST_TextAnchoringType.
inline constexpr std::array<Name, 3> kVertOverflows{u"clip", u"ellipsis", u"overflow"};
// Without ellipsis the horizontal list is one shorter than the vertical one, so overflow is 1 here
// and 2 there; a position taken from one field means something else in the other.
inline constexpr std::array<Name, 2> kHorzOverflows{u"clip", u"overflow"};
// The value vert, at 3, is not the default: BodyProperties::vert starts at 1, horz. A shorter name
// sorts before a longer one that begins with it, so vert precedes vert270.
inline constexpr std::array<Name, 7> kVerticalTexts{u"eaVert", u"horz",  u"mongolianVert", u"vert",
                                                    u"vert270", u"wordArtVert", u"wordArtVertRtl"};
inline constexpr std::array<Name, 2> kTextWraps{u"none", u"square"};
// The default t sorts last, at 4. An anchor name added before it would move it to 5, and both
// kTextAnchorTop and the literal 4 in BodyProperties::anchor would have to follow.
inline constexpr std::array<Name, 5> kTextAnchors{u"b", u"ctr", u"dist", u"just", u"t"};

// ST_PresetPatternVal.
inline constexpr std::array<Name, 54> kPresetPatterns{
    u"cross", u"dashDnDiag", u"dashHorz", u"dashUpDiag", u"dashVert", u"diagBrick", u"diagCross", u"divot",
    u"dkDnDiag", u"dkHorz", u"dkUpDiag", u"dkVert", u"dnDiag", u"dotDmnd", u"dotGrid", u"horz",
    u"horzBrick", u"lgCheck", u"lgConfetti", u"lgGrid", u"ltDnDiag", u"ltHorz", u"ltUpDiag", u"ltVert",
    u"narHorz", u"narVert", u"openDmnd", u"pct10", u"pct20", u"pct25", u"pct30", u"pct40", u"pct5",
    u"pct50", u"pct60", u"pct70", u"pct75", u"pct80", u"pct90", u"plaid", u"shingle", u"smCheck",
    u"smConfetti", u"smGrid", u"solidDmnd", u"sphere", u"trellis", u"upDiag", u"vert", u"wave",
    u"wdDnDiag", u"wdUpDiag", u"weave", u"zigZag",
};

// ST_ShapeType.
inline constexpr std::array<Name, 186> kPresetShapes{
    u"accentBorderCallout1", u"accentBorderCallout2", u"accentBorderCallout3", u"accentCallout1",
    u"accentCallout2", u"accentCallout3", u"actionButtonBackPrevious", u"actionButtonBeginning",
    u"actionButtonBlank", u"actionButtonDocument", u"actionButtonEnd", u"actionButtonForwardNext",
    u"actionButtonHelp", u"actionButtonHome", u"actionButtonInformation", u"actionButtonMovie",
    u"actionButtonReturn", u"actionButtonSound", u"arc", u"bentArrow", u"bentConnector2",
    u"bentConnector3", u"bentConnector4", u"bentConnector5", u"bentUpArrow", u"bevel", u"blockArc",
    u"borderCallout1", u"borderCallout2", u"borderCallout3", u"bracePair", u"bracketPair", u"callout1",
    u"callout2", u"callout3", u"can", u"chartPlus", u"chartStar", u"chartX", u"chevron", u"chord",
    u"circularArrow", u"cloud", u"cloudCallout", u"corner", u"cornerTabs", u"cube", u"curvedConnector2",
    u"curvedConnector3", u"curvedConnector4", u"curvedConnector5", u"curvedDownArrow", u"curvedLeftArrow",
    u"curvedRightArrow", u"curvedUpArrow", u"decagon", u"diagStripe", u"diamond", u"dodecagon", u"donut",
    u"doubleWave", u"downArrow", u"downArrowCallout", u"ellipse", u"ellipseRibbon", u"ellipseRibbon2",
    u"flowChartAlternateProcess", u"flowChartCollate", u"flowChartConnector", u"flowChartDecision",
    u"flowChartDelay", u"flowChartDisplay", u"flowChartDocument", u"flowChartExtract",
    u"flowChartInputOutput", u"flowChartInternalStorage", u"flowChartMagneticDisk",
    u"flowChartMagneticDrum", u"flowChartMagneticTape", u"flowChartManualInput",
    u"flowChartManualOperation", u"flowChartMerge", u"flowChartMultidocument", u"flowChartOfflineStorage",
    u"flowChartOffpageConnector", u"flowChartOnlineStorage", u"flowChartOr", u"flowChartPredefinedProcess",
    u"flowChartPreparation", u"flowChartProcess", u"flowChartPunchedCard", u"flowChartPunchedTape",
    u"flowChartSort", u"flowChartSummingJunction", u"flowChartTerminator", u"foldedCorner", u"frame",
    u"funnel", u"gear6", u"gear9", u"halfFrame", u"heart", u"heptagon", u"hexagon", u"homePlate",
    u"horizontalScroll", u"irregularSeal1", u"irregularSeal2", u"leftArrow", u"leftArrowCallout",
    u"leftBrace", u"leftBracket", u"leftCircularArrow", u"leftRightArrow", u"leftRightArrowCallout",
    u"leftRightCircularArrow", u"leftRightRibbon", u"leftRightUpArrow", u"leftUpArrow", u"lightningBolt",
    u"line", u"lineInv", u"mathDivide", u"mathEqual", u"mathMinus", u"mathMultiply", u"mathNotEqual",
    u"mathPlus", u"moon", u"noSmoking", u"nonIsoscelesTrapezoid", u"notchedRightArrow", u"octagon",
    u"parallelogram", u"pentagon", u"pie", u"pieWedge", u"plaqueTabs", u"plus", u"quadArrow",
    u"quadArrowCallout", u"rect", u"ribbon", u"ribbon2", u"rightArrow", u"rightArrowCallout",
    u"rightBrace", u"rightBracket", u"round1Rect", u"round2DiagRect", u"round2SameRect", u"roundRect",
    u"rtTriangle", u"smileyFace", u"snip1Rect", u"snip2DiagRect", u"snip2SameRect", u"snipRoundRect",
    u"squareTabs", u"star10", u"star12", u"star16", u"star24", u"star32", u"star4", u"star5", u"star6",
    u"star7", u"star8", u"straightConnector1", u"stripedRightArrow", u"sun", u"swooshArrow", u"teardrop",
    u"trapezoid", u"triangle", u"upArrow", u"upArrowCallout", u"upDownArrow", u"upDownArrowCallout",
    u"uturnArrow", u"verticalScroll", u"wave", u"wedgeEllipseCallout", u"wedgeRectCallout",
    u"wedgeRoundRectCallout",
};

// A name out of place would be valid data but could be missed by the search and read as unknown,
// so the build stops instead. The order is by code unit, not by number or meaning: pct5 comes
// after pct40 because the character 5 is greater than 4. A new list belongs in this condition too.
static_assert(IsSortedOrdinal(kBlackWhiteModes) && IsSortedOrdinal(kTileFlips) && IsSortedOrdinal(kRectAlignments) &&
              IsSortedOrdinal(kPathShades) && IsSortedOrdinal(kLineCaps) && IsSortedOrdinal(kCompoundLines) &&
              IsSortedOrdinal(kPenAlignments) && IsSortedOrdinal(kPresetDashes) && IsSortedOrdinal(kLineEndTypes) &&
              IsSortedOrdinal(kLineEndSizes) && IsSortedOrdinal(kPathFills) && IsSortedOrdinal(kVertOverflows) &&
              IsSortedOrdinal(kHorzOverflows) && IsSortedOrdinal(kVerticalTexts) && IsSortedOrdinal(kTextWraps) &&
              IsSortedOrdinal(kTextAnchors) && IsSortedOrdinal(kPresetPatterns) && IsSortedOrdinal(kPresetShapes),
              "the value lists are searched by bisection");

// Positions the import and the writer name.
inline constexpr int32_t kShapeRect = 141;
// Counted from 0 through dash, dashDot, dot, lgDash, lgDashDot and lgDashDotDot, solid is the
// seventh entry, hence 6.
inline constexpr int32_t kDashSolid = 6;
inline constexpr int32_t kLineEndNone = 2;
// One constant serves both the width and the length of a line end, as they share kLineEndSizes.
inline constexpr int32_t kLineEndMedium = 1;
// Zero is a real value here and for kAlignCenter and kFlipNone; the model marks a missing one with
// -1, so a check for unset has to test for below 0, not for zero.
inline constexpr int32_t kCapFlat = 0;
inline constexpr int32_t kCompoundSingle = 1;
inline constexpr int32_t kAlignCenter = 0;
inline constexpr int32_t kFlipNone = 0;
inline constexpr int32_t kPathFillNorm = 5;
// This and the four constants after it equal the numbers BodyProperties starts with: 2, 1, 1, 1
// and 4. That record writes them as plain literals, which the assertion below does not look at, so
// a change in the lists has to be carried over there by hand.
inline constexpr int32_t kVertOverflowOverflow = 2;
inline constexpr int32_t kHorzOverflowOverflow = 1;
inline constexpr int32_t kVerticalHorz = 1;
inline constexpr int32_t kTextWrapSquare = 1;
inline constexpr int32_t kTextAnchorTop = 4;
// Ties each constant to its spelling. If a dash name sorting before solid were added, solid would
// move to 7 while kDashSolid stayed 6, and the build would fail here rather than let the constant
// name another dash.
static_assert(kPresetShapes[kShapeRect] == u"rect" && kPresetDashes[kDashSolid] == u"solid" &&
              kLineEndTypes[kLineEndNone] == u"none" && kLineEndSizes[kLineEndMedium] == u"med" &&
              kLineCaps[kCapFlat] == u"flat" && kCompoundLines[kCompoundSingle] == u"sng" &&
              kPenAlignments[kAlignCenter] == u"ctr" && kTileFlips[kFlipNone] == u"none" &&
              kPathFills[kPathFillNorm] == u"norm" && kVertOverflows[kVertOverflowOverflow] == u"overflow" &&
              kHorzOverflows[kHorzOverflowOverflow] == u"overflow" && kVerticalTexts[kVerticalHorz] == u"horz" &&
              kTextWraps[kTextWrapSquare] == u"square" && kTextAnchors[kTextAnchorTop] == u"t");

// The position of `name` in `table`, or -1.
template <class Table>
constexpr int32_t Find(std::u16string_view name, const Table& table) noexcept {
  // Needs a sorted table, which the assertion above ensures for the lists of this header. Not
  // found gives the same -1 the model uses for unset, so storing the result makes an unknown name
  // look like a missing attribute; sng in kCompoundLines gives 1.
  return FindSortedName(name, table);
}
// The name at `index`, or an empty view for an index outside the table (unset).
template <class Table>
constexpr Name At(const Table& table, int32_t index) noexcept {
  // The sign is tested before the cast, since -1 as size_t would become the largest index. With
  // the four names of kTileFlips, 3 gives y while 4 and -1 give the empty view. The lists hold
  // views of string literals, so a name returned from them stays valid for the whole run.
  return index >= 0 && static_cast<size_t>(index) < table.size() ? table[static_cast<size_t>(index)] : Name();
}

}  // namespace kw::ooxml::names
