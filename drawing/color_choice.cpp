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

void CImport::ReadColorChoiceElement() {
  DrawingColor* target = Target(m_currentObject);
  if (!target) return;
  const ElementFrame& f = CurrentFrame();
  target->kind = f.elementId;
  const El element = IsDrawingNamespace(f.nsId) ? static_cast<El>(f.elementId) : static_cast<El>(-1);
  switch (element) {
    case El::srgbClr: {
      uint32_t rgb = 0;
      if (ReadValColor(rgb)) {
        target->rgb = rgb;
        target->SetRgb(rgb);
      }
      break;
    }
    case El::prstClr:
      while (NextAttribute()) {
        if (m_cursor.id != Id(At::val) || m_cursor.nsId != f.nsId) continue;
        uint32_t colour = 0;
        if (FindPresetColour(m_cursor.value, colour)) {
          target->presetColor = colour;
          target->SetRgb(colour);
        }
      }
      break;
    case El::schemeClr: {
      if (!FindAttribute(At::val)) break;
      const int32_t slot = FindSortedName(std::u16string_view(m_cursor.value), kSchemeColourNames);
      if (slot < 0) break;
      // The whole slot, modifiers included; a slot the theme left empty, and the
      // placeholder, stay scheme colours that name their slot.
      *target = m_theme.Colour(static_cast<size_t>(slot));
      if (target->kind < 0 || static_cast<uint32_t>(slot) == kPlaceholderSlot) {
        target->kind = Id(El::schemeClr);
        target->schemeIndex = slot;
      }
      break;
    }
    case El::sysClr:
      while (NextAttribute()) {
        if (m_cursor.id != Id(At::val) || m_cursor.nsId != f.nsId) continue;
        uint32_t colour = 0;
        if (ParseSysColourName(m_cursor.value, colour)) {
          target->systemColor = colour;
          target->SetRgb(colour);
        }
      }
      break;
    case El::hslClr: {
      bool taken = false;
      while (NextAttribute()) {
        if (m_cursor.nsId != f.nsId) continue;
        if (m_cursor.id == Id(At::hue)) {
          uint32_t v = 0;
          if (ParseAngle(m_cursor.value, v)) {
            target->hue = v;
            target->h = std::min(1.0, v / 21600000.0);
            taken = true;
          }
        } else if (m_cursor.id == Id(At::sat) || m_cursor.id == Id(At::lum)) {
          int32_t v = 0;
          if (!ParseSignedMeasure(m_cursor.value, v) || v < 0 || v > 100000) continue;
          (m_cursor.id == Id(At::sat) ? target->sat : target->lum) = static_cast<uint32_t>(v);
          (m_cursor.id == Id(At::sat) ? target->s : target->l) = v / 100000.0;
          taken = true;
        }
      }
      // Hue, saturation and luminance all 0 is black once the element gave them.
      if (taken) target->MarkDefined();
      target->UpdateRgbFromHsl();
      break;
    }
    case El::scrgbClr: {
      bool taken = false;
      uint32_t packed = target->Defined() ? target->Packed() : 0;
      while (NextAttribute()) {
        if (m_cursor.nsId != f.nsId) continue;
        int shift = -1;
        uint32_t* raw = nullptr;
        if (m_cursor.id == Id(At::r)) shift = 0, raw = &target->scRgbRed;
        else if (m_cursor.id == Id(At::g)) shift = 8, raw = &target->scRgbGreen;
        else if (m_cursor.id == Id(At::b)) shift = 16, raw = &target->scRgbBlue;
        int32_t v = 0;
        if (shift < 0 || !ParseSignedMeasure(m_cursor.value, v) || v < 0 || v > 100000) continue;
        *raw = static_cast<uint32_t>(v);
        const uint32_t channel = std::min<uint32_t>(static_cast<uint32_t>(MulDiv(255, v, 100000)), 255);
        packed = (packed & ~(0xFFu << shift)) | (channel << shift);
        taken = true;
      }
      if (taken) target->SetRgb(packed);
      break;
    }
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
