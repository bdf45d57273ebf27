// Serialises document nodes as UTF-8 XML: exact escaping, "<x/>" for an element without
// children, and a namespace declaration wherever an element's namespace is not in scope.
// Frozen markup is copied as it is, once its scope is checked to be the one in force.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "xml/dom_document.h"

namespace kw {

class DomWriter {
 public:
  struct Binding {
    std::u16string_view prefix;
    std::u16string_view uri;
  };

  explicit DomWriter(std::string& out) noexcept : m_out(out) {}
  // From here on `out` is a buffer: once it holds kSinkChunk bytes or more it is handed to
  // `sink` and emptied, and markup goes to `sink` straight. Drain hands over the rest.
  void SetSink(DomSaveSink* sink) noexcept { m_sink = sink; }
  void Drain();
  static constexpr size_t kSinkChunk = 64 * 1024;

  // Appends the node and its subtree (walked without recursion); the indentation set on
  // the node itself is its parent's business and left out.
  void WriteNode(const DomNode& node);
  // Appends the children of a node, each with its indentation.
  void WriteChildren(const DomNode& parent);
  // Brings the declarations an element's start tag would make into scope, writing nothing:
  // what follows is written as the content of that element.
  void EnterScope(const DomNode& element);
  // The bindings in scope, outermost first.
  const std::vector<Binding>& Bindings() const noexcept { return m_bindings; }

  // UTF-16 to UTF-8 for text content: "&", "<", ">" and CR escaped. For attribute values
  // also the quote, TAB and LF. Characters XML 1.0 cannot carry (controls other than TAB,
  // LF and CR; U+FFFE, U+FFFF) are left out, a lone surrogate becomes U+FFFD.
  static void AppendText(std::string& out, std::u16string_view text);
  static void AppendAttributeValue(std::string& out, std::u16string_view value);
  // Names and markup that needs no escaping, with the same character rules.
  static void AppendUtf8(std::string& out, std::u16string_view text);

 private:
  void OpenScope(const DomNode& element);
  void OpenElement(const DomNode& element);
  void WriteMarkup(const DomNode& markup);
  void Indent(uint8_t indentation);
  void CloseElement(const DomNode& element);
  void WriteLeaf(const DomNode& node);
  std::u16string_view LookupPrefix(std::u16string_view prefix) noexcept;
  void Bind(std::u16string_view prefix, std::u16string_view uri);
  void Declare(std::u16string_view prefix, std::u16string_view uri);
  void CloseScope() noexcept;

  void DrainWhenFull() {
    if (m_sink && m_out.size() >= kSinkChunk) Drain();
  }

  std::string& m_out;
  DomSaveSink* m_sink = nullptr;
  std::vector<Binding> m_bindings;
  std::vector<size_t> m_scopeStarts;
  bool m_silent = false;  // EnterScope: declarations are bound but not written
  // The last prefix looked up, valid while the bindings stay as they were (m_generation
  // counts their changes): elements mostly repeat their parent's prefix.
  uint64_t m_generation = 0;
  uint64_t m_memoGeneration = ~uint64_t{0};
  std::u16string_view m_memoPrefix;
  std::u16string_view m_memoUri;
  // The element prefix and interned URI that last needed no declaration, under the bindings
  // of m_fixedGeneration.
  uint64_t m_fixedGeneration = ~uint64_t{0};
  std::u16string_view m_fixedPrefix;
  std::u16string_view m_fixedUri;
};

}  // namespace kw
