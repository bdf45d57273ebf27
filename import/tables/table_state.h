// What the import keeps for the tables of the story being read: the structure pass's
// records and the stack of open ones, the content pass's cursor over them, the scratch
// values of the border and margin readers, and the document's cell-text table. One member
// of kw::CImport.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "import/format_records.h"
#include "import/tables/table_formats.h"
#include "import/tables/table_model.h"
#include "util/unique_string_table.h"

namespace kw {

struct ImportTableState {
  // Structure pass: one record per w:tbl of the story (up to the nesting cap), in order of
  // their start tags, and the open ones innermost last.
  std::vector<TablePrepassRecord> records;
  std::vector<size_t> open;
  std::vector<uint32_t> rowSerials;  // the open w:tr, innermost last
  // Open w:tbl beyond the nesting cap (no record; their cells are read as block content).
  uint32_t prepassPlainDepth = 0;

  // Content pass: the next record to match, and the open tables read as paragraphs.
  size_t cursor = 0;
  uint32_t plainDepth = 0;

  // Scratch of the border and margin containers being read.
  BorderSet borders = UnsetBorders();
  CellMargins margins{};
  bool strictMarginSides = true;  // w:tblCellMar: Strict has no left and right
  // Which text of the cell extension is being collected: 0 name, 1 formula, 2 number format.
  uint32_t extensionText = 0;

  // Names, formulas and number formats of cells, which every block re-indexes.
  UniqueStringTable cellTexts;

  // The story's records, before its structure pass.
  void ClearPrepass() {
    records.clear();
    open.clear();
    rowSerials.clear();
    prepassPlainDepth = 0;
    cursor = 0;
    plainDepth = 0;
  }
};

}  // namespace kw
