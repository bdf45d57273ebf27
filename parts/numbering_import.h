// The numbering part on import: w:abstractNum and w:num become sorted list records whose
// levels keep their number text analysed into the prefix, number and suffix the host
// needs, and the per-level counters that the list numbers of paragraphs and styles
// advance (parts/list_numbers.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "import/property_list.h"

namespace kw {

class CImport;

// Indexes among the 63 sorted ST_NumberFormat names.
namespace numfmt {
inline constexpr int32_t kUnknown = -1;
inline constexpr int32_t kBullet = 5;
inline constexpr int32_t kDecimal = 13;
inline constexpr int32_t kNone = 48;
}  // namespace numfmt

// Flags of a NumberingLevel.
namespace lvlflag {
inline constexpr uint32_t kTentative = 0x1;
inline constexpr uint32_t kLegal = 0x2;           // w:isLgl: numbered in decimal
inline constexpr uint32_t kLegacy = 0x4;
inline constexpr uint32_t kNullText = 0x8;        // w:lvlText w:null
inline constexpr uint32_t kNumberEmitted = 0x10;  // a number was given at this level
inline constexpr uint32_t kCountNext = 0x20;      // the next number is the counter + 1
inline constexpr uint32_t kSkipped = 0x80;        // passed over by a deeper level
inline constexpr uint32_t kHigherFirst = 0x200;   // a higher level's placeholder stands before the own one
inline constexpr uint32_t kPlaceholderAfter = 0x400;  // another placeholder follows the own one
inline constexpr uint32_t kUndefined = 0x800;     // not defined by the document
// The bits that ResetListCounters clears.
inline constexpr uint32_t kUsage = 0x10 | 0x20 | 0x40 | 0x80 | 0x100;
}  // namespace lvlflag

// Flags of an AbstractNumbering.
namespace listflag {
inline constexpr uint32_t kStarted = 0x1;
inline constexpr uint32_t kTextsIncludeHigher = 0x2;
inline constexpr uint32_t kOwnLevels = 0x4;
inline constexpr uint32_t kConverted = 0x8;
}  // namespace listflag

// A w:lvlText is kept to this many units: the text is walked for every numbered paragraph.
inline constexpr size_t kMaxLevelText = 255;

// What a level definition shares with the levels that take it over through w:tmpl: its
// text, its paragraph style and its recorded properties. Never changed once the w:lvl ends.
struct LevelDefinition {
  std::u16string text;  // w:lvlText, deeper levels' placeholders removed
  std::u16string style;  // w:pStyle
  PropertyList paragraphProperties;
  PropertyList runProperties;
};

struct NumberingLevel {
  uint32_t ilvl = 0;
  int32_t start = 1;
  int32_t format = numfmt::kDecimal;
  int32_t restartLevel = 0;  // w:lvlRestart: restart after a level up to this 1-based one is used; 0 never
  uint32_t suffix = 9;       // 9 tab, 32 space, 1 nothing
  int32_t legacyIndent = 0;
  int32_t legacySpace = 0;
  std::shared_ptr<const LevelDefinition> definition;  // null: empty text and lists
  uint32_t flags = 0;
  // The text analysed: 1-based position of the own placeholder (0 none), the prefix and
  // suffix strings (1-based in the import's name table, 0 none), the characters around it.
  uint32_t position = 0;
  uint32_t prefix = 0;
  uint32_t suffixString = 0;
  char16_t before = 0;
  char16_t after = 0;
  // Counter state.
  int64_t counter = 1;
  uint32_t restartMarker = 0;

  std::u16string_view Text() const { return definition ? std::u16string_view(definition->text) : std::u16string_view(); }
  static const PropertyList& Empty();
  const PropertyList& ParagraphProperties() const { return definition ? definition->paragraphProperties : Empty(); }
  const PropertyList& RunProperties() const { return definition ? definition->runProperties : Empty(); }
  // Counter state back to its start (the definition stays).
  void ResetCounter();
};

struct AbstractNumbering {
  uint32_t id = 0;
  uint32_t multiLevelType = 1;  // 0 hybridMultilevel, 1 multilevel, 2 singleLevel
  uint32_t templateValue = 0;   // w:tmpl
  std::array<NumberingLevel, 9> levels;
  uint32_t lastLevel = 0;     // 1-based level last used, 0 none
  uint32_t deepestLevel = 0;  // deepest 0-based level in use
  uint32_t flags = 0;
  std::array<NumberingLevel*, 9> overrides{};  // the override level in force per level
  bool used = false;  // counters touched since the last ResetListCounters
};

struct LevelOverrideEntry {
  uint32_t ilvl = 0;
  uint32_t overrideLevel = 0;  // 1-based among the instance's override levels, 0 none
  int32_t startOverride = 0;
  uint32_t flags = 0;  // 1 a start override is given, 2 it was applied
};

struct NumberingInstance {
  uint32_t numId = 0;
  uint32_t abstractNumId = 0;
  AbstractNumbering* abstract = nullptr;  // resolved at the end of the part
  std::vector<NumberingLevel> overrideLevels;
  std::vector<LevelOverrideEntry> entries;  // one per level 0..8 that has a w:lvlOverride
  bool used = false;

