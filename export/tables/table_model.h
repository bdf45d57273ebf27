// The export's model of the tables of one host text block: one kw::exp::CTable per host
// table of the block's three table lists, nested tables as children of the table whose
// cell holds them, each with its cells, its own interned cell formats, its column grid,
// its vertically merged regions and the borders and margins taken from its outer cells.
// Tables that a section end falls into are split at a row boundary. The table writer
// (table_writer.cpp) walks the models while the body writer reaches their cells.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "export/marks/mark_state.h"
#include "export/tables/row_revisions.h"
#include "host/host_records.h"
#include "util/format_table.h"

namespace kw {

class CWmlDomNode;
struct HostExportState;

namespace exp {

// Flags of a model cell: the three the host gives and the two the model adds.
namespace cellflag {
inline constexpr uint16_t kMergedLeft = 0x1;   // continues the cell on its left
inline constexpr uint16_t kMergedAbove = 0x2;  // continues the cell above
inline constexpr uint16_t kMergedRight = 0x4;  // the cell on its right continues it
inline constexpr uint16_t kHostFlags = 0x7;
inline constexpr uint16_t kMergeStart = 0x4000;  // a cell below continues it
inline constexpr uint16_t kFirstRowContinuation = 0x8000;  // written as an ordinary empty cell
}  // namespace cellflag

// Flags of a model table.
namespace tableflag {
inline constexpr uint32_t kFollowsTable = 16;  // directly after another table part
inline constexpr uint32_t kTableFollows = 32;  // another table part follows directly
inline constexpr uint32_t kRowEventsSelected = 64;
}  // namespace tableflag

// The joined 80-byte cell format, compared byte for byte.
using ExportCellFormat = HostCellFormat;

struct ExportTableCell {
  uint32_t first = 0;  // block positions; an empty cell has first > last
  uint32_t last = 0;
  int64_t left = 0;    // twips, signed; the right edge is checked to stay within 31 bits
  int64_t width = 0;
  uint32_t format = 0;  // 1-based into the table's own formats
  uint16_t flags = 0;
  uint16_t name = 0;    // 1-based into the block's names, 0 none
  HostCellExtra extra;  // formula, number format and option byte (zero without extras)
  int32_t gridSpan = 0;   // grid columns it covers; 0 for a horizontal continuation
  int32_t gridStart = 0;  // the grid column it starts at
  uint32_t reach = 0;     // the largest last position of the row up to this cell

  bool Empty() const noexcept { return first > last; }
  int64_t Right() const noexcept { return left + width; }
};

struct MergedCellRegion {
  uint32_t firstRow = 0, lastRow = 0;
  uint32_t firstColumn = 0, lastColumn = 0;
  int64_t left = 0, right = 0;
};

// A tracked insertion or deletion of the row being written.
struct RowRevision {
  static constexpr uint32_t kInserted = 1;
  static constexpr uint32_t kDeleted = 2;
  uint32_t insertAuthor = 0;  // 1-based in the export's author table
  uint64_t insertDate = 0;    // FILETIME
  uint32_t deleteAuthor = 0;
  uint64_t deleteDate = 0;
  uint32_t flags = 0;
};

// Border sides of a table, in this order.
enum class TableSide : uint8_t { kTop, kLeft, kBottom, kRight, kInsideH, kInsideV };
// Margin sides of a table, in this order.
enum class MarginSide : uint8_t { kTop, kLeft, kBottom, kRight };

class CTable {
 public:
  // Tree links; none of them owns (the exporter's model vector owns every table).
  CTable* parent = nullptr;
  CTable* next = nullptr;
  CTable* firstChild = nullptr;
  CTable* lastChild = nullptr;
  // Cell cursors (indexes into `cells`): the current row's first cell, the current cell.
  size_t rowFirstCell = 0;
  size_t currentCell = 0;
  uint32_t depth = 0;  // 1 for a top-level table, 0 for the root
  uint32_t rows = 0, columns = 0;
  uint32_t currentRow = 0, currentColumn = 0;
  uint32_t first = 0, last = 0;  // the first cell's first and the last cell's last position
  // The editable-range events of the row being written: those selected from `permissions`
  // at `permissionCursor`, and how many of them belong to the row.
  uint32_t selectedEvents = 0, rowEvents = 0;
  RowRevision revision;
  std::array<uint32_t, 6> borderWidths{};  // eighths of a point by TableSide, 0 none
  std::array<uint32_t, 6> borderColours{};
  std::array<int32_t, 4> margins{};  // twips by MarginSide
  uint32_t flags = 0;
  uint32_t index = 0;  // its place in the model vector

