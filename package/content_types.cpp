// The content-type and relationship-type tables and their sorted look-ups.
#include "package/content_types.h"

#include <algorithm>
#include <array>

#include "util/sorted_table.h"

namespace kw {
namespace {

// Maps content-type and relationship-type texts to int32_t indexes and back. Each .def list is
// expanded twice here, as UTF-16 and as UTF-8, and once more as the enum in the header, so one
// position means the same type in all three. The wide look-ups go through FindSortedName and the
// narrow ones through FindNarrow, and both need the tables in ordinal order. The tables are
// compile-time constants, so there is nothing to set up before a call.
constexpr std::array<std::u16string_view, kContentTypeCount> kContentTypes = {
#define KW_CONTENT_TYPE(id, text) u"" text,
#include "package/content_types.def"
#undef KW_CONTENT_TYPE
};
constexpr std::array<std::string_view, kContentTypeCount> kContentTypesUtf8 = {
#define KW_CONTENT_TYPE(id, text) text,
#include "package/content_types.def"
#undef KW_CONTENT_TYPE
};
constexpr std::array<std::u16string_view, kRelationshipTypeCount> kRelationshipTypes = {
#define KW_RELATIONSHIP_TYPE(id, uri) u"" uri,
#include "package/relationship_types.def"
#undef KW_RELATIONSHIP_TYPE
};
constexpr std::array<std::string_view, kRelationshipTypeCount> kRelationshipTypesUtf8 = {
#define KW_RELATIONSHIP_TYPE(id, uri) uri,
#include "package/relationship_types.def"
#undef KW_RELATIONSHIP_TYPE
};

// Checking the UTF-16 tables is enough: the UTF-8 ones come from the same lists in the same order.
// An entry put in the wrong place stops the build instead of making a binary search miss.
static_assert(IsSortedOrdinal(kContentTypes), "content types must stay in ordinal order");
static_assert(IsSortedOrdinal(kRelationshipTypes), "relationship types must stay in ordinal order");

// The texts are ASCII, so byte order equals UTF-16 unit order and one search serves both.
template <size_t N>
int32_t FindNarrow(std::string_view key, const std::array<std::string_view, N>& table) noexcept {
  // lower_bound gives the first entry not less than the key, which may be a greater neighbour or
  // end(), so the equality test decides between an index and -1.
  auto it = std::lower_bound(table.begin(), table.end(), key);
  return it != table.end() && *it == key ? static_cast<int32_t>(it - table.begin()) : -1;
}

}  // namespace

int32_t FindContentType(std::u16string_view text) noexcept { return FindSortedName(text, kContentTypes); }
int32_t FindContentType(std::string_view text) noexcept { return FindNarrow(text, kContentTypesUtf8); }
int32_t FindRelationshipType(std::u16string_view uri) noexcept { return FindSortedName(uri, kRelationshipTypes); }
int32_t FindRelationshipType(std::string_view uri) noexcept { return FindNarrow(uri, kRelationshipTypesUtf8); }

std::u16string_view ContentTypeText(int32_t id) noexcept {
  // The range is tested while the id is still signed, so the -1 of a failed look-up gives an empty
  // view instead of a huge index. Here 63 is the last valid id and 64 gives an empty view.
  return id >= 0 && id < kContentTypeCount ? kContentTypes[static_cast<size_t>(id)] : std::u16string_view();
}
std::u16string_view RelationshipTypeText(int32_t id) noexcept {
  return id >= 0 && id < kRelationshipTypeCount ? kRelationshipTypes[static_cast<size_t>(id)]
                                                : std::u16string_view();
}

}  // namespace kw
