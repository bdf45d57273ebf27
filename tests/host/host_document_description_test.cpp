// The text form of a host document description.
#include "host/host_document_description.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "host/host_block_reader.h"
#include "host/host_document.h"
#include "host/host_document_check.h"

namespace kw {
namespace {

// Opens in binary so the bytes arrive unchanged. A file that cannot be opened gives an empty
// string instead of a failure here, and the callers notice it through their counts.
std::string ReadFixture(const char* name) {
  std::ifstream in(std::string(DOCX_TEST_DATA) + "/host/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(HostDocumentDescription, FixtureBuildsAValidDocument) {
  HostDescDocument desc = ParseHostDescription(ReadFixture("two_sections.txt"));
  ASSERT_EQ(desc.body.paragraphs.size(), 3u);
  // The second paragraph closes the first block, so the third paragraph starts the second one,
  // whose extras are Extras(1).
  EXPECT_TRUE(desc.body.paragraphs[1].endBlock);
  EXPECT_EQ(desc.body.paragraphs[1].runs[1].fieldKind, hostfield::kLinkBookmark);
  EXPECT_EQ(desc.body.paragraphs[2].runs[0].text, u"Second section \u00e9");
  ASSERT_EQ(desc.sections.size(), 2u);
  // The link holds the 1-based number of the first section, not an index into desc.sections.
  EXPECT_EQ(desc.sections[1].links[static_cast<size_t>(HostStoryKind::kDefaultHeader)], 1u);
  EXPECT_TRUE(desc.sections[0].stories[static_cast<size_t>(HostStoryKind::kFirstFooter)].has_value());
  EXPECT_EQ(desc.body.Extras(1).bookmarks.size(), 1u);  // after `block`: the second block's
  auto doc = BuildHostDocument(desc);
  auto violations = CheckHostDocument(doc);
  // Reports each violation as a failure of its own, so one run shows them all.
  for (const auto& v : violations) ADD_FAILURE() << v.offset << ": " << v.message;
}

// The bytes of the document record and of the first text block of a built document.
struct Built {
  std::vector<uint8_t> bytes;
  HostDocLayout layout;
  // The view runs from the record's start to the end of the buffer, past the record itself. It
  // points into bytes, so the Built must outlive it.
  std::span<const uint8_t> Record() const { return std::span(bytes).subspan(layout.docRecordOffset); }
};
Built Build(const char* text) {
  Built b;
  b.bytes = BuildHostDocument(ParseHostDescription(text), &b.layout);
  return b;
}

TEST(HostDocumentDescription, StyleLinesLayTheirFieldsAtTheRecordsOffsets) {
  Built b = Build(
      "style font=Courier\\u0020New size=280 bold left=360 after=120 border=0xFF shading=0xFF00 : Body\n"
      "list lowerRoman level=2 start=3 restart suffix=space prefix=Art. suffixtext=:: colour=0x0000FF\n"
      "style char parent=1 next=-1 italic : Emphasis\n"
      "style Plain old form\n"
      "paragraph\nrun : x\n");
  const auto rec = b.Record();
  const size_t first = docrec::kHeaderSize;  // no title, no location
  EXPECT_EQ(LoadLE16(&rec[first + docrec::kStyleType]), 1u);
  const HostFontEntry font = ReadRecordAt<HostFontEntry>(rec, first + docrec::kStyleFontRequest);
  EXPECT_EQ(font.FaceName(), "Courier New");
  // The size is stored negated as the font height, and bold becomes weight 700.
  EXPECT_EQ(font.height, -280);
  EXPECT_EQ(font.weight, 700);
  const HostParagraphFormat format = ReadRecordAt<HostParagraphFormat>(rec, first + docrec::kStyleParaFormat);
  EXPECT_EQ(format.leftIndent, 360);
  EXPECT_EQ(format.spaceAfter, 120u);
  const HostParagraphFormatExt list = ReadRecordAt<HostParagraphFormatExt>(rec, first + docrec::kStyleListRecord);
  EXPECT_EQ(list.listKind, 7u);
  EXPECT_EQ(list.listLevel, 2u);
  // The start number lands in value14, and restart sets the lowest bit of value5.
  EXPECT_EQ(list.value14, 3u);
  EXPECT_EQ(list.value5 & 1, 1);
  // The suffix is stored as a character code: 32 for space here, 9 for tab in the next test.
  EXPECT_EQ(list.separator, 32u);
  EXPECT_EQ(LoadLE32(&rec[first + docrec::kStyleBorderColour]), 0xFFu);
  EXPECT_EQ(LoadLE32(&rec[first + docrec::kStyleShadingColour]), 0xFF00u);
  EXPECT_EQ(LoadLE32(&rec[first + docrec::kStyleNumberColour]), 0x0000FFu);
  // The list texts are names of the document record, 1-based.
  HostDocRecordHeader h = ReadRecordAt<HostDocRecordHeader>(rec, 0);
  EXPECT_EQ(h.styleCount, 3u);
  std::vector<std::u16string> names;
  LoadNameList(rec, names);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Art.", u"::"}));
  EXPECT_EQ(list.nameIndex16, 1u);
  EXPECT_EQ(list.nameIndex18, 2u);
  // A style record begins with its own length, so adding that to its offset leads to the next
  // record. The third is reached the same way.
  const size_t second = first + LoadLE32(&rec[first]);
  EXPECT_EQ(LoadLE16(&rec[second + docrec::kStyleType]), 2u);
  // The parent is the 1-based number of the first style. Casting to int16_t turns the stored
  // 0xFFFF of next back into -1.
  EXPECT_EQ(static_cast<int16_t>(LoadLE16(&rec[second + docrec::kStyleParent])), 1);
  EXPECT_EQ(static_cast<int16_t>(LoadLE16(&rec[second + docrec::kStyleNext])), -1);
  const size_t third = second + LoadLE32(&rec[second]);
  // A style line without a colon still makes a paragraph style, type 1.
  EXPECT_EQ(LoadLE16(&rec[third + docrec::kStyleType]), 1u);
}

TEST(HostDocumentDescription, ListLinesGiveParagraphsTheirRecordAndBlockNames) {
  Built b = Build(
      "paragraph left=720 first=-360\nlist bullet bullet=0x25CF bulletfont=Arial suffix=tab colour=0xFF\n"
      "run : item\n"
      "paragraph\nrun : plain\n"
      "bookmark 1 2 mark\n");
  HostBlockReader r;
  r.SetBuffer(b.bytes);
  // The flag makes the reader gather the block's names, which the NameAt lookups below rely on.
  r.Read(b.layout.blockOffsets[0], HostBlockReader::kCollectNames);
  ASSERT_EQ(r.ParagraphCount(), 2u);
  // Format indexes in paragraphs count from 1 while ParagraphFormatExt takes an index from 0,
  // hence the subtraction.
  const HostParagraphFormatExt ext = *r.ParagraphFormatExt(r.Paragraph(0).formatIndex - 1u);
  EXPECT_EQ(ext.listKind, 2u);
  EXPECT_EQ(ext.value20, 0x25CFu);
  EXPECT_EQ(ext.separator, 9u);
  EXPECT_EQ(ext.borderColour, 0xFFu) << "the number's colour";
  EXPECT_EQ(r.NameAt(ext.nameIndex22), u"Arial");
  // A paragraph without a list line still has an extended format, with kind 1 where the bullet
  // above has 2.
  EXPECT_EQ(r.ParagraphFormatExt(r.Paragraph(1).formatIndex - 1u)->listKind, 1u);
  EXPECT_EQ(r.NameAt(r.Bookmark(0).NameIndex()), u"mark") << "the extras' names follow";
  for (const auto& v : CheckHostDocument(b.bytes)) ADD_FAILURE() << v.offset << ": " << v.message;
}

TEST(HostDocumentDescription, StylesAndListsFixtureIsValid) {
  HostDescDocument desc = ParseHostDescription(ReadFixture("styles-lists.txt"));
  EXPECT_EQ(desc.record.styles.size(), 9u);
  for (const auto& v : CheckHostDocument(BuildHostDocument(desc))) ADD_FAILURE() << v.offset << ": " << v.message;
}

TEST(HostDocumentDescription, BadLinesAreCode1WithTheirNumber) {
  // Some entries fail through their place, not their wording: an end with nothing open, a list
  // with no paragraph before it, or a list after a header's end, where the header's paragraph is
  // no longer within reach.
  const char* bad[] = {"paragraph align=sideways", "run bold no colon", "frobnicate", "end",
                       "header default\nsection", "bookmark 1 x name", "run : \\uZZZZ", "link header middle 1",
                       "list decimal", "paragraph\nlist decimal before=ab", "paragraph\nlist decimal wobble",
                       "style wobble : Name", "header default\nparagraph\nend\nlist bullet"};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    // Starts at 0, so a parser that throws without setting the line number fails the check below.
    size_t line = 0;
    try {
      ParseHostDescription(std::string("# first\n") + text, &line);
      ADD_FAILURE() << "accepted";
    } catch (const kw::exception& e) {
      EXPECT_EQ(e.code, 1u);
      EXPECT_GE(line, 2u);
    }
  }
}

}  // namespace
}  // namespace kw
