/*
 * Turns the flat words of a recorded border or shading group back into a BorderLine or Shading,
 * and maps border-side elements to their slots. Both replays advance the caller's cursor through
 * key and value pairs, splitting each key into a namespace id (high 16 bits) and a name id (low 16
 * bits). They return true only at the terminator; on false, the pairs already read stay applied.
 */
#include "import/recorded_groups.h"

#include "import/value_lists.h"
#include "xml/vocabulary.h"

namespace kw {

namespace {
// Indices 0 to 16 are kept; 17 and above become kThemeColorNone.
constexpr uint32_t kThemeColorCount = 17;
}  // namespace

bool IsWordNamespaceId(int32_t nsId) noexcept { return nsId == Id(Ns::WordMain) || nsId == Id(Ns::StrictWordMain); }

int32_t BorderSideSlot(int32_t nsId, int32_t elementId) noexcept {
  // The table below compares name ids alone, so the namespace has to be checked first.
  if (!IsWordNamespaceId(nsId)) return -1;
  struct SideSlot {
    El element;
    int32_t slot;
  };
  static constexpr SideSlot kSlots[] = {
      {El::top, 0},  {El::left, 1},    {El::start, 1},   {El::bottom, 2}, {El::right, 3},
      {El::end, 3},  {El::between, 4}, {El::insideH, 4}, {El::bar, 5},    {El::insideV, 5},
  };
  for (const SideSlot& s : kSlots)
    if (Id(s.element) == elementId) return s.slot;
  return -1;
}

bool ApplyBorderLineList(BorderLine& line, const uint32_t*& cursor, const uint32_t* end) {
  // A group replaces the whole line: attributes it lacks fall back to their defaults, not to
  // earlier values.
  line = BorderLine{};
  while (cursor < end) {
    const uint32_t key = *cursor++;
    // Tested before the check for a missing value, because a terminator may be the last word of
    // the list. Only key positions are tested, so a value of 0xFFFFFFFF does not end the group.
    if (key == kRecordedGroupEnd) return true;
    if (cursor == end || !IsWordNamespaceId(static_cast<int32_t>(key >> 16))) return false;
    const uint32_t value = *cursor++;
    const int32_t id = static_cast<int32_t>(key & 0xFFFF);
    // Frame and shadow share the flags word: both non-zero give 3, and a zero adds no bit.
    if (id == Id(At::color)) line.colour = value;
    else if (id == Id(At::frame)) line.flags |= value != 0 ? 2u : 0u;
    else if (id == Id(At::shadow)) line.flags |= value != 0 ? 1u : 0u;
    else if (id == Id(At::space)) line.space = value;
    else if (id == Id(At::sz)) line.width = value;
    else if (id == Id(At::themeColor)) line.theme.index = value < kThemeColorCount ? value : vals::kThemeColorNone;
    else if (id == Id(At::themeShade)) line.theme.shade = value;
    else if (id == Id(At::themeTint)) line.theme.tint = value;
    else if (id == Id(At::val)) line.style = value < vals::kBorderStyleCount ? value : vals::kBorderNone;
    else return false;
  }
  return false;
}

bool ApplyShadingList(Shading& shading, const uint32_t*& cursor, const uint32_t* end) {
  shading = Shading{};
  while (cursor < end) {
    const uint32_t key = *cursor++;
    if (key == kRecordedGroupEnd) return true;
    if (cursor == end || !IsWordNamespaceId(static_cast<int32_t>(key >> 16))) return false;
    const uint32_t value = *cursor++;
    const int32_t id = static_cast<int32_t>(key & 0xFFFF);
    // Worked out for every pair, but used only by themeColor and themeFill; the other values are
    // stored from the raw word.
    const uint32_t themeIndex = value < kThemeColorCount ? value : vals::kThemeColorNone;
    if (id == Id(At::color)) shading.colour = value;
    else if (id == Id(At::fill)) shading.fill = value;
    else if (id == Id(At::themeColor)) shading.colourTheme.index = themeIndex;
    else if (id == Id(At::themeFill)) shading.fillTheme.index = themeIndex;
    else if (id == Id(At::themeShade)) shading.colourTheme.shade = value;
    else if (id == Id(At::themeTint)) shading.colourTheme.tint = value;
    else if (id == Id(At::themeFillShade)) shading.fillTheme.shade = value;
    else if (id == Id(At::themeFillTint)) shading.fillTheme.tint = value;
    else if (id == Id(At::val)) shading.pattern = value < vals::kShd.size() ? value : vals::kShdUnknown;
    else return false;
  }
  return false;
}

}  // namespace kw
