// Instruction texts: HYPERLINK's quoting, and the bookmark names that instructions refer to
// cut as bookmark names are (40 units), where they name a bookmark of this document.
#include <gtest/gtest.h>

#include "export/fields/field_instructions.h"
#include "util/field_names.h"

namespace kw {
namespace {

// Compares instruction texts, built from a link's target and anchor, from a typed field's name and
// arguments, or from a stored instruction, with the text expected. A reference to a bookmark of
// this document is cut to 40 units, while the same 41-unit name stays whole where it means
// something else. Narrow makes the UTF-16 results printable and turns units from 0x80 up into '?',
// so the surrogate test compares the UTF-16 strings directly.
std::string Narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

const std::u16string k41 = u"abcdefghijklmnopqrstuvwxyz0123456789ABCDE";  // 41 units
// Built from k41, so it must stay below it in this file. The cut drops just the final "E", which
// makes a missing cut visible.
const std::u16string k40 = k41.substr(0, 40);

// The anchor's treatment depends on the target: alone it names a bookmark here and is cut, but
// after a target it belongs to another document and keeps all 41 units.
TEST(FieldInstructions, HyperlinkQuotesTargetAndAnchor) {
  struct Case {
    std::u16string target, anchor;
    std::string instruction;
  };
  const Case cases[] = {
      {u"C:\\Docs\\a.png", u"", R"(HYPERLINK "C:\\Docs\\a.png")"},
      {u"http://x.org/a", u"frag", R"(HYPERLINK "http://x.org/a" \l "frag")"},
      {u"", u"name", R"(HYPERLINK \l "name")"},
      {u"a\"b", u"", R"(HYPERLINK "a%22b")"},           // a target cannot carry '"'
      {u"", u"q\"x\\y", R"(HYPERLINK \l "q\"x\\y")"},  // in an anchor the syntax escapes it
      {u"", k41, "HYPERLINK \\l \"" + Narrow(k40) + "\""},       // a bookmark of this document
      {u"http://x.org/", k41, "HYPERLINK \"http://x.org/\" \\l \"" + Narrow(k41) + "\""},  // elsewhere
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.instruction);
    EXPECT_EQ(Narrow(HyperlinkInstruction(c.target, c.anchor)), c.instruction);
  }
}

// Which argument is a reference depends on the type: the first non-switch one for NOTEREF, the one
// after \b for TOC and INDEX, the one after \r for XE. XE's own entry text is no reference and
// stays at 41 units. Quotes around a name are kept and do not count towards the 40.
TEST(FieldInstructions, TypedFieldsCutTheBookmarkNamesTheyReferTo) {
  struct Case {
    FieldType type;
    std::u16string name;
    std::vector<std::u16string> arguments;
    std::string instruction;
  };
  const std::string c40 = Narrow(k40), c41 = Narrow(k41);
  const Case cases[] = {
      {FieldType::Ref, u"REF", {k41, u"\\h"}, " REF " + c40 + " \\h "},
      {FieldType::PageRef, u"PAGEREF", {u"\"" + k41 + u"\"", u"\\p"}, " PAGEREF \"" + c40 + "\" \\p "},
      {FieldType::Set, u"SET", {k41, u"\"value\""}, " SET " + c40 + " \"value\" "},
      {FieldType::NoteRef, u"NOTEREF", {u"\\f", k41}, " NOTEREF \\f " + c40 + " "},  // the first argument
      {FieldType::Toc, u"TOC", {u"\\o \"1-3\"", u"\\b " + k41}, " TOC \\o \"1-3\" \\b " + c40 + " "},
      {FieldType::Index, u"INDEX", {u"\\b", k41}, " INDEX \\b " + c40 + " "},
      {FieldType::Xe, u"XE", {u"\"" + k41 + u"\"", u"\\r \"" + k41 + u"\""},
       " XE \"" + c41 + "\" \\r \"" + c40 + "\" "},
      {FieldType::Hyperlink, u"HYPERLINK", {u"\\l \"" + k41 + u"\"", u"\\h"}, " HYPERLINK \\l \"" + c40 + "\" \\h "},
      {FieldType::Hyperlink, u"HYPERLINK", {u"\"http://x.org/\"", u"\\l \"" + k41 + u"\""},
       " HYPERLINK \"http://x.org/\" \\l \"" + c41 + "\" "},
      {FieldType::kUnknown, k41, {u"\\h"}, " " + c40 + " \\h "},  // read back as a reference
      {FieldType::If, u"IF", {k41, u"=", u"1"}, " IF " + c41 + " = 1 "},
      {FieldType::Formula, u"=", {k41, u"+", u"1"}, " = " + c41 + " + 1 "},
      {FieldType::Date, u"DATE", {u"\\@ \"d MMMM yyyy\""}, " DATE \\@ \"d MMMM yyyy\" "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.instruction);
    // The name is passed beside the type because an unknown type has no spelling of its own; there
    // the name itself is the reference that gets cut.
    EXPECT_EQ(Narrow(TypedFieldInstruction(Id(c.type), c.name, c.arguments)), c.instruction);
  }
}

TEST(FieldInstructions, StoredInstructionsKeepTheirSpacingAndCutReferences) {
  struct Case {
    std::u16string instruction;
    std::string result;
  };
  const std::string c40 = Narrow(k40), c41 = Narrow(k41);
  // Only the name shrinks; the text around it is untouched. The PAGEREF row keeps its two leading
  // and three inner spaces, and the last row keeps an escaped quote inside a quoted argument.
  const Case cases[] = {
      {u"REF " + k41 + u" \\h", "REF " + c40 + " \\h"},
      {u"  PAGEREF   \"" + k41 + u"\" \\p ", "  PAGEREF   \"" + c40 + "\" \\p "},
      {u"TOC \\o \"1-3\" \\b " + k41, "TOC \\o \"1-3\" \\b " + c40},
      {u"XE \"a b\" \\r " + k41, "XE \"a b\" \\r " + c40},
      {k41 + u" \\h", c40 + " \\h"},  // an unknown name is a bookmark reference
      {u"HYPERLINK \\l " + k41, "HYPERLINK \\l " + c40},
      {u"HYPERLINK \"x\" \\l " + k41, "HYPERLINK \"x\" \\l " + c41},
      {u"=" + k41 + u"+1", "=" + c41 + "+1"},
      {u"IF " + k41 + u" = 1 \"yes\"", "IF " + c41 + " = 1 \"yes\""},
      {u"INCLUDETEXT \"C:\\\\data\\\\part.docx\"", "INCLUDETEXT \"C:\\\\data\\\\part.docx\""},
      {u"REF \"a \\\" b\" \\h", "REF \"a \\\" b\" \\h"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    EXPECT_EQ(Narrow(CutInstructionBookmarkNames(c.instruction)), c.result);
  }
}

TEST(FieldInstructions, ReferencesAreCutOutsideASurrogatePair) {
  // The name has 39 + 2 = 41 units. A plain cut at 40 would keep the first half of the pair alone,
  // so the result steps back to 39.
  std::u16string name(39, u'x');
  name += u"\U0001F600";  // units 40 and 41: the pair does not fit
  const std::u16string cut = CutBookmarkReference(name);
  EXPECT_EQ(cut, std::u16string(39, u'x'));
  // With quotes, 43 units go in and 41 come out: the limit applies to the name between them.
  EXPECT_EQ(CutBookmarkReference(u"\"" + name + u"\""), u"\"" + std::u16string(39, u'x') + u"\"");
}

}  // namespace
}  // namespace kw
