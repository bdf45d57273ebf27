/*
 * Measures texts behind raw pointers, compares strings without regard to ASCII case and edits
 * strings in place. The three length functions share GuardedLength, which asks how much memory is
 * readable before it loads a unit; they differ in their limit and in how they report failure. The
 * two comparisons fold both sides through FoldUpper.
 */
#include "util/text_helpers.h"

#include <cstring>

#include "frame/host_pointer.h"
#include "platform/char_case.h"

namespace kw {

namespace {
constexpr char16_t FoldUpper(char16_t c) noexcept {
  return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
}

// Units before the first NUL (at most maxUnits), reading only memory the process map
// shows readable; -1 when the text runs into memory that cannot be read.
template <class Unit>
int64_t GuardedLength(const Unit* text, uint64_t maxUnits) noexcept {
  if (!text) return -1;
  const auto* cur = reinterpret_cast<const uint8_t*>(text);
  size_t readable = GetReadableLength(cur);
  if (readable == 0) return -1;
  uint64_t n = 0;
  while (n < maxUnits) {
    // `readable` counts bytes from cur. A two-byte unit may straddle two mappings: with 1 byte
    // left here and 4096 in the next, readable becomes 4097 and the unit is loaded whole.
    if (readable < sizeof(Unit)) {
      // The end of a readable mapping: the text may go on in the next one.
      const size_t more = GetReadableLength(cur + readable);
      // Readable memory ended before a NUL or the limit was reached, so the count so far is
      // dropped.
      if (more == 0) return -1;
      readable += more;
      continue;
    }
    Unit unit;
    std::memcpy(&unit, cur, sizeof(Unit));
    if (unit == 0) break;
    cur += sizeof(Unit);
    readable -= sizeof(Unit);
    ++n;
  }
  return static_cast<int64_t>(n);
}

}  // namespace

int64_t SafeStrLen(const char* text) noexcept { return GuardedLength(text, UINT64_MAX); }

int64_t SafeWcsLen(const char16_t* text) noexcept { return GuardedLength(text, UINT64_MAX); }

uint32_t SafeWcsNLen(const char16_t* text, uint32_t max) noexcept {
  if (max == 0) return 0;
  const int64_t n = GuardedLength(text, max);
  return n < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(n);
}

bool EqualsIgnoreCaseAscii(std::u16string_view a, std::u16string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] == 0 && b[i] == 0) return true;
    if (FoldUpper(a[i]) != FoldUpper(b[i])) return false;
  }
  return true;
}

bool EqualsIgnoreCaseAsciiN(const char16_t* a, const char16_t* b, uint32_t n) noexcept {
  if (n == 0) return true;
  // Two null pointers compare equal; a null pointer and a text do not.
  if (!a || !b) return a == b;
  for (uint32_t i = 0; i < n; ++i) {
    // This test comes before the NUL test: a NUL on one side differs from the other side's unit
    // and returns here, so neither text is read past its end.
    if (FoldUpper(a[i]) != FoldUpper(b[i])) return false;
    if (a[i] == 0) return true;  // both NUL here
  }
  return true;
}

bool MakeLowerAscii(std::u16string& s) noexcept {
  bool changed = false;
  for (char16_t& c : s) {
    if (c >= u'A' && c <= u'Z') {
      c = static_cast<char16_t>(c + 32);
      changed = true;
    }
  }
  return changed;
}

bool MakeUpperAscii(std::u16string& s) noexcept {
  bool changed = false;
  for (char16_t& c : s) {
    if (c >= u'a' && c <= u'z') {
      c = static_cast<char16_t>(c - 32);
      changed = true;
    }
  }
  return changed;
}

char16_t UpperCaseChar(char16_t c) noexcept {
  if (c < u'a') return c;
  if (c <= u'z') return static_cast<char16_t>(c - 32);
  return platform::UpperCaseUnit(c);
}

size_t TrimSpaces(std::u16string& s) {
  const size_t first = s.find_first_not_of(u' ');
  if (first == std::u16string::npos) {
    s.clear();
    return 0;
  }
  const size_t last = s.find_last_not_of(u' ');
  // The tail goes first, while `last` is still a valid index: " ab " has first 1 and last 2,
  // becomes " ab" and then "ab".
  s.erase(last + 1);
  s.erase(0, first);
  return s.size();
}

void ReplaceChar(std::u16string& s, char16_t from, char16_t to) noexcept {
  for (char16_t& c : s) {
    if (c == from) c = to;
  }
}

void TabsToCommas(std::u16string& s) noexcept { ReplaceChar(s, u'\t', u','); }
void CommasToTabs(std::u16string& s) noexcept { ReplaceChar(s, u',', u'\t'); }

}  // namespace kw
