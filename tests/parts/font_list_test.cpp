// The import's font list: the known faces, the font table, the look-ups by name and the
// one test per face against the installed fonts.
#include "parts/font_list.h"

#include <gtest/gtest.h>

#include <random>

#include "parts/document_parts_support.h"
#include "parts/symbol_character.h"
#include "util/text_helpers.h"

namespace kw {
namespace {

using namespace partstest;

// The full-width spellings of MS Gothic and MS Mincho. Normalising an entry that has one spelling
// as its face sets the other as its alternate name, which is how the look-ups find a font under
// both.
constexpr std::u16string_view kGothicFullWidth = u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF";
constexpr std::u16string_view kMinchoFullWidth = u"\uFF2D\uFF33 \u660E\u671D";

// Runs NormalizeFontEntry on one entry per row and compares all four fields it may change, so a
// row with unchanged values proves that a face is left alone.
TEST(KnownFontFaces, FixCharsetPitchFaceAndAlternateName) {
  // The first three values go into the entry, the other four are expected back. For symbol faces a
  // missing pitch becomes 2 and the family bits stay, so 0x10 gives 0x12, while a pitch of 1 is
  // kept. Charsets 0 and 1 give way to 2, but 204 stands. Wingdings names also take their standard
  // spelling, whereas "times new roman" keeps its own. For ordinary faces charset 78 becomes 128
  // and 255 becomes 0.
  struct Case {
    std::u16string_view face;
    uint8_t charset, pitch;
    std::u16string_view wantFace;
    uint8_t wantCharset, wantPitch;
    std::u16string_view wantAlternate;
  } cases[] = {
      // Symbol faces: charset 2 unless they came with another real one, pitch bits 2.
      {u"Wingdings 3", 0, 0, u"Wingdings 3", 2, 2, u""},
      {u"wingdings", 1, 0x10, u"Wingdings", 2, 0x12, u""},
      {u"WINGDINGS2", 0, 1, u"Wingdings2", 2, 1, u""},
      {u"wingdings-regular", 0, 0, u"Wingdings", 2, 2, u""},
      {u"Wingdings Bold", 0, 0, u"Wingdings Bold", 0, 0, u""},  // not a Wingdings face
      {u"Symbol", 204, 0, u"Symbol", 204, 2, u""},
      {u"Zapf Dingbats", 0, 0, u"ZapfDingbats", 2, 2, u""},
      {u"Bookshelf Symbol 7", 0, 0, u"Bookshelf Symbol 7", 2, 2, u""},
      {u"QxFntB2", 0, 0, u"QxFntB2", 2, 2, u""},
      {u"QxFntN", 0, 0, u"QxFntN", 2, 2, u""},
      {u"Webdings", 0, 0, u"Webdings", 2, 2, u""},
      {u"MS LineDraw", 0, 0, u"MS LineDraw", 2, 1, u""},
      // Charset and pitch fixes.
      {u"Courier New", 0x80, 0, u"Courier New", 0, 0, u""},
      {u"Courier", 0, 0x22, u"Courier", 0, 0x30, u""},
      {u"times new roman", 0, 0, u"times new roman", 0, 18, u""},
      {u"ER Kurier 1251", 0, 0, u"ER Kurier 1251", 204, 0, u""},
      {u"Russian Baltica", 238, 0, u"Russian Baltica", 238, 0, u""},
      // The Japanese system faces under either name.
      {u"MS Gothic", 0, 0, u"MS Gothic", 128, 0, kGothicFullWidth},
      {u"ms mincho", 0, 0, u"ms mincho", 128, 0, kMinchoFullWidth},
      {kGothicFullWidth, 0, 0, kGothicFullWidth, 128, 0, u"MS Gothic"},
      {kMinchoFullWidth, 0, 0, kMinchoFullWidth, 128, 0, u"MS Mincho"},
      // Other faces keep their values; only the charset is checked.
      {u"Arial", 78, 0x22, u"Arial", 128, 0x22, u""},
      {u"Arial", 255, 0, u"Arial", 0, 0, u""},
      {u"Arial", 177, 0, u"Arial", 177, 0, u""},
  };
  for (const auto& c : cases) {
    // The conversion cuts each unit to one byte, so the full-width names are unreadable in the
    // trace; it is only a label for failures.
    SCOPED_TRACE(std::string(c.face.begin(), c.face.end()));
    ImportFontEntry e;
    e.SetFace(c.face);
    e.charset = c.charset;
    e.pitchAndFamily = c.pitch;
    NormalizeFontEntry(e);
    EXPECT_TRUE(e.Face() == c.wantFace);
    EXPECT_EQ(e.charset, c.wantCharset);
    EXPECT_EQ(e.pitchAndFamily, c.wantPitch);
    EXPECT_TRUE(e.AlternateName() == c.wantAlternate);
  }
}

TEST(KnownFontFaces, WeightAboveTheScaleIsDropped) {
  ImportFontEntry e;
  e.SetFace(u"Arial");
  // The value is cleared to 0, not lowered to the top of the scale.
  e.weight = 1000;
  NormalizeFontEntry(e);
  EXPECT_EQ(e.weight, 0);
}

// The font-table tests state the installed fonts: only these exist.
class FontTableImport : public testing::Test {
 protected:
  // The service is declared before the scope that installs it. Members are destroyed in reverse
  // order, so the former service is back in place before this one goes away.
  FakeFontService m_service{StandardFonts(), 0};
  ScopedFontService m_scope{&m_service};

