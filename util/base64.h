// Base64 (RFC 4648 alphabet, "=" padding, no line breaks) for the hash and salt values of
// document protection. Decoded hashes and salts go into self-wiping buffers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frame/wipe.h"

namespace kw {

void Base64Encode(const uint8_t* bytes, uint32_t count, std::string& text);
void Base64EncodeText(const uint8_t* bytes, uint32_t count, std::u16string& text);
// Into a wiping string (hash and salt texts).
void Base64EncodeText(const uint8_t* bytes, uint32_t count, SecretU16String& text);

// Characters outside the alphabet are skipped; "=" ends the input. Four characters give
// three bytes; a final three give two, a final two give one, a final one nothing.
void Base64Decode(const uint8_t* text, uint32_t length, std::vector<uint8_t>& bytes);
void Base64Decode(const uint8_t* text, uint32_t length, SecretBytes& bytes);
// The text narrowed with WideToLatin1Bytes, then decoded; no bytes when a unit is above U+00FF.
void Base64DecodeText(const char16_t* text, uint32_t length, SecretBytes& bytes);
void Base64DecodeText(std::u16string_view text, SecretBytes& bytes);

// Each unit, up to maxLength units or the first NUL, becomes one byte; a unit of 256 or
// more empties the output. Returns the number of bytes.
uint32_t WideToLatin1Bytes(const char16_t* text, uint32_t maxLength, SecretBytes& bytes);

}  // namespace kw
