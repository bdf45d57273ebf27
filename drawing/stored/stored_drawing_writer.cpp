// The writer of stored drawings: the model's records as Strict DrawingML elements, in the
// fixed element and attribute order of the stored form.
#include "drawing/stored/stored_drawing_writer.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "drawing/dml/dml_model.h"
#include "drawing/dml/dml_names.h"
#include "drawing/drawing_objects.h"
#include "xml/dom_document.h"
#include "xml/vocabulary.h"
#include "xml/wml_dom_tree.h"

namespace kw {

using namespace ooxml;

namespace {

// Turns one drawing object into a small XML document of its own and leaves the saved bytes, with
// their length, in the host object. WriteStrictDrawing clears the host, accepts a shape, group or
// canvas that has its model, and builds the root. Writer then appends elements and attributes
// directly to the DOM, so the order of its statements is the order of the output. WriteStrictGroup
// adds the members of a group or canvas, and can also write into a document and parent the caller
// supplies. When WriteStrictDrawing returns false, the host holds no XML.
constexpr uint32_t kOpaque = 100000;

std::u16string Decimal(int64_t value) {
  // The longest results, the lowest int64_t and the highest uint64_t, take 20 characters, so 24
  // bytes always suffice and the error code needs no test. std::to_chars writes no terminating
  // zero, so result.ptr marks the end of the text.
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::u16string(buffer, result.ptr);
}
std::u16string UnsignedDecimal(uint64_t value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::u16string(buffer, result.ptr);
}

// 0x00BBGGRR as "RRGGBB".
std::u16string HexColour(uint32_t packed) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  std::u16string text;
  // Red sits in the low byte, so the shifts climb from 0 to give red, green, blue. For 0x000080FF
  // they yield FF, 80 and 00, hence "FF8000". The top byte is never read.
  for (int shift : {0, 8, 16}) {
    const uint32_t channel = (packed >> shift) & 0xFF;
    text.push_back(kDigits[channel >> 4]);
    text.push_back(kDigits[channel & 0xF]);
  }
  return text;
}

// Keeps a reference to the document and views of the two namespace URIs, owning none of them, so a
// Writer must not outlive the document it was made for. It has no other state: the position in the
// tree is carried by the DomNode pointers passed between its methods.
class Writer {
 public:
  explicit Writer(DomDocument& document)
      : m_document(document),
        m_drawingUri(NamespaceUri(Ns::StrictDrawingMain)),
        m_wpUri(NamespaceUri(Ns::StrictWordprocessingDrawing)) {}

  // Wp and A both return the new element, which lets calls nest. The wp prefix is for the
  // word-processing containers, and the a prefix for the shared drawing content inside them, such
  // as locks, transforms, fills, lines and geometry.
  DomNode* Wp(DomNode* parent, El element) { return AppendElementToNode(m_document, parent, element, u"wp", m_wpUri); }
  DomNode* A(DomNode* parent, El element) { return AppendElementToNode(m_document, parent, element, u"a", m_drawingUri); }

  // ---- Drawing content ---------------------------------------------------------------------

  void Shape(DomNode* wsp, const CT_WordprocessingShape& shape) {
    // Attributes and children go out in schema order: the non-visual parts, then spPr, then
    // bodyPr. The last two are written for every shape, even where spPr ends up empty.
    FlagIfSet(wsp, At::normalEastAsianFlow, shape.normalEastAsianFlow);
    if (shape.cNvPr) NonVisual(Wp(wsp, El::cNvPr), *shape.cNvPr);
    if (shape.cNvSpPr) {
      DomNode* element = Wp(wsp, El::cNvSpPr);
      FlagIfSet(element, At::txBox, shape.cNvSpPr->txBox);
      if (const CT_ShapeLocking* l = shape.cNvSpPr->spLocks.get()) {
        DomNode* locks = A(element, El::spLocks);
        ConnectorFlags(locks, *l);
        // Shape locks have this one flag beyond the ten that ConnectorFlags writes, so it is added
        // here and not in the shared template, which must also compile for CT_ConnectorLocking.
        FlagIfSet(locks, At::noTextEdit, l->noTextEdit);
      }
    }
    if (shape.cNvCnPr) {
      DomNode* element = Wp(wsp, El::cNvCnPr);
      if (const CT_ConnectorLocking* l = shape.cNvCnPr->cxnSpLocks.get()) ConnectorFlags(A(element, El::cxnSpLocks), *l);
    }
    ShapeProperties(Wp(wsp, El::spPr), shape.spPr);
    Body(Wp(wsp, El::bodyPr), shape.bodyPr);
  }

