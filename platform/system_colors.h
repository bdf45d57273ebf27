// The system colours (stands in for the system's colour scheme): the Windows default
// scheme as a fixed table of COLORREF values 0x00BBGGRR, by system-colour index.
#pragma once

#include <cstdint>

namespace kw::platform {

// The colour of a system-colour index; false for an index the scheme does not define.
bool GetSysColor(int32_t index, uint32_t& colour) noexcept;
// Whether the index has a system brush (every index the scheme defines).
bool HasSysColorBrush(int32_t index) noexcept;

}  // namespace kw::platform
