// The table writer through whole exports: w:tbl with its properties, grid, rows and
// cells, merged and empty cells, nested tables, row revisions, tables that cut a
// paragraph, the host's own cell properties and the right tab of a cell.
#include <gtest/gtest.h>

#include <regex>

#include "export/export_harness.h"
#include "host/host_document_description.h"

namespace kw::test {
namespace {

using TableWriter = ExportTest;

// Exports the document in memory and returns the markup between the opening w:body tag and the
// first w:sectPr after it, so only content before the first section's properties can be compared.
// A failed export is reported without ending the test.
std::string Body(const HostDescDocument& doc) {
  ExportResult r = ExportToMemory(BuildHostDocument(doc));
  EXPECT_EQ(r.code, 0);
  const std::string& xml = r.Part("word/document.xml");
  const size_t from = xml.find("<w:body>");
  const size_t to = xml.find("<w:sectPr>", from);
  // Without both markers the result is empty, so a caller's comparison fails instead of the
  // arithmetic below running on npos. The 8 added below is the length of "<w:body>".
  if (from == std::string::npos || to == std::string::npos) return {};
  std::string body = xml.substr(from + 8, to - from - 8);
  // Only whitespace between two tags goes, so the expected strings can be written without line
  // breaks or indents. Skeleton needs this too, because "." in its patterns does not match a line
  // break.
  body = std::regex_replace(body, std::regex(R"(>\s+<)"), "><");
  // Cuts off whitespace before the first tag and after the last one, which the replacement above
  // cannot reach because it needs a tag on both sides.
  const size_t first = body.find('<');
  const size_t last = body.rfind('>');
  return first == std::string::npos ? std::string() : body.substr(first, last - first + 1);
}

std::string Body(const std::string& description) { return Body(ParseHostDescription(description)); }

// The body with what the tests here do not look at taken out: paragraph and run
// properties, a run of plain text as its text alone, the shading and alignment every
// cell of these fixtures has ("clear"/"auto", "top"), mark ids as "#".
std::string Skeleton(std::string body, bool keepTablePr = false) {
  // The order of the steps matters. Properties must go first: a run becomes bare text only when
  // nothing stands between w:r and w:t, and a paragraph counts as empty only once its w:pPr is
  // gone. The lazy ".*?" stops at the nearest closing tag, so the content between two property
  // blocks survives.
  body = std::regex_replace(body, std::regex(R"(<w:pPr>.*?</w:pPr>)"), "");
  body = std::regex_replace(body, std::regex(R"(<w:rPr>.*?</w:rPr>)"), "");
  body = std::regex_replace(body, std::regex(R"(<w:r><w:t xml:space="preserve">([^<]*)</w:t></w:r>)"), "$1");
  // Runs after the properties are removed, so an empty paragraph reads "<w:p/>" in the expected
  // strings whether or not it had properties.
  body = std::regex_replace(body, std::regex(R"(<w:p></w:p>)"), "<w:p/>");
  body = std::regex_replace(body, std::regex(R"(<w:shd w:val="clear" w:color="auto" w:fill="auto"/>)"), "");
  body = std::regex_replace(body, std::regex(R"(<w:vAlign w:val="top"/>)"), "");
  body = std::regex_replace(body, std::regex(R"re(w:id="\d+")re"), "w:id=\"#\"");
  // Table properties stay only for tests that check borders, margins or the indent; the others
  // would have to repeat them in each expected string.
  if (!keepTablePr) body = std::regex_replace(body, std::regex(R"(<w:tblPr>.*?</w:tblPr>)"), "");
  return body;
}

// Paragraphs "p0", "p1", ... and a style, for the cells to name.
std::string Paragraphs(int n) {
  // This first line is 13 characters long with its line break, and the header test cuts it off by
  // that number. Changing it means changing that test as well.
  std::string out = "style Normal\n";
  // With a one-digit number each paragraph fills three positions, two characters and its end.
  // Counted from 1, p0 is 1 to 3 and p2 is 7 to 9, which the revision test relies on.
  for (int i = 0; i < n; ++i) out += "paragraph\nrun : p" + std::to_string(i) + "\n";
  return out;
}

// Four borders of 15 twips, with 108 of padding at left and right. A table or cell names a
// cellformat line by its place in the description counted from 1, so this one is format=1 wherever
// it comes first.
constexpr const char* kBorders = "cellformat borders=15,15,15,15 padding=108,0,108,0\n";

// The description gives two rows, two columns, the first paragraph 0 and the column widths, so p0
// to p3 fill the cells row by row and p4 follows the table.
TEST_F(TableWriter, APlainTableWithItsPropertiesGridRowsAndCells) {
  const std::string body = Skeleton(Body(Paragraphs(5) + kBorders + "table 2 2 0 2000 3000 format=1\n"), true);
  // Borders of 15 twips are 0.75 point, which w:sz counts in eighths of a point as 6. The side
  // margins of 123 are the padding of 108 plus the border of 15, and the table's indent is the
  // same 123.
  EXPECT_EQ(body,
            "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/><w:jc w:val=\"left\"/>"
            "<w:tblInd w:w=\"123\" w:type=\"dxa\"/><w:tblBorders>"
            "<w:top w:val=\"single\" w:sz=\"6\" w:space=\"0\" w:color=\"auto\"/>"
            "<w:left w:val=\"single\" w:sz=\"6\" w:space=\"0\" w:color=\"auto\"/>"
            "<w:bottom w:val=\"single\" w:sz=\"6\" w:space=\"0\" w:color=\"auto\"/>"
            "<w:right w:val=\"single\" w:sz=\"6\" w:space=\"0\" w:color=\"auto\"/>"
            "<w:insideH w:val=\"single\" w:sz=\"6\" w:space=\"0\" w:color=\"auto\"/>"
            "<w:insideV w:val=\"single\" w:sz=\"6\" w:space=\"0\" w:color=\"auto\"/></w:tblBorders>"
            "<w:tblLayout w:type=\"fixed\"/><w:tblCellMar><w:top w:w=\"0\" w:type=\"dxa\"/>"
            "<w:left w:w=\"123\" w:type=\"dxa\"/><w:bottom w:w=\"0\" w:type=\"dxa\"/>"
            "<w:right w:w=\"123\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr>"
            "<w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"3000\"/></w:tblGrid>"
            "<w:tr><w:tc><w:tcPr><w:tcW w:w=\"2000\" w:type=\"dxa\"/></w:tcPr><w:p>p0</w:p></w:tc>"
            "<w:tc><w:tcPr><w:tcW w:w=\"3000\" w:type=\"dxa\"/></w:tcPr><w:p>p1</w:p></w:tc></w:tr>"
            "<w:tr><w:tc><w:tcPr><w:tcW w:w=\"2000\" w:type=\"dxa\"/></w:tcPr><w:p>p2</w:p></w:tc>"
            "<w:tc><w:tcPr><w:tcW w:w=\"3000\" w:type=\"dxa\"/></w:tcPr><w:p>p3</w:p></w:tc></w:tr></w:tbl>"
            "<w:p>p4</w:p>");
}

// In these descriptions merge=4 followed by a cell with merge=1 gives a span of two columns, while
// merge=2 continues the cell above. The cell that starts a downward merge carries no flag of its
// own: it is written as "restart" because the row below continues it.
TEST_F(TableWriter, MergedCellsSpanColumnsAndRows) {
  struct Case {
    const char* what;
    // The table lines put after five paragraphs. A cell without a width is 1440 wide, and an empty
    // cell takes no paragraph, so the next number goes to the next cell with text.
    std::string tables;
    // The expected start of the skeleton, up to and including the first paragraph after the table,
    // which shows that the table closed in the right place.
    std::string body;
  };
  // Grid columns come from the edges of all rows together. In the case of different extents the
  // rows cover 0 to 2000 and 500 to 2500, so the edges 0, 500, 2000 and 2500 give columns of 500,
  // 1500 and 500. Each cell spans two of them, and the 500 left over becomes w:gridAfter in the
  // first row and w:gridBefore in the second. A merge=2 cell in the first row has nothing above it
  // and comes out as a plain empty cell.
  const Case cases[] = {
      {"two cells merged across",
       "table 1 3 cells\ncell 0 merge=4\ncell empty merge=1\ncell 1\n",
       "<w:tbl><w:tblGrid><w:gridCol w:w=\"1440\"/><w:gridCol w:w=\"1440\"/><w:gridCol w:w=\"1440\"/></w:tblGrid>"
       "<w:tr><w:tc><w:tcPr><w:tcW w:w=\"1440\" w:type=\"dxa\"/><w:gridSpan w:val=\"2\"/></w:tcPr><w:p>p0</w:p></w:tc>"
       "<w:tc><w:tcPr><w:tcW w:w=\"1440\" w:type=\"dxa\"/></w:tcPr><w:p>p1</w:p></w:tc></w:tr></w:tbl>"
       "<w:p>p2</w:p>"},
      {"a cell merged down over three rows",
       "table 3 2 cells\ncell 0\ncell 1\ncell empty merge=2\ncell 2\ncell empty merge=2\ncell 3\n",
       "<w:tbl><w:tblGrid><w:gridCol w:w=\"1440\"/><w:gridCol w:w=\"1440\"/></w:tblGrid>"
       "<w:tr><w:tc><w:tcPr><w:tcW w:w=\"1440\" w:type=\"dxa\"/><w:vMerge w:val=\"restart\"/></w:tcPr><w:p>p0</w:p></w:tc>"
       "<w:tc><w:tcPr><w:tcW w:w=\"1440\" w:type=\"dxa\"/></w:tcPr><w:p>p1</w:p></w:tc></w:tr>"
       "<w:tr><w:tc><w:tcPr><w:tcW w:w=\"1440\" w:type=\"dxa\"/><w:vMerge w:val=\"continue\"/></w:tcPr><w:p/></w:tc>"
       "<w:tc><w:tcPr><w:tcW w:w=\"1440\" w:type=\"dxa\"/></w:tcPr><w:p>p2</w:p></w:tc></w:tr>"
       "<w:tr><w:tc><w:tcPr><w:tcW w:w=\"1440\" w:type=\"dxa\"/><w:vMerge w:val=\"continue\"/></w:tcPr><w:p/></w:tc>"
       "<w:tc><w:tcPr><w:tcW w:w=\"1440\" w:type=\"dxa\"/></w:tcPr><w:p>p3</w:p></w:tc></w:tr></w:tbl>"
       "<w:p>p4</w:p>"},
      {"an empty cell between two with text: each text stays in its own cell",
       "table 1 3 cells\ncell 0\ncell empty\ncell 1\n",
       "<w:tbl><w:tblGrid><w:gridCol w:w=\"1440\"/><w:gridCol w:w=\"1440\"/><w:gridCol w:w=\"1440\"/></w:tblGrid>"
       "<w:tr><w:tc><w:tcPr><w:tcW w:w=\"1440\" w:type=\"dxa\"/></w:tcPr><w:p>p0</w:p></w:tc>"
       "<w:tc><w:tcPr><w:tcW w:w=\"1440\" w:type=\"dxa\"/></w:tcPr><w:p/></w:tc>"
       "<w:tc><w:tcPr><w:tcW w:w=\"1440\" w:type=\"dxa\"/></w:tcPr><w:p>p1</w:p></w:tc></w:tr></w:tbl>"
       "<w:p>p2</w:p>"},
      {"empty first and last cells, and a continuation in the first row",
       "table 1 3 cells\ncell empty\ncell 0\ncell empty merge=2\n",
       "<w:tbl><w:tblGrid><w:gridCol w:w=\"1440\"/><w:gridCol w:w=\"1440\"/><w:gridCol w:w=\"1440\"/></w:tblGrid>"
       "<w:tr><w:tc><w:tcPr><w:tcW w:w=\"1440\" w:type=\"dxa\"/></w:tcPr><w:p/></w:tc>"
       "<w:tc><w:tcPr><w:tcW w:w=\"1440\" w:type=\"dxa\"/></w:tcPr><w:p>p0</w:p></w:tc>"
       "<w:tc><w:tcPr><w:tcW w:w=\"1440\" w:type=\"dxa\"/></w:tcPr><w:p/></w:tc></w:tr></w:tbl>"
       "<w:p>p1</w:p>"},
      {"rows of different extents: columns before and after them",
       "table 2 1 cells\ncell 0 left=0 width=2000\ncell 1 left=500 width=2000\n",
       "<w:tbl><w:tblGrid><w:gridCol w:w=\"500\"/><w:gridCol w:w=\"1500\"/><w:gridCol w:w=\"500\"/></w:tblGrid>"
       "<w:tr><w:trPr><w:gridAfter w:val=\"1\"/><w:wAfter w:w=\"500\" w:type=\"dxa\"/></w:trPr>"
       "<w:tc><w:tcPr><w:tcW w:w=\"2000\" w:type=\"dxa\"/><w:gridSpan w:val=\"2\"/></w:tcPr><w:p>p0</w:p></w:tc></w:tr>"
       "<w:tr><w:trPr><w:gridBefore w:val=\"1\"/><w:wBefore w:w=\"500\" w:type=\"dxa\"/></w:trPr>"
       "<w:tc><w:tcPr><w:tcW w:w=\"2000\" w:type=\"dxa\"/><w:gridSpan w:val=\"2\"/></w:tcPr><w:p>p1</w:p></w:tc></w:tr>"
       "</w:tbl><w:p>p2</w:p>"},
      {"a zero-width cell spans a zero-width column",
       "table 1 3 cells\ncell 0\ncell 1 width=0\ncell 2 left=1440\n",
       "<w:tbl><w:tblGrid><w:gridCol w:w=\"1440\"/><w:gridCol w:w=\"0\"/><w:gridCol w:w=\"1440\"/></w:tblGrid>"
       "<w:tr><w:tc><w:tcPr><w:tcW w:w=\"1440\" w:type=\"dxa\"/></w:tcPr><w:p>p0</w:p></w:tc>"
       "<w:tc><w:tcPr><w:tcW w:w=\"0\" w:type=\"dxa\"/></w:tcPr><w:p>p1</w:p></w:tc>"
       "<w:tc><w:tcPr><w:tcW w:w=\"1440\" w:type=\"dxa\"/></w:tcPr><w:p>p2</w:p></w:tc></w:tr></w:tbl>"
       "<w:p>p3</w:p>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases use up different numbers of the five paragraphs, so the output is cut to the
    // expected length. In the first case p0 to p2 are compared and p3 and p4 are ignored. Output
    // that is too short still fails.
    EXPECT_EQ(Skeleton(Body(Paragraphs(5) + c.tables)).substr(0, c.body.size()), c.body);
  }
}

// The second cell's padding of 123 makes up for its missing left border: 123 + 0 equals the first
// cell's 108 + 15. Its margin therefore matches the table's, and the border is the only difference
// left to write.
TEST_F(TableWriter, CellBordersAreWrittenWhereTheyDifferFromTheTables) {
  // The table's borders come from its outer cells, all 15 twips. The second cell has no
  // left side, where the table's inside line runs: that side is "nil"; every other side
  // equals the table's, so the first cell writes no w:tcBorders.
  const std::string body =
      Skeleton(Body(Paragraphs(3) + kBorders +
                    "cellformat borders=0,15,15,15 padding=123,0,108,0\n"
                    "table 1 2 cells format=1\ncell 0 format=1\ncell 1 format=2\n"), true);
  EXPECT_NE(body.find("<w:tblBorders><w:top w:val=\"single\" w:sz=\"6\" w:space=\"0\" w:color=\"auto\"/>"),
            std::string::npos);
  // A single row has no line between rows, hence "none" for insideH. The line between the columns
  // can only come from the first cell's right side, as the second cell has no left one.
  EXPECT_NE(body.find("<w:insideH w:val=\"none\"/><w:insideV w:val=\"single\" w:sz=\"6\""), std::string::npos);
  // Starts at the first row, so the table properties already checked above need not be repeated.
  // If there is no row, substr throws and the test fails here.
  const std::string rows = body.substr(body.find("<w:tr>"));
  EXPECT_EQ(rows,
            "<w:tr><w:tc><w:tcPr><w:tcW w:w=\"1440\" w:type=\"dxa\"/></w:tcPr><w:p>p0</w:p></w:tc>"
            "<w:tc><w:tcPr><w:tcW w:w=\"1440\" w:type=\"dxa\"/><w:tcBorders><w:left w:val=\"nil\"/></w:tcBorders>"
            "</w:tcPr><w:p>p1</w:p></w:tc></w:tr></w:tbl><w:p>p2</w:p>");
}

// The range "0-2" puts three paragraphs in the first cell. The nested 2 by 1 table at paragraph 0
// takes p0 and p1, which leaves p2 as the cell's own text, and the table at paragraph 3 takes all
// of the second cell.
TEST_F(TableWriter, NestedTablesSitInTheirCells) {
  // The first cell holds a nested table and a paragraph after it; the second only a
  // nested table, which the cell's own empty paragraph then closes.
  const std::string body = Skeleton(Body(Paragraphs(5) +
                                         "table 1 2 cells\ncell 0-2 width=3000\ncell 3 width=3000\n"
                                         "table 2 1 0 2000\n"
                                         "table 1 1 3 1000\n"));
  // WordprocessingML wants a paragraph as the last thing in a cell. The first cell already has p2
  // after its nested table; the second would end in a table, so "<w:p/>" is added there.
  EXPECT_EQ(body,
            "<w:tbl><w:tblGrid><w:gridCol w:w=\"3000\"/><w:gridCol w:w=\"3000\"/></w:tblGrid>"
            "<w:tr><w:tc><w:tcPr><w:tcW w:w=\"3000\" w:type=\"dxa\"/></w:tcPr>"
            "<w:tbl><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid>"
            "<w:tr><w:tc><w:tcPr><w:tcW w:w=\"2000\" w:type=\"dxa\"/></w:tcPr><w:p>p0</w:p></w:tc></w:tr>"
            "<w:tr><w:tc><w:tcPr><w:tcW w:w=\"2000\" w:type=\"dxa\"/></w:tcPr><w:p>p1</w:p></w:tc></w:tr></w:tbl>"
            "<w:p>p2</w:p></w:tc>"
            "<w:tc><w:tcPr><w:tcW w:w=\"3000\" w:type=\"dxa\"/></w:tcPr>"
            "<w:tbl><w:tblGrid><w:gridCol w:w=\"1000\"/></w:tblGrid>"
            "<w:tr><w:tc><w:tcPr><w:tcW w:w=\"1000\" w:type=\"dxa\"/></w:tcPr><w:p>p3</w:p></w:tc></w:tr></w:tbl>"
            "<w:p/></w:tc></w:tr></w:tbl>"
            "<w:p>p4</w:p>");
  // Nested in a nested cell: the three tables close at one paragraph end.
  const std::string deep = Skeleton(Body(Paragraphs(2) + "table 1 1 0\ntable 1 1 0\ntable 1 1 0\n"));
  // All three tables start at paragraph 0 and share its end. The innermost cell ends in p0 itself,
  // and each of the two cells around it gets an empty paragraph, so "<w:p/>" appears twice.
  EXPECT_NE(deep.find("<w:p>p0</w:p></w:tc></w:tr></w:tbl><w:p/></w:tc></w:tr></w:tbl><w:p/></w:tc></w:tr></w:tbl>"
                      "<w:p>p1</w:p>"),
            std::string::npos)
      << deep;
}

TEST_F(TableWriter, ATableThatStartsLeftOfItsParagraphKeepsItsNegativeIndent) {
  // Word places a table's cells left of the text by the cell padding, and nested tables
  // made by LibreOffice start a few twips left of their cell: the left edge is signed.
  const std::string body = Skeleton(Body(Paragraphs(3) + "table 1 2 cells\ncell 0 left=-108 width=2000\n"
                                                         "cell 1 left=1892 width=2000\n"),
                                    true);
  // The sign must reach w:tblInd but must not disturb the grid: the first column runs from -108 to
  // 1892, which is still 2000 wide, as the next check shows.
  EXPECT_NE(body.find("<w:tblInd w:w=\"-108\" w:type=\"dxa\"/>"), std::string::npos) << body;
  EXPECT_NE(body.find("<w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/></w:tblGrid>"), std::string::npos)
      << body;
}

TEST_F(TableWriter, ARowsRevisionsFollowItsOtherProperties) {
  // p2 and p3 (positions 7 to 12) are the second row; the changes run from the position
  // before it to its end.
  const std::string body =
      Body(Paragraphs(5) +
           "cellformat row=6 height=300\n"
           "table 2 2 0 format=1\n"
           "revision insert 6 12 Ann\n"
           "revision delete 6 12 Bob\n");
  // The capture holds the inside of one w:trPr. Limiting the search to these elements keeps
  // revision marks elsewhere in the body out of the comparison.
  const std::regex rows(R"(<w:trPr>(.*?)</w:trPr>)");
  std::vector<std::string> trPr;
  // The iterator points into body, so body has to stay alive and unchanged through the loop. The
  // ids are removed because only the order and the authors are of interest.
  for (auto it = std::sregex_iterator(body.begin(), body.end(), rows); it != std::sregex_iterator(); ++it)
    trPr.push_back(std::regex_replace((*it)[1].str(), std::regex(R"re( w:id="\d+")re"), ""));
  // An assertion that ends the test, since the next lines index both entries.
  ASSERT_EQ(trPr.size(), 2u);
  // The first row has no revision although the range starts at position 6, the end of its last
  // paragraph p1: a row is marked only when the change covers it.
  EXPECT_EQ(trPr[0], "<w:cantSplit/><w:trHeight w:val=\"300\" w:hRule=\"atLeast\"/>");
  EXPECT_EQ(trPr[1],
            "<w:cantSplit/><w:trHeight w:val=\"300\" w:hRule=\"atLeast\"/>"
            "<w:ins w:author=\"Ann\"/><w:del w:author=\"Bob\"/>");
}

// Positions count from 1: "Intro" is 1 to 5, the line break 6, "Cell" 7 to 10 and the paragraph's
// end 11, which is why the cell is given as 7,11.
TEST_F(TableWriter, ATableThatStartsInsideAParagraphCutsIt) {
  // "Intro", a line break, then the table's cell; the paragraph is numbered.
  HostDescDocument doc = ParseHostDescription(
      "style Normal\n"
      "paragraph\nlist decimal\nrun : Intro\\u000bCell\n"
      "paragraph\nrun : After\n"
      "table 1 1 cells\ncell 0 at=7,11\n");
  // The unreduced body is kept because the numbering sits in the paragraph properties, which
  // Skeleton removes.
  const std::string body = Body(doc);
  EXPECT_EQ(Skeleton(body),
            "<w:p>Intro</w:p><w:tbl><w:tblGrid><w:gridCol w:w=\"1440\"/></w:tblGrid>"
            "<w:tr><w:tc><w:tcPr><w:tcW w:w=\"1440\" w:type=\"dxa\"/></w:tcPr><w:p>Cell</w:p></w:tc></w:tr></w:tbl>"
            "<w:p>After</w:p>");
  // The number stays with the text before the table.
  EXPECT_EQ(Count(body, "<w:numPr>"), 1u);
  EXPECT_LT(body.find("<w:numPr>"), body.find("<w:tbl>"));
  // The line break at position 6 only separated the text from the table. The cut replaces it, so
  // it must not also appear as a w:br.
  EXPECT_EQ(Count(body, "<w:br"), 0u);
}

TEST_F(TableWriter, TheHostsOwnCellPropertiesArePrivateElements) {
  const std::string body =
      Body(Paragraphs(3) +
           "table 1 2 cells\ncell 0 name=Total formula=SUM(ABOVE) numfmt=0.00 t=1\ncell 1 nameindex=40 t=0\n");
  // The search below stops at the first match, so the capture is the content of the first cell's
  // element.
  const std::regex own(R"(<qx26:tcPr>(.*?)</qx26:tcPr>)");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(body, m, own));
  EXPECT_EQ(m[1].str(),
            "<qx26:name xml:space=\"preserve\">Total</qx26:name><qx26:f xml:space=\"preserve\">SUM(ABOVE)</qx26:f>"
            "<qx26:numFmt xml:space=\"preserve\">0.00</qx26:numFmt><qx26:t qx26:val=\"1\"/>");
  // A name index past the block's names writes no name; nothing else remains of it.
  EXPECT_EQ(Count(body, "<qx26:tcPr"), 2u);
  EXPECT_EQ(Count(body, "<qx26:name"), 1u);
}

TEST_F(TableWriter, ARightTabAtTheMarginStopsAtTheCellsWidth) {
  HostDescDocument doc = ParseHostDescription(Paragraphs(3) + "table 1 1 cells\ncell 1 width=2400\n");
  // Gives each paragraph of the body the same tab of kind 5 at position 0, so differences in the
  // written positions can only come from where the paragraph stands.
  for (auto& p : doc.body.paragraphs) p.format.tabs[0] = {5, 0};
  const std::string body = Body(doc);
  // The pattern contains a parenthesis followed by a quote, which would end a plain raw string
  // early, hence the "re" delimiter.
  const std::regex tab(R"re(<w:tab w:val="right" w:pos="(\d+)"/>)re");
  std::vector<std::string> positions;
  for (auto it = std::sregex_iterator(body.begin(), body.end(), tab); it != std::sregex_iterator(); ++it)
    positions.push_back((*it)[1]);
  // Outside the table the section's text width (12240 less 1800 twice).
  EXPECT_EQ(positions, (std::vector<std::string>{"8640", "2400", "8640"}));
}

TEST_F(TableWriter, AHeadersTableIsWrittenInItsPart) {
  // The call to substr(13) drops the style line, which this description already has. Paragraph
  // numbers start again inside the header, so the table's 0 means p0 and not "Body".
  ExportResult r = ExportToMemory(BuildHostDocument(ParseHostDescription(
      "style Normal\nparagraph\nrun : Body\nsection\nheader default\n" + Paragraphs(3).substr(13) +
      "table 1 2 0\nend\n")));
  ASSERT_EQ(r.code, 0);
  std::string header = std::regex_replace(r.Part("word/header1.xml"), std::regex(R"(>\s+<)"), "><");
  // If the header has no table, find gives npos and substr throws, so the test fails here.
  header = header.substr(header.find("<w:tbl>"));
  header = header.substr(0, header.find("</w:hdr>"));
  EXPECT_EQ(Skeleton(header),
            "<w:tbl><w:tblGrid><w:gridCol w:w=\"1440\"/><w:gridCol w:w=\"1440\"/></w:tblGrid>"
            "<w:tr><w:tc><w:tcPr><w:tcW w:w=\"1440\" w:type=\"dxa\"/></w:tcPr><w:p>p0</w:p></w:tc>"
            "<w:tc><w:tcPr><w:tcW w:w=\"1440\" w:type=\"dxa\"/></w:tcPr><w:p>p1</w:p></w:tc></w:tr></w:tbl>"
            "<w:p>p2</w:p>");
  // The table belongs to the header's part alone and must not turn up in the main document too.
  EXPECT_EQ(Count(r.Part("word/document.xml"), "<w:tbl>"), 0u);
}

}  // namespace
}  // namespace kw::test
