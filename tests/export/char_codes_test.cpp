// The body writer's table of host character codes.
#include "export/char_codes.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

// Most ranges are tested on both sides of their limits, such as 0x2029 and 0x202A or 0xFDEF and
// 0xFDF0, so a limit that is off by one fails.
TEST(HostCharCodes, EachCodeHasItsAction) {
  using A = HostCharAction;
  struct Case { char16_t c; A action; };
  const Case cases[] = {
      {0x0000, A::kDrop},         {0x0001, A::kObject},      {0x0002, A::kPlaceholder},
      {0x0003, A::kDrop},         {0x0008, A::kDrop},        {0x0009, A::kAppend},
      {0x000A, A::kDrop},         {0x000B, A::kLineBreak},   {0x000C, A::kPageBreak},
      {0x000D, A::kDrop},         {0x000E, A::kColumnBreak}, {0x000F, A::kDrop},
      {0x001D, A::kDrop},         {0x001E, A::kSoftHyphen},  {0x001F, A::kSoftHyphen},
      {0x0020, A::kAppend},       {u'A', A::kAppend},        {0x00E9, A::kAppend},
      {0x2029, A::kAppend},       {0x202A, A::kDrop},        {0x202E, A::kDrop},
      {0x202F, A::kAppend},       {0xD7FF, A::kAppend},      {0xD800, A::kHighSurrogate},
      {0xDBFF, A::kHighSurrogate}, {0xDC00, A::kLowSurrogate}, {0xDFFF, A::kLowSurrogate},
      {0xE000, A::kAppend},       {0xFDCF, A::kAppend},      {0xFDD0, A::kAnchor},
      {0xFDEF, A::kAnchor},       {0xFDF0, A::kAppend},      {0xFFFD, A::kAppend},
      {0xFFFE, A::kDrop},         {0xFFFF, A::kDrop},
  };
  for (const Case& c : cases) {
    // Cast to unsigned so that the trace shows the code as a hex number.
    SCOPED_TRACE(testing::Message() << std::hex << unsigned(c.c));
    EXPECT_EQ(ClassifyHostChar(c.c), c.action);
  }
}

TEST(HostCharCodes, NothingThatXmlCannotCarryIsEverAppended) {
  // The counter is wider than char16_t, which could never exceed 0xFFFF and would loop for ever.
  for (uint32_t c = 0; c <= 0xFFFF; ++c) {
    const auto unit = static_cast<char16_t>(c);
    if (ClassifyHostChar(unit) != HostCharAction::kAppend) continue;
    // ASSERT stops at the first wrong code instead of reporting thousands.
    ASSERT_TRUE(IsXmlTextUnit(unit) && !(c >= 0xD800 && c <= 0xDFFF)) << std::hex << c;
    // XML does allow a line feed, so the check above would let it pass.
    ASSERT_NE(c, 0xAu) << "a paragraph mark is never text";
  }
}

}  // namespace
}  // namespace kw
