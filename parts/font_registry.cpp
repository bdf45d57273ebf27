// Font registry of the export: resolution of requested names to installed fonts.
#include "parts/font_registry.h"

#include <algorithm>

#include "util/code_pages.h"
#include "util/text_helpers.h"

namespace kw {
namespace {

// Turns requested font names into 1-based entries of distinct fonts. A request's face is looked up
// among the names known so far; an unknown one goes to the font service, and the family names of
// the face it selects tell whether the system has the font or put another in its place. A font
// that is found takes its face, signature, pitch and character set from the system, and its other
// family names become aliases of the same index. Aliases are added before the entry they point to,
// so a new index is usable only once the query has returned.
constexpr size_t kFaceUnits = 32;

// Languages whose names make a font East Asian, with the code-page bit they stand for.
struct EastAsianLanguage {
  uint32_t language;
  uint32_t codePageBit;
};
// The bits are those of csb0 for Traditional Chinese, Japanese, Korean and Simplified Chinese;
// together they make the 0x1E0000 that ChooseCharset tests.
constexpr EastAsianLanguage kEastAsianLanguages[] = {
    {0x0404, 0x100000}, {0x0411, 0x20000}, {0x0412, 0x80000}, {0x0804, 0x40000}};

uint32_t EastAsianBit(uint32_t language) {
  for (const auto& l : kEastAsianLanguages)
    if (l.language == language) return l.codePageBit;
  return 0;
}

// Ranks a name's language: the user's own first, then US English, the four East Asian ones, the
// rest. A requested language of 0 matches nothing; otherwise names whose language is unknown (0)
// would rank highest.
int32_t NamePriority(uint32_t language, uint16_t requested) {
  if (requested != 0 && language == requested) return 4;
  if (language == 0x0409) return 3;
  if (language == 0x0404 || language == 0x0804 || language == 0x0411 || language == 0x0412) return 2;
  return 1;
}

// The ANSI face of a request as UTF-16. Host face names are ASCII in practice; bytes
// above 0x7F are taken as Windows-1252, the ANSI code page the host writes with.
std::u16string AnsiFace(const HostFontEntry& font) {
  static constexpr char16_t k1252High[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  std::u16string out;
  for (uint8_t b : font.faceName) {
    // Stops at 31 units, leaving room for the terminating NUL of a 32-unit face.
    if (b == 0 || out.size() + 1 >= kFaceUnits) break;
    out += (b >= 0x80 && b < 0xA0) ? k1252High[b - 0x80] : static_cast<char16_t>(b);
  }
  return out;
}

std::u16string Cut(std::u16string s, size_t units) {
  // The NUL goes first, so that units behind it neither survive nor count towards the limit.
  if (size_t nul = s.find(u'\0'); nul != std::u16string::npos) s.resize(nul);
  if (s.size() > units) s.resize(units);
  return s;
}

// Inserts before the first record after the pinned one whose priority is not above.
void InsertByPriority(std::vector<FontNameRecord>& list, FontNameRecord record) {
  // The list must hold its pinned record, as the search starts behind it. Because the test is <=,
  // a newcomer goes ahead of its equals: priority 3 put into pinned, 3, 1 gives pinned, new 3, old
  // 3, 1.
  auto at = std::find_if(list.begin() + 1, list.end(),
                         [&](const FontNameRecord& r) { return r.priority <= record.priority; });
  list.insert(at, std::move(record));
}

// Keeps names unique, ASCII case aside: a repeated name replaces the held record only with a
// higher priority. The pinned record starts at priority 0, so the first table record of the same
// name gives it its spelling and language.
void AddNameRecord(std::vector<FontNameRecord>& list, FontNameRecord record) {
  auto same = std::find_if(list.begin(), list.end(),
                           [&](const FontNameRecord& r) { return EqualsIgnoreCaseAscii(r.name, record.name); });
  if (same == list.end()) {
    // A full list drops new names whatever their priority; names already held can still be
    // upgraded.
    if (list.size() < kMaxFontNameRecords) InsertByPriority(list, std::move(record));
    return;
  }
  if (same->priority >= record.priority) return;
  const int32_t priority = record.priority;
  *same = std::move(record);
  const size_t at = static_cast<size_t>(same - list.begin());
  // A raised record moves only when its predecessor no longer outranks it. Positions 0 and 1 stay
  // put: the first is pinned and the second has only the pinned one before it. With pinned, 2, 1,
  // raising the last to 3 gives pinned, 3, 2.
  if (at >= 2 && list[at - 1].priority <= priority) {
    FontNameRecord moved = std::move(list[at]);
    list.erase(list.begin() + static_cast<ptrdiff_t>(at));
    InsertByPriority(list, std::move(moved));
  }
}

std::u16string ReadBigEndianName(const uint8_t* p, size_t bytes) {
  // An odd last byte is dropped, so the loop never reads past the given length.
  std::u16string s(bytes / 2, u'\0');
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char16_t>(LoadBE16(p + 2 * i));
  return s;
}

}  // namespace

bool ReadFontNameTableBytes(const std::vector<uint8_t>& table, std::vector<FontNameRecord>& list,
                            uint16_t language) {
  // Leftovers of an earlier read go, the pinned record stays. The caller must have supplied that
  // record, since insertion relies on it.
  if (list.size() > 1) list.resize(1);
  const size_t size = table.size();
  if (size < 6) return false;
  const uint8_t* t = table.data();
  const uint16_t format = LoadBE16(t);
  const uint16_t count = LoadBE16(t + 2);
  const size_t storage = LoadBE16(t + 4);
  if (count == 0 || format > 1) return false;
  // h is the end of the fixed part: 6 header bytes and 12 per record, so 30 for two records.
  // Strings may not start before it, and at least one byte must follow the storage offset.
  size_t h = 6 + size_t{12} * count;
  if (size < h || storage < h || size <= storage) return false;
  size_t tagCount = 0;
  size_t tagRecords = 0;
  if (format == 1) {
    if (size < h + 2) return false;
    tagCount = LoadBE16(t + h);
    tagRecords = h + 2;
    // Format 1 adds a tag count and 4 bytes (length, offset) per tag, which must also end before
    // the strings.
    h += 2 + 4 * tagCount;
    if (h > size || h > storage) return false;
  }
  const size_t storageSize = size - storage;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* rec = t + 6 + 12 * i;
    const uint16_t platform = LoadBE16(rec);
    const uint16_t encoding = LoadBE16(rec + 2);
    uint32_t lang = LoadBE16(rec + 4);
    const uint16_t nameId = LoadBE16(rec + 6);
    const size_t length = LoadBE16(rec + 8);
    const size_t offset = LoadBE16(rec + 10);
    // A string that leaves the storage ends the reading, but the names gathered so far stay and
    // the result is still true.
    if (offset + length > storageSize) break;
    // Only family names (id 1) of the Windows platform in its symbol, BMP and full Unicode
    // encodings pass; these are the ones stored as UTF-16 big-endian.
    if (length < 2 || nameId != 1 || platform != 3 || (encoding != 0 && encoding != 1 && encoding != 10))
      continue;
    FontNameRecord record;
    record.name = ReadBigEndianName(t + storage + offset, length);
    if (lang >= 0x8000) {
      // A language-tag reference; only format 1 has tags, each bounded by the storage.
      const size_t tag = lang - 0x8000;
      if (format == 1 && tag < tagCount) {
        const size_t tagLength = LoadBE16(t + tagRecords + 4 * tag);
        const size_t tagOffset = LoadBE16(t + tagRecords + 4 * tag + 2);
        if (tagOffset + tagLength <= storageSize)
          record.languageTag = ReadBigEndianName(t + storage + tagOffset, tagLength);
      }
      // A tagged name counts as language unknown: lowest priority, no East Asian bit. 0x8001
      // refers to tag 1.
      lang = 0;
    }
    record.language = lang;
    record.priority = NamePriority(lang, language);
    AddNameRecord(list, std::move(record));
  }
  return true;
}

bool ReadFontNameTable(const FontFace& face, std::vector<FontNameRecord>& list, uint16_t language) {
  // Done before the table is fetched, so a face without one also leaves just the pinned record.
  if (list.size() > 1) list.resize(1);
  std::vector<uint8_t> table;
  if (!face.GetTable(kNameTableTag, table)) return false;
  return ReadFontNameTableBytes(table, list, language);
}

ExportFontTable::ExportFontTable(FontService& service, uint16_t userLanguage, size_t maxQueries)
    : m_service(service), m_userLanguage(userLanguage), m_maxQueries(maxQueries) {}

const ExportFont* ExportFontTable::Entry(uint32_t index) const noexcept {
  if (index == 0 || index > m_entries.size()) return nullptr;
  return &m_entries[index - 1];
}

uint32_t ExportFontTable::FindExportFont(std::u16string_view name, bool* foundByCase) const {
  if (foundByCase) *foundByCase = false;
  if (name.empty()) return 0;
  if (auto it = m_names.find(std::u16string(name)); it != m_names.end()) return it->second;
  // The fallback walks the whole map in key order. foundByCase lets RegisterFont store the new
  // spelling, and the next request for it is then an exact hit.
  for (const auto& [key, index] : m_names) {
    if (EqualsIgnoreCaseAscii(key, name)) {
      if (foundByCase) *foundByCase = true;
      return index;
    }
  }
  return 0;
}

void ExportFontTable::AddFontNameAlias(std::u16string_view name, uint32_t index) {
  if (name.empty()) return;
  // emplace leaves an existing key alone, so the first font to claim a name keeps it.
  m_names.emplace(std::u16string(name), index);
}

uint32_t ExportFontTable::RegisterFont(const HostFontSpec& request, bool keepPitchFamily) {
  std::u16string face = Cut(request.ext.FaceName(), kFaceUnits - 1);
  if (face.empty()) face = AnsiFace(request.font);
  if (face.empty()) return 0;

  bool byCase = false;
  uint32_t index = FindExportFont(face, &byCase);
  if (index != 0) {
    if (byCase) AddFontNameAlias(face, index);
  } else {
    index = QueryFontInfo(face, request);
  }

  const uint8_t p = request.font.pitchFamily;
  ExportFont& entry = m_entries[index - 1];
  if (!keepPitchFamily && p != 0 && p != entry.pitchAndFamily) {
    uint8_t n = entry.pitchAndFamily;
    // Pitch and family are filled separately and only where the entry has none: entry 0x20 with
    // request 0x31 becomes 0x21, taking the pitch but keeping its family.
    if ((n & 0x0B) == 0) n |= p & 0x0B;
    if ((n & 0x70) == 0) n |= p & 0x70;
    entry.pitchAndFamily = n;
  }
  return index;
}

uint32_t ExportFontTable::RegisterFontByName(std::u16string_view face, uint8_t pitchAndFamily,
                                             uint8_t charset, bool keepPitchFamily) {
  HostFontSpec request{};
  request.font.weight = 0;
  request.font.pitchFamily = pitchAndFamily;
  request.font.charset = charset;
  // Cut to the same 31 units as in RegisterFont, so both routes look up the same key.
  request.ext.SetFaceName(face.substr(0, std::min<size_t>(face.size(), kFaceUnits - 1)));
  return RegisterFont(request, keepPitchFamily);
}

uint32_t ExportFontTable::RegisterHostFont(const HostFontEntry& entry, const HostFontExt* ext) {
  HostFontSpec request{};
  request.font = entry;
  if (ext) request.ext = *ext;
  return RegisterFont(request, false);
}

// Settles on one character set for a font that may support several: symbol first, then the
// signature, with the metrics deciding when the signature is empty or matches no row.
uint8_t ExportFontTable::ChooseCharset(const ExportFont& entry, uint32_t namesMask, uint8_t metricsCharset,
                                       uint8_t infoCharset) const {
  const uint32_t csb0 = entry.signature[4];
  if (metricsCharset == 2) return 2;
  if (csb0 == 0) return metricsCharset;
  if ((csb0 & 0x80000000u) && infoCharset == 2) return 2;
  if ((csb0 & 0x1E0000u) == 0) {
    // The first row of the charset table whose code page the signature has (the symbol
    // and Macintosh rows included); none: what the metrics say.
    const int32_t row = FindCharsetBySignature(csb0);
    return row < 0 ? metricsCharset : kCharsetTable[static_cast<size_t>(row)].gdiCharset;
  }
  uint32_t mask = csb0;
  // The languages of the font's names narrow the choice when they overlap the signature. With csb0
  // 0x60000 and only a Simplified Chinese name, the mask is 0x40000 and the result 134; without
  // that name it would be 128.
  if (csb0 & namesMask) mask = csb0 & namesMask;
  if (mask & 0x20000) return 128;
  if (mask & 0x80000) return 129;
  if (mask & 0x40000) return 134;
  return 136;
}

uint32_t ExportFontTable::QueryFontInfo(const std::u16string& name, const HostFontSpec& request) {
  ExportFont entry;
  entry.face = name;
  entry.charset = request.font.charset;
  entry.pitchAndFamily = request.font.pitchFamily;
  const auto newIndex = static_cast<uint32_t>(m_entries.size() + 1);

  FontRequest query;
  query.face = name;
  // Charset 1 is the GDI default and leaves the choice to the name; only symbol requests insist on
  // theirs.
  query.charset = request.font.charset == 2 ? 2 : 1;
  query.pitchAndFamily = request.font.pitchFamily;
  query.height = request.font.height;

  bool queryFailed = true;
  std::unique_ptr<FontFace> face;
  // Only this first request counts against the limit; the confirming ones below do not. Past the
  // limit the face stays null and the entry keeps the request's values.
  if (m_queries < m_maxQueries) {
    ++m_queries;
    face = m_service.CreateFont(query);
  }
  if (face) {
    queryFailed = false;
    std::vector<FontNameRecord> list;
    list.push_back({Cut(face->TextFace(), kFaceUnits), {}, 0, 0});
    // A font whose 'name' table could be read is an outline font.
    const bool outline = ReadFontNameTable(*face, list, m_userLanguage);

    size_t matchPosition = 0;  // 1-based, 0 = none
    uint32_t namesMask = 0;
    std::vector<bool> eastAsian(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
      // The requested name may be any family name of the selected face, for instance its Japanese
      // one. If none matches, the system answered with a different font.
      if (matchPosition == 0 && EqualsIgnoreCaseAscii(list[i].name, name)) matchPosition = i + 1;
      const uint32_t bit = EastAsianBit(list[i].language);
      namesMask |= bit;
      eastAsian[i] = bit != 0;
    }

    if (matchPosition == 0) {
      // The system substituted another font: keep the request as it is.
      AddFontNameAlias(name, newIndex);
    } else {
      entry.face = list[0].name;
      // The font may already be registered under its system name. The request then becomes an
      // alias, and no entry is added.
      if (uint32_t existing = FindExportFont(entry.face)) {
        AddFontNameAlias(name, existing);
        return existing;
      }
      // Must come before the checks below, which recognise this font by its face resolving to
      // newIndex.
      AddFontNameAlias(entry.face, newIndex);
      const FontSignatureInfo info = face->CharsetInfo();
      entry.signature = {info.usb[0], info.usb[1], info.usb[2], info.usb[3], info.csb[0], info.csb[1]};

      FontMetrics metrics;
      bool haveMetrics = outline && face->OutlineMetrics(metrics, entry.panose);
      if (!haveMetrics) haveMetrics = face->TextMetrics(metrics);
      if (haveMetrics) {
        // As in GDI text metrics, a set low bit means variable pitch: set gives 2, clear gives 1.
        if ((entry.pitchAndFamily & 0x03) == 0) entry.pitchAndFamily |= (metrics.pitchAndFamily & 0x01) ? 2 : 1;
        if ((entry.pitchAndFamily & 0x70) == 0) entry.pitchAndFamily |= metrics.pitchAndFamily & 0x70;

        const uint8_t choice = ChooseCharset(entry, namesMask, metrics.charset, info.charset);
        if (choice == metrics.charset) {
          entry.charset = choice;
        } else {
          FontRequest confirm;
          confirm.face = entry.face;
          confirm.charset = choice;
          if (auto check = m_service.CreateFont(confirm)) {
            // A charset that differs from the metrics is kept only if asking for it still selects
            // this font. If that request yields no face, the charset of the original request
            // remains.
            entry.charset = FindExportFont(Cut(check->TextFace(), kFaceUnits)) == newIndex ? choice : metrics.charset;
          }
        }
      }

      // Alternate names: the other family names that lead back to this font.
      if (list.size() >= 2) {
        std::vector<FontNameRecord> kept;
        std::vector<bool> keptEastAsian;
        kept.push_back(list[0]);
        keptEastAsian.push_back(eastAsian[0]);
        for (size_t i = 1; i < list.size(); ++i) {
          // A name that already leads to an entry is left there.
          if (FindExportFont(list[i].name) != 0) continue;
          bool keep = false;
          // The requested name has just selected this font, so it needs no second query.
          if (i + 1 == matchPosition) {
            keep = true;
          } else {
            FontRequest alt;
            alt.face = list[i].name.substr(0, kFaceUnits - 1);
            alt.charset = 1;
            if (auto altFace = m_service.CreateFont(alt))
              keep = FindExportFont(Cut(altFace->TextFace(), kFaceUnits)) == newIndex;
          }
          if (keep) {
            AddFontNameAlias(list[i].name, newIndex);
            kept.push_back(list[i]);
            keptEastAsian.push_back(eastAsian[i]);
          }
        }
        // Only the best-ranked kept name is considered, and only if exactly one of it and the face
        // is East Asian; two Western names give no alternate.
        if (kept.size() >= 2 && keptEastAsian[0] != keptEastAsian[1]) entry.altNames.push_back(kept[1].name);
      }
    }
  }
  // Records the name even though nothing was learnt, so that later requests for it find this entry
  // and do not query again.
  if (queryFailed && FindExportFont(entry.face) == 0) AddFontNameAlias(entry.face, newIndex);
  m_entries.push_back(std::move(entry));
  return newIndex;
}

}  // namespace kw
