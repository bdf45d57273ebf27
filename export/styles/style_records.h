// What the styles writer reads of a host style record, and the table that makes style
// identifiers unique within styles.xml.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "host/host_records.h"

namespace kw {

struct ExportStyleRecord {
  uint16_t type = 1;    // 1 paragraph, 2 character
  int16_t parent = 0;   // 1-based
  int16_t next = 0;     // 1-based
  HostFontEntry font;   // the style's font request
  // The style's character values beside its font: text and background colour, the
  // baseline offset (twips) and the mask of the character properties a character style
  // sets (charmask bits).
  uint32_t colour = kAutoTextColour;
  uint32_t background = kAutoBackground;
  int16_t baseline = 0;
  uint16_t propertyMask = 0x1FF;
  HostParagraphFormat format;
  HostParagraphFormatExt list;  // the list record; its colours are the ones at 236 and 240
  uint32_t numberColour = kAutoTextColour;
  uint32_t numberShading = kAutoBackground;
};

// The record at `offset` of the host document; a field beyond it raises code 9 (the
// style list was checked when the document record was read).
ExportStyleRecord ReadExportStyleRecord(std::span<const uint8_t> document, size_t offset);

// Identifiers handed out for one styles part. An identifier already given gets "1"
// appended until it is new; after three such rounds a number counted per identifier is
// appended instead, so that a document of many equal names does not grow identifiers
// (and the part) with the square of their count.
class StyleIdentifierTable {
 public:
  std::u16string MakeUnique(std::u16string identifier);
  bool Contains(std::u16string_view identifier) const { return m_taken.count(std::u16string(identifier)) != 0; }

 private:
  std::unordered_set<std::u16string> m_taken;
  std::unordered_map<std::u16string, uint32_t> m_nextNumber;
};

// The name without the characters an XML attribute cannot carry (they would be left out
// on output and could make two identifiers equal); a lone surrogate becomes U+FFFD, as
// the writer would write it.
std::u16string XmlCarriableText(std::u16string_view text);

}  // namespace kw
