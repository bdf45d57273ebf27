// The checker and the dump over built documents, crafted faults and every truncation.
#include "host/host_document_check.h"

#include <gtest/gtest.h>

#include <functional>

#include "host/host_block_reader.h"
#include "host/host_document.h"
#include "host/host_document_builder.h"
#include "host/host_document_description.h"
#include "host/host_document_dump.h"
#include "host/host_objects.h"

namespace kw {
namespace {

// Builds one body block spread over two sections, with enough kinds of record for the tests below
// to write their faults into. The block's text comes to "Hello ", U+0001, "link", U+000A, "cell",
// U+0000. The byte offsets patched later depend on these strings, so changing one of them moves
// the positions the tests mean to hit.
HostDescDocument Rich() {
  HostDescDocument doc;
  HostDescParagraph p1;
  HostDescRun a;
  a.text = u"Hello \u0001";
  HostDescRun b;
  b.text = u"link";
  b.fieldId = 1;
  b.fieldKind = hostfield::kLinkExternal;
  p1.runs = {a, b};
  HostDescParagraph p2;
  HostDescRun c;
  c.text = u"cell";
  p2.runs = {c};
  // Section numbers count from 1, so this paragraph lies in doc.sections[1].
  p2.section = 2;
  doc.body.paragraphs = {p1, p2};
  auto& ex = doc.body.Extras(0);
  ex.bookmarks.push_back({1, 5, u"bm"});
  ex.revisions.push_back({2, 3, u"Ann", 5, kRevisionDeletion});
  HostDescTable t;
  t.firstParagraph = 1;
  ex.tables.push_back(t);
  // A picture without bytes: the 20-byte head and the 26-byte picture record.
  std::vector<uint8_t> obj(46, 0);
  StoreLE32(&obj[0], 0x8000);
  // Offset 16 of the head holds the length of what follows the head: 20 + 26 = 46, the size of the
  // whole buffer. The second 26, at offset 24, lies inside the picture record.
  StoreLE32(&obj[16], 26);
  StoreLE16(&obj[22], 220);
  StoreLE32(&obj[24], 26);
  // This object pairs with the single U+0001 in the first run. The checker compares the two
  // counts, so adding or removing one without the other makes the document invalid.
  ex.inlineObjects.push_back(obj);
  doc.record.title = u"Title";
  HostDescStyle st;
  st.name = u"Normal";
  // The body leaves out the 4-byte length that leads a style record, so offsets counted from the
  // record's start are reduced by 4 here.
  st.body.assign(docrec::kStyleFixedSize - 4, 0);
  StoreLE16(&st.body[docrec::kStyleBuiltinIndex - 4], 1);  // built-in style 0
  doc.record.styles = {st};
  doc.sections.resize(2);
  doc.sections[0].stories[static_cast<size_t>(HostStoryKind::kDefaultHeader)] = PlainStory(u"head");
  // A link holds the 1-based number of a section before its own: the second section points to the
  // first one's default header.
  doc.sections[1].links[static_cast<size_t>(HostStoryKind::kDefaultHeader)] = 1;
  doc.sections[1].stories[static_cast<size_t>(HostStoryKind::kEvenFooter)] = PlainStory(u"even");
  return doc;
}

// Gives one line per violation, so a comparison with "" holds only for an empty list, and a
// failure prints each offset and message.
std::string Describe(const std::vector<HostViolation>& v) {
  std::string s;
  for (const auto& x : v) s += std::to_string(x.offset) + ": " + x.message + "\n";
  return s;
}

TEST(HostDocumentCheck, BuiltDocumentsAreValid) {
  EXPECT_EQ(Describe(CheckHostDocument(BuildSmallestHostDocument())), "");
  EXPECT_EQ(Describe(CheckHostDocument(BuildHostDocument(Rich()))), "");
}

// Looks for part of a message in the whole list, because a single edit may upset several checks
// and the expected one need not come first.
bool Mentions(const std::vector<HostViolation>& v, const std::string& text) {
  for (const auto& x : v)
    if (x.message.find(text) != std::string::npos) return true;
  return false;
}

TEST(HostDocumentCheck, FaultsAreAllReportedWithOffsets) {
  HostDocLayout lay;
  const auto good = BuildHostDocument(Rich(), &lay);
  HostBlockReader r;
  r.SetBuffer(good);
  // Reads the intact document only to learn where its tables lie. The offsets count from the start
  // of the buffer, so the edits can apply them to copies.
  r.Read(lay.blockOffsets[0], 0);
  const size_t runs = r.PartEntries(HostBlockPart::kRuns);
  const size_t paras = r.PartEntries(HostBlockPart::kParagraphs);
  const size_t ranges = r.PartEntries(HostBlockPart::kSectionRanges);
  const size_t sec1 = lay.sectionOffsets[1];
  // The text starts 4 bytes into the block and takes 2 bytes a character. So + 4 + 12 hits index
  // 6, the U+0001, and + 4 + 2 hits index 1, which the message counts from 1 as position 2. Run
  // entries are 20 bytes apart, so runs + 20 + 2 lies in the second. The style record starts at 60
  // because the title takes 12 bytes after the 48-byte header.
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> edit;
    const char* expect;
  } cases[] = {
      {"version", [](auto& d) { StoreLE16(&d[0], 1700); }, "format version 1700"},
      {"run gap", [&](auto& d) { StoreLE16(&d[runs + 20 + 2], 9); }, "run 2 starts at 9"},
      {"font index", [&](auto& d) { StoreLE16(&d[runs], 7); }, "names font 7"},
      {"paragraph end", [&](auto& d) { StoreLE16(&d[paras + 4], 5); }, "paragraph 1 does not end on U+000A"},
      // Used to read the character before the text.
      {"paragraph ending at 0", [&](auto& d) { StoreLE16(&d[paras + 2], 0); StoreLE16(&d[paras + 4], 0); },
       "paragraph 1 ends at 0"},
      {"format index", [&](auto& d) { StoreLE16(&d[paras], 0); }, "names format 0"},
      {"section number", [&](auto& d) { StoreLE16(&d[ranges + 22], 3); }, "names section 3 of 2"},
      {"first range", [&](auto& d) { StoreLE16(&d[ranges + 2], 2); }, "section range 1 starts at 2"},
      {"link forward", [&](auto& d) { StoreLE16(&d[sec1 + 42], 2); }, "not to an earlier section"},
      {"object count", [&](auto& d) { StoreLE16(&d[lay.blockOffsets[0] + 4 + 12], 'x'); },
       "0 object characters (U+0001) for 1 inline objects"},
      {"an anchor left in the text", [&](auto& d) { StoreLE16(&d[lay.blockOffsets[0] + 4 + 2], 0xFDD5); },
       "1 object anchors (U+FDD0..U+FDEF) left in the text, the first at 2"},
      {"trailing bytes", [](auto& d) { d.push_back(0); }, "1 bytes after the last section"},
      {"invalid record", [&](auto& d) { StoreLE16(&d[lay.docRecordOffset], 20); }, "document record is not valid"},
      // Used to read the story flags past the document's end.
      {"section record of 8 bytes at the end", [&](auto& d) { StoreLE32(&d[sec1], 8); d.resize(sec1 + 8); },
       "section record 2 cannot be read (code 9)"},
      {"cut block", [&](auto& d) { d.resize(lay.blockOffsets[0] + 40); }, "cannot be read (code 2)"},
      // The one style record follows the 48-byte record header and the title.
      {"style parent", [&](auto& d) { StoreLE16(&d[lay.docRecordOffset + 60 + docrec::kStyleParent], 2); },
       "style record 1 names parent style 2 of 1"},
      {"next style", [&](auto& d) { StoreLE16(&d[lay.docRecordOffset + 60 + docrec::kStyleNext], 0x8001); },
       "style record 1 names next style 32769 of 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case edits a fresh copy, so no fault carries over into the next.
    auto d = good;
    c.edit(d);
    auto v = CheckHostDocument(d);
    EXPECT_TRUE(Mentions(v, c.expect)) << Describe(v);
  }
  // Two faults at once: both are reported, in offset order.
  auto d = good;
  StoreLE16(&d[0], 1700);
  StoreLE16(&d[runs], 7);
  auto v = CheckHostDocument(d);
  // Stops the test here if fewer came back, since v[0] is read next.
  ASSERT_GE(v.size(), 2u);
  // The version field sits at the start of the buffer, so its violation must sort before the one
  // for the run.
  EXPECT_EQ(v[0].offset, 0u);
  EXPECT_TRUE(Mentions(v, "names font 7"));
}

// A text frame's record holds a host document of its own, which is checked as one (its
// blocks without section ranges), and dump shows its text.
TEST(HostDocumentCheck, TextFramesAreCheckedAsDocuments) {
  const auto good = BuildHostDocument(ParseHostDescription(
      "paragraph\nrun : A frame \\u0001 here.\nframe inline width=1000 height=500\nparagraph\nrun : Inside.\nend\n"));
  EXPECT_EQ(Describe(CheckHostDocument(good)), "");
  EXPECT_NE(DumpHostDocument(good).find("\"text\": \"Inside.\\u0000\""), std::string::npos);
  HostBlockReader r;
  r.SetBuffer(good);
  // The first block follows the document header directly. The same holds inside the frame, where
  // the messages give its place as "block at 14".
  r.Read(HostDocHeader::kSize, 0);
  ASSERT_EQ(r.Count(HostCount::kInlineObjects), 1u);
  // The reader hands out a view into the buffer, so the pointer difference is the object's offset
  // in the document. Adding the inline head's size gives the start of the frame's own document.
  const size_t frame = static_cast<size_t>(r.InlineObject(0).data() - good.data()) + recsize::kInlineHead;
  HostBlockReader inner;
  inner.SetBuffer(std::span<const uint8_t>(good).subspan(frame));
  inner.Read(HostDocHeader::kSize, 0);
  // The inner reader sees only the subspan and counts from the frame's start. Adding the frame's
  // offset makes the position usable on the whole buffer.
  const size_t innerRuns = frame + inner.PartEntries(HostBlockPart::kRuns);
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> edit;
    const char* expect;
  } cases[] = {
      {"version", [&](auto& d) { StoreLE16(&d[frame], 1700); }, "a text frame: format version 1700"},
      {"font", [&](auto& d) { StoreLE16(&d[innerRuns], 9); }, "a text frame: block at 14: run 1 names font 9"},
      {"an anchor left", [&](auto& d) { StoreLE16(&d[frame + HostDocHeader::kSize + 4], 0xFDD0); },
       "a text frame: block at 14: 1 object anchors"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto d = good;
    c.edit(d);
    const auto v = CheckHostDocument(d);
    EXPECT_TRUE(Mentions(v, c.expect)) << Describe(v);
  }
  // Frames in frames in frames: the check stops at a depth of its own.
  std::string text = "paragraph\nrun : x\n";
  // Each turn wraps the text so far in one more frame, giving 12 levels around the innermost
  // paragraph. Every level brings its own U+0001, so the object counts agree and depth is what
  // gets reported.
  for (int i = 0; i < 12; ++i) text = "paragraph\nrun : \\u0001\nframe inline width=10 height=10\n" + text + "end\n";
  EXPECT_TRUE(Mentions(CheckHostDocument(BuildHostDocument(ParseHostDescription(text))), "nested deeper than 8"));
}

TEST(HostDocumentDump, ShowsRecordsByName) {
  std::string json = DumpHostDocument(BuildHostDocument(Rich()));
  for (const char* needle : {"\"version\": 1800", "\"text\": \"Hello \\u0001link\\u000acell\\u0000\"",
                             "\"fieldKind\": \"linkExternal\"", "\"face\": \"Arial\"", "\"alignment\": \"left\"",
                             "\"kind\": \"deletion\"", "\"author\": \"Ann\"", "\"title\": \"Title\"",
                             "\"name\": \"Normal\"", "\"builtinIndex\": 0", "\"listFlags\": []",
                             "\"kind\": \"evenFooter\"", "\"link\": 1", "\"type\": \"picture\"",
                             "\"pageBorder\""}) {
    EXPECT_NE(json.find(needle), std::string::npos) << needle << "\n" << json;
  }
  // Holds only while no text in Rich() contains this word, as the search covers the whole dump.
  EXPECT_EQ(json.find("error"), std::string::npos);
  auto smallest = BuildSmallestHostDocument();
  // A cut document does not make the dump throw: the reader's code appears in the JSON as an error
  // value.
  smallest.resize(100);
  std::string cut = DumpHostDocument(smallest);
  EXPECT_NE(cut.find("\"error\": 2"), std::string::npos) << cut;
}

// Every prefix of a rich document goes through the dump and the checker without a read
// outside it (the sanitizer build proves it) and without an escape other than kw::exception.
TEST(HostDocumentCheck, EveryTruncationIsHandled) {
  const auto good = BuildHostDocument(Rich());
  // Stops short of the full size, because the complete document is valid and would fail the first
  // expectation. The empty prefix is included and must be reported too.
  for (size_t n = 0; n < good.size(); ++n) {
    // The vector holds exactly n bytes, so a read past the cut leaves the allocation, where a
    // sanitizer can see it. A span over the full buffer would hide it.
    std::vector<uint8_t> d(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_FALSE(CheckHostDocument(d).empty()) << n;
    std::string json = DumpHostDocument(d);
    EXPECT_FALSE(json.empty());
  }
}

}  // namespace
}  // namespace kw
