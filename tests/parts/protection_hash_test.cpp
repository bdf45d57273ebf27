// The password hashes against published and derived vectors.
#include "parts/protection_hash.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "frame/error.h"
#include "util/base64.h"

namespace kw {
namespace {

std::string Base64(const uint8_t* bytes, size_t n) {
  std::string text;
  Base64Encode(bytes, static_cast<uint32_t>(n), text);
  return text;
}

std::vector<uint8_t> Utf16Le(std::u16string_view s) {
  std::vector<uint8_t> out;
  for (char16_t c : s) {
    out.push_back(static_cast<uint8_t>(c & 0xFF));
    out.push_back(static_cast<uint8_t>(c >> 8));
  }
  return out;
}

std::vector<uint8_t> Salt(std::string_view base64) {
  SecretBytes bytes;
  Base64DecodeText(std::u16string(base64.begin(), base64.end()), bytes);
  return {bytes.begin(), bytes.end()};
}

constexpr int32_t kMd2 = 2, kMd4 = 3, kSha1 = 7, kSha512 = 10;

// Every published or derived vector of the two hashes in one table: the legacy hash, the
// salted hash through the legacy hash's text (how Word verifies), the salted hash of the
// raw password, and the digests through the iteration (spin 0: one hash of salt || data).
TEST(PasswordHashes, Vectors) {
  enum class Path { kLegacy, kLegacyText, kRaw, kBytes };
  struct Case {
    Path path;
    std::u16string password;  // kBytes: the bytes, one per unit
    const char* salt;         // Base64
    int32_t algorithm;
    uint32_t spin;
    const char* expected;     // kLegacy: 8 hex digits; else Base64 (kBytes: hex)
  };
  const std::u16string zeros16(16, u'\0');
  const Case cases[] = {
      {Path::kLegacy, u"Example", "", 0, 0, "64CEED7E"},  // the standard's worked example
      {Path::kLegacy, u"password", "", 0, 0, "147A83AF"},  // the 2003 XML format's w:unprotectPassword
      {Path::kLegacy, u"123456789012345", "", 0, 0, "82659EB1"},
      {Path::kLegacy, u"1234567890123456789", "", 0, 0, "82659EB1"},  // units after the 15th do not count
      {Path::kLegacy, u"\u4E2D\u6587", "", 0, 0, "1D52CC0F"},  // a low byte of 0 counts by the high byte
      {Path::kLegacy, u"", "", 0, 0, "00000000"},
      // A Word 2019 file's protection (legacy text "0B86EF19").
      {Path::kLegacyText, u"johnjohn", "pH1TDVHSfGBxkd3Q88UNhQ==", kSha512, 100000,
       "pVjR9ktO9vlxijXcMPlH+4PLwD4Xwy1aqbNQOFmWaSpvBjipNh//T8S3nBhq6HRoRVfWL6s/+NdUCPTxUr0vZw=="},
      {Path::kLegacyText, u"Example", "AAAAAAAAAAAAAAAAAAAAAA==", kSha512, 100000,
       "gCxNcoHiQlDc+D8yc54Xazfv8o51Yg5th1WFbpLW8Nc+RzbAsHs0WzJPDAmf8Ez3pN/8frhWLYyE7rq6wdIg7w=="},
      {Path::kLegacyText, u"Example", "AAECAwQFBgcICQoLDA0ODw==", kSha512, 100000,
       "zSViQTZZkgb6lsOMrmMptQGwJQFzgT20w2v9BTDj/fEq0fzZU/xgF9/oXKRxzRAF1Ce9k7x77MgJpsvdFf0eCA=="},
      {Path::kRaw, u"Example", "AAECAwQFBgcICQoLDA0ODw==", kSha512, 100000,
       "LpV7cvgf4KtLqmWqIlrFPqowX/Sy4vyKJ6QssAWIYfEdFn1amp/ti6gx/+7HkW9hWDBLEZPqYm0zI+eDWnmQrg=="},
      {Path::kRaw, u"Example", "AAECAwQFBgcICQoLDA0ODw==", kSha1, 0, "iqTX+DWjb6yLoHZ8xeHZm71X1JU="},
      {Path::kBytes, u"abc", "", kMd2, 0, "da853b0d3f88d99b30283a69e6ded6bb"},
      {Path::kBytes, u"abc", "", kMd4, 0, "a448017aaf21d8525fc10ae87aa6729d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.password.begin(), c.password.end()) + " " + c.expected);
    const uint32_t legacy = LegacyPasswordHash(c.password);
    const std::vector<uint8_t> salt = Salt(c.salt);
    SecretBytes hash;
    switch (c.path) {
      case Path::kLegacy: {
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08X", legacy);
        EXPECT_EQ(std::string(hex), c.expected);
        break;
      }
      case Path::kLegacyText:
        ASSERT_EQ(HashLegacyHashText(c.algorithm, legacy, salt, c.spin, hash), hr::kOk);
        EXPECT_EQ(Base64(hash.data(), hash.size()), c.expected);
        break;
      case Path::kRaw:
        ASSERT_EQ(HashWithSpinCount(c.algorithm, salt, Utf16Le(c.password), c.spin, hash), hr::kOk);
        EXPECT_EQ(Base64(hash.data(), hash.size()), c.expected);
        break;
      case Path::kBytes: {
        std::vector<uint8_t> bytes(c.password.begin(), c.password.end());
        ASSERT_EQ(HashWithSpinCount(c.algorithm, salt, bytes, c.spin, hash), hr::kOk);
        std::string hex;
        for (uint8_t b : hash) {
          char two[3];
          std::snprintf(two, sizeof two, "%02x", b);
          hex += two;
        }
        EXPECT_EQ(hex, c.expected);
        break;
      }
    }
  }
}

// The spin count comes from the document: above the algorithm's cap nothing is hashed
// (refused at once, not after hashing ten million times), and the names the filter does not
// hash are refused whatever the spin count.
TEST(PasswordHashes, RefusedAlgorithmsAndSpinCounts) {
  EXPECT_EQ(MaxSpinCount(kSha512), 10'000'000u);
  EXPECT_EQ(MaxSpinCount(kSha1), 10'000'000u);
  EXPECT_EQ(MaxSpinCount(kMd4), 10'000'000u);
  EXPECT_EQ(MaxSpinCount(kMd2), 1'000'000u);
  const std::vector<uint8_t> data{1, 2, 3};
  struct Case {
    int32_t algorithm;
    uint32_t spin;
  };
  const Case refused[] = {
      {kSha512, 10'000'001}, {kSha1, 10'000'001}, {8, 0xFFFFFFFFu}, {9, 2147483647}, {kMd4, 10'000'001},
      {kMd2, 1'000'001},     {4, 10'000'001},
      {0, 1},   // HMAC
      {1, 1},   // MAC
      {5, 1},   // RIPEMD-128
      {6, 1},   // RIPEMD-160
      {11, 1},  // WHIRLPOOL
      {-1, 1},  {12, 1},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(std::to_string(c.algorithm) + " " + std::to_string(c.spin));
    SecretBytes out{9, 9};
    EXPECT_EQ(HashWithSpinCount(c.algorithm, {}, data, c.spin, out), hr::kInvalidArg);
    EXPECT_TRUE(out.empty());
  }
  SecretBytes out;
  EXPECT_EQ(HashLegacyHashText(kSha512, 0, {}, 1, out), hr::kInvalidArg) << "no legacy hash, no text";
  EXPECT_TRUE(out.empty());
}

// One iteration over salt 00..0F and the legacy text of "Example" (UTF-16LE "7EEDCE64"),
// through each digest the provider types offer.
TEST(IterateHash, OneSpinThroughEachDigest) {
  struct Case {
    uint32_t providerType, algId, size;
    const char* expected;
  };
  const Case cases[] = {
      {1, 0x8003, 16, "OcMLGX/m5tGzVd0xjkkrUA=="},
      {1, 0x8004, 20, "dhp/tN0rZ8kU3nsri7soq3UnmIA="},
      {24, 0x800C, 32, "g1NgVvH6v7+vW7H3BBX3XGL5NfNmmHHoWmhpvu02Riw="},
      {24, 0x800D, 48, "Q4cLHE+5tITU5GYG0I7s6+2YaFgHnhCO94xFdMznTo1uzIHndh54sKs8Pva6GDEl"},
      {24, 0x800E, 64, "fNOH7+NLM6Kzk6rT5a5lK2Be5T3PanMZEDiydn320aM7KvZPCQTftCMVCxRG/E8EibI2zWi0OET+pcacwgMavw=="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.algId);
    std::vector<uint8_t> buffer;
    for (uint8_t i = 0; i < 16; ++i) buffer.push_back(i);
    const std::vector<uint8_t> data = Utf16Le(u"7EEDCE64");
    buffer.insert(buffer.end(), data.begin(), data.end());
    const size_t dataLength = buffer.size();
    buffer.resize(std::max<size_t>(dataLength, c.size + 4));
    ASSERT_EQ(IterateHash(buffer, c.providerType, c.algId, c.size, dataLength, 1), hr::kOk);
    EXPECT_EQ(Base64(buffer.data(), c.size), c.expected);
  }
}

TEST(HashBuffer, RefusesWhatItCannotHash) {
  uint8_t out[64];
  uint32_t length = sizeof out;
  const uint8_t data[] = {'a', 'b', 'c'};
  EXPECT_EQ(HashBuffer(out, data, 3, 24, 0x800E, length), hr::kOk);
  EXPECT_EQ(length, 64u);
  length = sizeof out;
  EXPECT_EQ(HashBuffer(out, data, 3, 1, 0x8001, length), hr::kOk);
  EXPECT_EQ(length, 16u);
  struct Case {
    uint32_t providerType, algId, room;
  };
  const Case refused[] = {
      {0, 0x8004, 64},   // no provider
      {13, 0x8004, 64},  // a provider type that does not hash
      {24, 0x8009, 64},  // HMAC's id
      {24, 0x8005, 64},  // MAC's id
      {24, 0, 64},
      {24, 0x800E, 63},  // too little room for the digest
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.algId);
    length = c.room;
    EXPECT_EQ(HashBuffer(out, data, 3, c.providerType, c.algId, length), hr::kInvalidArg);
  }
  // The iteration needs room for the hash and its counter.
  std::vector<uint8_t> small(20);
  EXPECT_EQ(IterateHash(small, 24, 0x800C, 32, 20, 1), hr::kInvalidArg);
  EXPECT_EQ(IterateHash(small, 1, 0x8003, 16, 21, 1), hr::kInvalidArg);
}

}  // namespace
}  // namespace kw
