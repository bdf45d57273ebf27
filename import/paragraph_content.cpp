// w:p and w:r: what a paragraph starts from, which children of a run reach the host text
// and how, and how a paragraph ends, is dropped or ends its section.
#include "frame/error.h"
#include "import/import.h"
#include "import/symbol_reader.h"
#include "parts/styles_import.h"
#include "util/text_helpers.h"

namespace kw {

void CImport::BeginParagraph() {
  m_paragraphState = 0;
  m_paragraphSerial = m_startCount;
  const uint32_t style = m_styles.defaultParagraphStyle;
  if (InTableCell()) {
    // A cell's paragraph starts from the table's formats (a styled table) or the document
    // defaults; the style's recorded properties are replayed over them later.
    CTbl* table = CurrentTable();
    if (!table || !table->RestoreCellStartFormats()) {
      m_paraFormat.Assign(m_defaultParaFormat);
      m_charFormat.Assign(m_defaultCharFormat);
    }
    m_paraFormat.style = style;
    m_charFormat.style = style;
    m_paraFormat.paragraphFlags |= pflag::kInTableCell;
    m_runBaseFormat.Assign(m_charFormat);
  } else {
    // Elsewhere from the default paragraph style, or from the document defaults when there
    // is none.
    if (style != 0 && ApplyParagraphStyle(*this, style)) {
      m_paraFormat.style = style;
      m_charFormat.style = style;
    } else {
      m_paraFormat.Assign(m_defaultParaFormat);
      m_charFormat.Assign(m_defaultCharFormat);
    }
    m_runBaseFormat.Assign(m_charFormat);
    m_paragraphState |= pstate::kStyleApplied;
  }
  SelectFontForCharacter(*this, 0x0001);
  InstallChildHandler(Handler(&CImport::ReadParagraphChild), Handler(&CImport::EndParagraphElement));
}

void CImport::ReadParagraphChild() {
  if (IsWordElement(El::pPr)) {
    Take();
    InstallChildHandler(Handler(&CImport::ReadParagraphProperties), Handler(&CImport::EndParagraphProperties));
    return;
  }
  if ((m_paragraphState & pstate::kFormatFlushed) == 0) EndParagraphProperties();
  ReadParagraphContent();
}

void CImport::BeginRun() {
  m_charFormat.Assign(m_runBaseFormat);
  m_paragraphState |= pstate::kRunStarted;
  InstallChildHandler(Handler(&CImport::ReadRunContent), Handler(&CImport::RestoreParentHandler));
}

void CImport::ReadRunContent() {
  const int32_t el = WordElement();
  switch (static_cast<El>(el)) {
    case El::t:
    case El::delText:
      if (CanAddRunText()) {
        m_capsSuspended = false;
        m_charHandler = TextHandler(&CImport::AppendTextHandler);
        InstallEndCallback(Handler(&CImport::EndRunText));
      }
      break;
    case El::tab:
      AppendRunCharacter(0x0009);
      break;
    case El::cr:
      AppendRunCharacter(0x000B);
      break;
    case El::br: {
      std::u16string type;
      bool hasType = false;
      while (NextAttribute()) {
        if (m_cursor.id == Id(At::type)) {
          type = m_cursor.value;
          hasType = true;
        }
      }
      if (hasType && type == u"page") {
        AppendRunCharacter(0x000C);
        UpdateColumnWidth();
      } else if (hasType && type == u"column") {
        AppendRunCharacter(0x000E);
        UpdateColumnWidth();
      } else if (!hasType || type == u"textWrapping") {
        AppendRunCharacter(0x000B);
      }
      break;
    }
    case El::softHyphen:
      AppendRunCharacter(0x001F);
      break;
    case El::noBreakHyphen: {
      const char16_t hyphen = u'-';
      AppendText(&hyphen, 1);
      break;
    }
    case El::rPr:
      Take();
      InstallChildHandler(Handler(&CImport::ReadRunProperties), Handler(&CImport::EndRunProperties));
      break;
    case El::sym:
      Take();
      if (CanAddRunText()) ReadSymbolElement(*this);
      break;
    case El::fldChar:
      Take();
      ReadFldChar();
      break;
    case El::instrText:
    case El::delInstrText:
      Take();
      ReadInstrText();
      break;
    case El::pgNum:
      Take();
      ImportPageNumberField(0, false, true);
      break;
    case El::drawing:
      // Pictures of DrawingML frames (drawing/frames/).
      if (CanAddRunText()) {
        Take();
        ReadDrawing();
      }
      break;
    case El::pict:
    case El::object:
      // VML pictures and shapes, embedded objects (drawing/vml/).
      ReadPictOrObject();
      break;
    default:
      // Footnote and comment references and the rest are skipped with their content.
      break;
  }
}

void CImport::EndRunText() { ClearTextHandler(); }

bool CImport::CanAddRunText() {
  if (m_charFormat.Has(cflag::kVanish)) return false;
  FieldStackEntry* top = m_fields.Top();
  if (!top) return true;
  // A field's instruction part shows nothing; a page field's result reopens its mark.
  if (top->character < fchar::kSeparate) return false;
  if (top->flags & fstack::kPageField) ResumeFieldResult();
  return (top->flags & fstack::kDropResult) == 0;
}

void CImport::AppendCharacter(char16_t c, bool flush) {
  if (m_fields.flagWord & fresult::kPlaceholderPending) InsertResultPlaceholder();
  m_currentBuilder->AppendUnit(c);
  if (flush) FlushCharacterFormat(0);
}

void CImport::AppendObjectAnchor() {
  if (m_fields.flagWord & fresult::kPlaceholderPending) InsertResultPlaceholder();
  m_currentBuilder->AppendUnit(kFirstAnchorChar);
  ++m_currentBuilder->objectCount;
  FlushCharacterFormat(0);
}

void CImport::AppendRunCharacter(char16_t c) {
  if (!CanAddRunText()) return;
  AppendCharacter(c, true);
  FlushCharacterFormat(0);
}

void CImport::AppendText(const char16_t* text, size_t n) {
  if (n == 0 || !CanAddRunText()) return;
  if (m_fields.flagWord & fresult::kPlaceholderPending) InsertResultPlaceholder();
  // A symbol-font character ends upper-casing for the rest of the element's text, which
  // the parser may deliver in several pieces.
  bool upper = m_charFormat.Has(cflag::kCaps) && !m_capsSuspended;
  const auto printable = [](char16_t ch) { return static_cast<char16_t>(ch - 0x20) < 0x5F; };
  for (size_t i = 0; i < n; ++i) {
    // Printable ASCII, the common case: every such character gets the same font (the
    // ascii slot or a right-to-left run's cs slot, no code page to decide), so the font is
    // chosen once for the stretch, which goes in at once.
    if (!upper && printable(text[i])) {
      size_t end = i + 1;
      while (end < n && printable(text[end])) ++end;
      SelectFontForCharacter(*this, text[i]);
      m_currentBuilder->AppendUnits(text + i, end - i);
      i = end - 1;
      continue;
    }
    // Every other unit is placed on its own: its slot, character set and code page depend
    // on the character.
    char16_t c = text[i];
    if (c < 0x20 && c != 0x0009) continue;
    if (c >= 0xFDD0 && c <= 0xFDEF) continue;
    if (c >= 0xDC00 && c <= 0xDFFF) continue;  // a low surrogate without its high one
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= n || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) continue;
      SelectFontForCharacter(*this, c);
      m_currentBuilder->AppendUnit(c);
      SelectFontForCharacter(*this, text[i + 1]);
      m_currentBuilder->AppendUnit(text[++i]);
      continue;
    }
    if (upper) {
      if (c >= 0xF020 && c <= 0xF0FF) upper = false, m_capsSuspended = true;  // symbol-font characters stay
      else c = UpperCaseChar(c);
      SelectFontForCharacter(*this, c);
      m_currentBuilder->AppendUnit(c);
      continue;
    }
    SelectFontForCharacter(*this, c);
    // The characters after it that would get the same font choice go in with it.
    size_t end = i + 1;
    if (m_fonts.choiceRepeats && c >= 0x80) {
      const uint64_t key = FontSelectionKey(c);
      while (end < n && text[end] >= 0x80 && (text[end] < 0xD800 || text[end] > 0xDFFF) &&
             !(text[end] >= 0xFDD0 && text[end] <= 0xFDEF) && FontSelectionKey(text[end]) == key)
        ++end;
    }
    m_currentBuilder->AppendUnits(text + i, end - i);
    i = end - 1;
  }
  FlushCharacterFormat(0);
}

