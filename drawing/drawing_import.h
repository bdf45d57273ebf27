// What the drawing import keeps on the import object of one call: the drawing cursor (the
// object being read, the top-level object of the current w:drawing or w:pict, the host
// object being filled), what an enclosing w:object announced, the VML shape types and the
// OLE references that wait for their object (both found through an index, so that many of
// them cost no more than one look-up each), the DrawingML fill budgets, the last picture
// part inflated for a record (documents often show one small picture many times) and
// the count of OLE items written.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace kw {

class CFIShape;
class CFObj;
class ImportSection;
class COleObject;
namespace ooxml {
struct CT_ShapeStyle;
}

struct DrawingImportState {
  // Groups and canvases deeper than this are skipped with their content, so that every
  // walk over an object tree stays bounded whatever the document nests.
  static constexpr int32_t kMaxObjectDepth = 64;

  std::shared_ptr<CFObj> currentObject;   // the host object of the drawing object being read
  std::shared_ptr<CFIShape> topLevel;     // the top-level object of the current drawing
  // wps:style while it is read.
  std::shared_ptr<ooxml::CT_ShapeStyle> shapeStyle;

  // w:dxaOrig and w:dyaOrig of the enclosing w:object (twips), taken by the next object.
  int32_t dxaOrig = 0, dyaOrig = 0;
  // Inside w:object (v:textbox and v:group are not read there) and inside a v:shapetype
  // (a shape type in a shape type is not read).
  bool insideObject = false;
  bool insideShapeType = false;
  // The anchored objects the paragraph held when the current w:pict or w:object began.
  size_t pictObjectsAtStart = 0;
  bool insidePict = false;
  // The pictures the current w:pict or w:object made, by the key an OLE reference names
  // them with (OleKey), the first of each key: a reference after its picture finds it
  // here in one look-up.
  std::unordered_map<uint64_t, std::weak_ptr<CFObj>> elementPictures;
  // The drawing cursor while a v:shapetype is read (it has no place in the tree).
  std::shared_ptr<CFIShape> beforeShapeType;
  std::shared_ptr<CFObj> hostBeforeShapeType;
  // The last "o:spt" read.
  int32_t shapeTypeNumber = 0;
  // The child of wp:positionH or wp:positionV whose text is being collected.
  int32_t positionChild = -1;
  bool positionHorizontal = true;
  // Which reference of wps:style is being read.
  bool styleReferenceIsLine = false;

  // VML shape types: templates (no parent) and, by the name id of their "id", the first
  // one of each name.
  std::vector<std::shared_ptr<CFIShape>> shapeTypes;
  std::unordered_map<uint32_t, size_t> shapeTypeByName;

  // OLE references whose object is not known yet, by key (the drawing id for DrawingML,
  // the name id for VML) and kind, in document order.
  std::unordered_map<uint64_t, std::deque<std::shared_ptr<COleObject>>> pendingOle;
  static uint64_t OleKey(uint32_t key, bool drawingML) noexcept { return (uint64_t{key} << 1) | (drawingML ? 1 : 0); }

  // The section and story kind of the header or footer story being laid out, whose
  // object lists take the page-level records (null outside that layout).
  ImportSection* pageSection = nullptr;
  uint32_t pageKind = 0;

  // Message 1169 goes to the host once per import, before its first frame is measured.
  bool hostPrepared = false;
  // Set while a text frame's own story has its objects written: a frame in it is not
  // written (its text was never read), so the output does not nest.
  uint32_t frameOutputDepth = 0;

  // A group member whose fill is grpFill takes a copy of its group's fill; the stops such
  // copies may still take in this import, so that a huge group gradient with many members
  // costs no more than this. Once spent, grpFill gives the default drawing colour.
  uint64_t groupFillBudget = kGroupFillBudget;
  static constexpr uint64_t kGroupFillBudget = uint64_t{1} << 24;

  // The bytes of the picture part named `cachedPartName`, as the last record read them.
  std::u16string cachedPartName;
  std::vector<uint8_t> cachedPartBytes;

  // Releases what waits for the text (objects read but never attached, shape types,
  // OLE references), before the result is written.
  void ReleasePending() noexcept;

  // The number of the last OLE item written (the first item is number 1).
  uint32_t oleItemCounter = 0;
};

}  // namespace kw
