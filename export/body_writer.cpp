// The body writer: one host story, block by block, paragraph by paragraph and character
// by character, into w:p, w:r, w:t, breaks and tracked changes under a parent node.
#include <algorithm>

#include "export/char_codes.h"
#include "export/wml_out.h"
#include "export/export.h"
#include "util/date_time.h"
#include "xml/wml_dom_node.h"

namespace kw {

using wml::Add;
using wml::Set;

namespace {
constexpr size_t kTextReserve = 65536;

}  // namespace

void CExport::RegisterBlockFonts() {
  const HostBlockReader& r = m_host.current;
  const uint32_t count = r.Count(HostCount::kFonts);
  m_blockFontMap.assign(count, 0);
  for (uint32_t i = 0; i < count; ++i) {
    m_blockFontMap[i] = m_root->m_fonts.RegisterFont(r.LoadFont(i), false);
  }
}

bool CExport::SelectParagraph(size_t index) {
  const HostBlockReader& r = m_host.current;
  const HostParagraph p = r.Paragraph(index);
  m_paraFirst = p.first;
  m_paraLast = p.last;
  m_paraAttr = r.ParagraphExt(index).value_or(HostParagraphExt{});
  m_paraStyle = nullptr;
  const std::vector<ExportStyleView>& styles = Styles();
  if (!StylesWritten() || styles.empty()) return false;  // no style is ever referred to
  size_t style = m_paraAttr.styleIndex;
  if (style == 0 || style > styles.size()) style = 1;
  m_paraStyle = &styles[style - 1];
  return true;
}

void CExport::SelectRunFormat(size_t index) {
  const HostBlockReader& r = m_host.current;
  m_run = m_host.runs[index];
  if (m_run.fontIndex == 0 || m_run.fontIndex > r.Count(HostCount::kFonts)) {
    m_charFormat = HostFontSpec{};
    m_charFormat.font.weight = 0;
  } else {
    m_charFormat = r.LoadFont(m_run.fontIndex - 1u);
  }
  m_runValues.baseline = m_run.baseline;
  m_runValues.colour = m_run.colour;
  m_runValues.shading = m_run.background;
  m_runValues.noProof = (m_run.option & 1) != 0;
  m_runValues.lcid = m_run.lcid;
  m_charStyle = nullptr;
  const std::vector<ExportStyleView>& styles = Styles();
  if (StylesWritten() && !styles.empty()) {
    size_t style = m_run.styleIndex;
    if (style == 0 || style > styles.size()) style = 1;
    if (styles[style - 1].type == 2) m_charStyle = &styles[style - 1];
  }
}

void CExport::RegisterParagraphList() {
  // The number takes the format of the run that covers the paragraph's first character:
  // the run that starts there (the next one when that is empty), the one the paragraph
  // starts inside, or the last run when none remains.
  const HostBlockReader& r = m_host.current;
  const std::vector<HostExportRun>& runs = m_host.runs;
  ListSource source;
  source.number.font.weight = 0;
  if (!runs.empty()) {
    size_t j = m_runIndex > 0 ? m_runIndex - 1 : 0;
    while (j < runs.size() && runs[j].first + runs[j].length <= m_paraFirst) ++j;
    if (j >= runs.size()) j = runs.size() - 1;
    const uint16_t font = runs[j].fontIndex;
    if (font != 0 && font <= r.Count(HostCount::kFonts)) source.number = r.LoadFont(font - 1u);
  }
  source.leftIndent = m_paraFormat.format.leftIndent;
  source.firstLineIndent = m_paraFormat.format.firstLineIndent;
  source.record = m_paraFormat.list;
  source.numberColour = m_paraFormat.list.borderColour;
  source.numberShading = m_paraFormat.list.shadingColour;
  source.names = &r.Names();
  const ListResult list = Lists().RegisterListFormat(source, m_root->m_fonts, m_root->m_symbolFont);
  m_paraFormat.listInstance = list.instance;
  m_paraFormat.listLevel = list.level;
}

CWmlDomNode* CExport::WriteRevisionMark(CWmlDomNode* parent, El element, uint32_t author, uint64_t date) {
  CWmlDomNode* mark = Add(parent, element);
  if (!mark) return nullptr;
  wml::SetInt(mark, At::id, m_root->NextMarkId());
  const UniqueStringTable& authors = m_host.authors;
  Set(mark, At::author, author != 0 && author <= authors.Count() ? authors.At(author) : u"Unknown");
  if (date != 0) {
    std::u16string text;
    // In local time, as the host's own readers expect (the text still ends in "Z").
    const DateTime when(date, 0, 5);
    if (when.FormatW3CDTF(text, DateTime::kOutputLocal)) Set(mark, At::date, text);
  }
  return mark;
}

CWmlDomNode* CExport::StartRun(CWmlDomNode* parent) {
  CWmlDomNode* wrapper = parent;
  if (m_run.inserted) wrapper = WriteRevisionMark(wrapper, El::ins, m_run.insertAuthor, m_run.insertDate);
  if (m_run.deleted) wrapper = WriteRevisionMark(wrapper, El::del, m_run.deleteAuthor, m_run.deleteDate);
  CWmlDomNode* run = Add(wrapper, El::r);
  CWmlDomNode* rPr = Add(run, El::rPr);
  WriteCharacterProperties(m_props, rPr, m_charFormat, m_runValues, nullptr, m_paraStyle, m_charStyle);
  wml::DropIfEmpty(rPr);
  return run;
}

bool CExport::FlushTextRun(CWmlDomNode* paragraph, CWmlDomNode** runOut) {
  if (runOut) *runOut = nullptr;
  if (!paragraph) return false;
  if (m_text.empty()) return true;
  CWmlDomNode* run = StartRun(paragraph);
  CWmlDomNode* t = Add(run, m_run.deleted ? El::delText : El::t);
  wml::SetPrefixed(t, At::space, u"xml", u"preserve");
  wml::SetText(t, m_text);
  m_text.clear();
  if (runOut) *runOut = run;
  return true;
}

void CExport::WriteBreak(CWmlDomNode* paragraph, std::u16string_view type) {
  CWmlDomNode* run = nullptr;
  FlushTextRun(paragraph, &run);
  if (!run) run = StartRun(paragraph);
  Set(Add(run, El::br), At::type, type);
}

void CExport::WriteSoftHyphen(CWmlDomNode* paragraph) {
  CWmlDomNode* run = nullptr;
  FlushTextRun(paragraph, &run);
  if (!run) run = StartRun(paragraph);
  Add(run, El::softHyphen);
}

// The section of a section range that is due: advances the cursor unless the range
// continues the section of the range before it at the start of a block.
void CExport::AdvanceSection(const HostSectionRange& range, bool blockStart) {
  const auto& states = m_host.sectionStates;
  if (blockStart && m_section != 0 && m_section <= states.size() && states[m_section - 1].section == range.section)
    return;
  size_t next = m_section + 1;
  while (next <= states.size() && (states[next - 1].flags & HostSectionState::kDroppedInTable)) ++next;
  if (next > states.size()) ThrowError(err::kInternal);
  m_section = next;
}

// The extra empty paragraph after the one that ends a section: it carries the section's
// properties (and, outside tables and controls, the last paragraph's formats).
CWmlDomNode* CExport::WriteSectionBreakParagraph() {
  // Inside an open block-level control the break stays in the control's content: in the
  // story's parent it would come after paragraphs written into the control after it.
  CWmlDomNode* parent = (m_flags & expflag::kControlOpen) && m_controls.level == sdtlevel::kBlock &&
                                m_container == m_controls.content
                            ? m_container
                            : m_storyParent;
  CWmlDomNode* p = Add(parent, El::p);
  CWmlDomNode* pPr = Add(p, El::pPr);
  if (m_container == m_storyParent) {
    WriteParagraphProperties(m_props, pPr, m_paraFormat, m_paraStyle);
    CWmlDomNode* rPr = Add(pPr, El::rPr);
    WriteCharacterProperties(m_props, rPr, m_charFormat, m_runValues, nullptr, m_paraStyle, m_charStyle);
    wml::DropIfEmpty(rPr);
  }
  WriteSectionProperties(pPr, m_section);
  return p;
}

bool CExport::IsLastWrittenParagraph(size_t index) const {
  return index + 1 >= m_paragraphReach.size() || m_paragraphReach[index + 1] < m_blockPos;
}

void CExport::WriteBlockParagraphs(bool moreBlocks) {
  const HostBlockReader& r = m_host.current;
  const std::u16string_view text = r.Text();
  const uint32_t endPos = r.TextLength() + 1;  // the block's final character
  const size_t paragraphs = r.ParagraphCount();
  const size_t runs = m_host.runs.size();
  const bool mainStory = m_storyKind == kStoryMain;
  const uint32_t ranges = mainStory ? r.SectionRangeCount() : 0;

  // How far the paragraphs from each one on reach (a paragraph is written when it reaches
  // the position the one before it left): the last one written ends a field left open.
  m_paragraphReach.assign(paragraphs + 1, 0);
  for (size_t pi = paragraphs; pi-- > 0;) {
    const HostParagraph hp = r.Paragraph(pi);
    const bool lastEntry = pi + 1 == paragraphs && hp.first >= endPos;
    const bool skipped = lastEntry && (moreBlocks || (pi > 0 && endPos - 1 < text.size() && text[endPos - 1] == kStoryEnd));
    const uint32_t reach = skipped ? 0 : std::min<uint32_t>(hp.last, endPos);
    m_paragraphReach[pi] = std::max(reach, m_paragraphReach[pi + 1]);
  }

  for (size_t pi = 0; pi < paragraphs; ++pi) {
    SelectParagraph(pi);
    // A block that the story continues after ends in an entry holding only its final
    // character: that is not a paragraph of the document.
    if (moreBlocks && pi + 1 == paragraphs && m_paraFirst >= endPos) break;
    // Positions come from the host: a paragraph is cut to what lies ahead in the block.
    uint32_t last = std::min<uint32_t>(m_paraLast, endPos);
    if (last < m_blockPos) continue;
    if (m_paraFirst > m_blockPos) {
      const uint32_t skip = std::min(m_paraFirst, last) - m_blockPos;
      m_absPos += skip;
      m_blockPos += skip;
    }
    m_paraLast = last;
    m_text.clear();

    // Section changes are due where a section range starts.
    if (mainStory && m_sectionRange < ranges && m_blockPos >= m_sectionDueAt) {
      const HostSectionRange range = r.SectionRange(m_sectionRange);
      AdvanceSection(range, m_sectionRange == 0);
      m_sectionLast = range.last;
      ++m_sectionRange;
      m_sectionDueAt = range.last + 1u;
      if (m_sectionRange == ranges && moreBlocks && m_host.lookAheadHoldsNext &&
          m_host.lookAhead.SectionRangeCount() > 0 &&
          m_host.lookAhead.SectionRange(0).section == range.section)
        m_sectionLast = 0;  // the section goes on in the next block
      if (m_section <= m_host.sectionStates.size()) {
        const auto& state = m_host.sectionStates[m_section - 1];
        (m_tables.depth ? m_tables.outsideTabPosition : m_props.rightTabPosition) = state.textWidth;
      }
    }

    // The story's final character after its last paragraph is the story's end mark
    // (the import closes every story with it), not a paragraph of its own: writing it
    // would add an empty paragraph at every round trip.
    if (!moreBlocks && pi + 1 == paragraphs && pi > 0 && m_paraFirst >= endPos && endPos - 1 < text.size() &&
        text[endPos - 1] == kStoryEnd)
      break;

    // The paragraph format, with the list part and colours of its extension.
    const HostParagraph hp = r.Paragraph(pi);
    m_paraFormat = DefaultParagraphFormat();
    if (hp.formatIndex >= 1 && hp.formatIndex <= r.Count(HostCount::kParagraphFormats)) {
      m_paraFormat.format = r.ParagraphFormat(hp.formatIndex - 1u);
      uint16_t& flags = m_paraFormat.format.flags;
      flags &= 0xC7FB;
      if (flags & 0x00E0) flags |= 0x00E0;
      if (auto ext = r.ParagraphFormatExt(hp.formatIndex - 1u)) {
        m_paraFormat.list = *ext;
        if (m_paraFormat.format.borderWord & 0x0200) {
          auto colour = [](uint32_t c) { return c >= 0x1000000 ? kUnsetColour : c; };
          m_paraFormat.borderColour = colour(ext->borderColour);
          m_paraFormat.shadingColour = colour(ext->shadingColour);
        }
        if (ext->listKind >= 2) {
          if (m_flags & expflag::kTableCut) {
            // The rest of a paragraph that a table cut: its number stands before the table.
            m_paraFormat.list.listKind = 1;
            if (m_paraFormat.format.firstLineIndent < 0) m_paraFormat.format.firstLineIndent = 0;
          } else {
            RegisterParagraphList();
          }
        }
      }
    }
    m_flags &= ~expflag::kTableCut;
    // Block-level controls: one that ended before this paragraph is closed, one that
    // starts here opens and holds the paragraphs from here on.
    if ((m_flags & expflag::kControlOpen) && m_controls.level == sdtlevel::kBlock && m_controls.end < m_blockPos &&
        m_controls.tableDepth == TableDepth())
      LeaveContentControl();
    OpenPendingBlockContentControl();
    {
      const ExportTableState& st = m_tables;
      const size_t next = size_t{st.depth} + 1;
      if (next < st.stack.size() && st.stack[next] && st.stack[next]->first <= m_paraLast) {
        StartTablesAtParagraph();
        // A block control in the first cell of a table that starts here.
        OpenPendingBlockContentControl();
      }
    }

    CWmlDomNode* p = Add(m_container, El::p);
    CWmlDomNode* pPr = Add(p, El::pPr);
    if (m_paraStyle) wml::AddVal(pPr, El::pStyle, m_paraStyle->identifier);
    WriteParagraphProperties(m_props, pPr, m_paraFormat, m_paraStyle);
    WriteParagraphObjects(p, mainStory ? 0 : 1);

    // Collapsed bookmarks at the paragraph's start; the editable ranges of the table row
    // that this paragraph begins.
    FlushBookmarkMarksAt(p);
    FlushRowPermissions(p);
    // Runs go into the paragraph, or into the content of an inline control open in it.
    CWmlDomNode* rp = p;
    if (IsAtInlineContentControlStart()) rp = OpenContentControl(p);
    // At a field boundary the field that ends is closed in its container, an inline control
    // that ends is left, one that starts is opened, and only then does the next field begin.
    auto inlineControls = [&] {
      if (IsPastInlineContentControlEnd()) {
        FlushTextRun(rp);
        LeaveContentControl();
        rp = p;
      }
      if (IsAtInlineContentControlStart()) {
        FlushTextRun(rp);
        rp = OpenContentControl(p);
      }
    };
    auto takeField = [&](const HostExportRun* run) {
      if ((run ? run->fieldId : 0) != m_fields.id && m_fields.id != 0) TakeRunField(rp, nullptr);
      inlineControls();
      if (run) TakeRunField(rp, run);
    };

    // The characters of the paragraph.
    while (m_blockPos <= m_paraLast) {
      // The run that covers the position; an empty run stays current where the next
      // run does not start at the same place (it carries an empty paragraph's format).
      // (At the end of a paragraph that a table cuts the run stays: the table's text
      // begins with the next one.) Every run selected may end a field or begin one: a
      // field of empty runs is written whole where it stands.
      while (m_runIndex < runs && m_blockPos >= m_runEnd &&
             !((m_flags & expflag::kTableCut) && m_blockPos == m_paraLast)) {
        FlushTextRun(rp);
        SelectRunFormat(m_runIndex++);
        m_runEnd = m_run.first + m_run.length;
        takeField(&m_run);
        if (m_run.length != 0 || m_runIndex >= runs || m_host.runs[m_runIndex].first > m_blockPos) break;
      }
      // With all runs used the text keeps the last run's format, but its field ends here
      // unless it goes on in the next block.
      if (m_runIndex >= runs && m_blockPos >= m_runEnd && m_fields.id != 0 && !m_fields.continuesAfterBlock)
        takeField(nullptr);
      inlineControls();
      const size_t at = m_blockPos - 1;
      const char16_t c = at < text.size() ? text[at] : u'\0';
      ++m_absPos;
      ++m_blockPos;
      if (m_blockPos > m_paraLast) break;  // the paragraph mark
      if (HasMarkBeforePosition()) {
        FlushTextRun(rp);
        FlushPendingMarksBefore(rp);
      }
      // The box character or entry text of a legacy check box or list is not written (an
      // object in it is passed over below).
      if ((m_flags & expflag::kFormFieldOpen) && ClassifyHostChar(c) != HostCharAction::kObject) continue;

      switch (ClassifyHostChar(c)) {
        case HostCharAction::kAppend:
          m_text += c;
          break;
        case HostCharAction::kPlaceholder:
          if (m_flags & expflag::kPlaceholderSpaces) m_text.append(5, u' ');
          break;
        case HostCharAction::kLineBreak:
          if (m_lineBreakMarker != 0 && m_lineBreakMarker == m_blockPos - 1) {
            m_lineBreakMarker = 0;
          } else {
            WriteBreak(rp, u"textWrapping");
          }
          break;
        case HostCharAction::kPageBreak:
          WriteBreak(rp, u"page");
          break;
        case HostCharAction::kColumnBreak:
          WriteBreak(rp, u"column");
          break;
        case HostCharAction::kSoftHyphen:
          WriteSoftHyphen(rp);
          break;
        case HostCharAction::kHighSurrogate: {
          const size_t next = m_blockPos - 1;
          const bool pair = next < text.size() && text[next] >= 0xDC00 && text[next] <= 0xDFFF;
          if (!pair) {
            m_text += u' ';
          } else if (m_blockPos < m_paraLast && (m_blockPos < m_runEnd || m_runIndex >= runs)) {
            m_text += c;
            m_text += text[next];
            ++m_absPos;
            ++m_blockPos;
          }
          // A pair that straddles the end of the run loses its first half; the second
          // becomes a space in the next run.
          break;
        }
        case HostCharAction::kLowSurrogate:
          m_text += u' ';
          break;
        case HostCharAction::kObject:
          if (m_flags & expflag::kFormFieldOpen) {
            SkipNextObject(mainStory ? 0 : 1);
          } else {
            FlushTextRun(rp);
            WriteNextObject(rp, mainStory ? 0 : 1, false);
          }
          break;
        case HostCharAction::kAnchor:
        case HostCharAction::kDrop:
          break;
      }
    }

    // Paragraph end: the mark's formats, the text, the marks before the mark, the end
    // of a field that the block's last paragraph leaves open, a section break, then the
    // marks at the position (before the next paragraph).
    FlushTextRun(rp);
    if (rp != p) {
      // An inline control ends with its paragraph at the latest.
      LeaveContentControl();
      rp = p;
    }
    CWmlDomNode* markRPr = Add(pPr, El::rPr);
    if (m_run.inserted) WriteRevisionMark(markRPr, El::ins, m_run.insertAuthor, m_run.insertDate);
    if (m_run.deleted) WriteRevisionMark(markRPr, El::del, m_run.deleteAuthor, m_run.deleteDate);
    WriteCharacterProperties(m_props, markRPr, m_charFormat, m_runValues, nullptr, m_paraStyle, m_charStyle);
    wml::DropIfEmpty(markRPr);
    if (HasMarkBeforePosition()) FlushPendingMarksBefore(p);
    if (IsAtBlockContentControlEnd()) LeaveContentControl();
    if (m_fields.id != 0 && !m_fields.continuesAfterBlock && IsLastWrittenParagraph(pi)) WriteFieldEnd(p);

    // The end of the current cell moves the table writer to the next one.
    if (m_tables.depth != 0 && !(m_flags & expflag::kTableCut) && m_tables.cellEnd <= m_paraLast)
      AdvanceTableCell();
    if (mainStory && m_sectionLast != 0 && m_paraLast == m_sectionLast && m_section < m_host.liveSections)
      WriteSectionBreakParagraph();
    FinishBodyContent();

    // A paragraph that a table cut goes on where the table starts.
    if (m_flags & expflag::kTableCut) {
      --m_absPos;
      --m_blockPos;
      --pi;
    }
    if (HasMarkAtOrBeforePosition()) FlushPendingMarksAt(m_container);
  }
}

// In the body a w:sectPr always follows, so what the story's parent holds so far can
// enter the document now and its writer nodes be freed (the saved bytes are the same);
// inside a table it waits for the table's end.
void CExport::FinishBodyContent() {
  FinishTableRows();
  if (m_storyKind != kStoryMain || m_container != m_storyParent || !m_storyParent) return;
  CWmlDomNode* node = m_bodyFinished ? m_bodyFinished->NextSibling() : m_storyParent->FirstChild();
  for (; node; node = node->NextSibling()) {
    if (!node->Closed()) FinishAndFreeTree(node);
    m_bodyFinished = node;
  }
}

void CExport::WriteTextRange(CWmlDomNode* parent, int objectListKind, size_t storyOffset, size_t blockCount) {
  Lists().ResetListState();  // every story numbers its lists afresh
  m_text.clear();
  m_text.reserve(kTextReserve);
  // A story without bookmark events of its document record takes those of its first block.
  const bool eventsFromBlock = m_bookmarks.events.items.empty();
  m_container = parent;
  m_storyParent = parent;
  m_bodyFinished = nullptr;
  m_tables.depth = 0;
  m_tables.current = nullptr;
  m_absPos = 0;
  m_blockFirstAbs = m_blockLastAbs = 0;
  WriteFieldEnd(nullptr);  // no field of another story is open
  ResetContentControlState();
  CollectPermissionRanges(storyOffset, blockCount);
  const bool mainStory = m_storyKind == kStoryMain;
  if (mainStory) {
    m_section = 0;
    m_sectionRange = 0;
    m_sectionDueAt = 1;
    m_sectionLast = 0;
    if (!m_host.sectionStates.empty()) m_props.rightTabPosition = m_host.sectionStates[0].textWidth;
  }

  for (size_t block = 1; block <= blockCount; ++block) {
    m_blockIndex = static_cast<uint32_t>(block);
    m_runEnd = 1;
    m_runIndex = 0;
    m_lineBreakMarker = 0;
    m_blockPos = 1;
    m_run = HostExportRun{};
    if (mainStory || m_storyKind == kStoryFrame) {  // a frame's story walks its blocks too
      NextMainBlock(m_host, HostBlockReader::kCollectNames);
    } else {
      m_host.current.SetBuffer(m_host.doc);
      m_host.current.Read(storyOffset, HostBlockReader::kCollectNames);
    }
    BuildExportRuns(m_host);
    m_blockFirstAbs = m_blockLastAbs;
    m_blockLastAbs = m_blockFirstAbs + m_host.current.TextLength();
    if (eventsFromBlock && block == 1) {
      const HostBlockReader& r = m_host.current;
      std::vector<HostBookmark> records(r.BookmarkCount());
      for (size_t i = 0; i < records.size(); ++i) records[i] = r.Bookmark(i);
      BuildBookmarkEvents(records, r.Names());
    }
    RegisterBlockFonts();
    BuildExportTables(m_tables, m_host, mainStory);
    m_tables.revisions.Build(m_host.current);
    AdvancePermissionEvents();
    BuildBookmarkMarks();
    m_sectionRange = 0;
    m_sectionDueAt = 1;
    m_sectionLast = 0;

    FlushPendingMarksAt(m_container);
    // A control that does not go on into this block ends with the block before.
    if ((m_flags & expflag::kControlOpen) && !(m_flags & expflag::kControlContinues)) LeaveContentControl();
    BuildControlBlockView();
    CollectFields();
    const uint16_t lastField = m_host.runs.empty() ? 0 : m_host.runs.back().fieldId;
    m_fields.continuesAfterBlock = lastField != 0 && FieldContinuesInNextBlock(m_host, lastField);
    if (FindNextContentControl(true) == 0) LeaveContentControl();

    const bool moreBlocks = block < blockCount;
    WriteBlockParagraphs(moreBlocks);
    if (m_tables.depth != 0) {
      CloseOpenTables();
      FinishBodyContent();
    }

    if (HasMarkAtOrBeforePosition()) FlushPendingMarksAt(m_container);
    // Nothing of a control goes past the story.
    if (!moreBlocks && (m_flags & expflag::kControlOpen)) LeaveContentControl();
    if (mainStory && !moreBlocks) {
      if (m_section == 0) m_section = 1;
      FlushAllPendingMarks(m_container);
      WriteSectionProperties(m_container, m_section);
    }
    m_blockFontMap.clear();
  }
  FlushAllPendingMarks(parent);
  // A field the story's last paragraph could not end (its paragraphs lay behind) is
  // forgotten rather than carried into the next story.
  WriteFieldEnd(nullptr);
  EndStoryObjects(objectListKind);
  m_absPos = 0;
  m_container = nullptr;
  m_text.clear();
  m_text.shrink_to_fit();
}

}  // namespace kw
