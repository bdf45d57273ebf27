// Read-back of XML that the filter stored earlier (content-control markup, stored drawings):
// a small immutable tree of elements, text, comments and processing instructions, built by
// the same reader as the parts, with the same limits. Namespace declarations are not
// attributes here.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kw {

enum class StoredNodeKind { Element, Text, Comment, ProcessingInstruction };

struct StoredXmlAttribute {
  std::u16string localName;
  std::u16string namespaceUri;  // empty for an unprefixed attribute
  std::u16string value;
  int32_t attributeId = -1;  // in the attribute vocabulary, -1 when absent
  int32_t nsId = -2;         // -2 no namespace, -1 a URI not in the table
};

class SaxReader;
class StoredXmlDocument;

class StoredXmlNode {
 public:
  StoredNodeKind Kind() const noexcept { return m_kind; }
  bool IsElement() const noexcept { return m_kind == StoredNodeKind::Element; }
  // Elements: the local ("base") name; processing instructions: the target; else empty.
  std::u16string_view LocalName() const noexcept { return m_name; }
  std::u16string_view NamespaceUri() const noexcept { return m_uri; }
  int32_t ElementId() const noexcept { return m_elementId; }  // -1 when not in the table
  int32_t NamespaceId() const noexcept { return m_nsId; }     // -2 none, -1 unlisted
  // Text and comment content, or the data of a processing instruction.
  std::u16string_view Text() const noexcept { return m_text; }
  const std::vector<StoredXmlAttribute>& Attributes() const noexcept { return m_attributes; }
  size_t ChildCount() const noexcept { return m_children.size(); }
  const StoredXmlNode& Child(size_t index) const;
  // The first attribute with this local name in any namespace, or null.
  const StoredXmlAttribute* FindAttribute(std::u16string_view localName) const noexcept;

 private:
  friend class StoredXmlDocument;
  friend struct StoredXmlBuilder;

  StoredNodeKind m_kind = StoredNodeKind::Element;
  std::u16string m_name;
  std::u16string m_uri;
  std::u16string m_text;
  int32_t m_elementId = -1;
  int32_t m_nsId = -2;
  std::vector<StoredXmlAttribute> m_attributes;
  std::vector<uint32_t> m_children;  // indexes into the document's node store
  const StoredXmlDocument* m_document = nullptr;
};

class StoredXmlDocument {
 public:
  StoredXmlDocument();
  StoredXmlDocument(const StoredXmlDocument&) = delete;  // nodes point back at their document
  StoredXmlDocument& operator=(const StoredXmlDocument&) = delete;
  ~StoredXmlDocument();

  // Parses the text; false (and an empty document) when it is not well-formed, has a
  // DOCTYPE, an unbound prefix or nests too deeply. Without preserveWhiteSpace, text
  // nodes of white space only are dropped unless xml:space="preserve" holds.
  bool Load(std::u16string_view text, bool preserveWhiteSpace);
  bool Load(std::span<const uint8_t> bytes, bool preserveWhiteSpace);

  // Null when nothing is loaded.
  const StoredXmlNode* DocumentElement() const noexcept;
  // The top-level nodes: comments and processing instructions around the element.
  size_t ChildCount() const noexcept { return m_top.size(); }
  const StoredXmlNode& Child(size_t index) const { return m_nodes[m_top[index]]; }

 private:
  friend class StoredXmlNode;
  friend struct StoredXmlBuilder;

  std::vector<StoredXmlNode> m_nodes;  // flat: no recursion to build or free
  std::vector<uint32_t> m_top;
  int64_t m_root = -1;
  // Kept from one load to the next: a document loaded many times (one control after
  // another) sets up its reader once.
  std::unique_ptr<SaxReader> m_reader;
};

}  // namespace kw
