// What an instruction makes of its field: page fields in headers and footers, typed
// fields with their items in keep-fields mode, symbols, the results that are dropped,
// and the format keywords, switches and separators the instructions use.
#include <gtest/gtest.h>

#include "import/fields/field_test_support.h"
#include "import/fields/format_keywords.h"

namespace {

using namespace fieldtest;

std::u16string Host(std::u16string_view s) { return std::u16string(s) + u'\0'; }

// One field the story should hold: kind, the text its runs cover, and either the items
// of its data (typed fields) or its value word.
struct Expected {
  uint8_t kind;
  std::u16string text;
  std::vector<std::u16string> items;
  uint32_t value = 0;
};

void CheckFields(const Story& s, const std::vector<Expected>& expected) {
  std::vector<uint32_t> ids;
  for (const auto& r : s.runs)
    if (r.fieldId && (ids.empty() || ids.back() != r.fieldId)) ids.push_back(r.fieldId);
  ASSERT_EQ(ids.size(), expected.size());
  for (size_t i = 0; i < ids.size(); ++i) {
    SCOPED_TRACE(i);
    const Expected& e = expected[i];
    const RunInfo* first = nullptr;
    for (const auto& r : s.runs)
      if (r.fieldId == ids[i]) first = first ? first : &r;
    EXPECT_EQ(first->kind, e.kind);
    EXPECT_EQ(s.FieldText(ids[i]), e.text);
    const Data* d = s.DataOf(ids[i]);
    if (e.kind == kw::fieldkind::kTyped) {
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(d->Items(), e.items);
    } else if (e.kind == kw::fieldkind::kPageNumber || e.kind == kw::fieldkind::kPageCount) {
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(d->value, e.value);
      EXPECT_TRUE(d->bytes.empty());
    }
  }
}

TEST(FieldInstructions, PageFieldsInFooters) {
  struct Case {
    const char* instruction;
    uint32_t value;
  } cases[] = {
      {" PAGE ", 3u << 16 | 1},
      {" PAGE \\* roman ", 7u << 16 | 1},
      {" PAGE \\* MERGEFORMAT \\* ROMAN ", 6u << 16 | 1},  // a text format does not end the search
      {" PAGE \\* alphabetisch ", 3u << 16 | 1},          // "Lower", a text format: Arabic
      {" PAGE \\* ALPHABETIC ", 5u << 16 | 1},
      {" PAGE \\* Unknown \\* roman ", 3u << 16 | 1},     // an unknown keyword ends it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.instruction);
    const Result r = ImportFooter(P(R("Page ") + Field(c.instruction, R("2"))));
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(r.footer.text, Host(u"Page "));  // the result is dropped
    CheckFields(r.footer, {{kw::fieldkind::kPageNumber, u"", {}, c.value}});
  }
  // NUMPAGES, w:pgNum, and the section's own number format and start.
  const Result count = ImportFooter(P(Field(" NUMPAGES \\* roman ", R("9"))));
  CheckFields(count.footer, {{kw::fieldkind::kPageCount, u"", {}, 7u << 16}});
  Package p;
  p.body = P(R("x"));
  p.stories = {{"footer1.xml", P(R("p") + "<w:r><w:pgNum/></w:r>" + R(" of ") + Field("PAGE", R("3")))}};
  p.body += "<w:sectPr><w:pgNumType w:fmt=\"upperLetter\" w:start=\"4\"/></w:sectPr>";
  Parts parts = p.Build();
  // The section with the page-number type is the one the footer reference belongs to.
  std::string& doc = parts["word/document.xml"];
  doc.replace(doc.find("<w:sectPr><w:pgNumType"), 0, "");
  doc.erase(doc.rfind("<w:sectPr><w:footerReference"));
  doc.insert(doc.find("<w:pgNumType"), "<w:footerReference w:type=\"default\" r:id=\"s1\"/>");
  doc += "</w:body></w:document>";
  const Result sections = Import(parts);
  ASSERT_EQ(sections.code, 0);
  // w:pgNum starts at 1 with Arabic numerals; PAGE takes the section's format and start.
  CheckFields(sections.footer,
              {{kw::fieldkind::kPageNumber, u"", {}, 3u << 16 | 1}, {kw::fieldkind::kPageNumber, u"", {}, 5u << 16 | 4}});
}

TEST(FieldInstructions, APageNumberAloneInAFramedParagraphTakesTheFramesAlignment) {
  struct Case {
    const char* xAlign;
    const char* jc;
    uint16_t alignment;  // the top two bits and the kashida bit of the paragraph's flags
  } cases[] = {
      {"center", "both", 0x8000}, {"right", "left", 0x4000}, {"outside", "center", 0x4000},
      {"inside", "right", 0x0000}, {"left", "right", 0x4000},  // "left" changes nothing
      {"center", "highKashida", 0x8000},                        // the kashida bit goes too
      {"left", "highKashida", 0xC200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.xAlign) + " " + c.jc);
    const std::string pPr = std::string("<w:pPr><w:framePr w:w=\"500\" w:hAnchor=\"margin\" w:xAlign=\"") + c.xAlign +
                            "\"/><w:jc w:val=\"" + c.jc + "\"/></w:pPr>";
    const Result r = ImportFooter(P(pPr + Field(" PAGE ", R("1"))) + P(R("after")));
    ASSERT_EQ(r.code, 0);
    ASSERT_GE(r.footer.paragraphFlags.size(), 2u);
    EXPECT_EQ(r.footer.paragraphFlags[0] & 0xC200, c.alignment);
    // The next paragraph has its own alignment again.
    EXPECT_EQ(r.footer.paragraphFlags[1] & 0xC200, 0);
  }
}

