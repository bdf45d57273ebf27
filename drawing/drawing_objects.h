// The drawing objects of an import: kw::CFIShape, one node of the object tree that a
// DrawingML or VML object becomes while it is read (geometry in twips, placement rules,
// line and fill summary, text-box content, the DrawingML model); kw::CFObj, the host-side
// description that each node owns and that becomes one host object record; and
// kw::COleObject, the reference an OLE element leaves until its object is written.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "drawing/dml/dml_model.h"  // the model records the frames and shapes hang off
#include "frame/shared_byte_buffer.h"

namespace kw {

class TBlock;
class CDocData;
class CFObj;

inline constexpr int32_t kUnsetPercent32 = std::numeric_limits<int32_t>::min();
// A fill colour that is not a real RGB value.
inline constexpr uint32_t kNoFillColour = 0x80000000u;
// A transparent (background) colour of a picture that is not set.
inline constexpr uint32_t kNoTransparentColour = 0xFF000000u;
// Fully opaque in 16.16 fixed point.
inline constexpr int32_t kFullOpacity = 0x10000;

// Nodes know their own shared owner (weak_from_this), so that the drawing cursor can step
// from a member back to its group.
class CFIShape : public std::enable_shared_from_this<CFIShape> {
 public:
  // ---- Flags (one constant per bit) ----------------------------------------------------
  static constexpr uint32_t kGroup = 0x1;              // holds children: group, canvas, a frame turned group
  static constexpr uint32_t kInlineObject = 0x2;       // stands in the line of text
  // A floating top-level object, placed by its anchor (so kept when a deleted range starts at its anchor).
  static constexpr uint32_t kKeepAtRangeStart = 0x4;
  static constexpr uint32_t kPageAnchored = 0x8;       // placed relative to the page (header and footer)
  static constexpr uint32_t kDropText = 0x10;          // discarded, its text-box content is not read
  static constexpr uint32_t kParagraphContext = 0x20;  // made while the builder held a paragraph context
  static constexpr uint32_t kAsCharacter = 0x40;       // positioned like a character
  static constexpr uint32_t kBehindText = 0x80;
  static constexpr uint32_t kHasLine = 0x100;
  static constexpr uint32_t kLayoutInCell = 0x200;
  static constexpr uint32_t kHasFill = 0x400;
  static constexpr uint32_t kGrowsWithText = 0x1000;   // a frame whose size follows its text
  static constexpr uint32_t kWritten = 0x2000;         // its entry is in the block already
  static constexpr uint32_t kResetTextBlocks = 0x4000;
  static constexpr uint32_t kNameExamined = 0x10000;
  static constexpr uint32_t kNameChecked = 0x20000;
  static constexpr uint32_t kPagePositioned = 0x40000;
  static constexpr uint32_t kLockMove = 0x80000;
  static constexpr uint32_t kLockResize = 0x100000;
  static constexpr uint32_t kOle = 0x400000;
  static constexpr uint32_t kCapturedText = 0x800000;  // the text-box content was captured as XML
  static constexpr uint32_t kHasParent = 0x1000000;
  static constexpr uint32_t kGraphicFrame = 0x2000000;
  static constexpr uint32_t kWrapSet = 0x4000000;
  static constexpr uint32_t kByHostObjectId = 1u << 27;  // read from DrawingML: found by its drawing id
  static constexpr uint32_t kCanvas = 0x10000000;

  static constexpr uint32_t kDefaultFlags = kHasLine | kHasFill;

  // Bits of flags2.
  static constexpr uint32_t kInlineTextBox = 0x1;
  // Bit of frameFlags.
  static constexpr int32_t kFrameAsCharacter = 0x1;

  explicit CFIShape(bool layoutInCell = false) noexcept
      : flags(layoutInCell ? kDefaultFlags | kLayoutInCell : kDefaultFlags) {}
  CFIShape(const CFIShape&) = delete;
  CFIShape& operator=(const CFIShape&) = delete;
  // Children are released level by level, so that a deep tree does not recurse.
  ~CFIShape();

  // Drops the text blocks of an earlier parse when the object asks for it.
  void ResetTextBlocks();
  // Moves the anchor of this object and of all its children.
  void SetAnchorPosition(uint32_t position);

