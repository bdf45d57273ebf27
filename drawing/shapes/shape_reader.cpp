// wps:wsp: a WordprocessingML shape read into its model with its style references
// resolved against the theme; at its end a shape becomes a stored drawing (its DrawingML
// kept in the Strict form), placed inline as U+0001 or floating like a picture. A text box
// (cNvSpPr txBox) keeps its captured content (wps:txbx) for the text-box pass and joins
// the anchored objects (an inline one at an object anchor); a shape that is not one drops
// its text.
#include <algorithm>

#include "drawing/dml/detail/dml_reading.h"
#include "drawing/drawing_objects.h"
#include "drawing/objects/object_tree.h"
#include "drawing/stored/stored_drawing_writer.h"
#include "host/host_format.h"
#include "import/import.h"
#include "util/measures.h"
#include "util/name_decoration.h"
#include "util/value_parsers.h"

namespace kw {

using namespace ooxml;
using namespace ooxml::detail;

namespace {

constexpr uint32_t kTextBoxShapeType = 202;

bool IsShapeNs(int32_t ns) noexcept {
  return ns == Id(Ns::WordShape2010) || ns == Id(Ns::WordShape2008) || ns == Id(Ns::StrictWordprocessingDrawing);
}

// The narrowing cast loses nothing, because a twip is 635 EMU and the quotient of a 32-bit value
// is always smaller. 91440 EMU give 144.
int32_t InsetTwips(int32_t emu) noexcept { return static_cast<int32_t>(EmuToTwips64(emu)); }

// An inset: a coordinate, a negative one giving 0.
void ReadInset(std::u16string_view text, int32_t& field) noexcept {
  // Text that cannot be parsed leaves the field as it was, so the default inset survives; -12700
  // gives 0.
  int32_t v = 0;
  if (ParseInt32OrMeasure(text, v)) field = std::max(v, 0);
}

}  // namespace

void CImport::ReadGraphicDataShape() {
  const ElementFrame& f = CurrentFrame();
  if (IsShapeNs(f.nsId) && f.elementId == Id(El::wsp)) ReadShape(true);
}

void CImport::ReadShape(bool asFrame) {
  const bool ignored = BeginGraphicElement(asFrame);
  CFIShape& object = *m_currentDrawing;
  // An ignored shape gets no model, which makes EndShape skip its work and remove the object.
  if (ignored) {
    InstallEndCallback(Handler(&CImport::EndShape));
    return;
  }
  object.shapeModel = std::make_shared<CT_WordprocessingShape>();
  object.modelKind = Id(El::wsp);
  object.flags &= ~CFIShape::kHasLine;
  while (NextAttribute()) {
    if (m_cursor.id == Id(At::normalEastAsianFlow))
      object.shapeModel->normalEastAsianFlow = ReadBoolean(m_cursor.value);
  }
  // A shape inside a group or canvas keeps type 0. EndGroup and EndCanvas recognise by it the
  // plain shapes that still have to be written, so setting the type here would change how they are
  // sorted.
  if (!object.Has(CFIShape::kHasParent)) {
    object.hostObjectType = hostobj::kDrawing;
    if (object.hostObject) object.hostObject->type = hostobj::kDrawing;
  }
  InstallChildHandler(Handler(&CImport::ReadShapeChild), Handler(&CImport::EndShape));
}

void CImport::ReadShapeChild() {
  CFIShape* object = m_currentDrawing.get();
  if (!object || !object->shapeModel) return;
  CT_WordprocessingShape& model = *object->shapeModel;
  const ElementFrame& f = CurrentFrame();
  // Elements of the DrawingML main namespace end here; only an extension list among them is
  // opened.
  if (IsDrawingMain(f.nsId)) {
    if (f.elementId == Id(El::extLst)) OpenExtensionList();
    return;
  }
  if (!IsShapeNs(f.nsId)) return;
  switch (static_cast<El>(f.elementId)) {
    case El::cNvPr:
      model.cNvPr = std::make_shared<CT_NonVisualDrawingProps>();
      ReadNonVisualProps(*model.cNvPr);
      break;
    case El::cNvSpPr:
      // The model must exist before the attributes and the lock elements are read, since both are
      // stored in it. The txBox value decides at the end of the shape whether it becomes a text
      // frame.
      model.cNvSpPr = std::make_shared<CT_NonVisualDrawingShapeProps>();
      ForEachAttribute(*this, [&](At id, std::u16string_view value) {
        if (id == At::txBox) model.cNvSpPr->txBox = ReadBoolean(value);
      });
      InstallChildHandler(Handler(&CImport::ReadShapeNonVisualProps), Handler(&CImport::RestoreParentHandler));
      break;
    case El::spPr: BeginShapeProperties(model.spPr); break;
    case El::style:
      // The style is kept in the import state while its children are read and reaches the shape
      // only in EndShapeStyle.
      m_drawing.shapeStyle = std::make_shared<CT_ShapeStyle>();
      InstallChildHandler(Handler(&CImport::ReadShapeStyle), Handler(&CImport::EndShapeStyle));
      break;
    case El::bodyPr: ReadBodyProperties(model.bodyPr); break;
    case El::txbx:
      // The content is captured whatever cNvSpPr says: the end of the shape drops it
      // again unless the shape is a text box.
      InstallChildHandler(Handler(&CImport::ReadTextBoxContent), Handler(&CImport::RestoreParentHandler));
      break;
    case El::extLst: OpenExtensionList(); break;
    default: break;
  }
}

void CImport::ReadShapeNonVisualProps() {
  CFIShape* object = m_currentDrawing.get();
  if (!object || !object->shapeModel || !object->shapeModel->cNvSpPr) return;
  // Only spLocks is read here. The locks are stored with the model, and ApplyShapeNonVisual passes
  // noMove and noResize on to the shape and its host object.
  if (DrawingElement(*this) != Id(El::spLocks)) return;
  auto locks = std::make_shared<CT_ShapeLocking>();
  ForEachAttribute(*this, [&](At id, std::u16string_view value) {
    const uint8_t on = ReadBoolean(value);
    switch (id) {
      case At::noGrp: locks->noGrp = on; break;
      case At::noSelect: locks->noSelect = on; break;
      case At::noRot: locks->noRot = on; break;
      case At::noChangeAspect: locks->noChangeAspect = on; break;
      case At::noMove: locks->noMove = on; break;
      case At::noResize: locks->noResize = on; break;
      case At::noEditPoints: locks->noEditPoints = on; break;
      case At::noAdjustHandles: locks->noAdjustHandles = on; break;
      case At::noChangeArrowheads: locks->noChangeArrowheads = on; break;
      case At::noChangeShapeType: locks->noChangeShapeType = on; break;
      case At::noTextEdit: locks->noTextEdit = on; break;
      default: break;
    }
  });
  object->shapeModel->cNvSpPr->spLocks = std::move(locks);
}

// Reads the attributes and then installs ReadAutofit for the child elements. For the named values,
// an unknown name sets the listed default instead of keeping what was there; vertOverflow, for
// example, falls back to overflow.
void CImport::ReadBodyProperties(BodyProperties& body) {
  ForEachAttribute(*this, [&](At id, std::u16string_view value) {
    switch (id) {
      case At::rot: ParseInt32(value, body.rot); break;
      case At::spcFirstLastPara: body.spcFirstLastPara = ReadBoolean(value); break;
      case At::rtlCol: body.rtlCol = ReadBoolean(value); break;
      case At::fromWordArt: body.fromWordArt = ReadBoolean(value); break;
      case At::anchorCtr: body.anchorCtr = ReadBoolean(value); break;
      case At::forceAA: body.forceAA = ReadBoolean(value); break;
      case At::upright: body.upright = ReadBoolean(value); break;
      case At::compatLnSpc: body.compatLnSpc = ReadBoolean(value); break;
      case At::vertOverflow: {
        const int32_t v = names::Find(value, names::kVertOverflows);
        body.vertOverflow = v >= 0 ? v : names::kVertOverflowOverflow;
        break;
      }
      case At::horzOverflow: {
        const int32_t v = names::Find(value, names::kHorzOverflows);
        body.horzOverflow = v >= 0 ? v : names::kHorzOverflowOverflow;
        break;
      }
      case At::vert: {
        const int32_t v = names::Find(value, names::kVerticalTexts);
        body.vert = v >= 0 ? v : names::kVerticalHorz;
        break;
      }
      case At::wrap: {
        const int32_t v = names::Find(value, names::kTextWraps);
        body.wrap = v >= 0 ? v : names::kTextWrapSquare;
        break;
      }
      case At::anchor: {
        const int32_t v = names::Find(value, names::kTextAnchors);
        body.anchor = v >= 0 ? v : names::kTextAnchorTop;
        break;
      }
      case At::lIns: ReadInset(value, body.lIns); break;
      case At::tIns: ReadInset(value, body.tIns); break;
      case At::rIns: ReadInset(value, body.rIns); break;
      case At::bIns: ReadInset(value, body.bIns); break;
      case At::numCol: {
        int32_t n = 0;
        // A count outside 1 to 16, or one that is no number, gives a single column. It is not
        // clamped: 20 gives 1, not 16.
        body.numCol = ParseInt32(value, n) && n >= 1 && n <= 16 ? n : 1;
        break;
      }
      case At::spcCol: ParseMeasureInt32(value, body.spcCol); break;
      default: break;
    }
  });
  InstallChildHandler(Handler(&CImport::ReadAutofit), Handler(&CImport::RestoreParentHandler));
}

void CImport::ReadAutofit() {
  CFIShape* object = m_currentDrawing.get();
  if (!object || !object->shapeModel) return;
  const int32_t el = DrawingElement(*this);
  // The element's id itself is stored as the autofit kind, so the last of several such elements
  // wins.
  if (el == Id(El::noAutofit) || el == Id(El::normAutofit) || el == Id(El::spAutoFit))
    object->shapeModel->bodyPr.autofit = el;
}

// wps:style: the line and fill references, each resolved against the theme at its end.
void CImport::ReadShapeStyle() {
  CT_ShapeStyle* style = m_drawing.shapeStyle.get();
  if (!style) return;
  const int32_t el = DrawingElement(*this);
  if (el != Id(El::lnRef) && el != Id(El::fillRef)) return;
  const bool line = el == Id(El::lnRef);
  StyleReference& ref = line ? style->lnRef : style->fillRef;
  uint32_t idx = 0;
  bool have = false;
  ForEachAttribute(*this, [&](At id, std::u16string_view value) {
    if (id == At::idx) have = ParseUInt32(value, idx);
  });
  // A reference without a readable idx is skipped with its colour, as no handler is installed for
  // its children.
  if (!have) return;
  const ThemeData& theme = Theme();
  bool usable = false;
  if (line) {
    // Line references count from 1, and 0 stands for no line. With three line styles in the theme,
    // 3 is usable and 4 is not.
    usable = idx != 0 && idx <= theme.lineStyles.size();
  } else if (idx >= 1 && idx <= 999) {
    // Fill references use two ranges: 1 to 999 select from the fill styles, and those above 1000
    // from the background fill styles, so 1002 is the second background fill. Both 0 and 1000
    // select nothing.
    usable = idx <= theme.fillStyles.size();
  } else if (idx > 1000) {
    usable = idx - 1000 <= theme.backgroundFillStyles.size();
  }
  // An unusable index must stop here, so that the resolving step never looks past the end of a
  // theme list.
  if (!usable) return;
  ref.idx = static_cast<int32_t>(idx);
  // Line and fill references share one end handler, and this flag tells it which of them has
  // ended.
  m_drawing.styleReferenceIsLine = line;
  // The reference is resolved at its end and not here, because its colour comes from a child
  // element that has not been read yet.
  PushColorChoiceHandler(ref.color, Handler(&CImport::EndStyleReference));
}

void CImport::EndStyleReference() {
  CT_ShapeStyle* style = m_drawing.shapeStyle.get();
  if (!style) return;
  if (m_drawing.styleReferenceIsLine) ResolveLineReference(*style, Theme());
  else ResolveFillReference(*style, Theme());
}

void CImport::EndShapeStyle() {
  // Moving the style out empties the import state on every path, so the next shape cannot pick up
  // this one's style.
  const std::shared_ptr<CT_ShapeStyle> style = std::move(m_drawing.shapeStyle);
  CFIShape* object = m_currentDrawing.get();
  if (!style || !object || !object->shapeModel) return;
  ShapeProperties& spPr = object->shapeModel->spPr;
  if (style->lnRef.idx > 0) {
    // A shape without a line of its own gets a deep copy of the resolved style line; an existing
    // line is merged with it instead of being replaced. Only a reference accepted by
    // ReadShapeStyle has an index above 0.
    if (!spPr.ln) {
      spPr.ln = std::make_shared<CT_LineProperties>();
      DeepCopy(*spPr.ln, style->ln);
    } else {
      MergeLine(*spPr.ln, style->ln);
    }
  }
  if (style->fillRef.idx > 0) MergeFill(spPr.fill, style->fill);
}

// The non-visual properties onto the object at the end of a shape; false when the shape
// cannot be kept.
bool CImport::ApplyShapeNonVisual() {
  // Runs at the end of the shape, when its children have all been read. False leads EndShape to
  // remove the object.
  CFIShape* object = m_currentDrawing.get();
  CFObj* host = object ? object->hostObject.get() : nullptr;
  if (!host || !object->shapeModel || object->Has(CFIShape::kDropText)) return false;
  const CT_WordprocessingShape& model = *object->shapeModel;
  if (object->hostObjectId == 0) {
    if (!model.cNvPr) return true;
    object->hostObjectId = host->objectNumber = model.cNvPr->id;
    if (!model.cNvPr->name.empty()) {
      // The marker is tested on the name as read, before the prefix is stripped.
      if (IsIgnoreMarker(model.cNvPr->name)) {
        object->flags |= CFIShape::kDropText;
        return false;
      }
      std::u16string name = model.cNvPr->name;
      StripObjectIdPrefix(name);
      object->nameId = host->nameIndex = m_names.FindOrAdd(name);
    }
    host->hyperlink = model.cNvPr->hlinkClick;
  }
  if (model.cNvSpPr) {
    // The type must be set before the captured text is looked at below, since that step keeps the
    // text only for a text frame.
    if (model.cNvSpPr->txBox) {
      object->hostObjectType = host->type = hostobj::kTextFrame;
      object->shapeType = kTextBoxShapeType;
    }
    if (const CT_ShapeLocking* locks = model.cNvSpPr->spLocks.get()) {
      if (locks->noMove) {
        object->flags |= CFIShape::kLockMove;
        host->flags |= CFObj::kLockMove;
      }
      if (locks->noResize) {
        object->flags |= CFIShape::kLockResize;
        host->flags |= CFObj::kLockResize;
      }
    }
  }
  object->leftInset = InsetTwips(model.bodyPr.lIns);
  object->topInset = InsetTwips(model.bodyPr.tIns);
  object->rightInset = InsetTwips(model.bodyPr.rIns);
  object->bottomInset = InsetTwips(model.bodyPr.bIns);
  // Text captured for a shape that is no text box is cleared together with its flag, so the later
  // text pass does not find a flag without content. The buffer is shrunk because a large capture
  // would otherwise stay allocated.
  if (object->Has(CFIShape::kCapturedText) && object->hostObjectType != hostobj::kTextFrame) {
    object->capturedMarkup.clear();
    object->capturedMarkup.shrink_to_fit();
    object->flags &= ~CFIShape::kCapturedText;
  }
  return true;
}

void CImport::EndShape() {
  // The shared copy keeps the shape alive while it is removed or placed and the current drawing
  // changes.
  const std::shared_ptr<CFIShape> object = m_currentDrawing;
  CFIShape* parent = object ? object->parent : nullptr;
  bool keep = false;
  if (object && object->shapeModel && object->hostObject) {
    // Both flags are cleared first, so nothing set before the shape properties and style were read
    // remains; the two calls below then work from the final model.
    object->flags &= ~(CFIShape::kHasLine | CFIShape::kHasFill);
    ShapeProperties& spPr = object->shapeModel->spPr;
    ApplyShapeFill(spPr.fill);
    if (spPr.ln) ApplyShapeLine(*spPr.ln);
    if (ApplyShapeNonVisual()) {
      FinishPlacementDefaults(*object);
      const bool floating = !object->Has(CFIShape::kInlineObject);
      // A member is kept without being written or placed. Its rectangle is final only after the
      // transforms of its groups, so EndGroup or EndCanvas does the rest.
      if (object->Has(CFIShape::kHasParent)) {
        keep = true;  // stays with its group or canvas
      } else if (!floating || CheckHeaderFooterFit(object.get(), CurrentSectionPageHeight(object->sectionIndex))) {
        CFObj& host = *object->hostObject;
        if (object->hostObjectType == hostobj::kTextFrame) {
          // A text box joins the paragraph's anchored objects, an inline one at an anchor
          // character of its own; its text is read into its own story after the story,
          // and the object output makes it a text frame.
          keep = true;
          // The inline anchor has to be made before the shape joins the anchored objects. A
          // floating text box needs no character in the text and is only appended.
          if (!floating) PlaceInlineTextBox(*object);
          AppendAnchoredShape(object);
        } else if (WriteStrictDrawing(*object, host)) {
          // The type is set and the shape kept only after the drawing has been written; when
          // writing fails, keep stays false and the object is removed below.
          object->hostObjectType = host.type = hostobj::kDrawing;
          keep = true;
          if (floating) PlaceFloatingObject(*object);
          else PlaceInlineObject(*object, true);
        }
      }
    }
  }
  if (!keep && object) RemoveDrawingObject(object.get());
  // The current drawing returns to the group or canvas that holds the shape, or to nothing for a
  // top-level one, whether the shape was kept or not.
  SetCurrentDrawingObject(parent ? parent->weak_from_this().lock() : nullptr);
}

}  // namespace kw
