// The drawing-object records the body import holds for objects anchored in its stories:
// the drawing object under construction (kw::CFIShape) and the host-side object
// description (kw::CFObj). Only the fields the text builder and the blocks use are here;
// the drawing import adds the rest when it lands.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frame/shared_byte_buffer.h"

namespace kw {

class TBlock;
class CDocData;
class CFObj;

namespace ooxml {
struct CT_Anchor;
struct CT_Inline;
struct CT_Picture;
struct CT_WordprocessingCanvas;
struct CT_WordprocessingGroup;
struct CT_WordprocessingShape;
}  // namespace ooxml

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

  // ---- What the DrawingML readers and the stored-drawing writer use ----------------------
  static constexpr uint32_t kHasLine = 0x100;
  static constexpr uint32_t kHasFill = 0x400;
  static constexpr uint32_t kWrapSet = 0x4000000;

  // The element id of the DrawingML element the object was read from (wsp, wgp, wpc or
  // pic; -1 none), and its model records (null when absent).
  int32_t modelKind = -1;
  std::shared_ptr<ooxml::CT_Anchor> anchorModel;
  std::shared_ptr<ooxml::CT_Inline> inlineModel;
  std::shared_ptr<ooxml::CT_WordprocessingShape> shapeModel;
  std::shared_ptr<ooxml::CT_WordprocessingGroup> groupModel;
  std::shared_ptr<ooxml::CT_WordprocessingCanvas> canvasModel;
  std::shared_ptr<ooxml::CT_Picture> pictureModel;
  std::shared_ptr<CFObj> hostObject;
  CFIShape* parent = nullptr;  // the group or canvas holding the object

  struct Distances {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
  };
  Distances wrapDistance{180, 0, 180, 0};  // twips
  int32_t wordBeforeFill = 0;              // carried, no meaning here
  uint32_t fillColor = 0x80000000u;        // 0x00BBGGRR; 0x80000000 none
  std::array<uint32_t, 2> colorWords{0xFFFFFF, 0xFFFFFF};  // carried, no meaning here
  int32_t fillType = 0;                    // the VML fill type
  int32_t opacity = 0x10000;               // 16.16 fixed point, 0x10000 opaque
  int32_t hostAlignFlags = 0;
  int32_t wordAfterAlign = 0;              // carried, no meaning here
  int32_t posX = 0, posY = 0;              // twips, after layout
};

class CFObj {
 public:
  // The head of the object's XML data (a stored drawing, a markup object).
  struct XmlHeader {
    uint32_t version = 100;
    uint32_t offset = 16;
    uint32_t length = 0;
    uint32_t reserved = 0;
  };

  uint32_t type = 0;
  uint16_t nameIndex = 0;
  uint32_t anchorPosition = 0;
  uint32_t originalWidth = 0;
  uint32_t originalHeight = 0;
  XmlHeader xmlHeader;
  SharedByteBuffer xmlDocument;  // UTF-8, xmlHeader.length bytes
};

}  // namespace kw
