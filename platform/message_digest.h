// One-shot message digests (MD2, MD4, MD5, SHA-1, SHA-256, SHA-384, SHA-512) over nettle:
// each call hashes one whole buffer and leaves no hashing state behind.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kw {

enum class DigestKind : uint8_t { kMd2, kMd4, kMd5, kSha1, kSha256, kSha384, kSha512 };

inline constexpr size_t kMaxDigestSize = 64;

// The digest's length in bytes.
size_t DigestSize(DigestKind kind) noexcept;

// Hashes `length` bytes at `data` into `out`, which has room for DigestSize(kind) bytes.
// The hashing context is wiped before the call returns.
void ComputeDigest(DigestKind kind, const uint8_t* data, size_t length, uint8_t* out) noexcept;

// The same, one call per algorithm.
void Md2Digest(const uint8_t* data, size_t length, uint8_t* out) noexcept;
void Md4Digest(const uint8_t* data, size_t length, uint8_t* out) noexcept;
void Md5Digest(const uint8_t* data, size_t length, uint8_t* out) noexcept;
void Sha1Digest(const uint8_t* data, size_t length, uint8_t* out) noexcept;
void Sha256Digest(const uint8_t* data, size_t length, uint8_t* out) noexcept;
void Sha384Digest(const uint8_t* data, size_t length, uint8_t* out) noexcept;
void Sha512Digest(const uint8_t* data, size_t length, uint8_t* out) noexcept;

}  // namespace kw
