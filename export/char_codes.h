// What the body writer does with each UTF-16 unit of host text: a table of ranges.
// Units that XML 1.0 cannot carry (C0 controls other than TAB, U+FFFE, U+FFFF and lone
// surrogates) never reach the output as text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kw {

enum class HostCharAction : uint8_t {
  kAppend,         // into the text buffer as it is (TAB included)
  kDrop,           // nothing is written
  kObject,         // code 1: the next object at a character position
  kPlaceholder,    // code 2: five spaces while a content control asks for them, else nothing
  kLineBreak,      // code 11: w:br textWrapping
  kPageBreak,      // code 12: w:br page
  kColumnBreak,    // code 14: w:br column
  kSoftHyphen,     // codes 30, 31: w:softHyphen
  kHighSurrogate,  // kept with the low surrogate that follows, else a space
  kLowSurrogate,   // alone: a space
  kAnchor,         // U+FDD0..U+FDEF: the place of an object, never text
};

struct HostCharRange {
  char16_t first;
  char16_t last;
  HostCharAction action;
};

inline constexpr std::array kHostCharRanges = {
    HostCharRange{0x0000, 0x0000, HostCharAction::kDrop},
    HostCharRange{0x0001, 0x0001, HostCharAction::kObject},
    HostCharRange{0x0002, 0x0002, HostCharAction::kPlaceholder},
    HostCharRange{0x0003, 0x0008, HostCharAction::kDrop},
    HostCharRange{0x0009, 0x0009, HostCharAction::kAppend},
    HostCharRange{0x000A, 0x000A, HostCharAction::kDrop},
    HostCharRange{0x000B, 0x000B, HostCharAction::kLineBreak},
    HostCharRange{0x000C, 0x000C, HostCharAction::kPageBreak},
    HostCharRange{0x000D, 0x000D, HostCharAction::kDrop},
    HostCharRange{0x000E, 0x000E, HostCharAction::kColumnBreak},
    HostCharRange{0x000F, 0x001D, HostCharAction::kDrop},
    HostCharRange{0x001E, 0x001F, HostCharAction::kSoftHyphen},
    HostCharRange{0x0020, 0x2029, HostCharAction::kAppend},
    HostCharRange{0x202A, 0x202E, HostCharAction::kDrop},  // bidirectional embeddings
    HostCharRange{0x202F, 0xD7FF, HostCharAction::kAppend},
    HostCharRange{0xD800, 0xDBFF, HostCharAction::kHighSurrogate},
    HostCharRange{0xDC00, 0xDFFF, HostCharAction::kLowSurrogate},
    HostCharRange{0xE000, 0xFDCF, HostCharAction::kAppend},
    HostCharRange{0xFDD0, 0xFDEF, HostCharAction::kAnchor},
    HostCharRange{0xFDF0, 0xFFFD, HostCharAction::kAppend},
    HostCharRange{0xFFFE, 0xFFFF, HostCharAction::kDrop},  // not XML characters
};

constexpr bool HostCharRangesCoverEveryUnit() {
  if (kHostCharRanges.front().first != 0 || kHostCharRanges.back().last != 0xFFFF) return false;
  for (size_t i = 0; i < kHostCharRanges.size(); ++i) {
    if (kHostCharRanges[i].first > kHostCharRanges[i].last) return false;
    if (i > 0 && kHostCharRanges[i].first != kHostCharRanges[i - 1].last + 1) return false;
  }
  return true;
}
static_assert(HostCharRangesCoverEveryUnit(), "ranges must be sorted, contiguous and cover U+0000..U+FFFF");

constexpr HostCharAction ClassifyHostChar(char16_t c) noexcept {
  // Plain text first: the common case costs one comparison pair.
  if (c >= 0x0020 && c < 0x202A) return HostCharAction::kAppend;
  size_t lo = 0, hi = kHostCharRanges.size();
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    if (c > kHostCharRanges[mid].last) {
      lo = mid + 1;
    } else if (c < kHostCharRanges[mid].first) {
      hi = mid;
    } else {
      return kHostCharRanges[mid].action;
    }
  }
  return HostCharAction::kDrop;
}

// True when the unit may stand in XML 1.0 text (surrogates only as pairs).
constexpr bool IsXmlTextUnit(char16_t c) noexcept {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0xD800 && c <= 0xDFFF);
}

}  // namespace kw
