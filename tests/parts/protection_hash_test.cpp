// The password hashes against published and derived vectors.
#include "parts/protection_hash.h"

#include <gtest/gtest.h>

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

TEST(LegacyPasswordHash, Vectors) {
  struct Case {
    std::u16string password;
    uint32_t hash;
  };
  const Case cases[] = {
      {u"Example", 0x64CEED7E},           // the standard's worked example
      {u"password", 0x147A83AF},          // the 2003 XML format's w:unprotectPassword
      {u"123456789012345", 0x82659EB1},   // fifteen units
      {u"1234567890123456789", 0x82659EB1},  // the units after the fifteenth do not count
      {u"\u4E2D\u6587", 0x1D52CC0F},      // units whose low byte is 0 count by their high byte
      {u"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.password.begin(), c.password.end()));
    EXPECT_EQ(LegacyPasswordHash(c.password), c.hash);
  }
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
