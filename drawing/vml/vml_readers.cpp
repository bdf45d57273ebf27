// VML in w:pict and w:object: shapes, rectangles, rounded rectangles and ovals, groups,
// text boxes, image data and shape types become drawing objects of the import's tree, and
// o:OLEObject / w:objectEmbed leave OLE references that the object's picture takes (at
// once when the paragraph holds it, else from the pending list when it comes). At the end
// of the element an inline picture becomes a character of the paragraph like a DrawingML
// inline picture.
#include <algorithm>
#include <array>

#include "drawing/drawing_objects.h"
#include "drawing/objects/object_tree.h"
#include "drawing/pictures/picture_loader.h"
#include "drawing/vml/shape_type_template.h"
#include "drawing/vml/vml_style.h"
#include "host/host_format.h"
#include "import/import.h"
#include "package/content_types.h"
#include "util/colors.h"
#include "util/measures.h"
#include "util/name_decoration.h"
#include "util/sorted_table.h"
#include "util/value_parsers.h"
#include "xml/vocabulary.h"

namespace kw {

namespace {

using Name = std::u16string_view;

constexpr uint32_t kPictureFrameType = 75;
// A document can set shape types through o:spt only from 0 to 202, so this is the highest number
// that can arrive that way.
constexpr uint32_t kTextBoxType = 202;

bool IsWordNs(int32_t ns) noexcept { return ns == Id(Ns::WordMain) || ns == Id(Ns::StrictWordMain); }
bool IsVml(int32_t ns) noexcept { return ns == Id(Ns::Vml); }
bool IsOffice(int32_t ns) noexcept { return ns == Id(Ns::VmlOffice); }
bool IsRelationshipNs(int32_t ns) noexcept {
  return ns == Id(Ns::Relationships) || ns == Id(Ns::StrictRelationships);
}

// The lookup needs this table sorted, and the code table below is read at the same index, so a new
// name must go into both tables at the same place. For example "gradientCenter" is at index 3 and
// gives code 5.
constexpr std::array<Name, 9> kFillTypeNames{u"background",       u"frame",   u"gradient", u"gradientCenter",
                                             u"gradientRadial",   u"gradientUnscaled", u"pattern", u"solid",
                                             u"tile"};
constexpr std::array<int32_t, 9> kFillTypeCodes{9, 3, 7, 5, 6, 4, 1, 0, 2};
// Coupled by index with the codes below: "tight" is at index 3 and gives wrap mode 4.
constexpr std::array<Name, 5> kWrapTypeNames{u"none", u"square", u"through", u"tight", u"topAndBottom"};
constexpr std::array<int32_t, 5> kWrapTypeCodes{3, 2, 5, 4, 1};
static_assert(IsSortedOrdinal(kFillTypeNames) && IsSortedOrdinal(kWrapTypeNames));

template <class Names, class Codes>
int32_t CodeOf(Name text, const Names& names, const Codes& codes) noexcept {
  // An unknown name gives -1, which the callers take as "keep the value already there".
  const int32_t i = FindSortedName(text, names);
  return i < 0 ? -1 : codes[static_cast<size_t>(i)];
}

// The box read from the style: width and height became edges, or the object is ignored.
void ApplySizeRule(CFIShape& object) noexcept {
  // Until this runs, right and bottom hold the width and height from the style. With left 100 and
  // width 200, right becomes 300. It must run once per object, since a second pass would add left
  // and top again. The sum is formed in 64 bits so that large values reach the clamp without
  // overflowing. A width or height below 1 marks the object instead, and its children are then not
  // read.
  if (object.right >= 1 && object.bottom >= 1) {
    object.right = ClampTwips(int64_t{object.left} + object.right);
    object.bottom = ClampTwips(int64_t{object.top} + object.bottom);
  } else {
    object.flags |= CFIShape::kDropText;
  }
}

// An OLE reference's relationship: its type, and the part it names inside the package.
void ResolveOleRelationship(CImport& import, COleObject& ole, Name id) {
  RelationshipEntry rel;
  if (!import.FindRelationship(id, rel)) return;
  ole.relType = rel.type;
  // For another target mode or an empty target the reference keeps its relationship type but gets
  // no part name.
  if (rel.targetMode != 1 || rel.target.empty()) return;
  ole.partName = rel.target;
  import.ResolveRelationshipTarget(ole.partName);
}

}  // namespace

// ---- w:pict and w:object ---------------------------------------------------------------------

void CImport::ReadPictOrObject() {
  const ElementFrame& f = CurrentFrame();
  if (!IsWordNs(f.nsId)) return;
  const bool pict = f.elementId == Id(El::pict);
  if (!pict && f.elementId != Id(El::object)) return;
  // Nothing is taken or reset until the element name, the paragraph builder and the run-text check
  // have passed.
  if (!m_currentBuilder || !CanAddRunText()) return;
  Take();
  if (pict) ReadPict();
  else ReadObject();
}

// Clears what the previous element left and records how many anchored shapes the paragraph already
// has. EndPictOrObject uses that count to tell the shapes this element added from older ones.
void CImport::BeginPictOrObject() {
  m_currentDrawing.reset();
  m_drawing.currentObject.reset();
  m_drawing.topLevel.reset();
  m_drawing.insidePict = true;
  m_drawing.pictObjectsAtStart = m_currentBuilder ? m_currentBuilder->AnchoredShapes().size() : 0;
  m_drawing.elementPictures.clear();
}

void CImport::ReadPict() {
  BeginPictOrObject();
  InstallChildHandler(Handler(&CImport::ReadPictChild), Handler(&CImport::EndPictOrObject));
}

void CImport::ReadObject() {
  BeginPictOrObject();
  const int32_t own = CurrentFrame().nsId;
  // Zeroed before the attributes are read, so a missing or malformed size stays 0 and does not
  // carry over from an earlier w:object.
  m_drawing.dxaOrig = m_drawing.dyaOrig = 0;
  while (NextAttribute()) {
    if (m_cursor.nsId != own) continue;
    int32_t v = 0;
    if (m_cursor.id == Id(At::dxaOrig) && ParseInt32(m_cursor.value, v)) m_drawing.dxaOrig = v;
    else if (m_cursor.id == Id(At::dyaOrig) && ParseInt32(m_cursor.value, v)) m_drawing.dyaOrig = v;
  }
  // From here to the end of the element, text boxes and groups directly inside are skipped.
  // EndPictOrObject clears the flag again.
  m_drawing.insideObject = true;
  InstallChildHandler(Handler(&CImport::ReadObjectChild), Handler(&CImport::EndPictOrObject));
}

void CImport::ReadPictChild() { ReadVmlContainerChild(false); }
void CImport::ReadObjectChild() { ReadVmlContainerChild(true); }

// Shared dispatch for both elements. The parameter admits the children in the word-processing
// namespace that only w:object has, while m_drawing.insideObject holds back free text boxes and
// groups.
void CImport::ReadVmlContainerChild(bool objectElement) {
  const ElementFrame& f = CurrentFrame();
  const int32_t el = f.elementId;
  if (IsVml(f.nsId)) {
    switch (static_cast<El>(el)) {
      case El::shape:
      case El::rect:
      case El::roundrect:
      case El::oval: ReadVmlShape(el); break;
      case El::shapetype: ReadVmlShapeType(); break;
      case El::textbox:
        if (!m_drawing.insideObject) ReadVmlTextBox(true);
        break;
      case El::group:
        if (!m_drawing.insideObject) ReadVmlGroup();
        break;
      default: break;  // v:line, v:curve and the rest
    }
  } else if (IsOffice(f.nsId)) {
    // The false selects the attribute names and the shape naming of o:OLEObject; w:objectEmbed
    // below uses its own.
    if (el == Id(El::OLEObject)) ReadOleReference(false);
  } else if (objectElement && IsWordNs(f.nsId)) {
    if (el == Id(El::objectEmbed)) ReadOleReference(true);
    else if (el == Id(El::drawing)) ReadDrawing();
    // w:objectLink: a linked object is not read.
  }
}

// Decides what becomes of the shapes the element added to the paragraph. If the last one is a
// picture standing as a character, it is placed in the text and the added shapes leave the
// anchored list. Otherwise they stay anchored, with a text box in the line getting a character
// position. The reading state is cleared in either case, even without a builder.
void CImport::EndPictOrObject() {
  m_drawing.insideObject = false;
  m_drawing.insidePict = false;
  m_drawing.dxaOrig = m_drawing.dyaOrig = 0;
  ParagraphBuilder* builder = m_currentBuilder;
  if (builder) {
    auto& shapes = builder->AnchoredShapes();
    // The recorded count is capped at the current size, so that the iterator arithmetic and the
    // loop below stay in range if the list has become shorter.
    const size_t start = std::min(m_drawing.pictObjectsAtStart, shapes.size());
    if (shapes.size() > start) {
      // A copy of the pointer, not a reference into the list: the erase below removes the list's
      // entry while the shape is still needed.
      const std::shared_ptr<CFIShape> last = shapes.back();
      if (last && last->Has(CFIShape::kAsCharacter) && last->picture) {
        CFObj& picture = *last->picture;
        // Must come before the type is chosen below, because attaching a reference is what turns
        // the picture into an OLE object.
        if (!picture.oleObject) AttachPendingOleObject(picture, last->nameId, false);
        ExamineObjectName(*last);
        picture.objectNumber = last->hostObjectId;
        picture.nameIndex = last->nameId;
        picture.type = picture.oleObject ? hostobj::kOleObject : hostobj::kPicture;
        UpdateScaleFromSize(picture, last->Width(), last->Height());
        // What the element added leaves the anchored objects: the picture is a character.
        shapes.erase(shapes.begin() + static_cast<std::ptrdiff_t>(start), shapes.end());
        // The picture becomes the shape's host object before the shape is placed in the text.
        last->hostObject = last->picture;
        PlaceInlineObject(*last, false);
      } else if (last && last->Has(CFIShape::kCapturedText) &&
                 (last->shapeType == kTextBoxType || last->shapeType == 24 || last->shapeType == 1) &&
                 last->Has(CFIShape::kAsCharacter)) {
        // A text box standing in the line: a frame anchored at the character position, where
        // its character goes (after the text read so far, as a new object's anchor is).
        last->frameFlags |= CFIShape::kFrameAsCharacter;
        // With 5 characters read so far the anchor becomes 6.
        last->SetAnchorPosition(builder->TextLength() + 1);
      }
    }
    // After a picture was placed as a character the list ends at start, so this loop does nothing;
    // that picture's name was examined above.
    for (size_t i = std::min(start, shapes.size()); i < shapes.size(); ++i)
      if (shapes[i]) ExamineObjectName(*shapes[i]);
  }
  m_currentDrawing.reset();
  m_drawing.currentObject.reset();
  m_drawing.topLevel.reset();
  m_drawing.elementPictures.clear();
}

// The examined flag is set before the name is stripped, so an object reached twice is handled
// once. An object without a name (id 0) stays unmarked and can be examined later, when it has one.
void CImport::ExamineObjectName(CFIShape& object) {
  if (object.Has(CFIShape::kNameExamined) || object.nameId == 0) return;
  object.flags |= CFIShape::kNameExamined;
  if (StripObjectIdName(m_names, object.nameId)) object.flags |= CFIShape::kNameChecked;
}

// ---- Shapes ---------------------------------------------------------------------------------

bool CImport::ReadVmlCommonAttribute(CFIShape& object) {
  // The result tells the caller whether the attribute is dealt with. On false it goes on to
  // ReadVmlFillStrokeAttribute, so attributes that are accepted without effect must still return
  // true.
  const AttributeCursor& a = m_cursor;
  const Name value(a.value);
  if (IsVml(a.nsId)) {
    if (a.id == Id(At::id)) {
      object.nameId = object.shapeId = m_names.FindOrAdd(value);
    } else if (a.id == Id(At::style)) {
      ParseVmlStyle(object, value, m_dpiX, m_dpiY);
    } else if (a.id == Id(At::coordsize)) {
      // The pair starts from the present values, so a missing number keeps its old one. Sizes
      // below 1 are then replaced: "0,500" gives 1000 by 500 on a shape but 0 by 500 on a group.
      // EndVmlGroup reads the 0 as "no coordinate size" and takes the group's own width.
      int32_t w = object.coordSizeWidth, h = object.coordSizeHeight;
      ParseCoordPair(value, w, h);
      const int32_t fallback = object.IsGroup() ? 0 : 1000;
      object.coordSizeWidth = w < 1 ? fallback : w;
      object.coordSizeHeight = h < 1 ? fallback : h;
    } else if (a.id == Id(At::coordorigin)) {
      ParseCoordPair(value, object.coordOriginX, object.coordOriginY);
    } else {
      // href, print, target, title, wrapcoords, alt, class: accepted, without effect.
      return a.id == Id(At::href) || a.id == Id(At::print) || a.id == Id(At::target) || a.id == Id(At::title) ||
             a.id == Id(At::wrapcoords) || a.id == Id(At::alt) || a.id == Id(At::class_);
    }
    return true;
  }
  if (IsOffice(a.nsId)) {
    if (a.id == Id(At::allowincell)) {
      object.Set(CFIShape::kLayoutInCell, ReadVmlBoolean(value));
      return true;
    }
    if (a.id == Id(At::bullet)) {
      // A picture bullet is marked like an object without a size, so its children are not read. A
      // false value does not remove a mark set for another reason.
      if (ReadVmlBoolean(value)) object.flags |= CFIShape::kDropText;
      return true;
    }
  }
  return false;
}

// With fillOnly, as groups call it, just the fill colour and the fill switch are read; opacity,
// line settings and the Office attributes are left alone.
void CImport::ReadVmlFillStrokeAttribute(CFIShape& object, bool fillOnly) {
  const AttributeCursor& a = m_cursor;
  const Name value(a.value);
  if (IsVml(a.nsId)) {
    if (a.id == Id(At::fillcolor)) {
      uint32_t colour = 0;
      // A colour that cannot be read keeps the earlier one, for instance the one copied from the
      // shape type.
      if (ParseColourValue(value, colour)) object.fillColor = colour;
    } else if (a.id == Id(At::filled)) {
      object.Set(CFIShape::kHasFill, ReadVmlBoolean(value));
    } else if (fillOnly) {
      return;
    } else if (a.id == Id(At::opacity)) {
      uint32_t fraction = 0;
      if (ParseVmlFraction(value, fraction)) object.opacity = static_cast<int32_t>(fraction);
    } else if (a.id == Id(At::stroked)) {
      object.Set(CFIShape::kHasLine, ReadVmlBoolean(value));
    } else if (a.id == Id(At::strokeweight)) {
      // A number without a unit is taken as EMU. A negative width is ignored and the earlier one
      // stays.
      const int32_t width = ParseCssLength(value, m_dpiY, 0, static_cast<int32_t>(CssUnit::kEmu));
      if (width >= 0) object.lineWidth = width;
    }
    return;
  }
  if (fillOnly || !IsOffice(a.nsId)) return;
  if (a.id == Id(At::ole)) {
    object.Set(CFIShape::kOle, ReadVmlBoolean(value));
  } else if (a.id == Id(At::spt)) {
    const int32_t spt = ParseDecimalInt(value, true);
    // The number is remembered even when it is out of range, but the shape type changes only for 0
    // to 202; 203 or a negative number leaves it as it was.
    m_drawing.shapeTypeNumber = spt;
    if (spt >= 0 && spt < 203) object.shapeType = static_cast<uint32_t>(spt);
  }
}

// "type" of a v:shape: the shape type whose "id" it names (a leading "#" removed).
void CImport::ApplyShapeType(CFIShape& object, std::u16string_view name) {
  if (!name.empty() && name.front() == u'#') name.remove_prefix(1);
  // Find does not add the name, so a reference to an unknown shape type leaves the name table as
  // it is. A shape type has to be read before the shapes that name it, or nothing is copied.
  const uint32_t id = m_names.Find(name);
  if (id == 0) return;
  const auto it = m_drawing.shapeTypeByName.find(id);
  if (it == m_drawing.shapeTypeByName.end() || it->second >= m_drawing.shapeTypes.size()) return;
  // The copy happens at the moment the attribute is read, so attributes that follow "type" can
  // still replace what the template gave.
  CopyShapeTypeTemplate(object, *m_drawing.shapeTypes[it->second]);
}

// The attributes of a shape or shape type onto the object.
void CImport::ReadVmlShapeAttributes(CFIShape& object, bool shapeElement) {
  while (NextAttribute()) {
    const AttributeCursor& a = m_cursor;
    if (IsVml(a.nsId)) {
      if (a.id == Id(At::type)) {
        // For v:rect, v:roundrect and v:oval the attribute is passed over, and they keep the shape
        // type of their element.
        if (shapeElement) ApplyShapeType(object, Name(a.value));
        continue;
      }
      // "alias" is not in the vocabulary: like every unknown attribute it does nothing.
      if (a.id == Id(At::path) || a.id == Id(At::equationxml) || a.id == Id(At::adj)) continue;
    } else if (IsOffice(a.nsId) && a.id == Id(At::gfxdata)) {
      continue;
    }
    // The common attributes are tried first; whatever they do not recognise goes to the fill and
    // line reader, which ignores names it does not know.
    if (!ReadVmlCommonAttribute(object)) ReadVmlFillStrokeAttribute(object, false);
  }
}

void CImport::ReadVmlShape(int32_t element) {
  // Checked before an object is begun, so an element that is too deep adds nothing to the tree and
  // needs no end callback.
  if (m_currentDrawing && m_currentDrawing->depth >= DrawingImportState::kMaxObjectDepth) return;
  BeginDrawingObject(0);
  CFIShape& object = *m_currentDrawing;
  // The preset comes before the attributes, so o:spt can still replace it. A v:shape outside a
  // group has no preset type and starts as a graphic frame, which "position" in its style may
  // undo.
  if (element == Id(El::oval)) object.shapeType = 3;
  else if (element == Id(El::rect)) object.shapeType = 1;
  else if (element == Id(El::roundrect)) object.shapeType = 2;
  else if (!object.parent) object.flags |= CFIShape::kGraphicFrame;
  ReadVmlShapeAttributes(object, element == Id(El::shape));
  // This order matters: the placement defaults are settled while right and bottom still hold width
  // and height, and ApplySizeRule then turns them into edges.
  FinishPlacementDefaults(object);
  CheckObjectName();
  ApplySizeRule(object);
  // A marked object gets no child handler, but it still needs the end callback: EndVmlObject is
  // what makes the parent current again for the elements that follow.
  if (object.Has(CFIShape::kDropText)) InstallEndCallback(Handler(&CImport::EndVmlObject));
  else InstallChildHandler(Handler(&CImport::ReadVmlShapeChild), Handler(&CImport::EndVmlObject));
}

// Also the child handler of shape types and the fallback for groups, so the current object may be
// any of the three. For a shape type, a v:fill here changes the template that later shapes copy.
void CImport::ReadVmlShapeChild() {
  CFIShape* object = m_currentDrawing.get();
  if (!object) return;
  const ElementFrame& f = CurrentFrame();
  const int32_t own = f.nsId;
  if (IsVml(f.nsId)) {
    if (f.elementId == Id(El::fill)) {
      // The presence of v:fill switches the fill on. It is set before the attributes are read, so
      // that on="f" can switch it off again.
      object->flags |= CFIShape::kHasFill;
      while (NextAttribute()) {
        if (m_cursor.nsId != own) continue;
        const Name value(m_cursor.value);
        if (m_cursor.id == Id(At::color)) {
          uint32_t colour = 0;
          // Unlike the fillcolor attribute, an unreadable colour here does not keep the earlier
          // one but sets "no colour".
          object->fillColor = ParseColourValue(value, colour) ? colour : kNoFillColour;
        } else if (m_cursor.id == Id(At::on)) {
          object->Set(CFIShape::kHasFill, ReadVmlBoolean(value));
        } else if (m_cursor.id == Id(At::opacity)) {
          uint32_t fraction = 0;
          if (ParseVmlFraction(value, fraction)) object->opacity = static_cast<int32_t>(fraction);
        } else if (m_cursor.id == Id(At::type)) {
          const int32_t code = CodeOf(value, kFillTypeNames, kFillTypeCodes);
          if (code >= 0) object->fillType = code;
        }
      }
    } else if (f.elementId == Id(El::imagedata)) {
      ReadVmlImageData();
    } else if (f.elementId == Id(El::textbox)) {
      ReadVmlTextBox(false);
    }
    // v:stroke: not read.
  } else if (f.nsId == Id(Ns::VmlWord) && f.elementId == Id(El::wrap)) {
    // The element alone counts as a given wrap; the mode changes only when "type" has a known
    // name.
    object->flags |= CFIShape::kWrapSet;
    while (NextAttribute()) {
      if (m_cursor.nsId != own || m_cursor.id != Id(At::type)) continue;
      const int32_t code = CodeOf(Name(m_cursor.value), kWrapTypeNames, kWrapTypeCodes);
      if (code >= 0) object->wrapMode = code;
    }
  }
  // w10:bordertop, borderleft, borderbottom, borderright: read and ignored.
}

void CImport::EndVmlObject() {
  // A copy that keeps the object alive while the current drawing changes and the object may be
  // removed. The parent is fetched here as well, before either happens.
  const std::shared_ptr<CFIShape> object = m_currentDrawing;
  if (!object) return;
  CFIShape* parent = object->parent;
  FinishDrawingObject();
  // An object that fails the check against the height of its section's page is removed. One that
  // passes joins the paragraph's anchored shapes only when it has no parent; a member is reached
  // through its group.
  if (CheckHeaderFooterFit(object.get(), CurrentSectionPageHeight(object->sectionIndex))) {
    if (!parent) {
      if (object->picture) object->picture->anchorPosition = object->anchorPosition;
      AppendAnchoredShape(object);
    }
  } else {
    RemoveDrawingObject(object.get());
  }
  // Members that follow are read into the group again. After an object without a parent there is
  // no current object.
  SetCurrentDrawingObject(parent ? parent->weak_from_this().lock() : nullptr);
}

// ---- Shape types ----------------------------------------------------------------------------

void CImport::ReadVmlShapeType() {
  // There is one set of slots for the state to restore, so a shape type inside another is ignored;
  // it would overwrite them.
  if (m_drawing.insideShapeType) return;
  m_drawing.beforeShapeType = m_currentDrawing;
  m_drawing.hostBeforeShapeType = m_drawing.currentObject;
  // The template is built directly and not through BeginDrawingObject, so it has no place in the
  // object tree or among the anchored shapes. It gets its own host object because the shared
  // readers write to one.
  auto shapeType = std::make_shared<CFIShape>();
  shapeType->hostObject = std::make_shared<CFObj>();
  m_drawing.shapeTypes.push_back(shapeType);
  const size_t index = m_drawing.shapeTypes.size() - 1;
  m_currentDrawing = shapeType;
  m_drawing.currentObject = shapeType->hostObject;
  m_drawing.insideShapeType = true;
  // The template gets its name in the lookup only after this, so a shape type can build on an
  // earlier one but does not find itself.
  ReadVmlShapeAttributes(*shapeType, true);
  // The first shape type of a name is the one shapes get.
  if (shapeType->nameId != 0) m_drawing.shapeTypeByName.emplace(shapeType->nameId, index);
  InstallChildHandler(Handler(&CImport::ReadVmlShapeChild), Handler(&CImport::EndVmlShapeType));
}

// Puts back the object that was being read when the shape type began, such as the group around it.
// Without this, the following siblings would be read onto the template.
void CImport::EndVmlShapeType() {
  m_drawing.insideShapeType = false;
  m_currentDrawing = std::move(m_drawing.beforeShapeType);
  m_drawing.currentObject = std::move(m_drawing.hostBeforeShapeType);
  m_drawing.beforeShapeType.reset();
  m_drawing.hostBeforeShapeType.reset();
}

// ---- Groups ---------------------------------------------------------------------------------

void CImport::ReadVmlGroup() {
  // Deeper groups are skipped with their members, so that every walk over the tree stays
  // bounded.
  if (m_currentDrawing && m_currentDrawing->depth >= DrawingImportState::kMaxObjectDepth) return;
  // Everything read from here until EndVmlGroup takes this group as parent, including shapes of
  // nested groups through their own group.
  BeginDrawingObject(CFIShape::kGroup);
  CFIShape& group = *m_currentDrawing;
  while (NextAttribute()) {
    const AttributeCursor& a = m_cursor;
    if (IsVml(a.nsId) && a.id == Id(At::editas)) {
      // Diagram groups (bullseye, cycle, orgchart, radial, stacked, venn) are not read.
      if (Name(a.value) == u"canvas") group.flags |= CFIShape::kCanvas;
      else group.flags |= CFIShape::kDropText;
      continue;
    }
    if (IsOffice(a.nsId) && (a.id == Id(At::tablelimits) || a.id == Id(At::tableproperties))) continue;
    // A group takes its fill colour and fill switch from attributes, but no line settings.
    if (!ReadVmlCommonAttribute(group)) ReadVmlFillStrokeAttribute(group, true);
  }
  FinishPlacementDefaults(group);
  CheckObjectName();
  ApplySizeRule(group);
  // For a marked group the members are never visited, while the end callback still runs and
  // removes the group.
  if (group.Has(CFIShape::kDropText)) InstallEndCallback(Handler(&CImport::EndVmlGroup));
  else InstallChildHandler(Handler(&CImport::ReadVmlGroupChild), Handler(&CImport::EndVmlGroup));
}

void CImport::ReadVmlGroupChild() {
  const ElementFrame& f = CurrentFrame();
  if (IsVml(f.nsId)) {
    switch (static_cast<El>(f.elementId)) {
      case El::shape:
      case El::rect:
      case El::roundrect:
      case El::oval: ReadVmlShape(f.elementId); return;
      // A shape type may be defined inside a group; the group is set aside and becomes current
      // again when the definition ends.
      case El::shapetype: ReadVmlShapeType(); return;
      case El::group: ReadVmlGroup(); return;
      // An image member would be read onto the group itself and overwrite its box: it is
      // not read. Diagrams, arcs, curves, lines and polylines are skipped.
      case El::image:
      case El::diagram:
      case El::arc:
      case El::curve:
      case El::line:
      case El::polyline: return;
      default: break;
    }
  } else if (IsOffice(f.nsId) && f.elementId == Id(El::diagram)) {
    return;
  }
  // A v:textbox or v:imagedata directly in a group comes here too, but both readers turn a group
  // away.
  ReadVmlShapeChild();  // the group's own v:fill, w10:wrap ...
}

// Members are read in the group's coordinate units, so their boxes can be converted only here,
// when the whole group is known. It fixes the child coordinate box first, then has the outermost
// group rescale the tree, and checks the fit last.
void CImport::EndVmlGroup() {
  const std::shared_ptr<CFIShape> group = m_currentDrawing;
  if (!group) return;
  CFIShape* parent = group->parent;
  FinishDrawingObject();
  bool keep = !group->Has(CFIShape::kDropText);
  if (keep) {
    const bool canvas = group->Has(CFIShape::kCanvas);
    // The child box takes its size from coordsize, or from the group's own size when coordsize is
    // 0 or the group is a canvas. With origin 1000,500 and coordsize 2000,1000 it runs from 1000
    // to 3000 across and from 500 to 1500 down.
    const int64_t width = !canvas && group->coordSizeWidth > 0 ? group->coordSizeWidth : group->Width();
    const int64_t height = !canvas && group->coordSizeHeight > 0 ? group->coordSizeHeight : group->Height();
    group->childLeft = group->coordOriginX;
    group->childTop = group->coordOriginY;
    group->childRight = ClampTwips(group->childLeft + width);
    group->childBottom = ClampTwips(group->childTop + height);
    // Nested groups are not rescaled at their own end; they wait for the outermost group, so no
    // member is converted twice.
    if (!parent) {
      // A group 400 wide with a coordsize width of 1000 is rescaled between those two sizes. A
      // canvas is never rescaled here, because both sizes are its own.
      if (group->Width() != width || group->Height() != height)
        RescaleTree(*group, group->Width(), static_cast<int32_t>(std::clamp<int64_t>(width, 0, INT32_MAX)),
                    group->Height(), static_cast<int32_t>(std::clamp<int64_t>(height, 0, INT32_MAX)));
      // Follows the rescaling, so the check sees the final boxes.
      keep = CheckHeaderFooterFit(group.get(), CurrentSectionPageHeight(group->sectionIndex));
    }
  }
  if (!keep) RemoveDrawingObject(group.get());
  else if (!parent) AppendAnchoredShape(group);
  SetCurrentDrawingObject(parent ? parent->weak_from_this().lock() : nullptr);
}

// ---- Text boxes and image data --------------------------------------------------------------

void CImport::ReadVmlTextBox(bool newObject) {
  // A text box directly in w:pict becomes an object of its own, while one inside a shape adds its
  // settings and content to that shape.
  if (newObject) {
    if (m_currentDrawing && m_currentDrawing->depth >= DrawingImportState::kMaxObjectDepth) return;
    BeginDrawingObject(0);
    m_currentDrawing->shapeType = kTextBoxType;
  } else {
    // Groups and pictures take no text, and a shape that already has captured text, possibly from
    // its shape type, keeps it.
    CFIShape* current = m_currentDrawing.get();
    if (!current || current->IsGroup() || current->hostObjectType == hostobj::kPicture ||
        current->Has(CFIShape::kCapturedText))
      return;
  }
  CFIShape& object = *m_currentDrawing;
  // Only a real text box becomes a text frame in the host; another shape with text in it keeps its
  // host type.
  if (newObject || object.shapeType == kTextBoxType) {
    object.hostObjectType = hostobj::kTextFrame;
    if (object.hostObject) object.hostObject->type = hostobj::kTextFrame;
  }
  // A text box inside a shape keeps the shape's box.
  const std::array<int32_t, 4> box{object.left, object.top, object.right, object.bottom};
  while (NextAttribute()) {
    const AttributeCursor& a = m_cursor;
    const Name value(a.value);
    if (IsVml(a.nsId)) {
      if (a.id == Id(At::id)) object.nameId = object.shapeId = m_names.FindOrAdd(value);
      else if (a.id == Id(At::inset)) ParseInset(object, value, m_dpiY);
      else if (a.id == Id(At::style)) ParseVmlStyle(object, value, m_dpiX, m_dpiY);
    } else if (IsOffice(a.nsId) && a.id == Id(At::insetmode) && value != u"custom") {
      // Any mode other than "custom" clears the insets. The attributes act in document order, so
      // an "inset" that comes later sets them again.
      object.leftInset = object.topInset = object.rightInset = object.bottomInset = 0;
    }
  }
  if (!newObject) {
    // The style of an inner text box may have written a position and size over the shape's; by now
    // these are edges, and a width left in right would give a wrong box.
    object.left = box[0];
    object.top = box[1];
    object.right = box[2];
    object.bottom = box[3];
    // Here the end only returns to the shape's handler; the shape is still open and is finished by
    // its own EndVmlObject.
    InstallChildHandler(Handler(&CImport::ReadTextBoxContent), Handler(&CImport::RestoreParentHandler));
    return;
  }
  FinishPlacementDefaults(object);
  CheckObjectName();
  ApplySizeRule(object);
  if (object.Has(CFIShape::kDropText)) InstallEndCallback(Handler(&CImport::EndVmlObject));
  else InstallChildHandler(Handler(&CImport::ReadTextBoxContent), Handler(&CImport::EndVmlObject));
}

// Turns the current shape into a picture: it finds the part or link, takes an OLE reference that
// is waiting, loads the part, and then rewrites the shape's types. Only the first v:imagedata of a
// shape counts, since afterwards the shape has a picture and there is no current host object.
void CImport::ReadVmlImageData() {
  CFIShape* object = m_currentDrawing.get();
  const std::shared_ptr<CFObj> host = m_drawing.currentObject;
  // A shape type keeps no picture: the shapes that name it have their own image data.
  if (!object || object->IsGroup() || object->picture || !host || m_drawing.insideShapeType) return;
  std::u16string linkText;
  bool resolved = false;
  while (NextAttribute()) {
    const AttributeCursor& a = m_cursor;
    if (IsOffice(a.nsId) && a.id == Id(At::href)) {
      linkText.assign(a.value);
    } else if (IsRelationshipNs(a.nsId) && a.id == Id(At::id) && !resolved) {
      // The first relationship that resolves wins. A failed attempt clears the part name, so that
      // the o:href below can step in.
      resolved = ResolvePictureRelationship(*this, *host, Name(a.value), PictureTarget::kEither);
      if (!resolved) host->partName.clear();
    }
  }
  // The o:href is only a fallback, used when the relationship gave neither a part nor a link.
  if (host->partName.empty() && host->linkedName.empty() && !linkText.empty()) {
    if (linkText == kUnknownFormatLink) {
      host->flags |= CFObj::kUnknownFormatLink;
      host->linkedName = std::move(linkText);
    } else {
      host->flags &= ~CFObj::kUnknownFormatLink;
      uint32_t options = 0;
      const uint32_t length = ConvertLinkTarget(linkText, options);
      // The conversion reports the new length of the text; the minimum makes sure the resize only
      // shortens it and never pads it.
      linkText.resize(std::min<size_t>(length, linkText.size()));
      host->linkedName = std::move(linkText);
    }
  }
  // Taken before the host type is set below, which depends on whether there is an OLE object.
  if (!host->oleObject) AttachPendingOleObject(*host, object->nameId, false);
  LoadPicturePart(*this, *host);
  // Lets an o:OLEObject later in the same element find this picture by name. A picture without a
  // name cannot be matched.
  if (object->nameId != 0)
    m_drawing.elementPictures.emplace(DrawingImportState::OleKey(object->nameId, false), host);
  object->picture = host;
  object->hostObjectType = host->type = host->oleObject ? hostobj::kOleObject : hostobj::kPicture;
  object->shapeType = kPictureFrameType;
  // A picture does not keep text-box content, so markup from its shape type or an earlier
  // v:textbox is dropped together with its flag.
  object->capturedMarkup.clear();
  object->flags &= ~CFIShape::kCapturedText;
  m_drawing.currentObject.reset();
}

// ---- OLE references -------------------------------------------------------------------------

void CImport::ReadOleReference(bool objectEmbed) {
  // The two elements differ in spelling and in identifiers: w:objectEmbed has lower-case names and
  // a numeric shape id, o:OLEObject has capitalised names and a shape name. The flag selects
  // between them here and again in the key.
  auto ole = std::make_shared<COleObject>(objectEmbed);
  const int32_t own = CurrentFrame().nsId;
  while (NextAttribute()) {
    const AttributeCursor& a = m_cursor;
    const Name value(a.value);
    if (IsRelationshipNs(a.nsId)) {
      if (a.id == Id(At::id)) ResolveOleRelationship(*this, *ole, value);
      continue;
    }
    if (a.nsId != own) continue;
    if (objectEmbed) {
      if (a.id == Id(At::drawAspect)) {
        // Any value but these two gives -1.
        ole->drawAspect = value == u"content" ? COleObject::kContent : value == u"icon" ? COleObject::kIcon : -1;
      } else if (a.id == Id(At::shapeId)) {
        uint32_t id = 0;
        if (ParseUInt32(value, id)) ole->shapeId = id;
      }
    } else if (a.id == Id(At::DrawAspect)) {
      ole->drawAspect = value == u"Content" ? COleObject::kContent : value == u"Icon" ? COleObject::kIcon : -1;
    } else if (a.id == Id(At::ShapeID)) {
      // The name is added when it is unknown, because the shape that carries it may come later and
      // must get the same id.
      ole->shapeId = m_names.FindOrAdd(value);
    } else if (a.id == Id(At::Type)) {
      ole->type = value == u"Embed" ? COleObject::kEmbed : value == u"Link" ? COleObject::kLink : -1;
    }
  }
  if (!ole->IsUsable()) return;
  // The object it belongs to may stand before it in the same element: it takes the
  // reference at once. Otherwise the reference waits for its object.
  const uint64_t key = DrawingImportState::OleKey(ole->shapeId, objectEmbed);
  const auto it = m_drawing.elementPictures.find(key);
  if (it != m_drawing.elementPictures.end()) {
    // The picture may be gone or may already have an OLE object; in both cases the reference falls
    // through to the pending list.
    if (const std::shared_ptr<CFObj> target = it->second.lock(); target && !target->oleObject) {
      target->oleObject = std::move(ole);
      target->type = hostobj::kOleObject;
      return;
    }
  }
  // References with the same key queue up in reading order and do not replace one another.
  m_drawing.pendingOle[key].push_back(std::move(ole));
}

}  // namespace kw
