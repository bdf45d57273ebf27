// Text-box stories: the content of each text box is read after its story into the text
// box's own story, and only the text boxes the drawing import keeps get one: DrawingML
// shapes that say they are text boxes, VML shapes with v:textbox (also in VML groups),
// once whichever branch of a choice is read.
#include "import/text_boxes/text_box_test_support.h"

namespace textboxtest {
namespace {

using fieldtest::P;

// The texts and objects are filled only when the code is 0. The objects are shared pointers, so
// they outlive the importer that made them.
struct Imported {
  uint32_t code = 0;
  std::u16string mainText;
  std::vector<std::u16string> boxes;
  std::vector<std::shared_ptr<kw::CFIShape>> objects;
};

// Runs the whole import on a package with this body and copies out what the tests compare, so the
// importer can go when the function returns.
Imported ImportBody(const std::string& body, uint32_t options = 0) {
  fieldtest::Package p;
  p.body = body;
  const std::vector<uint8_t> package = importtest::BuildPackage(p.Build());
  Importer imp(package, options);
  Imported out;
  out.code = imp.Run();
  if (out.code != 0) return out;
  out.mainText = StoryText(imp.MainStory());
  out.boxes = BoxTexts(imp.MainStory());
  out.objects = Objects(imp.MainStory());
  return out;
}

// The closing character that each text box's story text carries. It is built by count and value,
// because a literal holding just a null would be taken as an empty string.
const std::u16string kEnd(1, u'\0');

// Each case lists the expected text of its boxes in document order. An empty list means that the
// content is passed over while the import still succeeds.
TEST(TextBoxStories, WhichTextBoxesKeepTheirText) {
  const std::string box = P(TextRun("Box text"));
  const struct {
    const char* what;
    std::string body;
    std::vector<std::u16string> boxes;
  } cases[] = {
      {"a DrawingML text box", P(TextRun("a") + Drawing(Shape(box)) + TextRun("b")), {u"Box text" + kEnd}},
      {"a shape that is no text box", P(Drawing(Shape(box, false))), {}},
      {"a VML text box", P(VmlBox(box)), {u"Box text" + kEnd}},
      // The drawing import does not read DrawingML groups and canvases yet: their text
      // boxes wait for it.
      {"a group of two text boxes and a shape",
       P(Drawing(Group(Shape(P(TextRun("one"))) + Shape(P(TextRun("two")), false) + Shape(P(TextRun("three")))))),
       {}},
      {"a canvas", P(Drawing(std::string("<wpc:wpc xmlns:wpc=\"") + kWpc + "\">" + Shape(box) + "</wpc:wpc>")), {}},
      {"a VML group",
       P(std::string("<w:r><w:pict><v:group xmlns:v=\"") + kV +
         "\" style=\"width:100pt;height:50pt\" coordsize=\"100,50\"><v:shapetype/><v:rect style=\"width:50;height:50\"><v:textbox><w:txbxContent>" +
         P(TextRun("in group")) + "</w:txbxContent></v:textbox></v:rect><v:oval/></v:group></w:pict></w:r>"),
       {u"in group" + kEnd}},
      {"a choice read once",
       P(std::string("<w:r><mc:AlternateContent xmlns:mc=\"") + kMc + "\" xmlns:wps=\"" + kWps +
         "\"><mc:Choice Requires=\"wps\"><w:drawing><wp:inline xmlns:wp=\"" + kWp +
         "\"><wp:docPr id=\"2\" name=\"Text Box 2\"/><a:graphic xmlns:a=\"" + kA + "\"><a:graphicData uri=\"" + kWps +
         "\">" + Shape(box) +
         "</a:graphicData></a:graphic></wp:inline></w:drawing></mc:Choice><mc:Fallback><w:pict><v:shape xmlns:v=\"" + kV +
         "\" style=\"width:100pt;height:50pt\"><v:textbox><w:txbxContent>" + box + "</w:txbxContent></v:textbox></v:shape></w:pict></mc:Fallback>"
         "</mc:AlternateContent></w:r>"),
       {u"Box text" + kEnd}},
      {"markup-like text stays text", P(Drawing(Shape(P(TextRun("&lt;w:p&gt; &amp;amp;"))))), {u"<w:p> &amp;" + kEnd}},
      {"several paragraphs", P(Drawing(Shape(P(TextRun("one")) + P(TextRun("two"))))), {u"one\ntwo" + kEnd}},
      {"a hidden run's drawing is not read", P("<w:r><w:rPr><w:vanish/></w:rPr><w:drawing/></w:r>" + Drawing(Shape(box))),
       {u"Box text" + kEnd}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Imported r = ImportBody(c.body);
    ASSERT_EQ(r.code, 0u);
    // The whole list is compared, so a box read twice fails too: in the choice case both branches
    // hold the same text, and reading both would give two entries.
    EXPECT_EQ(r.boxes, c.boxes);
    // The main story holds none of it and no anchor.
    EXPECT_EQ(r.mainText.find(u"Box"), std::u16string::npos);
    // Searched for separately, since an anchor character left in the main story would not show up
    // in the search for the box's words.
    EXPECT_EQ(r.mainText.find(u'\uFDD0'), std::u16string::npos);
  }
}

TEST(TextBoxStories, AShapesTextWidthAndItsStoryOfItsOwn) {
  // 2540000 EMU = 4000 twips wide; the story's fields, bookmarks and changes are its own.
  const std::string content =
      P("<w:bookmarkStart w:id=\"1\" w:name=\"inbox\"/>" + TextRun("a") + "<w:bookmarkEnd w:id=\"1\"/>" +
        "<w:ins w:id=\"1\" w:author=\"Ann\">" + TextRun("b") + "</w:ins>");
  // The body has no bookmark or tracked change outside the box, so whatever the main story reports
  // of them would have leaked from it.
  fieldtest::Package p;
  p.body = P(TextRun("main") + Drawing(Shape(content)));
  const std::vector<uint8_t> package = importtest::BuildPackage(p.Build());
  Importer imp(package, fieldtest::kRanges);
  ASSERT_EQ(imp.Run(), 0u);
  const auto objects = Objects(imp.MainStory());
  ASSERT_EQ(objects.size(), 1u);
  const kw::CFIShape& box = *objects[0];
  EXPECT_EQ(box.shapeType, 202u);
  EXPECT_EQ(box.hostObjectType, 0x8007u);
  // A twip is 635 EMU, so 2540000 / 635 = 4000.
  EXPECT_EQ(box.right - box.left, 4000);
  // Less the body's default insets (91440 EMU = 144 twips each side) and the line.
  EXPECT_EQ(box.textWidth, 4000 - 2 * 144 - box.lineWidth);
  // Once the story has been read, the object holds blocks instead of markup: the captured text is
  // gone and its flag is cleared.
  EXPECT_TRUE(box.capturedMarkup.empty());
  EXPECT_EQ(box.flags & kw::CFIShape::kCapturedText, 0u);
  ASSERT_EQ(box.textBlocks.size(), 1u);
  ASSERT_TRUE(box.docData);
  // The one bookmark is counted in the box's own document data and not in the main document's.
  EXPECT_EQ(box.docData->Header().bookmarkCount, 1u);
  EXPECT_EQ(imp.DocData().Header().bookmarkCount, 0u);
  kw::HostBlockReader r;
  r.SetBuffer(std::span<const uint8_t>(box.textBlocks[0]->bytes.Data(), box.textBlocks[0]->bytes.Size()));
  // The box's block stands alone in its buffer, so it starts at offset 0 rather than at an offset
  // from a document header. Names are collected for the author lookup below.
  r.Read(0, kw::HostBlockReader::kCollectNames);
  ASSERT_EQ(r.RevisionCount(), 1u);
  EXPECT_EQ(r.Revision(0).First(), 1u);
  EXPECT_EQ(r.NameAt(r.Revision(0).AuthorIndex()), u"Ann");
}

// The inner box is dropped with its text: it neither becomes a second story nor adds its words to
// the outer one, and the import does not fail over it.
TEST(TextBoxStories, ATextBoxInATextBoxIsNotRead) {
  const Imported r = ImportBody(P(Drawing(Shape(P(TextRun("outer") + Drawing(Shape(P(TextRun("inner")))))))));
  ASSERT_EQ(r.code, 0u);
  EXPECT_EQ(r.boxes, (std::vector<std::u16string>{u"outer" + kEnd}));
}

TEST(TextBoxStories, ControlsAndTablesOfATextBoxComeFromItsOwnStructurePass) {
  const std::string control = "<w:sdt><w:sdtPr><w:alias w:val=\"c\"/></w:sdtPr><w:sdtContent>" + P(TextRun("ctl")) +
                              "</w:sdtContent></w:sdt>";
  fieldtest::Package p;
  // The main story gets a control of its own, with empty properties. If the box took its structure
  // from the main pass, it would find that control instead of the one with the alias.
  p.body = "<w:sdt><w:sdtPr/><w:sdtContent>" + P(TextRun("main")) + "</w:sdtContent></w:sdt>" + P(Drawing(Shape(control)));
  const std::vector<uint8_t> package = importtest::BuildPackage(p.Build());
  Importer imp(package, fieldtest::kKeep);
  ASSERT_EQ(imp.Run(), 0u);
  const auto objects = Objects(imp.MainStory());
  ASSERT_EQ(objects.size(), 1u);
  ASSERT_EQ(objects[0]->textBlocks.size(), 1u);
  kw::HostBlockReader r;
  r.SetBuffer(std::span<const uint8_t>(objects[0]->textBlocks[0]->bytes.Data(), objects[0]->textBlocks[0]->bytes.Size()));
  r.Read(0, kw::HostBlockReader::kCollectNames);
  ASSERT_EQ(r.FieldDataCount(), 1u);
  // The field data is raw bytes holding UTF-16 text, hence half as many characters as bytes.
  const std::u16string data(reinterpret_cast<const char16_t*>(r.FieldDataAt(0).data.data()), r.FieldDataAt(0).data.size() / 2);
  // The length is given because the text contains a null: eight letters and the null make 9
  // characters, and without the count the string would stop after the letters.
  EXPECT_EQ(data.substr(0, 9), std::u16string(u"SDTBLOCK\0", 9));
  // Only the control inside the box has this alias, so finding it shows which control was
  // recorded.
  EXPECT_NE(data.find(u"w:val=\"c\""), std::u16string::npos);
}

TEST(TextBoxStories, TextBoxesOfAHeaderAreReadAfterIt) {
  fieldtest::Package p;
  p.body = P(TextRun("body"));
  p.stories = {{"header1.xml", P(TextRun("head") + Drawing(Shape(P(TextRun("in header")))))}};
  const std::vector<uint8_t> package = importtest::BuildPackage(p.Build());
  Importer imp(package, 0);
  ASSERT_EQ(imp.Run(), 0u);
  ASSERT_EQ(imp.Sections().size(), 1u);
  // The box hangs on the header's story, found by its kind in the section's list, and not on the
  // main story.
  const auto& header = imp.Sections()[0].stories[static_cast<size_t>(kw::HostStoryKind::kDefaultHeader)];
  EXPECT_EQ(BoxTexts(header), (std::vector<std::u16string>{u"in header" + kEnd}));
}

TEST(TextBoxStories, CapturedContentMustBeTextBoxContent) {
  fieldtest::Package p;
  p.body = P(TextRun("body"));
  const std::vector<uint8_t> package = importtest::BuildPackage(p.Build());
  Importer imp(package, 0);
  ASSERT_EQ(imp.Run(), 0u);
  // Three ways to be wrong: another element of the right namespace, the right name in another
  // namespace, and markup that breaks off inside its start tag. All must end in the same error
  // code.
  for (const char16_t* markup : {u"<w:p xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"/>",
                                 u"<a:txbxContent xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"/>", u"<w:txbxContent"}) {
    auto object = std::make_shared<kw::CFIShape>();
    object->capturedMarkup = markup;
    // The object is made by hand, so the markup and the flag that marks it as captured have to be
    // set together before it is parsed.
    object->flags |= kw::CFIShape::kCapturedText;
    // Starts at 0, so content that is accepted without an exception fails the comparison with 2.
    uint32_t code = 0;
    try {
      // Installed anew for each object, before the parse that needs it to build the box's
      // paragraphs.
      imp.InstallParagraphBuilder();
      imp.ParseTextBoxContent(object);
    } catch (const kw::exception& e) {
      code = e.code;
    }
    EXPECT_EQ(code, 2u) << kw::NarrowAscii(markup);
  }
}

TEST(TextBoxStories, GroupsNestedToTheDepthLimitAreWalkedWithoutRecursion) {
  // Groups to the object depth limit keep their text box; deeper ones are skipped with
  // their content.
  const std::string open = std::string("<v:group xmlns:v=\"") + kV + "\" style=\"width:100pt;height:50pt\">";
  // These depths sit on both sides of the limit: 63 groups still leave room for the rectangle as
  // the 64th level, 64 do not, and 900 is far beyond it yet still parses.
  for (const int depth : {63, 64, 900}) {
    SCOPED_TRACE(depth);
    std::string groups;
    for (int i = 0; i < depth; ++i) groups += open;
    groups += "<v:rect style=\"width:50;height:50\"><v:textbox><w:txbxContent>" + P(TextRun("deep")) +
              "</w:txbxContent></v:textbox></v:rect>";
    for (int i = 0; i < depth; ++i) groups += "</v:group>";
    const Imported r = ImportBody(P("<w:r><w:pict>" + groups + "</w:pict></w:r>"));
    ASSERT_EQ(r.code, 0u);
    // Past the object limit the box is lost but the code stays 0, unlike the refusal checked
    // below.
    EXPECT_EQ(r.boxes, depth < 64 ? std::vector<std::u16string>{u"deep" + kEnd} : std::vector<std::u16string>{});
  }
  // Beyond the engine's depth limit the part is refused.
  std::string tooDeep;
  // 2100 nested elements are too many for the parser itself, so the import fails with code 2
  // instead of skipping them.
  for (int i = 0; i < 2100; ++i) tooDeep += open;
  for (int i = 0; i < 2100; ++i) tooDeep += "</v:group>";
  EXPECT_EQ(ImportBody(P("<w:r><w:pict>" + tooDeep + "</w:pict></w:r>")).code, 2u);
  std::string tooDeepDrawing;
  // The same depth in DrawingML, whose groups are otherwise passed over: content that is skipped
  // still counts towards the parser's limit.
  for (int i = 0; i < 2100; ++i) tooDeepDrawing += std::string("<wpg:grpSp xmlns:wpg=\"") + kWpg + "\">";
  for (int i = 0; i < 2100; ++i) tooDeepDrawing += "</wpg:grpSp>";
  EXPECT_EQ(ImportBody(P(Drawing(tooDeepDrawing))).code, 2u);
}

}  // namespace
}  // namespace textboxtest
