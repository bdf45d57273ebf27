// List formats of the export: reading a host list record into a level, and choosing the
// list and instance that a paragraph or style level joins.
#include "export/lists/list_formats.h"

#include <algorithm>

#include "parts/font_registry.h"
#include "util/code_pages.h"

namespace kw {
namespace {

constexpr char16_t kDefaultBullet = 0xF0B7;  // the Symbol font's bullet

// Matches the rule SuffixValue applies to a level in use: 0 and 1 mean nothing after the number,
// 32 a space, other values a tab.
bool IsTabSuffix(uint8_t c) { return c >= 2 && c != 32; }

size_t Mix(size_t h, uint64_t v) {
  // 64-bit FNV-style mixing; the fields are small integers.
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h;
}

// A name of a 1-based list; empty for 0, for an index beyond it and without a list.
std::u16string NameAt(const std::vector<std::u16string>* names, uint16_t index) {
  if (!names || index == 0 || index > names->size()) return {};
  return (*names)[index - 1u];
}

// A filler level without kInUse, so a later paragraph or style can still claim it through
// FillLevel. Indents grow by 360 per level with a hanging first line: k = 0 gives 360, k = 2 gives
// 1080.
ExportListLevel DefaultLevel(bool bullet, uint32_t k, uint32_t symbolFont) {
  ExportListLevel l;
  l.level = k;
  l.leftIndent = static_cast<int32_t>(360 * (k + 1));
  l.firstLineIndent = -360;
  l.size = kUnsetListSize;
  if (bullet) {
    l.type = kListBullet;
    l.fontIndex = symbolFont;
    l.value = kDefaultBullet;
    l.flags = lvlflag::kBullet;
  } else {
    l.type = kListDecimal;
    l.value = 1;
    l.suffix = 1;  // "."
  }
  return l;
}

}  // namespace

size_t ListLevelKeyHash::operator()(const ListLevelKey& k) const noexcept {
  size_t h = 0;
  // Each field that the key's == compares goes in, in a fixed order, since Mix depends on order.
  // The five byte fields share one word at separate byte positions; they are widened to 64 bits
  // first because underline is shifted by 32.
  for (uint64_t v : {uint64_t{k.level}, uint64_t{k.type}, uint64_t{k.value}, uint64_t{k.fontIndex},
                     uint64_t{k.prefix}, uint64_t{k.suffix}, uint64_t{k.colour}, uint64_t{k.shading},
                     static_cast<uint64_t>(static_cast<uint32_t>(k.size)),
                     static_cast<uint64_t>(static_cast<uint32_t>(k.tabLeft)),
                     static_cast<uint64_t>(static_cast<uint32_t>(k.tabFirst)),
                     uint64_t{k.suffixChar} | uint64_t{k.bold} << 8 | uint64_t{k.italic} << 16 |
                         uint64_t{k.strike} << 24 | uint64_t{k.underline} << 32})
    h = Mix(h, v);
  return h;
}

// The hash is worked out once here, with the list number mixed in, so that growing the table never
// walks the key's fields again.
ExportListTable::OverrideKey::OverrideKey(uint32_t l, const ListLevelKey& k)
    : list(l), key(k), hash(Mix(ListLevelKeyHash{}(k), l)) {}

// Fields that don't count for a kind stay 0 and so can't tell two levels apart. For numbers the
// start value and font are left out: a paragraph counted as 4 has the same key as a level that
// starts at 1, which lets it stay in that list. A bullet's value is its character and does count.
ListLevelKey MakeListLevelKey(const ExportListLevel& l) {
  ListLevelKey k{};
  k.level = l.level;
  k.type = l.type;
  k.size = l.size;
  k.suffixChar = l.suffixChar;
  // With a tab after the number the tab stop goes where the indents put it.
  if (IsTabSuffix(l.suffixChar)) {
    k.tabLeft = l.leftIndent;
    k.tabFirst = l.firstLineIndent;
  }
  k.colour = l.colour;
  k.shading = l.shading;
  // The same threshold as the w:b that WriteListLevel writes, so weights 400 and 600 share a level
  // while 700 does not.
  k.bold = l.weight >= 700;
  if (l.IsBullet()) {
    k.value = l.value;
    k.fontIndex = l.fontIndex;
  } else {
    k.prefix = l.prefix;
    k.suffix = l.suffix;
    k.italic = l.italic != 0;
    k.strike = l.strike != 0;
    k.underline = l.underline & 7;
  }
  return k;
}

bool ListLevelsMatch(const ExportListLevel& a, const ExportListLevel& b) {
  return b.InUse() && a.level == b.level && MakeListLevelKey(a) == MakeListLevelKey(b);
}

bool ReadHostListFormat(ExportListLevel& out, const ListSource& source, uint32_t symbolFont) {
  const HostParagraphFormatExt& rec = source.record;
  if (rec.listKind < kListBullet || rec.listKind > kListLowerRoman) return false;
  ExportListLevel l;
  l.type = rec.listKind;
  l.leftIndent = source.leftIndent;
  l.firstLineIndent = source.firstLineIndent;
  l.fontIndex = source.fontIndex;
  l.colour = source.numberColour;
  l.shading = source.numberShading;
  l.weight = static_cast<uint16_t>(source.number.font.weight);
  l.italic = source.number.font.italic;
  l.underline = source.number.font.underline;
  l.strike = source.number.font.strike;
  l.suffixChar = rec.separator;
  const int32_t height = source.number.font.height;
  // Half-points, rounded from a negative height: -240 gives 245 / 10 = 24. The lower bound of 1
  // keeps a tiny height from becoming 0, which would be written as no size; a height of 0 or more
  // takes 24.
  l.size = height < 0 ? std::max((5 - height) / 10, 1) : 24;
  if (source.styleIndex != 0) {
    l.flags |= lvlflag::kStyle;
    l.styleIndex = source.styleIndex;
  }
  const uint8_t hostFlags = static_cast<uint8_t>(rec.value5 & 0xFF);
  // Read as signed, so a stored 0xFFFF is -1 and fails the > 0 tests below. The field is a start
  // value for numbers but a size for bullets.
  const int32_t value14 = static_cast<int16_t>(rec.value14);
  const bool bullet = rec.listKind == kListBullet;
  if (bullet) {
    l.fontIndex = symbolFont;
    l.flags |= lvlflag::kBullet;
    // The character is moved into the private-use range at 0xF000: 0xB7 becomes 0xF0B7, the same
    // as the default that 0 selects.
    l.value = rec.value13 ? 0xF000u + rec.value13 : kDefaultBullet;
    if (value14 > 0) l.size = std::max((value14 + 5) / 10, 1);
    // Only marked here, because finding the font needs the font table; OwnBulletFont does it
    // afterwards.
    if (rec.value20 != 0 && rec.nameIndex22 != 0) l.flags |= lvlflag::kOwnBulletFont;
  } else {
    if (hostFlags & 0x1) l.flags |= lvlflag::kRestart;
    if (hostFlags & 0x8) l.flags |= lvlflag::kOutline;
    // A negative start from the host counts as none (w:start then says 1).
    l.value = value14 > 0 ? static_cast<uint32_t>(value14) : 0;
  }
  const uint16_t level = rec.listLevel;
  // The record counts levels from 1, so 1..9 become 0..8, and 0 is taken as the top level too.
  // From 10 on a bullet is held at the deepest level, while a number is refused.
  if (level >= 10) {
    if (!bullet) return false;
    l.level = 8;
  } else {
    l.level = level == 0 ? 0 : level - 1u;
  }
  l.flags |= lvlflag::kInUse;
  // Assigned only on success, so a refused record leaves the caller's level as it was.
  out = l;
  return true;
}

std::u16string_view NumberFormatName(uint32_t type) {
  switch (type) {
    case 2: return u"bullet";
    case 3: return u"decimal";
    case 4: return u"lowerLetter";
    case 5: return u"upperLetter";
    case 6: return u"upperRoman";
    case 7: return u"lowerRoman";
    default: return u"none";
  }
}

// Both containers must be emptied together, as the map's keys are views into m_strings. Adding "."
// first makes it number 1, the suffix that DefaultLevel sets without looking it up.
void ListStringTable::ResetWithDot() {
  m_strings.clear();
  m_numbers.clear();
  FindOrAdd(u".");
}

uint32_t ListStringTable::FindOrAdd(std::u16string_view text) {
  if (text.empty()) return 0;
  if (auto it = m_numbers.find(text); it != m_numbers.end()) return it->second;
  m_strings.emplace_back(text);
  const auto number = static_cast<uint32_t>(m_strings.size());
  // The key must view the stored copy and not `text`, which may belong to a temporary of the
  // caller. Adding to the end of a deque leaves the earlier strings in place, so older keys stay
  // valid.
  m_numbers.emplace(std::u16string_view(m_strings.back()), number);
  return number;
}

// With prefix "(" and suffix ")" level 1 gives "(%2)" and returns 3. The digit is a single
// character, which holds because levels run from 0 to 8.
size_t BuildLevelText(const ExportListLevel& level, const ListStringTable& strings, std::u16string& text) {
  text.clear();
  if (level.IsBullet()) {
    text.push_back(static_cast<char16_t>(level.value));
    return 1;
  }
  auto string = [&](uint32_t index) -> std::u16string_view {
    return index >= 1 && index <= strings.Count() ? std::u16string_view(strings.At(index)) : std::u16string_view();
  };
  text += string(level.prefix);
  text += u'%';
  text += static_cast<char16_t>(u'1' + level.level);
  const size_t length = text.size();
  text += string(level.suffix);
  return length;
}

// Two default number levels give "%1.%2." with ends 3 and 6, so a caller can cut out one level's
// own text. Ends at or beyond `count` stay 0.
void BuildCompoundLevelText(const std::array<ExportListLevel, kListLevels>& levels, const ListStringTable& strings,
                            std::u16string& text, std::array<size_t, kListLevels>& ends, size_t count) {
  text.clear();
  ends.fill(0);
  std::u16string own;
  for (size_t k = 0; k < std::min(count, kListLevels); ++k) {
    BuildLevelText(levels[k], strings, own);
    text += own;
    ends[k] = text.size();
  }
}

// ---- The table ------------------------------------------------------------------------

void ExportListTable::ResetListState() { m_states = {}; }

void ExportListTable::OwnBulletFont(ExportListLevel& level, const ListSource& source, ExportFontTable& fonts) {
  const std::u16string face = NameAt(source.names, source.record.nameIndex22);
  const uint32_t index = face.empty() ? 0 : fonts.RegisterFontByName(face, 0, 0, true);
  const ExportFont* font = fonts.Entry(index);
  // Without a font entry the level keeps the Symbol font and the character that ReadHostListFormat
  // chose.
  if (!font) return;
  // The type stays kListBullet, so IsBullet() still holds for a level whose kBullet flag is
  // cleared here.
  level.flags &= ~(lvlflag::kBullet | lvlflag::kOwnBulletFont);
  level.fontIndex = index;
  level.value = source.record.value20;
  if (font->charset == 2) {
    level.flags |= lvlflag::kBullet;
    level.value = UnicodeToSymbolPrivateUse(static_cast<char16_t>(source.record.value20));
  }
}

void ExportListTable::InternListLevelStrings(ExportListLevel& level, const ListSource& source) {
  auto text = [&](uint16_t index, uint16_t literal) {
    std::u16string s = NameAt(source.names, index);
    // A named string wins over the single character in the record; character codes 0 and 1 mean no
    // text, which FindOrAdd turns into number 0.
    if (s.empty() && literal >= 2) s.assign(1, static_cast<char16_t>(literal));
    return s;
  };
  level.prefix = m_strings.FindOrAdd(text(source.record.nameIndex16, source.record.value9));
  level.suffix = m_strings.FindOrAdd(text(source.record.nameIndex18, source.record.value11));
}

// This may move m_instances, so references into it must be taken after the call, as UseOverride
// does. References into m_lists stay good.
uint32_t ExportListTable::NewInstance(uint32_t list) {
  m_instances.push_back(ExportListInstance{list, 0, 0, {}});
  const auto number = static_cast<uint32_t>(m_instances.size());
  ExportList& l = m_lists[list - 1];
  l.instances.push_back(number);
  if (l.firstInstance == 0) {
    // The first instance stands for the list's own levels: it never takes an override.
    l.firstInstance = number;
    l.freeFrom.fill(1);
  }
  l.lastInstance = number;
  return number;
}

// The bit keeps UseOverride from later putting an override at this level on an instance whose
// paragraphs already show the list's own look.
ListResult ExportListTable::Plain(uint32_t instance, uint32_t level) {
  m_instances[instance - 1].plainLevels |= static_cast<uint16_t>(1u << level);
  return {instance, level};
}

// For a bullet list the two indexes must change together: the list leaves the unused set of this
// level and enters the set of its new key. The multilevel flag matters to the part, which writes
// only level 0 without it.
void ExportListTable::FillLevel(uint32_t list, const ExportListLevel& level) {
  ExportList& l = m_lists[list - 1];
  l.levels[level.level] = level;
  if (level.level > 0) l.flags |= listflag::kMultilevel;
  if (l.flags & listflag::kBulletList) {
    m_bulletFree[level.level].erase(list);
    m_bulletLevels[MakeListLevelKey(level)].insert(list);
  }
}

ListResult ExportListTable::NewList(const ExportListLevel& level, bool style, const ListNumberingState* state) {
  const bool bullet = level.IsBullet();
  ExportList list;
  for (uint32_t k = 0; k < kListLevels; ++k) list.levels[k] = DefaultLevel(bullet, k, m_symbolFont);
  if (bullet) list.flags |= listflag::kBulletList;
  if (level.flags & lvlflag::kOutline) {
    list.flags |= listflag::kCompoundTexts | listflag::kMultilevel;
  } else if (level.level > 0) {
    list.flags |= listflag::kMultilevel;
  }
  if (style) list.flags |= listflag::kStyleList;
  // A paragraph below the top level continues the higher levels of the list used before
  // them, numbered where the counters stand.
  if (state && !style && level.level > 0) {
    uint32_t previous = 0;
    // Searches upwards from the nearest higher level: for level 3 it tries 2, then 1, then 0, and
    // stops at the first with an instance.
    for (uint32_t j = level.level; j-- > 0 && previous == 0;) previous = state->instance[j];
    if (previous != 0) {
      const ExportList& from = m_lists[m_instances[previous - 1].list - 1];
      for (uint32_t k = 0; k < level.level; ++k) {
        ExportListLevel copy = from.levels[k];
        if (!copy.IsBullet()) {
          // If the top level stands at 3, its copy starts at 3, so the new list shows the higher
          // number unchanged. A kind not yet counted at that level starts at 1.
          const uint32_t counter = state->counters[k][copy.type & 7];
          copy.value = counter ? counter : 1;
        }
        list.levels[k] = copy;
      }
    }
  }
  list.levels[level.level] = level;
  m_lists.push_back(std::move(list));
  const auto number = static_cast<uint32_t>(m_lists.size());
  // Later searches accept only lists with a higher number than this one, so paragraphs don't join
  // lists made up to the style's.
  if (style) m_styleList = number;
  const uint32_t instance = NewInstance(number);
  Plain(instance, level.level);
  if (bullet) {
    const ExportList& l = m_lists.back();
    // Enters all nine levels, each in one index or the other; ChooseBulletList finds lists only
    // through these.
    for (uint32_t k = 0; k < kListLevels; ++k) {
      if (l.levels[k].InUse()) {
        m_bulletLevels[MakeListLevelKey(l.levels[k])].insert(number);
      } else {
        m_bulletFree[k].insert(number);
      }
    }
  }
  return {instance, level.level};
}

ListResult ExportListTable::ChooseBulletList(const ExportListLevel& level, bool style) {
  // The first bullet list after the style list whose level matches; else the first whose
  // level is still unused; else a new one.
  if (auto it = m_bulletLevels.find(MakeListLevelKey(level)); it != m_bulletLevels.end()) {
    if (auto list = it->second.upper_bound(m_styleList); list != it->second.end())
      return Plain(m_lists[*list - 1].firstInstance, level.level);
  }
  std::set<uint32_t>& free = m_bulletFree[level.level];
  if (auto list = free.upper_bound(m_styleList); list != free.end()) {
    // Copied out first, because FillLevel erases this element from the set and the iterator dies
    // with it.
    const uint32_t number = *list;
    FillLevel(number, level);
    return Plain(m_lists[number - 1].firstInstance, level.level);
  }
  return NewList(level, style, nullptr);
}

ListResult ExportListTable::UseOverride(uint32_t list, const ExportListLevel& level, const ListLevelKey& levelKey) {
  // One look-up: a new look enters the table with its instance filled in below.
  const auto [entry, isNew] = m_overrides.try_emplace(OverrideKey(list, levelKey), 0u);
  if (!isNew) return {entry->second, level.level};
  ExportList& l = m_lists[list - 1];
  uint32_t& from = l.freeFrom[level.level];
  const uint16_t bit = static_cast<uint16_t>(1u << level.level);
  while (from < l.instances.size() && (m_instances[l.instances[from] - 1].plainLevels & bit)) ++from;
  uint32_t instance = 0;
  if (from < l.instances.size()) {
    instance = l.instances[from++];
  } else {
    instance = NewInstance(list);
    l.freeFrom[level.level] = static_cast<uint32_t>(l.instances.size());
  }
  ExportListInstance& inst = m_instances[instance - 1];
  // Inserting before the first deeper level keeps the overrides in ascending order.
  auto at = std::find_if(inst.overrides.begin(), inst.overrides.end(),
                         [&](const ExportListLevel& o) { return o.level > level.level; });
  inst.overrides.insert(at, level);
  ++inst.overrideCount;
  entry->second = instance;
  return {instance, level.level};
}

// The tests run from the strongest break to the weakest: start a new list, fill an unused level,
// stay in the last instance, go back to the list's own look, and only then add an override.
ListResult ExportListTable::ChooseNumberedList(ExportListLevel& level, bool style, ListNumberingState& state) {
  const uint32_t last = state.instance[level.level];
  if (last == 0 || style || (level.flags & lvlflag::kRestart) || state.skipped[level.level])
    return NewList(level, style, &state);
  const uint32_t list = m_instances[last - 1].list;
  if (list <= m_styleList) return NewList(level, style, &state);
  ExportList& l = m_lists[list - 1];
  const ExportListLevel& own = l.levels[level.level];
  if (!own.InUse()) {
    FillLevel(list, level);
    return Plain(l.firstInstance, level.level);
  }
  const ExportListLevel* override = m_instances[last - 1].Override(level.level);
  const ExportListLevel& current = override ? *override : own;
  // (ListLevelsMatch, with the level's key made once: both compared levels are in use.)
  const ListLevelKey key = MakeListLevelKey(level);
  if (key == MakeListLevelKey(current)) return override ? ListResult{last, level.level} : Plain(last, level.level);
  if (override && key == MakeListLevelKey(own)) return Plain(l.firstInstance, level.level);
  if (level.type != current.type) return NewList(level, style, &state);
  // The same kind of number in another look: an instance of the list whose override at
  // this level has that look, numbered on from where the list stands.
  level.value = current.value;
  return UseOverride(list, level, key);
}

ListResult ExportListTable::RegisterListFormat(const ListSource& source, ExportFontTable& fonts, uint32_t symbolFont) {
  m_symbolFont = symbolFont;
  ExportListLevel level;
  if (!ReadHostListFormat(level, source, symbolFont)) return {};
  const bool style = source.styleIndex != 0;
  // The font and texts must be settled before a list is chosen, since the bullet's character and
  // font and the number's prefix and suffix are part of the key.
  if (level.flags & lvlflag::kOwnBulletFont) OwnBulletFont(level, source, fonts);
  const bool bullet = level.IsBullet();
  if (!bullet) InternListLevelStrings(level, source);

  // Plain and outline numbering count apart, so paragraphs of one kind between those of the other
  // don't disturb them.
  ListNumberingState& state = m_states[(level.flags & lvlflag::kOutline) ? 1 : 0];
  if (!bullet && !style) {
    // The number this paragraph shows: one more than the last at this level, unless it
    // restarts or nothing was counted yet; deeper levels start again.
    uint32_t& counter = state.counters[level.level][level.type & 7];
    if (!(level.flags & lvlflag::kRestart) && counter != 0) level.value = counter + 1;
    counter = level.value;
    for (uint32_t d = level.level + 1; d < kListLevels; ++d) state.counters[d].fill(0);
  }

  const ListResult result = bullet ? ChooseBulletList(level, style) : ChooseNumberedList(level, style, state);

  if (style) {
    m_states = {};
  } else if (!bullet) {
    // Going from depth 0 to level 3 marks levels 1 and 2, so a later paragraph at one of them gets
    // a new list instead of joining this one.
    for (uint32_t k = state.depth + 1; k < level.level; ++k) state.skipped[k] = 1;
    // Deeper levels inherit the instance too: after a paragraph at level 0, one at level 1 finds
    // this list and can fill its unused level. Bullets leave the state alone, so they don't
    // interrupt a numbered list.
    for (uint32_t k = level.level; k < kListLevels; ++k) {
      state.skipped[k] = 0;
      state.instance[k] = result.instance;
    }
    state.depth = level.level;
  }
  return result;
}

}  // namespace kw
