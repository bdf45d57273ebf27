// Host fields through the export: which become complex fields with which instruction,
// where their begin and end stand among the runs and blocks, and which stay plain text.
#include <gtest/gtest.h>

#include <algorithm>

#include "export/export_harness.h"
#include "host/host_document_description.h"

namespace kw::test {
namespace {

using Fields = ExportTest;

// Exports host documents written as text descriptions and compares the markup tokens of the
// resulting body, so one string shows a field's begin, instruction, separate, result and end in
// order. Most cases put the field between the runs "a" and "z", where a misplaced begin or end
// shows at once. A field that cannot be written must still leave its result text, which gives
// "^[a][r][z]/". The last test works on bytes instead: it damages a built document and expects an
// error code.
std::string Tokens(const std::string& description) { return MarkupTokens(ExportedBody(description)); }

// One paragraph: "a", the field's runs, "z".
std::string OneField(const std::string& kind, const std::string& data, const std::string& result = "r") {
  // The run's field number 1 ties it to the record in data, which must name the same number and
  // brings its own line end. Empty data leaves the run without a record.
  return "paragraph\nrun : a\nrun field=1 kind=" + kind + " : " + result + "\nrun : z\n" + data;
}

TEST_F(Fields, PageNumbersAndCountsCarryTheirNumberFormat) {
  // Indexed by the format code, so it needs one entry for each code of the loop below. Codes 0 to
  // 3 and 8 all give Arabic.
  const char* formats[] = {"Arabic", "Arabic", "Arabic", "Arabic", "alphabetic", "ALPHABETIC", "ROMAN", "roman",
                           "Arabic"};
  for (uint32_t code = 0; code <= 8; ++code) {
    SCOPED_TRACE(code);
    // The format code sits in the upper 16 bits: code 4 gives 4 * 65536 + 1 = 262145 and is
    // written as "alphabetic". The 1 in the lower half does not show in the instruction.
    const std::string value = std::to_string(code << 16 | 1);
    EXPECT_EQ(Tokens(OneField("pageNumber", "fielddata 1 pageNumber " + value + "\n")),
              "^[a]{( PAGE \\* " + std::string(formats[code]) + " \\* MERGEFORMAT )|[r]}[z]/");
    EXPECT_EQ(Tokens(OneField("pageCount", "fielddata 1 pageCount " + value + "\n")),
              "^[a]{( NUMPAGES \\* " + std::string(formats[code]) + " \\* MERGEFORMAT )|[r]}[z]/");
  }
}

TEST_F(Fields, FieldsByKindAndName) {
  struct Case {
    const char* what;
    std::string description;
    std::string tokens;
  };
  // Typed data is a name followed by arguments, each closed by a NUL: in SEQ, Fig, tail the last
  // has none and is dropped. An empty argument ends the list, so the "\* Arabic" after it is lost.
  // Stored instructions are UTF-16, so the bytes 00 00 41 00 start with a NUL and count as empty
  // although an "A" follows, and a single byte is only half a unit. TC, XE and PRIVATE show no
  // "|", yet their result run still stands before the end.
  const Case cases[] = {
      {"a typed field with its arguments", OneField("typed", "fielddata 1 typed 0 DATE|\\@ \"d MMM\"\n"),
       "^[a]{( DATE \\@ \"d MMM\" )|[r]}[z]/"},
      {"the type's own spelling of the name", OneField("typed", "fielddata 1 typed 0  page \n"),
       "^[a]{( PAGE )|[r]}[z]/"},
      {"an unknown name is written as stored, with its arguments",
       OneField("typed", "fielddata 1 typed 0  HYPERX |a|b\n"), "^[a]{( HYPERX a b )|[r]}[z]/"},
      {"arguments stop at an empty one", OneField("typed", "fielddata 1 typed 0 SEQ|Table||\\* Arabic\n"),
       "^[a]{( SEQ Table )|[r]}[z]/"},
      {"an argument without its NUL is not written", OneField("typed", "fieldtext 1 typed 0 SEQ\\u0000Fig\\u0000tail\n"),
       "^[a]{( SEQ Fig )|[r]}[z]/"},
      {"TC has no separate", OneField("typed", "fielddata 1 typed 0 TC|\"Entry\"\n"), "^[a]{( TC \"Entry\" )[r]}[z]/"},
      {"XE has no separate", OneField("typed", "fielddata 1 typed 0 XE|\"term\"\n"), "^[a]{( XE \"term\" )[r]}[z]/"},
      {"PRIVATE has no separate", OneField("typed", "fielddata 1 typed 0 PRIVATE|x\n"), "^[a]{( PRIVATE x )[r]}[z]/"},
      {"EMBED is not written", OneField("typed", "fielddata 1 typed 0 EMBED|Package\n"), "^[a][r][z]/"},
      {"SHAPE is not written", OneField("typed", "fielddata 1 typed 0 SHAPE|x\n"), "^[a][r][z]/"},
      {"a name of spaces is none", OneField("typed", "fielddata 1 typed 0    |x\n"), "^[a][r][z]/"},
      // A FORMTEXT is a legacy form field: its begin holds the w:ffData, so the tokens do
      // not show it as a bare begin.
      {"a typed FORMTEXT is a legacy form field with its result",
       OneField("typed", "fielddata 1 typed 0 FORMTEXT|x\n"), "^[a]( FORMTEXT )|[r]}[z]/"},
      {"a stored instruction", OneField("instruction", "fielddata 1 instruction 0  MERGEFIELD  Name \\* Upper\n"),
       "^[a]{( MERGEFIELD  Name \\* Upper )|[r]}[z]/"},
      {"an instruction that runs a command is handed over as it is",
       OneField("instruction", "fielddata 1 instruction 0 DDEAUTO excel \"C:\\\\x.xls\"\n"),
       "^[a]{( DDEAUTO excel \"C:\\x.xls\" )|[r]}[z]/"},
      {"an empty instruction is no field", OneField("instruction", "fieldbytes 1 instruction 0 00 00 41 00\n"),
       "^[a][r][z]/"},
      {"one byte of instruction is none", OneField("instruction", "fieldbytes 1 instruction 0 41\n"), "^[a][r][z]/"},
      {"an instruction without NUL is none", OneField("instruction", "fieldtext 1 instruction 0 PAGE\n"),
       "^[a][r][z]/"},
      {"a missing data record leaves the text", OneField("typed", ""), "^[a][r][z]/"},
      {"a record of another kind is not this field's", OneField("typed", "fielddata 1 instruction 0 PAGE\n"),
       "^[a][r][z]/"},
      {"kinds that are not written", OneField("5", "fielddata 1 5 0 x\n"), "^[a][r][z]/"},
      {"a check box waits for the form-field export", OneField("checkBox", "fieldbytes 1 checkBox 0\n"),
       "^[a][r][z]/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Tokens(c.description), c.tokens);
  }
}

TEST_F(Fields, LinksWriteTheirTargetAndAnchor) {
  struct Case {
    const char* what;
    std::string data;
    std::string instruction;
  };
  const Case cases[] = {
      {"a path with backslashes", "fielddata 1 linkExternal 0 C:\\Docs\\a.png", R"(HYPERLINK "C:\\Docs\\a.png")"},
      {"a target and an anchor", "fielddata 1 linkExternal 0 http://x.org/p#part",
       R"(HYPERLINK "http://x.org/p" \l "part")"},
      {"a leading # makes an anchor link", "fielddata 1 linkExternal 0 #here", R"(HYPERLINK \l "here")"},
      {"a bare trailing # is dropped", "fielddata 1 linkExternal 0 http://x.org/p#", R"(HYPERLINK "http://x.org/p")"},
      {"a '\"' in a target", "fielddata 1 linkExternal 0 http://x.org/a\"b", R"(HYPERLINK "http://x.org/a%22b")"},
      {"'\"' and '\\' in an anchor", "fielddata 1 linkBookmark 0 a\\b\"c", R"(HYPERLINK \l "a\\b\"c")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The first character of the title picks the run's kind: only the title that starts with an
    // apostrophe is a linkBookmark. Rewording a title can therefore break its case, since a run
    // whose kind differs from its record's is not written as a field.
    EXPECT_EQ(Tokens(OneField(c.what[0] == '\'' ? "linkBookmark" : "linkExternal", c.data + "\n")),
              "^[a]{( " + c.instruction + " )|[r]}[z]/");
  }
  // Links that cannot be written leave their text.
  for (const std::string data : {"fielddata 1 linkExternal 0 #", "fielddata 1 linkExternal 0 \\\\\\\\?\\\\x",
                                 "fieldbytes 1 linkExternal 0 00 00", "fieldbytes 1 linkExternal 0 41"}) {
    SCOPED_TRACE(data);
    // The unwritable data are a "#" with neither target nor anchor, a path with a device prefix,
    // an empty text and half a UTF-16 unit. The run "r" must survive each of them.
    EXPECT_EQ(Tokens(OneField("linkExternal", data + "\n")), "^[a][r][z]/");
  }
}

// A field stays open while the runs carry its number and is closed where the next run has another
// number or none, even if that run is in a later paragraph or block.
TEST_F(Fields, BeginsAndEndsStandWhereTheFieldsRunsChange) {
  struct Case {
    const char* what;
    std::string description;
    std::string tokens;
  };
  // The value 0 means format code 0, hence Arabic in the expected tokens. This record serves field
  // 1 only; cases with a field 2 add another.
  const std::string page = "fielddata 1 pageNumber 0\n";
  // An end must stand inside a paragraph. When the next paragraph is written, the end opens it, as
  // in "/^}[z]/"; when the story's last, empty paragraph is not written, the end goes before the
  // mark of the one above. At a block's end the next block decides: the same number keeps the
  // field open across "/^", another number closes it before the "/". A link whose begin was
  // refused must not leave an end behind, as the field marks would no longer pair up.
  const Case cases[] = {
      {"runs of one field form one field",
       "paragraph\nrun : a\nrun field=1 kind=pageNumber : b\nrun field=1 kind=pageNumber bold : c\nrun : z\n" + page,
       "^[a]{( PAGE \\* Arabic \\* MERGEFORMAT )|[b][c]}[z]/"},
      {"an empty run inside a field does not break it",
       "paragraph\nrun : a\nrun field=1 kind=pageNumber : b\nrun field=1 kind=pageNumber :\n"
       "run field=1 kind=pageNumber : c\nrun : z\n" + page,
       "^[a]{( PAGE \\* Arabic \\* MERGEFORMAT )|[b][c]}[z]/"},
      {"a field of one empty run between two runs at one position",
       "paragraph\nrun : ab\nrun field=1 kind=pageNumber :\nrun : cd\n" + page,
       "^[ab]{( PAGE \\* Arabic \\* MERGEFORMAT )|}[cd]/"},
      {"two fields side by side", "paragraph\nrun : a\nrun field=1 kind=pageNumber : 1\n"
       "run field=2 kind=pageCount : 9\nrun : z\n" + page + "fielddata 2 pageCount 0\n",
       "^[a]{( PAGE \\* Arabic \\* MERGEFORMAT )|[1]}{( NUMPAGES \\* Arabic \\* MERGEFORMAT )|[9]}[z]/"},
      {"a field over a paragraph mark ends in the next paragraph",
       "paragraph\nrun : a\nrun field=1 kind=pageNumber : 1\nparagraph\nrun : z\n" + page,
       "^[a]{( PAGE \\* Arabic \\* MERGEFORMAT )|[1]/^}[z]/"},
      {"a field at the story's end ends in the last paragraph written",
       "paragraph\nrun : a\nrun field=1 kind=pageNumber : 1\nparagraph\n" + page,
       "^[a]{( PAGE \\* Arabic \\* MERGEFORMAT )|[1]}/"},
      {"a field continuing into the next block is ended once, there",
       "continuation\nparagraph\nrun : a\nrun field=1 kind=pageNumber : 1\n" + page +
           "block\nparagraph\nrun field=1 kind=pageNumber : 2\nrun : z\n",
       "^[a]{( PAGE \\* Arabic \\* MERGEFORMAT )|[1]/^[2]}[z]/"},
      {"a field that stops at a block's end is ended in that block",
       "continuation\nparagraph\nrun : a\nrun field=1 kind=pageNumber : 1\n" + page +
           "block\nparagraph\nrun field=2 kind=pageNumber : 2\nrun : z\nfielddata 2 pageNumber 0\n",
       "^[a]{( PAGE \\* Arabic \\* MERGEFORMAT )|[1]}/^{( PAGE \\* Arabic \\* MERGEFORMAT )|[2]}[z]/"},
      {"a link whose begin was not written writes no end",
       "paragraph\nrun : a\nrun field=1 kind=linkExternal : x\nrun field=2 kind=checkBox : y\nrun : z\n"
       "fielddata 1 linkExternal 0 #\nfieldbytes 2 checkBox 0\n",
       "^[a][x][y][z]/"},
      {"a bookmark field around its result", OneField("bookmark", "fieldtext 1 bookmark 0 bm\n"),
       "^[a]<bm:bm>[r]</bm:bm>[z]/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Tokens(c.description), c.tokens);
  }
}

TEST_F(Fields, AFieldDataLengthPastItsBlockIsInconsistentData) {
  // Filled by the builder; its block offsets tell where the first block begins in the bytes.
  HostDocLayout layout;
  std::vector<uint8_t> doc = BuildHostDocument(ParseHostDescription(OneField("typed", "fielddata 1 typed 0 REF|x\n")),
                                               &layout);
  // The field-data record's length is patched to reach past the block.
  const std::vector<uint8_t> head = {1, 0, 7};  // field id 1, kind 7
  // The search starts at the first block because three bytes this short could also match something
  // in front of it.
  auto it = std::search(doc.begin() + static_cast<std::ptrdiff_t>(layout.blockOffsets[0]), doc.end(), head.begin(),
                        head.end());
  // This has to stop the test: without a match the index below would lie past the end of the
  // vector.
  ASSERT_NE(it, doc.end());
  const size_t length = static_cast<size_t>(it - doc.begin()) + 10;
  // The length is little-endian and starts 10 bytes into the record. 0x7F in its third byte makes
  // it at least 0x7F0000 = 8323072, far more than this small block holds.
  doc[length + 2] = 0x7F;
  const ExportResult r = ExportToMemory(doc);
  EXPECT_EQ(r.code, 2);
  // The failure must leave no partial package behind.
  EXPECT_TRUE(r.package.empty());
}

}  // namespace
}  // namespace kw::test
