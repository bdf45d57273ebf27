// Table, row and cell properties through whole imports: widths and their types, the grid
// and its growth, alignment, borders, inner distances, shading, vertical alignment and the
// row options of the cell formats.
#include <gtest/gtest.h>

#include "import/tables/table_support.h"

namespace {

using namespace tabletest;

// A 9000-twip text width.
const char* kPage = R"(<w:pgSz w:w="12000" w:h="15840"/><w:pgMar w:left="1500" w:right="1500" w:top="1440" w:bottom="1440"/>)";

Result ImportOnPage(const std::string& body) {
  Options o;
  o.sectPr = kPage;
  return Import(body, o);
}

struct LayoutCase {
  const char* what;
  std::string body;
  std::string expected;  // the host tables of the first block
};

class TableLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(TableLayout, GivesTheseHostTables) {
  const LayoutCase& c = GetParam();
  const Result r = ImportOnPage(c.body);
  ASSERT_EQ(r.code, 0);
  EXPECT_TRUE(r.violations.empty()) << r.violations.front();
  EXPECT_EQ(DescribeAll(r.blocks.at(0)), c.expected);
}

const std::string kTwoByTwo = Tr(Tc(P("a")) + Tc(P("b")));

INSTANTIATE_TEST_SUITE_P(
    Cases, TableLayout,
    testing::Values(
        // Widths: pct in fiftieths of a percent or with "%", against the text width.
        LayoutCase{"pct", Tbl(Grid({3000, 3000}) + kTwoByTwo, R"(<w:tblW w:type="pct" w:w="2500"/>)"),
                   "1x2[a/@0+2250 | b/@2250+2250]"},
        LayoutCase{"pct percent", Tbl(Grid({3000, 3000}) + kTwoByTwo, R"(<w:tblW w:type="pct" w:w="50%"/>)"),
                   "1x2[a/@0+2250 | b/@2250+2250]"},
        LayoutCase{"dxa 0 is auto", Tbl(Grid({3000, 3000}) + kTwoByTwo, R"(<w:tblW w:type="dxa" w:w="0"/>)"),
                   "1x2[a/@0+3000 | b/@3000+3000]"},
        LayoutCase{"nil is auto", Tbl(Grid({3000, 3000}) + kTwoByTwo, R"(<w:tblW w:type="nil" w:w="5000"/>)"),
                   "1x2[a/@0+3000 | b/@3000+3000]"},
        // A fixed 5000-twip table over a 6000-twip grid: scaled, the last column takes the
        // rounding difference.
        LayoutCase{"fixed 5000 over 6000",
                   Tbl(Grid({2000, 2000, 2000}) + Tr(Tc(P("a")) + Tc(P("b")) + Tc(P("c"))),
                       R"(<w:tblW w:type="dxa" w:w="5000"/><w:tblLayout w:type="fixed"/>)"),
                   "1x3[a/@0+1667 | b/@1667+1667 | c/@3334+1666]"},
        // A preferred width over two columns widens the second.
        LayoutCase{"tcW over two columns",
                   Tbl(Grid({1000, 1000}) + Tr(Tc(P("a"), R"(<w:tcW w:type="dxa" w:w="3000"/><w:gridSpan w:val="2"/>)")) +
                       Tr(Tc(P("b")) + Tc(P("c")))),
                   "1x1[a/@0+3000] ; 1x2[b/@0+1000 | c/@1000+2000]"},
        // A grid shorter than the row: 283-twip columns, or the overflowing cell's preferred
        // width shared among the columns it adds.
        LayoutCase{"short grid", Tbl(Grid({1000}) + Tr(Tc(P("a")) + Tc(P("b")) + Tc(P("c")))),
                   "1x3[a/@0+1000 | b/@1000+283 | c/@1283+283]"},
        LayoutCase{"short grid shared width",
                   Tbl(Grid({1000}) + Tr(Tc(P("a")) + Tc(P("b"), R"(<w:tcW w:type="dxa" w:w="1000"/><w:gridSpan w:val="2"/>)"))),
                   "1x2[a/@0+1000 | b/@1000+1000]"},
        // Grid before with its width: the last skipped column widens; the row is not moved
        // back by the first cell's margin when that leaves it inside the table.
        LayoutCase{"grid before",
                   Tbl(Grid({500, 600, 700}) +
                       Tr(Tc(P("a")), R"(<w:gridBefore w:val="2"/><w:wBefore w:type="dxa" w:w="1500"/>)")),
                   "1x1[a/@1392+700]"},
        // Alignment of an outermost table inside the text width.
        LayoutCase{"centred", Tbl(Grid({2000, 2000}) + kTwoByTwo, R"(<w:jc w:val="center"/>)"),
                   "1x2[a/@2500+2000 | b/@4500+2000]"},
        LayoutCase{"right", Tbl(Grid({2000, 2000}) + kTwoByTwo, R"(<w:jc w:val="right"/>)"),
                   "1x2[a/@5000+2000 | b/@7000+2000]"},
        LayoutCase{"indent", Tbl(Grid({2000, 2000}) + kTwoByTwo, R"(<w:tblInd w:type="dxa" w:w="1000"/>)"),
                   "1x2[a/@892+2000 | b/@2892+2000]"},
        // A huge span counts as 1000 columns: past the grid, they are 283 twips each.
        LayoutCase{"huge span", Tbl(Grid({1000}) + Tr(Tc(P("a"), R"(<w:gridSpan w:val="2000000000"/>)"))),
                   "1x1[a/@0+283717]"}),
    [](const testing::TestParamInfo<LayoutCase>& i) {
      std::string n = i.param.what;
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

struct FormatCase {
  const char* what;
  std::string tblPr, trPr, tcPr;
  // Expected cell format of the first cell: widths and distances (left, top, right,
  // bottom), background, vertical alignment, row options and height.
  std::array<uint16_t, 4> widths, distances;
  uint32_t background;
  uint8_t verticalAlign, rowOptions;
  uint16_t rowHeight;
  uint32_t leftColour = kw::kAutoTextColour;
};

class CellFormats : public testing::TestWithParam<FormatCase> {};

TEST_P(CellFormats, FillTheHostCellFormat) {
  const FormatCase& c = GetParam();
  const Result r = ImportOnPage(Tbl(Grid({2000}) + Tr(Tc(P("x"), c.tcPr), c.trPr), c.tblPr));
  ASSERT_EQ(r.code, 0);
  ASSERT_EQ(r.T(0).cells.size(), 1u);
  const kw::HostCellFormat& f = r.Format(r.T(0).cells[0]);
  EXPECT_EQ(f.borderWidths, c.widths);
  EXPECT_EQ(f.distances, c.distances);
  EXPECT_EQ(f.background, c.background);
  EXPECT_EQ(f.verticalAlign, c.verticalAlign);
  EXPECT_EQ(f.rowOptions, c.rowOptions);
  EXPECT_EQ(f.rowHeight, c.rowHeight);
  EXPECT_EQ(f.borderColours[0], c.leftColour);
}

constexpr uint32_t kAuto = kw::kAutoBackground;

INSTANTIATE_TEST_SUITE_P(
    Cases, CellFormats,
    testing::Values(
        FormatCase{"defaults", "", "", "", {0, 0, 0, 0}, {108, 0, 108, 0}, kAuto, 0, 5, 0},
        // Border widths from w:sz (eighths of a point) and the inner distances less them.
        FormatCase{"single border", "", "",
                   R"(<w:tcBorders><w:left w:val="single" w:sz="8" w:color="FF0000"/><w:bottom w:val="double" w:sz="4"/></w:tcBorders>)",
                   {20, 0, 0, 20}, {88, 0, 108, 0}, kAuto, 0, 5, 0, 0x000000FF},
        FormatCase{"table borders on the edges", R"(<w:tblBorders><w:top w:val="single" w:sz="4"/><w:left w:val="single" w:sz="12"/><w:insideV w:val="single" w:sz="24"/></w:tblBorders>)",
                   "", "", {30, 10, 0, 0}, {78, 0, 108, 0}, kAuto, 0, 5, 0},
        FormatCase{"margins", R"(<w:tblCellMar><w:left w:w="200" w:type="dxa"/></w:tblCellMar>)", "",
                   R"(<w:tcMar><w:top w:w="50" w:type="dxa"/></w:tcMar>)", {0, 0, 0, 0}, {200, 50, 108, 0}, kAuto, 0, 5, 0},
        FormatCase{"margin smaller than the border", "", "",
                   R"(<w:tcBorders><w:left w:val="single" w:sz="48"/></w:tcBorders><w:tcMar><w:left w:w="100" w:type="dxa"/></w:tcMar>)",
                   {120, 0, 0, 0}, {0, 0, 108, 0}, kAuto, 0, 5, 0},
        FormatCase{"shading", "", "", R"(<w:shd w:val="clear" w:fill="00FF80"/>)", {0, 0, 0, 0}, {108, 0, 108, 0},
                   0x0080FF00, 0, 5, 0},
        FormatCase{"bottom", "", "", R"(<w:vAlign w:val="bottom"/>)", {0, 0, 0, 0}, {108, 0, 108, 0}, kAuto, 2, 5, 0},
        FormatCase{"centre", "", "", R"(<w:vAlign w:val="center"/>)", {0, 0, 0, 0}, {108, 0, 108, 0}, kAuto, 1, 5, 0},
        FormatCase{"other vAlign", "", "", R"(<w:vAlign w:val="middle"/>)", {0, 0, 0, 0}, {108, 0, 108, 0}, kAuto, 0, 5, 0},
        FormatCase{"height at least", "", R"(<w:trHeight w:val="400"/>)", "", {0, 0, 0, 0}, {108, 0, 108, 0}, kAuto, 0, 5, 400},
        FormatCase{"height exact", "", R"(<w:trHeight w:val="400" w:hRule="exact"/>)", "", {0, 0, 0, 0}, {108, 0, 108, 0}, kAuto, 0, 5, 400},
        FormatCase{"height auto", "", R"(<w:trHeight w:val="400" w:hRule="auto"/>)", "", {0, 0, 0, 0}, {108, 0, 108, 0}, kAuto, 0, 5, 0},
        FormatCase{"cannot split", "", "<w:cantSplit/>", "", {0, 0, 0, 0}, {108, 0, 108, 0}, kAuto, 0, 0x06, 0},
        FormatCase{"header", "", "<w:tblHeader/>", "", {0, 0, 0, 0}, {108, 0, 108, 0}, kAuto, 0, 0x09, 0},
        FormatCase{"both", "", "<w:cantSplit/><w:tblHeader w:val=\"true\"/>", "", {0, 0, 0, 0}, {108, 0, 108, 0}, kAuto, 0, 0x0A, 0},
        FormatCase{"header off", "", "<w:tblHeader w:val=\"0\"/>", "", {0, 0, 0, 0}, {108, 0, 108, 0}, kAuto, 0, 0x05, 0},
        // Values past what the host's 16-bit fields hold are clamped.
        FormatCase{"clamped", "", R"(<w:trHeight w:val="99999"/>)", R"(<w:tcMar><w:top w:w="70000" w:type="dxa"/></w:tcMar>)",
                   {0, 0, 0, 0}, {108, 32767, 108, 0}, kAuto, 0, 5, 32767}),
    [](const testing::TestParamInfo<FormatCase>& i) {
      std::string n = i.param.what;
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// Dark cells get white automatic text; text with a colour of its own keeps it.
TEST(CellShading, DarkCellsGetWhiteAutomaticText) {
  const Result r = ImportOnPage(Tbl(Grid({2000, 2000, 2000}) +
                                    Tr(Tc(P("navy"), R"(<w:shd w:val="clear" w:fill="000080"/>)") +
                                       Tc(P("grey"), R"(<w:shd w:val="clear" w:fill="808080"/>)") +
                                       Tc("<w:p><w:r><w:rPr><w:color w:val=\"00FF00\"/></w:rPr><w:t>green</w:t></w:r></w:p>",
                                          R"(<w:shd w:val="clear" w:fill="000000"/>)"))));
  ASSERT_EQ(r.code, 0);
  auto colourAt = [&](std::u16string_view word) {
    const size_t at = r.blocks[0].text.find(word) + 1;
    for (const auto& run : r.blocks[0].runs)
      if (run.first <= at && at < run.first + run.length) return run.colour;
    return 0xFFFFFFFFu;
  };
  EXPECT_EQ(colourAt(u"navy"), 0x00FFFFFFu);
  EXPECT_EQ(colourAt(u"grey"), kw::kAutoTextColour);
  EXPECT_EQ(colourAt(u"green"), 0x0000FF00u);
  EXPECT_EQ(r.Format(r.T(0).cells[0]).background, 0x00800000u);
}

// Row exceptions change their row only; the next row starts again from the table.
TEST(RowExceptions, ActOnTheirRowOnly) {
  const Result r = ImportOnPage(Tbl(Grid({2000}) + Tr(Tc(P("a"))) +
                                        "<w:tr><w:tblPrEx><w:tblBorders><w:top w:val=\"single\" w:sz=\"8\"/>"
                                        "<w:insideH w:val=\"single\" w:sz=\"16\"/></w:tblBorders></w:tblPrEx>" +
                                        Tc(P("b")) + "</w:tr>" + Tr(Tc(P("c"))),
                                    R"(<w:tblBorders><w:insideH w:val="single" w:sz="4"/></w:tblBorders>)"));
  ASSERT_EQ(r.code, 0);
  ASSERT_EQ(r.blocks[0].tables.size(), 3u);
  // Row 2 is no edge: its top takes the inside line of its exceptions; rows 1 and 3 take
  // the table's (the first row's top is an edge without a line).
  EXPECT_EQ(r.Format(r.T(0).cells[0]).borderWidths[1], 0);
  EXPECT_EQ(r.Format(r.T(0).cells[0]).borderWidths[3], 10);
  EXPECT_EQ(r.Format(r.T(1).cells[0]).borderWidths[1], 40);
  EXPECT_EQ(r.Format(r.T(2).cells[0]).borderWidths[1], 10);
}

// The cell extension of this filter's own markup gives the cell's texts and option byte.
TEST(CellExtension, NamesFormulaAndNumberFormat) {
  const std::string qx = R"(xmlns:qx26="http://schemas.docxfilter.invalid/qx/2600")";
  const Result r = ImportOnPage(Tbl(Grid({2000}) +
                                    Tr(Tc(P("7"), "<qx26:tcPr " + qx +
                                                      "><qx26:name>total</qx26:name><qx26:f>SUM(ABOVE)</qx26:f>"
                                                      "<qx26:numFmt>0.00</qx26:numFmt><qx26:t qx26:val=\"3\"/></qx26:tcPr>"))));
  ASSERT_EQ(r.code, 0);
  ASSERT_TRUE(r.violations.empty()) << r.violations.front();
  const Cell& c = r.T(0).cells.at(0);
  EXPECT_EQ(c.name, u"total");
  EXPECT_EQ(c.formula, u"SUM(ABOVE)");
  EXPECT_EQ(c.numberFormat, u"0.00");
  EXPECT_EQ(c.option, 3);
  EXPECT_EQ(r.blocks[0].secondFlags & 1, 1);
}

}  // namespace
