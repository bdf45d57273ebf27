// Placement of header and footer objects against the page, with hand-made object records
// and a fake host measurement.
#include "import/header_footer_placement.h"

#include <gtest/gtest.h>

#include "frame/byte_cursor.h"

namespace kw {
namespace {

// The default side margins of 1800 leave a text width of 12240 - 2 * 1800 = 8640, the figure
// behind most horizontal expectations below. The margins run left, top, right, bottom.
ImportSection Section(uint32_t marginLeftRight = 1800) {
  ImportSection s;
  s.margins = {static_cast<int32_t>(marginLeftRight), 1440, static_cast<int32_t>(marginLeftRight), 1440};
  return s;  // page 12240 x 15840, header and footer 720 from the edges
}

// A 36-byte head, with a 44-byte extension when `extension` is set.
std::vector<uint8_t> Record(bool extension = false, int16_t x = 0, int16_t y = 0) {
  // With the extension, its length 44 is stored both at byte 0 and at byte 22. Without it both
  // fields stay 0. The extension follows the head directly, so the tests address its fields as 36
  // plus an offset.
  std::vector<uint8_t> r(extension ? 36 + 44 : 36, 0);
  StoreLE16(r.data() + 8, static_cast<uint16_t>(x));
  StoreLE16(r.data() + 10, static_cast<uint16_t>(y));
  if (extension) {
    StoreLE32(r.data(), 44);
    StoreLE32(r.data() + 22, 44);
  }
  return r;
}

// Left and top keep their defaults, so the right and bottom edges double as width and height.
// Record numbers count from 1: index 1 belongs to records[0], and the child object below uses 0 to
// have no record of its own.
PlacedObject Box(int32_t w, int32_t h) {
  PlacedObject o;
  o.right = w;
  o.bottom = h;
  o.recordIndex = 1;
  return o;
}

// One header story with its objects and records, next to a footer story that is left as
// constructed. The measuring callback captures this object's address, so a Pair must stay where it
// was built; a copy would still count into the first one.
struct Pair {
  TBlock headerText;
  std::vector<PlacedObject> objects;
  std::vector<std::vector<uint8_t>> records;
  PlacementStory header, footer;
  int measures = 0;
  PlacementServices services;

