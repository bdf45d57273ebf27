// The attribute setters of the writers: one core that sets a qualified name to a text, and
// typed members that turn their value into its text. Prefixed attributes carry no URI; they
// rely on the prefix being declared on the part's root element.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "xml/dom_document.h"
#include "xml/vocabulary.h"
#include "xml/wml_dom_node.h"

namespace kw {

// An attribute name: an entry of the attribute table or a literal.
struct AttrName {
  AttrName(At attribute) noexcept  // NOLINT: implicit by design
      : text(AttributeName(attribute)), key(kElementCount + Id(attribute)) {}
  AttrName(std::u16string_view literal) noexcept : text(literal) {}  // NOLINT
  AttrName(const char16_t* literal) noexcept : text(literal) {}      // NOLINT
  std::u16string_view text;
  // The document's name lookup key of a table entry (element ids come first), or -1.
  int32_t key = -1;
};

// Core: `name`, or `prefix:name` when a prefix is given, set to `value`.
void SetAttribute(DomNode& element, AttrName name, std::u16string_view value);
void SetPrefixedAttribute(DomNode& element, AttrName name, std::u16string_view prefix, std::u16string_view value);

void SetAttributeString(DomNode& element, AttrName name, std::u16string_view value);
void SetPrefixedAttributeString(DomNode& element, AttrName name, std::u16string_view prefix,
                                std::u16string_view value);
void SetAttributeInt(DomNode& element, AttrName name, int32_t value);
void SetPrefixedAttributeInt(DomNode& element, AttrName name, std::u16string_view prefix, int32_t value);
void SetAttributeUInt(DomNode& element, AttrName name, uint32_t value);
void SetAttributeInt64(DomNode& element, AttrName name, int64_t value);
// The shortest decimal text with "." and without exponent that reads back as the same float.
void SetAttributeFloat(DomNode& element, AttrName name, float value);
// Narrow text in the system ANSI code page.
void SetAttributeAnsiString(DomNode& element, AttrName name, std::string_view value);
// "1" or "0", never "true" or "false".
void SetAttributeBool(DomNode& element, AttrName name, bool value);
void SetEmptyAttribute(DomNode& element, AttrName name);

// "opacity" from a transparency v (0 opaque): nothing for 0, (255 - v) / 255 as a float
// below 255, "0" from 255 on.
void SetOpacityAttribute(CWmlDomNode* node, uint32_t transparency);

// The text SetAttributeFloat writes.
std::u16string FloatText(float value);

// The element of a writer node; a null node or one without element raises err::kInternal.
DomNode& ElementOf(CWmlDomNode* node);

// The same setters on a writer node's element.
inline void SetAttributeString(CWmlDomNode* node, AttrName name, std::u16string_view value) {
  SetAttributeString(ElementOf(node), name, value);
}
inline void SetPrefixedAttributeString(CWmlDomNode* node, AttrName name, std::u16string_view prefix,
                                       std::u16string_view value) {
  SetPrefixedAttributeString(ElementOf(node), name, prefix, value);
}
inline void SetAttributeInt(CWmlDomNode* node, AttrName name, int32_t value) {
  SetAttributeInt(ElementOf(node), name, value);
}
inline void SetPrefixedAttributeInt(CWmlDomNode* node, AttrName name, std::u16string_view prefix, int32_t value) {
  SetPrefixedAttributeInt(ElementOf(node), name, prefix, value);
}
inline void SetAttributeUInt(CWmlDomNode* node, AttrName name, uint32_t value) {
  SetAttributeUInt(ElementOf(node), name, value);
}
inline void SetAttributeInt64(CWmlDomNode* node, AttrName name, int64_t value) {
  SetAttributeInt64(ElementOf(node), name, value);
}
inline void SetAttributeFloat(CWmlDomNode* node, AttrName name, float value) {
  SetAttributeFloat(ElementOf(node), name, value);
}
inline void SetAttributeAnsiString(CWmlDomNode* node, AttrName name, std::string_view value) {
  SetAttributeAnsiString(ElementOf(node), name, value);
}
inline void SetAttributeBool(CWmlDomNode* node, AttrName name, bool value) {
  SetAttributeBool(ElementOf(node), name, value);
}
inline void SetEmptyAttribute(CWmlDomNode* node, AttrName name) { SetEmptyAttribute(ElementOf(node), name); }

}  // namespace kw
