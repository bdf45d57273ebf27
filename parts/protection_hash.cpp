// The legacy password hash with its published key tables, and the salted hash iterated
// over one-shot digests, each step hashing the whole buffer anew.
#include "parts/protection_hash.h"

#include <algorithm>
#include <array>
#include <new>

#include "frame/error.h"
#include "frame/wipe.h"
#include "parts/doc_protection.h"
#include "platform/message_digest.h"

namespace kw {

namespace {

// The initial key per password length (1..15) and the key matrix per character position
// and bit, as the Office Open XML standard publishes them for this hash.
constexpr std::array<uint16_t, 15> kInitialCode{0xE1F0, 0x1D0F, 0xCC9C, 0x84C0, 0x110C, 0x0E10, 0xF1CE, 0x313E,
                                                0x1872, 0xE139, 0xD40F, 0x84F9, 0x280C, 0xA96A, 0x4EC3};
constexpr uint16_t kKeyMatrix[15][7] = {
    {0xAEFC, 0x4DD9, 0x9BB2, 0x2745, 0x4E8A, 0x9D14, 0x2A09}, {0x7B61, 0xF6C2, 0xFDA5, 0xEB6B, 0xC6F7, 0x9DCF, 0x2BBF},
    {0x4563, 0x8AC6, 0x05AD, 0x0B5A, 0x16B4, 0x2D68, 0x5AD0}, {0x0375, 0x06EA, 0x0DD4, 0x1BA8, 0x3750, 0x6EA0, 0xDD40},
    {0xD849, 0xA0B3, 0x5147, 0xA28E, 0x553D, 0xAA7A, 0x44D5}, {0x6F45, 0xDE8A, 0xAD35, 0x4A4B, 0x9496, 0x390D, 0x721A},
    {0xEB23, 0xC667, 0x9CEF, 0x29FF, 0x53FE, 0xA7FC, 0x5FD9}, {0x47D3, 0x8FA6, 0x0F6D, 0x1EDA, 0x3DB4, 0x7B68, 0xF6D0},
    {0xB861, 0x60E3, 0xC1C6, 0x93AD, 0x377B, 0x6EF6, 0xDDEC}, {0x45A0, 0x8B40, 0x06A1, 0x0D42, 0x1A84, 0x3508, 0x6A10},
    {0xAA51, 0x4483, 0x8906, 0x022D, 0x045A, 0x08B4, 0x1168}, {0x76B4, 0xED68, 0xCAF1, 0x85C3, 0x1BA7, 0x374E, 0x6E9C},
    {0x3730, 0x6E60, 0xDCC0, 0xA9A1, 0x4363, 0x86C6, 0x1DAD}, {0x3331, 0x6662, 0xCCC4, 0x89A9, 0x0373, 0x06E6, 0x0DCC},
    {0x1021, 0x2042, 0x4084, 0x8108, 0x1231, 0x2462, 0x48C4},
};

constexpr uint32_t kProvRsaFull = 1;
constexpr uint32_t kProvRsaAes = 24;

bool DigestOfAlgId(uint32_t algId, DigestKind& kind) noexcept {
  switch (algId) {
    case 0x8001: kind = DigestKind::kMd2; return true;
    case 0x8002: kind = DigestKind::kMd4; return true;
    case 0x8003: kind = DigestKind::kMd5; return true;
    case 0x8004: kind = DigestKind::kSha1; return true;
    case 0x800C: kind = DigestKind::kSha256; return true;
    case 0x800D: kind = DigestKind::kSha384; return true;
    case 0x800E: kind = DigestKind::kSha512; return true;
    default: return false;
  }
}

// Zeroes and empties (the storage stays for the next use).
void Empty(SecretBytes& bytes) noexcept {
  // The wipe has to come before clear(), after which size() is 0 and nothing would be overwritten.
  WipeMemory(bytes.data(), bytes.size());
  bytes.clear();
}

// Rotates left within 15 bits: bit 14 wraps round to bit 0 and bit 15 is always 0 in the result.
// 0x4001 becomes 0x0003.
uint16_t Rotate15(uint16_t v) noexcept { return static_cast<uint16_t>(((v >> 14) & 1) | ((v << 1) & 0x7FFF)); }

}  // namespace

uint32_t LegacyPasswordHash(std::u16string_view password) noexcept {
  // The cap keeps n - 1 inside the 15 initial codes and 15 - n + i inside the matrix; the return
  // for 0 keeps n - 1 from wrapping.
  const size_t n = password.size() < 15 ? password.size() : 15;
  if (n == 0) return 0;
  std::array<uint8_t, 15> bytes{};
  for (size_t i = 0; i < n; ++i) {
    const char16_t c = password[i];
    // The unit 0x0041 counts as 0x41, while 0x0100, whose low byte is 0, counts as 0x01.
    bytes[i] = static_cast<uint8_t>((c & 0xFF) != 0 ? c & 0xFF : c >> 8);
  }
  uint16_t key = kInitialCode[n - 1];
  // Rows are aligned to the end of the password: the last character uses row 14 whatever the
  // length, so three characters use rows 12 to 14. Bit 7 of a byte does not reach the key, only
  // the verifier. For "a" (0x61, bits 0, 5 and 6) the key is 0xE1F0 ^ 0x1021 ^ 0x2462 ^ 0x48C4 =
  // 0x9D77.
  for (size_t i = 0; i < n; ++i)
    for (int bit = 0; bit < 7; ++bit)
      if (bytes[i] & (1u << bit)) key ^= kKeyMatrix[15 - n + i][bit];
  uint16_t verifier = 0;
  // Runs from the last character to the first; the test before the decrement lets the unsigned
  // index stop at 0. For "a" the loop leaves 0x0061, and the last step gives 0x00C2 ^ 1 ^ 0xCE4B =
  // 0xCE88, so the whole result is 0x9D77CE88.
  for (size_t i = n; i-- > 0;) verifier = Rotate15(verifier) ^ bytes[i];
  verifier = Rotate15(verifier) ^ static_cast<uint16_t>(n) ^ 0xCE4B;
  WipeMemory(bytes.data(), bytes.size());
  return (uint32_t{key} << 16) | verifier;
}

int32_t HashBuffer(uint8_t* output, const uint8_t* data, size_t length, uint32_t providerType, uint32_t algId,
                   uint32_t& hashLength) noexcept {
  // Left unset on purpose of the test below: DigestOfAlgId fills it whenever it returns true, and
  // the function returns before using it otherwise.
  DigestKind kind;
  if ((providerType != kProvRsaFull && providerType != kProvRsaAes) || !DigestOfAlgId(algId, kind))
    return hr::kInvalidArg;
  const size_t size = DigestSize(kind);
  if (!output || hashLength < size || (length != 0 && !data)) return hr::kInvalidArg;
  // IterateHash passes the same address as input and output, so the digest must read its input
  // completely before it writes there.
  ComputeDigest(kind, data, length, output);
  hashLength = static_cast<uint32_t>(size);
  return hr::kOk;
}

int32_t IterateHash(std::span<uint8_t> buffer, uint32_t providerType, uint32_t algId, uint32_t hashSize,
                    size_t dataLength, uint32_t spinCount) noexcept {
  // hashSize is widened before the 4 is added, so that a huge value is not wrapped in 32 bits and
  // let through.
  if (dataLength > buffer.size() || size_t{hashSize} + 4 > buffer.size()) return hr::kInvalidArg;
  // Starting from hashSize makes HashBuffer refuse a digest larger than expected. A smaller one is
  // caught after the call, because the counter would then not follow the hash directly.
  uint32_t length = hashSize;
  int32_t result = HashBuffer(buffer.data(), buffer.data(), dataLength, providerType, algId, length);
  if (result != hr::kOk) return result;
  if (length != hashSize) return hr::kInvalidArg;
  uint8_t* counter = buffer.data() + hashSize;
  // The counter overwrites salt or data left behind the hash, which the first digest has already
  // consumed. With a 64-byte hash it occupies bytes 64 to 67 and each round hashes 68 bytes; round
  // 258 stores 02 01 00 00. A spin count of 0 leaves just the first hash.
  for (uint32_t i = 0; i < spinCount; ++i) {
    counter[0] = static_cast<uint8_t>(i);
    counter[1] = static_cast<uint8_t>(i >> 8);
    counter[2] = static_cast<uint8_t>(i >> 16);
    counter[3] = static_cast<uint8_t>(i >> 24);
    result = HashBuffer(buffer.data(), buffer.data(), size_t{hashSize} + 4, providerType, algId, length);
    if (result != hr::kOk) return result;
  }
  return hr::kOk;
}

uint32_t MaxSpinCount(int32_t algorithmIndex) noexcept {
  // nettle's MD2 takes about 5.3 s per million hashes here, MD4 about 0.08 s, the others
  // at most 0.25 s (SHA-384 and SHA-512).
  constexpr int32_t kMd2 = 2;
  // An index other than 2, even one out of range, gets the larger cap; HashWithSpinCount tests the
  // range before it asks.
  return algorithmIndex == kMd2 ? 1'000'000u : 10'000'000u;
}

int32_t HashWithSpinCount(int32_t algorithmIndex, std::span<const uint8_t> salt, std::span<const uint8_t> data,
                          uint32_t spinCount, SecretBytes& out) noexcept {
  // Done before any test so that every refusal returns an empty output. For the same reason salt
  // and data must not be views into out.
  Empty(out);
  if (algorithmIndex < 0 || static_cast<size_t>(algorithmIndex) >= protection::kHashAlgorithms.size())
    return hr::kInvalidArg;
  const protection::HashAlgorithm& a = protection::kHashAlgorithms[static_cast<size_t>(algorithmIndex)];
  if (a.hashSize == 0 || a.algId == 0 || spinCount > MaxSpinCount(algorithmIndex)) return hr::kInvalidArg;
  try {
    const size_t dataLength = salt.size() + data.size();
    // Sized once for the larger of the two uses, so the buffer does not move while it holds
    // password material. A 16-byte salt and 16 bytes of data need 32 bytes, but SHA-512 needs 64 +
    // 4, so 68 are taken.
    out.resize(std::max<size_t>(dataLength, size_t{a.hashSize} + 4));
    std::copy(salt.begin(), salt.end(), out.begin());
    std::copy(data.begin(), data.end(), out.begin() + static_cast<ptrdiff_t>(salt.size()));
    const int32_t result = IterateHash(out, a.providerType, a.algId, a.hashSize, dataLength, spinCount);
    if (result != hr::kOk) {
      Empty(out);
      return result;
    }
    // What lies behind the hash (data, counter) is wiped before the cut.
    WipeMemory(out.data() + a.hashSize, out.size() - a.hashSize);
    out.resize(a.hashSize);
  } catch (const std::bad_alloc&) {
    Empty(out);
    return hr::kOutOfMemory;
  }
  return hr::kOk;
}

int32_t HashLegacyHashText(int32_t algorithmIndex, uint32_t legacyHash, std::span<const uint8_t> salt,
                           uint32_t spinCount, SecretBytes& out) noexcept {
  Empty(out);
  if (legacyHash == 0) return hr::kInvalidArg;
  static constexpr char kHex[] = "0123456789ABCDEF";
  // The zero fill supplies the high byte of each UTF-16LE digit; the loop writes only the even
  // positions.
  std::array<uint8_t, 16> text{};
  for (size_t i = 0; i < 4; ++i) {
    // The hash 0x9D77CE88 is taken as 88, CE, 77, 9D and becomes the text "88CE779D", each byte
    // with its high digit first.
    const uint32_t byte = (legacyHash >> (8 * i)) & 0xFF;
    text[4 * i] = static_cast<uint8_t>(kHex[byte >> 4]);
    text[4 * i + 2] = static_cast<uint8_t>(kHex[byte & 15]);
  }
  const int32_t result = HashWithSpinCount(algorithmIndex, salt, text, spinCount, out);
  WipeMemory(text.data(), text.size());
  return result;
}

}  // namespace kw
