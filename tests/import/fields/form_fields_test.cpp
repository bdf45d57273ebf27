// Legacy form fields in both modes: host form fields (check box, list, text and date)
// with their results tidied, and in keep-fields mode typed fields whose items hold the
// w:ffData properties, escaped so that a value cannot end its attribute.
#include <gtest/gtest.h>

#include "import/fields/field_test_support.h"
#include "util/xml_char_escapes.h"

namespace {

using namespace fieldtest;

// Adds the U+0000 that ends a story's text, so the expected strings below can leave it out.
std::u16string Host(std::u16string_view s) { return std::u16string(s) + u'\0'; }

// The properties name the field Text1 and enable it. There is no w:textInput unless props brings
// one, so these cases also show that a text field works without it.
std::string TextField(const std::string& result, const std::string& props = "") {
  return Field(" FORMTEXT ", result, "<w:ffData><w:name w:val=\"Text1\"/><w:enabled/>" + props + "</w:ffData>");
}

// Returns a reference into the story, which must outlive it. With no field run, at(0) throws and
// ends the test; with several, the expectation fails and the first is returned.
const RunInfo& OnlyFieldRun(const Story& s) {
  const auto runs = s.FieldRuns();
  EXPECT_EQ(runs.size(), 1u);
  return *runs.at(0);
}

TEST(FormFields, TextFieldsShowTheirResultOrAPlaceholder) {
  struct Case {
    const char* what;
    std::string field;
    std::u16string fieldText;
    // An en space is half the font size wide. At 12 points that is 120 twentieths of a point, so
    // five give 600; at 10 points it is 100, so two give 200. A field showing real text has width
    // 0.
    uint16_t width;
  } cases[] = {
      {"a result", TextField(R("abc")), u"abc", 0},
      {"no result", TextField(""), u"\u0002", 567},
      {"a result of en spaces at 12 points", TextField("<w:r><w:rPr><w:sz w:val=\"24\"/></w:rPr><w:t>\u2002\u2002\u2002\u2002\u2002</w:t></w:r>"),
       u"\u0002", 600},
      {"en spaces at 10 points", TextField(R("\u2002\u2002")), u"\u0002", 200},
      {"600 en spaces keep the widest placeholder", TextField("<w:r><w:rPr><w:sz w:val=\"24\"/></w:rPr><w:t>" +
                                                              [] {
                                                                std::string s;
                                                                // 600 spaces of 120 make 72000, more than the 16-bit
                                                                // width can hold, so the expected width is its
                                                                // largest value, 65535, and not the wrapped 6464.
                                                                for (int i = 0; i < 600; ++i) s += "\u2002";
                                                                return s;
                                                              }() + "</w:t></w:r>"),
       u"\u0002", 65535},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both option words must give the same host form field. kKeep alone would make a typed field,
    // as a later test shows; kFormFields beside it keeps form fields in their host form.
    for (uint32_t options : {0u, kKeep | kFormFields}) {
      SCOPED_TRACE(options);
      const Result r = ImportBody(P(R("[") + c.field + R("]")), options);
      ASSERT_EQ(r.code, 0);
      // The brackets lie outside the field, so they show that the placeholder replaces the field's
      // own result and leaves its neighbours alone.
      EXPECT_EQ(r.main.text, Host(u"[" + c.fieldText + u"]\n"));
      const RunInfo& run = OnlyFieldRun(r.main);
      EXPECT_EQ(run.kind, kw::fieldkind::kTextInput);
      // Compares the whole flag byte, so an enabled field must not carry the read-only flag
      // either.
      EXPECT_EQ(run.flags, kw::hostfieldflag::kFormField);
      EXPECT_EQ(run.dataByte2, 60);
      EXPECT_EQ(run.dataByte & 1, 1);  // a form field's text is not proofed
      EXPECT_EQ(r.main.FieldText(run.fieldId), c.fieldText);
      EXPECT_EQ(run.placeholderWidth, c.width);
      EXPECT_TRUE(r.main.data.empty());  // a text field has no data
    }
  }
  // A field that is not enabled cannot be edited.
  const Result off = ImportBody(P(Field(" FORMTEXT ", R("x"), "<w:ffData><w:enabled w:val=\"0\"/><w:textInput/></w:ffData>")));
  EXPECT_EQ(OnlyFieldRun(off.main).flags, kw::hostfieldflag::kFormField | kw::hostfieldflag::kReadOnly);
}

TEST(FormFields, CheckBoxesListsAndDates) {
  // The default says unchecked and w:checked, which has no value, says checked: the state wins
  // over the default. The result is empty, so the box character seen below is supplied by the
  // import.
  const std::string checked =
      Field(" FORMCHECKBOX ", "", "<w:ffData><w:checkBox><w:default w:val=\"0\"/><w:checked/></w:checkBox></w:ffData>");
  const Result box = ImportBody(P(R("a") + checked + R("b")));
  ASSERT_EQ(box.code, 0);
  EXPECT_EQ(box.main.text, Host(u"a\u2612b\n"));
  EXPECT_EQ(OnlyFieldRun(box.main).kind, kw::fieldkind::kCheckBox);
  ASSERT_EQ(box.main.data.size(), 1u);
  // The value holds both characters of the box: the checked one, U+2612, in the low half and the
  // unchecked one, U+2610, in the high half.
  EXPECT_EQ(box.main.data[0].value, 0x26102612u);
  // A check box whose result is some other text shows the unchecked box instead.
  const Result other = ImportBody(
      P(Field(" FORMCHECKBOX ", R("x"), "<w:ffData><w:checkBox><w:sizeAuto/></w:checkBox></w:ffData>")));
  EXPECT_EQ(other.main.text, Host(u"\u2610x\n"));
  // The "x" stays in the story's text right after the box but no longer belongs to the field,
  // whose text is the box alone.
  EXPECT_EQ(other.main.FieldText(OnlyFieldRun(other.main).fieldId), u"\u2610");

  const std::string list = Field(" FORMDROPDOWN ", R("Three"),
                                 "<w:ffData><w:ddList><w:result w:val=\"2\"/><w:listEntry w:val=\"One\"/><w:listEntry w:val=\"\"/>"
                                 "<w:listEntry w:val=\"Three\"/></w:ddList></w:ffData>");
  const Result dd = ImportBody(P(list));
  ASSERT_EQ(dd.code, 0);
  const RunInfo& ddRun = OnlyFieldRun(dd.main);
  EXPECT_EQ(ddRun.kind, kw::fieldkind::kDropDown);
  // The list is read-only although its properties do not disable it, unlike the text field above,
  // which needed w:enabled set to 0.
  EXPECT_EQ(ddRun.flags, kw::hostfieldflag::kFormField | kw::hostfieldflag::kReadOnly);
  // The entries up to the first empty one; the selected entry shows once (a result that
  // repeats it is dropped).
  ASSERT_EQ(dd.main.data.size(), 1u);
  // The length is given because the literal holds U+0000, where the string would otherwise end:
  // three letters, the end of the entry and the end of the list. "Three" stands after the empty
  // entry and so is missing from the data.
  EXPECT_EQ(dd.main.data[0].Units(), std::u16string(u"One\0\0", 5));
  EXPECT_EQ(dd.main.FieldText(ddRun.fieldId), u"Three");
  EXPECT_EQ(dd.main.text, Host(u"Three\n"));
  const Result noEntries = ImportBody(P(Field(" FORMDROPDOWN ", "", "<w:ffData><w:ddList/></w:ffData>")));
  // A list without entries still has a data record, holding two U+0000, and the field shows the
  // placeholder.
  EXPECT_EQ(noEntries.main.data[0].Units(), std::u16string(u"\0\0", 2));
  EXPECT_EQ(noEntries.main.text, Host(u"\u0002\n"));

  // The default and the displayed result name the same day in different notations; the format is
  // the one stored with the field's data.
  const std::string date = Field(" FORMTEXT ", R("26.12.2026"),
                                 "<w:ffData><w:textInput><w:type w:val=\"date\"/><w:default w:val=\"12/26/2026\"/>"
                                 "<w:format w:val=\"M/d/yyyy\"/></w:textInput></w:ffData>");
  const Result d = ImportBody(P(date));
  ASSERT_EQ(d.code, 0);
  EXPECT_EQ(OnlyFieldRun(d.main).kind, kw::fieldkind::kDate);
  ASSERT_EQ(d.main.data.size(), 1u);
  const auto& bytes = d.main.data[0].bytes;
  // Eight bytes of time, eight units of "M/d/yyyy" at two bytes each and a closing U+0000 make 26
  // bytes.
  ASSERT_EQ(bytes.size(), 8u + 2 * 8 + 2);
  // 2026-12-26 00:00 as a FILETIME, then the format and U+0000.
  EXPECT_EQ(kw::LoadLE64(bytes.data()), 134427168000000000ull);
  // The time fills the first four units, so the format starts at unit 4. The length 9 keeps its
  // closing U+0000 in the comparison.
  EXPECT_EQ(d.main.data[0].Units().substr(4), std::u16string(u"M/d/yyyy\0", 9));
  const Result unreadable = ImportBody(P(Field(" FORMTEXT ", "", "<w:ffData><w:textInput><w:type w:val=\"date\"/>"
                                                                 "<w:default w:val=\"soon\"/></w:textInput></w:ffData>")));
  // A default that cannot be read as a date still gives a date field with data, whose time is 0.
  EXPECT_EQ(kw::LoadLE64(unreadable.main.data.at(0).bytes.data()), 0u);
  EXPECT_EQ(unreadable.main.text, Host(u"\u0002\n"));
}

TEST(FormFields, KeptFieldsHoldTheirPropertiesAsItems) {
  struct Case {
    const char* what;
    std::string field;
    // The full list in order, the instruction first. Properties missing from w:ffData may appear
    // with a default, such as enabled as true. Some values change: a checked box gives default
    // "true" despite its 0, and a maximum length of -1 becomes 32767.
    std::vector<std::u16string> items;
  } cases[] = {
      {"a check box with a default and a checked state",
       Field(" FORMCHECKBOX ", "", "<w:ffData><w:checkBox><w:default w:val=\"0\"/><w:checked/></w:checkBox></w:ffData>"),
       {u"FORMCHECKBOX", u"w:enabled w:val=\"true\"", u"w:calcOnExit w:val=\"false\"", u"w:default w:val=\"true\"",
        u"w:sizeAuto w:val=\"true\""}},
      {"a check box of a size",
       Field(" FORMCHECKBOX ", "", "<w:ffData><w:calcOnExit/><w:checkBox><w:size w:val=\"24\"/></w:checkBox></w:ffData>"),
       {u"FORMCHECKBOX", u"w:enabled w:val=\"true\"", u"w:calcOnExit w:val=\"true\"", u"w:size w:val=\"24\"",
        u"w:sizeAuto w:val=\"false\""}},
      {"help and status texts",
       Field(" FORMTEXT ", R("x"),
             "<w:ffData><w:helpText w:type=\"text\" w:val=\"help\"/><w:statusText w:type=\"autoText\" w:val=\"st\"/>"
             "<w:entryMacro w:val=\"In\"/><w:textInput><w:maxLength w:val=\"-1\"/></w:textInput></w:ffData>"),
       {u"FORMTEXT", u"w:enabled w:val=\"true\"", u"w:calcOnExit w:val=\"false\"", u"w:entryMacro w:val=\"In\"",
        u"w:helpText w:val=\"help\"", u"w:statusText w:type=\"autotext\" w:val=\"st\"", u"w:maxLength w:val=\"32767\"",
        u"w:type w:val=\"regular\""}},
      {"an unknown help-text type gives no help text; a length of 0 no item",
       Field(" FORMTEXT ", R("x"),
             "<w:ffData><w:helpText w:type=\"odd\" w:val=\"h\"/><w:textInput><w:maxLength w:val=\"0\"/>"
             "<w:type w:val=\"number\"/><w:default w:val=\"7\"/><w:format w:val=\"0.0\"/></w:textInput></w:ffData>"),
       {u"FORMTEXT", u"w:enabled w:val=\"true\"", u"w:calcOnExit w:val=\"false\"", u"w:default w:val=\"7\"",
        u"w:format w:val=\"0.0\"", u"w:type w:val=\"number\""}},
      {"a list's entries, default and result",
       Field(" FORMDROPDOWN ", R("b"),
             "<w:ffData><w:ddList><w:default w:val=\"1\"/><w:listEntry w:val=\"a\"/><w:listEntry w:val=\"b\"/></w:ddList></w:ffData>"),
       {u"FORMDROPDOWN", u"w:enabled w:val=\"true\"", u"w:calcOnExit w:val=\"false\"", u"w:listEntry w:val=\"a\"",
        u"w:listEntry w:val=\"b\"", u"w:default w:val=\"1\"", u"w:result w:val=\"25\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // With kKeep but without kFormFields, the same kinds of field become typed fields and their
    // properties move into the data.
    const Result r = ImportBody(P(c.field), kKeep);
    ASSERT_EQ(r.code, 0);
    const RunInfo& run = OnlyFieldRun(r.main);
    EXPECT_EQ(run.kind, kw::fieldkind::kTyped);
    ASSERT_EQ(r.main.data.size(), 1u);
    EXPECT_EQ(r.main.data[0].Items(), c.items);
  }
}

TEST(FormFields, ANamedFieldTakesTheBookmarkOfItsName) {
  const std::string ff = "<w:ffData><w:name w:val=\"Text1\"/><w:textInput/></w:ffData>";
  // The bookmark is spelled TEXT1 and the field Text1, so the match must ignore case. With kLinks
  // set an unmatched bookmark could show up as a field of its own, which the count of one rules
  // out.
  const Result r = ImportBody(P(R("a") + "<w:bookmarkStart w:id=\"1\" w:name=\"TEXT1\"/>" + Field(" FORMTEXT ", R("v"), ff) +
                                "<w:bookmarkEnd w:id=\"1\"/>"),
                              kKeep | kLinks);
  ASSERT_EQ(r.code, 0);
  ASSERT_EQ(r.main.FieldCount(), 1u);
  EXPECT_EQ(r.main.FieldRuns()[0]->kind, kw::fieldkind::kTyped);
  ASSERT_EQ(r.main.data.size(), 1u);
  // The name follows the instruction directly, ahead of the enabled item, and keeps the spelling
  // of the field's properties, not that of the bookmark.
  EXPECT_EQ(r.main.data[0].Items().at(1), u"w:name w:val=\"Text1\"");
}

TEST(FormFields, ValuesCannotEndTheirAttributes) {
  // A name, a help text and entries holding '"', '&', '<' and markup.
  const std::string evil = "a&quot;b&amp;c&lt;d&gt; &lt;w:x/&gt;";
  const Result r = ImportBody(P(Field(" FORMDROPDOWN ", "",
                                      "<w:ffData><w:name w:val=\"" + evil + "\"/><w:helpText w:val=\"" + evil +
                                          "\"/><w:ddList><w:listEntry w:val=\"" + evil + "\"/></w:ddList></w:ffData>")),
                              kKeep);
  ASSERT_EQ(r.code, 0);
  ASSERT_EQ(r.main.data.size(), 1u);
  const std::u16string value = u"a\"b&c<d> <w:x/>";
  const std::u16string escaped = u"a&quot;b&amp;c&lt;d&gt; &lt;w:x/&gt;";
  const auto items = r.main.data[0].Items();
  // Expected order: instruction, name, enabled, calcOnExit, help text, list entry. The three
  // values under test are therefore items 1, 4 and 5, and the check keeps those indexes in range.
  ASSERT_GE(items.size(), 6u);
  for (const std::u16string& item : {items[1], items[4], items[5]}) {
    SCOPED_TRACE(std::string(item.begin(), item.end()));
    // One attribute value in quotes, holding references only; they decode to the value.
    const size_t open = item.find(u"=\"");
    ASSERT_NE(open, std::u16string::npos);
    ASSERT_EQ(item.back(), u'"');
    // Takes off the two units of =" before the value and the quote after it, three in all. For
    // w:name w:val="ab" the size is 17 and open is 12, which leaves 2 units starting at 14.
    const std::u16string inner = item.substr(open + 2, item.size() - open - 3);
    EXPECT_EQ(inner, escaped);
    // '&' is not in the set, since the references themselves begin with it.
    EXPECT_EQ(inner.find_first_of(u"\"<>"), std::u16string::npos);
    std::u16string decoded;
    for (size_t i = 0; i < inner.size(); ++i) {
      if (inner[i] != u'&') {
        decoded.push_back(inner[i]);
        continue;
      }
      const size_t semi = inner.find(u';', i);
      // Passes what stands between '&' and ';', such as lt for "&lt;". Moving i to the semicolon
      // lets the loop go on after it, so a decoded '&' is not taken as the start of another
      // reference.
      decoded.push_back(kw::DecodeCharacterReference(std::u16string_view(inner).substr(i + 1, semi - i - 1)));
      i = semi;
    }
    EXPECT_EQ(decoded, value);
  }
}

}  // namespace