  bool Has(uint32_t bit) const noexcept { return (flags & bit) != 0; }
  void Set(uint32_t bit, bool on) noexcept { flags = on ? flags | bit : flags & ~bit; }
  int32_t Width() const noexcept { return right - left; }
  int32_t Height() const noexcept { return bottom - top; }
  bool IsGroup() const noexcept { return Has(kGroup); }
  bool HasText() const noexcept { return !textBlocks.empty(); }

  uint32_t shapeType = 0;       // 75 picture frame, 202 text box, 1 rectangle, ... (VML o:spt below 203)
  uint32_t hostObjectType = 0;  // HostObjectType once known; 0x8011 for a drawing
  int32_t modelKind = -1;       // element index of wsp, wgp, wpc or pic the object was read from

  // The DrawingML model of the frame and the content (null when absent).
  std::shared_ptr<ooxml::CT_Anchor> anchorModel;
  std::shared_ptr<ooxml::CT_Inline> inlineModel;
  std::shared_ptr<ooxml::CT_WordprocessingShape> shapeModel;
  std::shared_ptr<ooxml::CT_WordprocessingGroup> groupModel;
  std::shared_ptr<ooxml::CT_WordprocessingCanvas> canvasModel;
  std::shared_ptr<ooxml::CT_Picture> pictureModel;
  // The host description, handed to the paragraph's object list when the object is complete.
  std::shared_ptr<CFObj> hostObject;

  std::array<int32_t, 4> unnamedPairs{};  // carried unchanged
  int32_t coordOriginX = 0, coordOriginY = 0;
  int32_t coordSizeWidth = 1000, coordSizeHeight = 1000;  // VML coordinate space of the members

  std::u16string capturedMarkup;  // the text-box content captured as XML (kCapturedText)
  std::shared_ptr<CFObj> picture;  // the picture written for a picture object
  std::vector<std::shared_ptr<TBlock>> textBlocks;
  std::shared_ptr<CDocData> docData;

  CFIShape* parent = nullptr;  // null for a top-level object
  std::vector<std::shared_ptr<CFIShape>> children;  // document order
  uint32_t index = 0;   // 1-based in the parent's children
  uint32_t nameId = 0;  // 1-based in the import's name table; 0 none
  int32_t depth = 1;    // 1 for a top-level object
  uint32_t flags;
  uint32_t flags2 = 0;
  int32_t frameFlags = 0;

  uint32_t hostObjectId = 0;  // the DrawingML drawing id (docPr id)
  uint32_t shapeId = 0;       // the VML name id that OLE references name

  // Rectangle in twips: in the parent's child space for a member, else from the anchor's reference.
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  // The coordinate space of a group's children (chOff / chExt or coordorigin / coordsize).
  int32_t childLeft = 0, childTop = 0, childRight = 0, childBottom = 0;
  int32_t leftInset = 144, topInset = 72, rightInset = 144, bottomInset = 72;
  struct Distances {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
  };
  Distances wrapDistance{180, 0, 180, 0};  // twips
  int32_t textWidth = 0;  // width of the text inside a text box (body import)

  int32_t wordBeforeFill = 0;  // carried unchanged
  uint32_t fillColor = kNoFillColour;
  std::array<uint32_t, 2> colorWords{0xFFFFFF, 0xFFFFFF};  // carried unchanged
  int32_t fillType = 0;   // VML fill type
  int32_t lineWidth = 15;
  int32_t wrapMode = 3;   // 1 top and bottom, 2 square, 3 none, 4 tight, 5 through
  // The z-order key as read (u32 relativeHeight, signed z-index); a rank after ordering.
  int64_t relativeHeight = 0;
  int32_t opacity = kFullOpacity;  // 16.16
  int32_t hostAlignFlags = 0;  // 2 left or inside, 4 right or outside, 8 centred
  int32_t wordAfterAlign = 0;  // carried unchanged

  int32_t posX = 0, posY = 0;  // host coordinates after layout
  uint32_t pageRecord = 0;     // the section's number of its page-level record

  // Where the anchor stands.
  uint32_t storyKind = 0;  // the import's destination mode: 0 main story, 2 header or footer
  uint32_t headerFooterKind = 0;
  uint32_t sectionIndex = 0;
  uint32_t anchorPosition = 0;

