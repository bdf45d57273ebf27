// What a VML shape takes over from the shape type it names.
#include "drawing/vml/shape_type_template.h"

#include <gtest/gtest.h>

#include "drawing/drawing_objects.h"

namespace kw {
namespace {

// Fills one shape with template values, lets CopyShapeTypeTemplate lay them over a second shape
// that already has a flag and a word of its own, and compares the fields afterwards. The steps
// share the two shapes, so their order matters: the template is changed only after the first
// comparisons, and the copy of a shape onto itself runs last, on the filled shape.
TEST(ShapeTypeTemplate, CopiesTheTemplateSettings) {
  CFIShape shapeType;
  shapeType.shapeType = 202;
  shapeType.hostObjectType = 0x8007;
  // kGroup and kHasFill are set so that the flag check can show they stay behind, while the other
  // two must arrive.
  shapeType.flags = CFIShape::kCapturedText | CFIShape::kWrapSet | CFIShape::kGroup | CFIShape::kHasFill;
  shapeType.wrapDistance = {1, 2, 3, 4};
  shapeType.wordBeforeFill = 55;
  shapeType.fillColor = 0x0000FF;
  shapeType.colorWords = {0x00FF00, 0xFF0000};
  shapeType.fillType = 3;
  shapeType.lineWidth = 40;
  shapeType.capturedMarkup = u"<w:txbxContent/>";
  shapeType.hostAlignFlags = 8;
  shapeType.wordAfterAlign = 9;
  shapeType.posX = 100;
  shapeType.posY = 200;
  // Half of the 0x10000 the target shape keeps, so a copied opacity would show.
  shapeType.opacity = 0x8000;

  CFIShape shape;
  shape.flags = CFIShape::kDropText;
  // Differs from the template's 55, so an overwrite would show.
  shape.wordBeforeFill = 7;
  CopyShapeTypeTemplate(shape, shapeType);
  EXPECT_EQ(shape.shapeType, 202u);
  EXPECT_EQ(shape.hostObjectType, 0x8007u);
  EXPECT_EQ(shape.flags, CFIShape::kDropText | CFIShape::kCapturedText | CFIShape::kWrapSet)
      << "only captured content and a given wrap are taken, and added";
  EXPECT_EQ(shape.wrapDistance.left, 1);
  EXPECT_EQ(shape.wrapDistance.bottom, 4);
  EXPECT_EQ(shape.wordBeforeFill, 7) << "the word before the fill colour stays the shape's own";
  EXPECT_EQ(shape.fillColor, 0x0000FFu);
  EXPECT_EQ(shape.colorWords[1], 0xFF0000u);
  EXPECT_EQ(shape.fillType, 3);
  EXPECT_EQ(shape.lineWidth, 40);
  EXPECT_EQ(shape.capturedMarkup, u"<w:txbxContent/>");
  EXPECT_EQ(shape.hostAlignFlags, 8);
  EXPECT_EQ(shape.wordAfterAlign, 9);
  EXPECT_EQ(shape.posX, 100);
  EXPECT_EQ(shape.posY, 200);
  EXPECT_EQ(shape.opacity, 0x10000) << "the opacity is not part of the template";

  // A copy of the markup, not a view of the template's.
  shapeType.capturedMarkup.clear();
  EXPECT_EQ(shape.capturedMarkup, u"<w:txbxContent/>");

  // A shape naming itself keeps what it has.
  CopyShapeTypeTemplate(shape, shape);
  EXPECT_EQ(shape.posX, 100);
  EXPECT_EQ(shape.flags, CFIShape::kDropText | CFIShape::kCapturedText | CFIShape::kWrapSet);
}

}  // namespace
}  // namespace kw
