// The theme part: colour slots with their aliases, theme fonts, the default drawing colour,
// theme colour references resolved with their shade or tint, and the formatting scheme's
// style lists.
#include <gtest/gtest.h>

#include <cstdlib>

#include "drawing/dml/dml_model.h"
#include "parts/document_parts_support.h"
#include "parts/theme_colors.h"

namespace kw {
namespace {

using namespace partstest;

// The colours of Word's 2007 theme, as Word writes them.
const std::string kOfficeColours =
    R"(<a:clrScheme name="Office"><a:dk1><a:sysClr val="windowText" lastClr="000000"/></a:dk1>)"
    R"(<a:lt1><a:sysClr val="window" lastClr="FFFFFF"/></a:lt1><a:dk2><a:srgbClr val="1F497D"/></a:dk2>)"
    R"(<a:lt2><a:srgbClr val="EEECE1"/></a:lt2><a:accent1><a:srgbClr val="4F81BD"/></a:accent1>)"
    R"(<a:accent2><a:srgbClr val="C0504D"/></a:accent2><a:accent3><a:srgbClr val="9BBB59"/></a:accent3>)"
    R"(<a:accent4><a:srgbClr val="8064A2"/></a:accent4><a:accent5><a:srgbClr val="4BACC6"/></a:accent5>)"
    R"(<a:accent6><a:srgbClr val="F79646"/></a:accent6><a:hlink><a:srgbClr val="0000FF"/></a:hlink>)"
    R"(<a:folHlink><a:srgbClr val="800080"/></a:folHlink></a:clrScheme>)";

// Each test gets its own fake font service, so the faces found do not depend on the fonts of the
// machine.
class ThemeImport : public testing::Test {
 protected:
  FakeFontService m_service{StandardFonts(), 0};
  // Declared after the service because it is built from the service's address: members are
  // constructed in this order and destroyed in reverse, so the scope ends while the service still
  // exists.
  ScopedFontService m_scope{&m_service};

  // Runs only the font and theme pass over an otherwise empty document. The settings part is not
  // imported, so slots keep what the theme gave them. A non-empty fonts text becomes the font
  // table part.
  std::unique_ptr<PartsImport> Read(const std::string& elements, const char* ns = kDrawingNs,
                                    const std::string& fonts = "") {
    auto import = PartsImport::Open(DocumentParts("<w:p/>", fonts, Theme(elements, ns)));
    import->ReadFontsAndTheme();
    return import;
  }
};

// Turns RRGGBB, as the XML writes it, into the packed form with red in the lowest byte: 0x365F91
// becomes 0x915F36.
uint32_t Rgb(uint32_t rrggbb) { return ((rrggbb & 0xFF) << 16) | (rrggbb & 0xFF00) | (rrggbb >> 16); }

// Word's own arithmetic: the colour it wrote as w:val beside the same theme reference.
TEST_F(ThemeImport, ShadesAndTintsResolveAsWordComputesThem) {
  // Each case sets either a shade or a tint and leaves the other unset. For black with tint 0xBF,
  // the expected channel is 255 - 191 = 64, which is 0x40. Accent slots follow one another, so
  // kAccent1 + 4 is accent5.
  auto import = Read(kOfficeColours);
  struct Case {
    uint32_t slot;
    uint32_t shade, tint;
    uint32_t word;  // RRGGBB
  } cases[] = {
      {theme::kAccent1, 0xBF, kThemeValueUnset, 0x365F91}, {theme::kAccent1, 0x7F, kThemeValueUnset, 0x243F60},
      {theme::kAccent1, 0xB5, kThemeValueUnset, 0x345A8A}, {theme::kText2, 0xBF, kThemeValueUnset, 0x17365D},
      {theme::kText1, kThemeValueUnset, 0xBF, 0x404040},   {theme::kAccent1 + 4, 0xBF, kThemeValueUnset, 0x31849B},
      {theme::kAccent1 + 4, 0xCC, kThemeValueUnset, 0x348DA5}, {theme::kAccent1 + 3, 0xBF, kThemeValueUnset, 0x5F497A},
      {theme::kAccent1 + 3, 0xCC, kThemeValueUnset, 0x664E82},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "slot " << c.slot << std::hex << " shade " << c.shade << " tint " << c.tint);
    const uint32_t got = ResolveThemeColor(*import, ThemeColorRef{c.slot, c.shade, c.tint});
    const uint32_t want = Rgb(c.word);
    // The channels are compared one by one with a tolerance of 1 for rounding. Comparing the
    // packed values would not do, since a difference of 1 in blue changes the whole number by
    // 65536.
    for (int shift : {0, 8, 16})
      EXPECT_LE(std::abs(static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF)), 1)
          << std::hex << got << " " << want;
  }
}

