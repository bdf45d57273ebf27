// Theme colour references resolved through the theme's colour slots.
#include "parts/theme_colors.h"

#include "import/import.h"
#include "import/recorded_groups.h"
#include "util/colors.h"
#include "util/sorted_table.h"

namespace kw {

namespace {

// The attributes of w:clrSchemeMapping and the slots they replace.
struct MappedSlot {
  At attribute;
  uint32_t slot;
};
constexpr std::array<MappedSlot, 12> kMappedSlots{{
    {At::accent1, theme::kAccent1},
    {At::accent2, theme::kAccent1 + 1},
    {At::accent3, theme::kAccent1 + 2},
    {At::accent4, theme::kAccent1 + 3},
    {At::accent5, theme::kAccent1 + 4},
    {At::accent6, theme::kAccent1 + 5},
    {At::bg1, theme::kBackground1},
    {At::bg2, theme::kBackground2},
    {At::followedHyperlink, theme::kFollowedHyperlink},
    {At::hyperlink, theme::kHyperlink},
    {At::t1, theme::kText1},
    {At::t2, theme::kText2},
}};

// The values, sorted, with the slots they name.
struct SourceSlot {
  std::u16string_view name;
  uint32_t slot;
};
constexpr std::array<SourceSlot, 12> kSourceSlots{{
    {u"accent1", theme::kAccent1},
    {u"accent2", theme::kAccent1 + 1},
    {u"accent3", theme::kAccent1 + 2},
    {u"accent4", theme::kAccent1 + 3},
    {u"accent5", theme::kAccent1 + 4},
    {u"accent6", theme::kAccent1 + 5},
    {u"dark1", theme::kDark1},
    {u"dark2", theme::kDark2},
    {u"followedHyperlink", theme::kFollowedHyperlink},
    {u"hyperlink", theme::kHyperlink},
    {u"light1", theme::kLight1},
    {u"light2", theme::kLight2},
}};
static_assert(IsSortedRecords(kSourceSlots));

}  // namespace

DrawingColor& ThemeData::MutableColour(size_t slot) {
  m_cache.at(slot) = CacheEntry{};
  return m_colours.at(slot);
}

uint32_t ResolveThemeColor(const ThemeData& theme, const ThemeColorRef& ref) {
  if (ref.index >= kThemeColorSlotCount || ref.index == kThemeColorIndexNone) return kNoDrawingColour;
  ThemeData::CacheEntry& cache = theme.Cache(ref.index);
  if (cache.tint == ref.tint && cache.shade == ref.shade) return cache.rgb;
  const DrawingColor& slot = theme.Colour(ref.index);
  uint32_t result = kNoDrawingColour;
  if (slot.Defined()) {
    if (ref.shade == kThemeValueUnset && ref.tint == kThemeValueUnset) {
      result = slot.Packed();
    } else {
      double l = slot.l;
      if (ref.tint != kThemeValueUnset) {
        const double t = static_cast<double>(ref.tint) / 255.0;
        l = l * t + (1 - t);
      } else {
        l = l * static_cast<double>(ref.shade) / 255.0;
      }
      l = l < 0 ? 0 : (l > 1 ? 1 : l);
      // Black is a result like any other here.
      result = HslToRgb(slot.h, slot.s, l) & 0x00FFFFFFu;
    }
  }
  // Whatever the branch, the answer is kept with its key: a later look-up with the same
  // shade and tint must not find the cache's initial "no colour".
  cache.rgb = result;
  cache.shade = ref.shade;
  cache.tint = ref.tint;
  return result;
}

uint32_t ResolveThemeColor(const CImport& import, const ThemeColorRef& ref) {
  return ResolveThemeColor(import.Theme(), ref);
}

void ReadColorSchemeMapping(CImport& import) {
  while (import.NextAttribute()) {
    const AttributeCursor& a = import.Cursor();
    if (!IsWordNamespaceId(a.nsId)) continue;
    const MappedSlot* target = nullptr;
    for (const MappedSlot& m : kMappedSlots)
      if (Id(m.attribute) == a.id) target = &m;
    const int32_t source = FindSortedRecord(std::u16string_view(a.value), kSourceSlots);
    if (target && source >= 0) CopyThemeColorSlot(import.Theme(), target->slot, kSourceSlots[static_cast<size_t>(source)].slot);
  }
}

void CopyThemeColorSlot(ThemeData& theme, uint32_t target, uint32_t source) {
  if (target == source || target >= kThemeColorSlotCount || source >= kThemeColorSlotCount) return;
  const DrawingColor copy = theme.Colour(source);
  theme.SetColour(target, copy);
}

// Nor are there slot colours to copy.
void CopyThemeColorSlot(CImport& /*import*/, uint32_t /*target*/, uint32_t /*source*/) {}

}  // namespace kw
