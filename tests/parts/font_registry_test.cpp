// The export's font registry over a table-driven font service.
#include "parts/font_registry.h"

#include <gtest/gtest.h>

#include "platform/font_service_fake.h"

namespace kw {
namespace {

// Exercises two things: ExportFontTable, which answers a font name with a 1-based index, and
// ReadFontNameTableBytes, which turns the bytes of a 'name' table into an ordered list of family
// names. The registry tests pass fake faces through a font service and read the entries back; a
// table keeps its entries between calls, so the order of registrations inside a test decides the
// indexes. The reader tests build their bytes with NameTable, then damage some of them on purpose.
// Font writes one charset to both the signature and the metrics, so a test that needs them to
// differ overwrites one afterwards.
FakeFont Font(std::vector<FakeFontName> names, uint32_t csb0, uint8_t charset, uint8_t pitchFamily) {
  FakeFont f;
  f.names = std::move(names);
  f.signature.usb = {0xE0002AFF, 0xC000E1FF, 9, 0};
  f.signature.csb = {csb0, 0};
  f.signature.charset = charset;
  f.metrics.charset = charset;
  f.metrics.pitchAndFamily = pitchFamily;
  f.panose = {2, 11, 6, 4, 2, 2, 2, 2, 2, 4};
  return f;
}

// Arial-like, Times-like, a symbol font, and a font with an English and a Japanese name.
std::vector<FakeFont> Fonts() {
  return {
      Font({{u"Arial", 0x0409}}, 0x1, 0, 0x21),
      Font({{u"Times New Roman", 0x0409}}, 0x1, 0, 0x11),
      Font({{u"Symbol", 0x0409}}, 0x80000000u, 2, 0x11),
      Font({{u"MS Mincho", 0x0409}, {u"\uFF2D\uFF33 \u660E\u671D", 0x0411}}, 0x20001, 0, 0x31),
  };
}

TEST(ExportFontTable, DefaultFontsAreOneToThreeAndCaseVariantsShareAnEntry) {
  FakeFontService service(Fonts(), 0);
  ExportFontTable table(service, 0x0409);
  EXPECT_EQ(table.RegisterFontByName(u"Arial", 34, 0, false), 1u);
  EXPECT_EQ(table.RegisterFontByName(u"Times New Roman", 18, 0, false), 2u);
  EXPECT_EQ(table.RegisterFontByName(u"Symbol", 18, 2, false), 3u);
  // Taken after the three registrations, so the later comparison covers just the lookups by other
  // spellings.
  const size_t queries = service.Queries();

  bool byCase = false;
  EXPECT_EQ(table.FindExportFont(u"ARIAL", &byCase), 1u);
  EXPECT_TRUE(byCase);
  // Registering a spelling that matches only by case returns the old index and also stores that
  // spelling. This is why byCase turns from true to false between the two FindExportFont calls.
  EXPECT_EQ(table.RegisterFontByName(u"arial", 0, 0, false), 1u);
  EXPECT_EQ(table.FindExportFont(u"arial", &byCase), 1u);
  EXPECT_FALSE(byCase) << "the lower-case form is now in the name map";
  EXPECT_EQ(service.Queries(), queries) << "a known font is not queried again";

  ASSERT_EQ(table.Count(), 3u);
  EXPECT_EQ(table.Entry(1)->face, u"Arial");
  EXPECT_EQ(table.Entry(1)->pitchAndFamily, 0x22);
  EXPECT_EQ(table.Entry(3)->charset, 2);
  // The signature is flat: four usb words, then two csb words, so index 4 is csb[0], here the 0x1
  // given in Fonts.
  EXPECT_EQ(table.Entry(2)->signature[4], 1u);
  EXPECT_EQ(table.Entry(2)->panose[0], 2);
}

TEST(ExportFontTable, FontWithNamesInTwoScriptsIsOneEntryWithAnAltName) {
  const std::u16string japanese = u"\uFF2D\uFF33 \u660E\u671D";
  // Runs with either name first, since the reported face, the alternative name and the charset
  // must not depend on which name the document used first.
  for (bool englishFirst : {true, false}) {
    SCOPED_TRACE(englishFirst);
    FakeFontService service(Fonts(), 0);
    ExportFontTable table(service, 0x0409);
    const uint32_t first = table.RegisterFontByName(englishFirst ? u"MS Mincho" : japanese, 0, 0, false);
    const uint32_t second = table.RegisterFontByName(englishFirst ? japanese : u"MS Mincho", 0, 0, false);
    EXPECT_EQ(first, second);
    ASSERT_EQ(table.Count(), 1u);
    const ExportFont& font = *table.Entry(first);
    EXPECT_EQ(font.face, u"MS Mincho") << "the name the system reports";
    ASSERT_EQ(font.altNames.size(), 1u);
    EXPECT_EQ(font.altNames[0], japanese);
    // The csb word 0x20001 has the Latin bit 0 and the Japanese bit 17 set; the result must be
    // 128, not the 0 that both charset fields of the fake hold.
    EXPECT_EQ(font.charset, 128) << "Japanese code page chosen through the names";
  }
}

TEST(ExportFontTable, SubstitutedOrUnqueryableNamesKeepTheRequest) {
  FakeFontService substituting(Fonts(), 0);
  ExportFontTable table(substituting, 0x0409);
  // The service answers this unknown name with another font. The entry must then take nothing from
  // that answer: face and pitch stay as requested and the signature stays zero.
  const uint32_t index = table.RegisterFontByName(u"No Such Font", 0x32, 0, true);
  ASSERT_NE(index, 0u);
  const ExportFont& font = *table.Entry(index);
  EXPECT_EQ(font.face, u"No Such Font");
  EXPECT_EQ(font.pitchAndFamily, 0x32);
  EXPECT_EQ(font.signature, (std::array<uint32_t, 6>{}));
  // A new index here shows that the substitute was not stored under its own name by the earlier
  // request.
  EXPECT_EQ(table.RegisterFontByName(u"Arial", 0, 0, false), index + 1) << "the substitute is its own entry";

  // With no fonts and -1 the service has nothing to offer, yet the name still gets an entry that
  // later lookups find. Index 0 is kept for "no font", as the empty name shows.
  FakeFontService failing({}, -1);
  ExportFontTable failed(failing, 0x0409);
  EXPECT_EQ(failed.RegisterFontByName(u"Anything", 0x12, 0, false), 1u);
  EXPECT_EQ(failed.Entry(1)->face, u"Anything");
  EXPECT_EQ(failed.FindExportFont(u"Anything"), 1u);
  EXPECT_EQ(failed.RegisterFontByName(u"", 0, 0, false), 0u) << "no face, no font";
}

TEST(ExportFontTable, PitchAndFamilyOfTheRequestOnlyFillsUnknownBits) {
  FakeFont odd = Font({{u"Odd", 0x0409}}, 0x1, 0, 0x00);
  // With both metrics calls switched off the face reports no pitch or family, so the bits in the
  // entry can come only from the requests.
  odd.outline = false;
  odd.textMetrics = false;  // nothing known: the entry keeps the request's bits
  FakeFontService service({odd}, -1);
  ExportFontTable table(service, 0x0409);
  ASSERT_EQ(table.RegisterFontByName(u"Odd", 0x01, 0, false), 1u);
  EXPECT_EQ(table.Entry(1)->pitchAndFamily, 0x01);
  // The low digit is the pitch and the high digit the family. The entry holds 0x01, so pitch 1 is
  // known and family 0 is not; a request of 0x22 can add only its family, giving 0x21.
  EXPECT_EQ(table.RegisterFontByName(u"Odd", 0x22, 0, false), 1u);
  EXPECT_EQ(table.Entry(1)->pitchAndFamily, 0x21) << "pitch kept, family added";
  EXPECT_EQ(table.RegisterFontByName(u"Odd", 0x12, 0, true), 1u);
  EXPECT_EQ(table.Entry(1)->pitchAndFamily, 0x21) << "kept when asked to";
}

TEST(ExportFontTable, CharsetComesFromTheSignatureInTheOrderOfTheCharsetTable) {
  // One row pairs the code page bits with the two charsets a face reports, which may contradict
  // each other. For example 0x5 sets bit 0 (Latin) and bit 2 (Cyrillic): Latin wins with charset 0
  // although both reported charsets say 204. The metrics decide when no bit matches a row, and a
  // symbol charset in the metrics outranks the code page bits.
  struct Case {
    const char* what;
    uint32_t csb0;
    uint8_t metricsCharset;
    uint8_t infoCharset;
    uint8_t charset;
  };
  const Case cases[] = {
      {"symbol metrics", 0x1, 2, 0, 2},
      {"no signature: the metrics", 0, 238, 238, 238},
      {"symbol code page, info symbol", 0x80000001u, 0, 2, 2},
      {"Latin before Cyrillic", 0x5, 204, 204, 0},
      {"Cyrillic", 0x4, 0, 0, 204},
      {"symbol code page alone", 0x80000000u, 0, 0, 2},
      {"Macintosh code page alone", 0x20000000u, 0, 0, 77},
      {"a code page of no row: the metrics", 0x40000000u, 238, 0, 238},
      {"East Asian without names: Japanese first", 0x1E0001, 0, 0, 128},
      {"Chinese (PRC) only", 0x40001, 0, 0, 134},
      {"Chinese (Taiwan) only", 0x100000, 0, 0, 136},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeFont font = Font({{u"Face", 0x0409}}, c.csb0, c.metricsCharset, 0x22);
    // Font has just copied metricsCharset here, so the signature's own value has to be set after
    // the call.
    font.signature.charset = c.infoCharset;
    FakeFontService service({font}, -1);
    // A fresh service and table per row keep the face at index 1 and stop an earlier row's entry
    // from being found again.
    ExportFontTable table(service, 0x0409);
    ASSERT_EQ(table.RegisterFontByName(u"Face", 0, 0, false), 1u);
    EXPECT_EQ(table.Entry(1)->charset, c.charset);
  }
}

// A face that the system can select but whose 'name' table cannot be read.
class NoNameTableService final : public FontService {
 public:
  std::unique_ptr<FontFace> CreateFont(const FontRequest& request) override {
    // Only the exact name is known; any other request gets a null face.
    return request.face == u"Bare" ? std::make_unique<Face>() : nullptr;
  }