void CImport::ReadBidiOverride() {
  std::u16string val;
  bool hasVal = false;
  while (NextAttribute()) {
    if (m_cursor.id == Id(At::val)) val = m_cursor.value, hasVal = true;
  }
  const bool rtl = val == u"rtl";
  if (hasVal && !rtl && val != u"ltr") {
    InstallChildHandler(Handler(&CImport::ReadParagraphContent), Handler(&CImport::RestoreParentHandler));
    return;
  }
  if (!CanAddRunText()) {
    InstallChildHandler(Handler(&CImport::ReadParagraphContent), Handler(&CImport::RestoreParentHandler));
    return;
  }
  const char16_t mark = IsWordElement(El::bdo) ? (rtl ? 0x202E : 0x202D) : (rtl ? 0x202B : 0x202A);
  AppendCharacter(mark, true);
  FlushCharacterFormat(0);
  InstallChildHandler(Handler(&CImport::ReadParagraphContent), Handler(&CImport::EndBidiRun));
}

void CImport::ReadBidiEmbedding() { ReadBidiOverride(); }

void CImport::EndBidiRun() {
  if (CanAddRunText()) {
    AppendCharacter(0x202C, true);
    FlushCharacterFormat(0);
  }
}

bool CImport::IsLastParagraphOfStory() const { return m_paragraphSerial == m_bodyLastParagraph; }

