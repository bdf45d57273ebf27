// The table model of a block: merges, regions, formats, grid, borders, the tree of
// nested and touching tables, the split at section ends and the position searches, on
// small host tables made with the builder's text form.
#include "export/tables/table_model.h"

#include <gtest/gtest.h>

#include <cstring>

#include "frame/code_of.h"
#include "host/export_host_state.h"
#include "host/host_document_builder.h"
#include "host/host_document_description.h"

namespace kw {
namespace {

using exp::CTable;
namespace cellflag = exp::cellflag;

// One block of a description, mapped as the body writer maps it, with its models.
struct Block {
  // Only the first text block of the body is loaded, so a description used here must keep its
  // tables within one block. The builder runs last because it works on the block that host.current
  // has just read.
  explicit Block(const std::string& description, bool mainStory = false) {
    doc = ParseHostDescription(description);
    bytes = BuildHostTextBlocks(doc.body)[0];
    host.current.SetBuffer(bytes);
    host.current.Read(0, HostBlockReader::kCollectNames);
    BuildExportTables(tables, host, mainStory);
  }
  // The top-level tables and their descendants, depth first.
  std::vector<CTable*> Tables() {
    // An explicit stack gives the depth-first order. The top-level tables and each table's
    // children are pushed in reverse, so they are popped in their list order, and a parent comes
    // out before its own children. Tests that index the result, such as all[0] for the outer
    // table, rely on this.
    std::vector<CTable*> out;
    std::vector<CTable*> todo;
    for (auto it = tables.topLevel.rbegin(); it != tables.topLevel.rend(); ++it) todo.push_back(*it);
    while (!todo.empty()) {
      CTable* t = todo.back();
      todo.pop_back();
      out.push_back(t);
      std::vector<CTable*> children;
      for (CTable* c = t->firstChild; c; c = c->next) children.push_back(c);
      for (auto it = children.rbegin(); it != children.rend(); ++it) todo.push_back(*it);
    }
    return out;
  }
  HostDescDocument doc;
  std::vector<uint8_t> bytes;
  HostExportState host;
  ExportTableState tables;
};

// The merge flags of the cells, row by row as the model stores them: in a table of 2 columns,
// entry 3 is row 1, column 1.
std::vector<uint16_t> Flags(const CTable& t) {
  std::vector<uint16_t> out;
  for (const auto& c : t.cells) out.push_back(c.flags);
  return out;
}
// The number of grid columns for each cell, in the same order. A horizontal continuation has 0,
// because the cell that starts its run already counts its columns.
std::vector<int32_t> Spans(const CTable& t) {
  std::vector<int32_t> out;
  for (const auto& c : t.cells) out.push_back(c.gridSpan);
  return out;
}

// Paragraphs "p0", "p1", ... for the cells to name.
std::string Paragraphs(int n) {
  // Up to p9 a paragraph takes three positions: two characters and its end. The position numbers
  // in the tests below rest on that; from p10 on, a paragraph would take four.
  std::string out = "style Normal\n";
  for (int i = 0; i < n; ++i) out += "paragraph\nrun : p" + std::to_string(i) + "\n";
  return out;
}

// In the descriptions merge=1 marks a horizontal continuation, merge=2 a vertical one and merge=4
// the start of a horizontal run. The values combine as bits, so merge=6 is a run start that also
// continues the cell above.
TEST(TableModel, NormalisesMergesBuildsTheGridAndSpans) {
  struct Case {
    const char* what;
    std::string tables;
    std::vector<uint16_t> flags;
    std::vector<int32_t> spans;
    // Every edge in ascending order, both outer ones included, so n + 1 entries make n columns. An
    // edge may stand twice when a cell has no width.
    std::vector<int64_t> grid;
    // Counts vertical merges only: a horizontal run alone leaves it at 0, and a run merged down as
    // a whole is one region, not one for each column.
    size_t regions;
  };
  // Cells without a width of their own are 1440 wide. In the ragged case row 0 has the edges 0,
  // 1440 and 2880 and row 1 has 720, 2160 and 3600. Together they make six edges, so the cell from
  // 0 to 1440 crosses the edge at 720 and spans 2. In the zero-width case 1440 is kept twice, and
  // the cell of row 1 from 1440 to 2880 spans the empty column as well.
  const Case cases[] = {
      {"a continuation in column 0 or holding text is none; an empty one makes its left neighbour start a run",
       "table 1 3 cells\ncell 0 merge=1\ncell 1 merge=1\ncell empty merge=1\n",
       {0, cellflag::kMergedRight, cellflag::kMergedLeft},
       {1, 2, 0},
       {0, 1440, 2880, 4320},
       0},
      {"a run start without a continuation after it, and on the last cell, is none",
       "table 1 3 cells\ncell 0 merge=4\ncell 1\ncell 2 merge=4\n",
       {0, 0, 0},
       {1, 1, 1},
       {0, 1440, 2880, 4320},
       0},
      {"a vertical continuation in the first row is an ordinary empty cell; one holding text is none",
       "table 2 2 cells\ncell empty merge=2\ncell 0 merge=2\ncell 1\ncell 2\n",
       {cellflag::kFirstRowContinuation, 0, 0, 0},
       {1, 1, 1, 1},
       {0, 1440, 2880},
       0},
      {"a merge over three rows",
       "table 3 2 cells\ncell 0\ncell 1\ncell empty merge=2\ncell 2\ncell empty merge=2\ncell 3\n",
       {cellflag::kMergeStart, 0, cellflag::kMergeStart | cellflag::kMergedAbove, 0, cellflag::kMergedAbove, 0},
       {1, 1, 1, 1, 1, 1},
       {0, 1440, 2880},
       1},
      {"a run merged down whole",
       "table 2 3 cells\ncell 0 merge=4\ncell empty merge=1\ncell 1\ncell empty merge=6\ncell empty merge=1\ncell 2\n",
       {cellflag::kMergedRight | cellflag::kMergeStart, cellflag::kMergedLeft | cellflag::kMergeStart, 0,
        cellflag::kMergedRight | cellflag::kMergedAbove, cellflag::kMergedLeft | cellflag::kMergedAbove, 0},
       {2, 0, 1, 2, 0, 1},
       {0, 1440, 2880, 4320},
       1},
      {"ragged rows share one grid of every edge",
       "table 2 2 cells\ncell 0 left=0\ncell 1 left=1440\ncell 2 left=720\ncell 3 left=2160\n",
       {0, 0, 0, 0},
       {2, 2, 2, 2},
       {0, 720, 1440, 2160, 2880, 3600},
       0},
      {"a table that starts left of its paragraph keeps its negative edges in order",
       "table 2 2 cells\ncell 0 left=-7\ncell 1 left=939\ncell 2 left=-7\ncell 3 left=1440\n",
       {0, 0, 0, 0},
       {1, 2, 2, 2},
       {-7, 939, 1440, 2379, 2880},
       0},
      {"a zero-width cell gets a zero-width column of its own, which the other row's cell spans",
       "table 2 3 cells\ncell 0\ncell 1 width=0\ncell 2 left=1440\ncell 3\ncell 4\ncell 5\n",
       {0, 0, 0, 0, 0, 0},
       {1, 1, 1, 1, 2, 1},
       {0, 1440, 1440, 2880, 4320},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Block b(Paragraphs(6) + c.tables);
    ASSERT_EQ(b.tables.topLevel.size(), 1u);
    const CTable& t = *b.tables.topLevel[0];
    EXPECT_EQ(Flags(t), c.flags);
    EXPECT_EQ(Spans(t), c.spans);
    EXPECT_EQ(t.grid, c.grid);
    EXPECT_EQ(t.regions.size(), c.regions);
    // Every row covers the whole grid.
    for (uint32_t row = 0; row < t.rows; ++row) {
      // Adds the row's spans to the grid column where it starts. The sum must not pass the last
      // column, though a row may stop short of it: row 0 of the ragged case covers 4 of 5 columns
      // and leaves 1 after it.
      const auto& first = t.Cell(row, 0);
      int64_t covered = first.gridStart;
      for (uint32_t col = 0; col < t.columns; ++col) covered += t.Cell(row, col).gridSpan;
      const int64_t after = static_cast<int64_t>(t.grid.size()) - 1 - covered;
      EXPECT_GE(after, 0) << "row " << row;
    }
  }
}

// Column 0 is one merge over three rows, whose first cell has format 1 and whose continuations
// have format 2. The four values of a cell format run left, top, right, bottom.
TEST(TableModel, AVerticalMergeCopiesItsFirstCellsSidesAndBottomDown) {
  Block b(Paragraphs(4) +
          "cellformat borders=10,20,30,40 padding=1,2,3,4 colours=0x11,0x22,0x33,0x44\n"
          "cellformat borders=5,5,5,5 padding=6,6,6,6\n"
          "table 3 2 cells format=1\ncell 0 format=1\ncell 1 format=2\ncell empty merge=2 format=2\ncell 2 format=2\n"
          "cell empty merge=2 format=2\ncell 3 format=2\n");
  const CTable& t = *b.tables.topLevel[0];
  ASSERT_EQ(t.regions.size(), 1u);
  EXPECT_EQ(t.regions[0].firstRow, 0u);
  EXPECT_EQ(t.regions[0].lastRow, 2u);
  const auto& middle = t.Format(t.Cell(1, 0));
  const auto& bottom = t.Format(t.Cell(2, 0));
  const auto& plain = t.Format(t.Cell(1, 1));
  // Left and right from the first cell, top from the cell's own; the bottom only last.
  EXPECT_EQ(middle.borderWidths, (std::array<uint16_t, 4>{10, 5, 30, 5}));
  EXPECT_EQ(middle.distances, (std::array<uint16_t, 4>{1, 6, 3, 6}));
  EXPECT_EQ(middle.borderColours[0], 0x11u);
  // The top stays the cell's own, and format 2 names no colours, so the automatic colour is
  // expected here and not 0x22 from the first cell.
  EXPECT_EQ(middle.borderColours[1], kAutoTextColour);
  EXPECT_EQ(bottom.borderWidths, (std::array<uint16_t, 4>{10, 5, 30, 40}));
  EXPECT_EQ(bottom.borderColours[3], 0x44u);
  EXPECT_EQ(plain.borderWidths, (std::array<uint16_t, 4>{5, 5, 5, 5}));
  // Formats are shared within the table: two host formats, two derived ones.
  EXPECT_EQ(t.formatViews.size(), 4u);
}

// A cell lists its sides as left, top, right, bottom, but the table lists top, left, bottom,
// right. Widths are scaled by 8/20: a top of 30 gives 12 and a left of 15 gives 6. The right
// border of 700 would give 280 and is held at 255. Each margin adds the border width to the
// padding: left 50 + 2 = 52, right 60 + 700 = 760.
TEST(TableModel, TableBordersAndMarginsComeFromTheOuterCells) {
  Block b(Paragraphs(4) +
          "cellformat borders=15,30,45,60 padding=100,10,200,20 colours=1,2,3,4\n"
          "cellformat borders=2,0,700,80 padding=50,0,60,0 colours=5,6,7,8\n"
          "table 2 2 cells\ncell 0 format=1\ncell 1 format=2\ncell 2 format=1\ncell 3 format=2\n");
  const CTable& t = *b.tables.topLevel[0];
  // top, left, bottom, right, insideH, insideV in eighths of a point.
  EXPECT_EQ(t.borderWidths, (std::array<uint32_t, 6>{12, 6, 32, 255, 24, 18}));
  // Colours are taken from the same sides as the widths: top and left from format 1, bottom and
  // right from format 2, and the inner lines from the bottom and right of format 1.
  EXPECT_EQ(t.borderColours, (std::array<uint32_t, 6>{2, 1, 8, 7, 4, 3}));
  // From the first cell of row 0 after column 0 that is no continuation.
  EXPECT_EQ(t.margins, (std::array<int32_t, 4>{0, 52, 0, 760}));
}

// Format indexes count from 1. With one format in the list, 0 and 2 both miss it, and the two
// cells share a single default view, which makes two views in all.
TEST(TableModel, CellFormatsOfIndexZeroOrPastTheListTakeTheDefault) {
  Block b(Paragraphs(3) + "cellformat borders=15,15,15,15\ntable 1 3 cells format=1\ncell 0 format=0\ncell 1 format=1\ncell 2 format=2\n");
  const CTable& t = *b.tables.topLevel[0];
  ASSERT_EQ(t.formatViews.size(), 2u);
  EXPECT_EQ(t.cells[0].format, t.cells[2].format);
  const auto& def = t.Format(t.cells[0]);
  EXPECT_EQ(def.rowOptions, 5u);
  EXPECT_EQ(def.background, kAutoBackground);
  EXPECT_EQ(def.borderWidths, (std::array<uint16_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(t.Format(t.cells[1]).borderWidths[0], 15u);
}

TEST(TableModel, NestedAndTouchingTablesFormOneTree) {
  // Paragraphs 0-1 the outer cell with a nested table in paragraph 1; 2 and 3 two more
  // tables touching it and each other; 5 one after a gap. Each of the block's three lists
  // holds some.
  Block b(Paragraphs(6) +
          "table 1 1 cells list=base\ncell 0-1\n"
          "table 1 1 1 list=further\n"
          "table 1 1 2\n"
          "table 1 1 3\n"
          "table 1 1 5\n");
  // Five tables in the tree but four at the top level, since the nested one is reached only
  // through its parent's firstChild.
  std::vector<CTable*> all = b.Tables();
  ASSERT_EQ(all.size(), 5u);
  ASSERT_EQ(b.tables.topLevel.size(), 4u);
  const CTable& outer = *all[0];
  EXPECT_EQ(outer.depth, 1u);
  ASSERT_NE(outer.firstChild, nullptr);
  EXPECT_EQ(outer.firstChild->depth, 2u);
  EXPECT_EQ(outer.firstChild->parent, &outer);
  // Tables whose positions touch (gap under 2) are marked on both sides.
  std::vector<uint32_t> flags;
  for (CTable* t : b.tables.topLevel) flags.push_back(t->flags);
  EXPECT_EQ(flags, (std::vector<uint32_t>{exp::tableflag::kTableFollows,
                                          exp::tableflag::kFollowsTable | exp::tableflag::kTableFollows,
                                          exp::tableflag::kFollowsTable, 0}));
  // The stack starts with the first table and its first nested one.
  EXPECT_EQ(b.tables.stack[1], &outer);
  EXPECT_EQ(b.tables.stack[2], outer.firstChild);
  EXPECT_EQ(b.tables.nextTableAt, outer.first);
}

TEST(TableModel, ABlockWithoutTablesBuildsNothing) {
  Block b(Paragraphs(2));
  EXPECT_EQ(b.tables.depth, 0u);
  // Zero cannot be mistaken for a table's start, as the text positions begin at 1.
  EXPECT_EQ(b.tables.nextTableAt, 0u);
  EXPECT_TRUE(b.tables.topLevel.empty());
}

TEST(TableModel, PositionsAreFoundInCellsAndAgainstTheTables) {
  // Paragraph i spans positions 3i+1 .. 3i+3 ("pN" and its end).
  Block b(Paragraphs(8) + "table 2 2 1\ntable 1 1 6\n");
  // The first table holds paragraphs 1 to 4, which are positions 4 to 15, with three positions to
  // a cell. The second holds paragraph 6, positions 19 to 21.
  const CTable& t = *b.tables.topLevel[0];
  struct Find {
    uint32_t position;
    bool found;
    uint32_t row, column;
  };
  const Find finds[] = {{3, false, 0, 0}, {4, true, 0, 0}, {6, true, 0, 0}, {7, true, 0, 1},
                        {12, true, 1, 0}, {15, true, 1, 1}, {16, false, 0, 0}};
  for (const Find& f : finds) {
    SCOPED_TRACE(f.position);
    // The 9s match no expected row or column, so the checks also show that a failed search sets
    // both to 0.
    uint32_t row = 9, column = 9;
    size_t rowFirst = 9, cell = 9;
    EXPECT_EQ(FindTableCell(t, f.position, row, column, rowFirst, cell), f.found);
    EXPECT_EQ(row, f.row);
    EXPECT_EQ(column, f.column);
    if (f.found) {
      EXPECT_EQ(cell, rowFirst + column);
    }
  }
  struct Locate {
    uint32_t position;
    TablePosition where;
    size_t table;  // into topLevel
  };
  // A position before all tables yields the first table, one in a gap the table before the gap,
  // and one past the end the last table.
  const Locate locates[] = {{1, TablePosition::kBefore, 0},  {3, TablePosition::kBefore, 0},
                            {4, TablePosition::kInside, 0},  {15, TablePosition::kInside, 0},
                            {16, TablePosition::kBetween, 0}, {18, TablePosition::kBetween, 0},
                            {19, TablePosition::kInside, 1}, {21, TablePosition::kInside, 1},
                            {22, TablePosition::kAfter, 1}};
  for (const Locate& l : locates) {
    SCOPED_TRACE(l.position);
    CTable* out = nullptr;
    EXPECT_EQ(LocateTablePosition(b.tables, l.position, out), l.where);
    EXPECT_EQ(out, b.tables.topLevel[l.table]);
  }
  Block none(Paragraphs(1));
  // Starts as a real table, so the null check below proves that the search clears it.
  CTable* out = &b.tables.topLevel[0][0];
  EXPECT_EQ(LocateTablePosition(none.tables, 1, out), TablePosition::kNoTable);
  EXPECT_EQ(out, nullptr);
}

// ---- Section ends -----------------------------------------------------------------------

struct Document {
  // Takes the export's own route from a memory handle, because splitting at section ends needs the
  // section records as well as the block. Header, sections and first block are read in that order
  // before the tables are built as main story.
  explicit Document(const std::string& description) {
    doc = ParseHostDescription(description);
    bytes = BuildHostDocument(doc);
    handle = HostGlobalAlloc(QX_GHND, bytes.size());
    std::memcpy(HostGlobalLock(handle), bytes.data(), bytes.size());
    HostGlobalUnlock(handle);
    QxHandle out = 0;
    InitExportFromHost(host, handle, QX_INVALID_FILE, &out, nullptr);
    ReadDocumentHeader(host);
    ReadSectionRecords(host);
    NextMainBlock(host, HostBlockReader::kCollectNames);
    BuildExportTables(tables, host, true);
  }
  ~Document() { HostGlobalFree(handle); }
  HostDescDocument doc;
  std::vector<uint8_t> bytes;
  QxHandle handle = 0;
  HostExportState host;
  ExportTableState tables;
};

TEST(TableModel, ASectionEndInATableSplitsItAtTheNextRow) {
  // Row 0 ends section 1; row 2 holds a nested table; rows 1 and 2 are wider.
  Document d(
      "style Normal\n"
      "paragraph section=1\nrun : A\n"
      "paragraph section=2\nrun : B\n"
      "paragraph section=2\nrun : C\n"
      "paragraph section=2\nrun : nested\n"
      "paragraph section=2\nrun : after\n"
      "table 3 1 cells\ncell 0 width=2000\ncell 1 width=3000\ncell 2-3 width=3000\n"
      "table 1 1 3 1000\n"
      "section\nsection\n");
  ASSERT_EQ(d.tables.topLevel.size(), 2u);
  const CTable& first = *d.tables.topLevel[0];
  const CTable& second = *d.tables.topLevel[1];
  EXPECT_EQ(first.rows, 1u);
  EXPECT_EQ(second.rows, 2u);
  // Unlike two host tables that touch, the first part is not marked as followed by a table; only
  // the second part carries a flag.
  EXPECT_EQ(first.flags, 0u);
  EXPECT_EQ(second.flags, exp::tableflag::kFollowsTable);
  // Each part has a grid of its own, so the 3000 edge of the later rows does not reach the first
  // part.
  EXPECT_EQ(first.grid, (std::vector<int64_t>{0, 2000}));
  EXPECT_EQ(second.grid, (std::vector<int64_t>{0, 3000}));
  EXPECT_EQ(first.firstChild, nullptr);
  ASSERT_NE(second.firstChild, nullptr);
  EXPECT_EQ(second.firstChild->parent, &second);
  EXPECT_EQ(first.last + 1, second.first);
  // The section already ended at the part's end.
  EXPECT_EQ(d.host.current.SectionRange(0).last, first.last);
  EXPECT_EQ(d.host.liveSections, 2u);
}

// Column 0 is merged through all three rows, so no row after the end of section 1 can start a new
// part. The table stays whole, section 1 grows to its last position, and section 2, which lay
// wholly inside the table, loses its range.
TEST(TableModel, ASectionEndBeforeRowsThatAreAllMergedExtendsTheSectionOverTheTable) {
  Document d(
      "style Normal\n"
      "paragraph section=1\nrun : A\n"
      "paragraph section=1\nrun : B\n"
      "paragraph section=2\nrun : C\n"
      "paragraph section=2\nrun : D\n"
      "paragraph section=3\nrun : after\n"
      "table 3 2 cells\ncell 0\ncell 1\ncell empty merge=2\ncell 2\ncell empty merge=2\ncell 3\n"
      "section\nsection\nsection\n");
  ASSERT_EQ(d.tables.topLevel.size(), 1u);
  const CTable& t = *d.tables.topLevel[0];
  EXPECT_EQ(t.rows, 3u);
  EXPECT_EQ(d.host.current.SectionRangeCount(), 2u);
  EXPECT_EQ(d.host.current.SectionRange(0).last, t.last);
  // The ranges close up after the drop: index 1 now belongs to section 3. Section numbers count
  // from 1 but sectionStates from 0, so entry 1 below is the dropped section 2.
  EXPECT_EQ(d.host.current.SectionRange(1).section, 3u);
  EXPECT_TRUE(d.host.sectionStates[1].flags & HostSectionState::kDroppedInTable);
  // Three sections less the dropped one.
  EXPECT_EQ(d.host.liveSections, 2u);
}

}  // namespace
}  // namespace kw
