// The list formats of an export: the host's per-paragraph list records (from the body and
// from numbered styles) become list definitions and instances that numbering.xml writes,
// with per-story counters so that a paragraph either continues a list or gets an instance
// that restarts it. The table lives on the root exporter, so nested content shares it.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/host_records.h"

namespace kw {

class ExportFontTable;

inline constexpr size_t kListLevels = 9;
inline constexpr int32_t kUnsetListSize = INT32_MIN;  // no w:sz

// Flags of a list level.
namespace lvlflag {
inline constexpr uint32_t kInUse = 1;
inline constexpr uint32_t kStyle = 2;
inline constexpr uint32_t kRestart = 4;
inline constexpr uint32_t kOutline = 8;
inline constexpr uint32_t kBullet = 64;
inline constexpr uint32_t kOwnBulletFont = 128;
}  // namespace lvlflag

// Flags of a list.
namespace listflag {
inline constexpr uint32_t kCompoundTexts = 1;  // a level's text includes the higher levels'
inline constexpr uint32_t kMultilevel = 2;
inline constexpr uint32_t kBulletList = 4;
inline constexpr uint32_t kStyleList = 8;
}  // namespace listflag

// Host list kinds (the list flag of a paragraph format).
inline constexpr uint16_t kListBullet = 2;
inline constexpr uint16_t kListDecimal = 3;
inline constexpr uint16_t kListLowerRoman = 7;

// The prefixes and suffixes of list levels, numbered from 1 in the order they were met;
// "." is always entry 1. Looked up by hash, so that a document with a great many
// distinct texts costs no more per text.
class ListStringTable {
 public:
  ListStringTable() { ResetWithDot(); }
  void ResetWithDot();
  // 0 for an empty text (never added); else the number of the equal text, added when new.
  uint32_t FindOrAdd(std::u16string_view text);
  uint32_t Count() const noexcept { return static_cast<uint32_t>(m_strings.size()); }
  const std::u16string& At(uint32_t number) const { return m_strings.at(number - 1); }

 private:
  std::deque<std::u16string> m_strings;  // a deque keeps added texts in place
  std::unordered_map<std::u16string_view, uint32_t> m_numbers;
};

// What a registration reads: the owner (a style or a paragraph), its indents, the host
// list record, the format of the run that carries the number and the number's colours.
struct ListSource {
  uint32_t styleIndex = 0;  // 1-based for a style, 0 for a paragraph
  int16_t leftIndent = 0;
  int16_t firstLineIndent = 0;
  HostParagraphFormatExt record;
  HostFontSpec number;       // the character format of the number
  uint32_t fontIndex = 0;    // export font of the number (a style's font), 0 none
  uint32_t numberColour = kAutoTextColour;
  uint32_t numberShading = kAutoBackground;
  // The strings that the record's 1-based indexes (16, 18, 22) name: the document
  // record's names for a style, the block's for a paragraph.
  const std::vector<std::u16string>* names = nullptr;
};

struct ExportListLevel {
  uint32_t type = kListDecimal;  // host list kind 2..7
  uint32_t level = 0;            // 0..8
  uint32_t value = 1;            // start value (numbers) or bullet character (bullets)
  int32_t size = kUnsetListSize; // half-points
  uint32_t prefix = 0;           // 1-based in the list-string table, 0 none
  uint32_t suffix = 0;
  int32_t leftIndent = 0;
  int32_t firstLineIndent = 0;   // negative: hanging
  uint32_t styleIndex = 0;       // 1-based style that owns the level, 0 none
  uint32_t flags = 0;            // lvlflag
  uint32_t fontIndex = 0;        // export font of the number or bullet
  uint32_t colour = kAutoTextColour;
  uint32_t shading = kAutoBackground;
  uint16_t weight = 0;
  uint8_t suffixChar = 9;        // 9 tab, 32 space, below 2 nothing
  uint8_t italic = 0;
  uint8_t underline = 0;
  uint8_t strike = 0;
  bool InUse() const noexcept { return (flags & lvlflag::kInUse) != 0; }
  bool IsBullet() const noexcept { return type == kListBullet; }
};

struct ExportList {
  std::array<ExportListLevel, kListLevels> levels;
  uint32_t firstInstance = 0;  // 1-based instance numbers
  uint32_t lastInstance = 0;
  uint32_t flags = 0;          // listflag
  // The instances of this list in number order, and per level the position in that
  // vector before which no instance can take an override at the level any more
  // (overrides go to the first instance that can take one, or come with a new one).
  std::vector<uint32_t> instances;
  std::array<uint32_t, kListLevels> freeFrom{};
};

struct ExportListInstance {
  uint32_t list = 0;  // 1-based
  uint32_t overrideCount = 0;
  // Levels at which paragraphs show the list's own level through this instance: an
  // override there would change numbers already written.
  uint16_t plainLevels = 0;
  // The override levels, by ascending level (most instances have one or none).
  std::vector<ExportListLevel> overrides;
  const ExportListLevel* Override(uint32_t level) const {
    for (const ExportListLevel& o : overrides)
      if (o.level == level) return &o;
    return nullptr;
  }
};

// The counters of one story, for plain or for outline numbering.
struct ListNumberingState {
  std::array<std::array<uint32_t, 8>, kListLevels> counters{};  // last number per level and host kind
  std::array<uint32_t, kListLevels> instance{};  // instance last used per level
  std::array<uint8_t, kListLevels> skipped{};
  uint32_t depth = 0;
};

struct ListResult {
  uint32_t instance = 0;
  uint32_t level = 0;
};

// The fields two levels must share to be one list level (the comparison of
// ListLevelsMatch, as a value that can be hashed).
struct ListLevelKey {
  uint32_t level, type, value, fontIndex, prefix, suffix, colour, shading;
  int32_t size, tabLeft, tabFirst;
  uint8_t suffixChar, bold, italic, strike, underline;
  bool operator==(const ListLevelKey&) const = default;
};
struct ListLevelKeyHash {
  size_t operator()(const ListLevelKey& k) const noexcept;
};
ListLevelKey MakeListLevelKey(const ExportListLevel& level);

// The level read from a source; false when the source is no list (kind outside 2..7, or a
// numbered level above 9). `symbolFont` is the export index of "Symbol".
bool ReadHostListFormat(ExportListLevel& out, const ListSource& source, uint32_t symbolFont);
// Whether `a` can stand for `b`, a level of a list: b in use, same level and the same
// look (bullets: character, font, size, suffix, colours, bold; numbers: kind, size, texts,
// suffix, colours, bold, italic, strike, underline).
bool ListLevelsMatch(const ExportListLevel& a, const ExportListLevel& b);
// "bullet", "decimal", "lowerLetter", "upperLetter", "upperRoman", "lowerRoman", else "none".
std::u16string_view NumberFormatName(uint32_t type);
// A level's text: the bullet alone, or prefix + "%" + level digit + suffix; returns the
// length up to the digit.
size_t BuildLevelText(const ExportListLevel& level, const ListStringTable& strings, std::u16string& text);
// The texts of levels 0..count-1 one after another, with each level's end offset.
void BuildCompoundLevelText(const std::array<ExportListLevel, kListLevels>& levels, const ListStringTable& strings,
                            std::u16string& text, std::array<size_t, kListLevels>& ends, size_t count);

// All lists and instances of one export.
class ExportListTable {
 public:

