// The copy of a v:shapetype's settings into the shape that names it.
#include "drawing/vml/shape_type_template.h"

#include "drawing/drawing_objects.h"

namespace kw {

namespace {
// capturedContent and wrapSet.
constexpr uint32_t kTemplateFlags = CFIShape::kCapturedText | CFIShape::kWrapSet;
static_assert(kTemplateFlags == 0x4800000);
}  // namespace

void CopyShapeTypeTemplate(CFIShape& target, const CFIShape& shapeType) {
  if (&target == &shapeType) return;
  target.shapeType = shapeType.shapeType;
  target.hostObjectType = shapeType.hostObjectType;
  target.flags |= shapeType.flags & kTemplateFlags;
  target.wrapDistance = shapeType.wrapDistance;
  // The word between the wrap distances and the fill colour is the target's own.
  target.fillColor = shapeType.fillColor;
  target.colorWords = shapeType.colorWords;
  target.fillType = shapeType.fillType;
  target.lineWidth = shapeType.lineWidth;
  target.capturedMarkup = shapeType.capturedMarkup;
  target.hostAlignFlags = shapeType.hostAlignFlags;
  target.wordAfterAlign = shapeType.wordAfterAlign;
  target.posX = shapeType.posX;
  target.posY = shapeType.posY;
}

}  // namespace kw
