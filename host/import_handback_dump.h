// What an import handed back through the settings record, as JSON: the title, the six
// document-information texts, the custom properties, and the protection flags and text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kw {

// The UTF-16 units of each block the import handed back (absent: no block), and the
// protection flags of the record.
struct ImportHandBack {
  std::optional<std::u16string> title;
  std::optional<std::u16string> documentInfo;
  std::optional<std::u16string> customProperties;
  std::optional<std::u16string> protection;
  uint32_t protectionFlags = 0;
};

// {"title": ..., "documentInformation": {"created", "modified", "creator", "subject",
// "application", "keywords"}, "customProperties": [{"name", "type", "value"}...],
// "protection": {"flags": "0x...", "text": ...}}; an absent block is null, texts end at
// their terminating NUL.
std::string ImportHandBackJson(const ImportHandBack& handBack);

}  // namespace kw
