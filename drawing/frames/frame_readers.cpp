// The two DrawingML frames of w:drawing: wp:anchor (floating, with position, wrapping and
// z-order) and wp:inline (standing in the line). Their EMU geometry becomes twips and the
// host's relation, alignment and wrap codes at the start of a:graphic, and a:graphicData
// hands its content to the reader its uri names.
#include <algorithm>
#include <array>

#include "drawing/dml/detail/dml_reading.h"
#include "drawing/drawing_objects.h"
#include "drawing/objects/object_tree.h"
#include "import/import.h"
#include "package/content_types.h"
#include "util/measures.h"
#include "util/name_decoration.h"
#include "util/value_parsers.h"
#include "xml/vocabulary.h"

namespace kw {

using namespace ooxml;
using namespace ooxml::detail;

namespace {

using Name = std::u16string_view;

// Each list sorted for the look-up, with the host code of each name beside it.
constexpr std::array<Name, 8> kHRelativeNames{u"character",     u"column", u"insideMargin", u"leftMargin",
                                              u"margin",        u"outsideMargin", u"page", u"rightMargin"};
// Codes stand at the same positions as the names above: u"page" is found at index 6 and gives code
// 1. A name added to one array needs its code at the same place in the other, and the names must
// stay in sorted order.
constexpr std::array<int32_t, 8> kHRelativeCodes{3, 2, 7, 4, 0, 6, 1, 5};
constexpr std::array<Name, 5> kHAlignNames{u"center", u"inside", u"left", u"outside", u"right"};
constexpr std::array<int32_t, 5> kHAlignCodes{2, 4, 1, 5, 3};
constexpr std::array<Name, 8> kVRelativeNames{u"bottomMargin",  u"insideMargin", u"line", u"margin",
                                              u"outsideMargin", u"page",         u"paragraph", u"topMargin"};
constexpr std::array<int32_t, 8> kVRelativeCodes{5, 6, 3, 0, 7, 1, 2, 4};
constexpr std::array<Name, 5> kVAlignNames{u"bottom", u"center", u"inside", u"outside", u"top"};
constexpr std::array<int32_t, 5> kVAlignCodes{3, 2, 4, 5, 1};
constexpr std::array<Name, 7> kSizeRelHNames{u"insideMargin",  u"leftMargin",      u"margin",     u"outsideMargin",
                                             u"page",          u"parentContainer", u"rightMargin"};
// parentContainer has a place in the name list but no host code, so its -1 reads the same as a
// name that was not found. keepAspectRatio is treated the same way in the vertical table.
constexpr std::array<int32_t, 7> kSizeRelHCodes{4, 2, 0, 5, 1, -1, 3};
constexpr std::array<Name, 7> kSizeRelVNames{u"bottomMargin", u"insideMargin", u"keepAspectRatio", u"margin",
                                             u"outsideMargin", u"page",        u"topMargin"};
constexpr std::array<int32_t, 7> kSizeRelVCodes{3, 4, -1, 0, 5, 1, 2};
// No code table goes with this list: wrapText stays in the model as the index of its name.
constexpr std::array<Name, 4> kWrapTextNames{u"bothSides", u"largest", u"left", u"right"};

// Turns the index kept in the model into the host's code. An index outside the table, such as the
// -1 of an unset field, gives -1, which callers take as "leave the object's value alone".
template <class Names, class Codes>
int32_t CodeOf(int32_t index, const Names&, const Codes& codes) noexcept {
  return index >= 0 && static_cast<size_t>(index) < codes.size() ? codes[static_cast<size_t>(index)] : -1;
}

bool IsWordprocessingDrawing(int32_t ns) noexcept {
  return ns == Id(Ns::WordprocessingDrawing) || ns == Id(Ns::StrictWordprocessingDrawing);
}

// A distance attribute: unsigned, in twips.
int32_t DistanceTwips(int32_t emu) noexcept {
  // The sum is made in unsigned arithmetic on purpose. An unset -1 becomes 4294967295, wraps to
  // 316 when 317 is added and divides to 0 twips, while INT32_MAX plus 317 still fits. An ordinary
  // 114300 EMU gives 114617 / 635 = 180 twips.
  return static_cast<int32_t>((static_cast<uint32_t>(emu) + 317u) / kEmuPerTwip);
}

// The shared reading of an unsigned 32-bit attribute into a signed field (-1 stays unset).
void ReadDistance(std::u16string_view text, int32_t& field) noexcept {
  uint32_t v = 0;
  // The cap keeps large values positive: 3000000000 would otherwise turn negative in the signed
  // field and look unset. Text that does not parse leaves the field as it was.
  if (ParseUInt32(text, v)) field = static_cast<int32_t>(std::min<uint32_t>(v, INT32_MAX));
}

void ReadEffectExtent(CImport& import, EffectExtent& e) {
  ForEachAttribute(import, [&](At id, std::u16string_view value) {
    int64_t v = 0;
    if (!ParseInt64OrMeasure(value, v)) return;
    // Values are capped rather than dropped when they exceed 32 bits. The lower bound leaves out
    // INT32_MIN, so a stored side can be negated without overflow.
    const int32_t c = static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN + 1, INT32_MAX));
    if (id == At::l) e.l = c;
    else if (id == At::t) e.t = c;
    else if (id == At::r) e.r = c;
    else if (id == At::b) e.b = c;
  });
}

