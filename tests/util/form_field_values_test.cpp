// The values of the host's form-field items: the encoder that keeps a value inside its
// quoted attribute, which the character-reference decoder undoes, and the integer reader.
#include <gtest/gtest.h>

#include "util/value_parsers.h"
#include "util/xml_char_escapes.h"

namespace {

TEST(FormFieldValues, ReferencesRoundTrip) {
  const std::u16string value = u"a\"b&c<d>e' \u00E9 <w:x/> &amp;";
  std::u16string out = u"[";
  kw::AppendCharacterReferences(out, value);
  EXPECT_EQ(out, u"[a&quot;b&amp;c&lt;d&gt;e' \u00E9 &lt;w:x/&gt; &amp;amp;");
  std::u16string decoded;
  const std::u16string text = out.substr(1);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'&') {
      decoded.push_back(text[i]);
      continue;
    }
    const size_t semi = text.find(u';', i);
    decoded.push_back(kw::DecodeCharacterReference(std::u16string_view(text).substr(i + 1, semi - i - 1)));
    i = semi;
  }
  EXPECT_EQ(decoded, value);
}

TEST(FormFieldValues, TryParseInteger) {
  struct Case {
    const char16_t* text;
    bool ok;
    int32_t value;
  } cases[] = {
      {u"42", true, 42},         {u"-7", true, -7},        {u"+3x", true, 3},
      {u"99999999999", true, 2147483647}, {u"-99999999999", true, -2147483647 - 1},
      {u" 5", false, 0},         {u"x1", false, 0},        {u"", false, 0},
      {nullptr, false, 0},
  };
  for (const Case& c : cases) {
    int32_t v = 0;
    EXPECT_EQ(kw::TryParseInteger(c.text, v), c.ok);
    EXPECT_EQ(v, c.value);
  }
}

}  // namespace
