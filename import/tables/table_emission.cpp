// Emission of a table tree: each row finished into interned cell formats and grid columns
// when the next row begins, horizontal merges at the table's end, then for the whole tree
// the layout in twips, vertical merges, the deletion of absorbed text in one batch,
// numeric cells, the move of the cell formats into the builder and the host tables.
#include "import/tables/table_emission.h"

#include <algorithm>
#include <limits>

#include "frame/byte_cursor.h"
#include "frame/error.h"
#include "import/border_width.h"
#include "import/fields/format_keywords.h"
#include "import/import.h"
#include "import/tables/table_deletion.h"
#include "parts/theme_colors.h"
#include "util/value_parsers.h"

namespace kw {

namespace {

// Byte positions of the host cell format.
constexpr size_t kWidths = 0;      // left, top, right, bottom (u16)
// The side groups hold left, top, right and bottom in that order, so a side's u16 sits at the
// group's start plus 2 * side and its u32 colour at 4 * side. The right line's width is therefore
// at kWidths + 4.
constexpr size_t kDistances = 8;   // left, top, right, bottom (u16)
constexpr size_t kBackground = 16;
constexpr size_t kVerticalAlign = 20;
constexpr size_t kRowOptions = 21;
constexpr size_t kRowHeight = 22;
constexpr size_t kColours = 32;    // left, top, right, bottom (u32)
constexpr uint32_t kAutoText = 0x40000000u;
// The non-zero top byte keeps this value apart from a plain RGB colour; FinishRow tests that byte
// before it measures brightness.
constexpr uint32_t kCellAutoBackground = 0x50000000u;

// Host sides (left, top, right, bottom) and the BorderSet slot of each.
enum HostSide : size_t { kHostLeft, kHostTop, kHostRight, kHostBottom };
// Indexed by HostSide, so the order here must follow that enum.
constexpr std::array<size_t, 4> kSlotOfSide{BorderSet::kLeft, BorderSet::kTop, BorderSet::kRight, BorderSet::kBottom};

// Negative input becomes 0 and anything above 32767 becomes 32767, so a stored u16 also reads the
// same as a signed 16-bit value.
uint16_t Clamp15(int64_t v) { return static_cast<uint16_t>(std::clamp<int64_t>(v, 0, 32767)); }

// Leading means flush with the left edge in either direction: in a right-to-left row that is the
// end or right alignment, so a start-aligned right-to-left row counts as trailing. A centred row
// is neither leading nor trailing.
bool LeadingAlignment(uint32_t alignment, bool rtl) {
  return rtl ? (alignment == tjc::kEnd || alignment == tjc::kRight) : (alignment == tjc::kLeft || alignment == tjc::kStart);
}
bool TrailingAlignment(uint32_t alignment, bool rtl) {
  return rtl ? (alignment == tjc::kLeft || alignment == tjc::kStart) : (alignment == tjc::kEnd || alignment == tjc::kRight);
}

// Condition indexes (of kConditionBits) in the order the border choice walks them.
constexpr std::array<size_t, 13> kBorderConditionOrder{12, 0, 2, 1, 3, 4, 6, 5, 7, 9, 8, 11, 10};
// These are positions in kConditionBits, the same numbering as kBorderConditionOrder, because
// InsideLineRule compares them with the index that ChooseBorder is walking.
constexpr size_t kBand1Horz = 0, kBand1Vert = 1, kBand2Horz = 2, kBand2Vert = 3, kFirstCol = 4, kFirstRow = 5,
                 kLastCol = 6, kLastRow = 7;

}  // namespace

// Widths and distances stay 0 from the value initialisation. FinishRow starts its records from
// this one, and cells without a usable format number fall back to it.
CellFormatTable::Record CellFormatTemplate() {
  CellFormatTable::Record r{};
  StoreLE32(r.data() + kBackground, kCellAutoBackground);
  for (size_t i = 0; i < 4; ++i) StoreLE32(r.data() + kColours + 4 * i, kAutoText);
  r[kRowOptions] = 5;
  return r;
}

uint16_t TableEmission::RecordU16(const CellFormatTable::Record& r, size_t at) { return LoadLE16(r.data() + at); }
void TableEmission::SetRecordU16(CellFormatTable::Record& r, size_t at, uint32_t value) {
  StoreLE16(r.data() + at, Clamp15(value));
}

// Format numbers are 1-based. Zero or a number past the table's end yields the shared template, so
// callers need no check of their own.
const CellFormatTable::Record& TableEmission::FormatOf(CTbl& table, const TableCell& cell) {
  static const CellFormatTable::Record kTemplate = CellFormatTemplate();
  if (cell.entry.format == 0 || cell.entry.format > table.m_cellFormats.Size()) return kTemplate;
  return table.m_cellFormats.At(cell.entry.format);
}

// Formats are interned and may be shared by several cells, so a copy is changed and looked up
// again instead of editing the record in place. The mask has three groups of four bits in the
// order top, left, bottom, right: from bit 0 line and distance, from bit 4 the line alone, from
// bit 8 the distance alone. For example 0x2 clears the left line and its distance, 0x20 only the
// left line.
void TableEmission::RemoveCellBorders(CTbl& table, TableCell& cell, uint32_t sides) {
  CellFormatTable::Record r = FormatOf(table, cell);
  const std::array<size_t, 4> hostOf{kHostTop, kHostLeft, kHostBottom, kHostRight};  // bit order 1, 2, 4, 8
  for (size_t b = 0; b < 4; ++b) {
    const size_t side = hostOf[b];
    const bool withDistance = (sides & (1u << b)) != 0;
    if (withDistance || (sides & (16u << b))) {
      StoreLE16(r.data() + kWidths + 2 * side, 0);
      StoreLE32(r.data() + kColours + 4 * side, kAutoText);
    }
    if (withDistance || (sides & (0x100u << b))) StoreLE16(r.data() + kDistances + 2 * side, 0);
  }
  cell.entry.format = table.m_cellFormats.FindOrAdd(r);
}

// The counterpart of RemoveCellBorders with its own mask groups: bits from 0x1000 copy line and
// distance, bits from 0x10000 copy the line alone, again in the order top, left, bottom, right.
// Sides not named in the mask keep the cell's own values.
void TableEmission::TakeCellBorders(CTbl& table, TableCell& cell, const CellFormatTable::Record& source, uint32_t sides) {
  const CellFormatTable::Record src = source;  // the source may live in the same table
  CellFormatTable::Record r = FormatOf(table, cell);
  const std::array<size_t, 4> hostOf{kHostTop, kHostLeft, kHostBottom, kHostRight};
  for (size_t b = 0; b < 4; ++b) {
    const size_t side = hostOf[b];
    const bool withDistance = (sides & (0x1000u << b)) != 0;
    if (!withDistance && (sides & (0x10000u << b)) == 0) continue;
    StoreLE16(r.data() + kWidths + 2 * side, LoadLE16(src.data() + kWidths + 2 * side));
    StoreLE32(r.data() + kColours + 4 * side, LoadLE32(src.data() + kColours + 4 * side));
    if (withDistance) StoreLE16(r.data() + kDistances + 2 * side, LoadLE16(src.data() + kDistances + 2 * side));
  }
  cell.entry.format = table.m_cellFormats.FindOrAdd(r);
}

// ---- Finishing a row --------------------------------------------------------------------

namespace {

// What ChooseBorder needs to know about one cell. The pointers are borrowed from FinishRow and are
// valid only while that cell is being finished.
struct BorderContext {
  const TableFormat* table;
  const RowFormat* row;
  const CellFormat* cell;
  bool firstCell, lastCell, firstRow, lastRow;
  uint32_t bandRow;
};

// Whether a conditional set gives its inside line on a side that is not an edge.
bool InsideLineRule(size_t condition, size_t side, const BorderContext& c) {
  // A side inside the condition's own area takes the inside line, a side on the area's rim takes
  // the outer one. With a column band of 2, the cell at band position 1 gets the inside line on
  // its right (1 < 2) but not on its left (1 > 1 fails).
  const bool horizontalBand = condition == kBand1Horz || condition == kBand2Horz;
  const bool verticalBand = condition == kBand1Vert || condition == kBand2Vert;
  const uint32_t bandCount = c.cell->columnBandCount;
  const uint32_t bandSize = c.table->columnBandSize;
  switch (side) {
    case kHostLeft:
      return condition == kFirstRow || condition == kLastRow || horizontalBand || (verticalBand && bandCount > 1);
    case kHostRight:
      return condition == kFirstRow || condition == kLastRow || horizontalBand || (verticalBand && bandCount < bandSize);
    case kHostTop:
      return verticalBand || condition == kFirstCol || condition == kLastCol || (horizontalBand && c.bandRow > 1);
    default:
      return verticalBand || condition == kFirstCol || condition == kLastCol ||
             (horizontalBand && c.bandRow < c.table->rowBandSize);
  }
}

// The sources are tried from the most specific to the most general, and the first line that is set
// wins. The final whole-table line is returned untested, so the caller must still check it with
// LineSet.
BorderLine ChooseBorder(size_t side, const BorderContext& c) {
  const size_t slot = kSlotOfSide[side];
  // Edge refers to the whole table: the first or last cell of the row, or the first or last row.
  // Elsewhere the row and whole-table sources give their inside line instead of their outer one.
  const bool edge = side == kHostLeft ? c.firstCell : side == kHostRight ? c.lastCell : side == kHostTop ? c.firstRow : c.lastRow;
  const size_t inside = (side == kHostLeft || side == kHostRight) ? kInsideV : kInsideH;
  // 1. The cell's own line.
  if (LineSet(c.cell->borders.lines[slot])) return c.cell->borders.lines[slot];
  // 2. The style's conditional cell borders.
  BorderLine chosen;
  chosen.style = BorderSet::kKeepMarker;
  // The 0x1000 bit is added for each cell, so borders stored under that condition apply even when
  // the cell has no conditional bits.
  const uint32_t bits = c.cell->conditionalBits | 0x1000;
  for (size_t k : kBorderConditionOrder) {
    // A cell without an applicable conditional border leaves on the first pass and goes on to the
    // row's borders.
    if ((c.cell->conditionBorderMask & bits) == 0) break;
    const uint32_t bit = kConditionBits[k];
    if ((bits & bit) == 0 || (c.cell->conditionBorderMask & bit) == 0) continue;
    const BorderSet& set = c.cell->conditionBorders[k];
    const BorderLine& line = !edge && InsideLineRule(k, side, c) ? set.lines[inside] : set.lines[slot];
    // A later condition overwrites an earlier one, so the end of kBorderConditionOrder has the
    // highest priority. Reordering that array changes which border wins.
    if (LineSet(line)) chosen = line;
  }
  if (LineSet(chosen)) return chosen;
  // 3. The row's borders, 4. the style's whole-table borders.
  const BorderLine& rowLine = c.row->borders.lines[edge ? slot : inside];
  if (LineSet(rowLine)) return rowLine;
  return c.table->conditionBorders[kWholeTableCondition].lines[edge ? slot : inside];
}

}  // namespace

// Works through the current row from left to right, giving each cell its interned format and its
// grid columns. Until LayOut runs, entry.left holds a start column and entry.width an end column,
// not twips. With no current row or a plain table only the pending cell formats are dropped.
void CTbl::FinishRow() {
  if (!m_currentRow || m_plain) {
    m_rowCellFormats.clear();
    return;
  }
  TableRow& row = *m_currentRow;
  const RowFormat& rf = m_rowFormat;
  CImport& owner = *m_owner;
  const bool rtl = rf.rightToLeft != 0;
  row.alignment = rf.alignment < 0 ? tjc::kStart : static_cast<uint32_t>(rf.alignment);
  row.rightToLeft = rf.rightToLeft;
  const bool leading = LeadingAlignment(row.alignment, rtl);
  const int32_t rowIndent = static_cast<int32_t>(rf.indent == kUnsetMargin ? 0u : rf.indent);
  // Only nested tables take the indent here; a row of an outermost table gets it from its first
  // cell below, where the cell margin is known.
  if (leading && m_parent) row.indent = rtl ? 0 : rowIndent;
  row.rightIndent = rtl && rowIndent >= 1 ? rowIndent : 0;
  // The resolved width is 0 until a width is known. The end of this method fills it from the grid
  // width, so later rows resolve their preferred widths against that instead of the available
  // width.
  const uint32_t base = m_tableFormat.resolvedWidth != 0 ? m_tableFormat.resolvedWidth : m_availableWidth;

  // Grid before.
  uint64_t n = m_grid.size();
  uint64_t column = 0;
  bool spanWholeGrid = false;
  // The row starts after the skipped columns. If the space asked for is wider than they are, the
  // last skipped column takes the difference: columns of 500 and 300 with 1000 asked for become
  // 500 and 500, and 200 is added to the grid width.
  if (rf.gridBefore > 0 && rf.gridBefore <= n) {
    column = rf.gridBefore;
    const uint32_t before = ResolveTableWidth(rf.spaceBefore, base);
    uint64_t widths = 0;
    for (uint64_t k = 0; k < column; ++k) widths += m_grid[k].width;
    if (before != 0 && before > widths) {
      m_grid[column - 1].width = static_cast<uint32_t>(std::min<uint64_t>(m_grid[column - 1].width + (before - widths), 0x7FFFFFFF));
      AddGridWidth(static_cast<int64_t>(before - widths));
    }
  } else if (rf.gridBefore > n) {
    // More columns are skipped than the grid has, so the row starts at column 0 and its first cell
    // is stretched over the existing grid, or over one column if the grid is empty.
    spanWholeGrid = true;
  }

  const bool firstRow = (row.flags & trow::kFirstRow) != 0;
  const bool lastRow = (row.flags & trow::kLastRow) != 0;
  const size_t cellCount = row.cells.size();
  for (size_t i = 0; i < cellCount; ++i) {
    TableCell& cell = row.cells[i];
    // A cell without a recorded format of its own uses the current cell format.
    const CellFormat& cf = i < m_rowCellFormats.size() ? m_rowCellFormats[i] : m_cellFormat;
    cell.gridSpan = cf.gridSpan;
    if (i == 0 && spanWholeGrid) cell.gridSpan = static_cast<uint32_t>(std::max<uint64_t>(n, 1));
    cell.preferredWidth = cf.width;
    // Merge flags with no possible partner are cleared: the first row has nothing above, the first
    // cell nothing to its left, the last cell nothing to its right. ResolveHorizontalMerges relies
    // on the remaining flags.
    if (firstRow) cell.flags &= ~tcell::kVerticalContinue;
    if (i == 0) cell.flags &= ~tcell::kHorizontalContinue;
    if (i + 1 == cellCount) cell.flags &= ~tcell::kHorizontalStart;
    // Collected after the clearing above, so a cleared bit does not reach the row's flags from
    // this cell. The row's flags are later added to the table's, which EmitTree tests to skip
    // whole steps.
    row.flags |= cell.flags & (0xFu | tcell::kNested | tcell::kFormulaMask);

    // Borders, inner distances, background, alignment and the row's options.
    CellFormatTable::Record rec = CellFormatTemplate();
    const BorderContext ctx{&m_tableFormat, &rf, &cf, i == 0, i + 1 == cellCount, firstRow, lastRow, row.bandRow};
    std::array<uint32_t, 4> widths{};
    for (size_t side = 0; side < 4; ++side) {
      const BorderLine line = ChooseBorder(side, ctx);
      const uint32_t width = LineSet(line) ? BorderWidth(line, false) : 0;
      widths[side] = std::min<uint32_t>(width, 32767);
      StoreLE16(rec.data() + kWidths + 2 * side, static_cast<uint16_t>(widths[side]));
      if (width != 0) {
        // The theme colour comes first, then the line's own colour. If neither is a plain RGB
        // value with a zero top byte, the colour becomes automatic.
        uint32_t colour = ResolveThemeColor(owner, line.theme);
        if (colour == kNoColour) colour = line.colour;
        if (colour == kNoColour || (colour & 0xFF000000u) != 0) colour = kAutoText;
        StoreLE32(rec.data() + kColours + 4 * side, colour);
      }
    }
    // The margin is measured from the outer edge of the border, the stored distance from its inner
    // edge, so the line's width is taken off: margin 108 with a line of 15 gives 93, margin 10
    // with the same line gives 0. Top and bottom pass a width of 0 and keep the full margin.
    auto distance = [&](size_t marginSide, uint32_t borderWidth) -> uint16_t {
      const uint32_t m = cf.margins[marginSide];
      if (m == kUnsetMargin) return 0;
      const int64_t v = static_cast<int32_t>(m);
      if (borderWidth == 0) return Clamp15(v);
      return v < borderWidth ? 0 : Clamp15(v - borderWidth);
    };
    StoreLE16(rec.data() + kDistances + 0, distance(kMarginLeft, widths[kHostLeft]));
    StoreLE16(rec.data() + kDistances + 2, distance(kMarginTop, 0));
    StoreLE16(rec.data() + kDistances + 4, distance(kMarginRight, widths[kHostRight]));
    StoreLE16(rec.data() + kDistances + 6, distance(kMarginBottom, 0));
    const uint32_t background = owner.ResolveShadingColor(cf.shading, kCellAutoBackground);
    StoreLE32(rec.data() + kBackground, background);
    // Red is the low byte. The weights add up to 0x01010101, so white comes out as 255 and a grey
    // as its own value: grey 60 is dark, grey 61 is not. Pure blue gives 29 and counts as dark,
    // pure red gives 76 and does not. On dark cells automatic text is turned white, as long as the
    // cell has any text.
    if ((background & 0xFF000000u) == 0) {
      const uint64_t r = background & 0xFF, g = (background >> 8) & 0xFF, b = (background >> 16) & 0xFF;
      const uint64_t brightness = (r * 5036060u + g * 9886846u + b * 1920103u) >> 24;
      if (brightness <= 60 && cell.entry.first <= cell.entry.last)
        m_builder->WhitenAutomaticText(cell.entry.first, cell.entry.last);
    }
    // The host numbers values 1 and 2 the other way round; anything else becomes 0.
    rec[kVerticalAlign] = cf.verticalAlignment == 1 ? 2 : cf.verticalAlignment == 2 ? 1 : 0;
    // The options are two pairs of opposite bits, 1 or 2 for splitting and 4 or 8 for the header.
    // Setting one bit must clear its partner: an unsplittable header row goes from 5 to 10.
    uint8_t options = 5;
    if (rf.cannotSplit) {
      row.flags |= trow::kCannotSplit;
      options = static_cast<uint8_t>((options & ~1u) | 2u);
    }
    if (rf.header) {
      row.flags |= trow::kHeader;
      options = static_cast<uint8_t>((options & ~4u) | 8u);
    }
    rec[kRowOptions] = options;
    // The sign of the height is dropped here; only its magnitude is stored.
    StoreLE16(rec.data() + kRowHeight, Clamp15(rf.height < 0 ? -int64_t{rf.height} : int64_t{rf.height}));
    cell.entry.format = m_cellFormats.FindOrAdd(rec);

    // Grid columns: the cell's start and end column, the grid grown to hold them.
    const uint64_t span = cell.gridSpan == 0 ? 1 : cell.gridSpan;
    const uint64_t endColumn = column + span;
    cell.entry.left = static_cast<uint32_t>(column);
    cell.entry.width = static_cast<uint32_t>(std::min<uint64_t>(endColumn, 0xFFFFFFFFu));
    if (endColumn > n) {
      if (endColumn > kMaxGridColumns) {
        // A grid beyond the cap: the table is read as paragraphs.
        MakePlain();
        m_rowCellFormats.clear();
        return;
      }
      // Missing columns get 283 each unless the cell starts exactly at the grid's end and has a
      // preferred width, which is then shared out. A width of 1000 over 3 columns gives 333 each;
      // the unit lost in the division is added to the last column by the preferred-width pass
      // below.
      const uint64_t missing = endColumn - n;
      uint64_t each = 283;
      if (column == n) {
        const uint32_t preferred = ResolveTableWidth(cell.preferredWidth, base);
        if (preferred > 0) each = std::max<uint64_t>(preferred / missing, 0);
      }
      for (uint64_t k = 0; k < missing; ++k) {
        m_grid.push_back({static_cast<uint32_t>(each), static_cast<uint32_t>(each), 0});
        AddGridWidth(static_cast<int64_t>(each));
      }
      n = m_grid.size();
    }
    column = endColumn;

    // The first cell of a leading-aligned row of an outermost table gives the row's indent.
    if (i == 0 && leading && !m_parent) {
      // The margin is remembered from the first such row and used for the later ones, so rows with
      // different cell margins keep their positions relative to each other.
      if (!m_leadingMarginKnown) {
        m_leadingMarginKnown = true;
        const uint32_t margin = cf.margins[kMarginLeft];
        m_leadingMargin = margin == kUnsetMargin ? 0 : static_cast<int32_t>(margin);
        if (owner.ModeFlags() & mode::kConstructed) m_leadingMargin = std::max<int64_t>(m_leadingMargin, widths[kHostLeft] / 2);
      }
      const int64_t remembered = std::max<int64_t>(m_leadingMargin, 0);
      // The row moves left by the margin so that the text, not the cell's edge, lines up with the
      // indent: indent 0 and margin 108 give -108. LayOut moves the table back if a row ends up
      // left of 0.
      row.indent = static_cast<int32_t>(std::clamp<int64_t>(int64_t{rtl ? 0 : rowIndent} - remembered, INT32_MIN, INT32_MAX));
    }
  }

  // Preferred widths widen the last grid column a cell (with its merged cells) covers.
  for (size_t i = 0; i < cellCount; ++i) {
    TableCell& cell = row.cells[i];
    // A continuing cell is covered by the cell that starts the merge, whose end is extended over
    // it here. Widening for it again would count the width twice.
    if (cell.flags & tcell::kHorizontalContinue) continue;
    uint64_t end = cell.entry.width;
    if (cell.flags & tcell::kHorizontalStart)
      for (size_t k = i + 1; k < cellCount && (row.cells[k].flags & tcell::kHorizontalContinue); ++k) end = row.cells[k].entry.width;
    const uint64_t start = cell.entry.left;
    end = std::min<uint64_t>(end, m_grid.size());
    int64_t difference = 0;
    if (end > start) {
      uint64_t covered = 0;
      for (uint64_t k = start; k < end; ++k) covered += m_grid[k].width;
      const uint32_t preferred = ResolveTableWidth(cell.preferredWidth, base);
      // Columns are only widened, never narrowed, since earlier rows may need their width. If 800
      // is covered and 1000 preferred, the last covered column gains 200.
      if (preferred > covered) {
        difference = static_cast<int64_t>(preferred - covered);
        GridColumn& last = m_grid[end - 1];
        last.width = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{last.width} + difference, 0x7FFFFFFF));
      }
    }
    AddGridWidth(difference);
  }
  if (m_tableFormat.resolvedWidth == 0)
    m_tableFormat.resolvedWidth = static_cast<uint32_t>(std::min<uint64_t>(m_gridWidth, 0x7FFFFFFF));
  // The formats belong to this row's cells by index; left in place they would be applied to the
  // next row.
  m_rowCellFormats.clear();
  m_flags |= row.flags;
}