// cx and cy, both or neither.
void ReadExtent(CImport& import, Size64& extent) {
  bool haveX = false, haveY = false;
  int64_t cx = 0, cy = 0;
  ForEachAttribute(import, [&](At id, std::u16string_view value) {
    if (id == At::cx) haveX = ParseUInt64Bounded(value, cx);
    else if (id == At::cy) haveY = ParseUInt64Bounded(value, cy);
  });
  // One missing or unreadable side zeroes both, so a frame with cx="914400" and no cy gets an
  // empty extent and not a box of width alone.
  extent.cx = haveX && haveY ? cx : 0;
  extent.cy = haveX && haveY ? cy : 0;
}

// Fills the lock model and, for noMove and noResize, the object's flags at the same time. Set
// takes the value as well as the flag, so an explicit false clears the flag here;
// ApplyFrameProperties later only adds flags. The object may be null, and then only the model is
// filled.
void ReadFrameLocks(CImport& import, GraphicFrameLocks& locks, CFIShape* object) {
  ForEachAttribute(import, [&](At id, std::u16string_view value) {
    const uint8_t on = ReadBoolean(value);
    switch (id) {
      case At::noGrp: locks.noGrp = on; break;
      case At::noDrilldown: locks.noDrilldown = on; break;
      case At::noSelect: locks.noSelect = on; break;
      case At::noChangeAspect: locks.noChangeAspect = on; break;
      case At::noMove:
        locks.noMove = on;
        if (object) object->Set(CFIShape::kLockMove, on != 0);
        break;
      case At::noResize:
        locks.noResize = on;
        if (object) object->Set(CFIShape::kLockResize, on != 0);
        break;
      default: break;
    }
  });
}

}  // namespace

int64_t EmuToTwips64(int64_t emu) noexcept {
  // Truncation toward zero after adding 317: -317 and -318 give 0, -953 gives -1.
  if (emu > INT64_MAX - 317) return INT64_MAX / kEmuPerTwip;
  // Adding 317, just under half of the 635 EMU in a twip, rounds positive values to the nearest
  // twip: 914400 gives 914717 / 635 = 1440. The cast keeps the division signed whatever the
  // constant's own type, which negative offsets need.
  return (emu + 317) / static_cast<int64_t>(kEmuPerTwip);
}

// ---- w:drawing -------------------------------------------------------------------------------

void CImport::ReadDrawing() {
  // All three objects are dropped before any child is read, so that the handlers below cannot
  // write into the object of an earlier drawing.
  m_currentDrawing.reset();
  m_drawing.currentObject.reset();
  m_drawing.topLevel.reset();
  InstallChildHandler(Handler(&CImport::ReadDrawingChild), Handler(&CImport::EndDrawing));
}

// Elements of other namespaces, and other names in this one, are passed over without creating an
// object.
void CImport::ReadDrawingChild() {
  const ElementFrame& f = CurrentFrame();
  if (!IsWordprocessingDrawing(f.nsId)) return;
  if (f.elementId == Id(El::anchor)) ReadAnchor();
  else if (f.elementId == Id(El::inline_)) ReadInline();
}

void CImport::EndDrawing() {
  // An object its end handler did not hand to the paragraph goes with the frame.
  m_drawing.topLevel.reset();
  m_currentDrawing.reset();
  m_drawing.currentObject.reset();
}

