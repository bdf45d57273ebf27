// The import's readers of a DrawingML colour choice: one of the six colour elements with
// its values, then its modifiers, into the DrawingColor that the parent element names.
#include <algorithm>
#include <array>
#include <string_view>

#include "drawing/drawing_color.h"
#include "import/import.h"
#include "parts/theme_colors.h"
#include "util/colors.h"
#include "util/measures.h"
#include "util/sorted_table.h"

namespace kw {

namespace {

bool IsDrawingNamespace(int32_t ns) { return ns == Id(Ns::DrawingMain) || ns == Id(Ns::StrictDrawingMain); }

// ST_SchemeColorVal, sorted, each with the theme slot of the same position.
constexpr std::array<std::u16string_view, 17> kSchemeColourNames{
    u"accent1", u"accent2", u"accent3", u"accent4", u"accent5", u"accent6", u"bg1", u"bg2", u"dk1",
    u"dk2",     u"folHlink", u"hlink",  u"lt1",     u"lt2",     u"phClr",   u"tx1", u"tx2"};
static_assert(IsSortedOrdinal(kSchemeColourNames));
constexpr uint32_t kPlaceholderSlot = 14;  // phClr: the none slot

DrawingColor* Target(void* object) { return static_cast<DrawingColor*>(object); }

}  // namespace

void CImport::ReadColorChoice(DrawingColor& target) {
  PushColorChoiceHandler(target, Handler(&CImport::RestoreParentHandler));
}

// The target is the frame's object: its children see it, and it is current again after
// each of them ends.
void CImport::PushColorChoiceHandler(DrawingColor& target, SaxHandler end) {
  m_currentObject = CurrentFrame().savedObject = &target;
  InstallChildHandler(Handler(&CImport::ReadColorChoiceElement), end);
}

namespace {

// The attribute readers of the colour elements. "Unqualified" attributes are those the
// cursor reports in the element's own namespace.
void ReadRgbColor(CImport& import, DrawingColor& target) {
  uint32_t rgb = 0;
  if (!import.ReadValColor(rgb)) return;  // kind stays srgbClr, the colour as it was
  target.rgb = rgb;
  target.SetRgb(rgb);
}

void ReadPresetColor(CImport& import, DrawingColor& target) {
  const int32_t ns = import.CurrentFrame().nsId;
  while (import.NextAttribute()) {
    const AttributeCursor& a = import.Cursor();
    if (a.id != Id(At::val) || a.nsId != ns) continue;
    uint32_t colour = 0;
    if (FindPresetColour(a.value, colour)) {
      target.presetColor = colour;
      target.SetRgb(colour);
    }
  }
}

// The whole theme slot, modifiers included; a slot the theme left empty, and the
// placeholder, stay scheme colours that name their slot.
void ReadSchemeColor(CImport& import, DrawingColor& target) {
  if (!import.FindAttribute(At::val)) return;
  const int32_t slot = FindSortedName(std::u16string_view(import.Cursor().value), kSchemeColourNames);
  if (slot < 0) return;
  target = import.Theme().Colour(static_cast<size_t>(slot));
  if (target.kind < 0 || static_cast<uint32_t>(slot) == kPlaceholderSlot) {
    target.kind = Id(El::schemeClr);
    target.schemeIndex = slot;
  }
}

void ReadSystemColor(CImport& import, DrawingColor& target) {
  const int32_t ns = import.CurrentFrame().nsId;
  while (import.NextAttribute()) {
    const AttributeCursor& a = import.Cursor();
    if (a.id != Id(At::val) || a.nsId != ns) continue;  // lastClr and the rest are not read
    uint32_t colour = 0;
    if (ParseSysColourName(a.value, colour)) {
      target.systemColor = colour;
      target.SetRgb(colour);
    }
  }
}

void ReadHslColor(CImport& import, DrawingColor& target) {
  const int32_t ns = import.CurrentFrame().nsId;
  bool taken = false;
  while (import.NextAttribute()) {
    const AttributeCursor& a = import.Cursor();
    if (a.nsId != ns) continue;
    if (a.id == Id(At::hue)) {
      uint32_t v = 0;
      if (ParseAngle(a.value, v)) {
        target.hue = v;
        target.h = std::min(1.0, v / 21600000.0);
        taken = true;
      }
    } else if (a.id == Id(At::sat) || a.id == Id(At::lum)) {
      int32_t v = 0;
      if (!ParseSignedMeasure(a.value, v) || v < 0 || v > 100000) continue;
      (a.id == Id(At::sat) ? target.sat : target.lum) = static_cast<uint32_t>(v);
      (a.id == Id(At::sat) ? target.s : target.l) = v / 100000.0;
      taken = true;
    }
  }
  // Hue, saturation and luminance all 0 is black once the element gave them.
  if (taken) target.MarkDefined();
  target.UpdateRgbFromHsl();
}

// Channels scale linearly (no gamma); one valid channel makes the colour defined, the
// others keep their bytes.
void ReadScRgbColor(CImport& import, DrawingColor& target) {
  const int32_t ns = import.CurrentFrame().nsId;
  bool taken = false;
  uint32_t packed = target.Defined() ? target.Packed() : 0;
  while (import.NextAttribute()) {
    const AttributeCursor& a = import.Cursor();
    if (a.nsId != ns) continue;
    int shift = -1;
    uint32_t* raw = nullptr;
    if (a.id == Id(At::r)) shift = 0, raw = &target.scRgbRed;
    else if (a.id == Id(At::g)) shift = 8, raw = &target.scRgbGreen;
    else if (a.id == Id(At::b)) shift = 16, raw = &target.scRgbBlue;
    int32_t v = 0;
    if (shift < 0 || !ParseSignedMeasure(a.value, v) || v < 0 || v > 100000) continue;
    *raw = static_cast<uint32_t>(v);
    const uint32_t channel = std::min<uint32_t>(static_cast<uint32_t>(MulDiv(255, v, 100000)), 255);
    packed = (packed & ~(0xFFu << shift)) | (channel << shift);
    taken = true;
  }
  if (taken) target.SetRgb(packed);
}

}  // namespace

void CImport::ReadColorChoiceElement() {
  DrawingColor* target = Target(m_currentObject);
  if (!target) return;
  const ElementFrame& f = CurrentFrame();
  target->kind = f.elementId;
  const El element = IsDrawingNamespace(f.nsId) ? static_cast<El>(f.elementId) : static_cast<El>(-1);
  switch (element) {
    case El::srgbClr: ReadRgbColor(*this, *target); break;
    case El::prstClr: ReadPresetColor(*this, *target); break;
    case El::schemeClr: ReadSchemeColor(*this, *target); break;
    case El::sysClr: ReadSystemColor(*this, *target); break;
    case El::hslClr: ReadHslColor(*this, *target); break;
    case El::scrgbClr: ReadScRgbColor(*this, *target); break;
    default:
      target->kind = -1;
      return;  // no colour: the element is skipped with its children
  }
  if (target->kind >= 0) {
    m_currentObject = CurrentFrame().savedObject = target;
    InstallChildHandler(Handler(&CImport::ReadColorTransform), Handler(&CImport::RestoreParentHandler));
  }
}

void CImport::ReadColorTransform() {
  DrawingColor* target = Target(m_currentObject);
  const ElementFrame& f = CurrentFrame();
  if (!target || !IsDrawingNamespace(f.nsId)) return;
  ModifierValue kind{};
  if (!IsColorModifier(f.elementId, kind)) return;
  DrawingColorModifier modifier{f.elementId, 0};
  if (kind == ModifierValue::kRequired) {
    if (!FindAttribute(At::val) || !ParseModifierValue(f.elementId, m_cursor.value, modifier.value)) return;
  }
  target->ApplyModifier(modifier);
  target->modifiers.Append(modifier);
}

}  // namespace kw