// ---- Horizontal merges --------------------------------------------------------------------

void CTbl::ResolveHorizontalMerges(TableRow& row) {
  // Absorbed cells stay in the row as marked entries, so the cell count that EmitEntries checks
  // does not change. Their text is only flagged here and is taken out later by the deletion pass.
  auto& cells = row.cells;
  for (size_t i = 0; i < cells.size(); ++i) {
    if ((cells[i].flags & tcell::kHorizontalStart) == 0) continue;
    size_t k = i + 1;
    for (; k < cells.size() && (cells[k].flags & tcell::kHorizontalContinue); ++k) {
      TableCell& absorbed = cells[k];
      cells[i].entry.merge |= hmerge::kStartsRight;
      absorbed.entry.merge |= hmerge::kContinuesLeft;
      absorbed.flags |= tcell::kAbsorbed;
      row.flags |= trow::kHorizontalMerges;
      m_flags |= trow::kHorizontalMerges;
      if (absorbed.entry.first <= absorbed.entry.last) absorbed.deleteText = true;
    }
    // The merged cell ends where the last absorbed cell ended, so it takes that cell's right
    // border. Equal format numbers mean equal records and need no copy.
    if (k > i + 1 && cells[k - 1].entry.format != cells[i].entry.format) {
      const CellFormatTable::Record source = TableEmission::FormatOf(*this, cells[k - 1]);
      TableEmission::TakeCellBorders(*this, cells[i], source, cside::kTakeRight);
    }
    // Together with the loop's increment this goes on at the first cell after the merged run.
    i = k - 1;
  }
}

