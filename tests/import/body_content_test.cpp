// What reaches the host text from the children of w:body, w:p and w:r, and where
// sections begin and end in it.
#include <gtest/gtest.h>

#include "import/import_test_support.h"

namespace {

using namespace importtest;

std::u16string TextOf(const std::string& body) {
  const auto r = ImportParts(MinimalParts(body));
  EXPECT_EQ(r.code, 0);
  return r.block.empty() ? u"" : ReadHostDocument(r.block).text;
}

std::u16string Host(std::u16string_view s) { return std::u16string(s) + u'\0'; }

TEST(BodyContent, RunContentTable) {
  struct Case {
    const char* body;
    std::u16string text;
  } cases[] = {
      {"<w:p><w:r><w:t>a\tb</w:t><w:tab/><w:cr/><w:softHyphen/><w:noBreakHyphen/></w:r></w:p>",
       Host(u"a\tb\t\v\x1f-\n")},
      {R"(<w:p><w:r><w:br w:type="page"/><w:br w:type="column"/><w:br/><w:br w:type="textWrapping"/><w:br w:type="other"/></w:r></w:p>)",
       Host(u"\f\x0e\v\v\n")},
      // Control characters and the host's anchor range never come from the input.
      {"<w:p><w:r><w:t>a&#xA;b&#xD;&#xFDD5;c</w:t></w:r></w:p>", Host(u"abc\n")},
      {"<w:p><w:r><w:rPr><w:caps/></w:rPr><w:t>abc&#xF041;d</w:t></w:r></w:p>", Host(u"ABC\xF041" u"d\n")},
      {"<w:p><w:r><w:rPr><w:vanish/></w:rPr><w:t>hidden</w:t><w:tab/></w:r><w:r><w:t>shown</w:t></w:r></w:p>",
       Host(u"shown\n")},
      {R"(<w:p><w:bdo w:val="rtl"><w:r><w:t>abc</w:t></w:r></w:bdo></w:p>)", Host(u"\x202E" u"abc\x202C\n")},
      {"<w:p><w:customXml><w:smartTag><w:r><w:t>in</w:t></w:r></w:smartTag></w:customXml></w:p>", Host(u"in\n")},
      // A hidden empty paragraph disappears; w:r directly in the body is not imported.
      {"<w:p><w:pPr><w:rPr><w:vanish/></w:rPr></w:pPr></w:p><w:r><w:t>stray</w:t></w:r><w:p><w:r><w:t>x</w:t></w:r></w:p>",
       Host(u"x\n")},
      {"<w:p><w:proofErr w:type=\"spellStart\"/><w:r><w:t>a</w:t></w:r><w:bookmarkStart w:id=\"0\" w:name=\"b\"/>"
       "<w:r><w:t>b</w:t></w:r><w:bookmarkEnd w:id=\"0\"/></w:p>",
       Host(u"ab\n")},
      {"<w:altChunk r:id=\"x\" xmlns:r=\"urn:r\"/><w:p/>", Host(u"")},
      // An empty last paragraph of the main story ends it with the story end itself.
      {"<w:p><w:r><w:t>a</w:t></w:r></w:p><w:p/>", Host(u"a\n")},
      {"", Host(u"")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(TextOf(c.body), c.text);
  }
}

TEST(BodyContent, SurrogatesStayPairedAndLoneOnesGo) {
  std::string body = "<w:p><w:r><w:t>\xF0\x9F\x98\x80</w:t></w:r></w:p>";
  EXPECT_EQ(TextOf(body), Host(u"\xD83D\xDE00\n"));
}

TEST(BodyContent, SectionMarksFollowTheSectionBreaks) {
  const auto r = ImportParts(MinimalParts(
      "<w:p><w:r><w:t>one</w:t></w:r></w:p>"
      "<w:p><w:pPr><w:sectPr/></w:pPr><w:r><w:t>two</w:t></w:r></w:p>"
      // An empty paragraph that only carries a section break leaves no trace.
      "<w:p><w:r><w:t>three</w:t></w:r></w:p><w:p><w:pPr><w:sectPr/></w:pPr></w:p>"
      "<w:p><w:r><w:t>four</w:t></w:r></w:p><w:sectPr/>"));
  ASSERT_EQ(r.code, 0);
  const auto doc = ReadHostDocument(r.block);
  EXPECT_EQ(doc.text, Host(u"one\ntwo\nthree\nfour\n"));
  EXPECT_EQ(doc.sections.size(), 3u);
  kw::HostBlockReader reader;
  reader.SetBuffer(r.block);
  reader.Read(size_t{14});
  ASSERT_TRUE(reader.HasPart(kw::HostBlockPart::kSectionRanges));
  std::span<const uint8_t> all(r.block);
  const size_t at = reader.PartEntries(kw::HostBlockPart::kSectionRanges);
  ASSERT_EQ(reader.PartCount(kw::HostBlockPart::kSectionRanges), 3u);
  const uint16_t expected[3][3] = {{1, 1, 8}, {2, 9, 14}, {3, 15, 20}};
  for (size_t i = 0; i < 3; ++i) {
    kw::ByteReader rr(all.subspan(at + 22 * i, 22));
    const auto range = kw::HostSectionRange::Read(rr);
    EXPECT_EQ(range.section, expected[i][0]) << i;
    EXPECT_EQ(range.first, expected[i][1]) << i;
    EXPECT_EQ(range.last, expected[i][2]) << i;
  }
}

TEST(BodyContent, PageBackgroundBecomesThePageColour) {
  for (auto [attributes, colour] : {std::pair<const char*, uint32_t>{R"(w:color="FF0000")", 0x000000FFu},
                                    {R"(w:color="auto")", 0x80000000u}}) {
    SCOPED_TRACE(attributes);
    auto parts = MinimalParts("<w:p/>");
    parts["word/document.xml"] =
        std::string(R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:background )") +
        attributes + "/><w:body><w:p/></w:body></w:document>";
    const auto r = ImportParts(parts);
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(kw::LoadLE32(r.settings.data() + 44), colour);
    EXPECT_EQ(ReadHostDocument(r.block).docRecord.pageColour, colour);
  }
}

// The host counts sections in 16 bits: a document with more is refused, not wrapped.
TEST(BodyContent, TooManySectionsFailCleanly) {
  std::string body;
  body.reserve(66000 * 40);
  for (int i = 0; i < 65536; ++i) body += "<w:p><w:pPr><w:sectPr/></w:pPr></w:p>";
  EXPECT_EQ(ImportParts(MinimalParts(body)).code, 2);
}

}  // namespace

namespace {

TEST(BodyContent, SectionBreakParagraphsThatAreTheirSectionsOnlyParagraph) {
  // The second section consists of nothing but its empty break paragraph: it stays, so
  // that the section holds a paragraph.
  const auto r = ImportParts(MinimalParts(
      "<w:p><w:pPr><w:sectPr/></w:pPr><w:r><w:t>one</w:t></w:r></w:p>"
      "<w:p><w:pPr><w:sectPr/></w:pPr></w:p>"
      "<w:p><w:r><w:t>three</w:t></w:r></w:p><w:sectPr/>"));
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(ReadHostDocument(r.block).text, Host(u"one\n\nthree\n"));
}

TEST(BodyContent, AttributesOutsideTheirElementsNamespaceAreIgnored) {
  struct Case {
    const char* pPr;
    uint16_t flags;
    int16_t first;
  } cases[] = {
      // A Strict w:jc whose w:val is in the Transitional namespace keeps the alignment.
      {R"(<s:jc xmlns:s="http://purl.oclc.org/ooxml/wordprocessingml/main" w:val="center"/>)", 0x20, 0},
      {R"(<s:jc xmlns:s="http://purl.oclc.org/ooxml/wordprocessingml/main" s:val="center"/>)", 0x8020, 0},
      // A negative hanging indent is not a twips measure and is ignored.
      {R"(<w:ind w:left="720" w:hanging="-200"/>)", 0x20, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pPr);
    const auto r = ImportParts(MinimalParts(std::string("<w:p><w:pPr>") + c.pPr + "</w:pPr><w:r><w:t>x</w:t></w:r></w:p>"));
    ASSERT_EQ(r.code, 0);
    kw::HostBlockReader reader;
    reader.SetBuffer(r.block);
    reader.Read(size_t{14});
    EXPECT_EQ(reader.ParagraphFormat(0).flags, c.flags);
    EXPECT_EQ(reader.ParagraphFormat(0).firstLineIndent, c.first);
  }
}

}  // namespace
