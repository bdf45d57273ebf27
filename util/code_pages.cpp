/*
 * Relates Windows code pages, font signature bits, GDI charsets, font name suffixes and IANA
 * charset names, and converts text between code pages and UTF-16. The lookups scan one table,
 * kCharsetTable, and hand out its row number or a column of the row found. Conversions use a
 * built-in Windows-1252 table where they can and turn to the platform layer for other pages.
 * Nothing here changes shared state, so the functions can be called in any order.
 */
#include "util/code_pages.h"

#include <algorithm>

#include "frame/byte_cursor.h"
#include "platform/code_page.h"
#include "util/sorted_table.h"
#include "util/text_helpers.h"

namespace kw {

// Columns are code page, signature bit, GDI charset and font name suffix. Order matters: scans
// return the first match, row numbers are handed to callers, and the first 16 rows must stay the
// real code pages. The last row has no signature bit, so no mask finds it.
const std::array<CharsetRow, kCharsetRowCount> kCharsetTable{{
    {1252, 0x1, 0, u" Western"},
    {1250, 0x2, 238, u" CE"},
    {1251, 0x4, 204, u" Cyr"},
    {1253, 0x8, 161, u" Greek"},
    {1254, 0x10, 162, u" Tur"},
    {1255, 0x20, 177, u" (Hebrew)"},
    {1256, 0x40, 178, u" (Arabic)"},
    {1257, 0x80, 186, u" Baltic"},
    {1258, 0x100, 163, u" (Vietnamese)"},
    {874, 0x10000, 222, u" (Thai)"},
    {932, 0x20000, 128, u""},
    {936, 0x40000, 134, u""},
    {949, 0x80000, 129, u""},
    {950, 0x100000, 136, u""},
    {1361, 0x200000, 130, u""},
    {10000, 0x20000000, 77, u""},
    {42, 0x80000000, 2, u""},
    {0, 0, 1, u""},
}};

namespace {

// Rows 0-15 are those of real code pages.
constexpr size_t kRealCodePageRows = 16;

// 0x80-0x9F of Windows-1252; the undefined bytes keep their own value.
constexpr std::array<char16_t, 32> kCp1252High{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Starts from byte = code unit, then replaces 0x80-0x9F: 0x80 becomes U+20AC while 0xE9 stays
// U+00E9.
constexpr std::array<char16_t, 256> MakeCp1252Table() {
  std::array<char16_t, 256> t{};
  for (size_t i = 0; i < 256; ++i) t[i] = static_cast<char16_t>(i);
  for (size_t i = 0; i < 32; ++i) t[0x80 + i] = kCp1252High[i];
  return t;
}

// Both ends belong to the range.
struct RtlRange {
  char16_t first, last;
  uint8_t charset;
};
// Characters between the ranges, such as U+0780 to U+089F, get no charset; the last range stops
// short of U+FEFF, the byte order mark.
constexpr std::array<RtlRange, 7> kRtlRanges{{
    {0x0590, 0x05FF, 177},
    {0x0600, 0x077F, 178},
    {0x08A0, 0x08FF, 178},
    {0xFB1D, 0xFB4F, 177},
    {0xFB50, 0xFDCF, 178},
    {0xFDF0, 0xFDFF, 178},
    {0xFE70, 0xFEFE, 178},
}};

struct CharsetName {
  std::u16string_view name;
  uint8_t charset;
};
// Lower-case IANA names and aliases, sorted.
constexpr std::array<CharsetName, 36> kNames{{
    {u"big5", 136},
    {u"gb2312", 134},
    {u"gbk", 134},
    {u"ibm437", 254},
    {u"ibm850", 255},
    {u"iso-8859-9", 162},
    {u"iso88599", 162},
    {u"johab", 130},
    {u"ks c-5601-1992", 130},
    {u"ks_c-5601-1987", 129},
    {u"ks_c_5601-1987", 129},
    {u"ksc56011987", 129},
    {u"ksc56011992", 130},
    {u"macintosh", 77},
    {u"shift_jis", 128},
    {u"shiftjis", 128},
    {u"windows-1250", 238},
    {u"windows-1251", 204},
    {u"windows-1253", 161},
    {u"windows-1254", 162},
    {u"windows-1255", 177},
    {u"windows-1256", 178},
    {u"windows-1257", 186},
    {u"windows-1258", 163},
    {u"windows-874", 222},
    {u"x-mac-arabic", 84},
    {u"x-mac-ce", 88},
    {u"x-mac-chinesesimp", 80},
    {u"x-mac-chinesetrad", 81},
    {u"x-mac-cyrillic", 89},
    {u"x-mac-greek", 85},
    {u"x-mac-hebrew", 83},
    {u"x-mac-japanese", 78},
    {u"x-mac-korean", 79},
    {u"x-mac-thai", 87},
    {u"x-mac-turkish", 86},
}};
// The name lookup depends on this order, so a misplaced new entry stops the build instead of being
// missed at run time.
static_assert(IsSortedRecords(kNames));

// Capitals count as foreign characters, so the name must be lower-case already; an empty name
// passes.
constexpr bool IsAlnumName(std::u16string_view s) {
  for (char16_t c : s) {
    if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))) return false;
  }
  return true;
}