void CImport::EndParagraphElement() {
  if ((m_paragraphState & pstate::kFormatFlushed) == 0) EndParagraphProperties();
  ParagraphBuilder& b = *m_currentBuilder;
  const bool endsSection = (m_modeFlags & mode::kSectionBreak) != 0;
  const bool empty = b.TextLength() == b.paragraphEnd;
  if (!endsSection) {
    // A mark whose own run properties hide it counts as hidden too.
    const bool markHidden = (m_paragraphState & pstate::kMarkProperties) && m_markFormat.Has(cflag::kVanish);
    bool inHiddenField = false;
    if (FieldStackEntry* top = m_fields.Top()) {
      if (top->character >= fchar::kSeparate && (top->flags & fstack::kPageField)) ResumeFieldResult();
      inHiddenField = top->character < fchar::kSeparate || (top->flags & fstack::kDropResult);
    }
    const bool suppressed = m_charFormat.Has(cflag::kVanish) || markHidden || inHiddenField;
    // In a cell, the cell's last paragraph stays even then.
    if (suppressed && empty && !(InTableCell() && CurrentCellLastParagraph() == m_paragraphSerial)) {
      m_paragraphState = 0;
      return;
    }
  }
  const bool markHasProperties = (m_paragraphState & pstate::kMarkProperties) != 0;
  m_charFormat.Assign(markHasProperties ? m_markFormat : m_runBaseFormat);
  SelectFontForCharacter(*this, 0x0001);
  if (m_paragraphState & pstate::kCarryBookmark) CarryBookmarkOverParagraphEnd();
  // A paragraph mark that was inserted or deleted takes those marks while it is flushed.
  const bool markRevisions = (m_paragraphState & (pstate::kMarkInsertion | pstate::kMarkDeletion)) != 0;
  if (markRevisions) {
    m_paragraphState |= pstate::kMarkRevisionsMoved;
    if (m_paragraphState & pstate::kMarkInsertion) m_revisions.insertion = m_revisions.markInsertion;
    if (m_paragraphState & pstate::kMarkDeletion) m_revisions.deletion = m_revisions.markDeletion;
    m_revisions.markInsertion = RevisionMark{};
    m_revisions.markDeletion = RevisionMark{};
  }
  const bool revisionsMoved = (m_paragraphState & pstate::kMarkRevisionsMoved) != 0;
  if (endsSection) {
    if (b.TextLength() == 0) {
      EndParagraph(!revisionsMoved && IsLastParagraphOfStory());
    } else if (!revisionsMoved && empty) {
      const bool previousEndedHere = m_currentSection > 0 && m_sections[m_currentSection - 1].lastPosition == b.TextLength();
      if (previousEndedHere) EndParagraph(false);
    } else {
      EndParagraph(false);
    }
    m_modeFlags &= ~(mode::kListNumberWritten | mode::kParagraphState6 | mode::kFramedPageNumber);
    uint8_t* f = m_hostParaFormat.data();
    std::fill(f + 62, f + 94, uint8_t{0});
    StoreLE16(f + 62, 1);
    StoreLE32(f + 86, 0x40000000u);
    StoreLE32(f + 90, 0x50000000u);
    EndSection(false);
  } else {
    const bool storyWantsFinal =
        (IsMainStory() && empty) || m_destination == dest::kHeaderFooter || m_destination == dest::kMainTextFrame ||
        m_destination == dest::kHeaderTextFrame;
    EndParagraph(IsLastParagraphOfStory() && !revisionsMoved && !InTableCell() && storyWantsFinal);
  }
  if (markRevisions) {
    if (m_paragraphState & pstate::kMarkInsertion) m_revisions.insertion = RevisionMark{};
    if (m_paragraphState & pstate::kMarkDeletion) m_revisions.deletion = RevisionMark{};
  }
  m_paragraphState = 0;
}

}  // namespace kw