  // The group's own elements; its members follow (WriteStrictGroup).
  void GroupHead(DomNode* element, const CT_WordprocessingGroup& group) {
    if (group.cNvPr) NonVisual(Wp(element, El::cNvPr), *group.cNvPr);
    // cNvGrpSpPr and, further down, grpSpPr are written for every group, with or without content;
    // the locks and the transform depend on their pointers.
    DomNode* nonVisual = Wp(element, El::cNvGrpSpPr);
    if (const CT_GroupLocking* l = group.grpSpLocks.get()) {
      DomNode* locks = A(nonVisual, El::grpSpLocks);
      FlagIfSet(locks, At::noGrp, l->noGrp);
      FlagIfSet(locks, At::noUngrp, l->noUngrp);
      FlagIfSet(locks, At::noSelect, l->noSelect);
      FlagIfSet(locks, At::noRot, l->noRot);
      FlagIfSet(locks, At::noChangeAspect, l->noChangeAspect);
      FlagIfSet(locks, At::noMove, l->noMove);
      FlagIfSet(locks, At::noResize, l->noResize);
    }
    DomNode* properties = Wp(element, El::grpSpPr);
    Name(properties, At::bwMode, names::kBlackWhiteModes, group.grpSpPr.bwMode);
    if (const CT_GroupTransform2D* x = group.grpSpPr.xfrm.get()) {
      // The mask in the rotation test below drops the top bit, so exactly two values are left out:
      // 0 and 0x80000000. Rotations of 5400000 and -5400000 both keep lower bits and are written.
      // ShapeProperties differs: there a rotation of 0 is written.
      DomNode* xfrm = A(properties, El::xfrm);
      // A group's rotation is written only when it is one: neither 0 nor unset.
      if ((static_cast<uint32_t>(x->rot) & 0x7FFFFFFFu) != 0) Int(xfrm, At::rot, x->rot);
      FlagIfSet(xfrm, At::flipH, x->flipH);
      FlagIfSet(xfrm, At::flipV, x->flipV);
      Point(A(xfrm, El::off), x->off);
      Size(A(xfrm, El::ext), x->ext);
      Point(A(xfrm, El::chOff), x->chOff);
      Size(A(xfrm, El::chExt), x->chExt);
    }
    Fill(properties, group.grpSpPr.fill);
  }

  void CanvasHead(DomNode* element, const CT_WordprocessingCanvas& canvas) {
    // Only the background fill and the outline of the whole canvas are written here. The caller
    // must add the members afterwards, so that bg and whole stay in front of them.
    if (canvas.bg) Fill(Wp(element, El::bg), canvas.bg->fill);
    if (canvas.whole) {
      DomNode* whole = Wp(element, El::whole);
      if (canvas.whole->ln) Line(whole, *canvas.whole->ln);
    }
  }

 private:
  // ---- Attribute forms ---------------------------------------------------------------------

