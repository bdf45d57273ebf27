// Stored content-control markup through the property whitelist and back out as XML: what
// is kept, with which checks and in which order, and what gives no control at all.
#include <gtest/gtest.h>

#include "controls_test_support.h"
#include "export/controls/content_control_xml.h"
#include "export/controls/sdt_properties.h"
#include "export/controls/sdt_tokens.h"
#include "xml/vocabulary.h"

namespace kw::test {
namespace {

// Sends NUL-terminated markup through ParseContentControlXml, which fills a token stream, and
// compares the XML that WrittenTokens makes of that stream. For the property table, Stored wraps a
// fragment in a complete control and Written strips the wrapper again, so the rows show just the
// children of w:sdtPr. A refused control reads "(none)" while a control with nothing kept reads as
// empty text, and the two must stay distinct. The value checks are called directly, without a
// parser. The last two tests build whole documents, because there the wrapper itself is what
// varies.
const std::string kDecl =
    " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
    " xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\""
    " xmlns:w15=\"http://schemas.microsoft.com/office/word/2012/wordml\"";

std::u16string Stored(const std::string& sdtPr) {
  // The run inside w:sdtContent is there to be ignored: no expected text contains it, so content
  // leaking into the properties would fail the rows.
  std::u16string s = U16("<w:sdt" + kDecl + "><w:sdtPr>" + sdtPr + "</w:sdtPr><w:sdtContent><w:r><w:t>x</w:t></w:r>"
                         "</w:sdtContent></w:sdt>");
  // The reader demands this NUL; without it each stored text would be refused before a property is
  // looked at.
  s.push_back(0);
  return s;
}

// The w:sdtPr content written back for a stored w:sdtPr content; "(none)" when no control.
std::string Written(const std::u16string& stored, int32_t* type = nullptr) {
  SdtTokenStream stream;
  int32_t t = -1;
  if (!ParseContentControlXml(stored, stream, t)) return "(none)";
  // Set on success only, so after a refusal the caller's variable keeps its old value.
  if (type) *type = t;
  std::string xml = WrittenTokens(stream);
  const std::string open = "<w:sdt><w:sdtPr>", close = "</w:sdtPr></w:sdt>";
  // With nothing kept, w:sdtPr is written as a self-closing tag. The prefix test below would not
  // match that form, so it needs its own check.
  if (xml == "<w:sdt><w:sdtPr/></w:sdt>") return "";
  // rfind with position 0 is a starts-with test. The size test keeps the prefix and suffix from
  // overlapping and the subtraction in the next condition from wrapping below zero.
  if (xml.rfind(open, 0) == 0 && xml.size() >= open.size() + close.size() &&
      xml.compare(xml.size() - close.size(), close.size(), close) == 0)
    return xml.substr(open.size(), xml.size() - open.size() - close.size());
  // Other shapes, such as a control that also has end properties, come back whole with a mark, so
  // a failed comparison shows the full XML.
  return "whole: " + xml;
}

// Order is handled on two levels. Direct children of w:sdtPr stay in stored order and may repeat,
// as the two w:showingPlcHdr do, apart from type elements, where the first wins. Children of
// w:rPr, w:date, w14:checkbox, w:docPartObj and w15:repeatingSection are put into a fixed order.
// In w:rPr the first of a repeated property is kept: w:b with 0 stays and the later bare w:b goes.
TEST(SdtProperties, WhitelistTable) {
  struct Case {
    const char* what;
    // A bad value costs either the attribute or the whole element. Where the attribute is optional
    // it alone goes: a lock of "ContentLocked" leaves an empty w:lock, and a themeTint of "1"
    // vanishes while its colour stays. Where it is required the element goes too: w:id with "abc",
    // a border style of "apples", a w:fitText whose id is "a". An optional attribute can also be
    // decisive, since themeColor "accent9" removes the w:color although FF0000 is valid.
    std::string stored;
    // Values come back normalized, not always as stored. Measures lose their unit: a w:sz of 12pt
    // becomes 24 half-points, a spacing of -0.5pt becomes -10 twips, 1in becomes 1440. A w:szCs of
    // 1.3pt would be 2.6 half-points, which is no whole number, so it is dropped. In run
    // properties "on" turns into "true" while "0" stays "0". On/off elements such as w:temporary
    // are written empty when on and left out when off.
    std::string written;
  } cases[] = {
      {"alias, tag and id", R"(<w:alias w:val="A &amp; B"/><w:tag w:val="t"/><w:id w:val="-5"/>)",
       R"(<w:alias w:val="A &amp; B"/><w:tag w:val="t"/><w:id w:val="-5"/>)"},
      {"a lock value in the wrong case", R"(<w:lock w:val="ContentLocked"/>)", "<w:lock/>"},
      {"a lock value", R"(<w:lock w:val="sdtContentLocked"/>)", R"(<w:lock w:val="sdtContentLocked"/>)"},
      {"on/off values", R"(<w:rPr><w:b w:val="on"/><w:i w:val="yes"/><w:caps w:val="0"/></w:rPr>)",
       R"(<w:rPr><w:b w:val="true"/><w:i/><w:caps w:val="0"/></w:rPr>)"},
      {"only the first type element", R"(<w:text w:multiLine="1"/><w:richText/><w:date/>)", "<w:text/>"},
      {"a border style that is no line", R"(<w:rPr><w:bdr w:val="apples" w:sz="4" w:color="FF0000"/></w:rPr>)",
       "<w:rPr/>"},
      {"a border", R"(<w:rPr><w:bdr w:val="single" w:sz="4" w:space="1pt" w:color="auto" w:shadow="off"/></w:rPr>)",
       R"(<w:rPr><w:bdr w:val="single" w:shadow="false" w:color="auto" w:sz="4" w:space="1"/></w:rPr>)"},
      {"no change inside a change",
       R"(<w:rPr><w:b/><w:rPrChange w:id="1" w:author="A" w:date="2020-01-02T03:04:05Z"><w:rPr><w:i/>)"
       R"(<w:rPrChange w:id="2" w:author="B"><w:rPr/></w:rPrChange></w:rPr></w:rPrChange></w:rPr>)",
       R"(<w:rPr><w:b/><w:rPrChange w:id="1" w:author="A" w:date="2020-01-02T03:04:05Z"><w:rPr><w:i/></w:rPr>)"
       R"(</w:rPrChange></w:rPr>)"},
      {"a change needs its id, author, valid date and run properties",
       R"(<w:rPr><w:rPrChange w:author="A"><w:rPr/></w:rPrChange></w:rPr>)"
       R"(<w:rPr><w:rPrChange w:id="x" w:author="A"><w:rPr/></w:rPrChange></w:rPr>)"
       R"(<w:rPr><w:rPrChange w:id="1" w:author="A" w:date="yesterday"><w:rPr/></w:rPrChange></w:rPr>)"
       R"(<w:rPr><w:rPrChange w:id="1" w:author="A"/></w:rPr>)",
       "<w:rPr/><w:rPr/><w:rPr/><w:rPr/>"},
      {"w15 elements in their namespace", R"(<w15:repeatingSectionItem/><w15:appearance w15:val="tags"/>)",
       R"(<w15:repeatingSectionItem/><w15:appearance w15:val="tags"/>)"},
      {"w15 elements with w: attributes, also when stored as w15 ones",
       R"(<w15:color w:val="FF0000"/><w15:dataBinding w15:xpath="/a" w15:storeItemID="{1}"/>)"
       R"(<w15:webExtensionLinked w:val="1"/>)",
       R"(<w15:color w:val="FF0000"/><w15:dataBinding w:xpath="/a" w:storeItemID="{1}"/>)"
       R"(<w15:webExtensionLinked w15:val="1"/>)"},
      {"a repeating section",
       R"(<w15:repeatingSection><w15:doNotAllowInsertDeleteSection w:val="true"/><w15:sectionTitle w15:val="T"/>)"
       R"(</w15:repeatingSection>)",
       R"(<w15:repeatingSection><w15:sectionTitle w:val="T"/><w15:doNotAllowInsertDeleteSection w15:val="true"/>)"
       R"(</w15:repeatingSection>)"},
      {"elements without their required attribute",
       R"(<w:alias/><w:tag w:val=""/><w:id w:val="abc"/><w:id w:val="99999999999"/><w:label w:val="1.5"/>)"
       R"(<w:tabIndex w:val="x"/><w:tabIndex w:val="-1"/><w:dataBinding w:xpath="/a"/><w:placeholder/>)"
       R"(<w:placeholder><w:docPart/></w:placeholder><w15:color w:themeColor="accent1"/>)"
       R"(<w15:dataBinding w:storeItemID="{1}"/><w15:repeatingSection><w15:sectionTitle/></w15:repeatingSection>)",
       "<w15:repeatingSection/>"},
      {"elements with their required attribute",
       R"(<w:label w:val="+7"/><w:tabIndex w:val="4294967295"/><w:dataBinding w:xpath="/a" w:storeItemID="{1}"/>)"
       R"(<w:placeholder><w:docPart w:val="D"/></w:placeholder>)",
       R"(<w:label w:val="7"/><w:tabIndex w:val="4294967295"/><w:dataBinding w:xpath="/a" w:storeItemID="{1}"/>)"
       R"(<w:placeholder><w:docPart w:val="D"/></w:placeholder>)"},
      {"run property values against their types",
       R"(<w:rPr><w:w w:val="50%"/><w:sz w:val="12pt"/><w:szCs w:val="1.3pt"/><w:kern w:val="-2"/>)"
       R"(<w:position w:val="-3"/><w:spacing w:val="-0.5pt"/><w:fitText w:val="1in" w:id="3"/></w:rPr>)",
       R"(<w:rPr><w:spacing w:val="-10"/><w:w w:val="50"/><w:position w:val="-3"/><w:sz w:val="24"/>)"
       R"(<w:fitText w:val="1440" w:id="3"/></w:rPr>)"},
      {"colours and theme values",
       R"(<w:rPr><w:color w:val="red"/></w:rPr><w:rPr><w:color w:val="FF0000" w:themeColor="accent9"/></w:rPr>)"
       R"(<w:rPr><w:color w:val="ff00aa" w:themeColor="accent1" w:themeShade="BF" w:themeTint="1"/></w:rPr>)"
       R"(<w:rPr><w:w w:val="601"/><w:fitText w:val="20" w:id="a"/></w:rPr>)",
       R"(<w:rPr/><w:rPr/><w:rPr><w:color w:val="ff00aa" w:themeColor="accent1" w:themeShade="BF"/></w:rPr>)"
       R"(<w:rPr><w:w/></w:rPr>)"},
      {"run properties stored in reverse, w:oMath and a repeated one dropped",
       R"(<w:rPr><w:oMath/><w:lang w:val="de-DE"/><w:sz w:val="20"/><w:color w:val="FF0000"/><w:b w:val="0"/>)"
       R"(<w:b/><w:rStyle w:val="S"/></w:rPr>)",
       R"(<w:rPr><w:rStyle w:val="S"/><w:b w:val="0"/><w:color w:val="FF0000"/><w:sz w:val="20"/>)"
       R"(<w:lang w:val="de-DE"/></w:rPr>)"},
      {"on/off elements", R"(<w:showingPlcHdr w:val="false"/><w:temporary w:val="0"/>)", ""},
      {"on/off elements written empty", R"(<w:showingPlcHdr/><w:temporary w:val="true"/><w:showingPlcHdr w:val="x"/>)",
       "<w:showingPlcHdr/><w:temporary/><w:showingPlcHdr/>"},
      {"a date's children in schema order",
       R"(<w:date w:fullDate="2020-03-01T00:00:00Z"><w:calendar w:val="gregorian"/><w:lid w:val="de-DE"/>)"
       R"(<w:dateFormat w:val="d.M.yyyy"/><w:storeMappedDataAs w:val="Text"/></w:date>)",
       R"(<w:date w:fullDate="2020-03-01T00:00:00Z"><w:dateFormat w:val="d.M.yyyy"/><w:lid w:val="de-DE"/>)"
       R"(<w:storeMappedDataAs/><w:calendar w:val="gregorian"/></w:date>)"},
      {"a date that is no xsd:dateTime", R"(<w:date w:fullDate="2020-02-30T00:00:00Z"/>)", "<w:date/>"},
      {"a check box in schema order",
       R"(<w14:checkbox><w14:uncheckedState w14:val="2610" w14:font="MS Gothic"/>)"
       R"(<w14:checkedState w14:val="2612x" w14:font="MS Gothic"/><w14:checked w14:val="on"/></w14:checkbox>)",
       R"(<w14:checkbox><w14:checked/><w14:checkedState w14:font="MS Gothic"/>)"
       R"(<w14:uncheckedState w14:val="2610" w14:font="MS Gothic"/></w14:checkbox>)"},
      {"a document part object",
       R"(<w:docPartObj><w:docPartUnique w:val="true"/><w:docPartGallery w:val="Table of Contents"/></w:docPartObj>)",
       R"(<w:docPartObj><w:docPartGallery w:val="Table of Contents"/><w:docPartUnique/></w:docPartObj>)"},
      {"a drop-down list", R"(<w:dropDownList w:lastValue="b"><w:listItem w:displayText="A" w:value="a"/>)"
                           R"(<w:listItem/><w:foo/></w:dropDownList>)",
       R"(<w:dropDownList w:lastValue="b"><w:listItem w:displayText="A" w:value="a"/><w:listItem/></w:dropDownList>)"},
      {"unknown elements and other namespaces",
       R"(<w:foo w:val="1"/><x:alias xmlns:x="urn:x" x:val="A"/><w:alias x:val="A" xmlns:x="urn:x"/>)", ""},
      {"names without a namespace", R"(<alias xmlns="" val="A"/><checkbox xmlns=""/>)",
       R"(<w:alias w:val="A"/><w14:checkbox/>)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Written(Stored(c.stored)), c.written);
  }
}

TEST(SdtProperties, TheFirstTypeElementIsTheControlsType) {
  // Starts at 0 so that the -1 expected below shows the parse really set it.
  int32_t type = 0;
  EXPECT_EQ(Written(Stored("<w:alias w:val=\"A\"/>"), &type), "<w:alias w:val=\"A\"/>");
  // A control without a type element still loads, and -1 stands for no type.
  EXPECT_EQ(type, -1);
  // The later w:text is dropped and must not replace the type already found, so the id of the
  // check box is what remains.
  Written(Stored("<w:alias w:val=\"A\"/><w14:checkbox/><w:text/>"), &type);
  EXPECT_EQ(type, Id(El::checkbox));
}

TEST(SdtProperties, ValueChecks) {
  using Fn = bool (*)(std::u16string_view, std::u16string&);
  struct Case {
    // The function picks the unit and the allowed sign: -1pt is refused as HalfPoints, while -1pi
    // passes as SignedHalfPoints and gives -24, since a pica is 12 points.
    Fn check;
    // A bare number is taken to be in the target unit already, so "12" stays 12. A space before
    // the unit or a point without digits after it is refused. Dates pass through unchanged if they
    // exist: 29 February is accepted for 2020 but not for 2021, hour 24 is accepted with zero
    // minutes and seconds, and year 0000 is refused while -0001 is accepted. The zone may be
    // missing, the time may not.
    const char16_t* in;
    const char16_t* out;  // null: refused
  } cases[] = {
      {sdtcheck::Int32, u"-2147483648", u"-2147483648"}, {sdtcheck::Int32, u"2147483648", nullptr},
      {sdtcheck::UInt32, u"-0", u"0"},                   {sdtcheck::UInt32, u"-1", nullptr},
      {sdtcheck::HalfPoints, u"0.5pt", u"1"},            {sdtcheck::HalfPoints, u"0.25pt", nullptr},
      {sdtcheck::HalfPoints, u"-1pt", nullptr},          {sdtcheck::HalfPoints, u"1in", u"144"},
      {sdtcheck::HalfPoints, u"2.54cm", u"144"},         {sdtcheck::HalfPoints, u"1cm", nullptr},
      {sdtcheck::HalfPoints, u"12", u"12"},              {sdtcheck::HalfPoints, u"12 pt", nullptr},
      {sdtcheck::HalfPoints, u"1.pt", nullptr},          {sdtcheck::HalfPoints, u"1pc", u"24"},
      {sdtcheck::SignedHalfPoints, u"-1pi", u"-24"},     {sdtcheck::SignedTwips, u"-25.4mm", u"-1440"},
      {sdtcheck::Twips, u"99999999999pt", nullptr},      {sdtcheck::EighthPoints, u"0.125pt", u"1"},
      {sdtcheck::EighthPoints, u"0.1pt", nullptr},       {sdtcheck::Points, u"40twip", nullptr},
      {sdtcheck::TextScale, u"600%", u"600"},            {sdtcheck::TextScale, u"%", nullptr},
      {sdtcheck::Color, u"auto", u"auto"},               {sdtcheck::Color, u"Auto", nullptr},
      {sdtcheck::Color, u"0A0b0C", u"0A0b0C"},           {sdtcheck::Color, u"0A0b0", nullptr},
      {sdtcheck::Hex2, u"fF", u"fF"},                    {sdtcheck::Hex4, u"261", nullptr},
      {sdtcheck::OnOff, u"off", u"false"},               {sdtcheck::OnOff, u"True", nullptr},
      {sdtcheck::DateTime, u"2020-02-29T23:59:59.5+01:00", u"2020-02-29T23:59:59.5+01:00"},
      {sdtcheck::DateTime, u"2021-02-29T00:00:00Z", nullptr},
      {sdtcheck::DateTime, u"2020-01-01T00:00:00", u"2020-01-01T00:00:00"},
      {sdtcheck::DateTime, u"2020-01-01", nullptr},
      {sdtcheck::DateTime, u"2020-01-01T24:00:00Z", u"2020-01-01T24:00:00Z"},
      {sdtcheck::DateTime, u"2020-01-01T10:60:00Z", nullptr},
      {sdtcheck::DateTime, u"-0001-01-01T00:00:00Z", u"-0001-01-01T00:00:00Z"},
      {sdtcheck::DateTime, u"0000-01-01T00:00:00Z", nullptr},
      {sdtcheck::DateTime, u"2020-01-01T00:00:00+15:00", nullptr},
  };
  for (const Case& c : cases) {
    // The view finds the length, so the pair of pointers spans the text. Each unit is narrowed to
    // a char, which is lossless because the inputs are ASCII.
    SCOPED_TRACE(std::string(c.in, c.in + std::u16string_view(c.in).size()));
    std::u16string out;
    EXPECT_EQ(c.check(c.in, out), c.out != nullptr);
    // After a refusal nothing is expected of the output string, so callers should rely on the
    // return value first.
    if (c.out) {
      EXPECT_EQ(out, c.out);
    }
  }
}

TEST(StoredControls, WhatGivesNoControl) {
  // Adds the NUL that the reader demands, so the rows using it are refused for the reason they
  // name and not for a missing terminator.
  auto nul = [](std::string s) {
    std::u16string u = U16(s);
    u.push_back(0);
    return u;
  };
  // Valid properties that would load inside a proper root, which leaves the wrapper around them as
  // the cause of the refusal.
  const std::string props = "<w:sdtPr><w:alias w:val=\"A\"/></w:sdtPr>";
  struct Case {
    const char* what;
    std::u16string stored;
  } cases[] = {
      {"no NUL", U16("<w:sdt" + kDecl + ">" + props + "</w:sdt>")},
      {"empty", nul("")},
      {"no tag", nul("sdt")},
      {"not well-formed", nul("<w:sdt" + kDecl + ">" + props)},
      {"a DOCTYPE", nul("<!DOCTYPE w:sdt [<!ENTITY a \"aaaa\">]><w:sdt" + kDecl + ">" + props + "</w:sdt>")},
      {"an external entity",
       nul("<!DOCTYPE w:sdt [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><w:sdt" + kDecl + "><w:sdtPr><w:alias "
           "w:val=\"&e;\"/></w:sdtPr></w:sdt>")},
      {"an unbound prefix", nul("<w:sdt><w:sdtPr/></w:sdt>")},
      {"another root", nul("<w:p" + kDecl + ">" + props + "</w:p>")},
      {"a root in another namespace", nul("<w:sdt xmlns:w=\"urn:x\">" + props + "</w:sdt>")},
      {"no children", nul("<w:sdt" + kDecl + "/>")},
      {"only content", nul("<w:sdt" + kDecl + "><w:sdtContent/></w:sdt>")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Written(c.stored), "(none)");
  }
  // Tags are balanced, so this is not refused as malformed. Elements that are merely unknown get
  // dropped without losing the control, but 5000 nested levels make the reader refuse it as a
  // whole.
  std::string deep = "<w:sdt" + kDecl + "><w:sdtPr>";
  for (int i = 0; i < 5000; ++i) deep += "<w:rPr>";
  for (int i = 0; i < 5000; ++i) deep += "</w:rPr>";
  EXPECT_EQ(Written(nul(deep + "</w:sdtPr></w:sdt>")), "(none)");
}

TEST(StoredControls, WhatStillLoads) {
  // Closes each text with the required NUL, as in the test above.
  auto nul = [](std::string s) {
    std::u16string u = U16(s);
    u.push_back(0);
    return u;
  };
  // Text before the start tag; a declaration naming another encoding (the text is UTF-16
  // already); a Strict root, written Transitional; properties after the end properties.
  EXPECT_EQ(Written(nul("junk<w:sdt" + kDecl + "><w:sdtPr><w:tag w:val=\"t\"/></w:sdtPr></w:sdt>")),
            "<w:tag w:val=\"t\"/>");
  std::u16string accented = nul("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><w:sdt" + kDecl +
                                "><w:sdtPr><w:tag w:val=\"x\"/></w:sdtPr></w:sdt>");
  // The search includes the quotes because a plain x already occurs in "<?xml"; adding 1 steps
  // from the quote to the letter. The letter is replaced in the UTF-16 text, after conversion, so
  // the unit is U+00E9 whatever encoding the declaration names.
  accented[accented.find(u"\"x\"") + 1] = u'\u00e9';
  // Used for two parses in a row. The text expected after the second holds nothing of the accented
  // tag, so a parse must replace the stream's old tokens, not add to them.
  SdtTokenStream stream;
  int32_t type = -1;
  ASSERT_TRUE(ParseContentControlXml(accented, stream, type));
  // C3 A9 is U+00E9 in UTF-8. Obeying the declared ISO-8859-1 would read the two bytes of each
  // unit as separate characters.
  EXPECT_NE(WrittenTokens(stream).find("w:val=\"\xc3\xa9\""), std::string::npos);

  // Binds w to the Strict namespace alone, without the usual declarations, so the children and the
  // nested w:b have to be recognized there as well as the root.
  EXPECT_EQ(Written(nul("<w:sdt xmlns:w=\"http://purl.oclc.org/ooxml/wordprocessingml/main\"><w:sdtPr>"
                        "<w:alias w:val=\"S\"/><w:rPr><w:b/></w:rPr></w:sdtPr></w:sdt>")),
            "<w:alias w:val=\"S\"/><w:rPr><w:b/></w:rPr>");
  // Of two w:sdtPr elements the first counts, so tag 1 is kept and tag 2 is not. The end
  // properties keep their w:rPr but lose the w:tag, which is allowed in w:sdtPr only.
  ASSERT_TRUE(ParseContentControlXml(
      nul("<w:sdt" + kDecl + "><w:sdtEndPr><w:rPr><w:i/></w:rPr><w:tag/></w:sdtEndPr><w:sdtPr><w:tag w:val=\"1\"/>"
          "</w:sdtPr><w:sdtPr><w:tag w:val=\"2\"/></w:sdtPr><w:sdtContent/></w:sdt>"),
      stream, type));
  // Compared as whole XML to show that w:sdtPr is written before w:sdtEndPr although it was stored
  // after it, and that the empty w:sdtContent leaves no trace.
  EXPECT_EQ(WrittenTokens(stream),
            "<w:sdt><w:sdtPr><w:tag w:val=\"1\"/></w:sdtPr><w:sdtEndPr><w:rPr><w:i/></w:rPr></w:sdtEndPr></w:sdt>");
}

}  // namespace
}  // namespace kw::test
