// The export of objects, through QX_Export: the parts an object's record gives (media,
// custom XML, embeddings, content types, relationships) and the w:drawing runs in the body,
// with their places, sizes, wrap and z-order.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>

#include "drawing/export/object_export_state.h"
#include "export/export_harness.h"
#include "host/host_document_description.h"
#include "platform/metafile/metafile_writer.h"
#include "platform/ole/compound_file.h"
#include "platform/ole/compound_file_builder.h"
#include "platform/ole/presentation_stream.h"
#include "util/base64.h"

namespace kw::test {
namespace {

using ObjectExport = ExportTest;

ExportResult ExportDescription(const std::string& text) {
  return ExportToMemory(BuildHostDocument(ParseHostDescription(text)));
}

// The part without the line feeds and tabs of its indentation.
std::string Compact(const std::string& xml) {
  std::string out;
  for (size_t i = 0; i < xml.size(); ++i) {
    if (xml[i] == '\n') {
      while (i + 1 < xml.size() && xml[i + 1] == '\t') ++i;
      continue;
    }
    out += xml[i];
  }
  return out;
}

std::vector<std::string> Matches(const std::string& text, const std::string& pattern) {
  std::vector<std::string> out;
  const std::regex re(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
    out.push_back((*it)[1].str());
  return out;
}

// The corpus's package object, a storage without presentation cache.
std::vector<uint8_t> PackageObject() {
  std::ifstream in(std::string(DOCX_TEST_DATA) + "/platform/ole/package-object.bin", std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The bytes of a storage as an object line's field.
std::string StorageField(const std::vector<uint8_t>& storage) {
  std::string text;
  Base64Encode(storage.data(), static_cast<uint32_t>(storage.size()), text);
  return "base64=" + text;
}
std::string PackageObjectField() { return StorageField(PackageObject()); }

std::vector<std::string> MediaParts(const ExportResult& r) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : r.parts)
    if (name.starts_with("word/media/") || name.starts_with("customXML/") || name.starts_with("word/embeddings/"))
      names.push_back(name);
  return names;
}

TEST_F(ObjectExport, PartsOfEachKindOfRecord) {
  struct Case {
    std::string objects;  // object lines of one paragraph holding three U+0001
    std::vector<std::string> parts;
    const char* contentType;  // a line [Content_Types].xml must hold, or ""
  };
  const Case cases[] = {
      // Charts count apart from pictures.
      {"object chart inline png=2,2 : <c/>\nobject picture inline png=2,2\n",
       {"customXML/chart1.xml", "word/media/chart1.png", "word/media/image1.png"},
       R"(<Override PartName="/customXML/chart1.xml" ContentType="text/xml"/>)"},
      {"object picture inline ext=jpeg hex=FFD8FFD9\n", {"word/media/image1.jpg"},
       R"(<Default Extension="jpg" ContentType="image/jpeg"/>)"},
      {"object picture inline ext=JPG hex=FFD8FFD9\n", {"word/media/image1.jpg"}, ""},
      {"object picture inline picture ext=png\n", {"word/media/image1.wmf"},
       R"(<Default Extension="wmf" ContentType="image/x-wmf"/>)"},
      {"object picture inline ext=xyz hex=0102\n", {"word/media/image1.xyz"},
       R"(<Default Extension="xyz" ContentType="image/png"/>)"},
      {"object picture inline ext=pcx hex=0A05\n", {"word/media/image1.pcx"},
       R"(<Default Extension="pcx" ContentType="image/png"/>)"},
      // A name the part cannot carry writes nothing; the next object keeps its place.
      {"object picture inline ext=../ hex=01\nobject picture inline ext=a:b hex=01\n"
       "object picture inline ext=A\\u0020B hex=01\nobject picture inline png=2,2\n",
       {"word/media/image1.png"}, ""},
      {"object barcode inline png=2,2 : <b/>\nobject chart inline : <c/>\n",
       {"customXML/barcode1.xml", "customXML/chart2.xml", "word/media/barcode1.png", "word/media/chart2.wmf"}, ""},
      {"object ole inline width=1440 height=720 " + PackageObjectField() + "\n",
       {"word/embeddings/OLEObject1.bin", "word/media/OLEImage1.wmf"},
       R"(<Default Extension="bin" ContentType="application/vnd.openxmlformats-officedocument.oleObject"/>)"},
      {"object drawing inline png=2,2 : <wps:wsp/>\n", {"word/media/image1.png"}, ""},
      {"object raw inline type=0x8123 hex=01\n", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.objects);
    const ExportResult r =
        ExportDescription(std::string("paragraph\nrun : a\\u0001b\\u0001c\\u0001d\\u0001\n") + c.objects);
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(MediaParts(r), c.parts);
    if (*c.contentType) {
      EXPECT_NE(r.Part("[Content_Types].xml").find(c.contentType), std::string::npos);
    }
  }
}

TEST_F(ObjectExport, TheObjectsFixtureGivesEveryPart) {
  std::ifstream in(std::string(DOCX_TEST_DATA) + "/host/objects.txt", std::ios::binary);
  ASSERT_TRUE(in);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const ExportResult r = ExportDescription(text);
  ASSERT_EQ(r.code, 0);
  for (const char* name : {"word/media/image1.png", "word/media/image2.jpg", "word/media/image3.wmf",
                           "word/media/chart1.png", "customXML/chart1.xml", "word/media/OLEImage1.wmf",
                           "word/embeddings/OLEObject1.bin"})
    EXPECT_EQ(r.parts.count(name), 1u) << name;
  EXPECT_EQ(r.Part("word/media/image3.wmf").size(), 58u);
  const std::string& rels = r.Part("word/_rels/document.xml.rels");
  EXPECT_EQ(Count(rels, R"(Target="file:///C:\pics\a.png" TargetMode="External")"), 1u);
  EXPECT_EQ(Count(rels, "relationships/customXml"), 1u);
  EXPECT_NE(r.Part("[Content_Types].xml").find(R"(<Override PartName="/customXML/chart1.xml" ContentType="text/xml"/>)"),
            std::string::npos);
  // Every U+0001 of the text has its object: nothing is left over or missing.
  const std::string xml = r.Part("word/document.xml");
  EXPECT_EQ(Count(xml, "<wp:inline "), 6u);  // with the one in the text frame
  EXPECT_EQ(Count(xml, "<w:txbxContent>"), 1u);
  EXPECT_EQ(Count(xml, "<wp:anchor "), 5u);
  EXPECT_EQ(Count(xml, "<mc:AlternateContent>"), 3u);
  EXPECT_EQ(Count(xml, "<w:object "), 1u);
}

TEST_F(ObjectExport, PictureBytesAndPlaceholders) {
  const ExportResult r = ExportDescription(
      "paragraph\nrun : \\u0001\\u0001\\u0001\n"
      "object picture inline ext=png hex=89504E470D0A1A0A\n"
      "object picture inline width=1440 height=720 picture\n"
      "object ole inline width=2880 height=1440 " + PackageObjectField() + "\n");
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(r.Part("word/media/image1.png"), std::string("\x89PNG\r\n\x1A\n", 8));
  // The placeholder metafile: 58 bytes, the object's size in 0.01 mm (1440 twips = 2540).
  const std::string& wmf = r.Part("word/media/image2.wmf");
  ASSERT_EQ(wmf.size(), 58u);
  const std::string& ole = r.Part("word/media/OLEImage1.wmf");
  ASSERT_EQ(ole.size(), 58u);
  EXPECT_NE(wmf, ole);
  const std::vector<uint8_t> object = PackageObject();
  EXPECT_EQ(r.Part("word/embeddings/OLEObject1.bin"), std::string(object.begin(), object.end()));
}

TEST_F(ObjectExport, AnOleObjectCarriesItsCachedPictureAndProgIdAndABadStorageEndsTheExport) {
  std::vector<uint8_t> metafile, presentation, storage;
  ASSERT_EQ(platform::MakeColorPlaceholder(500, 400, 0x00FF00, metafile), platform::DataStatus::kOk);
  ASSERT_EQ(platform::BuildMetafilePresentation(2540, 1270, metafile, presentation), platform::DataStatus::kOk);
  ASSERT_EQ(platform::PutContentPresentation(PackageObject(), presentation, storage), platform::DataStatus::kOk);
  const ExportResult r = ExportDescription("paragraph\nrun : \\u0001\nobject ole inline width=1440 height=720 " +
                                           StorageField(storage) + "\n");
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(r.Part("word/media/OLEImage1.wmf"), std::string(metafile.begin(), metafile.end()));
  EXPECT_EQ(r.Part("word/embeddings/OLEObject1.bin"), std::string(storage.begin(), storage.end()));
  const std::string xml = r.Part("word/document.xml");
  EXPECT_NE(xml.find(R"(ProgID="Package")"), std::string::npos) << xml;
  EXPECT_NE(xml.find(R"(DrawAspect="Content")"), std::string::npos) << xml;

  // One OLE item whose storage does not open fails the whole export.
  std::vector<uint8_t> broken = PackageObject();
  broken[48] = 0xFF;  // the directory's first sector lies past the end
  broken[49] = 0x7F;
  const ExportResult bad = ExportDescription(
      "paragraph\nrun : \\u0001\\u0001\nobject ole inline width=1440 height=720 " + PackageObjectField() +
      "\nobject ole inline width=1440 height=720 " + StorageField(broken) + "\n");
  EXPECT_EQ(bad.code, 5);
  EXPECT_TRUE(bad.parts.empty());
}

TEST_F(ObjectExport, DrawingRunsInlineAndAnchored) {
  const ExportResult r = ExportDescription(
      "paragraph\nrun : a\\u0001b\n"
      "object picture inline width=1440 height=720 scale=50,200 name=First png=2,2\n"
      "object picture anchored width=2880 height=1440 x=200 y=100 wrap=square dist=100,50,0,0 name=Right png=2,2\n"
      "object picture anchored width=100 height=100 align=center wrap=topbottom behind nomove noresize hidden png=2,2\n"
      "object link anchored width=1440 height=1440 : C:\\pics\\a.png\n");
  ASSERT_EQ(r.code, 0);
  const std::string xml = Compact(r.Part("word/document.xml"));
  // Inline: in the run at its character, scaled, without anchor attributes.
  const std::regex inlineRun(
      R"(<w:t xml:space="preserve">a</w:t></w:r><w:r>(?:<w:rPr>.*?</w:rPr>)?<w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0"><wp:extent cx="457200" cy="914400"/><wp:docPr id="\d+" name="First"/>)");
  EXPECT_TRUE(std::regex_search(xml, inlineRun)) << xml;
  EXPECT_EQ(Count(xml, "<wp:anchor "), 3u);
  // Anchored: after the paragraph properties, their positions with the wrap distances.
  EXPECT_NE(xml.find(R"(<wp:anchor distT="31750" distB="0" distL="63500" distR="0" simplePos="0" relativeHeight="0" behindDoc="0" locked="0" layoutInCell="1" allowOverlap="1" hidden="false">)"), std::string::npos);
  EXPECT_NE(xml.find(R"(<wp:positionH relativeFrom="column"><wp:posOffset>190500</wp:posOffset></wp:positionH><wp:positionV relativeFrom="paragraph"><wp:posOffset>95250</wp:posOffset></wp:positionV><wp:extent cx="1828800" cy="914400"/><wp:wrapSquare wrapText="bothSides"/>)"),
            std::string::npos) << xml;
  EXPECT_NE(xml.find(R"(relativeHeight="1" behindDoc="1" locked="1" layoutInCell="1" allowOverlap="1" hidden="true")"), std::string::npos);
  EXPECT_NE(xml.find("<wp:align>center</wp:align>"), std::string::npos);
  EXPECT_NE(xml.find("<wp:wrapTopAndBottom/>"), std::string::npos);
  EXPECT_NE(xml.find(R"(<a:picLocks noMove="1" noResize="1"/>)"), std::string::npos);
  EXPECT_NE(xml.find(R"(relativeHeight="2")"), std::string::npos);
  // The linked picture: its file name, the whole text, r:link to an external target.
  EXPECT_NE(xml.find(R"(descr="C:\pics\a.png")"), std::string::npos);
  EXPECT_NE(xml.find(R"(<pic:cNvPr id="0" name="a.png"/>)"), std::string::npos);
  const std::vector<std::string> link = Matches(xml, R"re(<a:blip r:link="(rId\d+)")re");
  ASSERT_EQ(link.size(), 1u);
  const std::string& rels = r.Part("word/_rels/document.xml.rels");
  EXPECT_NE(rels.find("Id=\"" + link[0] + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" Target=\"file:///C:\\pics\\a.png\" TargetMode=\"External\""),
            std::string::npos) << rels;
  // Every embedded blip names a relationship of the part.
  for (const std::string& id : Matches(xml, R"re(r:embed="(rId\d+)")re"))
    EXPECT_NE(rels.find("Id=\"" + id + "\""), std::string::npos) << id;
}

TEST_F(ObjectExport, ObjectsOfHeadersAndFootersGoToTheirParts) {
  const ExportResult r = ExportDescription(
      "paragraph\nrun : body\\u0001\n"
      "object picture inline png=2,2\n"
      "section\nheader default\nparagraph\nrun : head\\u0001\n"
      "object picture inline png=3,3\n"
      "object picture page width=720 height=720 x=100 y=50 png=4,4\n"
      "end\n");
  ASSERT_EQ(r.code, 0);
  const std::string header = Compact(r.Part("word/header1.xml"));
  EXPECT_EQ(Count(header, "<wp:inline "), 1u);
  EXPECT_EQ(Count(header, "<wp:anchor "), 1u);
  EXPECT_NE(header.find(R"(<wp:positionH relativeFrom="margin"><wp:posOffset>63500</wp:posOffset>)"), std::string::npos);
  EXPECT_NE(header.find(R"(<wp:positionV relativeFrom="page">)"), std::string::npos);
  const std::string& headerRels = r.Part("word/_rels/header1.xml.rels");
  EXPECT_EQ(Count(headerRels, "relationships/image"), 2u);
  EXPECT_EQ(Count(r.Part("word/document.xml"), "<w:drawing>"), 1u);
  EXPECT_EQ(Count(r.Part("word/_rels/document.xml.rels"), "relationships/image"), 1u);
}

TEST_F(ObjectExport, MarkupObjectsCarryTheirExtension) {
  const ExportResult r = ExportDescription(
      "paragraph\nrun : \\u0001\\u0001\n"
      "object chart inline png=2,2 version=101 : <c/>\n"
      "object drawing inline png=2,2 : <wps:wsp/>\n");
  ASSERT_EQ(r.code, 0);
  const std::string xml = Compact(r.Part("word/document.xml"));
  const std::vector<std::string> ids = Matches(xml, R"re(<qx19:MarkupObject qx19:val="chart" qx19:version="101" r:id="(rId\d+)"/>)re");
  ASSERT_EQ(ids.size(), 1u) << xml;
  EXPECT_NE(r.Part("word/_rels/document.xml.rels").find("Id=\"" + ids[0] + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXml\" Target=\"/customXML/chart1.xml\""),
            std::string::npos);
  EXPECT_NE(xml.find(R"(<qx19:MarkupObject qx23:val="drawing"/>)"), std::string::npos);
}

TEST(ObjectZOrder, RanksOfTheMainStoryAndOfHeadersAndFooters) {
  struct Case {
    std::vector<int32_t> keys;
    std::vector<uint32_t> stories;  // story index per object (header/footer group), empty: main group
    std::vector<int32_t> ranks;     // by input order
  };
  const Case cases[] = {
      {{5, -2, 3, 0}, {}, {0x0F0007FF, 0x0F000BFF, 0x0F0003FF, 0}},
      {{0, 0}, {}, {0, 0}},
      {{-1, -3, 2}, {}, {0x0F000BFF, 0x0F0007FF, 0x0F0003FF}},
      // Stories: within each run of one story, non-negative keys first, each ascending.
      {{4, -1, 2, 7, 0}, {1, 1, 1, 2, 2}, {0x0F000800, 0x0F000C00, 0x0F000400, 0x0F001000, 0}},
  };
  for (const Case& c : cases) {
    std::vector<std::unique_ptr<ExportObject>> owned;
    std::vector<ExportObject*> stories, main;
    for (size_t i = 0; i < c.keys.size(); ++i) {
      owned.push_back(std::make_unique<ExportObject>());
      owned.back()->description.zOrder = c.keys[i];
      if (!c.stories.empty()) {
        owned.back()->storyIndex = c.stories[i];
        owned.back()->storyKind = 1;
        stories.push_back(owned.back().get());
      } else {
        main.push_back(owned.back().get());
      }
    }
    AssignZOrderRanks(stories, main);
    for (size_t i = 0; i < c.keys.size(); ++i) EXPECT_EQ(owned[i]->zOrder, c.ranks[i]) << i;
  }
}

TEST_F(ObjectExport, AnchoredRanksFromTheZOrderWords) {
  const ExportResult r = ExportDescription(
      "paragraph\nrun : x\n"
      "object picture anchored z=5 png=2,2\nobject picture anchored z=-2 png=2,2\n"
      "object picture anchored z=3 png=2,2\nobject picture anchored png=2,2\n");
  ASSERT_EQ(r.code, 0);
  const std::vector<std::string> heights = Matches(Compact(r.Part("word/document.xml")), R"re(relativeHeight="(\d+)" behindDoc="(?:\d)")re");
  EXPECT_EQ(heights, (std::vector<std::string>{std::to_string(0x0F0007FF), std::to_string(0x0F000BFF),
                                                std::to_string(0x0F0003FF), "0"}));
  EXPECT_EQ(Count(r.Part("word/document.xml"), R"(behindDoc="1")"), 1u);
}

TEST_F(ObjectExport, TextFramesAndOleObjectsAsVml) {
  const ExportResult r = ExportDescription(
      "paragraph\nrun : \\u0001 \\u0001 \\u0001 \\u0001 \\u0001\n"
      "object picture inline png=2,2\n"
      "frame inline width=1000 height=500 border=30 inset=100,50,100,50\n"
      "paragraph\nrun : In the frame \\u0001.\nobject picture inline png=3,3\nend\n"
      "object ole inline width=1440 height=720 " + PackageObjectField() + "\n"
      "object ole inline width=1440 height=720 " + PackageObjectField() + "\n"
      "object ole inline width=1440 height=720 noitem hex=01\n"
      "frame anchored width=1000 height=500 x=100 y=200 border=30 wrap=topbottom\n"
      "paragraph\nrun : Anchored frame.\nend\n");
  ASSERT_EQ(r.code, 0);
  const std::string xml = Compact(r.Part("word/document.xml"));
  // Border 30: 970 x 470, and an anchored box moved by 15 (115 and 215 twips).
  EXPECT_NE(xml.find(R"re(strokeweight="19050" style="width:48.5pt;height:23.5pt;mso-position-horizontal-relative:char;mso-position-vertical-relative:line;")re"),
            std::string::npos) << xml;
  EXPECT_NE(xml.find(R"re(style="width:48.5pt;height:23.5pt;position:absolute;margin-left:5.75pt;margin-top:10.75pt;)re"), std::string::npos);
  EXPECT_NE(xml.find(R"re(<v:textbox inset="5pt,2.5pt,5pt,2.5pt"><w:txbxContent>)re"), std::string::npos);
  EXPECT_NE(xml.find(R"re(</v:textbox><w10:wrap type="none"/><w10:anchorlock/>)re"), std::string::npos);
  EXPECT_NE(xml.find(R"re(</v:textbox><w10:wrap type="topAndBottom"/>)re"), std::string::npos);
  EXPECT_NE(xml.find("Anchored frame."), std::string::npos);
  // The frame's picture is numbered on from the root, in the frame's text.
  const size_t frameText = xml.find("In the frame ");
  ASSERT_NE(frameText, std::string::npos);
  EXPECT_EQ(r.parts.count("word/media/image2.png"), 1u);
  EXPECT_LT(frameText, xml.find("<wp:inline ", frameText));
  EXPECT_LT(xml.find("<wp:inline ", frameText), xml.find("</w:txbxContent>", frameText));
  // Two OLE objects, one shape type; the third has no item and is the grey box.
  EXPECT_EQ(Count(xml, "<w:object "), 2u);
  EXPECT_EQ(Count(xml, "<v:shapetype "), 1u);
  EXPECT_NE(xml.find(R"re(ObjectID="_)re"), std::string::npos);
  EXPECT_NE(xml.find(R"re(fillcolor="#CCCCCC" stroked="f")re"), std::string::npos);
  EXPECT_NE(xml.find(R"re(<v:textbox inset="5pt,5pt,5pt,5pt"><w:txbxContent><w:p><w:r><w:rPr><w:sz w:val="16"/></w:rPr><w:t>Problem with OLE-object</w:t>)re"),
            std::string::npos);
}

// A frame's ranged bookmarks are those of its own document record, its collapsed marks
// those of its blocks; names and ids are unique across the document, frames included.
TEST_F(ObjectExport, TextFramesWriteTheirOwnBookmarks) {
  const ExportResult r = ExportDescription(
      "paragraph\nrun : Body \\u0001 and \\u0001 end.\n"
      "docbookmark 0 3 body\n"
      "frame inline width=2000 height=500\n"
      "paragraph\nrun : Inside the first frame.\n"
      "docbookmark 0 5 inner\n"
      "docbookmark 7 15 body\n"
      "mark 3 point\n"
      "end\n"
      "frame anchored width=2000 height=500 x=100 y=200\n"
      "paragraph\nrun : Second frame.\n"
      "docbookmark 0 4 inner\n"
      "end\n");
  ASSERT_EQ(r.code, 0);
  const std::string xml = Compact(r.Part("word/document.xml"));
  // The anchored frame is written first, after the paragraph's properties: its "inner" is
  // the first, the inline frame's is decorated, as is that frame's "body".
  std::vector<std::string> names = Matches(xml, R"re(<w:bookmarkStart w:id="[0-9]+" w:name="([^"]*)")re");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"body", "inner", "point", "qxbm_1_inner", "qxbm_2_body"})) << xml;
  const std::vector<std::string> ids = Matches(xml, R"re(<w:bookmarkStart w:id="([0-9]+)")re");
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
  EXPECT_EQ(Count(xml, "<w:bookmarkStart "), Count(xml, "<w:bookmarkEnd "));
  // Each frame's marks stand in its own text box, around its own text.
  auto box = [&](const std::string& text) {
    const size_t at = xml.find(text);
    if (at == std::string::npos) return std::string();
    const size_t start = xml.rfind("<w:txbxContent>", at);
    return xml.substr(start, xml.find("</w:txbxContent>", at) - start);
  };
  const std::string inlineBox = box(">Ins<"), anchoredBox = box(">Seco<");
  EXPECT_NE(inlineBox.find(R"re(w:name="qxbm_1_inner"/><w:p>)re"), std::string::npos) << inlineBox;
  EXPECT_TRUE(std::regex_search(inlineBox, std::regex(R"re(>Ins</w:t></w:r><w:bookmarkStart w:id="([0-9]+)" w:name="point"/><w:bookmarkEnd w:id="\1"/>)re")))
      << inlineBox;
  EXPECT_NE(inlineBox.find(R"re(w:name="qxbm_2_body"/><w:r>)re"), std::string::npos);
  EXPECT_EQ(Count(inlineBox, "<w:bookmarkEnd "), 3u);
  EXPECT_NE(anchoredBox.find(R"re(<w:bookmarkStart w:id="1" w:name="inner"/><w:p>)re"), std::string::npos) << anchoredBox;
  EXPECT_EQ(Count(anchoredBox, "<w:bookmarkEnd "), 1u);
  // The body's own bookmark stays outside the frames.
  EXPECT_LT(xml.find(R"re(w:name="body")re"), xml.find("<w:txbxContent>"));
}

TEST_F(ObjectExport, ThePageFrameStaysOnThePage) {
  struct Case {
    const char* frame;
    const char* style;  // its size and place
  };
  const Case cases[] = {
      // Below the page: 567 from the top; the border's half moves it, the frame shrinks by it.
      {"frame leading width=3000 height=1000 x=500 y=20000 border=40",
       "width:147pt;height:47pt;position:absolute;margin-left:27pt;margin-top:30.35pt;"},
      // Beyond the page's width: at the left margin, no wider than the page between margins.
      {"frame leading width=20000 height=1000 x=13000 y=1567",
       "width:432pt;height:50pt;position:absolute;margin-left:90pt;margin-top:50pt;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    const ExportResult r = ExportDescription(std::string("paragraph\nrun : Body.\n") + c.frame +
                                             "\nparagraph\nrun : On the page.\nend\n");
    ASSERT_EQ(r.code, 0);
    const std::string xml = Compact(r.Part("word/document.xml"));
    EXPECT_NE(xml.find(std::string(R"re(<v:shape id="_qx_ignore" )re")), std::string::npos);
    EXPECT_NE(xml.find(c.style), std::string::npos) << xml.substr(xml.find("<w:pict>"), 600);
    EXPECT_NE(xml.find("mso-position-horizontal-relative:page;mso-position-vertical-relative:page;"), std::string::npos);
    EXPECT_NE(xml.find("On the page."), std::string::npos);
  }
}

TEST_F(ObjectExport, HostileObjectRecords) {
  struct Case {
    const char* objects;
    uint16_t code;
  };
  const Case cases[] = {
      // A picture record longer than its body, bytes skipped beyond it, a name beyond it.
      {"object raw inline type=0x8000 hex=0000DC00FF000000\n", 2},
      {"object raw inline type=0x8000 hex=0000DC001E0000006400640000000000000010007068700000000000000000\n", 2},
      {"object raw inline type=0x8000 hex=0000DC001E00000064006400000000005000000070686700000041424344\n", 2},
      // A negative name length is no link; the record is then too short for bytes.
      {"object raw inline type=0x8000 hex=0000DC001A0000006400640000000000FFFF000070686700\n", 2},
      // A markup body whose XML lies beyond it.
      {"object raw inline type=0x8009 hex=640000001000000000100000000000000000\n", 2},
      {"object raw inline type=0x8009 hex=6400\n", 2},
      // An OLE body that is not the host's item is kept without parts.
      {"object raw inline type=0x8001 hex=00\n", 0},
      // A frame whose document is too short, of a later version, without blocks, or
      // without its document record.
      {"object raw inline type=0x8007 hex=0807\n", 1},
      {"object raw inline type=0x8007 hex=09070100300000000000000000000000\n", 10},
      {"object raw inline type=0x8007 hex=08070000300000000000000000000000\n", 1},
      {"object raw inline type=0x8007 hex=080701000E0000000000000000000000\n", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.objects);
    const ExportResult r = ExportDescription(std::string("paragraph\nrun : \\u0001\n") + c.objects);
    EXPECT_EQ(r.code, c.code);
  }
}

}  // namespace
}  // namespace kw::test