TEST(FieldInstructions, PageFieldsInTheBody) {
  // PAGE leaves nothing in the body; NUMPAGES too unless keep-fields keeps it there.
  const Result plain = ImportBody(P(R("a ") + Field(" PAGE ", R("2")) + R(" b ") + Field(" NUMPAGES ", R("8"))));
  EXPECT_EQ(plain.main.text, Host(u"a  b \n"));
  EXPECT_EQ(plain.main.FieldCount(), 0u);
  const Result kept = ImportBody(P(R("a ") + Field(" PAGE ", R("2")) + R(" b ") + Field(" NUMPAGES ", R("8"))), kKeep);
  EXPECT_EQ(kept.main.text, Host(u"a  b 8\n"));
  CheckFields(kept.main, {{kw::fieldkind::kTyped, u"8", {u"NUMPAGES"}}});
}

TEST(FieldInstructions, TypedFieldsKeepTheirItems) {
  struct Case {
    const char* instruction;
    std::vector<std::u16string> items;
  } cases[] = {
      {" DATE \\@ d.M.yyyy \\* MERGEFORMAT ", {u"DATE", u"\\@ d.M.yyyy", u"\\* MERGEFORMAT"}},
      {" SEQ Figure \\* ARABIC \\# ", {u"SEQ", u"Figure", u"\\* Arabic"}},
      {"MyBookmark", {u"REF", u"MyBookmark"}},  // an unknown name reads as REF
      {" REF _Ref123 \\h ", {u"REF", u"_Ref123", u"\\h"}},
      {" PAGEREF target \\h \\p ", {u"PAGEREF", u"target", u"\\h", u"\\p"}},
      {" DATE \\@ &quot;dd MMMM&quot; ", {u"DATE", u"\\@ \"dd MMMM\""}},
      {" TIME \\@&quot;HH:mm&quot; ", {u"TIME", u"\\@ \"HH:mm\""}},
      {" MERGEFIELD Name \\* Upper \\* initial ", {u"MERGEFIELD", u"Name", u"\\* Upper", u"\\* Caps"}},
      {" INCLUDETEXT &quot;C:\\\\a b.docx&quot; ", {u"INCLUDETEXT", u"\"C:\\\\a b.docx\""}},
      {" IF 1 = 1 \\! yes ", {u"IF", u"1", u"=", u"1", u"\\! yes"}},  // "\!" keeps its argument
      {" = 2 + 3 \\# 0.00 ", {u"=", u"2", u"+", u"3", u"\\# 0.00"}},
      {" QUOTE &quot;a&#x9;b&#xA;c&quot; ", {u"QUOTE", u"\"a\tbc\""}},  // controls but TAB dropped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.instruction);
    const Result r = ImportBody(P(R("x ") + Field(c.instruction, R("res"))), kKeep);
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(r.main.text, Host(u"x res\n"));
    CheckFields(r.main, {{kw::fieldkind::kTyped, u"res", c.items}});
  }
}

TEST(FieldInstructions, ResultsOfSetAndAskAreDropped) {
  for (uint32_t options : {0u, kKeep}) {
    SCOPED_TRACE(options);
    const Result r = ImportBody(P(R("a") + Field(" SET x 5 ", R("5")) + R("b") + Field(" ASK q \"?\" ", R("ans")) +
                                  R("c") + Field(" DATE ", R("today"))),
                                options);
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(r.main.text, Host(options ? u"abctoday\n" : u"abctoday\n"));
    if (options == 0) EXPECT_EQ(r.main.FieldCount(), 0u);
    else EXPECT_EQ(r.main.FieldCount(), 3u);
  }
}

