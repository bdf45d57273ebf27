// The structure pass over tables: one record per w:tbl with its rows, the number of cells
// of each row and the last paragraph of each cell, which the content pass finds again by
// the table's element serial. Rows without a cell are noted and not counted.
#include "frame/error.h"
#include "import/import.h"

namespace kw {

void CImport::ResetTablePrepass() { m_tables.ClearPrepass(); }

void CImport::PrepassTable() {
  ImportTableState& t = m_tables;
  ++m_prepassTableDepth;
  if (t.prepassPlainDepth != 0 || t.open.size() >= kMaxTableNesting) {
    // Deeper than the nesting cap: no record; rows and cells are walked as containers of
    // block content, as the content pass reads them.
    ++t.prepassPlainDepth;
    InstallChildHandler(Handler(&CImport::PrepassPlainTableContent), Handler(&CImport::EndPrepassPlainTable));
    return;
  }
  TablePrepassRecord record;
  record.serial = m_startCount;
  record.parent = t.open.empty() ? 0 : t.records[t.open.back()].serial;
  record.depth = static_cast<uint32_t>(t.open.size() + 1);
  t.records.push_back(std::move(record));
  t.open.push_back(t.records.size() - 1);
  InstallChildHandler(Handler(&CImport::PrepassTableChild), Handler(&CImport::EndPrepassTable));
}

void CImport::PrepassTableChild() {
  const int32_t el = WordElement();
  if (el == Id(El::tblGrid) || el == Id(El::tblPr)) return;  // skipped
  if (el == Id(El::customXml)) {
    InstallChildHandler(Handler(&CImport::PrepassCustomXmlTableChild), Handler(&CImport::RestoreParentHandler));
  } else if (el == Id(El::sdt)) {
    PushContentControlPrepass(sdtlevel::kRow);
  } else if (el == Id(El::tr)) {
    PrepassRow();
  }
}

void CImport::PrepassCustomXmlTableChild() {
  if (IsWordElement(El::customXmlPr)) return;
  PrepassTableChild();
}

void CImport::EndPrepassTable() {
  ImportTableState& t = m_tables;
  if (m_prepassTableDepth == 0) ThrowError(err::kInconsistentData);
  --m_prepassTableDepth;
  if (t.open.empty()) ThrowError(err::kInternal);
  t.open.pop_back();
}

void CImport::PrepassRow() {
  ImportTableState& t = m_tables;
  if (t.open.empty()) return;
  TablePrepassRecord& r = t.records[t.open.back()];
  ++r.rows;
  r.cells = 0;
  t.rowSerials.push_back(m_startCount);
  InstallChildHandler(Handler(&CImport::PrepassRowChild), Handler(&CImport::EndPrepassRow));
}

void CImport::PrepassRowChild() {
  const int32_t el = WordElement();
  if (el == Id(El::tblPrEx) || el == Id(El::trPr)) return;
  if (el == Id(El::customXml)) {
    InstallChildHandler(Handler(&CImport::PrepassCustomXmlRowChild), Handler(&CImport::RestoreParentHandler));
  } else if (el == Id(El::sdt)) {
    PushContentControlPrepass(sdtlevel::kCell);
  } else if (el == Id(El::tc)) {
    ImportTableState& t = m_tables;
    if (!t.open.empty()) ++t.records[t.open.back()].cells;
    InstallChildHandler(Handler(&CImport::PrepassCellChild), Handler(&CImport::EndPrepassCell));
  }
}

void CImport::PrepassCustomXmlRowChild() {
  if (IsWordElement(El::customXmlPr)) return;
  PrepassRowChild();
}

void CImport::PrepassCellChild() {
  const int32_t el = WordElement();
  if (el == Id(El::tcPr) || el == Id(El::altChunk)) return;
  PrepassBlock();
}

void CImport::EndPrepassCell() {
  ImportTableState& t = m_tables;
  if (!t.open.empty()) t.records[t.open.back()].cellEnds.push_back(m_lastParagraphSerial);
}

void CImport::EndPrepassRow() {
  ImportTableState& t = m_tables;
  const uint32_t serial = t.rowSerials.empty() ? 0 : t.rowSerials.back();
  if (!t.rowSerials.empty()) t.rowSerials.pop_back();
  if (t.open.empty()) return;
  TablePrepassRecord& r = t.records[t.open.back()];
  if (r.cells == 0) {
    // A row without a cell makes no row: it is noted so that the content pass skips it.
    --r.rows;
    r.emptyRows.push_back(serial);
    return;
  }
  if (!r.rowRuns.empty() && r.rowRuns.back().cells == r.cells && r.rowRuns.back().lastRow + 1 == r.rows)
    r.rowRuns.back().lastRow = r.rows;
  else
    r.rowRuns.push_back({r.rows, r.rows, r.cells});
}

// Inside a table beyond the nesting cap every level is a container of block content.
void CImport::PrepassPlainTableContent() {
  const int32_t el = WordElement();
  if (el == Id(El::tblGrid) || el == Id(El::tblPr) || el == Id(El::tblPrEx) || el == Id(El::trPr) ||
      el == Id(El::tcPr) || el == Id(El::customXmlPr) || el == Id(El::sdtPr) || el == Id(El::sdtEndPr) ||
      el == Id(El::altChunk))
    return;
  if (el == Id(El::tr) || el == Id(El::tc) || el == Id(El::customXml) || el == Id(El::sdt) || el == Id(El::sdtContent)) {
    InstallChildHandler(Handler(&CImport::PrepassPlainTableContent), Handler(&CImport::RestoreParentHandler));
    return;
  }
  PrepassBlock();
}

void CImport::EndPrepassPlainTable() {
  if (m_prepassTableDepth != 0) --m_prepassTableDepth;
  if (m_tables.prepassPlainDepth != 0) --m_tables.prepassPlainDepth;
}

}  // namespace kw
