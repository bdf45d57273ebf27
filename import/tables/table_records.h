// The table part of a story's builder: the table tree being read (the innermost open table
// and the outermost one) and what the finished trees became, the host tables, their cells
// and the cell formats they share, which the block writer serialises.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "util/format_table.h"

namespace kw {

class CImport;
class CTbl;
class ParagraphBuilder;
class UniqueStringTable;

// One host table: a row, or rows joined by vertical merges, with the cells of its rows.
struct TableEntry {
  uint32_t rows = 0;
  uint32_t columns = 0;
  uint32_t firstCell = 0;  // index of its first cell entry
  uint32_t endCell = 0;    // index after the cells of the group and of the tables nested in it
  uint32_t multiRow = 0;   // 1 when the group has more than one row (it is not divided)
};

// One host cell. An empty cell has first = last + 1, where its text would stand.
struct CellEntry {
  uint32_t first = 0;
  uint32_t last = 0;
  uint32_t left = 0;   // twips from the table's origin
  uint32_t width = 0;  // twips
  uint32_t format = 0;  // 1-based cell format (of the table, the story or the block)
  uint16_t merge = 0;   // 1 continues horizontally, 2 continues vertically, 4 starts horizontally
  uint16_t name = 0;    // block name indexes, set when the block is written
  uint16_t formula = 0;
  uint16_t numberFormat = 0;
  uint8_t option = 0;   // 1 numeric cell
  uint32_t nameText = 0;  // 1-based in the document's cell-text table, 0 none
  uint32_t formulaText = 0;
  uint32_t numberFormatText = 0;
};

// Host merge flags of a cell entry.
namespace hmerge {
inline constexpr uint16_t kContinuesLeft = 1;
inline constexpr uint16_t kContinuesAbove = 2;
inline constexpr uint16_t kStartsRight = 4;
}  // namespace hmerge

class TableRecords {
 public:
  TableRecords();
  ~TableRecords();
  TableRecords(const TableRecords&) = delete;
  TableRecords& operator=(const TableRecords&) = delete;

  // The import and the builder the tables belong to (the owner may be null in tests of the
  // builder alone: then no table is read and cell texts are not re-indexed).
  void SetOwner(CImport* owner, ParagraphBuilder* builder) {
    m_owner = owner;
    m_builder = builder;
  }
  CImport* Owner() const { return m_owner; }
  ParagraphBuilder* Builder() const { return m_builder; }

  // A w:tbl starts at `position` (the text length) with the element serial `serial`:
  // false when the table is not imported (no pre-pass record, or no row with a cell).
  bool BeginTable(uint32_t position, uint32_t serial);
  // The innermost open table ends; the outermost one is laid out and emitted.
  void EndTable(uint32_t position);
  // Releases the open tree and, with `clear`, empties what finished trees became.
  void Reset(bool clear);
  void Clear() { Reset(true); }
  // Keeps positions right when the builder deletes first..last (n characters).
  bool OnDeleteRange(uint32_t first, uint32_t last, uint32_t n);

  CTbl* Current() const { return m_current; }
  uint32_t Level() const { return m_level; }
  bool Empty() const { return tables.empty(); }

  // The emission's outputs. AddTable refuses (returns 0) an entry without columns, else
  // stores the current cell count as its first cell and returns its 1-based number.
  uint32_t AddTable(TableEntry entry);
  void AddCell(const CellEntry& cell) { cells.push_back(cell); }
  // Drops the cell formats no cell uses; with `force` (or when one was dropped) the cells'
  // format numbers are renumbered.
  void CompactCellFormats(bool force);
  // The document's cell-text table that cell names, formulas and number formats index.
  const UniqueStringTable* CellTexts() const;

  std::vector<TableEntry> tables;
  std::vector<CellEntry> cells;
  CellFormatTable cellFormats;
  // Where each emitted tree's entries begin, with the range of text its cells cover: a
  // deletion finds what it moves from the back.
  struct EmittedTree {
    uint32_t firstTable = 0;
    uint32_t firstCell = 0;
    uint32_t first = 0;
    uint32_t last = 0;
  };
  std::vector<EmittedTree> trees;

 private:
  friend class CTbl;
  void ReleaseTree();

  friend struct TableDeletion;
  bool m_treeMapsItself = false;  // the tree being emitted moves its own positions
  CImport* m_owner = nullptr;
  ParagraphBuilder* m_builder = nullptr;
  CTbl* m_current = nullptr;
  std::shared_ptr<CTbl> m_root;
  uint32_t m_level = 0;
  uint32_t m_flags = 0;
};

}  // namespace kw
