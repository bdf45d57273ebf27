/*
 * Releases, re-anchors and resets the objects that a drawing becomes, and decides whether an OLE
 * reference can be used. Both walks over the object tree use an explicit work list, so deep
 * nesting costs heap rather than call stack. Clearing a host object ends in the same picture reset
 * that its constructor uses for the defaults.
 */
#include "drawing/drawing_objects.h"

#include <utility>

#include "frame/byte_cursor.h"
#include "import/text_block.h"
#include "package/content_types.h"

namespace kw {

CFIShape::~CFIShape() {
  // A group nested thousands deep would otherwise release its members recursively.
  std::vector<std::shared_ptr<CFIShape>> pending = std::move(children);
  while (!pending.empty()) {
    std::shared_ptr<CFIShape> node = std::move(pending.back());
    pending.pop_back();
    // A node still held elsewhere keeps its members; a solely owned one gives them up first, so
    // its own destructor finds none.
    if (node && node.use_count() == 1) {
      for (auto& c : node->children) pending.push_back(std::move(c));
      node->children.clear();
    }
  }
}

void CFIShape::ResetTextBlocks() {
  if ((flags & kResetTextBlocks) == 0) return;
  flags &= ~kResetTextBlocks;
  textBlocks.clear();
}

void CFIShape::SetAnchorPosition(uint32_t position) {
  // Children of groups are walked with an explicit stack: group nesting comes from the input.
  std::vector<CFIShape*> pending{this};
  while (!pending.empty()) {
    CFIShape* s = pending.back();
    pending.pop_back();
    s->anchorPosition = position;
    for (const auto& c : s->children)
      if (c) pending.push_back(c.get());
  }
}

bool COleObject::IsUsable() const noexcept {
  const bool oleType = relType == Id(RelationshipType::OleObject) || relType == Id(RelationshipType::StrictOleObject);
  return (shapeId != 0 || embedded != 0) && type == kEmbed && drawAspect == kContent && oleType && !partName.empty();
}

void CFObj::ResetPicture() {
  objectNumber = 0;
  nameIndex = 0;
  type = 0;
  geometry = {};
  format = -1;
  scaleX = scaleY = 100;
  xmlHeader = XmlHeader{};
  placeableHeader.fill(0);
  StoreLE32(placeableHeader.data(), kPlaceableKey);
  data.clear();
  dataSize = 0;
  backgroundKind = 0;
  transparentColor = kNoTransparentColour;
  originalWidth = originalHeight = 0;
  flags = 0;
}

void CFObj::Clear() {
  partName.clear();
  hyperlink.clear();
  xmlDocument.Release();
  oleObject.reset();
  linkedName.clear();
  // anchorPosition is reset neither here nor in ResetPicture, so it survives both.
  ResetPicture();
}

}  // namespace kw
