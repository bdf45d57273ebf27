// The import's font list: every font that runs, styles, list levels, fields and symbols
// name, filled from the font table first and from every later name, each through one
// normalisation (known faces get their character set and pitch, the two Japanese system
// faces their other name) and one test against the installed fonts. Also the choice of a
// run's font for each character (font_selection.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/font_service.h"

namespace kw {

class CImport;

// One font of the list. Its first 130 bytes in the host are the joined font record
// (16-bit logical font, zero ANSI face area, UTF-16 face).
struct ImportFontEntry {
  int16_t height = -200;
  int16_t width = 0;
  int16_t escapement = 0;
  int16_t orientation = 0;
  int16_t weight = 400;
  uint8_t italic = 0;
  uint8_t underline = 0;
  uint8_t strikeOut = 0;
  uint8_t charset = 0;  // GDI character set
  uint8_t outPrecision = 0;
  uint8_t clipPrecision = 0;
  uint8_t quality = 2;
  uint8_t pitchAndFamily = 0;
  std::array<char16_t, 32> face{};           // NUL-terminated, at most 31 used
  std::array<char16_t, 32> alternateName{};  // set by the normalisation only
  // Font signature: Unicode subsets usb0-usb3, code pages csb0-csb1.
  std::array<uint32_t, 4> usb{};
  std::array<uint32_t, 2> csb{};
  uint64_t referenceDc = 0;  // the settings record's reference device context (unused here)
  uint8_t tested = 0;          // the glyph test has run
  uint8_t signatureKnown = 0;  // a Unicode-subset bit and a code-page bit are known
  uint8_t checkBox = 0;        // draws U+2610 and U+2612
  int32_t sourceElement = -1;  // element id of the theme font element it was read from
  std::array<char, 4> script{'Z', 'z', 'z', 'z'};

  void SetFace(std::u16string_view name);
  void SetAlternateName(std::u16string_view name);
  std::u16string_view Face() const;
  std::u16string_view AlternateName() const;
  // The 130-byte host font record of this entry.
  std::array<uint8_t, 130> HostRecord() const;
};

// The font the pending run uses: position, language, code page, the code page's
// signature bits and the character set.
struct OutputFontState {
  uint32_t font = 0;
  uint32_t language = 0;
  uint32_t codePage = 1252;
  uint32_t bits = 0x1;
  uint8_t charset = 0;
  bool valid = false;
};

// Character sets already turned into code pages (one system translation per charset).
class CharsetCodePageCache {
 public:
  struct Entry {
    uint32_t codePage = 0;
    uint32_t bits = 0;
    uint8_t charset = 0;
  };
  const Entry* Find(uint8_t charset) const noexcept;
  // The symbol charset goes first (it is asked for most), the others after.
  void Add(const Entry& entry);
  size_t Size() const noexcept { return m_entries.size(); }

 private:
  std::vector<Entry> m_entries;
};

// The check-box font: a font that draws the two check-box glyphs, for check boxes whose
// run font lacks them.
struct CheckBoxFont {
  uint32_t position = 0;  // 1-based; 0 none
  uint8_t charset = 0;
};

namespace detail {

// The list indexed by face name with ASCII letters folded, so that look-ups by name give
// what a walk of the list gives without walking it: for each folded name, the first
// position of each character set among the entries with that face, and the same for
// the entries with that alternate name.
class FontNameIndex {
 public:
  struct Firsts {
    std::vector<std::pair<uint8_t, uint32_t>> byFace;       // charset -> first position
    std::vector<std::pair<uint8_t, uint32_t>> byAlternate;  // charset -> first position
  };
  static constexpr uint32_t kNone = 0xFFFFFFFFu;

  // Brings the index up to the list (entries are only ever appended).
  void Sync(const std::vector<ImportFontEntry>& entries);
  const Firsts* Find(std::u16string_view name) const;
  void Clear();