// ---- Layout -----------------------------------------------------------------------------

void CTbl::LayOut(uint32_t availableWidth) {
  if (m_plain || m_dropped) return;
  // The right edges are running sums of the column widths and must be ready before a row is
  // placed, since placing reads only the edges.
  uint64_t edge = 0;
  for (GridColumn& c : m_grid) {
    edge += c.width;
    c.rightEdge = static_cast<uint32_t>(std::min<uint64_t>(edge, 0x7FFFFFFF));
  }
  // The position of the boundary before a column: with widths 500 and 300, columns 0, 1 and 2 give
  // 0, 500 and 800. Columns past the grid are held at its right edge.
  const auto leftOf = [&](uint32_t column) -> int64_t {
    return column == 0 || m_grid.empty() ? 0 : m_grid[std::min<size_t>(column, m_grid.size()) - 1].rightEdge;
  };
  // Replaces column numbers by twips in the same two fields, so it must run exactly once for a
  // row. With the grid 500, 300 and indent 100, a cell from column 1 to 2 becomes left 600, width
  // 300.
  const auto place = [&](TableRow& row, int64_t indent) {
    for (TableCell& cell : row.cells) {
      const int64_t left = leftOf(cell.entry.left);
      const int64_t right = leftOf(cell.entry.width);
      cell.entry.left = static_cast<uint32_t>(left + indent);
      cell.entry.width = static_cast<uint32_t>(std::max<int64_t>(0, right - left));
    }
  };
  const auto rowEnd = [](const TableRow& row) -> int64_t {
    if (row.cells.empty()) return 0;
    return int64_t{static_cast<int32_t>(row.cells.back().entry.left)} + row.cells.back().entry.width;
  };
  const auto shift = [](TableRow& row, int64_t by) {
    // The left position may be negative although its field is unsigned, so it is read back through
    // int32_t before it is widened.
    for (TableCell& cell : row.cells) cell.entry.left = static_cast<uint32_t>(int64_t{static_cast<int32_t>(cell.entry.left)} + by);
  };
  const int64_t w = availableWidth;
  if (!m_parent) {
    int64_t smallest = 0;
    for (TableRow& row : m_rows) {
      place(row, row.indent);
      const bool rtl = row.rightToLeft != 0;
      if (!LeadingAlignment(row.alignment, rtl)) {
        const int64_t width = rowEnd(row) - row.indent;
        // A row wider than the available width is put at 0. Otherwise, with 9000 available and a
        // row of 5000, centring gives 2000 and trailing alignment 4000 less the right indent.
        int64_t at = 0;
        if (width <= w) {
          if (row.alignment == tjc::kCenter) at = (w - width) / 2;
          else if (TrailingAlignment(row.alignment, rtl)) at = w - row.rightIndent - width;
        }
        // The row was placed with its indent included, so the indent is taken off again to reach
        // the wanted position.
        shift(row, at - row.indent);
      }
      if (!row.cells.empty()) smallest = std::min<int64_t>(smallest, static_cast<int32_t>(row.cells.front().entry.left));
    }
    // All rows move by the same amount, which brings the leftmost to 0 and keeps their alignment
    // to each other.
    if (smallest < 0)
      for (TableRow& row : m_rows) shift(row, -smallest);
  } else {
    // Scaled to the parent cell's inner width when a row would be wider.
    int64_t inner = w;
    uint64_t gridWidth = 0;
    for (const GridColumn& c : m_grid) gridWidth += c.width;
    int64_t largest = 0, largestIndent = 0;
    for (const TableRow& row : m_rows) {
      const bool leadingIndent = LeadingAlignment(row.alignment, row.rightToLeft != 0) && row.indent > 0;
      // Measured with the full grid width, even for a row that covers only part of it, because the
      // scaling below changes the grid shared by the rows.
      const int64_t extent = static_cast<int64_t>(gridWidth) + (leadingIndent ? row.indent : 0);
      if (extent > inner) {
        largest = std::max(largest, extent);
        if (leadingIndent) largestIndent = std::max<int64_t>(largestIndent, row.indent);
      }
    }
    bool scaled = false;
    // The columns shrink in the ratio of the room left beside the largest indent to the widest
    // extent: inner width 4000 and a grid of 5000 without indents turn a column of 1000 into 800.
    // Division rounds down, so rounding cannot make the grid exceed the target. Without room
    // beside the indent nothing is scaled.
    if (largest > 0 && inner - largestIndent >= 1) {
      const int64_t target = inner - largestIndent;
      uint64_t e = 0;
      for (GridColumn& c : m_grid) {
        c.width = static_cast<uint32_t>(static_cast<uint64_t>(c.width) * static_cast<uint64_t>(target) / static_cast<uint64_t>(largest));
        e += c.width;
        c.rightEdge = static_cast<uint32_t>(e);
      }
      scaled = true;
    }
    for (TableRow& row : m_rows) {
      const bool rtl = row.rightToLeft != 0;
      const bool leading = LeadingAlignment(row.alignment, rtl);
      place(row, leading ? row.indent : 0);
      if (scaled) {
        for (TableCell& cell : row.cells) {
          const auto& f = TableEmission::FormatOf(*this, cell);
          // The sum of the left and right distances and line widths. A scaled cell narrower than
          // this has no room for text, so its left and right borders go.
          const int64_t frame = int64_t{LoadLE16(f.data() + kDistances)} + LoadLE16(f.data() + kDistances + 4) +
                                LoadLE16(f.data() + kWidths) + LoadLE16(f.data() + kWidths + 4);
          if (cell.entry.width < frame) TableEmission::RemoveCellBorders(*this, cell, cside::kLeft | cside::kRight);
        }
      }
      int64_t end = rowEnd(row);
      if (end > inner) {
        // The row still does not fit, for instance because scaling was not possible. Borders are
        // given up first on cells with an inner distance, which leaves more width to cut below.
        for (TableCell& cell : row.cells) {
          const auto& f = TableEmission::FormatOf(*this, cell);
          if (LoadLE16(f.data() + kDistances) || LoadLE16(f.data() + kDistances + 4))
            TableEmission::RemoveCellBorders(*this, cell, cside::kLeft | cside::kRight);
        }
        int64_t excess = end - inner;
        const int64_t count = static_cast<int64_t>(row.cells.size());
        while (excess >= 1 && count > 0) {
          // Rounded up so that each pass makes progress: an excess of 10 over 3 cells gives a
          // share of 4 and cuts of 4, 4 and 2. A cell is cut only if it stays wider than its
          // lines, and a pass that cuts nothing ends the loop.
          const int64_t share = excess / count + 1;
          int64_t taken = 0;
          for (TableCell& cell : row.cells) {
            if (excess < 1) break;
            const auto& f = TableEmission::FormatOf(*this, cell);
            const int64_t borders = int64_t{LoadLE16(f.data() + kWidths)} + LoadLE16(f.data() + kWidths + 4);
            if (int64_t{cell.entry.width} - borders > share) {
              const int64_t cut = std::min(share, excess);
              cell.entry.width = static_cast<uint32_t>(cell.entry.width - cut);
              excess -= cut;
              taken += cut;
            }
          }
          if (taken == 0) break;
        }
        if (excess >= 1) {
          // A single cell may be cut further, at the cost of its side lines, provided some width
          // remains.
          if (row.cells.size() == 1 && int64_t{row.cells[0].entry.width} > excess) {
            TableCell& cell = row.cells[0];
            cell.entry.width = static_cast<uint32_t>(cell.entry.width - excess);
            const auto& f = TableEmission::FormatOf(*this, cell);
            if (LoadLE16(f.data() + kWidths) || LoadLE16(f.data() + kWidths + 4))
              TableEmission::RemoveCellBorders(*this, cell, cside::kLeftOnly | cside::kRightOnly);
          } else {
            // The row cannot be narrowed to its cell: the table is read as paragraphs.
            MakePlain();
            return;
          }
        }
        // The widths have changed, so the cells are set side by side again from 0; the row's
        // indent is given up here.
        int64_t at = 0;
        for (TableCell& cell : row.cells) {
          cell.entry.left = static_cast<uint32_t>(at);
          at += cell.entry.width;
        }
        end = at;
      }
      const int64_t first = row.cells.empty() ? 0 : static_cast<int32_t>(row.cells.front().entry.left);
      const int64_t width = end - first;
      if (width <= inner) {
        int64_t at = first;
        if (row.alignment == tjc::kCenter) at = (inner - width) / 2;
        else if (TrailingAlignment(row.alignment, rtl)) at = inner - width;
        else if (leading && first + width > inner) at = inner - width;
        shift(row, at - first);
      }
    }
  }
  // Cells that absorbed following cells take their widths.
  for (TableRow& row : m_rows) {
    // The own width is saved before the merged widths are added up, so it remains available after
    // entry.width has changed.
    for (TableCell& cell : row.cells) cell.ownWidth = cell.entry.width;
    if ((row.flags & trow::kHorizontalMerges) == 0) continue;
    for (size_t i = 0; i < row.cells.size(); ++i) {
      if ((row.cells[i].entry.merge & hmerge::kStartsRight) == 0) continue;
      // Widths of 1000, 500 and 500 give the starting cell 2000, while the absorbed cells keep
      // theirs.
      uint64_t total = row.cells[i].entry.width;
      size_t k = i + 1;
      for (; k < row.cells.size() && (row.cells[k].entry.merge & hmerge::kContinuesLeft); ++k) total += row.cells[k].entry.width;
      row.cells[i].entry.width = static_cast<uint32_t>(std::min<uint64_t>(total, 0x7FFFFFFF));
      i = k - 1;
    }
  }
}

