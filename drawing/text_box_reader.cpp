// Text boxes in w:pict until the VML reader reads whole pictures: a VML shape with
// v:textbox and v:group. Each text box asks for its w:txbxContent to be captured; the
// object joins the story's anchored shapes when the picture ends, and its text is read
// into its own story after the story (import/text_boxes/). Everything else in a picture
// is skipped. The capture requests of text-box content are also those of the DrawingML
// shape reader (drawing/shapes/shape_reader.cpp), for wps:txbx.
#include <algorithm>

#include "drawing/drawing_objects.h"
#include "frame/error.h"
#include "import/import.h"
#include "util/measures.h"
#include "util/value_parsers.h"

namespace kw {

namespace {

constexpr uint32_t kTextBoxShapeType = 202;
constexpr uint32_t kTextFrameObjectType = 0x8007;

bool IsIn(int32_t ns, Ns a) { return ns == Id(a); }

// The box of an object read here has no insets and no line: the text takes its width.
std::shared_ptr<CFIShape> NewStandInObject() {
  auto object = std::make_shared<CFIShape>();
  object->leftInset = object->topInset = object->rightInset = object->bottomInset = 0;
  object->lineWidth = 0;
  return object;
}

}  // namespace

void CImport::RequestDrawingTextBoxCapture() {
  const ElementFrame& f = CurrentFrame();
  if (f.elementId != Id(El::txbxContent) || (f.nsId != Id(Ns::Word2006) && f.nsId != Id(Ns::WordMain))) return;
  if ((m_modeFlags & kModeCaptureRunning) == 0) RequestCapture();
  InstallEndCallback(Handler(&CImport::RestoreParentHandler));
}

void CImport::RequestVmlTextBoxCapture() {
  const ElementFrame& f = CurrentFrame();
  if (f.elementId != Id(El::txbxContent) ||
      (f.nsId != Id(Ns::StrictWordMain) && f.nsId != Id(Ns::Word2006) && f.nsId != Id(Ns::WordMain)))
    return;
  if ((m_modeFlags & kModeCaptureRunning) == 0) RequestCapture();
  InstallEndCallback(Handler(&CImport::RestoreParentHandler));
}

void CImport::ReadPict() {
  m_textBoxReader.open.clear();
  InstallChildHandler(Handler(&CImport::ReadVmlChild), Handler(&CImport::EndPict));
}

// The VML elements of w:pict and of a v:group: v:group is a group of the elements inside
// it; any other element but a shape template is a shape, a text box when it holds
// v:textbox.
void CImport::ReadVmlChild() {
  const ElementFrame& f = CurrentFrame();
  if (!IsIn(f.nsId, Ns::Vml) || f.elementId == Id(El::shapetype)) return;
  auto object = NewStandInObject();
  const bool group = f.elementId == Id(El::group);
  if (group) object->flags |= CFIShape::kGroup;
  m_textBoxReader.open.push_back(object);
  m_currentDrawing = object;
  InstallChildHandler(Handler(group ? &CImport::ReadVmlChild : &CImport::ReadVmlShapeChild),
                      Handler(&CImport::EndVmlObject));
}

void CImport::ReadVmlShapeChild() {
  const ElementFrame& f = CurrentFrame();
  if (!IsIn(f.nsId, Ns::Vml) || f.elementId != Id(El::textbox) || !m_currentDrawing) return;
  m_currentDrawing->shapeType = kTextBoxShapeType;
  m_currentDrawing->hostObjectType = kTextFrameObjectType;
  InstallChildHandler(Handler(&CImport::RequestVmlTextBoxCapture), Handler(&CImport::RestoreParentHandler));
}

void CImport::EndVmlObject() {
  auto& open = m_textBoxReader.open;
  if (open.empty()) return;
  std::shared_ptr<CFIShape> object = std::move(open.back());
  open.pop_back();
  m_currentDrawing = open.empty() ? nullptr : open.back();
  // Only text boxes (a shape whose text is not read, once its content was captured) and
  // the groups that hold some are kept.
  const bool group = (object->flags & CFIShape::kGroup) != 0;
  const bool textBox = object->shapeType == kTextBoxShapeType || (object->flags & CFIShape::kCapturedText);
  if (group ? object->children.empty() : !textBox) return;
  object->sectionIndex = static_cast<uint32_t>(m_currentSection);
  if (!open.empty()) {
    open.back()->children.push_back(std::move(object));
    return;
  }
  // The picture's own object: it is anchored where the picture stands, without an anchor
  // character.
  object->SetAnchorPosition(m_currentBuilder->TextLength());
  m_currentBuilder->AnchoredShapes().push_back(std::move(object));
}

void CImport::EndPict() {
  // A picture that ended inside an object (an unbalanced part) leaves nothing open.
  while (!m_textBoxReader.open.empty()) EndVmlObject();
  m_currentDrawing = nullptr;
}

std::shared_ptr<CDocData> CImport::CreateObjectDocData(CFIShape& object) {
  std::shared_ptr<CDocData> data = MakeDocData();
  if (const ImportSection* s = CurrentSection()) {
    std::array<uint16_t, 4> margins{};
    for (size_t i = 0; i < 4; ++i) margins[i] = static_cast<uint16_t>(s->host.margins[i]);
    data->SetPage(s->pageWidth, s->pageHeight, margins);
  }
  object.docData = data;
  return data;
}

}  // namespace kw
