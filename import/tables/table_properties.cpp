// Direct table properties: w:tblPr into the table's format, w:tblPrEx and w:trPr into the
// current row's, w:tcPr into the current cell's, and this filter's cell extension
// (qx26:tcPr: the cell's name, formula and number format texts and its option byte).
#include <algorithm>

#include "import/import.h"
#include "import/recorded_groups.h"
#include "import/tables/table_lists.h"
#include "parts/styles_import.h"
#include "util/measures.h"

namespace kw {

namespace {

bool IsWordNs(int32_t ns) { return IsWordNamespaceId(ns); }

// The margin slot of a w:tblCellMar or w:tcMar child; in w:tblCellMar the Strict namespace
// has no left and right.
int32_t MarginSlot(int32_t ns, int32_t el, bool strictSides) {
  if (!IsWordNs(ns)) return -1;
  // Only a Strict w:tblCellMar loses left and right: with strictSides false, as for w:tcMar, both
  // namespaces accept them. The start and end names are accepted in either case and share the
  // slots of left and right.
  const bool transitional = ns == Id(Ns::WordMain) || !strictSides;
  if (el == Id(El::top)) return kMarginTop;
  if (el == Id(El::bottom)) return kMarginBottom;
  if (el == Id(El::start) || (transitional && el == Id(El::left))) return kMarginLeft;
  if (el == Id(El::end) || (transitional && el == Id(El::right))) return kMarginRight;
  return -1;
}

// The index of the element's w:val among the table justifications, -1 when it names none.
int32_t ReadJustification(SaxEngine& r) {
  // A value outside the Word namespaces counts as no name too. Callers store the index only when
  // it is 0 or more, so an unreadable w:jc leaves the alignment that was already set.
  if (!r.IsValInWordNamespace()) return -1;
  return FindSortedName(std::u16string_view(r.Cursor().value), kTableJustification);
}

// Whether a w:tblLayout's type (in its own namespace) is "fixed".
bool ReadFixedLayout(SaxEngine& r) {
  // Stays false when the type attribute is absent or holds another word, so a later w:tblLayout
  // can also switch a fixed layout off again.
  bool fixed = false;
  while (r.NextAttribute())
    if (r.Cursor().id == Id(At::type) && r.Cursor().nsId == r.CurrentFrame().nsId) fixed = r.Cursor().value == u"fixed";
  return fixed;
}

}  // namespace

// The innermost open table, or null when no builder is active or no table is open. Handlers ask
// again on every call and test for null, because the element that starts a collection and the
// handler that ends it are separate calls.
CTbl* CImport::CurrentTable() const {
  return m_currentBuilder ? m_currentBuilder->Tables().Current() : nullptr;
}

// ---- w:tblPr ------------------------------------------------------------------------------

void CImport::ReadTableProperties() {
  CTbl* table = CurrentTable();
  const int32_t el = WordElement();
  if (!table || el < 0) return;
  TableFormat& tf = table->Format();
  switch (static_cast<El>(el)) {
    case El::tblStyle: {
      Take();
      // Index 0 goes to SetTableStyle when w:val is not in a Word namespace, so the call is made
      // even then.
      uint32_t index = 0;
      if (IsValInWordNamespace()) index = FindStyle(*this, m_cursor.value);
      table->SetTableStyle(index);
      break;
    }
    case El::bidiVisual:
      Take();
      tf.rightToLeft = ReadValOnOff() ? 1 : 0;
      break;
    case El::jc:
      Take();
      // An unknown name keeps the earlier alignment instead of resetting it.
      if (const int32_t i = ReadJustification(*this); i >= 0) tf.alignment = static_cast<uint32_t>(i);
      break;
    case El::tblLayout:
      Take();
      tf.fixedLayout = ReadFixedLayout(*this);
      break;
    case El::tblLook:
      Take();
      tf.look = ReadTblLook();
      break;
    case El::tblStyleColBandSize:
    case El::tblStyleRowBandSize:
      Take();
      if (ReadValInteger(1))
        (el == Id(El::tblStyleColBandSize) ? tf.columnBandSize : tf.rowBandSize) = ClampBandSize(m_valInteger);
      break;
    case El::tblW: {
      Take();
      WidthValue w;
      ReadWidth(*this, w);
      // The table's width goes through SetTableWidth, whereas row and cell widths are validated
      // here and stored straight into their formats.
      table->SetTableWidth(w);
      break;
    }
    case El::tblInd:
      Take();
      // The cast keeps a negative indent as its two's complement bits: -108 becomes 0xFFFFFF94,
      // which reads as -108 again once converted to int32_t.
      tf.indent = static_cast<uint32_t>(ReadDxaWidth(*this));
      break;
    case El::tblBorders:
      Take();
      BeginTableBorderSides(Handler(&CImport::EndTableBorders));
      break;
    case El::tblCellMar:
      Take();
      // Seeded with the table's present margins, so a side that w:tblCellMar does not list keeps
      // its value when the end handler copies all four back.
      BeginTableMarginSides(tf.margins, true, Handler(&CImport::EndTableMargins));
      break;
    case El::shd:
      Take();
      ReadShading(tf.shading);
      break;
    default:
      break;  // w:tblpPr, w:tblOverlap, w:tblCellSpacing, w:tblCaption and the rest: not read
  }
}

// Collects border lines in m_tables.borders, one scratch set shared by table, row and cell
// borders. Starting from unset lines keeps those of an earlier element out; the given end handler
// must store the result before the next collection begins, since that overwrites it.
void CImport::BeginTableBorderSides(SaxHandler end) {
  m_tables.borders = UnsetBorders();
  InstallChildHandler(Handler(&CImport::ReadTableBorderSide), end);
}

// Works like the border collection but starts from inherited values rather than unset ones, so the
// end handlers can assign the whole set without a merge. strictSides is kept in the shared state
// because MarginSlot needs it later, when each side arrives.
void CImport::BeginTableMarginSides(const CellMargins& from, bool strictSides, SaxHandler end) {
  m_tables.margins = from;
  m_tables.strictMarginSides = strictSides;
  InstallChildHandler(Handler(&CImport::ReadTableMarginSide), end);
}

void CImport::ReadTableBorderSide() {
  const ElementFrame& f = CurrentFrame();
  const int32_t slot = BorderSideSlot(f.nsId, f.elementId);
  // An element that names no border side is passed over, and the negative slot must not reach the
  // array index below.
  if (slot < 0) return;
  Take();
  ReadBorder(m_tables.borders.lines[static_cast<size_t>(slot)]);
}

void CImport::ReadTableMarginSide() {
  const ElementFrame& f = CurrentFrame();
  const int32_t slot = MarginSlot(f.nsId, f.elementId, m_tables.strictMarginSides);
  if (slot < 0) return;
  Take();
  m_tables.margins[static_cast<size_t>(slot)] = static_cast<uint32_t>(ReadDxaWidth(*this));
}

void CImport::EndTableBorders() {
  // Assigns the whole set, so a side that w:tblBorders did not list ends up unset, whatever line
  // the format held before.
  if (CTbl* t = CurrentTable()) t->Format().borders = m_tables.borders;
}

void CImport::EndTableMargins() {
  if (CTbl* t = CurrentTable()) t->Format().margins = m_tables.margins;
}

// ---- w:tblPrEx ----------------------------------------------------------------------------

void CImport::ReadTablePropertyExceptions() {
  CTbl* table = CurrentTable();
  const int32_t el = WordElement();
  if (!table || el < 0) return;
  RowFormat& rf = table->CurrentRowFormat();
  switch (static_cast<El>(el)) {
    case El::jc:
      Take();
      if (const int32_t i = ReadJustification(*this); i >= 0) rf.alignment = i;
      break;
    case El::shd:
      Take();
      ReadShading(rf.shading);
      break;
    case El::tblBorders:
      Take();
      BeginTableBorderSides(Handler(&CImport::EndRowBorders));
      break;
    case El::tblCellMar:
      Take();
      // Starts from the table's margins, not from those the row format holds. If the table has
      // left 108 and the exception gives only top 50, the row gets top 50 and left 108.
      BeginTableMarginSides(table->Format().margins, true, Handler(&CImport::EndRowMargins));
      break;
    case El::tblInd:
      Take();
      rf.indent = static_cast<uint32_t>(ReadDxaWidth(*this));
      break;
    case El::tblLayout:
      Take();
      rf.fixedLayout = ReadFixedLayout(*this);
      break;
    case El::tblLook:
      Take();
      rf.look = ReadTblLook();
      // A row look without horizontal bands also undoes banding state already set: the table's
      // count of rows in the band returns to 0, and bits 0x10 and 0x20 leave the row's conditional
      // bits, so 0x430 becomes 0x400.
      if (rf.look & look::kNoHorizontalBand) {
        table->HorizontalBandRows() = 0;
        rf.conditionalBits &= ~0x30u;
      }
      break;
    case El::tblW: {
      Take();
      WidthValue w;
      ReadWidth(*this, w);
      rf.width = ValidatedWidth(w);
      break;
    }
    default:
      break;
  }
}

void CImport::EndRowBorders() {
  // Merged where table borders are assigned: the row format may already hold lines, and the
  // collected set has unset entries for the sides not listed.
  if (CTbl* t = CurrentTable()) t->CurrentRowFormat().borders.MergeGiven(m_tables.borders);
}

void CImport::EndRowMargins() {
  if (CTbl* t = CurrentTable()) t->CurrentRowFormat().margins = m_tables.margins;
}

// ---- w:trPr -------------------------------------------------------------------------------

void CImport::ReadRowProperties() {
  CTbl* table = CurrentTable();
  const int32_t el = WordElement();
  if (!table || el < 0) return;
  RowFormat& rf = table->CurrentRowFormat();
  switch (static_cast<El>(el)) {
    case El::cantSplit:
      Take();
      rf.cannotSplit = ReadValOnOff() ? 1 : 0;
      break;
    case El::tblHeader:
      Take();
      rf.header = ReadValOnOff() ? 1 : 0;
      break;
    case El::jc:
      Take();
      if (const int32_t i = ReadJustification(*this); i >= 0) rf.alignment = i;
      break;
    case El::gridBefore:
    case El::gridAfter:
      Take();
      // Negative counts become 0 before the unsigned conversion, which would otherwise turn -2
      // into 4294967294 grid columns. A value that cannot be read leaves the count as it was.
      if (ReadValInteger(0))
        (el == Id(El::gridBefore) ? rf.gridBefore : rf.gridAfter) = m_valInteger < 1 ? 0u : static_cast<uint32_t>(m_valInteger);
      break;
    case El::wBefore:
      Take();
      ReadWidth(*this, rf.spaceBefore);
      break;
    case El::wAfter:
      Take();
      ReadWidth(*this, rf.spaceAfter);
      break;
    case El::trHeight: {
      Take();
      int32_t rule = 0;  // "atLeast" when absent
      uint32_t value = 0;
      // The rule and the value may come in either order, so both are gathered first and combined
      // after the loop.
      while (NextAttribute()) {
        if (!IsWordNs(m_cursor.nsId)) continue;
        if (m_cursor.id == Id(At::hRule)) {
          const int32_t i = FindSortedName(std::u16string_view(m_cursor.value), vals::kLineSpacingRule);
          // A rule that is present but unknown gives 1, unlike an absent one, which stays 0.
          rule = i < 0 ? 1 : i;
        } else if (m_cursor.id == Id(At::val)) {
          if (!ParseTwipsMeasure(m_cursor.value, value)) value = 0;
        }
      }
      rf.height = HeightFromRule(rule, value);
      break;
    }
    case El::ins:
    case El::del:
      // The element is taken only when ReadRowRevision accepts it; the other cases take theirs
      // unconditionally.
      if (ReadRowRevision(static_cast<El>(el))) Take();
      break;
    default:
      break;  // w:cnfStyle, w:divId, w:hidden, w:tblCellSpacing, w:trPrChange: not read
  }
}

// ---- w:tcPr -------------------------------------------------------------------------------

void CImport::ReadCellProperties() {
  CTbl* table = CurrentTable();
  const ElementFrame& frame = CurrentFrame();
  if (!table) return;
  // The extension element shares the local name tcPr with the Word element around it, so the
  // namespace has to be compared too. Its children get their own handler, and the parent's returns
  // at its end.
  if (frame.nsId == Id(Ns::Qx2600) && frame.elementId == Id(El::tcPr)) {
    Take();
    InstallChildHandler(Handler(&CImport::ReadCellExtension), Handler(&CImport::RestoreParentHandler));
    return;
  }
  const int32_t el = WordElement();
  if (el < 0) return;
  CellFormat& cf = table->CurrentCellFormat();
  // Shared by w:hMerge and w:vMerge. No w:val means continue, as in a bare w:vMerge; a value other
  // than restart or continue sets no flag. Flags are added with OR, so horizontal and vertical
  // merges can stand together in one cell.
  auto mergeValue = [&](uint32_t startFlag, uint32_t continueFlag) {
    if (!FindAttribute(At::val)) {
      cf.mergeFlags |= continueFlag;
      return;
    }
    const std::u16string_view v = m_cursor.value;
    if (v == u"restart") cf.mergeFlags |= startFlag;
    else if (v == u"continue") cf.mergeFlags |= continueFlag;
  };
  switch (static_cast<El>(el)) {
    case El::tcW: {
      Take();
      WidthValue w;
      ReadWidth(*this, w);
      cf.width = ValidatedWidth(w);
      break;
    }
    case El::gridSpan:
      Take();
      if (ReadValInteger(1)) cf.gridSpan = ClampGridSpan(m_valInteger);
      break;
    case El::hMerge:
      Take();
      mergeValue(cmerge::kHorizontalStart, cmerge::kHorizontalContinue);
      break;
    case El::vMerge:
      Take();
      mergeValue(cmerge::kVerticalStart, cmerge::kVerticalContinue);
      break;
    case El::vAlign:
      Take();
      if (FindAttribute(At::val)) cf.verticalAlignment = FindSortedName(std::u16string_view(m_cursor.value), kCellVerticalAlignment);
      break;
    case El::shd:
      Take();
      ReadShading(cf.shading);
      break;
    case El::tcBorders:
      Take();
      BeginTableBorderSides(Handler(&CImport::EndCellBorders));
      break;
    case El::tcMar:
      Take();
      // Starts from the current row's margins, which themselves start from the table's when
      // w:tblPrEx gives any. The row's exceptions must therefore be read before its cells. Left
      // and right are accepted in both namespaces here.
      BeginTableMarginSides(table->CurrentRowFormat().margins, false, Handler(&CImport::EndCellMargins));
      break;
    default:
      break;  // w:cnfStyle, w:noWrap, w:textDirection, w:hideMark and the rest: not read
  }
}

void CImport::EndCellBorders() {
  if (CTbl* t = CurrentTable()) t->CurrentCellFormat().borders.MergeGiven(m_tables.borders);
}

void CImport::EndCellMargins() {
  if (CTbl* t = CurrentTable()) t->CurrentCellFormat().margins = m_tables.margins;
}

void CImport::ReadCellExtension() {
  const ElementFrame& f = CurrentFrame();
  if (f.nsId != Id(Ns::Qx2600)) return;
  CTbl* table = CurrentTable();
  // The extension writes to the cell's entry, not to the cell format, so it needs a cell that has
  // already begun.
  if (!table || !table->CurrentCell()) return;
  const int32_t el = f.elementId;
  if (el == Id(El::name) || el == Id(El::f) || el == Id(El::numFmt)) {
    Take();
    // Remembers which text is being collected, 0 name, 1 formula, 2 number format, because the
    // text is complete only when EndCellExtensionText runs.
    m_tables.extensionText = el == Id(El::name) ? 0 : el == Id(El::f) ? 1 : 2;
    CollectElementText(Handler(&CImport::EndCellExtensionText));
  } else if (el == Id(El::t)) {
    Take();
    while (NextAttribute()) {
      if (m_cursor.id != Id(At::val) || m_cursor.nsId != Id(Ns::Qx2600)) continue;
      uint8_t option = 0;
      // Text that does not parse as an 8-bit number leaves the option unchanged.
      if (ParseUInt8(m_cursor.value, option)) table->CurrentCell()->entry.option = option;
    }
  }
}

void CImport::EndCellExtensionText() {
  // Comes before the early return so that the text handler is cleared on every path, including for
  // empty text, which leaves the entry's index as it was.
  ClearTextHandler();
  CTbl* table = CurrentTable();
  if (!table || !table->CurrentCell() || m_collectedText.empty()) return;
  // The entry stores an index into the document's cell-text table rather than the text, so cells
  // with the same formula can share one string.
  const uint32_t index = m_tables.cellTexts.FindOrAdd(m_collectedText);
  CellEntry& e = table->CurrentCell()->entry;
  (m_tables.extensionText == 0 ? e.nameText : m_tables.extensionText == 1 ? e.formulaText : e.numberFormatText) = index;
}

}  // namespace kw
