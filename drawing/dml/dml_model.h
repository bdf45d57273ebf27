// The DrawingML model: plain records for a drawing while the import reads it (the
// wp:anchor / wp:inline frame, wps:wsp shapes, wpg:wgp groups, wpc:wpc canvases, pic:pic
// pictures and their shape properties, geometry, fills and lines), named after the
// schema's complex types (CT_) and element groups (EG_). The readers fill them, the end
// handlers resolve fills, lines and theme style references on them, and the stored-drawing
// writer serialises them.
//
// Every field has an unset value so that a merge with a parent, a shape style or a theme
// entry fills in only what the document left out: enumerations and indexes -1, 32-bit
// measures and angles INT32_MIN, 64-bit coordinates INT64_MIN, colours the DrawingColor
// without colour. An enumeration holds the position of its value in the list of
// drawing/dml/dml_names.h; a `kind` holds the element id (xml/vocabulary.h) of the child
// element chosen. Measures stay in the units of the XML (EMU, 60000ths of a degree,
// 1000ths of a percent).
#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "drawing/drawing_color.h"
#include "xml/vocabulary.h"

namespace kw {
class ThemeData;
}

namespace kw::ooxml {

inline constexpr int32_t kUnset32 = INT32_MIN;
inline constexpr int64_t kUnset64 = INT64_MIN;
inline constexpr uint32_t kUnsetPosition = 0xFFFFFFFFu;  // a gradient stop without pos

// ---- Values held inline --------------------------------------------------------------------

// An ST_AdjCoordinate: a shape guide's name, or a number.
struct AdjCoordinate {
  std::u16string guide;
  int64_t value = kUnset64;
};
// An ST_AdjAngle: a shape guide's name, or a number.
struct AdjAngle {
  std::u16string guide;
  int32_t value = kUnset32;
};
struct AdjPoint2D {
  AdjCoordinate x, y;
};
struct GeomGuide {
  std::u16string name, fmla;
};
struct EffectExtent {
  int64_t l = 0, t = 0, r = 0, b = 0;
};
// l, t, r, b in 1000ths of a percent (srcRect, fillRect, tileRect, fillToRect).
struct RelativeRect {
  int32_t l = kUnset32, t = kUnset32, r = kUnset32, b = kUnset32;
  bool AnyNotNegative() const noexcept { return l >= 0 || t >= 0 || r >= 0 || b >= 0; }
  bool AllNegative() const noexcept { return !AnyNotNegative(); }
};

// ---- Fills ---------------------------------------------------------------------------------

struct CT_SolidColorFillProperties {
  DrawingColor color;
};

struct CT_GradientStop {
  DrawingColor color;
  uint32_t pos = kUnsetPosition;  // 1000ths of a percent, 0..100000
};

struct CT_GradientStopList {
  std::vector<std::shared_ptr<CT_GradientStop>> gs;
};

struct EG_ShadeProperties {
  int32_t kind = -1;  // lin or path
  struct Linear {
    int32_t ang = -1;           // 60000ths of a degree
    int32_t scaled = kUnset32;  // 0 false, >= 1 true
  } lin;
  struct Path {
    RelativeRect fillToRect;
    int32_t path = -1;  // kPathShades
  } path;
};

struct CT_GradientFillProperties {
  std::shared_ptr<CT_GradientStopList> gsLst;
  std::shared_ptr<EG_ShadeProperties> shade;
  RelativeRect tileRect;
  int32_t flip = -1;                // kTileFlips
  int32_t rotWithShape = kUnset32;  // 0 false, >= 1 true
};

struct CT_PatternFillProperties {
  DrawingColor fgClr;
  DrawingColor bgClr;
  int32_t prst = -1;  // kPresetPatterns
};

struct CT_Blip {
  std::u16string embed;  // r:embed
  std::u16string link;   // r:link
};

struct CT_BlipFillProperties {
  std::shared_ptr<CT_Blip> blip;
  RelativeRect srcRect;
  int32_t mode = -1;  // tile or stretch
  struct Tile {
    int64_t tx = kUnset64, ty = kUnset64;  // EMU
    int32_t sx = kUnset32, sy = kUnset32;
    int32_t flip = -1;  // kTileFlips
    int32_t algn = -1;  // kRectAlignments
  } tile;
  struct Stretch {
    RelativeRect fillRect;
  } stretch;
  int32_t dpi = 0;
  int32_t rotWithShape = kUnset32;