// UTS #22 charset-alias matching: keep a-z and 0-9, then drop each "0" not preceded by a digit.
std::u16string NormalizeCharsetName(std::u16string_view lower) {
  std::u16string out;
  for (char16_t c : lower) {
    const bool digit = c >= u'0' && c <= u'9';
    if (!digit && !(c >= u'a' && c <= u'z')) continue;
    // Looks at the last character kept, not the last one read, so separators don't count:
    // "utf-008" gives "utf8", while the 0 in "ksc5601" follows a 6 and stays.
    if (c == u'0' && (out.empty() || !(out.back() >= u'0' && out.back() <= u'9'))) continue;
    out.push_back(c);
  }
  return out;
}

}  // namespace

const std::array<char16_t, 256> kWindows1252Table = MakeCp1252Table();

// The row number, or -1 for a charset without a row, such as the 254 that "ibm437" maps to.
int32_t FindCharsetByGdiCharset(uint8_t charset) noexcept {
  for (size_t i = 0; i < kCharsetTable.size(); ++i) {
    if (kCharsetTable[i].gdiCharset == charset) return static_cast<int32_t>(i);
  }
  return -1;
}

// With several bits set the first row wins, not the best fit: mask 0x6 gives row 1, code page
// 1250, and its bit for 1251 is ignored.
int32_t FindCharsetBySignature(uint32_t mask) noexcept {
  if (mask == 0) return -1;
  for (size_t i = 0; i < kCharsetTable.size(); ++i) {
    if (kCharsetTable[i].signatureBit & mask) return static_cast<int32_t>(i);
  }
  return -1;
}

// On false the three outputs keep their old values.
bool GetCharsetForSignature(uint32_t mask, uint32_t& bit, uint32_t& codePage, uint32_t& charset) noexcept {
  const int32_t row = FindCharsetBySignature(mask);
  if (row < 0) return false;
  const CharsetRow& r = kCharsetTable[static_cast<size_t>(row)];
  bit = r.signatureBit;
  codePage = r.codePage;
  charset = r.gdiCharset;
  return true;
}

// A result of 0 has two sources: a charset without a row, and charset 1, whose row has code page
// 0.
uint32_t GdiCharsetToCodePage(uint8_t charset) noexcept {
  const int32_t row = FindCharsetByGdiCharset(charset);
  return row < 0 ? 0 : kCharsetTable[static_cast<size_t>(row)].codePage;
}

// Stops before the last two rows, so code pages 42 and 0 give 0 like an unknown page, although 42
// has a signature bit.
uint32_t CodePageToSignature(uint32_t codePage) noexcept {
  for (size_t i = 0; i < kRealCodePageRows; ++i) {
    if (kCharsetTable[i].codePage == codePage) return kCharsetTable[i].signatureBit;
  }
  return 0;
}