// The first run's w:val is "auto", which leaves the choice to the theme reference; the second has
// a real colour, which is kept. The third has neither a value nor a slot and ends as automatic.
TEST_F(ThemeImport, RunsWithThemeColoursGetTheResolvedColour) {
  const auto runs = ImportedRuns(DocumentParts(
      R"(<w:p><w:r><w:rPr><w:color w:val="auto" w:themeColor="accent1" w:themeShade="BF"/></w:rPr><w:t>a</w:t></w:r>)"
      R"(<w:r><w:rPr><w:color w:val="FF0000" w:themeColor="accent1"/></w:rPr><w:t>b</w:t></w:r>)"
      R"(<w:r><w:rPr><w:color w:themeColor="none"/></w:rPr><w:t>c</w:t></w:r></w:p>)",
      "", Theme(kOfficeColours)));
  ASSERT_GE(runs.size(), 3u);
  // The expected colour is 365F91, the accent1 case with shade BF from the test above. Red is the
  // lowest byte and blue the third.
  EXPECT_NEAR(static_cast<int>(runs[0].colour & 0xFF), 0x36, 1);
  EXPECT_NEAR(static_cast<int>((runs[0].colour >> 16) & 0xFF), 0x91, 1);
  EXPECT_EQ(runs[1].colour, 0x0000FFu) << "a w:val wins";
  EXPECT_EQ(runs[2].colour, 0x40000000u) << "no theme colour: automatic";
}

// Background1 and text1 are filled by copying light1 and dark1 after reading. The a:bg1 element,
// with a different colour on purpose, must have no effect on the slot.
TEST_F(ThemeImport, AliasedSlotsAreCopiesAndTheDefaultDrawingColourIsBackground1) {
  auto import = Read(R"(<a:clrScheme name="x"><a:dk1><a:srgbClr val="112233"/></a:dk1>)"
                     R"(<a:lt1><a:srgbClr val="F0E0D0"/></a:lt1><a:bg1><a:srgbClr val="FF0000"/></a:bg1></a:clrScheme>)");
  const ThemeData& theme = import->Theme();
  EXPECT_TRUE(theme.partRead);
  EXPECT_EQ(theme.Colour(theme::kBackground1).Packed(), Rgb(0xF0E0D0)) << "never read from the part";
  EXPECT_EQ(theme.Colour(theme::kText1).Packed(), Rgb(0x112233));
  // This theme has neither a:lt2 nor a:dk2, so the slots that copy them stay undefined instead of
  // falling back to some colour.
  EXPECT_FALSE(theme.Colour(theme::kBackground2).Defined());
  EXPECT_FALSE(theme.Colour(theme::kText2).Defined());
  // The default drawing colour is background1, which is itself the copy of light1.
  EXPECT_EQ(theme.defaultDrawingColour, Rgb(0xF0E0D0));
  // An undefined slot resolves to the "no colour" value and not to 0, because 0 is black.
  EXPECT_EQ(ResolveThemeColor(*import, ThemeColorRef{theme::kText2}), kNoDrawingColour);
}

// The second accent1 element replaces the first. The colour is kept with its modifier, and a count
// of one shows that the two elements were not merged into one list.
TEST_F(ThemeImport, StrictThemeAndSchemeColourWrittenTwice) {
  auto import = Read(R"(<a:clrScheme name="x"><a:accent1><a:srgbClr val="010203"/></a:accent1>)"
                     R"(<a:accent1><a:srgbClr val="A0B0C0"><a:lumMod val="50000"/></a:srgbClr></a:accent1></a:clrScheme>)",
                     kStrictDrawingNs);
  const DrawingColor& accent = import->Theme().Colour(theme::kAccent1);
  EXPECT_EQ(accent.modifiers.size(), 1u);
  EXPECT_NE(accent.Packed(), Rgb(0x010203));
}

