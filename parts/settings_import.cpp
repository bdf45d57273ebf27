/*
 * Reads the settings XML in one forward parse and stores what it finds in the caller's
 * SettingsPass. The root handler accepts one settings element and installs a child handler, which
 * picks the work by namespace and element name; compat gets a further handler of its own.
 * Attributes are walked through the engine's shared cursor. The filter's own protection element
 * adds its legacy hash only to a record that already has a hash text, so it counts on
 * documentProtection coming earlier. ReadProducerVersion also takes version text from outside the
 * extension element, and the first accepted version wins.
 */
#include "parts/settings_import.h"

#include <string>

#include "import/import.h"
#include "util/measures.h"
#include "util/sorted_table.h"
#include "util/text_helpers.h"
#include "util/value_parsers.h"
#include "xml/sax_engine.h"

namespace kw {

namespace {

using namespace std::string_view_literals;

// Accepts the Transitional and the Strict namespace alike, so both kinds of document go through
// the same branches.
bool IsWord(int32_t ns) { return ns == Id(Ns::WordMain) || ns == Id(Ns::StrictWordMain); }

// Theme colour slots by the value of a w:clrSchemeMapping attribute, sorted by name.
struct SlotName {
  std::u16string_view name;
  uint32_t slot;
};
constexpr std::array<SlotName, 12> kMappingSources{{
    {u"accent1", 0}, {u"accent2", 1}, {u"accent3", 2}, {u"accent4", 3}, {u"accent5", 4}, {u"accent6", 5},
    {u"dark1", 8}, {u"dark2", 9}, {u"followedHyperlink", 10}, {u"hyperlink", 11}, {u"light1", 12},
    {u"light2", 13},
}};
// The lookup by name relies on this order; a name added out of place stops the build here.
static_assert(IsSortedRecords(kMappingSources));

// The slot an attribute of w:clrSchemeMapping maps into, -1 for other attributes.
int32_t MappingTarget(int32_t attributeId) {
  // Targets are named differently from sources: bg1, bg2, t1 and t2 occur only as attributes, the
  // dark and light names only as values.
  struct Target {
    At attribute;
    int32_t slot;
  };
  constexpr Target kTargets[] = {
      {At::accent1, 0}, {At::accent2, 1}, {At::accent3, 2}, {At::accent4, 3},
      {At::accent5, 4}, {At::accent6, 5}, {At::bg1, 6},     {At::bg2, 7},
      {At::followedHyperlink, 10}, {At::hyperlink, 11}, {At::t1, 15}, {At::t2, 16},
  };
  for (const Target& t : kTargets)
    if (Id(t.attribute) == attributeId) return t.slot;
  return -1;
}

// "a.b.c.d": four decimal numbers, the first three followed by '.'; what follows the
// fourth is ignored. False when a number has no digits or there are fewer than four.
bool ParseVersionNumbers(std::u16string_view text, std::array<uint32_t, 4>& out) {
  size_t i = 0;
  for (size_t n = 0; n < 4; ++n) {
    if (n > 0) {
      if (i >= text.size() || text[i] != u'.') return false;
      ++i;
    }
    const size_t start = i;
    // Too many digits do not fail: the unsigned value wraps modulo 2^32.
    uint32_t v = 0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') v = v * 10 + (text[i++] - u'0');
    if (i == start) return false;
    out[n] = v;
  }
  return true;
}

class SettingsReader : public SaxEngine {
 public:
  // The pass is held by reference and must outlive the reader.
  explicit SettingsReader(SettingsPass& pass) : m_pass(pass) { ProbeMsxmlVersion(); }

  void Read(std::span<const uint8_t> xml) {
    m_passCode = 8;
    m_startHandler = Handler(&SettingsReader::ReadSettingsRoot);
    ParseXml(xml);
  }

 private:
  void ReadSettingsRoot() {
    const ElementFrame& f = CurrentFrame();
    // m_rootTaken keeps a second settings element from being taken as the root again.
    if (!IsWord(f.nsId) || f.elementId != Id(El::settings) || m_rootTaken) return;
    m_rootTaken = true;
    InstallChildHandler(Handler(&SettingsReader::ReadSettingsChildren),
                        Handler(&SettingsReader::RestoreParentHandler));
  }

  static void SetFlag(uint32_t& word, uint32_t flag, bool on) { word = on ? (word | flag) : (word & ~flag); }

  // The value of the val attribute in a WordprocessingML namespace, if there is one.
  bool FindWordVal() {
    // On true the cursor still stands on the attribute found, and callers read m_cursor.value
    // right away.
    while (NextAttribute())
      if (m_cursor.id == Id(At::val) && IsWord(m_cursor.nsId)) return true;
    return false;
  }

