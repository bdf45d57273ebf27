// The import object's recording handlers: children of w:pPr and w:rPr of styles, numbering
// levels and table styles become words of the pending property list.
#include "import/import.h"

namespace kw {

namespace {
constexpr uint32_t kReadingDocumentDefaults = 1u << 3;  // mode bit
}  // namespace

// Border sides and tab stops end through EndRecordedGroup, which closes the group; without that
// terminator a replay would read the next property as more attributes. A w:numPr writes no
// terminator, so its end only restores the parent handler. An element that was not recorded
// returns before Take().
void CImport::RecordParagraphProperty() {
  switch (RecordParagraphElement(*this, m_pendingList)) {
    case RecordedChildren::kNotRecorded:
      return;
    case RecordedChildren::kBorderSides:
      InstallChildHandler(Handler(&CImport::RecordBorderSide), Handler(&CImport::EndRecordedGroup));
      break;
    case RecordedChildren::kTabs:
      InstallChildHandler(Handler(&CImport::RecordTabStop), Handler(&CImport::EndRecordedGroup));
      break;
    case RecordedChildren::kNumPr:
      InstallChildHandler(Handler(&CImport::RecordNumPrChild), Handler(&CImport::RestoreParentHandler));
      break;
    case RecordedChildren::kNone:
    case RecordedChildren::kMarginSides:
      break;
  }
  Take();
}

void CImport::RecordRunProperty() {
  RunRecording run;
  run.findFont = [this](std::u16string_view face) { return FindOrAddFontByName(*this, face); };
  run.marks = (m_modeFlags & kReadingDocumentDefaults) ? m_runMarks : nullptr;
  // Whatever was recorded, no child handler is installed here, unlike for paragraph properties.
  if (RecordRunElement(*this, m_pendingList, run) != RecordedChildren::kNotRecorded) Take();
}

void CImport::RecordBorderSide() {
  // The recorder returns nothing, so growth of the list is the only sign that the side was
  // recorded.
  const size_t before = m_pendingList.size();
  RecordBorderSideElement(*this, m_pendingList);
  if (m_pendingList.size() != before) Take();
}

void CImport::RecordTabStop() {
  const size_t before = m_pendingList.size();
  RecordTabElement(*this, m_pendingList);
  if (m_pendingList.size() != before) Take();
}

void CImport::RecordNumPrChild() { RecordNumPrElement(*this, m_pendingList); }

// The kw:: is required: the bare name would find this member, which takes no argument.
void CImport::EndRecordedGroup() { kw::EndRecordedGroup(m_pendingList); }

}  // namespace kw
