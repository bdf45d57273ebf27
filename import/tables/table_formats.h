// The table, row and cell formats that w:tblPr, w:tblPrEx, w:trPr, w:tcPr and the table
// style write while a table is read, and the width rule that turns a table width into twips.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "import/format_records.h"
#include "import/width_value.h"

namespace kw {

inline constexpr uint32_t kUnsetMargin = 0x80000000u;
// Margins in the order left, top, right, bottom.
using CellMargins = std::array<uint32_t, 4>;
enum MarginSide : size_t { kMarginLeft, kMarginTop, kMarginRight, kMarginBottom };

// Table borders use the six lines of a BorderSet as top, left, bottom, right, inside
// horizontal and inside vertical; a line whose style is BorderSet::kKeepMarker is unset.
inline constexpr size_t kInsideH = BorderSet::kBetween;
inline constexpr size_t kInsideV = BorderSet::kBar;
inline BorderSet UnsetBorders() { return BorderSet(BorderSet::kKeepMarker); }
inline bool LineSet(const BorderLine& line) { return line.style != BorderSet::kKeepMarker; }

// The 13 conditions of a table style, in the order of their w:type names.
inline constexpr size_t kConditionCount = 13;
inline constexpr size_t kWholeTableCondition = 12;
inline constexpr std::array<uint32_t, kConditionCount> kConditionBits{0x20, 0x80, 0x10, 0x40, 0x200, 0x800,
                                                                      0x100, 0x400, 0x8, 0x4, 0x2, 0x1, 0x1000};

// Table-justification list: "center" 0, "end" 1, "left" 2, "right" 3, "start" 4.
// The border sets of a table style's conditions that a format holds: only those a style
// gave, so that the format of every cell stays small.
class ConditionBorders {
 public:
  BorderSet& operator[](size_t condition) {
    for (auto& [k, set] : m_sets)
      if (k == condition) return set;
    m_sets.emplace_back(condition, UnsetBorders());
    return m_sets.back().second;
  }
  const BorderSet& operator[](size_t condition) const {
    static const BorderSet kUnset = UnsetBorders();
    for (const auto& [k, set] : m_sets)
      if (k == condition) return set;
    return kUnset;
  }

 private:
  std::vector<std::pair<size_t, BorderSet>> m_sets;
};

namespace tjc {
inline constexpr int32_t kCenter = 0;
inline constexpr int32_t kEnd = 1;
inline constexpr int32_t kLeft = 2;
inline constexpr int32_t kRight = 3;
inline constexpr int32_t kStart = 4;
}  // namespace tjc

// Bits of w:tblLook.
namespace look {
inline constexpr uint32_t kFirstRow = 0x20;
inline constexpr uint32_t kLastRow = 0x40;
inline constexpr uint32_t kFirstColumn = 0x80;
inline constexpr uint32_t kLastColumn = 0x100;
inline constexpr uint32_t kNoHorizontalBand = 0x200;
inline constexpr uint32_t kNoVerticalBand = 0x400;
}  // namespace look

struct TableFormat {
  uint32_t style = 0;  // 1-based style record, 0 none
  uint32_t look = 0x04A0;
  uint8_t fixedLayout = 0;
  uint8_t rightToLeft = 0;
  uint32_t columnBandSize = 0;
  uint32_t rowBandSize = 0;
  uint32_t indent = 0;
  uint32_t alignment = tjc::kStart;
  WidthValue width;
  uint32_t resolvedWidth = 0;
  BorderSet borders = UnsetBorders();
  ConditionBorders conditionBorders;
  uint32_t conditionBorderMask = 0;
  CellMargins margins{108, 0, 108, 0};
  Shading shading;
};

struct RowFormat {
  uint32_t look = 0;
  uint8_t fixedLayout = 0;
  uint8_t rightToLeft = 0;
  uint32_t columnBandSize = 0;
  uint32_t rowBandSize = 0;
  uint32_t indent = kUnsetMargin;
  int32_t alignment = -1;
  WidthValue width;
  BorderSet borders = UnsetBorders();
  CellMargins margins{kUnsetMargin, kUnsetMargin, kUnsetMargin, kUnsetMargin};
  Shading shading;  // unset: no colour
  WidthValue spaceBefore;
  WidthValue spaceAfter;
  uint32_t gridBefore = 0;
  uint32_t gridAfter = 0;
  uint32_t conditionalBits = 0;
  int32_t height = 0;
  uint8_t cannotSplit = 0;
  uint8_t header = 0;

  // At every row start: the table's values (the alignment only while the row's is unset).
  void TakeTableFormat(const TableFormat& table);
};

struct CellFormat {
  WidthValue width;
  BorderSet borders = UnsetBorders();
  ConditionBorders conditionBorders;
  uint32_t conditionBorderMask = 0;
  CellMargins margins{kUnsetMargin, kUnsetMargin, kUnsetMargin, kUnsetMargin};
  Shading shading;  // unset: no colour
  uint32_t conditionalBits = 0;
  uint32_t gridSpan = 1;
  int32_t verticalAlignment = 3;  // "both" 0, "bottom" 1, "center" 2, "top" 3, -1 other
  uint32_t mergeFlags = 0;        // 1 h start, 2 h continue, 4 v start, 8 v continue
  uint32_t columnBandCount = 0;

  // At the first cell of a row: the row's conditional bits, and its margins where unset.
  void TakeRowDefaults(const RowFormat& row);
};

// Merge requests of a cell format.
namespace cmerge {
inline constexpr uint32_t kHorizontalStart = 1;
inline constexpr uint32_t kHorizontalContinue = 2;
inline constexpr uint32_t kVerticalStart = 4;
inline constexpr uint32_t kVerticalContinue = 8;
}  // namespace cmerge

// A width is valid when it is auto, or dxa or pct above 0; anything else becomes auto 0.
WidthValue ValidatedWidth(WidthValue width);
// Twips of a width against `base`: dxa as it is, pct as fiftieths of a percent of the base
// (rounded as the host rounds, in 64 bits), auto and nil 0.
uint32_t ResolveTableWidth(const WidthValue& width, uint32_t base);
// A band size as w:tblStyleRowBandSize and w:tblStyleColBandSize keep it: 0..3.
inline uint32_t ClampBandSize(int64_t value) { return value < 1 ? 0 : value > 3 ? 3 : static_cast<uint32_t>(value); }

// A grid span as w:gridSpan gives it: at least 1, and a document's huge spans count as
// the largest span any grid can hold.
inline constexpr uint32_t kMaxGridSpan = 1000;
inline uint32_t ClampGridSpan(int64_t value) {
  return value < 1 ? 1 : value > kMaxGridSpan ? kMaxGridSpan : static_cast<uint32_t>(value);
}

}  // namespace kw