// Starts a floating object. BeginDrawingObject must come first because it supplies the
// m_currentDrawing that is dereferenced right after it. The attributes go into a new CT_Anchor,
// whose presence is what lets ReadAnchorChild and ApplyAnchor do their work; the host fields are
// filled later, in ApplyAnchor.
void CImport::ReadAnchor() {
  m_currentDrawing.reset();
  m_drawing.currentObject.reset();
  BeginDrawingObject(CFIShape::kByHostObjectId);
  CFIShape& object = *m_currentDrawing;
  object.anchorModel = std::make_shared<CT_Anchor>();
  CT_Anchor& a = *object.anchorModel;
  ForEachAttribute(*this, [&](At id, std::u16string_view value) {
    switch (id) {
      case At::distT: ReadDistance(value, a.distT); break;
      case At::distB: ReadDistance(value, a.distB); break;
      case At::distL: ReadDistance(value, a.distL); break;
      case At::distR: ReadDistance(value, a.distR); break;
      // The z-order goes straight to the object, which keeps the full unsigned value; the signed
      // copy in the model cannot hold values above INT32_MAX. The object's value changes only when
      // the text parses.
      case At::relativeHeight: {
        uint32_t v = 0;
        if (ParseUInt32(value, v)) object.relativeHeight = v;
        a.relativeHeight = static_cast<int32_t>(v);
        break;
      }
      case At::simplePos: a.simplePosFlag = ReadBoolean(value); break;
      case At::behindDoc: a.behindDoc = ReadBoolean(value); break;
      case At::locked: a.locked = ReadBoolean(value); break;
      case At::layoutInCell: a.layoutInCell = ReadBoolean(value); break;
      case At::hidden: a.hidden = ReadBoolean(value); break;
      case At::allowOverlap: a.allowOverlap = ReadBoolean(value); break;
      default: break;
    }
  });
  InstallChildHandler(Handler(&CImport::ReadAnchorChild), Handler(&CImport::RestoreParentHandler));
}

