// Turning a finished table tree into host tables: rows finished into cell formats and grid
// columns, horizontal and vertical merges resolved, the layout in twips, numeric cells
// marked, and one host table per row or group of rows joined by vertical merges.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "import/tables/table_model.h"
#include "util/format_table.h"

namespace kw {

// Sides of RemoveCellBorders and TakeCellBorders.
namespace cside {
inline constexpr uint32_t kTop = 1, kLeft = 2, kBottom = 4, kRight = 8;            // with the distance
inline constexpr uint32_t kTopOnly = 16, kLeftOnly = 32, kBottomOnly = 64, kRightOnly = 128;
inline constexpr uint32_t kTakeTop = 0x1000, kTakeLeft = 0x2000, kTakeBottom = 0x4000, kTakeRight = 0x8000;
}  // namespace cside

// The 80-byte host cell format every cell starts from: no borders, automatic colours,
// row options 5.
CellFormatTable::Record CellFormatTemplate();

// Lays out, merges, marks and emits the tree whose outermost table just ended.
void EmitTableTree(CTbl& root, TableRecords& out);

struct TableEmission {
  static uint16_t RecordU16(const CellFormatTable::Record& r, size_t at);
  static void SetRecordU16(CellFormatTable::Record& r, size_t at, uint32_t value);
  static void RemoveCellBorders(CTbl& table, TableCell& cell, uint32_t sides);
  static void TakeCellBorders(CTbl& table, TableCell& cell, const CellFormatTable::Record& source, uint32_t sides);
  static const CellFormatTable::Record& FormatOf(CTbl& table, const TableCell& cell);
  static void ResolveVerticalMerges(CTbl& table, uint64_t& budget);
  static void EmitTree(CTbl& root, TableRecords& out);
  static void MarkFormulaOperands(CTbl& table);
  static void MarkNumericCell(CTbl& table, TableCell& cell);
  static void MoveCellFormats(CTbl& table, TableRecords& out);
};

}  // namespace kw
