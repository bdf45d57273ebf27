// The system font service over fontconfig (which face a family name ends up on) and
// FreeType (what that face reports: its tables, metrics and glyphs).
#include "platform/font_service.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstring>
#include <mutex>

namespace kw {
namespace {

constexpr size_t kMaxFaceUnits = 32;
// A font file may list many localised family names; more than these are not looked at.
constexpr int kMaxFamilies = 64;

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD, the text stops at a NUL.
std::string ToUtf8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size() * 3);
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    if (c == 0) break;
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// UTF-8 (as fontconfig hands it out) to UTF-16; malformed bytes become U+FFFD.
std::u16string FromUtf8(const char* s) {
  std::u16string out;
  if (!s) return out;
  const auto* p = reinterpret_cast<const unsigned char*>(s);
  while (*p) {
    char32_t c = *p;
    int extra = 0;
    if (c < 0x80) {
      extra = 0;
    } else if ((c & 0xE0) == 0xC0) {
      c &= 0x1F, extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
      c &= 0x0F, extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
      c &= 0x07, extra = 3;
    } else {
      c = 0xFFFD, extra = -1;
    }
    ++p;
    for (int i = 0; i < extra; ++i) {
      if ((*p & 0xC0) != 0x80) {
        c = 0xFFFD;
        break;
      }
      c = (c << 6) | (*p & 0x3F);
      ++p;
    }
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

struct FcPatternDeleter {
  void operator()(FcPattern* p) const noexcept { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, FcPatternDeleter>;

class SystemFontFace final : public FontFace {
 public:
  // The font file is opened only when something is asked of the face itself: a caller
  // that looks at the family names alone (to see whether it was substituted) never needs it.
  SystemFontFace(FT_Library library, std::mutex& libraryLock, std::vector<std::u16string> families,
                 const char* file, int index)
      : m_families(std::move(families)), m_library(library), m_file(file ? file : ""), m_index(index),
        m_libraryLock(libraryLock) {}
  ~SystemFontFace() override {
    if (!m_face) return;
    std::lock_guard lock(m_libraryLock);
    FT_Done_Face(m_face);
  }
  SystemFontFace(const SystemFontFace&) = delete;
  SystemFontFace& operator=(const SystemFontFace&) = delete;

  std::u16string TextFace() const override { return m_families.front(); }
  std::vector<std::u16string> FamilyNames() const override { return m_families; }

  bool GetTable(uint32_t tag, std::vector<uint8_t>& out) const override {
    out.clear();
    FT_Face face = Face();
    if (!face || !FT_IS_SFNT(face)) return false;
    FT_ULong length = 0;
    if (FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) != 0) return false;
    if (length == 0 || length > kMaxFontTableSize) return false;
    out.resize(length);
    if (FT_Load_Sfnt_Table(face, tag, 0, out.data(), &length) != 0 || length != out.size()) {
      out.clear();
      return false;
    }
    return true;
  }

  FontSignatureInfo CharsetInfo() const override {
    FontSignatureInfo info;
    std::array<uint8_t, 10> panose{};
    int16_t familyClass = 0;
    std::vector<uint8_t> os2;
    if (GetTable(kOs2TableTag, os2)) ParseOs2Table(os2, info, panose, familyClass);
    info.charset = CharsetFromCodePageBits(info.csb[0]);
    return info;
  }

  bool OutlineMetrics(FontMetrics& metrics, std::array<uint8_t, 10>& panose) const override {
    FT_Face face = Face();
    if (!face || !FT_IS_SCALABLE(face)) return false;
    return Metrics(metrics, &panose);
  }

  bool TextMetrics(FontMetrics& metrics) const override { return Metrics(metrics, nullptr); }

  bool HasGlyph(char32_t c) const override {
    FT_Face face = Face();
    if (!face) return false;
    if (face->charmap && face->charmap->encoding == FT_ENCODING_MS_SYMBOL && c < 0x100) {
      c += 0xF000;
    }
    return FT_Get_Char_Index(face, c) != 0;
  }

 private:
  FT_Face Face() const {
    if (!m_opened) {
      m_opened = true;
      if (m_library && !m_file.empty()) {
        std::lock_guard lock(m_libraryLock);
        if (FT_New_Face(m_library, m_file.c_str(), m_index, &m_face) != 0) m_face = nullptr;
      }
      if (m_face && !m_face->charmap) {
        // Symbol-encoded faces have no Unicode map; GDI maps them through U+F0xx.
        FT_Select_Charmap(m_face, FT_ENCODING_MS_SYMBOL);
      }
    }
    return m_face;
  }

  bool Metrics(FontMetrics& metrics, std::array<uint8_t, 10>* panoseOut) const {
    FT_Face face = Face();
    if (!face) return false;
    FontSignatureInfo info;
    std::array<uint8_t, 10> panose{};
    int16_t familyClass = 0;
    std::vector<uint8_t> os2;
    bool haveOs2 = GetTable(kOs2TableTag, os2) && ParseOs2Table(os2, info, panose, familyClass);
    if (panoseOut) {
      if (!haveOs2) return false;
      *panoseOut = panose;
    }
    metrics.charset = CharsetFromCodePageBits(info.csb[0]);
    metrics.pitchAndFamily = PitchAndFamilyFromClass(panose, familyClass, FT_IS_FIXED_WIDTH(face));
    return true;
  }

  std::vector<std::u16string> m_families;  // never empty; the text face first
  FT_Library m_library = nullptr;
  std::string m_file;
  int m_index = 0;
  std::mutex& m_libraryLock;
  mutable FT_Face m_face = nullptr;
  mutable bool m_opened = false;
};

// One per process (SystemFontService), made on first use; C++ runs that construction once
// even when several conversions start at the same time. Calls from many threads at once
// are safe: fontconfig's look-ups may run on several threads at once, every call names our own
// configuration, never the process's current one, which belongs to the host. A FreeType
// library may be shared between threads only when opening and closing faces is
// serialised, which m_libraryLock does; each face is used by the one conversion that
// made it. Neither library is ever finalised for the process (FcFini): only what this
// service made itself is given back.
class SystemFonts final : public FontService {
 public:
  SystemFonts() {
    m_config = FcInitLoadConfigAndFonts();
    if (FT_Init_FreeType(&m_library) != 0) m_library = nullptr;
  }
  ~SystemFonts() override {
    if (m_library) FT_Done_FreeType(m_library);
    if (m_config) FcConfigDestroy(m_config);
  }
  SystemFonts(const SystemFonts&) = delete;
  SystemFonts& operator=(const SystemFonts&) = delete;

  std::unique_ptr<FontFace> CreateFont(const FontRequest& request) override {
    if (!m_config) return nullptr;
    std::u16string face = request.face.substr(0, kMaxFaceUnits);
    if (size_t nul = face.find(u'\0'); nul != std::u16string::npos) face.resize(nul);
    if (face.empty()) return nullptr;
    const std::string family = ToUtf8(face);

    // Built field by field: the family is a plain string value, never parsed.
    PatternPtr pattern(FcPatternCreate());
    if (!pattern) return nullptr;
    if (!FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str())))
      return nullptr;
    if (request.weight >= 600) FcPatternAddInteger(pattern.get(), FC_WEIGHT, FC_WEIGHT_BOLD);
    if (request.italic) FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ITALIC);
    if (!FcConfigSubstitute(m_config, pattern.get(), FcMatchPattern)) return nullptr;
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    PatternPtr match(FcFontMatch(m_config, pattern.get(), &result));
    if (!match) return nullptr;

    // The text face: the matched font's first family, which fontconfig puts first for
    // the user's language, whichever of its names it was asked by; then its other names.
    std::vector<std::u16string> families;
    FcChar8* value = nullptr;
    for (int i = 0; i < kMaxFamilies && FcPatternGetString(match.get(), FC_FAMILY, i, &value) == FcResultMatch; ++i) {
      std::u16string family = FromUtf8(reinterpret_cast<const char*>(value));
      family.resize(std::min(family.size(), kMaxFaceUnits));
      if (i == 0 && family.empty()) return nullptr;
      families.push_back(std::move(family));
    }
    if (families.empty()) return nullptr;

    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) file = nullptr;
    if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    return std::make_unique<SystemFontFace>(m_library, m_libraryLock, std::move(families),
                                            reinterpret_cast<const char*>(file), index);
  }