  void Attr(DomNode* element, At name, std::u16string_view value) { element->SetAttribute(AttributeName(name), value); }
  void Int(DomNode* element, At name, int64_t value) { Attr(element, name, Decimal(value)); }
  void Unsigned(DomNode* element, At name, uint32_t value) { Attr(element, name, UnsignedDecimal(value)); }
  // Flag always writes the attribute, while FlagIfSet leaves it out for zero. Every nonzero value
  // becomes "1", including a -1 converted to uint32_t, so a field where a negative means unset
  // must be tested before the call, as Gradient does for rotWithShape and scaled.
  void Flag(DomNode* element, At name, uint32_t value) { Attr(element, name, value ? u"1" : u"0"); }
  void FlagIfSet(DomNode* element, At name, uint32_t value) {
    if (value) Attr(element, name, u"1");
  }
  // An enumeration by name when it holds a value of its list.
  template <class Table>
  void Name(DomNode* element, At name, const Table& table, int32_t index) {
    // An empty text means no attribute, which is why callers pass enumeration fields without first
    // testing them for unset. The names:: qualifier is needed because plain At is the attribute
    // enumeration.
    const std::u16string_view text = names::At(table, index);
    if (!text.empty()) Attr(element, name, text);
  }
  void Coordinate(DomNode* element, At name, const AdjCoordinate& c) {
    // A guide name wins over the number, and when there is neither, the attribute is left out.
    // Angle follows the same rule with the 32-bit unset value.
    if (!c.guide.empty()) Attr(element, name, c.guide);
    else if (c.value != kUnset64) Int(element, name, c.value);
  }
  void Angle(DomNode* element, At name, const AdjAngle& a) {
    if (!a.guide.empty()) Attr(element, name, a.guide);
    else if (a.value != kUnset32) Int(element, name, a.value);
  }
  void Point(DomNode* element, const Point64& p) {
    Int(element, At::x, p.x);
    Int(element, At::y, p.y);
  }
  void Size(DomNode* element, const Size64& s) {
    Int(element, At::cx, s.cx);
    Int(element, At::cy, s.cy);
  }
  void AdjPoint(DomNode* element, const AdjPoint2D& p) {
    Coordinate(element, At::x, p.x);
    Coordinate(element, At::y, p.y);
  }
  // The element is written only when one value is not negative; then each set value.
  void RelativeRectangle(DomNode* parent, El name, const RelativeRect& r) {
    if (!r.AnyNotNegative()) return;
    // Once the element exists, a negative value is written too, as long as it is not kUnset32. In
    // the loop only the first pair spells out its type; the others are built as that same type.
    DomNode* element = A(parent, name);
    for (auto [attribute, value] : {std::pair{At::l, r.l}, {At::t, r.t}, {At::r, r.r}, {At::b, r.b}})
      if (value != kUnset32) Int(element, attribute, value);
  }

  // ---- Non-visual properties ---------------------------------------------------------------

  void NonVisual(DomNode* element, const CT_NonVisualDrawingProps& p) {
    // The id and the name are written unconditionally, even when they are 0 or empty; only hidden
    // depends on its value.
    Unsigned(element, At::id, p.id);
    Attr(element, At::name, p.name);
    FlagIfSet(element, At::hidden, p.hidden);
  }

  // The ten flags that shape and connector locks share.
  template <class Locks>
  void ConnectorFlags(DomNode* element, const Locks& l) {
    FlagIfSet(element, At::noGrp, l.noGrp);
    FlagIfSet(element, At::noSelect, l.noSelect);
    FlagIfSet(element, At::noRot, l.noRot);
    FlagIfSet(element, At::noChangeAspect, l.noChangeAspect);
    FlagIfSet(element, At::noMove, l.noMove);
    FlagIfSet(element, At::noResize, l.noResize);
    FlagIfSet(element, At::noEditPoints, l.noEditPoints);
    FlagIfSet(element, At::noAdjustHandles, l.noAdjustHandles);
    FlagIfSet(element, At::noChangeArrowheads, l.noChangeArrowheads);
    FlagIfSet(element, At::noChangeShapeType, l.noChangeShapeType);
  }

  // ---- Shape properties --------------------------------------------------------------------

