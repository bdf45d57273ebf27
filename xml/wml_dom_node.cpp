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

// Freed writer nodes of this thread, chained through their first bytes. Under
// AddressSanitizer every node goes back to the heap, so that a use after free is seen.
struct FreeNode {
  FreeNode* next;
};
struct NodePool {
  static constexpr size_t kMaxKept = 4096;
  FreeNode* free = nullptr;
  size_t kept = 0;
  ~NodePool() {
    while (free) {
      FreeNode* next = free->next;
      ::operator delete(free);
      free = next;
    }
    kept = kMaxKept;  // nodes freed after this, while the thread ends, go to the heap
  }
};
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPoolNodes = false;
#else
constexpr bool kPoolNodes = true;
#endif
thread_local NodePool t_nodePool;

}  // namespace

void* CWmlDomNode::operator new(size_t size) {
  if (kPoolNodes && size == sizeof(CWmlDomNode)) {
    NodePool& pool = t_nodePool;
    if (FreeNode* node = pool.free) {
      pool.free = node->next;
      --pool.kept;
      return node;
    }
  }
  return ::operator new(size);
}

void CWmlDomNode::operator delete(void* node, size_t size) noexcept {
  if (!node) return;
  if (kPoolNodes && size == sizeof(CWmlDomNode)) {
    NodePool& pool = t_nodePool;
    if (pool.kept < NodePool::kMaxKept) {
      auto* kept = static_cast<FreeNode*>(node);
      kept->next = pool.free;
      pool.free = kept;
      ++pool.kept;
      return;
    }
  }
  ::operator delete(node);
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
  auto node = std::make_unique<CWmlDomNode>(CWmlDomNode::Key{}, parent, element, document, parent->m_part,
                                            parent->m_depth + 1);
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
  struct Step {
    CWmlDomNode* node;
    bool last;
    bool childrenDone;
  };
  // Kept per thread for its room: a writer finishes a subtree per paragraph.
  thread_local std::vector<Step> stack;
  stack.clear();
  stack.push_back({node, last, false});
  while (!stack.empty()) {
    Step step = stack.back();
    stack.pop_back();
    if (step.childrenDone) {
      step.node->Close(step.last);
      continue;
    }
    stack.push_back({step.node, step.last, true});
    // Children go on the stack last to first, so that they are finished first to last.
    for (CWmlDomNode* c = step.node->m_last; c; c = c->m_previous) {
      if (!c->m_closed) stack.push_back({c, c == step.node->m_last, false});
    }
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
