// The streaming XML reader over libxml2's SAX2 parser: elements and attributes arrive with
// namespace ids and decoded values. Every DOCTYPE is refused, no entity beyond the five
// predefined ones and character references exists, nothing outside the input is read, the
// element depth is capped, a namespace error (an unbound prefix) is fatal, and a handler's
// stop is reported apart from malformed input.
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



 private:
  struct Callbacks;
  friend struct Callbacks;

  SaxResult Run(const uint8_t* data, size_t size, const char* encoding);
  void Fail(std::string_view message);
  void Stop();
  struct UriEntry {
    const unsigned char* key;
    std::string_view text;
    int32_t nsId;
  };
  struct NameEntry {
    const unsigned char* local = nullptr;
    const unsigned char* prefix = nullptr;
    std::string qname;
    size_t localLength = 0;
    int32_t elementId = -1;
    int32_t attributeId = -1;
  };
  static constexpr size_t kUriSlots = 256;
  static constexpr size_t kNameSlots = 4096;
  const UriEntry& Uri(const unsigned char* uri);
  bool Interned(const unsigned char* text) const;
  std::string_view QName(const unsigned char* prefix, const unsigned char* local, std::string_view& localView,
                         int32_t* elementId = nullptr, int32_t* attributeId = nullptr);
  void StartElementNs(const unsigned char* local, const unsigned char* prefix, const unsigned char* uri,
                      int nbNs, const unsigned char** ns, int nbAttr, const unsigned char** attrs);
  void EndElementNs(const unsigned char* local, const unsigned char* prefix, const unsigned char* uri);

  SaxReaderSettings m_settings;
  SAXContentHandlerImpl* m_content = nullptr;
  SAXErrorHandlerImpl* m_error = nullptr;
  SaxLexicalHandler* m_lexical = nullptr;

  void* m_parser = nullptr;  // xmlParserCtxtPtr
  bool m_finished = false;
  bool m_outOfMemory = false;
  SaxResult m_result = SaxResult::Done;
  std::exception_ptr m_exception;
  uint32_t m_depth = 0;

  SaxAttributes m_attributes;
  std::vector<const unsigned char*> m_declared;  // prefixes declared by the open elements
  std::vector<uint32_t> m_declaredMarks;         // m_declared size before each open element
  std::vector<UriEntry> m_uris;
  UriEntry m_uriScratch{};
  const UriEntry* m_lastUri = nullptr;  // the entry found last (most names share one URI)
  std::vector<NameEntry> m_names;
  std::vector<std::string> m_slowNames;
};

}  // namespace kw
