/*
 * Converts between bytes and Base64 text, narrow or UTF-16, in plain or self-wiping containers.
 * Two templates, Encode and Decode, do the work, and the public functions pick the container type.
 * UTF-16 input is first narrowed to one byte per unit and then takes the same decoding path.
 * Outputs are cleared first and reserved to their final size before the first byte is added, which
 * keeps secrets from being copied by regrowth.
 */
#include "util/base64.h"

#include <array>

namespace kw {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Maps each alphabet character to its value 0-63 and every other byte, "=" included, to -1, which
// Decode uses to skip it.
constexpr std::array<int8_t, 256> MakeDecodeTable() {
  std::array<int8_t, 256> t{};
  for (auto& v : t) v = -1;
  for (int i = 0; i < 64; ++i) t[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
  return t;
}
constexpr std::array<int8_t, 256> kDecode = MakeDecodeTable();

template <class Out>
void Encode(const uint8_t* bytes, uint32_t count, Out& text) {
  text.clear();
  if (!bytes || count == 0) return;
  // Four characters per started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8. Widening
  // first keeps the + 2 from wrapping at a large count.
  text.reserve((static_cast<size_t>(count) + 2) / 3 * 4);
  uint32_t i = 0;
  for (; i + 3 <= count; i += 3) {
    // Three bytes form 24 bits, cut from the top into four 6-bit indexes: 4D 61 6E gives 19, 22,
    // 5, 46, which is "TWFu".
    const uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    for (int k = 3; k >= 0; --k) text.push_back(static_cast<typename Out::value_type>(kAlphabet[(v >> (6 * k)) & 63]));
  }
  // One or two bytes are left; the missing low bits are zero and "=" fills the group: 4D gives
  // "TQ==", 4D 61 gives "TWE=".
  if (i < count) {
    const bool two = count - i == 2;
    const uint32_t v = (bytes[i] << 16) | (two ? bytes[i + 1] << 8 : 0);
    text.push_back(static_cast<typename Out::value_type>(kAlphabet[(v >> 18) & 63]));
    text.push_back(static_cast<typename Out::value_type>(kAlphabet[(v >> 12) & 63]));
    text.push_back(static_cast<typename Out::value_type>(two ? kAlphabet[(v >> 6) & 63] : '='));
    text.push_back(static_cast<typename Out::value_type>('='));
  }
}

template <class Bytes>
void Decode(const uint8_t* text, uint32_t length, Bytes& out) {
  out.clear();
  if (!text) return;
  // Count the characters taken first, so that the output is reserved to its exact size
  // and never regrows (a hash or salt must leave no stray copy behind).
  size_t chars = 0;
  // Must stop and skip exactly as the decoding loop below does, or the reserved size no longer
  // fits.
  for (uint32_t i = 0; i < length && text[i] != '='; ++i) chars += kDecode[text[i]] >= 0;
  // Seven characters give 7 / 4 * 3 = 3 bytes, plus 2 for the last three.
  const size_t size = chars / 4 * 3 + (chars % 4 == 3 ? 2 : chars % 4 == 2 ? 1 : 0);
  out.reserve(size);
  uint32_t acc = 0;
  int pending = 0;
  for (uint32_t i = 0; i < length && text[i] != '='; ++i) {
    const int8_t v = kDecode[text[i]];
    if (v < 0) continue;
    acc = (acc << 6) | static_cast<uint32_t>(v);
    if (++pending == 4) {
      out.push_back(static_cast<uint8_t>(acc >> 16));
      out.push_back(static_cast<uint8_t>(acc >> 8));
      out.push_back(static_cast<uint8_t>(acc));
      acc = 0;
      pending = 0;
    }
  }
  // Three characters hold 18 bits, of which the top 16 are two bytes; two hold 12, of which the
  // top 8 are one. The leftover low bits are dropped unchecked.
  if (pending == 3) {
    out.push_back(static_cast<uint8_t>(acc >> 10));
    out.push_back(static_cast<uint8_t>(acc >> 2));
  } else if (pending == 2) {
    out.push_back(static_cast<uint8_t>(acc >> 4));
  }
  acc = 0;
}

}  // namespace

void Base64Encode(const uint8_t* bytes, uint32_t count, std::string& text) { Encode(bytes, count, text); }
void Base64EncodeText(const uint8_t* bytes, uint32_t count, std::u16string& text) { Encode(bytes, count, text); }
void Base64EncodeText(const uint8_t* bytes, uint32_t count, SecretU16String& text) {
  text.Clear();
  Encode(bytes, count, text.Value());  // reserved to its exact size first: no regrowth
}

void Base64Decode(const uint8_t* text, uint32_t length, std::vector<uint8_t>& bytes) { Decode(text, length, bytes); }
void Base64Decode(const uint8_t* text, uint32_t length, SecretBytes& bytes) { Decode(text, length, bytes); }

// Checks every unit before writing one, so a unit above U+00FF leaves no partial output. Null,
// empty and rejected text all return 0.
uint32_t WideToLatin1Bytes(const char16_t* text, uint32_t maxLength, SecretBytes& bytes) {
  bytes.clear();
  if (!text) return 0;
  uint32_t n = 0;
  while (n < maxLength && text[n]) {
    if (text[n] > 0xFF) return 0;
    ++n;
  }
  bytes.reserve(n);
  for (uint32_t i = 0; i < n; ++i) bytes.push_back(static_cast<uint8_t>(text[i]));
  return n;
}

void Base64DecodeText(const char16_t* text, uint32_t length, SecretBytes& bytes) {
  bytes.clear();
  // Holds the same secret in encoded form, hence a wiping buffer as well.
  SecretBytes narrow;
  if (WideToLatin1Bytes(text, length, narrow) == 0) return;
  Decode(narrow.data(), static_cast<uint32_t>(narrow.size()), bytes);
}

void Base64DecodeText(std::u16string_view text, SecretBytes& bytes) {
  bytes.clear();
  // A longer text would be cut by the cast to 32 bits, so it gives no bytes.
  if (text.size() > UINT32_MAX) return;
  Base64DecodeText(text.data(), static_cast<uint32_t>(text.size()), bytes);
}

}  // namespace kw
