// The two password hashes of document protection: the legacy 32-bit password hash of
// w:documentProtection, and the salted hash iterated spin-count times over a one-shot
// message digest. Results are hr:: values; buffers that see password material are wiped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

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

}  // namespace kw