 private:
  class Face final : public FontFace {
   public:
    std::u16string TextFace() const override { return u"Bare"; }
    // Clears the buffer before failing, so a caller that ignores the result finds no old bytes in
    // it.
    bool GetTable(uint32_t, std::vector<uint8_t>& out) const override {
      out.clear();
      return false;
    }
    FontSignatureInfo CharsetInfo() const override {
      FontSignatureInfo info;
      info.csb = {0x1, 0};
      return info;
    }
    // Succeeds with a non-zero PANOSE on purpose: if the registry used this answer for a face
    // without a 'name' table, the test's check for an all-zero PANOSE would fail.
    bool OutlineMetrics(FontMetrics& metrics, std::array<uint8_t, 10>& panose) const override {
      TextMetrics(metrics);
      panose = {2, 11, 6, 4, 2, 2, 2, 2, 2, 4};
      return true;
    }
    bool TextMetrics(FontMetrics& metrics) const override {
      metrics.charset = 0;
      metrics.pitchAndFamily = 0x21;
      return true;
    }
    bool HasGlyph(char32_t) const override { return true; }
  };
};

TEST(ExportFontTable, WithoutANameTableOnlyTheTextMetricsAreRead) {
  NoNameTableService service;
  ExportFontTable table(service, 0x0409);
  ASSERT_EQ(table.RegisterFontByName(u"Bare", 0, 0, false), 1u);
  const ExportFont& font = *table.Entry(1);
  EXPECT_EQ(font.face, u"Bare");
  EXPECT_EQ(font.panose, (std::array<uint8_t, 10>{})) << "no outline font: no PANOSE";
  // In text metrics a set low bit means variable pitch, while a font request codes variable pitch
  // as 2. So 0x21 from TextMetrics becomes 0x22, with the family digit unchanged.
  EXPECT_EQ(font.pitchAndFamily, 0x22);
  EXPECT_EQ(font.signature[4], 1u);
}

TEST(ExportFontTable, QueriesAreCappedPerExport) {
  FakeFontService service(Fonts(), 0);
  // The third argument is the query limit; the two registrations below use it up.
  ExportFontTable table(service, 0x0409, 2);
  table.RegisterFontByName(u"Arial", 0, 0, false);
  table.RegisterFontByName(u"Times New Roman", 0, 0, false);
  const size_t queries = service.Queries();
  // The differing last character gives 50 distinct names, entries 3 to 52. With the limit reached
  // they are stored from the request alone, so the last one keeps its pitch 0x12.
  for (int i = 0; i < 50; ++i) table.RegisterFontByName(u"Font " + std::u16string(1, char16_t(0x4E00 + i)), 0x12, 0, false);
  EXPECT_EQ(service.Queries(), queries);
  EXPECT_EQ(table.Count(), 52u);
  EXPECT_EQ(table.Entry(52)->pitchAndFamily, 0x12);
}

// A 'name' table from records {platform, encoding, language, nameId, text}.
struct NameRec {
  uint16_t platform, encoding, language, nameId;
  std::u16string text;
};
// Writes the big-endian layout: header, 12-byte records, the language tags for format 1, then the
// UTF-16 strings. Strings gather in a separate buffer, because the records in front of them need
// their offsets. Tags are ignored unless format is 1.
std::vector<uint8_t> NameTable(const std::vector<NameRec>& recs, uint16_t format = 0,
                               const std::vector<std::u16string>& tags = {}) {
  std::vector<uint8_t> t;
  auto be16 = [](std::vector<uint8_t>& v, uint16_t x) { v.push_back(uint8_t(x >> 8)); v.push_back(uint8_t(x)); };
  std::vector<uint8_t> strings;
  // Offset of the string storage. Two records and one tag in format 1 give 6 + 24 + 2 + 4 = 36.
  const size_t head = 6 + 12 * recs.size() + (format == 1 ? 2 + 4 * tags.size() : 0);
  be16(t, format);
  be16(t, uint16_t(recs.size()));
  be16(t, uint16_t(head));
  for (const NameRec& r : recs) {
    be16(t, r.platform), be16(t, r.encoding), be16(t, r.language), be16(t, r.nameId);
    // The offset is relative to the storage and must be read before the text is appended, while
    // strings.size() is still the start of this string.
    be16(t, uint16_t(r.text.size() * 2)), be16(t, uint16_t(strings.size()));
    for (char16_t c : r.text) be16(strings, c);
  }
  if (format == 1) {
    be16(t, uint16_t(tags.size()));
    for (const auto& tag : tags) {
      be16(t, uint16_t(tag.size() * 2)), be16(t, uint16_t(strings.size()));
      for (char16_t c : tag) be16(strings, c);
    }
  }
  t.insert(t.end(), strings.begin(), strings.end());
  return t;
}

std::vector<std::u16string> Names(const std::vector<FontNameRecord>& list) {
  std::vector<std::u16string> out;
  for (const auto& r : list) out.push_back(r.name);
  return out;
}

TEST(ReadFontNameTable, OrdersFamilyNamesByPriorityBehindThePinnedFace) {
  const auto table = NameTable({
      {3, 1, 0x0407, 1, u"Deutsch"},
      {3, 1, 0x0411, 1, u"Nihongo"},
      {3, 1, 0x0409, 1, u"English"},
      {3, 1, 0x0409, 2, u"Regular"},     // not a family name
      {1, 0, 0, 1, u"Mac"},              // not a Windows name
      {3, 1, 0x0409, 1, u"ENGLISH"},     // same name in other case: one record
      {3, 1, 0x040C, 1, u"Francais"},
  });
  // The first record is pinned and must stay in front. The second is left over from an earlier
  // read and has to go, even though its priority 9 is above those of the new names.
  std::vector<FontNameRecord> list{{u"Face", {}, 0, 0}, {u"stale", {}, 0, 9}};
  ASSERT_TRUE(ReadFontNameTableBytes(table, list, 0x040C));
  EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"Face", u"Francais", u"English", u"Nihongo", u"Deutsch"}));
  // The preferred language passed to the reader, 0x040C, ranks highest with 4; English follows
  // with 3.
  EXPECT_EQ(list[1].priority, 4);
  EXPECT_EQ(list[2].priority, 3);
}

