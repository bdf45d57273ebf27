// The end of a story: its last paragraph is closed, it is cut into host text blocks and
// the blocks go to the story's destination; then the builder is released.
#include "frame/error.h"
#include "drawing/drawing_objects.h"
#include "import/import.h"
#include "parts/numbering_import.h"

namespace kw {

bool CImport::FinishStory() {
  bool committed = false;
  if (m_currentBuilder && m_currentBuilder->TextLength() != 0) {
    CommitStory();
    committed = true;
  }
  ReleaseBuilder();
  return committed;
}

void CImport::CommitStory() {
  ParagraphBuilder& b = *m_currentBuilder;
  b.CloseMarks();
  // The main story's bookmark ranges go to the document record; a header's or footer's
  // travel in its block; a text frame's go to the frame's own document record.
  if (!b.Bookmarks().empty()) {
    if (m_destination == dest::kMain) {
      m_docData.SetBookmarks(b.Bookmarks(), b.BookmarkNames());
      b.ClearBookmarks();
    } else if (m_destination == dest::kMainTextFrame || m_destination == dest::kHeaderTextFrame) {
      if (m_currentTextFrame && m_currentTextFrame->docData)
        m_currentTextFrame->docData->SetBookmarks(b.Bookmarks(), b.BookmarkNames());
      b.ClearBookmarks();
    }
  }
  if ((m_modeFlags & mode::kStoryClosed) == 0) {
    if (b.TextLength() != 0 && b.paragraphEnd != b.TextLength()) {
      AppendCharacter(kParagraphEnd, false);
      EmitParagraph();
    }
    FlushCharacterFormat(1);
    b.AppendFinalParagraph();
  }
  if (b.Runs().empty() || b.CharacterFormats().Empty() || b.Paragraphs().empty() || b.ParagraphFormats().Empty())
    ThrowError(err::kInternal);
  b.RemoveEmptyRuns();
  const uint32_t t = b.TextLength();
  TBlockList blocks;
  if (m_destination == dest::kHeaderFooter) {
    b.TruncateStory(65535);
    b.BuildTextBlock(blocks);
  } else {
    b.SplitIntoBlocks(blocks);
  }
  switch (m_destination) {
    case dest::kMain:
      for (auto& block : blocks) m_mainStory.push_back(std::move(block));
      break;
    case dest::kHeaderFooter:
      if (ImportSection* s = CurrentSection())
        for (auto& block : blocks) s->stories[m_storyKind % 6].push_back(std::move(block));
      break;
    case dest::kMainTextFrame:
    case dest::kHeaderTextFrame:
      // The text of a text frame goes to the frame; without a current frame it is
      // discarded. An empty text gives no block unless the frame keeps one.
      if (m_currentTextFrame) {
        for (auto& block : blocks)
          if (!SkipEmptyFrameText(*m_currentTextFrame, t)) AppendFrameBlock(*m_currentTextFrame, std::move(block));
      }
      break;
    default:
      break;
  }
}

void CImport::ReleaseBuilder() {
  m_modeFlags &= ~mode::kStoryClosed;
  // A story's fields end with it: open ones are abandoned, ids start again at 1.
  AbandonOpenFields();
  EndHostField();
  m_fields.counter = 0;
  m_fields.pendingPlaceholder = 0;
  m_fields.cellEnds.clear();
  m_fields.resultStart = m_fields.resultEnd = m_fields.placeholderWidth = 0;
  m_fields.bookmarks.clear();
  m_fields.bookmarkById.clear();
  m_fields.removedBookmarks = 0;
  ResetContentControls();
  m_builder.reset();
  m_currentBuilder = nullptr;
}

void CImport::ResetStoryState() {
  // No table is open when a story starts.
  if (m_currentBuilder) {
    m_currentBuilder->tableDepth = 0;
    m_currentBuilder->tableEnd = 0;
    m_currentBuilder->Tables().Reset(false);
  }
  m_tables.plainDepth = 0;
  m_fonts.output = OutputFontState{};
  m_modeFlags &= ~(mode::kListNumberWritten | mode::kParagraphState6 | mode::kFramedPageNumber);
  UpdateColumnWidth();
  if ((m_modeFlags & mode::kStyleMode) == 0) ResetListCounters(*this);
}

}  // namespace kw