 private:
  void Add(std::u16string_view name, bool alternate, uint8_t charset, uint32_t position);
  std::unordered_map<std::u16string, Firsts> m_names;
  size_t m_indexed = 0;
};

// What the system answered once for a face: whether it selects a face at all, that
// face's family names, its check-box glyphs and signature.
struct FaceProbe {
  bool selected = false;
  std::vector<std::u16string> families;
  bool checkBox = false;
  FontSignatureInfo signature;
};

}  // namespace detail

struct ImportFontList {
  std::vector<ImportFontEntry> entries;
  OutputFontState output;
  uint32_t defaultFont = 0;  // 0-based
  ImportFontEntry parsed;    // the w:font or theme font being read
  CheckBoxFont checkBox;
  CharsetCodePageCache charsets;
  uint32_t installedCodePages = 0;  // signature bits of the installed code pages
  int8_t macintoshValid = -1;       // whether code page 10000 exists; -1 not asked yet
  uint32_t tableFonts = 0;          // entries the font table's w:font elements added

  // Set by each font choice: the next character with the same selection key (below) gets
  // the same choice without a flush, so the text path may take it along unasked.
  bool choiceRepeats = false;

  detail::FontNameIndex index;
  std::unordered_map<std::u16string, detail::FaceProbe> probes;  // by folded face
  size_t faceQueries = 0;
};

// Faces asked of the system per import at most; later new faces keep their package values.
inline constexpr size_t kMaxImportFontQueries = 1000;

// The 24 known faces: the character set, pitch, face and alternate name they fix.
void NormalizeFontEntry(ImportFontEntry& entry);
// Asks the system (once per face) whether the entry's face is installed; when it is, the
// entry takes the face's signature and check-box flag. Runs once per entry.
void TestFontGlyphCoverage(CImport& import, ImportFontEntry& entry);
// Normalises, tests and appends; the 1-based position.
uint32_t AddImportFont(CImport& import, ImportFontEntry entry);
bool FontEntryHasName(const ImportFontEntry& entry, std::u16string_view name);
bool FontEntryMatchesName(const ImportFontEntry& entry, const char16_t* name);
// 0-based position of the first entry with this name (face or alternate name), a new
// entry with the defaults when there is none.
uint32_t FindOrAddFontByName(CImport& import, std::u16string_view face);
// 0-based position of the parsed font: the first entry of the same name and character
// set (which takes the parsed pitch when it has none), else the parsed font appended.
uint32_t AddParsedFont(CImport& import);
// The installed code pages and the signature bit of the import's default code page.
void InitImportCodePage(CImport& import);

// The position FindOrAddFont returns for a normalised candidate, kNone when no entry has
// its face (or its alternate name) as face: the first entry whose charset is 2 or the
// candidate's, else the first with charset 0, else the first.
uint32_t FindFontForCandidate(CImport& import, const ImportFontEntry& candidate);

// Makes the font of the run's slot for `c` current with the run's language, character set
// and code page; flushes the pending run when the font, the charset or the language
// changes. Returns c.
char16_t SelectFontForCharacter(CImport& import, char16_t c);
// What a character's font choice depends on, given the run's format: its slot rule, its
// class in U+0080-U+00FF, its right-to-left charset and the code pages that hold it.
uint64_t FontSelectionKey(char16_t c) noexcept;
// Fills the state's code page and signature bits from its character set.
void SetCurrentFont(CImport& import, OutputFontState& state);
// Whether a code page of `mask` holds `c`; may give the state a code page, bits and charset.
bool FontCoversCharacter(CImport& import, OutputFontState& state, char16_t c, uint32_t mask);
// The code pages (signature bits) whose character set holds c; 0 when none is known.
uint32_t CodePageCoverage(char16_t c) noexcept;
// The GDI character set of a language's default ANSI code page when it is Hebrew (177) or
// Arabic (178); 0 otherwise.
uint8_t RtlCharsetOfLanguage(uint32_t language) noexcept;

// The entry the host character format starts from.
const ImportFontEntry& CurrentFontEntry(const CImport& import);

}  // namespace kw
