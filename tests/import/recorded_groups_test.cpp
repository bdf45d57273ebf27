// Frames and widths read from small snippets, and the replays of recorded border, shading
// and width groups.
#include "import/recorded_groups.h"

#include <gtest/gtest.h>

#include <vector>

#include "import/frame_properties.h"
#include "import/value_lists.h"
#include "import/width_value.h"
#include "tests/import/element_reader.h"

namespace kw {
namespace {

using test::ElementReader;
using test::WordXml;

// Both halves of the name count. The side elements get their slots in the transitional and in the
// strict main namespace, while top in the VML namespace gives -1, as does p, which is no side.
TEST(BorderSide, SideSlots) {
  const int32_t w = Id(Ns::WordMain);
  EXPECT_EQ(BorderSideSlot(w, Id(El::top)), 0);
  EXPECT_EQ(BorderSideSlot(w, Id(El::start)), 1);
  EXPECT_EQ(BorderSideSlot(Id(Ns::StrictWordMain), Id(El::end)), 3);
  EXPECT_EQ(BorderSideSlot(w, Id(El::insideH)), 4);
  EXPECT_EQ(BorderSideSlot(w, Id(El::insideV)), 5);
  EXPECT_EQ(BorderSideSlot(w, Id(El::p)), -1);
  EXPECT_EQ(BorderSideSlot(Id(Ns::Vml), Id(El::top)), -1);
}

// The start record is taken by value and filled in place, so attributes are read over the caller's
// values while the caller's own record stays as it was. The tests below rely on this when they
// compare the result with the record they passed in.
FrameProperties Frame(const std::string& attributes, FrameProperties start = {}) {
  ElementReader r;
  r.Run(WordXml("<w:framePr " + attributes + "/>"), "framePr", [&](SaxEngine& e) { ReadFrameProperties(e, start); });
  return start;
}

TEST(FrameProperties, AttributesTable) {
  // A plain number is taken as it stands, and a measure with a unit is converted to twentieths of
  // a point: 1in gives 1440.
  FrameProperties f = Frame(
      R"(w:dropCap="drop" w:lines="3" w:w="2880" w:h="1in" w:vSpace="10" w:hSpace="20" w:wrap="tight" )"
      R"(w:hAnchor="page" w:vAnchor="margin" w:x="-720" w:xAlign="right" w:y="5" w:yAlign="inline" w:hRule="exact" w:anchorLock="1")");
  // The name drop itself reads as 0, so a zero here is a value from the list and not a sign of a
  // missing attribute.
  EXPECT_EQ(f.dropCap, 0u);
  EXPECT_EQ(f.lines, 3);
  EXPECT_EQ(f.width, 2880u);
  EXPECT_EQ(f.height, 1440u);
  EXPECT_EQ(f.verticalSpace, 10u);
  EXPECT_EQ(f.horizontalSpace, 20u);
  EXPECT_EQ(f.wrap, 5u);
  EXPECT_EQ(f.horizontalAnchor, 1u);
  EXPECT_EQ(f.verticalAnchor, 0u);
  EXPECT_EQ(f.x, -720);
  EXPECT_EQ(f.horizontalAlignment, 4);
  EXPECT_EQ(f.y, 5);
  EXPECT_EQ(f.verticalAlignment, 2);
  EXPECT_EQ(f.heightRule, 2u);
  EXPECT_EQ(f.anchorLock, 1);

  // Names outside their lists take the documented fallbacks.
  f = Frame(R"(w:dropCap="x" w:wrap="x" w:hAnchor="x" w:vAnchor="x" w:xAlign="x" w:yAlign="x" w:hRule="x")");
  // Each fallback differs from the number the same attribute gave above, so a value matched by
  // mistake would show. The fallbacks are not all alike: xAlign falls back to 0, yAlign and hRule
  // to 1, the others to 2.
  EXPECT_EQ(f.dropCap, 2u);
  EXPECT_EQ(f.wrap, 2u);
  EXPECT_EQ(f.horizontalAnchor, 2u);
  EXPECT_EQ(f.verticalAnchor, 2u);
  EXPECT_EQ(f.horizontalAlignment, 0);
  EXPECT_EQ(f.verticalAlignment, 1);
  EXPECT_EQ(f.heightRule, 1u);
}

TEST(FrameProperties, NoAttributesLeaveTheRecord) {
  FrameProperties start;
  // Unusual start values make it visible if the reader writes defaults for attributes that are
  // absent.
  start.width = 777;
  start.x = -5;
  EXPECT_EQ(Frame("", start), start);
  // Unparsable measures leave their fields too.
  EXPECT_EQ(Frame(R"(w:w="wide" w:x="left")", start), start);
}

// Number and type must agree. A percent sign under pct counts fifty to the percent, so 12.5% gives
// 12.5 * 50 = 625, but a percent sign under dxa or an inch measure under pct gives 0. A missing
// type means dxa. An unknown type also becomes dxa but loses its number, and auto and nil drop
// theirs.
TEST(Width, ReadTable) {
  struct Case {
    const char* attributes;
    uint32_t kind;
    int32_t value;
  } cases[] = {
      {R"(w:w="50%" w:type="pct")", WidthValue::kPct, 2500},  // fiftieths of a percent, as a plain pct number
      {R"(w:w="100%" w:type="pct")", WidthValue::kPct, 5000},
      {R"(w:w="12.5%" w:type="pct")", WidthValue::kPct, 625},
      {R"(w:w="2500" w:type="pct")", WidthValue::kPct, 2500},
      {R"(w:w="1in" w:type="dxa")", WidthValue::kDxa, 1440},
      {R"(w:w="1440")", WidthValue::kDxa, 1440},
      {R"(w:w="50%" w:type="dxa")", WidthValue::kDxa, 0},
      {R"(w:w="1in" w:type="pct")", WidthValue::kPct, 0},
      {R"(w:w="300" w:type="auto")", WidthValue::kAuto, 0},
      {R"(w:w="300" w:type="nil")", WidthValue::kNil, 0},
      {R"(w:w="300" w:type="percent")", WidthValue::kDxa, 0},
      {R"(w:w="wide" w:type="dxa")", WidthValue::kDxa, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    // No case expects the value 99, so a reader that leaves the value unwritten fails in every
    // row.
    WidthValue w{3, 99};
    ElementReader r;
    r.Run(WordXml(std::string("<w:tblW ") + c.attributes + "/>"), "tblW", [&](SaxEngine& e) { ReadWidth(e, w); });
    EXPECT_EQ(w.kind, c.kind);
    EXPECT_EQ(w.value, c.value);
  }
  // Starting from -1 tells a written 0 from a variable nobody set: a pct width has no dxa value
  // and reads as 0.
  int32_t dxa = -1;
  ElementReader r;
  r.Run(WordXml(R"(<w:tblW w:w="5000" w:type="pct"/>)"), "tblW", [&](SaxEngine& e) { dxa = ReadDxaWidth(e); });
  EXPECT_EQ(dxa, 0);
}

// A recorded key joins the namespace with the attribute, so lists can mix transitional and strict
// keys, as the border list below does.
uint32_t W(At a) { return Key(Ns::WordMain, a); }
uint32_t S(At a) { return Key(Ns::StrictWordMain, a); }

TEST(RecordedGroups, BorderShadingAndWidthReplays) {
  // A group is a run of key and value pairs closed by kRecordedGroupEnd. The 0x1234 behind the
  // terminator belongs to no pair and shows where the cursor stops.
  const std::vector<uint32_t> border{W(At::val), 61, S(At::sz), 6, W(At::space), 80, W(At::color), 0xFF,
                                     W(At::shadow), 1, W(At::themeColor), 40, kRecordedGroupEnd, 0x1234};
  const uint32_t* cur = border.data();
  BorderLine line;
  ASSERT_TRUE(ApplyBorderLineList(line, cur, border.data() + border.size()));
  EXPECT_EQ(cur, border.data() + border.size() - 1);  // behind the terminator
  EXPECT_EQ(line.style, 61u);
  EXPECT_EQ(line.width, 6u);
  EXPECT_EQ(line.space, 80u);
  EXPECT_EQ(line.colour, 0xFFu);
  EXPECT_EQ(line.flags, 1u);
  // The recorded theme colour is not stored as it stands: 40 becomes index 14.
  EXPECT_EQ(line.theme.index, 14u);

  // A value outside its list is no malformed group: the replay succeeds and the style becomes
  // none. The line still holds style 61 from above, so the new value must really have been
  // written.
  const std::vector<uint32_t> badStyle{W(At::val), 500, kRecordedGroupEnd};
  cur = badStyle.data();
  ASSERT_TRUE(ApplyBorderLineList(line, cur, badStyle.data() + badStyle.size()));
  EXPECT_EQ(line.style, vals::kBorderNone);

  // Three lists are refused: a key that belongs to shading and not to borders, a known attribute
  // in a foreign namespace, and a list that reaches its end pointer without a terminator.
  const std::vector<uint32_t> unknownKey{W(At::val), 3, W(At::fill), 7, kRecordedGroupEnd};
  cur = unknownKey.data();
  EXPECT_FALSE(ApplyBorderLineList(line, cur, unknownKey.data() + unknownKey.size()));
  const std::vector<uint32_t> foreignNs{Key(Ns::Vml, At::val), 3, kRecordedGroupEnd};
  cur = foreignNs.data();
  EXPECT_FALSE(ApplyBorderLineList(line, cur, foreignNs.data() + foreignNs.size()));
  const std::vector<uint32_t> truncated{W(At::val), 3};
  cur = truncated.data();
  EXPECT_FALSE(ApplyBorderLineList(line, cur, truncated.data() + truncated.size()));

  // The unknown pattern 99 is stored as all ones, and the rest of the group still applies.
  const std::vector<uint32_t> shading{W(At::val), 99, W(At::fill), 0xFF, W(At::themeFill), 3, kRecordedGroupEnd};
  cur = shading.data();
  Shading s;
  ASSERT_TRUE(ApplyShadingList(s, cur, shading.data() + shading.size()));
  EXPECT_EQ(s.pattern, 0xFFFFFFFFu);
  EXPECT_EQ(s.fill, 0xFFu);
  EXPECT_EQ(s.fillTheme.index, 3u);

  const std::vector<uint32_t> width{W(At::w), 2500, W(At::type), 3, kRecordedGroupEnd};
  cur = width.data();
  WidthValue wv;
  ASSERT_TRUE(ApplyWidthList(wv, cur, width.data() + width.size()));
  EXPECT_EQ(wv, (WidthValue{3, 2500}));
  // An unknown type resets the whole width, the valid 2500 included. The value still holds type 3
  // and 2500 from the group before, so the reset is seen.
  const std::vector<uint32_t> badType{W(At::w), 2500, W(At::type), 4, kRecordedGroupEnd};
  cur = badType.data();
  ASSERT_TRUE(ApplyWidthList(wv, cur, badType.data() + badType.size()));
  EXPECT_EQ(wv, WidthValue{});
}

}  // namespace
}  // namespace kw
