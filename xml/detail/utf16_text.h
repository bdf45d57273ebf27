// UTF-8 text from the reader to the UTF-16 the handlers take. The reader only hands out
// well-formed UTF-8, so the conversion cannot fail.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "util/code_pages.h"

namespace kw::detail {

inline void AssignUtf16(std::u16string& out, std::string_view utf8) {
  // Most text and nearly every attribute value is ASCII, which widens unit by unit.
  out.resize(utf8.size());
  size_t i = 0;
  for (; i < utf8.size(); ++i) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    if (b >= 0x80) break;
    out[i] = static_cast<char16_t>(b);
  }
  if (i == utf8.size()) return;
  MultiByteToWideString(
      out, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size()),
      65001);
}

}  // namespace kw::detail
