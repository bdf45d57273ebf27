// The capability record reported to the host by GetFilterInfo.
#pragma once

namespace kw {

// Copies the fixed 56-byte record into a host buffer whose first u32 gives its size;
// an unreadable, unwritable or too small buffer is left untouched.
void FillFilterInfo(void* record) noexcept;

}  // namespace kw
