// The import object's hand-back of document information, custom properties and protection.
#include "import/document_info_members.h"

#include <memory>

#include "import/document_info_writer.h"
#include "import/import.h"

namespace kw {

DocumentHandBack& CImport::HandBack() {
  if (!m_handBack)
    m_handBack = {std::make_unique<DocumentHandBack>().release(),
                  [](DocumentHandBack* p) { std::default_delete<DocumentHandBack>{}(p); }};
  return *m_handBack;
}

void CImport::WriteDocumentInfoToHost() {
  DocumentHandBack& h = HandBack();
  kw::WriteDocumentInfoToHost(m_settings, h.info, m_docData.Title(), h.customProperties, h.protection);
}

}  // namespace kw
