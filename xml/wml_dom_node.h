// The writer node of an XML part: one element under construction. Its DOM element enters
// the document only when its subtree is finished, so that a writer can drop a property
// container that stayed empty, and so that indentation can be placed after the last child.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string_view>

#include "xml/dom_document.h"
#include "xml/vocabulary.h"

namespace kw {

class CWmlPackagePart;  // the package writer's part; only its address is kept here

class CWmlDomNode {
  struct Key {
    explicit Key() = default;
  };

 public:
  // Made by AppendElement only (the key is private).
  CWmlDomNode(Key, CWmlDomNode* parent, DomNode* element, DomDocument* document, CWmlPackagePart* part,
              uint32_t depth) noexcept
      : CWmlDomNode(parent, element, document, part, depth) {}
  CWmlDomNode(const CWmlDomNode&) = delete;
  CWmlDomNode& operator=(const CWmlDomNode&) = delete;
  virtual ~CWmlDomNode();

  // A writer makes and frees a node per element: AppendElement takes them from the
  // document's blocks (DomDocument::TakeBlock), where freed ones wait for the next.
  static void* operator new(size_t size);
  static void* operator new(size_t size, DomDocument& document);
  static void operator delete(void* node, DomDocument& document) noexcept;  // a constructor that raised
  static void operator delete(CWmlDomNode* node, std::destroying_delete_t) noexcept;

  CWmlDomNode* Parent() const noexcept { return m_parent; }
  CWmlDomNode* FirstChild() const noexcept { return m_first.get(); }
  CWmlDomNode* LastChild() const noexcept { return m_last; }
  CWmlDomNode* NextSibling() const noexcept { return m_next.get(); }
  CWmlDomNode* PreviousSibling() const noexcept { return m_previous; }
  // The part the tree belongs to (null for the package writer's own trees); every node has
  // its parent's, so a writer holding any node reaches the part it writes into.
  CWmlPackagePart* OwningPart() const noexcept { return m_part; }
  DomNode* Element() const noexcept { return m_element; }
  DomDocument* Document() const noexcept { return m_document; }
  uint32_t Depth() const noexcept { return m_depth; }
  // Set once the node's element has been inserted into the document.
  bool Closed() const noexcept { return m_closed; }
  uint32_t CountChildren() const noexcept;

 protected:
  CWmlDomNode(CWmlDomNode* parent, DomNode* element, DomDocument* document, CWmlPackagePart* part,
              uint32_t depth) noexcept
      : m_parent(parent), m_part(part), m_element(element), m_document(document), m_depth(depth) {}

  // Frees every child node, without recursion; the DOM elements of children that never
  // entered the document are given back to it.
  void FreeChildren() noexcept;

  CWmlDomNode* m_parent;
  CWmlDomNode* m_previous = nullptr;
  std::unique_ptr<CWmlDomNode> m_next;
  std::unique_ptr<CWmlDomNode> m_first;
  CWmlDomNode* m_last = nullptr;
  CWmlPackagePart* m_part;
  DomNode* m_element;
  DomDocument* m_document;
  uint32_t m_depth;
  bool m_closed = false;
  DomDocument* m_pool = nullptr;  // the document whose block the node is, if any

 private:
  friend CWmlDomNode* AppendElement(CWmlDomNode*, int32_t, std::u16string_view, std::u16string_view);
  friend CWmlDomNode* DiscardEmptyElement(CWmlDomNode*);
  friend void FinishSubtree(CWmlDomNode*, bool);
  friend void FinishAndFreeTree(CWmlDomNode*);

  // Takes the node out of its parent's list; the returned pointer owns it.
  std::unique_ptr<CWmlDomNode> Unlink() noexcept;
  void Close(bool last);
  // Once the children are freed nothing reaches the nodes below the element: its content
  // is kept as saved bytes instead.
  void FreezeContent();
};

// A new child element `prefix:name` (or `name` without prefix), linked as the parent's last
// child; an empty URI means the parent element's namespace. Null when the parent is null.
// An element id outside the table raises err::kInternal.
CWmlDomNode* AppendElement(CWmlDomNode* parent, int32_t elementId, std::u16string_view prefix = {},
                           std::u16string_view namespaceUri = {});
inline CWmlDomNode* AppendElement(CWmlDomNode* parent, El element, std::u16string_view prefix = {},
                                  std::u16string_view namespaceUri = {}) {
  return AppendElement(parent, Id(element), prefix, namespaceUri);
}

// Drops a node that has a parent and no child element (attributes and text do not count),
// returning null; any other node is returned unchanged.
CWmlDomNode* DiscardEmptyElement(CWmlDomNode* node);

// The element's text (escaped on save); the decimal text of a signed value.
void SetElementText(CWmlDomNode* node, std::u16string_view text);
void SetElementIntegerText(CWmlDomNode* node, int32_t value);

// Inserts the node's subtree into the document in document order, each element after a line
// feed and one TAB per level (at most 254), an element with children closed on its own line.
// Nodes already finished are left alone, so finishing twice changes nothing.
void FinishSubtree(CWmlDomNode* node, bool last);
// FinishSubtree, then frees the node's children; the node itself stays. The element's
// finished content is kept as its saved bytes (the node's own element and attributes stay
// nodes), so that a part finished piece by piece holds about its XML text in memory.
void FinishAndFreeTree(CWmlDomNode* node);

// The indentation text before an element of the given depth: a line feed and
// min(depth, 254) TABs.
std::u16string IndentationText(uint32_t depth);

}  // namespace kw
