// Hostile tables: each gives its outcome in bounded time and memory (the suite's timeout
// bounds the time): huge spans, deep nesting, many joined rows, many tables, a row of very
// many cells, a row longer than a block, empty rows and tables, and a fixed-width table of
// the largest grid whose every cell asks for more than its column.
#include <gtest/gtest.h>

#include "import/tables/table_support.h"

namespace {

using namespace tabletest;

size_t TableCount(const Result& r) {
  size_t n = 0;
  for (const Block& b : r.blocks) n += b.tables.size();
  return n;
}

void ExpectValid(const Result& r) {
  ASSERT_EQ(r.code, 0);
  EXPECT_TRUE(r.violations.empty()) << r.violations.front();
}

TEST(HostileTables, ManyRowsJoinedByVerticalMerges) {
  std::string rows = Tr(Tc(P("top"), R"(<w:vMerge w:val="restart"/>)") + Tc(P("r")));
  for (int i = 1; i < 100000; ++i) rows += Tr(Tc(P(""), "<w:vMerge/>") + Tc(P("r")));
  const Result r = Import(Tbl(Grid({1000, 1000}) + rows));
  ExpectValid(r);
  size_t joined = 0, tables = 0;
  for (const Block& b : r.blocks)
    for (const Table& t : b.tables) joined += t.rows, ++tables;
  EXPECT_EQ(joined, 100000u);
  EXPECT_GT(tables, 1u);  // the group limit cut the merge
}

// More distinct cell formats than a block may number, all in one table: each block keeps
// the formats of its own rows, so every cell keeps its own shading.
TEST(HostileTables, MoreCellFormatsThanABlockHolds) {
  constexpr uint32_t kRows = 70000;
  std::string rows;
  char fill[8];
  for (uint32_t i = 0; i < kRows; ++i) {
    snprintf(fill, sizeof fill, "%06X", i);
    rows += Tr(Tc(P("x"), std::string(R"(<w:shd w:val="clear" w:fill=")") + fill + R"("/>)"));
  }
  const Result r = Import(Tbl(Grid({1000}) + rows));
  ExpectValid(r);
  uint32_t row = 0;
  for (size_t b = 0; b < r.blocks.size(); ++b)
    for (const Table& t : r.blocks[b].tables)
      for (const Cell& c : t.cells) {
        // The host keeps colours as 0x00BBGGRR.
        const uint32_t rgb = row++;
        const uint32_t bgr = (rgb & 0xFF) << 16 | (rgb & 0xFF00) | rgb >> 16;
        ASSERT_EQ(r.Format(c, b).background, bgr) << "row " << rgb;
      }
  EXPECT_EQ(row, kRows);
}

TEST(HostileTables, ManyOneCellTables) {
  std::string body;
  for (int i = 0; i < 100000; ++i) body += Tbl(Tr(Tc(P("t"))));
  const Result r = Import(body);
  ExpectValid(r);
  EXPECT_EQ(TableCount(r), 100000u);
}

TEST(HostileTables, ARowOfTooManyCellsIsReadAsParagraphs) {
  std::string cells;
  for (int i = 0; i < 100000; ++i) cells += Tc(P("c"));
  const Result r = Import(Tbl(Tr(cells)) + P("after"));
  ExpectValid(r);
  EXPECT_EQ(TableCount(r), 0u);
  EXPECT_EQ(r.text.size(), 200000u + 6u);
}

TEST(HostileTables, ARowLongerThanABlock) {
  std::string cells;
  for (int i = 0; i < 100; ++i) cells += Tc(P(std::string(699, 'x')));
  const Result r = Import(Tbl(Tr(cells)));
  ExpectValid(r);
  EXPECT_EQ(TableCount(r), 0u);
  EXPECT_EQ(r.text.size(), 70000u);
}

TEST(HostileTables, EmptyRowsAndTables) {
  const Result r = Import(Tbl("<w:tr/>") + Tbl(Grid({1000})) + Tbl("") + Tbl(Tr("<w:tc/>")) + P("after"));
  ExpectValid(r);
  // The cell without a paragraph is an empty cell where its text would stand.
  ASSERT_EQ(TableCount(r), 1u);
  EXPECT_EQ(r.T(0).cells.at(0).first, r.T(0).cells.at(0).last + 1);
  EXPECT_EQ(Narrow(r.text), "after/");
}

TEST(HostileTables, AHugeSpanAndDeepNesting) {
  std::string s = P("x");
  for (int i = 0; i < 100; ++i) s = Tbl(Tr(Tc(s, R"(<w:gridSpan w:val="2000000000"/>)")));
  const Result r = Import(s);
  ExpectValid(r);
  EXPECT_EQ(TableCount(r), 64u);
  for (const Block& b : r.blocks)
    for (const Table& t : b.tables) EXPECT_EQ(t.columns, 1u);
}

TEST(HostileTables, AFixedGridOfTheLargestSizeWithWideCells) {
  std::string grid = "<w:tblGrid>";
  for (int i = 0; i < 4096; ++i) grid += R"(<w:gridCol w:w="10"/>)";
  grid += "</w:tblGrid>";
  std::string row = "<w:tr>";
  for (int i = 0; i < 4096; ++i) row += Tc(P(""), R"(<w:tcW w:type="dxa" w:w="100"/>)");
  row += "</w:tr>";
  const Result r = Import(Tbl(grid + row + row + row + row, R"(<w:tblW w:type="dxa" w:w="5000"/><w:tblLayout w:type="fixed"/>)"));
  ExpectValid(r);
  ASSERT_EQ(TableCount(r), 4u);
  EXPECT_EQ(r.T(0).columns, 4096u);
}

}  // namespace