// A theme font is an index into the import's font entries. This covers a face added from the
// theme, an empty one, one with a charset, one that the font table already has, and the two that
// the minor font leaves out.
TEST_F(ThemeImport, ThemeFontsWithTheirDefaults) {
  auto import = Read(R"(<a:fontScheme name="f"><a:majorFont><a:latin typeface="Serif Family"/><a:ea typeface=""/>)"
                     R"(<a:cs typeface="David" charset="-79"/><a:font script="Jpan" typeface="MS Gothic"/></a:majorFont>)"
                     R"(<a:minorFont><a:latin typeface="Calibri" pitchFamily="34"/></a:minorFont></a:fontScheme>)"
                     R"(<a:fmtScheme name="ignored"><a:fillStyleLst><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:fillStyleLst></a:fmtScheme>)",
                     kDrawingNs, FontTable(R"(<w:font w:name="Calibri"/>)"));
  const auto& fonts = import->Fonts();
  const auto& t = import->Theme().fonts;
  // The checked at() makes a negative or too large index throw instead of reading outside the
  // entries.
  auto face = [&](size_t slot) { return std::u16string(fonts.entries.at(static_cast<size_t>(t[slot])).Face()); };
  EXPECT_EQ(face(theme::kMajorAscii), u"Serif Family");
  // A theme has one latin face for both slots, so they share one entry and not merely an equal
  // name.
  EXPECT_EQ(t[theme::kMajorHAnsi], t[theme::kMajorAscii]);
  EXPECT_EQ(face(theme::kMajorEastAsia), u"Times New Roman") << "an empty typeface is the default face";
  EXPECT_EQ(face(theme::kMajorBidi), u"David");
  // The attribute is a signed byte in the XML; -79 is kept as the unsigned value 256 - 79 = 177.
  EXPECT_EQ(fonts.entries.at(static_cast<size_t>(t[theme::kMajorBidi])).charset, 177);
  // The font table's Calibri (same name and charset) takes the theme's pitch.
  EXPECT_EQ(t[theme::kMinorAscii], 0);
  // The font table's element has no pitch, so the 34 here shows that the theme wrote into the
  // existing entry instead of adding a second Calibri.
  EXPECT_EQ(fonts.entries[0].pitchAndFamily, 34);
  EXPECT_EQ(t[theme::kMinorHAnsi], t[theme::kMinorAscii]);
  // The minor font has no a:cs and no a:ea element, and both slots fall back to the default font.
  EXPECT_EQ(static_cast<uint32_t>(t[theme::kMinorBidi]), fonts.defaultFont);
  EXPECT_EQ(static_cast<uint32_t>(t[theme::kMinorEastAsia]), fonts.defaultFont);
}