  void ShapeProperties(DomNode* element, const ooxml::ShapeProperties& spPr) {
    Name(element, At::bwMode, names::kBlackWhiteModes, spPr.bwMode);
    if (const CT_Transform2D* x = spPr.xfrm.get()) {
      DomNode* xfrm = A(element, El::xfrm);
      // Only the unset value is left out here, so an explicit 0 survives as rot="0".
      if (x->rot != kUnset32) Int(xfrm, At::rot, x->rot);
      FlagIfSet(xfrm, At::flipH, x->flipH);
      FlagIfSet(xfrm, At::flipV, x->flipV);
      Point(A(xfrm, El::off), x->off);
      Size(A(xfrm, El::ext), x->ext);
    }
    // The schema fixes the sequence transform, geometry, fill, line, so these calls must not be
    // reordered.
    Geometry(element, spPr.geometry);
    Fill(element, spPr.fill);
    if (spPr.ln) Line(element, *spPr.ln);
  }

  void Body(DomNode* element, const BodyProperties& b) {
    // The numbers and most flags of the body go out as they stand, with no test for unset, so the
    // model must already hold real values: a marker value would be written as an ordinary number.
    // Only the named enumerations and upright can be missing from the element.
    Int(element, At::rot, b.rot);
    Flag(element, At::spcFirstLastPara, b.spcFirstLastPara);
    Name(element, At::vertOverflow, names::kVertOverflows, b.vertOverflow);
    Name(element, At::horzOverflow, names::kHorzOverflows, b.horzOverflow);
    Name(element, At::vert, names::kVerticalTexts, b.vert);
    Name(element, At::wrap, names::kTextWraps, b.wrap);
    Int(element, At::lIns, b.lIns);
    Int(element, At::tIns, b.tIns);
    Int(element, At::rIns, b.rIns);
    Int(element, At::bIns, b.bIns);
    Int(element, At::numCol, b.numCol);
    Int(element, At::spcCol, b.spcCol);
    Flag(element, At::rtlCol, b.rtlCol);
    Flag(element, At::fromWordArt, b.fromWordArt);
    Name(element, At::anchor, names::kTextAnchors, b.anchor);
    Flag(element, At::anchorCtr, b.anchorCtr);
    Flag(element, At::forceAA, b.forceAA);
    FlagIfSet(element, At::upright, b.upright);  // stored only when set
    Flag(element, At::compatLnSpc, b.compatLnSpc);
  }

  // ---- Fills and colours -------------------------------------------------------------------

  void Colour(DomNode* parent, const DrawingColor& colour) {
    // The parent has already been appended by now, so an undefined colour leaves, for example, an
    // empty solidFill or gs element.
    if (!colour.Defined()) return;
    DomNode* rgb = A(parent, El::srgbClr);
    // Whatever kind the model's colour has, it is stored as a plain RGB value taken from Packed().
    Attr(rgb, At::val, HexColour(colour.Packed()));
    // Alpha is counted in thousandths of a percent. A value of 50000, half opaque, adds an alpha
    // child with val 50000; at 100000 or above the colour is fully opaque and the child is left
    // out.
    if (colour.alpha < kOpaque) Unsigned(A(rgb, El::alpha), At::val, colour.alpha);
  }

  void Gradient(DomNode* element, const CT_GradientFillProperties& g) {
    Name(element, At::flip, names::kTileFlips, g.flip);
    if (g.rotWithShape >= 0) Flag(element, At::rotWithShape, g.rotWithShape);
    if (g.gsLst) {
      DomNode* list = A(element, El::gsLst);
      for (const auto& stop : g.gsLst->gs) {
        // Empty slots in the list are passed over; the remaining stops keep the model's order and
        // are not sorted by position.
        if (!stop) continue;
        DomNode* gs = A(list, El::gs);
        if (stop->pos != kUnsetPosition) Unsigned(gs, At::pos, stop->pos);
        Colour(gs, stop->color);
      }
    }
    // The shade kind picks one of two elements, and with other kinds neither is written. This must
    // stay between gsLst and tileRect to keep the schema's sequence.
    if (const EG_ShadeProperties* shade = g.shade.get()) {
      if (shade->kind == Id(El::lin)) {
        DomNode* lin = A(element, El::lin);
        // An angle of -1 stands for unset, so 0 is a real angle and is written.
        if (shade->lin.ang != -1) Unsigned(lin, At::ang, static_cast<uint32_t>(shade->lin.ang));
        if (shade->lin.scaled >= 0) Flag(lin, At::scaled, shade->lin.scaled);
      } else if (shade->kind == Id(El::path)) {
        DomNode* path = A(element, El::path);
        Name(path, At::path, names::kPathShades, shade->path.path);
        RelativeRectangle(path, El::fillToRect, shade->path.fillToRect);
      }
    }
    RelativeRectangle(element, El::tileRect, g.tileRect);
  }

