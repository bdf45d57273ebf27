// Shared helpers of the content-control and form-field tests: a writer tree like the body's
// (w, w14 and w15 declared on the root) and its saved text without indentation.
#pragma once

#include <string>
#include <string_view>

#include "export/controls/sdt_tokens.h"
#include "xml/wml_dom_tree.h"

namespace kw::test {

inline std::string Compact(const std::string& saved) {
  std::string out;
  const size_t start = saved.find("?>");
  for (size_t i = start == std::string::npos ? 0 : start + 2; i < saved.size(); ++i) {
    const char c = saved[i];
    if (c == '\n' || c == '\r' || c == '\t') continue;
    out.push_back(c);
  }
  return out;
}

// A document root with the body's declarations and one w:body to write into.
struct BodyTree {
  CWmlDomTree tree{nullptr};
  CWmlDomNode* body = nullptr;
  BodyTree() {
    tree.CreateRootElement(El::document, u"w", NamespaceUri(Ns::WordMain),
                           {Ns::WordMain, Ns::Word2010, Ns::Word2012, Ns::Relationships});
    body = AppendElement(&tree, El::body, u"w");
  }
  // The saved body content, without the root and w:body tags.
  std::string Content() {
    FinishAndFreeTree(&tree);
    std::string saved;
    SaveDomToStream(tree, saved);
    std::string c = Compact(saved);
    const size_t open = c.find("<w:body>");
    const size_t close = c.rfind("</w:body>");
    if (open == std::string::npos || close == std::string::npos) return c.find("<w:body/>") != std::string::npos ? "" : c;
    return c.substr(open + 8, close - open - 8);
  }
};

// The XML a token stream writes.
inline std::string WrittenTokens(SdtTokenStream& stream, bool* ok = nullptr) {
  BodyTree t;
  const bool written = WriteSdtTokens(stream, t.body, nullptr);
  if (ok) *ok = written;
  return t.Content();
}

inline std::u16string U16(std::string_view s) { return std::u16string(s.begin(), s.end()); }

}  // namespace kw::test
