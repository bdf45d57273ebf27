// The settings pass over word/settings.xml: header and footer options, tracking, the
// default tab stop, the number separators, the theme-colour remapping, compatibility
// switches, the document protection, and this filter's own elements (the producing
// version and the host's protection flags). Also the producing version read from the
// extended properties' Application text.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "parts/document_info_host.h"

namespace kw {

// What the settings (and the Application text) leave for the rest of the import.
struct DocumentSettings {
  static constexpr uint32_t kTrackRevisions = 0x1;
  static constexpr uint32_t kDoNotTrackFormatting = 0x2;
  static constexpr uint32_t kDoNotTrackMoves = 0x4;
  static constexpr uint32_t kTabAtHangingIndent = 0x1;  // document flags
  static constexpr uint32_t kWrittenByThisFilter = 0x4;

  uint32_t trackingFlags = 0;
  uint32_t documentFlags = kTabAtHangingIndent;
  // The version of this filter that wrote the document (major, minor, build, revision);
  // all 0 when none was read or it did not parse.
  std::array<uint32_t, 4> producerVersion{};
};

// A w:clrSchemeMapping entry: theme colour slot `target` becomes a copy of `source`.
struct ThemeSlotCopy {
  uint32_t target;
  uint32_t source;
  bool operator==(const ThemeSlotCopy&) const = default;
};

// One read of the settings part: the import's words it changes in place, the state it
// fills, and what the import applies once the part is read.
struct SettingsPass {
  uint32_t& modeWord;  // the import's mode word (import.h, mode::)
  uint32_t& pageBorderOptions;  // 0x2 borders surround the header, 0x4 the footer
  DocumentSettings& settings;
  ImportedProtection& protection;

  SettingsPass(uint32_t& mode, uint32_t& borders, DocumentSettings& s, ImportedProtection& p)
      : modeWord(mode), pageBorderOptions(borders), settings(s), protection(p) {}

  std::optional<uint32_t> defaultTabStop;  // twips; 0 asks for no default stops
  char16_t decimalSymbol = 0;              // 0 unset
  char16_t listSeparator = 0;
  std::vector<ThemeSlotCopy> themeSlotCopies;  // in document order
};

// Reads the settings part's bytes into `pass`. A root other than w:settings reads
// nothing; malformed XML raises code 2 as every part does.
void ReadSettingsPart(std::span<const uint8_t> xml, SettingsPass& pass);

// The producing version from the Application text ("QX_WML " and the version) or from
// qx24:qxVer (the whole text), once per import: the first text that names one marks the
// document as written by this filter.
void ReadProducerVersion(std::u16string_view text, bool fromExtension, uint32_t& modeWord,
                         DocumentSettings& settings);

}  // namespace kw