// Sorts the children by namespace first, then by name. Most of them only fill the model, in
// whatever order they come; the start of a:graphic is the point where the model is turned into
// host values.
void CImport::ReadAnchorChild() {
  CFIShape* object = m_currentDrawing.get();
  if (!object || !object->anchorModel) return;
  CT_Anchor& a = *object->anchorModel;
  const ElementFrame& f = CurrentFrame();
  const int32_t el = f.elementId;
  if (IsDrawingMain(f.nsId)) {
    if (el == Id(El::graphic)) {
      // ApplyAnchor copies the model as it stands at this moment, so position, extent, wrap and
      // docPr must have been read by now. It also has to run before the content readers, which
      // then find an object with its rectangle already set.
      ApplyAnchor();
      InstallChildHandler(Handler(&CImport::ReadGraphicChild), Handler(&CImport::RestoreParentHandler));
    }
    return;
  }
  if (f.nsId == Id(Ns::WordDrawing2010)) {
    if (el == Id(El::sizeRelH) || el == Id(El::sizeRelV)) {
      const bool h = el == Id(El::sizeRelH);
      SizeRelative& rel = h ? a.sizeRelH : a.sizeRelV;
      ForEachAttribute(*this, [&](At id, std::u16string_view value) {
        if (id != At::relativeFrom) return;
        rel.relativeFrom = h ? names::Find(value, kSizeRelHNames) : names::Find(value, kSizeRelVNames);
      });
      // The child handler gets its target through m_currentObject, and the frame keeps the same
      // pointer. It points into the model, so it is good only while the object holds that model.
      // The type asked for in Target must stay the one stored here.
      m_currentObject = CurrentFrame().savedObject = &rel;
      InstallChildHandler(Handler(&CImport::ReadSizeRelChild), Handler(&CImport::RestoreParentHandler));
    }
    return;
  }
  if (!IsWordprocessingDrawing(f.nsId)) return;
  switch (static_cast<El>(el)) {
    // This element only supplies coordinates. ApplyAnchor uses them when the anchor's simplePos
    // attribute is on and otherwise places the object by positionH and positionV.
    case El::simplePos: {
      bool haveX = false, haveY = false;
      int64_t x = 0, y = 0;
      ForEachAttribute(*this, [&](At id, std::u16string_view value) {
        if (id == At::x) haveX = ParseInt64OrMeasure(value, x);
        else if (id == At::y) haveY = ParseInt64OrMeasure(value, y);
      });
      a.simplePos.x = haveX && haveY ? x : 0;
      a.simplePos.y = haveX && haveY ? y : 0;
      break;
    }
    case El::positionH:
    case El::positionV: {
      const bool h = el == Id(El::positionH);
      AnchorPosition& p = h ? a.positionH : a.positionV;
      ForEachAttribute(*this, [&](At id, std::u16string_view value) {
        if (id != At::relativeFrom) return;
        p.relativeFrom = h ? names::Find(value, kHRelativeNames) : names::Find(value, kVRelativeNames);
      });
      m_currentObject = CurrentFrame().savedObject = &p;
      // Handlers take no arguments, so each axis has a small handler of its own that passes the
      // direction on to ReadPositionChild.
      InstallChildHandler(Handler(h ? &CImport::ReadPositionHChild : &CImport::ReadPositionVChild),
                          Handler(&CImport::RestoreParentHandler));
      break;
    }
    case El::extent: ReadExtent(*this, a.extent); break;
    case El::effectExtent: ReadEffectExtent(*this, a.effectExtent); break;
    // The model keeps the element id itself as the wrap kind. If several wrap elements appear, the
    // last one decides the mode.
    case El::wrapNone: a.wrap = el; break;
    case El::wrapSquare:
    case El::wrapTopAndBottom:
    case El::wrapTight:
    case El::wrapThrough: {
      a.wrap = el;
      ForEachAttribute(*this, [&](At id, std::u16string_view value) {
        switch (static_cast<El>(el)) {
          case El::wrapSquare:
            if (id == At::wrapText) a.wrapSquare.wrapText = names::Find(value, kWrapTextNames);
            else if (id == At::distT) ReadDistance(value, a.wrapSquare.distT);
            else if (id == At::distB) ReadDistance(value, a.wrapSquare.distB);
            else if (id == At::distL) ReadDistance(value, a.wrapSquare.distL);
            else if (id == At::distR) ReadDistance(value, a.wrapSquare.distR);
            break;
          case El::wrapTopAndBottom:
            if (id == At::distT) ReadDistance(value, a.wrapTopAndBottom.distT);
            else if (id == At::distB) ReadDistance(value, a.wrapTopAndBottom.distB);
            break;
          // Only wrapTight and wrapThrough reach this branch, since the outer case labels admit no
          // other element. They share a structure and take left and right distances only.
          default: {
            WrapPath& w = el == Id(El::wrapTight) ? a.wrapTight : a.wrapThrough;
            if (id == At::wrapText) w.wrapText = names::Find(value, kWrapTextNames);
            else if (id == At::distL) ReadDistance(value, w.distL);
            else if (id == At::distR) ReadDistance(value, w.distR);
            break;
          }
        }
      });
      // Only these two kinds take an effectExtent child, and each has its own place for it, apart
      // from the effectExtent of the anchor.
      if (el == Id(El::wrapSquare) || el == Id(El::wrapTopAndBottom)) {
        m_currentObject = CurrentFrame().savedObject =
            el == Id(El::wrapSquare) ? &a.wrapSquare.effectExtent : &a.wrapTopAndBottom.effectExtent;
        InstallChildHandler(Handler(&CImport::ReadWrapChild), Handler(&CImport::RestoreParentHandler));
      }
      break;
    }
    case El::docPr: ReadNonVisualProps(a.docPr); break;
    case El::cNvGraphicFramePr:
      m_currentObject = CurrentFrame().savedObject = &a.graphicFrameLocks;
      InstallChildHandler(Handler(&CImport::ReadGraphicFramePrChild), Handler(&CImport::RestoreParentHandler));
      break;
    default: break;
  }
}

void CImport::ReadPositionHChild() { ReadPositionChild(true); }
void CImport::ReadPositionVChild() { ReadPositionChild(false); }

