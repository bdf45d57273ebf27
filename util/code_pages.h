// Character sets and code pages: the table that ties code pages, font-signature bits,
// GDI character sets and legacy font-name suffixes together; 8-bit text to UTF-16 and
// back; the byte of a character in a code page; right-to-left character sets; and the
// IANA character-set names of w:charset.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kw {

struct CharsetRow {
  uint32_t codePage;
  uint32_t signatureBit;  // code-page bit of a FONTSIGNATURE (fsCsb[0])
  uint8_t gdiCharset;
  std::u16string_view suffix;  // legacy font-name suffix, empty when none
};

inline constexpr size_t kCharsetRowCount = 18;
extern const std::array<CharsetRow, kCharsetRowCount> kCharsetTable;

// The 256 UTF-16 values of the Windows-1252 bytes; the five bytes the page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the C1 controls of the same value.
extern const std::array<char16_t, 256> kWindows1252Table;

// Linear searches; the first matching row wins; -1 when none.
int32_t FindCharsetByGdiCharset(uint8_t charset) noexcept;
int32_t FindCharsetBySignature(uint32_t mask) noexcept;
bool GetCharsetForSignature(uint32_t mask, uint32_t& bit, uint32_t& codePage, uint32_t& charset) noexcept;
// 0 when no row has the character set.
uint32_t GdiCharsetToCodePage(uint8_t charset) noexcept;
// The bit of the first of the rows of real code pages (0-15) with the code page; else 0.
uint32_t CodePageToSignature(uint32_t codePage) noexcept;
// OR of the bits of rows 0-15 whose code page is installed.
uint32_t GetInstalledCodePageMask() noexcept;

// The first row whose suffix is shorter than the name and ends it (ASCII case folded).
int32_t FindCharsetSuffix(std::u16string_view fontName) noexcept;
// The same over a counted text; suffixStart (when given) receives where the suffix begins.
int32_t FindCharsetSuffixChars(const char16_t* text, size_t length, const char16_t** suffixStart) noexcept;
// The suffix of a row below 18 that has one; else the output is emptied and false.
bool GetCharsetSuffix(uint32_t row, std::u16string& suffix);

// The GDI character set of the right-to-left range holding c (177 Hebrew, 178 Arabic); 0 when none.
uint8_t GetRtlCharset(char16_t c) noexcept;

// The Windows-1252 byte of c: the 27 characters placed in 0x80-0x9F, c itself below 256, else 0.
uint16_t UnicodeToCp1252(char16_t c) noexcept;
// The one byte that stands for c in the code page (0 = the system ANSI page), 0 when none.
uint16_t UnicodeToCodePageByte(char16_t c, uint32_t codePage);
// The symbol-font code of c: c in U+F020-U+F0FF stays; else U+F000 + its byte (0x20-0xFF),
// the byte itself (1-0x1F), or U+F020 when no byte stands for it.
uint16_t UnicodeToSymbolPrivateUse(char16_t c, uint32_t codePage = 0);

// Bytes in a code page to UTF-16. A negative length means NUL-terminated input (for 1200
// UTF-16LE units up to a NUL unit). 1252 and 42 go through the fixed Windows-1252 table;
// another code page must be 0 (the ANSI page) or installed. False leaves the output empty.
bool MultiByteToWideString(std::u16string& out, const uint8_t* bytes, int32_t length, uint32_t codePage);
bool MultiByteToWideString(std::u16string& out, std::span<const uint8_t> bytes, uint32_t codePage);

// UTF-16 to bytes of the code page without a terminating NUL (65001 for ZIP entry names).
// A character the page cannot hold becomes "?"; an unknown code page gives an empty text.
std::string NarrowString(std::u16string_view text, uint32_t codePage);

// The GDI character set of an IANA character-set name (w:charset); false (unchanged) for an
// unknown name and for the Western names, whose character set 0 is the caller's default.
bool CharsetNameToGdiCharset(std::u16string_view name, uint32_t& charset);
// The name the font-table code uses for the same look-up.
inline bool CharsetNameToCodePage(std::u16string_view name, uint32_t& charset) {
  return CharsetNameToGdiCharset(name, charset);
}

}  // namespace kw