  void ReadSettingsChildren() {
    const ElementFrame& f = CurrentFrame();
    // Both extension namespaces return even for an unknown element, so a name shared with
    // WordprocessingML is not handled as one of its settings.
    if (f.nsId == Id(Ns::Qx2400)) {
      if (f.elementId == Id(El::qxVer)) ReadProducerVersionElement();
      return;
    }
    if (f.nsId == Id(Ns::Qx2500)) {
      if (f.elementId == Id(El::qxProtect)) ReadFilterProtection();
      return;
    }
    if (!IsWord(f.nsId)) return;
    const int32_t el = f.elementId;
    DocumentSettings& s = m_pass.settings;
    if (el == Id(El::trackRevisions)) {
      SetFlag(s.trackingFlags, DocumentSettings::kTrackRevisions, ReadValOnOff());
    } else if (el == Id(El::doNotTrackFormatting)) {
      SetFlag(s.trackingFlags, DocumentSettings::kDoNotTrackFormatting, ReadValOnOff());
    } else if (el == Id(El::doNotTrackMoves)) {
      SetFlag(s.trackingFlags, DocumentSettings::kDoNotTrackMoves, ReadValOnOff());
    } else if (el == Id(El::bordersDoNotSurroundHeader)) {
      // The element states a negative and the bit a positive, hence the inversion: an element that
      // is on clears 0x2, one that is off sets it. The footer works the same way with 0x4.
      SetFlag(m_pass.pageBorderOptions, 0x2, !ReadValOnOff());
    } else if (el == Id(El::bordersDoNotSurroundFooter)) {
      SetFlag(m_pass.pageBorderOptions, 0x4, !ReadValOnOff());
    } else if (el == Id(El::evenAndOddHeaders)) {
      SetFlag(m_pass.modeWord, mode::kEvenOddHeaders, ReadValOnOff());
    } else if (el == Id(El::defaultTabStop)) {
      if (FindWordVal()) {
        uint32_t twips = 0;
        // An unreadable measure falls back to 720 twips, half an inch; without a val attribute the
        // value already in the pass stays.
        m_pass.defaultTabStop = ParseTwipsMeasure(m_cursor.value, twips) ? twips : 720u;
      }
    } else if (el == Id(El::decimalSymbol)) {
      // Only the first UTF-16 unit counts, and an empty value keeps the present symbol.
      if (FindWordVal() && !m_cursor.value.empty()) m_pass.decimalSymbol = m_cursor.value[0];
    } else if (el == Id(El::listSeparator)) {
      if (FindWordVal() && !m_cursor.value.empty()) m_pass.listSeparator = m_cursor.value[0];
    } else if (el == Id(El::documentProtection)) {
      ReadDocumentProtection();
    } else if (el == Id(El::compat)) {
      InstallChildHandler(Handler(&SettingsReader::ReadCompatChildren),
                          Handler(&SettingsReader::RestoreParentHandler));
    } else if (el == Id(El::clrSchemeMapping)) {
      ReadColorSchemeMapping();
    }
  }

  // Compatibility switches, read in the Transitional namespace only.
  void ReadCompatChildren() {
    const ElementFrame& f = CurrentFrame();
    if (f.nsId != Id(Ns::WordMain)) return;
    if (f.elementId == Id(El::doNotUseHTMLParagraphAutoSpacing)) {
      // A switch that is off changes nothing here, unlike the flags set through SetFlag, which an
      // off value clears.
      if (ReadValOnOff()) m_pass.modeWord |= mode::kNoHtmlAutoSpacing;
    } else if (f.elementId == Id(El::noTabHangInd)) {
      if (ReadValOnOff()) m_pass.settings.documentFlags &= ~DocumentSettings::kTabAtHangingIndent;
    }
  }

  void ReadDocumentProtection() {
    ImportedProtection& p = m_pass.protection;
    // Set even when the element has no attributes, so its mere presence is recorded.
    p.read = true;
    while (NextAttribute())
      if (IsWord(m_cursor.nsId)) ReadDocumentProtectionAttribute(p.record, m_cursor.id, m_cursor.value);
    // Runs once after the loop because attributes may come in any order.
    CompleteProtection(p.record);
  }

