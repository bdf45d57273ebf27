// Builds the stored-XML tree from the reader's events: nodes live in one vector and refer
// to their children by index, so neither building nor freeing recurses.
#include "xml/stored_xml.h"

#include "xml/detail/utf16_text.h"
#include "xml/sax_reader.h"
#include "xml/vocabulary.h"

namespace kw {

// Parses stored XML into a flat node store and answers root, child and attribute queries from it.
// Both Load forms go through LoadInto, which empties the store, hooks a StoredXmlBuilder to the
// reader as content and lexical handler, and parses. The builder's `open` stack decides which node
// receives the next child, and `lastWasText` whether characters start a text node or extend one.
// White space is dropped only after a successful parse; a failed one leaves the store empty.
struct StoredXmlBuilder final : SAXContentHandlerImpl, SaxLexicalHandler {
  StoredXmlDocument& doc;
  bool preserveWhiteSpace;
  std::vector<uint32_t> open;        // open elements
  bool lastWasText = false;          // merge adjacent character chunks
  std::u16string scratch;

  StoredXmlBuilder(StoredXmlDocument& d, bool preserve) : doc(d), preserveWhiteSpace(preserve) {}

  // The new index is the node's place in document order, so a parent's index is below its
  // children's, which DropWhiteSpace relies on. Growing m_nodes may move the nodes, so callers
  // take the index and look the node up afterwards; a reference held across Add could dangle.
  uint32_t Add(StoredNodeKind kind) {
    uint32_t index = static_cast<uint32_t>(doc.m_nodes.size());
    doc.m_nodes.emplace_back();
    doc.m_nodes.back().m_kind = kind;
    doc.m_nodes.back().m_document = &doc;
    if (open.empty()) {
      doc.m_top.push_back(index);
    } else {
      doc.m_nodes[open.back()].m_children.push_back(index);
    }
    lastWasText = false;
    return index;
  }

  bool startElement(const SaxName& name, const SaxAttributes& attributes) override {
    uint32_t index = Add(StoredNodeKind::Element);
    StoredXmlNode& n = doc.m_nodes[index];
    detail::AssignUtf16(n.m_name, name.localName);
    detail::AssignUtf16(n.m_uri, name.uri);
    n.m_elementId = LookupElement(name.localName);
    n.m_nsId = name.nsId;
    for (int32_t i = 0; i < attributes.Count(); ++i) {
      const SaxAttribute& a = attributes.At(i);
      if (a.isDeclaration) continue;
      StoredXmlAttribute attr;
      detail::AssignUtf16(attr.localName, a.localName);
      detail::AssignUtf16(attr.namespaceUri, a.uri);
      detail::AssignUtf16(attr.value, a.value);
      attr.attributeId = LookupAttribute(a.localName);
      attr.nsId = a.nsId;
      n.m_attributes.push_back(std::move(attr));
    }
    // Tested before the push: an empty stack here means that this element is at the top level.
    if (open.empty()) doc.m_root = index;
    open.push_back(index);
    return true;
  }

  bool endElement(const SaxName&) override {
    open.pop_back();
    // With x inside element b and y right after b's end, a flag left set would append y to the
    // parent's last child, which is b itself.
    lastWasText = false;
    return true;
  }

  bool characters(std::string_view text) override {
    // Character data outside the root is dropped, so m_top never holds a text node.
    if (open.empty()) return true;
    detail::AssignUtf16(scratch, text);
    if (lastWasText) {
      doc.m_nodes[doc.m_nodes[open.back()].m_children.back()].m_text += scratch;
    } else {
      uint32_t index = Add(StoredNodeKind::Text);
      doc.m_nodes[index].m_text = scratch;
      lastWasText = true;
    }
    return true;
  }

  bool processingInstruction(std::string_view target, std::string_view data) override {
    uint32_t index = Add(StoredNodeKind::ProcessingInstruction);
    detail::AssignUtf16(doc.m_nodes[index].m_name, target);
    detail::AssignUtf16(doc.m_nodes[index].m_text, data);
    return true;
  }

