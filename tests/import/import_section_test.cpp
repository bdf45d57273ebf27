// The section record as the result writer lays it out: the fixed header, the column
// record and page borders, unequal columns and the object lists of the stories.
#include <gtest/gtest.h>

#include "drawing/drawing_objects.h"
#include "frame/byte_cursor.h"
#include "import/border_width.h"
#include "import/import_section.h"
#include "import/paragraph_builder.h"

namespace {

std::vector<uint8_t> Written(const kw::ImportSection& s) {
  std::vector<uint8_t> out(s.RecordSize());
  kw::ByteWriter w(out);
  s.Write(w);
  return out;
}

TEST(ImportSection, UnequalColumnsCarryTheirWidthsAndSpacings) {
  kw::ImportSection s;
  s.flags &= ~kw::ImportSection::kEqualColumns;
  s.columnCount = 2;
  s.columnWidths[0] = 3000;
  s.columnWidths[1] = 4000;
  s.columnSpacings[0] = 500;
  s.Finish(6);
  const auto bytes = Written(s);
  ASSERT_EQ(bytes.size(), 122u + 3 * 4);
  EXPECT_EQ(kw::LoadLE16(bytes.data() + 8), 0x1000 | 0x2000 | 0x4000);
  EXPECT_EQ(kw::LoadLE32(bytes.data() + 38) & 0x20u, 0u);  // not equal columns
  EXPECT_EQ(kw::LoadLE16(bytes.data() + 50), 2);             // column count
  EXPECT_EQ(kw::LoadLE32(bytes.data() + 78), 3000u);
  EXPECT_EQ(kw::LoadLE32(bytes.data() + 82), 4000u);
  EXPECT_EQ(kw::LoadLE32(bytes.data() + 86), 500u);
  EXPECT_EQ(kw::LoadLE16(bytes.data() + 90), 44);  // the page-border record follows
}

TEST(ImportSection, FinishRepairsImpossibleValues) {
  kw::ImportSection s;
  s.margins = {7000, -720, 6000, 100};
  s.headerDistance = 8000;
  s.pageHeight = 1200;
  s.footerDistance = 600;
  s.Finish(6);
  EXPECT_EQ(s.host.margins[0], 0);  // left + right reach the page width
  EXPECT_EQ(s.host.margins[2], 0);
  EXPECT_EQ(s.host.margins[1], 0);  // negative
  EXPECT_EQ(s.host.headerDistance, 0);  // at least half the page, which is below 720
  EXPECT_EQ(s.host.footerDistance, 0);
}

TEST(ImportSection, ObjectListsOfStoriesAreCounted) {
  kw::ImportSection s;
  s.Finish(6);
  EXPECT_EQ(s.AddStoryBlock({}, 1, false), 0u);
  EXPECT_EQ(s.AddStoryBlock(std::vector<uint8_t>(40, 7), 1, true), 1u);
  EXPECT_EQ(s.AddStoryBlock(std::vector<uint8_t>(50, 8), 1, false), 2u);
  EXPECT_EQ(s.RecordSize(), 122u + 2 + 90);
  EXPECT_EQ(s.placementWord, 0x0001u);
  const auto bytes = Written(s);
  EXPECT_EQ(kw::LoadLE16(bytes.data() + 8), 0x4000 | 0x0100);
  EXPECT_EQ(kw::LoadLE16(bytes.data() + 50), 2);  // the default header's object list first
  EXPECT_EQ(bytes[52], 7);
  EXPECT_EQ(kw::LoadLE16(bytes.data() + 142), 1);  // then the column record
}

TEST(BorderWidth, ByStyleAndSize) {
  struct Case {
    uint32_t style, sz;
    bool art;
    uint32_t width;
  } cases[] = {
      {109, 8, true, 0},   {108, 8, true, 0},   {0xFFFFFFFE, 8, true, 0}, {61, 0, false, 10}, {61, 6, false, 30},
      {156, 0, false, 5},  {183, 0, false, 15}, {183, 8, false, 60},      {143, 0, true, 5},  {143, 6, true, 15},
      {0, 6, false, 15},   {0, 6, true, 120},  // an art border counts points on pages
  };
  for (const auto& c : cases) {
    kw::BorderLine line;
    line.style = c.style;
    line.width = c.sz;
    EXPECT_EQ(kw::BorderWidth(line, c.art), c.width) << c.style << " " << c.sz;
  }
}

TEST(FindObjectNode, DepthFirstByEitherId) {
  auto make = [](uint32_t shapeId, uint32_t hostId, bool marked) {
    auto s = std::make_shared<kw::CFIShape>();
    s->shapeId = shapeId;
    s->hostObjectId = hostId;
    if (marked) s->flags |= kw::CFIShape::kByHostObjectId;
    return s;
  };
  auto group = make(1, 0, false);
  auto inner = make(5, 9, false);
  auto marked = make(5, 7, true);
  group->children = {inner, marked};
  std::vector<std::shared_ptr<kw::CFIShape>> shapes{group, make(5, 0, false)};
  EXPECT_EQ(kw::FindObjectNode(shapes, 5, false), inner);
  EXPECT_EQ(kw::FindObjectNode(shapes, 7, true), marked);
  EXPECT_EQ(kw::FindObjectNode(shapes, 9, true), nullptr);  // not marked for host ids
  EXPECT_EQ(kw::FindObjectNode(shapes, 0, false), nullptr);
}

}  // namespace
