// What the document-level readers fill: the document information, the custom properties
// and the document protection that the result hands back to the host, and the settings
// that the body import reads.
#pragma once

#include <vector>

#include "host/host_settings.h"
#include "parts/document_info_host.h"
#include "parts/settings_import.h"

namespace kw {

struct DocumentHandBack {
  DocumentInfo info;
  std::vector<CustomProperty> customProperties;
  ImportedProtection protection;
  DocumentSettings settings;
};

}  // namespace kw