  // The instance and level for a source; 0/0 when it is no list. For a style the two
  // numbering states are cleared afterwards.
  ListResult RegisterListFormat(const ListSource& source, ExportFontTable& fonts, uint32_t symbolFont);
  // Both numbering states back to zero (at the start of every story).
  void ResetListState();

  const std::vector<ExportList>& Lists() const noexcept { return m_lists; }
  const std::vector<ExportListInstance>& Instances() const noexcept { return m_instances; }
  const ListStringTable& Strings() const noexcept { return m_strings; }
  bool Empty() const noexcept { return m_lists.empty(); }

 private:
  void OwnBulletFont(ExportListLevel& level, const ListSource& source, ExportFontTable& fonts);
  void InternListLevelStrings(ExportListLevel& level, const ListSource& source);
  ListResult ChooseBulletList(const ExportListLevel& level, bool style);
  ListResult ChooseNumberedList(ExportListLevel& level, bool style, ListNumberingState& state);
  // A new list and instance; `state` (numbers only) gives the higher levels to continue.
  ListResult NewList(const ExportListLevel& level, bool style, const ListNumberingState* state);
  uint32_t NewInstance(uint32_t list);
  void FillLevel(uint32_t list, const ExportListLevel& level);
  ListResult UseOverride(uint32_t list, const ExportListLevel& level, const ListLevelKey& key);
  // The result of an instance that shows the list's own level.
  ListResult Plain(uint32_t instance, uint32_t level);

  std::vector<ExportList> m_lists;
  std::vector<ExportListInstance> m_instances;
  ListStringTable m_strings;
  std::array<ListNumberingState, 2> m_states;  // plain, outline
  uint32_t m_styleList = 0;  // 1-based list made last by a style, 0 none
  uint32_t m_symbolFont = 0;

  // Indexes that give the first list or instance the searches would find.
  // Bullet lists by the key of a level in use; bullet lists by a level still unused.
  std::unordered_map<ListLevelKey, std::set<uint32_t>, ListLevelKeyHash> m_bulletLevels;
  std::array<std::set<uint32_t>, kListLevels> m_bulletFree;
  // (list, key of an override level) -> the first instance of the list with that override.
  // The hash is kept with the key: the table grows to one entry per distinct look.
  struct OverrideKey {
    uint32_t list;
    ListLevelKey key;
    size_t hash;
    OverrideKey(uint32_t l, const ListLevelKey& k);
    bool operator==(const OverrideKey& o) const { return hash == o.hash && list == o.list && key == o.key; }
  };
  struct OverrideKeyHash {
    size_t operator()(const OverrideKey& k) const noexcept { return k.hash; }
  };
  std::unordered_map<OverrideKey, uint32_t, OverrideKeyHash> m_overrides;
};

}  // namespace kw
