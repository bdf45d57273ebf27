// The number of each numbered paragraph: the level's counter with the list's restart,
// override and skipped-level rules, the level's formats, and the number's text handed to
// the list-number runs of the import.
#include "parts/list_numbers.h"

#include <algorithm>

#include "import/import.h"
#include "parts/font_list.h"
#include "parts/numbering_import.h"
#include "parts/theme_colors.h"
#include "util/code_pages.h"
#include "util/text_helpers.h"
#include "util/unique_string_table.h"

namespace kw {

namespace {

// Flags of the list-number part.
constexpr uint8_t kRestarts = 0x1;
// A level numbered outside style mode ends with exactly one of kRestarts and kContinues, and a
// counted level with exactly one of kWithoutHigher and kWithHigher.
constexpr uint8_t kContinues = 0x2;
constexpr uint8_t kWithoutHigher = 0x4;
constexpr uint8_t kWithHigher = 0x8;
constexpr uint16_t kBulletKind = 2;
constexpr uint8_t kSymbolCharset = 2;

// Matches %1 to %9. "%0" and a percent sign at the end of the text are plain characters.
bool IsPlaceholder(std::u16string_view text, size_t i) {
  return i + 1 < text.size() && text[i] == u'%' && text[i + 1] >= u'1' && text[i + 1] <= u'9';
}

bool HasOverrideLevel(const NumberingInstance& n, uint32_t ilvl) {
  for (const auto& l : n.overrideLevels)
    if (l.ilvl == ilvl) return true;
  return false;
}

// The colours a run of this format gets in the host (style mode: no automatic contrast).
void NumberColours(const CImport& im, const CharacterFormat& cf, uint32_t& colour, uint32_t& shading) {
  // The first colour found wins: the explicit one, then the theme's, then the fixed fallback
  // value.
  colour = cf.colour;
  if (colour == kNoColour) colour = ResolveThemeColor(im, cf.colourTheme);
  if (colour == kNoColour) colour = 0x40000000u;
  shading = cf.highlight;
  if (shading == kNoColour) shading = im.ResolveShadingColor(cf.shading, 0x50000000u);
}

}  // namespace

// Fills the bullet fields from one character of the level's text. Size and font come from the
// current character format, so the level's run properties must already be applied, as
// EmitListNumber does.
void SetupBullet(CImport& im, char16_t c) {
  ListNumberPart& part = im.ListNumber().Part();
  part.SetKindValue(kBulletKind);
  const CharacterFormat& cf = im.CurrentCharacterFormat();
  const int64_t size = cf.size;
  const bool defaultSize = cf.size == im.DefaultCharacterFormat().size;
  // The size is stored times ten and capped at 32767, so 24 becomes 240. The value -1 stands for
  // the document's default size.
  part.Set16(ListNumberPart::kSizeOrValue,
             static_cast<uint16_t>(defaultSize ? -1 : static_cast<int16_t>(std::clamp<int64_t>(size * 10, 0, 32767))));
  const ImportFontEntry& font = CurrentFontEntry(im);
  uint8_t code = 0;
  // Half of a surrogate pair is no character by itself; zero sends it to the Symbol fallback
  // below.
  if (c >= 0xD800 && c <= 0xDFFF) c = 0;
  if (font.charset == kSymbolCharset && c != 0) {
    // Symbol fonts may be addressed through 0xF020 to 0xF0FF: 0xF0B7 becomes byte 0xB7. That byte
    // is kept in code, while c takes the Windows-1252 table's character if the table has one.
    if (c >= 0xF020 && c <= 0xF0FF) c = static_cast<char16_t>(c & 0xFF);
    if (c < 256) {
      code = static_cast<uint8_t>(c);
      if (kWindows1252Table[c] != 0) c = kWindows1252Table[c];
    }
  } else if (c >= 0xF020 && c <= 0xF0FF) {
    // Outside the symbol charset c keeps its private-use value and just the byte is noted.
    code = static_cast<uint8_t>(c & 0xFF);
  } else if (c != 0 && c < 256) {
    code = static_cast<uint8_t>(c);
  }
  std::u16string_view face = font.Face();
  if (face.empty() || c == 0) {
    face = u"Symbol";
    c = 0xB7;
    code = 0xB7;
  }
  const bool symbolFace = EqualsIgnoreCaseAscii(face, u"Symbol");
  // The byte code is stored for the Symbol face alone; other faces get 0 and rely on the character
  // and font name.
  part.Set8(ListNumberPart::kSymbolCode, symbolFace ? code : 0);
  part.Set16(ListNumberPart::kBulletChar, c);
  part.Set16(ListNumberPart::kBulletFont, static_cast<uint16_t>(std::min<uint32_t>(im.Names().FindOrAdd(face), 0xFFFF)));
}

// Finds the level, settles restarts, applies the level's formats, walks its text up to the number,
// and last works out the flags. It changes the numbering state and the current formats, so calls
// must follow paragraph order. When kListNumberWritten is already set, the text is not walked and
// the counter does not advance.
void EmitListNumber(CImport& im) {
  NumberingState& s = im.Numbering();
  UniqueStringTable& names = im.Names();
  ParagraphFormat& pf = im.CurrentParagraphFormat();
  const bool styleMode = (im.ModeFlags() & mode::kStyleMode) != 0;
  const bool alreadyNumbered = (im.ModeFlags() & mode::kListNumberWritten) != 0;
  im.BeginListNumber();
  ListNumberPart& part = im.ListNumber().Part();
  const uint32_t numId = pf.list;
  const uint32_t ilvl = pf.listLevel;

  // List 0 or a level above 8 finds no instance; the part is then still begun and ended, but
  // nothing is counted.
  NumberingInstance* n = numId != 0 && ilvl <= 8 ? s.FindInstance(numId) : nullptr;
  AbstractNumbering* a = n ? n->abstract : nullptr;
  // The level that defines the number (an instance's override level replaces the list's)
  // and the level that counts it (the list's, which its instances share).
  NumberingLevel* level = nullptr;
  NumberingLevel* counter = nullptr;
  uint8_t flags = 0;
  int32_t format = numfmt::kNone;
  bool counted = false;
  bool numbered = false;
  if (n) {
    s.MarkUsed(n);
    s.MarkUsed(a);
    NumberingLevel* own = a ? &a->levels[ilvl] : nullptr;
    if (a) {
      const uint32_t previous = a->lastLevel;
      // Stored one-based, so the old value is also the index of the first level below the last
      // paragraph's. Going from level 0 to level 3, the loop below visits levels 1 and 2.
      a->lastLevel = ilvl + 1;
      std::fill(a->overrides.begin() + ilvl, a->overrides.end(), nullptr);
      if ((a->flags & listflag::kStarted) == 0) {
        a->flags |= listflag::kStarted;
        // A list that opens at level 2 marks levels 0 and 1 as skipped.
        for (uint32_t k = 0; k < ilvl; ++k) a->levels[k].flags |= lvlflag::kSkipped;
      } else {
        for (uint32_t k = previous; k < ilvl; ++k) {
          NumberingLevel& between = a->levels[k];
          // A restart level of 0 means the level never restarts here.
          if (between.restartLevel != 0 && int64_t{between.restartLevel} >= int64_t{between.restartMarker}) {
            // The huge marker records that this restart is done: the test further down will not
            // repeat it, and the next number at a higher level lowers the marker again through
            // std::min.
            between.restartMarker = 0x7FFFFFFF;
            between.counter = between.start;
            between.flags |= lvlflag::kSkipped;
          }
        }
      }
    }
    LevelOverrideEntry* entry = n->FindEntry(ilvl);
    NumberingLevel* over = entry ? n->OverrideLevel(*entry) : nullptr;
    if (over) {
      if (a) a->overrides[ilvl] = over;
      if (own) own->flags &= ~lvlflag::kNumberEmitted;
    }
    // Bit 0 asks for the start override and bit 1 records that it has been applied, so it takes
    // effect once per entry, not at each paragraph.
    if (entry && (entry->flags & 1) && (entry->flags & 2) == 0) {
      entry->flags |= 2;
      flags |= kRestarts;
      if (over) {
        over->counter = over->start;
        over->flags &= ~lvlflag::kCountNext;
      }
      if (own) {
        // The list's shared counter takes the new start. With kCountNext cleared, a start of 5
        // numbers this paragraph 5 and the next 6.
        own->counter = over ? over->start : entry->startOverride;
        own->flags &= ~(lvlflag::kNumberEmitted | lvlflag::kCountNext | lvlflag::kSkipped);
      }
    }
    level = over ? over : own;
    // Level and counter are null together, so testing level below covers both.
    counter = own ? own : over;
  }

  if (level) {
    part.SetLevel(static_cast<uint16_t>(ilvl + 1));
    part.SetSeparator(static_cast<uint8_t>(level->suffix));
    format = (level->flags & lvlflag::kLegal) ? numfmt::kDecimal : level->format;
    counted = format != numfmt::kBullet && format != numfmt::kNone;
    if (counted && !alreadyNumbered) {
      // Levels at this depth and deeper are forgotten, so the search for a higher level cannot
      // meet one from an earlier branch.
      std::fill(s.lastLevelAt.begin() + ilvl, s.lastLevelAt.end(), nullptr);
      s.lastLevelAt[ilvl] = level;
      part.Set16(ListNumberPart::kPrefix, static_cast<uint16_t>(level->prefix));
      part.Set16(ListNumberPart::kSuffix, static_cast<uint16_t>(level->suffixString));
      part.Set16(ListNumberPart::kBefore, level->before);
      part.Set16(ListNumberPart::kAfter, level->after);
      // The first level of a list whose deeper texts include the higher levels' numbers is
      // numbered with them: the host keeps the numbers of such a list apart from plain ones,
      // and the deeper levels take their higher numbers from there.
      if (ilvl == 0 && a && (a->flags & listflag::kTextsIncludeHigher)) flags |= kWithHigher;
      if (level->flags & lvlflag::kHigherFirst) {
        flags |= kWithHigher;
        if (ilvl > 0 && !styleMode) {
          const NumberingLevel* above = nullptr;
          // Takes the nearest higher level on record: at level 3 with nothing at 1 or 2, level 0
          // is used.
          for (uint32_t k = ilvl; k-- > 0 && !above;) above = s.lastLevelAt[k];
          if (above) {
            const DerivedPrefix d = DeriveLevelPrefix(*level, std::span(&above, 1), names);
            part.Set16(ListNumberPart::kPrefix, static_cast<uint16_t>(d.prefix));
            part.Set16(ListNumberPart::kBefore, d.before);
          }
        }
      }
    }
    // Skipped and restarted levels.
    if (counter->flags & lvlflag::kSkipped) {
      // A skipped level counts as having used its current value, so a counter standing at 1 shows
      // 2 here.
      counter->flags |= lvlflag::kCountNext;
      counter->restartMarker = 0;
    }
    counter->flags &= ~lvlflag::kSkipped;
    if (a)
      for (uint32_t k = ilvl; k < 9; ++k) a->levels[k].flags &= ~lvlflag::kSkipped;
    // The marker is the highest level numbered since this one last counted, one-based. With
    // restart level 1, marker 1 restarts the counter, while marker 2 lets it go on.
    if (ilvl > 0 && counter->restartMarker != 0) {
      const uint32_t marker = counter->restartMarker;
      counter->restartMarker = 0;
      if (level->restartLevel != 0 && int64_t{level->restartLevel} >= int64_t{marker}) {
        counter->counter = level->start;
        counter->flags &= ~lvlflag::kCountNext;
        flags |= kRestarts;
      }
    }
    // The level's formats, then its text.
    ApplyParagraphPropertyList(pf, level->ParagraphProperties());
    // Must come before the text walk, because SetupBullet and the font choice for plain text read
    // the current character format.
    ApplyCharacterPropertyList(im.CurrentCharacterFormat(), level->RunProperties(), 0);
    im.StartListNumberRun(0x0001);
    if (styleMode) NumberColours(im, im.CurrentCharacterFormat(), s.numberColour, s.numberShading);
    if (!alreadyNumbered) {
      const std::u16string_view text = level->Text();
      bool placeholderSeen = false;
      for (size_t i = 0; i < text.size(); ++i) {
        if (IsPlaceholder(text, i)) {
          const uint32_t p = static_cast<uint32_t>(text[++i] - u'1');
          placeholderSeen = true;
          // A placeholder for a deeper level has no value here and is passed over.
          if (p > ilvl) continue;
          if (!(a || HasOverrideLevel(*n, p))) continue;
          im.StartListNumberRun(u'1');
          // A higher level's placeholder starts a run but counts nothing. In "%1.%2" at level 1,
          // just %2 reaches the counter.
          if (p < ilvl) continue;
          // The counter moves on just before use, not after, so the first number is the start
          // value itself and the counter always holds the last number given.
          if (counter->flags & lvlflag::kCountNext) ++counter->counter;
          if (im.SetListNumberKind(counter->counter, static_cast<uint32_t>(format))) {
            counter->flags |= lvlflag::kNumberEmitted;
            part.Set16(ListNumberPart::kSizeOrValue, part.Start());
            numbered = true;
          }
          if (counter->flags & lvlflag::kNumberEmitted) counter->flags |= lvlflag::kCountNext;
          if (a) {
            a->deepestLevel = std::max(a->deepestLevel, ilvl);
            // Deeper levels note the highest level numbered above them. After numbers at level 0
            // and then level 1, level 2 still holds marker 1, since the smaller value wins.
            for (uint32_t k = ilvl + 1; k <= a->deepestLevel && k < 9; ++k) {
              NumberingLevel& deeper = a->levels[k];
              deeper.restartMarker = deeper.restartMarker == 0 ? ilvl + 1 : std::min(deeper.restartMarker, ilvl + 1);
              deeper.flags &= ~lvlflag::kSkipped;
            }
          }
          // The walk ends at the level's own number; what follows it is carried by the suffix
          // fields set earlier.
          break;
        }
        const char16_t c = text[i];
        im.StartListNumberRun(c);
        // A bullet uses the first character of the text and ignores the rest.
        if (format == numfmt::kBullet) {
          if (part.KindValue() != kBulletKind) SetupBullet(im, c);
          break;
        }
        // A level without a number format writes its text literally, but stops doing so once a
        // placeholder has been met.
        if (format == numfmt::kNone && !styleMode && !placeholderSeen) {
          im.AppendCharacter(SelectFontForCharacter(im, c), false);
          im.ListNumber().KeepText(1);
        }
      }
    }
  }

  if (counted) {
    if ((flags & kWithHigher) == 0) flags |= kWithoutHigher;
    uint32_t prefix = part.Get16(ListNumberPart::kPrefix);
    // Name numbers are one-based and 0 means no prefix.
    if (prefix != 0 && prefix <= names.Count()) {
      std::u16string_view text = names.At(prefix);
      // The dot after a higher number is dropped from the prefix. Thus ".(" becomes "(", which
      // then fits the single-character field and frees the string field.
      if (!text.empty() && text.front() == u'.') {
        text.remove_prefix(1);
        prefix = names.FindOrAdd(text);
      }
      if (prefix != 0 && text.size() == 1 && text[0] < 256) {
        part.Set16(ListNumberPart::kBefore, text[0]);
        prefix = 0;
      }
    }
    part.Set16(ListNumberPart::kPrefix, static_cast<uint16_t>(std::min<uint32_t>(prefix, 0xFFFF)));
    if (prefix == 0 && part.Get16(ListNumberPart::kBefore) == u'.') part.Set16(ListNumberPart::kBefore, 0);
    // A suffix string takes the place of the single character after the number, so both are never
    // set together.
    if (part.Get16(ListNumberPart::kSuffix) != 0) part.Set16(ListNumberPart::kAfter, 0);
    if (styleMode) {
      ResetListCounters(im);
      if ((flags & kRestarts) == 0) flags |= kContinues;
    } else if (numbered) {
      // The host numbers a level on from the paragraph before unless told to start again:
      // the same list, in sequence, with the same characters goes on.
      HostLevelState& st = s.hostState[(flags & kWithHigher) ? 1 : 0][ilvl];
      // Instances of one list share its identity and can continue each other; an instance without
      // a list stands for itself.
      const void* list = a ? static_cast<const void*>(a) : static_cast<const void*>(n);
      HostLevelState now{list, counter->counter, part.Get16(ListNumberPart::kPrefix), part.Get16(ListNumberPart::kSuffix),
                         static_cast<char16_t>(part.Get16(ListNumberPart::kBefore)),
                         static_cast<char16_t>(part.Get16(ListNumberPart::kAfter))};
      // After 3 in the same list with the same surrounding characters, 4 goes on, while 5 or a
      // changed prefix restarts.
      const bool goesOn = st.list == list && st.value + 1 == now.value && st.prefix == now.prefix &&
                          st.suffix == now.suffix && st.before == now.before && st.after == now.after;
      if (goesOn && (flags & kRestarts) == 0) flags |= kContinues;
      else flags |= kRestarts;
      st = now;
      auto& state = s.hostState[(flags & kWithHigher) ? 1 : 0];
      // Deeper states are cleared so that the first deeper number after this one is told to
      // restart instead of running on from the previous branch.
      std::fill(state.begin() + ilvl + 1, state.end(), HostLevelState{});
    }
  }
  part.Set8(ListNumberPart::kFlags, flags);
  im.EndListNumber();
  if (level) im.ModeWord() |= mode::kListNumberWritten;
}

}  // namespace kw
