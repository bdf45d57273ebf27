// The run state around a paragraph's list number: the numbering import writes the level's
// text between Begin and End; the host keeps a computed number in the list-number part of
// the paragraph's format rather than as text, and a bullet or unnumbered level as text
// followed by the level's separator character.
#pragma once

#include <array>
#include <cstdint>

#include "import/format_records.h"
#include "parts/font_list.h"

namespace kw {

// The 32-byte list-number part (bytes 62..93 of the host paragraph format).
struct ListNumberPart {
  static constexpr size_t kSize = 32;
  enum Kind : uint16_t { kTextKept = 1, kDecimal = 3, kLowerLetter = 4, kUpperLetter = 5, kUpperRoman = 6, kLowerRoman = 7 };
  std::array<uint8_t, kSize> bytes{};

  ListNumberPart() { Reset(); }
  // All zero, kind 1, border colour 0x40000000, background 0x50000000.
  void Reset();
  uint16_t KindValue() const { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }
  void SetKindValue(uint16_t kind);
  void SetLevel(uint16_t level);  // 1-based
  uint8_t Separator() const { return bytes[4]; }
  void SetSeparator(uint8_t c) { bytes[4] = c; }
  uint16_t Start() const { return static_cast<uint16_t>(bytes[7] | bytes[8] << 8); }
  void SetStart(uint16_t start);
  // The fields the numbering import fills besides (offsets in the part).
  enum Field : size_t {
    kFlags = 5,        // u8: 1 restarts, 2 continues, 4 without the higher levels, 8 with them
    kBefore = 9,       // u16 character before the number
    kAfter = 11,       // u16 character after it
    kSymbolCode = 13,  // u8 the bullet's code in the Symbol font
    kSizeOrValue = 14, // i16 bullet size (twips, -1 default) or the number's value
    kPrefix = 16,      // u16 name index of the prefix string
    kSuffix = 18,      // u16 name index of the suffix string
    kBulletChar = 20,  // u16
    kBulletFont = 22,  // u16 name index of the bullet's face
  };
  uint16_t Get16(Field f) const { return static_cast<uint16_t>(bytes[f] | bytes[f + 1] << 8); }
  void Set16(Field f, uint16_t v);
  uint8_t Get8(Field f) const { return bytes[f]; }
  void Set8(Field f, uint8_t v) { bytes[f] = v; }
};

class ListNumberRun {
 public:
  // Keeps the run format, the font choice and the text length of the paragraph so far.
  void Begin(const CharacterFormat& format, const OutputFontState& font, uint32_t textLength);
  // The numbering import moves the saved length forward over text it keeps.
  void KeepText(uint32_t units) { m_savedLength += units; }
  uint32_t SavedLength() const { return m_savedLength; }
  ListNumberPart& Part() { return m_part; }

  // The host's numbering kind for the index of the level's w:numFmt (the 63 sorted
  // ST_NumberFormat names); false, storing nothing, for "bullet" and "none".
  bool SetKind(int64_t start, uint32_t numberFormat);

  struct Ending {
    uint32_t textLength = 0;      // the text is cut back to this length
    bool storePart = false;       // copy the part into the paragraph's host format
    char16_t separator = 0;       // append this character (0: nothing)
  };
  // Restores the run format and the font choice. The paragraph's text must reach the saved
  // length: text shorter than what the numbering import said it kept raises code 9 rather
  // than padding the story with its end code.
  Ending End(CharacterFormat& format, OutputFontState& font, uint32_t textLength, bool styleMode) const;

 private:
  ListNumberPart m_part;
  CharacterFormat m_savedFormat;
  OutputFontState m_savedFont;
  uint32_t m_savedLength = 0;
};

}  // namespace kw
