// A small XML document tree: elements (qualified name, namespace URI, attributes in
// insertion order), text, comments and processing instructions, saved as UTF-8. It is what
// the writer trees build on, and what stored XML can be loaded into. Content that is
// complete can be frozen into its saved bytes, so that a large part does not keep a node
// per element until it is saved.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "xml/detail/dom_text.h"

namespace kw {

class DomDocument;

// Receives the saved text of a document piece by piece (DomDocument::Save). A sink that
// cannot take the bytes raises; what it was given so far is then to be thrown away.
class DomSaveSink {
 public:
  virtual void Write(std::string_view bytes) = 0;

 protected:
  ~DomSaveSink() = default;
};

// kMarkup: the saved UTF-8 bytes of content frozen by DomDocument::FreezeContent.
enum class DomNodeType : uint8_t { kDocument, kElement, kText, kComment, kProcessingInstruction, kMarkup };

class DomNode {
 public:
  struct Attribute {
    uint32_t name;   // interned qualified name
    uint32_t uri;    // interned namespace URI (0: none recorded)
    std::u16string value;
  };

  DomNodeType Type() const noexcept { return m_type; }
  bool IsElement() const noexcept { return m_type == DomNodeType::kElement; }
  // An element, or frozen markup that holds at least one element.
  bool HoldsElements() const noexcept { return m_type == DomNodeType::kElement || m_holdsElements; }
  DomDocument& Document() const noexcept { return *m_document; }

  // Elements: the qualified name; processing instructions: the target; else empty.
  const std::u16string& Name() const noexcept;
  // The same as saved (UTF-8, characters XML cannot carry left out), made once per name.
  std::string_view NameUtf8() const noexcept;
  std::u16string_view Prefix() const noexcept;     // before the ":" of the name, or empty
  std::u16string_view LocalName() const noexcept;  // elements only; empty for other nodes
  const std::u16string& NamespaceUri() const noexcept;
  // Text and comment content; the data of a processing instruction.
  const std::u16string& Value() const noexcept { return m_value; }

  DomNode* Parent() const noexcept { return m_parent; }
  DomNode* FirstChild() const noexcept { return m_first; }
  DomNode* LastChild() const noexcept { return m_last; }
  DomNode* NextSibling() const noexcept { return m_next; }
  DomNode* PreviousSibling() const noexcept { return m_previous; }
  bool HasChildNodes() const noexcept { return m_first != nullptr; }
  size_t ChildCount() const noexcept;

  // Attributes in insertion order. Setting a name that is already there replaces its value
  // in place, as a DOM does.
  size_t AttributeCount() const noexcept { return m_attributes.size(); }
  const std::u16string& AttributeName(size_t i) const noexcept;
  std::string_view AttributeNameUtf8(size_t i) const noexcept;
  std::u16string_view AttributeLocalName(size_t i) const noexcept;
  const std::u16string& AttributeUri(size_t i) const noexcept;
  bool AttributeHasUri(size_t i) const noexcept { return m_attributes[i].uri != 0; }
  uint32_t AttributeNameId(size_t i) const noexcept { return m_attributes[i].name; }
  const std::u16string& AttributeValue(size_t i) const noexcept { return m_attributes[i].value; }
  void SetAttribute(std::u16string_view name, std::u16string_view value, std::u16string_view uri = {});
  // The same for the name `prefix:localName` (`localName` alone for an empty prefix), without a URI.
  // A `key` of 0 or more says that `localName` is always the same text for that key (an index
  // of a fixed name table), which lets the name be found without comparing it.
  void SetPrefixedAttribute(std::u16string_view prefix, std::u16string_view localName, std::u16string_view value,
                            int32_t key = -1);
  // The value of the attribute of that qualified name, or null.
  const std::u16string* FindAttribute(std::u16string_view name) const noexcept;

  // Layout whitespace written around the node on save, without a text node of its own: a
  // line feed and min(tabs, 254) TABs before it and, when `closing` is set, a line feed and
  // min(closingTabs, 254) TABs after it.
  void SetIndentation(uint32_t tabs, bool closing, uint32_t closingTabs) noexcept;
  // 0 for none, else 1 + the number of TABs.
  uint8_t IndentBefore() const noexcept { return m_indentBefore; }
  uint8_t IndentAfter() const noexcept { return m_indentAfter; }

