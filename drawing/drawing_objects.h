// The drawing-object records the body import holds for objects anchored in its stories:
// the drawing object under construction (kw::CFIShape) and the host-side object
// description (kw::CFObj). Only the fields the text builder and the blocks use are here;
// the drawing import adds the rest when it lands.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kw {

class TBlock;
class CDocData;

class CFIShape {
 public:
  static constexpr uint32_t kGroup = 0x1;
  static constexpr uint32_t kKeepAtRangeStart = 0x4;  // kept when a deleted range starts at its anchor
  static constexpr uint32_t kDropText = 0x10;
  static constexpr uint32_t kResetTextBlocks = 0x4000;
  static constexpr uint32_t kCapturedText = 0x800000;
  static constexpr uint32_t kByHostObjectId = 1u << 27;

  // Drops the text blocks of an earlier parse when the object asks for it.
  void ResetTextBlocks();
  // Moves the anchor of this object and of all its children.
  void SetAnchorPosition(uint32_t position);

  uint32_t shapeType = 0;
  uint32_t flags = 0;
  uint32_t hostObjectType = 0;  // 0x8011 for a drawing, see HostObjectType
  std::u16string capturedMarkup;
  std::vector<std::shared_ptr<TBlock>> textBlocks;
  std::shared_ptr<CDocData> docData;
  std::vector<std::shared_ptr<CFIShape>> children;
  uint32_t hostObjectId = 0;
  uint32_t shapeId = 0;
  uint32_t anchorPosition = 0;
  int32_t left = 0, top = 0, right = 0, bottom = 0;  // twips
  int32_t leftInset = 0, rightInset = 0, lineWidth = 0;
  int32_t textWidth = 0;
  uint32_t sectionIndex = 0;
};

class CFObj {
 public:
  uint32_t type = 0;
  uint16_t nameIndex = 0;
  uint32_t anchorPosition = 0;
  uint32_t originalWidth = 0;
  uint32_t originalHeight = 0;
};

}  // namespace kw