// Accepts align, posOffset or the percentage element of its own axis: pctPosVOffset inside
// positionH is passed over. The value is element text and arrives later, so the element id and the
// axis are kept in m_drawing for EndPositionChild.
void CImport::ReadPositionChild(bool horizontal) {
  const ElementFrame& f = CurrentFrame();
  const int32_t el = f.elementId;
  const bool wp = IsWordprocessingDrawing(f.nsId);
  const bool pct = f.nsId == Id(Ns::WordDrawing2010) &&
                   el == Id(horizontal ? El::pctPosHOffset : El::pctPosVOffset);
  if (!pct && !(wp && (el == Id(El::align) || el == Id(El::posOffset)))) return;
  m_drawing.positionChild = el;
  m_drawing.positionHorizontal = horizontal;
  CollectElementText(Handler(&CImport::EndPositionChild));
}

void CImport::EndPositionChild() {
  auto* p = Target<AnchorPosition>(m_currentObject);
  // The text is taken and the handler removed before the null check, so that no path leaves old
  // text behind for the next element. The clear is needed because a moved-from string has no
  // guaranteed content.
  const std::u16string text = std::move(m_collectedText);
  m_collectedText.clear();
  ClearTextHandler();
  if (!p) return;
  const int32_t el = m_drawing.positionChild;
  if (el == Id(El::align)) {
    p->align = m_drawing.positionHorizontal ? names::Find(text, kHAlignNames) : names::Find(text, kVAlignNames);
  } else if (el == Id(El::posOffset)) {
    int32_t v = 0;
    // Unreadable text leaves posOffset unset. That matters in ApplyAnchor, where a set offset,
    // even 0, cancels the alignment.
    if (ParseInt32(text, v)) p->posOffset = v;
  } else {
    int32_t v = 0;
    // Both bounds are included: 1000000 is kept, while 1000001 is ignored and the percentage stays
    // as it was.
    if (ParseSignedMeasure(text, v) && v >= -1000000 && v <= 1000000) p->pctPos = v;
  }
}

void CImport::ReadWrapChild() {
  auto* e = Target<EffectExtent>(m_currentObject);
  const ElementFrame& f = CurrentFrame();
  if (e && IsWordprocessingDrawing(f.nsId) && f.elementId == Id(El::effectExtent)) ReadEffectExtent(*this, *e);
}

void CImport::ReadSizeRelChild() {
  auto* rel = Target<SizeRelative>(m_currentObject);
  const ElementFrame& f = CurrentFrame();
  if (!rel || f.nsId != Id(Ns::WordDrawing2010)) return;
  // The parent has already chosen the target for its axis, so pctWidth and pctHeight can share one
  // end handler.
  if (f.elementId == Id(El::pctWidth) || f.elementId == Id(El::pctHeight))
    CollectElementText(Handler(&CImport::EndSizeRelPercent));
}

void CImport::EndSizeRelPercent() {
  auto* rel = Target<SizeRelative>(m_currentObject);
  const std::u16string text = std::move(m_collectedText);
  m_collectedText.clear();
  ClearTextHandler();
  int32_t v = 0;
  // A negative or unreadable percentage changes nothing, but the collected text has been cleared
  // by then in any case.
  if (rel && ParseNonNegativeMeasure(text, v)) rel->pct = v;
}

void CImport::ReadGraphicFramePrChild() {
  auto* locks = Target<GraphicFrameLocks>(m_currentObject);
  const ElementFrame& f = CurrentFrame();
  if (locks && IsDrawingMain(f.nsId) && f.elementId == Id(El::graphicFrameLocks))
    ReadFrameLocks(*this, *locks, m_currentDrawing.get());
}

// Shared by both frames, each passing the docPr of its own model. An id that does not parse leaves
// the old one in place. The props stay the current target so that an hlinkClick child can add the
// link.
void CImport::ReadNonVisualProps(CT_NonVisualDrawingProps& props) {
  ForEachAttribute(*this, [&](At id, std::u16string_view value) {
    if (id == At::id) {
      uint32_t v = 0;
      if (ParseUInt32(value, v)) props.id = v;
    } else if (id == At::name) {
      props.name.assign(value);
    } else if (id == At::hidden) {
      props.hidden = ReadBoolean(value);
    }
  });
  m_currentObject = CurrentFrame().savedObject = &props;
  InstallChildHandler(Handler(&CImport::ReadNonVisualPropsChild), Handler(&CImport::RestoreParentHandler));
}

