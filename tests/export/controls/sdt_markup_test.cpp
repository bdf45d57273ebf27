// The markup made for host form fields: what each kind writes, and that it always loads
// again through the stored-markup reader.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "controls_test_support.h"
#include "export/controls/content_control_xml.h"
#include "export/controls/sdt_markup.h"
#include "export/controls/sdt_tokens.h"
#include "util/field_names.h"

namespace kw::test {
namespace {

// FILETIME of 2020-03-01T00:00:00Z.
constexpr uint64_t k20200301 = 132274944000000000ull;

// Splits each unit into two bytes, low byte first, so a date can be handed over as bytes with the
// same content as its text form.
std::vector<uint8_t> Bytes(std::u16string_view units) {
  std::vector<uint8_t> b;
  for (char16_t c : units) {
    b.push_back(static_cast<uint8_t>(c & 0xFF));
    b.push_back(static_cast<uint8_t>(c >> 8));
  }
  return b;
}

// Packs the FILETIME into four units, lowest 16 bits first. A format follows with its NUL; an
// empty format adds nothing, so that data is exactly four units long.
std::u16string DateData(uint64_t fileTime, std::u16string_view format) {
  std::u16string d;
  for (int i = 0; i < 4; ++i) d.push_back(static_cast<char16_t>((fileTime >> (16 * i)) & 0xFFFF));
  d += format;
  if (!format.empty()) d.push_back(0);
  return d;
}

// The markup of a kind through the reader and writer again.
std::string Reloaded(uint8_t kind, SdtMarkupSource s, std::u16string* data = nullptr) {
  const std::u16string text = BuildFormFieldControlData(kind, s);
  // Copied before the checks, so a caller can look at the text even when the reader refuses it.
  if (data) *data = text;
  // The empty test has to come first, since front() and back() need at least one unit.
  if (text.empty() || text.front() != 0 || text.back() != 0) return "(bad data)";
  SdtTokenStream stream;
  int32_t type = -1;
  // The leading NUL is skipped, but the closing one stays in the view because the reader refuses
  // text without it.
  if (!ParseContentControlXml(std::u16string_view(text).substr(1), stream, type)) return "(no control)";
  return WrittenTokens(stream);
}

TEST(SdtMarkup, EachKind) {
  // The 30 units include the NULs. The second NUL in a row is an empty entry that ends the list,
  // so "ignored" must not appear in the output.
  const std::u16string listData = std::u16string(u"alpha\0say \"hi\" & <b>\0\0ignored\0", 30);
  const std::u16string date = DateData(k20200301, u"d.M.yyyy");
  const std::u16string noDate = DateData(0, u"");
  const std::u16string noDateFormat = DateData(0, u"dd MMMM");
  const std::vector<uint8_t> dateBytes = Bytes(date), noDateBytes = Bytes(noDate), noDateFormatBytes = Bytes(noDateFormat);
  // The literal is split because a hex escape would swallow a following b or c as another digit.
  // Of its 7 units, U+0001 and U+FFFF are dropped, and the lone surrogate becomes U+FFFD, written
  // as EF BF BD.
  const std::u16string hostile = std::u16string(u"a\x01" u"b\xD800" u"c\uFFFF\0", 7);
  struct Case {
    const char* what;
    uint8_t kind;
    // The second value holds the lock bits, and their meaning depends on the kind. For a check box
    // 3 gives sdtContentLocked, and for rich text 2 gives contentLocked. For a drop-down, bit 1 is
    // no lock but picks the element: 2 and 3 give w:dropDownList, 0 gives w:comboBox. A check box
    // counts as checked when its current character, the fourth value, equals the checked character
    // after it.
    SdtMarkupSource source;
    std::string written;
  } cases[] = {
      {"a checked check box with its font", fieldkind::kCheckBox,
       {7, 0, false, 0x2612, 0x2612, 0x2610, u"MS Gothic", {}, {}},
       "<w:sdt><w:sdtPr><w:id w:val=\"7\"/><w14:checkbox><w14:checked w14:val=\"1\"/>"
       "<w14:checkedState w14:val=\"2612\" w14:font=\"MS Gothic\"/>"
       "<w14:uncheckedState w14:val=\"2610\" w14:font=\"MS Gothic\"/></w14:checkbox></w:sdtPr></w:sdt>"},
      {"no checked character and no font: no checked state", fieldkind::kCheckBox,
       {8, 3, false, 0x2610, 0, 0x2610, u"", {}, {}},
       "<w:sdt><w:sdtPr><w:id w:val=\"8\"/><w:lock w:val=\"sdtContentLocked\"/><w14:checkbox>"
       "<w14:checked w14:val=\"0\"/><w14:uncheckedState w14:val=\"2610\"/></w14:checkbox></w:sdtPr></w:sdt>"},
      {"a drop-down list, locked by bit 0 only", fieldkind::kDropDown, {9, 3, false, 0, 0, 0, u"", listData, {}},
       "<w:sdt><w:sdtPr><w:id w:val=\"9\"/><w:lock w:val=\"sdtLocked\"/><w:dropDownList>"
       "<w:listItem w:displayText=\"alpha\" w:value=\"alpha\"/>"
       "<w:listItem w:displayText=\"say &quot;hi&quot; &amp; &lt;b&gt;\" w:value=\"say &quot;hi&quot; &amp; "
       "&lt;b&gt;\"/></w:dropDownList></w:sdtPr></w:sdt>"},
      {"a combo box", fieldkind::kDropDown, {10, 0, false, 0, 0, 0, u"", u"x", {}},
       "<w:sdt><w:sdtPr><w:id w:val=\"10\"/><w:comboBox/></w:sdtPr></w:sdt>"},
      {"entries XML cannot carry", fieldkind::kDropDown, {11, 2, false, 0, 0, 0, u"", hostile, {}},
       "<w:sdt><w:sdtPr><w:id w:val=\"11\"/><w:dropDownList><w:listItem w:displayText=\"ab\xEF\xBF\xBD" "c\" "
       "w:value=\"ab\xEF\xBF\xBD" "c\"/></w:dropDownList></w:sdtPr></w:sdt>"},
      {"rich text showing its placeholder", fieldkind::kTextInput, {12, 2, true, 0, 0, 0, u"", {}, {}},
       "<w:sdt><w:sdtPr><w:id w:val=\"12\"/><w:lock w:val=\"contentLocked\"/><w:showingPlcHdr/><w:richText/>"
       "</w:sdtPr></w:sdt>"},
      {"a date with its format", fieldkind::kDate, {13, 0, false, 0, 0, 0, u"", date, dateBytes},
       "<w:sdt><w:sdtPr><w:id w:val=\"13\"/><w:date w:fullDate=\"2020-03-01T00:00:00Z\">"
       "<w:dateFormat w:val=\"d.M.yyyy\"/></w:date></w:sdtPr></w:sdt>"},
      {"a date of FILETIME 0 without format", fieldkind::kDate, {14, 0, false, 0, 0, 0, u"", noDate, noDateBytes},
       "<w:sdt><w:sdtPr><w:id w:val=\"14\"/><w:date/></w:sdtPr></w:sdt>"},
      {"a date of FILETIME 0 with a format", fieldkind::kDate,
       {15, 0, false, 0, 0, 0, u"", noDateFormat, noDateFormatBytes},
       "<w:sdt><w:sdtPr><w:id w:val=\"15\"/><w:date><w:dateFormat w:val=\"dd MMMM\"/></w:date></w:sdtPr></w:sdt>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The expected text is the writer's form, without the namespace declarations that the built
    // markup carries.
    EXPECT_EQ(Reloaded(c.kind, c.source), c.written);
  }
  // A kind without markup of its own gives empty text, not a pair of NULs.
  EXPECT_TRUE(BuildFormFieldControlData(fieldkind::kTyped, {}).empty());
}

TEST(SdtMarkup, TextAsStored) {
  std::u16string data;
  // The reloaded XML is ignored here; the call serves to fetch the raw text with its NULs and
  // declarations.
  Reloaded(fieldkind::kTextInput, {3, 1, false, 0, 0, 0, u"", {}, {}}, &data);
  // Made by count, because a literal holding just a NUL would be taken as an empty string when
  // joined to the text.
  const std::u16string nul(1, u'\0');
  EXPECT_EQ(data, nul +
                      u"<w:sdt xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                      u"<w:sdtPr><w:id w:val=\"3\"/><w:lock w:val=\"sdtLocked\"/><w:richText/></w:sdtPr></w:sdt>" +
                      nul);
  // The check box writes w14 elements, so its root must also bind that prefix; the reader refuses
  // unbound ones. The rich text above declares w alone.
  Reloaded(fieldkind::kCheckBox, {3, 0, false, 0, 0, 0, u"", {}, {}}, &data);
  EXPECT_NE(data.find(u" xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\""), std::u16string::npos);
}

}  // namespace
}  // namespace kw::test
