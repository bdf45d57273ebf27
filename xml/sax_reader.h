// The streaming XML reader: expat without its namespace mode, plus our own prefix-binding
// stack, so that elements and attributes arrive with namespace ids and decoded values.
// Every DOCTYPE is refused, the element depth is capped, an unbound prefix is fatal, and a
// handler's stop is reported apart from malformed input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xml/sax_handler.h"

namespace kw {

struct SaxReaderSettings {
  uint32_t maxDepth = 2000;  // deeper nesting is a fatal error
  size_t chunkSize = 0;      // bytes handed to the parser at a time; 0 = all at once
};

enum class SaxResult {
  Done,       // the whole document was read
  Malformed,  // a fatal error was reported to the error handler
  Stopped,    // a content handler returned false
};

class SaxReader {
 public:
  explicit SaxReader(const SaxReaderSettings& settings = {});
  ~SaxReader();
  SaxReader(const SaxReader&) = delete;
  SaxReader& operator=(const SaxReader&) = delete;

  void SetContentHandler(SAXContentHandlerImpl* handler) noexcept { m_content = handler; }
  void SetErrorHandler(SAXErrorHandlerImpl* handler) noexcept { m_error = handler; }
  void SetLexicalHandler(SaxLexicalHandler* handler) noexcept { m_lexical = handler; }

  // A document as bytes (UTF-8, or UTF-16 with a byte-order mark, as the XML rules detect
  // it), or as UTF-16 text. An exception thrown by a handler stops the parse and is
  // rethrown here. Out of memory inside the parser raises code 3.
  SaxResult Parse(std::span<const uint8_t> bytes);
  SaxResult Parse(std::u16string_view text);

  // Depth of the element being reported (1 for the document element).
  uint32_t Depth() const noexcept { return m_depth; }

  struct Binding {
    std::string prefix;  // empty for the default namespace
    std::string uri;     // empty: the default namespace undeclared
    int32_t nsId;
  };

 private:
  struct Callbacks;
  friend struct Callbacks;

  SaxResult Run(const uint8_t* data, size_t size, const char* encoding);
  void Fail(std::string_view message);
  void Stop();
  const Binding* FindBinding(std::string_view prefix) noexcept;
  bool ResolveName(std::string_view qualified, bool isAttribute, SaxName& out);
  void StartElement(const char* name, const char** attributes);
  void EndElement(const char* name);

  SaxReaderSettings m_settings;
  SAXContentHandlerImpl* m_content = nullptr;
  SAXErrorHandlerImpl* m_error = nullptr;
  SaxLexicalHandler* m_lexical = nullptr;

  void* m_parser = nullptr;  // XML_Parser
  bool m_finished = false;   // stopped, failed or thrown: ignore late callbacks
  SaxResult m_result = SaxResult::Done;
  std::exception_ptr m_exception;
  uint32_t m_depth = 0;

  std::vector<Binding> m_bindings;     // innermost last; [0] is the fixed "xml" prefix
  std::vector<uint32_t> m_bindMarks;   // m_bindings size before each open element
  uint64_t m_bindingsVersion = 0;      // changes whenever m_bindings does
  uint64_t m_hitVersion = ~uint64_t{0};
  size_t m_hitIndex = 0;
  std::string_view m_hitPrefix;        // views m_bindings[m_hitIndex].prefix
  SaxAttributes m_attributes;          // reused for every start tag
  std::vector<std::pair<std::string_view, std::string_view>> m_nameScratch;
};

}  // namespace kw
