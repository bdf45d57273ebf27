/*
 * Checks the mapping between language tags and Windows LCIDs in both directions, and the parser
 * that accepts either a tag or a number. One table, kKnown, drives both directions, so each row
 * must be reversible: a tag that shares its LCID with another row would fail the way back.
 */
#include "util/language_tags.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "util/parse_check.h"

namespace kw {
namespace {

// Published Windows LCIDs of the tags documents carry.
const struct {
  std::u16string_view tag;
  uint16_t lcid;
} kKnown[] = {
    {u"en-US", 0x0409},     {u"en-GB", 0x0809},      {u"de-DE", 0x0407},  {u"fr-FR", 0x040C},
    {u"ja-JP", 0x0411},     {u"zh-CN", 0x0804},      {u"zh-TW", 0x0404},  {u"zh-HK", 0x0C04},
    {u"zh-SG", 0x1004},     {u"ko-KR", 0x0412},      {u"pt-BR", 0x0416},  {u"pt-PT", 0x0816},
    {u"es-ES", 0x0C0A},     {u"es-ES_tradnl", 0x040A}, {u"es-MX", 0x080A}, {u"ru-RU", 0x0419},
    {u"he-IL", 0x040D},     {u"ar-SA", 0x0401},      {u"th-TH", 0x041E},  {u"vi-VN", 0x042A},
    {u"sr-Latn-RS", 0x241A}, {u"sr-Cyrl-RS", 0x281A}, {u"nb-NO", 0x0414}, {u"nn-NO", 0x0814},
    {u"hr-HR", 0x041A},     {u"az-Latn-AZ", 0x042C}, {u"en", 0x0009},     {u"zh-Hant", 0x7C04},
};

TEST(LanguageTags, TagToLcidAgreesWithWindows) {
  for (const auto& k : kKnown) EXPECT_EQ(LocaleNameToLcid(k.tag), k.lcid) << N(k.tag);
  EXPECT_EQ(LocaleNameToLcid(u"EN-us"), 0x0409u);
  // A near miss counts as unknown and gives 0: an underscore for the hyphen or a trailing hyphen
  // is not repaired.
  for (std::u16string_view unknown : {u"", u"x-none", u"xx-YY", u"en_US", u"en-US-", u"\u00e9", u"q"}) {
    EXPECT_EQ(LocaleNameToLcid(unknown), 0u) << N(unknown);
  }
}

TEST(LanguageTags, LcidToTagAgreesWithWindows) {
  for (const auto& k : kKnown) {
    std::u16string tag;
    EXPECT_TRUE(LcidToLocaleName(k.lcid, tag)) << k.lcid;
    EXPECT_EQ(tag, k.tag) << k.lcid;
  }
  for (uint16_t none : {0x0000, 0x007F, 0x0400, 0x0800, 0x1000, 0xFFFF}) {
    // The preset text shows that a failed lookup clears the output.
    std::u16string tag = u"x";
    EXPECT_FALSE(LcidToLocaleName(none, tag)) << none;
    EXPECT_TRUE(tag.empty());
  }
}

TEST(LanguageTags, ParseLanguageCode) {
  // Four digits read as hex, so "1033" gives 0x1033, while "99" gives decimal 99. "12345" gives
  // 0x1234, its fifth digit unused. "0" succeeds but "00" fails.
  const struct {
    std::u16string_view text;
    std::optional<int32_t> value;
  } cases[] = {
      {u"0409", 0x409}, {u"1033", 0x1033}, {u"99", 99},       {u"en-US", 0x409}, {u"0", 0},
      {u"de-DE", 0x407}, {u"040c", 0x40C}, {u"00", std::nullopt}, {u"xx-YY", std::nullopt},
      {u"", std::nullopt}, {u"-5", std::nullopt}, {u"12345", 0x1234},
  };
  for (const auto& c : cases) {
    // Unlike the tag lookup, a failed parse must leave the output as it was.
    int32_t v = -77;
    const bool ok = ParseLanguageCode(c.text, v);
    EXPECT_EQ(ok ? std::optional<int32_t>(v) : std::nullopt, c.value) << N(c.text);
    if (!ok) {
      EXPECT_EQ(v, -77);
    }
  }
}

}  // namespace
}  // namespace kw
