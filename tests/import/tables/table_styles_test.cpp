// Table styles through small styles parts: the style's own table, row and cell lists, its
// conditions chosen by the table look and the band sizes, their border sets with the
// inside-line rule, and the paragraph and run properties cells take from the style.
#include <gtest/gtest.h>

#include "host/host_format.h"
#include "import/tables/table_support.h"

namespace {

using namespace tabletest;

Result ImportStyled(const std::string& body, const std::string& styles) {
  Options o;
  o.styles = styles;
  o.sectPr = R"(<w:pgSz w:w="12000" w:h="15840"/><w:pgMar w:left="1500" w:right="1500" w:top="1440" w:bottom="1440"/>)";
  return Import(body, o);
}

std::string TableStyle(const std::string& inner) {
  return R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>)"
         R"(<w:style w:type="table" w:styleId="T"><w:name w:val="T"/>)" + inner + "</w:style>";
}

std::string Shade(const char* fill) { return std::string(R"(<w:shd w:val="clear" w:fill=")") + fill + "\"/>"; }

std::string Condition(const char* type, const std::string& tcPr) {
  return std::string("<w:tblStylePr w:type=\"") + type + "\"><w:tcPr>" + tcPr + "</w:tcPr></w:tblStylePr>";
}

// The background of each host table's first cell, top to bottom.
std::vector<uint32_t> RowBackgrounds(const Result& r) {
  std::vector<uint32_t> out;
  for (const Table& t : r.blocks.at(0).tables)
    for (size_t row = 0; row < t.rows; ++row) out.push_back(r.Format(t.cells.at(row * t.columns)).background);
  return out;
}

std::string Rows(size_t n) {
  std::string rows;
  for (size_t i = 0; i < n; ++i) rows += Tr(Tc(P("r" + std::to_string(i))) + Tc(P("s")));
  return rows;
}

// Band size 2 with the first-row look: row 1 is the first row without a band, rows 2 and 3
// band 1, rows 4 and 5 band 2.
TEST(TableStyleConditions, RowBandsOfTwoAfterTheFirstRow) {
  const std::string style = TableStyle(R"(<w:tblPr><w:tblStyleRowBandSize w:val="2"/></w:tblPr>)" +
                                       Condition("band1Horz", Shade("FF0000")) + Condition("band2Horz", Shade("0000FF")) +
                                       Condition("firstRow", Shade("00FF00")));
  const Result r = ImportStyled(Tbl(Grid({2000, 2000}) + Rows(5),
                                    R"(<w:tblStyle w:val="T"/><w:tblLook w:firstRow="1" w:noVBand="1"/>)"),
                                style);
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(RowBackgrounds(r), (std::vector<uint32_t>{0x0000FF00, 0x000000FF, 0x000000FF, 0x00FF0000, 0x00FF0000}));
}