void CImport::ReadNonVisualPropsChild() {
  auto* props = Target<CT_NonVisualDrawingProps>(m_currentObject);
  if (!props || DrawingElement(*this) != Id(El::hlinkClick)) return;
  // Only an external hyperlink relationship counts; its target reaches the host as link text.
  while (NextAttribute()) {
    if (!IsRelationships(m_cursor.nsId) || m_cursor.id != Id(At::id)) continue;
    RelationshipEntry rel;
    if (!FindRelationship(m_cursor.value, rel)) continue;
    const bool hyperlink = rel.type == Id(RelationshipType::Hyperlink) ||
                           rel.type == Id(RelationshipType::StrictHyperlink);
    // Target mode 0 is the external one here; links to parts inside the package are skipped.
    if (!hyperlink || rel.targetMode != 0) continue;
    std::u16string target = rel.target;
    if (!target.empty()) {
      uint32_t options = 0;
      const uint32_t length = ConvertLinkTarget(target, options);
      // The conversion works on a local copy and returns the length to keep. The smaller of the
      // two lengths is used so that resize can only shorten the string and never pads it with null
      // characters.
      target.resize(std::min<size_t>(length, target.size()));
    }
    props->hlinkClick = std::move(target);
  }
}

// The frame's geometry onto the object, at the start of its graphic.
void CImport::ApplyAnchor() {
  CFIShape* object = m_currentDrawing.get();
  if (!object || !object->anchorModel) return;
  const CT_Anchor& a = *object->anchorModel;
  // These are the distances of the anchor itself, with 0 for unset sides. They are written first
  // because the wrap element, further down, may replace single sides.
  object->wrapDistance = {DistanceTwips(a.distL), DistanceTwips(a.distT), DistanceTwips(a.distR),
                          DistanceTwips(a.distB)};
  object->Set(CFIShape::kBehindText, a.behindDoc != 0);
  object->Set(CFIShape::kLayoutInCell, a.layoutInCell != 0);
  int64_t left = 0, top = 0;
  // Simple positioning puts both axes relative to the page, code 1 in both tables, and clears
  // alignment and percentage so that only the two coordinates count. positionH and positionV are
  // then not looked at.
  if (a.simplePosFlag) {
    object->hRelativeFrom = 1;
    object->hAlign = 0;
    object->hPct = kUnsetPercent32;
    SetVerticalRelativeFrom(*object, 1);
    object->vAlign = 0;
    object->vPct = kUnsetPercent32;
    left = EmuToTwips64(a.simplePos.x);
    top = EmuToTwips64(a.simplePos.y);
  } else {
    const int32_t hRel = CodeOf(a.positionH.relativeFrom, kHRelativeNames, kHRelativeCodes);
    // An absent or unknown name leaves the object's present reference in place.
    if (hRel != -1) object->hRelativeFrom = hRel;
    const int32_t hAlign = CodeOf(a.positionH.align, kHAlignNames, kHAlignCodes);
    if (hAlign != -1) object->hAlign = hAlign;
    // An offset wins over an alignment. The test is against the unset marker and not 0, because an
    // offset of 0 is a real position. With align="center" and posOffset 914400 the object ends at
    // left 1440 with hAlign 0.
    if (a.positionH.posOffset != kUnset32) {
      left = EmuToTwips64(a.positionH.posOffset);
      object->hAlign = 0;
    }
    object->hPct = a.positionH.pctPos;
    const int32_t vRel = CodeOf(a.positionV.relativeFrom, kVRelativeNames, kVRelativeCodes);
    if (vRel != -1) SetVerticalRelativeFrom(*object, vRel);
    const int32_t vAlign = CodeOf(a.positionV.align, kVAlignNames, kVAlignCodes);
    if (vAlign != -1) object->vAlign = vAlign;
    if (a.positionV.posOffset != kUnset32) {
      top = EmuToTwips64(a.positionV.posOffset);
      object->vAlign = 0;
    }
    object->vPct = a.positionV.pctPos;
    FinishPlacementDefaults(*object);
  }
  const int32_t wRel = CodeOf(a.sizeRelH.relativeFrom, kSizeRelHNames, kSizeRelHCodes);
  if (wRel != -1) {
    object->widthRelativeFrom = wRel;
    object->widthPct = a.sizeRelH.pct;
  }
  const int32_t hRelSize = CodeOf(a.sizeRelV.relativeFrom, kSizeRelVNames, kSizeRelVCodes);
  if (hRelSize != -1) {
    object->heightRelativeFrom = hRelSize;
    object->heightPct = a.sizeRelV.pct;
  }
  // Replaces a side only if the wrap element gave it. With 114300 on the anchor the left side is
  // 180 twips; a wrapSquare without distL keeps 180, and one with distL="0" sets it to 0.
  auto setIf = [](int32_t dist, int32_t& field) {
    if (dist >= 0) field = DistanceTwips(dist);
  };
  // Host modes are 1 for top and bottom, 2 for square, 3 for none, 4 for tight and 5 for through.
  // With no wrap element the object's mode is left alone and kWrapSet is not added, so the flag
  // tells a mode that was read from one that was not.
  switch (static_cast<El>(a.wrap)) {
    case El::wrapTopAndBottom:
      object->wrapMode = 1;
      setIf(a.wrapTopAndBottom.distT, object->wrapDistance.top);
      setIf(a.wrapTopAndBottom.distB, object->wrapDistance.bottom);
      break;
    case El::wrapSquare:
      object->wrapMode = 2;
      setIf(a.wrapSquare.distL, object->wrapDistance.left);
      setIf(a.wrapSquare.distT, object->wrapDistance.top);
      setIf(a.wrapSquare.distR, object->wrapDistance.right);
      setIf(a.wrapSquare.distB, object->wrapDistance.bottom);
      break;
    case El::wrapNone: object->wrapMode = 3; break;
    case El::wrapTight:
    case El::wrapThrough: {
      const WrapPath& w = a.wrap == Id(El::wrapTight) ? a.wrapTight : a.wrapThrough;
      object->wrapMode = a.wrap == Id(El::wrapTight) ? 4 : 5;
      setIf(w.distL, object->wrapDistance.left);
      setIf(w.distR, object->wrapDistance.right);
      break;
    }
    default: break;
  }
  if (a.wrap >= 0) object->flags |= CFIShape::kWrapSet;
  object->left = ClampTwips(left);
  object->top = ClampTwips(top);
  // Right and bottom are measured from the clamped left and top, with the sum made in 64 bits so
  // that it cannot overflow before ClampTwips. A left of 1440 and a cx of 1828800 EMU, or 2880
  // twips, give a right of 4320.
  object->right = ClampTwips(int64_t{object->left} + EmuToTwips64(a.extent.cx));
  object->bottom = ClampTwips(int64_t{object->top} + EmuToTwips64(a.extent.cy));
  // Must follow the four edges, since the host's natural size is taken from the object's width and
  // height.
  ApplyFrameProperties(a.docPr, a.graphicFrameLocks);
}

