/*
 * Builds property records as a flat list of 16-bit units and replays that list as DOM nodes. The
 * push methods append to m_units without checking nesting, so each started element needs its own
 * end and the whole stream one more. Reorder rearranges records that are already pushed.
 * WriteSdtTokens starts at the stored cursor, keeps a stack of open elements and turns the ids
 * back into names and prefixes through the vocabulary tables.
 */
#include "export/controls/sdt_tokens.h"

#include <string>

#include "xml/dom_attributes.h"
#include "xml/vocabulary.h"
#include "xml/wml_dom_node.h"

namespace kw {

void SdtTokenStream::PushElementStart(int32_t element, int32_t ns) {
  m_units.push_back(kSdtElement);
  m_units.push_back(static_cast<uint16_t>(element));
  m_units.push_back(static_cast<uint16_t>(ns));
}

void SdtTokenStream::PushEmptyElement(int32_t element, int32_t ns) {
  PushElementStart(element, ns);
  PushEnd();
}

bool SdtTokenStream::PushAttribute(int32_t attribute, int32_t ns, std::u16string_view value) {
  // At the limit the stored length is 65533 + 1 = 65534. One unit more would store 65535, which
  // the reader takes for the end of an attribute without a value.
  if (value.size() > kSdtMaxValueLength) return false;
  m_units.push_back(kSdtAttribute);
  m_units.push_back(static_cast<uint16_t>(attribute));
  m_units.push_back(static_cast<uint16_t>(ns));
  m_units.push_back(static_cast<uint16_t>(value.size() + 1));
  m_units.insert(m_units.end(), value.begin(), value.end());
  m_units.push_back(0);
  m_units.push_back(kSdtEnd);
  return true;
}

void SdtTokenStream::PushAttributeWithoutValue(int32_t attribute, int32_t ns) {
  m_units.push_back(kSdtAttribute);
  m_units.push_back(static_cast<uint16_t>(attribute));
  m_units.push_back(static_cast<uint16_t>(ns));
  m_units.push_back(kSdtEnd);
}

void SdtTokenStream::Reorder(size_t base, std::span<const std::pair<size_t, size_t>> spans) {
  if (base > m_units.size()) return;
  // The spans index the old layout, so their units are copied out before the tail is cut off.
  // Units from base on that no valid span covers are dropped.
  std::vector<uint16_t> tail;
  tail.reserve(m_units.size() - base);
  for (const auto& [from, to] : spans)
    if (from >= base && from <= to && to <= m_units.size()) tail.insert(tail.end(), m_units.begin() + from, m_units.begin() + to);
  m_units.resize(base);
  m_units.insert(m_units.end(), tail.begin(), tail.end());
}

bool WriteSdtTokens(SdtTokenStream& stream, CWmlDomNode* parent, CWmlDomNode** first) {
  if (first) *first = nullptr;
  const std::span<const uint16_t> units = stream.Units();
  size_t pos = stream.Cursor();
  auto read = [&](uint16_t& unit) {
    if (pos >= units.size()) return false;
    unit = units[pos++];
    return true;
  };
  auto fail = [&] {
    stream.SetCursor(pos);
    return false;
  };
  if (!parent) return false;
  std::vector<CWmlDomNode*> open{parent};  // the element each record goes into
  std::u16string value;
  for (;;) {
    uint16_t unit = 0;
    if (!read(unit)) return fail();
    if (unit == kSdtEnd) {
      // The parent sits at the bottom of the stack, so the end that pops it closes the stream:
      // start, end, end leaves 2, 1, 0 entries.
      open.pop_back();
      if (open.empty()) break;
      continue;
    }
    uint16_t id = 0, ns = 0;
    if (!read(id) || !read(ns) || ns >= kNamespaceCount) return fail();
    const std::u16string_view prefix = NamespacePrefix(static_cast<int32_t>(ns));
    if (unit == kSdtElement) {
      if (id >= kElementCount) return fail();
      CWmlDomNode* node = AppendElement(open.back(), static_cast<int32_t>(id), prefix, NamespaceUri(static_cast<int32_t>(ns)));
      if (first && !*first) *first = node;
      open.push_back(node);
      continue;
    }
    // An attribute belongs to an element of the stream, never to the parent itself.
    if (unit != kSdtAttribute || open.size() < 2 || id >= kAttributeCount) return fail();
    const std::u16string_view name = AttributeName(static_cast<int32_t>(id));
    uint16_t n = 0;
    if (!read(n)) return fail();
    if (n == kSdtEnd) {
      if (prefix.empty()) SetEmptyAttribute(open.back(), name);
      else SetPrefixedAttributeString(open.back(), name, prefix, u"");
      continue;
    }
    // The length counts the closing NUL, so 0 is malformed. pos never passes units.size(), so the
    // subtraction cannot wrap.
    if (n == 0 || units.size() - pos < n) return fail();
    // Copies n - 1 units and leaves the NUL out: "ab" is stored with n = 3.
    value.assign(units.begin() + static_cast<std::ptrdiff_t>(pos), units.begin() + static_cast<std::ptrdiff_t>(pos + n - 1));
    pos += n;
    uint16_t close = 0;
    if (!read(close) || close != kSdtEnd) return fail();
    if (prefix.empty()) SetAttributeString(open.back(), name, value);
    else SetPrefixedAttributeString(open.back(), name, prefix, value);
  }
  stream.SetCursor(pos);
  return true;
}

}  // namespace kw
