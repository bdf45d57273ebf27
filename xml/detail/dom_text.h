// Equality of UTF-16 names and URIs for the document tree's hot paths: a byte compare
// instead of char_traits' unit-by-unit loop.
#pragma once

#include <cstring>
#include <string_view>

namespace kw::detail {

inline bool SameText(std::u16string_view a, std::u16string_view b) noexcept {
  return a.size() == b.size() && (a.empty() || a.data() == b.data() || std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0);
}

struct SameTextEqual {
  bool operator()(std::u16string_view a, std::u16string_view b) const noexcept { return SameText(a, b); }
};

}  // namespace kw::detail
