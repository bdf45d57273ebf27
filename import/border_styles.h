// The 199 names of ST_Border in ordinal order: a border style is kept as its index here.
#pragma once

#include <array>
#include <string_view>

#include "util/sorted_table.h"

namespace kw {

using namespace std::string_view_literals;

// The position of a name is the value kept in a border record, so adding, removing or moving an
// entry changes the meaning of every later index. The order is by UTF-16 code unit, not
// alphabetical for a reader: digits come before capitals and capitals before small letters. Hence
// "dashSmallGap" stands before "dashed", and "stars3d" before "starsBlack". A name that is the
// beginning of another comes first, as "double" before "doubleD".
inline constexpr std::array kBorderStyleNames{
    u"apples"sv, u"archedScallops"sv, u"babyPacifier"sv, u"babyRattle"sv, u"balloons3Colors"sv,
    u"balloonsHotAir"sv, u"basicBlackDashes"sv, u"basicBlackDots"sv, u"basicBlackSquares"sv,
    u"basicThinLines"sv, u"basicWhiteDashes"sv, u"basicWhiteDots"sv, u"basicWhiteSquares"sv,
    u"basicWideInline"sv, u"basicWideMidline"sv, u"basicWideOutline"sv, u"bats"sv, u"birds"sv,
    u"birdsFlight"sv, u"cabins"sv, u"cakeSlice"sv, u"candyCorn"sv, u"celticKnotwork"sv,
    u"certificateBanner"sv, u"chainLink"sv, u"champagneBottle"sv, u"checkedBarBlack"sv,
    u"checkedBarColor"sv, u"checkered"sv, u"christmasTree"sv, u"circlesLines"sv,
    u"circlesRectangles"sv, u"classicalWave"sv, u"clocks"sv, u"compass"sv, u"confetti"sv,
    u"confettiGrays"sv, u"confettiOutline"sv, u"confettiStreamers"sv, u"confettiWhite"sv,
    u"cornerTriangles"sv, u"couponCutoutDashes"sv, u"couponCutoutDots"sv, u"crazyMaze"sv,
    u"creaturesButterfly"sv, u"creaturesFish"sv, u"creaturesInsects"sv, u"creaturesLadyBug"sv,
    u"crossStitch"sv, u"cup"sv, u"custom"sv, u"dashDotStroked"sv, u"dashSmallGap"sv, u"dashed"sv,
    u"decoArch"sv, u"decoArchColor"sv, u"decoBlocks"sv, u"diamondsGray"sv, u"dotDash"sv,
    u"dotDotDash"sv, u"dotted"sv, u"double"sv, u"doubleD"sv, u"doubleDiamonds"sv, u"doubleWave"sv,
    u"earth1"sv, u"earth2"sv, u"earth3"sv, u"eclipsingSquares1"sv, u"eclipsingSquares2"sv,
    u"eggsBlack"sv, u"fans"sv, u"film"sv, u"firecrackers"sv, u"flowersBlockPrint"sv,
    u"flowersDaisies"sv, u"flowersModern1"sv, u"flowersModern2"sv, u"flowersPansy"sv,
    u"flowersRedRose"sv, u"flowersRoses"sv, u"flowersTeacup"sv, u"flowersTiny"sv, u"gems"sv,
    u"gingerbreadMan"sv, u"gradient"sv, u"handmade1"sv, u"handmade2"sv, u"heartBalloon"sv,
    u"heartGray"sv, u"hearts"sv, u"heebieJeebies"sv, u"holly"sv, u"houseFunky"sv, u"hypnotic"sv,
    u"iceCreamCones"sv, u"inset"sv, u"lightBulb"sv, u"lightning1"sv, u"lightning2"sv, u"mapPins"sv,
    u"mapleLeaf"sv, u"mapleMuffins"sv, u"marquee"sv, u"marqueeToothed"sv, u"moons"sv, u"mosaic"sv,
    u"musicNotes"sv, u"nil"sv, u"none"sv, u"northwest"sv, u"outset"sv, u"ovals"sv, u"packages"sv,
    u"palmsBlack"sv, u"palmsColor"sv, u"paperClips"sv, u"papyrus"sv, u"partyFavor"sv,
    u"partyGlass"sv, u"pencils"sv, u"people"sv, u"peopleHats"sv, u"peopleWaving"sv,
    u"poinsettias"sv, u"postageStamp"sv, u"pumpkin1"sv, u"pushPinNote1"sv, u"pushPinNote2"sv,
    u"pyramids"sv, u"pyramidsAbove"sv, u"quadrants"sv, u"rings"sv, u"safari"sv, u"sawtooth"sv,
    u"sawtoothGray"sv, u"scaredCat"sv, u"seattle"sv, u"shadowedSquares"sv, u"shapes1"sv,
    u"shapes2"sv, u"sharksTeeth"sv, u"shorebirdTracks"sv, u"single"sv, u"skyrocket"sv,
    u"snowflakeFancy"sv, u"snowflakes"sv, u"sombrero"sv, u"southwest"sv, u"stars"sv, u"stars3d"sv,
    u"starsBlack"sv, u"starsShadowed"sv, u"starsTop"sv, u"sun"sv, u"swirligig"sv, u"thick"sv,
    u"thickThinLargeGap"sv, u"thickThinMediumGap"sv, u"thickThinSmallGap"sv, u"thinThickLargeGap"sv,
    u"thinThickMediumGap"sv, u"thinThickSmallGap"sv, u"thinThickThinLargeGap"sv,
    u"thinThickThinMediumGap"sv, u"thinThickThinSmallGap"sv, u"threeDEmboss"sv, u"threeDEngrave"sv,
    u"tornPaper"sv, u"tornPaperBlack"sv, u"trees"sv, u"triangle1"sv, u"triangle2"sv,
    u"triangleCircle1"sv, u"triangleCircle2"sv, u"triangleParty"sv, u"triangles"sv, u"tribal1"sv,
    u"tribal2"sv, u"tribal3"sv, u"tribal4"sv, u"tribal5"sv, u"tribal6"sv, u"triple"sv,
    u"twistedLines1"sv, u"twistedLines2"sv, u"vine"sv, u"wave"sv, u"waveline"sv, u"weavingAngles"sv,
    u"weavingBraid"sv, u"weavingRibbon"sv, u"weavingStrips"sv, u"whiteFlowers"sv, u"woodwork"sv,
    u"xIllusions"sv, u"zanyTriangles"sv, u"zigZag"sv, u"zigZagStitch"sv,
};
// The array takes its size from its initialiser, so a name left out or entered twice would compile
// without this check. The order matters as much as the count: a search that relies on sorted names
// could miss an entry that is out of place, and the border would silently lose its style.
static_assert(kBorderStyleNames.size() == 199 && IsSortedOrdinal(kBorderStyleNames));
// Fixes the positions of names that are treated specially by number. BorderWidth, for one,
// compares the stored style with constants for the double line and for the two ways of saying "no
// border", and never looks at the text. The size check alone would not notice one name exchanged
// for another.
static_assert(kBorderStyleNames[61] == u"double"sv && kBorderStyleNames[108] == u"nil"sv && kBorderStyleNames[109] == u"none"sv);
// The same for the styles whose width is a multiple of the nominal one; being near the end, they
// also reveal a shift further up.
static_assert(kBorderStyleNames[156] == u"thick"sv && kBorderStyleNames[183] == u"triple"sv);

}  // namespace kw
