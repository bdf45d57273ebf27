// The built-in style identifiers: exact, case-sensitive look-up of the rows that steer
// behaviour and of the table's ends.
#include "parts/builtin_style_ids.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kw {
namespace {

TEST(BuiltinStyleIds, KnownRowsAndMisses) {
  const struct {
    std::u16string_view id;
    int32_t index;
  } cases[] = {
      {u"Normal", 0},          {u"Heading1", 1},      {u"Heading9", 9},
      {u"Header", 31},         {u"Footer", 32},       {u"Caption", 34},
      {u"Title", 62},          {u"DefaultParagraphFont", 65},
      {u"Subtitle", 74},       {u"Hyperlink", 85},    {u"FollowedHyperlink", 86},
      {u"Strong", 87},         {u"Emphasis", 88},     {u"TableNormal", 105},
      {u"NoList", 107},        {u"1ai", 108},         {u"111111", 109},
      {u"ArticleSection", 110}, {u"BalloonText", 153}, {u"TableGrid", 154},
      {u"ListParagraph", 179},
      {u"normal", -1},         {u"Heading10", -1},    {u"", -1},
      {u"Normal ", -1},        {u"Heading 1", -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindBuiltinStyleId(c.id), c.index) << std::string(c.id.begin(), c.id.end());
  }
}

TEST(BuiltinStyleIds, EveryOtherRowHasItsOwnIndex) {
  // The table's first and last rows and a few from the middle: found, and distinct.
  const std::u16string_view ids[] = {u"z-TopofForm", u"z-BottomofForm", u"TOC1", u"TOC9",
                                     u"Table3Deffects1", u"MediumGrid3-Accent6", u"E-mailSignature"};
  std::vector<int32_t> seen;
  for (auto id : ids) {
    const int32_t index = FindBuiltinStyleId(id);
    EXPECT_GE(index, 0);
    EXPECT_LT(index, 400);
    for (int32_t s : seen) EXPECT_NE(s, index);
    seen.push_back(index);
  }
}

}  // namespace
}  // namespace kw