  // The defaults, the blip released.
  void Reset() { *this = CT_BlipFillProperties{}; }
};

// The fill choice of spPr, grpSpPr, wpc:bg and the theme's fill styles.
struct EG_FillProperties {
  int32_t kind = -1;  // noFill, solidFill, gradFill, blipFill, pattFill or grpFill
  std::shared_ptr<CT_SolidColorFillProperties> solidFill;
  std::shared_ptr<CT_GradientFillProperties> gradFill;
  std::shared_ptr<CT_BlipFillProperties> blipFill;
  std::shared_ptr<CT_PatternFillProperties> pattFill;
};

// ---- Lines ---------------------------------------------------------------------------------

// The fill of a line (no picture fill).
struct LineFillChoice {
  int32_t kind = -1;  // noFill, solidFill, gradFill or pattFill
  std::shared_ptr<CT_SolidColorFillProperties> solidFill;
  std::shared_ptr<CT_GradientFillProperties> gradFill;
  std::shared_ptr<CT_PatternFillProperties> pattFill;
};

struct DashStop {
  int32_t d = 0, sp = 0;  // 1000ths of a percent of the line width
};
struct CT_DashStopList {
  std::vector<DashStop> ds;
};

struct DashChoice {
  int32_t kind = -1;      // prstDash or custDash
  int32_t prstDash = -1;  // kPresetDashes
  std::shared_ptr<CT_DashStopList> custDash;
};

struct LineJoin {
  int32_t kind = -1;  // round, bevel or miter
  int32_t lim = -1;   // miter limit, 1000ths of a percent
};

struct LineEnd {
  int32_t type = -1;  // kLineEndTypes
  int32_t w = -1;     // kLineEndSizes
  int32_t len = -1;   // kLineEndSizes
};

struct CT_LineProperties {
  LineFillChoice fill;
  DashChoice dash;
  LineJoin join;
  LineEnd headEnd;
  LineEnd tailEnd;
  int32_t w = kUnset32;  // EMU
  int32_t cap = -1;      // kLineCaps
  int32_t cmpd = -1;     // kCompoundLines
  int32_t algn = -1;     // kPenAlignments
};

// ---- Geometry ------------------------------------------------------------------------------

struct CT_GeomGuideList {
  std::vector<GeomGuide> gd;
};

struct CT_XYAdjustHandle {
  AdjPoint2D pos;
  std::u16string gdRefX;
  AdjCoordinate minX, maxX;
  std::u16string gdRefY;
  AdjCoordinate minY, maxY;
};

struct CT_PolarAdjustHandle {
  AdjPoint2D pos;
  std::u16string gdRefR;
  AdjCoordinate minR, maxR;
  std::u16string gdRefAng;
  AdjAngle minAng, maxAng;
};

struct AdjustHandle {
  int32_t kind = -1;  // ahXY or ahPolar
  std::shared_ptr<CT_XYAdjustHandle> xy;
  std::shared_ptr<CT_PolarAdjustHandle> polar;
};
struct CT_AdjustHandleList {
  std::vector<AdjustHandle> handles;
};

struct ConnectionSite {
  AdjPoint2D pos;
  AdjAngle ang;
};
struct CT_ConnectionSiteList {
  std::vector<ConnectionSite> cxn;
};

struct CT_GeomRect {
  AdjCoordinate l, t, r, b;
};

// One child of a:path.
struct PathCommand {
  int32_t kind = -1;  // moveTo, lnTo, arcTo, quadBezTo, cubicBezTo or close
  AdjPoint2D moveTo;
  AdjPoint2D lnTo;
  struct ArcTo {
    AdjCoordinate wR, hR;
    AdjAngle stAng, swAng;
  } arcTo;
  std::vector<AdjPoint2D> quadBezTo;   // written with exactly 2 points
  std::vector<AdjPoint2D> cubicBezTo;  // written with exactly 3 points
};

struct Path2D {
  std::vector<PathCommand> commands;
  int64_t w = 0, h = 0;
  int32_t fill = -1;  // kPathFills
  uint8_t stroke = 0;
  uint8_t extrusionOk = 0;
};

struct CT_CustomGeometry2D {
  std::shared_ptr<CT_GeomGuideList> avLst;
  std::shared_ptr<CT_GeomGuideList> gdLst;
  std::shared_ptr<CT_AdjustHandleList> ahLst;
  std::shared_ptr<CT_ConnectionSiteList> cxnLst;
  std::shared_ptr<CT_GeomRect> rect;
  std::vector<Path2D> pathLst;
};

struct GeometryChoice {
  int32_t kind = -1;  // custGeom or prstGeom
  std::shared_ptr<CT_CustomGeometry2D> custGeom;
  struct PresetGeometry {
    std::shared_ptr<CT_GeomGuideList> avLst;
    int32_t prst = -1;  // kPresetShapes
  } prstGeom;
};

// ---- Transforms and locks ------------------------------------------------------------------

struct Point64 {
  int64_t x = 0, y = 0;
};
struct Size64 {
  int64_t cx = 0, cy = 0;
};

// The xfrm of a shape or picture.
struct CT_Transform2D {
  Point64 off;
  Size64 ext;
  int32_t rot = kUnset32;
  uint8_t flipH = 0, flipV = 0;
};

// The xfrm of a group.
struct CT_GroupTransform2D {
  Point64 off;
  Size64 ext;
  Point64 chOff;
  Size64 chExt;
  int32_t rot = 0;
  uint8_t flipH = 0, flipV = 0;
};

struct CT_ShapeLocking {
  uint8_t noGrp = 0, noSelect = 0, noRot = 0, noChangeAspect = 0, noMove = 0, noResize = 0, noEditPoints = 0,
          noAdjustHandles = 0, noChangeArrowheads = 0, noChangeShapeType = 0, noTextEdit = 0;
};
struct CT_ConnectorLocking {
  uint8_t noGrp = 0, noSelect = 0, noRot = 0, noChangeAspect = 0, noMove = 0, noResize = 0, noEditPoints = 0,
          noAdjustHandles = 0, noChangeArrowheads = 0, noChangeShapeType = 0;
};
struct CT_GroupLocking {
  uint8_t noGrp = 0, noUngrp = 0, noSelect = 0, noRot = 0, noChangeAspect = 0, noMove = 0, noResize = 0;
};
struct PictureLocking {
  uint8_t noGrp = 0, noSelect = 0, noRot = 0, noChangeAspect = 0, noMove = 0, noResize = 0, noEditPoints = 0,
          noAdjustHandles = 0, noChangeArrowheads = 0, noChangeShapeType = 0, noCrop = 0;
};
struct GraphicFrameLocks {
  uint8_t noGrp = 0, noDrilldown = 0, noSelect = 0, noChangeAspect = 0, noMove = 0, noResize = 0;
};

// ---- Non-visual properties -----------------------------------------------------------------

struct CT_NonVisualDrawingProps {
  std::u16string hlinkClick;  // the hyperlink target of a:hlinkClick, as link text
  uint32_t id = 0;
  std::u16string name;
  uint8_t hidden = 0;
};

struct CT_NonVisualDrawingShapeProps {
  std::shared_ptr<CT_ShapeLocking> spLocks;
  uint8_t txBox = 0;
};

struct ConnectionTarget {
  int32_t id = -1;
  int32_t idx = -1;
};
struct CT_NonVisualConnectorProperties {
  std::shared_ptr<CT_ConnectorLocking> cxnSpLocks;
  ConnectionTarget stCxn;
  ConnectionTarget endCxn;
};

// ---- Shapes, groups, canvases and pictures -------------------------------------------------

struct ShapeProperties {
  std::shared_ptr<CT_Transform2D> xfrm;
  GeometryChoice geometry;
  EG_FillProperties fill;
  std::shared_ptr<CT_LineProperties> ln;
  int32_t bwMode = -1;  // kBlackWhiteModes
};

struct GroupShapeProperties {
  std::shared_ptr<CT_GroupTransform2D> xfrm;
  EG_FillProperties fill;
  int32_t bwMode = -1;
};

// bodyPr. Every enumeration starts at its schema default, so each one always names a value.
struct BodyProperties {
  int32_t autofit = Id(El::noAutofit);  // noAutofit, normAutofit or spAutoFit
  int32_t rot = 0;
  uint8_t spcFirstLastPara = 0;
  int32_t vertOverflow = 2;  // "overflow"
  int32_t horzOverflow = 1;  // "overflow"
  int32_t vert = 1;          // "horz"
  int32_t wrap = 1;          // "square"
  int32_t lIns = 91440, tIns = 45720, rIns = 91440, bIns = 45720;
  int32_t numCol = 1;
  int32_t spcCol = 0;
  uint8_t rtlCol = 0, fromWordArt = 0;
  int32_t anchor = 4;  // "t"
  uint8_t anchorCtr = 0, forceAA = 0, upright = 0, compatLnSpc = 0;
};

// wps:wsp.
struct CT_WordprocessingShape {
  std::shared_ptr<CT_NonVisualDrawingProps> cNvPr;
  std::shared_ptr<CT_NonVisualDrawingShapeProps> cNvSpPr;
  std::shared_ptr<CT_NonVisualConnectorProperties> cNvCnPr;
  ShapeProperties spPr;
  BodyProperties bodyPr;
  uint8_t normalEastAsianFlow = 0;
};

// wpg:wgp (and a member wpg:grpSp). The members are the children of the group's drawing
// object, each with a model of its own.
struct CT_WordprocessingGroup {
  std::shared_ptr<CT_NonVisualDrawingProps> cNvPr;
  std::shared_ptr<CT_GroupLocking> grpSpLocks;
  GroupShapeProperties grpSpPr;
};

// wpc:bg and wpc:whole.
struct CT_BackgroundFormatting {
  EG_FillProperties fill;
};
struct CT_WholeE2oFormatting {
  std::shared_ptr<CT_LineProperties> ln;
};

// wpc:wpc. As with groups, the members are the children of the canvas's drawing object.
struct CT_WordprocessingCanvas {
  std::shared_ptr<CT_BackgroundFormatting> bg;
  std::shared_ptr<CT_WholeE2oFormatting> whole;
};

// pic:pic.
struct CT_Picture {
  CT_NonVisualDrawingProps cNvPr;
  PictureLocking picLocks;
  uint8_t preferRelativeResize = 0;
  CT_BlipFillProperties blipFill;
  ShapeProperties spPr;
};

// ---- Style references ----------------------------------------------------------------------

struct StyleReference {
  DrawingColor color;
  int32_t idx = -1;
};

// wps:style, with the fill and line its references resolve to.
struct CT_ShapeStyle {
  StyleReference lnRef, fillRef, effectRef;
  EG_FillProperties fill;
  CT_LineProperties ln;
};

// ---- Frames --------------------------------------------------------------------------------

struct AnchorPosition {
  int32_t align = -1;
  int32_t posOffset = kUnset32;  // EMU
  int32_t pctPos = kUnset32;     // 1000ths of a percent
  int32_t relativeFrom = -1;
};

struct SizeRelative {
  int32_t pct = -1;
  int32_t relativeFrom = -1;
};

struct WrapSquare {
  EffectExtent effectExtent;
  int32_t wrapText = -1;
  int32_t distT = -1, distB = -1, distL = -1, distR = -1;
};
struct WrapPath {  // wrapTight and wrapThrough; the polygon is not kept
  int32_t wrapText = -1;
  int32_t distL = -1, distR = -1;
};
struct WrapTopAndBottom {
  EffectExtent effectExtent;
  int32_t distT = -1, distB = -1;
};

// wp:anchor.
struct CT_Anchor {
  Point64 simplePos;
  AnchorPosition positionH, positionV;
  Size64 extent;
  EffectExtent effectExtent;
  SizeRelative sizeRelH, sizeRelV;
  int32_t wrap = -1;  // wrapNone, wrapSquare, wrapThrough, wrapTight or wrapTopAndBottom
  WrapSquare wrapSquare;
  WrapPath wrapTight;
  WrapPath wrapThrough;
  WrapTopAndBottom wrapTopAndBottom;
  CT_NonVisualDrawingProps docPr;
  GraphicFrameLocks graphicFrameLocks;
  int32_t distT = 0, distB = 0, distL = 114300, distR = 114300;
  int32_t relativeHeight = 0;
  uint8_t simplePosFlag = 0, behindDoc = 0, locked = 0, layoutInCell = 0, hidden = 0, allowOverlap = 0;
};

// wp:inline.
struct CT_Inline {
  Size64 extent;
  EffectExtent effectExtent;
  CT_NonVisualDrawingProps docPr;
  GraphicFrameLocks graphicFrameLocks;
  int32_t distT = 0, distB = 0, distL = 0, distR = 0;
};

// ---- Deep copies ---------------------------------------------------------------------------
// Each leaves the target equal to the source and sharing nothing with it that a later
// change could reach (colour modifier lists are immutable and may be shared); a null
// source pointer leaves a null target pointer; copying a record onto itself does nothing.

void DeepCopy(CT_BlipFillProperties& target, const CT_BlipFillProperties& source);
void DeepCopy(CT_GradientFillProperties& target, const CT_GradientFillProperties& source);
void DeepCopy(CT_PatternFillProperties& target, const CT_PatternFillProperties& source);
void DeepCopy(CT_SolidColorFillProperties& target, const CT_SolidColorFillProperties& source);
void DeepCopy(EG_FillProperties& target, const EG_FillProperties& source);
void DeepCopy(LineFillChoice& target, const LineFillChoice& source);
void DeepCopy(DashChoice& target, const DashChoice& source);
void DeepCopy(CT_LineProperties& target, const CT_LineProperties& source);
void DeepCopy(Path2D& target, const Path2D& source);
void DeepCopy(CT_XYAdjustHandle& target, const CT_XYAdjustHandle& source);
void DeepCopy(CT_PolarAdjustHandle& target, const CT_PolarAdjustHandle& source);

// A new record holding a deep copy of `source`, or null for a null source.
template <class T>
std::shared_ptr<T> CloneShared(const std::shared_ptr<T>& source) {
  if (!source) return nullptr;
  auto copy = std::make_shared<T>();
  DeepCopy(*copy, *source);
  return copy;
}

// ---- Merges from a parent ------------------------------------------------------------------
// The child keeps what it gives and takes from the parent what it left unset; the child
// may come to share the parent's records.

void MergeFill(EG_FillProperties& child, const EG_FillProperties& parent);
void MergeLineFill(LineFillChoice& child, const LineFillChoice& parent);
void MergeGradient(CT_GradientFillProperties& child, const CT_GradientFillProperties& parent);
void MergeLine(CT_LineProperties& child, const CT_LineProperties& parent);
// The packed colour when the colour has none, the alpha when it is unset.
void SetDefaultColor(DrawingColor& colour, uint32_t packed, uint32_t alpha);

// ---- Gradient stops and theme style references ---------------------------------------------

// Ascending by pos (compared unsigned, so a stop without pos sorts last); of several stops
// at one position only the first in document order stays.
void NormalizeGradientStops(CT_GradientStopList& stops);

// fillRef: a deep copy of theme fill style idx (1..999: fill styles, 1001 on: background
// fill styles) into the style's fill; with a colour on the reference, the theme entry's
// placeholder colours (schemeClr phClr) become that colour with the entry's own modifiers
// applied again, and the copied colours lose their modifier lists. False, nothing
// changed, for an index that names no entry, and once the theme's budget for style
// resolution is spent (ThemeData::styleResolutionBudget).
bool ResolveFillReference(CT_ShapeStyle& style, const ThemeData& theme);
// lnRef: the same with the theme's line styles (idx 1..) into the style's line.
bool ResolveLineReference(CT_ShapeStyle& style, const ThemeData& theme);

// Whether a colour is the theme's placeholder (schemeClr phClr).
bool IsPlaceholderColor(const DrawingColor& colour) noexcept;

}  // namespace kw::ooxml
