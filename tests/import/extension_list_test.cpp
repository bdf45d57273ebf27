// The extension-list hook: which a:ext elements carry host-object markup, and the owner
// and nesting state that a DrawingML reader opens and the list's end closes.
#include "import/extension_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "drawing/drawing_objects.h"
#include "import/import.h"
#include "import/import_entry.h"
#include "xml/vocabulary.h"

namespace kw {
namespace {

constexpr char16_t kPicture[] = u"{85D670A6-A591-439A-A43B-84359350AC5E}";
constexpr char16_t kPictureLower[] = u"{85d670a6-a591-439a-a43b-84359350ac5e}";
constexpr char16_t kDrawing[] = u"{A2A0BA46-8DB7-4952-BFCE-B747086F0524}";

TEST(ExtensionList, HostMarkupNeedsItsIdentifierItsOwnerAndForDrawingsADrawingObject) {
  CFIShape drawing;
  drawing.hostObjectType = 0x8011;
  CFIShape picture;
  picture.hostObjectType = 0x8000;
  struct Case {
    El owner;
    const char16_t* uri;
    const CFIShape* object;
    bool expected;
  };
  const Case cases[] = {
      {El::cNvPicPr, kPicture, nullptr, true},
      {El::cNvPicPr, kPictureLower, nullptr, true},  // ASCII case does not matter
      {El::wsp, kPicture, &drawing, false},          // the picture identifier only under cNvPicPr
      {El::wsp, kDrawing, &drawing, true},
      {El::wgp, kDrawing, &drawing, true},
      {El::wpc, kDrawing, &drawing, true},
      {El::wsp, kDrawing, nullptr, false},           // no drawing object being read
      {El::wsp, kDrawing, &picture, false},          // not a drawing
      {El::cNvPicPr, kDrawing, &drawing, false},
      {El::cNvPicPr, u"{28A0092B-C50C-407E-A947-70E740481C1C}", nullptr, false},
      {El::cNvPicPr, u"", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(ElementNameUtf8(Id(c.owner))));
    EXPECT_EQ(IsHostMarkupExtension(Id(c.owner), c.uri, c.object), c.expected);
  }
}

// Opens the extension list of every a:extLst it meets, as a DrawingML reader does.
class ExtensionListReader : public CImport {
 public:
  ExtensionListReader() : CImport(ImportArguments{0, QX_INVALID_FILE, nullptr, nullptr, nullptr, 0}) {}
  void Run(std::string_view xml) {
    m_passCode = kContentPass;
    m_startHandler = Handler(&ExtensionListReader::Start);
    ParseXml(xml);
  }
  void Start() {
    if (CurrentFrame().elementId == Id(El::extLst)) {
      OpenExtensionList();
      owners.push_back(ExtensionListOwner());
      ownerDepths.push_back(Depth() - 1);
      return;
    }
    InstallChildHandler(Handler(&ExtensionListReader::Start), Handler(&CImport::RestoreParentHandler));
  }
  std::vector<uint32_t> owners, ownerDepths;
};

TEST(ExtensionList, TheListsOwnerIsTheElementHoldingItAndTheEndClearsIt) {
  ExtensionListReader reader;
  reader.Run(
      "<pic:pic xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\""
      " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
      "<pic:nvPicPr><pic:cNvPicPr><a:extLst>"
      "<a:ext uri=\"{85D670A6-A591-439A-A43B-84359350AC5E}\"><x:any xmlns:x=\"urn:x\"/></a:ext>"
      "<a:ext uri=\"{00000000-0000-0000-0000-000000000000}\"><a:extLst/></a:ext>"
      "</a:extLst></pic:cNvPicPr></pic:nvPicPr>"
      "<pic:blipFill><a:extLst/></pic:blipFill></pic:pic>");
  // Two lists were opened by the reader (the one inside a skipped extension never reaches it).
  ASSERT_EQ(reader.owners.size(), 2u);
  EXPECT_EQ(reader.owners, reader.ownerDepths);
  EXPECT_EQ(reader.ExtensionListOwner(), 0u);
  EXPECT_EQ(reader.ExtensionListNesting(), 0u);
}

}  // namespace
}  // namespace kw