// Asks the platform on each call; the bit of the symbol row is never included, as that row lies
// beyond the real code pages.
uint32_t GetInstalledCodePageMask() noexcept {
  uint32_t mask = 0;
  for (size_t i = 0; i < kRealCodePageRows; ++i) {
    if (platform::IsValidCodePage(kCharsetTable[i].codePage)) mask |= kCharsetTable[i].signatureBit;
  }
  return mask;
}

int32_t FindCharsetSuffixChars(const char16_t* text, size_t length, const char16_t** suffixStart) noexcept {
  if (!text || length == 0) return -1;
  for (size_t i = 0; i < kCharsetTable.size(); ++i) {
    const std::u16string_view suffix = kCharsetTable[i].suffix;
    // The suffix must be shorter than the text, so a font named just " CE" does not match:
    // something has to remain in front.
    if (suffix.empty() || suffix.size() >= length) continue;
    // For "Arial CE" the length is 8 and the suffix " CE" has 3 units, so the start is unit 5, the
    // space; a caller can cut the name there.
    const char16_t* start = text + (length - suffix.size());
    if (EqualsIgnoreCaseAscii(std::u16string_view(start, suffix.size()), suffix)) {
      if (suffixStart) *suffixStart = start;
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

// An empty view, even one with a null pointer, gives -1.
int32_t FindCharsetSuffix(std::u16string_view fontName) noexcept {
  return FindCharsetSuffixChars(fontName.data(), fontName.size(), nullptr);
}

bool GetCharsetSuffix(uint32_t row, std::u16string& suffix) {
  suffix.clear();
  if (row >= kCharsetTable.size() || kCharsetTable[row].suffix.empty()) return false;
  suffix = kCharsetTable[row].suffix;
  return true;
}

// U+05D0 gives 177 (Hebrew). 0 means outside the ranges, so a caller must not read it as a charset
// that was found.
uint8_t GetRtlCharset(char16_t c) noexcept {
  for (const auto& r : kRtlRanges) {
    if (c >= r.first && c <= r.last) return r.charset;
  }
  return 0;
}

uint16_t UnicodeToCp1252(char16_t c) noexcept {
  for (size_t i = 0; i < kCp1252High.size(); ++i) {
    const char16_t u = kCp1252High[i];
    // The second test skips the undefined bytes, which stand in the table as themselves; the last
    // line returns those.
    if (u == c && u >= 0x100) return static_cast<uint16_t>(0x80 + i);
  }
  // 0 means no such byte, and is also the result for U+0000.
  return c < 0x100 ? c : 0;
}

// The single byte that stands for `c`, or 0 when there is none. Tries the cheap cases first,
// ASCII, the symbol range and 1252, and asks the platform only for what is left.
uint16_t UnicodeToCodePageByte(char16_t c, uint32_t codePage) {
  if (c < 0x80) return c;
  if (c >= 0xF100) return 0;
  // Symbol fonts place their bytes at U+F000 and up, so U+F041 gives 0x41.
  if (c >= 0xF000) return static_cast<uint16_t>(c - 0xF000);
  // Only the system ANSI page reaches here, and it is 1252; other pages would need this
  // step to be skipped.
  if (const uint16_t b = UnicodeToCp1252(c)) return b;
  std::string bytes;
  const char16_t unit[1] = {c};
  if (!platform::WideToMultiByte(codePage, std::u16string_view(unit, 1), bytes, true)) return 0;
  // A character that takes two bytes, as in the East Asian pages, has no single-byte form and is
  // refused.
  if (bytes.size() != 1 || bytes[0] == 0) return 0;
  std::u16string back;
  const auto b = static_cast<uint8_t>(bytes[0]);
  // Converting back must return the same character; otherwise the platform had put a look-alike in
  // its place.
  if (!platform::MultiByteToWide(codePage, std::span<const uint8_t>(&b, 1), back) || back != std::u16string_view(unit, 1)) return 0;
  return b;
}

// "A" gives U+F041 and U+20AC, by way of byte 0x80, gives U+F080. Control values 1 to 0x1F come
// back as they are, without the 0xF000 offset.
uint16_t UnicodeToSymbolPrivateUse(char16_t c, uint32_t codePage) {
  if (c >= 0xF020 && c <= 0xF0FF) return c;
  const uint16_t b = UnicodeToCodePageByte(c, codePage);
  if (b >= 0x20 && b <= 0xFF) return static_cast<uint16_t>(0xF000 + b);
  if (b >= 1 && b < 0x20) return b;
  // Characters without a byte become the symbol font's space, byte 0x20, so the result is never 0.
  return 0xF020;
}

// A negative length means the input ends at its NUL. Length 0 succeeds before the null test, so a
// null pointer is an error only with a positive length.
bool MultiByteToWideString(std::u16string& out, const uint8_t* bytes, int32_t length, uint32_t codePage) {
  out.clear();
  if (length < 0) {
    if (codePage == platform::kCodePageUtf16) {
      // Units up to their NUL, read byte-wise (the input need not be aligned); none (also
      // for a null or unreadable input) is an empty text.
      const int64_t units = SafeWcsLen(reinterpret_cast<const char16_t*>(bytes));
      if (units <= 0) return true;
      out.resize(static_cast<size_t>(units));
      for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char16_t>(LoadLE16(bytes + 2 * i));
      return true;
    }
    const int64_t n = SafeStrLen(reinterpret_cast<const char*>(bytes));
    // The length must fit the int32_t it is stored in.
    if (n < 0 || n > INT32_MAX) return false;
    length = static_cast<int32_t>(n);
  }
  if (length == 0) return true;
  if (!bytes) return false;
  return MultiByteToWideString(out, std::span<const uint8_t>(bytes, static_cast<size_t>(length)), codePage);
}

bool MultiByteToWideString(std::u16string& out, std::span<const uint8_t> bytes, uint32_t codePage) {
  out.clear();
  if (bytes.empty()) return true;
  // Decoded from the built-in table, so these two pages need no platform support and no byte can
  // fail.
  if (codePage == 1252 || codePage == platform::kCodePageSymbol) {
    out.resize(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) out[i] = kWindows1252Table[bytes[i]];
    return true;
  }
  // Code page 0 skips the validity test and goes straight to the platform.
  if (codePage != 0 && !platform::IsValidCodePage(codePage)) return false;
  // The input is not empty here, so an empty result counts as a failure too.
  if (!platform::MultiByteToWide(codePage, bytes, out) || out.empty()) {
    out.clear();
    return false;
  }
  return true;
}

// A failed conversion gives an empty string, which a caller can't tell from the result for empty
// text.
std::string NarrowString(std::u16string_view text, uint32_t codePage) {
  std::string out;
  if (!platform::WideToMultiByte(codePage, text, out, false)) out.clear();
  return out;
}

// Looks the lower-cased name up as it stands, then in normalized form: "Windows-1250" is found at
// once, "ISO_8859-9" only as "iso88599". `charset` is written only on success.
bool CharsetNameToGdiCharset(std::u16string_view name, uint32_t& charset) {
  std::u16string lower(name);
  MakeLowerAscii(lower);
  int32_t i = FindSortedRecord(lower, kNames);
  if (i < 0) {
    const std::u16string normalized = NormalizeCharsetName(lower);
    // Normalized names have no punctuation, so only aliases stored without any can match:
    // "windows1250" is not found, since the table has it only with the hyphen.
    i = FindSortedRecord(normalized, kNames);
    if (i >= 0 && !IsAlnumName(kNames[static_cast<size_t>(i)].name)) i = -1;
  }
  if (i < 0) return false;
  charset = kNames[static_cast<size_t>(i)].charset;
  return true;
}

}  // namespace kw
