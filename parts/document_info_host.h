// What the document-level import hands to the host beside the document: the custom
// properties as host text and the document protection with its protection text.
#pragma once

#include <cstdint>
#include <vector>

#include "docxfilter.h"
#include "frame/global_block.h"
#include "host/host_settings.h"
#include "parts/doc_protection.h"

namespace kw {

// The protection an import read: the record of w:documentProtection and what this
// filter's own settings element (qx25:qxProtect) carried beside it.
struct ImportedProtection {
  DocProtection record;
  bool read = false;          // a w:documentProtection was read
  uint32_t hostFlags = 0;     // the host's protection flags (qx25:perm), handed back
  bool allPermitted = false;  // qx25:none

  // A protection that this filter wrote with a legacy hash that decides: it keeps the host
  // flags it came with. Every other one (every Word document) is mapped from its edit
  // restriction.
  bool LegacyProtection() const { return record.legacyFlag != 0 && record.legacyHash != 0; }
};

// The list as host text in `block` (replaced): each property as name, U+0001, type name,
// U+0001, U+0001, value text, U+0000, then a final U+0000. An empty list leaves the block
// empty.
void WriteCustomPropertiesToHost(const std::vector<CustomProperty>& properties, GlobalBlock& block);
// The record's protection text in a new block with its terminating NUL; the caller owns it.
// Out of memory raises code 3.
QxHandle ProtectionToHostBlock(const DocProtection& protection);

}  // namespace kw
