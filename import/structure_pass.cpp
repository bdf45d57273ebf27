// The structure pass over a story (pass 4): it emits no text; it makes one section per
// w:sectPr with its page settings, notes which paragraph ends each section and whether
// that paragraph shows anything, and gives the document its page.
#include <algorithm>

#include "frame/error.h"
#include "import/import.h"

namespace kw {

namespace {
// The transitional and the strict namespace both count, so documents saved in either form are read
// alike.
bool IsWordNs(int32_t ns) { return ns == Id(Ns::WordMain) || ns == Id(Ns::StrictWordMain); }
}  // namespace

void CImport::PrepassBody() {
  const int32_t el = WordElement();
  if (el == Id(El::sectPr)) {
    // A section element directly in the body describes the last section; outside the main story it
    // is skipped without creating one.
    if (IsMainStory()) BeginSectionProperties();
  } else if (el == Id(El::altChunk)) {
    // Alternative-format chunks are not imported.
  } else {
    PrepassBlock();
  }
}

void CImport::PrepassBlock() {
  const int32_t el = WordElement();
  if (el == Id(El::customXml)) {
    // The wrapper's children come back to this same method, so paragraphs and tables are found
    // however deeply such wrappers are nested.
    InstallChildHandler(Handler(&CImport::PrepassBlock), Handler(&CImport::RestoreParentHandler));
  } else if (el == Id(El::p)) {
    PrepassParagraph();
  } else if (el == Id(El::tbl)) {
    PrepassTable();
  } else if (el == Id(El::sdt)) {
    PushContentControlPrepass(sdtlevel::kBlock);
  }
}

void CImport::PrepassBlockChildren() { PrepassBlock(); }

void CImport::PrepassParagraph() {
  // The start count at this moment becomes the paragraph's serial. It is stored before any child
  // is read, so a w:sectPr in the paragraph's own properties makes BeginSection record this
  // paragraph as the section's last.
  m_lastParagraphSerial = m_startCount;
  InstallChildHandler(Handler(&CImport::PrepassParagraphChild), Handler(&CImport::EndPrepassParagraph));
}

// Section-break mode covers only the paragraph that holds the section properties; left on, text in
// later paragraphs would mark that section's break as having content.
void CImport::EndPrepassParagraph() { m_sectionBreakMode = false; }

void CImport::PrepassParagraphChild() {
  const int32_t el = WordElement();
  if (el == Id(El::pPr)) {
    InstallChildHandler(Handler(&CImport::PrepassParagraphPropertiesChild), Handler(&CImport::RestoreParentHandler));
  } else if (el == Id(El::r)) {
    // Runs matter only once this paragraph's properties have opened a section. That works because
    // w:pPr comes before the runs; in other paragraphs the runs are passed over.
    if (m_sectionBreakMode)
      InstallChildHandler(Handler(&CImport::PrepassRunChild), Handler(&CImport::RestoreParentHandler));
  } else {
    PrepassInline();
  }
}

void CImport::PrepassParagraphPropertiesChild() {
  // Section properties inside a table cell are ignored: a section can end only at a paragraph
  // outside tables.
  if (IsWordElement(El::sectPr) && IsMainStory() && m_prepassTableDepth == 0) BeginSectionProperties();
}

void CImport::PrepassRunChild() {
  const int32_t el = WordElement();
  ImportSection* s = CurrentSection();
  if (!s) return;
  // These elements put something in the paragraph without any w:t, so they count as content by
  // themselves.
  if (el == Id(El::cr) || el == Id(El::noBreakHyphen) || el == Id(El::softHyphen) || el == Id(El::tab)) {
    s->flags |= ImportSection::kBreakHasContent;
  } else if (el == Id(El::t)) {
    // The text handler stays installed only until the end callback clears it, so text after this
    // w:t does not reach PrepassRunText.
    m_charHandler = TextHandler(&CImport::PrepassRunText);
    InstallEndCallback(Handler(&CImport::EndPrepassRunText));
  }
}

void CImport::PrepassRunText(const char16_t* /*text*/, size_t length) {
  // An empty w:t shows nothing and must not set the flag; a single space has length 1 and does set
  // it.
  if (length == 0) return;
  if (ImportSection* s = CurrentSection()) s->flags |= ImportSection::kBreakHasContent;
}

void CImport::EndPrepassRunText() { ClearTextHandler(); }

void CImport::PrepassInline() {
  const int32_t el = WordElement();
  if (el == Id(El::fldSimple) || el == Id(El::hyperlink) || el == Id(El::bdo) || el == Id(El::dir) ||
      el == Id(El::customXml) || el == Id(El::smartTag) || el == Id(El::ins) || el == Id(El::del) ||
      el == Id(El::moveFrom) || el == Id(El::moveTo)) {
    InstallChildHandler(Handler(&CImport::PrepassInline), Handler(&CImport::RestoreParentHandler));
  } else if (el == Id(El::sdt)) {
    PushContentControlPrepass(sdtlevel::kRun);
  }
  // w:subDoc, w:r, w:permStart, w:permEnd, w:proofErr and the rest: nothing to collect.
}

void CImport::EndPrepassBody() {
  // Recorded for every story, before the return for stories that have no sections of their own.
  m_bodyLastParagraph = m_lastParagraphSerial;
  if (!IsMainStory()) return;
  // A body without any w:sectPr still needs one section, because front() below requires it. Finish
  // is called here since no EndSectionProperties will run for it.
  if (m_sections.empty()) {
    BeginSection();
    m_sections.back().Finish(m_pageBorderOptions);
  } else {
    // The last section is stretched to the body's last paragraph, so paragraphs after the last
    // w:sectPr still belong to a section.
    m_sections.back().lastParagraph = m_bodyLastParagraph;
  }
  if (m_sections.size() > 0xFFFF) ThrowError(err::kInconsistentData);
  // The document has a single page setting and takes it from the first section; later sections
  // keep their own sizes.
  const ImportSection& first = m_sections.front();
  std::array<uint16_t, 4> margins{};
  for (size_t i = 0; i < 4; ++i) margins[i] = static_cast<uint16_t>(first.host.margins[i]);
  m_docData.SetPage(first.pageWidth, first.pageHeight, margins);
  m_sectionBreakMode = false;
}

void CImport::BeginSection() {
  // The section count travels as a u16: a document with more sections is refused cleanly.
  if (m_sections.size() >= 0xFFFF) ThrowError(err::kInconsistentData);
  // Taken before the append, so it is the zero-based index of the new section; the number set
  // below is one-based. The first section has index 0 and number 1.
  m_currentSection = m_sections.size();
  m_sections.emplace_back();
  ImportSection& s = m_sections.back();
  s.number = static_cast<uint32_t>(m_sections.size());
  // For properties inside a paragraph this is that paragraph; for properties directly in the body
  // it is the last paragraph seen so far.
  s.lastParagraph = m_lastParagraphSerial;
  m_sectionBreakMode = true;
  // Inherited before the section's own properties are read, so a w:start in its w:pgNumType
  // replaces the inherited value.
  if (m_sections.size() > 1) s.InheritPageNumberStart(m_sections[m_sections.size() - 2]);
}

void CImport::BeginSectionProperties() {
  // The section must exist before the handlers are installed, since ReadSectionProperty fills
  // whatever CurrentSection returns.
  BeginSection();
  InstallChildHandler(Handler(&CImport::ReadSectionProperty), Handler(&CImport::EndSectionProperties));
}

void CImport::EndSectionProperties() {
  // Finish waits for the end of w:sectPr because its children can still change the settings until
  // then.
  if (ImportSection* s = CurrentSection()) s->Finish(m_pageBorderOptions);
}

void CImport::ReadSectionProperty() {
  ImportSection* s = CurrentSection();
  if (!s) return;
  const int32_t el = WordElement();
  // Matches the current attribute by name and namespace, so a same-named attribute from a foreign
  // namespace is ignored.
  auto attr = [&](At a) { return m_cursor.id == Id(a) && IsWordNs(m_cursor.nsId); };
  if (el == Id(El::pgSz)) {
    while (NextAttribute()) {
      uint32_t v = 0;
      if (attr(At::w)) {
        // An unreadable or zero size leaves the section's existing value, so a page never gets a
        // zero width or height from here.
        if (detail::ReadTwipsMeasure(m_cursor.value, v) && v != 0) s->pageWidth = v;
      } else if (attr(At::h)) {
        if (detail::ReadTwipsMeasure(m_cursor.value, v) && v != 0) s->pageHeight = v;
      } else if (attr(At::orient)) {
        const int32_t i = FindSortedName(std::u16string_view(m_cursor.value), vals::kOrientation);
        // The index in the sorted name table is itself the stored value, so reordering that table
        // would change its meaning. An unknown name gives a negative index and changes nothing.
        if (i >= 0) s->orientation = static_cast<uint32_t>(i);
      }
    }
  } else if (el == Id(El::pgMar)) {
    while (NextAttribute()) {
      int32_t signedValue = 0;
      uint32_t v = 0;
      auto margin = [&](size_t i) {
        // Margins may be negative, hence the signed reader. Unlike the page size, an unreadable
        // margin becomes 0 instead of keeping the old value.
        s->margins[i] = detail::ReadSignedTwipsMeasure(m_cursor.value, signedValue) ? signedValue : 0;
      };
      if (attr(At::left)) margin(0);
      else if (attr(At::top)) margin(1);
      else if (attr(At::right)) margin(2);
      else if (attr(At::bottom)) margin(3);
      else if (attr(At::header)) s->headerDistance = detail::ReadTwipsMeasure(m_cursor.value, v) ? v : 0;
      else if (attr(At::footer)) s->footerDistance = detail::ReadTwipsMeasure(m_cursor.value, v) ? v : 0;
    }
  } else if (el == Id(El::cols)) {
    while (NextAttribute()) {
      if (attr(At::num)) {
        int32_t n = 0;
        // The count is held between 1 and 45: 0 becomes 1, 60 becomes 45, and unreadable text
        // becomes 1.
        s->columnCount = ParseInt32(m_cursor.value, n) ? static_cast<uint32_t>(std::clamp(n, 1, 45)) : 1u;
      } else if (attr(At::space)) {
        uint32_t v = 0;
        // Slot 0 holds the common spacing of equal columns; with unequal columns the first
        // accepted w:col overwrites it.
        s->columnSpacings[0] = detail::ReadTwipsMeasure(m_cursor.value, v) ? v : 0;
      } else if (attr(At::equalWidth) || attr(At::sep)) {
        bool on = true;
        // An unreadable value counts as on.
        if (!ParseStOnOff(m_cursor.value, on)) on = true;
        const uint32_t bit = attr(At::sep) ? ImportSection::kLineBetween : ImportSection::kEqualColumns;
        s->flags = on ? (s->flags | bit) : (s->flags & ~bit);
      }
    }
    // Checked only after all attributes are read, since their order is free. For unequal columns
    // the w:num count is dropped and ReadSectionColumn counts afresh: w:num of 3 with two usable
    // w:col children gives 2.
    if ((s->flags & ImportSection::kEqualColumns) == 0) {
      s->columnCount = 0;
      InstallChildHandler(Handler(&CImport::ReadSectionColumn), Handler(&CImport::RestoreParentHandler));
    }
  } else if (el == Id(El::pgNumType)) {
    while (NextAttribute()) {
      if (attr(At::fmt)) {
        s->SetPageNumberFormat(FindSortedName(std::u16string_view(m_cursor.value), vals::kNumberFormat));
      } else if (attr(At::start)) {
        int32_t n = 1;
        s->pageNumberStart = ParseInt32(m_cursor.value, n) ? static_cast<uint32_t>(n) : 1u;
        // The presence of w:start is what restarts the numbering, even when its value is
        // unreadable and 1 is used.
        s->flags |= ImportSection::kRestartNumbering;
      }
    }
  } else if (el == Id(El::pgBorders)) {
    BeginPageBorders(*s);
  } else if (el == Id(El::headerReference) || el == Id(El::footerReference)) {
    ReadStoryReference(*s);
  } else if (el == Id(El::titlePg)) {
    if (ReadValOnOff()) s->flags |= ImportSection::kTitlePage;
    else s->flags &= ~ImportSection::kTitlePage;
  } else if (el == Id(El::type)) {
    while (NextAttribute()) {
      if (attr(At::val)) {
        const int32_t i = FindSortedName(std::u16string_view(m_cursor.value), vals::kSectionType);
        if (i >= 0) s->breakKind = static_cast<uint32_t>(i);
      }
    }
  }
  // Header and footer references and page borders are read with the header and footer pass.
}

void CImport::ReadSectionColumn() {
  ImportSection* s = CurrentSection();
  // The limit is tested before anything is stored, because columnCount is the index written below;
  // columns beyond kMaxColumns are dropped.
  if (!s || !IsWordElement(El::col) || s->columnCount >= ImportSection::kMaxColumns) return;
  uint32_t width = 0, space = 0;
  bool hasWidth = false;
  while (NextAttribute()) {
    if (!IsWordNs(m_cursor.nsId)) continue;
    uint32_t v = 0;
    if (m_cursor.id == Id(At::w)) {
      if (detail::ReadTwipsMeasure(m_cursor.value, v) && v != 0) width = v, hasWidth = true;
    } else if (m_cursor.id == Id(At::space)) {
      if (detail::ReadTwipsMeasure(m_cursor.value, v)) space = v;
    }
  }
  // A column without a usable width is skipped together with its spacing and leaves no gap: the
  // next w:col takes the same slot.
  if (!hasWidth) return;
  s->columnWidths[s->columnCount] = width;
  s->columnSpacings[s->columnCount] = space;
  ++s->columnCount;
}

}  // namespace kw
