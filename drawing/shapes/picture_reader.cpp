// pic:pic: a picture read into its model, then, at its end, its image relationship
// resolved and its part loaded into the host object; a top-level picture is placed in
// the paragraph, inline as U+0001 or floating among the anchored objects.
#include "drawing/dml/detail/dml_reading.h"
#include "drawing/drawing_objects.h"
#include "drawing/objects/object_tree.h"
#include "drawing/pictures/picture_loader.h"
#include "host/host_format.h"
#include "import/import.h"
#include "util/name_decoration.h"

namespace kw {

using namespace ooxml;
using namespace ooxml::detail;

namespace {

constexpr int32_t kPictureElement = Id(El::pic);

bool IsPictureNs(int32_t ns) noexcept { return ns == Id(Ns::Picture) || ns == Id(Ns::StrictPicture); }

}  // namespace

void CImport::ReadPicture(bool asFrame) {
  const bool ignored = BeginGraphicElement(asFrame);
  CFIShape& object = *m_currentDrawing;
  // EndPicture runs for an ignored picture too. With no picture model, LoadPictureData returns
  // false and the object is removed.
  if (ignored) {
    InstallEndCallback(Handler(&CImport::EndPicture));
    return;
  }
  object.pictureModel = std::make_shared<CT_Picture>();
  object.modelKind = kPictureElement;
  object.flags &= ~CFIShape::kHasLine;
  // The picture type is set at the start even inside a group or canvas, unlike that of a shape.
  // EndGroup and EndCanvas rely on it to give the picture a place of its own.
  object.hostObjectType = hostobj::kPicture;
  if (object.hostObject) object.hostObject->type = hostobj::kPicture;
  InstallChildHandler(Handler(&CImport::ReadPictureChild), Handler(&CImport::EndPicture));
}

void CImport::ReadPictureChild() {
  CFIShape* object = m_currentDrawing.get();
  if (!object || !object->pictureModel) return;
  CT_Picture& pic = *object->pictureModel;
  const ElementFrame& f = CurrentFrame();
  if (IsPictureNs(f.nsId)) {
    if (f.elementId == Id(El::nvPicPr)) {
      InstallChildHandler(Handler(&CImport::ReadNonVisualPictureProps), Handler(&CImport::RestoreParentHandler));
    } else if (f.elementId == Id(El::blipFill)) {
      ReadBlipFill(pic.blipFill);
    } else if (f.elementId == Id(El::spPr)) {
      BeginShapeProperties(pic.spPr);
    }
  } else if (f.nsId == Id(Ns::DrawingMain) && f.elementId == Id(El::spPr)) {
    BeginShapeProperties(pic.spPr);
  }
}

void CImport::ReadNonVisualPictureProps() {
  CFIShape* object = m_currentDrawing.get();
  if (!object || !object->pictureModel) return;
  CT_Picture& pic = *object->pictureModel;
  const ElementFrame& f = CurrentFrame();
  if (!IsPictureNs(f.nsId)) return;
  if (f.elementId == Id(El::cNvPr)) {
    ReadNonVisualProps(pic.cNvPr);
  } else if (f.elementId == Id(El::cNvPicPr)) {
    ForEachAttribute(*this, [&](At id, std::u16string_view value) {
      if (id == At::preferRelativeResize) pic.preferRelativeResize = ReadBoolean(value);
    });
    InstallChildHandler(Handler(&CImport::ReadPictureLocksParent), Handler(&CImport::RestoreParentHandler));
  }
}

void CImport::ReadPictureLocksParent() {
  CFIShape* object = m_currentDrawing.get();
  if (!object || !object->pictureModel) return;
  const int32_t el = DrawingElement(*this);
  if (el == Id(El::extLst)) {
    OpenExtensionList();
    return;
  }
  if (el != Id(El::picLocks)) return;
  PictureLocking& l = object->pictureModel->picLocks;
  ForEachAttribute(*this, [&](At id, std::u16string_view value) {
    const uint8_t on = ReadBoolean(value);
    switch (id) {
      case At::noGrp: l.noGrp = on; break;
      case At::noSelect: l.noSelect = on; break;
      case At::noRot: l.noRot = on; break;
      case At::noChangeAspect: l.noChangeAspect = on; break;
      case At::noMove:
        l.noMove = on;
        // The flag follows the attribute both ways, so a false value clears a lock set earlier.
        // The host object gets its copy only in LoadPictureData.
        object->Set(CFIShape::kLockMove, on != 0);
        break;
      case At::noResize:
        l.noResize = on;
        object->Set(CFIShape::kLockResize, on != 0);
        break;
      case At::noEditPoints: l.noEditPoints = on; break;
      case At::noAdjustHandles: l.noAdjustHandles = on; break;
      case At::noChangeArrowheads: l.noChangeArrowheads = on; break;
      case At::noChangeShapeType: l.noChangeShapeType = on; break;
      case At::noCrop: l.noCrop = on; break;
      default: break;
    }
  });
}

// The member's own name and link, then the picture's relationship into the host object.
bool CImport::LoadPictureData() {
  // False means that the picture must go: it has no host object or model, or it is marked as
  // dropped. A missing or unresolved image still returns true, and EndPicture then decides by
  // looking for a source.
  CFIShape* object = m_currentDrawing.get();
  CFObj* host = object ? object->hostObject.get() : nullptr;
  if (!host || !object->pictureModel || object->Has(CFIShape::kDropText)) return false;
  const CT_Picture& pic = *object->pictureModel;
  // An id that is already set keeps the name and link that go with it, and those of cNvPr are
  // passed over.
  if (object->hostObjectId == 0) {
    object->hostObjectId = host->objectNumber = pic.cNvPr.id;
    if (!pic.cNvPr.name.empty()) {
      if (IsIgnoreMarker(pic.cNvPr.name)) {
        object->flags |= CFIShape::kDropText;
        return false;
      }
      std::u16string name = pic.cNvPr.name;
      // The copy is stripped and entered into the name table; the model's name stays as read.
      StripObjectIdPrefix(name);
      object->nameId = host->nameIndex = m_names.FindOrAdd(name);
    }
    host->hyperlink = pic.cNvPr.hlinkClick;
  }
  if (pic.picLocks.noMove) host->flags |= CFObj::kLockMove;
  if (pic.picLocks.noResize) host->flags |= CFObj::kLockResize;
  const CT_Blip* blip = pic.blipFill.blip.get();
  if (!blip) return true;
  // An embedded image takes precedence over a link. If its relationship cannot be resolved, the
  // part name is cleared so that no stale name counts as a source, and the link is not tried.
  if (!blip->embed.empty()) {
    if (ResolvePictureRelationship(*this, *host, blip->embed, PictureTarget::kInternal)) LoadPicturePart(*this, *host);
    else host->partName.clear();
    return true;
  }
  if (!blip->link.empty() && ResolvePictureRelationship(*this, *host, blip->link, PictureTarget::kExternal))
    LoadPicturePart(*this, *host);
  return true;
}

void CImport::EndPicture() {
  // The shared copy keeps the picture alive through its removal and the change of the current
  // drawing.
  const std::shared_ptr<CFIShape> object = m_currentDrawing;
  CFIShape* parent = object ? object->parent : nullptr;
  bool keep = false;
  if (object && !object->Has(CFIShape::kDropText) && LoadPictureData()) {
    FinishPlacementDefaults(*object);
    CFObj& host = *object->hostObject;
    const bool floating = !object->Has(CFIShape::kInlineObject);
    // The page height check applies only to a floating picture at the top level. Inline pictures
    // pass, and one in a group or canvas has no final position yet.
    const bool fits = !floating || object->parent ||
                      CheckHeaderFooterFit(object.get(), CurrentSectionPageHeight(object->sectionIndex));
    // One of the four is enough: a picture that is only linked has no part name or data but is
    // kept for its linked name.
    const bool hasSource = !host.partName.empty() || !host.linkedName.empty() || host.HoldsData() ||
                           host.dataSize != 0;
    if (fits && hasSource) {
      keep = true;
      // An OLE object that the host already holds is not replaced by a pending one.
      if (!host.oleObject) AttachPendingOleObject(host, object->hostObjectId, true);
      // A w:objectEmbed after the picture in its w:object finds it by its drawing id.
      if (m_drawing.insidePict)
        m_drawing.elementPictures.emplace(DrawingImportState::OleKey(object->hostObjectId, true), object->hostObject);
      // A member of a group or canvas is kept but not placed, since its container does that when
      // it ends.
      if (!object->parent) {
        if (floating) PlaceFloatingObject(*object);
        else PlaceInlineObject(*object, true);
      }
    }
  }
  // A picture that was ignored, dropped, does not fit or has no source is taken out here, before
  // the parent becomes current again.
  if (!keep && object) RemoveDrawingObject(object.get());
  SetCurrentDrawingObject(parent ? parent->weak_from_this().lock() : nullptr);
}

}  // namespace kw
