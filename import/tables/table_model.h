// kw::CTbl: one table of a story while it is read (its rows and cells with the story range
// each cell's text occupies, its grid, its formats and the tables nested in its cells), and
// the pre-pass record that tells it in advance how many cells each row has.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "import/format_records.h"
#include "import/permissions/range_perm_data.h"
#include "import/revisions/revision_mark.h"
#include "import/tables/table_formats.h"
#include "import/tables/table_records.h"

namespace kw {

class CImport;
class ParagraphBuilder;
struct StyleRecord;

// Consecutive rows with the same number of cells (rows counted from 1).
struct RowRun {
  uint32_t firstRow = 0;
  uint32_t lastRow = 0;
  uint32_t cells = 0;
};

// What the structure pass learns of one w:tbl.
struct TablePrepassRecord {
  std::vector<RowRun> rowRuns;
  std::vector<uint32_t> cellEnds;   // per cell: the serial of the last paragraph started in it
  std::vector<uint32_t> emptyRows;  // serials of w:tr without any cell, in order
  uint32_t serial = 0;
  uint32_t depth = 0;
  uint32_t rows = 0;   // rows with cells counted so far
  uint32_t cells = 0;  // cells of the current row
  uint32_t parent = 0;  // serial of the enclosing table, 0 at depth 1
};

// Cell flags.
namespace tcell {
inline constexpr uint32_t kHorizontalStart = 1;
inline constexpr uint32_t kHorizontalContinue = 2;
inline constexpr uint32_t kVerticalStart = 4;
inline constexpr uint32_t kVerticalContinue = 8;
inline constexpr uint32_t kFirst = 16;
inline constexpr uint32_t kLast = 32;
inline constexpr uint32_t kNested = 64;
inline constexpr uint32_t kAbsorbed = 128;
inline constexpr uint32_t kFormulaAbove = 0x100000;
inline constexpr uint32_t kFormulaBelow = 0x200000;
inline constexpr uint32_t kFormulaLeft = 0x400000;
inline constexpr uint32_t kFormulaRight = 0x800000;
inline constexpr uint32_t kFormulaMask = 0xF00000;
}  // namespace tcell

// Row flags (besides the cells' merge and formula bits).
namespace trow {
inline constexpr uint32_t kNested = 64;
inline constexpr uint32_t kHorizontalMerges = 128;
inline constexpr uint32_t kFirstRow = 0x400;
inline constexpr uint32_t kLastRow = 0x800;
inline constexpr uint32_t kCannotSplit = 0x1000;
inline constexpr uint32_t kHeader = 0x2000;
inline constexpr uint32_t kJoinedAbove = 0x4000;
inline constexpr uint32_t kJoinedBelow = 0x8000;
inline constexpr uint32_t kEmptied = 0x20000;
}  // namespace trow

// Table flags (besides the rows' bits).
namespace ttable {
inline constexpr uint32_t kNested = 64;
inline constexpr uint32_t kCellOpen = 0x100;
inline constexpr uint32_t kRowOpen = 0x40000;
}  // namespace ttable

struct TableCell {
  CellEntry entry;   // what the host gets (left and width hold grid columns until layout)
  uint32_t flags = 0;
  uint32_t gridSpan = 1;
  WidthValue preferredWidth;
  uint32_t ownWidth = 0;  // the width before a horizontal merge widened it
  bool deleteText = false;  // absorbed by a merge: its text leaves the story with the tree
};

struct TableRow {
  std::vector<TableCell> cells;
  uint32_t flags = 0;
  uint32_t alignment = tjc::kStart;
  int32_t indent = 0;
  int32_t rightIndent = 0;
  uint8_t rightToLeft = 0;
  uint32_t serial = 0;  // element serial of its w:tr
  uint32_t bandRow = 0;  // its place in its horizontal band (0 outside bands)
};

struct GridColumn {
  uint32_t widthAsRead = 0;
  uint32_t width = 0;
  uint32_t rightEdge = 0;
};

// Where a bookmark stands in the current table (the bookmark import keeps it).
struct TablePosition {
  uint32_t depth = 0;
  uint32_t serial = 0;
  uint32_t rows = 0;
  uint32_t cells = 0;
  uint32_t parentSerial = 0;
  uint32_t parentRow = 0;   // 1-based, 0 without parent
  uint32_t parentCell = 0;  // 1-based, 0 without parent
  uint32_t flags = 0;  // 1 a row is open, 2 it began here, 4 a cell is open, 8 it begins after here
};

// A grid holds at most this many columns: a table that needs more is read as paragraphs.
inline constexpr uint32_t kMaxGridColumns = 4096;
// Tables nested deeper are read as paragraphs of their cells.
inline constexpr uint32_t kMaxTableNesting = 64;

// The directions of a table formula ("SUM(ABOVE)" and its kin): tcell formula bits.
uint32_t TestTableFormula(std::u16string_view text);

class CTbl {
 public:
  CTbl(CImport* owner, ParagraphBuilder* builder, CTbl* parent) : m_owner(owner), m_builder(builder), m_parent(parent) {}
  ~CTbl();
  CTbl(const CTbl&) = delete;
  CTbl& operator=(const CTbl&) = delete;

