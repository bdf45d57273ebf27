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
  MultiByteToWideString(
      out, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size()),
      65001);
}

}  // namespace kw::detail
