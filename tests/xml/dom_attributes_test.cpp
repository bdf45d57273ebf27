// The typed attribute setters and the texts they write.
#include "xml/dom_attributes.h"

#include <gtest/gtest.h>

#include "frame/error.h"

#include <cstdlib>
#include <limits>
#include <string>

#include "xml/wml_dom_tree.h"

namespace kw {
namespace {

// Checks the exact text each typed setter stores by setting attributes on elements in memory and
// reading them back without saving. Value does the reading and turns a missing attribute into a
// marker text, so one string comparison tells a missing attribute from an empty one. The setters
// are tried both on plain document nodes and through the tree wrapper, whose nodes hand out their
// document node through Element().
std::u16string Value(const DomNode& e, std::u16string_view name) {
  const std::u16string* v = e.FindAttribute(name);
  return v ? *v : u"<absent>";
}

TEST(DomAttributes, TypedSettersWriteTheirTexts) {
  DomDocument doc;
  DomNode& e = *doc.CreateElement(u"w:x", u"");
  SetAttributeBool(e, u"t", true);
  SetAttributeBool(e, u"f", false);
  SetPrefixedAttributeString(e, At::val, u"w", u"center");
  SetPrefixedAttribute(e, u"plain", u"", u"no prefix");
  SetAttributeInt(e, u"neg", -1);
  // The minimum has no positive counterpart in int32_t, so a conversion that negated the value
  // first would overflow here.
  SetPrefixedAttributeInt(e, At::val, u"w14", std::numeric_limits<int32_t>::min());
  SetAttributeUInt(e, u"u", std::numeric_limits<uint32_t>::max());
  // 2^40 is 1099511627776, which needs more than 32 bits, so a narrowing on the way would show.
  SetAttributeInt64(e, u"big", int64_t{1} << 40);
  SetEmptyAttribute(e, u"empty");
  SetAttributeAnsiString(e, u"ansi", "abc");
  EXPECT_EQ(Value(e, u"t"), u"1");
  EXPECT_EQ(Value(e, u"f"), u"0");
  EXPECT_EQ(Value(e, u"w:val"), u"center");
  EXPECT_EQ(Value(e, u"plain"), u"no prefix");
  EXPECT_EQ(Value(e, u"neg"), u"-1");
  EXPECT_EQ(Value(e, u"w14:val"), u"-2147483648");
  EXPECT_EQ(Value(e, u"u"), u"4294967295");
  EXPECT_EQ(Value(e, u"big"), u"1099511627776");
  EXPECT_EQ(Value(e, u"empty"), u"");
  EXPECT_EQ(Value(e, u"ansi"), u"abc");
  EXPECT_EQ(e.AttributeName(0), u"t");  // insertion order
  EXPECT_EQ(e.AttributeName(9), u"ansi");
}

TEST(DomAttributes, FloatsAreShortestDecimalsWithoutExponent) {
  const struct {
    float value;
    const char16_t* text;
  } cases[] = {{0.5f, u"0.5"}, {1.0f, u"1"}, {-2.25f, u"-2.25"}, {1e-7f, u"0.0000001"}, {3e9f, u"3000000000"}};
  for (const auto& c : cases) EXPECT_EQ(FloatText(c.value), c.text);
  const float third = static_cast<float>(1.0 / 3.0);
  const std::u16string t = FloatText(third);
  // A third has no finite decimal form, so the rule checked is that the text reads back as the
  // same float.
  EXPECT_EQ(std::strtof(std::string(t.begin(), t.end()).c_str(), nullptr), third);
  EXPECT_EQ(FloatText(std::numeric_limits<float>::quiet_NaN()), u"0");
}

TEST(DomAttributes, OpacityFromATransparency) {
  CWmlDomTree tree(nullptr);
  tree.CreateRootElement(El::document, u"w", NamespaceUri(Ns::WordMain), {});
  const struct {
    uint32_t v;
    std::u16string text;
  } cases[] = {{0, u"<absent>"}, {255, u"0"}, {1000, u"0"}, {128, FloatText(static_cast<float>(127.0 / 255.0))},
               {1, FloatText(static_cast<float>(254.0 / 255.0))}};
  // The opacity is (255 - v) / 255: 128 gives 127/255 and 1 gives 254/255. Zero leaves the
  // attribute out, and values above 255 count as 255.
  for (const auto& c : cases) {
    CWmlDomNode* node = AppendElement(&tree, El::fill, u"v");
    SetOpacityAttribute(node, c.v);
    EXPECT_EQ(Value(*node->Element(), u"opacity"), c.text) << c.v;
  }
  EXPECT_EQ(FloatText(static_cast<float>(127.0 / 255.0)), u"0.49803922");
  CWmlDomNode* node = AppendElement(&tree, El::b, u"w");
  SetPrefixedAttributeString(node, At::val, u"w", u"0");
  EXPECT_EQ(Value(*node->Element(), u"w:val"), u"0");
  EXPECT_THROW(SetOpacityAttribute(nullptr, 5), kw::exception);
}

}  // namespace
}  // namespace kw
