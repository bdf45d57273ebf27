// Short forms for the WordprocessingML elements and "w:"-prefixed attributes that the
// export's writers append to a writer tree.
#pragma once

#include <cstdint>
#include <string_view>

#include "xml/vocabulary.h"

namespace kw {
class CWmlDomNode;
}

namespace kw::wml {

// A w: element appended to the parent (null when the parent is null).
CWmlDomNode* Add(CWmlDomNode* parent, El element);
// An element of another namespace, with that namespace's default prefix.
CWmlDomNode* AddNs(CWmlDomNode* parent, El element, Ns ns);
// "w:name" = value.
void Set(CWmlDomNode* node, At name, std::u16string_view value);
void SetInt(CWmlDomNode* node, At name, int64_t value);
void SetHex(CWmlDomNode* node, At name, uint32_t value, int digits);
// An attribute with another prefix ("r:id", "xml:space"), or none.
void SetPrefixed(CWmlDomNode* node, At name, std::u16string_view prefix, std::u16string_view value);
// w:element with w:val = value.
CWmlDomNode* AddVal(CWmlDomNode* parent, El element, std::u16string_view value);
CWmlDomNode* AddValInt(CWmlDomNode* parent, El element, int64_t value);
// Text content of an element.
void SetText(CWmlDomNode* node, std::u16string_view text);
// Removes an element that has no children and no attributes; returns null then.
CWmlDomNode* DropIfEmpty(CWmlDomNode* node);
bool HasChildren(const CWmlDomNode* node);

}  // namespace kw::wml
