// The table writer: opens the tables that start at the current paragraph, writes table,
// row and cell properties, moves from cell to cell as the body writer reaches the end of
// a cell's text (merged and empty cells get their empty paragraph), and closes rows and
// tables. The paragraphs of a cell are the body writer's, written into the cell.
#include <algorithm>

#include "export/char_codes.h"
#include "export/export.h"
#include "export/wml_out.h"
#include "util/formatters.h"
#include "util/name_decoration.h"
#include "xml/dom_document.h"
#include "xml/wml_dom_node.h"

namespace kw {

using exp::CTable;
using exp::ExportCellFormat;
using exp::ExportTableCell;
using wml::Add;
using wml::Set;
using wml::SetInt;
namespace cellflag = exp::cellflag;
namespace tableflag = exp::tableflag;

namespace {

int32_t I16(uint16_t v) { return static_cast<int16_t>(v); }

void SetWidth(CWmlDomNode* node, int64_t width) {
  SetInt(node, At::w, width);
  Set(node, At::type, u"dxa");
}

// A border side: "single" with size and colour, "none" or "nil" without.
void WriteBorder(CWmlDomNode* parent, El side, uint32_t size, uint32_t colour, std::u16string_view noLine) {
  CWmlDomNode* node = Add(parent, side);
  if (size == 0) {
    Set(node, At::val, noLine);
    return;
  }
  Set(node, At::val, u"single");
  SetInt(node, At::sz, size);
  SetInt(node, At::space, 0);
  Set(node, At::color, ColorValue(colour));
}

// Whether the node's last child that is not a range mark is a paragraph: a cell must
// end with one.
bool EndsWithParagraph(const CWmlDomNode* node) {
  for (const CWmlDomNode* c = node ? node->LastChild() : nullptr; c; c = c->PreviousSibling()) {
    const std::u16string_view name = c->Element() ? c->Element()->LocalName() : std::u16string_view{};
    if (name == u"bookmarkStart" || name == u"bookmarkEnd" || name == u"permStart" || name == u"permEnd") continue;
    return name == u"p";
  }
  return false;
}

}  // namespace

// ---- Cell paragraphs ------------------------------------------------------------------

CWmlDomNode* CExport::StartCellParagraph(CWmlDomNode* container, CWmlDomNode** pPrOut, int32_t markSize) {
  if (pPrOut) *pPrOut = nullptr;
  if (!container || !pPrOut) return nullptr;
  CWmlDomNode* p = Add(container, El::p);
  CWmlDomNode* pPr = Add(p, El::pPr);
  WriteParagraphProperties(m_props, pPr, m_paraFormat, m_paraStyle);
  WriteParagraphMarkSize(pPr, markSize);
  FlushRowMarks(p);
  *pPrOut = pPr;
  return p;
}

void CExport::WriteEmptyCellParagraph(CWmlDomNode* container) {
  // The paragraph of a merged or empty cell takes the document's first style.
  const std::vector<ExportStyleView>& styles = Styles();
  int32_t size = -240;
  m_paraStyle = nullptr;
  if (StylesWritten() && !styles.empty()) {
    m_paraStyle = &styles[0];
    size = styles[0].font.font.height;
  }
  if (!container) return;
  CWmlDomNode* p = Add(container, El::p);
  CWmlDomNode* pPr = Add(p, El::pPr);
  WriteParagraphProperties(m_props, pPr, m_paraFormat, m_paraStyle);
  WriteParagraphMarkSize(pPr, size);
  FlushRowMarks(p);
}

// ---- Opening tables -------------------------------------------------------------------

void CExport::StartTablesAtParagraph() {
  ExportTableState& st = m_tables;
  auto next = [&]() -> CTable* { return st.depth + 1 < st.stack.size() ? st.stack[st.depth + 1] : nullptr; };
  CTable* t = next();
  while (t && t->first <= m_paraLast) {
    // A table that should have begun before the current position is never opened.
    if (t->first < m_paraFirst || t->first < m_blockPos) break;
    st.nextTableAt = t->first;
    st.cellEnd = t->cells[t->currentCell].last;
    if (t->first != m_blockPos) {
      // The table cuts the paragraph: the text before it is a paragraph of its own, and
      // a line break right before the table is not written.
      m_flags |= expflag::kTableCut;
      m_paraLast = t->first;
      const std::u16string_view text = m_host.current.Text();
      if (t->first >= 2 && t->first - 2 < text.size() &&
          ClassifyHostChar(text[t->first - 2]) == HostCharAction::kLineBreak)
        m_lineBreakMarker = t->first - 1;
      return;
    }
    FlushRowMarks(m_container);
    if (st.depth == 0) st.outsideTabPosition = m_props.rightTabPosition;
    ++st.depth;
    st.current = t;
    st.nextTableAt = 0;
    SelectRowPermissionRanges();
    WriteTable();
    // A first cell without text gets its empty paragraph and the next cell is current.
    if (st.current == t && t->cells[t->currentCell].Empty()) {
      WriteEmptyCellParagraph(m_container);
      AdvanceTableCell();
    }
    t = next();
  }
  if (t && st.cellEnd != 0 && t->first <= st.cellEnd) st.nextTableAt = t->first;
}

void CExport::WriteTable() {
  if (!m_container) return;
  CTable& t = *m_tables.current;
  // A content control around the whole table opens one table level up.
  OpenTableLevelControl(sdtlevel::kBlock, m_tables.depth - 1);
  CWmlDomNode* tbl = Add(m_container, El::tbl);
  m_container = tbl;
  if (t.depth == 1) {
    m_tables.topTable = tbl;
    m_tables.topTableRowEnded = m_tables.topTableFinished = nullptr;
  }
  CWmlDomNode* tblPr = Add(tbl, El::tblPr);
  CWmlDomNode* tblW = Add(tblPr, El::tblW);
  SetInt(tblW, At::w, 0);
  Set(tblW, At::type, u"auto");
  wml::AddVal(tblPr, El::jc, u"left");
  const ExportCellFormat& first = t.Format(t.cells[0]);
  int64_t indent = t.grid.empty() ? 0 : t.grid[0];
  if (t.depth == 1) indent += I16(first.borderWidths[0]) + I16(first.distances[0]);
  SetWidth(Add(tblPr, El::tblInd), indent);
  CWmlDomNode* borders = Add(tblPr, El::tblBorders);
  constexpr El kSides[] = {El::top, El::left, El::bottom, El::right, El::insideH, El::insideV};
  for (size_t i = 0; i < 6; ++i) WriteBorder(borders, kSides[i], t.borderWidths[i], t.borderColours[i], u"none");
  Set(Add(tblPr, El::tblLayout), At::type, u"fixed");
  CWmlDomNode* margins = Add(tblPr, El::tblCellMar);
  constexpr El kMarginSides[] = {El::top, El::left, El::bottom, El::right};
  for (size_t i = 0; i < 4; ++i) SetWidth(Add(margins, kMarginSides[i]), t.margins[i]);
  WriteTableGrid(t, Add(tbl, El::tblGrid));
  WriteTableRow();
  FlushRowMarks(m_container);
}

void CExport::WriteTableGrid(const CTable& t, CWmlDomNode* grid) {
  for (size_t i = 1; i < t.grid.size(); ++i) SetInt(Add(grid, El::gridCol), At::w, int64_t{t.grid[i]} - t.grid[i - 1]);
}

// ---- Rows and cells -------------------------------------------------------------------

bool CExport::SelectRowRevision() {
  CTable& t = *m_tables.current;
  t.revision = {};
  const RowRevisionIndex& index = m_tables.revisions;
  if (index.Empty()) return false;
  const ExportTableCell& firstCell = t.cells[t.rowFirstCell];
  const ExportTableCell& lastCell = t.cells[t.rowFirstCell + t.columns - 1];
  const uint32_t rowStart = firstCell.first == 0 ? 0 : firstCell.first - 1;
  uint32_t outer = 0;
  if (t.depth > 1 && t.parent) {
    const uint32_t cellFirst = t.parent->cells[t.parent->currentCell].first;
    outer = cellFirst == 0 ? 0 : cellFirst - 1;
  }
  const RowRevisionIndex::Found found = index.Find(rowStart, lastCell.last, outer);
  const auto& names = m_host.current.Names();
  if (found.insertion) {
    t.revision.insertAuthor = InternHostNameByIndex(m_host.authors, names, found.insertion->author);
    t.revision.insertDate = found.insertion->date;
    t.revision.flags |= exp::RowRevision::kInserted;
  }
  if (found.deletion) {
    t.revision.deleteAuthor = InternHostNameByIndex(m_host.authors, names, found.deletion->author);
    t.revision.deleteDate = found.deletion->date;
    t.revision.flags |= exp::RowRevision::kDeleted;
  }
  return t.revision.flags != 0;
}

void CExport::WriteTableRow() {
  CTable& t = *m_tables.current;
  SelectRowRevision();
  // Height and row flags from the formats of the row's cells.
  uint32_t height = 0, rowFlags = 0, previous = 0;
  for (uint32_t col = 0; col < t.columns; ++col) {
    const ExportTableCell& c = t.cells[t.rowFirstCell + col];
    if (c.format == previous) continue;
    previous = c.format;
    const ExportCellFormat& f = t.Format(c);
    height = std::max<uint32_t>(height, static_cast<uint32_t>(std::max(I16(f.rowHeight), 0)));
    rowFlags |= f.rowOptions;
  }
  // The grid columns before and after the row.
  const ExportTableCell& firstCell = t.cells[t.rowFirstCell];
  const ExportTableCell& lastCell = t.cells[t.rowFirstCell + t.columns - 1];
  int64_t gridBefore = firstCell.gridStart;
  int64_t wBefore = t.grid.empty() ? 0 : firstCell.left - t.grid.front();
  int64_t gridAfter = 0, wAfter = 0;
  if (!t.grid.empty()) {
    uint32_t written = t.columns - 1;  // the row's last written cell
    while (written > 0 && t.cells[t.rowFirstCell + written].gridSpan == 0) --written;
    const ExportTableCell& w = t.cells[t.rowFirstCell + written];
    gridAfter = static_cast<int64_t>(t.grid.size()) - 1 - (int64_t{w.gridStart} + w.gridSpan);
    wAfter = int64_t{t.grid.back()} - lastCell.Right();
    if (wAfter < 0) gridAfter = 0;
  }

  OpenTableLevelControl(sdtlevel::kRow, m_tables.depth);
  CWmlDomNode* tr = Add(m_container, El::tr);
  m_container = tr;
  CWmlDomNode* trPr = Add(tr, El::trPr);
  if (rowFlags & 2) Add(trPr, El::cantSplit);
  if (rowFlags & 8) Add(trPr, El::tblHeader);
  if (gridBefore > 0) {
    wml::AddValInt(trPr, El::gridBefore, gridBefore);
    SetWidth(Add(trPr, El::wBefore), wBefore);
  }
  if (gridAfter > 0) {
    wml::AddValInt(trPr, El::gridAfter, gridAfter);
    SetWidth(Add(trPr, El::wAfter), wAfter);
  }
  if (height > 0) {
    CWmlDomNode* h = wml::AddValInt(trPr, El::trHeight, height);
    Set(h, At::hRule, u"atLeast");
  }
  // The row's own revision marks follow its other properties, as the schema orders them.
  if (t.revision.flags & exp::RowRevision::kInserted)
    WriteRevisionMark(trPr, El::ins, t.revision.insertAuthor, t.revision.insertDate);
  if (t.revision.flags & exp::RowRevision::kDeleted)
    WriteRevisionMark(trPr, El::del, t.revision.deleteAuthor, t.revision.deleteDate);
  wml::DropIfEmpty(trPr);
  WriteTableCell();
}

void CExport::WriteTableCell() {
  CTable& t = *m_tables.current;
  const ExportTableCell& c = t.cells[t.currentCell];
  const ExportCellFormat& f = t.Format(c);
  m_flags |= expflag::kInCell;
  if (!c.Empty()) OpenTableLevelControl(sdtlevel::kCell, m_tables.depth);
  CWmlDomNode* tc = Add(m_container, El::tc);
  m_container = tc;
  m_props.rightTabPosition = static_cast<int32_t>(c.width);
  CWmlDomNode* tcPr = Add(tc, El::tcPr);
  SetWidth(Add(tcPr, El::tcW), c.width);
  if (c.gridSpan != 1) wml::AddValInt(tcPr, El::gridSpan, std::max(c.gridSpan, 1));
  if (c.flags & (cellflag::kMergedAbove | cellflag::kMergeStart))
    wml::AddVal(tcPr, El::vMerge, (c.flags & cellflag::kMergedAbove) ? u"continue" : u"restart");

  // Borders: a side equal to the table border that applies to it is left out.
  using exp::TableSide;
  auto tableSide = [&](TableSide s) {
    return std::pair<uint32_t, uint32_t>{t.borderWidths[static_cast<size_t>(s)], t.borderColours[static_cast<size_t>(s)]};
  };
  auto side = [&](size_t host) {
    const int32_t width = I16(f.borderWidths[host]);
    return width > 0 ? std::pair<uint32_t, uint32_t>{TwipsToEighthPoints(width), f.borderColours[host]}
                     : std::pair<uint32_t, uint32_t>{0, 0};
  };
  const bool firstRow = t.currentRow == 0;
  const bool lastRow = t.currentRow + 1 == t.rows;
  bool reachesRight = true;  // every cell from this one to the row's last but one starts a run
  for (uint32_t col = t.currentColumn; col + 1 < t.columns && reachesRight; ++col)
    reachesRight = (t.cells[t.rowFirstCell + col].flags & cellflag::kMergedRight) != 0;
  struct Side {
    El element;
    std::pair<uint32_t, uint32_t> value;
    bool write;
  };
  const auto top = side(1), left = side(0), bottom = side(3), right = side(2);
  const Side sides[] = {
      {El::top, top,
       firstRow ? ((t.flags & tableflag::kFollowsTable) || top != tableSide(TableSide::kTop))
                : top != tableSide(TableSide::kInsideH)},
      {El::left, left, left != tableSide(t.currentColumn == 0 ? TableSide::kLeft : TableSide::kInsideV)},
      {El::bottom, bottom,
       lastRow ? ((t.flags & tableflag::kTableFollows) || bottom != tableSide(TableSide::kBottom))
               : bottom != tableSide(TableSide::kInsideH)},
      {El::right, right, right != tableSide(reachesRight ? TableSide::kRight : TableSide::kInsideV)},
  };
  if (std::any_of(std::begin(sides), std::end(sides), [](const Side& s) { return s.write; })) {
    CWmlDomNode* tcBorders = Add(tcPr, El::tcBorders);
    for (const Side& s : sides)
      if (s.write) WriteBorder(tcBorders, s.element, s.value.first, s.value.second, u"nil");
  }
  WriteShading(tcPr, f.background);

  // Margins, where they differ from the table's.
  const int32_t margins[] = {I16(f.distances[1]), I16(f.distances[0]) + I16(f.borderWidths[0]), I16(f.distances[3]),
                             I16(f.distances[2]) + I16(f.borderWidths[2])};
  if (!std::equal(std::begin(margins), std::end(margins), t.margins.begin())) {
    CWmlDomNode* tcMar = Add(tcPr, El::tcMar);
    constexpr El kMarginSides[] = {El::top, El::left, El::bottom, El::right};
    for (size_t i = 0; i < 4; ++i)
      if (margins[i] != t.margins[i]) SetWidth(Add(tcMar, kMarginSides[i]), margins[i]);
  }
  constexpr std::u16string_view kAlign[] = {u"top", u"center", u"bottom"};
  if (f.verticalAlign < 3) wml::AddVal(tcPr, El::vAlign, kAlign[f.verticalAlign]);

  // The host's own cell properties: name, formula, number format and option byte.
  if (c.name || c.extra.formulaName || c.extra.numberFormatName || c.extra.option) {
    CWmlDomNode* own = wml::AddNs(tcPr, El::tcPr, Ns::Qx2600);
    const std::vector<std::u16string>& names = m_host.current.Names();
    auto text = [&](El element, uint32_t index) {
      if (index == 0 || index > names.size()) return;
      CWmlDomNode* node = wml::AddNs(own, element, Ns::Qx2600);
      wml::SetPrefixed(node, At::space, u"xml", u"preserve");
      wml::SetText(node, names[index - 1]);
    };
    text(El::name, c.name);
    text(El::f, c.extra.formulaName);
    text(El::numFmt, c.extra.numberFormatName);
    if (c.extra.option)
      wml::SetPrefixed(wml::AddNs(own, El::t, Ns::Qx2600), At::val, NamespacePrefix(Ns::Qx2600),
                       FormatUnsigned(c.extra.option));
  }
}

// ---- Moving on ------------------------------------------------------------------------

void CExport::LeaveTableCell() {
  // A block control opened in the cell cannot go on past it.
  CloseTableLevelControl(sdtlevel::kBlock, m_tables.depth, false);
  // A cell always ends with a paragraph.
  if (!EndsWithParagraph(m_container)) WriteEmptyCellParagraph(m_container);
  if (m_container) m_container = m_container->Parent();
  CloseTableLevelControl(sdtlevel::kCell, m_tables.depth, false);
  m_flags &= ~expflag::kInCell;
}

void CExport::SetNextTables(size_t depth, CTable* table) {
  // The next table at this depth and, above it, the first tables nested in it; what is
  // left above belonged to the tables that have ended.
  ExportTableState& st = m_tables;
  size_t level = depth;
  for (CTable* t = table; t && level < st.stack.size(); t = t->firstChild) st.stack[level++] = t;
  for (size_t i = level; i <= st.stackTop && i < st.stack.size(); ++i) st.stack[i] = nullptr;
  st.stackTop = level > 0 ? level - 1 : 0;
}

uint32_t CExport::AdvanceTableCell() {
  ExportTableState& st = m_tables;
  if (!m_container || !st.current) return 0;
  uint32_t closed = 0;
  bool skipClose = false;
  for (;;) {
    CTable& t = *st.current;
    if (!skipClose) LeaveTableCell();
    skipClose = false;
    if (t.currentColumn + 1 < t.columns) {
      ++t.currentColumn;
      ++t.currentCell;
      const ExportTableCell& c = t.cells[t.currentCell];
      st.cellEnd = c.last;
      if (c.flags & cellflag::kMergedLeft) {
        skipClose = true;  // a horizontal continuation writes nothing
        continue;
      }
      WriteTableCell();
      // A vertical continuation, or a cell without text, holds one empty paragraph.
      if ((c.flags & (cellflag::kMergedAbove | cellflag::kFirstRowContinuation)) || c.Empty()) {
        WriteEmptyCellParagraph(m_container);
        continue;
      }
      break;
    }
    // The row ends, and a row control that ends with it; a row of a top-level table (or
    // the row control it ends) enters the document now (nothing the body writer still
    // writes to lies in it).
    if (m_container) m_container = m_container->Parent();
    CloseTableLevelControl(sdtlevel::kRow, st.depth, t.currentRow + 1 < t.rows);
    if (m_container && t.depth == 1 && m_container == st.topTable) st.topTableRowEnded = m_container->LastChild();
    FinishTableRows();
    FlushMarksAfterRow(m_container);
    ++t.currentRow;
    if (t.currentRow < t.rows) {
      t.currentColumn = 0;
      t.rowFirstCell = t.currentCell = size_t{t.currentRow} * t.columns;
      const ExportTableCell& c = t.cells[t.currentCell];
      st.cellEnd = c.last;
      SelectRowPermissionRanges();
      WriteTableRow();
      if (c.flags & cellflag::kMergedLeft) {
        CWmlDomNode* pPr = nullptr;
        StartCellParagraph(m_container, &pPr, m_charFormat.font.height);
        continue;
      }
      if ((c.flags & cellflag::kMergedAbove) || c.Empty()) {
        WriteEmptyCellParagraph(m_container);
        continue;
      }
      break;
    }
    // The table ends.
    closed = 1;
    if (m_container) m_container = m_container->Parent();
    CloseTableLevelControl(sdtlevel::kBlock, st.depth - 1, true);
    FlushMarksAfterTable(m_container);
    SetNextTables(st.depth, t.next);
    --st.depth;
    if (st.depth == 0) {
      st.current = nullptr;
      st.nextTableAt = t.next ? t.next->first : 0;
      st.cellEnd = 0;
      m_props.rightTabPosition = st.outsideTabPosition;
      st.topTable = st.topTableRowEnded = st.topTableFinished = nullptr;
      break;
    }
    st.current = t.parent;
    const ExportTableCell& outer = st.current->cells[st.current->currentCell];
    st.cellEnd = outer.last;
    m_props.rightTabPosition = static_cast<int32_t>(outer.width);
    m_flags |= expflag::kInCell;
    if (st.cellEnd > m_paraLast) break;
    // The enclosing cell ends here too, after the nested table: a cell ends with a paragraph.
    Add(m_container, El::p);
  }
  const size_t above = size_t{st.depth} + 1;
  if (st.cellEnd != 0 && above < st.stack.size() && st.stack[above] && st.stack[above]->first <= st.cellEnd)
    st.nextTableAt = st.stack[above]->first;
  return closed;
}

void CExport::FinishTableRows() {
  // The rows of a long table need not wait for its end: those that have ended enter the
  // document, with what comes before them in the table, and their writer nodes are freed.
  ExportTableState& st = m_tables;
  if (m_storyKind != kStoryMain || !st.topTable || !st.topTableRowEnded) return;
  CWmlDomNode* node = st.topTableFinished ? st.topTableFinished->NextSibling() : st.topTable->FirstChild();
  for (; node; node = node->NextSibling()) {
    if (!node->Closed()) FinishAndFreeTree(node);
    st.topTableFinished = node;
    if (node == st.topTableRowEnded) break;
  }
  st.topTableRowEnded = nullptr;
}

void CExport::CloseOpenTables() {
  // Host data whose cells end where no paragraph ends: the tables still open at the end
  // of their block are closed there, each cell left with its empty paragraph.
  const uint32_t last = m_paraLast;
  m_paraLast = UINT32_MAX;
  while (m_tables.depth > 0 && m_container && m_tables.current) AdvanceTableCell();
  m_paraLast = last;
  m_tables.depth = 0;
  m_tables.current = nullptr;
}

}  // namespace kw
