// What the document-level readers fill for the result to hand back to the host: the
// document information, the custom properties and the document protection.
#pragma once

#include <vector>

#include "host/host_settings.h"
#include "parts/document_info_host.h"

namespace kw {

struct DocumentHandBack {
  DocumentInfo info;
  std::vector<CustomProperty> customProperties;
  DocProtection protection;
};

}  // namespace kw
