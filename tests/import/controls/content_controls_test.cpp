// Content controls through whole imports, under each option word: captured as markup in a
// typed field (keep-fields mode), made host form fields (the form-field option), or read
// plainly; the decision for nested controls, lock flags, placeholders and field data.
#include <gtest/gtest.h>

#include "frame/byte_cursor.h"
#include "frame/utf16.h"
#include "import/fields/field_test_support.h"
#include "util/date_time.h"
#include "xml/stored_xml.h"

namespace fieldtest {
namespace {

// Each test builds a WordprocessingML body from small string helpers, imports it under some mix of
// the keep-fields and form-field bits, and compares what the resulting story holds. Sdt and
// CheckBox make the markup, while Plain and Fields reduce a story to its text and to one entry per
// field. Tests of stored data read the story's data records instead, as raw bytes, UTF-16 units or
// split items. With both bits set, a control that has a host form field becomes one, and capture
// takes controls such as a picture that have none.
constexpr uint32_t kBoth = kKeep | kFormFields;

// Both arguments go in as raw XML, so the caller escapes values and decides the level: runs
// wrapped in P() outside the call give a run-level control, and whole paragraphs passed as content
// give a block-level one.
std::string Sdt(const std::string& properties, const std::string& content) {
  return "<w:sdt><w:sdtPr>" + properties + "</w:sdtPr><w:sdtContent>" + content + "</w:sdtContent></w:sdt>";
}

// w14 elements declare their namespace where they stand.
const std::string kW14 = " xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\"";
std::string CheckBox(const std::string& children = "") { return "<w14:checkbox" + kW14 + ">" + children + "</w14:checkbox>"; }

const std::string kDate = "<w:date w:fullDate=\"2020-03-01T00:00:00Z\"><w:dateFormat w:val=\"d.M.yyyy\"/></w:date>";

// A text that does not parse records a failure but does not stop the test: the && skips the
// conversion and the function returns 0.
uint64_t Utc(const char16_t* text) {
  kw::DateTime d;
  uint64_t ft = 0;
  EXPECT_TRUE(d.ParseW3CDTF(text, 0) && d.GetFileTime(ft, 0));
  return ft;
}

// A field of the story as the tests compare it: kind, flags, the text of its runs.
struct Field {
  uint8_t kind = 0;
  uint8_t flags = 0;
  std::u16string text;
  bool operator==(const Field&) const = default;
};

// Merges runs that follow one another with the same field id into one entry, taking kind and flags
// from the first. Runs outside fields are skipped without resetting the last id, so a field
// carried on after plain text stays one entry, but an id that returns after another field's runs
// starts a second one.
std::vector<Field> Fields(const Story& s) {
  std::vector<Field> out;
  uint32_t last = 0;
  for (const RunInfo& r : s.runs) {
    if (r.fieldId == 0) continue;
    // The first field run gets here because id 0 was skipped above and last starts at 0, so out is
    // not empty when its back is used. The mask drops the top flag bit, so a difference in that
    // bit alone goes unnoticed by these tests.
    if (r.fieldId != last) out.push_back({r.kind, static_cast<uint8_t>(r.flags & 0x7F), u""});
    out.back().text += r.text;
    last = r.fieldId;
  }
  return out;
}

// Lets a failed comparison print fields readably. The casts to int matter because a uint8_t would
// be written as a character.
std::ostream& operator<<(std::ostream& os, const Field& f) {
  return os << int(f.kind) << "/" << int(f.flags) << " '" << kw::NarrowAscii(f.text) << "'";
}

std::u16string Plain(const Story& s) {
  std::u16string t = s.text;
  if (!t.empty() && t.back() == u'\0') t.pop_back();
  return t;
}

TEST(ContentControls, WhatAControlBecomesUnderEachOptionWord) {
  // An expected field reads kind, flags, text. Kind 7 is captured markup; 14 is a check box, 15 a
  // list, 16 text and 17 a date. Host fields carry flag 16: the list locked itself has 19, which
  // adds 3, and the combo box under a content-locked group has 17, which adds 1. A captured block
  // control covers its paragraph end too, so the group around the combo box gives "C\n" where the
  // host field gives "C".
  const struct {
    const char* what;
    std::string body;
    std::u16string text;  // of the story, for every option word
    std::vector<Field> neither, keep, formFields, both;
  } cases[] = {
      {"a run-level date", P(R("on ") + Sdt(kDate, R("1.3.2020"))), u"on 1.3.2020\n",
       {}, {{7, 0, u"1.3.2020"}}, {{17, 16, u"1.3.2020"}}, {{17, 16, u"1.3.2020"}}},
      {"a block-level rich-text control", Sdt("<w:alias w:val=\"Box\"/>", P(R("inside"))) + P(R("after")),
       u"inside\nafter\n", {}, {{7, 0, u"inside\n"}}, {{16, 16, u"inside\n"}}, {{16, 16, u"inside\n"}}},
      {"a control without properties is rich text", P(Sdt("", R("x"))), u"x\n", {}, {{7, 0, u"x"}},
       {{16, 16, u"x"}}, {{16, 16, u"x"}}},
      {"a picture control is never a form field", P(Sdt("<w:picture/>", R("p"))), u"p\n", {}, {{7, 0, u"p"}}, {},
       {{7, 0, u"p"}}},
      {"a drop-down list locked against deletion",
       P(Sdt("<w:lock w:val=\"sdtLocked\"/><w:dropDownList><w:listItem w:displayText=\"A\" w:value=\"a\"/></w:dropDownList>",
             R("A"))),
       u"A\n", {}, {{7, 0, u"A"}}, {{15, 19, u"A"}}, {{15, 19, u"A"}}},
      {"a combo box inside a control locked with its content: not deletable, editable",
       Sdt("<w:lock w:val=\"sdtContentLocked\"/><w:group/>",
           P(Sdt("<w:comboBox><w:listItem w:displayText=\"C\"/></w:comboBox>", R("C")))),
       u"C\n", {}, {{7, 0, u"C\n"}}, {{15, 17, u"C"}}, {{15, 17, u"C"}}},
      {"a check box in a group: the group is plain",
       Sdt("<w:group/>", P(R("box ") + Sdt(CheckBox("<w14:checked w14:val=\"1\"/>"), R("\xE2\x98\x92")))),
       u"box \u2612\n", {}, {{7, 0, u"box \u2612\n"}}, {{14, 16, u"\u2612"}}, {{14, 16, u"\u2612"}}},
      {"controls nested in a captured one are inside its field",
       Sdt("<w:tag w:val=\"outer\"/>", P(R("a") + Sdt("<w:tag w:val=\"inner\"/>", R("b")))), u"ab\n", {}, {{7, 0, u"ab\n"}},
       {{16, 16, u"ab\n"}}, {{16, 16, u"ab\n"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::pair<uint32_t, const std::vector<Field>*> words[] = {
        {0, &c.neither}, {kKeep, &c.keep}, {kFormFields, &c.formFields}, {kBoth, &c.both}};
    for (const auto& [options, fields] : words) {
      SCOPED_TRACE(options);
      const Result r = ImportBody(c.body, options);
      ASSERT_EQ(r.code, 0);
      // The narrowed text makes a failure readable; the UTF-16 comparison after it is the one that
      // pins characters such as U+2612.
      EXPECT_EQ(kw::NarrowAscii(Plain(r.main)), kw::NarrowAscii(c.text));
      EXPECT_EQ(Plain(r.main), c.text);
      EXPECT_EQ(Fields(r.main), *fields);
    }
  }
}

TEST(ContentControls, ACheckBoxResultThatIsNoBoxShowsTheUncheckedCharacter) {
  const Result r = ImportBody(P(Sdt(CheckBox(), R("x"))), kFormFields);
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(Plain(r.main), u"\u2610\n");
  EXPECT_EQ(Fields(r.main), (std::vector<Field>{{14, 16, u"\u2610"}}));
  // Without the form-field option the same control keeps its "x", so the replacement belongs to
  // making the host field and not to reading the control.
  const Result plain = ImportBody(P(Sdt(CheckBox(), R("x"))));
  EXPECT_EQ(Plain(plain.main), u"x\n");
}

TEST(ContentControls, CapturedMarkupIsTheControlUpToItsContent) {
  const Result r = ImportBody(P(R("on ") + Sdt(kDate, R("1.3.2020"))), kKeep);
  ASSERT_EQ(r.code, 0);
  ASSERT_EQ(r.main.data.size(), 1u);
  const std::vector<std::u16string> items = r.main.data[0].Items();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0], u"SDTRUN");
  // The stored markup must stand alone as XML, so the prefixes are declared on the control element
  // itself, even r, which nothing here uses. The content element and the result text are left out,
  // since the result lives in the story as the field's text.
  EXPECT_EQ(kw::NarrowAscii(items[1]),
            std::string("<w:sdt xmlns:r=\"") + kR + "\" xmlns:w=\"" + kW + "\"><w:sdtPr>" + kDate + "</w:sdtPr></w:sdt>");
  // Name, markup, and two ends.
  const std::u16string units = r.main.data[0].Units();
  EXPECT_EQ(units.substr(units.size() - 2), std::u16string(2, u'\0'));
}

TEST(ContentControls, HostFieldData) {
  // A date: its FILETIME (the full date as given, "Z" or not) and its format.
  for (const char* fullDate : {"2020-03-01T00:00:00Z", "2020-03-01T00:00:00", " 2020-03-01 "}) {
    SCOPED_TRACE(fullDate);
    const Result r = ImportBody(
        P(Sdt(std::string("<w:date w:fullDate=\"") + fullDate + "\"><w:dateFormat w:val=\"d.M.yyyy\"/></w:date>", R("1.3.2020"))),
        kFormFields);
    ASSERT_EQ(r.main.data.size(), 1u);
    const Data& d = r.main.data[0];
    EXPECT_EQ(d.kind, 17);
    // Eight bytes of FILETIME, then the format as nine UTF-16 units: the eight characters of
    // "d.M.yyyy" and a closing zero, 26 bytes in all.
    ASSERT_EQ(d.bytes.size(), 8u + 2 * 9);
    // All three spellings must give the same instant: a date alone means midnight, and blanks
    // around it do no harm.
    EXPECT_EQ(kw::LoadLE64(d.bytes.data()), Utc(u"2020-03-01T00:00:00Z"));
    // The FILETIME takes the first four 16-bit units, so the format starts at unit 4.
    EXPECT_EQ(std::u16string(d.Units().substr(4)), std::u16string(u"d.M.yyyy") + u'\0');
  }
  const Result noDate = ImportBody(P(Sdt("<w:date w:fullDate=\"1 March\"/>", R("x"))), kFormFields);
  ASSERT_EQ(noDate.main.data.size(), 1u);
  // A full date that cannot be parsed still gives a record, with zero as its time.
  EXPECT_EQ(kw::LoadLE64(noDate.main.data[0].bytes.data()), 0u);
  // A list: the display texts, empty ones before the first passed over, the first empty
  // one after it ending the list.
  const struct {
    std::string items;
    // The lengths are given explicitly because a string built from the bare literal would stop at
    // its first zero. Each text ends with a zero and one more ends the list, so "B" takes three
    // units and a list without texts is two zeros.
    std::u16string data;
  } lists[] = {
      {"<w:listItem w:value=\"x\"/><w:listItem w:displayText=\"B\"/>", std::u16string(u"B\0\0", 3)},
      {"<w:listItem w:displayText=\"A\"/><w:listItem w:displayText=\"\"/><w:listItem w:displayText=\"C\"/>",
       std::u16string(u"A\0\0", 3)},
      {"", std::u16string(u"\0\0", 2)},
  };
  for (const auto& l : lists) {
    const Result r = ImportBody(P(Sdt("<w:dropDownList>" + l.items + "</w:dropDownList>", R("v"))), kFormFields);
    ASSERT_EQ(r.main.data.size(), 1u);
    EXPECT_EQ(r.main.data[0].Units(), l.data);
  }
  // A check box: its characters in the value word, none given giving the defaults.
  const Result box = ImportBody(
      P(Sdt(CheckBox("<w14:checkedState w14:val=\"2611\" w14:font=\"Segoe UI Symbol\"/>"), R("\xE2\x98\x90"))),
      kFormFields);
  ASSERT_EQ(box.main.data.size(), 1u);
  // The low word is the checked character, 2611 as the control names it; the high word is the
  // unchecked one, which falls back to 2610.
  EXPECT_EQ(box.main.data[0].value, 0x26102611u);
  EXPECT_TRUE(box.main.data[0].bytes.empty());
}

TEST(ContentControls, APlaceholderShownBecomesOneU0002) {
  for (const std::string& type : {std::string("<w:text/>"), std::string("<w:dropDownList/>"), std::string("")}) {
    SCOPED_TRACE(type);
    const Result r = ImportBody(P(R("a") + Sdt("<w:showingPlcHdr/>" + type, R("Click or tap here.")) + R("b")), kFormFields);
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(Plain(r.main), u"a\u0002b\n");
    ASSERT_EQ(r.main.FieldRuns().size(), 1u);
    EXPECT_EQ(r.main.FieldRuns()[0]->text, u"\u0002");
    // The width is the same for each of the three control types, whatever the length of the prompt
    // it replaces.
    EXPECT_EQ(r.main.FieldRuns()[0]->placeholderWidth, 567);
  }
  // Without the placeholder shown, an empty result shows one too.
  const Result empty = ImportBody(P(R("a") + Sdt("<w:text/>", "") + R("b")), kFormFields);
  // The control has no run at all here, so U+0002 is the one character that its field can cover.
  EXPECT_EQ(Plain(empty.main), u"a\u0002b\n");
}

TEST(ContentControls, ASectionBreakInsideABlockControlEndsItsSection) {
  const std::string body =
      Sdt("", P(R("one")) + "<w:p><w:pPr><w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:pPr>" + R("two") + "</w:p>") +
      P(R("three")) + "<w:sectPr/>";
  for (uint32_t options : {0u, kKeep}) {
    SCOPED_TRACE(options);
    const Result r = ImportBody(body, options);
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(Plain(r.main), u"one\ntwo\nthree\n");
    // The section count is read from the imported block itself, as the story gives only text and
    // fields. The two sections are the one ended inside the control and the body's own last one.
    const importtest::HostDocument d = importtest::ReadHostDocument(r.block);
    EXPECT_EQ(d.sections.size(), 2u);
  }
}

TEST(ContentControls, AHostFieldInsideAGroupKeepsTheGroupsOtherChildrenTheirOwn) {
  // A group holding a group with a check box, then a second check box: both boxes are host
  // fields and neither group is captured around them.
  const std::string box = Sdt(CheckBox(), R("\xE2\x98\x90"));
  const std::string body = Sdt("<w:group/>", Sdt("<w:group/>", P(R("a") + box)) + P(R("b") + box));
  // Both bits are needed: with capture also allowed, a group could have been captured whole, and
  // its boxes would then have been lost inside that field.
  const Result r = ImportBody(body, kBoth);
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(Fields(r.main), (std::vector<Field>{{14, 16, u"\u2610"}, {14, 16, u"\u2610"}}));
  // Without the second box the outer group, which only holds one inside its child, is
  // plain too, and the inner group stays plain around its box.
  const Result one = ImportBody(Sdt("<w:group/>", Sdt("<w:group/>", P(R("a") + box)) + P(R("b"))), kBoth);
  EXPECT_EQ(Fields(one.main), (std::vector<Field>{{14, 16, u"\u2610"}}));
}

TEST(ContentControls, PropertyValuesComeBackUnchangedThroughTheMarkup) {
  const std::string tricky = "a&lt;b&amp;c&quot;d]]&gt;e";
  const Result r = ImportBody(P(Sdt("<w:alias w:val=\"" + tricky + "\"/><w:tag w:val=\"" + tricky + "\"/>", R("x"))), kKeep);
  ASSERT_EQ(r.main.data.size(), 1u);
  const std::u16string markup = r.main.data[0].Items().at(1);
  kw::StoredXmlDocument doc;
  // Parsing the markup again checks the escaping: a bare < or & would fail the load, and a doubly
  // escaped one would change the value compared below.
  ASSERT_TRUE(doc.Load(markup, false)) << kw::NarrowAscii(markup);
  const kw::StoredXmlNode* sdt = doc.DocumentElement();
  // The one child is the properties element, as the content is not stored.
  ASSERT_TRUE(sdt && sdt->ChildCount() == 1);
  const kw::StoredXmlNode& pr = sdt->Child(0);
  ASSERT_EQ(pr.ChildCount(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const kw::StoredXmlAttribute* val = pr.Child(i).FindAttribute(u"val");
    ASSERT_TRUE(val);
    EXPECT_EQ(val->value, u"a<b&c\"d]]>e");
  }
}

TEST(ContentControls, AStrictControlsMarkupIsItsTransitionalTwins) {
  const std::string strict = "http://purl.oclc.org/ooxml/wordprocessingml/main";
  const std::string body = P(R("on ") + Sdt(kDate + "<w:tag w:val=\"t\"/>", R("1.3.2020")));
  Package transitional;
  transitional.body = body;
  Parts t = transitional.Build();
  Parts s = t;
  std::string& doc = s["word/document.xml"];
  // Only the first occurrence of the namespace is replaced, and only in the main document part;
  // the other parts stay equal, so a difference between the imports can come only from this name.
  doc.replace(doc.find(kW), std::string(kW).size(), strict);
  Settings keep;
  keep.options = kKeep;
  const Result a = Import(t, keep);
  const Result b = Import(s, keep);
  ASSERT_EQ(a.code, 0);
  ASSERT_EQ(b.code, 0);
  ASSERT_EQ(a.main.data.size(), 1u);
  ASSERT_EQ(b.main.data.size(), 1u);
  EXPECT_EQ(kw::NarrowAscii(b.main.data[0].Units()), kw::NarrowAscii(a.main.data[0].Units()));
  // Equality alone would also hold if both carried the same wrong text, so the strict namespace
  // and an XML declaration are ruled out separately.
  EXPECT_EQ(b.main.data[0].Units().find(u"purl.oclc.org"), std::u16string::npos);
  EXPECT_EQ(b.main.data[0].Units().find(u"<?xml"), std::u16string::npos);
}

TEST(ContentControls, APageFieldInACapturedControlOfAFooterClosesItsField) {
  const std::string footer =
      P(Sdt("<w:docPartObj><w:docPartGallery w:val=\"Page Numbers (Bottom of Page)\"/></w:docPartObj>",
            "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>PAGE</w:instrText></w:r>"
            "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" + R("1") + "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"));
  // The page field begins before the control has given any character, so its begin, separate and
  // end marks must still pair up once the control's own field is dropped.
  const Result r = ImportFooter(footer, kKeep);
  ASSERT_EQ(r.code, 0);
  // The control's field had no character yet: it goes; the page number stands alone.
  ASSERT_EQ(r.footer.FieldCount(), 1u);
  EXPECT_EQ(r.footer.FieldRuns()[0]->kind, 3);
}

}  // namespace
}  // namespace fieldtest
