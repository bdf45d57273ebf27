// The import object's document-level state: what the document-property and settings
// readers leave, the number separators, and the hand-back of document information, custom
// properties and protection.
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

const DocumentHandBack& CImport::HandBack() const {
  static const DocumentHandBack kNothingRead;
  return m_handBack ? *m_handBack : kNothingRead;
}

void CImport::ResolveNumberSeparators() {
  // The separators a document does not give are the ones of the main road, whatever the
  // locale of the machine the import runs on.
  if (m_decimalSymbol == 0) m_decimalSymbol = u'.';
  if (m_thousandsSeparator == 0) m_thousandsSeparator = u',';
  if (m_listSeparator == 0) m_listSeparator = u',';
}

std::u16string_view CImport::HyperlinkBase() const {
  return HandBack().info.hyperlinkBase;
}

void CImport::WriteDocumentInfoToHost() {
  DocumentHandBack& h = HandBack();
  kw::WriteDocumentInfoToHost(m_settings, h.info, m_docData.Title(), h.customProperties, h.protection);
}

}  // namespace kw
