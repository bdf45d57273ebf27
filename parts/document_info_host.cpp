/*
 * Sizes and fills global memory blocks that carry the custom properties and the document
 * protection to the host as UTF-16 text.
 */
#include "parts/document_info_host.h"

#include "frame/byte_cursor.h"
#include "frame/error.h"

namespace kw {

void WriteCustomPropertiesToHost(const std::vector<CustomProperty>& properties, GlobalBlock& block) {
  block.Free();
  if (properties.empty()) return;
  // The count starts at one for the closing U+0000; a unit takes two bytes in the block.
  size_t units = 1;
  for (const CustomProperty& p : properties) units += p.HostTextUnits();
  block.Allocate(units * 2);
  ByteWriter w(static_cast<uint8_t*>(block.Lock()), block.Size());
  for (const CustomProperty& p : properties) p.WriteHostText(w);
  w.U16(0);
  block.Unlock();
}

QxHandle ProtectionToHostBlock(const DocProtection& protection) {
  SecretU16String text;
  if (WriteProtectionText(protection, text) != hr::kOk) ThrowError(err::kOutOfMemory);
  return StringToGlobalBlock(text.View(), true);
}

}  // namespace kw
