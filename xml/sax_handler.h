// The SAX callback interfaces that the reader drives: names and attributes as the reader
// resolved them (UTF-8 views valid only during the callback) and the do-nothing bases.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace kw {

// An element name after namespace processing. `nsId` is the vocabulary id of `uri`
// (kNoNamespace for an empty URI, -1 for one not in the table).
struct SaxName {
  std::string_view uri;
  std::string_view localName;
  std::string_view qualifiedName;
  int32_t nsId = -2;
  // The element vocabulary id of `localName` when the reader knows it, else kIdNotKnown.
  int32_t elementId = kIdNotKnown;
  static constexpr int32_t kIdNotKnown = -3;
};

// One attribute of a start tag. Namespace declarations are listed too, in document order,
// with an empty local name, the XML-namespaces URI and `isDeclaration` set.
struct SaxAttribute {
  std::string_view qualifiedName;
  std::string_view localName;
  std::string_view uri;  // empty: no namespace (every unprefixed attribute)
  std::string_view value;
  int32_t nsId = -2;
  // The attribute vocabulary id of `localName` when the reader knows it.
  int32_t attributeId = SaxName::kIdNotKnown;
  bool isDeclaration = false;
};

// A namespace declaration of a start tag: `prefix` empty for the default namespace.
struct SaxNamespaceDecl {
  std::string_view qualifiedName;  // "xmlns" or "xmlns:prefix"
  std::string_view prefix;
  std::string_view uri;
  int32_t nsId = -2;
};

// The attributes of one start tag, by index, and the element's own declarations.
class SaxAttributes {
 public:
  int32_t Count() const noexcept { return static_cast<int32_t>(m_items.size()); }
  const SaxAttribute& At(int32_t index) const { return m_items[static_cast<size_t>(index)]; }
  const std::vector<SaxNamespaceDecl>& Declarations() const noexcept { return m_declarations; }

  // Filled by the reader.
  std::vector<SaxAttribute> m_items;
  std::vector<SaxNamespaceDecl> m_declarations;
};

// Position and reason of a fatal parse error.
struct SaxError {
  uint64_t line = 0;
  uint64_t column = 0;
  std::string_view message;
};

// Content callbacks; each returns true to go on, false to stop the parse (a stop is not an
// error). The defaults do nothing and go on.
class SAXContentHandlerImpl {
 public:
  virtual bool startDocument() { return true; }
  virtual bool endDocument() { return true; }
  virtual bool startPrefixMapping(const SaxNamespaceDecl& /*decl*/) { return true; }
  virtual bool endPrefixMapping(std::string_view /*prefix*/) { return true; }
  virtual bool startElement(const SaxName& /*name*/, const SaxAttributes& /*attributes*/) {
    return true;
  }
  virtual bool endElement(const SaxName& /*name*/) { return true; }
  // A handler that will read nothing of the next start tag (it is skipping the subtree the
  // tag opens) says so here; the reader then resolves no names, attributes or declarations
  // of that element and calls startSkippedElement instead of startPrefixMapping and
  // startElement (nor endPrefixMapping at its end).
  virtual bool skipsNextStart() { return false; }
  virtual bool startSkippedElement() { return true; }
  // False when the next endElement reads nothing of its name; the reader then passes an
  // empty one.
  virtual bool readsEndName() { return true; }
  virtual bool characters(std::string_view /*text*/) { return true; }
  virtual bool ignorableWhitespace(std::string_view /*text*/) { return true; }
  virtual bool processingInstruction(std::string_view /*target*/, std::string_view /*data*/) {
    return true;
  }
  virtual bool skippedEntity(std::string_view /*name*/) { return true; }
  virtual ~SAXContentHandlerImpl() = default;
};

// Error callbacks. Only fatal errors occur; after one the parse stops.
class SAXErrorHandlerImpl {
 public:
  virtual void error(const SaxError& /*error*/) {}
  virtual void fatalError(const SaxError& /*error*/) {}
  virtual void ignorableWarning(const SaxError& /*error*/) {}
  virtual ~SAXErrorHandlerImpl() = default;
};

// Comments, for readers that keep them (the stored-XML tree).
class SaxLexicalHandler {
 public:
  virtual bool comment(std::string_view /*text*/) { return true; }
  virtual ~SaxLexicalHandler() = default;
};

}  // namespace kw
