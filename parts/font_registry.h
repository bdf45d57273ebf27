// The export's font registry: one entry per distinct font that the document, its
// styles, list levels and runs name, in the order of word/fontTable.xml. Each entry
// describes the installed font a request ends up on, as the font service reports it.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_records.h"
#include "platform/font_service.h"

namespace kw {

struct ExportFont {
  std::u16string face;                   // the name the system knows the font by
  std::vector<std::u16string> altNames;  // at most one; written as w:altName
  uint8_t charset = 0;                   // GDI character set
  uint8_t pitchAndFamily = 0;            // pitch 0x03 (+ mono 0x08), family 0x70
  std::array<uint32_t, 6> signature{};   // usb0..usb3, csb0, csb1; all zero = unknown
  std::array<uint8_t, 10> panose{};      // all zero = unknown
};

// One candidate family name while a font is queried.
struct FontNameRecord {
  std::u16string name;
  std::u16string languageTag;  // from a format-1 'name' table; carried only
  uint32_t language = 0;
  int32_t priority = 0;
};

// Faces queried from the system per export at most; later new names are registered
// with the values of their request, as if the system could not be asked.
inline constexpr size_t kMaxFontQueries = 1000;
// Family names considered per font; a 'name' table may list thousands.
inline constexpr size_t kMaxFontNameRecords = 64;

class ExportFontTable {
 public:
  ExportFontTable(FontService& service, uint16_t userLanguage, size_t maxQueries = kMaxFontQueries);

  // 1-based index of the font a request names, 0 when it names no face.
  uint32_t RegisterFont(const HostFontSpec& request, bool keepPitchFamily);
  // A request of a face (cut to 31 units) with all other fields zero.
  uint32_t RegisterFontByName(std::u16string_view face, uint8_t pitchAndFamily, uint8_t charset,
                              bool keepPitchFamily);
  // A host font entry with its optional UTF-16 name record, pitch and family merged.
  uint32_t RegisterHostFont(const HostFontEntry& entry, const HostFontExt* ext);

  // Exact look-up first, then the first key equal with a-z folded to A-Z; 0 when absent.
  uint32_t FindExportFont(std::u16string_view name, bool* foundByCase = nullptr) const;
  // name -> index unless the name is there already.
  void AddFontNameAlias(std::u16string_view name, uint32_t index);
  // Queries the system for a new face; returns a new entry's index or an existing one.
  uint32_t QueryFontInfo(const std::u16string& name, const HostFontSpec& request);

  size_t Count() const noexcept { return m_entries.size(); }
  bool Empty() const noexcept { return m_entries.empty(); }
  const std::vector<ExportFont>& Entries() const noexcept { return m_entries; }
  // Entry of a 1-based index, null when out of range.
  const ExportFont* Entry(uint32_t index) const noexcept;
  size_t Queries() const noexcept { return m_queries; }

 private:
  uint8_t ChooseCharset(const ExportFont& entry, uint32_t namesMask, uint8_t metricsCharset,
                        uint8_t infoCharset) const;

  FontService& m_service;
  uint16_t m_userLanguage;
  size_t m_maxQueries;
  size_t m_queries = 0;
  std::vector<ExportFont> m_entries;
  std::map<std::u16string, uint32_t> m_names;
};

// Reads the family names of the face's 'name' table into the list behind its first
// (pinned) record, by descending priority; false when the table is missing or damaged.
// Every read is bounded by the table.
bool ReadFontNameTable(const FontFace& face, std::vector<FontNameRecord>& list, uint16_t language);
// The same over raw table bytes.
bool ReadFontNameTableBytes(const std::vector<uint8_t>& table, std::vector<FontNameRecord>& list,
                            uint16_t language);

}  // namespace kw
