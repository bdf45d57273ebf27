// The digests through nettle's init / update / digest, one context on the stack per call,
// wiped afterwards (it holds the tail of what was hashed: password material).
#include "platform/message_digest.h"

#include <string.h>

#include <nettle/md2.h>
#include <nettle/md4.h>
#include <nettle/md5.h>
#include <nettle/sha1.h>
#include <nettle/sha2.h>

namespace kw {
namespace {

// The algorithm is fixed at compile time by the template arguments, which must belong together: a
// function for another context type does not compile, but nothing here compares Size with the
// algorithm. Size decides how many bytes reach `out`, so the caller's buffer must hold that many.
template <class Context, void (*Init)(Context*), void (*Update)(Context*, size_t, const uint8_t*),
          void (*Digest)(Context*, size_t, uint8_t*), size_t Size>
void OneShot(const uint8_t* data, size_t length, uint8_t* out) noexcept {
  Context context;
  Init(&context);
  // An empty message skips the update, so `data` may be null when `length` is 0; the digest of
  // zero bytes is still written in full.
  if (length != 0) Update(&context, length, data);
  Digest(&context, Size, out);
  // explicit_bzero rather than memset: the context is dead after this line, and a compiler may
  // drop an ordinary memset of it.
  explicit_bzero(&context, sizeof context);
}

}  // namespace

// The results run from 16 bytes for the MD family to 64 for SHA-512, so a buffer of kMaxDigestSize
// holds the digest of every kind. A new kind needs a case here and in ComputeDigest, and a larger
// kMaxDigestSize if its digest is longer.
size_t DigestSize(DigestKind kind) noexcept {
  switch (kind) {
    case DigestKind::kMd2: return MD2_DIGEST_SIZE;
    case DigestKind::kMd4: return MD4_DIGEST_SIZE;
    case DigestKind::kMd5: return MD5_DIGEST_SIZE;
    case DigestKind::kSha1: return SHA1_DIGEST_SIZE;
    case DigestKind::kSha256: return SHA256_DIGEST_SIZE;
    case DigestKind::kSha384: return SHA384_DIGEST_SIZE;
    case DigestKind::kSha512: return SHA512_DIGEST_SIZE;
  }
  // Reached only when `kind` holds a value outside the enumerators, such as a cast integer.
  return 0;
}

void Md2Digest(const uint8_t* data, size_t length, uint8_t* out) noexcept {
  OneShot<md2_ctx, nettle_md2_init, nettle_md2_update, nettle_md2_digest, MD2_DIGEST_SIZE>(data, length, out);
}
void Md4Digest(const uint8_t* data, size_t length, uint8_t* out) noexcept {
  OneShot<md4_ctx, nettle_md4_init, nettle_md4_update, nettle_md4_digest, MD4_DIGEST_SIZE>(data, length, out);
}
void Md5Digest(const uint8_t* data, size_t length, uint8_t* out) noexcept {
  OneShot<md5_ctx, nettle_md5_init, nettle_md5_update, nettle_md5_digest, MD5_DIGEST_SIZE>(data, length, out);
}
void Sha1Digest(const uint8_t* data, size_t length, uint8_t* out) noexcept {
  OneShot<sha1_ctx, nettle_sha1_init, nettle_sha1_update, nettle_sha1_digest, SHA1_DIGEST_SIZE>(data, length, out);
}
void Sha256Digest(const uint8_t* data, size_t length, uint8_t* out) noexcept {
  OneShot<sha256_ctx, nettle_sha256_init, nettle_sha256_update, nettle_sha256_digest, SHA256_DIGEST_SIZE>(
      data, length, out);
}
void Sha384Digest(const uint8_t* data, size_t length, uint8_t* out) noexcept {
  // nettle's SHA-384 is SHA-512 with its own initial values; the context and update are shared.
  OneShot<sha512_ctx, nettle_sha384_init, nettle_sha512_update, nettle_sha384_digest, SHA384_DIGEST_SIZE>(
      data, length, out);
}
void Sha512Digest(const uint8_t* data, size_t length, uint8_t* out) noexcept {
  OneShot<sha512_ctx, nettle_sha512_init, nettle_sha512_update, nettle_sha512_digest, SHA512_DIGEST_SIZE>(
      data, length, out);
}

// Picks the algorithm at run time. A value outside the enumerators matches no case and leaves
// `out` unwritten, in step with the 0 that DigestSize gives for it.
void ComputeDigest(DigestKind kind, const uint8_t* data, size_t length, uint8_t* out) noexcept {
  switch (kind) {
    case DigestKind::kMd2: return Md2Digest(data, length, out);
    case DigestKind::kMd4: return Md4Digest(data, length, out);
    case DigestKind::kMd5: return Md5Digest(data, length, out);
    case DigestKind::kSha1: return Sha1Digest(data, length, out);
    case DigestKind::kSha256: return Sha256Digest(data, length, out);
    case DigestKind::kSha384: return Sha384Digest(data, length, out);
    case DigestKind::kSha512: return Sha512Digest(data, length, out);
  }
}

}  // namespace kw
