// Decodes arbitrary text as Base64 (as bytes and as UTF-16) and checks that the output
// never exceeds what the input can hold and that encoding it gives text that decodes to
// the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "util/base64.h"

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  const auto n = static_cast<uint32_t>(size);
  std::vector<uint8_t> bytes;
  kw::Base64Decode(data, n, bytes);
  Require(bytes.size() <= size / 4 * 3 + 2);

  std::string text;
  kw::Base64Encode(bytes.data(), static_cast<uint32_t>(bytes.size()), text);
  Require(text.size() % 4 == 0);
  std::vector<uint8_t> again;
  kw::Base64Decode(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()), again);
  Require(again == bytes);

  std::u16string wide;
  for (size_t i = 0; i + 1 < size; i += 2) wide.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  kw::SecretBytes secret;
  kw::Base64DecodeText(wide, secret);
  Require(secret.size() <= wide.size() / 4 * 3 + 2);
  Require(secret.capacity() == secret.size() || secret.empty());
  return 0;
}
