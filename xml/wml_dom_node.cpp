// Writer nodes: creation, dropping, finishing into the document, freeing.
#include "xml/wml_dom_node.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "frame/error.h"

namespace kw {
namespace {

constexpr uint32_t kMaxIndentTabs = 254;
// Frozen content is copied into its parent's when that is frozen in turn; only this deep
// is content frozen, so that a deep chain finished level by level stays linear.
constexpr uint32_t kMaxFreezeDepth = 32;

bool HasElementChild(const DomNode* element) noexcept {
  if (!element) return false;
  for (const DomNode* c = element->FirstChild(); c; c = c->NextSibling()) {
    if (c->HoldsElements()) return true;
  }
  return false;
}

}  // namespace

void* CWmlDomNode::operator new(size_t size) { return ::operator new(size); }

void* CWmlDomNode::operator new(size_t size, DomDocument& document) {
  return size == sizeof(CWmlDomNode) ? document.TakeBlock(size) : ::operator new(size);
}

void CWmlDomNode::operator delete(void* node, DomDocument& document) noexcept {
  document.GiveBlock(node, sizeof(CWmlDomNode));
}

void CWmlDomNode::operator delete(CWmlDomNode* node, std::destroying_delete_t) noexcept {
  if (!node) return;
  DomDocument* pool = node->m_pool;
  node->~CWmlDomNode();
  if (pool) {
    pool->GiveBlock(node, sizeof(CWmlDomNode));
  } else {
    ::operator delete(node);
  }
}

std::u16string IndentationText(uint32_t depth) {
  std::u16string text(1, u'\n');
  text.append(std::min(depth, kMaxIndentTabs), u'\t');
  return text;
}

CWmlDomNode::~CWmlDomNode() { FreeChildren(); }

uint32_t CWmlDomNode::CountChildren() const noexcept {
  uint32_t n = 0;
  for (const CWmlDomNode* c = m_first.get(); c; c = c->m_next.get()) ++n;
  return n;
}

void CWmlDomNode::FreeChildren() noexcept {
  if (!m_first) {
    m_last = nullptr;
    return;  // nothing to walk (the nodes freed below come here, childless)
  }
  // Freeing happens where nothing may fail: the walk runs through the chains of the nodes
  // themselves, without a list that would need memory. `pending` is a chain through
  // m_next of siblings still to free; a node's children are put in front of it.
  std::unique_ptr<CWmlDomNode> pending = std::move(m_first);
  m_last = nullptr;
  while (pending) {
    std::unique_ptr<CWmlDomNode> node = std::move(pending);
    pending = std::move(node->m_next);
    if (node->m_first) {
      // The children go first: the last of them takes the rest of the chain.
      CWmlDomNode* last = node->m_last;
      last->m_next = std::move(pending);
      pending = std::move(node->m_first);
    }
    node->m_last = nullptr;
    if (!node->m_closed && node->m_element && node->m_document) node->m_document->Release(node->m_element);
    node->m_element = nullptr;
    // `node` goes here, childless, so its own destructor has nothing left to walk.
  }
}

std::unique_ptr<CWmlDomNode> CWmlDomNode::Unlink() noexcept {
  CWmlDomNode* parent = m_parent;
  std::unique_ptr<CWmlDomNode> self;
  if (!parent) return self;
  if (m_previous) {
    self = std::move(m_previous->m_next);
    m_previous->m_next = std::move(m_next);
    if (m_previous->m_next) m_previous->m_next->m_previous = m_previous;
  } else {
    self = std::move(parent->m_first);
    parent->m_first = std::move(m_next);
    if (parent->m_first) parent->m_first->m_previous = nullptr;
  }
  if (parent->m_last == this) parent->m_last = m_previous;
  m_parent = nullptr;
  m_previous = nullptr;
  return self;
}

void CWmlDomNode::Close(bool last) {
  if (m_parent) {
    DomNode* parentElement = m_parent->m_element;
    if (parentElement && m_element) {
      // The indentation is written around the element on save (IndentationText).
      m_document->AppendChild(*parentElement, *m_element);
      m_element->SetIndentation(m_depth, last, m_depth > 0 ? m_depth - 1 : 0);
    }
  } else if (m_element && m_document) {
    m_document->AppendChild(m_document->Root(), *m_element);
  }
  m_closed = true;
}

CWmlDomNode* AppendElement(CWmlDomNode* parent, int32_t elementId, std::u16string_view prefix,
                           std::u16string_view namespaceUri) {
  if (!parent) return nullptr;
  if (elementId < 0 || elementId >= kElementCount) ThrowError(err::kInternal);
  std::u16string_view uri = namespaceUri;
  if (uri.empty() && parent->m_element) uri = parent->m_element->NamespaceUri();
  DomDocument* document = parent->m_document;
  if (!document) ThrowError(err::kInternal);
  DomNode* element = document->CreateElement(prefix, ElementName(elementId), uri, elementId);
  std::unique_ptr<CWmlDomNode> node(new (*document) CWmlDomNode(CWmlDomNode::Key{}, parent, element, document,
                                                                 parent->m_part, parent->m_depth + 1));
  node->m_pool = document;
  CWmlDomNode* raw = node.get();
  raw->m_previous = parent->m_last;
  if (parent->m_last) {
    parent->m_last->m_next = std::move(node);
  } else {
    parent->m_first = std::move(node);
  }
  parent->m_last = raw;
  return raw;
}

CWmlDomNode* DiscardEmptyElement(CWmlDomNode* node) {
  if (!node || !node->m_parent || node->m_first || HasElementChild(node->m_element)) return node;
  std::unique_ptr<CWmlDomNode> owned = node->Unlink();
  if (!owned->m_closed && owned->m_element) owned->m_document->Release(owned->m_element);
  owned->m_element = nullptr;
  return nullptr;
}

void SetElementText(CWmlDomNode* node, std::u16string_view text) {
  if (!node || !node->Element()) ThrowError(err::kInternal);
  node->Element()->SetText(text);
}

void SetElementIntegerText(CWmlDomNode* node, int32_t value) {
  const std::string digits = std::to_string(value);
  SetElementText(node, std::u16string(digits.begin(), digits.end()));
}

void FinishSubtree(CWmlDomNode* node, bool last) {
  if (!node || node->m_closed) return;
  // Children first to last, each subtree before the next sibling, then the node: a walk
  // along the nodes' own links, skipping subtrees finished already.
  auto firstOpenChild = [](const CWmlDomNode* n) {
    CWmlDomNode* c = n->m_first.get();
    while (c && c->m_closed) c = c->m_next.get();
    return c;
  };
  auto deepestFirst = [&](CWmlDomNode* n) {
    while (CWmlDomNode* c = firstOpenChild(n)) n = c;
    return n;
  };
  CWmlDomNode* n = deepestFirst(node);
  while (true) {
    if (n == node) {
      n->Close(last);
      return;
    }
    CWmlDomNode* parent = n->m_parent;
    n->Close(n == parent->m_last);
    CWmlDomNode* next = n->m_next.get();
    while (next && next->m_closed) next = next->m_next.get();
    n = next ? deepestFirst(next) : parent;
  }
}

void FinishAndFreeTree(CWmlDomNode* node) {
  if (!node) return;
  FinishSubtree(node, false);
  node->FreeChildren();
  node->FreezeContent();
}

void CWmlDomNode::FreezeContent() {
  // The top of a tree is left as nodes: the part is saved soon, and freezing all of it
  // would hold its bytes twice meanwhile.
  if (!m_parent || m_depth > kMaxFreezeDepth || !m_element || !m_document || !m_element->HasChildNodes()) return;
  // The elements it will be saved under are those of the writer nodes above it (at most
  // kMaxFreezeDepth, as this node is no deeper).
  std::array<const DomNode*, kMaxFreezeDepth + 1> ancestors;
  size_t count = 0;
  for (const CWmlDomNode* a = m_parent; a && count < ancestors.size(); a = a->m_parent) {
    if (a->m_element) ancestors[count++] = a->m_element;
  }
  std::reverse(ancestors.begin(), ancestors.begin() + static_cast<ptrdiff_t>(count));
  m_document->FreezeContent(*m_element, std::span<const DomNode* const>(ancestors.data(), count));
}

}  // namespace kw