  void ReadColorSchemeMapping() {
    while (NextAttribute()) {
      if (!IsWord(m_cursor.nsId)) continue;
      const int32_t target = MappingTarget(m_cursor.id);
      const int32_t source = FindSortedRecord(std::u16string_view(m_cursor.value), kMappingSources);
      // An attribute that is no mapping target or a value that names no slot is passed over, and
      // the others still count.
      if (target < 0 || source < 0) continue;
      const uint32_t from = kMappingSources[static_cast<size_t>(source)].slot;
      // A slot mapped to itself needs no copy: accent1="accent1" is dropped, while bg1="light1"
      // records target 6 from slot 12. The copies are only collected here, not applied.
      if (from != static_cast<uint32_t>(target))
        m_pass.themeSlotCopies.push_back({static_cast<uint32_t>(target), from});
    }
  }

  void ReadProducerVersionElement() {
    while (NextAttribute()) {
      if (m_cursor.id == Id(At::val) && m_cursor.nsId == Id(Ns::Qx2400)) {
        ReadProducerVersion(m_cursor.value, true, m_pass.modeWord, m_pass.settings);
        return;
      }
    }
  }

  // The host's protection flags this filter wrote, with the legacy hash of the password.
  void ReadFilterProtection() {
    ImportedProtection& p = m_pass.protection;
    // Gathered in locals because doch and doceh may come in either order; the record is touched
    // only after the last attribute. The flag starts at 1 to match the export, which leaves doceh
    // out in that case.
    uint32_t legacyHash = 0;
    uint8_t legacyFlag = 1;
    while (NextAttribute()) {
      if (m_cursor.nsId != Id(Ns::Qx2500)) continue;
      const std::u16string_view v = m_cursor.value;
      uint32_t n = 0;
      bool on = true;
      if (m_cursor.id == Id(At::perm)) {
        // The value "288" is 0x120 and is stored as 0x520; an unreadable number leaves the flags
        // as they were.
        if (ParseUnsignedDecimal(v, n)) p.hostFlags = (n & 0x3FF) | 0x400;
      } else if (m_cursor.id == Id(At::none)) {
        ParseStOnOff(v, on);
        p.allPermitted = on;
      } else if (m_cursor.id == Id(At::doch)) {
        legacyHash = ParseUnsignedDecimal(v, n) ? n : 0;
      } else if (m_cursor.id == Id(At::doceh)) {
        ParseStOnOff(v, on);
        legacyFlag = on ? 1 : 0;
      }
    }
    // Without a hash text the legacy hash is dropped. Kept alone, it would make
    // CheckProtectionPassword refuse every password with a different legacy hash on a record that
    // otherwise opens freely.
    if (legacyHash != 0 && !p.record.hashValue.Empty()) {
      p.record.legacyHash = legacyHash;
      p.record.legacyFlag = legacyFlag;
    }
    WipeMemory(&legacyHash, sizeof legacyHash);
  }

  SettingsPass& m_pass;
  bool m_rootTaken = false;
};

}  // namespace

void ReadSettingsPart(std::span<const uint8_t> xml, SettingsPass& pass) {
  SettingsReader reader(pass);
  reader.Read(xml);
}

void ReadProducerVersion(std::u16string_view text, bool fromExtension, uint32_t& modeWord,
                         DocumentSettings& settings) {
  // Once a version has been accepted, later calls change nothing, whichever source they come from.
  if (modeWord & mode::kProducerVersionKnown) return;
  std::u16string trimmed(text);
  TrimSpaces(trimmed);
  if (trimmed.empty()) return;
  std::u16string_view version = trimmed;
  // Text from elsewhere must start with the prefix, otherwise it is ignored and the mode word
  // stays unchanged.
  if (!fromExtension) {
    constexpr std::u16string_view kPrefix = u"QX_WML ";
    if (!version.starts_with(kPrefix)) return;
    version.remove_prefix(kPrefix.size());
  }
  std::array<uint32_t, 4> numbers{};
  const bool parsed = ParseVersionNumbers(version, numbers);
  // Versions of the extension element before 24.x.310 are not this filter's.
  if (fromExtension && parsed && (numbers[0] < 24 || numbers[2] < 310)) {
    settings.producerVersion = {};
    return;
  }
  // Text that does not parse gets here too and still marks the document as written by this filter.
  modeWord |= mode::kProducerVersionKnown;
  settings.documentFlags |= DocumentSettings::kWrittenByThisFilter;
  // On a failed parse numbers may be partly filled, so zeros are stored instead.
  settings.producerVersion = parsed ? numbers : std::array<uint32_t, 4>{};
  // Reached with these numbers only for prefixed text, since an extension version starting with 14
  // was turned away above.
  if (parsed && numbers == std::array<uint32_t, 4>{14, 0, 100, 500}) modeWord &= ~mode::kConstructed;
}

}  // namespace kw
