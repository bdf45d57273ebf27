// Test helper: parses a small WordprocessingML snippet and hands every element with a given
// local name to a callback while its attributes can be read, as a start handler would.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "xml/sax_engine.h"
#include "xml/vocabulary.h"

namespace kw::test {

inline constexpr const char* kWordNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr const char* kStrictWordNs = "http://purl.oclc.org/ooxml/wordprocessingml/main";

// "<w:root xmlns:w=...>" + body + "</w:root>".
inline std::string WordXml(std::string_view body, const char* ns = kWordNs) {
  return std::string("<w:root xmlns:w=\"") + ns + "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" +
         std::string(body) + "</w:root>";
}

class ElementReader : public SaxEngine {
 public:
  ElementReader() { ProbeMsxmlVersion(); }

  // Calls `fn` for every element named `localName`.
  void Run(std::string_view xml, std::string_view localName, std::function<void(SaxEngine&)> fn) {
    m_target = localName;
    m_fn = std::move(fn);
    m_passCode = kContentPass;
    m_startHandler = Handler(&ElementReader::OnStart);
    ParseXml(xml);
  }
  void OnStart() {
    const ElementFrame& f = CurrentFrame();
    if (f.elementId >= 0 && ElementNameUtf8(f.elementId) == m_target) m_fn(*this);
    InstallChildHandler(Handler(&ElementReader::OnStart), Handler(&ElementReader::OnEnd));
  }
  void OnEnd() { RestoreParentHandler(); }

 private:
  std::string m_target;
  std::function<void(SaxEngine&)> m_fn;
};

}  // namespace kw::test
