// Code-page conversions over ICU's converters, glibc's iconv for Johab, and our own
// UTF-8 and symbol mappings. Every conversion opens its own ICU converter or iconv
// descriptor and closes it again, so conversions on several threads share nothing (ICU
// loads its tables once, under its own lock); no table of ours is built at run time.
#include "platform/code_page.h"

#include <iconv.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <vector>

namespace kw::platform {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

struct IcuPage {
  uint32_t codePage;
  const char* name;
};
// ICU's windows-* tables are the system's own and do not compose combining marks.
constexpr std::array<IcuPage, 15> kIcuPages{{
    {874, "windows-874-2000"},  {932, "ibm-943_P15A-2003"},  {936, "windows-936-2000"},
    {949, "windows-949-2000"},  {950, "windows-950-2000"},   {1250, "ibm-5346_P100-1998"},
    {1251, "ibm-5347_P100-1998"}, {1252, "ibm-5348_P100-1997"}, {1253, "ibm-5349_P100-1998"},
    {1254, "ibm-5350_P100-1998"}, {1255, "ibm-9447_P100-2002"}, {1256, "ibm-9448_X100-2005"},
    {1257, "ibm-9449_P100-2002"}, {1258, "ibm-5354_P100-1998"}, {10000, "macos-0_2-10.2"},
}};

// The 19 pages of IsValidCodePage less the four converted elsewhere (42, 1200, 1361, 65001) are
// the 15 in the table, so the two public conversions do not get null here. A page added there
// needs an entry here or a case of its own, because ucnv_open takes a null name as ICU's default
// converter.
const char* IcuName(uint32_t codePage) noexcept {
  for (const auto& p : kIcuPages) {
    if (p.codePage == codePage) return p.name;
  }
  return nullptr;
}

struct ConverterCloser {
  void operator()(UConverter* c) const noexcept { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter OpenIcu(const char* name) {
  UErrorCode e = U_ZERO_ERROR;
  Converter c(ucnv_open(name, &e));
  // ICU warnings do not count as failures, so a converter opened with one is kept.
  if (U_FAILURE(e)) c.reset();
  return c;
}

// One U+FFFD for every byte the converter could not take.
void ReplacePerByte(const void*, UConverterToUnicodeArgs* args, const char*, int32_t length,
                    UConverterCallbackReason reason, UErrorCode* err) {
  // Higher reasons are reset, close and clone notices, not bad input. For the others the error has
  // to be cleared, or ICU would stop at the bad bytes.
  if (reason > UCNV_IRREGULAR) return;
  *err = U_ZERO_ERROR;
  const UChar r = kReplacement;
  // The length is that of the refused sequence, so two bytes refused together give two U+FFFD.
  for (int32_t i = 0; i < length && U_SUCCESS(*err); ++i) ucnv_cbToUWriteUChars(args, &r, 1, 0, err);
}

bool IcuToWide(const char* name, std::span<const uint8_t> bytes, std::u16string& out) {
  Converter c = OpenIcu(name);
  if (!c) return false;
  UErrorCode e = U_ZERO_ERROR;
  ucnv_setToUCallBack(c.get(), ReplacePerByte, nullptr, nullptr, nullptr, &e);
  if (U_FAILURE(e)) return false;
  // Room for two units a byte; every bad byte gives one U+FFFD.
  out.resize(bytes.size() * 2 + 2);
  UChar* target = reinterpret_cast<UChar*>(out.data());
  const char* source = reinterpret_cast<const char*>(bytes.data());
  // The whole input goes through in one call with flush set, so a character cut off at the end is
  // reported to the callback instead of being held back for more input.
  ucnv_toUnicode(c.get(), &target, target + out.size(), &source, source + bytes.size(), nullptr, true, &e);
  if (U_FAILURE(e)) {
    out.clear();
    return false;
  }
  // The buffer is cut to what was written: three ASCII bytes get room for 8 units and leave 3.
  out.resize(static_cast<size_t>(target - reinterpret_cast<UChar*>(out.data())));
  return true;
}

bool IcuToBytes(const char* name, std::u16string_view text, std::string& out, bool exact) {
  Converter c = OpenIcu(name);
  if (!c) return false;
  UErrorCode e = U_ZERO_ERROR;
  // Fallback mappings put a near equivalent in place of a missing character. With them off, such a
  // character generally counts as unmappable and meets the callback chosen below.
  ucnv_setFallback(c.get(), false);
  if (exact) {
    // The stop callback leaves the error set, so ucnv_fromUnicode fails and the caller gets false
    // with an empty result.
    ucnv_setFromUCallBack(c.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &e);
  } else {
    ucnv_setFromUCallBack(c.get(), UCNV_FROM_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &e);
    // Replaces the converter's own substitution character, which is often a control byte.
    ucnv_setSubstChars(c.get(), "?", 1, &e);
  }
  if (U_FAILURE(e)) return false;
  // The largest character size bounds the output: 3 units in a two-byte page get 3 * 2 + 4 = 10
  // bytes.
  out.resize(text.size() * static_cast<size_t>(ucnv_getMaxCharSize(c.get())) + 4);
  char* target = out.data();
  const UChar* source = reinterpret_cast<const UChar*>(text.data());
  ucnv_fromUnicode(c.get(), &target, out.data() + out.size(), &source, source + text.size(), nullptr, true, &e);
  if (U_FAILURE(e)) {
    out.clear();
    return false;
  }
  out.resize(static_cast<size_t>(target - out.data()));
  return true;
}

// Owns one iconv descriptor for the length of a conversion. Copying is barred because two owners
// would close the same descriptor twice.
class IconvHandle {
 public:
  IconvHandle(const char* to, const char* from) noexcept : m_cd(iconv_open(to, from)) {}
  ~IconvHandle() {
    if (Valid()) iconv_close(m_cd);
  }
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;
  // iconv_open reports failure as -1 cast to the handle type, not as null.
  bool Valid() const noexcept { return m_cd != reinterpret_cast<iconv_t>(-1); }
  iconv_t Get() const noexcept { return m_cd; }

 private:
  iconv_t m_cd;
};

// Runs `in` through the converter. `take` receives each piece of output; where the
// converter refuses the input at `src`, `skip` steps over it (moving src and srcLeft,
// writing its stand-in) or returns false to fail the conversion.
template <class Take, class Skip>
bool Pump(iconv_t cd, std::vector<char>& in, Take take, Skip skip) {
  char* src = in.data();
  size_t srcLeft = in.size();
  std::array<char, 512> buf{};
  while (srcLeft > 0) {
    char* dst = buf.data();
    size_t dstLeft = buf.size();
    const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    // Output is taken before the result is looked at, since iconv may have written characters
    // before it stopped at a full buffer or a bad one.
    take(buf.data(), buf.size() - dstLeft);
    // E2BIG only means that the 512 bytes are full; the next round goes on from the advanced src
    // with an empty buffer.
    if (r != static_cast<size_t>(-1) || errno == E2BIG) continue;
    if (!skip(src, srcLeft)) return false;
    // The call without buffers puts the descriptor back in its initial state, so nothing
    // remembered from the refused input affects the next character.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return true;
}

bool JohabToWide(std::span<const uint8_t> bytes, std::u16string& out) {
  // Naming the byte order keeps a byte order mark out of the output and lets the units be put
  // together low byte first on any machine.
  IconvHandle handle("UTF-16LE", "JOHAB");
  if (!handle.Valid()) return false;
  out.clear();
  std::vector<char> in(bytes.begin(), bytes.end());
  return Pump(
      handle.Get(), in,
      [&](const char* buf, size_t produced) {
        for (size_t i = 0; i + 1 < produced; i += 2) {
          out.push_back(static_cast<char16_t>(static_cast<uint8_t>(buf[i]) | (static_cast<uint8_t>(buf[i + 1]) << 8)));
        }
      },
      [&](char*& src, size_t& srcLeft) {
        // EILSEQ or EINVAL: this byte cannot start a character; replace it and go on.
        out.push_back(kReplacement);
        // Only one byte is stepped over, as the next may itself begin a character and is tried
        // afresh.
        ++src;
        --srcLeft;
        return true;
      });
}

bool WideToJohab(std::u16string_view text, std::string& out, bool exact) {
  IconvHandle handle("JOHAB", "UTF-16LE");
  if (!handle.Valid()) return false;
  out.clear();
  std::vector<char> in(text.size() * 2);
  for (size_t i = 0; i < text.size(); ++i) {
    // Units are laid out low byte first to match the converter's name: U+AC00 becomes 00 AC.
    in[2 * i] = static_cast<char>(text[i] & 0xFF);
    in[2 * i + 1] = static_cast<char>(text[i] >> 8);
  }
  return Pump(
      handle.Get(), in, [&](const char* buf, size_t produced) { out.append(buf, produced); },
      [&](char*& src, size_t& srcLeft) {
        if (exact) {
          // Earlier pieces may already have been appended, so they are dropped before failing.
          out.clear();
          return false;
        }
        // Skip the character (a surrogate pair when one stands here).
        const auto unit = static_cast<char16_t>(static_cast<uint8_t>(src[0]) | (static_cast<uint8_t>(src[1]) << 8));
        size_t skip = 2;
        // The length check comes before src[2] and src[3] are read. A pair such as D83D DE00 is
        // skipped as 4 bytes and gives one "?", while a lone surrogate takes 2.
        if (unit >= 0xD800 && unit <= 0xDBFF && srcLeft >= 4) {
          const auto next = static_cast<char16_t>(static_cast<uint8_t>(src[2]) | (static_cast<uint8_t>(src[3]) << 8));
          if (next >= 0xDC00 && next <= 0xDFFF) skip = 4;
        }
        skip = std::min(skip, srcLeft);
        src += skip;
        srcLeft -= skip;
        out.push_back('?');
        return true;
      });
}

// UTF-8 with one U+FFFD per byte that does not begin a well-formed sequence.
void Utf8ToWide(std::span<const uint8_t> b, std::u16string& out) {
  out.clear();
  out.reserve(b.size());
  size_t i = 0;
  while (i < b.size()) {
    const uint8_t c = b[i];
    if (c < 0x80) {
      out.push_back(c);
      ++i;
      continue;
    }
    size_t need = 0;
    uint32_t cp = 0, min = 0;
    // Bytes 80..BF only continue a sequence, C0 and C1 could only begin overlong forms, and F5 and
    // above would pass U+10FFFF; all of these leave need at 0 and are replaced.
    if (c >= 0xC2 && c <= 0xDF) { need = 1; cp = c & 0x1F; min = 0x80; }
    else if (c >= 0xE0 && c <= 0xEF) { need = 2; cp = c & 0x0F; min = 0x800; }
    else if (c >= 0xF0 && c <= 0xF4) { need = 3; cp = c & 0x07; min = 0x10000; }
    // The lead byte is part of what remains, so the rest must be larger than need, not equal to
    // it.
    bool ok = need != 0 && b.size() - i > need;
    for (size_t k = 1; ok && k <= need; ++k) {
      if ((b[i + k] & 0xC0) != 0x80) ok = false;
      else cp = (cp << 6) | (b[i + k] & 0x3F);
    }
    // The minimum catches overlong forms the lead byte lets through: E0 80 80 decodes to 0, below
    // 0x800. Encoded surrogates such as ED A0 80 (U+D800) are refused too.
    if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    if (!ok) {
      out.push_back(kReplacement);
      // Moving by one byte keeps good text behind a broken sequence: E2 82 41 gives U+FFFD, U+FFFD
      // and "A".
      ++i;
      continue;
    }
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600 here, whose upper ten bits give D83D and lower ten DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += need + 1;
  }
}

// A lone surrogate is written as U+FFFD; with `exact` it fails the conversion.
bool WideToUtf8(std::u16string_view t, std::string& out, bool exact) {
  out.clear();
  // Three bytes a unit is the most needed, since a surrogate pair takes four bytes for its two
  // units.
  out.reserve(t.size() * 3);
  for (size_t i = 0; i < t.size(); ++i) {
    uint32_t cp = t[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < t.size() && t[i + 1] >= 0xDC00 && t[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (t[i + 1] - 0xDC00);
      // The low half has been used with the high one, so the loop must not meet it again as a lone
      // surrogate.
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      if (exact) {
        out.clear();
        return false;
      }
      cp = kReplacement;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      // U+20AC, for instance, is written as E2 82 AC.
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return true;
}

}  // namespace

// The binary search needs the list in ascending order, which the assertion checks at build time.
// Page 0 is not in it: both conversions replace 0 with kAnsiCodePage before asking.
bool IsValidCodePage(uint32_t codePage) noexcept {
  constexpr std::array<uint32_t, 19> kInstalled{42,   874,  932,  936,  949,  950,  1200,
                                                1250, 1251, 1252, 1253, 1254, 1255, 1256,
                                                1257, 1258, 1361, 10000, 65001};
  static_assert(std::is_sorted(kInstalled.begin(), kInstalled.end()));
  return std::binary_search(kInstalled.begin(), kInstalled.end(), codePage);
}

// Undecodable bytes do not fail the conversion; false means an unknown page or a converter that
// could not be set up or run, and out is then empty.
bool MultiByteToWide(uint32_t codePage, std::span<const uint8_t> bytes, std::u16string& out) {
  out.clear();
  if (codePage == 0) codePage = kAnsiCodePage;
  if (!IsValidCodePage(codePage)) return false;
  switch (codePage) {
    case kCodePageUtf16:
      // An odd last byte is dropped: 5 bytes give 2 units.
      out.resize(bytes.size() / 2);
      for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
      return true;
    case kCodePageUtf8:
      Utf8ToWide(bytes, out);
      return true;
    case kCodePageSymbol:
      // Symbol fonts place their glyphs at U+F020..U+F0FF; control bytes stay.
      out.resize(bytes.size());
      // Byte 0x41 becomes U+F041, while 0x0A stays U+000A.
      for (size_t i = 0; i < bytes.size(); ++i) out[i] = bytes[i] < 0x20 ? bytes[i] : static_cast<char16_t>(0xF000 + bytes[i]);
      return true;
    case 1361:
      return JohabToWide(bytes, out);
    default:
      // Empty input succeeds without opening a converter, so true does not show that the page's
      // converter is available.
      if (bytes.empty()) return true;
      return IcuToWide(IcuName(codePage), bytes, out);
  }
}

// Without exact, a character the page lacks becomes "?", or U+FFFD for a lone surrogate in UTF-8.
// With exact it makes the result false and out empty.
bool WideToMultiByte(uint32_t codePage, std::u16string_view text, std::string& out, bool exact) {
  out.clear();
  if (codePage == 0) codePage = kAnsiCodePage;
  if (!IsValidCodePage(codePage)) return false;
  switch (codePage) {
    case kCodePageUtf16:
      // Every unit is copied as it stands, lone surrogates included, so exact has nothing to
      // refuse here.
      out.resize(text.size() * 2);
      for (size_t i = 0; i < text.size(); ++i) {
        out[2 * i] = static_cast<char>(text[i] & 0xFF);
        out[2 * i + 1] = static_cast<char>(text[i] >> 8);
      }
      return true;
    case kCodePageUtf8:
      return WideToUtf8(text, out, exact);
    case kCodePageSymbol:
      for (char16_t c : text) {
        // The reverse of the symbol decoding: U+F041 gives 0x41, but a plain U+0041 has no place
        // in the page and is replaced or refused.
        if (c < 0x20) out.push_back(static_cast<char>(c));
        else if (c >= 0xF020 && c <= 0xF0FF) out.push_back(static_cast<char>(c - 0xF000));
        else if (exact) {
          out.clear();
          return false;
        } else out.push_back('?');
      }
      return true;
    case 1361:
      return WideToJohab(text, out, exact);
    default:
      if (text.empty()) return true;
      return IcuToBytes(IcuName(codePage), text, out, exact);
  }
}

}  // namespace kw::platform
