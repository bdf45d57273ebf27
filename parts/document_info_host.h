// What the document-level import hands to the host beside the document: the custom
// properties as host text and the protection record with its protection text. The readers
// of docProps/custom.xml and w:documentProtection fill these records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "docxfilter.h"
#include "frame/global_block.h"
#include "host/host_settings.h"

namespace kw {

// The document protection read from w:documentProtection.
struct DocProtection {
  enum Edit : uint32_t { kComments, kForms, kNone, kReadOnly, kTrackedChanges };
  int32_t readMarker = -1;  // negative: no w:documentProtection was read
  uint32_t edit = kNone;
  bool formattingRestricted = false;
  bool legacy = false;       // the protection came from a legacy protection element
  uint32_t hostFlags = 0;    // the host's protection flag word
  std::u16string protectionText;  // the host's text of this protection

  bool Read() const { return readMarker >= 0; }
};

// The list as host text in `block` (replaced): each property as name, U+0001, type,
// U+0001, U+0001, value, U+0000, then a final U+0000. An empty list leaves the block empty.
void WriteCustomPropertiesToHost(const std::vector<CustomProperty>& properties, GlobalBlock& block);
// The protection text in a new block with its terminating NUL; the caller owns it.
QxHandle ProtectionToHostBlock(const DocProtection& protection);

}  // namespace kw
