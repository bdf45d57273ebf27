// Text-box stories: after a story has been committed, the captured content of every text
// box anchored in it is parsed twice (structure and content pass) into the text box's own
// story, which goes to the object's blocks; groups are walked for their members. Text
// boxes met while a text box is read are not captured, so this never nests.
#include <algorithm>

#include "drawing/drawing_objects.h"
#include "frame/error.h"
#include "import/import.h"

namespace kw {

namespace {

void DropCapturedText(CFIShape& object) {
  object.capturedMarkup.clear();
  object.capturedMarkup.shrink_to_fit();
  object.flags &= ~CFIShape::kCapturedText;
}

}  // namespace

void CImport::ParseDeferredObjects(uint32_t destinationMode, const TBlockList& blocks) {
  const uint32_t savedMode = m_destination;
  const size_t savedSection = m_currentSection;
  m_destination = destinationMode;
  m_currentDrawing = nullptr;
  m_currentTextFrame = nullptr;
  for (const auto& block : blocks) {
    if (!block) continue;
    for (const std::shared_ptr<CFIShape>& object : block->anchoredShapes) {
      if (!object) continue;
      if (object->flags & CFIShape::kDropText) {
        DropCapturedText(*object);
      } else if (object->flags & CFIShape::kGroup) {
        ParseGroupObjects(*object);
      } else if (object->flags & CFIShape::kCapturedText) {
        ParseTextBoxContent(object);
      }
    }
  }
  m_destination = savedMode;
  m_currentSection = savedSection;
  m_currentDrawing = nullptr;
  m_currentTextFrame = nullptr;
}

void CImport::ParseGroupObjects(CFIShape& group) {
  // Groups nest as deeply as the input does: an explicit stack of (group, next child).
  DropCapturedText(group);
  std::vector<std::pair<CFIShape*, size_t>> pending{{&group, 0}};
  while (!pending.empty()) {
    auto& [g, next] = pending.back();
    if (next >= g->children.size()) {
      pending.pop_back();
      continue;
    }
    const std::shared_ptr<CFIShape> child = g->children[next++];
    if (!child) continue;
    if (child->flags & CFIShape::kDropText) {
      DropCapturedText(*child);
    } else if (child->flags & CFIShape::kGroup) {
      DropCapturedText(*child);
      pending.emplace_back(child.get(), 0);
    } else if (child->flags & CFIShape::kCapturedText) {
      ParseTextBoxContent(child);
    }
  }
}

void CImport::ParseTextBoxContent(const std::shared_ptr<CFIShape>& object) {
  if (m_passCode != pass::kNone) ThrowError(err::kInternal);
  m_currentTextFrame = object;
  if (!object->docData) CreateObjectDocData(*object);
  const int64_t width = int64_t{object->right} - object->left - object->leftInset - object->rightInset - object->lineWidth;
  object->textWidth = static_cast<int32_t>(std::clamp<int64_t>(width, 0, INT32_MAX));
  if (object->sectionIndex < m_sections.size()) m_currentSection = object->sectionIndex;
  UpdateColumnWidth();
  // The markup stays with the object until both passes have read it.
  const std::u16string markup = std::move(object->capturedMarkup);
  DropCapturedText(*object);
  ResetContentControls();
  m_passCode = pass::kStructure;
  m_startHandler = Handler(&CImport::ReadTextBoxContentRoot);
  ParseXml(std::u16string_view(markup));
  UpdateColumnWidth();
  InstallParagraphBuilder();
  m_passCode = pass::kContent;
  m_startHandler = Handler(&CImport::ReadTextBoxContentRoot);
  ParseXml(std::u16string_view(markup));
  FinishStory();
  m_currentTextFrame = nullptr;
}

void CImport::ReadTextBoxContentRoot() {
  const ElementFrame& f = CurrentFrame();
  const bool word = f.nsId == Id(Ns::StrictWordMain) || f.nsId == Id(Ns::Word2006) || f.nsId == Id(Ns::WordMain);
  if (f.elementId != Id(El::txbxContent) || !word) ThrowError(err::kInconsistentData);
  if (m_parseFlags & kDocumentElementSeen) return;
  m_parseFlags |= kDocumentElementSeen;
  if (m_passCode == pass::kStructure) {
    InstallChildHandler(Handler(&CImport::PrepassTextBoxBody), Handler(&CImport::EndPrepassBody));
    return;
  }
  while (NextAttribute()) {
  }
  InstallChildHandler(Handler(&CImport::ReadStoryChild), Handler(&CImport::EndStory));
}

void CImport::AppendFrameBlock(CFIShape& frame, std::shared_ptr<TBlock> block) {
  frame.ResetTextBlocks();
  frame.textBlocks.push_back(std::move(block));
}

bool CImport::SkipEmptyFrameText(const CFIShape& frame, uint32_t textLength) const {
  return textLength <= 1 && frame.textBlocks.empty() && frame.shapeType != 1 && frame.shapeType != 24 &&
         frame.shapeType != 202;
}

}  // namespace kw
