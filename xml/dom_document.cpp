// The document tree: node pool, interned names, linking and unlinking.
#include "xml/dom_document.h"

#include <algorithm>
#include <cstdint>

#include "frame/error.h"
#include "xml/dom_writer.h"

namespace kw {

namespace {
// Holds an XML tree as pooled nodes whose names and namespace URIs are ids into a table of
// interned strings. Creating a node interns its name and takes a node from the free list or the
// pool; AppendChild links it, and Release cuts out a whole subtree and chains its nodes for reuse.
// FreezeContent replaces the children of an element by one markup node that holds their serialized
// text, together with the prefix bindings in force there. Saving walks the children of the root
// and leaves the text of each to DomWriter.
const std::u16string kEmpty;
}  // namespace

const std::u16string& DomNode::Name() const noexcept { return m_document->String(m_name); }

const std::u16string& DomNode::NamespaceUri() const noexcept { return m_document->String(m_uri); }

std::u16string_view DomNode::Prefix() const noexcept {
  if (m_type != DomNodeType::kElement) return {};
  // ColonEnd is the position just after the colon, or 0 without one. For "w:val" it is 2, so the
  // prefix is the first character and LocalName starts at index 2.
  const uint32_t colonEnd = m_document->ColonEnd(m_name);
  return colonEnd == 0 ? std::u16string_view() : std::u16string_view(Name()).substr(0, colonEnd - 1);
}

std::u16string_view DomNode::LocalName() const noexcept {
  if (m_type != DomNodeType::kElement) return {};
  return std::u16string_view(Name()).substr(m_document->ColonEnd(m_name));
}

// Walks the sibling chain on each call, so the cost grows with the number of children.
size_t DomNode::ChildCount() const noexcept {
  size_t n = 0;
  for (const DomNode* c = m_first; c; c = c->m_next) ++n;
  return n;
}

std::string_view DomNode::NameUtf8() const noexcept { return m_document->Utf8(m_name); }

std::string_view DomNode::AttributeNameUtf8(size_t i) const noexcept {
  return m_document->Utf8(m_attributes[i].name);
}

const std::u16string& DomNode::AttributeName(size_t i) const noexcept {
  return m_document->String(m_attributes[i].name);
}

std::u16string_view DomNode::AttributeLocalName(size_t i) const noexcept {
  std::u16string_view name = AttributeName(i);
  const size_t colon = name.find(u':');
  return colon == std::u16string_view::npos ? name : name.substr(colon + 1);
}

const std::u16string& DomNode::AttributeUri(size_t i) const noexcept {
  return m_document->String(m_attributes[i].uri);
}

void DomNode::SetAttribute(std::u16string_view name, std::u16string_view value, std::u16string_view uri) {
  // Id 0 is the empty string and stands for an attribute without a URI.
  SetAttributeIds(m_document->Intern(name), uri.empty() ? 0 : m_document->Intern(uri), value);
}

void DomNode::SetPrefixedAttribute(std::u16string_view prefix, std::u16string_view localName,
                                   std::u16string_view value, int32_t key) {
  // The URI id is 0, so setting an existing attribute this way also drops the URI it had.
  SetAttributeIds(m_document->InternQualified(prefix, localName, key), 0, value);
}

// Compares the whole qualified name, prefix included. The result points into the attribute vector,
// so adding an attribute can invalidate it.
const std::u16string* DomNode::FindAttribute(std::u16string_view name) const noexcept {
  for (const Attribute& a : m_attributes) {
    if (m_document->String(a.name) == name) return &a.value;
  }
  return nullptr;
}

void DomNode::SetIndentation(uint32_t tabs, bool closing, uint32_t closingTabs) noexcept {
  constexpr uint32_t kMaxTabs = 254;
  // The stored number is one more than the tabs, because 0 means that no indentation was set. The
  // cap keeps the sum within a byte: 3 tabs are stored as 4, and 300 as 255.
  m_indentBefore = static_cast<uint8_t>(1 + std::min(tabs, kMaxTabs));
  m_indentAfter = closing ? static_cast<uint8_t>(1 + std::min(closingTabs, kMaxTabs)) : 0;
}

// Removes all children, elements too, before the new text is copied, so the text must not be a
// view of a value held by one of them. An empty text leaves the node without children.
void DomNode::SetText(std::u16string_view text) {
  while (m_first) m_document->Release(m_first);
  if (!text.empty()) m_document->AppendChild(*this, *m_document->CreateText(text));
}

std::u16string DomNode::Text() const {
  std::u16string text;
  // Visits the subtree in document order without recursion: down to the first child, else on to
  // the next sibling, climbing as far as needed to find one. Only text nodes contribute, so frozen
  // markup adds nothing.
  const DomNode* node = m_first;
  while (node) {
    if (node->m_type == DomNodeType::kText) text += node->m_value;
    if (node->m_first) {
      node = node->m_first;
      continue;
    }
    while (node && node != this && !node->m_next) node = node->m_parent;
    // The climb came back to the starting node. Going on from here would take in its siblings.
    if (!node || node == this) break;
    node = node->m_next;
  }
  return text;
}

DomDocument::DomDocument() {
  // The empty string has to be the first entry: Reset gives nodes id 0 for name and URI, and the
  // name caches read id 0 as an unused entry.
  m_strings.emplace_back();
  m_utf8.emplace_back();
  // The name entries keep pointers into both string tables, and the id map keeps views of the
  // strings, so those tables must not move their elements as they grow.
  m_names.push_back({&m_strings.back(), &m_utf8.back(), 0});
  m_stringIds.emplace(std::u16string_view(m_strings.front()), 0);
  m_root = NewNode(DomNodeType::kDocument);
}

DomDocument::~DomDocument() {
  while (m_freeBlocks) {
    // The link is stored in the block itself and has to be read before the block is deleted.
    FreeBlock* next = m_freeBlocks->next;
    ::operator delete(m_freeBlocks);
    m_freeBlocks = next;
  }
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kKeepBlocks = false;  // so that a use after free is seen
#else
constexpr bool kKeepBlocks = true;
#endif

// Recycles blocks of a single size. The first request large enough to hold a FreeBlock fixes that
// size for the life of the document; requests of another size go to the heap.
void* DomDocument::TakeBlock(size_t size) {
  if (kKeepBlocks && m_freeBlocks && size == m_blockSize) {
    FreeBlock* block = m_freeBlocks;
    m_freeBlocks = block->next;
    --m_freeBlockCount;
    return block;
  }
  if (m_blockSize == 0 && size >= sizeof(FreeBlock)) m_blockSize = size;
  return ::operator new(size);
}

// The size must be the one passed to TakeBlock, since it decides whether the block joins the free
// list. At most 4096 blocks are kept there; further ones are deleted.
void DomDocument::GiveBlock(void* block, size_t size) noexcept {
  constexpr size_t kMaxKept = 4096;
  if (!block) return;
  if (kKeepBlocks && size == m_blockSize && m_freeBlockCount < kMaxKept) {
    auto* free = static_cast<FreeBlock*>(block);
    free->next = m_freeBlocks;
    m_freeBlocks = free;
    ++m_freeBlockCount;
    return;
  }
  ::operator delete(block);
}

void DomNode::SetAttributeIds(uint32_t nameId, uint32_t uriId, std::u16string_view value) {
  // A name occurs once per element: setting it again replaces value and URI in place, so the
  // attribute keeps its position in the output.
  for (Attribute& a : m_attributes) {
    if (a.name == nameId) {
      a.value.assign(value);
      a.uri = uriId;
      return;
    }
  }
  if (m_attributes.empty()) m_attributes.reserve(4);  // most elements have a few
  m_attributes.push_back(Attribute{nameId, uriId, std::u16string(value)});
}

// Puts a recycled node into the state of a new one. m_document stays as it is, because a node
// never leaves the document whose pool it came from.
void DomNode::Reset(DomNodeType type) noexcept {
  m_parent = m_first = m_last = m_next = m_previous = nullptr;
  m_name = m_uri = 0;
  m_type = type;
  m_free = false;
  m_holdsElements = false;
  m_indentBefore = m_indentAfter = 0;
  m_value.clear();
  m_attributes.clear();
}

// Finds the id of a qualified name, trying to avoid building and hashing the joined text. A table
// key leads to the key cache; other names go to a cache indexed by the addresses of their texts.
// Both fall back to Intern.
uint32_t DomDocument::InternQualified(std::u16string_view prefix, std::u16string_view localName, int32_t key) {
  KeyCacheEntry* keyed = nullptr;
  if (key >= 0 && key < kMaxKeys) {
    const auto k = static_cast<size_t>(key);
    if (k >= m_keyCache.size()) m_keyCache.resize(k + 1);
    // The pointer is taken after the resize, which may move the entries. The lookup without a key
    // below must leave m_keyCache alone, as the pointer is written through afterwards.
    keyed = &m_keyCache[k];
    if (keyed->id != 0 && keyed->prefixSize == prefix.size()) {
      // The local name is the key's; only the prefix, a few characters, is compared.
      const std::u16string& name = String(keyed->id);
      // With prefix "w" and local name "val" the length must be 1 + 1 + 3 = 5. The characters of
      // the local name are not compared, so a key must always be passed with the same local name.
      if (name.size() == (prefix.empty() ? 0 : prefix.size() + 1) + localName.size()) {
        bool same = true;
        for (size_t i = 0; same && i < prefix.size(); ++i) same = name[i] == prefix[i];
        if (same) return keyed->id;
      }
    }
    const uint32_t id = InternQualified(prefix, localName);
    *keyed = KeyCacheEntry{prefix.data(), prefix.size(), id};
    return id;
  }
  // Only addresses and a length go into the slot, so no character is read. This pays off for
  // literals and table entries, which have the same address at each call.
  const auto slot = ((reinterpret_cast<uintptr_t>(localName.data()) >> 1) ^
                     (reinterpret_cast<uintptr_t>(prefix.data()) >> 4) ^ localName.size()) %
                    m_nameCache.size();
  NameCacheEntry& entry = m_nameCache[slot];
  if (entry.id != 0 && entry.localName == localName.data() && entry.prefix == prefix.data() &&
      entry.localSize == localName.size() && entry.prefixSize == prefix.size()) {
    // Equal addresses do not prove equal text, since a buffer may have been refilled in the
    // meantime; the characters are therefore compared with the interned name.
    const std::u16string_view name = String(entry.id);
    const bool same =
        prefix.empty() ? detail::SameText(name, localName)
                       : name.size() == prefix.size() + 1 + localName.size() && name[prefix.size()] == u':' &&
                             detail::SameText(name.substr(0, prefix.size()), prefix) &&
                             detail::SameText(name.substr(prefix.size() + 1), localName);
    if (same) return entry.id;
  }
  uint32_t id;
  if (prefix.empty()) {
    id = Intern(localName);
  } else {
    // The scratch string keeps its buffer between calls. Intern stores its own copy, so the
    // scratch can be overwritten next time.
    m_nameScratch.assign(prefix);
    m_nameScratch.push_back(u':');
    m_nameScratch.append(localName);
    id = Intern(m_nameScratch);
  }
  // Each slot holds one name. Two names sharing a slot displace each other, which costs a lookup
  // in Intern but gives no wrong id.
  entry = NameCacheEntry{prefix.data(), localName.data(), prefix.size(), localName.size(), id};
  return id;
}

// Remembers the last URI, so a run of elements in the same namespace needs no hash lookup. A view
// of the interned string itself is recognised by its address, other text by comparison.
uint32_t DomDocument::InternUri(std::u16string_view uri) {
  const std::u16string& last = String(m_lastUri);
  if (uri.data() == last.data() && uri.size() == last.size()) return m_lastUri;  // an interned text
  if (!detail::SameText(uri, last)) m_lastUri = Intern(uri);
  return m_lastUri;
}

uint32_t DomDocument::Intern(std::u16string_view text) {
  auto it = m_stringIds.find(text);
  if (it != m_stringIds.end()) return it->second;
  const auto id = static_cast<uint32_t>(m_strings.size());
  std::string utf8;
  DomWriter::AppendUtf8(utf8, text);
  const size_t colon = text.find(u':');
  // The two low bits are flags for namespace declarations and the bits above hold the position
  // after the first colon. "w:p" gives 2 << 2 = 8, "xmlns" gives 1, and "xmlns:w" gives (6 << 2) |
  // 2 = 26.
  uint32_t info = colon == std::u16string_view::npos ? 0 : static_cast<uint32_t>(colon + 1) << 2;
  if (text == u"xmlns") {
    info |= 1;
  } else if (text.size() > 6 && text.starts_with(u"xmlns:")) {
    info |= 2;
  }
  m_names.reserve(m_names.size() + 1);
  m_strings.emplace_back(text);
  m_utf8.push_back(std::move(utf8));
  m_names.push_back({&m_strings.back(), &m_utf8.back(), info});
  // The map key has to view the stored string and not the argument, whose buffer may be gone after
  // the call.
  m_stringIds.emplace(std::u16string_view(m_strings.back()), id);
  return id;
}

DomNode* DomDocument::NewNode(DomNodeType type) {
  DomNode* node = m_freeNodes;
  if (node) {
    // The free list runs through m_next, so the next entry must be read before Reset clears it.
    m_freeNodes = node->m_next;
    node->Reset(type);
  } else {
    // Nodes refer to each other by address, so the pool must keep its elements in place when it
    // grows.
    node = &m_nodes.emplace_back(DomNode(this, type));
  }
  ++m_liveNodes;
  return node;
}

// Skips comments and processing instructions ahead of the element; null when the document has no
// element yet.
DomNode* DomDocument::DocumentElement() const noexcept {
  for (DomNode* c = m_root->m_first; c; c = c->m_next) {
    if (c->m_type == DomNodeType::kElement) return c;
  }
  return nullptr;
}

DomNode* DomDocument::CreateElement(std::u16string_view qualifiedName, std::u16string_view namespaceUri) {
  // Both texts are interned before a node is taken, so a failure there leaves no unused node
  // counted as live. The new node has no parent until AppendChild links it.
  const uint32_t name = Intern(qualifiedName);
  const uint32_t uri = InternUri(namespaceUri);
  DomNode* node = NewNode(DomNodeType::kElement);
  node->m_name = name;
  node->m_uri = uri;
  return node;
}

DomNode* DomDocument::CreateElement(std::u16string_view prefix, std::u16string_view localName,
                                    std::u16string_view namespaceUri, int32_t key) {
  const uint32_t name = InternQualified(prefix, localName, key);
  const uint32_t uri = InternUri(namespaceUri);
  DomNode* node = NewNode(DomNodeType::kElement);
  node->m_name = name;
  node->m_uri = uri;
  return node;
}

DomNode* DomDocument::CreateText(std::u16string_view text) {
  DomNode* node = NewNode(DomNodeType::kText);
  node->m_value.assign(text);
  return node;
}

DomNode* DomDocument::CreateComment(std::u16string_view text) {
  DomNode* node = NewNode(DomNodeType::kComment);
  node->m_value.assign(text);
  return node;
}

DomNode* DomDocument::CreateProcessingInstruction(std::u16string_view target, std::u16string_view data) {
  DomNode* node = NewNode(DomNodeType::kProcessingInstruction);
  // The target takes the place of the name, and the data is kept as the value.
  node->m_name = Intern(target);
  node->m_value.assign(data);
  return node;
}

// Links the child behind the last one. A child that already has a parent is moved. Nodes of
// another document, freed nodes and a document node as child raise an error before anything is
// changed.
void DomDocument::AppendChild(DomNode& parent, DomNode& child) {
  if (parent.m_document != this || child.m_document != this || child.m_type == DomNodeType::kDocument ||
      parent.m_free || child.m_free) {
    ThrowError(err::kInternal);
  }
  // Only a node with children can be an ancestor of another; new nodes skip the walk.
  if (&child == &parent) ThrowError(err::kInternal);
  if (child.m_first) {
    for (const DomNode* a = parent.m_parent; a; a = a->m_parent) {
      if (a == &child) ThrowError(err::kInternal);  // would make a cycle
    }
  }
  // Has to happen before m_last is read: if the child already is the last one of this parent, it
  // would otherwise become its own previous sibling.
  Detach(child);
  child.m_parent = &parent;
  child.m_previous = parent.m_last;
  if (parent.m_last) {
    parent.m_last->m_next = &child;
  } else {
    parent.m_first = &child;
  }
  parent.m_last = &child;
}

// Takes the node out of its parent's chain, mending the neighbours or the parent's first and last
// pointers. The node stays alive with its children; one without a parent is left as it is.
void DomDocument::Detach(DomNode& node) noexcept {
  DomNode* parent = node.m_parent;
  if (!parent) return;
  if (node.m_previous) {
    node.m_previous->m_next = node.m_next;
  } else {
    parent->m_first = node.m_next;
  }
  if (node.m_next) {
    node.m_next->m_previous = node.m_previous;
  } else {
    parent->m_last = node.m_previous;
  }
  node.m_parent = node.m_next = node.m_previous = nullptr;
}

void DomDocument::Release(DomNode* node) noexcept {
  // The root lives as long as the document. A node already on the free list is skipped, but once
  // NewNode has handed it out again, an old pointer to it would release the new node.
  if (!node || node == m_root || node->m_free) return;
  Detach(*node);
  // Iteratively and without allocating, since this runs in destructors: the nodes still to
  // free are chained through m_next, a node's children spliced in front of the chain, and
  // the freed nodes form the free list through m_next as well.
  DomNode* pending = node;
  while (pending) {
    DomNode* n = pending;
    pending = n->m_next;
    if (n->m_first) {
      // With children A and B and P still pending, the chain becomes A, B, P. Detach cleared the
      // link of the starting node, so its former siblings never get into the chain.
      n->m_last->m_next = pending;
      pending = n->m_first;
    }
    n->m_first = n->m_last = n->m_previous = n->m_parent = nullptr;
    // For a markup node m_name is an index into m_markup. The text is emptied and its slot stays,
    // because removing it would shift the indexes held by other markup nodes.
    if (n->m_type == DomNodeType::kMarkup && n->m_name < m_markup.size()) {
      m_markupBytes -= m_markup[n->m_name].size();
      std::string().swap(m_markup[n->m_name]);
    }
    // Swapping with an empty string gives the memory back, whereas clear would keep it allocated
    // in the idle node.
    std::u16string().swap(n->m_value);
    std::vector<DomNode::Attribute>().swap(n->m_attributes);
    n->m_free = true;
    --m_liveNodes;
    n->m_next = m_freeNodes;
    m_freeNodes = n;
  }
}

void DomDocument::FreezeContent(DomNode& element, std::span<const DomNode* const> ancestors) {
  if (element.m_document != this || element.m_type != DomNodeType::kElement || element.m_free) {
    ThrowError(err::kInternal);
  }
  DomNode* first = element.m_first;
  // Nothing to do for an element without children, or one whose only child is markup from an
  // earlier freeze.
  if (!first || (first == element.m_last && first->m_type == DomNodeType::kMarkup)) return;

  m_scratch.clear();
  DomWriter writer(m_scratch);
  // The scope comes from the ancestors passed in, not from m_parent, so the element need not be
  // linked to them yet. The element is entered last, as the innermost scope.
  for (const DomNode* a : ancestors) writer.EnterScope(*a);
  writer.EnterScope(element);
  bool holdsElements = false;
  writer.WriteChildren(element);
  // Recorded now, because the children that could answer this are released below.
  for (const DomNode* c = first; c; c = c->m_next) holdsElements = holdsElements || c->HoldsElements();

  // The scope as interned ids, shared with the previous freeze when it is the same (as it
  // mostly is: the freezes of one part follow each other under the same ancestors).
  const std::vector<DomWriter::Binding>& bindings = writer.Bindings();
  // Only the latest scope is compared, pair by pair and in order. A scope that differs is added
  // even if an earlier entry equals it.
  bool sameScope = !m_scopes.empty() && m_scopes.back().size() == bindings.size();
  for (size_t i = 0; sameScope && i < bindings.size(); ++i) {
    sameScope = detail::SameText(String(m_scopes.back()[i].first), bindings[i].prefix) &&
                detail::SameText(String(m_scopes.back()[i].second), bindings[i].uri);
  }
  if (!sameScope) {
    std::vector<std::pair<uint32_t, uint32_t>> scope;
    scope.reserve(bindings.size());
    for (const DomWriter::Binding& b : bindings) scope.emplace_back(Intern(b.prefix), Intern(b.uri));
    m_scopes.push_back(std::move(scope));
  }

  // Everything that can fail is done before the children go.
  m_markup.emplace_back(m_scratch);
  DomNode* markup = NewNode(DomNodeType::kMarkup);
  // On a markup node these two fields index m_markup and m_scopes instead of the string table, so
  // Name and NamespaceUri have no meaning for it.
  markup->m_name = static_cast<uint32_t>(m_markup.size() - 1);
  markup->m_uri = static_cast<uint32_t>(m_scopes.size() - 1);
  markup->m_holdsElements = holdsElements;
  // Save sizes its buffer by this total, and Release subtracts the same length again.
  m_markupBytes += m_scratch.size();
  while (element.m_first) Release(element.m_first);
  // The element has no children at this point and a new node has no siblings, so setting these
  // links is enough.
  markup->m_parent = &element;
  element.m_first = element.m_last = markup;
  if (m_scratch.capacity() > (size_t{1} << 20)) std::string().swap(m_scratch);  // one huge freeze
}

std::string_view DomDocument::Markup(const DomNode& node) const noexcept {
  // The type is checked first, because in other nodes m_name is a string id that could happen to
  // be a valid index here.
  if (node.m_type != DomNodeType::kMarkup || node.m_name >= m_markup.size()) return {};
  return m_markup[node.m_name];
}

std::span<const std::pair<uint32_t, uint32_t>> DomDocument::MarkupScope(const DomNode& node) const noexcept {
  if (node.m_type != DomNodeType::kMarkup || node.m_uri >= m_scopes.size()) return {};
  return m_scopes[node.m_uri];
}

void DomDocument::Save(std::string& out) const {
  out.clear();
  // A part frozen piece by piece is mostly markup: with room for its other nodes (a start
  // tag and an indentation each, mostly), the text is made without doubling its buffer.
  out.reserve(m_markupBytes + 64 * m_liveNodes + 4096);
  DomWriter writer(out);
  bool first = true;
  for (const DomNode* c = m_root->FirstChild(); c; c = c->NextSibling()) {
    // The line break goes between top-level nodes only, so the text neither starts nor ends with
    // one.
    if (!first) out += "\r\n";
    writer.WriteNode(*c);
    first = false;
  }
}

// Writes the same sequence as the other overload but passes it to the sink in pieces, so the whole
// text need not be in memory at once.
void DomDocument::Save(DomSaveSink& sink) const {
  std::string buffer;
  buffer.reserve(DomWriter::kSinkChunk + 4096);
  DomWriter writer(buffer);
  writer.SetSink(&sink);
  bool first = true;
  for (const DomNode* c = m_root->FirstChild(); c; c = c->NextSibling()) {
    if (!first) buffer += "\r\n";
    writer.WriteNode(*c);
    first = false;
  }
  // Hands over what is still in the buffer, which would otherwise be lost when it goes out of
  // scope.
  writer.Drain();
}

void DomDocument::SaveNode(const DomNode& node, std::string& out) const {
  // The root stands for the whole document and takes the path that puts line breaks between
  // top-level nodes. For other nodes just their own subtree is written.
  if (&node == m_root) {
    Save(out);
    return;
  }
  out.clear();
  DomWriter writer(out);
  writer.WriteNode(node);
}

}  // namespace kw
