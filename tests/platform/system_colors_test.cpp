/*
 * Checks the fixed system colours, held as 0x00BBGGRR, and that colour and brush lookups accept
 * the same indices.
 */
#include "platform/system_colors.h"

#include <gtest/gtest.h>

namespace kw::platform {
namespace {

TEST(SystemColors, DefaultSchemeByIndex) {
  const std::pair<int32_t, uint32_t> cases[] = {
      {0, 0xC8C8C8}, {5, 0xFFFFFF}, {8, 0x000000}, {13, 0xD77800}, {15, 0xF0F0F0}, {24, 0xE1FFFF}, {30, 0xF0F0F0}};
  for (auto [index, colour] : cases) {
    uint32_t c = 1;
    EXPECT_TRUE(GetSysColor(index, c)) << index;
    EXPECT_EQ(c, colour) << index;
    EXPECT_TRUE(HasSysColorBrush(index));
  }
  // Index 25 is a gap inside the range; a refused index leaves the colour untouched.
  for (int32_t index : {-1, 25, 31, 1000}) {
    uint32_t c = 1;
    EXPECT_FALSE(GetSysColor(index, c)) << index;
    EXPECT_EQ(c, 1u);
    EXPECT_FALSE(HasSysColorBrush(index));
  }
}

}  // namespace
}  // namespace kw::platform
