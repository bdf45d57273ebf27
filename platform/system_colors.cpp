#include "platform/system_colors.h"

#include <array>
#include <cstddef>

namespace kw::platform {

namespace {

constexpr uint32_t kUndefined = 0xFFFFFFFFu;

// Index -> COLORREF of the default scheme; 25 is not a system colour.
constexpr std::array<uint32_t, 31> kScheme{
    0xC8C8C8,    // 0 scroll bar
    0x000000,    // 1 background (desktop)
    0xD1B499,    // 2 active caption
    0xDBCDBF,    // 3 inactive caption
    0xF0F0F0,    // 4 menu
    0xFFFFFF,    // 5 window
    0x646464,    // 6 window frame
    0x000000,    // 7 menu text
    0x000000,    // 8 window text
    0x000000,    // 9 caption text
    0xB4B4B4,    // 10 active border
    0xFCF7F4,    // 11 inactive border
    0xABABAB,    // 12 application workspace
    0xD77800,    // 13 highlight
    0xFFFFFF,    // 14 highlight text
    0xF0F0F0,    // 15 button face
    0xA0A0A0,    // 16 button shadow
    0x6D6D6D,    // 17 grey text
    0x000000,    // 18 button text
    0x000000,    // 19 inactive caption text
    0xFFFFFF,    // 20 button highlight
    0x696969,    // 21 3-D dark shadow
    0xE3E3E3,    // 22 3-D light
    0x000000,    // 23 tooltip text
    0xE1FFFF,    // 24 tooltip background
    kUndefined,  // 25
    0xCC6600,    // 26 hot-tracked item
    0xEAD1B9,    // 27 gradient of the active caption
    0xF2E4D7,    // 28 gradient of the inactive caption
    0xD77800,    // 29 menu highlight
    0xF0F0F0,    // 30 menu bar
};

}  // namespace

bool GetSysColor(int32_t index, uint32_t& colour) noexcept {
  if (!HasSysColorBrush(index)) return false;
  colour = kScheme[static_cast<std::size_t>(index)];
  return true;
}

bool HasSysColorBrush(int32_t index) noexcept {
  return index >= 0 && static_cast<std::size_t>(index) < kScheme.size() && kScheme[static_cast<std::size_t>(index)] != kUndefined;
}

}  // namespace kw::platform