// The formatting scheme: one fill style per child of the fill lists, whatever it is, so
// that a fillRef index names the child at its position; one line style per a:ln.
TEST_F(ThemeImport, FormatSchemeStyleLists) {
  // The lists hold misplaced children on purpose: an a:effectLst among the fills and an
  // a:solidFill among the lines. The first still takes up a position and the second does not.
  const std::string scheme =
      R"(<a:fmtScheme name="f"><a:fillStyleLst><a:solidFill><a:schemeClr val="phClr"/></a:solidFill>)"
      R"(<a:effectLst/><a:gradFill rotWithShape="1"><a:gsLst><a:gs pos="0"><a:srgbClr val="FF0000"/></a:gs></a:gsLst></a:gradFill>)"
      R"(<a:noFill/></a:fillStyleLst>)"
      R"(<a:lnStyleLst><a:ln w="9525"><a:solidFill><a:schemeClr val="phClr"><a:shade val="95000"/></a:schemeClr></a:solidFill></a:ln>)"
      R"(<a:solidFill/><a:ln w="25400" cap="rnd"/></a:lnStyleLst>)"
      R"(<a:effectStyleLst><a:effectStyle><a:effectLst><a:outerShdw blurRad="40000"/></a:effectLst></a:effectStyle></a:effectStyleLst>)"
      R"(<a:bgFillStyleLst><a:solidFill><a:srgbClr val="00FF00"/></a:solidFill><a:pattFill prst="cross"/></a:bgFillStyleLst>)"
      R"(<a:extLst/></a:fmtScheme>)";
  // The whole scheme is read in the transitional and in the strict namespace and has to give the
  // same lists.
  for (const char* ns : {kDrawingNs, kStrictDrawingNs}) {
    SCOPED_TRACE(ns);
    auto import = Read(kOfficeColours + scheme, ns);
    const ThemeData& theme = import->Theme();
    ASSERT_EQ(theme.fillStyles.size(), 4u);
    EXPECT_EQ(theme.fillStyles[0]->kind, Id(El::solidFill));
    EXPECT_TRUE(ooxml::IsPlaceholderColor(theme.fillStyles[0]->solidFill->color));
    // Dropping this child would move the gradient from position 3 to position 2, and a fillRef
    // index would then name the wrong fill.
    EXPECT_EQ(theme.fillStyles[1]->kind, -1) << "a child that is no fill still takes its position";
    EXPECT_EQ(theme.fillStyles[2]->kind, Id(El::gradFill));
    EXPECT_EQ(theme.fillStyles[2]->gradFill->rotWithShape, 1);
    EXPECT_EQ(theme.fillStyles[3]->kind, Id(El::noFill));
    // Three children are written, but the a:solidFill between the two a:ln elements is skipped.
    ASSERT_EQ(theme.lineStyles.size(), 2u);
    EXPECT_EQ(theme.lineStyles[0]->w, 9525);
    EXPECT_EQ(theme.lineStyles[0]->fill.solidFill->color.modifiers.size(), 1u);
    EXPECT_EQ(theme.lineStyles[1]->w, 25400);
    EXPECT_EQ(theme.lineStyles[1]->cap, 1);
    ASSERT_EQ(theme.backgroundFillStyles.size(), 2u);
    EXPECT_EQ(theme.backgroundFillStyles[1]->kind, Id(El::pattFill));

    // fillRef idx 3 names the third child, 1002 the second background fill.
    ooxml::CT_ShapeStyle style;
    // The index is one-based, so 3 names fillStyles[2]. Background fills start at 1001, so 1002
    // below names backgroundFillStyles[1], the pattern fill.
    style.fillRef.idx = 3;
    ASSERT_TRUE(ooxml::ResolveFillReference(style, theme));
    EXPECT_EQ(style.fill.kind, Id(El::gradFill));
    style.fillRef.idx = 1002;
    ASSERT_TRUE(ooxml::ResolveFillReference(style, theme));
    EXPECT_EQ(style.fill.kind, Id(El::pattFill));
    // The placeholder line of the theme in the scheme colour accent1 with its shade.
    style.lnRef.idx = 1;
    // The reference's own colour takes the place of phClr in the theme's line, and the modifiers
    // that the theme wrote on phClr are then applied to it.
    style.lnRef.color = import->Theme().Colour(theme::kAccent1);
    ASSERT_TRUE(ooxml::ResolveLineReference(style, theme));
    // The expected value is built by hand from accent1 with the shade of 95000 that the first a:ln
    // has, so the test does not repeat any colour arithmetic.
    DrawingColor expected = import->Theme().Colour(theme::kAccent1);
    expected.ApplyModifier(DrawingColorModifier{Id(El::shade), 95000});
    EXPECT_EQ(style.ln.fill.solidFill->color.Packed(), expected.Packed());
  }
  // Without a formatting scheme the lists stay empty, and no reference resolves.
  auto plain = Read(kOfficeColours);
  EXPECT_TRUE(plain->Theme().fillStyles.empty());
  ooxml::CT_ShapeStyle style;
  style.fillRef.idx = 1;
  // Index 1 would be the first fill, but the list is empty, so resolving reports failure instead
  // of reaching into it.
  EXPECT_FALSE(ooxml::ResolveFillReference(style, plain->Theme()));
}

