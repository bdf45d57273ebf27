// The attribute setters of the writers.
#include "xml/dom_attributes.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "frame/error.h"
#include "util/code_pages.h"

namespace kw {
namespace {

// Turns typed values into UTF-16 text and stores them as attributes of a DOM element. The typed
// setters format their value first and then meet in SetAttribute or SetPrefixedAttribute, which
// check the element and the name before the DomNode stores the pair. A name from the attribute
// table brings its key along, which lets the document find the interned name through its key
// cache; a literal has key -1 and is looked up by its text or address.
template <class T>
std::u16string DecimalText(T value) {
  char buffer[32];
  // The error code needs no check: the longest value, the smallest int64_t, takes 20 characters of
  // the 32.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::u16string(buffer, result.ptr);
}

}  // namespace

DomNode& ElementOf(CWmlDomNode* node) {
  if (!node || !node->Element()) ThrowError(err::kInternal);
  return *node->Element();
}

void SetAttribute(DomNode& element, AttrName name, std::u16string_view value) {
  if (!element.IsElement() || name.text.empty()) ThrowError(err::kInternal);
  if (name.key >= 0) {
    // The empty prefix yields the bare local name without a colon; this route is taken only
    // because it accepts the key.
    element.SetPrefixedAttribute({}, name.text, value, name.key);
  } else {
    element.SetAttribute(name.text, value);
  }
}

void SetPrefixedAttribute(DomNode& element, AttrName name, std::u16string_view prefix, std::u16string_view value) {
  if (prefix.empty()) {
    SetAttribute(element, name, value);
    return;
  }
  if (!element.IsElement() || name.text.empty()) ThrowError(err::kInternal);
  element.SetPrefixedAttribute(prefix, name.text, value, name.key);
}

void SetAttributeString(DomNode& element, AttrName name, std::u16string_view value) {
  SetAttribute(element, name, value);
}

void SetPrefixedAttributeString(DomNode& element, AttrName name, std::u16string_view prefix,
                                std::u16string_view value) {
  SetPrefixedAttribute(element, name, prefix, value);
}

void SetAttributeInt(DomNode& element, AttrName name, int32_t value) { SetAttribute(element, name, DecimalText(value)); }

void SetPrefixedAttributeInt(DomNode& element, AttrName name, std::u16string_view prefix, int32_t value) {
  SetPrefixedAttribute(element, name, prefix, DecimalText(value));
}

void SetAttributeUInt(DomNode& element, AttrName name, uint32_t value) {
  SetAttribute(element, name, DecimalText(value));
}

void SetAttributeInt64(DomNode& element, AttrName name, int64_t value) {
  SetAttribute(element, name, DecimalText(value));
}

std::u16string FloatText(float value) {
  if (!std::isfinite(value)) return u"0";  // no text of the DOM's numbers stands for these
  // Fixed notation of a float stays well within this: the largest has 39 digits, and the smallest
  // subnormal needs 45 decimals.
  char buffer[128];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (result.ec != std::errc()) return u"0";
  return std::u16string(buffer, result.ptr);
}

void SetAttributeFloat(DomNode& element, AttrName name, float value) { SetAttribute(element, name, FloatText(value)); }

void SetAttributeAnsiString(DomNode& element, AttrName name, std::string_view value) {
  std::u16string wide;
  MultiByteToWideString(wide, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(value.data()), value.size()),
                        0);
  SetAttribute(element, name, wide);
}

void SetAttributeBool(DomNode& element, AttrName name, bool value) {
  SetAttribute(element, name, value ? u"1" : u"0");
}

void SetEmptyAttribute(DomNode& element, AttrName name) { SetAttribute(element, name, u""); }

void SetOpacityAttribute(CWmlDomNode* node, uint32_t transparency) {
  // This returns before the node is looked at, so a null node raises an error only for a non-zero
  // transparency.
  if (transparency == 0) return;
  // A transparency of 51 gives 204 / 255, which is written as "0.8".
  const float opacity = transparency >= 255 ? 0.0f : static_cast<float>((255.0 - transparency) / 255.0);
  SetAttributeFloat(ElementOf(node), At::opacity, opacity);
}

}  // namespace kw