 private:
  FcConfig* m_config = nullptr;
  FT_Library m_library = nullptr;
  std::mutex m_libraryLock;  // around FT_New_Face and FT_Done_Face
};

// Set by tests only, while no conversion runs; conversions only read it.
FontService* g_override = nullptr;

// GDI charsets of the code-page bits of a font signature, lowest bit first.
struct CodePageCharset {
  uint8_t bit;
  uint8_t charset;
};
constexpr CodePageCharset kCodePageCharsets[] = {
    {0, 0},    {1, 238},  {2, 204},  {3, 161},  {4, 162},  {5, 177},  {6, 178},  {7, 186},
    {8, 163},  {16, 222}, {17, 128}, {18, 134}, {19, 129}, {20, 136}, {21, 130}, {31, 2},
};

}  // namespace

FontService& SystemFontService() {
  static SystemFonts service;
  return service;
}

FontService& CurrentFontService() { return g_override ? *g_override : SystemFontService(); }

FontService* SetFontService(FontService* service) noexcept {
  FontService* previous = g_override;
  g_override = service;
  return previous;
}

bool ParseOs2Table(const std::vector<uint8_t>& table, FontSignatureInfo& signature,
                   std::array<uint8_t, 10>& panose, int16_t& familyClass) {
  // Version 0 ends at 78 bytes; the code-page ranges need version 1 and 86 bytes.
  constexpr size_t kFamilyClass = 30, kPanose = 32, kUnicodeRanges = 42, kCodePages = 78;
  if (table.size() < kUnicodeRanges + 16) return false;
  const uint8_t* p = table.data();
  familyClass = static_cast<int16_t>(LoadBE16(p + kFamilyClass));
  std::memcpy(panose.data(), p + kPanose, panose.size());
  for (size_t i = 0; i < 4; ++i) signature.usb[i] = LoadBE32(p + kUnicodeRanges + 4 * i);
  signature.csb = {};
  if (LoadBE16(p) >= 1 && table.size() >= kCodePages + 8) {
    signature.csb[0] = LoadBE32(p + kCodePages);
    signature.csb[1] = LoadBE32(p + kCodePages + 4);
  }
  return true;
}