// No time is measured: a reader that walks the list again for each child would show up as a test
// that hardly ends.
TEST_F(ThemeImport, LongStyleListsReadInLinearTime) {
  std::string fills;
  for (int i = 0; i < 100000; ++i) fills += R"(<a:solidFill><a:srgbClr val="010203"/></a:solidFill>)";
  auto import = Read("<a:fmtScheme><a:fillStyleLst>" + fills + "</a:fillStyleLst><a:bgFillStyleLst>" + fills +
                     "</a:bgFillStyleLst></a:fmtScheme>");
  EXPECT_EQ(import->Theme().fillStyles.size(), 100000u);
  ooxml::CT_ShapeStyle style;
  // Although the fill list is long enough to have an entry with this number, indexes from 1001 on
  // belong to the background fills. 101000 - 1001 = 99999 is the last of them.
  style.fillRef.idx = 101000;
  ASSERT_TRUE(ooxml::ResolveFillReference(style, import->Theme()));
  EXPECT_EQ(style.fill.solidFill->color.Packed(), Rgb(0x010203));
}

// Without a theme part the data still has to be usable: each theme font is the default font, and
// every slot, even with a shade, resolves to no colour.
TEST(ThemeImportWithoutTheme, ReferencesResolveToNothingAndFontsAreTheDefault) {
  FakeFontService service(StandardFonts(), 0);
  ScopedFontService scope(&service);
  auto import = PartsImport::Open(DocumentParts("<w:p/>", "", ""));
  import->ReadFontsAndTheme();
  const ThemeData& theme = import->Theme();
  EXPECT_FALSE(theme.partRead);
  for (int32_t f : theme.fonts) EXPECT_EQ(static_cast<uint32_t>(f), import->Fonts().defaultFont);
  for (uint32_t slot = 0; slot < kThemeColorSlotCount; ++slot)
    EXPECT_EQ(ResolveThemeColor(*import, ThemeColorRef{slot, 0x80, kThemeValueUnset}), kNoDrawingColour);
  EXPECT_EQ(theme.defaultDrawingColour, 0u) << "the window-text colour";
}

// Works on a ThemeData filled by hand, so it tests the resolution and its cache without any
// package being read.
TEST(ThemeColourResolution, CacheAnswersRepeatsAndForgetsAChangedSlot) {
  ThemeData theme;
  DrawingColor white, black;
  white.SetRgb(0xFFFFFF);
  black.SetRgb(0x000000);
  theme.SetColour(theme::kLight1, white);
  theme.SetColour(theme::kDark1, black);
  // The destination comes before the source: background1 becomes a copy of the white light1.
  CopyThemeColorSlot(theme, theme::kBackground1, theme::kLight1);
  const ThemeColorRef plain{theme::kBackground1};
  const ThemeColorRef tinted{theme::kBackground1, kThemeValueUnset, 0x99};
  // The reference takes slot, shade and tint in that order. White with shade 0x80 gives 0x80 in
  // each channel, and a tint cannot make white any lighter.
  const ThemeColorRef shaded{theme::kBackground1, 0x80, kThemeValueUnset};
  EXPECT_EQ(ResolveThemeColor(theme, tinted), 0xFFFFFFu);
  EXPECT_EQ(ResolveThemeColor(theme, shaded), 0x808080u);
  // An untinted look-up is kept too: the second one must not answer the cache's "no colour".
  EXPECT_EQ(ResolveThemeColor(theme, plain), 0xFFFFFFu);
  EXPECT_EQ(ResolveThemeColor(theme, plain), 0xFFFFFFu);
  // The cached answer is the white just resolved, so the repeated look-up above found a colour in
  // the cache.
  EXPECT_EQ(theme.Cache(theme::kBackground1).rgb, 0xFFFFFFu);
  // The settings' colour mapping makes background1 the dark colour after references were
  // resolved: the slot's cached answer goes with the old colour.
  CopyThemeColorSlot(theme, theme::kBackground1, theme::kDark1);
  EXPECT_EQ(ResolveThemeColor(theme, plain), 0x000000u) << "black is a colour";
  EXPECT_EQ(ResolveThemeColor(theme, shaded), 0x000000u);
  // Black with tint 0x99 gives 255 - 153 = 102, or 0x66, in each channel. Answering from the old
  // cache entry would still give white.
  EXPECT_EQ(ResolveThemeColor(theme, tinted), 0x666666u);
  // Unset, none and out-of-range references name no colour.
  for (uint32_t index : {theme::kNone, 17u, 0xFFFFFFFFu}) EXPECT_EQ(ResolveThemeColor(theme, ThemeColorRef{index}), kNoDrawingColour);
}