  Pair() {
    // A fixed height of 600 keeps the expected positions computable by hand, and the counter shows
    // whether placement asked for a measurement at all.
    services.measure = [this](const TBlock&, int32_t) {
      ++measures;
      return 600;
    };
  }
  void Place(const ImportSection& s, HostStoryKind kind = HostStoryKind::kDefaultHeader, bool withText = true) {
    // The pointers are set anew on each call, so a test may assign the lists after constructing
    // the Pair. Placement then changes those lists in place, which is where the tests read the
    // results.
    header.text = withText ? &headerText : nullptr;
    header.objects = &objects;
    header.records = &records;
    header.hasObjectsToPlace = true;
    PlaceHeaderFooterObjects(s, kind, header, footer, services);
  }
};

// The field is read back as signed because positions left of the text margin are negative: -1800
// is stored as 0xF8F8.
int16_t RecordX(const std::vector<uint8_t>& r) { return static_cast<int16_t>(LoadLE16(r.data() + 8)); }
int16_t RecordY(const std::vector<uint8_t>& r) { return static_cast<int16_t>(LoadLE16(r.data() + 10)); }

// Horizontal positions count from the left text margin, so the page's left edge lies at -1800 and
// the right margin begins at 8640. Percentages are in thousandths of a percent: 50000 of the text
// width 8640 gives 4320, and 10000 of the page gives 1224. For reference 4 the area ends at 0, so
// an object 2000 wide aligned to its end starts at -2000.
TEST(HeaderFooterPlacement, HorizontalTable) {
  struct Case {
    int32_t reference, align, percent;
    HostStoryKind kind;
    int32_t left;
  } cases[] = {
      {1, PlacedObject::kCentre, kUnsetPercent, HostStoryKind::kDefaultHeader, 3320},  // -1800 + (12240 - 2000) / 2
      {0, PlacedObject::kCentre, kUnsetPercent, HostStoryKind::kDefaultHeader, 3320},  // (8640 - 2000) / 2
      {0, PlacedObject::kEnd, kUnsetPercent, HostStoryKind::kDefaultHeader, 6640},
      {1, PlacedObject::kStart, kUnsetPercent, HostStoryKind::kDefaultHeader, -1800},
      {4, PlacedObject::kEnd, kUnsetPercent, HostStoryKind::kDefaultHeader, -2000},
      {5, PlacedObject::kStart, kUnsetPercent, HostStoryKind::kDefaultHeader, 8640},
      {0, PlacedObject::kNone, 50000, HostStoryKind::kDefaultHeader, 4320},
      {1, PlacedObject::kNone, 10000, HostStoryKind::kDefaultHeader, -1800 + 1224},
      // Inside and outside by page side: even-page stories are left-hand pages.
      {0, PlacedObject::kInside, kUnsetPercent, HostStoryKind::kDefaultHeader, 0},
      {0, PlacedObject::kInside, kUnsetPercent, HostStoryKind::kEvenHeader, 6640},
      {6, PlacedObject::kStart, kUnsetPercent, HostStoryKind::kDefaultHeader, -1800},  // inside margin = left
      {6, PlacedObject::kStart, kUnsetPercent, HostStoryKind::kEvenHeader, 8640},      // inside margin = right
      {3, PlacedObject::kCentre, kUnsetPercent, HostStoryKind::kDefaultHeader, -1000},  // at the line start
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.reference << "/" << c.align << "/" << static_cast<int>(c.kind));
    Pair p;
    PlacedObject o = Box(2000, 500);
    o.horizontalReference = c.reference;
    o.horizontalAlign = c.align;
    o.horizontalPercent = c.percent;
    o.verticalReference = 2;  // paragraph: stays
    p.objects = {o};
    p.records = {Record()};
    p.Place(Section(), c.kind);
    // The object and its record must agree, and the unchanged width shows that the right edge
    // moved along with the left one.
    EXPECT_EQ(p.objects[0].left, c.left);
    EXPECT_EQ(p.objects[0].Width(), 2000);
    EXPECT_EQ(RecordX(p.records[0]), c.left);
  }
}

TEST(HeaderFooterPlacement, ObjectMovedToZeroTakesZero) {
  // A record whose new edge is 0 must not keep its old position.
  Pair p;
  PlacedObject o = Box(1000, 500);
  o.left = 400;
  o.right = 1400;
  o.horizontalAlign = PlacedObject::kStart;  // at the left margin: 0
  o.verticalReference = 1;
  o.verticalAlign = PlacedObject::kStart;  // top of the page: 0
  o.top = 300;
  o.bottom = 800;
  p.objects = {o};
  p.records = {Record(false, 400, 300)};
  p.Place(Section());
  EXPECT_EQ(RecordX(p.records[0]), 0);
  EXPECT_EQ(RecordY(p.records[0]), 0);
}

TEST(HeaderFooterPlacement, RelativeWidthAndTheExtension) {
  Pair p;
  PlacedObject o = Box(1000, 500);
  o.relativeWidth = 50000;  // 50 % of the text width 8640
  o.verticalReference = 2;
  // The child spans the right half of its parent. Its edges must grow by the same factor of 4.32
  // as the parent's width: 500 becomes 2160 and 1000 becomes 4320.
  PlacedObject child = Box(500, 500);
  child.left = 500;
  child.right = 1000;
  child.recordIndex = 0;
  o.children = {child};
  p.objects = {o};
  p.records = {Record(true)};
  p.Place(Section());
  EXPECT_EQ(p.objects[0].Width(), 4320);
  // The width is kept twice, as 16 bits in the head and as 32 bits in the extension, and both
  // copies have to follow the resize.
  EXPECT_EQ(LoadLE16(p.records[0].data() + 14), 4320u);
  EXPECT_EQ(LoadLE32(p.records[0].data() + 36 + 18), 4320u);
  // The child is scaled with it.
  EXPECT_EQ(p.objects[0].children[0].left, 2160);
  EXPECT_EQ(p.objects[0].children[0].right, 4320);

  // Wider than the head can hold: clamped there, whole in the extension.
  Pair wide;
  PlacedObject big = Box(1000, 500);
  // Three times the page width 12240 is 36720, which is above the signed 16-bit limit of 32767.
  big.relativeWidth = 300000;  // 300 % of the page
  big.widthReference = 1;
  big.verticalReference = 2;
  wide.objects = {big};
  wide.records = {Record(true)};
  wide.Place(Section());
  EXPECT_EQ(LoadLE16(wide.records[0].data() + 14), 32767u);
  EXPECT_EQ(LoadLE32(wide.records[0].data() + 36 + 18), 36720u);
}

TEST(HeaderFooterPlacement, VerticalNeedsMeasurementOnce) {
  Pair p;
  PlacedObject o = Box(1000, 400);
  o.verticalReference = 0;  // margin: the body between header and footer
  o.verticalAlign = PlacedObject::kCentre;
  p.objects = {o};
  p.records = {Record()};
  p.Place(Section());
  // Only the header is given a text here, so one call is expected.
  EXPECT_EQ(p.measures, 1);
  // Header bottom 720 + 600 = 1320 < top margin 1440: the body runs 1440 .. 14400.
  EXPECT_EQ(p.objects[0].top, 1440 + (14400 - 1440 - 400) / 2);
  EXPECT_EQ(RecordY(p.records[0]), p.objects[0].top);
}

TEST(HeaderFooterPlacement, VerticalTableWithoutMeasuring) {
  struct Case {
    int32_t reference, align, offset;
    int32_t top;
  } cases[] = {
      {1, PlacedObject::kEnd, 0, 15840 - 400},
      {1, PlacedObject::kNone, 250, 250},
      {4, PlacedObject::kStart, 0, 0},
      {2, PlacedObject::kEnd, 0, 77},  // paragraph: kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.reference << "/" << c.align);
    Pair p;
    PlacedObject o = Box(100, 400);
    // The starting top of 77 matches no computed result in the table, so it can only appear when
    // the position was kept.
    o.top = 77;
    o.bottom = 477;
    o.verticalReference = c.reference;
    o.verticalAlign = c.align;
    o.offsetY = c.offset;
    p.objects = {o};
    p.records = {Record()};
    p.Place(Section());
    EXPECT_EQ(p.objects[0].top, c.top);
    EXPECT_EQ(p.measures, 0);
  }
}

// The record index points past an empty list, yet the object itself is still placed: 8640 - 100 =
// 8540. The second call has its flag cleared and only has to return.
TEST(HeaderFooterPlacement, NothingToPlaceAndMissingRecordsAreHarmless) {
  Pair p;
  PlacedObject o = Box(100, 100);
  o.recordIndex = 5;  // beyond the list
  o.horizontalAlign = PlacedObject::kEnd;
  p.objects = {o};
  p.Place(Section(), HostStoryKind::kDefaultHeader, false);
  EXPECT_EQ(p.objects[0].left, 8540);
  p.header.hasObjectsToPlace = false;
  PlaceHeaderFooterObjects(Section(), HostStoryKind::kDefaultHeader, p.header, p.footer, p.services);
}

}  // namespace
}  // namespace kw

