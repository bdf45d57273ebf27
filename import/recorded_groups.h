// Replay of the recorded groups of a property list that fill a border line or a shading,
// and the slot map of the border-side elements shared by every border container.
#pragma once

#include <cstdint>

#include "import/format_records.h"

namespace kw {

inline constexpr uint32_t kRecordedGroupEnd = 0xFFFFFFFF;  // terminator of a recorded group

// True for the Transitional and the Strict WordprocessingML namespace ids.
bool IsWordNamespaceId(int32_t nsId) noexcept;

// The slot of a border-side element (either w namespace) in a BorderSet: top 0, left and
// start 1, bottom 2, right and end 3, between and insideH 4, bar and insideV 5; -1 for
// any other element.
int32_t BorderSideSlot(int32_t nsId, int32_t elementId) noexcept;

// Replays of a recorded group: `cursor` points at the group's first attribute key and is
// left behind its terminator. False when an unknown key (or the end of the list) stopped
// the group; the caller then stops its whole list.
bool ApplyBorderLineList(BorderLine& line, const uint32_t*& cursor, const uint32_t* end);
bool ApplyShadingList(Shading& shading, const uint32_t*& cursor, const uint32_t* end);

}  // namespace kw