  void Pattern(DomNode* element, const CT_PatternFillProperties& p) {
    Name(element, At::prst, names::kPresetPatterns, p.prst);
    // A kind of -1 means the pattern has no such colour, and the element is left out altogether.
    // With another kind the element is appended first, and Colour may still leave it empty if the
    // colour is not defined.
    if (p.fgClr.kind != -1) Colour(A(element, El::fgClr), p.fgClr);
    if (p.bgClr.kind != -1) Colour(A(element, El::bgClr), p.bgClr);
  }

  template <class Choice>
  void FillElement(DomNode* parent, const Choice& fill) {
    // A template, because shapes, groups and canvases pass EG_FillProperties while a line passes
    // its own fill member; the type must offer kind, solidFill, gradFill and pattFill. The element
    // is appended before the model pointer is tested, so a gradFill kind without a gradient still
    // records the choice as an empty element.
    switch (static_cast<El>(fill.kind)) {
      case El::noFill: A(parent, El::noFill); break;
      case El::grpFill: A(parent, El::grpFill); break;
      case El::solidFill: {
        DomNode* element = A(parent, El::solidFill);
        if (fill.solidFill) Colour(element, fill.solidFill->color);
        break;
      }
      case El::gradFill: {
        DomNode* element = A(parent, El::gradFill);
        if (fill.gradFill) Gradient(element, *fill.gradFill);
        break;
      }
      case El::pattFill: {
        DomNode* element = A(parent, El::pattFill);
        if (fill.pattFill) Pattern(element, *fill.pattFill);
        break;
      }
      default: break;  // none, and picture fills, are not stored
    }
  }
  void Fill(DomNode* parent, const EG_FillProperties& fill) { FillElement(parent, fill); }

  // ---- Lines -------------------------------------------------------------------------------

  void LineEndElement(DomNode* parent, El name, const LineEnd& end) {
    // Without a drawable type the whole element is dropped, together with any width and length set
    // on the line end.
    if (end.type < 0 || end.type == names::kLineEndNone) return;
    DomNode* element = A(parent, name);
    Name(element, At::type, names::kLineEndTypes, end.type);
    Name(element, At::w, names::kLineEndSizes, end.w);
    Name(element, At::len, names::kLineEndSizes, end.len);
  }

  void Line(DomNode* parent, const CT_LineProperties& line) {
    DomNode* ln = A(parent, El::ln);
    // A negative width means unset; a width of 0 is written.
    if (line.w >= 0) Int(ln, At::w, line.w);
    Name(ln, At::cap, names::kLineCaps, line.cap);
    Name(ln, At::cmpd, names::kCompoundLines, line.cmpd);
    Name(ln, At::algn, names::kPenAlignments, line.algn);
    // Fill, dash, join, head end and tail end follow the schema's sequence for a line, so new
    // children must be added at their proper place between these steps.
    FillElement(ln, line.fill);
    if (line.dash.kind == Id(El::prstDash)) {
      Name(A(ln, El::prstDash), At::val, names::kPresetDashes, line.dash.prstDash);
    } else if (line.dash.kind == Id(El::custDash)) {
      DomNode* custom = A(ln, El::custDash);
      // The custDash element is already there, so a custom dash without a stop list is kept as an
      // empty element.
      if (line.dash.custDash) {
        for (const DashStop& stop : line.dash.custDash->ds) {
          DomNode* ds = A(custom, El::ds);
          Unsigned(ds, At::d, static_cast<uint32_t>(stop.d));
          Unsigned(ds, At::sp, static_cast<uint32_t>(stop.sp));
        }
      }
    }
    if (line.join.kind == Id(El::round)) {
      A(ln, El::round);
    } else if (line.join.kind == Id(El::bevel)) {
      A(ln, El::bevel);
    } else if (line.join.kind == Id(El::miter)) {
      DomNode* miter = A(ln, El::miter);
      // A miter limit of -1 means unset: the miter element stays and only its lim attribute is
      // left out.
      if (line.join.lim != -1) Unsigned(miter, At::lim, static_cast<uint32_t>(line.join.lim));
    }
    LineEndElement(ln, El::headEnd, line.headEnd);
    LineEndElement(ln, El::tailEnd, line.tailEnd);
  }

