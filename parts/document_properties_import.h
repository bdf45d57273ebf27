// The readers of the three document-property parts: docProps/core.xml (title, subject,
// creator, keywords, the two dates), docProps/app.xml (the application, which may name
// this filter's version, and the hyperlink base) and docProps/custom.xml (the custom
// properties, handed back to the host as host text).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "host/host_settings.h"
#include "parts/settings_import.h"

namespace kw {

enum class PropertiesPart { kCore, kExtended, kCustom };

// What the readers fill: the document information with its presence bits, the custom
// properties in document order, and, from the Application text, the producing version
// with its marks in the import's mode word.
struct PropertiesPass {
  DocumentInfo& info;
  std::vector<CustomProperty>& customProperties;
  uint32_t& modeWord;
  DocumentSettings& settings;
};

// Reads one part's bytes. A root other than the part's own reads nothing; malformed XML
// raises code 2 as every part does.
void ReadPropertiesPart(PropertiesPart part, std::span<const uint8_t> xml, PropertiesPass& pass);

}  // namespace kw
