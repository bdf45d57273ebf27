/*
 * Checks that common language ids survive the way to a tag and back, and that malformed tags give
 * 0.
 */
#include "platform/locale.h"

#include <gtest/gtest.h>

namespace kw::platform {
namespace {

TEST(Locale, RoundTripOfCommonLcids) {
  for (uint32_t lcid : {0x0409u, 0x0407u, 0x0411u, 0x0804u, 0x0404u, 0x0C04u, 0x241Au, 0x0416u, 0x040Au,
                        0x0C0Au, 0x0419u, 0x041Fu, 0x0415u, 0x0405u, 0x0408u}) {
    std::u16string tag;
    ASSERT_TRUE(LcidToLanguageTag(lcid, tag)) << std::hex << lcid;
    EXPECT_EQ(LanguageTagToLcid(tag), lcid) << std::hex << lcid;
  }
}

TEST(Locale, MalformedTagsAreUnknown) {
  // The last tag starts with a Cyrillic letter that merely looks like a Latin e.
  for (std::u16string_view tag : {u"en--US", u"en-US-", u"-en", u"e", u"en US", u"\u0435n-US"}) {
    EXPECT_EQ(LanguageTagToLcid(tag), 0u);
  }
  EXPECT_EQ(LanguageTagToLcid(std::u16string(200, u'a')), 0u);
}

}  // namespace
}  // namespace kw::platform