  // ---- Geometry ----------------------------------------------------------------------------

  void Guides(DomNode* parent, El name, const CT_GeomGuideList& list) {
    // The list element is written even when it has no guides. Guides keep the model's order, which
    // matters because a formula may refer to guides defined before it.
    DomNode* element = A(parent, name);
    for (const GeomGuide& guide : list.gd) {
      DomNode* gd = A(element, El::gd);
      Attr(gd, At::name, guide.name);
      Attr(gd, At::fmla, guide.fmla);
    }
  }

  void Geometry(DomNode* parent, const GeometryChoice& geometry) {
    // A kind other than these two writes no geometry at all. A custGeom kind without its model
    // gives an empty custGeom element.
    if (geometry.kind == Id(El::prstGeom)) {
      DomNode* element = A(parent, El::prstGeom);
      Name(element, At::prst, names::kPresetShapes, geometry.prstGeom.prst);
      if (geometry.prstGeom.avLst) Guides(element, El::avLst, *geometry.prstGeom.avLst);
    } else if (geometry.kind == Id(El::custGeom)) {
      DomNode* element = A(parent, El::custGeom);
      if (geometry.custGeom) CustomGeometry(element, *geometry.custGeom);
    }
  }

  void CustomGeometry(DomNode* element, const CT_CustomGeometry2D& g) {
    if (g.avLst) Guides(element, El::avLst, *g.avLst);
    if (g.gdLst) Guides(element, El::gdLst, *g.gdLst);
    if (g.ahLst) {
      DomNode* list = A(element, El::ahLst);
      for (const AdjustHandle& handle : g.ahLst->handles) {
        // The pointer is tested before A is called, so a handle whose kind and data do not agree
        // adds nothing to the list.
        if (handle.kind == Id(El::ahXY) && handle.xy) XYHandle(A(list, El::ahXY), *handle.xy);
        else if (handle.kind == Id(El::ahPolar) && handle.polar) PolarHandle(A(list, El::ahPolar), *handle.polar);
      }
    }
    if (g.cxnLst) {
      DomNode* list = A(element, El::cxnLst);
      for (const ConnectionSite& site : g.cxnLst->cxn) {
        DomNode* cxn = A(list, El::cxn);
        Angle(cxn, At::ang, site.ang);
        AdjPoint(A(cxn, El::pos), site.pos);
      }
    }
    if (g.rect) {
      DomNode* rect = A(element, El::rect);
      Coordinate(rect, At::l, g.rect->l);
      Coordinate(rect, At::t, g.rect->t);
      Coordinate(rect, At::r, g.rect->r);
      Coordinate(rect, At::b, g.rect->b);
    }
    // Unlike the lists above, pathLst is not optional in the schema, so it is written even when
    // there are no paths.
    DomNode* paths = A(element, El::pathLst);
    for (const Path2D& path : g.pathLst) Path(A(paths, El::path), path);
  }

