// The MarkupObject marker of charts, barcodes and drawings, read through the extension
// list of a picture's non-visual properties as the DrawingML reader opens it: the kind,
// the version, the custom-XML markup and the picture it names.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "drawing/drawing_objects.h"
#include "drawing/drawing_test_support.h"
#include "drawing/png_writer.h"
#include "host/host_format.h"

namespace kw {
namespace {

constexpr const char* kMarkupXml = "<c:chart xmlns:c=\"urn:chart\"><c:v>42</c:v></c:chart>";

// An import over a package with a picture, a markup part and a few relationships, that
// reads a fragment as a picture's reader would: the a:extLst of cNvPicPr is opened.
class MarkupReader : public CImport {
 public:
  static std::unique_ptr<MarkupReader> Open(const std::vector<uint8_t>& png) {
    const std::vector<drawingtest::Relationship> rels = {
        {"rImg", "image", "media/chart.png"},
        {"rXml", "customXml", "../customXml/item1.xml"},
        {"rEmpty", "customXml", "../customXml/empty.xml"},
        {"rGone", "customXml", "../customXml/gone.xml"},
        {"rExternalXml", "customXml", "http://example.com/x.xml", true},
        {"rStrictXml", "http://purl.oclc.org/ooxml/officeDocument/relationships/customXml",
         "../customXml/item1.xml"},
    };
    const importtest::Parts extra = {{"word/media/chart.png", drawingtest::AsString(png)},
                                     {"customXml/item1.xml", kMarkupXml},
                                     {"customXml/empty.xml", ""}};
    auto package = std::make_unique<std::vector<uint8_t>>(
        importtest::BuildPackage(drawingtest::PictureParts(rels, extra)));
    auto settings = std::make_unique<std::vector<uint8_t>>(QX_SETTINGS_SIZE, 0);
    StoreLE16(settings->data(), 1800);
    StoreLE32(settings->data() + 234, static_cast<uint32_t>(package->size()));
    std::unique_ptr<MarkupReader> r(new MarkupReader(std::move(package), std::move(settings)));
    r->OpenImportSource();
    r->ReadContentTypes();
    r->ReadPackageRelationships();
    r->LocateMainDocument();
    return r;
  }

  // The picture's host object after the marker was read.
  std::shared_ptr<CFObj> Read(const std::string& marker, bool current = true) {
    auto object = std::make_shared<CFObj>();
    object->type = hostobj::kPicture;
    if (current) Drawing().currentObject = object;
    m_passCode = kContentPass;
    m_startHandler = Handler(&MarkupReader::Start);
    ParseXml(
        "<pic:pic xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\""
        " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
        " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
        " xmlns:sr=\"http://purl.oclc.org/ooxml/officeDocument/relationships\""
        " xmlns:qx19=\"http://schemas.docxfilter.invalid/qx/1900\""
        " xmlns:qx23=\"http://schemas.docxfilter.invalid/qx/2300\">"
        "<pic:nvPicPr><pic:cNvPicPr><a:extLst><a:ext uri=\"{85D670A6-A591-439A-A43B-84359350AC5E}\">" +
        marker + "</a:ext></a:extLst></pic:cNvPicPr></pic:nvPicPr></pic:pic>");
    Drawing().currentObject.reset();
    return object;
  }

