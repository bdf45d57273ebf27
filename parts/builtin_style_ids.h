// The built-in style identifiers that styles.xml shares with the host: an identifier
// found here is a built-in style, and its index travels with the style.
#pragma once

#include <cstdint>
#include <string_view>

namespace kw {

inline constexpr int32_t kBuiltinStyleNormal = 0;                // "Normal"
inline constexpr int32_t kBuiltinStyleDefaultParagraphFont = 65; // "DefaultParagraphFont"

// The built-in index of `identifier` (compared unit by unit, case kept), or -1.
int32_t FindBuiltinStyleId(std::u16string_view identifier) noexcept;

}  // namespace kw