  void XYHandle(DomNode* element, const CT_XYAdjustHandle& h) {
    // The limits are written independently of the guide reference, each under the rule in
    // Coordinate. The position is a child element, and PolarHandle has the same layout with radius
    // and angle.
    if (!h.gdRefX.empty()) Attr(element, At::gdRefX, h.gdRefX);
    Coordinate(element, At::minX, h.minX);
    Coordinate(element, At::maxX, h.maxX);
    if (!h.gdRefY.empty()) Attr(element, At::gdRefY, h.gdRefY);
    Coordinate(element, At::minY, h.minY);
    Coordinate(element, At::maxY, h.maxY);
    AdjPoint(A(element, El::pos), h.pos);
  }

  void PolarHandle(DomNode* element, const CT_PolarAdjustHandle& h) {
    if (!h.gdRefR.empty()) Attr(element, At::gdRefR, h.gdRefR);
    Coordinate(element, At::minR, h.minR);
    Coordinate(element, At::maxR, h.maxR);
    if (!h.gdRefAng.empty()) Attr(element, At::gdRefAng, h.gdRefAng);
    Angle(element, At::minAng, h.minAng);
    Angle(element, At::maxAng, h.maxAng);
    AdjPoint(A(element, El::pos), h.pos);
  }

  void Path(DomNode* element, const Path2D& path) {
    // Size, stroke and extrusionOk are written for every path, including zeros; only fill can be
    // left out, when it has no name.
    Int(element, At::w, path.w);
    Int(element, At::h, path.h);
    Name(element, At::fill, names::kPathFills, path.fill);
    Flag(element, At::stroke, path.stroke);
    Flag(element, At::extrusionOk, path.extrusionOk);
    for (const PathCommand& command : path.commands) {
      // Commands are written one after another in the model's order, since each starts where the
      // previous one ended. Move and line commands wrap a single pt element, an arc has only
      // attributes, and a kind not listed here is skipped.
      switch (static_cast<El>(command.kind)) {
        case El::moveTo: AdjPoint(A(A(element, El::moveTo), El::pt), command.moveTo); break;
        case El::lnTo: AdjPoint(A(A(element, El::lnTo), El::pt), command.lnTo); break;
        case El::arcTo: {
          DomNode* arc = A(element, El::arcTo);
          Coordinate(arc, At::wR, command.arcTo.wR);
          Coordinate(arc, At::hR, command.arcTo.hR);
          Angle(arc, At::stAng, command.arcTo.stAng);
          Angle(arc, At::swAng, command.arcTo.swAng);
          break;
        }
        case El::quadBezTo: Curve(A(element, El::quadBezTo), command.quadBezTo, 2); break;
        case El::cubicBezTo: Curve(A(element, El::cubicBezTo), command.cubicBezTo, 3); break;
        case El::close: A(element, El::close); break;
        default: break;
      }
    }
  }

  // A curve keeps its points only when it has exactly as many as it takes.
  void Curve(DomNode* element, const std::vector<AdjPoint2D>& points, size_t count) {
    // The curve element was appended by the caller before this test, so a cubicBezTo with 2 points
    // instead of 3 stays in the path as an element with no children.
    if (points.size() != count) return;
    for (const AdjPoint2D& p : points) AdjPoint(A(element, El::pt), p);
  }

  DomDocument& m_document;
  std::u16string_view m_drawingUri;
  std::u16string_view m_wpUri;
};

// Clears the bytes and the header together, so that a length never remains for bytes that have
// been released.
void ResetXml(CFObj& host) {
  host.xmlDocument.Release();
  host.xmlHeader = CFObj::XmlHeader{};
}

}  // namespace

