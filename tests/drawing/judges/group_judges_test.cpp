// LibreOffice judges the groups of a document made here: converted headless to flat ODF,
// every picture that our import makes of a group member (inline, floating, nested, in a
// header against the page) is a draw:frame of the same name there, of the same size
// within 2 twips; the members of the header's page group also stand at the same place
// on the page. (Canvases are left out: LibreOffice 7.4 does not load wpc:wpc.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "drawing/frames/frame_import.h"
#include "host/host_objects.h"

namespace kw {
namespace {

namespace fs = std::filesystem;
using namespace frametest;

constexpr const char* kNs =
    " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:wpg=\"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup\"";

std::string N(int64_t v) { return std::to_string(v); }

std::string Picture(int id, int64_t x, int64_t y, int64_t cx, int64_t cy) {
  return "<pic:pic><pic:nvPicPr><pic:cNvPr id=\"" + N(id) + "\" name=\"P" + N(id) +
         "\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"rImg\"/></pic:blipFill><pic:spPr>"
         "<a:xfrm><a:off x=\"" + N(x) + "\" y=\"" + N(y) + "\"/><a:ext cx=\"" + N(cx) + "\" cy=\"" + N(cy) +
         "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic>";
}

std::string Transform(int64_t cx, int64_t cy, int64_t chx, int64_t chy, int64_t chcx, int64_t chcy) {
  return "<wpg:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" + N(cx) + "\" cy=\"" + N(cy) +
         "\"/><a:chOff x=\"" + N(chx) + "\" y=\"" + N(chy) + "\"/><a:chExt cx=\"" + N(chcx) + "\" cy=\"" + N(chcy) +
         "\"/></a:xfrm></wpg:grpSpPr>";
}

std::string Group(const std::string& content) {
  return "<a:graphic><a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup\">"
         "<wpg:wgp><wpg:cNvGrpSpPr/>" +
         content + "</wpg:wgp></a:graphicData></a:graphic>";
}

std::string Inline(int id, int64_t cx, int64_t cy, const std::string& graphic) {
  return "<w:r><w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent cx=\"" + N(cx) +
         "\" cy=\"" + N(cy) + "\"/><wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/><wp:docPr id=\"" + N(id) +
         "\" name=\"G" + N(id) + "\"/><wp:cNvGraphicFramePr/>" + graphic + "</wp:inline></w:drawing></w:r>";
}

std::string Anchor(int id, const std::string& h, const std::string& v, const std::string& graphic) {
  return "<w:r><w:drawing><wp:anchor distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" simplePos=\"0\" "
         "relativeHeight=\"1\" behindDoc=\"0\" locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\"><wp:simplePos "
         "x=\"0\" y=\"0\"/>" +
         h + v +
         "<wp:extent cx=\"1270000\" cy=\"635000\"/><wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/><wp:wrapNone/>"
         "<wp:docPr id=\"" + N(id) + "\" name=\"G" + N(id) + "\"/><wp:cNvGraphicFramePr/>" + graphic +
         "</wp:anchor></w:drawing></w:r>";
}

// Two pictures side by side in a group of their size (ids `first` and `first` + 1).
std::string Pair(int first) {
  return Group(Transform(1270000, 635000, 0, 0, 1270000, 635000) + Picture(first, 0, 0, 635000, 635000) +
               Picture(first + 1, 635000, 0, 635000, 635000));
}

struct Box {
  int64_t x = 0, y = 0, width = 0, height = 0;
};

int64_t InchesToTwips(const std::string& text) { return std::llround(std::stod(text) * 1440); }

// The frames of a flat ODF text by name.
std::map<std::string, Box> Frames(const std::string& fodt) {
  std::map<std::string, Box> frames;
  const std::regex frame("<draw:frame[^>]*>");
  auto attribute = [](const std::string& element, const char* name) -> std::string {
    const std::regex a(std::string(" ") + name + "=\"([-0-9.]+)in\"");
    std::smatch m;
    return std::regex_search(element, m, a) ? m[1].str() : "0";
  };
  for (auto it = std::sregex_iterator(fodt.begin(), fodt.end(), frame); it != std::sregex_iterator(); ++it) {
    const std::string element = it->str();
    std::smatch m;
    if (!std::regex_search(element, m, std::regex(" draw:name=\"([^\"]*)\""))) continue;
    frames[m[1].str()] = {InchesToTwips(attribute(element, "svg:x")), InchesToTwips(attribute(element, "svg:y")),
                          InchesToTwips(attribute(element, "svg:width")),
                          InchesToTwips(attribute(element, "svg:height"))};
  }
  return frames;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(GroupJudges, LibreOfficeSeesTheGroupMembersAsWeDo) {
  const std::string pageCentre = "<wp:positionH relativeFrom=\"page\"><wp:align>center</wp:align></wp:positionH>";
  const std::string pageTop =
      "<wp:positionV relativeFrom=\"page\"><wp:posOffset>1270000</wp:posOffset></wp:positionV>";
  const std::string margin = "<wp:positionH relativeFrom=\"margin\"><wp:posOffset>0</wp:posOffset></wp:positionH>";
  const std::string paragraph =
      "<wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>0</wp:posOffset></wp:positionV>";
  // Scaled (ext twice chExt across), offset by chOff, and nested with a transform of its own.
  const std::string scaled = Group(Transform(2540000, 1270000, 1270000, 0, 1270000, 1270000) +
                                   Picture(11, 1270000, 0, 317500, 1270000) + Picture(12, 1905000, 635000, 635000, 635000));
  const std::string nested =
      Group(Transform(1270000, 635000, 0, 0, 635000, 635000) + "<wpg:grpSp><wpg:cNvGrpSpPr/>" +
            Transform(635000, 635000, 635000, 635000, 1270000, 1270000) + Picture(21, 635000, 635000, 1270000, 1270000) +
            "</wpg:grpSp>");
  const importtest::Parts parts = PartsWithHeader(
      "<w:p><w:r><w:t>a</w:t></w:r>" + Inline(1, 2540000, 1270000, scaled) + "</w:p><w:p>" +
          Inline(2, 1270000, 635000, nested) + "</w:p><w:p><w:r><w:t>f</w:t></w:r>" +
          Anchor(3, margin, paragraph, Pair(31)) +
          "</w:p><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rH\"/><w:pgSz w:w=\"12240\" w:h=\"15840\"/>"
          "<w:pgMar w:top=\"1440\" w:right=\"1800\" w:bottom=\"1440\" w:left=\"1800\" w:header=\"720\" "
          "w:footer=\"720\" w:gutter=\"0\"/></w:sectPr>",
      "<w:p>" + Anchor(4, pageCentre, pageTop, Pair(41)) + "<w:r><w:t>head</w:t></w:r></w:p>", kNs);

  // Our pictures by name: inline ones by their natural size, floating and page ones by
  // their records.
  const importtest::ImportResult ours = importtest::ImportParts(parts);
  ASSERT_EQ(ours.code, 0);
  std::map<std::string, Box> mine;
  auto narrow = [](const std::u16string& s) { return std::string(s.begin(), s.end()); };
  {
    std::span<const uint8_t> all(ours.block);
    ByteReader rd(all);
    rd.U16();
    const size_t count = rd.U16();
    size_t offset = rd.U32();
    HostBlockReader reader;
    reader.SetBuffer(all);
    for (size_t i = 0; i < count; ++i) {
      reader.Read(offset, HostBlockReader::kCollectNames);
      const auto& names = reader.Names();
      for (size_t k = 0; k < reader.Count(HostCount::kInlineObjects); ++k) {
        const auto e = reader.InlineEntry(k);
        if (e && e->NameIndex() >= 1 && e->NameIndex() <= names.size())
          mine[narrow(names[e->NameIndex() - 1])] = {0, 0, e->OriginalWidth(), e->OriginalHeight()};
      }
      for (size_t k = 0; k < reader.PositionedObjectCount(); ++k) {
        const auto rec = reader.PositionedObject(k);
        const std::vector<uint8_t> bytes(rec.begin(), rec.end());
        const int64_t name = Field(bytes, HeadForm::kPositioned, HeadField::kNameId);
        if (name >= 1 && static_cast<size_t>(name) <= names.size())
          mine[narrow(names[static_cast<size_t>(name) - 1])] = {0, 0, Field(bytes, HeadForm::kPositioned, HeadField::kWidth),
                                                                Field(bytes, HeadForm::kPositioned, HeadField::kHeight)};
      }
      offset = reader.End();
    }
  }
  const SectionStory header = ReadSectionStory(ours.block, HostStoryKind::kDefaultHeader);
  std::vector<std::string> pageNames;
  for (const auto& rec : header.records) {
    std::string name;
    const HostDrawingDescription dd = ToDrawingDescription(rec, 0, &name);
    // Page records are placed from the left margin; LibreOffice places from the page edge.
    mine[name] = {int64_t{dd.x} + 1800, dd.y, dd.width, dd.height};
    pageNames.push_back(name);
  }
  ASSERT_EQ(mine.size(), 7u);  // P11, P12, P21, P31, P32, P41, P42
  ASSERT_EQ(pageNames, (std::vector<std::string>{"P41", "P42"}));

  const fs::path dir = fs::path(JUDGE_WORK) / "groups";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::vector<uint8_t> package = importtest::BuildPackage(parts);
  std::ofstream(dir / "groups.docx", std::ios::binary)
      .write(reinterpret_cast<const char*>(package.data()), static_cast<std::streamsize>(package.size()));
  const std::string command = "cd '" + dir.string() + "' && soffice -env:UserInstallation=file://" +
                              (dir / "profile").string() +
                              " --headless --norestore --nologo --convert-to fodt --outdir . groups.docx >log.txt 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadText(dir / "log.txt");
  const std::map<std::string, Box> theirs = Frames(ReadText(dir / "groups.fodt"));
  for (const auto& [name, box] : mine) {
    SCOPED_TRACE(name);
    const auto it = theirs.find(name);
    ASSERT_NE(it, theirs.end());
    EXPECT_NEAR(it->second.width, box.width, 2);
    EXPECT_NEAR(it->second.height, box.height, 2);
    if (std::find(pageNames.begin(), pageNames.end(), name) != pageNames.end()) {
      EXPECT_NEAR(it->second.x, box.x, 2);
      EXPECT_NEAR(it->second.y, box.y, 2);
    }
  }
}

}  // namespace
}  // namespace kw
