// Where controls stand: the level a host form field gets from its paragraphs and tables,
// and the range a found control is opened and closed over.
#include <gtest/gtest.h>

#include <vector>

#include "export/controls/control_ranges.h"

namespace kw::test {
namespace {

using namespace sdtlevel;

// A block: a paragraph [1,10], a 3 x 2 table whose cells are paragraphs of 5 positions
// from 11 on, except that cell (0,1) holds two paragraphs [16,18] and [19,22] and cell
// (2,1) a nested 1 x 2 table [38,43] and a paragraph [44,45]; a paragraph after the table.
struct Block {
  std::vector<PositionSpan> paragraphs;
  ControlTables tables;
  Block() {
    // Both ends of a span belong to it, and the spans follow one another without a gap.
    paragraphs = {{1, 10},  {11, 15}, {16, 18}, {19, 22}, {23, 27}, {28, 32},
                  {33, 37}, {38, 40}, {41, 43}, {44, 45}, {46, 50}};
    ControlTable t;
    t.first = 11;
    t.last = 45;
    // One entry for each cell, in rows: the span of cell (0,1) takes in paragraphs [16,18] and
    // [19,22], and that of (2,1) runs from the nested table to the paragraph after it.
    t.rows = {{{11, 15}, {16, 22}}, {{23, 27}, {28, 32}}, {{33, 37}, {38, 45}}};
    ControlTable n;
    n.first = 38;
    n.last = 43;
    n.rows = {{{38, 40}, {41, 43}}};
    // Tables refer to each other by their index in tables.tables. The outer one is 0 and the
    // nested one 1, so the order in which they are stored below must agree with parent, nested and
    // top.
    n.parent = 0;
    t.nested = {1};
    tables.tables = {t, n};
    tables.top = {0};
  }
};

TEST(ControlTables, LocateAndFindCell) {
  const Block b;
  // Starts as a number that is no table's index here.
  uint32_t t = 99;
  EXPECT_EQ(LocateControlTable(b.tables, b.tables.top, 5, t), TablePlace::kBefore);
  EXPECT_EQ(LocateControlTable(b.tables, b.tables.top, 11, t), TablePlace::kInside);
  EXPECT_EQ(LocateControlTable(b.tables, b.tables.top, 46, t), TablePlace::kAfter);
  EXPECT_EQ(LocateControlTable(b.tables, {}, 46, t), TablePlace::kNoTable);
  // The added table gets index 2, and top names it beside table 0. Position 50 lies after 45 and
  // before 60, so it is between the two, and the index handed back is that of the table before it.
  ControlTables two = b.tables;
  ControlTable late;
  late.first = 60;
  late.last = 70;
  late.rows = {{{60, 70}}};
  two.tables.push_back(late);
  two.top = {0, 2};
  EXPECT_EQ(LocateControlTable(two, two.top, 50, t), TablePlace::kBetween);
  EXPECT_EQ(t, 0u);
  CellAt at;
  // Position 20 is in the cell's second paragraph, but the whole cell from 16 on is returned,
  // together with the last cell of its row, which here is the same one and ends at 22.
  ASSERT_TRUE(FindControlCell(b.tables.tables[0], 20, at));
  EXPECT_EQ(at.row, 0u);
  EXPECT_EQ(at.column, 1u);
  EXPECT_EQ(at.cell.first, 16u);
  EXPECT_EQ(at.rowLastCell.last, 22u);
  ASSERT_TRUE(FindControlCell(b.tables.tables[0], 33, at));
  EXPECT_EQ(at.row, 2u);
  EXPECT_EQ(at.column, 0u);
  EXPECT_FALSE(FindControlCell(b.tables.tables[0], 46, at));
  // An empty cell (first after last) holds nothing; the cell after it is found.
  ControlTable e;
  // Position 5 is the first of both the second and the third cell. The second ends at 4, so it
  // cannot contain it.
  e.first = 1;
  e.last = 9;
  e.rows = {{{1, 4}, {5, 4}, {5, 9}}};
  ASSERT_TRUE(FindControlCell(e, 5, at));
  EXPECT_EQ(at.column, 2u);
  EXPECT_EQ(ParagraphAtOrAfter(b.paragraphs, 17), 2u);
  // Past the last paragraph the result is the number of paragraphs, so a caller must compare
  // before using it as an index.
  EXPECT_EQ(ParagraphAtOrAfter(b.paragraphs, 51), b.paragraphs.size());
}

TEST(ControlRanges, FormFieldLevels) {
  const Block b;
  const ControlTables none;
  // The third paragraph is a single position long, for the case of a field that covers nothing
  // more.
  const std::vector<PositionSpan> plain{{1, 10}, {11, 20}, {21, 21}, {22, 30}};
  // After its two positions a field's flags are: text follows it, it continues into the next
  // block, it holds an object anchor, it is a text field. A level left as {} means that no control
  // fits, and the field must be written in another way. The depth counts the tables around the
  // control: 0 for a whole outer table, 1 for its cells and rows or a whole nested table, 2 for a
  // nested cell. A field over [16,21] misses its cell's end at 22; with text after it, it becomes
  // a cell control to be widened.
  struct Case {
    const char* what;
    FormFieldPlace field;
    bool withTables;
    FormFieldLevel level;
  } cases[] = {
      {"inside a paragraph", {3, 5}, false, {kInline, 0, false}},
      {"a whole paragraph", {1, 10}, false, {kBlock, 0, false}},
      {"two whole paragraphs", {1, 20}, false, {kBlock, 0, false}},
      {"a one-character whole paragraph", {21, 21}, false, {}},
      {"from inside a paragraph over the next", {3, 20}, false, {}},
      {"to inside the next paragraph", {1, 25}, false, {}},
      {"an object anchor inside", {3, 5, false, false, true}, false, {}},
      {"an object anchor inside a text field", {3, 5, false, false, true, true}, false, {kInline, 0, false}},
      {"continuing into the next block", {1, 10, false, true}, false, {}},
      {"a paragraph before a table", {1, 10}, true, {kBlock, 0, false}},
      {"exactly one cell", {11, 15}, true, {kCell, 1, false}},
      {"a cell of two paragraphs", {16, 22}, true, {kCell, 1, false}},
      {"one short of its cell end, text after", {16, 21, true}, true, {kCell, 1, true}},
      {"one short of its cell end, no text after", {16, 21}, true, {}},
      {"all cells of two rows", {11, 32}, true, {kRow, 1, false}},
      {"rows not from their first cell", {16, 32}, true, {}},
      {"a whole table", {11, 45}, true, {kBlock, 0, false}},
      {"a paragraph and the table after it", {1, 45}, true, {kBlock, 0, false}},
      {"a whole table and the paragraph after it", {11, 50}, true, {kBlock, 0, false}},
      {"a nested table's cell", {41, 43}, true, {kCell, 2, false}},
      {"a whole nested table", {38, 43}, true, {kBlock, 1, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The block is const, so both branches give a span of const elements, as the conditional
    // operator needs one common type.
    const FormFieldLevel got = SettleFormFieldLevel(c.field, c.withTables ? std::span(b.paragraphs) : std::span(plain),
                                                    c.withTables ? b.tables : none);
    EXPECT_EQ(got.level, c.level.level);
    EXPECT_EQ(got.tableDepth, c.level.tableDepth);
    EXPECT_EQ(got.widen, c.level.widen);
  }
}

TEST(ControlRanges, PlacedRanges) {
  const Block b;
  const ControlTables none;
  const std::vector<PositionSpan> plain{{1, 10}, {11, 20}, {21, 30}};
  // Unlike a form field, which may be refused a level, each control here gets a range and is cut
  // until it fits. A block control from 3 to 20 starts inside [1,10], so it moves on to 11; one
  // from 1 to 15 goes back to 10. If no whole paragraph is left, as with 3 to 5, it becomes
  // inline. One that runs from text into a table ends before the table. A row control over 11 to
  // 32 keeps its first row only, and one that starts in a second cell becomes a block control
  // within that cell.
  struct Case {
    const char* what;
    uint32_t level, start, end;
    // With reach set, an end just short of the block's end is carried to it: 29 becomes 30.
    bool reach, withTables;
    ControlRange range;
  } cases[] = {
      {"an inline control past its paragraph end", kInline, 3, 15, false, false, {kInline, 3, 10, 0}},
      {"a block control over paragraphs", kBlock, 1, 20, false, false, {kBlock, 1, 20, 0}},
      {"a cell control without tables", kCell, 1, 20, false, false, {kBlock, 1, 20, 0}},
      {"a block control from inside a paragraph", kBlock, 3, 20, false, false, {kBlock, 11, 20, 0}},
      {"a block control to inside a paragraph", kBlock, 1, 15, false, false, {kBlock, 1, 10, 0}},
      {"a block control inside one paragraph", kBlock, 3, 5, false, false, {kInline, 3, 5, 0}},
      {"a block control in the last paragraph", kBlock, 23, 40, false, false, {kInline, 23, 30, 0}},
      {"a block control to the block end", kBlock, 1, 29, true, false, {kBlock, 1, 30, 0}},
      {"a part of a paragraph", kBlock, 1, 5, false, false, {kInline, 1, 5, 0}},
      {"a cell", kCell, 11, 15, false, true, {kCell, 11, 15, 1}},
      {"a cell control past its cell", kCell, 16, 27, false, true, {kCell, 16, 22, 1}},
      {"one row", kRow, 11, 22, false, true, {kRow, 11, 22, 1}},
      {"rows: the first", kRow, 11, 32, false, true, {kRow, 11, 22, 1}},
      {"rows from a second cell", kRow, 16, 32, false, true, {kBlock, 16, 22, 1}},
      {"a whole table", kBlock, 11, 45, false, true, {kBlock, 11, 45, 0}},
      {"into a table", kBlock, 1, 27, false, true, {kBlock, 1, 10, 0}},
      {"a block control in a cell", kBlock, 16, 18, false, true, {kBlock, 16, 18, 1}},
      {"a cell of a nested table", kCell, 41, 43, false, true, {kCell, 41, 43, 2}},
      {"a whole nested table", kBlock, 38, 43, false, true, {kBlock, 38, 43, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ControlRange got = PlaceControlRange(c.level, c.start, c.end, c.reach,
                                               c.withTables ? std::span(b.paragraphs) : std::span(plain),
                                               c.withTables ? b.tables : none);
    EXPECT_EQ(got.level, c.range.level);
    EXPECT_EQ(got.start, c.range.start);
    EXPECT_EQ(got.end, c.range.end);
    EXPECT_EQ(got.tableDepth, c.range.tableDepth);
  }
}

}  // namespace
}  // namespace kw::test
