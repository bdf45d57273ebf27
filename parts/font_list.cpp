// The import's font list: entries, the known faces, the glyph test, the look-ups by name.
#include "parts/font_list.h"

#include <algorithm>

#include "frame/byte_cursor.h"
#include "import/import.h"
#include "platform/code_page.h"
#include "util/code_pages.h"
#include "util/text_helpers.h"

namespace kw {

namespace {

// Folds ASCII letters alone; the full-width Japanese face names pass through unchanged.
constexpr char16_t FoldUpper(char16_t c) noexcept {
  return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
}

// Makes the keys of both the name index and the probe cache, so a stored key and a searched one
// must go through this same function.
std::u16string Folded(std::u16string_view s) {
  std::u16string out(s);
  for (char16_t& c : out) c = FoldUpper(c);
  return out;
}

// Comparison with a-z folded to A-Z, a prefix first.
constexpr int CompareFolded(std::u16string_view a, std::u16string_view b) noexcept {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const char16_t x = FoldUpper(a[i]), y = FoldUpper(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool StartsWithFolded(std::u16string_view text, std::u16string_view prefix) noexcept {
  return text.size() >= prefix.size() && CompareFolded(text.substr(0, prefix.size()), prefix) == 0;
}

// ---- Known faces ---------------------------------------------------------------------------

enum class Match : uint8_t { kWhole, kPrefix, kWingdingsPrefix };
// What NormalizeFontEntry does to an entry whose face matches the row.
enum class Effect : uint8_t {
  kSymbol, kCourier, kCourierNew, kCyrillic, kMsGothic, kMsLineDraw, kMsMincho, kTimesNewRoman,
  kWingdings, kWingdingsRegular, kZapfDingbatsSpaced, kGothicFullWidth, kMinchoFullWidth,
};
struct KnownFace {
  std::u16string_view face;
  Match match;
  Effect effect;
};

constexpr std::u16string_view kGothicFullWidth = u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF";
constexpr std::u16string_view kMinchoFullWidth = u"\uFF2D\uFF33 \u660E\u671D";

// Sorted with ASCII letters folded: they are searched by bisection.
constexpr std::array<KnownFace, 24> kKnownFontFaces{{
    {u"Bookshelf Symbol ", Match::kPrefix, Effect::kSymbol},
    {u"Courier", Match::kWhole, Effect::kCourier},
    {u"Courier New", Match::kWhole, Effect::kCourierNew},
    {u"ER Kurier 1251", Match::kWhole, Effect::kCyrillic},
    {u"Marlett", Match::kWhole, Effect::kSymbol},
    {u"Monotype Sorts", Match::kWhole, Effect::kSymbol},
    {u"MS Gothic", Match::kWhole, Effect::kMsGothic},
    {u"MS LineDraw", Match::kWhole, Effect::kMsLineDraw},
    {u"MS Mincho", Match::kWhole, Effect::kMsMincho},
    {u"MT Extra", Match::kWhole, Effect::kSymbol},
    {u"QxFntB", Match::kPrefix, Effect::kSymbol},
    {u"QxFntN", Match::kPrefix, Effect::kSymbol},
    {u"Russian Baltica", Match::kWhole, Effect::kCyrillic},
    {u"StarBats", Match::kWhole, Effect::kSymbol},
    {u"StarMath", Match::kWhole, Effect::kSymbol},
    {u"Symbol", Match::kWhole, Effect::kSymbol},
    {u"Times New Roman", Match::kWhole, Effect::kTimesNewRoman},
    {u"Webdings", Match::kWhole, Effect::kSymbol},
    {u"Wingdings", Match::kWingdingsPrefix, Effect::kWingdings},
    {u"Wingdings-Regular", Match::kWhole, Effect::kWingdingsRegular},
    {u"Zapf Dingbats", Match::kWhole, Effect::kZapfDingbatsSpaced},
    {u"ZapfDingbats", Match::kWhole, Effect::kSymbol},
    {kGothicFullWidth, Match::kWhole, Effect::kGothicFullWidth},
    {kMinchoFullWidth, Match::kWhole, Effect::kMinchoFullWidth},
}};

constexpr bool KnownFacesSorted() {
  for (size_t i = 1; i < kKnownFontFaces.size(); ++i)
    if (CompareFolded(kKnownFontFaces[i - 1].face, kKnownFontFaces[i].face) >= 0) return false;
  return true;
}
// The test also refuses two rows that are equal after folding, since bisection could reach just
// one of them.
static_assert(KnownFacesSorted(), "the known faces are searched by bisection");

bool RestAccepted(Match match, std::u16string_view rest) noexcept {
  switch (match) {
    case Match::kWhole: return rest.empty();
    case Match::kPrefix: return true;
    // Accepts "Wingdings", "Wingdings2" and "Wingdings 3", but not "Wingdings 0" or
    // "Wingdings-Bold".
    case Match::kWingdingsPrefix: {
      const auto digit = [](char16_t c) { return c >= u'1' && c <= u'9'; };
      return rest.empty() || digit(rest[0]) || (rest.size() >= 2 && rest[0] == u' ' && digit(rest[1]));
    }
  }
  return false;
}

// The row that matches the face, -1 when none. A face that a prefix row covers sorts at or
// after that row, and every row between the two starts with the prefix, so the rows just
// below the bisection's place with the face's first letter are the only candidates.
int32_t FindKnownFace(std::u16string_view face) noexcept {
  if (face.empty()) return -1;
  size_t lo = 0, hi = kKnownFontFaces.size();
  // Ends with `lo` at the first row that does not sort before the face, or at the table's size
  // when there is none.
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    if (CompareFolded(kKnownFontFaces[mid].face, face) < 0) lo = mid + 1;
    else hi = mid;
  }
  // An exact match comes first, so "Wingdings-Regular" gets its own row and not the shorter
  // "Wingdings" one.
  if (lo < kKnownFontFaces.size() && CompareFolded(kKnownFontFaces[lo].face, face) == 0)
    return static_cast<int32_t>(lo);
  // For "Bookshelf Symbol 7" the bisection stops at "Courier", row 1; one step down is the prefix
  // row "Bookshelf Symbol ", which matches.
  for (size_t i = lo; i-- > 0;) {
    const KnownFace& row = kKnownFontFaces[i];
    if (FoldUpper(row.face[0]) != FoldUpper(face[0])) break;
    if (row.match != Match::kWhole && StartsWithFolded(face, row.face) &&
        RestAccepted(row.match, face.substr(row.face.size())))
      return static_cast<int32_t>(i);
  }
  return -1;
}

constexpr std::array<uint8_t, 18> kKeptCharsets{0, 1, 2, 77, 128, 129, 130, 134, 136, 161, 162, 163, 177, 178, 186, 204, 222, 238};

bool IsKeptCharset(uint8_t charset) noexcept {
  return std::find(kKeptCharsets.begin(), kKeptCharsets.end(), charset) != kKeptCharsets.end();
}

// Whether the system selected the entry's own face: one of the selected face's family
// names is the entry's face or alternate name (the system substitutes another font for a
// face it lacks).
bool NamesTheEntry(const std::vector<std::u16string>& families, const ImportFontEntry& entry) {
  const std::u16string_view face = entry.Face(), alternate = entry.AlternateName();
  return std::any_of(families.begin(), families.end(), [&](const std::u16string& f) {
    return EqualsIgnoreCaseAscii(f, face) || (!alternate.empty() && EqualsIgnoreCaseAscii(f, alternate));
  });
}

void MakeSymbolFace(ImportFontEntry& entry, bool cameWithCharset) {
  // The low two bits are filled in just when both are zero, so 0x10 becomes 0x12 while 0x11 stays.
  // The charset becomes 2 if the entry came with none or with 1; another one, such as 204, is
  // kept.
  if ((entry.pitchAndFamily & 0x03) == 0) entry.pitchAndFamily |= 0x02;
  if (!cameWithCharset || entry.charset == 1) entry.charset = 2;
}

}  // namespace

// ---- Entries ------------------------------------------------------------------------------

namespace {

// The first 31 units of a name, cut before a surrogate pair that would be split.
void StoreName(std::array<char16_t, 32>& field, std::u16string_view name) {
  // Clearing first removes the tail of a longer old name and supplies the terminating zero. For
  // that reason `name` must not be a view of this same field.
  field.fill(0);
  // Of the 32 units the last stays zero. If the cut falls after a high surrogate, that unit goes
  // too and 30 remain.
  size_t n = std::min<size_t>(name.size(), 31);
  if (n < name.size() && n > 0 && name[n - 1] >= 0xD800 && name[n - 1] <= 0xDBFF) --n;
  std::copy_n(name.begin(), n, field.begin());
}

}  // namespace

void ImportFontEntry::SetFace(std::u16string_view name) { StoreName(face, name); }

void ImportFontEntry::SetAlternateName(std::u16string_view name) { StoreName(alternateName, name); }

// The view points into this entry and ends at the first zero unit. It must not outlive the entry,
// and it shows later changes to the face.
std::u16string_view ImportFontEntry::Face() const {
  size_t n = 0;
  while (n < face.size() && face[n] != 0) ++n;
  return {face.data(), n};
}

std::u16string_view ImportFontEntry::AlternateName() const {
  size_t n = 0;
  while (n < alternateName.size() && alternateName[n] != 0) ++n;
  return {alternateName.data(), n};
}

// Lays the entry out byte by byte, little-endian: five 16-bit numbers and eight single bytes make
// 18, then come 48 zero bytes and 64 bytes of face, 130 in all. The casts keep the low 16 bits, so
// a negative value goes out in two's complement.
std::array<uint8_t, 130> ImportFontEntry::HostRecord() const {
  std::array<uint8_t, 130> r{};
  uint8_t* p = r.data();
  StoreLE16(p + 0, static_cast<uint16_t>(height));
  StoreLE16(p + 2, static_cast<uint16_t>(width));
  StoreLE16(p + 4, static_cast<uint16_t>(escapement));
  StoreLE16(p + 6, static_cast<uint16_t>(orientation));
  StoreLE16(p + 8, static_cast<uint16_t>(weight));
  p[10] = italic;
  p[11] = underline;
  p[12] = strikeOut;
  p[13] = charset;
  p[14] = outPrecision;
  p[15] = clipPrecision;
  p[16] = quality;
  p[17] = pitchAndFamily;
  // Bytes 18..65: the ANSI face area, zero; 66..129: the UTF-16 face.
  for (size_t i = 0; i < 32; ++i) StoreLE16(p + 66 + 2 * i, face[i]);
  return r;
}

// ---- Character-set cache ------------------------------------------------------------------

const CharsetCodePageCache::Entry* CharsetCodePageCache::Find(uint8_t charset) const noexcept {
  for (const Entry& e : m_entries)
    if (e.charset == charset) return &e;
  return nullptr;
}

void CharsetCodePageCache::Add(const Entry& entry) {
  // An entry for charset 2 goes to the front, the others to the end in order of arrival. Find
  // returns a pointer into this cache, so do not keep one across a call to Add.
  if (entry.charset == 2) m_entries.insert(m_entries.begin(), entry);
  else m_entries.push_back(entry);
}

// ---- Name index ---------------------------------------------------------------------------

namespace detail {

void FontNameIndex::Add(std::u16string_view name, bool alternate, uint8_t charset, uint32_t position) {
  Firsts& f = m_names[Folded(name)];
  // Faces and alternate names are listed apart because FindFontForCandidate looks at faces alone,
  // while the other look-ups use both.
  auto& list = alternate ? f.byAlternate : f.byFace;
  for (const auto& [cs, pos] : list)
    if (cs == charset) return;  // the earlier position stays first
  list.emplace_back(charset, position);
}

// Indexes just the entries added since the last call. An entry already indexed must keep its names
// and charset, because a change to them is not noticed here; AddParsedFont alters nothing but the
// pitch of such an entry.
void FontNameIndex::Sync(const std::vector<ImportFontEntry>& entries) {
  // Fewer entries than were indexed means the list was cut or restarted, so the old positions are
  // void and the index is rebuilt.
  if (m_indexed > entries.size()) Clear();
  for (; m_indexed < entries.size(); ++m_indexed) {
    const ImportFontEntry& e = entries[m_indexed];
    const auto position = static_cast<uint32_t>(m_indexed);
    Add(e.Face(), false, e.charset, position);
    if (!e.AlternateName().empty()) Add(e.AlternateName(), true, e.charset, position);
  }
}

const FontNameIndex::Firsts* FontNameIndex::Find(std::u16string_view name) const {
  const auto it = m_names.find(Folded(name));
  return it == m_names.end() ? nullptr : &it->second;
}

void FontNameIndex::Clear() {
  m_names.clear();
  // Must be reset together with the names, or the next Sync would skip the entries before the old
  // count.
  m_indexed = 0;
}

}  // namespace detail

namespace {

using Firsts = detail::FontNameIndex::Firsts;
// The searches start from this value and narrow it with std::min, so it has to be greater than
// every real position.
constexpr uint32_t kNone = detail::FontNameIndex::kNone;

template <class Pred>
uint32_t FirstWhere(const std::vector<std::pair<uint8_t, uint32_t>>& list, Pred pred) {
  uint32_t best = kNone;
  for (const auto& [cs, pos] : list)
    if (pred(cs)) best = std::min(best, pos);
  return best;
}

const Firsts* Lookup(CImport& import, std::u16string_view name) {
  ImportFontList& fonts = import.Fonts();
  // Entries may have been appended since the last look-up, so the index is brought up to date
  // before it is asked.
  fonts.index.Sync(fonts.entries);
  return fonts.index.Find(name);
}

}  // namespace

// ---- Normalisation and the glyph test -----------------------------------------------------

void NormalizeFontEntry(ImportFontEntry& entry) {
  if (entry.charset == 78) entry.charset = 128;
  else if (!IsKeptCharset(entry.charset)) entry.charset = 0;
  // Taken after the charset was normalised, so one that was just replaced by 0 counts as not
  // given.
  const bool cameWithCharset = entry.charset != 0;
  if (entry.weight > 900) entry.weight = 0;
  const std::u16string_view face = entry.Face();
  if (face.empty()) return;
  // An entry with a face loses the alternate name it came with. The four Gothic and Mincho effects
  // below set a new one; an entry without a face returned above and keeps its own.
  entry.alternateName.fill(0);
  const int32_t row = FindKnownFace(face);
  if (row < 0) return;
  switch (kKnownFontFaces[static_cast<size_t>(row)].effect) {
    case Effect::kSymbol: MakeSymbolFace(entry, cameWithCharset); break;
    case Effect::kCourier: entry.pitchAndFamily = 0x30; break;
    case Effect::kCourierNew:
      if (entry.charset == 128) entry.charset = 0;
      break;
    case Effect::kCyrillic:
      if (!cameWithCharset) entry.charset = 204;
      break;
    case Effect::kMsGothic:
      entry.charset = 128;
      // The Latin and the full-width Japanese spelling become each other's alternate name, so a
      // look-up by either one finds the entry.
      entry.SetAlternateName(kGothicFullWidth);
      break;
    case Effect::kMsLineDraw:
      if ((entry.pitchAndFamily & 0x03) == 0) entry.pitchAndFamily |= 0x01;
      if (!cameWithCharset || entry.charset == 1) entry.charset = 2;
      break;
    case Effect::kMsMincho:
      entry.charset = 128;
      entry.SetAlternateName(kMinchoFullWidth);
      break;
    case Effect::kTimesNewRoman: entry.pitchAndFamily = 18; break;
    case Effect::kWingdings:
      // Overwrites just the first nine units, which settles the case and keeps the number:
      // "WINGDINGS 3" becomes "Wingdings 3". The row below uses SetFace instead, because its
      // suffix has to go.
      std::copy_n(u"Wingdings", 9, entry.face.begin());
      MakeSymbolFace(entry, cameWithCharset);
      break;
    case Effect::kWingdingsRegular:
      entry.SetFace(u"Wingdings");
      MakeSymbolFace(entry, cameWithCharset);
      break;
    case Effect::kZapfDingbatsSpaced:
      entry.SetFace(u"ZapfDingbats");
      MakeSymbolFace(entry, cameWithCharset);
      break;
    case Effect::kGothicFullWidth:
      entry.charset = 128;
      entry.SetAlternateName(u"MS Gothic");
      break;
    case Effect::kMinchoFullWidth:
      entry.charset = 128;
      entry.SetAlternateName(u"MS Mincho");
      break;
  }
}

void TestFontGlyphCoverage(CImport& import, ImportFontEntry& entry) {
  // Set before the early returns: it says the test was run, not that it learned anything.
  entry.tested = 1;
  const std::u16string_view face = entry.Face();
  if (face.empty()) return;
  ImportFontList& fonts = import.Fonts();
  // The key is the face alone. Entries that share a face but differ in charset, weight or slant
  // share one probe, made with the values of the first.
  const std::u16string key = Folded(face);
  auto it = fonts.probes.find(key);
  if (it == fonts.probes.end()) {
    // Beyond the budget a face keeps what the package says, like a face the system lacks.
    if (fonts.faceQueries >= kMaxImportFontQueries) return;
    // A query that selects no font counts as well.
    ++fonts.faceQueries;
    detail::FaceProbe probe;
    FontRequest request;
    request.face = std::u16string(face);
    request.charset = entry.charset;
    request.pitchAndFamily = entry.pitchAndFamily;
    request.height = entry.height;
    request.weight = static_cast<uint16_t>(entry.weight);
    request.italic = entry.italic != 0;
    if (auto selected = CurrentFontService().CreateFont(request)) {
      probe.families = selected->FamilyNames();
      probe.selected = !probe.families.empty() && !probe.families.front().empty();
      // A substituted face is not asked about its glyphs: its answers are never used.
      if (probe.selected && NamesTheEntry(probe.families, entry)) {
        // Both glyphs, the empty ballot box and the one with an X, must be there for the face to
        // serve for check boxes.
        probe.checkBox = selected->HasGlyph(0x2610) && selected->HasGlyph(0x2612);
        probe.signature = selected->CharsetInfo();
      }
    }
    // Stored even when no font was selected, so a face the system lacks is not asked for again.
    it = fonts.probes.emplace(key, std::move(probe)).first;
  }
  const detail::FaceProbe& probe = it->second;
  if (!probe.selected) return;
  // Tested again because the probe may have been made for an earlier entry with the same face but
  // another alternate name.
  if (!NamesTheEntry(probe.families, entry)) return;
  entry.checkBox = probe.checkBox ? 1 : 0;
  entry.usb = probe.signature.usb;
  entry.csb = probe.signature.csb;
  const bool subsets = entry.usb[0] || entry.usb[1] || entry.usb[2] || entry.usb[3];
  // The signature counts as known when both halves say something: at least one Unicode subset bit
  // and one code page bit.
  entry.signatureKnown = (subsets && (entry.csb[0] || entry.csb[1])) ? 1 : 0;
}

// ---- Adding and finding -------------------------------------------------------------------

uint32_t AddImportFont(CImport& import, ImportFontEntry entry) {
  entry.referenceDc = 0;
  // Must come before the glyph test, which asks the system for the final face and compares the
  // result with the final alternate name. "Zapf Dingbats", for example, is asked for as
  // "ZapfDingbats".
  NormalizeFontEntry(entry);
  TestFontGlyphCoverage(import, entry);
  auto& list = import.Fonts().entries;
  list.push_back(entry);
  // This is the new length, not the index: the first font gives 1. FindOrAddFontByName and
  // AddParsedFont subtract one to get the position.
  return static_cast<uint32_t>(list.size());
}

bool FontEntryHasName(const ImportFontEntry& entry, std::u16string_view name) {
  // Stored names have at most 31 units, so a longer one cannot be equal to them.
  if (name.size() >= 32) return false;
  if (EqualsIgnoreCaseAscii(entry.Face(), name)) return true;
  const std::u16string_view alternate = entry.AlternateName();
  return !alternate.empty() && EqualsIgnoreCaseAscii(alternate, name);
}

bool FontEntryMatchesName(const ImportFontEntry& entry, const char16_t* name) {
  if (!name) return false;
  return FontEntryHasName(entry, std::u16string_view(name));
}

uint32_t FindOrAddFontByName(CImport& import, std::u16string_view face) {
  if (face.size() < 32) {
    if (const Firsts* f = Lookup(import, face)) {
      const auto any = [](uint8_t) { return true; };
      // The charset plays no part here, and the earlier position wins: a face match at 5 and an
      // alternate match at 2 give 2.
      const uint32_t found = std::min(FirstWhere(f->byFace, any), FirstWhere(f->byAlternate, any));
      if (found != kNone) return found;
    }
  }
  ImportFontEntry entry;
  entry.SetFace(face);
  return AddImportFont(import, entry) - 1;
}

uint32_t AddParsedFont(CImport& import) {
  ImportFontList& fonts = import.Fonts();
  const ImportFontEntry parsed = fonts.parsed;
  if (const Firsts* f = Lookup(import, parsed.Face())) {
    // The charset must match too, so a name that is listed with other charsets only gets a further
    // entry.
    const auto same = [&](uint8_t cs) { return cs == parsed.charset; };
    const uint32_t found = std::min(FirstWhere(f->byFace, same), FirstWhere(f->byAlternate, same));
    if (found != kNone) {
      ImportFontEntry& entry = fonts.entries[found];
      // A repeated font fills in a pitch the first one lacked; a pitch already there is kept, and
      // so are the other fields.
      if (entry.pitchAndFamily == 0) entry.pitchAndFamily = parsed.pitchAndFamily;
      return found;
    }
  }
  return AddImportFont(import, parsed) - 1;
}

// Looks up without adding, and gives kNone when neither name is the face of an entry. A charset of
// 2 or the candidate's own comes first, then charset 0, then whatever is listed earliest. With
// charset 204 wanted, the same face at 0 with charset 0 and at 3 with 204 gives 3; without the
// latter it gives 0.
uint32_t FindFontForCandidate(CImport& import, const ImportFontEntry& candidate) {
  uint32_t immediate = kNone, zero = kNone, first = kNone;
  const auto take = [&](std::u16string_view name) {
    const Firsts* f = Lookup(import, name);
    if (!f) return;
    immediate = std::min(immediate, FirstWhere(f->byFace, [&](uint8_t cs) { return cs == 2 || cs == candidate.charset; }));
    zero = std::min(zero, FirstWhere(f->byFace, [](uint8_t cs) { return cs == 0; }));
    first = std::min(first, FirstWhere(f->byFace, [](uint8_t) { return true; }));
  };
  take(candidate.Face());
  // Both names feed the same three minima, so the earliest position wins in each class even if it
  // was found through the alternate name.
  if (!candidate.AlternateName().empty()) take(candidate.AlternateName());
  if (immediate != kNone) return immediate;
  return zero != kNone ? zero : first;
}

void InitImportCodePage(CImport& import) {
  ImportFontList& fonts = import.Fonts();
  // Has to be filled before the code page is set, because the signature passed there is limited to
  // the installed code pages.
  fonts.installedCodePages = GetInstalledCodePageMask();
  const uint32_t codePage = platform::GetAnsiCodePage();
  import.SetImportCodePage(codePage, CodePageToSignature(codePage) & fonts.installedCodePages);
}

const ImportFontEntry& CurrentFontEntry(const CImport& import) {
  const auto& fonts = import.Fonts();
  // Stands in while the list is empty, so callers get a valid reference in that case too.
  static const ImportFontEntry kNoEntry{};
  if (fonts.entries.empty()) return kNoEntry;
  // An output font outside the list falls back to the default font, and a default outside it to
  // the first entry. The reference points into the list, so adding a font can invalidate it.
  const uint32_t i = fonts.output.font < fonts.entries.size() ? fonts.output.font : fonts.defaultFont;
  return i < fonts.entries.size() ? fonts.entries[i] : fonts.entries.front();
}

}  // namespace kw
