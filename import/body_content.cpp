// Above the paragraph: the children of w:body and of the other story roots, the chain of
// block and inline dispatchers, the end of a story and the step from one section to the
// next, and the text width that the tab rules use.
#include <algorithm>

#include "drawing/drawing_objects.h"
#include "frame/error.h"
#include "import/import.h"

namespace kw {

// Only altChunk and sectPr are special directly under the body; the rest goes down the chain of
// dispatchers, from block content to revision marks to range marks. Each one handles the elements
// it knows and passes on the others, so an element unknown to all of them ends in ReadRangeMarks
// without Take().
void CImport::ReadBodyChild() {
  const int32_t el = WordElement();
  if (el == Id(El::altChunk)) {
    Take();  // alternative-format chunks are not imported
  } else if (el == Id(El::sectPr)) {
    // The body's last section was read in the structure pass.
  } else {
    ReadBlockContent();
  }
}

void CImport::ReadStoryChild() {
  if (IsWordElement(El::altChunk)) {
    Take();
    return;
  }
  ReadBlockContent();
}

void CImport::ReadBlockContent() {
  const int32_t el = WordElement();
  if (el == Id(El::customXml)) {
    Take();
    // The wrapper itself adds nothing: its children come back to ReadBlockContent, so wrappers can
    // be nested to any depth.
    InstallChildHandler(Handler(&CImport::ReadCustomXmlBlockChild), Handler(&CImport::RestoreParentHandler));
  } else if (el == Id(El::p)) {
    Take();
    BeginParagraph();
  } else if (el == Id(El::tbl)) {
    Take();
    ReadTable();
  } else if (el == Id(El::sdt)) {
    Take();
    BeginContentControl(Handler(&CImport::ReadSdtBlockChild));
  } else {
    ReadRevisionAndPermissionMarks();
  }
}

void CImport::ReadCustomXmlBlockChild() {
  if (IsWordElement(El::customXmlPr)) return;
  ReadBlockContent();
}

// Adds to the inline elements those that have a meaning only within a paragraph. A subdocument
// reference is taken, but nothing is imported for it.
void CImport::ReadParagraphContent() {
  const int32_t el = WordElement();
  if (el == Id(El::subDoc)) {
    Take();
  } else if (el == Id(El::fldSimple)) {
    Take();
    ReadFldSimple();
  } else if (el == Id(El::hyperlink)) {
    Take();
    ReadHyperlink();
  } else {
    ReadInlineContent();
  }
}

void CImport::ReadInlineContent() {
  const int32_t el = WordElement();
  if (el == Id(El::r)) {
    Take();
    BeginRun();
  } else if (el == Id(El::customXml)) {
    Take();
    InstallChildHandler(Handler(&CImport::ReadCustomXmlRunChild), Handler(&CImport::RestoreParentHandler));
  } else if (el == Id(El::smartTag)) {
    Take();
    InstallChildHandler(Handler(&CImport::ReadSmartTagChild), Handler(&CImport::RestoreParentHandler));
  } else if (el == Id(El::bdo)) {
    Take();
    ReadBidiOverride();
  } else if (el == Id(El::dir)) {
    Take();
    ReadBidiEmbedding();
  } else if (el == Id(El::sdt)) {
    Take();
    BeginContentControl(Handler(&CImport::ReadSdtRunChild));
  } else {
    ReadRevisionAndPermissionMarks();
  }
}

void CImport::ReadCustomXmlRunChild() {
  if (IsWordElement(El::customXmlPr)) return;
  // Goes back to the paragraph level rather than to ReadInlineContent, so that a hyperlink or
  // simple field inside the wrapper is still read.
  ReadParagraphContent();
}

void CImport::ReadSmartTagChild() {
  if (IsWordElement(El::smartTagPr)) return;
  ReadParagraphContent();
}

void CImport::ReadRevisionAndPermissionMarks() {
  const int32_t el = WordElement();
  if (el == Id(El::proofErr)) {
    Take();
  } else if (el == Id(El::ins) || el == Id(El::del) || el == Id(El::moveFrom) || el == Id(El::moveTo)) {
    Take();
    ReadRevisionElement();
  } else if (el == Id(El::permStart)) {
    Take();
    ReadPermissionStart();
  } else if (el == Id(El::permEnd)) {
    Take();
    ReadPermissionEnd();
  } else {
    ReadRangeMarks();
  }
}

void CImport::ReadRangeMarks() {
  static constexpr El kIgnored[] = {
      El::commentRangeStart, El::commentRangeEnd,
      El::customXmlDelRangeStart, El::customXmlDelRangeEnd, El::customXmlInsRangeStart,
      El::customXmlInsRangeEnd, El::customXmlMoveFromRangeStart, El::customXmlMoveFromRangeEnd,
      El::customXmlMoveToRangeStart, El::customXmlMoveToRangeEnd, El::moveFromRangeStart,
      El::moveFromRangeEnd, El::moveToRangeStart, El::moveToRangeEnd};
  const int32_t el = WordElement();
  if (el == Id(El::bookmarkStart)) {
    Take();
    ReadBookmarkStart();
  } else if (el == Id(El::bookmarkEnd)) {
    Take();
    ReadBookmarkEnd();
  } else if (std::any_of(std::begin(kIgnored), std::end(kIgnored), [&](El e) { return Id(e) == el; })) {
    // Taken without any action, so these range ends leave no trace in the imported text.
    Take();
  }
}

// Bookmarks and open fields are settled before the closing paragraph is written, and the section
// positions are set after it, because they are read from the text length.
void CImport::EndStory() {
  FlushBookmarks();
  AbandonOpenFields();
  // The flag set below keeps a second call from writing another end mark; the section positions
  // are still refreshed.
  if ((m_modeFlags & mode::kStoryClosed) == 0) {
    uint8_t* f = m_hostParaFormat.data();
    // Bytes 62 to 93 are cleared as a whole before the nonzero values go in, so that no earlier
    // setting reaches the closing paragraph.
    std::fill(f + 62, f + 94, uint8_t{0});
    StoreLE16(f + 62, 1);
    StoreLE32(f + 86, 0x40000000u);
    StoreLE32(f + 90, 0x50000000u);
    StoreLE16(f + 14, 0x0220);
    StoreLE16(f + 16, 15);
    StoreLE16(f + 18, 0);
    FlushCharacterFormat(1);
    m_currentBuilder->AppendUnit(kStoryEnd);
    EmitParagraph();
    m_modeFlags |= mode::kStoryClosed;
    m_modeFlags &= ~(mode::kListNumberWritten | mode::kParagraphState6 | mode::kFramedPageNumber);
    m_paragraphState &= ~pstate::kMarkRevisionsMoved;
    // The same starting values are put back once the paragraph is out, so the next user of this
    // buffer does not depend on what the emission left there.
    std::fill(f + 62, f + 94, uint8_t{0});
    StoreLE16(f + 62, 1);
    StoreLE32(f + 86, 0x40000000u);
    StoreLE32(f + 90, 0x50000000u);
  }
  if (IsMainStory() && !m_sections.empty()) {
    m_modeFlags &= ~mode::kSectionBreak;
    const uint32_t t = m_currentBuilder->TextLength();
    if (ImportSection* s = CurrentSection()) s->lastPosition = t;
    m_currentBuilder->sectionEnd = t;
    auto& marks = m_currentBuilder->SectionMarks();
    if (!marks.empty()) marks.back().last = t;
  }
}

// Closes the current section at the present text length, in the section record, the builder and
// the last section mark alike, then opens the next one if there is one.
void CImport::EndSection(bool last) {
  m_modeFlags &= ~mode::kSectionBreak;
  const uint32_t t = m_currentBuilder->TextLength();
  if (ImportSection* s = CurrentSection()) s->lastPosition = t;
  m_currentBuilder->sectionEnd = t;
  auto& marks = m_currentBuilder->SectionMarks();
  if (!marks.empty()) marks.back().last = t;
  if (last || m_currentSection + 1 >= m_sections.size()) return;
  ++m_currentSection;
  // The next section starts one unit after the end of this one: an end at 120 gives a start at
  // 121. Its mark carries a number counted from 1 and a provisional end of 0, which the next
  // EndSection or EndStory replaces.
  m_sections[m_currentSection].firstPosition = t + 1;
  // Must follow the step to the next section, since the width is taken from m_currentSection.
  UpdateColumnWidth();
  m_currentBuilder->AddSectionMark({static_cast<uint32_t>(m_currentSection + 1), t + 1, 0});
}

void CImport::UpdateColumnWidth() {
  const ImportSection* s = m_currentSection < m_sections.size() ? &m_sections[m_currentSection] : nullptr;
  if (!s || s->columnCount == 0) {
    m_availableWidth = 0;
    return;
  }
  // Computed in 64 bits so that large margins give a negative number instead of wrapping; that
  // then counts as 0.
  const int64_t w = int64_t{s->pageWidth} - s->margins[0] - s->margins[2];
  const int64_t positive = std::max<int64_t>(w, 0);
  int64_t width = 0;
  switch (m_destination) {
    case dest::kMain:
      if (s->columnCount == 1) {
        width = positive;
      } else if (s->flags & ImportSection::kEqualColumns) {
        // With 9360 between the margins, two columns and a spacing of 720, each column gets (9360
        // - 720) / 2 = 4320. Several columns of unequal width leave the width at 0.
        width = (positive - int64_t{s->columnCount - 1} * s->columnSpacings[0]) / s->columnCount;
      }
      break;
    case dest::kHeaderFooter:
      width = positive;
      break;
    case dest::kMainTextFrame:
    case dest::kHeaderTextFrame:
      width = m_currentTextFrame ? std::max<int64_t>(m_currentTextFrame->textWidth, 0) : 0;
      break;
    default:
      width = 0;
      break;
  }
  // Spacings wider than the text area make the quotient negative, which becomes 0 here.
  m_availableWidth = static_cast<uint32_t>(std::clamp<int64_t>(width, 0, 0x7FFFFFFF));
}

}  // namespace kw
