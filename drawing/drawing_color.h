// The DrawingML colour value: which colour element was read with its own values, the
// modifiers that followed it, and the colour that results, both packed (0x00BBGGRR) and
// as a working hue, saturation and luminance. Theme slots, fills, lines and the colour
// settings of a document all hold one.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "xml/vocabulary.h"

namespace kw {

inline constexpr uint32_t kNoDrawingColour = 0xFF000000u;
inline constexpr uint32_t kAlphaUnset = 0xFFFFFFFFu;

// One modifier as read: the element id of a:alpha, a:lumMod, ... and its value (0 for
// comp, gray and inv).
struct DrawingColorModifier {
  int32_t element = -1;
  int32_t value = 0;
  bool operator==(const DrawingColorModifier&) const = default;
};

// The modifiers of a colour in document order. Copies share what they have in common:
// a scheme colour copies its theme slot with the slot's whole list and then adds its own
// modifiers, so neither the copy nor an append copies the list.
class DrawingColorModifierList {
 public:
  size_t size() const noexcept { return m_count; }
  bool empty() const noexcept { return m_count == 0; }
  void Append(const DrawingColorModifier& modifier);
  // The modifiers in document order.
  std::vector<DrawingColorModifier> ToVector() const;

 private:
  struct Node {
    std::shared_ptr<const Node> previous;
    DrawingColorModifier modifier;
    Node(std::shared_ptr<const Node> p, const DrawingColorModifier& m) : previous(std::move(p)), modifier(m) {}
    // A long chain is taken apart link by link, never by recursion.
    ~Node();
  };
  std::shared_ptr<const Node> m_last;
  size_t m_count = 0;
};

class DrawingColor {
 public:
  // kind: the element id of the colour element read (hslClr, prstClr, schemeClr,
  // scrgbClr, srgbClr, sysClr); -1 for no colour.
  int32_t kind = -1;
  uint32_t scRgbRed = 0, scRgbGreen = 0, scRgbBlue = 0;  // scrgbClr r, g, b as read (0..100000)
  uint32_t rgb = kNoDrawingColour;                        // srgbClr val
  uint32_t hue = 0, sat = 0, lum = 0;                     // hslClr attributes as read
  uint32_t systemColor = kNoDrawingColour;                // the colour sysClr named
  int32_t schemeIndex = -1;                               // theme slot of a schemeClr left open
  uint32_t presetColor = kNoDrawingColour;                // the colour prstClr named
  DrawingColorModifierList modifiers;
  double h = 0, s = 0, l = 0;                             // working colour, each 0..1
  uint32_t alpha = kAlphaUnset;                           // 0..100000; unset counts as opaque

  // The resulting colour; kNoDrawingColour when no colour has been given. Black is a
  // colour like any other: whether a colour is given is kept apart from its value.
  uint32_t Packed() const noexcept { return m_defined ? m_packed : kNoDrawingColour; }
  bool Defined() const noexcept { return m_defined; }
  // Whether consumers have a colour to use: a colour element was taken and gave a value.
  bool HasColour() const noexcept { return kind >= 0 && m_defined; }

  // packed = the colour (made defined), then the working colour from it.
  void SetRgb(uint32_t colour);
  // The working colour from the packed one (0, 0, 0 while no colour is given).
  void UpdateHslFromRgb();
  // The packed colour from the working one. A colour without value stays without value
  // while the working colour is all 0; otherwise it is defined from then on.
  void UpdateRgbFromHsl();
  // Gives the colour a value without changing the working colour (hslClr's attributes).
  void MarkDefined() noexcept { m_defined = true; }
  // One modifier's arithmetic; it is not recorded.
  void ApplyModifier(const DrawingColorModifier& modifier);
  void ApplyModifiers(const DrawingColorModifierList& list);

 private:
  void SetChannels(int64_t red, int64_t green, int64_t blue);

  uint32_t m_packed = kNoDrawingColour;
  bool m_defined = false;
};

// The 140 preset colour names (ST_PresetColorVal) with their colours, sorted ordinally.
struct PresetColour {
  std::u16string_view name;
  uint32_t colour;  // 0x00BBGGRR
};
inline constexpr size_t kPresetColourCount = 140;
extern const std::array<PresetColour, kPresetColourCount> kPresetColours;
// The colour of a preset name (exact, case-sensitive), false when it is not one.
bool FindPresetColour(std::u16string_view name, uint32_t& colour) noexcept;

// Whether a modifier element takes a val, and how it is parsed and bounded; false for an
// element that is no colour modifier (gamma and invGamma included: they are skipped).
enum class ModifierValue { kNone, kRequired };
bool IsColorModifier(int32_t element, ModifierValue& value) noexcept;
// Reads a modifier's val with the parser and range of its element; false when refused.
bool ParseModifierValue(int32_t element, std::u16string_view text, int32_t& value) noexcept;

}  // namespace kw
