// The document information the import hands back through the settings record: the title,
// the dates and descriptive texts, the custom properties and the document protection, each
// under its option bit and each as a new block the caller owns.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "host/host_settings.h"
#include "parts/document_info_host.h"

namespace kw {

// `settings` is the caller's writable 374-byte record. The properties are handed over and
// the list emptied. Blocks already made are freed when a later one cannot be had.
void WriteDocumentInfoToHost(uint8_t* settings, const DocumentInfo& info, std::u16string_view documentTitle,
                             std::vector<CustomProperty>& properties, ImportedProtection& protection);

}  // namespace kw