  // Replaces the children by one text node holding `text` (none for an empty text).
  void SetText(std::u16string_view text);
  // The text of all text descendants in document order (frozen markup not included).
  std::u16string Text() const;

 private:
  friend class DomDocument;
  DomNode(DomDocument* document, DomNodeType type) noexcept : m_document(document), m_type(type) {}
  // Back to a new node of `type` (a released node: its text and attributes are gone).
  void Reset(DomNodeType type) noexcept;
  void SetAttributeIds(uint32_t nameId, uint32_t uriId, std::u16string_view value);

  DomDocument* m_document;
  DomNode* m_parent = nullptr;
  DomNode* m_first = nullptr;
  DomNode* m_last = nullptr;
  DomNode* m_next = nullptr;
  DomNode* m_previous = nullptr;
  uint32_t m_name = 0;
  uint32_t m_uri = 0;
  DomNodeType m_type;
  bool m_free = false;
  bool m_holdsElements = false;  // markup: an element is among the frozen nodes
  uint8_t m_indentBefore = 0;
  uint8_t m_indentAfter = 0;
  std::u16string m_value;
  std::vector<Attribute> m_attributes;
};

class DomDocument {
 public:
  DomDocument();
  DomDocument(const DomDocument&) = delete;
  DomDocument& operator=(const DomDocument&) = delete;
  ~DomDocument();

  // The document node: its children are the declaration, the document element, and any
  // top-level comments and processing instructions.
  DomNode& Root() noexcept { return *m_root; }
  const DomNode& Root() const noexcept { return *m_root; }
  // The first element child of the document node, or null.
  DomNode* DocumentElement() const noexcept;

  // New nodes belong to the document but stand outside the tree until appended.
  DomNode* CreateElement(std::u16string_view qualifiedName, std::u16string_view namespaceUri);
  // The same for the name `prefix:localName`, or `localName` alone for an empty prefix.
  DomNode* CreateElement(std::u16string_view prefix, std::u16string_view localName,
                         std::u16string_view namespaceUri, int32_t key = -1);
  DomNode* CreateText(std::u16string_view text);
  DomNode* CreateComment(std::u16string_view text);
  DomNode* CreateProcessingInstruction(std::u16string_view target, std::u16string_view data);

  // Makes `child` the last child of `parent`, taking it from where it stood. A child from
  // another document, the document node, or an ancestor of `parent` raises err::kInternal.
  void AppendChild(DomNode& parent, DomNode& child);
  // Takes a node out of the tree; it stays owned by the document.
  void Detach(DomNode& node) noexcept;
  // Detaches a node and gives it and its subtree back to the document for reuse.
  void Release(DomNode* node) noexcept;

  // Replaces the children of `element` by one markup node holding their saved bytes, and
  // gives the nodes back for reuse. The bytes depend on the namespace declarations in
  // scope, so `ancestors` (outermost first) are the elements `element` will be saved
  // under; saving the markup under any other scope raises err::kInternal rather than
  // writing declarations that would be wrong. Nothing happens for an element without
  // children or whose only child is markup already.
  void FreezeContent(DomNode& element, std::span<const DomNode* const> ancestors);
  // The saved bytes of a markup node; empty for any other node.
  std::string_view Markup(const DomNode& node) const noexcept;
  // The namespace bindings (prefix and URI, as interned ids) in scope where a markup
  // node was frozen, outermost first.
  std::span<const std::pair<uint32_t, uint32_t>> MarkupScope(const DomNode& node) const noexcept;

  // UTF-8 text of the whole document. A namespace declaration is added where an element's
  // namespace is not declared in scope; characters XML 1.0 cannot carry are not written
  // (a lone surrogate becomes U+FFFD).
  void Save(std::string& out) const;
  // The same text handed to `sink` in pieces and never held whole: frozen markup goes out
  // as it is stored, everything else through a buffer of some tens of kilobytes.
  void Save(DomSaveSink& sink) const;
  // The same for one subtree, without anything around it.
  void SaveNode(const DomNode& node, std::string& out) const;

