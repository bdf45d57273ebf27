// The paragraph and run property writers, on their own writer tree.
#include "export/property_writers.h"

#include <gtest/gtest.h>

#include <functional>

#include "export/wml_out.h"
#include "parts/font_registry.h"
#include "platform/font_service_fake.h"
#include "xml/wml_dom_tree.h"

namespace kw {
namespace {

// The XML of one w:pPr or w:rPr element built by `write`.
std::string Render(El element, const std::function<void(CWmlDomNode*)>& write) {
  CWmlDomTree tree(nullptr);
  tree.CreateRootElement(El::document, u"w", NamespaceUri(Ns::WordMain), {});
  CWmlDomNode* node = wml::Add(&tree, element);
  write(node);
  FinishAndFreeTree(&tree);
  std::string xml;
  SaveDomToStream(tree, xml);
  // The inner search starts one character past the start of the root's tag, so it skips the root
  // and stops at the element under test. Ending at the last closing root tag leaves that element
  // with its children and nothing of the envelope.
  const size_t start = xml.find("<w:", xml.find("<w:document") + 1);
  const size_t end = xml.rfind("</w:document>");
  std::string inner = xml.substr(start, end - start);
  std::string out;
  for (char c : inner)
    if (c != '\n' && c != '\t') out += c;
  return out;
}

// Members are initialised in the order declared, so `service` must stay ahead of `fonts`, whose
// constructor takes it. `ctx` points to `fonts` and `languages` of the same object, so a copy of a
// Writers would still point into the one it was copied from.
struct Writers {
  Writers() : service({}, -1), fonts(service, 0x0409) {
    ctx.fonts = &fonts;
    ctx.languages = &languages;
    ctx.rightTabPosition = 8640;
  }
  FakeFontService service;
  ExportFontTable fonts;
  LanguageTagCache languages;
  PropertyContext ctx;
};

std::string Paragraph(Writers& w, const ExportParagraphFormat& p, const ExportStyleView* style = nullptr) {
  return Render(El::pPr, [&](CWmlDomNode* n) { WriteParagraphProperties(w.ctx, n, p, style); });
}

TEST(ParagraphProperties, WithoutStyleEverythingIsWritten) {
  Writers w;
  EXPECT_EQ(Paragraph(w, DefaultParagraphFormat()),
            "<w:pPr><w:widowControl w:val=\"off\"/><w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"auto\"/>"
            "<w:spacing w:before=\"0\" w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/>"
            "<w:ind w:left=\"0\" w:right=\"0\" w:firstLine=\"0\"/><w:jc w:val=\"left\"/></w:pPr>");
}

TEST(ParagraphProperties, OnlyWhatDiffersFromTheStyle) {
  Writers w;
  ExportStyleView style;
  style.paragraph = DefaultParagraphFormat();
  style.paragraph.format.flags = 0x8 | 0xE0;  // keep with next, widow control
  style.paragraph.format.tabs[0] = {1, 1440};
  style.paragraph.format.tabs[1] = {2, 5000};
  ExportParagraphFormat p = style.paragraph;
  EXPECT_EQ(Paragraph(w, p, &style), "<w:pPr/>") << "all equal: nothing";

  // keepNext needs an explicit off, because leaving it out would mean inheriting the style's
  // value. With 0xE0 kept, widow control equals the style's and does not appear.
  p.format.flags = 0xE0 | 0x10;  // keep with next dropped, page break added
  // The stop at 1440 is in both lists and is not written. The right stop at 5000 is now only in
  // the style and has to be cleared, or the paragraph would inherit it; the centred stop at 2880
  // is new and written in full.
  p.format.tabs[1] = {3, 2880};
  p.format.firstLineIndent = -360;
  p.format.lineSpacing = 0x8000 | 300;
  p.format.flags |= 0x2;
  const std::string xml = Paragraph(w, p, &style);
  EXPECT_EQ(xml,
            "<w:pPr><w:keepNext w:val=\"off\"/><w:pageBreakBefore/>"
            "<w:tabs><w:tab w:val=\"center\" w:pos=\"2880\"/><w:tab w:val=\"clear\" w:pos=\"5000\"/></w:tabs>"
            "<w:spacing w:line=\"300\" w:lineRule=\"exact\"/><w:ind w:hanging=\"360\"/></w:pPr>");
}

TEST(ParagraphProperties, BordersListEverySideAndTheBetweenLine) {
  Writers w;
  ExportParagraphFormat p = DefaultParagraphFormat();
  p.format.borderWord = 0x0200 | 0x40 | 0x4 | 0x8;  // double, top and bottom
  p.format.borderWidth = 2;
  // 700 twips are 35 points, but the written distance stops at 31.
  p.format.borderDistance = 700;
  p.borderColour = 0x000000FF;
  const std::string xml = Paragraph(w, p);
  // Sides without a line are written as none rather than left out. The expected text stops after
  // the first attribute of w:between, so its width, distance and colour are not compared.
  EXPECT_NE(xml.find("<w:pBdr><w:top w:val=\"double\" w:sz=\"1\" w:space=\"31\" w:color=\"FF0000\"/>"
                     "<w:left w:val=\"none\"/><w:bottom w:val=\"double\" w:sz=\"1\" w:space=\"31\" w:color=\"FF0000\"/>"
                     "<w:right w:val=\"none\"/><w:between w:val=\"double\""),
            std::string::npos)
      << xml;
}

TEST(ParagraphProperties, RightToLeftSwapsAlignmentAndTabKinds) {
  Writers w;
  ExportParagraphFormat p = DefaultParagraphFormat();
  // 0x4000 alone is right alignment; with 0x100, which makes the paragraph right to left, it is
  // written as left.
  p.format.flags = 0x100 | 0x4000;
  p.format.tabs[0] = {1, 720};
  // Kind 5 carries no position of its own: with a style given, the zero is replaced by
  // ctx.rightTabPosition.
  p.format.tabs[1] = {5, 0};
  const std::string xml = Paragraph(w, p);
  EXPECT_NE(xml.find("<w:tabs><w:tab w:val=\"right\" w:pos=\"720\"/></w:tabs><w:bidi/>"), std::string::npos)
      << "without a style a right-margin tab ends the list unwritten: " << xml;
  EXPECT_NE(xml.find("<w:jc w:val=\"left\"/>"), std::string::npos);
  ExportStyleView style;
  style.paragraph = DefaultParagraphFormat();
  const std::string styled = Paragraph(w, p, &style);
  EXPECT_NE(styled.find("<w:tab w:val=\"right\" w:pos=\"8640\"/>"), std::string::npos)
      << "with a style it takes the text width: " << styled;
}

TEST(ParagraphProperties, TrailingDefaultStopsAreLeftToTheDefaultTabStop) {
  // The settings' default tab stop of 1134 gives stops at its multiples past the last
  // stop written, so those at the end of a list are not written again; a default
  // position before another stop, one of the other kind, and every stop when no
  // default is set are written.
  std::array<HostTabStop, kHostTabStopCount> ltr{}, rtl{};
  // The positions run from 1134 to 15876 for the fourteenth stop, which fits uint16_t. The lists
  // differ only in kind: a right-to-left paragraph writes kind 1 as a right stop, so its defaults
  // are of kind 2.
  for (size_t i = 0; i < kHostTabStopCount; ++i) {
    ltr[i] = {1, static_cast<uint16_t>(1134 * (i + 1))};
    rtl[i] = {2, static_cast<uint16_t>(1134 * (i + 1))};
  }
  auto stops = [](std::initializer_list<HostTabStop> list) {
    ExportParagraphFormat p = DefaultParagraphFormat();
    size_t i = 0;
    for (const HostTabStop& t : list) p.format.tabs[i++] = t;
    return p;
  };
  // Returns an empty string when there is no w:tabs element, which is how a case states that
  // nothing is written. The 9 is the length of the closing tag, so the result includes it.
  auto tabsOf = [](const std::string& xml) {
    const size_t start = xml.find("<w:tabs>");
    return start == std::string::npos ? std::string() : xml.substr(start, xml.find("</w:tabs>") + 9 - start);
  };
  ExportParagraphFormat allDefaults = DefaultParagraphFormat();
  allDefaults.format.tabs = ltr;
  ExportParagraphFormat rtlDefaults = DefaultParagraphFormat();
  rtlDefaults.format.tabs = rtl;
  rtlDefaults.format.flags = 0x100;
  ExportParagraphFormat rtlRightStops = DefaultParagraphFormat();
  rtlRightStops.format.tabs[0] = {1, 1134};
  rtlRightStops.format.flags = 0x100;
  // `tabs` is a complete element when it ends with the closing tag. Otherwise it is only the
  // beginning of one, and the loop counts the stops instead of comparing them all.
  const struct {
    const char* what;
    ExportParagraphFormat paragraph;
    bool defaults;
    std::string tabs;
  } cases[] = {
      {"the fourteen default stops", allDefaults, true, ""},
      {"the same without a default tab stop", allDefaults, false, "<w:tabs><w:tab w:val=\"left\" w:pos=\"1134\"/>"},
      {"a stop of its own, then defaults", stops({{1, 500}, {1, 1134}, {1, 2268}, {1, 3402}}), true,
       "<w:tabs><w:tab w:val=\"left\" w:pos=\"500\"/></w:tabs>"},
      {"a default position before a stop of its own", stops({{1, 1134}, {1, 1500}, {1, 2268}}), true,
       "<w:tabs><w:tab w:val=\"left\" w:pos=\"1134\"/><w:tab w:val=\"left\" w:pos=\"1500\"/></w:tabs>"},
      {"a centred stop at a default position", stops({{1, 500}, {3, 1134}}), true,
       "<w:tabs><w:tab w:val=\"left\" w:pos=\"500\"/><w:tab w:val=\"center\" w:pos=\"1134\"/></w:tabs>"},
      {"a right-to-left paragraph's defaults", rtlDefaults, true, ""},
      {"a right-to-left paragraph's right stop at a default position", rtlRightStops, true,
       "<w:tabs><w:tab w:val=\"right\" w:pos=\"1134\"/></w:tabs>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Writers w;
    if (c.defaults) {
      w.ctx.defaultTabs = &ltr;
      w.ctx.defaultTabsRtl = &rtl;
    }
    const std::string tabs = tabsOf(Paragraph(w, c.paragraph));
    if (c.tabs.empty() || c.tabs.ends_with("</w:tabs>")) {
      EXPECT_EQ(tabs, c.tabs);
    } else {
      EXPECT_TRUE(tabs.starts_with(c.tabs)) << tabs;
      size_t count = 0;
      // The space after w:tab keeps the search from counting the enclosing w:tabs element.
      for (size_t at = tabs.find("<w:tab "); at != std::string::npos; at = tabs.find("<w:tab ", at + 1)) ++count;
      EXPECT_EQ(count, kHostTabStopCount) << "all fourteen written: " << tabs;
    }
  }

  // Against a style: the paragraph's defaults that the style lacks are not written, the
  // style's stops that the paragraph lacks are still cleared.
  Writers w;
  w.ctx.defaultTabs = &ltr;
  w.ctx.defaultTabsRtl = &rtl;
  ExportStyleView style;
  style.paragraph = stops({{1, 3000}});
  // The fourteen default stops are dropped, but the style's stop at 3000 would still be inherited,
  // so the clear entry has to stay.
  EXPECT_EQ(tabsOf(Paragraph(w, allDefaults, &style)), "<w:tabs><w:tab w:val=\"clear\" w:pos=\"3000\"/></w:tabs>");
}

// Heights are negative twips in these tests: -240 is 12 points and comes out as 24 half-points.
// Value initialisation leaves the rest of the font at zero.
HostFontSpec Font(int16_t height, int16_t weight) {
  HostFontSpec f{};
  f.font.height = height;
  f.font.weight = weight;
  return f;
}

TEST(CharacterProperties, ComparedWithTheParagraphStyle) {
  Writers w;
  ExportStyleView bold;
  bold.type = 1;
  bold.font = Font(-240, 700);
  ExportRunValues values;
  // `values` is captured by reference, so the language, baseline and colour set further down reach
  // the last call of this lambda.
  auto run = [&](const HostFontSpec& f, const ExportStyleView* style) {
    return Render(El::rPr, [&](CWmlDomNode* n) { WriteCharacterProperties(w.ctx, n, f, values, nullptr, style, nullptr); });
  };
  EXPECT_EQ(run(Font(-240, 700), &bold), "<w:rPr/>");
  EXPECT_EQ(run(Font(-240, 400), &bold), "<w:rPr><w:b w:val=\"off\"/><w:bCs w:val=\"off\"/></w:rPr>");
  EXPECT_EQ(run(Font(-280, 700), &bold), "<w:rPr><w:sz w:val=\"28\"/><w:szCs w:val=\"28\"/></w:rPr>");
  const std::string alone = run(Font(-241, 400), nullptr);
  EXPECT_NE(alone.find("<w:sz w:val=\"24\"/>"), std::string::npos) << "(5 + 241) / 10 half-points: " << alone;
  EXPECT_NE(alone.find("<w:rtl w:val=\"off\"/>"), std::string::npos);
  values.lcid = 0x0409;
  // -15 twips are -1.5 half-points, rounded away from zero to -2.
  values.baseline = -15;
  values.colour = 0x00FF0000;
  const std::string more = run(Font(-240, 700), &bold);
  EXPECT_EQ(more, "<w:rPr><w:color w:val=\"0000FF\"/><w:position w:val=\"-2\"/>"
                  "<w:lang w:val=\"en-US\" w:eastAsia=\"en-US\" w:bidi=\"en-US\"/></w:rPr>");
}

TEST(PropertyValues, AlignmentTabAndUnderlineTables) {
  Writers w;
  struct JcCase { uint16_t flags; const char* jc; };
  // The top two bits choose the alignment. 0x200 turns both into mediumKashida but leaves center
  // alone; 0x100 turns left into right but leaves both alone.
  for (JcCase c : {JcCase{0x0000, "left"}, JcCase{0x4000, "right"}, JcCase{0x8000, "center"},
                   JcCase{0xC000, "both"}, JcCase{0xC000 | 0x200, "mediumKashida"}, JcCase{0x8000 | 0x200, "center"},
                   JcCase{0x0100, "right"}, JcCase{0x0100 | 0xC000, "both"}}) {
    ExportParagraphFormat p = DefaultParagraphFormat();
    p.format.flags = c.flags;
    const std::string xml = Paragraph(w, p);
    EXPECT_NE(xml.find(std::string("<w:jc w:val=\"") + c.jc + "\"/>"), std::string::npos) << std::hex << c.flags << xml;
  }
  struct TabCase { uint8_t kind; const char* val; };
  // Kinds 0 and 6 come out as left. Kind 5 is not in the table because without a style it ends the
  // list unwritten.
  for (TabCase c : {TabCase{0, "left"}, TabCase{1, "left"}, TabCase{2, "right"}, TabCase{3, "center"},
                    TabCase{4, "decimal"}, TabCase{6, "left"}}) {
    ExportParagraphFormat p = DefaultParagraphFormat();
    p.format.tabs[0] = {c.kind, 1000};
    const std::string xml = Paragraph(w, p);
    EXPECT_NE(xml.find(std::string("<w:tabs><w:tab w:val=\"") + c.val + "\" w:pos=\"1000\"/></w:tabs>"),
              std::string::npos)
        << int(c.kind) << xml;
  }
  struct UCase { uint8_t underline; bool styled; const char* u; };
  ExportStyleView style;
  style.font.font.underline = 2;
  // Underline 0 over a style with a double line needs an explicit none to switch that line off;
  // without a style it writes nothing, which the null `u` stands for. Kind 3 comes out as none
  // even without a style.
  for (UCase c : {UCase{1, false, "single"}, UCase{2, false, "double"}, UCase{8, false, "wave"},
                  UCase{5, false, "words"}, UCase{3, false, "none"}, UCase{0, true, "none"}, UCase{0, false, nullptr}}) {
    HostFontSpec f{};
    f.font.underline = c.underline;
    const std::string xml = Render(El::rPr, [&](CWmlDomNode* n) {
      WriteCharacterProperties(w.ctx, n, f, ExportRunValues{}, nullptr, c.styled ? &style : nullptr, nullptr);
    });
    if (c.u) {
      EXPECT_NE(xml.find(std::string("<w:u w:val=\"") + c.u + "\"/>"), std::string::npos) << int(c.underline) << xml;
    } else {
      EXPECT_EQ(xml.find("<w:u "), std::string::npos) << "no underline and no style: nothing " << xml;
    }
  }
}

TEST(PropertyValues, ColoursBordersAndLanguages) {
  struct ColourCase { uint32_t colour; const char16_t* text; };
  // The low byte comes first in the text, so 0x00123456 is written 563412. The last four cases
  // have a non-zero top byte and give auto, although their low bytes alone would read as black.
  for (ColourCase c : {ColourCase{0x000000FF, u"FF0000"}, ColourCase{0x00123456, u"563412"},
                       ColourCase{0xFF000000, u"auto"}, ColourCase{0x40000000, u"auto"},
                       ColourCase{0x50000000, u"auto"}, ColourCase{0x80000000, u"auto"}}) {
    EXPECT_EQ(ColorValue(c.colour), c.text);
  }
  EXPECT_EQ(ColorValue(0x00FFFFFF, true), u"#FFFFFF");
  struct WidthCase { int32_t twips; uint32_t eighths; };
  // A twip is 0.4 eighths of a point: 3 gives 1.2 and so 1, 4 gives 1.6 and so 2. A width of 1
  // would round to 0 but is raised to 1, so a thin line keeps a width. 700 gives 280, cut to 255,
  // and a negative width gives 0.
  for (WidthCase c : {WidthCase{0, 0}, WidthCase{1, 1}, WidthCase{2, 1}, WidthCase{3, 1}, WidthCase{4, 2},
                      WidthCase{15, 6}, WidthCase{700, 255}, WidthCase{-5, 0}}) {
    EXPECT_EQ(TwipsToEighthPoints(c.twips), c.eighths) << c.twips;
  }
  LanguageTagCache cache;
  std::u16string tag;
  ASSERT_TRUE(cache.MakeLanguageTag(0, tag));
  EXPECT_EQ(tag, u"x-none");
  ASSERT_TRUE(cache.MakeLanguageTag(0x0407, tag));
  EXPECT_EQ(tag, u"de-DE");
  ASSERT_TRUE(cache.MakeLanguageTag(0x0407, tag));
  EXPECT_EQ(tag, u"de-DE");
  EXPECT_FALSE(cache.MakeLanguageTag(0x70000, tag));
}

}  // namespace
}  // namespace kw