// The inline counterpart of ReadAnchor: the same fresh start, but with kInlineObject and a
// CT_Inline model. No attributes of the element are read, and its children bring no position or
// wrapping.
void CImport::ReadInline() {
  m_currentDrawing.reset();
  m_drawing.currentObject.reset();
  BeginDrawingObject(CFIShape::kByHostObjectId | CFIShape::kInlineObject);
  m_currentDrawing->inlineModel = std::make_shared<CT_Inline>();
  InstallChildHandler(Handler(&CImport::ReadInlineChild), Handler(&CImport::RestoreParentHandler));
}

void CImport::ReadInlineChild() {
  CFIShape* object = m_currentDrawing.get();
  if (!object || !object->inlineModel) return;
  CT_Inline& in = *object->inlineModel;
  const ElementFrame& f = CurrentFrame();
  if (IsDrawingMain(f.nsId)) {
    if (f.elementId == Id(El::graphic)) {
      ApplyInline();
      InstallChildHandler(Handler(&CImport::ReadGraphicChild), Handler(&CImport::RestoreParentHandler));
    }
    return;
  }
  if (!IsWordprocessingDrawing(f.nsId)) return;
  switch (static_cast<El>(f.elementId)) {
    case El::extent: ReadExtent(*this, in.extent); break;
    case El::effectExtent: ReadEffectExtent(*this, in.effectExtent); break;
    case El::docPr: ReadNonVisualProps(in.docPr); break;
    case El::cNvGraphicFramePr:
      m_currentObject = CurrentFrame().savedObject = &in.graphicFrameLocks;
      InstallChildHandler(Handler(&CImport::ReadGraphicFramePrChild), Handler(&CImport::RestoreParentHandler));
      break;
    default: break;
  }
}

