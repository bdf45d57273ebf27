// Section properties from w:sectPr snippets to the host section record, one row per case;
// and shading and borders from snippets to the host paragraph and run records.
#include <gtest/gtest.h>

#include <functional>

#include "import/import_test_support.h"
#include "import/section_reader.h"

namespace {

using namespace importtest;

// Imports snippets of section, settings, paragraph and run XML and compares single fields of the
// host records they become. Snippets are wrapped into an in-memory package, ImportParts turns it
// into a host block, and the block is read back in one of two ways. Section tests go through
// ReadHostDocument and ReadSection; the others use a HostBlockReader, which needs SetBuffer, then
// Read, before it is asked for anything. Most tests are tables with one import per row, so a row
// depends on no other.
Parts WithSettings(const std::string& body, const std::string& settings) {
  Parts parts = MinimalParts(body);
  // Empty settings add no part at all, so such a row tests the import's own defaults and not an
  // empty settings element.
  if (!settings.empty()) {
    // The part needs three entries that agree: its content type here, the relationship that leads
    // to it, and the XML itself. The insertion relies on "</Types>" being present, since insert
    // throws when find gives npos.
    parts["[Content_Types].xml"].insert(parts["[Content_Types].xml"].find("</Types>"),
                                        R"(<Override PartName="/word/settings.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml"/>)");
    // This replaces the document's relationships as a whole, so a body that needs others cannot go
    // through this function.
    parts["word/_rels/document.xml.rels"] =
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="st" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings" Target="settings.xml"/></Relationships>)";
    parts["word/settings.xml"] =
        R"(<w:settings xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)" + settings + "</w:settings>";
  }
  return parts;
}

// The body is one empty paragraph and a final w:sectPr, hence exactly one section. The checks are
// EXPECT because ASSERT cannot be used in a function that returns a value; without a section, an
// empty SectionStories goes back and the caller's check runs on that.
SectionStories LastSection(const std::string& sectPr, const std::string& settings = "") {
  const auto r = ImportParts(WithSettings("<w:p/><w:sectPr>" + sectPr + "</w:sectPr>", settings));
  EXPECT_EQ(r.code, 0);
  const HostDocument doc = ReadHostDocument(r.block);
  EXPECT_EQ(doc.sections.size(), 1u);
  return doc.sections.empty() ? SectionStories{} : ReadSection(doc.sections.back());
}

TEST(SectionProperties, SectionRecordTable) {
  using Check = std::function<bool(const SectionStories&)>;
  // Rows also show how bad values are handled. A page width of 0 falls back to 12240, a negative
  // top margin becomes 0, and left 7000 plus right 6000, more than the page width of 12240, both
  // become 0. A header distance of 8000 gives the default 720, but 0 on a page only 1200 high.
  // Sixty columns are cut to 45.
  struct Case {
    const char* sectPr;
    Check check;
  } cases[] = {
      {"", [](auto& s) {
         // The defaults in twips, 1440 to the inch: a page of 8.5 by 11 inches with margins of one
         // inch. The size of 122 is the record without column values, on which the row with
         // unequal columns builds.
         return s.header.totalSize == 122 && s.header.pageWidth == 12240 && s.header.pageHeight == 15840 &&
                s.header.margins == std::array<int16_t, 4>{1440, 1440, 1440, 1440} && s.header.headerDistance == 720 &&
                s.header.sectionFlags == (0x80000000u | 512 | 32 | 0x800 | 0x003F0000u);
       }},
      {R"(<w:pgSz w:w="0" w:h="12240" w:orient="landscape"/>)",
       [](auto& s) { return s.header.pageWidth == 12240 && s.header.pageHeight == 12240 && (s.header.sectionFlags & 0x40000000u); }},
      {R"(<w:pgMar w:top="-720" w:left="7000" w:right="6000" w:bottom="1in"/>)",
       [](auto& s) { return s.header.margins == std::array<int16_t, 4>{0, 0, 0, 1440}; }},
      {R"(<w:pgMar w:header="8000" w:footer="300"/>)",
       [](auto& s) { return s.header.headerDistance == 720 && s.header.footerDistance == 300; }},
      {R"(<w:pgSz w:h="1200"/><w:pgMar w:top="0" w:bottom="0" w:header="8000"/>)",
       [](auto& s) { return s.header.headerDistance == 0; }},
      {R"(<w:type w:val="continuous"/>)", [](auto& s) { return (s.header.sectionFlags & 0x300) == 0x100; }},
      {R"(<w:type w:val="oddPage"/>)", [](auto& s) { return (s.header.sectionFlags & 0x300) == 0x200; }},
      {R"(<w:pgNumType w:fmt="bullet" w:start="abc"/>)", [](auto& s) { return (s.header.sectionFlags & 0xC00) == 0x400; }},
      {R"(<w:cols w:num="60" w:space="360"/>)",
       [](auto& s) { return s.columns.count == 45 && s.columns.spacing == 360 && (s.header.sectionFlags & 32); }},
      {R"(<w:cols w:num="2" w:sep="1"/>)", [](auto& s) { return s.columns.count == 2 && s.columns.line == 15; }},
      {R"(<w:cols w:equalWidth="0"><w:col w:w="3000" w:space="500"/><w:col w:w="0"/><w:col w:w="4000"/></w:cols>)",
       [](auto& s) {
         // The column of width 0 is dropped, which leaves two widths and the one spacing between
         // them. These three values of 4 bytes bring the record from 122 to 134.
         return s.columns.count == 2 && (s.header.storyFlags & 0x3000) == 0x3000 && !(s.header.sectionFlags & 32) &&
                s.columnWidths == std::vector<uint32_t>{3000, 4000} && s.columnSpacings == std::vector<uint32_t>{500} &&
                s.header.totalSize == 122 + 3 * 4;
       }},
      {R"(<w:pgBorders w:offsetFrom="page" w:display="firstPage"><w:top w:val="double" w:sz="6" w:space="24" w:color="00FF00"/>)"
       R"(<w:left w:val="apples" w:sz="10"/><w:right w:val="nil"/><w:bottom w:val="single" w:color="auto"/></w:pgBorders>)",
       [](auto& s) {
         const auto& b = s.pageBorder;
         // Host order: left, top, right, bottom. Art borders count their width in points.
         return b.widths == std::array<uint16_t, 4>{200, 30, 0, 5} && b.distances[1] == 480 &&
                b.colours == std::array<uint32_t, 4>{0x40000000u, 0x0000FF00u, 0x40000000u, 0x40000000u} &&
                b.flags == (2u | 4u | 8u);
       }},
      {R"(<w:pgBorders w:display="notFirstPage" w:offsetFrom="text"><w:top w:val="single"/></w:pgBorders>)",
       [](auto& s) { return s.pageBorder.flags == (1u | 2u | 4u | 16u); }},
      {R"(<w:titlePg/>)", [](auto& s) { return s.header.storyFlags == 0x4000; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sectPr);
    EXPECT_TRUE(c.check(LastSection(c.sectPr)));
  }
}

TEST(SectionProperties, SettingsDecideWhetherPageBordersSurroundHeaderAndFooter) {
  const char* borders = R"(<w:pgBorders><w:top w:val="single"/></w:pgBorders>)";
  // Bit 2 stands for surrounding the header and 4 for the footer, so each switch clears one of
  // them. Bit 1, measuring from the text, is set although the snippet has no w:offsetFrom.
  EXPECT_EQ(LastSection(borders, "<w:bordersDoNotSurroundHeader/>").pageBorder.flags, 1u | 4u);
  EXPECT_EQ(LastSection(borders, "<w:bordersDoNotSurroundFooter/><w:bordersDoNotSurroundHeader/>").pageBorder.flags, 1u);
}

TEST(SectionProperties, DefaultTabDistanceFromTheSettings) {
  // A hanging indent without stops starts the default stops from the indent: with a
  // distance of 0 there are none, rather than a division by zero.
  const std::string body = R"(<w:p><w:pPr><w:ind w:left="720" w:hanging="360"/></w:pPr><w:r><w:t>x</w:t></w:r></w:p>)";
  struct Case {
    const char* settings;
    // 32767 marks a slot without a stop. The first stop is the hanging indent's, at the left
    // indent of 720; the second is the next multiple of the distance beyond it: 1000 for 500, and
    // 1440 for the default of 720.
    uint16_t firstStop, secondStop;
  } cases[] = {
      {R"(<w:defaultTabStop w:val="0"/>)", 720, 32767},  // only the hanging-indent stop
      {R"(<w:defaultTabStop w:val="0"/><w:compat><w:noTabHangInd/></w:compat>)", 32767, 32767},
      // The switch counts only inside w:compat.
      {R"(<w:defaultTabStop w:val="0"/><w:noTabHangInd/>)", 720, 32767},
      {R"(<w:defaultTabStop w:val="500"/>)", 720, 1000},
      {R"(<w:zoom w:percent="100"/>)", 720, 1440},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    const auto r = ImportParts(WithSettings(body, c.settings));
    ASSERT_EQ(r.code, 0);
    kw::HostBlockReader reader;
    reader.SetBuffer(r.block);
    reader.Read(size_t{14});
    // Format indexes in a paragraph count from 1, while ParagraphFormat counts from 0.
    const auto f = reader.ParagraphFormat(reader.Paragraph(0).formatIndex - 1);
    EXPECT_EQ(f.tabs[0].position, c.firstStop);
    EXPECT_EQ(f.tabs[1].position, c.secondStop);
  }
}

TEST(SectionProperties, DefaultTabTables) {
  // A paragraph without stops and without hanging indent takes the default tab table.
  struct Case {
    const char* settings;
    // Slot n holds n times the distance, as in 14 * 1134 = 15876. Stops past 32767 are not
    // written: with 5000 the seventh would be 35000, so it and the rest hold 32767.
    std::vector<uint16_t> positions;  // the 14 slots
  } cases[] = {
      {R"(<w:defaultTabStop w:val="1134"/>)",
       {1134, 2268, 3402, 4536, 5670, 6804, 7938, 9072, 10206, 11340, 12474, 13608, 14742, 15876}},
      {R"(<w:defaultTabStop w:val="5000"/>)",
       {5000, 10000, 15000, 20000, 25000, 30000, 32767, 32767, 32767, 32767, 32767, 32767, 32767, 32767}},
      {"", {720, 1440, 2160, 2880, 3600, 4320, 5040, 5760, 6480, 7200, 7920, 8640, 9360, 10080}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    const auto r = ImportParts(WithSettings("<w:p><w:r><w:t>x</w:t></w:r></w:p>", c.settings));
    ASSERT_EQ(r.code, 0);
    kw::HostBlockReader reader;
    reader.SetBuffer(r.block);
    reader.Read(size_t{14});
    const auto f = reader.ParagraphFormat(reader.Paragraph(0).formatIndex - 1);
    // All slots are collected, so the comparison also fails if their number is not 14.
    std::vector<uint16_t> got;
    for (const auto& t : f.tabs) got.push_back(t.position);
    EXPECT_EQ(got, c.positions);
  }
}

TEST(SectionProperties, HtmlAutoSpacingSetting) {
  // The paragraph has both a fixed spacing and the automatic one. The automatic one wins and gives
  // 0 here, unless the compat switch turns it off and the 240 counts.
  const std::string body =
      R"(<w:p><w:pPr><w:spacing w:before="240" w:beforeAutospacing="1"/></w:pPr><w:r><w:t>x</w:t></w:r></w:p>)";
  struct Case {
    const char* settings;
    bool set;
  } cases[] = {
      {"<w:zoom/>", false},
      {"<w:compat><w:doNotUseHTMLParagraphAutoSpacing/></w:compat>", true},
      // The switch counts only inside w:compat.
      {"<w:doNotUseHTMLParagraphAutoSpacing/>", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    const auto r = ImportParts(WithSettings(body, c.settings));
    ASSERT_EQ(r.code, 0);
    kw::HostBlockReader reader;
    reader.SetBuffer(r.block);
    reader.Read(size_t{14});
    EXPECT_EQ(reader.ParagraphFormat(reader.Paragraph(0).formatIndex - 1).spaceBefore, c.set ? 240 : 0);
  }
}

// Shading and borders of paragraphs and runs, as the host records keep them.
struct FirstBlock {
  // Declared before the reader, so the bytes are destroyed after the reader that was set on them.
  std::vector<uint8_t> bytes;
  kw::HostBlockReader reader;
};
std::unique_ptr<FirstBlock> Import(const std::string& body) {
  auto out = std::make_unique<FirstBlock>();
  auto r = ImportParts(MinimalParts(body));
  EXPECT_EQ(r.code, 0);
  // The bytes move to their final place before the reader is given them; r, which held them, ends
  // with this function.
  out->bytes = std::move(r.block);
  out->reader.SetBuffer(out->bytes);
  out->reader.Read(size_t{14});
  return out;
}

TEST(BordersAndShading, ParagraphTable) {
  // Colours change byte order, with red lowest: fill FFFF00 becomes 0x0000FFFF. A percentage mixes
  // the pattern colour into the fill, so 25% black on white leaves 191, or BF, per channel. An
  // unknown pattern gives no background even with a fill. A border of sz 8 is one point, 20 twips,
  // and "nil" or "none" gives the same record as no border.
  struct Case {
    const char* pPr;
    uint16_t borderFlags, borderWidth, borderDistance;
    uint32_t borderColour, background;
  } cases[] = {
      {"", 0x2A0, 15, 0, 0x40000000u, 0x50000000u},
      {R"(<w:shd w:val="clear" w:fill="FFFF00"/>)", 0x2A0, 15, 0, 0x40000000u, 0x0000FFFFu},
      {R"(<w:shd w:val="pct25" w:color="000000" w:fill="FFFFFF"/>)", 0x2A0, 15, 0, 0x40000000u, 0x00BFBFBFu},
      {R"(<w:shd w:val="solid" w:color="0000FF"/>)", 0x2A0, 15, 0, 0x40000000u, 0x00FF0000u},
      {R"(<w:shd w:val="diagCross" w:color="000000" w:fill="auto"/>)", 0x2A0, 15, 0, 0x40000000u, 0x50000000u},
      {R"(<w:shd w:val="stripes" w:fill="FF0000"/>)", 0x2A0, 15, 0, 0x40000000u, 0x50000000u},
      {R"(<w:pBdr><w:top w:val="single" w:sz="8" w:space="4" w:color="FF0000"/><w:between w:val="single"/></w:pBdr>)",
       0x224, 20, 80, 0x000000FFu, 0x50000000u},
      {R"(<w:pBdr><w:left w:val="triple" w:sz="4"/><w:right w:val="single" w:sz="4"/></w:pBdr>)", 0x2C3, 10, 0,
       0x40000000u, 0x50000000u},
      {R"(<w:pBdr><w:bottom w:val="nil"/><w:top w:val="none"/></w:pBdr>)", 0x2A0, 15, 0, 0x40000000u, 0x50000000u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pPr);
    auto doc = Import(std::string("<w:p><w:pPr>") + c.pPr + "</w:pPr><w:r><w:t>x</w:t></w:r></w:p>");
    const auto& r = doc->reader;
    const size_t format = r.Paragraph(0).formatIndex - 1;
    const auto f = r.ParagraphFormat(format);
    // Both records of a format are found by the same index. The extended one is optional, so it is
    // checked before use.
    const auto ext = r.ParagraphFormatExt(format);
    ASSERT_TRUE(ext.has_value());
    EXPECT_EQ(f.borderWord, c.borderFlags);
    EXPECT_EQ(f.borderWidth, c.borderWidth);
    EXPECT_EQ(f.borderDistance, c.borderDistance);
    EXPECT_EQ(ext->borderColour, c.borderColour);
    EXPECT_EQ(ext->shadingColour, c.background);
  }
}

TEST(BordersAndShading, RunBackgrounds) {
  auto doc = Import(
      R"(<w:p><w:r><w:rPr><w:shd w:val="clear" w:fill="000080"/></w:rPr><w:t>a</w:t></w:r>)"
      R"(<w:r><w:rPr><w:shd w:val="pct50" w:color="FF0000" w:fill="0000FF"/></w:rPr><w:t>b</w:t></w:r>)"
      R"(<w:r><w:rPr><w:highlight w:val="yellow"/><w:shd w:val="clear" w:fill="FF0000"/></w:rPr><w:t>c</w:t></w:r></w:p>)");
  const auto& r = doc->reader;
  ASSERT_GE(r.RunCount(), 3u);
  EXPECT_EQ(r.Run(0).background, 0x00800000u);
  EXPECT_EQ(r.Run(0).colour, 0x00FFFFFFu);  // automatic text on navy turns white
  // Half red over blue: 255 / 2 is rounded down to 127, or 7F, in both channels.
  EXPECT_EQ(r.Run(1).background, 0x007F007Fu);
  EXPECT_EQ(r.Run(2).background, 0x0000FFFFu);  // the highlight wins over the shading
}

}  // namespace

namespace {

TEST(SymbolCharacters, OwnRunInTheirFontAndTheFormatStays) {
  // The bold run is broken up by symbols in other fonts. The two w:sym elements between "b" and
  // F0A7 leave no character, so seven items give only five characters.
  auto r = importtest::ImportParts(importtest::MinimalParts(
      R"(<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>a</w:t><w:sym w:font="Wingdings" w:char="F04A"/><w:t>b</w:t>)"
      R"(<w:sym w:font="" w:char="0041"/><w:sym w:font="Symbol" w:char="41"/>)"
      R"(<w:sym w:font="Wingdings" w:char="F0A7"/><w:sym w:font="Webdings" w:char="F080"/></w:r></w:p>)"));
  ASSERT_EQ(r.code, 0);
  kw::HostBlockReader reader;
  reader.SetBuffer(r.block);
  reader.Read(size_t{14});
  // Symbol-font characters travel as their low byte (read as Windows-1252) in that font.
  EXPECT_EQ(std::u16string(reader.Text().substr(0, 5)), u"aJb\u00A7\u20AC");
  ASSERT_GE(reader.RunCount(), 3u);
  const auto a = reader.Run(0), sym = reader.Run(1), b = reader.Run(2);
  // Runs count characters from 1: the symbol is at index 1 of the text, so its run starts at 2.
  EXPECT_EQ(sym.first, 2u);
  EXPECT_EQ(sym.length, 1u);
  const auto symFace = reader.FontExt(sym.fontIndex - 1);
  ASSERT_TRUE(symFace.has_value());
  EXPECT_EQ(symFace->FaceName(), u"Wingdings");
  EXPECT_EQ(reader.Font(sym.fontIndex - 1).weight, 700);  // still bold: only the font changed
  // The text after the symbol returns to the very font entry used before it, so the symbol's font
  // does not leak into the rest of the run.
  EXPECT_EQ(a.fontIndex, b.fontIndex);
}

}  // namespace

namespace {

TEST(ListParagraphs, NumberingPropertiesAreReadAndDirectIndentsWin) {
  // Until the numbering part is read no number is written; the paragraph keeps its own
  // indents, its frame and its conditional flags are read without effect on the text.
  auto r = importtest::ImportParts(importtest::MinimalParts(
      R"(<w:p><w:pPr><w:numPr><w:ilvl w:val="1"/><w:numId w:val="2"/></w:numPr><w:ind w:left="720" w:hanging="360"/>)"
      R"(<w:framePr w:w="2000" w:hAnchor="page" w:xAlign="center"/><w:cnfStyle w:val="100000000000"/></w:pPr>)"
      R"(<w:r><w:t>item</w:t></w:r></w:p>)"
      R"(<w:p><w:pPr><w:numPr><w:numId w:val="2"/></w:numPr><w:sectPr/></w:pPr></w:p><w:p><w:r><w:t>end</w:t></w:r></w:p>)"));
  ASSERT_EQ(r.code, 0);
  kw::HostBlockReader reader;
  reader.SetBuffer(r.block);
  reader.Read(size_t{14});
  // The length is given because the text ends in a NUL, at which the constructor would otherwise
  // stop. The second paragraph, empty but for its properties, adds just its end mark.
  EXPECT_EQ(std::u16string(reader.Text()), std::u16string(u"item\n\nend\n\0", 11));
  const auto f = reader.ParagraphFormat(reader.Paragraph(0).formatIndex - 1);
  EXPECT_EQ(f.leftIndent, 720);
  // A hanging indent is stored as a negative first-line indent, relative to the left indent of
  // 720.
  EXPECT_EQ(f.firstLineIndent, -360);
}

}  // namespace