  // Placement codes (-1 unset) and percentages (1000ths of a percent).
  int32_t hRelativeFrom = -1, hAlign = -1, hPct = kUnsetPercent32;
  int32_t vRelativeFrom = -1, vAlign = -1, vPct = kUnsetPercent32;
  int32_t widthRelativeFrom = 1, widthPct = kUnsetPercent32;
  int32_t heightRelativeFrom = 1, heightPct = kUnsetPercent32;
};

// An OLE element's reference to its embedding until the object is written.
class COleObject {
 public:
  static constexpr int32_t kEmbed = 0, kLink = 1;
  static constexpr int32_t kContent = 0, kIcon = 1;

  explicit COleObject(bool embeddedFlag = false) noexcept : embedded(embeddedFlag ? 1 : 0) {}

  // Kept only with a shape id or as an embedded object, of type Embed, drawn as content,
  // through an OLE object relationship to a named part.
  bool IsUsable() const noexcept;

  uint32_t shapeId = 0;     // ties it to its shape
  int32_t type = kEmbed;    // -1 for another value
  int32_t drawAspect = kContent;
  int32_t relType = -1;     // relationship type index of the r:id target
  std::u16string partName;  // the embedding part
  uint8_t embedded = 0;     // read from w:objectEmbed
};

// Where a picture lies in its own units and how many of them make 10 inches.
struct PictureBox {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  uint32_t unitsPer10InchesX = 0, unitsPer10InchesY = 0;
};

class CFObj {
 public:
  // Flags.
  static constexpr uint32_t kLockMove = 0x8;
  static constexpr uint32_t kLockResize = 0x10;
  static constexpr uint32_t kUnknownFormatLink = 0x20;  // the linked name is the "Unknown Format" placeholder
  static constexpr uint32_t kNamed = 0x80;
  static constexpr uint32_t kPlaceableHeader = 0x400;  // the metafile bytes begin with a placeable header
  static constexpr uint32_t kDrawingML = 0x800;

  static constexpr uint32_t kPlaceableKey = 0x9AC6CDD7u;

  CFObj() { ResetPicture(); }

  // The picture defaults: number, name, type, geometry and natural size 0; format -1;
  // scales 100; XML version 100; the placeable header's key; no picture bytes; no
  // transparent colour; flags 0.
  void ResetPicture();
  // Empties the names, the XML, the OLE reference and the data, then ResetPicture.
  void Clear();

  bool Has(uint32_t bit) const noexcept { return (flags & bit) != 0; }
  // Picture bytes held in memory (a placeholder or an OLE storage); otherwise the bytes of
  // an embedded picture are read from its part when the record is written.
  bool HoldsData() const noexcept { return !data.empty(); }

  uint32_t objectNumber = 0;  // the drawing id, which OLE references name
  uint32_t nameIndex = 0;     // 1-based in the import's names, then in the block's
  uint32_t type = 0;          // HostObjectType
  PictureBox geometry;        // from a placeable header or a converted picture

  std::u16string partName;    // the package part of an embedded picture
  std::u16string hyperlink;   // the link of the object (as host link text)
  int32_t format = -1;        // content-type index of the picture
  int32_t scaleX = 100, scaleY = 100;  // percent

  // The head of the object's XML data (a stored drawing, the markup of a chart or barcode).
  struct XmlHeader {
    uint32_t version = 100;
    uint32_t offset = 16;
    uint32_t length = 0;
    uint32_t reserved = 0;
  };
  XmlHeader xmlHeader;
  SharedByteBuffer xmlDocument;  // UTF-8, xmlHeader.length bytes

  std::vector<uint8_t> data;  // picture bytes made in memory, or the OLE storage
  uint32_t dataSize = 0;      // size of the picture bytes (in `data` or in the part)
  std::shared_ptr<COleObject> oleObject;

  std::array<uint8_t, 22> placeableHeader{};  // Aldus placeable metafile header
  std::u16string linkedName;  // the file of a linked picture

  int32_t backgroundKind = 0;  // 0: the transparent colour is a plain background
  uint32_t transparentColor = kNoTransparentColour;
  uint32_t originalWidth = 0, originalHeight = 0;  // natural size in twips (dxaOrig, dyaOrig)
  uint32_t anchorPosition = 0;
  uint32_t flags = 0;
};

}  // namespace kw
