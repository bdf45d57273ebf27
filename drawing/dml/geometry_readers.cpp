// The readers of DrawingML shape and group properties: the 2D transforms, the preset and
// custom geometries (guides, handles, connection sites, text rectangle, paths), and the
// hand-over of fill and line elements to their readers.
#include <memory>

#include "drawing/dml/detail/dml_reading.h"
#include "util/measures.h"

namespace kw {

using namespace ooxml;
using namespace ooxml::detail;

namespace {

// Upper limits that ReadPathPoint checks before it stores a point of a curve. They are not checked
// as minimums anywhere here, so a curve can end up with fewer points, and code that uses one has
// to look at the list's size.
constexpr size_t kQuadBezierPoints = 2;
constexpr size_t kCubicBezierPoints = 3;

// Serves shape and group transforms alike. An attribute that is absent leaves its output as the
// caller initialised it, and rot is written through a local so that text which fails to parse
// leaves it unchanged too.
void ReadTransformAttributes(CImport& import, int32_t& rot, uint8_t& flipH, uint8_t& flipV) {
  ForEachAttribute(import, [&](At id, std::u16string_view value) {
    if (id == At::rot) {
      int32_t v = 0;
      if (ParseInt32(value, v)) rot = v;
    } else if (id == At::flipH) {
      ReadPlainBoolean(value, flipH);
    } else if (id == At::flipV) {
      ReadPlainBoolean(value, flipV);
    }
  });
}

// a:off and a:chOff: both coordinates or neither (both 0).
void ReadPoint(CImport& import, Point64& point) {
  // The coordinates are collected in locals because the attributes can come in either order. With
  // x="914400" and no y, hasY stays false and the point becomes 0,0 rather than 914400,0.
  int64_t x = 0, y = 0;
  bool hasX = false, hasY = false;
  ForEachAttribute(import, [&](At id, std::u16string_view value) {
    if (id == At::x) hasX = ParseInt64OrMeasure(value, x);
    else if (id == At::y) hasY = ParseInt64OrMeasure(value, y);
  });
  point = hasX && hasY ? Point64{x, y} : Point64{};
}

// a:ext and a:chExt: both sizes or neither (both 0).
void ReadSize(CImport& import, Size64& size) {
  int64_t cx = 0, cy = 0;
  bool hasX = false, hasY = false;
  ForEachAttribute(import, [&](At id, std::u16string_view value) {
    if (id == At::cx) hasX = ParseUInt64Bounded(value, cx);
    else if (id == At::cy) hasY = ParseUInt64Bounded(value, cy);
  });
  size = hasX && hasY ? Size64{cx, cy} : Size64{};
}

// Without the attribute the mode keeps the value it had before the call. Shapes and groups both
// use this for the element that opens their properties.
void ReadBlackWhiteMode(CImport& import, int32_t& bwMode) {
  ForEachAttribute(import, [&](At id, std::u16string_view value) {
    if (id == At::bwMode) bwMode = ReadName(value, names::kBlackWhiteModes);
  });
}

// Unlike ReadPoint, each coordinate stands on its own here: a missing y does not discard x. A
// DrawingML adjust coordinate may be a number or the name of a guide, hence the separate reader.
// Handle positions, connection sites and path points all come through here.
void ReadCoordinatePair(CImport& import, AdjPoint2D& point) {
  ForEachAttribute(import, [&](At id, std::u16string_view value) {
    if (id == At::x) ReadAdjCoordinate(value, point.x);
    else if (id == At::y) ReadAdjCoordinate(value, point.y);
  });
}

}  // namespace

// ---- Shape properties ----------------------------------------------------------------------

void CImport::BeginShapeProperties(ShapeProperties& spPr) {
  // The attributes belong to the spPr element itself, so they are read now, before the handler for
  // its children takes over.
  ReadBlackWhiteMode(*this, spPr.bwMode);
  // This step recurs throughout the readers: the record to fill becomes the current object, then
  // the handler for its children is installed. That handler gets the record back through Target
  // with a type, so the type set here and the type asked for there must agree. The pointer does
  // not own the record, which has to outlive the reading of its children.
  m_currentObject = CurrentFrame().savedObject = &spPr;
  InstallChildHandler(Handler(&CImport::ReadShapeProperties), Handler(&CImport::RestoreParentHandler));
}

// Runs for one child element of the shape properties at a time. A container such as xfrm becomes
// the current object for a handler of its own; an element this switch does not name is offered to
// the fill reader.
void CImport::ReadShapeProperties() {
  auto* spPr = Target<ShapeProperties>(m_currentObject);
  if (!spPr) return;
  const int32_t element = DrawingElement(*this);
  switch (static_cast<El>(element)) {
    case El::xfrm:
      // A new record rather than a reset of the old one: a repeated xfrm starts from the defaults
      // and takes nothing over from the earlier element.
      spPr->xfrm = std::make_shared<CT_Transform2D>();
      ReadTransformAttributes(*this, spPr->xfrm->rot, spPr->xfrm->flipH, spPr->xfrm->flipV);
      m_currentObject = CurrentFrame().savedObject = spPr->xfrm.get();
      InstallChildHandler(Handler(&CImport::ReadOffsetExtent), Handler(&CImport::RestoreParentHandler));
      return;
    case El::custGeom:
      // The kind tells which geometry counts. Reading a prstGeom later changes the kind but does
      // not clear custGeom, so test the kind and not whether the pointer is set.
      spPr->geometry.kind = element;
      spPr->geometry.custGeom = std::make_shared<CT_CustomGeometry2D>();
      m_currentObject = CurrentFrame().savedObject = spPr->geometry.custGeom.get();
      InstallChildHandler(Handler(&CImport::ReadCustomGeometry), Handler(&CImport::RestoreParentHandler));
      return;
    case El::prstGeom: {
      spPr->geometry.kind = element;
      // Starting at -1 lets a missing prst attribute take the same path as a name that is not in
      // the table.
      int32_t prst = -1;
      ForEachAttribute(*this, [&](At id, std::u16string_view value) {
        if (id == At::prst) prst = ReadName(value, names::kPresetShapes);
      });
      if (prst < 0) {
        // An unknown preset, or none, is a rectangle; its adjust values mean nothing then.
        spPr->geometry.prstGeom.prst = names::kShapeRect;
        // Leaves before ReadAdjustValueList is installed, so the avLst of this element is not
        // handed to it.
        return;
      }
      spPr->geometry.prstGeom.prst = prst;
      // The whole geometry choice becomes the current object, not just its prstGeom, because
      // ReadAdjustValueList asks for a GeometryChoice.
      m_currentObject = CurrentFrame().savedObject = &spPr->geometry;
      InstallChildHandler(Handler(&CImport::ReadAdjustValueList), Handler(&CImport::RestoreParentHandler));
      return;
    }
    case El::ln:
      spPr->ln = std::make_shared<CT_LineProperties>();
      ReadLineFromElement(*spPr->ln);
      return;
    // Named here so that they do not fall through to the fill reader below.
    case El::scene3d:
    case El::sp3d:
    case El::extLst:
      return;
    default:
      // Anything else may be the fill; other elements (a:effectLst, ...) stay unread.
      ReadFillProperties(spPr->fill);
      return;
  }
}

// Takes off and ext in either order. If one of them is missing, its field keeps the default of the
// new transform.
void CImport::ReadOffsetExtent() {
  auto* xfrm = Target<CT_Transform2D>(m_currentObject);
  if (!xfrm) return;
  const int32_t element = DrawingElement(*this);
  if (element == Id(El::off)) ReadPoint(*this, xfrm->off);
  else if (element == Id(El::ext)) ReadSize(*this, xfrm->ext);
}

// The group counterpart of BeginShapeProperties, with the same order: own attributes first, then
// the current object, then the handler for the children.
void CImport::ReadGroupShapeProperties(GroupShapeProperties& grpSpPr) {
  ReadBlackWhiteMode(*this, grpSpPr.bwMode);
  m_currentObject = CurrentFrame().savedObject = &grpSpPr;
  InstallChildHandler(Handler(&CImport::ReadGroupShapePropertiesChild), Handler(&CImport::RestoreParentHandler));
}

// A group has no geometry or outline cases, so what is not a transform, an extension list or a 3D
// scene goes to the fill reader. TakeGroupFill later copies a group's fill into members whose own
// fill is grpFill.
void CImport::ReadGroupShapePropertiesChild() {
  auto* grpSpPr = Target<GroupShapeProperties>(m_currentObject);
  if (!grpSpPr) return;
  switch (static_cast<El>(DrawingElement(*this))) {
    case El::xfrm:
      grpSpPr->xfrm = std::make_shared<CT_GroupTransform2D>();
      ReadTransformAttributes(*this, grpSpPr->xfrm->rot, grpSpPr->xfrm->flipH, grpSpPr->xfrm->flipV);
      m_currentObject = CurrentFrame().savedObject = grpSpPr->xfrm.get();
      InstallChildHandler(Handler(&CImport::ReadGroupOffsetExtent), Handler(&CImport::RestoreParentHandler));
      return;
    case El::extLst:
      OpenExtensionList();
      return;
    case El::scene3d:
      return;
    default:
      ReadFillProperties(grpSpPr->fill);
      return;
  }
}

// In DrawingML chOff and chExt describe the coordinate space of the members, which is mapped onto
// off and ext. An incomplete chExt is stored as 0 by 0, so code that divides by the child size
// must allow for zero.
void CImport::ReadGroupOffsetExtent() {
  auto* xfrm = Target<CT_GroupTransform2D>(m_currentObject);
  if (!xfrm) return;
  switch (static_cast<El>(DrawingElement(*this))) {
    case El::off: ReadPoint(*this, xfrm->off); break;
    case El::ext: ReadSize(*this, xfrm->ext); break;
    case El::chOff: ReadPoint(*this, xfrm->chOff); break;
    case El::chExt: ReadSize(*this, xfrm->chExt); break;
    default: break;
  }
}

// ---- Preset geometry -----------------------------------------------------------------------

void CImport::ReadAdjustValueList() {
  auto* geometry = Target<GeometryChoice>(m_currentObject);
  if (!geometry || DrawingElement(*this) != Id(El::avLst)) return;
  // An empty avLst therefore gives an empty list, while a preset without the element keeps the
  // pointer it had.
  geometry->prstGeom.avLst = std::make_shared<CT_GeomGuideList>();
  m_currentObject = CurrentFrame().savedObject = geometry->prstGeom.avLst.get();
  InstallChildHandler(Handler(&CImport::ReadGuide), Handler(&CImport::RestoreParentHandler));
}

// A guide is kept only with both its name and its formula.
void CImport::ReadGuide() {
  // Shared by the preset's avLst and the custom geometry's avLst and gdLst, since each of them
  // makes a CT_GeomGuideList the current object. Guides are appended in document order, and a
  // repeated name is kept as a further entry.
  auto* guides = Target<CT_GeomGuideList>(m_currentObject);
  if (!guides || DrawingElement(*this) != Id(El::gd)) return;
  // Name and formula can arrive in either order, so the guide is built locally and judged once
  // both attributes have been seen.
  GeomGuide guide;
  ForEachAttribute(*this, [&](At id, std::u16string_view value) {
    if (id == At::name) guide.name.assign(value);
    else if (id == At::fmla) guide.fmla.assign(value);
  });
  if (!guide.name.empty() && !guide.fmla.empty()) guides->gd.push_back(std::move(guide));
}

// ---- Custom geometry -----------------------------------------------------------------------

void CImport::ReadCustomGeometry() {
  auto* geometry = Target<CT_CustomGeometry2D>(m_currentObject);
  if (!geometry) return;
  switch (static_cast<El>(DrawingElement(*this))) {
    case El::avLst:
    case El::gdLst: {
      // This has to be a reference: the new list is assigned through it into the geometry's own
      // member, and a copy would leave that member without the guides.
      auto& list = DrawingElement(*this) == Id(El::avLst) ? geometry->avLst : geometry->gdLst;
      list = std::make_shared<CT_GeomGuideList>();
      m_currentObject = CurrentFrame().savedObject = list.get();
      InstallChildHandler(Handler(&CImport::ReadGuide), Handler(&CImport::RestoreParentHandler));
      return;
    }
    case El::ahLst:
      geometry->ahLst = std::make_shared<CT_AdjustHandleList>();
      m_currentObject = CurrentFrame().savedObject = geometry->ahLst.get();
      InstallChildHandler(Handler(&CImport::ReadAdjustHandleList), Handler(&CImport::RestoreParentHandler));
      return;
    case El::cxnLst:
      geometry->cxnLst = std::make_shared<CT_ConnectionSiteList>();
      m_currentObject = CurrentFrame().savedObject = geometry->cxnLst.get();
      InstallChildHandler(Handler(&CImport::ReadConnectionSite), Handler(&CImport::RestoreParentHandler));
      return;
    case El::rect: {
      auto rect = std::make_shared<CT_GeomRect>();
      ForEachAttribute(*this, [&](At id, std::u16string_view value) {
        // Maps the attribute to the side it sets; other attributes give null and are skipped. A
        // side that is not given keeps its default.
        AdjCoordinate* c = id == At::l ? &rect->l : id == At::t ? &rect->t : id == At::r ? &rect->r : id == At::b ? &rect->b : nullptr;
        if (c) ReadAdjCoordinate(value, *c);
      });
      geometry->rect = std::move(rect);
      return;
    }
    case El::pathLst:
      // The current object is left as it is: paths go straight into the geometry's pathLst, and
      // ReadPath asks for the CT_CustomGeometry2D that is already current. A second pathLst
      // element would add to the same paths.
      InstallChildHandler(Handler(&CImport::ReadPath), Handler(&CImport::RestoreParentHandler));
      return;
    default: return;
  }
}

void CImport::ReadAdjustHandleList() {
  auto* handles = Target<CT_AdjustHandleList>(m_currentObject);
  if (!handles) return;
  const int32_t element = DrawingElement(*this);
  // Both kinds of handle have a pos child, so each branch only points this at its own position and
  // the code at the end installs one common handler.
  AdjPoint2D* position = nullptr;
  if (element == Id(El::ahXY)) {
    auto xy = std::make_shared<CT_XYAdjustHandle>();
    ForEachAttribute(*this, [&](At id, std::u16string_view value) {
      switch (id) {
        case At::gdRefX: xy->gdRefX.assign(value); break;
        case At::gdRefY: xy->gdRefY.assign(value); break;
        case At::minX: ReadAdjCoordinate(value, xy->minX); break;
        case At::maxX: ReadAdjCoordinate(value, xy->maxX); break;
        case At::minY: ReadAdjCoordinate(value, xy->minY); break;
        case At::maxY: ReadAdjCoordinate(value, xy->maxY); break;
        default: break;
      }
    });
    // The address is taken before xy is moved into the list, after which xy is null. It stays
    // valid because the move passes on ownership of the record without moving the record itself.
    position = &xy->pos;
    handles->handles.push_back(AdjustHandle{element, std::move(xy), nullptr});
  } else if (element == Id(El::ahPolar)) {
    // The radius limits are read as coordinates and the angle limits as angles, each with its own
    // reader. In the stored handle the pointer that matches the element is set and the other is
    // null.
    auto polar = std::make_shared<CT_PolarAdjustHandle>();
    ForEachAttribute(*this, [&](At id, std::u16string_view value) {
      switch (id) {
        case At::gdRefR: polar->gdRefR.assign(value); break;
        case At::gdRefAng: polar->gdRefAng.assign(value); break;
        case At::minR: ReadAdjCoordinate(value, polar->minR); break;
        case At::maxR: ReadAdjCoordinate(value, polar->maxR); break;
        case At::minAng: ReadAdjAngle(value, polar->minAng); break;
        case At::maxAng: ReadAdjAngle(value, polar->maxAng); break;
        default: break;
      }
    });
    position = &polar->pos;
    handles->handles.push_back(AdjustHandle{element, nullptr, std::move(polar)});
  } else {
    // Returns before the hand-over below, which would otherwise make a null position the current
    // object.
    return;
  }
  m_currentObject = CurrentFrame().savedObject = position;
  InstallChildHandler(Handler(&CImport::ReadHandlePosition), Handler(&CImport::RestoreParentHandler));
}

// Serves adjust handles and connection sites, both of which make their AdjPoint2D current. Without
// a pos child the point keeps its defaults.
void CImport::ReadHandlePosition() {
  auto* position = Target<AdjPoint2D>(m_currentObject);
  if (position && DrawingElement(*this) == Id(El::pos)) ReadCoordinatePair(*this, *position);
}

void CImport::ReadConnectionSite() {
  auto* sites = Target<CT_ConnectionSiteList>(m_currentObject);
  if (!sites || DrawingElement(*this) != Id(El::cxn)) return;
  // The site is added even when its angle or position is missing. DrawingML connectors refer to
  // sites by index, so dropping one would shift those after it.
  ConnectionSite& site = sites->cxn.emplace_back();
  ForEachAttribute(*this, [&](At id, std::u16string_view value) {
    if (id == At::ang) ReadAdjAngle(value, site.ang);
  });
  // The site stays where it is while its children are read: the next one comes after.
  m_currentObject = CurrentFrame().savedObject = &site.pos;
  InstallChildHandler(Handler(&CImport::ReadHandlePosition), Handler(&CImport::RestoreParentHandler));
}

void CImport::ReadPath() {
  auto* geometry = Target<CT_CustomGeometry2D>(m_currentObject);
  if (!geometry || DrawingElement(*this) != Id(El::path)) return;
  Path2D& path = geometry->pathLst.emplace_back();
  // Set before the attributes are read, so these values hold for a path that does not mention
  // them: normal fill, stroked, extrusion allowed.
  path.fill = names::kPathFillNorm;
  path.stroke = 1;
  path.extrusionOk = 1;
  ForEachAttribute(*this, [&](At id, std::u16string_view value) {
    // A scratch value, copied only after a successful parse. Width and height are independent
    // here, unlike in ReadSize: a bad h leaves w as read.
    int64_t size = 0;
    switch (id) {
      case At::w: if (ParseUInt64Bounded(value, size)) path.w = size; break;
      case At::h: if (ParseUInt64Bounded(value, size)) path.h = size; break;
      case At::fill: path.fill = ReadName(value, names::kPathFills); break;
      case At::stroke: path.stroke = ReadBoolean(value); break;
      case At::extrusionOk: path.extrusionOk = ReadBoolean(value); break;
      default: break;
    }
  });
  // The pointer leads into pathLst, so nothing may be added to that list until the commands of
  // this path have been read.
  m_currentObject = CurrentFrame().savedObject = &path;
  InstallChildHandler(Handler(&CImport::ReadPathCommand), Handler(&CImport::RestoreParentHandler));
}

// Appends one command per recognised element, in document order, which is the order in which the
// path is drawn.
void CImport::ReadPathCommand() {
  auto* path = Target<Path2D>(m_currentObject);
  if (!path) return;
  const int32_t element = DrawingElement(*this);
  switch (static_cast<El>(element)) {
    case El::moveTo:
    case El::lnTo:
    case El::quadBezTo:
    case El::cubicBezTo: {
      PathCommand& command = path->commands.emplace_back();
      // The kind must be set before the points are read, because ReadPathPoint chooses the
      // destination by it. The command is already in the list at this point and stays there even
      // if no pt follows.
      command.kind = element;
      m_currentObject = CurrentFrame().savedObject = &command;
      InstallChildHandler(Handler(&CImport::ReadPathPoint), Handler(&CImport::RestoreParentHandler));
      return;
    }
    // An arc is described by its attributes alone, so no handler for points is installed.
    case El::arcTo: {
      PathCommand& command = path->commands.emplace_back();
      command.kind = element;
      ForEachAttribute(*this, [&](At id, std::u16string_view value) {
        switch (id) {
          case At::wR: ReadAdjCoordinate(value, command.arcTo.wR); break;
          case At::hR: ReadAdjCoordinate(value, command.arcTo.hR); break;
          case At::stAng: ReadAdjAngle(value, command.arcTo.stAng); break;
          case At::swAng: ReadAdjAngle(value, command.arcTo.swAng); break;
          default: break;
        }
      });
      return;
    }
    case El::close:
      path->commands.emplace_back().kind = element;
      return;
    default:
      return;  // not a path command: nothing is appended for it
  }
}

// moveTo and lnTo keep their last point, the curves their first two or three.
void CImport::ReadPathPoint() {
  auto* command = Target<PathCommand>(m_currentObject);
  if (!command || DrawingElement(*this) != Id(El::pt)) return;
  // A new point for each pt, so a missing x or y takes the default and not the value of the point
  // before. For moveTo and lnTo a further pt replaces the earlier one.
  AdjPoint2D point;
  ReadCoordinatePair(*this, point);
  switch (static_cast<El>(command->kind)) {
    case El::moveTo: command->moveTo = std::move(point); break;
    case El::lnTo: command->lnTo = std::move(point); break;
    case El::quadBezTo:
      if (command->quadBezTo.size() < kQuadBezierPoints) command->quadBezTo.push_back(std::move(point));
      break;
    // With four pt children the first three find sizes 0, 1 and 2 and are stored; the fourth finds
    // 3 and is dropped.
    case El::cubicBezTo:
      if (command->cubicBezTo.size() < kCubicBezierPoints) command->cubicBezTo.push_back(std::move(point));
      break;
    default: break;
  }
}

}  // namespace kw