  std::vector<ExportTableCell> cells;  // row by row
  std::vector<MergedCellRegion> regions;
  FormatTable<80> formats;
  std::vector<ExportCellFormat> formatViews;  // the same formats, read back (number - 1)
  std::vector<int64_t> grid;       // edges, ascending (an edge twice: a zero-width column)
  std::vector<uint32_t> rowReach;  // the largest last position of each row's last cell so far
  // One start event per cell that an editable range covers, in row order; those before
  // the cursor have been written with their ends.
  std::vector<PermissionRange> permissions;
  size_t permissionCursor = 0;

  // Empties the vectors (keeping their storage) and zeroes every other field.
  void Reset();
  ExportTableCell& Cell(uint32_t row, uint32_t column) { return cells[size_t{row} * columns + column]; }
  const ExportTableCell& Cell(uint32_t row, uint32_t column) const { return cells[size_t{row} * columns + column]; }
  const ExportCellFormat& Format(const ExportTableCell& cell) const { return formatViews[cell.format - 1]; }
  // The format's number in the table's list, added when new.
  uint32_t InternFormat(const ExportCellFormat& format);
};

}  // namespace exp

// The table state of one exporter: the models of the current block and the table writer's
// place in them.
struct ExportTableState {
  std::vector<std::unique_ptr<exp::CTable>> models;  // entry 0 is the root
  size_t inUse = 0;
  exp::CTable* root = nullptr;
  std::vector<exp::CTable*> topLevel;  // the root's children in order
  // Entry depth + 1 is the next table to open at that depth.
  std::vector<exp::CTable*> stack;
  size_t stackTop = 0;  // entries above it are empty
  uint32_t depth = 0;   // 0 outside tables
  exp::CTable* current = nullptr;
  uint32_t nextTableAt = 0;  // where the next table starts, 0 none
  uint32_t cellEnd = 0;      // the last position of the current cell
  // Host cell-format index (0 the default format) -> the current table's number.
  std::vector<uint32_t> formatMap;
  std::vector<uint32_t> formatMapUsed;
  // Children of each table by their first position while the tree is built, keyed by
  // the parent's index, so that placing a table does not walk its earlier siblings.
  std::map<std::pair<uint32_t, uint32_t>, exp::CTable*> childIndex;
  // The writer's: the block's row revisions, the right-tab position outside tables, and
  // the top-level table that has just closed (finished with the paragraph that closed it).
  RowRevisionIndex revisions;
  int32_t outsideTabPosition = 0;
  // The open top-level w:tbl, its last row that has ended, and its last child already
  // finished: rows enter the document as the paragraph that ends them is done.
  CWmlDomNode* topTable = nullptr;
  CWmlDomNode* topTableRowEnded = nullptr;
  CWmlDomNode* topTableFinished = nullptr;

  // Models 1 .. count - 1 after the root, fresh or reused (`reset`: all reset first).
  void AppendModels(size_t count, bool reset);
  void ResetModels();
  exp::CTable* Model(size_t i) { return models[i].get(); }
};

// The models of the block the host state's current reader maps. In the main story tables
// that a section end falls into are split there and the sections are extended to the
// table part's end. Inconsistent table data raises code 9, tables past the block's text
// or edges beyond 31 bits code 2.
void BuildExportTables(ExportTableState& st, HostExportState& host, bool mainStory);

// The cell of the table that holds the position (row and column 0-based, the row's first
// cell and the cell as indexes); false when none does.
bool FindTableCell(const exp::CTable& table, uint32_t position, uint32_t& row, uint32_t& column, size_t& rowFirst,
                   size_t& cell);

// The editable-range events of a table's rows (export/tables/table_marks.cpp): once the
// starts of the selected events are written they stand for their ends; once the ends are
// written the selected events are dropped.
void ReleaseRowPermissionRanges(exp::CTable& table);
void DropRowPermissionRanges(exp::CTable& table);

// Where a position lies against the top-level tables.
enum class TablePosition : uint8_t { kNoTable = 0, kInside = 1, kBefore = 2, kAfter = 3, kBetween = 4 };
// kNoTable: none (out null); kAfter: out the last table; kBefore: the first; kBetween: the
// table before the gap; kInside: the table whose range holds it.
TablePosition LocateTablePosition(const ExportTableState& st, uint32_t position, exp::CTable*& out);

}  // namespace kw
