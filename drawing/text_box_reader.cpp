// The capture requests of text-box content, for wps:txbx (drawing/shapes/shape_reader.cpp)
// and v:textbox (drawing/vml/vml_readers.cpp): the w:txbxContent is captured as XML and its
// text read into the text box's own story after the story (import/text_boxes/); and the
// document data of a text box's story.
#include <algorithm>

#include "drawing/drawing_objects.h"
#include "frame/error.h"
#include "import/import.h"
#include "util/measures.h"
#include "util/value_parsers.h"

namespace kw {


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