uint8_t CharsetFromCodePageBits(uint32_t csb0) noexcept {
  for (const auto& row : kCodePageCharsets)
    if (csb0 & (uint32_t{1} << row.bit)) return row.charset;
  return 0;
}

uint8_t PitchAndFamilyFromClass(const std::array<uint8_t, 10>& panose, int16_t familyClass,
                                bool fixedPitch) noexcept {
  constexpr uint8_t kRoman = 0x10, kSwiss = 0x20, kModern = 0x30, kScript = 0x40, kDecorative = 0x50;
  uint8_t family = 0;
  switch (panose[0]) {
    case 2:  // Latin text: proportion, then serif style
      if (panose[3] == 9) {
        family = kModern;
      } else if (panose[1] >= 11 && panose[1] <= 13) {
        family = kSwiss;
      } else if (panose[1] >= 2) {
        family = kRoman;
      }
      break;
    case 3: family = kScript; break;
    case 4:
    case 5: family = kDecorative; break;
    default: break;
  }
  if (family == 0) {
    switch (familyClass >> 8) {
      case 1: case 2: case 3: case 4: case 5: case 7: family = kRoman; break;
      case 8: family = kSwiss; break;
      case 9: case 12: family = kDecorative; break;
      case 10: family = kScript; break;
      default: family = fixedPitch ? kModern : 0; break;
    }
  }
  return static_cast<uint8_t>(family | (fixedPitch ? 0x00 : 0x01));
}

}  // namespace kw
