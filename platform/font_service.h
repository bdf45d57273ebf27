// The system's fonts as the filter asks about them: which face a request ends up on,
// and what that face reports about itself. The real service sits on fontconfig and
// FreeType; tests swap in a table-driven one (font_service_fake.h), since the fonts
// installed on a machine differ from the host's.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kw {

// What a caller asks for. The face name is data (it comes from documents): services
// must never parse it as a pattern or a query language.
struct FontRequest {
  std::u16string face;          // family name asked for (at most 32 units are used)
  uint8_t charset = 1;          // GDI character set; 1 default, 2 symbol
  uint8_t pitchAndFamily = 0;   // GDI pitch (0x03) and family (0x70) bits
  int16_t height = 0;
  uint16_t weight = 0;          // 0 = not given
  bool italic = false;
};

// Text metrics of a selected face, in the GDI convention: bit 0x01 of pitchAndFamily
// set means a variable-pitch font; 0x70 holds the family.
struct FontMetrics {
  uint8_t charset = 0;
  uint8_t pitchAndFamily = 0;
};

// Unicode-subset and code-page bits of a face (OS/2 ulUnicodeRange1..4 and
// ulCodePageRange1..2), and the character set the service reports for the face.
struct FontSignatureInfo {
  std::array<uint32_t, 4> usb{};
  std::array<uint32_t, 2> csb{};
  uint8_t charset = 0;
};

inline constexpr uint32_t FontTableTag(char a, char b, char c, char d) {
  return (static_cast<uint32_t>(static_cast<uint8_t>(a)) << 24) |
         (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 8) | static_cast<uint8_t>(d);
}
inline constexpr uint32_t kNameTableTag = FontTableTag('n', 'a', 'm', 'e');
inline constexpr uint32_t kOs2TableTag = FontTableTag('O', 'S', '/', '2');

// Largest font table a service hands out; bigger tables are treated as missing.
inline constexpr size_t kMaxFontTableSize = size_t{4} << 20;

// One face after substitution: the font the system would draw a request with.
class FontFace {
 public:
  virtual ~FontFace() = default;
  // The family name of the face actually selected (at most 32 units).
  virtual std::u16string TextFace() const = 0;
  // Every family name the selected face goes by (the text face first): a face may be
  // asked for by a name that is not its first, such as a style-specific family.
  virtual std::vector<std::u16string> FamilyNames() const { return {TextFace()}; }
  // The raw bytes of an sfnt table; false when the face has none (or it is too big).
  virtual bool GetTable(uint32_t tag, std::vector<uint8_t>& out) const = 0;
  // Signature and character set; an all-zero signature means unknown.
  virtual FontSignatureInfo CharsetInfo() const = 0;
  // Outline metrics: false for a face without outlines (then no PANOSE).
  virtual bool OutlineMetrics(FontMetrics& metrics, std::array<uint8_t, 10>& panose) const = 0;
  // Plain text metrics; false when the face cannot report them.
  virtual bool TextMetrics(FontMetrics& metrics) const = 0;
  // Whether the face has a glyph for the character.
  virtual bool HasGlyph(char32_t c) const = 0;
};

class FontService {
 public:
  virtual ~FontService() = default;
  // The face the system substitutes for the request; null when nothing can be selected.
  virtual std::unique_ptr<FontFace> CreateFont(const FontRequest& request) = 0;
};

// The service the filter uses: the one set by SetFontService, else the system's.
FontService& CurrentFontService();
// Replaces the process's font service (tests); null restores the system's. Returns the
// previous override. Not for use while a conversion runs.
FontService* SetFontService(FontService* service) noexcept;

// The system's service over fontconfig and FreeType (one per process).
FontService& SystemFontService();

// Reads a big-endian value from a table; callers check the bounds first.
inline uint16_t LoadBE16(const uint8_t* p) noexcept {
  return static_cast<uint16_t>((p[0] << 8) | p[1]);
}
inline uint32_t LoadBE32(const uint8_t* p) noexcept {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

// What an OS/2 table reports, every read bounded by the table: signature and PANOSE.
// False when the table is too short to hold them (a version-0 table of 78 bytes has no
// code-page ranges; they stay 0).
bool ParseOs2Table(const std::vector<uint8_t>& table, FontSignatureInfo& signature,
                   std::array<uint8_t, 10>& panose, int16_t& familyClass);

// The GDI character set that a face with these code-page bits reports first: symbol
// (2) for a symbol-only face, else the charset of the lowest code-page bit; 0 (ANSI)
// when nothing is known.
uint8_t CharsetFromCodePageBits(uint32_t csb0) noexcept;

// GDI pitch-and-family bits (0x01 set = variable pitch, 0x70 family) from a PANOSE
// classification, the OS/2 family class (0 when unknown) and a fixed-pitch flag.
uint8_t PitchAndFamilyFromClass(const std::array<uint8_t, 10>& panose, int16_t familyClass,
                                bool fixedPitch) noexcept;

}  // namespace kw
