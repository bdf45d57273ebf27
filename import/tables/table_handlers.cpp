// The content pass over tables: w:tbl, its grid and properties, the table-level content
// between rows, w:tr and the row-level content between cells, and w:tc, whose content is
// block content of the story. Tables beyond the nesting cap are read as paragraphs.
#include "frame/error.h"
#include "import/import.h"
#include "import/tables/table_model.h"
#include "util/measures.h"

namespace kw {

// Routes the elements inside w:tbl, w:tr and w:tc to their handlers and opens and closes tables,
// rows and cells in the current builder's records. Each handler looks at the current element,
// takes it and installs a handler for its children together with one to run at its end, so that
// opening and closing calls pair up along the element nesting. Wrappers such as w:customXml and
// w:sdt lead back to the same row-level or cell-level method, which lets them nest. The element
// count at a start tag is the serial that ties a table or row to its pre-pass record. While
// plainDepth is above 0, tables are not recorded and only their block content is read.
void CImport::ReadTable() {
  ParagraphBuilder& b = *m_currentBuilder;
  TableRecords& records = b.Tables();
  if (m_tables.plainDepth != 0 || records.Level() >= kMaxTableNesting) {
    // Deeper than the nesting cap: rows and cells are containers of block content.
    ++m_tables.plainDepth;
    InstallChildHandler(Handler(&CImport::ReadPlainTableContent), Handler(&CImport::EndPlainTable));
    return;
  }
  b.tableEnd = 0;
  if (!records.BeginTable(b.TextLength(), m_startCount)) return;  // skipped with its content
  ++b.tableDepth;
  InstallChildHandler(Handler(&CImport::ReadTableChild), Handler(&CImport::EndTable));
}

// The grid and the table properties are handled only as direct children of w:tbl; the wrappers
// around rows enter through ReadTableLevelContent and so never reach these two branches.
void CImport::ReadTableChild() {
  const int32_t el = WordElement();
  if (el == Id(El::tblGrid)) {
    Take();
    InstallChildHandler(Handler(&CImport::ReadGridColumn), Handler(&CImport::RestoreParentHandler));
  } else if (el == Id(El::tblPr)) {
    Take();
    InstallChildHandler(Handler(&CImport::ReadTableProperties), Handler(&CImport::RestoreParentHandler));
  } else {
    ReadTableLevelContent();
  }
}

void CImport::ReadGridColumn() {
  if (!IsWordElement(El::gridCol)) return;
  Take();
  CTbl* table = CurrentTable();
  if (!table) return;
  uint32_t width = 0;
  // A w:gridCol without a readable width still adds a column of width 0, so the grid keeps its
  // column count.
  while (NextAttribute()) {
    if (m_cursor.id == Id(At::w) && m_cursor.nsId == CurrentFrame().nsId && !ParseTwipsMeasure(m_cursor.value, width))
      width = 0;
  }
  table->AddGridColumn(width);
}

void CImport::EndTable() {
  ParagraphBuilder& b = *m_currentBuilder;
  b.tableEnd = b.TextLength();
  // When the outermost table ends, this call emits the whole tree, so a pending placeholder is
  // settled only after the host tables exist.
  b.Tables().EndTable(b.TextLength());
  if (b.tableDepth != 0) --b.tableDepth;
  if (b.tableDepth == 0) SettlePendingPlaceholder();
}

void CImport::ReadTableLevelContent() {
  const int32_t el = WordElement();
  if (el == Id(El::customXml)) {
    Take();
    InstallChildHandler(Handler(&CImport::ReadCustomXmlRowChild), Handler(&CImport::RestoreParentHandler));
  } else if (el == Id(El::sdt)) {
    Take();
    BeginContentControl(Handler(&CImport::ReadSdtRowChild));
  } else if (el == Id(El::tr)) {
    Take();
    ReadRow();
  } else {
    ReadRevisionAndPermissionMarks();
  }
}

void CImport::ReadCustomXmlRowChild() {
  // Left untaken, as the properties of the wrapper hold no rows.
  if (IsWordElement(El::customXmlPr)) return;
  ReadTableLevelContent();
}

void CImport::ReadSdtRowChild() {
  if (!IsWordElement(El::sdtContent)) return;  // w:sdtPr, w:sdtEndPr and the rest
  Take();
  InstallChildHandler(Handler(&CImport::ReadTableLevelContent), Handler(&CImport::RestoreParentHandler));
}

void CImport::ReadRow() {
  CTbl* table = CurrentTable();
  if (!table) return;
  // The test stands before BeginRow, which raises the row count that is compared with the
  // pre-pass's row total to find the last row.
  if (table->IsEmptyRow(m_startCount)) {
    // A row without a cell makes no row; its range marks stand between the rows.
    InstallChildHandler(Handler(&CImport::ReadRangeMarks), Handler(&CImport::RestoreParentHandler));
    return;
  }
  table->BeginRow(m_currentBuilder->TextLength(), m_startCount);
  InstallChildHandler(Handler(&CImport::ReadRowChild), Handler(&CImport::EndRow));
}

void CImport::ReadRowChild() {
  const int32_t el = WordElement();
  if (el == Id(El::tblPrEx)) {
    Take();
    InstallChildHandler(Handler(&CImport::ReadTablePropertyExceptions), Handler(&CImport::RestoreParentHandler));
  } else if (el == Id(El::trPr)) {
    Take();
    InstallChildHandler(Handler(&CImport::ReadRowProperties), Handler(&CImport::RestoreParentHandler));
  } else {
    ReadRowLevelContent();
  }
}

void CImport::EndRow() {
  if (CTbl* table = CurrentTable()) table->EndRow();
}

void CImport::ReadRowLevelContent() {
  const int32_t el = WordElement();
  if (el == Id(El::customXml)) {
    Take();
    InstallChildHandler(Handler(&CImport::ReadCustomXmlCellChild), Handler(&CImport::RestoreParentHandler));
  } else if (el == Id(El::sdt)) {
    Take();
    BeginContentControl(Handler(&CImport::ReadSdtCellChild));
  } else if (el == Id(El::tc)) {
    Take();
    ReadCell();
  } else {
    ReadRevisionAndPermissionMarks();
  }
}

void CImport::ReadCustomXmlCellChild() {
  if (IsWordElement(El::customXmlPr)) return;
  ReadRowLevelContent();
}

void CImport::ReadSdtCellChild() {
  if (!IsWordElement(El::sdtContent)) return;
  Take();
  InstallChildHandler(Handler(&CImport::ReadRowLevelContent), Handler(&CImport::RestoreParentHandler));
}

void CImport::ReadCell() {
  CTbl* table = CurrentTable();
  // BeginCell needs an open row; without one no child handler is installed and nothing is recorded
  // for the cell.
  if (!table || !table->CurrentRow()) return;
  ParagraphBuilder& b = *m_currentBuilder;
  b.ClearFormulaField();
  table->BeginCell(b.TextLength());
  InstallChildHandler(Handler(&CImport::ReadCellChild), Handler(&CImport::EndCell));
}

void CImport::ReadCellChild() {
  if (IsWordElement(El::tcPr)) {
    Take();
    InstallChildHandler(Handler(&CImport::ReadCellProperties), Handler(&CImport::RestoreParentHandler));
    return;
  }
  ReadStoryChild();
}

void CImport::EndCell() {
  // The cell is closed first, because the end position that the builder returns is what the field
  // code is given.
  const uint32_t end = m_currentBuilder->EndTableCell();
  OnCellEndInField(end);
}

// ---- Tables read as paragraphs ------------------------------------------------------------

void CImport::ReadPlainTableContent() {
  const int32_t el = WordElement();
  // These are caught here so that they do not reach ReadStoryChild as if they were block content.
  if (el == Id(El::tblGrid) || el == Id(El::tblPr) || el == Id(El::tblPrEx) || el == Id(El::trPr) ||
      el == Id(El::tcPr) || el == Id(El::customXmlPr) || el == Id(El::sdtPr) || el == Id(El::sdtEndPr)) {
    Take();  // properties: skipped
    return;
  }
  // Each container installs this same method again, so a paragraph in w:tr and w:tc arrives at
  // ReadStoryChild below however many wrappers surround it.
  if (el == Id(El::tr) || el == Id(El::tc) || el == Id(El::customXml) || el == Id(El::sdt) || el == Id(El::sdtContent)) {
    Take();
    InstallChildHandler(Handler(&CImport::ReadPlainTableContent), Handler(&CImport::RestoreParentHandler));
    return;
  }
  ReadStoryChild();
}

void CImport::EndPlainTable() {
  // Undoes the raise in ReadTable; tables are recorded again once the outermost plain one has
  // ended.
  if (m_tables.plainDepth != 0) --m_tables.plainDepth;
}

uint32_t CImport::CurrentCellLastParagraph() const {
  const CTbl* table = CurrentTable();
  return table ? table->CurrentCellLastParagraph() : 0;
}

}  // namespace kw
