// The drawing cursor of an import: how a new drawing object with its host object is made
// and linked into its group or to the text position, how its name is checked, how a
// finished top-level object reaches the paragraph (inline as U+0001 with its host object,
// floating among the anchored objects), how an object is dropped again, and the OLE
// references that wait for their object. Used by the DrawingML and the VML readers alike.
#include <algorithm>

#include "drawing/drawing_objects.h"
#include "drawing/objects/object_tree.h"
#include "frame/error.h"
#include "host/host_format.h"
#include "import/import.h"
#include "util/field_names.h"
#include "util/name_decoration.h"

namespace kw {


void DrawingImportState::ReleasePending() noexcept {
  currentObject.reset();
  topLevel.reset();
  shapeStyle.reset();
  shapeTypes.clear();
  shapeTypeByName.clear();
  beforeShapeType.reset();
  hostBeforeShapeType.reset();
  elementPictures.clear();
  pendingOle.clear();
  dxaOrig = dyaOrig = 0;
}

bool CImport::BeginGraphicElement(bool asFrame) {
  CFIShape* current = m_currentDrawing.get();
  bool ignored = false;
  if (asFrame) {
    if (!current) {
      BeginDrawingObject(CFIShape::kByHostObjectId | CFIShape::kGraphicFrame);
    } else if (current->Has(CFIShape::kDropText)) {
      ignored = true;
    } else if (!current->parent) {
      current->flags |= CFIShape::kGraphicFrame;
    }
  } else if (current && current->Has(CFIShape::kDropText)) {
    ignored = true;
  } else {
    BeginDrawingObject(CFIShape::kByHostObjectId);
  }
  if (ignored) m_currentDrawing->flags |= CFIShape::kDropText;
  return ignored;
}

void CImport::BeginDrawingObject(uint32_t flags) {
  const std::shared_ptr<CFIShape> current = m_currentDrawing;
  // A group or canvas directly in a fresh wp:inline frame: the frame's object is the group.
  if ((flags & (CFIShape::kGroup | CFIShape::kCanvas)) && current && !current->Has(CFIShape::kGroup) &&
      !current->Has(CFIShape::kCanvas) && current->Has(CFIShape::kByHostObjectId) &&
      current->Has(CFIShape::kInlineObject)) {
    current->flags |= CFIShape::kGroup;
    return;
  }
  auto object = std::make_shared<CFIShape>();
  object->flags |= flags;
  auto host = std::make_shared<CFObj>();
  object->hostObject = host;
  if (m_drawing.dxaOrig != 0 && m_drawing.dyaOrig != 0) {
    host->originalWidth = static_cast<uint32_t>(std::max(m_drawing.dxaOrig, 0));
    host->originalHeight = static_cast<uint32_t>(std::max(m_drawing.dyaOrig, 0));
  }
  m_drawing.dxaOrig = m_drawing.dyaOrig = 0;
  if (flags & CFIShape::kByHostObjectId) host->flags |= CFObj::kDrawingML;
  if (current) {
    object->flags &= ~CFIShape::kInlineObject;
    AddChild(*current, object);
  } else {
    object->depth = 1;
    const uint32_t position = m_currentBuilder ? m_currentBuilder->TextLength() + 1 : 1;
    SetTextPosition(*object, m_destination, m_storyKind, static_cast<uint32_t>(m_currentSection), position);
    m_drawing.topLevel = object;
    if (!object->Has(CFIShape::kInlineObject)) {
      object->flags |= CFIShape::kKeepAtRangeStart;
      // The anchor paragraph lies in a table cell: what the placement needs of its context.
      if (InTableCell()) object->flags |= CFIShape::kParagraphContext;
    }
  }
  m_currentDrawing = object;
  m_drawing.currentObject = host;
}

void CImport::CheckObjectName() {
  CFIShape* object = m_currentDrawing.get();
  if (!object || object->Has(CFIShape::kNameChecked)) return;
  object->flags |= CFIShape::kNameChecked;
  if (object->nameId == 0) return;
  const std::u16string_view name = object->nameId <= m_names.Count() ? std::u16string_view(m_names.At(object->nameId))
                                                                      : std::u16string_view();
  if (IsIgnoreMarker(name)) object->flags |= CFIShape::kDropText;
}

void CImport::FinishDrawingObject() {
  CheckObjectName();
  CFIShape* object = m_currentDrawing.get();
  if (!object) return;
  // VML fill pictures are not read, so a fill never carries one that would have to go.
  if (!object->Has(CFIShape::kAsCharacter) && !object->parent && object->left == 0 && object->top == 0) {
    const bool byCharacter = object->hRelativeFrom == 3 && object->vRelativeFrom == 3;
    const bool frameWithoutWrap = object->Has(CFIShape::kGraphicFrame) && !object->Has(CFIShape::kWrapSet);
    if (byCharacter || frameWithoutWrap) object->flags |= CFIShape::kAsCharacter;
  }
  if (object->storyKind == dest::kHeaderFooter && (m_modeFlags & mode::kProducerVersionKnown) == 0)
    object->wrapMode = 3;
  if (!object->Has(CFIShape::kHasFill) || object->fillColor >= 0x1000000u) object->fillColor = kNoFillColour;
}

void CImport::SetCurrentDrawingObject(const std::shared_ptr<CFIShape>& object) {
  m_currentDrawing = object;
  m_drawing.currentObject = object ? object->hostObject : nullptr;
}

void CImport::RemoveDrawingObject(CFIShape* object) {
  if (!object) return;
  if (m_currentDrawing.get() == object) {
    m_currentDrawing.reset();
    m_drawing.currentObject.reset();
  }
  if (CFIShape* parent = object->parent) {
    auto& children = parent->children;
    // Members end in document order, so the one removed is nearly always the last.
    if (!children.empty() && children.back().get() == object) {
      object->parent = nullptr;
      children.pop_back();
      return;
    }
    const size_t at = object->index >= 1 && object->index <= children.size() &&
                              children[object->index - 1].get() == object
                          ? object->index - 1
                          : static_cast<size_t>(std::find_if(children.begin(), children.end(),
                                                             [&](const auto& c) { return c.get() == object; }) -
                                                children.begin());
    if (at < children.size()) {
      object->parent = nullptr;
      children.erase(children.begin() + static_cast<std::ptrdiff_t>(at));
      CompactChildren(*parent);
    }
    return;
  }
  if (m_drawing.topLevel.get() == object) m_drawing.topLevel.reset();
}

void CImport::AttachPendingOleObject(CFObj& hostObject, uint32_t key, bool drawingML) {
  auto& pending = m_drawing.pendingOle;
  if (pending.empty()) return;
  auto it = pending.find(DrawingImportState::OleKey(key, drawingML));
  if (it == pending.end() || it->second.empty()) return;
  hostObject.oleObject = std::move(it->second.front());
  it->second.pop_front();
  if (it->second.empty()) pending.erase(it);
}

void CImport::AppendAnchoredShape(const std::shared_ptr<CFIShape>& object) {
  if (!object || object->Has(CFIShape::kDropText) || !m_currentBuilder) return;
  auto& shapes = m_currentBuilder->AnchoredShapes();
  // An object reaches the paragraph once, whatever way its end took.
  if (!shapes.empty() && shapes.back() == object) return;
  shapes.push_back(object);
}

uint32_t CImport::OpenObjectLink(const CFObj& hostObject) {
  if (hostObject.hyperlink.empty() || m_fields.currentId != 0 || !m_currentBuilder) return 0;
  const uint32_t id = BeginHostField(fieldkind::kExternalLink, 0);
  FieldDataRecord& record = m_fields.record;
  record.Clear();
  record.id = id;
  record.kind = fieldkind::kExternalLink;
  std::u16string data = hostObject.hyperlink;
  data.push_back(0);
  record.SetUnits(data);
  AddFieldData(Id(FieldType::Hyperlink));
  return id;
}

void CImport::PlaceInlineObject(CFIShape& object, bool openLink) {
  CFObj* host = object.hostObject.get();
  if (!host || !m_currentBuilder) return;
  const uint32_t link = openLink ? OpenObjectLink(*host) : 0;
  AppendCharacter(0x0001, true);
  const uint32_t position = m_currentBuilder->TextLength();
  object.SetAnchorPosition(position);
  host->anchorPosition = position;
  host->hyperlink.clear();
  m_currentBuilder->Objects().push_back(object.hostObject);
  if (link != 0) {
    FlushCharacterFormat(0);
    EndHostField();
  }
}

void CImport::PlaceInlineTextBox(CFIShape& object) {
  if (!m_currentBuilder) return;
  object.flags2 |= CFIShape::kInlineTextBox;
  AppendObjectAnchor();
  object.SetAnchorPosition(m_currentBuilder->TextLength());
}

void CImport::PlaceFloatingObject(CFIShape& object) {
  CFObj* host = object.hostObject.get();
  if (host) host->anchorPosition = object.anchorPosition;
  object.picture = object.hostObject;
  if (object.depth == 1 && m_drawing.topLevel) AppendAnchoredShape(m_drawing.topLevel);
}

int64_t CImport::CurrentSectionPageHeight(uint32_t sectionIndex) const {
  return sectionIndex < m_sections.size() ? int64_t{m_sections[sectionIndex].pageHeight} : 15840;
}

}  // namespace kw
