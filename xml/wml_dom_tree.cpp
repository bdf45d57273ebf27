// The writer tree of one XML part and the DOM-level helpers.
#include "xml/wml_dom_tree.h"

#include "frame/error.h"

namespace kw {
namespace {

// The id is checked before the name table is read, and kElementCount itself is already out of
// range. Prefix `a` with an element named `b` gives `a:b`; an empty prefix gives plain `b`,
// without a colon.
std::u16string QualifiedElementName(int32_t elementId, std::u16string_view prefix) {
  if (elementId < 0 || elementId >= kElementCount) ThrowError(err::kInternal);
  std::u16string name;
  if (!prefix.empty()) {
    name.assign(prefix);
    name.push_back(u':');
  }
  name.append(ElementName(elementId));
  return name;
}

}  // namespace

// The base is constructed before m_ownedDocument, so it starts with a null document that the body
// then fills in. Writing the declaration here puts it ahead of whatever is appended later.
CWmlDomTree::CWmlDomTree(CWmlPackagePart* part)
    : CWmlDomNode(nullptr, nullptr, nullptr, part, 0), m_ownedDocument(CreateDomDocument()) {
  m_document = m_ownedDocument.get();
  WriteXmlDeclaration(*m_document);
}

// m_ownedDocument is destroyed before the base destructor runs, so leaving the children to the
// base would be too late.
CWmlDomTree::~CWmlDomTree() {
  // The children give their unfinished elements back to the document, so they go first.
  FreeChildren();
}

void CWmlDomTree::CreateRootElement(int32_t elementId, std::u16string_view prefix, std::u16string_view namespaceUri,
                                    std::span<const Ns> declarations, std::u16string_view ignorable) {
  if (m_element || m_closed) ThrowError(err::kInternal);
  // m_element is assigned only after creation succeeds, so a bad id leaves the tree without a root
  // and the call can be repeated.
  m_element = CreateRootElementNode(*m_document, elementId, prefix, namespaceUri, declarations, ignorable);
}

std::shared_ptr<CWmlDomTree> CreatePartDomTree(CWmlPackagePart* part) { return std::make_shared<CWmlDomTree>(part); }

std::unique_ptr<DomDocument> CreateDomDocument() { return std::make_unique<DomDocument>(); }

void WriteXmlDeclaration(DomDocument& document) {
  document.AppendChild(document.Root(), *document.CreateProcessingInstruction(u"xml", kXmlDeclarationData));
}

DomNode* CreateRootElementNode(DomDocument& document, int32_t elementId, std::u16string_view prefix,
                               std::u16string_view namespaceUri, std::span<const Ns> declarations,
                               std::u16string_view ignorable) {
  DomNode* root = document.CreateElement(QualifiedElementName(elementId, prefix), namespaceUri);
  if (!declarations.empty() || !ignorable.empty()) WriteNamespaceDeclarations(declarations, *root, ignorable);
  return root;
}

void WriteNamespaceDeclarations(std::span<const Ns> declarations, DomNode& element, std::u16string_view ignorable) {
  for (Ns ns : declarations) {
    const std::u16string_view prefix = NamespacePrefix(ns);
    if (prefix.empty()) continue;
    std::u16string name(u"xmlns:");
    name.append(prefix);
    element.SetAttribute(name, NamespaceUri(ns));
  }
  // The value is written as given; the prefixes it names are not compared with the declarations.
  if (!ignorable.empty()) {
    std::u16string name(NamespacePrefix(Ns::MarkupCompatibility));
    name.push_back(u':');
    name.append(AttributeName(At::Ignorable));
    element.SetAttribute(name, ignorable, NamespaceUri(Ns::MarkupCompatibility));
  }
}

DomNode* AppendElementToNode(DomDocument& document, DomNode* parent, int32_t elementId, std::u16string_view prefix,
                             std::u16string_view namespaceUri) {
  if (!parent) ThrowError(err::kInternal);
  std::u16string_view uri = namespaceUri;
  // The document node is not an element and has no namespace to pass on, so the URI stays empty
  // there.
  if (uri.empty() && parent->IsElement()) uri = parent->NamespaceUri();
  // A bad id raises here, before the append, leaving the parent unchanged.
  DomNode* element = document.CreateElement(QualifiedElementName(elementId, prefix), uri);
  document.AppendChild(*parent, *element);
  return element;
}

void AppendDomChild(DomNode* parent, DomNode* child) {
  if (!parent || !child) return;
  parent->Document().AppendChild(*parent, *child);
}

// Elements of unfinished nodes are not in the document yet, so finish the tree before saving it.
void SaveDomToStream(const CWmlDomTree& tree, std::string& out) { tree.GetDocument().Save(out); }

}  // namespace kw