// ---- Numeric cells ----------------------------------------------------------------------

void TableEmission::MarkNumericCell(CTbl& table, TableCell& cell) {
  CellEntry& e = cell.entry;
  // An option already set means the cell was handled before, which happens when several formulas
  // cover it; its separators must not be converted a second time. Absorbed cells hold no operand.
  if (e.option != 0 || (e.merge & (hmerge::kContinuesLeft | hmerge::kContinuesAbove))) return;
  ParagraphBuilder& b = table.Builder();
  const NumberSeparators& separators = table.Owner().Fields().separators;
  uint32_t p = e.first;
  while (p <= e.last && (b.CharAt(p) == u' ' || b.CharAt(p) == u'\t')) ++p;
  const auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
  const auto endOfText = [&](uint32_t at) { return at > e.last || b.CharAt(at) == kParagraphEnd || b.CharAt(at) == u'\r'; };
  bool numeric = false;
  if (endOfText(p)) {
    numeric = true;  // an empty cell counts as a number
  } else {
    // Only the start of the text decides, so "12 pieces" counts as a number. A sign may be
    // followed by spaces before the digit, a decimal separator must be followed by the digit
    // directly.
    const char16_t c = b.CharAt(p);
    if (isDigit(c)) {
      numeric = true;
    } else if (c == u'+' || c == u'-') {
      uint32_t q = p + 1;
      while (q <= e.last && b.CharAt(q) == u' ') ++q;
      numeric = q <= e.last && isDigit(b.CharAt(q));
    } else if (c == separators.decimal) {
      numeric = p + 1 <= e.last && isDigit(b.CharAt(p + 1));
    }
    if (numeric && separators.differ) {
      std::u16string text;
      text.reserve(e.last - p + 1);
      for (uint32_t q = p; q <= e.last; ++q) text.push_back(b.CharAt(q));
      NormalizeNumberSeparators(text, separators);
      // The text is written back character by character at the same positions. A result of another
      // length would shift the positions after it, so it is discarded.
      if (text.size() == e.last - p + 1)
        for (uint32_t q = p; q <= e.last; ++q) b.SetCharAt(q, text[q - p]);
    }
  }
  if (numeric) e.option = 1;
}