// The settings' colour mapping runs after the theme pass, which has already resolved
// background1 for the default drawing colour: the remapped slots answer with their new
// colours, not with what the cache kept.
TEST_F(ThemeImport, ColourSchemeMappingReplacesSlotsAndTheirCachedAnswers) {
  // Each mapping goes into the settings part as attributes. The slot is the one asked for
  // afterwards, which is not always the first one mapped.
  struct Case {
    const char* mapping;
    uint32_t slot;
    uint32_t want;  // RRGGBB
  } cases[] = {
      {R"(w:bg1="dark1")", theme::kBackground1, 0x000000},
      {R"(w:bg1="light2" w:t1="light1")", theme::kText1, 0xFFFFFF},
      {R"(w:bg1="light2")", theme::kBackground1, 0xEEECE1},
      // Document order: the second mapping copies the first one's result.
      {R"(w:accent1="accent2" w:hyperlink="accent1")", theme::kHyperlink, 0xC0504D},
      {R"(w:t2="dark2" w:bg2="nonsense")", theme::kText2, 0x1F497D},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mapping);
    const std::string settings = std::string(R"(<?xml version="1.0" encoding="UTF-8"?><w:settings xmlns:w=")") + kWordNs +
                                 R"("><w:clrSchemeMapping )" + c.mapping + "/></w:settings>";
    auto import = PartsImport::Open(DocumentParts("<w:p/>", "", Theme(kOfficeColours), settings));
    import->ReadFontsAndTheme();
    // This look-up is part of the test: it makes sure that background1 has a cached answer before
    // the settings change the slot. Moving it after the settings import would leave the cache
    // untested.
    EXPECT_EQ(ResolveThemeColor(*import, ThemeColorRef{theme::kBackground1}), 0xFFFFFFu);
    import->ImportSettingsPart();
    // In the chained case accent1 first takes accent2's C0504D and the hyperlink then copies that,
    // not the original 4F81BD. In the last case the unknown value for bg2 does not keep t2 from
    // being mapped.
    EXPECT_EQ(ResolveThemeColor(*import, ThemeColorRef{c.slot}), Rgb(c.want));
  }
  // A whole import: a run in background1 after w:bg1="dark1" is black.
  const std::string settings = std::string(R"(<w:settings xmlns:w=")") + kWordNs +
                               R"("><w:clrSchemeMapping w:bg1="dark1" w:t1="light1"/></w:settings>)";
  const auto runs = ImportedRuns(DocumentParts(
      R"(<w:p><w:r><w:rPr><w:color w:val="auto" w:themeColor="background1"/></w:rPr><w:t>a</w:t></w:r>)"
      R"(<w:r><w:rPr><w:color w:val="auto" w:themeColor="text1" w:themeShade="80"/></w:rPr><w:t>b</w:t></w:r></w:p>)",
      "", Theme(kOfficeColours), settings));
  ASSERT_GE(runs.size(), 2u);
  EXPECT_EQ(runs[0].colour, 0x000000u);
  // The mapping makes text1 the white light1, and shade 0x80 then halves it to 0x808080.
  EXPECT_EQ(runs[1].colour, 0x808080u);
}

// Unlike a styles part that fails, a malformed theme ends the whole import with code 2. The first
// is cut off with its elements open, the second closes a:clrScheme while a:dk1 is still open.
TEST(ThemeImportFailures, MalformedOrHugeThemes) {
  FakeFontService service(StandardFonts(), 0);
  ScopedFontService scope(&service);
  EXPECT_EQ(importtest::ImportParts(DocumentParts("<w:p/>", "", "<a:theme><a:themeElements>")).code, 2);
  EXPECT_EQ(importtest::ImportParts(DocumentParts("<w:p/>", "", Theme("<a:clrScheme><a:dk1></a:clrScheme>"))).code, 2);
  // Not a theme at all, and a theme element of another namespace: nothing is read.
  auto import = PartsImport::Open(DocumentParts("<w:p/>", "", R"(<x:theme xmlns:x="urn:x"><x:themeElements/></x:theme>)"));
  import->ReadFontsAndTheme();
  // The part is well-formed XML but its root is in another namespace, so it is passed over without
  // an error and the slots stay undefined.
  EXPECT_FALSE(import->Theme().Colour(theme::kLight1).Defined());
}

}  // namespace
}  // namespace kw
