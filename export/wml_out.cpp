// The w: element and attribute short forms over the writer tree.
#include "export/wml_out.h"

#include "xml/dom_attributes.h"
#include "xml/wml_dom_node.h"

namespace kw::wml {

namespace {
constexpr std::u16string_view kW = u"w";
}

CWmlDomNode* Add(CWmlDomNode* parent, El element) {
  return AppendElement(parent, element, kW, NamespaceUri(Ns::WordMain));
}

CWmlDomNode* AddNs(CWmlDomNode* parent, El element, Ns ns) {
  return AppendElement(parent, element, NamespacePrefix(ns), NamespaceUri(ns));
}

// A null node is ignored, as in the other setters here, so a writer can pass on the null that Add
// returns under a null parent without testing it.
void Set(CWmlDomNode* node, At name, std::u16string_view value) {
  if (!node) return;
  SetPrefixedAttributeString(ElementOf(node), name, kW, value);
}

void SetInt(CWmlDomNode* node, At name, int64_t value) {
  if (!node) return;
  // The low 32 bits of the magnitude, in decimal, after a "-" for a negative value.
  const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  uint32_t digits = static_cast<uint32_t>(magnitude);
  // Ten digits of a 32-bit value plus the sign take at most 11 units. The text is built backwards
  // from the end, so -45 stores 5, then 4, then the sign.
  char16_t text[12];
  char16_t* end = text + sizeof text / sizeof text[0];
  char16_t* at = end;
  // Testing after the first digit makes zero come out as "0" rather than as an empty string.
  do {
    *--at = static_cast<char16_t>(u'0' + digits % 10);
    digits /= 10;
  } while (digits != 0);
  if (value < 0) *--at = u'-';
  SetPrefixedAttributeString(ElementOf(node), name, kW, std::u16string_view(at, static_cast<size_t>(end - at)));
}

// Fills a fixed width from the right, four bits at a time: 0x1F gives "001F" with 4 digits and "F"
// with 1, as higher bits are dropped. The width must not be negative, since it is cast to an
// unsigned length.
void SetHex(CWmlDomNode* node, At name, uint32_t value, int digits) {
  if (!node) return;
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  std::u16string text(static_cast<size_t>(digits), u'0');
  for (int i = digits - 1; i >= 0; --i, value >>= 4) text[static_cast<size_t>(i)] = kHex[value & 0xF];
  SetPrefixedAttributeString(ElementOf(node), name, kW, text);
}

void SetPrefixed(CWmlDomNode* node, At name, std::u16string_view prefix, std::u16string_view value) {
  if (!node) return;
  SetPrefixedAttributeString(ElementOf(node), name, prefix, value);
}

CWmlDomNode* AddVal(CWmlDomNode* parent, El element, std::u16string_view value) {
  CWmlDomNode* node = Add(parent, element);
  Set(node, At::val, value);
  return node;
}

CWmlDomNode* AddValInt(CWmlDomNode* parent, El element, int64_t value) {
  CWmlDomNode* node = Add(parent, element);
  SetInt(node, At::val, value);
  return node;
}

void SetText(CWmlDomNode* node, std::u16string_view text) {
  if (node) SetElementText(node, text);
}

// Call it once the children and attributes are written, and go on with the returned pointer, since
// the node passed in may have been removed.
CWmlDomNode* DropIfEmpty(CWmlDomNode* node) {
  if (!node) return nullptr;
  if (node->FirstChild() || (node->Element() && node->Element()->AttributeCount() != 0)) return node;
  return DiscardEmptyElement(node);
}

bool HasChildren(const CWmlDomNode* node) { return node && node->FirstChild() != nullptr; }

}  // namespace kw::wml