void TableEmission::MarkFormulaOperands(CTbl& table) {
  // Operands are found from the formula cells outwards: the rest of the row first, then the
  // columns below or above. A cell may be reached more than once, which MarkNumericCell tolerates.
  auto& rows = table.m_rows;
  auto mark = [&](TableCell& c) { MarkNumericCell(table, c); };
  for (TableRow& row : rows) {
    for (size_t i = 0; i < row.cells.size(); ++i) {
      const uint32_t f = row.cells[i].flags;
      if (f & tcell::kFormulaRight)
        for (size_t k = i + 1; k < row.cells.size(); ++k) mark(row.cells[k]);
      if (f & tcell::kFormulaLeft)
        for (size_t k = 0; k < i; ++k) mark(row.cells[k]);
    }
  }
  // Downward from the formulas that sum the cells below, upward for those above.
  auto vertical = [&](uint32_t bit, bool down) {
    // The columns with a formula met so far on the walk. They are applied to a row before that
    // row's own formulas are added, so a formula does not mark its own cell. A formula in row 4
    // that sums upwards marks its column in rows 3, 2 and 1.
    std::vector<size_t> columns;
    size_t count = 0;
    const size_t n = rows.size();
    for (size_t step = 0; step < n; ++step) {
      TableRow& row = rows[down ? step : n - 1 - step];
      if (!columns.empty()) {
        if (row.cells.size() == count) {
          for (size_t c : columns)
            if (c < row.cells.size()) mark(row.cells[c]);
        } else {
          // With another cell count the index no longer names the same column, so the run ends
          // here. Formulas in this row may start a new one with its count.
          columns.clear();
        }
      }
      bool has = false;
      for (size_t i = 0; i < row.cells.size(); ++i) {
        if ((row.cells[i].flags & bit) == 0) continue;
        if (!down && step == n - 1) continue;  // an upward formula in the first row has nothing above
        if (!has && columns.empty()) count = row.cells.size();
        has = true;
        if (row.cells.size() == count && std::find(columns.begin(), columns.end(), i) == columns.end()) columns.push_back(i);
      }
    }
  };
  if (table.m_flags & tcell::kFormulaBelow) vertical(tcell::kFormulaBelow, true);
  if (table.m_flags & tcell::kFormulaAbove) vertical(tcell::kFormulaAbove, false);
}

