/*
 * Checks Base64 in both directions, for byte and UTF-16 text, and the narrowing of wide text to
 * Latin-1 bytes. The encoding table also feeds each expected text back through Decoded, so both
 * directions are held to the same pairs. The byte decoder skips characters it does not know, while
 * the wide one gives up on a character above 0xFF.
 */
#include "util/base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kw {
namespace {

std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }
// The output starts with two stray bytes, so a decoder that appended instead of replacing would
// fail.
std::vector<uint8_t> Decoded(std::string_view text) {
  std::vector<uint8_t> out{9, 9};
  Base64Decode(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()), out);
  return out;
}

TEST(Base64, EncodePadsToFourCharacters) {
  // FB FF BF splits into the six-bit values 62, 63, 62, 63, which covers both "+" and "/".
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"}, {"\xFB\xFF\xBF", "+/+/"},
  };
  for (auto [in, out] : cases) {
    std::string text = "junk";
    Base64Encode(reinterpret_cast<const uint8_t*>(in.data()), static_cast<uint32_t>(in.size()), text);
    EXPECT_EQ(text, out);
    std::u16string wide;
    Base64EncodeText(reinterpret_cast<const uint8_t*>(in.data()), static_cast<uint32_t>(in.size()), wide);
    EXPECT_EQ(wide, std::u16string(out.begin(), out.end()));
    EXPECT_EQ(Decoded(out), Bytes(in));
  }
}

TEST(Base64, DecodeSkipsForeignCharactersAndStopsAtPadding) {
  EXPECT_EQ(Decoded("Zm9v YmFy"), Bytes("foobar"));
  EXPECT_EQ(Decoded("Zm9v\r\nYmFy"), Bytes("foobar"));
  EXPECT_EQ(Decoded("Zg==Zm9v"), Bytes("f"));  // nothing after the first "="
  // Without padding, whole bytes are kept: three characters hold 18 bits and give two bytes, two
  // give one, and a single one gives none.
  EXPECT_EQ(Decoded("Zm9"), Bytes("fo"));
  EXPECT_EQ(Decoded("Zm"), Bytes("f"));
  EXPECT_EQ(Decoded("Z"), Bytes(""));
  EXPECT_EQ(Decoded("*&^%"), Bytes(""));
  EXPECT_EQ(Decoded("Zm9v\x80\xFF"), Bytes("foo"));
  std::vector<uint8_t> out{1};
  Base64Decode(nullptr, 10, out);
  EXPECT_TRUE(out.empty());
}

TEST(Base64, DecodeTextIntoAWipingBufferOfExactSize) {
  SecretBytes out;
  Base64DecodeText(u"Zm9vYmFy", out);
  EXPECT_EQ(std::string(out.begin(), out.end()), "foobar");
  // The capacity must equal the length, so the buffer is sized exactly for the result.
  EXPECT_EQ(out.capacity(), 6u);
  // U+0100 does not fit in a byte, so the whole result is emptied rather than the character
  // skipped.
  Base64DecodeText(u"Zm9v\u0100YmFy", out);
  EXPECT_TRUE(out.empty());
  Base64DecodeText(u"Zm9vYmFy", 4, out);
  EXPECT_EQ(std::string(out.begin(), out.end()), "foo");
  Base64DecodeText(nullptr, 4, out);
  EXPECT_TRUE(out.empty());
}

TEST(Base64, WideToLatin1Bytes) {
  SecretBytes out;
  EXPECT_EQ(WideToLatin1Bytes(u"ab\u00ff", 10, out), 3u);
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end()), (std::vector<uint8_t>{'a', 'b', 0xFF}));
  EXPECT_EQ(out.capacity(), 3u);
  // The count is an upper limit; a NUL ends the text sooner.
  EXPECT_EQ(WideToLatin1Bytes(u"abc\0def", 10, out), 3u);
  EXPECT_EQ(WideToLatin1Bytes(u"abcdef", 2, out), 2u);
  // One character above 0xFF voids the result, including the "a" before it.
  EXPECT_EQ(WideToLatin1Bytes(u"a\u0100", 10, out), 0u);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(WideToLatin1Bytes(nullptr, 10, out), 0u);
}

}  // namespace
}  // namespace kw
