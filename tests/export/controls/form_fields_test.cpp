// Legacy form fields: the host's form-field text read into the record, the record written
// as w:ffData, and the import's items read back unchanged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls_test_support.h"
#include "export/controls/form_field_data.h"
#include "export/controls/form_field_text.h"
#include "export/wml_out.h"
#include "frame/error.h"
#include "host/form_field_record.h"
#include "util/xml_char_escapes.h"

namespace kw::test {
namespace {

// The parser and writer take these numbers as the field's type, apart from the record's own type.
// Properties belonging to a different type are ignored on reading, and an unlisted number such as
// 3 makes the writer throw.
constexpr uint32_t kText = 70, kCheckBox = 71, kDropDown = 83;

// The data text of a typed field: name, U+0000, items each ended by U+0000.
std::u16string Data(std::u16string_view name, std::initializer_list<std::u16string_view> items) {
  // The name always gets its own terminator, so an empty item list gives "NAME" plus one U+0000,
  // which the parser reads as no properties.
  std::u16string s(name);
  s.push_back(0);
  for (std::u16string_view i : items) {
    s += i;
    s.push_back(0);
  }
  return s;
}

FormFieldRecord Parsed(uint32_t type, std::initializer_list<std::u16string_view> items) {
  FormFieldRecord r;
  // The data opens with the field name that fits the type, but the properties come from the items
  // after the first U+0000. The table test below passes "NAME" for all three types and still gets
  // its results.
  ParseFormFieldText(r, type, Data(type == kText ? u"FORMTEXT" : type == kCheckBox ? u"FORMCHECKBOX" : u"FORMDROPDOWN",
                                   items));
  return r;
}

// The rows run in item order over one record, so a later item can override an earlier one or show
// that it changes nothing. In the row "a negative maxLength changes nothing", 12 is stored first
// and must survive the -3 that follows.
TEST(FormFieldText, ItemsTable) {
  struct Case {
    const char* what;
    uint32_t type;
    // Two spellings are covered: prefixed items with a w:val attribute, and plain items with an
    // optional leading backslash. An unquoted plain value stops at the next space, so "format  abc
    // def" yields "abc", while a quoted one keeps its spaces.
    std::vector<std::u16string_view> items;
    // References are decoded once the value's end is found, so &quot; can put a quote inside it.
    // Unknown or unterminated ones stay as written, and control characters such as &#0; and &#9;
    // become X: "&#0;&;&amp" gives "X&;&amp".
    std::u16string name, helpText, defaultText, format;
    // The flags start at 33 for text and check boxes and at 37 for drop-downs. Calculation on exit
    // adds 2, help text that is not autotext adds 8, disabling takes away 1 and an explicit check
    // box size takes away 32, so "w:size" 24 leaves 1. A check box's w:checked item lands in
    // defaultState, while a drop-down's w:result lands in checked. 25 stands where no state was
    // given, and larger list indexes are capped to it, as with 99.
    uint32_t flags, checked, defaultState, maxLength, size;
    // The type word is matched with its case: "date" gives 2, and the later "Number" leaves that 2
    // in place. Flag words such as "TRUE" are matched in either case.
    int32_t textType;
    // An entry with an empty value still counts, because list indexes refer to positions: "a", ""
    // and "c d" make three entries, and result 2 means "c d".
    std::vector<std::u16string> entries;
  } cases[] = {
      {"nothing", kText, {}, u"", u"", u"", u"", 33, 0, 25, 0, 0, 0, {}},
      {"prefixed, either quote, either case", kText,
       {u"w:name w:val=\"Text1\"", u"W:helpText W:type='text' W:VAL='Help'", u"w:default w:val = \n 'd'"},
       u"Text1", u"Help", u"d", u"", 41, 0, 25, 0, 0, 0, {}},
      {"plain items", kText, {u"\\name \"My name\"", u"format  abc def", u"\\helpText"}, u"My name", u"", u"", u"abc",
       33, 0, 25, 0, 0, 0, {}},
      {"a missing closing quote runs to the item's end", kText, {u"w:name w:val=\"abc", u"w:format w:val='x"},
       u"abc", u"", u"", u"x", 33, 0, 25, 0, 0, 0, {}},
      {"references", kText,
       {u"w:name w:val=\"a&amp;b&#65;&quot;&unknown;&x\"", u"w:helpText w:val=\"&lt;&#9;&gt;&\"",
        u"w:default w:val=\"&#0;&;&amp\""},
       u"a&bA\"&unknown;&x", u"<X>&", u"X&;&amp", u"", 41, 0, 25, 0, 0, 0, {}},
      {"autotext help text", kText, {u"w:helpText w:type=\"autotext\" w:val=\"Entry\""}, u"", u"Entry", u"", u"", 33, 0,
       25, 0, 0, 0, {}},
      {"unknown names and unreadable items are skipped", kText,
       {u"w:nonsense w:val=\"1\"", u"x:name w:val=\"no\"", u"w:", u"w:name w:x:y", u"w:name w:val=\"Kept\""},
       u"Kept", u"", u"", u"", 33, 0, 25, 0, 0, 0, {}},
      {"flag words", kText,
       {u"w:enabled w:val=\"off\"", u"w:calcOnExit w:val=\"TRUE\"", u"w:calcOnExit w:val=\"autotext\"",
        u"w:enabled w:val=\"yes\""},
       u"", u"", u"", u"", 34, 0, 25, 0, 0, 0, {}},
      {"an empty plain flag changes nothing", kText, {u"w:enabled w:val=\"0\"", u"\\enabled"}, u"", u"", u"", u"", 32,
       0, 25, 0, 0, 0, {}},
      {"a prefixed flag without value is true", kText, {u"w:calcOnExit"}, u"", u"", u"", u"", 35, 0, 25, 0, 0, 0, {}},
      {"maxLength capped, text type matched exactly", kText,
       {u"w:maxLength w:val=\"40000\"", u"w:type w:val=\"date\"", u"w:type w:val=\"Number\""}, u"", u"", u"", u"", 33,
       0, 25, 32767, 0, 2, {}},
      {"a negative maxLength changes nothing", kText, {u"w:maxLength w:val=\"12\"", u"w:maxLength w:val=\"-3\""}, u"",
       u"", u"", u"", 33, 0, 25, 12, 0, 0, {}},
      {"check box: checked and size", kCheckBox, {u"w:checked", u"w:size w:val=\"24\""}, u"", u"", u"", u"", 1, 25, 1,
       0, 24, 0, {}},
      {"check box: default false, automatic size", kCheckBox,
       {u"w:default w:val=\"false\"", u"w:size w:val=\"20\"", u"w:sizeAuto w:val=\"true\""}, u"", u"", u"", u"", 33,
       25, 0, 0, 20, 0, {}},
      {"check box: a bare default", kCheckBox, {u"w:default"}, u"", u"", u"", u"", 33, 25, 1, 0, 0, 0, {}},
      {"drop-down: entries, result and default", kDropDown,
       {u"w:listEntry w:val=\"a\"", u"w:listEntry w:val=\"\"", u"\\listEntry \"c d\"", u"w:result w:val=\"2\"",
        u"w:default w:val=\"1\""},
       u"", u"", u"", u"", 37, 2, 1, 0, 0, 0, {u"a", u"", u"c d"}},
      {"drop-down: a negative result, a default past 25", kDropDown,
       {u"w:result w:val=\"1\"", u"w:result w:val=\"-1\"", u"w:default w:val=\"26\""}, u"", u"", u"", u"", 37, 1, 25,
       0, 0, 0, {}},
      {"drop-down: a large result", kDropDown, {u"w:result w:val=\"99\""}, u"", u"", u"", u"", 37, 25, 25, 0, 0, 0, {}},
      {"properties of another type are ignored", kDropDown,
       {u"w:checked", u"w:maxLength w:val=\"5\"", u"w:type w:val=\"date\"", u"w:sizeAuto w:val=\"0\""}, u"", u"", u"",
       u"", 37, 25, 25, 0, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh record per row keeps one row's values from hiding a property that the next row fails
    // to set.
    FormFieldRecord r;
    std::u16string data = u"NAME";
    data.push_back(0);
    for (std::u16string_view i : c.items) {
      data += i;
      data.push_back(0);
    }
    ParseFormFieldText(r, c.type, data);
    EXPECT_EQ(r.name, c.name);
    EXPECT_EQ(r.helpText, c.helpText);
    EXPECT_EQ(r.defaultText, c.defaultText);
    EXPECT_EQ(r.format, c.format);
    EXPECT_EQ(r.flags, c.flags);
    EXPECT_EQ(r.checked, c.checked);
    EXPECT_EQ(r.defaultState, c.defaultState);
    EXPECT_EQ(r.maxLength, c.maxLength);
    EXPECT_EQ(r.checkBoxSize, c.size);
    EXPECT_EQ(r.textInputType, c.textType);
    EXPECT_EQ(r.entries, c.entries);
  }
}

TEST(FormFieldText, TheListEndsAtAnEmptyItemOrTheData) {
  std::u16string data = Data(u"FORMTEXT", {u"w:name w:val=\"a\""});
  // This second U+0000 in a row forms an empty item, which ends the list, so the well-formed
  // w:format behind it must not be read.
  data.push_back(0);
  data += u"w:format w:val=\"never\"";
  data.push_back(0);
  FormFieldRecord r;
  ParseFormFieldText(r, kText, data);
  EXPECT_EQ(r.name, u"a");
  EXPECT_TRUE(r.format.empty());
  // No terminators at all: the name alone, or an item cut by the end of the data.
  ParseFormFieldText(r, kText, u"FORMTEXT");
  // The same record held the name "a" before this call, so the check also proves that parsing
  // resets the record instead of adding to it.
  EXPECT_TRUE(r.name.empty());
  std::u16string cut = u"FORMTEXT";
  cut.push_back(0);
  // Both the closing quote and the final U+0000 are absent here, so the end of the data has to end
  // the value and the item together.
  cut += u"w:name w:val=\"cut";
  ParseFormFieldText(r, kText, cut);
  EXPECT_EQ(r.name, u"cut");
  ParseFormFieldText(r, kText, {});
  // Even with no data at all the record must take on the requested type.
  EXPECT_EQ(r.type, FormFieldRecord::kText);
}

TEST(FormFieldText, TheImportsItemsComeBackUnchanged) {
  // As the import writes a help text: every '&', '"', '<' and '>' as a reference.
  const std::u16string help = u"say \"hi\" & <go> &lt; &amp; 'x'";
  std::u16string item = u"w:helpText w:val=\"";
  AppendCharacterReferences(item, help);
  item += u"\"";
  FormFieldRecord r = Parsed(kText, {item});
  EXPECT_EQ(r.helpText, help);
}

// Writes the record under a w:fldChar in a new body and returns what lies inside w:ffData. An
// exception from the writer passes through to the caller, which the unknown-type check relies on.
std::string FfData(const FormFieldRecord& r, uint32_t type) {
  BodyTree t;
  WriteFormFieldData(r, type, wml::Add(t.body, El::fldChar));
  const std::string xml = t.Content();
  const std::string open = "<w:fldChar><w:ffData>", close = "</w:ffData></w:fldChar>";
  // The wrapper is cut off by length and not compared, so if the writer changes the surrounding
  // tags the result is shifted text, or substr throws when the output is shorter than the opening
  // tags.
  return xml.substr(open.size(), xml.size() - open.size() - close.size());
}

TEST(FormFieldData, GoldenPerType) {
  FormFieldRecord text;
  text.ResetForType(kText);
  // The name element is written even when empty, an enabled flag is written without a value, and a
  // cleared flag is written as "0".
  EXPECT_EQ(FfData(text, kText), "<w:name w:val=\"\"/><w:enabled/><w:calcOnExit w:val=\"0\"/><w:textInput/>");
  text.SetName(u"Text1");
  // Plain assignment drops the enabled bit, hence w:enabled "0" below. No flag marks the status
  // text as plain text, so it comes out as autoText while the help text is "text".
  text.flags = FormFieldRecord::kCalcOnExit | FormFieldRecord::kHelpTextIsText;
  text.helpText = u"Help";
  text.statusText = u"Status";
  text.entryMacro = u"In";
  text.exitMacro = u"Out";
  text.textInputType = 3;
  text.defaultText = u"d";
  // Set directly on the record, this value has not passed the parser's cap, so the writer must
  // bring 40000 down to 32767 itself.
  text.maxLength = 40000;
  text.format = u"UPPERCASE";
  EXPECT_EQ(FfData(text, kText),
            "<w:name w:val=\"Text1\"/><w:enabled w:val=\"0\"/><w:calcOnExit/><w:entryMacro w:val=\"In\"/>"
            "<w:exitMacro w:val=\"Out\"/><w:helpText w:type=\"text\" w:val=\"Help\"/>"
            "<w:statusText w:type=\"autoText\" w:val=\"Status\"/><w:textInput><w:type w:val=\"currentDate\"/>"
            "<w:default w:val=\"d\"/><w:maxLength w:val=\"32767\"/><w:format w:val=\"UPPERCASE\"/></w:textInput>");

  FormFieldRecord box;
  box.ResetForType(kCheckBox);
  // The automatic-size flag is still set from the reset, so w:sizeAuto is written. The current
  // state was not given, so no w:checked appears.
  box.defaultState = 1;
  EXPECT_EQ(FfData(box, kCheckBox),
            "<w:name w:val=\"\"/><w:enabled/><w:calcOnExit w:val=\"0\"/><w:checkBox><w:sizeAuto/>"
            "<w:default w:val=\"1\"/></w:checkBox>");
  box.flags &= ~FormFieldRecord::kAutoSize;
  box.checkBoxSize = 24;
  // A default that was not given is still written for a check box, as "0", whereas a current state
  // of 0 is written as an explicit w:checked "0".
  box.defaultState = FormFieldRecord::kNotGiven;
  box.checked = 0;
  EXPECT_EQ(FfData(box, kCheckBox),
            "<w:name w:val=\"\"/><w:enabled/><w:calcOnExit w:val=\"0\"/><w:checkBox><w:size w:val=\"24\"/>"
            "<w:default w:val=\"0\"/><w:checked w:val=\"0\"/></w:checkBox>");
  box.checked = 1;
  EXPECT_NE(FfData(box, kCheckBox).find("<w:checked/>"), std::string::npos);

  FormFieldRecord list;
  list.ResetForType(kDropDown);
  list.entries = {u"a", u"b & c", u"d"};
  list.checked = 2;
  list.defaultState = 1;
  EXPECT_EQ(FfData(list, kDropDown),
            "<w:name w:val=\"\"/><w:enabled/><w:calcOnExit w:val=\"0\"/><w:ddList><w:result w:val=\"2\"/>"
            "<w:default w:val=\"1\"/><w:listEntry w:val=\"a\"/><w:listEntry w:val=\"b &amp; c\"/>"
            "<w:listEntry w:val=\"d\"/></w:ddList>");
  // For a drop-down, a default of 0 is left out, as is a result that was not given.
  list.defaultState = 0;
  list.checked = FormFieldRecord::kNotGiven;
  EXPECT_EQ(FfData(list, kDropDown).find("w:result"), std::string::npos);
  EXPECT_EQ(FfData(list, kDropDown).find("w:default"), std::string::npos);
  FormFieldRecord empty;
  empty.ResetForType(kDropDown);
  empty.SetName(u"QXDDEmpty1");
  EXPECT_EQ(FfData(empty, kDropDown),
            "<w:name w:val=\"QXDDEmpty1\"/><w:enabled/><w:calcOnExit w:val=\"0\"/><w:ddList/>");
  // The type argument decides, not the record: this record was reset as a drop-down and the call
  // must still throw.
  EXPECT_THROW(FfData(empty, 3), kw::exception);
}

TEST(FormFieldData, TextsWithinTheReadersLimits) {
  struct Case {
    const char* what;
    size_t limit;
    // A plain function pointer is enough because the lambdas capture nothing; each fills one text
    // with n characters and returns the written XML.
    std::string (*write)(size_t);
    std::string element;
  } cases[] = {
      {"name", fflimit::kName,
       [](size_t n) {
         FormFieldRecord r;
         r.ResetForType(70);
         r.name.assign(n, u'n');
         return FfData(r, 70);
       },
       "<w:name w:val=\""},
      {"entry macro", fflimit::kMacro,
       [](size_t n) {
         FormFieldRecord r;
         r.ResetForType(70);
         r.entryMacro.assign(n, u'n');
         return FfData(r, 70);
       },
       "<w:entryMacro w:val=\""},
      {"help text", fflimit::kHelpText,
       [](size_t n) {
         FormFieldRecord r;
         r.ResetForType(70);
         r.helpText.assign(n, u'n');
         return FfData(r, 70);
       },
       "w:type=\"autoText\" w:val=\""},
      {"status text", fflimit::kStatusText,
       [](size_t n) {
         FormFieldRecord r;
         r.ResetForType(70);
         r.statusText.assign(n, u'n');
         return FfData(r, 70);
       },
       "w:type=\"autoText\" w:val=\""},
      {"default text", fflimit::kDefaultText,
       [](size_t n) {
         FormFieldRecord r;
         r.ResetForType(70);
         r.defaultText.assign(n, u'n');
         return FfData(r, 70);
       },
       "<w:default w:val=\""},
      {"format", fflimit::kFormat,
       [](size_t n) {
         FormFieldRecord r;
         r.ResetForType(70);
         r.format.assign(n, u'n');
         return FfData(r, 70);
       },
       "<w:format w:val=\""},
      {"list entry", fflimit::kListEntry,
       [](size_t n) {
         FormFieldRecord r;
         r.ResetForType(83);
         r.entries = {std::u16string(n, u'n')};
         return FfData(r, 83);
       },
       "<w:listEntry w:val=\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One below, exactly at and one above the limit: the first two lengths must come out whole and
    // the third must lose one character.
    for (size_t n : {c.limit - 1, c.limit, c.limit + 1}) {
      const std::string xml = c.write(n);
      const size_t at = xml.find(c.element);
      ASSERT_NE(at, std::string::npos) << xml;
      const size_t from = at + c.element.size();
      // The distance to the closing quote is the written length. It equals the character count
      // because the filler "n" takes one byte and needs no escaping.
      EXPECT_EQ(xml.find('"', from) - from, std::min(n, c.limit));
    }
  }
  // A cut never splits a surrogate pair.
  std::u16string pairs;
  // Fifteen emoji make 30 UTF-16 units. A cut at 20 falls between pairs, while a cut at 21 would
  // keep half of the eleventh, so it drops back to 20.
  for (int i = 0; i < 15; ++i) pairs += u"\U0001F600";
  EXPECT_EQ(CutAtCodePoint(pairs, 20).size(), 20u);
  EXPECT_EQ(CutAtCodePoint(pairs, 21).size(), 20u);
  EXPECT_EQ(CutAtCodePoint(u"abc", 3), u"abc");
  // 26 entries keep 25; a result then past the entries is left out.
  FormFieldRecord list;
  list.ResetForType(83);
  // The 30 one-character entries run from "a" to "~", a range without characters that need
  // escaping in XML.
  for (int i = 0; i < 30; ++i) list.entries.push_back(std::u16string(1, static_cast<char16_t>(u'a' + i)));
  // Index 24 is the last of the 25 entries kept, so the result is still written.
  list.checked = 24;
  std::string xml = FfData(list, 83);
  size_t count = 0;
  for (size_t at = xml.find("<w:listEntry"); at != std::string::npos; at = xml.find("<w:listEntry", at + 1)) ++count;
  EXPECT_EQ(count, 25u);
  EXPECT_NE(xml.find("<w:result w:val=\"24\"/>"), std::string::npos);
  list.entries.resize(3);
  // With three entries the highest index is 2. Default 3 is just past it and the result is still
  // 24, so neither may be written.
  list.defaultState = 3;
  xml = FfData(list, 83);
  EXPECT_EQ(xml.find("w:result"), std::string::npos);
  EXPECT_EQ(xml.find("w:default"), std::string::npos);
}

}  // namespace
}  // namespace kw::test