// ---- Cell formats and entries -----------------------------------------------------------

void TableEmission::MoveCellFormats(CTbl& table, TableRecords& out) {
  // Maps a format number of the table to its number in the builder's table, 0 meaning not moved
  // yet. Each format is added once, and formats no cell uses any longer are left behind.
  std::vector<uint32_t> map(table.m_cellFormats.Size() + 1, 0);
  for (TableRow& row : table.m_rows) {
    for (TableCell& cell : row.cells) {
      const uint32_t f = cell.entry.format;
      if (f == 0 || f >= map.size()) {
        cell.entry.format = out.cellFormats.FindOrAdd(CellFormatTemplate());
        continue;
      }
      if (map[f] == 0) map[f] = out.cellFormats.FindOrAdd(table.m_cellFormats.At(f));
      cell.entry.format = map[f];
    }
  }
  // From here on the cells' format numbers refer to out.cellFormats, so FormatOf must not be used
  // on this table any more.
  table.m_cellFormats.Clear();
}

// Each run of rows joined to the one above becomes one host table. Its own cells are added first
// and the tables nested in it follow by recursion.
void CTbl::EmitEntries(TableRecords& out) {
  if (m_plain || m_dropped) return;
  // The position in m_nested is kept across rows and runs, so the nested tables must be in text
  // order; each is visited at most once.
  size_t nested = 0;
  const size_t rowCount = m_rows.size();
  for (size_t r = 0; r < rowCount;) {
    size_t end = r + 1;
    while (end < rowCount && (m_rows[end].flags & trow::kJoinedAbove)) ++end;
    TableEntry entry;
    entry.rows = static_cast<uint32_t>(end - r);
    entry.columns = static_cast<uint32_t>(m_rows[r].cells.size());
    entry.multiRow = end - r > 1 ? 1 : 0;
    if (entry.rows > 0xFFFF || entry.columns > 0xFFFF) ThrowError(err::kInconsistentData);
    const uint32_t number = out.AddTable(entry);
    if (number != 0) {
      for (size_t k = r; k < end; ++k) {
        // A host table is a full rectangle of rows times columns, so joined rows must have equal
        // cell counts by now.
        if (m_rows[k].cells.size() != entry.columns) ThrowError(err::kInternal);
        for (const TableCell& cell : m_rows[k].cells) out.AddCell(cell.entry);
      }
      for (size_t k = r; k < end; ++k) {
        TableRow& row = m_rows[k];
        if ((row.flags & trow::kNested) == 0 || row.cells.empty()) continue;
        const uint32_t first = row.cells.front().entry.first;
        const uint32_t last = row.cells.back().entry.last;
        while (nested < m_nested.size() && m_nested[nested]->m_first < first) ++nested;
        bool found = false;
        while (nested < m_nested.size() && m_nested[nested]->m_last <= last) {
          CTbl& child = *m_nested[nested++];
          if (child.m_plain || child.m_dropped) continue;
          child.EmitEntries(out);
          found = true;
        }
        // The row held only nested tables that became plain or were dropped, so it no longer
        // counts as holding one.
        if (!found) row.flags &= ~trow::kNested;
      }
      // Set after the recursion so that the range takes in the cells of nested tables too. The
      // entry is reached by its 1-based number because the nested tables have been added to the
      // same list meanwhile.
      out.tables[number - 1].endCell = static_cast<uint32_t>(out.cells.size());
    }
    r = end;
  }
}

