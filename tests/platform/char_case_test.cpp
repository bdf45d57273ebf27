#include "platform/char_case.h"

#include <gtest/gtest.h>

namespace kw::platform {
namespace {

TEST(CharCase, SimpleUpperCaseOfOneUnit) {
  const std::pair<char16_t, char16_t> cases[] = {
      {u'a', u'A'}, {u'\u00e0', u'\u00c0'}, {u'\u0101', u'\u0100'}, {u'\u01c6', u'\u01c4'},
      {u'\u00df', u'\u00df'},  // the full mapping "SS" takes two units: unchanged
      {u'\u0149', u'\u0149'}, {u'\uff41', u'\uff21'}, {0xDC00, 0xDC00}, {0xD801, 0xD801}, {u'1', u'1'},
  };
  for (auto [in, out] : cases) EXPECT_EQ(UpperCaseUnit(in), out) << static_cast<int>(in);
}

}  // namespace
}  // namespace kw::platform