void WriteStrictGroup(const CFIShape& container, DomDocument& document, DomNode& parent) {
  Writer writer(document);
  // Nested groups are walked with an explicit stack: their depth comes from the document.
  struct Level {
    const CFIShape* container;
    DomNode* parent;
    size_t next;
  };
  // Each level remembers its container, the element its members go into, and the index of the next
  // child. For children A, G and C, where G is a group holding B, the walk writes A, the head of
  // G, then B inside it, pops that level and continues with C, which gives document order.
  std::vector<Level> pending{{&container, &parent, 0}};
  while (!pending.empty()) {
    Level& level = pending.back();
    if (level.next >= level.container->children.size()) {
      pending.pop_back();
      continue;
    }
    // The index moves on before the member is examined, so a skipped member cannot stall the loop.
    // It also has to be stored before push_back below, which may move the vector's elements and
    // leave `level` dangling.
    const CFIShape* member = level.container->children[level.next++].get();
    if (!member) continue;
    // A member counts only when its kind and its model agree. Anything else is passed over along
    // with its children, since only a group is pushed on the stack.
    if (member->modelKind == Id(El::wsp) && member->shapeModel) {
      writer.Shape(writer.Wp(level.parent, El::wsp), *member->shapeModel);
    } else if (member->modelKind == Id(El::wgp) && member->groupModel) {
      // Inside a container a group is named grpSp; the name wgp is used only for the outermost
      // one, in WriteStrictDrawing.
      DomNode* group = writer.Wp(level.parent, El::grpSp);
      writer.GroupHead(group, *member->groupModel);
      pending.push_back({member, group, 0});  // `level` is not used after this
    }
  }
}

bool WriteStrictDrawing(CFIShape& object, CFObj& host) {
  // Cleared before anything can fail, so each early return leaves the host without XML from a
  // previous call.
  ResetXml(host);
  const int32_t kind = object.modelKind;
  // The kind alone is not enough: with no matching model all three tests are false and nothing is
  // written.
  const bool shape = kind == Id(El::wsp) && object.shapeModel;
  const bool group = kind == Id(El::wgp) && object.groupModel;
  const bool canvas = kind == Id(El::wpc) && object.canvasModel;
  if (!shape && !group && !canvas) return false;

  std::unique_ptr<DomDocument> document = CreateDomDocument();
  if (!document) return false;
  WriteXmlDeclaration(*document);
  // Declares the drawing and word-processing drawing namespaces once on the root, for the elements
  // that Writer creates below it.
  constexpr Ns kDeclarations[] = {Ns::StrictDrawingMain, Ns::StrictWordprocessingDrawing};
  DomNode* root = CreateRootElementNode(*document, Id(El::document), u"w", NamespaceUri(Ns::StrictWordMain), kDeclarations);
  AppendDomChild(&document->Root(), root);

  Writer writer(*document);
  if (shape) {
    CT_WordprocessingShape& model = *object.shapeModel;
    // The outermost shape is stored at the origin: an offset of 914400, 457200 becomes 0, 0, while
    // its size is kept. This changes the caller's model, not a copy, so code that still needs the
    // old position must read it before this call. The group branch does the same; the child offset
    // and the offsets of members stay as they are.
    if (model.spPr.xfrm) model.spPr.xfrm->off = Point64{};
    writer.Shape(writer.Wp(root, El::wsp), model);
  } else if (group) {
    CT_WordprocessingGroup& model = *object.groupModel;
    if (model.grpSpPr.xfrm) model.grpSpPr.xfrm->off = Point64{};
    DomNode* element = writer.Wp(root, El::wgp);
    writer.GroupHead(element, model);
    WriteStrictGroup(object, *document, *element);
  } else {
    DomNode* element = writer.Wp(root, El::wpc);
    // A canvas has no offset to clear here. Its head goes first, and its members are then written
    // by the same walk as those of a group.
    writer.CanvasHead(element, *object.canvasModel);
    WriteStrictGroup(object, *document, *element);
  }

  std::string bytes;
  document->Save(bytes);
  // The length is kept in 32 bits, so a result of more than 4294967295 bytes is refused rather
  // than cut short. An empty result counts as a failed save.
  if (bytes.empty() || bytes.size() > std::numeric_limits<uint32_t>::max()) {
    ResetXml(host);
    return false;
  }
  const uint32_t size = static_cast<uint32_t>(bytes.size());
  // The old contents need not be preserved, as ResetXml has already released them. The header
  // length is set from the same size, so the two must be changed together.
  std::memcpy(host.xmlDocument.Resize(size, SharedByteBuffer::kDiscardContents), bytes.data(), size);
  host.xmlHeader.length = size;
  return true;
}

}  // namespace kw