// ---- The whole tree -----------------------------------------------------------------------

void EmitTableTree(CTbl& root, TableRecords& out) { TableEmission::EmitTree(root, out); }

// The order of the steps matters: layout and merges settle which cells are absorbed, the deletion
// then moves the text positions, and only after that are numeric cells read by position. Cell
// formats move to the builder last before the entries are copied out, since the earlier steps
// still look them up in the tables.
void TableEmission::EmitTree(CTbl& root, TableRecords& out) {
  // The tables of the tree, parents before the tables nested in them.
  std::vector<CTbl*> order;
  order.push_back(&root);
  // The list grows while it is walked, so its size is read again on each pass and deeper levels
  // are reached without recursion.
  for (size_t i = 0; i < order.size(); ++i)
    for (auto& n : order[i]->Nested()) order.push_back(n.get());
  for (CTbl* t : order) {
    // Parents come first, so a parent made plain, even by its own LayOut just before, turns its
    // nested tables plain level by level.
    if (t->Plain() || (t->Parent() && t->Parent()->Plain())) {
      t->MakePlain();
      continue;
    }
    uint32_t width = t->Owner().AvailableWidth();
    if (CTbl* parent = t->Parent()) {
      // The inner width of the parent cell.
      width = 0;
      auto& rows = parent->Rows();
      // The parent cell's width is in twips only because the parent has already been laid out. If
      // the cell no longer exists the width stays 0.
      if (t->ParentRow() < rows.size() && t->ParentCell() < rows[t->ParentRow()].cells.size()) {
        TableCell& cell = rows[t->ParentRow()].cells[t->ParentCell()];
        const auto& f = TableEmission::FormatOf(*parent, cell);
        // Bytes 8 and 12 are the left and right distances, 0 and 4 the left and right line widths:
        // a cell of 5000 with distances of 93 and lines of 15 leaves 4784.
        const int64_t inner = int64_t{cell.entry.width} - LoadLE16(f.data() + 8) - LoadLE16(f.data() + 12) -
                              LoadLE16(f.data() + 0) - LoadLE16(f.data() + 4);
        width = static_cast<uint32_t>(std::max<int64_t>(inner, 0));
      }
    }
    t->LayOut(width);
  }
  // Vertical merges, then the text of every absorbed cell in one batch.
  uint64_t cells = 0;
  for (CTbl* t : order)
    for (const TableRow& row : t->Rows()) cells += row.cells.size();
  // The limit on the work of vertical merging grows with the size of the tree: 1000 cells give
  // 69536.
  uint64_t budget = 4 * cells + 65536;
  for (CTbl* t : order)
    if (!t->Plain() && (t->Flags() & tcell::kVerticalContinue)) TableEmission::ResolveVerticalMerges(*t, budget);
  TableDeletion::DeleteAbsorbedText(order);
  for (CTbl* t : order)
    if (!t->Plain() && (t->Flags() & tcell::kFormulaMask)) TableEmission::MarkFormulaOperands(*t);
  for (CTbl* t : order)
    if (!t->Plain()) TableEmission::MoveCellFormats(*t, out);
  TableRecords::EmittedTree tree;
  // The start indexes are taken before the entries are added, the text positions after the
  // deletion has moved them.
  tree.firstTable = static_cast<uint32_t>(out.tables.size());
  tree.firstCell = static_cast<uint32_t>(out.cells.size());
  tree.first = root.FirstPosition();
  tree.last = root.LastPosition();
  root.EmitEntries(out);
  // A tree that added no table, for example because its root became plain, is not recorded.
  if (out.tables.size() > tree.firstTable) out.trees.push_back(tree);
}

}  // namespace kw