  // Builds a package with the given w:font elements and no theme part, then runs the font and
  // theme passes. Tests use the import only while the fixture, and with it the fake service, is
  // alive.
  std::unique_ptr<PartsImport> Read(const std::string& fonts, const char* ns = kWordNs) {
    auto import = PartsImport::Open(DocumentParts("<w:p/>", FontTable(fonts, ns), ""));
    import->ReadFontsAndTheme();
    return import;
  }
  // Compares the exact spelling, unlike the import's own look-ups, and returns the first match or
  // null. The pointer goes into the entry list, so it must not be used after an entry is added.
  static const ImportFontEntry* Find(const CImport& import, std::u16string_view face) {
    for (const auto& e : import.Fonts().entries)
      if (e.Face() == face) return &e;
    return nullptr;
  }
};

TEST_F(FontTableImport, ReadsEachFontWithItsCharsetFamilyPitchAndSignature) {
  auto import = Read(
      R"(<w:font w:name="Wingdings 3"><w:charset w:val="00"/></w:font>)"
      R"(<w:font w:name="Cyrillic Face"><w:charset w:val="CC"/><w:family w:val="swiss"/><w:pitch w:val="fixed"/>)"
      R"(<w:sig w:usb0="E0002AFF" w:usb1="C0007841" w:usb2="00000009" w:usb3="00000000" w:csb0="000001FF" w:csb1="zz"/></w:font>)"
      R"(<w:font w:name="Named Set"><w:charset w:characterSet="windows-1251"/></w:font>)"
      R"(<w:font w:name="Decimal Set"><w:charset w:val="418"/><w:pitch w:val="variable"/><w:family w:val="auto"/></w:font>)"
      R"(<w:font w:name="Eighty"><w:charset w:val="4E"/></w:font>)"
      R"(<w:font><w:charset w:val="02"/></w:font>)");
  const auto& fonts = import->Fonts();
  // Six w:font elements are given. The count covers the table alone; the list itself may be
  // longer, since the import adds fonts of its own.
  EXPECT_EQ(fonts.tableFonts, 5u) << "a w:font without a name adds nothing";
  const ImportFontEntry* wingdings = Find(*import, u"Wingdings 3");
  ASSERT_TRUE(wingdings);
  // The table says 00; the charset 2 and the pitch 2 come from normalising a known symbol face.
  EXPECT_EQ(wingdings->charset, 2);
  EXPECT_EQ(wingdings->pitchAndFamily, 2);
  const ImportFontEntry* cyrillic = Find(*import, u"Cyrillic Face");
  ASSERT_TRUE(cyrillic);
  EXPECT_EQ(cyrillic->charset, 204);
  // Swiss gives 0x20 and fixed gives 1, joined to 0x21. Decimal Set below has its pitch before its
  // family and gets 2, so the order of the two elements does not matter.
  EXPECT_EQ(cyrillic->pitchAndFamily, 0x21);
  EXPECT_EQ(cyrillic->usb[0], 0xE0002AFFu);
  EXPECT_EQ(cyrillic->usb[2], 9u);
  EXPECT_EQ(cyrillic->csb[0], 0x1FFu);
  EXPECT_EQ(cyrillic->csb[1], 0u) << "an invalid value is skipped";
  EXPECT_FALSE(cyrillic->signatureKnown) << "a face the system lacks keeps the package's signature unjudged";
  EXPECT_EQ(Find(*import, u"Named Set")->charset, 204);
  // 418 is no two-digit hexadecimal text: read as a decimal, its low byte is 162.
  EXPECT_EQ(Find(*import, u"Decimal Set")->charset, 162);
  EXPECT_EQ(Find(*import, u"Decimal Set")->pitchAndFamily, 2);
  // 4E is read as hexadecimal 78, which normalising then turns into 128.
  EXPECT_EQ(Find(*import, u"Eighty")->charset, 128);
}

TEST_F(FontTableImport, StrictCharsetValIsNotRead) {
  auto import = Read(R"(<w:font w:name="A"><w:charset w:val="CC"/></w:font>)"
                     R"(<w:font w:name="B"><w:charset w:characterSet="windows-1253"/></w:font>)",
                     kStrictWordNs);
  // In the strict namespace w:val is passed over, so the charset stays at its default 0 although
  // CC would mean 204; only w:characterSet counts there.
  EXPECT_EQ(Find(*import, u"A")->charset, 0);
  EXPECT_EQ(Find(*import, u"B")->charset, 161);
}

TEST_F(FontTableImport, DefaultFontAndCheckBoxFontFollowTheTable) {
  // Arial becomes entry 0 and Times New Roman entry 1. The default font has to reuse that entry
  // instead of adding a second one.
  auto import = Read(R"(<w:font w:name="Arial"/><w:font w:name="Times New Roman"><w:pitch w:val="default"/></w:font>)");
  const auto& fonts = import->Fonts();
  // The table's Times New Roman (same name, same charset) is the default font.
  EXPECT_EQ(fonts.defaultFont, 1u);
  EXPECT_EQ(fonts.entries[1].pitchAndFamily, 18) << "the known face's pitch";
  // The default character format stores the same zero-based index in each of its font slots, so it
  // has to be set after the default font is known.
  for (uint32_t f : import->DefaultCharacterFormat().fonts) EXPECT_EQ(f, 1u);
  // MS Gothic is installed here and draws both boxes.
  ASSERT_NE(fonts.checkBox.position, 0u);
  // The check-box position counts from 1, with 0 for no such font, hence the subtraction and the
  // check for 0 before it.
  EXPECT_EQ(fonts.entries[fonts.checkBox.position - 1].Face(), u"MS Gothic");
  EXPECT_EQ(fonts.checkBox.charset, 128);
}

TEST(FontTableWithoutSystemFonts, NoTableStillGivesTheDefaultFontAndNoCheckBoxFont) {
  // With one installed font, a request for MS Gothic can only be met by a substitute, and a
  // substitute must not be taken as the check-box font.
  FakeFontService service({MakeFont({u"Fallback Sans"}, 0x1)}, 0);
  ScopedFontService scope(&service);
  auto import = PartsImport::Open(DocumentParts("<w:p/>", "", ""));
  import->ReadFontsAndTheme();
  const auto& fonts = import->Fonts();
  EXPECT_EQ(fonts.tableFonts, 0u);
  ASSERT_FALSE(fonts.entries.empty());
  // The default font is added to the list even though no table named it, so defaultFont is a valid
  // index after the passes.
  EXPECT_EQ(fonts.entries[fonts.defaultFont].Face(), u"Times New Roman");
  EXPECT_EQ(fonts.entries[fonts.defaultFont].pitchAndFamily, 18);
  EXPECT_EQ(fonts.checkBox.position, 0u) << "MS Gothic is substituted here";
}

TEST_F(FontTableImport, JapaneseFaceIsFoundUnderEitherName) {
  auto import = Read(R"(<w:font w:name="MS Gothic"/>)");
  const uint32_t byName = FindOrAddFontByName(*import, u"MS Gothic");
  EXPECT_EQ(FindOrAddFontByName(*import, kGothicFullWidth), byName);
  // FindOrAddFontByName returns a zero-based index, FindOrAddFont a position counted from 1, so
  // the same entry is byName here and byName + 1 there. Mixing the two picks the neighbouring
  // font.
  EXPECT_EQ(FindOrAddFont(*import, kGothicFullWidth), byName + 1);
  EXPECT_EQ(import->Fonts().entries[byName].charset, 128);
}

TEST_F(FontTableImport, FindOrAddFontPrefersSymbolOrOwnCharsetThenDefaultCharset) {
  // The table gives positions 1 to 7: Dup with charsets 204, 161 and 0, Sym with 204 and 2,
  // Wingdings with 2, and Other with 204. The positions expected below rest on this order.
  auto import = Read(R"(<w:font w:name="Dup"><w:charset w:val="CC"/></w:font>)"
                     R"(<w:font w:name="Dup"><w:charset w:val="A1"/></w:font>)"
                     R"(<w:font w:name="Dup"><w:charset w:val="00"/></w:font>)"
                     R"(<w:font w:name="Sym"><w:charset w:val="CC"/></w:font>)"
                     R"(<w:font w:name="Sym"><w:charset w:val="02"/></w:font>)"
                     R"(<w:font w:name="Wingdings"><w:charset w:val="02"/></w:font>)"
                     R"(<w:font w:name="Other"><w:charset w:val="CC"/></w:font>)");
  const auto& entries = import->Fonts().entries;
  // At least seven, not exactly: the import appends its default font and check-box font after the
  // table's.
  ASSERT_GE(entries.size(), 7u);
  // Two w:font elements of one name give two entries.
  EXPECT_EQ(entries[0].Face(), entries[1].Face());
  // Taken before the look-ups, to show that the five of them add no entry.
  const size_t before = entries.size();
  EXPECT_EQ(FindOrAddFont(*import, u"dup"), 3u) << "a candidate of charset 0 takes the charset-0 entry";
  EXPECT_EQ(FindOrAddFont(*import, u"Sym"), 5u) << "the symbol entry answers any candidate";
  EXPECT_EQ(FindOrAddFont(*import, u"Wingdings"), 6u) << "the candidate normalises to charset 2";
  EXPECT_EQ(FindOrAddFont(*import, u"Other"), 7u) << "no better match: the first of that face";
  EXPECT_EQ(FindOrAddFont(*import, u"Other Face", 5), 7u) << "the face's first five units";
  EXPECT_EQ(entries.size(), before);
  EXPECT_EQ(FindOrAddFont(*import, u"Brand New"), before + 1);
  EXPECT_EQ(import->Fonts().entries.back().charset, 0) << "a new entry's charset comes from the defaults";
}

// The name look-ups answer what a walk of the list would answer, on lists of faces,
// alternate names and charsets mixed at random.
TEST(FontNameLookups, GiveTheWalksResults) {
  FakeFontService service({}, -1);
  ScopedFontService scope(&service);
  // No package is given, since only the font list of the import is used.
  CImport import{ImportArguments{0, QX_INVALID_FILE, nullptr, nullptr, nullptr, 0}};
  // The names are chosen to collide: pairs that differ only in case, and MS Gothic under both its
  // spellings.
  const std::u16string faces[] = {u"Alpha", u"ALPHA", u"Beta", u"MS Gothic", u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF",
                                  u"Gamma", u"gamma"};
  const uint8_t charsets[] = {0, 2, 128, 204, 161};
  // A fixed seed gives the same list in each run, so a failure can be repeated.
  std::mt19937 random(7);
  auto& entries = import.Fonts().entries;
  for (int i = 0; i < 300; ++i) {
    ImportFontEntry e;
    e.SetFace(faces[random() % std::size(faces)]);
    e.charset = charsets[random() % std::size(charsets)];
    NormalizeFontEntry(e);
    entries.push_back(e);  // appended behind the index's back: it catches up on use
    // Checks run at i = 0, 37, 74 and so on up to 296, nine times in all. Between them the index
    // is not used, so it has 37 new entries to take in at once.
    if (i % 37 != 0) continue;
    for (const auto& name : faces) {
      for (uint8_t cs : charsets) {
        ImportFontEntry candidate;
        candidate.SetFace(name);
        candidate.charset = cs;
        // The candidate is normalised like the entries, so "MS Gothic" with charset 0 is looked up
        // as charset 128 and also under its full-width name.
        NormalizeFontEntry(candidate);
        // The plain walk the index has to agree with. A symbol entry or one of the candidate's
        // charset ends it at once; otherwise the first entry of that name counts, unless a later
        // one has charset 0. For entries of charset 204, 0 and 161 and a candidate of 128, it
        // takes the first, moves to the second and stays there.
        uint32_t walk = detail::FontNameIndex::kNone;
        for (size_t k = 0; k < entries.size(); ++k) {
          // Both names of the candidate are compared with the entry's face. An empty alternate
          // name must match nothing.
          const auto same = [&](std::u16string_view n) { return !n.empty() && EqualsIgnoreCaseAscii(entries[k].Face(), n); };
          if (!same(candidate.Face()) && !same(candidate.AlternateName())) continue;
          if (entries[k].charset == 2 || entries[k].charset == candidate.charset) {
            walk = static_cast<uint32_t>(k);
            break;
          }
          // The second condition lets a charset-0 entry replace a pick of another charset, but not
          // an earlier charset-0 entry, so the first of them wins.
          if (walk == detail::FontNameIndex::kNone ||
              (entries[k].charset == 0 && entries[walk].charset != 0))
            walk = static_cast<uint32_t>(k);
        }
        EXPECT_EQ(FindFontForCandidate(import, candidate), walk);
        // The look-up by name ignores charsets: the first entry with the name wins. When there is
        // none, the new entry is appended, so its index is the old size.
        uint32_t first = detail::FontNameIndex::kNone;
        for (size_t k = 0; k < entries.size() && first == detail::FontNameIndex::kNone; ++k)
          if (FontEntryHasName(entries[k], name)) first = static_cast<uint32_t>(k);
        const size_t size = entries.size();
        EXPECT_EQ(FindOrAddFontByName(import, name), first == detail::FontNameIndex::kNone ? size : first);
        // Removing the entry also makes the look-ups meet a list that has become shorter since
        // they last saw it.
        if (entries.size() != size) entries.pop_back();  // keep the list as the walk saw it
      }
    }
  }
}

TEST(FontNameLookups, LongNamesAndParsedFonts) {
  FakeFontService service({}, -1);
  ScopedFontService scope(&service);
  CImport import{ImportArguments{0, QX_INVALID_FILE, nullptr, nullptr, nullptr, 0}};
  const std::u16string longName(40, u'x');
  const uint32_t a = FindOrAddFontByName(import, longName);
  EXPECT_EQ(import.Fonts().entries[a].Face().size(), 31u) << "the face keeps its first 31 units";
  // The stored face has 31 units and can't equal the 40-unit name, so asking for it again adds
  // another entry.
  EXPECT_NE(FindOrAddFontByName(import, longName), a) << "a name of 32 units or more names no entry";
  // A long name is cut before a character, never inside one.
  const std::u16string emoji = std::u16string(30, u'x') + u"\U0001F600";
  // The name is 30 units plus a surrogate pair, 32 in all. A cut at 31 would leave half the pair,
  // so the face stops at 30.
  EXPECT_EQ(import.Fonts().entries[FindOrAddFontByName(import, emoji)].Face(), std::u16string(30, u'x'));
  // A parsed font joins the entry of its name and charset and lends it its pitch.
  auto& parsed = import.Fonts().parsed;
  // Cleared first, then used for three calls in a row: AddParsedFont leaves the parsed font's
  // values in place, so each later call differs only in the field changed before it.
  parsed = ImportFontEntry{};
  parsed.SetFace(u"Calibri");
  const uint32_t calibri = AddParsedFont(import);
  parsed.pitchAndFamily = 0x22;
  EXPECT_EQ(AddParsedFont(import), calibri);
  EXPECT_EQ(import.Fonts().entries[calibri].pitchAndFamily, 0x22);
  parsed.charset = 204;
  EXPECT_NE(AddParsedFont(import), calibri) << "another charset is another entry";
}

TEST(FontGlyphTest, SubstitutedFacesKeepPackageValuesAndEachFaceIsAskedOnce) {
  FakeFontService service(StandardFonts(), 0);
  ScopedFontService scope(&service);
  CImport import{ImportArguments{0, QX_INVALID_FILE, nullptr, nullptr, nullptr, 0}};
  // Adds a face with made-up package signatures. AddImportFont returns a position counted from 1,
  // hence the subtraction. The reference points into the entry list and may dangle once another
  // font is added, so each result is checked before the next call.
  auto added = [&](std::u16string_view face) -> const ImportFontEntry& {
    ImportFontEntry e;
    e.SetFace(face);
    e.csb = {0x4, 0};
    e.usb = {0x1, 0, 0, 0};
    return import.Fonts().entries.at(AddImportFont(import, e) - 1);
  };
  const ImportFontEntry& missing = added(u"Not Installed");
  EXPECT_TRUE(missing.tested);
  EXPECT_FALSE(missing.signatureKnown);
  EXPECT_EQ(missing.csb[0], 0x4u) << "the package's signature stays";
  // A face asked by its second family name is the face itself, not a substitute.
  const ImportFontEntry& condensed = added(u"serif family condensed");
  EXPECT_TRUE(condensed.signatureKnown);
  // The installed font's 0x1FF replaces the package's 0x4, in contrast to the missing face above,
  // which keeps 0x4.
  EXPECT_EQ(condensed.csb[0], 0x1FFu);
  EXPECT_FALSE(condensed.checkBox) << "only U+2610 is drawn";
  // This font draws U+2610 to U+2612, whereas the serif face has U+2610 alone and so fails as a
  // check-box font.
  EXPECT_TRUE(added(u"MS Gothic").checkBox);
  // Both faces asked for next were seen before in another letter case, one found and one missing,
  // so the answer for a missing font has to be remembered too.
  const size_t queries = service.Queries();
  added(u"Serif Family Condensed");
  added(u"NOT INSTALLED");
  EXPECT_EQ(service.Queries(), queries) << "one system query per face";
}

TEST(FontGlyphTest, AtMostAThousandFacesAreAskedPerImport) {
  FakeFontService service(StandardFonts(), 0);
  ScopedFontService scope(&service);
  CImport import{ImportArguments{0, QX_INVALID_FILE, nullptr, nullptr, nullptr, 0}};
  // Each name ends in a different character from U+4E00 on, which makes 1200 distinct faces, more
  // than the limit allows to be asked.
  for (int i = 0; i < 1200; ++i) FindOrAddFontByName(import, u"Face " + std::u16string(1, static_cast<char16_t>(0x4E00 + i)));
  EXPECT_EQ(service.Queries(), kMaxImportFontQueries);
  // Later faces keep their package values, as a face the system lacks does.
  const ImportFontEntry& late = import.Fonts().entries.at(FindOrAddFontByName(import, u"MS Gothic"));
  EXPECT_TRUE(late.tested);
  EXPECT_FALSE(late.checkBox);
  EXPECT_EQ(service.Queries(), kMaxImportFontQueries);
}

// On the machine's own fonts: DejaVu Sans draws both boxes; MS Gothic is not installed
// (fontconfig substitutes another face), so there is no check-box font.
TEST(FontGlyphTestOnTheSystem, DejaVuSansDrawsTheCheckBoxesAndMsGothicIsSubstituted) {
  // Installing null takes any fake service away, so SystemFontService() answers from the machine's
  // fonts.
  ScopedFontService scope(nullptr);
  auto probe = SystemFontService().CreateFont(FontRequest{u"DejaVu Sans"});
  // The system may hand out a substitute instead of failing, so the face it reports is compared
  // with the one requested. Without the real font the test is skipped, since its result would say
  // nothing.
  if (!probe || probe->TextFace() != u"DejaVu Sans") GTEST_SKIP() << "DejaVu Sans is not installed";
  CImport import{ImportArguments{0, QX_INVALID_FILE, nullptr, nullptr, nullptr, 0}};
  const ImportFontEntry& dejaVu = import.Fonts().entries.at(FindOrAddFontByName(import, u"DejaVu Sans"));
  EXPECT_TRUE(dejaVu.checkBox);
  EXPECT_TRUE(dejaVu.signatureKnown);
  auto gothic = SystemFontService().CreateFont(FontRequest{u"MS Gothic"});
  // The last check needs a machine without MS Gothic; where it is present a check-box font would
  // rightly be found.
  if (gothic && gothic->TextFace() == u"MS Gothic") GTEST_SKIP() << "MS Gothic is installed here";
  auto package = PartsImport::Open(DocumentParts("<w:p/>", "", ""));
  package->ReadFontsAndTheme();
  EXPECT_EQ(package->Fonts().checkBox.position, 0u);
}

}  // namespace
}  // namespace kw
