#include "parts/document_info_host.h"

#include <cstring>

#include "frame/error.h"

namespace kw {

void WriteCustomPropertiesToHost(const std::vector<CustomProperty>& properties, GlobalBlock& block) {
  block.Free();
  if (properties.empty()) return;
  std::u16string text;
  for (const CustomProperty& p : properties) {
    text += p.name;
    text += u'\x0001';
    text += p.type;
    text += u"\x0001\x0001";
    text += p.value;
    text += u'\0';
  }
  text += u'\0';
  block.Allocate(text.size() * 2);
  auto* out = static_cast<uint8_t*>(block.Lock());
  for (size_t i = 0; i < text.size(); ++i) {
    out[2 * i] = static_cast<uint8_t>(text[i] & 0xFF);
    out[2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
  }
  block.Unlock();
}

QxHandle ProtectionToHostBlock(const DocProtection& protection) {
  return StringToGlobalBlock(protection.protectionText, true);
}

}  // namespace kw