  // Blocks of one size (the first asked for) for the objects that live and die with the
  // nodes: given back ones are kept, up to a few thousand, for the next. Another size comes
  // from the heap. Under AddressSanitizer every block comes from the heap and goes back.
  void* TakeBlock(size_t size);
  void GiveBlock(void* block, size_t size) noexcept;

  // Nodes in use (created and not released), the document node included.
  size_t LiveNodeCount() const noexcept { return m_liveNodes; }

  // Interned strings (names and URIs); id 0 is the empty string.
  uint32_t Intern(std::u16string_view text);
  // Interns `prefix:localName` (`localName` for an empty prefix) without a string of its own.
  // `key`, when 0 or more, stands for `localName` (see DomNode::SetPrefixedAttribute); keys
  // of elements and of attributes must not overlap.
  uint32_t InternQualified(std::u16string_view prefix, std::u16string_view localName, int32_t key = -1);
  const std::u16string& String(uint32_t id) const noexcept { return *m_names[id].text; }
  // Where the name goes on after its first ":" (0 without one): the prefix is one shorter.
  uint32_t ColonEnd(uint32_t id) const noexcept { return m_names[id].info >> 2; }
  // 1 for "xmlns", 2 for "xmlns:" and a prefix, else 0.
  uint32_t DeclarationKind(uint32_t id) const noexcept { return m_names[id].info & 3; }
  // Its saved form (DomWriter::AppendUtf8).
  const std::string& Utf8(uint32_t id) const noexcept { return *m_names[id].utf8; }

 private:
  DomNode* NewNode(DomNodeType type);
  uint32_t InternUri(std::u16string_view uri);

  std::deque<DomNode> m_nodes;
  DomNode* m_freeNodes = nullptr;  // released nodes, chained through m_next
  std::deque<std::u16string> m_strings;  // stable addresses for the views in m_stringIds
  std::deque<std::string> m_utf8;        // by id, as saved
  // By id, for the lookups of every node: the two texts and ColonEnd << 2 | DeclarationKind.
  struct NameEntry {
    const std::u16string* text;
    const std::string* utf8;
    uint32_t info;
  };
  std::vector<NameEntry> m_names;
  std::unordered_map<std::u16string_view, uint32_t, std::hash<std::u16string_view>, detail::SameTextEqual> m_stringIds;
  // Markup bytes by slot (a markup node's m_name); a released node's slot is emptied.
  std::deque<std::string> m_markup;
  // Binding scopes of markup nodes (a markup node's m_uri); consecutive freezes under the
  // same scope share one entry.
  std::vector<std::vector<std::pair<uint32_t, uint32_t>>> m_scopes;
  std::string m_scratch;  // serialisation buffer of FreezeContent, kept for its capacity
  std::u16string m_nameScratch;  // InternQualified's buffer
  // InternQualified by the addresses of its arguments (writers pass the same vocabulary
  // texts again and again); a hit is checked against the text, as a caller's buffer may
  // hold something else by now.
  struct NameCacheEntry {
    const char16_t* prefix = nullptr;
    const char16_t* localName = nullptr;
    size_t prefixSize = 0;
    size_t localSize = 0;
    uint32_t id = 0;
  };
  std::array<NameCacheEntry, 512> m_nameCache{};
  // InternQualified by key: the prefix last asked for with it and the name it gave.
  struct KeyCacheEntry {
    const char16_t* prefix = nullptr;
    size_t prefixSize = 0;
    uint32_t id = 0;
  };
  std::vector<KeyCacheEntry> m_keyCache;
  static constexpr int32_t kMaxKeys = 4096;
  uint32_t m_lastUri = 0;  // elements mostly come in runs of one namespace
  struct FreeBlock {
    FreeBlock* next;
  };
  FreeBlock* m_freeBlocks = nullptr;
  size_t m_freeBlockCount = 0;
  size_t m_blockSize = 0;
  size_t m_markupBytes = 0;  // of the live markup, to size the saved text
  size_t m_liveNodes = 0;
  DomNode* m_root;
};

}  // namespace kw
