// The writer tree of one XML part: the root writer node together with the document that
// receives the elements when the tree is finished, and the DOM-level helpers that writers
// building directly on document nodes use.
#pragma once

#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "xml/dom_document.h"
#include "xml/vocabulary.h"
#include "xml/wml_dom_node.h"

namespace kw {

// The data of the XML declaration that starts every part.
inline constexpr std::u16string_view kXmlDeclarationData = u"version='1.0' encoding='UTF-8' standalone='yes'";

class CWmlDomTree : public CWmlDomNode {
 public:
  // A tree with a new document that already holds the XML declaration.
  explicit CWmlDomTree(CWmlPackagePart* part);
  ~CWmlDomTree() override;

  // Creates the part's root element `prefix:name` in `namespaceUri`, declaring the prefixes
  // of the listed namespace-table entries (entries without prefix are skipped) and, when
  // `ignorable` is not empty, mc:Ignorable with that value. Raises err::kInternal for an
  // element id outside the table or when the root exists already.
  void CreateRootElement(int32_t elementId, std::u16string_view prefix, std::u16string_view namespaceUri,
                         std::span<const Ns> declarations = {}, std::u16string_view ignorable = {});
  void CreateRootElement(El element, std::u16string_view prefix, std::u16string_view namespaceUri,
                         std::initializer_list<Ns> declarations, std::u16string_view ignorable = {}) {
    CreateRootElement(Id(element), prefix, namespaceUri, std::span<const Ns>(declarations.begin(), declarations.size()),
                      ignorable);
  }

  DomDocument& GetDocument() noexcept { return *m_ownedDocument; }
  const DomDocument& GetDocument() const noexcept { return *m_ownedDocument; }

 private:
  std::unique_ptr<DomDocument> m_ownedDocument;
};

std::shared_ptr<CWmlDomTree> CreatePartDomTree(CWmlPackagePart* part);

// A new empty document (without declaration).
std::unique_ptr<DomDocument> CreateDomDocument();
// Appends the processing instruction "xml" with kXmlDeclarationData to the document.
void WriteXmlDeclaration(DomDocument& document);

// The root element of a document built on document nodes, with its declarations as
// CreateRootElement makes them; it is not inserted into the document.
DomNode* CreateRootElementNode(DomDocument& document, int32_t elementId, std::u16string_view prefix,
                               std::u16string_view namespaceUri, std::span<const Ns> declarations = {},
                               std::u16string_view ignorable = {});
// "xmlns:p" = URI for each listed entry with a prefix, then mc:Ignorable when `ignorable`
// is not empty (the mc prefix is bound on save if no declaration in scope binds it).
void WriteNamespaceDeclarations(std::span<const Ns> declarations, DomNode& element, std::u16string_view ignorable);

// Creates `prefix:name` in `namespaceUri` (the parent's namespace when empty) and appends it
// to `parent` at once, without indentation. `parent` may be the document node.
DomNode* AppendElementToNode(DomDocument& document, DomNode* parent, int32_t elementId,
                             std::u16string_view prefix = {}, std::u16string_view namespaceUri = {});
inline DomNode* AppendElementToNode(DomDocument& document, DomNode* parent, El element,
                                    std::u16string_view prefix = {}, std::u16string_view namespaceUri = {}) {
  return AppendElementToNode(document, parent, Id(element), prefix, namespaceUri);
}
// Appends `child` to `parent` (both of one document); nothing when either is null.
void AppendDomChild(DomNode* parent, DomNode* child);

// The saved bytes of the tree's document (UTF-8 with the declaration).
void SaveDomToStream(const CWmlDomTree& tree, std::string& out);

}  // namespace kw
