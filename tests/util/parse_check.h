// Helpers for the tests of the util parsers: text as a trace string, and a parse whose
// output must stay untouched when it fails.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace kw {

// The text as a narrow string for traces (the cases are ASCII).
inline std::string N(std::u16string_view s) { return std::string(s.begin(), s.end()); }

// f(text, out) with out preset to `sentinel`: the value parsed, or none when f fails (and
// then out must still hold the sentinel).
template <class T, class F>
std::optional<T> ParseOrNone(F f, std::u16string_view text, T sentinel) {
  T v = sentinel;
  if (!f(text, v)) {
    EXPECT_EQ(v, sentinel) << "output changed on failure: " << N(text);
    return std::nullopt;
  }
  return v;
}

}  // namespace kw
