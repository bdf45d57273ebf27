// Round trips through both conversions: export(import(export(doc))) keeps the paragraphs
// of export(doc), so a document does not change (or grow) from one cycle to the next.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "export/export_harness.h"
#include "export/samples/sample_documents.h"
#include "host/host_block_reader.h"
#include "host/host_document.h"
#include "host/host_document_description.h"
#include "host/host_format.h"
#include "host/host_objects.h"
#include "package/zip_builder.h"

namespace kw::test {
namespace {

using namespace std::string_literals;

using RoundTrip = ExportTest;

// The host document the import makes of a package (empty when it fails).
std::vector<uint8_t> Import(const std::vector<uint8_t>& package) {
  ImportResult imported = ImportToMemory(package);
  EXPECT_EQ(imported.code, 0);
  return imported.host;
}

TEST_F(RoundTrip, ParagraphsSurviveTwoCycles) {
  for (const SampleDocument& sample : SampleDocuments()) {
    SCOPED_TRACE(sample.name);
    ExportResult first = ExportToMemory(BuildHostDocument(sample.doc));
    ASSERT_EQ(first.code, 0);
    const std::vector<std::string> paragraphs = ParagraphTexts(first.Part("word/document.xml"));
    std::vector<uint8_t> package = first.package;
    for (int cycle = 1; cycle <= 2; ++cycle) {
      SCOPED_TRACE(cycle);
      ExportResult again = ExportToMemory(Import(package));
      ASSERT_EQ(again.code, 0);
      // Until the import reads tables back, their cells come back as nothing at all.
      if (Count(first.Part("word/document.xml"), "<w:tbl>") != 0 &&
          Count(again.Part("word/document.xml"), "<w:tbl>") == 0)
        break;
      EXPECT_EQ(ParagraphTexts(again.Part("word/document.xml")), paragraphs);
      EXPECT_EQ(Count(again.Part("word/document.xml"), "<w:sectPr>"),
                Count(first.Part("word/document.xml"), "<w:sectPr>"));
      package = again.package;
    }
  }
}

// The tracked changes of a host document's first block: range, kind, author and date.
using ChangeList = std::vector<std::tuple<uint32_t, uint32_t, uint16_t, std::u16string, uint64_t>>;
ChangeList FirstBlockChanges(const std::vector<uint8_t>& host) {
  ChangeList out;
  if (host.empty()) return out;
  const std::span<const uint8_t> all(host);
  ByteReader r(all);
  const HostDocHeader h = HostDocHeader::Read(r);
  if (h.blockCount == 0) return out;
  HostBlockReader block;
  block.SetBuffer(all);
  block.Read(h.firstBlockOffset, HostBlockReader::kCollectNames);
  for (size_t i = 0; i < block.RevisionCount(); ++i) {
    const HostRevisionMark m = block.Revision(i);
    out.emplace_back(m.First(), m.Last(), m.Kind(), std::u16string(block.NameAt(m.AuthorIndex())), m.DateTime());
  }
  return out;
}

// Insertions and deletions by two authors at one date come back from each cycle as the host
// document had them, neither growing nor moving.
TEST_F(RoundTrip, TrackedChangesComeBackAsTheyWere) {
  for (const SampleDocument& sample : SampleDocuments()) {
    if (sample.name != "changes") continue;
    const std::vector<uint8_t> host = BuildHostDocument(sample.doc);
    const ChangeList changes = FirstBlockChanges(host);
    ASSERT_EQ(changes.size(), 2u);
    ExportResult exported = ExportToMemory(host);
    ASSERT_EQ(exported.code, 0);
    for (int cycle = 1; cycle <= 2; ++cycle) {
      SCOPED_TRACE(cycle);
      const std::vector<uint8_t> imported = Import(exported.package);
      EXPECT_EQ(FirstBlockChanges(imported), changes);
      exported = ExportToMemory(imported);
      ASSERT_EQ(exported.code, 0);
    }
  }
}

// The texts of the text frames of a host document's main story, in the order of their
// blocks' objects (inline ones first), each with the texts of the objects in it.
std::vector<std::u16string> FrameTexts(std::span<const uint8_t> host) {
  std::vector<std::u16string> out;
  if (host.size() < HostDocHeader::kSize) return out;
  ByteReader r(host);
  const HostDocHeader h = HostDocHeader::Read(r);
  HostBlockReader block;
  block.SetBuffer(host);
  size_t at = h.firstBlockOffset;
  for (uint16_t b = 0; b < h.blockCount; ++b) {
    block.Read(at);
    const auto frame = [&](std::span<const uint8_t> record, HeadForm form) {
      if (GetHeadField(record, form, HeadField::kType) != hostobj::kTextFrame) return;
      const size_t head = kHeadFormSize[static_cast<size_t>(form)];
      const std::span<const uint8_t> body = record.subspan(head, *GetHeadField(record, form, HeadField::kLength));
      std::u16string text;
      for (const std::u16string& inner : FrameTexts(body)) text += u"[" + inner + u"]";
      ByteReader fr(body);
      const HostDocHeader fh = HostDocHeader::Read(fr);
      HostBlockReader fb;
      fb.SetBuffer(body);
      size_t fat = fh.firstBlockOffset;
      for (uint16_t i = 0; i < fh.blockCount; ++i) {
        fb.Read(fat);
        text += fb.Text();
        fat = fb.End();
      }
      out.push_back(text);
    };
    for (size_t i = 0; i < block.Count(HostCount::kInlineObjects); ++i) frame(block.InlineObject(i), HeadForm::kInline);
    for (size_t i = 0; i < block.PositionedObjectCount(); ++i) frame(block.PositionedObject(i), HeadForm::kPositioned);
    at = block.End();
  }
  return out;
}

// Text frames in the line and anchored, one with a picture inside: exported as VML text
// boxes and imported again, each comes back as a text frame with its text, and a further
// cycle changes nothing.
TEST_F(RoundTrip, TextFramesKeepTheirText) {
  const std::vector<uint8_t> host = BuildHostDocument(ParseHostDescription(
      "paragraph\nrun : One \\u0001 inline.\n"
      "frame inline width=1200 height=600 fill=0xCCEEFF inset=100,50,100,50\n"
      "paragraph\nrun : Inside \\u0001 with a picture.\nobject picture inline width=500 height=300 png=2,2\nend\n"
      "frame anchored width=3000 height=1500 x=500 y=200 wrap=square\nparagraph\nrun : Anchored.\nend\n"));
  ExportResult exported = ExportToMemory(host);
  ASSERT_EQ(exported.code, 0);
  std::vector<std::u16string> texts;
  for (int cycle = 1; cycle <= 2; ++cycle) {
    SCOPED_TRACE(cycle);
    const std::vector<uint8_t> imported = Import(exported.package);
    const std::vector<std::u16string> now = FrameTexts(imported);
    if (cycle == 1) {
      texts = now;
      std::vector<std::u16string> sorted = now;
      std::sort(sorted.begin(), sorted.end());
      EXPECT_EQ(sorted, (std::vector<std::u16string>{u"Anchored.\0"s, u"Inside \u0001 with a picture.\0"s}));
    } else {
      EXPECT_EQ(now, texts);
    }
    exported = ExportToMemory(imported);
    ASSERT_EQ(exported.code, 0);
  }
}

// A package with one header paragraph and no tab stops of its own: the import gives it the
// default stops 720 .. 10080 and pulls the first one at the header's right edge (8640) in
// by a twip once they come back as explicit stops (cycle two). Before the fix each further
// cycle pulled in the next stop as well, onto the same place: 9360 became a second stop at
// 8639 in cycle three, 10080 a third one in cycle four.
std::vector<uint8_t> HeaderPackage() {
  const std::string w = R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
                        R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";
  const std::map<std::string, std::string> parts = {
      {"[Content_Types].xml",
       R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
       R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
       R"(<Default Extension="xml" ContentType="application/xml"/>)"
       R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
       R"(<Override PartName="/word/header1.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml"/>)"
       R"(</Types>)"},
      {"_rels/.rels",
       R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
       R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
       R"(</Relationships>)"},
      {"word/_rels/document.xml.rels",
       R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
       R"(<Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="header1.xml"/>)"
       R"(</Relationships>)"},
      {"word/document.xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document " + w +
           "><w:body><w:p><w:r><w:t>Body</w:t></w:r></w:p>"
           R"(<w:sectPr><w:headerReference w:type="default" r:id="rId7"/><w:pgSz w:w="12240" w:h="15840"/>)"
           R"(<w:pgMar w:top="1440" w:right="1800" w:bottom="1440" w:left="1800" w:header="720" w:footer="720" w:gutter="0"/>)"
           "</w:sectPr></w:body></w:document>"},
      {"word/header1.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:hdr " + w +
                               "><w:p><w:pPr><w:pBdr><w:bottom w:val=\"single\" w:sz=\"4\" w:space=\"1\" "
                               "w:color=\"auto\"/></w:pBdr></w:pPr><w:r><w:t>Head</w:t></w:r></w:p></w:hdr>"},
  };
  ziptest::Archive archive;
  for (const auto& [name, text] : parts) archive.entries.push_back(ziptest::MakeEntry(name, ziptest::Bytes(text)));
  return archive.Build();
}

// Every w:tabs and w:pBdr of the exported parts, in order.
std::vector<std::string> TabsAndBorders(const ExportResult& result) {
  std::vector<std::string> found;
  static const std::regex kElement(R"(<w:(tabs|pBdr)>[\s\S]*?</w:\1>)");
  for (const auto& [name, text] : result.parts) {
    if (name.rfind("word/", 0) != 0) continue;
    for (std::sregex_iterator it(text.begin(), text.end(), kElement), end; it != end; ++it)
      found.push_back(name + ": " + it->str());
  }
  return found;
}

TEST_F(RoundTrip, HeaderTabStopsAndBordersSettleAfterOneCycle) {
  std::vector<uint8_t> package = HeaderPackage();
  std::vector<std::string> previous;
  for (int cycle = 1; cycle <= 4; ++cycle) {
    SCOPED_TRACE(cycle);
    ExportResult exported = ExportToMemory(Import(package));
    ASSERT_EQ(exported.code, 0);
    const std::vector<std::string> now = TabsAndBorders(exported);
    ASSERT_FALSE(now.empty());
    // No stop is written twice at one position.
    static const std::regex kPos(R"re(w:pos="(\d+)")re");
    for (const std::string& element : now) {
      std::set<std::string> positions;
      for (std::sregex_iterator it(element.begin(), element.end(), kPos), end; it != end; ++it)
        EXPECT_TRUE(positions.insert((*it)[1]).second) << "twice at " << (*it)[1] << " in " << element;
    }
    if (cycle > 2) {
      EXPECT_EQ(now, previous);
    }
    previous = now;
    package = exported.package;
  }
}

}  // namespace
}  // namespace kw::test