TEST(ReadFontNameTable, LanguageTagsOfFormatOneAreBounded) {
  // Language values from 0x8000 up index the tag list: 0x8000 is tag 0, "en-GB", while 0x8005 asks
  // for tag 5 of a list of one. The bad index costs the record its tag, not its name.
  auto table = NameTable({{3, 1, 0x8000, 1, u"Tagged"}, {3, 1, 0x8005, 1, u"BadTag"}}, 1, {u"en-GB"});
  std::vector<FontNameRecord> list{{u"Face", {}, 0, 0}};
  ASSERT_TRUE(ReadFontNameTableBytes(table, list, 0x0409));
  // Equal priorities: the later name goes first.
  EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"Face", u"BadTag", u"Tagged"}));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_TRUE(list[1].languageTag.empty()) << "tag index out of range";
  EXPECT_EQ(list[2].languageTag, u"en-GB");
  EXPECT_EQ(list[2].language, 0u);
}

TEST(ReadFontNameTable, DamagedTablesNeverReadOutsideThemselves) {
  const auto good = NameTable({{3, 1, 0x0409, 1, u"English"}, {3, 1, 0x0411, 1, u"Nihongo"}}, 1, {u"ja"});
  // Every truncation and every single-byte corruption: no crash, the pinned record stays.
  for (size_t cut = 0; cut <= good.size(); ++cut) {
    std::vector<uint8_t> t(good.begin(), good.begin() + static_cast<ptrdiff_t>(cut));
    std::vector<FontNameRecord> list{{u"Face", {}, 0, 0}};
    // The result is ignored, as some cuts still leave a readable table; the last pass uses the
    // whole of it.
    ReadFontNameTableBytes(t, list, 0x0409);
    EXPECT_EQ(list[0].name, u"Face");
  }
  for (size_t at = 0; at < good.size(); ++at) {
    // The three values push a count, length or offset to zero, to a large number and to one with
    // the top bit set.
    for (uint8_t v : {uint8_t{0}, uint8_t{0x7F}, uint8_t{0xFF}}) {
      auto t = good;
      t[at] = v;
      std::vector<FontNameRecord> list{{u"Face", {}, 0, 0}};
      ReadFontNameTableBytes(t, list, 0x0409);
      EXPECT_LE(list.size(), kMaxFontNameRecords);
    }
  }
  struct Case { const char* what; std::vector<uint8_t> table; };
  // These fail on the header alone and must leave the list as it was. In the last row the storage
  // starts at 6, but one record needs 6 + 12 = 18 bytes before it.
  const Case refused[] = {
      {"empty", {}},
      {"no records", {0, 0, 0, 0, 0, 6}},
      {"format 2", {0, 2, 0, 1, 0, 18, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"storage inside the records", {0, 0, 0, 1, 0, 6, 0, 3, 0, 1, 0, 0, 0, 1, 0, 2, 0, 0, 0, 0}},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    std::vector<FontNameRecord> list{{u"Face", {}, 0, 0}};
    EXPECT_FALSE(ReadFontNameTableBytes(c.table, list, 0x0409));
    EXPECT_EQ(list.size(), 1u);
  }
  // A record whose string runs past the storage ends the walk.
  auto overrun = NameTable({{3, 1, 0x0409, 1, u"Good"}, {3, 1, 0x0409, 1, u"Overrun"}});
  // Byte 26 is the high byte of that length, so 14 becomes 0x7F0E, or 32526, far past the storage.
  // The name read before it is kept and the call still succeeds.
  overrun[6 + 12 + 8] = 0x7F;  // length of the second record
  std::vector<FontNameRecord> list{{u"Face", {}, 0, 0}};
  EXPECT_TRUE(ReadFontNameTableBytes(overrun, list, 0x0409));
  EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"Face", u"Good"}));
}

TEST(ReadFontNameTable, ManyFamilyNamesAreCapped) {
  std::vector<NameRec> recs;
  // The names must differ, as equal ones would be merged before the limit is reached. The limit
  // counts the pinned record too.
  for (int i = 0; i < 1000; ++i) recs.push_back({3, 1, 0x0409, 1, u"Name" + std::u16string(1, char16_t(0x4E00 + i))});
  std::vector<FontNameRecord> list{{u"Face", {}, 0, 0}};
  ASSERT_TRUE(ReadFontNameTableBytes(NameTable(recs), list, 0x0409));
  EXPECT_EQ(list.size(), kMaxFontNameRecords);
}

}  // namespace
}  // namespace kw
