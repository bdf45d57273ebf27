/*
 * Hashes short texts with every digest kind listed here and compares the results with published
 * values. Hex turns one digest into text and also guards the byte behind it, so each vector checks
 * the written length as well. The second test covers repeated calls and an output buffer that is
 * also the input.
 */
#include "platform/message_digest.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace kw {
namespace {

std::string Hex(DigestKind kind, std::string_view text) {
  // One byte more than the longest digest, so the guard byte has room for every kind.
  uint8_t out[kMaxDigestSize + 1];
  out[DigestSize(kind)] = 0xA5;  // nothing is written past the digest
  ComputeDigest(kind, reinterpret_cast<const uint8_t*>(text.data()), text.size(), out);
  EXPECT_EQ(out[DigestSize(kind)], 0xA5);
  std::string hex;
  static constexpr char kDigits[] = "0123456789abcdef";
  for (size_t i = 0; i < DigestSize(kind); ++i) {
    // The high half of each byte comes first: 0xA5 becomes a5.
    hex += kDigits[out[i] >> 4];
    hex += kDigits[out[i] & 15];
  }
  return hex;
}

// The published vectors (RFC 1319, 1320, 1321, FIPS 180), on one block and on several.
TEST(MessageDigest, PublishedVectors) {
  // Eighty bytes exceed the 64-byte block of MD4, MD5, SHA-1 and SHA-256, so those carry state
  // from one block to the next. SHA-384 and SHA-512 use 128-byte blocks and still fit it into one:
  // 80 bytes, 1 of padding and 16 of length make 97.
  const std::string_view eighty = "12345678901234567890123456789012345678901234567890123456789012345678901234567890";
  struct Case {
    DigestKind kind;
    std::string_view input;
    const char* hex;
  };
  const Case cases[] = {
      {DigestKind::kMd2, "", "8350e5a3e24c153df2275c9f80692773"},
      {DigestKind::kMd2, "abc", "da853b0d3f88d99b30283a69e6ded6bb"},
      {DigestKind::kMd2, "message digest", "ab4f496bfb2a530b219ff33031fe06b0"},
      {DigestKind::kMd2, eighty, "d5976f79d83d3a0dc9806c3c66f3efd8"},
      {DigestKind::kMd4, "abc", "a448017aaf21d8525fc10ae87aa6729d"},
      {DigestKind::kMd4, "message digest", "d9130a8164549fe818874806e1c7014b"},
      {DigestKind::kMd4, eighty, "e33b4ddc9c38f2199c3e7b164fcc0536"},
      {DigestKind::kMd5, "", "d41d8cd98f00b204e9800998ecf8427e"},
      {DigestKind::kMd5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
      {DigestKind::kMd5, eighty, "57edf4a22be3c955ac49da2e2107b67a"},
      {DigestKind::kSha1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {DigestKind::kSha1, eighty, "50abf5706a150990a08b2c5ea40fa0e585554732"},
      {DigestKind::kSha256, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {DigestKind::kSha256, eighty, "f371bc4a311f2b009eef952dd83ca80e2b60026c8e935592d0f9c308453c813e"},
      {DigestKind::kSha384, "abc",
       "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
      {DigestKind::kSha384, eighty,
       "b12932b0627d1c060942f5447764155655bd4da0c9afa6dd9b9ef53129af1b8fb0195996d2de9ca0df9d821ffee67026"},
      {DigestKind::kSha512, "abc",
       "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
      {DigestKind::kSha512, eighty,
       "72ec1ef1124a45b047e8b7c75a932195135bb61de24ec0d1914042246e0aec3a2354e093d76f3048b456764346900cb130d2a4fd5dd16abb5e30bcb850dee843"},
  };
  for (const Case& c : cases) {
    // Several kinds share the same input, so the trace needs the kind's number too.
    SCOPED_TRACE(std::string(c.input) + " / " + std::to_string(static_cast<int>(c.kind)));
    EXPECT_EQ(Hex(c.kind, c.input), c.hex);
  }
}

// Each call starts afresh: a second hash of the same data gives the same digest, in place
// over its own input too (the iterated password hash hashes its buffer into its start).
TEST(MessageDigest, CallsAreIndependentAndMayOverwriteTheirInput) {
  for (DigestKind kind : {DigestKind::kMd2, DigestKind::kMd4, DigestKind::kMd5, DigestKind::kSha1, DigestKind::kSha256,
                          DigestKind::kSha384, DigestKind::kSha512}) {
    SCOPED_TRACE(static_cast<int>(kind));
    EXPECT_EQ(Hex(kind, "abc"), Hex(kind, "abc"));
    uint8_t buffer[kMaxDigestSize + 4] = {'a', 'b', 'c'};
    uint8_t expected[kMaxDigestSize];
    // The separate output has to come first, because the next call destroys the input abc at the
    // start of the buffer.
    ComputeDigest(kind, buffer, 3, expected);
    ComputeDigest(kind, buffer, 3, buffer);
    // Only the digest's own length is compared; the bytes of expected behind it were never set.
    // Passing the length also keeps zero bytes from ending the string early.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), DigestSize(kind)),
              std::string(reinterpret_cast<char*>(expected), DigestSize(kind)));
  }
}

}  // namespace
}  // namespace kw
