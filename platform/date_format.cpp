/*
 * Writes a calendar date by walking a picture unit by unit: runs of d, M and y become numbers or
 * names, and the rest is copied. Names come from an ICU formatter opened for the locale, with
 * built-in English ones when ICU yields none. An empty picture is first filled by
 * ShortDatePicture, which rewrites ICU's own pattern in the same picture letters, so both
 * functions must agree on run lengths and quoting. No state survives a call; the formatters close
 * with their owning pointer.
 */
#include "platform/date_format.h"

#include <unicode/udat.h>
#include <unicode/uloc.h>

#include <algorithm>
#include <array>
#include <memory>

namespace kw::platform {

namespace {

using DateFormatPtr = std::unique_ptr<UDateFormat, decltype(&udat_close)>;

// The ICU short-date formatter of a locale; en-US when the LCID names none.
DateFormatPtr OpenShortDate(uint32_t lcid) {
  if (lcid == 0 || lcid == 2048) lcid = 0x0409;
  char locale[ULOC_FULLNAME_CAPACITY] = {};
  UErrorCode e = U_ZERO_ERROR;
  uloc_getLocaleForLCID(lcid, locale, sizeof locale, &e);
  if (U_FAILURE(e) || locale[0] == 0) {
    std::char_traits<char>::copy(locale, "en_US", 6);
  }
  // ICU calls return at once when handed a failing code, so an error from the lookup must be
  // cleared or the en_US fallback would not open.
  e = U_ZERO_ERROR;
  DateFormatPtr format(udat_open(UDAT_NONE, UDAT_SHORT, locale, nullptr, 0, nullptr, 0, &e), &udat_close);
  if (U_FAILURE(e)) format.reset();
  return format;
}

std::u16string Symbol(const UDateFormat* format, UDateFormatSymbolType type, int32_t index) {
  std::array<UChar, 128> buffer{};
  UErrorCode e = U_ZERO_ERROR;
  // A name longer than the buffer comes back as an overflow error and ends as an empty string,
  // which sends the caller to the English name.
  const int32_t n = udat_getSymbols(format, type, index, buffer.data(), static_cast<int32_t>(buffer.size()), &e);
  if (U_FAILURE(e) || n <= 0) return {};
  return std::u16string(buffer.data(), static_cast<size_t>(std::min<int32_t>(n, static_cast<int32_t>(buffer.size()))));
}

// Digits are collected lowest first and written back reversed; ten places hold the largest 32-bit
// value. With minDigits 2, 7 gives 07, while 2024 with minDigits 1 stays whole.
void AppendNumber(std::u16string& out, uint32_t value, size_t minDigits) {
  std::array<char16_t, 10> digits{};
  size_t n = 0;
  do {
    digits[n++] = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
  } while (value != 0 && n < digits.size());
  for (size_t i = n; i < minDigits; ++i) out.push_back(u'0');
  while (n > 0) out.push_back(digits[--n]);
}

// English names when ICU has none for the locale.
constexpr std::array<std::u16string_view, 12> kMonths{u"January", u"February", u"March",     u"April",
                                                       u"May",     u"June",     u"July",      u"August",
                                                       u"September", u"October", u"November", u"December"};
constexpr std::array<std::u16string_view, 7> kDays{u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                                   u"Thursday", u"Friday", u"Saturday"};

}  // namespace

bool FormatDatePicture(const CalendarDate& date, uint32_t lcid, std::u16string_view picture, std::u16string& out) {
  out.clear();
  // These bounds also keep the month and day-name table lookups below inside their arrays.
  if (date.year < 1601 || date.year > 30827 || date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31 ||
      date.dayOfWeek > 6)
    return false;
  const DateFormatPtr format = OpenShortDate(lcid);
  // The picture is a view, so this string has to live as long as the loop that reads it.
  std::u16string fallback;
  if (picture.empty()) {
    fallback = ShortDatePicture(lcid);
    picture = fallback;
  }
  // ICU numbers weekdays from 1 (Sunday) and months from 0, hence the + 1 and - 1 where this is
  // called.
  auto name = [&](UDateFormatSymbolType type, int32_t index, std::u16string_view english, bool abbreviated) {
    std::u16string s = format ? Symbol(format.get(), type, index) : std::u16string();
    if (s.empty()) s.assign(abbreviated ? english.substr(0, 3) : english);
    out += s;
  };
  size_t i = 0;
  // The limit is tested between steps, so a long name or quoted text can overshoot it; the cut
  // after the loop trims that.
  while (i < picture.size() && out.size() < kMaxDateText) {
    const char16_t c = picture[i];
    if (c == u'\'' && i + 1 < picture.size() && picture[i + 1] == u'\'') {
      out.push_back(u'\'');  // '' is a quote, inside quoted text or not
      i += 2;
      continue;
    }
    if (c == u'\'') {
      // Quoted text up to the closing quote.
      ++i;
      // Without a closing quote the rest of the picture is literal.
      while (i < picture.size()) {
        if (picture[i] == u'\'') {
          if (i + 1 < picture.size() && picture[i + 1] == u'\'') {
            out.push_back(u'\'');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        out.push_back(picture[i++]);
      }
      continue;
    }
    if (c != u'd' && c != u'M' && c != u'y') {
      out.push_back(c);
      ++i;
      continue;
    }
    size_t n = 1;
    while (i + n < picture.size() && picture[i + n] == c) ++n;
    i += n;
    if (c == u'd') {
      if (n <= 2) AppendNumber(out, date.day, n);
      else if (n == 3) name(UDAT_SHORT_WEEKDAYS, static_cast<int32_t>(date.dayOfWeek) + 1, kDays[date.dayOfWeek], true);
      else name(UDAT_WEEKDAYS, static_cast<int32_t>(date.dayOfWeek) + 1, kDays[date.dayOfWeek], false);
    } else if (c == u'M') {
      if (n <= 2) AppendNumber(out, date.month, n);
      else if (n == 3) name(UDAT_SHORT_MONTHS, static_cast<int32_t>(date.month) - 1, kMonths[date.month - 1], true);
      else name(UDAT_MONTHS, static_cast<int32_t>(date.month) - 1, kMonths[date.month - 1], false);
    } else {
      // For 2005, y gives 5, yy gives 05 and yyy gives 2005.
      if (n == 1) AppendNumber(out, date.year % 10, 1);
      else if (n == 2) AppendNumber(out, date.year % 100, 2);
      else AppendNumber(out, date.year, 1);
    }
  }
  if (out.size() > kMaxDateText) {
    size_t cut = kMaxDateText;
    if (out[cut - 1] >= 0xD800 && out[cut - 1] <= 0xDBFF) --cut;  // keep a pair whole
    out.resize(cut);
  }
  return true;
}

std::u16string ShortDatePicture(uint32_t lcid) {
  std::u16string picture = u"M/d/yyyy";
  const DateFormatPtr format = OpenShortDate(lcid);
  if (!format) return picture;
  std::array<UChar, 128> pattern{};
  UErrorCode e = U_ZERO_ERROR;
  const int32_t length = udat_toPattern(format.get(), false, pattern.data(), static_cast<int32_t>(pattern.size()), &e);
  // Exactly 128 units leave no room for a NUL, which ICU reports as a mere warning; that is
  // accepted because the view below uses the length.
  if (U_FAILURE(e) || length <= 0 || length > static_cast<int32_t>(pattern.size())) return picture;
  // ICU's pattern letters become the picture's: the year, month, day and day-name fields
  // (a single y is the whole year there); other fields are left out, quoted text and
  // punctuation stay.
  picture.clear();
  const std::u16string_view p(pattern.data(), static_cast<size_t>(length));
  size_t i = 0;
  while (i < p.size()) {
    const char16_t c = p[i];
    if (c == u'\'') {
      size_t j = i + 1;
      while (j < p.size()) {
        if (p[j] == u'\'') {
          if (j + 1 < p.size() && p[j + 1] == u'\'') {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      // The quotes are copied too, because FormatDatePicture reads the same quoting: in d 'de' MMM
      // a bare de would start a day field. The min covers a quote that is not closed, where j
      // already equals the size.
      const size_t end = std::min(j + 1, p.size());
      picture.append(p.substr(i, end - i));
      i = end;
      continue;
    }
    const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    if (!letter) {
      picture.push_back(c);
      ++i;
      continue;
    }
    size_t n = 1;
    while (i + n < p.size() && p[i + n] == c) ++n;
    i += n;
    // Run lengths are fitted to the picture's meaning: EEE, d.M.y becomes ddd, d.M.yyyy. The day
    // number stops at two letters because ddd would be a name.
    if (c == u'y' || c == u'u') picture.append(n == 2 ? 2 : 4, u'y');
    else if (c == u'M' || c == u'L') picture.append(std::min<size_t>(n, 4), u'M');
    else if (c == u'd') picture.append(std::min<size_t>(n, 2), u'd');
    else if (c == u'E' || c == u'c' || c == u'e') picture.append(n >= 4 ? 4 : 3, u'd');
  }
  // Separators left around a field that was dropped would be trimmed by ICU itself; a
  // pattern without any field keeps the default.
  if (picture.find_first_of(u"dMy") == std::u16string::npos) picture = u"M/d/yyyy";
  return picture;
}

}  // namespace kw::platform