 private:
  MarkupReader(std::unique_ptr<std::vector<uint8_t>> package, std::unique_ptr<std::vector<uint8_t>> settings)
      : CImport(ImportArguments{0, QX_INVALID_FILE, package->data(), nullptr, settings->data(), 0}),
        m_package(std::move(package)),
        m_settingsRecord(std::move(settings)) {}
  void Start() {
    if (CurrentFrame().elementId == Id(El::extLst)) {
      OpenExtensionList();
      return;
    }
    InstallChildHandler(Handler(&MarkupReader::Start), Handler(&CImport::RestoreParentHandler));
  }
  std::unique_ptr<std::vector<uint8_t>> m_package;
  std::unique_ptr<std::vector<uint8_t>> m_settingsRecord;
};

TEST(MarkupObject, TheMarkerMakesTheHostObjectAChartBarcodeOrDrawing) {
  const std::vector<uint8_t> png = drawingtest::SolidPng(4, 4, 10, 20, 30);
  auto reader = MarkupReader::Open(png);
  struct Case {
    const char* what;
    std::string marker;
    uint32_t type;
    bool xml;
    bool picture;
  };
  const Case cases[] = {
      {"chart with markup and picture", R"(<qx19:MarkupObject val="chart" r:id="rXml" qx23:pict="rImg"/>)",
       hostobj::kChart, true, true},
      {"barcode with markup only", R"(<qx19:MarkupObject val="barcode" version="100" r:id="rXml"/>)",
       hostobj::kBarcode, true, false},
      {"the Strict relationships namespace", R"(<qx19:MarkupObject val="barcode" sr:id="rStrictXml"/>)",
       hostobj::kBarcode, true, false},
      {"drawing: its markup is not a custom-XML part",
       R"(<qx19:MarkupObject qx23:val="drawing" r:id="rXml" qx23:pict="rImg"/>)", hostobj::kDrawing, false, true},
      {"drawing needs the newer namespace", R"(<qx19:MarkupObject val="drawing" r:id="rXml" qx23:pict="rImg"/>)",
       hostobj::kPicture, false, false},
      {"kinds by number", R"(<qx19:MarkupObject val="1" r:id="rXml"/>)", hostobj::kChart, true, false},
      {"number 2 in the older namespace", R"(<qx19:MarkupObject val="2" qx23:pict="rImg"/>)", hostobj::kPicture,
       false, false},
      {"number 2 in the newer one", R"(<qx19:MarkupObject qx23:val="2" qx23:pict="rImg"/>)", hostobj::kDrawing,
       false, true},
      {"a later val wins", R"(<qx19:MarkupObject val="chart" qx23:val="barcode" r:id="rXml"/>)", hostobj::kBarcode,
       true, false},
      {"version 101 leaves the plain picture", R"(<qx19:MarkupObject val="chart" version="101" r:id="rXml"/>)",
       hostobj::kPicture, false, false},
      {"an unknown kind", R"(<qx19:MarkupObject val="Chart" r:id="rXml"/>)", hostobj::kPicture, false, false},
      {"no relationship", R"(<qx19:MarkupObject val="chart"/>)", hostobj::kPicture, false, false},
      {"a markup relationship of the wrong type", R"(<qx19:MarkupObject val="chart" r:id="rImg" qx23:pict="rImg"/>)",
       hostobj::kChart, false, true},
      {"an external markup target", R"(<qx19:MarkupObject val="chart" r:id="rExternalXml"/>)", hostobj::kChart,
       false, false},
      {"a markup part the package lacks", R"(<qx19:MarkupObject val="chart" r:id="rGone"/>)", hostobj::kChart,
       false, false},
      {"an empty markup part", R"(<qx19:MarkupObject val="chart" r:id="rEmpty"/>)", hostobj::kChart, false, false},
      {"a picture id that is not an image", R"(<qx19:MarkupObject val="chart" r:id="rXml" qx23:pict="rXml"/>)",
       hostobj::kChart, true, false},
      {"the marker in the newer namespace is not read", R"(<qx23:MarkupObject val="chart" r:id="rXml"/>)",
       hostobj::kPicture, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::shared_ptr<CFObj> o = reader->Read(c.marker);
    EXPECT_EQ(o->type, c.type);
    EXPECT_EQ(drawingtest::XmlOf(*o), c.xml ? kMarkupXml : "");
    EXPECT_EQ(o->xmlHeader.version, 100u);
    if (c.picture) {
      EXPECT_EQ(o->partName, u"/word/media/chart.png");
      EXPECT_EQ(o->format, 47);
      EXPECT_EQ(o->dataSize, png.size());
    } else {
      EXPECT_TRUE(o->partName.empty());
      EXPECT_EQ(o->dataSize, 0u);
    }
  }
}

TEST(MarkupObject, WithoutAHostObjectTheMarkerIsReadForNothing) {
  auto reader = MarkupReader::Open(drawingtest::SolidPng(1, 1, 0, 0, 0));
  const std::shared_ptr<CFObj> o = reader->Read(R"(<qx19:MarkupObject val="chart" r:id="rXml"/>)", false);
  EXPECT_EQ(o->type, hostobj::kPicture);
  EXPECT_TRUE(o->xmlDocument.Empty());
}

}  // namespace
}  // namespace kw
