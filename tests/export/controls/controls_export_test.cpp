// Legacy form fields and content controls through whole exports: host form fields at
// their levels or as legacy fields, typed form fields, stored controls written back
// through the whitelist, and what the body writer does around them.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "export/export_harness.h"
#include "host/host_document_description.h"

namespace kw::test {
namespace {

using ControlsExport = ExportTest;

// The body's content without paragraph and run properties and without indentation:
// the structure the controls and fields give it.
std::string Skeleton(const std::string& xml) {
  std::string s;
  // Line breaks must go first, because the dot in the patterns below does not match them and
  // properties spread over several lines would stay.
  for (char c : xml)
    if (c != '\n' && c != '\r' && c != '\t') s.push_back(c);
  const size_t body = s.find("<w:body>");
  const size_t sect = s.rfind("<w:sectPr>");
  // Without a body or section the text is returned as it is, so that a failing comparison shows
  // what was really written.
  if (body == std::string::npos || sect == std::string::npos) return s;
  // The 8 is the length of the opening body tag. The last w:sectPr belongs to the body itself and
  // ends the content.
  s = s.substr(body + 8, sect - body - 8);
  // Anything held in paragraph properties goes with them, including a section break, so a test
  // about breaks within the text cannot use this function.
  s = std::regex_replace(s, std::regex("<w:pPr>.*?</w:pPr>"), "");
  // Only properties at the start of a run are removed.
  s = std::regex_replace(s, std::regex("<w:r><w:rPr>.*?</w:rPr>"), "<w:r>");
  s = std::regex_replace(s, std::regex(" xml:space=\"preserve\""), "");
  return s;
}

// Takes the text form of a document through parsing, building and export to its skeleton. Without
// a code pointer a failed export fails the test; with one the caller gets the code to judge. After
// a failure the result is empty and no part is read.
std::string Body(const std::string& description, uint16_t* code = nullptr) {
  ExportResult r = ExportToMemory(BuildHostDocument(ParseHostDescription(description)));
  if (code) *code = r.code;
  else EXPECT_EQ(r.code, 0);
  return r.code == 0 ? Skeleton(r.Part("word/document.xml")) : std::string();
}

// The field data 0x26102612 holds both box characters: the upper half 2610 is the unchecked state
// and the lower half 2612 the checked one. The font is that of the field's run.
constexpr const char* kCheckBoxMarkup =
    "<w:sdtPr><w:id w:val=\"0\"/><w14:checkbox><w14:checked w14:val=\"1\"/>"
    "<w14:checkedState w14:val=\"2612\" w14:font=\"MS Gothic\"/>"
    "<w14:uncheckedState w14:val=\"2610\" w14:font=\"MS Gothic\"/></w14:checkbox></w:sdtPr>";

// The place of a field decides its form. Inside one paragraph it becomes an inline control and
// over whole paragraphs a block control. Where neither fits, or where an object anchor stands in a
// field other than a text field, a legacy field is written. For the check box and the list shown
// here that field has no separator and no result, so the characters of its runs are left out. The
// list that starts in one paragraph and ends in the next shows that its end is written where its
// last run stood.
TEST_F(ControlsExport, HostFormFieldsAtTheirLevels) {
  struct Case {
    const char* what;
    // A doubled backslash passes the escape on to ParseHostDescription, so the C++ compiler never
    // turns it into a character itself.
    std::string description;
    std::string skeleton;
  } cases[] = {
      {"a check box inside a paragraph: inline",
       "paragraph\nrun : a\nrun field=1 kind=checkBox flags=16 font=MS\\u0020Gothic : \\u2612\nrun : b\n"
       "fielddata 1 checkBox 0x26102612\n",
       std::string("<w:p><w:r><w:t>a</w:t></w:r><w:sdt>") + kCheckBoxMarkup +
           "<w:sdtContent><w:r><w:t>\xE2\x98\x92</w:t></w:r></w:sdtContent></w:sdt><w:r><w:t>b</w:t></w:r></w:p>"},
      {"a list over a whole paragraph: block",
       "paragraph\nrun field=2 kind=dropDown flags=19 : beta\nparagraph\nrun : next\n"
       "fielddata 2 dropDown 0 alpha|beta\n",
       "<w:sdt><w:sdtPr><w:id w:val=\"0\"/><w:lock w:val=\"sdtLocked\"/><w:dropDownList>"
       "<w:listItem w:displayText=\"alpha\" w:value=\"alpha\"/><w:listItem w:displayText=\"beta\" w:value=\"beta\"/>"
       "</w:dropDownList></w:sdtPr><w:sdtContent><w:p><w:r><w:t>beta</w:t></w:r></w:p></w:sdtContent></w:sdt>"
       "<w:p><w:r><w:t>next</w:t></w:r></w:p>"},
      {"two whole paragraphs of a text field: one block control",
       "paragraph\nrun field=3 kind=textFormField : one\nparagraph\nrun field=3 kind=textFormField : two\n"
       "paragraph\nrun : after\n",
       "<w:sdt><w:sdtPr><w:id w:val=\"0\"/><w:richText/></w:sdtPr><w:sdtContent><w:p><w:r><w:t>one</w:t></w:r></w:p>"
       "<w:p><w:r><w:t>two</w:t></w:r></w:p></w:sdtContent></w:sdt><w:p><w:r><w:t>after</w:t></w:r></w:p>"},
      {"an object anchor inside: a legacy check box, its characters not written",
       "paragraph\nrun : a\nrun field=4 kind=checkBox : \\u2610\\u0001\nrun : b\nfielddata 4 checkBox 0x26102612\n",
       "<w:p><w:r><w:t>a</w:t></w:r><w:r><w:fldChar w:fldCharType=\"begin\"><w:ffData><w:name w:val=\"\"/>"
       "<w:enabled/><w:calcOnExit w:val=\"0\"/><w:checkBox><w:sizeAuto/><w:default w:val=\"0\"/></w:checkBox>"
       "</w:ffData></w:fldChar></w:r><w:r><w:instrText> FORMCHECKBOX </w:instrText></w:r>"
       "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:r><w:t>b</w:t></w:r></w:p>"},
      {"a text field may hold an object anchor",
       "paragraph\nrun : a\nrun field=5 kind=textFormField : x\\u0001y\nrun : b\n",
       "<w:p><w:r><w:t>a</w:t></w:r><w:sdt><w:sdtPr><w:id w:val=\"0\"/><w:richText/></w:sdtPr><w:sdtContent>"
       "<w:r><w:t>x</w:t></w:r><w:r><w:t>y</w:t></w:r></w:sdtContent></w:sdt><w:r><w:t>b</w:t></w:r></w:p>"},
      {"a placeholder shows five spaces in its control",
       "paragraph\nrun : a\nrun field=6 kind=textFormField : \\u0002\nrun : b\n",
       "<w:p><w:r><w:t>a</w:t></w:r><w:sdt><w:sdtPr><w:id w:val=\"0\"/><w:showingPlcHdr/><w:richText/></w:sdtPr>"
       "<w:sdtContent><w:r><w:t>     </w:t></w:r></w:sdtContent></w:sdt><w:r><w:t>b</w:t></w:r></w:p>"},
      {"from inside a paragraph into the next: a legacy list, its entry not written",
       "paragraph\nrun : a\nrun field=7 kind=dropDown flags=2 : be\nparagraph\nrun field=7 kind=dropDown : ta\n"
       "run : b\nfielddata 7 dropDown 0 alpha|beta\n",
       "<w:p><w:r><w:t>a</w:t></w:r><w:r><w:fldChar w:fldCharType=\"begin\"><w:ffData><w:name w:val=\"\"/>"
       "<w:enabled/><w:calcOnExit w:val=\"0\"/><w:ddList><w:listEntry w:val=\"alpha\"/><w:listEntry w:val=\"beta\"/>"
       "</w:ddList></w:ffData></w:fldChar></w:r><w:r><w:instrText> FORMDROPDOWN </w:instrText></w:r></w:p>"
       "<w:p><w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:r><w:t>b</w:t></w:r></w:p>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Exact comparison of the whole body also catches an element that is opened twice or not
    // closed.
    EXPECT_EQ(Body(c.description), c.skeleton);
  }
}

// The w:ffData of the first legacy field, and what follows its instruction up to the end.
std::string FfData(const std::string& skeleton) {
  // The 10 below is the length of the opening tag. A skeleton without a legacy field gives the
  // text (none), which tells a failing case that the field was written in another form.
  const size_t from = skeleton.find("<w:ffData>");
  const size_t to = skeleton.find("</w:ffData>");
  return from == std::string::npos || to == std::string::npos ? "(none)" : skeleton.substr(from + 10, to - from - 10);
}

TEST_F(ControlsExport, HostFormFieldsAsLegacyFields) {
  // An object anchor rules out a control for check boxes, lists and dates, so adding it to a run
  // brings out the legacy form within a single paragraph.
  const std::string anchor = "\\u0001";
  // A font size of 300 twentieths is 15 points, or 30 half points. It is written only when it
  // differs from the text before the box: after a run of 200 it appears, after one of 300 the size
  // is automatic. The list gets its text from two blocks, gam and ma, and result 2 is the index of
  // gamma counted from 0.
  struct Case {
    const char* what;
    std::string description;
    std::string ffData;
  } cases[] = {
      {"a check box sized by its font",
       "paragraph\nrun size=200 : a\nrun field=1 kind=checkBox size=300 : \\u2612" + anchor +
           "\nfielddata 1 checkBox 0x26102612\n",
       "<w:name w:val=\"\"/><w:enabled/><w:calcOnExit w:val=\"0\"/><w:checkBox><w:size w:val=\"30\"/>"
       "<w:default w:val=\"1\"/></w:checkBox>"},
      {"a check box of the size of the text before it, disabled",
       "paragraph\nrun size=300 : a\nrun field=1 kind=checkBox flags=2 size=300 : \\u2612" + anchor +
           "\nfielddata 1 checkBox 0x26102612\n",
       "<w:name w:val=\"\"/><w:enabled w:val=\"0\"/><w:calcOnExit w:val=\"0\"/><w:checkBox><w:sizeAuto/>"
       "<w:default w:val=\"1\"/></w:checkBox>"},
      {"a list whose text is its third entry, over two blocks",
       "paragraph\nrun : x\nrun field=2 kind=dropDown : gam\nfielddata 2 dropDown 0 alpha|beta|gamma\nblock\n"
       "paragraph\nrun field=2 kind=dropDown : ma\nrun : y\n",
       "<w:name w:val=\"\"/><w:enabled/><w:calcOnExit w:val=\"0\"/><w:ddList><w:result w:val=\"2\"/>"
       "<w:listEntry w:val=\"alpha\"/><w:listEntry w:val=\"beta\"/><w:listEntry w:val=\"gamma\"/></w:ddList>"},
      {"a list without entries",
       "paragraph\nrun : x\nrun field=3 kind=dropDown : v" + anchor + "\nfielddata 3 dropDown 0\n",
       "<w:name w:val=\"QXDDEmpty1\"/><w:enabled/><w:calcOnExit w:val=\"0\"/><w:ddList/>"},
      {"a date input with its picture in the run's language",
       "paragraph\nrun : x\nrun field=4 kind=dateFormField lcid=1031 : 26.12.2026" + anchor +
           "\nfielddata 4 dateFormField 0 \\u4000\\u0ccd\\u94cc\\u01dddddd,\\u0020d.\\u0020MMMM\\u0020yyyy\n",
       "<w:name w:val=\"\"/><w:enabled/><w:calcOnExit w:val=\"0\"/><w:textInput><w:type w:val=\"date\"/>"
       "<w:default w:val=\"Samstag, 26. Dezember 2026\"/><w:format w:val=\"dddd, d. MMMM yyyy\"/></w:textInput>"},
      {"a date input without picture",
       "paragraph\nrun : x\nrun field=4 kind=dateFormField : 26.12.2026" + anchor +
           "\nfielddata 4 dateFormField 0 \\u4000\\u0ccd\\u94cc\\u01dd\n",
       "<w:name w:val=\"\"/><w:enabled/><w:calcOnExit w:val=\"0\"/><w:textInput><w:type w:val=\"date\"/>"
       "<w:default w:val=\"12/26/26\"/></w:textInput>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FfData(Body(c.description)), c.ffData);
  }
}

TEST_F(ControlsExport, LegacyResultsAndPlaceholders) {
  // A list's entry is not written; its end comes where its runs end, in the next block.
  const std::string list = Body("paragraph\nrun : x\nrun field=2 kind=dropDown : gam\nfielddata 2 dropDown 0 gamma\n"
                                "block\nparagraph\nrun field=2 kind=dropDown : ma\nrun : y\n");
  EXPECT_EQ(list.find("gam"), list.find("gamma"));
  // The second half of the entry, from the next block, must not appear as text either.
  EXPECT_EQ(list.find("<w:t>ma</w:t>"), std::string::npos);
  // The first paragraph of the second block opens with the field's end, and the ordinary run y
  // follows it.
  EXPECT_NE(list.find("<w:p><w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:r><w:t>y</w:t></w:r></w:p>"),
            std::string::npos)
      << list;
  // A text field showing its placeholder: begin, instruction, separate, five en spaces. Its
  // tail in the next block is the same field, not a control of its own.
  const std::string description = "paragraph\nrun : x\nrun field=3 kind=textFormField : \\u0002\nblock\n"
                                  "paragraph\nrun field=3 kind=textFormField : \\u0002\nrun : y\n";
  const std::string text = Body(description);
  std::string spaces;
  // The bytes are the UTF-8 form of U+2002. Each of the five spaces is a run of its own.
  for (int i = 0; i < 5; ++i) spaces += "<w:r><w:t>\xE2\x80\x82</w:t></w:r>";
  // Both blocks hold a placeholder character, but the five spaces appear once, in the first block.
  // The second adds only the end of the field that is still open.
  EXPECT_EQ(text,
            "<w:p><w:r><w:t>x</w:t></w:r><w:r><w:fldChar w:fldCharType=\"begin\"><w:ffData><w:name w:val=\"\"/>"
            "<w:enabled/><w:calcOnExit w:val=\"0\"/><w:textInput/></w:ffData></w:fldChar></w:r>"
            "<w:r><w:instrText> FORMTEXT </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" +
                spaces + "</w:p><w:p><w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:r><w:t>y</w:t></w:r></w:p>");
  // Exported again without Skeleton, which would remove the run properties where w:noProof stands.
  // The count of 5 means one for each space.
  ExportResult r = ExportToMemory(BuildHostDocument(ParseHostDescription(description)));
  EXPECT_EQ(Count(r.Part("word/document.xml"), "<w:noProof/>"), 5u);
}

TEST_F(ControlsExport, TypedFormFields) {
  // The data gives the instruction first and then the settings, separated by bars. The ampersand
  // arrives already escaped and must not be escaped a second time. Unlike a check box or a list, a
  // text field has a separator, and the host's text follows it as the result.
  const std::string text =
      Body("paragraph\nrun : a\nrun field=1 kind=typed : entry\nrun : b\n"
           "fielddata 1 typed 0 FORMTEXT|w:name w:val=\"Text1\"|w:type w:val=\"number\"|w:default w:val=\"4 &amp; 2\"|"
           "w:maxLength w:val=\"9\"\n");
  EXPECT_EQ(text,
            "<w:p><w:r><w:t>a</w:t></w:r><w:r><w:fldChar w:fldCharType=\"begin\"><w:ffData><w:name w:val=\"Text1\"/>"
            "<w:enabled/><w:calcOnExit w:val=\"0\"/><w:textInput><w:type w:val=\"number\"/>"
            "<w:default w:val=\"4 &amp; 2\"/><w:maxLength w:val=\"9\"/></w:textInput></w:ffData></w:fldChar></w:r>"
            "<w:r><w:instrText> FORMTEXT </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>"
            "<w:r><w:t>entry</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:r><w:t>b</w:t></w:r></w:p>");
  // A bare w:checked without a value counts as checked and is written as a default of 1.
  const std::string box = Body(
      "paragraph\nrun : a\nrun field=1 kind=typed : \\u2612\nrun : b\nfielddata 1 typed 0 FORMCHECKBOX|w:checked|w:size w:val=\"20\"\n");
  EXPECT_NE(box.find("<w:checkBox><w:size w:val=\"20\"/><w:default w:val=\"1\"/></w:checkBox>"), std::string::npos)
      << box;
  // The end follows the instruction directly.
  EXPECT_NE(box.find("<w:r><w:instrText> FORMCHECKBOX </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"end\"/>"),
            std::string::npos)
      << "no separate, no box character: " << box;
  // The data names the result last, yet w:ddList must begin with it, so the settings are put in
  // order and not simply copied.
  const std::string list =
      Body("paragraph\nrun : a\nrun field=1 kind=typed : two\nrun : b\n"
           "fielddata 1 typed 0 FORMDROPDOWN|w:listEntry w:val=\"one\"|w:listEntry w:val=\"two\"|w:result w:val=\"1\"\n");
  EXPECT_NE(list.find("<w:ddList><w:result w:val=\"1\"/><w:listEntry w:val=\"one\"/><w:listEntry w:val=\"two\"/>"
                      "</w:ddList>"),
            std::string::npos)
      << list;
  // The chosen entry is known from w:result alone; the run's text would show it twice.
  EXPECT_EQ(list.find("<w:t>two</w:t>"), std::string::npos);
}

// A stored control's field data in the text form: its level's name and its markup.
std::string Stored(const std::string& name, const std::string& sdt) {
  // The prefix w has to be declared on the element, or the markup would not load as namespaced
  // XML. The Strict and the document type cases below write their own element, because they need
  // another start.
  return name + "|<w:sdt xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">" + sdt + "</w:sdt>";
}

TEST_F(ControlsExport, StoredControls) {
  // This is what goes in and kept is what must come out. The two are equal, so alias, tag and id
  // have to survive unchanged.
  const std::string props = "<w:sdtPr><w:alias w:val=\"A\"/><w:tag w:val=\"T\"/><w:id w:val=\"7\"/></w:sdtPr>";
  // Content stored with the control. The host's text new takes its place, and the word old must
  // not appear in the body.
  const std::string old = "<w:sdtContent><w:r><w:t>old</w:t></w:r></w:sdtContent>";
  const std::string kept = "<w:sdtPr><w:alias w:val=\"A\"/><w:tag w:val=\"T\"/><w:id w:val=\"7\"/></w:sdtPr>";
  // A control that cannot be written as stored never takes the host's text with it. When its
  // markup does not load, its run is written as an ordinary one and the next control is
  // unaffected. When an inline control reaches into a second paragraph, it closes with the first
  // and the rest becomes plain text. When a block control covers only part of a paragraph, it is
  // written inline.
  struct Case {
    const char* what;
    // The field data stands in the block where the field begins. In the case with two blocks
    // nothing repeats it after the word block, so the writer has to carry the open control over
    // and close it after the paragraph with three.
    std::string description;
    std::string skeleton;
  } cases[] = {
      {"alias, tag and id around the host text, never the stored content",
       "paragraph\nrun : a\nrun field=1 kind=typed : new\nrun : b\nfielddata 1 typed 0 " + Stored("SDTRUN", props + old) +
           "\n",
       "<w:p><w:r><w:t>a</w:t></w:r><w:sdt>" + kept +
           "<w:sdtContent><w:r><w:t>new</w:t></w:r></w:sdtContent></w:sdt><w:r><w:t>b</w:t></w:r></w:p>"},
      {"a Strict control is written Transitional",
       "paragraph\nrun : a\nrun field=1 kind=typed : new\nrun : b\nfielddata 1 typed 0 SDTRUN|<w:sdt "
       "xmlns:w=\"http://purl.oclc.org/ooxml/wordprocessingml/main\">" + props + "</w:sdt>\n",
       "<w:p><w:r><w:t>a</w:t></w:r><w:sdt>" + kept +
           "<w:sdtContent><w:r><w:t>new</w:t></w:r></w:sdtContent></w:sdt><w:r><w:t>b</w:t></w:r></w:p>"},
      {"markup that does not load is skipped alone: the block's next control is written",
       "paragraph\nrun : a\nrun field=1 kind=typed : one\nrun : b\nrun field=2 kind=typed : two\nrun : c\n"
       "fielddata 1 typed 0 SDTRUN|<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><w:sdt "
       "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:sdtPr><w:tag w:val=\"&e;\"/>"
       "</w:sdtPr></w:sdt>\nfielddata 2 typed 0 " + Stored("SDTRUN", props) + "\n",
       "<w:p><w:r><w:t>a</w:t></w:r><w:r><w:t>one</w:t></w:r><w:r><w:t>b</w:t></w:r><w:sdt>" + kept +
           "<w:sdtContent><w:r><w:t>two</w:t></w:r></w:sdtContent></w:sdt><w:r><w:t>c</w:t></w:r></w:p>"},
      {"an inline control is cut at its paragraph's end",
       "paragraph\nrun : a\nrun field=1 kind=typed : one\nparagraph\nrun field=1 kind=typed : two\nrun : b\n"
       "fielddata 1 typed 0 " + Stored("SDTRUN", props) + "\n",
       "<w:p><w:r><w:t>a</w:t></w:r><w:sdt>" + kept +
           "<w:sdtContent><w:r><w:t>one</w:t></w:r></w:sdtContent></w:sdt></w:p>"
           "<w:p><w:r><w:t>two</w:t></w:r><w:r><w:t>b</w:t></w:r></w:p>"},
      {"a block control over two paragraphs",
       "paragraph\nrun field=1 kind=typed : one\nparagraph\nrun field=1 kind=typed : two\nparagraph\nrun : b\n"
       "fielddata 1 typed 0 " + Stored("SDTBLOCK", props) + "\n",
       "<w:sdt>" + kept +
           "<w:sdtContent><w:p><w:r><w:t>one</w:t></w:r></w:p><w:p><w:r><w:t>two</w:t></w:r></w:p></w:sdtContent>"
           "</w:sdt><w:p><w:r><w:t>b</w:t></w:r></w:p>"},
      {"a block control that goes on into the next block stays open across it",
       "paragraph\nrun : a\nparagraph\nrun field=1 kind=typed : one\nfielddata 1 typed 0 " +
           Stored("SDTBLOCK", props) +
           "\nblock\nparagraph\nrun field=1 kind=typed : two\nparagraph\nrun field=1 kind=typed : three\n"
           "paragraph\nrun : b\n",
       "<w:p><w:r><w:t>a</w:t></w:r></w:p><w:sdt>" + kept +
           "<w:sdtContent><w:p><w:r><w:t>one</w:t></w:r></w:p><w:p><w:r><w:t>two</w:t></w:r></w:p>"
           "<w:p><w:r><w:t>three</w:t></w:r></w:p></w:sdtContent></w:sdt><w:p><w:r><w:t>b</w:t></w:r></w:p>"},
      {"a block control of part of a paragraph is inline",
       "paragraph\nrun field=1 kind=typed : one\nrun : b\nfielddata 1 typed 0 " + Stored("SDTBLOCK", props) + "\n",
       "<w:p><w:sdt>" + kept + "<w:sdtContent><w:r><w:t>one</w:t></w:r></w:sdtContent></w:sdt>"
           "<w:r><w:t>b</w:t></w:r></w:p>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Body(c.description), c.skeleton);
  }
}

// The skeleton of a body with tables, without table, row and cell properties.
std::string TableSkeleton(const std::string& description) {
  std::string s = Body(description);
  // Works only on text without line breaks, which Skeleton has already seen to. The shortest match
  // keeps each removal within a single element.
  for (const char* e : {"tblPr", "tblGrid", "trPr", "tcPr"})
    s = std::regex_replace(s, std::regex(std::string("<w:") + e + ">.*?</w:" + e + ">"), "");
  return s;
}

TEST_F(ControlsExport, ControlsAroundCellsRowsAndTables) {
  // A stored control comes back with its tag alone and is not given an id, in contrast to the
  // controls made from host fields.
  const std::string tag = "<w:sdtPr><w:tag w:val=\"t\"/></w:sdtPr>";
  auto stored = [&](const char* level) { return "fielddata 1 typed 0 " + Stored(level, tag) + "\n"; };
  auto sdt = [&](const std::string& content) { return "<w:sdt>" + tag + "<w:sdtContent>" + content + "</w:sdtContent></w:sdt>"; };
  // Paragraphs p0, p1, ...; those named in `field` carry field 1 of the given kind.
  auto paragraphs = [](int n, std::initializer_list<int> field, const char* kind = "typed") {
    // With n as 3 and field as {1} this writes three paragraphs, p0 to p2, of which only the run
    // of p1 belongs to field 1.
    std::string out;
    for (int i = 0; i < n; ++i) {
      bool in = false;
      for (int f : field) in = in || f == i;
      out += "paragraph\nrun" + (in ? std::string(" field=1 kind=") + kind : std::string()) + " : p" +
             std::to_string(i) + "\n";
    }
    return out;
  };
  // These helpers build the expected markup from the inside out, so the nesting of a case can be
  // read from its calls.
  auto p = [](int i) { return "<w:p><w:r><w:t>p" + std::to_string(i) + "</w:t></w:r></w:p>"; };
  auto tc = [](const std::string& content) { return "<w:tc>" + content + "</w:tc>"; };
  auto tr = [](const std::string& content) { return "<w:tr>" + content + "</w:tr>"; };
  auto tbl = [](const std::string& content) { return "<w:tbl>" + content + "</w:tbl>"; };
  // The properties of a control made from a host text field, as opposed to a stored one.
  const std::string text = "<w:sdtPr><w:id w:val=\"0\"/><w:richText/></w:sdtPr>";
  auto made = [&](const std::string& content) { return "<w:sdt>" + text + "<w:sdtContent>" + content + "</w:sdtContent></w:sdt>"; };
  // A table line gives the rows, the columns and the first paragraph, with one paragraph for each
  // cell; with the word cells, the lines after it give each cell's paragraphs. So table 2 2 0 puts
  // p0 and p1 in the first row and p2 and p3 in the second. The control's level decides what it
  // surrounds: a cell control lies between row and cell, a row control between table and row, and
  // a block control around the whole table or within a cell. A host field over two rows becomes
  // one control around both.
  struct Case {
    const char* what;
    std::string description;
    std::string skeleton;
  } cases[] = {
      {"a stored cell control around its cell", paragraphs(3, {1}) + "table 1 2 0\n" + stored("SDTCELL"),
       tbl(tr(tc(p(0)) + sdt(tc(p(1))))) + p(2)},
      {"a stored row control over the first row", paragraphs(5, {0, 1}) + "table 2 2 0\n" + stored("SDTROW"),
       tbl(sdt(tr(tc(p(0)) + tc(p(1)))) + tr(tc(p(2)) + tc(p(3)))) + p(4)},
      {"a stored row control over the second row", paragraphs(5, {2, 3}) + "table 2 2 0\n" + stored("SDTROW"),
       tbl(tr(tc(p(0)) + tc(p(1))) + sdt(tr(tc(p(2)) + tc(p(3))))) + p(4)},
      {"a stored block control around the table", paragraphs(3, {0, 1}) + "table 1 2 0\n" + stored("SDTBLOCK"),
       sdt(tbl(tr(tc(p(0)) + tc(p(1))))) + p(2)},
      {"a stored block control over the table and the paragraph after it", paragraphs(4, {0, 1, 2}) +
           "table 1 2 0\n" + stored("SDTBLOCK"),
       sdt(tbl(tr(tc(p(0)) + tc(p(1)))) + p(2)) + p(3)},
      {"a stored block control over the first paragraph of the first cell",
       paragraphs(4, {0}) + "table 1 2 cells\ncell 0-1\ncell 2\n" + stored("SDTBLOCK"),
       tbl(tr(tc(sdt(p(0)) + p(1)) + tc(p(2)))) + p(3)},
      {"a stored block control over a paragraph of the second cell",
       paragraphs(4, {2}) + "table 1 2 cells\ncell 0\ncell 1-2\n" + stored("SDTBLOCK"),
       // (a cell ends with a paragraph of its own)
       tbl(tr(tc(p(0)) + tc(p(1) + sdt(p(2)) + "<w:p></w:p>"))) + p(3)},
      {"a stored block control around a nested table", paragraphs(3, {0}) +
           "table 1 1 cells\ncell 0-1\ntable 1 1 0\n" + stored("SDTBLOCK"),
       tbl(tr(tc(sdt(tbl(tr(tc(p(0))))) + p(1)))) + p(2)},
      {"a host text field of one cell: a cell control", paragraphs(3, {1}, "textFormField") + "table 1 2 0\n",
       tbl(tr(tc(p(0)) + made(tc(p(1))))) + p(2)},
      {"a host text field over two of three rows: a row control", paragraphs(7, {0, 1, 2, 3}, "textFormField") +
           "table 3 2 0\n",
       tbl(made(tr(tc(p(0)) + tc(p(1))) + tr(tc(p(2)) + tc(p(3)))) + tr(tc(p(4)) + tc(p(5)))) + p(6)},
      {"a host text field over the whole table: a block control", paragraphs(3, {0, 1}, "textFormField") +
           "table 1 2 0\n",
       made(tbl(tr(tc(p(0)) + tc(p(1))))) + p(2)},
  };
  // A wrong nesting shows up as a difference in the order of the tags, even where the text is
  // complete.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TableSkeleton(c.description), c.skeleton);
  }
}

TEST_F(ControlsExport, StoriesAndSections) {
  // The same block control is used over two paragraphs, with the second paragraph starting section
  // 2. The break therefore falls between one and two.
  const std::string control = "fielddata 1 typed 0 " + Stored("SDTBLOCK", "<w:sdtPr><w:tag w:val=\"t\"/></w:sdtPr>");
  // A section break inside a block control stays in its content, where its paragraph is.
  ExportResult r = ExportToMemory(BuildHostDocument(ParseHostDescription(
      "paragraph\nrun field=1 kind=typed : one\nparagraph section=2\nrun field=1 kind=typed : two\n"
      "paragraph section=2\nrun : after\n" + control + "\nsection\nsection\n")));
  ASSERT_EQ(r.code, 0);
  // Skeleton is not used, because it would remove the paragraph properties in which the break is
  // kept.
  std::string body = std::regex_replace(r.Part("word/document.xml"), std::regex("[\n\t]"), "");
  body = std::regex_replace(body, std::regex("<w:rPr>.*?</w:rPr>"), "");
  const size_t sdt = body.find("<w:sdtContent>"), end = body.find("</w:sdtContent>");
  // The first w:sectPr is the break; the body's own comes later, after the control.
  const size_t one = body.find(">one<"), br = body.find("<w:sectPr>"), two = body.find(">two<");
  // Checked first, because npos is the largest value and would make some of the comparisons below
  // true.
  ASSERT_TRUE(sdt != std::string::npos && end != std::string::npos && br != std::string::npos);
  // The control opens before one and closes after two, with the break between them. It is neither
  // cut at the section's end nor opened again after it.
  EXPECT_TRUE(sdt < one && one < br && br < two && two < end) << body;
  // Every story starts without a control: one in a header and one in the body.
  r = ExportToMemory(BuildHostDocument(ParseHostDescription(
      "header default\nparagraph\nrun : h\nrun field=1 kind=typed : in header\nrun : .\nfielddata 1 typed 0 " +
      Stored("SDTRUN", "<w:sdtPr><w:tag w:val=\"h\"/></w:sdtPr>") +
      "\nend\nparagraph\nrun : b\nrun field=1 kind=typed : in body\nrun : .\nfielddata 1 typed 0 " +
      Stored("SDTRUN", "<w:sdtPr><w:tag w:val=\"b\"/></w:sdtPr>") + "\n")));
  ASSERT_EQ(r.code, 0);
  // The exact string ties the tag b to the body's own text.
  EXPECT_NE(Skeleton(r.Part("word/document.xml")).find("<w:sdt><w:sdtPr><w:tag w:val=\"b\"/></w:sdtPr><w:sdtContent>"
                                                        "<w:r><w:t>in body</w:t></w:r></w:sdtContent></w:sdt>"),
            std::string::npos);
  EXPECT_NE(r.Part("word/header1.xml").find("<w:tag w:val=\"h\"/>"), std::string::npos);
}

}  // namespace
}  // namespace kw::test
