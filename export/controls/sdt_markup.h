// The markup of a content control made from a host form field: a w:sdt with its w:sdtPr
// and no content (the content is the field's host text), as text that loads again like
// markup an import stored.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "xml/vocabulary.h"

namespace kw {

// What the markup of one host form field is made from.
struct SdtMarkupSource {
  uint32_t id = 0;             // the control's w:id
  uint8_t attributeByte = 0;   // the field attribute byte of its first run
  bool placeholder = false;    // the field shows its placeholder
  char16_t firstChar = 0;      // the character at the field's start
  char16_t checkedChar = 0;    // check boxes: the characters of the two states
  char16_t uncheckedChar = 0;
  std::u16string font;         // check boxes: the face of the field's first run
  std::u16string_view data;    // the field data as units (lists, dates)
  std::span<const uint8_t> bytes;  // the same data as bytes (dates: the FILETIME)
};

// The four ways of AppendMarkupTag.
enum class TagMode { kStart, kOpenStart, kEmpty, kEnd };

// "<prefix:name", then ">" (start), nothing (open for attributes), "/>" (empty) or, for
// kEnd, "</prefix:name>".
void AppendMarkupTag(std::u16string& text, std::u16string_view prefix, El element, TagMode mode);
// " prefix:val=\"".
void AppendValAttributeStart(std::u16string& text, std::u16string_view prefix);
// "<prefix:name prefix:val=\"".
void AppendMarkupTagWithVal(std::u16string& text, std::u16string_view prefix, El element);
// The value as attribute text: '&', '<', '>', '"' and TAB, LF, CR as references;
// characters XML cannot carry are left out and a lone surrogate becomes U+FFFD, as the
// writer does.
void AppendAttributeText(std::u16string& text, std::u16string_view value);

// Empties the text, then "<w:sdt xmlns:w=...[ xmlns:w14=...]><w:sdtPr>", w:id, w:lock
// (1 sdtLocked, 2 contentLocked, 3 sdtContentLocked) and w:showingPlcHdr.
void AppendSdtStart(std::u16string& text, std::u16string_view prefix, uint32_t id, uint32_t lock,
                    bool showingPlaceholder, bool withW14);
void AppendSdtCheckBox(const SdtMarkupSource& source, std::u16string& text);
void AppendSdtListItems(const SdtMarkupSource& source, std::u16string& text);
void AppendSdtRichText(const SdtMarkupSource& source, std::u16string& text);
void AppendSdtDate(const SdtMarkupSource& source, std::u16string& text);
// "</w:sdtPr></w:sdt>".
void AppendSdtEnd(std::u16string& text, std::u16string_view prefix);

// The whole data text of the control for a field of kind 14 (check box), 15 (list), 16
// (text) or 17 (date): an empty field name's U+0000, the markup and a closing U+0000;
// empty for another kind.
std::u16string BuildFormFieldControlData(uint8_t kind, const SdtMarkupSource& source);

}  // namespace kw