  void BeginRow(uint32_t position, uint32_t serial);
  void EndRow();
  void BeginCell(uint32_t position);
  void EndCell(uint32_t position);
  void FinishTable(uint32_t position);
  std::shared_ptr<CTbl> MakeNested();
  void AddGridWidth(int64_t delta);
  void AddGridColumn(uint32_t width);
  void GetPosition(TablePosition& out, uint32_t position) const;
  bool RestoreCellStartFormats();
  void SetTableStyle(uint32_t index);
  void SetTableWidth(WidthValue width);
  // The serial of the last paragraph that starts in the current cell (0 none).
  uint32_t CurrentCellLastParagraph() const;
  // Whether the w:tr with this serial holds no cell (the pre-pass said so).
  bool IsEmptyRow(uint32_t serial);

  // Recorded lists of a table style; the table and cell appliers report a border line set.
  bool ApplyTablePropertyList(const std::vector<uint32_t>& list, BorderSet& borders);
  void ApplyRowPropertyList(const std::vector<uint32_t>& list);
  bool ApplyCellPropertyList(const std::vector<uint32_t>& list, BorderSet& borders);

  // Emission (table_emission.cpp and friends).
  void FinishRow();
  void ResolveHorizontalMerges(TableRow& row);
  void LayOut(uint32_t availableWidth);
  void EmitEntries(TableRecords& out);

  // The model's parts, for the readers and the emission.
  CImport& Owner() const { return *m_owner; }
  ParagraphBuilder& Builder() const { return *m_builder; }
  CTbl* Parent() const { return m_parent; }
  uint32_t ParentRow() const { return m_parentRow; }
  uint32_t ParentCell() const { return m_parentCell; }
  TableFormat& Format() { return m_tableFormat; }
  RowFormat& CurrentRowFormat() { return m_rowFormat; }
  CellFormat& CurrentCellFormat() { return m_cellFormat; }
  TableCell* CurrentCell() { return m_currentCell; }
  TableRow* CurrentRow() { return m_currentRow; }
  std::vector<TableRow>& Rows() { return m_rows; }
  std::vector<GridColumn>& Grid() { return m_grid; }
  std::vector<std::shared_ptr<CTbl>>& Nested() { return m_nested; }
  uint32_t Flags() const { return m_flags; }
  uint32_t FirstPosition() const { return m_first; }
  uint32_t LastPosition() const { return m_last; }
  bool Plain() const { return m_plain; }
  // The table leaves the host's table records; its text stays as paragraphs.
  void MakePlain() { m_plain = true; }
  uint32_t& HorizontalBandRows() { return m_rowsInBand; }
  uint32_t& HorizontalBand() { return m_horizontalBand; }
  TablePrepassRecord& Prepass() { return m_prepass; }
  CellFormatTable& CellFormats() { return m_cellFormats; }
  const StyleRecord* Style() const;
  // Cells begun in the current row.
  uint32_t CellsBegun() const { return m_cellCount; }
  // 1 for a table of the story, one more for each table it is nested in.
  uint32_t Depth() const;
  // Editable ranges waiting for a column of the current row, in the order they began,
  // and the row's own tracked changes (w:ins, w:del of w:trPr): settled when the row ends.
  std::vector<std::shared_ptr<RangePermData>>& PendingPermissions() { return m_pendingPermissions; }
  RevisionMark& PendingRowInsertion() { return m_pendingRowInsertion; }
  RevisionMark& PendingRowDeletion() { return m_pendingRowDeletion; }

 private:
  friend class TableRecords;
  friend struct TableEmission;
  friend struct TableDeletion;
  void ApplyRowConditions();
  void ApplyCellConditions();
  void RunRowEndHooks();

  CImport* m_owner;
  ParagraphBuilder* m_builder;
  CTbl* m_parent;
  uint32_t m_parentRow = 0, m_parentCell = 0;
  TablePrepassRecord m_prepass;
  size_t m_runIndex = 0;       // the first remaining row run
  size_t m_emptyRowIndex = 0;  // the next empty row of the pre-pass
  std::vector<std::shared_ptr<CTbl>> m_nested;
  std::vector<TableRow> m_rows;
  TableRow* m_currentRow = nullptr;
  TableCell* m_currentCell = nullptr;
  uint32_t m_rowCount = 0;
  uint32_t m_cellCount = 0;
  uint32_t m_totalCells = 0;
  uint32_t m_flags = 0;
  CellFormatTable m_cellFormats;
  uint32_t m_first = 0, m_last = 0;
  std::vector<GridColumn> m_grid;
  uint64_t m_gridWidth = 0;
  uint32_t m_availableWidth = 0;
  uint32_t m_horizontalBand = 0x20;
  uint32_t m_rowsInBand = 0;
  uint32_t m_verticalBand = 0x80;
  std::vector<std::shared_ptr<RangePermData>> m_pendingPermissions;
  RevisionMark m_pendingRowInsertion, m_pendingRowDeletion;
  uint32_t m_columnsInBand = 0;
  TableFormat m_tableFormat;
  RowFormat m_rowFormat;
  CellFormat m_cellFormat;
  TableFormat m_savedTableFormat;
  RowFormat m_savedRowFormat;
  CellFormat m_savedCellFormat;
  CellFormat m_rowCellFormat;
  uint32_t m_expectedCells = 0;
  ParagraphFormat m_tableParaFormat;
  CharacterFormat m_tableCharFormat;
  uint32_t m_rowStart = 0;
  std::vector<CellFormat> m_rowCellFormats;
  ParagraphFormat m_cellParaFormat;
  CharacterFormat m_cellCharFormat;
  // Column notes for the paragraph formats of the current cell (first/last column).
  uint32_t m_cellParagraphBits = 0;
  bool m_leadingMarginKnown = false;
  int64_t m_leadingMargin = 0;
  bool m_plain = false;
  bool m_dropped = false;  // its whole text was deleted
  bool m_ended = false;
};

}  // namespace kw