  LevelOverrideEntry* FindEntry(uint32_t ilvl);
  NumberingLevel* OverrideLevel(const LevelOverrideEntry& e) {
    return e.overrideLevel != 0 && e.overrideLevel <= overrideLevels.size() ? &overrideLevels[e.overrideLevel - 1]
                                                                           : nullptr;
  }
};

// What the host keeps per level about the numbers it was given, to tell a list that goes
// on from one that starts again (two states: plain numbers and numbers whose text
// includes the higher levels').
struct HostLevelState {
  const void* list = nullptr;  // the list record last numbered at this level
  int64_t value = 0;
  uint32_t prefix = 0, suffix = 0;
  char16_t before = 0, after = 0;
};

struct NumberingState {
  // The records in document order (a deque: they never move), and once the part has ended
  // the same records sorted by id.
  std::deque<AbstractNumbering> abstracts;
  std::deque<NumberingInstance> instances;
  std::vector<AbstractNumbering*> abstractsById;
  std::vector<NumberingInstance*> instancesById;
  // While the part is read: the ids met (the first definition of an id wins).
  std::unordered_set<uint32_t> abstractIds;
  std::unordered_set<uint32_t> numIds;
  int64_t currentAbstract = -1;  // index of the w:abstractNum being read
  int64_t currentInstance = -1;
  int64_t currentEntry = -1;  // index of the w:lvlOverride entry being read
  NumberingLevel* currentLevel = nullptr;
  std::shared_ptr<LevelDefinition> currentDefinition;
  uint32_t currentLevelIlvl = 0;
  // Counters touched since the last reset.
  std::vector<AbstractNumbering*> usedAbstracts;
  std::vector<NumberingInstance*> usedInstances;
  // The level last numbered at each depth (for prefixes derived from the level above).
  std::array<const NumberingLevel*, 9> lastLevelAt{};
  std::array<std::array<HostLevelState, 9>, 2> hostState{};
  // Colours of the last list number's run (kept for a style's host record).
  uint32_t numberColour = 0x40000000u;
  uint32_t numberShading = 0x50000000u;

  AbstractNumbering* FindAbstract(uint32_t id);
  NumberingInstance* FindInstance(uint32_t numId);
  void MarkUsed(AbstractNumbering* a);
  void MarkUsed(NumberingInstance* n);
};

// ST_NumberFormat index of the name, -1 when unknown.
int32_t ParseNumberFormat(std::u16string_view text);
// w:suff: 32 space, 9 tab, 1 nothing and anything else.
uint32_t ParseLevelSuffix(std::u16string_view text);
// w:multiLevelType: 0 hybridMultilevel, 1 multilevel, 2 any other value.
uint32_t ParseMultiLevelType(std::u16string_view text);

// Analyses a level's text at the end of its w:lvl (placeholders of deeper levels removed,
// the own placeholder's place, the characters and strings around it); names go into `names`.
class UniqueStringTable;
void AnalyseLevelText(NumberingLevel& level, std::u16string& text, uint32_t ilvl, UniqueStringTable& names);
// The prefix of a level whose text starts with the higher levels' numbers: its text before
// the own placeholder, cut after the last character that the levels above also write before
// their own placeholders, without placeholders. The last character left is the character
// before the number; two or more are the prefix string.
struct DerivedPrefix {
  uint32_t prefix = 0;
  char16_t before = 0;
};
DerivedPrefix DeriveLevelPrefix(const NumberingLevel& level, std::span<const NumberingLevel* const> above,
                                UniqueStringTable& names);
// The level texts of a list whose levels include the higher levels' numbers.
void ConvertLevelTexts(AbstractNumbering& abstract, UniqueStringTable& names);
// Settles the part: levels taken over through w:tmpl, lists sorted and instances resolved.
void FinishNumberingRecords(NumberingState& state, UniqueStringTable& names);

// Restarts every list's numbering at its start value (only the lists used since the last
// call have anything to restart).
void ResetListCounters(CImport& import);

}  // namespace kw
