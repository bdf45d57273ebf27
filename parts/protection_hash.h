// The two password hashes of document protection: the legacy 32-bit password hash of
// w:documentProtection, and the salted hash iterated spin-count times over a one-shot
// message digest. Results are hr:: values; buffers that see password material are wiped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "frame/wipe.h"

namespace kw {

// The legacy hash: at most the first 15 units count, each as its low byte (its high byte
// when the low one is 0). High 16 bits the key, low 16 bits the verifier; 0 for an empty
// password.
uint32_t LegacyPasswordHash(std::u16string_view password) noexcept;

// One complete hash of `length` bytes at `data` into `output` by the cryptography provider
// type (1 RSA full, 24 RSA/AES) and algorithm id (0x8001 MD2, 0x8002 MD4, 0x8003 MD5,
// 0x8004 SHA-1, 0x800C SHA-256, 0x800D SHA-384, 0x800E SHA-512). `hashLength` gives the
// room at `output` and receives the digest's size. Another provider or id, or too little
// room: hr::kInvalidArg.
int32_t HashBuffer(uint8_t* output, const uint8_t* data, size_t length, uint32_t providerType, uint32_t algId,
                   uint32_t& hashLength) noexcept;

// The iteration over `buffer`, which holds `dataLength` bytes (salt then data) and has room
// for hashSize + 4: H = hash(data) into the buffer's start, then spinCount times
// H = hash(H || LE32(i)) for i = 0, 1, ... The first failing step ends it with its result.
int32_t IterateHash(std::span<uint8_t> buffer, uint32_t providerType, uint32_t algId, uint32_t hashSize,
                    size_t dataLength, uint32_t spinCount) noexcept;

// The largest spin count a hash of the algorithm (index into protection::kHashNames) is
// computed for. The spin count comes from the document, so it sets the cost of every
// verification: 10,000,000 (the most the format's readers are documented to take) for the
// fast digests, less for MD2, which is about a hundred times slower, so that a failing
// verification at the cap (two iterated hashes) stays well under 20 seconds.
uint32_t MaxSpinCount(int32_t algorithmIndex) noexcept;

// The salted hash: salt then data hashed, then iterated spinCount times, cut to the
// algorithm's hash size. Refused with hr::kInvalidArg and an empty output: an index
// outside the twelve names, a name without hash size or that the filter does not hash
// (HMAC, MAC, RIPEMD-128, RIPEMD-160, WHIRLPOOL), a spin count above MaxSpinCount. Any
// failure empties the output.
int32_t HashWithSpinCount(int32_t algorithmIndex, std::span<const uint8_t> salt, std::span<const uint8_t> data,
                          uint32_t spinCount, SecretBytes& out) noexcept;

// HashWithSpinCount over the legacy hash's text: eight upper-case hexadecimal digits of
// its four bytes, least significant byte first, as UTF-16LE (16 bytes). A legacy hash of 0
// is refused (hr::kInvalidArg, empty output).
int32_t HashLegacyHashText(int32_t algorithmIndex, uint32_t legacyHash, std::span<const uint8_t> salt,
                           uint32_t spinCount, SecretBytes& out) noexcept;

}  // namespace kw
