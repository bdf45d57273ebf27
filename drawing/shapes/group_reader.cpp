// wpg:wgp and wpc:wpc: groups and drawing canvases. A group is dissolved when it ends: its
// members take the group transform (chOff / chExt onto off / ext) and then stand on their
// own, each in the text as U+0001 for an inline group, as members of one floating object
// for an anchored group, or as members of the enclosing group for a nested one. A canvas
// keeps its shapes in one stored drawing and lets its pictures and text boxes out as
// objects of their own. Groups nest at most kMaxObjectDepth levels: deeper ones are skipped
// with their content.
#include <algorithm>

#include "drawing/dml/detail/dml_reading.h"
#include "drawing/drawing_objects.h"
#include "drawing/objects/object_tree.h"
#include "drawing/stored/stored_drawing_writer.h"
#include "host/host_format.h"
#include "import/import.h"
#include "util/name_decoration.h"
#include "util/value_parsers.h"

namespace kw {

using namespace ooxml;
using namespace ooxml::detail;

namespace {

// The Strict drawing namespace passes the group, canvas and shape tests alike, so a namespace
// match alone does not tell the element kind; callers also compare the element id.
bool IsGroupNs(int32_t ns) noexcept {
  return ns == Id(Ns::WordGroup2010) || ns == Id(Ns::StrictWordprocessingDrawing);
}
bool IsCanvasNs(int32_t ns) noexcept {
  return ns == Id(Ns::WordCanvas2010) || ns == Id(Ns::StrictWordprocessingDrawing);
}
bool IsShapeNs(int32_t ns) noexcept {
  return ns == Id(Ns::WordShape2010) || ns == Id(Ns::WordShape2008) || ns == Id(Ns::StrictWordprocessingDrawing);
}
bool IsPictureElement(const ElementFrame& f) noexcept {
  return f.elementId == Id(El::pic) &&
         (f.nsId == Id(Ns::Picture) || f.nsId == Id(Ns::StrictPicture) || f.nsId == Id(Ns::StrictWordprocessingDrawing));
}

// Conversion runs at 64 bits and is clamped last, so a huge document coordinate ends at the twip
// limit instead of wrapping. 914400 EMU, one inch, give 1440.
int32_t Twips(int64_t emu) noexcept { return ClampTwips(EmuToTwips64(emu)); }

// The kinds of host object a member carries on its own once its container is gone.
bool IsObjectType(uint32_t type) noexcept {
  // Text frames are left out on purpose of the callers' logic: EndGroup and EndCanvas test for
  // hostobj::kTextFrame separately and send those through PlaceTextBoxMember or
  // AppendAnchoredShape.
  return type == hostobj::kPicture || type == hostobj::kOleObject || type == hostobj::kChart ||
         type == hostobj::kBarcode;
}

// The pointer leads into the member's own model, so a caller that writes through it changes the
// model itself. Null means there is no shape or picture model, or the element had no xfrm; such a
// member keeps the rectangle it has.
CT_Transform2D* MemberTransform(CFIShape& member) noexcept {
  if (member.shapeModel) return member.shapeModel->spPr.xfrm.get();
  if (member.pictureModel) return member.pictureModel->spPr.xfrm.get();
  return nullptr;
}

// The member's rectangle and the natural size of its host object from its transform.
void TakeTransformRectangle(CFIShape& member, const CT_Transform2D& x) {
  // The rectangle is built from clamped values, right and bottom being clamped once more after the
  // addition. With off.x 914400 and ext.cx 1828800, left is 1440 and right 4320.
  const int64_t left = EmuToTwips64(x.off.x), top = EmuToTwips64(x.off.y);
  const int64_t width = EmuToTwips64(x.ext.cx), height = EmuToTwips64(x.ext.cy);
  member.left = ClampTwips(left);
  member.top = ClampTwips(top);
  member.right = ClampTwips(int64_t{member.left} + ClampTwips(width));
  member.bottom = ClampTwips(int64_t{member.top} + ClampTwips(height));
  if (CFObj* host = member.hostObject.get()) {
    // The natural size comes from the unclamped width, so it can exceed the twip range of the
    // rectangle; a negative extent becomes 0.
    host->originalWidth = static_cast<uint32_t>(std::clamp<int64_t>(width, 0, INT32_MAX));
    host->originalHeight = static_cast<uint32_t>(std::clamp<int64_t>(height, 0, INT32_MAX));
  }
}

// Addition overflows only when both operands have the same sign, so the sign of b tells which
// limit was passed.
int64_t SaturatingAdd(int64_t a, int64_t b) noexcept {
  int64_t r = 0;
  if (!__builtin_add_overflow(a, b, &r)) return r;
  return b > 0 ? INT64_MAX : INT64_MIN;
}

// One axis of the group transform: into the child space's origin, scaled when the
// group's extent and the child extent differ, onto the group's offset.
void TransformAxis(int64_t& position, int64_t& size, int64_t off, int64_t ext, int64_t chOff, int64_t chExt,
                   bool scale) {
  // Subtracting chOff is done by adding its negative, but INT64_MIN has no positive counterpart.
  // That one value is handled as adding INT64_MAX and then 1, which keeps the result exact for a
  // negative position and saturates otherwise.
  int64_t p = chOff == INT64_MIN ? SaturatingAdd(SaturatingAdd(position, INT64_MAX), 1) : SaturatingAdd(position, -chOff);
  if (scale) {
    // The origin is removed before scaling and the group's offset added after it, so only the
    // distance within the child space is scaled. Position 300 and size 60 with chOff 100, chExt
    // 400, ext 800 and off 50 give (300 - 100) * 800 / 400 + 50 = 450 and size 120. The caller
    // sets scale only when chExt is at least 1, so there is no division by zero.
    p = MulDiv64(p, ext, chExt);
    size = MulDiv64(size, ext, chExt);
  }
  position = SaturatingAdd(p, off);
}

// Locks are only added: a member that was locked by its own element stays locked when its
// container is not. The host object holds its own copy of the two bits, so both sides are set
// together.
void AddLocks(const CFIShape& from, CFIShape& to) {
  const uint32_t locks = from.flags & (CFIShape::kLockMove | CFIShape::kLockResize);
  to.flags |= locks;
  if (CFObj* host = to.hostObject.get()) {
    if (locks & CFIShape::kLockMove) host->flags |= CFObj::kLockMove;
    if (locks & CFIShape::kLockResize) host->flags |= CFObj::kLockResize;
  }
}

// A member standing on its own at the top level.
void MakeTopLevel(CFIShape& member) {
  // The parent is a plain pointer that owns nothing, so it has to be cleared before the container
  // goes away. Depth 1 is the top level; members of a container have its depth plus one.
  member.parent = nullptr;
  member.index = 0;
  member.depth = 1;
  member.flags &= ~CFIShape::kHasParent;
}

}  // namespace

// ---- Starting -------------------------------------------------------------------------------

void CImport::ReadGraphicDataGroup() {
  // The entry for a group that is the whole graphic of a drawing. The 2008 group namespace is
  // accepted here in addition to those of IsGroupNs.
  const ElementFrame& f = CurrentFrame();
  if (f.elementId == Id(El::wgp) && (IsGroupNs(f.nsId) || f.nsId == Id(Ns::WordGroup2008))) ReadGroup(true);
}

void CImport::ReadGraphicDataCanvas() {
  const ElementFrame& f = CurrentFrame();
  if (f.elementId == Id(El::wpc) && IsCanvasNs(f.nsId)) ReadCanvas(true);
}

// Used with true for the group of a graphic frame and with false for one inside a group or canvas.
// The current drawing is dereferenced before the ignored test, so BeginGraphicElement must leave
// one in either case.
void CImport::ReadGroup(bool asFrame) {
  const bool ignored = BeginGraphicElement(asFrame);
  CFIShape& group = *m_currentDrawing;
  // An ignored group gets no model and no child handler here, but its end callback is still
  // needed: EndGroup takes the object out and makes the parent current again.
  if (ignored) {
    InstallEndCallback(Handler(&CImport::EndGroup));
    return;
  }
  group.flags |= CFIShape::kGroup;
  // A nested group never becomes a graphic frame, even when asFrame is true.
  if (asFrame && !group.parent) group.flags |= CFIShape::kGraphicFrame;
  group.groupModel = std::make_shared<CT_WordprocessingGroup>();
  group.modelKind = Id(El::wgp);
  group.flags &= ~CFIShape::kHasLine;
  InstallChildHandler(Handler(&CImport::ReadGroupChild), Handler(&CImport::EndGroup));
}

// The members a group and a canvas both hold: pictures, shapes and the DrawingML
// extension list; true when the element was one of them.
bool CImport::ReadMemberObject(const ElementFrame& f) {
  // The members are read with asFrame false, since they belong to the container that is current
  // now. Each of these readers makes its own object current until its element ends.
  if (IsPictureElement(f)) {
    ReadPicture(false);
    return true;
  }
  // Every element of the DrawingML main namespace counts as handled, though only the extension
  // list is opened; the caller then looks no further at it.
  if (IsDrawingMain(f.nsId)) {
    if (f.elementId == Id(El::extLst)) OpenExtensionList();
    return true;
  }
  if (IsShapeNs(f.nsId) && f.elementId == Id(El::wsp)) {
    ReadShape(false);
    return true;
  }
  return false;
}

void CImport::ReadGroupChild() {
  CFIShape* group = m_currentDrawing.get();
  // A group that was ignored at its start has no model, and nothing is read into it.
  if (!group || !group->groupModel) return;
  CT_WordprocessingGroup& model = *group->groupModel;
  const ElementFrame& f = CurrentFrame();
  if (ReadMemberObject(f)) return;
  if (!IsGroupNs(f.nsId)) return;
  switch (static_cast<El>(f.elementId)) {
    // A group at depth kMaxObjectDepth still takes pictures and shapes, because those are handled
    // by ReadMemberObject before this test.
    case El::grpSp:
      // Deeper groups are skipped with everything in them.
      if (group->depth < DrawingImportState::kMaxObjectDepth) ReadGroup(false);
      break;
    case El::grpSpPr: ReadGroupShapeProperties(model.grpSpPr); break;
    case El::cNvPr:
      // A fresh model is made for each cNvPr, so a repeated element replaces the earlier one
      // entirely instead of mixing with it.
      model.cNvPr = std::make_shared<CT_NonVisualDrawingProps>();
      ReadNonVisualProps(*model.cNvPr);
      break;
    case El::cNvGrpSpPr:
      InstallChildHandler(Handler(&CImport::ReadGroupLocksParent), Handler(&CImport::RestoreParentHandler));
      break;
    case El::extLst: OpenExtensionList(); break;
    default: break;  // graphicFrame, contentPart
  }
}

void CImport::ReadGroupLocksParent() {
  CFIShape* group = m_currentDrawing.get();
  if (!group || !group->groupModel) return;
  const int32_t el = DrawingElement(*this);
  if (el == Id(El::extLst)) {
    OpenExtensionList();
    return;
  }
  if (el != Id(El::grpSpLocks)) return;
  // The locks are collected in a new object and stored after the last attribute. They have no
  // effect on the flags yet; ApplyGroupNonVisual carries noMove and noResize over when the group
  // ends.
  auto locks = std::make_shared<CT_GroupLocking>();
  ForEachAttribute(*this, [&](At id, std::u16string_view value) {
    const uint8_t on = ReadBoolean(value);
    switch (id) {
      case At::noGrp: locks->noGrp = on; break;
      case At::noUngrp: locks->noUngrp = on; break;
      case At::noSelect: locks->noSelect = on; break;
      case At::noRot: locks->noRot = on; break;
      case At::noChangeAspect: locks->noChangeAspect = on; break;
      case At::noMove: locks->noMove = on; break;
      case At::noResize: locks->noResize = on; break;
      default: break;
    }
  });
  group->groupModel->grpSpLocks = std::move(locks);
}

void CImport::ReadCanvas(bool asFrame) {
  CFIShape* current = m_currentDrawing.get();
  // A canvas is read only as the graphic of a top-level drawing. In the other cases the current
  // object is marked as dropped and only the end callback is installed, so the content is skipped
  // and EndCanvas removes the object.
  if (!asFrame || (current && (current->Has(CFIShape::kDropText) || current->parent))) {
    if (current) current->flags |= CFIShape::kDropText;
    InstallEndCallback(Handler(&CImport::EndCanvas));
    return;
  }
  // A canvas may start with no drawing object open; one is begun here, and it must become the
  // current one because the next line dereferences it.
  if (!current) BeginDrawingObject(CFIShape::kByHostObjectId | CFIShape::kGraphicFrame);
  CFIShape& canvas = *m_currentDrawing;
  canvas.flags |= CFIShape::kCanvas | CFIShape::kGroup | CFIShape::kGraphicFrame;
  // Line and fill start out cleared; what the bg and whole elements hold is applied in EndCanvas.
  canvas.flags &= ~(CFIShape::kHasLine | CFIShape::kHasFill);
  canvas.hostObjectType = hostobj::kDrawing;
  if (canvas.hostObject) canvas.hostObject->type = hostobj::kDrawing;
  canvas.canvasModel = std::make_shared<CT_WordprocessingCanvas>();
  canvas.modelKind = Id(El::wpc);
  InstallChildHandler(Handler(&CImport::ReadCanvasChild), Handler(&CImport::EndCanvas));
}

void CImport::ReadCanvasChild() {
  CFIShape* canvas = m_currentDrawing.get();
  if (!canvas || !canvas->canvasModel) return;
  CT_WordprocessingCanvas& model = *canvas->canvasModel;
  const ElementFrame& f = CurrentFrame();
  if (ReadMemberObject(f)) return;
  // A group inside a canvas is read as a member. It dissolves at its own end, so by the time the
  // canvas ends its members are already direct children of the canvas.
  if (f.elementId == Id(El::wgp) && (IsGroupNs(f.nsId) || f.nsId == Id(Ns::WordGroup2008))) {
    if (canvas->depth < DrawingImportState::kMaxObjectDepth) ReadGroup(false);
    return;
  }
  if (!IsCanvasNs(f.nsId)) return;
  if (f.elementId == Id(El::bg)) {
    model.bg = std::make_shared<CT_BackgroundFormatting>();
    InstallChildHandler(Handler(&CImport::ReadCanvasBackgroundChild), Handler(&CImport::RestoreParentHandler));
  } else if (f.elementId == Id(El::whole)) {
    model.whole = std::make_shared<CT_WholeE2oFormatting>();
    InstallChildHandler(Handler(&CImport::ReadCanvasWholeChild), Handler(&CImport::RestoreParentHandler));
  } else if (f.elementId == Id(El::extLst)) {
    OpenExtensionList();
  }
}

void CImport::ReadCanvasBackgroundChild() {
  CFIShape* canvas = m_currentDrawing.get();
  if (!canvas || !canvas->canvasModel || !canvas->canvasModel->bg) return;
  // Called for each child of bg, as the fill is given by a child element and not by attributes.
  ReadFillProperties(canvas->canvasModel->bg->fill);
}

void CImport::ReadCanvasWholeChild() {
  CFIShape* canvas = m_currentDrawing.get();
  if (!canvas || !canvas->canvasModel || !canvas->canvasModel->whole) return;
  // Only the outline is taken from whole; its other children are passed over.
  if (DrawingElement(*this) != Id(El::ln)) return;
  CT_WholeE2oFormatting& whole = *canvas->canvasModel->whole;
  whole.ln = std::make_shared<CT_LineProperties>();
  ReadLineFromElement(*whole.ln);
}

// ---- Ending ---------------------------------------------------------------------------------

// The group's own name, locks and rectangle (its offset and extent, the space its members
// are moved into); false when the group cannot be kept.
bool CImport::ApplyGroupNonVisual() {
  // Runs once, from EndGroup, before the members are moved. A false result makes EndGroup remove
  // the group together with everything in it.
  CFIShape* group = m_currentDrawing.get();
  CFObj* host = group ? group->hostObject.get() : nullptr;
  if (!host || !group->groupModel || group->Has(CFIShape::kDropText)) return false;
  const CT_WordprocessingGroup& model = *group->groupModel;
  // An id that is already set wins: cNvPr then contributes neither id, name nor link.
  if (group->hostObjectId == 0 && model.cNvPr) {
    group->hostObjectId = host->objectNumber = model.cNvPr->id;
    if (!model.cNvPr->name.empty()) {
      // A marker name asks for the object to be left out, so the flag is set as well as false
      // returned.
      if (IsIgnoreMarker(model.cNvPr->name)) {
        group->flags |= CFIShape::kDropText;
        return false;
      }
      // The prefix is stripped from a copy, and the model keeps the name as it was read.
      std::u16string name = model.cNvPr->name;
      StripObjectIdPrefix(name);
      group->nameId = host->nameIndex = m_names.FindOrAdd(name);
    }
    host->hyperlink = model.cNvPr->hlinkClick;
  }
  if (const CT_GroupLocking* locks = model.grpSpLocks.get()) {
    if (locks->noMove) {
      group->flags |= CFIShape::kLockMove;
      host->flags |= CFObj::kLockMove;
    }
    if (locks->noResize) {
      group->flags |= CFIShape::kLockResize;
      host->flags |= CFObj::kLockResize;
    }
  }
  if (const CT_GroupTransform2D* x = model.grpSpPr.xfrm.get()) {
    // The far edges are added to the clamped near edges. An off.x of 635000 and ext.cx of 1270000
    // give childLeft 1000 and childRight 3000.
    group->childLeft = Twips(x->off.x);
    group->childTop = Twips(x->off.y);
    group->childRight = ClampTwips(int64_t{group->childLeft} + Twips(x->ext.cx));
    group->childBottom = ClampTwips(int64_t{group->childTop} + Twips(x->ext.cy));
  }
  return true;
}

// A text box member that stands on its own: with the other text boxes among the
// paragraph's anchored objects, at the paragraph's position; one of an inline group or
// canvas at an object anchor of its own, which becomes its frame's character.
void CImport::PlaceTextBoxMember(const std::shared_ptr<CFIShape>& member, bool inlineContainer) {
  // The position must be settled before the shape joins the anchored objects. Without a current
  // builder there is no text to count, and the position is 0.
  if (inlineContainer) PlaceInlineTextBox(*member);
  else member->SetAnchorPosition(m_currentBuilder ? m_currentBuilder->TextLength() : 0);
  AppendAnchoredShape(member);
}

// Names and locks come first, then every member's transform, and only then are members written or
// placed. What follows depends on the group: a floating one stays as the container of its members,
// an inline one is removed after each member has its own place in the text, and a nested one hands
// its members to the parent. Inner groups end before outer ones, so the members seen here are no
// longer groups.
void CImport::EndGroup() {
  // This shared pointer keeps the group alive to the end of the method, past its removal from the
  // tree and the change of the current drawing.
  const std::shared_ptr<CFIShape> group = m_currentDrawing;
  CFIShape* parent = group ? group->parent : nullptr;
  // The parent is pinned before the tree is altered, since the plain pointer would not keep it
  // alive.
  const std::shared_ptr<CFIShape> parentShared = parent ? parent->weak_from_this().lock() : nullptr;
  // The order of the tests matters: ApplyGroupNonVisual changes the group and needs its model and
  // host object, so it runs only for a group not dropped yet. A group without children leaves
  // nothing behind.
  if (!group || group->Has(CFIShape::kDropText) || !ApplyGroupNonVisual() || group->children.empty()) {
    if (group) RemoveDrawingObject(group.get());
    // The parent becomes current again on failure too, otherwise the elements that follow would be
    // read into the removed group.
    SetCurrentDrawingObject(parentShared);
    return;
  }
  FinishPlacementDefaults(*group);
  const CT_GroupTransform2D none{};
  const CT_GroupTransform2D& t = group->groupModel->grpSpPr.xfrm ? *group->groupModel->grpSpPr.xfrm : none;
  // Scaling needs both extents to be positive. An ext.cx of 2000 over a chExt.cx of 1000 doubles
  // the members horizontally, while a chExt.cx of 0 only moves them. The axes are decided
  // separately, so one may scale without the other.
  const bool scaleX = t.ext.cx >= 1 && t.chExt.cx >= 1 && t.ext.cx != t.chExt.cx;
  const bool scaleY = t.ext.cy >= 1 && t.chExt.cy >= 1 && t.ext.cy != t.chExt.cy;
  const bool topLevel = parent == nullptr;
  const bool floatingGroup = topLevel && !group->Has(CFIShape::kInlineObject);
  // The local list owns the members while the group is taken apart, so they outlive its removal.
  std::vector<std::shared_ptr<CFIShape>> members = std::move(group->children);
  group->children.clear();
  // The link is opened before the first member goes into the text and closed after the last one,
  // so it spans them all. Zero means that none was opened, and the end below is skipped.
  const uint32_t link = topLevel && !floatingGroup && group->hostObject ? OpenObjectLink(*group->hostObject) : 0;

  for (const auto& member : members) {
    if (!member) continue;
    // Members of a nested group now point to the enclosing group and those of an inline top-level
    // group to nothing; in a floating group they keep pointing to the group, which stays.
    if (!floatingGroup) member->parent = parent;
    CT_Transform2D* x = MemberTransform(*member);
    if (!x) continue;
    // The result is written back into the member's model. When the enclosing group ends later, it
    // applies its own transform to these values, so nested transforms add up from the inside out.
    TransformAxis(x->off.x, x->ext.cx, t.off.x, t.ext.cx, t.chOff.x, t.chExt.cx, scaleX);
    TransformAxis(x->off.y, x->ext.cy, t.off.y, t.ext.cy, t.chOff.y, t.chExt.cy, scaleY);
    TakeTransformRectangle(*member, *x);
  }

  if (topLevel) {
    for (const auto& member : members) {
      if (!member || member->Has(CFIShape::kDropText)) continue;
      CFObj* host = member->hostObject.get();
      if (!host) continue;
      bool written = false;
      // A plain shape in a container still has type 0, because ReadShape sets the type only for a
      // shape without a parent. It is written only now that its last transform has been applied;
      // one that cannot be written is passed over and gets no place of its own.
      if (member->hostObjectType == 0 && member->shapeModel && member->modelKind == Id(El::wsp)) {
        if (!WriteStrictDrawing(*member, *host)) continue;
        member->hostObjectType = host->type = hostobj::kDrawing;
        written = true;
      }
      const bool standsAlone = written || IsObjectType(member->hostObjectType);
      if (floatingGroup) {
        if (!standsAlone) continue;
        // Both the shape and its host object carry the anchor position, and both must agree with
        // the group's.
        member->SetAnchorPosition(group->anchorPosition);
        host->anchorPosition = group->anchorPosition;
        member->picture = member->hostObject;
        continue;
      }
      // An inline member is detached and locked first and then placed. Text boxes take the route
      // through the anchored objects, the others go into the text directly, and a member of
      // another kind is not placed.
      member->flags |= CFIShape::kInlineObject;
      AddLocks(*group, *member);
      MakeTopLevel(*member);
      if (member->hostObjectType == hostobj::kTextFrame) PlaceTextBoxMember(member, true);
      else if (standsAlone) PlaceInlineObject(*member, false);
    }
  }

  if (!topLevel) {
    // The members take the group's place among its parent's children.
    auto& siblings = parent->children;
    // The group is normally the last child, having just been read, and then only the tail needs
    // new numbers.
    const bool last = !siblings.empty() && siblings.back() == group;
    if (last) {
      siblings.pop_back();
    } else {
      std::erase(siblings, group);
    }
    for (const auto& member : members) {
      if (!member) continue;
      siblings.push_back(member);
      // The members move up one level, from the group's depth plus one to the group's own depth.
      member->depth = parent->depth + 1;
    }
    if (last) {
      // Indexes count from 1. When a group with index 3 is replaced by two members, the loop
      // starts at position 2 and numbers them 3 and 4, leaving the siblings before them alone.
      for (size_t i = group->index > 0 ? group->index - 1 : 0; i < siblings.size(); ++i)
        siblings[i]->index = static_cast<uint32_t>(i + 1);
    } else {
      CompactChildren(*parent);
    }
    // The group is no longer among the parent's children, so its pointer back is cleared too.
    group->parent = nullptr;
    if (m_currentDrawing == group) SetCurrentDrawingObject(nullptr);
  } else if (floatingGroup) {
    // A floating group takes its transformed members back and is listed as one anchored object,
    // provided it is still the top-level drawing.
    group->children = std::move(members);
    CompactChildren(*group);
    if (m_drawing.topLevel == group) AppendAnchoredShape(group);
  } else {
    RemoveDrawingObject(group.get());
  }
  if (link != 0) {
    // Pending character formatting is flushed before the field is closed, so that it is not left
    // to be written after the field's end.
    FlushCharacterFormat(0);
    EndHostField();
  }
  SetCurrentDrawingObject(parentShared);
}

// The canvas is written as one drawing from its plain shapes, and the remaining members are then
// placed one by one with the canvas's position. If the writing fails, the canvas is removed but
// those members are still placed.
void CImport::EndCanvas() {
  const std::shared_ptr<CFIShape> canvas = m_currentDrawing;
  CFIShape* parent = canvas ? canvas->parent : nullptr;
  const std::shared_ptr<CFIShape> parentShared = parent ? parent->weak_from_this().lock() : nullptr;
  if (!canvas || canvas->Has(CFIShape::kDropText) || !canvas->canvasModel || !canvas->hostObject) {
    if (canvas) RemoveDrawingObject(canvas.get());
    SetCurrentDrawingObject(parentShared);
    return;
  }
  CT_WordprocessingCanvas& model = *canvas->canvasModel;
  // The fill and line helpers work on the current drawing, so they must run while the canvas is
  // still current.
  if (model.bg) ApplyShapeFill(model.bg->fill);
  if (model.whole && model.whole->ln) ApplyShapeLine(*model.whole->ln);
  FinishPlacementDefaults(*canvas);

  std::vector<std::shared_ptr<CFIShape>> out;
  std::vector<std::shared_ptr<CFIShape>> kept;
  for (auto& member : canvas->children) {
    if (!member) continue;
    // A type other than 0 marks a picture or text box, which leaves the canvas. Plain shapes in a
    // container still have type 0 and stay to be written with it.
    if (member->hostObjectType != 0) out.push_back(std::move(member));
    else kept.push_back(std::move(member));
  }
  canvas->children = std::move(kept);
  CompactChildren(*canvas);

  const bool floating = !canvas->Has(CFIShape::kInlineObject);
  const uint32_t link = floating ? 0 : OpenObjectLink(*canvas->hostObject);
  // The children may be cleared only after this call, which writes the canvas from them. The
  // canvas also goes into the text before the members that leave it.
  const bool written = WriteStrictDrawing(*canvas, *canvas->hostObject);
  if (written) {
    canvas->children.clear();
    // Once stored, the canvas is a single drawing with no members, so it stops being a group.
    canvas->flags &= ~CFIShape::kGroup;
    canvas->hostObjectType = canvas->hostObject->type = hostobj::kDrawing;
    if (floating) PlaceFloatingObject(*canvas);
    else PlaceInlineObject(*canvas, false);
  }

  for (const auto& member : out) {
    if (member->Has(CFIShape::kDropText)) continue;
    // A canvas has no child space to scale from: a member's offset is its distance from the canvas
    // corner. The canvas's own position is added further down, for floating members only.
    if (CT_Transform2D* x = MemberTransform(*member)) TakeTransformRectangle(*member, *x);
    MakeTopLevel(*member);
    AddLocks(*canvas, *member);
    const bool isObject = IsObjectType(member->hostObjectType);
    const bool textBox = member->hostObjectType == hostobj::kTextFrame;
    if (!floating) {
      member->flags |= CFIShape::kInlineObject;
      if (isObject) PlaceInlineObject(*member, false);
      else if (textBox) PlaceTextBoxMember(member, true);
      continue;
    }
    // The member floats where the canvas floats.
    member->flags &= ~CFIShape::kInlineObject;
    member->flags |= CFIShape::kKeepAtRangeStart;
    constexpr uint32_t kTaken = CFIShape::kBehindText | CFIShape::kLayoutInCell | CFIShape::kParagraphContext |
                                CFIShape::kPageAnchored;
    // These four flags are replaced and not merely added, so a bit that is clear on the canvas is
    // cleared on the member as well.
    member->flags = (member->flags & ~kTaken) | (canvas->flags & kTaken);
    member->relativeHeight = canvas->relativeHeight;
    member->hRelativeFrom = canvas->hRelativeFrom;
    member->hAlign = canvas->hAlign;
    member->hPct = canvas->hPct;
    member->vRelativeFrom = canvas->vRelativeFrom;
    member->vAlign = canvas->vAlign;
    member->vPct = canvas->vPct;
    member->widthRelativeFrom = canvas->widthRelativeFrom;
    member->widthPct = canvas->widthPct;
    member->heightRelativeFrom = canvas->heightRelativeFrom;
    member->heightPct = canvas->heightPct;
    // The rectangle is moved from canvas coordinates to those of the canvas's own placement. A
    // canvas at left 1000 turns a member spanning 200 to 700 into one spanning 1200 to 1700.
    member->left = ClampTwips(int64_t{member->left} + canvas->left);
    member->right = ClampTwips(int64_t{member->right} + canvas->left);
    member->top = ClampTwips(int64_t{member->top} + canvas->top);
    member->bottom = ClampTwips(int64_t{member->bottom} + canvas->top);
    if (textBox) {
      AppendAnchoredShape(member);
    } else if (isObject) {
      member->SetAnchorPosition(canvas->anchorPosition);
      if (member->hostObject) member->hostObject->anchorPosition = canvas->anchorPosition;
      member->picture = member->hostObject;
      AppendAnchoredShape(member);
    }
  }

  if (link != 0) {
    FlushCharacterFormat(0);
    EndHostField();
  }
  // The canvas is removed only after the loop, because the members copy their placement and locks
  // from it.
  if (!written) RemoveDrawingObject(canvas.get());
  SetCurrentDrawingObject(parentShared);
}

}  // namespace kw
