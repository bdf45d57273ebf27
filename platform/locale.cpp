#include "platform/locale.h"

#include <unicode/uloc.h>

#include <array>
#include <cstring>
#include <string>

namespace kw::platform {

namespace {

// Tags whose system spelling is not a BCP 47 tag ICU reads or writes.
struct SpecialTag {
  uint32_t lcid;
  std::string_view tag;
};
constexpr std::array<SpecialTag, 1> kSpecialTags{{
    {0x040A, "es-ES_tradnl"},  // Spanish, traditional sort
}};

constexpr size_t kMaxTag = 85;
constexpr uint32_t kInvariantLcid = 0x007F;

bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

uint32_t LanguageTagToLcid(std::u16string_view tag) {
  if (tag.empty() || tag.size() >= kMaxTag) return 0;
  std::string ascii;
  for (char16_t c : tag) {
    if (c == 0 || c >= 0x80) return 0;
    ascii.push_back(static_cast<char>(c));
  }
  for (const auto& s : kSpecialTags) {
    if (EqualsIgnoreAsciiCase(ascii, s.tag)) return s.lcid;
  }
  char locale[ULOC_FULLNAME_CAPACITY] = {};
  int32_t parsed = 0;
  UErrorCode e = U_ZERO_ERROR;
  uloc_forLanguageTag(ascii.c_str(), locale, sizeof locale, &parsed, &e);
  if (U_FAILURE(e) || e == U_STRING_NOT_TERMINATED_WARNING || parsed != static_cast<int32_t>(ascii.size())) return 0;
  return uloc_getLCID(locale);
}

bool LcidToLanguageTag(uint32_t lcid, std::u16string& tag) {
  tag.clear();
  for (const auto& s : kSpecialTags) {
    if (s.lcid == lcid) {
      tag.assign(s.tag.begin(), s.tag.end());
      return true;
    }
  }
  // The invariant locale has an empty name (ICU calls it en_US_POSIX).
  if (lcid == kInvariantLcid) return false;
  char locale[ULOC_FULLNAME_CAPACITY] = {};
  UErrorCode e = U_ZERO_ERROR;
  const int32_t n = uloc_getLocaleForLCID(lcid, locale, sizeof locale, &e);
  if (U_FAILURE(e) || n <= 0 || n >= static_cast<int32_t>(sizeof locale)) return false;
  // Only a locale whose identifier maps back to the same LCID is a real answer (ICU
  // falls back to a parent or to the root locale for unknown identifiers).
  if (uloc_getLCID(locale) != lcid) return false;
  char bcp[kMaxTag + 1] = {};
  uloc_toLanguageTag(locale, bcp, sizeof bcp, true, &e);
  if (U_FAILURE(e) || e == U_STRING_NOT_TERMINATED_WARNING) return false;
  std::string t = bcp;
  // Extensions (sort orders, variants such as POSIX) are not part of a locale name.
  if (const size_t ext = t.find("-u-"); ext != std::string::npos) t.resize(ext);
  if (const size_t ext = t.find("-x-"); ext != std::string::npos) t.resize(ext);
  if (t.empty() || t == "und") return false;
  // The system writes Chinese with a region and without its default script.
  if (t.size() == 10 && t.compare(0, 3, "zh-") == 0 &&
      (t.compare(3, 5, "Hant-") == 0 || t.compare(3, 5, "Hans-") == 0)) {
    t.erase(3, 5);
  }
  tag.assign(t.begin(), t.end());
  return true;
}

}  // namespace kw::platform