  bool comment(std::string_view text) override {
    uint32_t index = Add(StoredNodeKind::Comment);
    detail::AssignUtf16(doc.m_nodes[index].m_text, text);
    return true;
  }

  // White-space-only text goes where xml:space does not keep it. Children lists are
  // rewritten in place; the dropped nodes stay unreferenced in the store.
  void DropWhiteSpace() {
    if (preserveWhiteSpace) return;
    std::vector<bool> keep(doc.m_nodes.size(), true);
    // Recompute xml:space per element without recursion: parents precede children.
    std::vector<bool> preserve(doc.m_nodes.size(), false);
    for (uint32_t i = 0; i < doc.m_nodes.size(); ++i) {
      StoredXmlNode& n = doc.m_nodes[i];
      if (!n.IsElement()) continue;
      // Settled before the children are visited, since they copy this value. A value other than
      // "preserve" switches it off: under a preserving parent, a child with "default" turns false
      // when the loop reaches its own, higher index.
      for (const StoredXmlAttribute& a : n.m_attributes)
        if (a.nsId == Id(Ns::Xml) && a.localName == u"space") preserve[i] = a.value == u"preserve";
      for (uint32_t c : n.m_children) {
        StoredXmlNode& child = doc.m_nodes[c];
        if (child.IsElement()) {
          preserve[c] = preserve[i];
        } else if (child.m_kind == StoredNodeKind::Text && !preserve[i] &&
                   child.m_text.find_first_not_of(u" \t\r\n") == std::u16string::npos) {
          keep[c] = false;
        }
      }
      std::erase_if(n.m_children, [&](uint32_t c) { return !keep[c]; });
    }
  }
};

// An index past the children throws std::out_of_range. The reference points into the document's
// store and ends with the next Load.
const StoredXmlNode& StoredXmlNode::Child(size_t index) const {
  return m_document->m_nodes[m_children.at(index)];
}

const StoredXmlAttribute* StoredXmlNode::FindAttribute(std::u16string_view localName) const noexcept {
  for (const StoredXmlAttribute& a : m_attributes)
    if (a.localName == localName) return &a;
  return nullptr;
}

const StoredXmlNode* StoredXmlDocument::DocumentElement() const noexcept {
  return m_root >= 0 ? &m_nodes[static_cast<size_t>(m_root)] : nullptr;
}

namespace {

template <typename Input>
bool LoadInto(StoredXmlDocument& doc, SaxReader& reader, Input input, bool preserveWhiteSpace,
              std::vector<StoredXmlNode>& nodes, std::vector<uint32_t>& top, int64_t& root) {
  // These are the document's own private members, handed in by Load; the builder fills the same
  // ones through `doc`. They must be empty first, because Add takes the vector's size as the next
  // index.
  nodes.clear();
  top.clear();
  root = -1;
  StoredXmlBuilder builder(doc, preserveWhiteSpace);
  reader.SetContentHandler(&builder);
  reader.SetLexicalHandler(&builder);
  if (reader.Parse(input) != SaxResult::Done) {
    nodes.clear();
    top.clear();
    root = -1;
    return false;
  }
  // Waits for the whole parse, when adjacent chunks are merged: a blank chunk followed by "x" is
  // one text node and stays.
  builder.DropWhiteSpace();
  return true;
}

}  // namespace

StoredXmlDocument::StoredXmlDocument() : m_reader(std::make_unique<SaxReader>()) {}
StoredXmlDocument::~StoredXmlDocument() = default;

bool StoredXmlDocument::Load(std::u16string_view text, bool preserveWhiteSpace) {
  return LoadInto(*this, *m_reader, text, preserveWhiteSpace, m_nodes, m_top, m_root);
}

bool StoredXmlDocument::Load(std::span<const uint8_t> bytes, bool preserveWhiteSpace) {
  return LoadInto(*this, *m_reader, bytes, preserveWhiteSpace, m_nodes, m_top, m_root);
}

}  // namespace kw