TEST(FieldInstructions, SymbolsAreCharactersInRunsOfTheirOwn) {
  struct Case {
    const char* instruction;
    std::u16string text;
    bool ownRun;  // a font or a size of its own sets it apart from the text around it
  } cases[] = {
      {" SYMBOL 0x41 \\a ", u"A", false},
      {" SYMBOL 65 ", u"A", false},
      {" SYMBOL 233 \\a \\s 12 ", u"\u00E9", true},
      {" SYMBOL 0x41 \\f Arial ", u"A", true},
      {" SYMBOL 0x41 \\f &quot;Courier New&quot; \\s 9 \\h ", u"A", true},
      {" SYMBOL 0x263A \\u ", u"\u263A", false},
      {" SYMBOL 0 ", u"zz", false},    // no code: nothing, and the result stays
      {" SYMBOL abc ", u"zz", false},  // not a number: the same
      {" SYMBOL 999999999999999999999 \\u ", u" ", false},  // beyond the range: a space, no wrap
      {" SYMBOL 12 ", u" ", false},    // below 33: a space
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.instruction);
    const Result r = ImportBody(P(R("a") + Field(c.instruction, R("zz")) + R("b")));
    ASSERT_EQ(r.code, 0);
    // The result, the same character again, is dropped once the symbol stands.
    EXPECT_EQ(r.main.text, Host(u"a" + c.text + u"b\n"));
    if (!c.ownRun) continue;
    bool own = false;
    for (const auto& run : r.main.runs) own = own || run.text == c.text;
    EXPECT_TRUE(own);
  }
}

TEST(FieldInstructions, ASymbolInASymbolFont) {
  // Wingdings is a symbol font: its private-use character stays (the host keeps its low
  // byte), in its own run of Wingdings at 24 half-points.
  const Result r = ImportBody(P(R("a") + Field(" SYMBOL 61623 \\f Wingdings \\s 12 ", R("x")) + R("b")));
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(r.main.text, Host(u"a\u00B7b\n"));
  kw::HostBlockReader reader;
  reader.SetBuffer(r.block);
  kw::ByteReader header(r.block);
  reader.Read(kw::HostDocHeader::Read(header).firstBlockOffset);
  ASSERT_EQ(reader.RunCount(), 3u);
  const auto font = reader.LoadFont(reader.Run(1).fontIndex - 1u);
  EXPECT_EQ(font.ext.FaceName(), u"Wingdings");
  EXPECT_EQ(font.font.height, -240);
  EXPECT_EQ(font.font.charset, 2);
}

TEST(FieldInstructions, FormatKeywords) {
  struct Case {
    std::u16string keyword;
    bool initial;
    std::u16string result;
    int code;  // -1 unknown, 255 a text format
  } cases[] = {
      {u"roman", false, u"roman", 2},          {u"ROMAN", false, u"Roman", 1},
      {u"Roman", false, u"Roman", 1},          {u"r\u00F6misch", false, u"roman", 2},
      {u"initial", false, u"Caps", 255},       {u"initial", true, u"FirstCap", 255},
      {u"alphabetic", false, u"alphabetic", 4}, {u"Alphabetic", false, u"ALPHABETIC", 3},
      {u"alphabetisch", false, u"Lower", 255}, {u"arabic", false, u"Arabic", 0},
      {u"hex", false, u"Hex", 8},              {u"gro\u00DFschrift", false, u"Upper", 255},
      {u"caps", false, u"Caps", 255},          {u"mergeformat", false, u"MERGEFORMAT", 255},
      {u"nothing", false, u"nothing", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keyword.begin(), c.keyword.end()));
    std::u16string k = c.keyword;
    const int32_t index = kw::NormalizeFormatKeyword(k, c.initial);
    EXPECT_EQ(k, c.result);
    EXPECT_EQ(index < 0 ? -1 : int{kw::FormatKeywordCode(index)}, c.code);
  }
  EXPECT_EQ(kw::ParseFieldSwitches(u"\\* roman", 0), 2u);
  EXPECT_EQ(kw::ParseFieldSwitches(u"name \\* Caps \\* \"Roman\"", 9), 1u);
  EXPECT_EQ(kw::ParseFieldSwitches(u"\\# 0 \\@ x", 9), 9u);
}

TEST(FieldInstructions, NumberSeparatorsOfTheDocument) {
  kw::NumberSeparators s;
  s.decimal = u',';
  s.thousands = u'.';
  s.list = u';';
  s.differ = true;
  std::u16string text = u"1.234,5;2";
  kw::NormalizeNumberSeparators(text, s);
  EXPECT_EQ(text, u"1,234.5,2");
  // The usual set changes nothing.
  std::u16string same = u"1,234.5;2";
  kw::NormalizeNumberSeparators(same, kw::NumberSeparators{});
  EXPECT_EQ(same, u"1,234.5;2");
}

}  // namespace
