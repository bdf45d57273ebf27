// The numbering part on import: its handlers, the analysis of each level's text, the levels
// shared through w:tmpl at the end of the part, and the reset of the counters.
#include "parts/numbering_import.h"

#include <algorithm>
#include <unordered_map>

#include "frame/error.h"
#include "import/import.h"
#include "import/value_lists.h"
#include "parts/document_parts.h"
#include "util/measures.h"
#include "util/sorted_table.h"
#include "util/unique_string_table.h"
#include "util/value_parsers.h"

namespace kw {

namespace {

// Only "%1" to "%9" count; "%0", "%%" and a "%" at the very end are ordinary characters. The first
// test keeps the read of text[i + 1] in range.
bool IsPlaceholder(std::u16string_view text, size_t i) {
  return i + 1 < text.size() && text[i] == u'%' && text[i + 1] >= u'1' && text[i + 1] <= u'9';
}

// A decimal id as the paragraphs read theirs (w:numId of w:numPr), so that both sides agree
// on a value such as -1.
bool ParseDecimalId(std::u16string_view text, uint32_t& id) {
  // The value is read signed and then reinterpreted, so "-1" becomes 0xFFFFFFFF. On failure `id`
  // keeps what the caller preset, which is how a missing or unreadable id ends up as 0.
  int32_t v = 0;
  if (!ParseInt32(text, v)) return false;
  id = static_cast<uint32_t>(v);
  return true;
}

void ResetLevelCounters(NumberingLevel& level) { level.ResetCounter(); }

}  // namespace

// One shared empty list, so that the property accessors can return a reference even when a level
// has no definition.
const PropertyList& NumberingLevel::Empty() {
  static const PropertyList kEmpty;
  return kEmpty;
}

// Clears just the usage bits; what was learnt from the document, such as kLegal or kHigherFirst,
// has to survive a restart.
void NumberingLevel::ResetCounter() {
  flags &= ~lvlflag::kUsage;
  counter = start;
  restartMarker = 0;
}

// When overrides are listed from level 0 without gaps, level k sits at index k and the first test
// finds it; otherwise the entries are scanned. The pointer goes into a vector, so adding an entry
// can invalidate it.
LevelOverrideEntry* NumberingInstance::FindEntry(uint32_t ilvl) {
  if (ilvl < entries.size() && entries[ilvl].ilvl == ilvl) return &entries[ilvl];
  for (auto& e : entries)
    if (e.ilvl == ilvl) return &e;
  return nullptr;
}

// Relies on abstractsById being sorted with unique ids: ReadAbstractNum drops repeated ids and
// FinishNumberingRecords sorts. Until the latter has run the index is not filled for this part.
AbstractNumbering* NumberingState::FindAbstract(uint32_t id) {
  auto it = std::lower_bound(abstractsById.begin(), abstractsById.end(), id,
                             [](const AbstractNumbering* a, uint32_t v) { return a->id < v; });
  return it != abstractsById.end() && (*it)->id == id ? *it : nullptr;
}

NumberingInstance* NumberingState::FindInstance(uint32_t numId) {
  // Instances are mostly numbered 1, 2, 3 ...: look at numId - 1 first.
  const uint64_t guess = uint64_t{numId} - 1;
  // With ids 1, 2, 5, id 2 is found at once at index 1, while id 5 guesses index 4, which is out
  // of range, and falls to the binary search. Id 0 would wrap the guess around, hence its own
  // test.
  if (numId != 0 && guess < instancesById.size() && instancesById[guess]->numId == numId) return instancesById[guess];
  auto it = std::lower_bound(instancesById.begin(), instancesById.end(), numId,
                             [](const NumberingInstance* n, uint32_t v) { return n->numId < v; });
  return it != instancesById.end() && (*it)->numId == numId ? *it : nullptr;
}

// The flag keeps each record in the list once. ResetListCounters visits only these lists, so code
// that advances a counter must mark its record here or the counter will not restart.
void NumberingState::MarkUsed(AbstractNumbering* a) {
  if (a && !a->used) {
    a->used = true;
    usedAbstracts.push_back(a);
  }
}

void NumberingState::MarkUsed(NumberingInstance* n) {
  if (n && !n->used) {
    n->used = true;
    usedInstances.push_back(n);
  }
}

int32_t ParseNumberFormat(std::u16string_view text) { return FindSortedName(text, vals::kNumberFormat); }

uint32_t ParseLevelSuffix(std::u16string_view text) {
  if (text == u"space") return 32;
  if (text == u"tab") return 9;
  return 1;
}

// An unknown value gives 2, whereas a list without the element keeps the record's default of 1.
uint32_t ParseMultiLevelType(std::u16string_view text) {
  if (text == u"hybridMultilevel") return 0;
  if (text == u"multilevel") return 1;
  return 2;
}

// One walk from left to right finds the level's own placeholder and what surrounds it. For
// "%1.%2)" at ilvl 1, "%1" sets kHigherFirst, "%2" at index 3 gives position 4, and the closing
// ")" becomes `after`; being a single character, it makes no suffix string.
void AnalyseLevelText(NumberingLevel& level, std::u16string& text, uint32_t ilvl, UniqueStringTable& names) {
  // A bullet's text is not searched for placeholders and its start value is not raised to 1;
  // position stays 0.
  if (level.format == numfmt::kBullet) {
    level.counter = level.start;
    return;
  }
  if (level.start < 1) level.start = 1;
  // An empty text keeps its number format, unlike a text that has characters but no placeholder,
  // which becomes a bullet below.
  if (text.empty()) {
    level.counter = level.start;
    return;
  }
  bool anyPlaceholder = false;
  size_t own = std::u16string::npos;
  // The loop has no step of its own: after an erase the following text has moved to `i` and must
  // be looked at from there.
  for (size_t i = 0; i < text.size();) {
    if (!IsPlaceholder(text, i)) {
      ++i;
      continue;
    }
    // Set before the depth test, so a text whose only placeholder is a deeper one, such as "%3" at
    // ilvl 0, ends up empty but does not turn into a bullet.
    anyPlaceholder = true;
    const uint32_t p = static_cast<uint32_t>(text[i + 1] - u'1');
    if (p > ilvl) {
      text.erase(i, 2);  // a deeper level's number has no place here
      continue;
    }
    // A kept placeholder after the own one, even a repeat of it, means the rest of the text is not
    // a fixed string. Only the character right behind the own number is recorded: "%2.%1)" at ilvl
    // 1 gives '.', and no suffix string.
    if (own != std::u16string::npos) {
      if ((level.flags & lvlflag::kPlaceholderAfter) == 0) {
        level.flags |= lvlflag::kPlaceholderAfter;
        if (own + 2 < text.size()) level.after = text[own + 2];
      }
    } else if (p < ilvl) {
      level.flags |= lvlflag::kHigherFirst;
    } else {
      own = i;
      level.position = static_cast<uint32_t>(i + 1);
      // With a higher number in front, the text before the own one is not constant, so prefix and
      // `before` are left for ConvertLevelTexts. Otherwise "(%1" records just '(' while "No. %1"
      // records ' ' and the prefix string "No. ".
      if ((level.flags & lvlflag::kHigherFirst) == 0 && i > 0) {
        level.before = text[i - 1];
        if (i >= 2) level.prefix = names.FindOrAdd(std::u16string_view(text).substr(0, i));
      }
    }
    i += 2;
  }
  // Done after the walk, when deeper placeholders are gone: "%1.%2" at ilvl 0 has become "%1." and
  // yields '.' as the character after the number.
  if (own != std::u16string::npos) {
    if ((level.flags & lvlflag::kPlaceholderAfter) == 0 && text.size() > own + 2) {
      level.after = text[own + 2];
      if (text.size() - (own + 2) >= 2) level.suffixString = names.FindOrAdd(std::u16string_view(text).substr(own + 2));
    }
  } else {
    // kHigherFirst only has meaning relative to an own placeholder. A text with higher numbers
    // alone, such as "%1." at ilvl 1, keeps its format with position 0; one with no placeholder at
    // all is a fixed text and is treated as a bullet.
    level.flags &= ~lvlflag::kHigherFirst;
    if (!anyPlaceholder) {
      level.format = numfmt::kBullet;
      level.flags &= ~lvlflag::kLegal;
    }
  }
  // Has to follow the correction of `start`, which the counter copies.
  level.counter = level.start;
}

// Example: the level's text is "A%1-(%2" and the level above has "A%1". 'A' is seen above, so the
// cut falls after it; skipping "%1" leaves "-(", which becomes the prefix string, with '(' as the
// character before the number.
DerivedPrefix DeriveLevelPrefix(const NumberingLevel& level, std::span<const NumberingLevel* const> above,
                                UniqueStringTable& names) {
  DerivedPrefix out;
  if (level.position == 0) return out;
  const std::u16string_view text = level.Text();
  const size_t own = std::min<size_t>(level.position - 1, text.size());
  // The characters the levels above write before their own numbers (each text is at most
  // kMaxLevelText units: a sorted list of them is searched).
  std::u16string seenChars;
  for (const NumberingLevel* a : above) {
    // Levels without an own placeholder contribute nothing, since there is no point in their text
    // that counts as "before the number".
    if (!a || a->position == 0) continue;
    const std::u16string_view t = a->Text().substr(0, std::min<size_t>(a->position - 1, a->Text().size()));
    for (size_t i = 0; i < t.size(); ++i) {
      if (IsPlaceholder(t, i)) {
        ++i;
        continue;
      }
      seenChars.push_back(t[i]);
    }
  }
  // The binary search below needs the sorted order; duplicates do no harm.
  std::sort(seenChars.begin(), seenChars.end());
  const auto seen = [&](char16_t c) { return std::binary_search(seenChars.begin(), seenChars.end(), c); };
  size_t cut = 0;
  // No early exit: the last shared character decides the cut. Because the cut lies right after an
  // ordinary character, the second walk never starts inside a placeholder.
  for (size_t i = 0; i < own; ++i) {
    if (IsPlaceholder(text, i)) {
      ++i;
      continue;
    }
    if (seen(text[i])) cut = i + 1;
  }
  std::u16string left;
  for (size_t i = cut; i < own; ++i) {
    if (IsPlaceholder(text, i)) {
      ++i;
      continue;
    }
    left.push_back(text[i]);
  }
  if (!left.empty()) out.before = left.back();
  if (left.size() >= 2) out.prefix = names.FindOrAdd(left);
  return out;
}

void ConvertLevelTexts(AbstractNumbering& abstract, UniqueStringTable& names) {
  // Starts at 1 because the top level has no higher number to include.
  for (size_t k = 1; k < abstract.levels.size(); ++k) {
    NumberingLevel& level = abstract.levels[k];
    // Both are needed: the level directly above has its own number, and this text shows a higher
    // number first. A level that fails either test keeps the prefix and character from
    // AnalyseLevelText.
    if (abstract.levels[k - 1].position == 0 || (level.flags & lvlflag::kHigherFirst) == 0) continue;
    // One such level is enough to mark the whole list.
    abstract.flags |= listflag::kTextsIncludeHigher;
    std::array<const NumberingLevel*, 9> above{};
    for (size_t j = 0; j < k; ++j) above[j] = &abstract.levels[j];
    const DerivedPrefix d = DeriveLevelPrefix(level, std::span(above.data(), k), names);
    level.prefix = d.prefix;
    level.before = d.before;
  }
}

// The order matters: abstracts are sorted first, because the choice of donors and FindAbstract
// depend on it, then levels are converted and shared, and instances are resolved last. The
// pointers stay good because the records live in deques.
void FinishNumberingRecords(NumberingState& state, UniqueStringTable& names) {
  auto& byId = state.abstractsById;
  byId.clear();
  for (auto& a : state.abstracts) byId.push_back(&a);
  std::sort(byId.begin(), byId.end(), [](const AbstractNumbering* a, const AbstractNumbering* b) { return a->id < b->id; });
  state.instancesById.clear();
  for (auto& n : state.instances) state.instancesById.push_back(&n);
  std::sort(state.instancesById.begin(), state.instancesById.end(),
            [](const NumberingInstance* a, const NumberingInstance* b) { return a->numId < b->numId; });
  // The donor of each template value: the first list in id order with levels of its own.
  std::unordered_map<uint32_t, AbstractNumbering*> donors;
  // emplace leaves an existing key alone, so the lowest id wins for each template value.
  for (AbstractNumbering* a : byId)
    if (a->flags & listflag::kOwnLevels) donors.emplace(a->templateValue, a);
  const auto convert = [&](AbstractNumbering& a) {
    ConvertLevelTexts(a, names);
    a.flags |= listflag::kConverted;
  };
  for (AbstractNumbering* ap : byId) {
    AbstractNumbering& a = *ap;
    if (a.flags & listflag::kConverted) continue;
    if (a.flags & listflag::kOwnLevels) {
      convert(a);
      continue;
    }
    auto it = donors.find(a.templateValue);
    // Without a donor the levels stay undefined; the conversion finds nothing to change and just
    // marks the list as done.
    if (it == donors.end()) {
      convert(a);
      continue;
    }
    AbstractNumbering& donor = *it->second;
    // The donor may come later in id order. If list 2 borrows from list 5, list 5 is converted
    // here, before the copy, and the outer loop then skips it.
    if ((donor.flags & listflag::kConverted) == 0) convert(donor);
    // The levels' texts and recorded lists are shared; the counters are the list's own.
    a.levels = donor.levels;
    for (auto& level : a.levels) level.ResetCounter();
    // kOwnLevels is not passed on: the borrowing list still defines no levels itself.
    a.flags |= donor.flags & (listflag::kTextsIncludeHigher | listflag::kConverted);
  }
  // An instance whose abstractNumId matches no list gets a null pointer, so users of `abstract`
  // have to test it.
  for (auto& n : state.instances) n.abstract = state.FindAbstract(n.abstractNumId);
  state.abstractIds = {};
  state.numIds = {};
  state.currentAbstract = state.currentInstance = state.currentEntry = -1;
  state.currentLevel = nullptr;
  state.currentDefinition.reset();
}

void ResetListCounters(CImport& import) {
  NumberingState& s = import.Numbering();
  for (NumberingInstance* n : s.usedInstances) {
    for (auto& level : n->overrideLevels) ResetLevelCounters(level);
    // Clears only the "applied" bit; the "given" bit stays, so the start override can take effect
    // again in the next run of numbering.
    for (auto& e : n->entries) e.flags &= ~2u;
    n->used = false;
  }
  for (AbstractNumbering* a : s.usedAbstracts) {
    for (auto& level : a->levels) ResetLevelCounters(level);
    a->flags &= ~listflag::kStarted;
    a->lastLevel = 0;
    a->overrides.fill(nullptr);
    a->used = false;
  }
  // Emptied together with the `used` flags cleared above. A flag left set would keep MarkUsed from
  // listing the record again, and its counters would miss the next reset.
  s.usedInstances.clear();
  s.usedAbstracts.clear();
  // What the host was told per level starts again too.
  s.lastLevelAt.fill(nullptr);
  for (auto& state : s.hostState) state.fill(HostLevelState{});
}

// ---- The handlers -------------------------------------------------------------------------

void ImportNumberingPart(CImport& import) { import.ImportNumberingPart(); }

void CImport::ImportNumberingPart() {
  // The pass code and handlers are shared state of the import, so this part cannot be started
  // while another pass is active.
  if (m_passCode != pass::kNone) ThrowError(err::kInternal);
  const std::u16string& name = m_related[static_cast<size_t>(RelatedSlot::kNumbering)].name;
  if (name.empty()) return;
  Part part;
  // A part that cannot be read ends here without an error, before the pass code is changed.
  if (!ReadPartByName(name, part)) return;
  m_passCode = pass::kNumbering;
  m_startHandler = Handler(&CImport::ReadNumberingRoot);
  ParsePart(part);
}

void CImport::ReadNumberingRoot() {
  if (!IsWordElement(El::numbering)) return;
  InstallChildHandler(Handler(&CImport::ReadNumberingChildren), Handler(&CImport::FinishNumbering));
}

void CImport::ReadNumberingChildren() {
  const int32_t el = WordElement();
  if (el == Id(El::abstractNum)) ReadAbstractNum();
  else if (el == Id(El::num)) ReadNum();
}

void CImport::ReadAbstractNum() {
  NumberingState& s = m_numbering;
  uint32_t id = 0;
  if (FindAttribute(At::abstractNumId)) ParseDecimalId(m_cursor.value, id);
  if (!s.abstractIds.insert(id).second) return;  // a second definition of the id: ignored with its content
  AbstractNumbering a;
  a.id = id;
  for (uint32_t k = 0; k < 9; ++k) {
    a.levels[k].ilvl = k;
    a.levels[k].restartLevel = static_cast<int32_t>(k);
    // All nine levels exist from the start; this flag tells ReadLevel that a slot is still free
    // for the document's definition.
    a.levels[k].flags = lvlflag::kUndefined;
  }
  s.abstracts.push_back(std::move(a));
  s.currentAbstract = static_cast<int64_t>(s.abstracts.size() - 1);
  InstallChildHandler(Handler(&CImport::ReadAbstractNumChildren), Handler(&CImport::EndAbstractNum));
}

void CImport::ReadAbstractNumChildren() {
  NumberingState& s = m_numbering;
  if (s.currentAbstract < 0) return;
  AbstractNumbering& a = s.abstracts[static_cast<size_t>(s.currentAbstract)];
  const int32_t el = WordElement();
  if (el == Id(El::lvl)) {
    ReadLevel();
  } else if (el == Id(El::multiLevelType)) {
    Take();
    if (FindAttribute(At::val)) a.multiLevelType = ParseMultiLevelType(m_cursor.value);
  } else if (el == Id(El::tmpl)) {
    Take();
    uint32_t v = 0;
    if (FindAttribute(At::val) && ParseHex(m_cursor.value, v, 8)) a.templateValue = v;
  }
}

void CImport::EndAbstractNum() { m_numbering.currentAbstract = -1; }

void CImport::ReadNum() {
  NumberingState& s = m_numbering;
  uint32_t id = 0;
  if (FindAttribute(At::numId)) ParseDecimalId(m_cursor.value, id);
  // Id 0 is refused because in a paragraph it means "no numbering". For a repeated id the first
  // w:num stands, and the later one installs no handlers.
  if (id == 0 || !s.numIds.insert(id).second) return;
  NumberingInstance n;
  n.numId = id;
  s.instances.push_back(std::move(n));
  s.currentInstance = static_cast<int64_t>(s.instances.size() - 1);
  InstallChildHandler(Handler(&CImport::ReadLevelOverride), Handler(&CImport::EndNum));
}

void CImport::ReadLevelOverride() {
  NumberingState& s = m_numbering;
  if (s.currentInstance < 0) return;
  NumberingInstance& n = s.instances[static_cast<size_t>(s.currentInstance)];
  const int32_t el = WordElement();
  if (el == Id(El::abstractNumId)) {
    Take();
    if (FindAttribute(At::val)) ParseDecimalId(m_cursor.value, n.abstractNumId);
  } else if (el == Id(El::lvlOverride)) {
    uint32_t ilvl = 0;
    if (!FindAttribute(At::ilvl) || !ParseDecimalId(m_cursor.value, ilvl)) return;
    // Only levels 0..8 are ever numbered; an override of any other level has no effect.
    if (ilvl > 8) return;
    // A repeated override of a level reuses its entry, which keeps at most one entry per level.
    LevelOverrideEntry* e = n.FindEntry(ilvl);
    if (!e) {
      n.entries.push_back({ilvl, 0, 0, 0});
      e = &n.entries.back();
    }
    // Kept as an index, since growth of the vector would invalidate a pointer.
    s.currentEntry = e - n.entries.data();
    InstallChildHandler(Handler(&CImport::ReadLevelOverrideChild), Handler(&CImport::EndLevelOverride));
  }
}

void CImport::ReadLevelOverrideChild() {
  NumberingState& s = m_numbering;
  if (s.currentInstance < 0 || s.currentEntry < 0) return;
  NumberingInstance& n = s.instances[static_cast<size_t>(s.currentInstance)];
  LevelOverrideEntry& e = n.entries[static_cast<size_t>(s.currentEntry)];
  const int32_t el = WordElement();
  if (el == Id(El::startOverride)) {
    Take();
    int32_t v = 0;
    if (FindAttribute(At::val) && ParseInt32(m_cursor.value, v)) {
      e.startOverride = v;
      // The flag records that a value was given, because 0 is itself a possible start override.
      e.flags |= 1;
    }
  } else if (el == Id(El::lvl)) {
    ReadLevel();
  }
}

// ReadLevel chooses its target by this index, so it must be closed when the override ends.
void CImport::EndLevelOverride() { m_numbering.currentEntry = -1; }

void CImport::EndNum() { m_numbering.currentInstance = -1; }

// Serves both w:lvl of a w:abstractNum and w:lvl inside a w:lvlOverride; the open indexes decide
// where the level goes. The level is stored at once with its defaults, and its children then fill
// it through currentLevel.
void CImport::ReadLevel() {
  NumberingState& s = m_numbering;
  NumberingLevel level;
  bool tentative = false;
  uint32_t ilvl = 0;
  while (NextAttribute()) {
    if (!IsWordNamespaceId(m_cursor.nsId)) continue;
    if (m_cursor.id == Id(At::ilvl)) ParseDecimalId(m_cursor.value, ilvl);
    else if (m_cursor.id == Id(At::tentative)) ParseStOnOff(m_cursor.value, tentative);
  }
  if (tentative) level.flags |= lvlflag::kTentative;
  NumberingLevel* target = nullptr;
  if (s.currentEntry >= 0 && s.currentInstance >= 0) {
    // An override's level takes the entry's level number; a second w:lvl in the same
    // override replaces the first.
    NumberingInstance& n = s.instances[static_cast<size_t>(s.currentInstance)];
    LevelOverrideEntry& e = n.entries[static_cast<size_t>(s.currentEntry)];
    level.ilvl = e.ilvl;
    // The default lets every higher level restart this one: ilvl 2 gets 2, meaning the 1-based
    // levels 1 and 2, and ilvl 0 gets 0, which is never.
    level.restartLevel = static_cast<int32_t>(e.ilvl);
    if (NumberingLevel* existing = n.OverrideLevel(e)) {
      *existing = level;
      target = existing;
    } else {
      n.overrideLevels.push_back(level);
      // Taken after the push_back, so the size is the 1-based index of the new level and 0 stays
      // free for "none".
      e.overrideLevel = static_cast<uint32_t>(n.overrideLevels.size());
      target = &n.overrideLevels.back();
    }
  } else if (s.currentAbstract >= 0) {
    AbstractNumbering& a = s.abstracts[static_cast<size_t>(s.currentAbstract)];
    // Tested before kOwnLevels is set, so a list with nothing but out-of-range levels can still
    // borrow through its template value.
    if (ilvl > 8) return;
    a.flags |= listflag::kOwnLevels;
    NumberingLevel& slot = a.levels[ilvl];
    if ((slot.flags & lvlflag::kUndefined) == 0) return;  // the first w:lvl of a level counts
    level.ilvl = ilvl;
    level.restartLevel = static_cast<int32_t>(ilvl);
    // The fresh level does not carry kUndefined, so this assignment also closes the slot to later
    // definitions.
    slot = level;
    target = &slot;
  } else {
    return;
  }
  s.currentLevel = target;
  s.currentLevelIlvl = target->ilvl;
  s.currentDefinition = std::make_shared<LevelDefinition>();
  InstallChildHandler(Handler(&CImport::ReadLevelChildren), Handler(&CImport::EndLevel));
}

void CImport::ReadLevelChildren() {
  NumberingState& s = m_numbering;
  NumberingLevel* level = s.currentLevel;
  LevelDefinition* def = s.currentDefinition.get();
  if (!level || !def) return;
  const int32_t el = WordElement();
  if (el < 0) return;
  // Returns a pointer into the cursor, to be used before the next attribute is read. Null, for a
  // missing w:val or a foreign namespace, leaves the level's default in place.
  const auto val = [&]() -> const std::u16string* {
    return FindAttribute(At::val) && IsWordNamespaceId(m_cursor.nsId) ? &m_cursor.value : nullptr;
  };
  switch (static_cast<El>(el)) {
    case El::start:
      Take();
      if (const auto* v = val()) ParseInt32(*v, level->start);
      break;
    case El::numFmt:
      Take();
      // A name that is not in the table stores kUnknown, not the decimal default.
      if (const auto* v = val()) level->format = ParseNumberFormat(*v);
      break;
    case El::lvlRestart:
      Take();
      if (const auto* v = val()) ParseInt32(*v, level->restartLevel);
      break;
    case El::pStyle:
      Take();
      if (const auto* v = val()) def->style = *v;
      break;
    case El::isLgl: {
      // An on/off element without w:val is on (Word writes legal numbering so).
      Take();
      const bool on = ReadValOnOff();
      level->flags = on ? (level->flags | lvlflag::kLegal) : (level->flags & ~lvlflag::kLegal);
      break;
    }
    case El::suff:
      Take();
      if (const auto* v = val()) level->suffix = ParseLevelSuffix(*v);
      break;
    case El::lvlText:
      Take();
      while (NextAttribute()) {
        if (!IsWordNamespaceId(m_cursor.nsId)) continue;
        if (m_cursor.id == Id(At::val)) {
          const std::u16string_view v = m_cursor.value;
          // Only stored here; the analysis waits for EndLevel because it also needs w:start and
          // w:numFmt, whatever order the children come in.
          def->text.assign(v.substr(0, std::min(v.size(), kMaxLevelText)));
        } else if (m_cursor.id == Id(At::null)) {
          bool on = false;
          ParseStOnOff(m_cursor.value, on);
          level->flags = on ? (level->flags | lvlflag::kNullText) : (level->flags & ~lvlflag::kNullText);
        }
      }
      break;
    case El::legacy:
      Take();
      // The element alone switches legacy on; only a w:legacy attribute that reads as off takes it
      // back.
      level->flags |= lvlflag::kLegacy;
      while (NextAttribute()) {
        if (!IsWordNamespaceId(m_cursor.nsId)) continue;
        const std::u16string_view v = m_cursor.value;
        if (m_cursor.id == Id(At::legacy)) {
          bool on = true;
          if (ParseStOnOff(v, on) && !on) level->flags &= ~lvlflag::kLegacy;
        } else if (m_cursor.id == Id(At::legacyIndent) || m_cursor.id == Id(At::legacySpace)) {
          int32_t t = 0;
          if (ParseInt64OrTwipsMeasure(v, t))
            (m_cursor.id == Id(At::legacyIndent) ? level->legacyIndent : level->legacySpace) = t;
        }
      }
      break;
    case El::pPr:
      Take();
      // The pending list is shared by paragraph and run properties, so it is emptied before each
      // recording starts.
      m_pendingList.clear();
      InstallChildHandler(Handler(&CImport::RecordParagraphProperty), Handler(&CImport::EndLevelParagraphProperties));
      break;
    case El::rPr:
      Take();
      m_pendingList.clear();
      InstallChildHandler(Handler(&CImport::RecordRunProperty), Handler(&CImport::EndLevelRunProperties));
      break;
    default:
      break;
  }
}

void CImport::EndLevelParagraphProperties() {
  if (m_numbering.currentDefinition) m_numbering.currentDefinition->paragraphProperties = std::move(m_pendingList);
  // A moved-from list has no guaranteed content, so it is cleared explicitly.
  m_pendingList.clear();
}

void CImport::EndLevelRunProperties() {
  if (m_numbering.currentDefinition) m_numbering.currentDefinition->runProperties = std::move(m_pendingList);
  m_pendingList.clear();
}

void CImport::EndLevel() {
  NumberingState& s = m_numbering;
  if (s.currentLevel && s.currentDefinition) {
    // Must come before the definition is handed over: the analysis removes placeholders from the
    // text, and from the next line on the level holds it as const, possibly shared with other
    // lists.
    AnalyseLevelText(*s.currentLevel, s.currentDefinition->text, s.currentLevelIlvl, m_names);
    s.currentLevel->definition = std::move(s.currentDefinition);
  }
  // An override level lives in a vector that a later override can reallocate, so the pointer must
  // not outlive its w:lvl.
  s.currentLevel = nullptr;
  s.currentDefinition.reset();
}

void CImport::FinishNumbering() { FinishNumberingRecords(m_numbering, m_names); }

}  // namespace kw
