// Merged cells: horizontal merges (w:hMerge) and vertical ones (w:vMerge), rows joined into
// one host table, regions that do not line up reconciled by pieces, the text of absorbed
// cells leaving the story, the group limit and rows emptied by merges.
#include <gtest/gtest.h>

#include "import/tables/table_support.h"

namespace {

using namespace tabletest;

const char* kRestart = R"(<w:vMerge w:val="restart"/>)";
const char* kContinue = "<w:vMerge/>";

Result ImportBody(const std::string& body) {
  Options o;
  o.sectPr = R"(<w:pgSz w:w="12000" w:h="15840"/><w:pgMar w:left="1500" w:right="1500" w:top="1440" w:bottom="1440"/>)";
  return Import(body, o);
}

struct MergeCase {
  const char* what;
  std::string body;
  std::string expected;
  std::string storyText;  // the main story without its final mark, paragraph ends as "/"
};

class Merges : public testing::TestWithParam<MergeCase> {};

TEST_P(Merges, GiveTheseHostTables) {
  const MergeCase& c = GetParam();
  const Result r = ImportBody(c.body);
  ASSERT_EQ(r.code, 0);
  EXPECT_TRUE(r.violations.empty()) << r.violations.front();
  EXPECT_EQ(DescribeAll(r.blocks.at(0)), c.expected);
  std::u16string text = r.text;
  EXPECT_EQ(Narrow(text), c.storyText);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Merges,
    testing::Values(
        // Two rows whose merged cells have the same edges: one host table of two rows.
        MergeCase{"vertical", Tbl(Grid({2000, 2000}) + Tr(Tc(P("a"), kRestart) + Tc(P("b"))) +
                                  Tr(Tc(P("gone"), kContinue) + Tc(P("c")))),
                  "2x2[a/@0+2000 | b/@2000+2000 || @0+2000~2 | c/@2000+2000]", "a/b/c/"},
        // Without vertical merges every row is a host table of its own.
        MergeCase{"rows", Tbl(Grid({2000, 2000}) + Tr(Tc(P("a")) + Tc(P("b"))) + Tr(Tc(P("c")) + Tc(P("d")))),
                  "1x2[a/@0+2000 | b/@2000+2000] ; 1x2[c/@0+2000 | d/@2000+2000]", "a/b/c/d/"},
        // A continuation in the first row continues nothing.
        MergeCase{"continue in the first row", Tbl(Grid({2000}) + Tr(Tc(P("a"), kContinue)) + Tr(Tc(P("b")))),
                  "1x1[a/@0+2000] ; 1x1[b/@0+2000]", "a/b/"},
        // Rows with another number of cells before the region are cut into pieces.
        MergeCase{"cells before the region",
                  Tbl(Grid({1000, 1000, 2000}) +
                      Tr(Tc(P("wide"), R"(<w:gridSpan w:val="2"/>)") + Tc(P("r"), kRestart)) +
                      Tr(Tc(P("x")) + Tc(P("y")) + Tc(P(""), kContinue))),
                  "2x3[wide/@0+2000~4 | @1000+1000~1 | r/@2000+2000 || x/@0+1000 | y/@1000+1000 | @2000+2000~2]",
                  "wide/r/x/y/"},
        // A region wider above than below: the wider cell is cut, the narrower one
        // continues the piece above it.
        MergeCase{"wider above",
                  Tbl(Grid({1000, 1000}) + Tr(Tc(P("r"), std::string(kRestart) + R"(<w:gridSpan w:val="2"/>)")) +
                      Tr(Tc(P(""), kContinue) + Tc(P("z")))),
                  "2x2[r/@0+2000~4 | @1000+1000~1 || @0+1000~2 | z/@1000+1000]", "r/z/"},
        // A continuation with nothing merged above it is drawn as one with it.
        MergeCase{"nothing above", Tbl(Grid({1000, 1000}) + Tr(Tc(P("a")) + Tc(P("b"))) + Tr(Tc(P("c"), kContinue) + Tc(P("d")))),
                  "1x2[a/@0+1000 | b/@1000+1000] ; 1x2[c/@0+1000 | d/@1000+1000]", "a/b/c/d/"},
        // Horizontal merges: the start covers the absorbed cells, which keep their places
        // and lose their text.
        MergeCase{"horizontal",
                  Tbl(Grid({1000, 1000, 1000}) + Tr(Tc(P("a"), R"(<w:hMerge w:val="restart"/>)") +
                                                    Tc(P("gone"), "<w:hMerge/>") + Tc(P("c")))),
                  "1x3[a/@0+2000~4 | @1000+1000~1 | c/@2000+1000]", "a/c/"},
        // A merge that cannot end anywhere is dropped.
        MergeCase{"horizontal start in the last cell",
                  Tbl(Grid({1000, 1000}) + Tr(Tc(P("a")) + Tc(P("b"), R"(<w:hMerge w:val="restart"/>)"))),
                  "1x2[a/@0+1000 | b/@1000+1000]", "a/b/"},
        // A one-column table whose rows below continue the first: the emptied rows go.
        MergeCase{"emptied rows", Tbl(Grid({2000}) + Tr(Tc(P("top"), kRestart)) + Tr(Tc(P("m"), kContinue)) + Tr(Tc(P("n"), kContinue))),
                  "1x1[top/@0+2000]", "top/"}),
    [](const testing::TestParamInfo<MergeCase>& i) {
      std::string n = i.param.what;
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// The cell at the top of a merged column takes the continuing cell's bottom border; the
// start of a horizontal merge takes the right border of the last cell it absorbs.
TEST(MergeBorders, TopCellAndStartCellTakeTheFarBorders) {
  const std::string bottom = R"(<w:tcBorders><w:bottom w:val="single" w:sz="16"/></w:tcBorders>)";
  const std::string right = R"(<w:tcBorders><w:right w:val="single" w:sz="24"/></w:tcBorders>)";
  const Result r = ImportBody(Tbl(Grid({1000, 1000}) + Tr(Tc(P("a"), kRestart) + Tc(P("b"))) +
                                  Tr(Tc(P(""), std::string(kContinue) + bottom) + Tc(P("c")))) +
                              Tbl(Grid({1000, 1000}) + Tr(Tc(P("h"), R"(<w:hMerge w:val="restart"/>)") +
                                                          Tc(P(""), "<w:hMerge/>" + right))));
  ASSERT_EQ(r.code, 0);
  ASSERT_EQ(r.blocks[0].tables.size(), 2u);
  EXPECT_EQ(r.Format(r.T(0).cells[0]).borderWidths[3], 40);  // bottom of "a"
  EXPECT_EQ(r.Format(r.T(1).cells[0]).borderWidths[2], 60);  // right of "h"
  EXPECT_EQ(r.Format(r.T(1).cells[0]).distances[2], 48);     // with the right distance
}

// A group of joined rows holds at most 65534 characters: a row beyond starts a new table
// and its continuation is drawn instead of merged.
TEST(MergeLimit, GroupsStayWithinABlock) {
  const std::string big(30000, 'x');
  const Result r = ImportBody(Tbl(Grid({2000, 2000}) + Tr(Tc(P("top"), kRestart) + Tc(P(big))) +
                                  Tr(Tc(P(""), kContinue) + Tc(P(big))) + Tr(Tc(P(""), kContinue) + Tc(P(big)))));
  ASSERT_EQ(r.code, 0);
  EXPECT_TRUE(r.violations.empty()) << r.violations.front();
  size_t rows = 0, tables = 0;
  for (const Block& b : r.blocks) {
    for (const Table& t : b.tables) {
      rows += t.rows;
      ++tables;
      EXPECT_LE(t.cells.back().last - t.cells.front().first, 65534u);
    }
  }
  EXPECT_EQ(rows, 3u);
  EXPECT_EQ(tables, 2u);
}

}  // namespace