// Band sizes from the table itself, clamped to 0..3; the last row and the last column by the
// look; no bands without a band size.
TEST(TableStyleConditions, BandSizesLastRowAndColumn) {
  const std::string conditions = Condition("band1Horz", Shade("FF0000")) + Condition("band2Horz", Shade("0000FF")) +
                                 Condition("lastRow", Shade("000000")) + Condition("lastCol", Shade("FFFFFF"));
  const std::string styles = TableStyle(conditions);
  struct Case {
    std::string tblPr;
    std::vector<uint32_t> expected;
  } cases[] = {
      {R"(<w:tblStyleRowBandSize w:val="7"/><w:tblLook w:val="0000"/>)", {0x000000FF, 0x000000FF, 0x000000FF, 0x00FF0000}},
      {R"(<w:tblStyleRowBandSize w:val="-2"/><w:tblLook w:val="0000"/>)", {kw::kAutoBackground, kw::kAutoBackground, kw::kAutoBackground, kw::kAutoBackground}},
      {R"(<w:tblStyleRowBandSize w:val="x"/><w:tblLook w:val="0000"/>)", {0x000000FF, 0x00FF0000, 0x000000FF, 0x00FF0000}},
      {R"(<w:tblStyleRowBandSize w:val="1"/><w:tblLook w:lastRow="1"/>)", {0x000000FF, 0x00FF0000, 0x000000FF, 0x00000000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tblPr);
    const Result r = ImportStyled(Tbl(Grid({2000, 2000}) + Rows(4), R"(<w:tblStyle w:val="T"/>)" + c.tblPr), styles);
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(RowBackgrounds(r), c.expected);
  }
  // The last column by the look.
  const Result r = ImportStyled(Tbl(Grid({2000, 2000}) + Rows(1), R"(<w:tblStyle w:val="T"/><w:tblLook w:lastColumn="1"/>)"), styles);
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(r.Format(r.T(0).cells.at(1)).background, 0x00FFFFFFu);
  EXPECT_EQ(r.Format(r.T(0).cells.at(0)).background, kw::kAutoBackground);
}

// The style's own borders stand for the whole table: outer lines on the edges, inside
// lines between cells; the table's own borders come first.
TEST(TableStyleBorders, WholeTableAndInsideLines) {
  const std::string styles = TableStyle(
      R"(<w:tblPr><w:tblBorders><w:top w:val="single" w:sz="8"/><w:left w:val="single" w:sz="8"/>)"
      R"(<w:bottom w:val="single" w:sz="8"/><w:right w:val="single" w:sz="8"/>)"
      R"(<w:insideH w:val="single" w:sz="4"/><w:insideV w:val="single" w:sz="4"/></w:tblBorders></w:tblPr>)");
  const Result r = ImportStyled(Tbl(Grid({2000, 2000}) + Rows(2), R"(<w:tblStyle w:val="T"/>)"), styles);
  ASSERT_EQ(r.code, 0);
  // Widths left, top, right, bottom: outer 20, inside 10.
  EXPECT_EQ(r.Format(r.T(0).cells.at(0)).borderWidths, (std::array<uint16_t, 4>{20, 20, 10, 10}));
  EXPECT_EQ(r.Format(r.T(0).cells.at(1)).borderWidths, (std::array<uint16_t, 4>{10, 20, 20, 10}));
  EXPECT_EQ(r.Format(r.T(1).cells.at(0)).borderWidths, (std::array<uint16_t, 4>{20, 10, 10, 20}));
  // The table's own line on a side wins over the style's.
  const Result own = ImportStyled(
      Tbl(Grid({2000, 2000}) + Rows(1),
          R"(<w:tblStyle w:val="T"/><w:tblBorders><w:left w:val="single" w:sz="24"/></w:tblBorders>)"),
      styles);
  ASSERT_EQ(own.code, 0);
  EXPECT_EQ(own.Format(own.T(0).cells.at(0)).borderWidths[0], 60);
}

// A condition's cell borders: a first-row condition gives its own line on the row's bottom
// (not an edge, but not an inside line for that condition) and its inside vertical line
// between the row's cells.
TEST(TableStyleBorders, ConditionLinesOnInnerSides) {
  const std::string styles = TableStyle(Condition(
      "firstRow", R"(<w:tcBorders><w:bottom w:val="single" w:sz="16"/><w:insideV w:val="single" w:sz="8"/><w:right w:val="single" w:sz="32"/></w:tcBorders>)"));
  const Result r = ImportStyled(Tbl(Grid({2000, 2000}) + Rows(2), R"(<w:tblStyle w:val="T"/><w:tblLook w:firstRow="1"/>)"), styles);
  ASSERT_EQ(r.code, 0);
  const auto& first = r.Format(r.T(0).cells.at(0)).borderWidths;
  EXPECT_EQ(first[3], 40);  // bottom
  EXPECT_EQ(first[2], 20);  // the inside vertical line between the cells
  EXPECT_EQ(r.Format(r.T(0).cells.at(1)).borderWidths[2], 80);  // the right edge
  EXPECT_EQ(r.Format(r.T(1).cells.at(0)).borderWidths[3], 0);   // the next row has none
}

// The style's table properties: alignment and widths; a style of another type is ignored.
TEST(TableStyleProperties, AlignmentAndStyleTypes) {
  const std::string styles = TableStyle(R"(<w:tblPr><w:jc w:val="center"/></w:tblPr>)") +
                             R"(<w:style w:type="paragraph" w:styleId="P"><w:name w:val="P"/><w:pPr><w:jc w:val="center"/></w:pPr></w:style>)";
  const Result centred = ImportStyled(Tbl(Grid({2000, 2000}) + Rows(1), R"(<w:tblStyle w:val="T"/>)"), styles);
  ASSERT_EQ(centred.code, 0);
  EXPECT_EQ(centred.T(0).cells.at(0).left, 2500u);
  const Result left = ImportStyled(Tbl(Grid({2000, 2000}) + Rows(1), R"(<w:tblStyle w:val="T"/><w:jc w:val="left"/>)"), styles);
  EXPECT_EQ(left.T(0).cells.at(0).left, 0u);
  const Result paragraphStyle = ImportStyled(Tbl(Grid({2000, 2000}) + Rows(1), R"(<w:tblStyle w:val="P"/>)"), styles);
  EXPECT_EQ(paragraphStyle.T(0).cells.at(0).left, 0u);
}

// Paragraphs in cells take the table style's paragraph properties and the conditions'
// paragraph and run properties.
TEST(TableStyleParagraphs, CellParagraphsTakeTheStyle) {
  const std::string styles =
      TableStyle(R"(<w:pPr><w:jc w:val="center"/></w:pPr>)"
                 R"(<w:tblStylePr w:type="firstRow"><w:pPr><w:jc w:val="right"/></w:pPr></w:tblStylePr>)");
  const Result r = ImportStyled(P("before") + Tbl(Grid({2000}) + Tr(Tc(P("head"))) + Tr(Tc(P("body"))),
                                                  R"(<w:tblStyle w:val="T"/><w:tblLook w:firstRow="1"/>)") +
                                    P("after"),
                                styles);
  ASSERT_EQ(r.code, 0);
  kw::HostBlockReader reader;
  reader.SetBuffer(r.host);
  kw::ByteReader h(r.host);
  reader.Read(kw::HostDocHeader::Read(h).firstBlockOffset);
  std::vector<uint16_t> alignments;
  for (size_t i = 0; i + 1 < reader.ParagraphCount(); ++i)
    alignments.push_back(reader.ParagraphFormat(reader.Paragraph(i).formatIndex - 1u).flags & kw::parafmt::kAlignMask);
  ASSERT_EQ(alignments.size(), 4u);
  EXPECT_EQ(alignments[1], kw::parafmt::kAlignRight);
  EXPECT_EQ(alignments[2], kw::parafmt::kAlignCentre);
  EXPECT_EQ(alignments[0], alignments[3]);
  EXPECT_NE(alignments[0], kw::parafmt::kAlignCentre);
}

// Recorded lists with what their appliers skip and with what stops them.
TEST(TableStyleLists, CnfStyleIsPassedOverAnUnknownKeyStops) {
  // w:cnfStyle in a style's w:tcPr is not recorded, so it cannot stop the list; the vAlign
  // after it applies.
  const std::string styles = TableStyle(R"(<w:tcPr><w:cnfStyle w:val="100000000000"/><w:vAlign w:val="bottom"/></w:tcPr>)");
  const Result r = ImportStyled(Tbl(Grid({2000}) + Tr(Tc(P("x"))), R"(<w:tblStyle w:val="T"/>)"), styles);
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(r.Format(r.T(0).cells.at(0)).verticalAlign, 2);
}

}  // namespace
