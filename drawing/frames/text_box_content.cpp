// The content of a text box on its way to the text-box pass: the w:txbxContent of a
// wps:txbx or a v:textbox is captured as XML onto the text box (the capture sink of
// import/controls/ stores it), and the text box gets the document record its story will
// be committed with.
#include "drawing/drawing_objects.h"
#include "import/doc_data.h"
#include "import/import.h"

namespace kw {

void CImport::ReadTextBoxContent() {
  const ElementFrame& f = CurrentFrame();
  const bool word = f.nsId == Id(Ns::StrictWordMain) || f.nsId == Id(Ns::Word2006) || f.nsId == Id(Ns::WordMain);
  if (f.elementId != Id(El::txbxContent) || !word || !m_currentDrawing) return;
  // Inside a capture that is already running (a control around the drawing) the content
  // is part of that capture and not read on its own.
  if ((m_modeFlags & kModeCaptureRunning) == 0) RequestCapture();
  InstallEndCallback(Handler(&CImport::RestoreParentHandler));
}

std::shared_ptr<CDocData> CImport::CreateObjectDocData(CFIShape& object) {
  std::shared_ptr<CDocData> data = MakeDocData();
  data->SetTables(m_docData);
  data->SetStrings(m_docData);
  object.docData = data;
  return data;
}

}  // namespace kw