#include "import/import_test_support.h"

namespace kw {
namespace {

// The first block of a small imported document, as a story block.
TBlock FirstBlockOf(const std::string& body) {
  const auto r = importtest::ImportParts(importtest::MinimalParts(body));
  EXPECT_EQ(r.code, 0);
  HostBlockReader reader;
  reader.SetBuffer(r.block);
  // The first text block starts right after the 14-byte head of the result.
  reader.Read(size_t{14});
  TBlock b;
  const auto bytes = reader.BlockBytes();
  // The bytes are copied because the import result they come from ends with this function.
  std::copy(bytes.begin(), bytes.end(), b.bytes.Resize(static_cast<uint32_t>(bytes.size())));
  return b;
}

TEST(HeaderFooterPlacement, ByCharacterFromTheAnchorParagraph) {
  TBlock text = FirstBlockOf(
      R"(<w:p><w:r><w:t>one</w:t></w:r></w:p><w:p><w:pPr><w:ind w:left="720" w:firstLine="360"/></w:pPr>)"
      R"(<w:r><w:t>two</w:t></w:r></w:p>)");
  AnchorArea a;
  // Position 6 falls inside "two", so the indents of the second paragraph are reported. Position
  // 500 lies beyond the text and finds no paragraph.
  ASSERT_TRUE(LocateAnchorParagraph(text, 6, a));
  EXPECT_EQ(a.leftIndent, 720);
  EXPECT_EQ(a.firstLineIndent, 360);
  EXPECT_FALSE(LocateAnchorParagraph(text, 500, a));

  std::vector<PlacedObject> objects{Box(400, 100)};
  objects[0].horizontalReference = 3;  // character
  objects[0].horizontalAlign = PlacedObject::kStart;
  objects[0].verticalReference = 2;
  objects[0].anchorPosition = 6;
  std::vector<std::vector<uint8_t>> records{Record()};
  PlacementStory header{&text, &objects, &records, true};
  PlacementStory footer;
  // No measuring callback is supplied, which works because the vertical reference is the
  // paragraph. The expected left edge is the start of the paragraph's first line: 720 + 360 =
  // 1080.
  PlaceHeaderFooterObjects(Section(), HostStoryKind::kDefaultHeader, header, footer, PlacementServices{});
  EXPECT_EQ(objects[0].left, 1080);
}

}  // namespace
}  // namespace kw
