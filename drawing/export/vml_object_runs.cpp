// The VML runs of objects: an OLE object as w:object with the picture shape type, its
// v:shape and o:OLEObject; a text box as w:pict > v:shape > v:textbox; and the grey box
// that stands for an OLE object that cannot be written.
#include <string>

#include "drawing/export/object_export_state.h"
#include "export/export.h"
#include "export/property_writers.h"
#include "export/wml_out.h"
#include "frame/error.h"
#include "util/formatters.h"
#include "util/name_decoration.h"
#include "util/value_parsers.h"
#include "xml/dom_attributes.h"
#include "xml/wml_dom_node.h"

namespace kw {

namespace {

CWmlDomNode* AddV(CWmlDomNode* parent, El e) { return wml::AddNs(parent, e, Ns::Vml); }
CWmlDomNode* AddO(CWmlDomNode* parent, El e) { return wml::AddNs(parent, e, Ns::VmlOffice); }
CWmlDomNode* AddW10(CWmlDomNode* parent, El e) { return wml::AddNs(parent, e, Ns::VmlWord); }

void Attr(CWmlDomNode* node, AttrName name, std::u16string_view value) { SetAttributeString(node, name, value); }
void AttrO(CWmlDomNode* node, AttrName name, std::u16string_view value) {
  SetPrefixedAttributeString(node, name, u"o", value);
}

std::u16string Decimal(int64_t v) {
  const std::string digits = std::to_string(v);
  return std::u16string(digits.begin(), digits.end());
}

// Twips as points: twips / 20 with up to two decimals ("72.05pt").
std::u16string Points(int64_t twips) {
  // The sign is taken off first and put back at the end, so division and remainder work on the
  // magnitude: -30 twips gives "-1.5pt".
  const bool negative = twips < 0;
  const uint64_t t = negative ? static_cast<uint64_t>(-twips) : static_cast<uint64_t>(twips);
  std::string text = std::to_string(t / 20);
  // 1441 twips leaves a remainder of 1, which is 5 hundredths, so both digits are written:
  // "72.05pt". 1450 leaves 50 and needs only one: "72.5pt".
  if (const uint64_t rest = (t % 20) * 5; rest != 0) {
    text += '.';
    text += static_cast<char>('0' + rest / 10);
    if (rest % 10) text += static_cast<char>('0' + rest % 10);
  }
  if (negative && t != 0) text.insert(text.begin(), '-');
  text += "pt";
  return std::u16string(text.begin(), text.end());
}

int32_t Scaled(int32_t size, uint16_t scale) {
  // The scale is a percentage, and 0 counts as unscaled like 100. 1440 at 50 gives 720; a negative
  // result, which MulDiv also returns on overflow, becomes 0.
  if (scale == 0 || scale == 100) return size;
  const int32_t v = MulDiv(size, scale, 100);
  return v < 0 ? 0 : v;
}

void WrapElement(CWmlDomNode* parent, uint32_t wrap) {
  Attr(AddW10(parent, El::wrap), At::type, wrap == 2 ? u"topAndBottom" : wrap == 3 ? u"square" : u"none");
}

std::u16string_view ObjectName(const UniqueStringTable& names, uint32_t id) {
  // Ids count from 1; 0 or one past the table gives an empty name instead of a bad access.
  return id >= 1 && id <= names.Count() ? std::u16string_view(names.At(id)) : std::u16string_view();
}

}  // namespace

std::u16string_view VmlHorizontalAlign(uint16_t flags) {
  switch (flags & drawflag::kAlignMask) {
    case drawflag::kAlignRight: return u"right";
    case drawflag::kAlignCenter: return u"center";
    default: return u"left";
  }
}

// Sizes and positions come in as twips. Only floating objects get a position, a z-index and wrap
// distances; an inline text box is tied to its character and line, and an inline OLE object has
// just its size.
std::u16string CExport::BuildVmlStyle(const ExportObject& object, int64_t width, int64_t height, int64_t left,
                                      int64_t top, bool textBox, bool pageFrame) {
  const HostDrawingDescription& d = object.description;
  CExport& root = *m_root;
  int64_t z = 0;
  // With stored orders the object's own value is used. Otherwise the root's counters hand out the
  // next one, so nested exporters continue the same sequence; an inline object uses up a number
  // although it writes no z-index.
  if (m_flags & expflag::kZOrder) {
    z = object.zOrder;
    // A negative stored order is shifted far below zero, and VML draws a negative z-index behind
    // the text: 5 becomes -503316475.
    if (d.zOrder < 0) z -= 0x1E000000;
  } else {
    z = textBox ? root.m_objects.textBoxZ++ : root.m_objects.shapeZ++;
  }
  std::u16string style;
  auto entry = [&](std::u16string_view name, std::u16string_view value) {
    style += name;
    style += u':';
    style += value;
    style += u';';
  };
  entry(u"width", Points(width));
  entry(u"height", Points(height));
  if (object.headForm != HeadForm::kInline) {
    entry(u"position", u"absolute");
    entry(u"margin-left", Points(left));
    entry(u"margin-top", Points(top));
    entry(u"z-index", Decimal(z));
    if (d.flags & drawflag::kAlignMask) entry(u"mso-position-horizontal", VmlHorizontalAlign(d.flags));
    // A twip is 635 EMU, so 180 twips are written as 114300.
    auto distance = [](uint16_t v) { return Decimal(int64_t{v} * 635); };
    // The distances run left, top, right, bottom. Top and bottom default to 0 in VML and can be
    // left out, but left and right default to 9 points, so their zeros must be written.
    if (d.distances[1] > 0) entry(u"mso-wrap-distance-top", distance(d.distances[1]));
    entry(u"mso-wrap-distance-right", distance(d.distances[2]));
    if (d.distances[3] > 0) entry(u"mso-wrap-distance-bottom", distance(d.distances[3]));
    entry(u"mso-wrap-distance-left", distance(d.distances[0]));
    // A page frame is placed from the page on both axes, a list-head object from the margin across
    // and the page down. Other floating objects state no reference.
    if (pageFrame) {
      entry(u"mso-position-horizontal-relative", u"page");
      entry(u"mso-position-vertical-relative", u"page");
    } else if (object.headForm == HeadForm::kList) {
      entry(u"mso-position-horizontal-relative", u"margin");
      entry(u"mso-position-vertical-relative", u"page");
    }
  } else if (textBox) {
    entry(u"mso-position-horizontal-relative", u"char");
    entry(u"mso-position-vertical-relative", u"line");
  }
  return style;
}

// Defines the shape type that the OLE shapes refer to as "#_x0000_t75", so the id here and the
// reference in WriteOleObject must stay the same.
void CExport::WritePictureShapeType(CWmlDomNode* objectNode) {
  CWmlDomNode* type = AddV(objectNode, El::shapetype);
  Attr(type, At::id, u"_x0000_t75");
  Attr(type, At::coordsize, u"21600,21600");
  AttrO(type, At::spt, u"75");
  AttrO(type, At::preferrelative, u"t");
  Attr(type, At::path, u"m@4@5l@4@11@9@11@9@5xe");
  Attr(type, At::filled, u"f");
  Attr(type, At::stroked, u"f");
  Attr(AddV(type, El::stroke), At::joinstyle, u"miter");
  CWmlDomNode* formulas = AddV(type, El::formulas);
  // The order is fixed: @n means the result of the nth formula, counted from 0, both in later
  // formulas and in the path above. Inserting or moving one would redirect @4, @5, @9 and @11 of
  // the path.
  static constexpr std::u16string_view kEquations[] = {
      u"if lineDrawn pixelLineWidth 0", u"sum @0 1 0",     u"sum 0 0 @1",
      u"prod @2 1 2",                   u"prod @3 21600 pixelWidth", u"prod @3 21600 pixelHeight",
      u"sum @0 0 1",                    u"prod @6 1 2",    u"prod @7 21600 pixelWidth",
      u"sum @8 21600 0",                u"prod @7 21600 pixelHeight", u"sum @10 21600 0"};
  for (std::u16string_view eqn : kEquations) Attr(AddV(formulas, El::f), At::eqn, eqn);
  CWmlDomNode* path = AddV(type, El::path);
  AttrO(path, At::extrusionok, u"f");
  Attr(path, At::gradientshapeok, u"t");
  AttrO(path, At::connecttype, u"rect");
  CWmlDomNode* lock = AddO(type, El::lock);
  SetPrefixedAttributeString(lock, At::ext, u"v", u"edit");
  Attr(lock, At::aspectratio, u"t");
}

bool CExport::WriteOleObject(CWmlDomNode* paragraph, ExportObject& object) {
  // Relationship 0 is the picture and 1 the embedded object, so both slots must exist. When the
  // second has no id, the grey box is written instead, and that counts as success.
  if (object.relationships.Count() < 2) throw CFRIdOwner::ErrBadIDIndex();
  if (object.relationships.Id(1) == 0) {
    WriteOleErrorBox(paragraph, object, u"Problem with OLE-object");
    return true;
  }
  // A failure here returns before the run is started, so no half-written w:object is left behind.
  if (!AddObjectRelationships(paragraph, object)) return false;
  const HostDrawingDescription& d = object.description;
  const int32_t width = Scaled(d.width, d.scaleX);
  const int32_t height = Scaled(d.height, d.scaleY);
  const bool onPage = object.headForm == HeadForm::kList;
  // Except for list-head objects, the position leaves out the wrap distance, which is added here:
  // x 200 with a left distance of 180 gives 380.
  const int64_t left = int64_t{d.x} + (onPage ? 0 : d.distances[0]);
  const int64_t top = int64_t{d.y} + (onPage ? 0 : d.distances[1]);
  const bool inlineForm = object.headForm == HeadForm::kInline;

  CWmlDomNode* run = inlineForm ? StartRun(paragraph) : wml::Add(paragraph, El::r);
  CWmlDomNode* objectNode = wml::Add(run, El::object);
  if (!objectNode) return false;
  // The original size stays unscaled while the style carries the scaled one: a width of 2000 at 50
  // percent writes dxaOrig 2000 and "50pt".
  wml::SetInt(objectNode, At::dxaOrig, d.width);
  wml::SetInt(objectNode, At::dyaOrig, d.height);
  // The shape type is written once and then referred to. A nested exporter also marks its parent,
  // which would otherwise define the same id again after the frame.
  if (!(m_flags & expflag::kPictureShapeType)) {
    WritePictureShapeType(objectNode);
    m_flags |= expflag::kPictureShapeType;
    if (m_parent) m_parent->m_flags |= expflag::kPictureShapeType;
  }
  // The same name goes into the shape's id and the ShapeID of o:OLEObject; that match is what ties
  // the object to its picture.
  const std::u16string_view shapeId = ObjectName(m_root->m_objectNames, object.objectId);
  CWmlDomNode* shape = AddV(objectNode, El::shape);
  Attr(shape, At::id, shapeId);
  Attr(shape, At::type, u"#_x0000_t75");
  Attr(shape, At::style, BuildVmlStyle(object, width, height, left, top, false, false));
  if (inlineForm) {
    AttrO(shape, At::ole, u"");
    AttrO(shape, At::allowoverlap, u"f");
  }
  if (d.transparency > 0) SetOpacityAttribute(AddV(shape, El::fill), d.transparency);
  CWmlDomNode* image = AddV(shape, El::imagedata);
  SetPrefixedAttributeString(image, At::id, u"r", object.relationships.IdText(0));
  AttrO(image, At::title, u"");
  if (!inlineForm) WrapElement(shape, d.wrap);
  CWmlDomNode* ole = AddO(objectNode, El::OLEObject);
  Attr(ole, At::Type, u"Embed");
  Attr(ole, At::ProgID, object.progId);
  Attr(ole, At::ShapeID, shapeId);
  Attr(ole, At::DrawAspect, u"Content");
  // The schema wants an ObjectID of "_" and digits; nothing reads the number back.
  Attr(ole, At::ObjectID, u"_" + FormatUnsigned(object.objectId));
  SetPrefixedAttributeString(ole, At::id, u"r", object.relationships.IdText(1));
  return true;
}

// Builds the run and the shape, and returns the still empty v:textbox for the caller to fill with
// inset and content. Null means the shape could not be made.
CWmlDomNode* CExport::WriteTextBoxShape(CWmlDomNode* paragraph, const ExportObject& object, int32_t border,
                                        uint32_t fill, bool pageFrame) {
  const HostDrawingDescription& d = object.description;
  // VML centres the line on the outline, so the box shrinks by one border and moves in by half of
  // it, rounded up. A width of 3000 with a border of 15 becomes 2985, moved by 8.
  const int64_t width = int64_t{Scaled(d.width, d.scaleX)} - border;
  const int64_t height = int64_t{Scaled(d.height, d.scaleY)} - border;
  const int64_t offset = (border + 1) / 2;
  const bool onPage = object.headForm == HeadForm::kList;
  const int64_t left = offset + d.x + (onPage ? 0 : d.distances[0]);
  const int64_t top = offset + d.y + (onPage ? 0 : d.distances[1]);
  const bool inlineForm = object.headForm == HeadForm::kInline;

  CWmlDomNode* run = inlineForm ? StartRun(paragraph) : wml::Add(paragraph, El::r);
  CWmlDomNode* shape = AddV(wml::Add(run, El::pict), El::shape);
  if (!shape) return nullptr;
  // The page frame carries the ignore marker instead of a name. CheckObjectName looks for that
  // marker on import and has a marked object's text dropped.
  if (pageFrame) {
    std::u16string id;
    SetIgnoreMarker(id);
    Attr(shape, At::id, id);
  } else {
    Attr(shape, At::id, ObjectName(m_root->m_objectNames, object.objectId));
  }
  Attr(shape, At::coordsize, u"21600,21600");
  AttrO(shape, At::spt, u"202");
  Attr(shape, At::path, u"m,l,21600r21600,l21600,xe");
  // These four values write no colour, which leaves the shape with VML's default fill.
  if (fill != 0x80000000u && fill != 0x50000000u && fill != 0x40000000u && fill != 0xFF000000u)
    Attr(shape, At::fillcolor, ColorValue(fill, true));
  // VML strokes a shape unless told otherwise, so a zero weight alone is not relied on. The weight
  // is in EMU: 15 twips give 9525.
  if (border == 0) Attr(shape, At::stroked, u"f");
  Attr(shape, At::strokeweight, Decimal(int64_t{border} * 635));
  // A border wider than the box makes the size negative; it is written as 0.
  Attr(shape, At::style, BuildVmlStyle(object, width < 0 ? 0 : width, height < 0 ? 0 : height, left, top, true,
                                       pageFrame));
  if (pageFrame) {
    CWmlDomNode* lock = AddO(shape, El::lock);
    SetPrefixedAttributeString(lock, At::ext, u"v", u"edit");
    Attr(lock, At::selection, u"t");
  }
  if (d.transparency > 0) SetOpacityAttribute(AddV(shape, El::fill), d.transparency);
  Attr(AddV(shape, El::stroke), At::joinstyle, u"miter");
  CWmlDomNode* path = AddV(shape, El::path);
  Attr(path, At::gradientshapeok, u"t");
  AttrO(path, At::connecttype, u"rect");
  CWmlDomNode* textBox = AddV(shape, El::textbox);
  // An inline box passes 1, which WrapElement writes as "none", and locks its anchor; the stored
  // wrap counts only for floating boxes.
  if (inlineForm) {
    WrapElement(shape, 1);
    AddW10(shape, El::anchorlock);
  } else {
    WrapElement(shape, d.wrap);
  }
  return textBox;
}

// Keeps the object's size and place, so the layout around it holds. The box has no border, and its
// grey has three equal bytes, so their order does not matter.
void CExport::WriteOleErrorBox(CWmlDomNode* paragraph, const ExportObject& object, std::u16string_view text) {
  CWmlDomNode* textBox = WriteTextBoxShape(paragraph, object, 0, 0xCCCCCC, false);
  if (!textBox) ThrowError(err::kInternal);
  Attr(textBox, At::inset, u"5pt,5pt,5pt,5pt");
  CWmlDomNode* run = wml::Add(wml::Add(wml::Add(textBox, El::txbxContent), El::p), El::r);
  // The size is in half-points, so 16 is 8 point text. The run properties are added before the
  // text because the schema wants them first in the run.
  wml::AddValInt(wml::Add(run, El::rPr), El::sz, 16);
  CWmlDomNode* t = wml::Add(run, El::t);
  wml::SetText(t, text);
}

}  // namespace kw
