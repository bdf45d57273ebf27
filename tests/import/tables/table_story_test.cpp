// Tables in their stories: a body that ends with a table, a nested table that ends its cell,
// tables in headers, long tables cut into blocks at row ends, a header table cut by the
// block limit, rows without cells, tables read as paragraphs, and the batch deletion of
// absorbed text against deleting the ranges one by one.
#include <gtest/gtest.h>

#include "import/fields/builder_support.h"
#include "import/tables/table_support.h"

namespace {

using namespace tabletest;

constexpr uint32_t kBookmarkRanges = 0x04000000;

size_t TableCount(const Result& r) {
  size_t n = 0;
  for (const Block& b : r.blocks) n += b.tables.size();
  return n;
}

TEST(TablesInStories, ABodyEndingWithATableGetsAFinalParagraph) {
  const Result r = Import(P("before") + Tbl(Grid({2000}) + Tr(Tc(P("cell")))));
  ASSERT_EQ(r.code, 0);
  EXPECT_TRUE(r.violations.empty()) << r.violations.front();
  EXPECT_EQ(Narrow(r.blocks[0].text), std::string("before/cell/") + '\0');
  const Cell& c = r.T(0).cells.at(0);
  EXPECT_EQ(c.first, 8u);
  EXPECT_EQ(c.last, 12u);
}

// The empty paragraph that closes a cell after a nested table goes; a paragraph with text
// after it stays.
TEST(TablesInStories, ANestedTableEndingItsCellLosesTheClosingParagraph) {
  const std::string inner = Tbl(Grid({1000}) + Tr(Tc(P("in"))));
  const Result r = Import(Tbl(Grid({3000, 3000}) + Tr(Tc(inner + P("")) + Tc(inner + P("tail")))) + P("after"));
  ASSERT_EQ(r.code, 0);
  EXPECT_TRUE(r.violations.empty()) << r.violations.front();
  EXPECT_EQ(Narrow(r.blocks[0].text), std::string("in/in/tail/after/") + '\0');
  ASSERT_EQ(r.blocks[0].tables.size(), 3u);
  EXPECT_EQ(Describe(r.T(0), false), "1x2[in/ | in/tail/]");
  EXPECT_EQ(Describe(r.T(1), false), "1x1[in/]");
  EXPECT_EQ(Describe(r.T(2), false), "1x1[in/]");
  // Nested tables are scaled into their cell's inner width.
  EXPECT_EQ(r.T(1).cells[0].width, 1000u);
}

TEST(TablesInStories, AHeaderHoldsItsTables) {
  Options o;
  o.header = Tbl(Grid({2000, 2000}) + Tr(Tc(P("h1")) + Tc(P("h2"))));
  const Result r = Import(P("body"), o);
  ASSERT_EQ(r.code, 0);
  EXPECT_TRUE(r.violations.empty()) << r.violations.front();
  ASSERT_EQ(r.header.size(), 1u);
  EXPECT_EQ(DescribeAll(r.header[0], false), "1x2[h1/ | h2/]");
  EXPECT_TRUE(r.blocks[0].tables.empty());
}

// A header longer than a block: the first host table (here the second row) that reaches
// past the limit goes with the text after it.
TEST(TablesInStories, AHeaderTableCutByTheBlockLimit) {
  Options o;
  o.header = P("top") + Tbl(Grid({2000}) + Tr(Tc(P(std::string(40000, 'a')))) + Tr(Tc(P(std::string(40000, 'b'))))) +
             P("after");
  const Result r = Import(P("body"), o);
  ASSERT_EQ(r.code, 0);
  EXPECT_TRUE(r.violations.empty()) << r.violations.front();
  ASSERT_EQ(r.header.size(), 1u);
  ASSERT_EQ(r.header[0].tables.size(), 1u);
  EXPECT_EQ(r.header[0].tables[0].cells.at(0).text.size(), 40001u);
  EXPECT_EQ(r.header[0].text.size(), 4u + 40001u + 1u);
  EXPECT_EQ(r.header[0].text.find(u'b'), std::u16string::npos);
}

// A long table is cut between its rows; each block holds whole host tables.
TEST(TablesInStories, ALongTableIsCutAtRowEnds) {
  std::string rows;
  for (int i = 0; i < 600; ++i) rows += Tr(Tc(P(std::string(99, 'x'))) + Tc(P(std::to_string(i))));
  const Result r = Import(P("start") + Tbl(Grid({2000, 2000}) + rows) + P("end"));
  ASSERT_EQ(r.code, 0);
  EXPECT_TRUE(r.violations.empty()) << r.violations.front();
  EXPECT_GE(r.blocks.size(), 3u);
  EXPECT_EQ(TableCount(r), 600u);
  for (const Block& b : r.blocks) {
    for (const Table& t : b.tables) {
      ASSERT_EQ(t.cells.size(), 2u);
      EXPECT_EQ(t.cells[0].text, std::u16string(99, u'x') + u"\n");
    }
  }
}

// A row end at 30000 that is the first candidate point cuts the first block there.
TEST(TablesInStories, ARowEndAsTheFirstPointCutsThere) {
  const std::string first = Tr(Tc(P(std::string(29999, 'x'))));
  std::string rest;
  for (int i = 0; i < 3; ++i) rest += Tr(Tc(P(std::string(9999, 'y'))));
  const Result r = Import(Tbl(Grid({2000}) + first + rest) + P("end"));
  ASSERT_EQ(r.code, 0);
  EXPECT_TRUE(r.violations.empty()) << r.violations.front();
  ASSERT_GE(r.blocks.size(), 2u);
  EXPECT_EQ(r.blocks[0].text.size(), 30001u);
  EXPECT_EQ(r.blocks[0].tables.size(), 1u);
}

// A row longer than a block can hold is read as paragraphs; the rows around it stay tables.
TEST(TablesInStories, ARowLongerThanABlockIsReadAsParagraphs) {
  std::string cells;
  for (int i = 0; i < 100; ++i) cells += Tc(P(std::string(699, 'z')));
  const Result r = Import(Tbl(Grid({2000}) + Tr(Tc(P("small"))) + Tr(cells) + Tr(Tc(P("again")))) + P("end"));
  ASSERT_EQ(r.code, 0);
  EXPECT_TRUE(r.violations.empty()) << r.violations.front();
  EXPECT_EQ(TableCount(r), 2u);
  EXPECT_EQ(r.text.size(), 6 + 70000 + 6 + 4);
}

// A nested row that cannot be narrowed to its cell is read as paragraphs of that cell.
TEST(TablesInStories, ANestedRowTooWideForItsCellIsReadAsParagraphs) {
  const std::string inner = Tbl(Grid({1000, 1000}) + Tr(Tc(P("p")) + Tc(P("q"))), R"(<w:tblInd w:w="2000" w:type="dxa"/>)");
  const Result r = Import(Tbl(Grid({1716}) + Tr(Tc(inner + P("")))));
  ASSERT_EQ(r.code, 0);
  EXPECT_TRUE(r.violations.empty()) << r.violations.front();
  // The paragraph that closed the cell after the nested table went as after any nested table.
  EXPECT_EQ(DescribeAll(r.blocks[0], false), "1x1[p/q/]");
}

// Rows without a cell make no row; their bookmarks are kept between the rows. A table
// without a row with cells makes no table and loses no text.
TEST(TablesInStories, RowsWithoutCells) {
  Options o;
  o.optionWord = kBookmarkRanges;
  const Result r = Import(Tbl(Grid({2000}) + "<w:tr></w:tr>" + Tr(Tc(P("a"))) +
                              R"(<w:tr><w:bookmarkStart w:id="1" w:name="mark"/></w:tr>)" + Tr(Tc(P("b"))) +
                              R"(<w:tr><w:bookmarkEnd w:id="1"/></w:tr>)") +
                              Tbl(Grid({2000}) + "<w:tr></w:tr>") + Tbl(Grid({2000})) + P("after"),
                          o);
  ASSERT_EQ(r.code, 0);
  EXPECT_TRUE(r.violations.empty()) << r.violations.front();
  EXPECT_EQ(DescribeAll(r.blocks[0], false), "1x1[a/] ; 1x1[b/]");
  EXPECT_EQ(Narrow(r.text), "a/b/after/");
}

// Tables nested deeper than the cap are read as paragraphs of their cells.
TEST(TablesInStories, DeepNestingKeepsTheText) {
  std::string s = P("deep");
  for (int i = 0; i < 100; ++i) s = Tbl(Tr(Tc(s + P("c" + std::to_string(i)))));
  const Result r = Import(s + P("end"));
  ASSERT_EQ(r.code, 0);
  EXPECT_TRUE(r.violations.empty()) << r.violations.front();
  EXPECT_EQ(TableCount(r), 64u);
  for (int i = 0; i < 100; ++i) EXPECT_NE(r.text.find(U("c" + std::to_string(i) + "\n")), std::u16string::npos) << i;
  EXPECT_NE(r.text.find(u"deep\n"), std::u16string::npos);
}

// A nested table inside a cell that a merge absorbs goes with that cell's text.
TEST(TablesInStories, ADeletionOverAWholeNestedTable) {
  const std::string inner = Tbl(Grid({500}) + Tr(Tc(P("gone"))));
  const Result r = Import(Tbl(Grid({1000, 1000}) + Tr(Tc(P("a"), R"(<w:hMerge w:val="restart"/>)") +
                                                     Tc(inner + P("x"), "<w:hMerge/>"))) +
                          P("after"));
  ASSERT_EQ(r.code, 0);
  EXPECT_TRUE(r.violations.empty()) << r.violations.front();
  EXPECT_EQ(DescribeAll(r.blocks[0], false), "1x2[a/~4 | ~1]");
  EXPECT_EQ(Narrow(r.text), "a/after/");
}

// Bookmarks after a merged table move with the deleted text.
TEST(TablesInStories, BookmarksMoveWithTheAbsorbedText) {
  Options o;
  o.optionWord = kBookmarkRanges;
  const Result r = Import(Tbl(Grid({1000, 1000}) + Tr(Tc(P("a"), R"(<w:vMerge w:val="restart"/>)") + Tc(P("b"))) +
                              Tr(Tc(P("absorbed"), "<w:vMerge/>") + Tc(P("c")))) +
                              R"(<w:p><w:bookmarkStart w:id="5" w:name="later"/><w:r><w:t>after</w:t></w:r><w:bookmarkEnd w:id="5"/></w:p>)",
                          o);
  ASSERT_EQ(r.code, 0);
  EXPECT_TRUE(r.violations.empty()) << r.violations.front();
  EXPECT_EQ(Narrow(r.text), "a/b/c/after/");
}

// The batch deletion gives what deleting the ranges one by one gives.
TEST(BatchDeletion, EqualsOneByOneDeletion) {
  using buildertest::Segment;
  const std::vector<std::vector<Segment>> stories = {
      {{u"aa\n", 1}, {u"bbb\n", 2}, {u"cc\n", 1}, {u"dddd\n", 2}, {u"e\n", 1}, {u"ff\n", 1}},
      {{u"x", 1}, {u"yy", 1, 3, 7}, {u"z\n", 2}, {u"q\n", 2}, {u"rr\n", 1, 4, 7}, {u"s\n", 1}},
      {{u"one\n", 1}, {u"two\n", 1}, {u"three\n", 1}, {u"four\n", 1}},
  };
  const std::vector<std::vector<std::pair<uint32_t, uint32_t>>> rangeSets = {
      {{4, 7}, {11, 15}}, {{1, 3}, {8, 10}, {16, 17}}, {{2, 2}, {5, 6}}, {{4, 7}, {8, 10}}};
  for (size_t s = 0; s < stories.size(); ++s) {
    for (const auto& ranges : rangeSets) {
      kw::ParagraphBuilder one, batch;
      buildertest::Append(one, stories[s]);
      buildertest::Append(batch, stories[s]);
      if (ranges.back().second > one.TextLength()) continue;
      SCOPED_TRACE(testing::Message() << "story " << s << " ranges " << ranges.size() << " last " << ranges.back().second);
      for (size_t i = ranges.size(); i-- > 0;) one.DeleteTextRange(ranges[i].first, ranges[i].second, 0, 0);
      batch.DeleteTextRanges(ranges);
      EXPECT_EQ(buildertest::Narrow(batch.Text()), buildertest::Narrow(one.Text()));
      EXPECT_EQ(buildertest::Describe(batch), buildertest::Describe(one));
      ASSERT_EQ(batch.Paragraphs().size(), one.Paragraphs().size());
      for (size_t p = 0; p < one.Paragraphs().size(); ++p) {
        EXPECT_EQ(batch.Paragraphs()[p].first, one.Paragraphs()[p].first);
        EXPECT_EQ(batch.Paragraphs()[p].last, one.Paragraphs()[p].last);
      }
      EXPECT_EQ(buildertest::DataIds(batch), buildertest::DataIds(one));
      EXPECT_EQ(batch.paragraphEnd, one.paragraphEnd);
    }
  }
}

}  // namespace

namespace {

// A range that starts inside a paragraph and ends with a later paragraph's end leaves the
// first paragraph's remaining characters to the paragraph after the range (they belonged
// to no paragraph before).
TEST(BatchDeletion, APartlyDeletedParagraphJoinsTheNextOne) {
  using buildertest::Segment;
  kw::ParagraphBuilder b;
  buildertest::Append(b, {{u"ab\n", 1}, {u"cd\n", 1}, {u"ef\n", 1}});
  b.DeleteTextRange(2, 6, 0, 0);
  EXPECT_EQ(buildertest::Narrow(b.Text()), "aef/");
  ASSERT_EQ(b.Paragraphs().size(), 1u);
  EXPECT_EQ(b.Paragraphs()[0].first, 1u);
  EXPECT_EQ(b.Paragraphs()[0].last, 4u);
}

}  // namespace
