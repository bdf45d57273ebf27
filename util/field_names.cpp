/*
 * Maps field type numbers to names and back through two tables built at compile time from the
 * KW_FIELD_TYPES list. One holds the names by type number, the other the named types in name order
 * for searching. The assertions check the tables against each other, so a bad list entry stops the
 * build.
 */
#include "util/field_names.h"

#include <algorithm>
#include <array>

#include "util/sorted_table.h"

namespace kw {

namespace {

constexpr std::array<std::u16string_view, kFieldTypeCount> kNames = [] {
  std::array<std::u16string_view, kFieldTypeCount> names{};
// A number missing from the list keeps an empty name, which marks it as unnamed.
#define KW_FIELD_TYPE_NAME(id, number, name) names[number] = u"" name;
  KW_FIELD_TYPES(KW_FIELD_TYPE_NAME)
#undef KW_FIELD_TYPE_NAME
  return names;
}();

constexpr size_t CountNamed() {
  size_t n = 0;
  for (size_t t = 0; t < kNames.size(); ++t) n += kNames[t].empty() ? 0 : 1;
  return n;
}
// kOrder has exactly this many places; with fewer names its tail would stay 0 and point at an
// unnamed type.
static_assert(CountNamed() == kNamedFieldTypeCount);
static_assert(kNames[0].empty() && kNames[1].empty() && kNames[2].empty() && kNames[76].empty());
static_assert(kNames[Id(FieldType::Hyperlink)] == u"HYPERLINK" && kNames[Id(FieldType::SdtRow)] == u"SDTROW");

// The named types in the order of their names with ASCII letters folded.
constexpr std::array<uint32_t, kNamedFieldTypeCount> kOrder = [] {
  std::array<uint32_t, kNamedFieldTypeCount> order{};
  size_t n = 0;
  for (uint32_t t = 0; t < kFieldTypeCount; ++t)
    if (!kNames[t].empty()) order[n++] = t;
  std::sort(order.begin(), order.end(),
            [](uint32_t a, uint32_t b) { return CompareNamesFolded(kNames[a], kNames[b]) < 0; });
  return order;
}();

constexpr bool OrderIsStrict() {
  for (size_t i = 1; i < kOrder.size(); ++i)
    if (CompareNamesFolded(kNames[kOrder[i - 1]], kNames[kOrder[i]]) >= 0) return false;
  return true;
}
static_assert(OrderIsStrict(), "field names must differ when ASCII letters are folded");

}  // namespace

std::u16string_view FieldTypeName(uint32_t type) noexcept { return type < kFieldTypeCount ? kNames[type] : std::u16string_view(); }

uint32_t FindFieldType(std::u16string_view name) noexcept {
  // The value found is used as the type number itself, not as a position in kOrder.
  const int32_t i = FindSortedNameNoCaseIndexed(name, kNames, std::span<const uint32_t>(kOrder));
  return i < 0 ? Id(FieldType::kUnknown) : static_cast<uint32_t>(i);
}

}  // namespace kw
