/*
 * Stores property values in the working paragraph and character formats. Names are looked up in
 * sorted lists, and the position found becomes the stored number. An unknown name sets a fallback
 * for some properties and leaves the earlier value for others. Tab stops are merged one at a time
 * into a sorted list, an order the paragraph flush relies on.
 */
#include "import/format_records.h"

#include <algorithm>

#include "import/value_lists.h"

namespace kw {

// Assigning a fresh object would empty the tab stops, so they are moved out first and put back
// afterwards.
void ParagraphFormat::Reset() {
  std::vector<TabStop> keep = std::move(tabStops);
  *this = ParagraphFormat{};
  tabStops = std::move(keep);
}

// A clear entry removes only a stop at exactly its position, and a second stop at a position
// replaces the first. Bar stops and positions outside 1 to 32766 are ignored.
void ParagraphFormat::AddTabStop(uint32_t kind, int64_t position) {
  if (position < 1 || position > 32766 || kind == vals::kTabBar || kind > 8) return;
  const int32_t pos = static_cast<int32_t>(position);
  auto at = std::lower_bound(tabStops.begin(), tabStops.end(), pos,
                             [](const TabStop& t, int32_t p) { return t.position < p; });
  if (kind == vals::kTabClear) {
    if (at != tabStops.end() && at->position == pos) tabStops.erase(at);
    return;
  }
  if (at == tabStops.end()) tabStops.push_back({kind, pos});
  else if (at->position == pos) *at = {kind, pos};
  else tabStops.insert(at, {kind, pos});
}

void ParagraphFormat::SetJc(std::u16string_view name) {
  const int32_t i = FindSortedName(name, vals::kJc);
  alignment = i < 0 ? vals::kJcLeft : static_cast<uint32_t>(i);
}
void ParagraphFormat::SetLineRule(std::u16string_view name) {
  const int32_t i = FindSortedName(name, vals::kLineSpacingRule);
  lineRule = i < 0 ? vals::kLineAuto : static_cast<uint32_t>(i);
}
void ParagraphFormat::SetTextAlignment(std::u16string_view name) {
  const int32_t i = FindSortedName(name, vals::kTextAlignment);
  // An unknown name keeps the value set before, unlike in SetJc and SetLineRule.
  if (i >= 0) textAlignment = static_cast<uint32_t>(i);
}
void ParagraphFormat::SetTextDirection(std::u16string_view name) {
  const int32_t i = FindSortedName(name, vals::kTextDirection);
  if (i >= 0) textDirection = i;
}
void ParagraphFormat::SetTextboxTightWrap(std::u16string_view name) {
  const int32_t i = FindSortedName(name, vals::kTextboxTightWrap);
  if (i >= 0) textboxTightWrap = static_cast<uint32_t>(i);
}

void CharacterFormat::ResetFonts() {
  hint = 1;
  fonts = {};
  themeFonts = {-1, -1, -1, -1};
}
void CharacterFormat::SetHint(std::u16string_view name) {
  const int32_t i = FindSortedName(name, vals::kHint);
  hint = i < 0 ? 1u : static_cast<uint32_t>(i);
}
void CharacterFormat::SetThemeColor(std::u16string_view name) {
  const int32_t i = FindSortedName(name, vals::kThemeColor);
  colourTheme.index = i < 0 ? vals::kThemeColorNone : static_cast<uint32_t>(i);
}
void CharacterFormat::SetTheme(size_t slot, std::u16string_view name) {
  // An unknown name stores -1, the same as no theme font.
  themeFonts[slot] = FindSortedName(name, vals::kThemeFont);
}
void CharacterFormat::SetVertAlign(std::u16string_view name) {
  const int32_t i = FindSortedName(name, vals::kVerticalAlignRun);
  verticalAlignment = i < 0 ? 0u : static_cast<uint32_t>(i);
}

}  // namespace kw