void CImport::ApplyInline() {
  CFIShape* object = m_currentDrawing.get();
  if (!object || !object->inlineModel) return;
  const CT_Inline& in = *object->inlineModel;
  // The defaults come before the edges because right and bottom are added to the object's left and
  // top, which an inline frame does not supply itself.
  FinishPlacementDefaults(*object);
  object->right = ClampTwips(int64_t{object->left} + EmuToTwips64(in.extent.cx));
  object->bottom = ClampTwips(int64_t{object->top} + EmuToTwips64(in.extent.cy));
  ApplyFrameProperties(in.docPr, in.graphicFrameLocks);
}

// What both frames take from docPr and the frame locks: the drawing id, the name, the
// hyperlink and the two locks; the natural size of the host object.
void CImport::ApplyFrameProperties(const CT_NonVisualDrawingProps& docPr, const GraphicFrameLocks& locks) {
  CFIShape* object = m_currentDrawing.get();
  CFObj* host = object ? object->hostObject.get() : nullptr;
  if (!host) return;
  // A negative width is raised to 0 first; cast directly, -1 would become 4294967295.
  host->originalWidth = static_cast<uint32_t>(std::max(object->Width(), 0));
  host->originalHeight = static_cast<uint32_t>(std::max(object->Height(), 0));
  object->hostObjectId = host->objectNumber = docPr.id;
  if (!docPr.name.empty()) {
    if (IsIgnoreMarker(docPr.name)) {
      // For an ignore marker the size and id are already set, but the return skips the name, the
      // hyperlink and the locks below.
      object->flags |= CFIShape::kDropText;
      return;
    }
    // The prefix is stripped in place, so it works on a copy and the model keeps the name as it
    // was read. Object and host share the resulting index.
    std::u16string name = docPr.name;
    StripObjectIdPrefix(name);
    object->nameId = host->nameIndex = m_names.FindOrAdd(name);
  }
  host->hyperlink = docPr.hlinkClick;
  // ReadFrameLocks could mark only the object; here the host object gets the same locks.
  if (locks.noMove) {
    object->flags |= CFIShape::kLockMove;
    host->flags |= CFObj::kLockMove;
  }
  if (locks.noResize) {
    object->flags |= CFIShape::kLockResize;
    host->flags |= CFObj::kLockResize;
  }
}

// a:graphicData by its uri: the namespace it names picks the reader of its content.
void CImport::ReadGraphicChild() {
  if (DrawingElement(*this) != Id(El::graphicData)) return;
  // Stays -1 when there is no uri. No branch below matches it, so no reader is installed and the
  // graphic's content yields nothing.
  int32_t ns = -1;
  const int32_t own = CurrentFrame().nsId;
  while (NextAttribute()) {
    if (m_cursor.id != Id(At::uri) || m_cursor.nsId != own) continue;
    ns = LookupNamespace(std::u16string_view(m_cursor.value));
  }
  if (ns == Id(Ns::Picture) || ns == Id(Ns::StrictPicture)) {
    InstallChildHandler(Handler(&CImport::ReadGraphicDataPicture), Handler(&CImport::RestoreParentHandler));
  } else if (ns == Id(Ns::WordShape2010) || ns == Id(Ns::WordShape2008)) {
    InstallChildHandler(Handler(&CImport::ReadGraphicDataShape), Handler(&CImport::RestoreParentHandler));
  } else if (ns == Id(Ns::WordGroup2010) || ns == Id(Ns::WordGroup2008)) {
    InstallChildHandler(Handler(&CImport::ReadGraphicDataGroup), Handler(&CImport::RestoreParentHandler));
  } else if (ns == Id(Ns::WordCanvas2010)) {
    InstallChildHandler(Handler(&CImport::ReadGraphicDataCanvas), Handler(&CImport::RestoreParentHandler));
  }
  // Charts, diagrams, locked canvases and the rest give no object here: the frame's
  // object goes when w:drawing ends.
}

void CImport::ReadGraphicDataPicture() {
  // The uri has only chosen this handler, so the child is still checked by namespace and name
  // before it is read as a picture.
  const ElementFrame& f = CurrentFrame();
  if ((f.nsId == Id(Ns::Picture) || f.nsId == Id(Ns::StrictPicture)) && f.elementId == Id(El::pic))
    ReadPicture(true);
}

}  // namespace kw
