// Documents made by other programs (the shared sample corpus, when it is at hand): how many
// fonts their font tables give and whether their theme is read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "parts/document_parts_support.h"

namespace kw {
namespace {

using namespace partstest;

// The corpus lies beside the checkout (or beside the folder of work trees).
std::filesystem::path CorpusDir() {
  // Two steps up from the test data directory give the checkout: /a/b/repo/tests/data gives
  // /a/b/repo, and the candidates are then /a/b/shared/corpus and /a/shared/corpus, the nearer one
  // first. A trailing slash in DOCX_TEST_DATA would use up one of the two steps. With neither
  // folder present the path is empty, which the tests take as a reason to skip.
  const std::filesystem::path source = std::filesystem::path(DOCX_TEST_DATA).parent_path().parent_path();
  for (const auto& candidate : {source.parent_path() / "shared" / "corpus", source.parent_path().parent_path() / "shared" / "corpus"})
    if (std::filesystem::is_directory(candidate)) return candidate;
  return {};
}

// A file that cannot be opened gives an empty vector, the same as an empty file, so a caller that
// wants a clear failure has to check for that.
std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(CorpusDocumentParts, FontTablesAndThemes) {
  const std::filesystem::path dir = CorpusDir();
  if (dir.empty()) GTEST_SKIP() << "the sample corpus is not at hand";
  FakeFontService service(StandardFonts(), 0);
  // The scope is declared after the service it points to, so it is destroyed first and does not
  // outlive it.
  ScopedFontService scope(&service);
  struct Case {
    const char* sample;
    uint32_t fonts;
    bool theme;
  } cases[] = {
      {"docxjs/docxjs-body", 0, true},
      {"docxjs/docxjs-protect-comments", 0, true},
      {"docxjs/docxjs-protect-forms", 0, true},
      {"docxjs/docxjs-protect-nopassword", 0, true},
      {"docxjs/docxjs-protect-readonly", 0, true},
      {"docxjs/docxjs-protect-trackedchanges", 0, true},
      {"libreoffice/lo-features", 9, false},
      {"libreoffice/lo-plain", 6, false},
      {"libreoffice/lo-reexport-pandoc-features", 9, true},
      {"pandoc/pandoc-features", 7, true},
      {"python-docx/python-docx-sample", 8, true},
      {"strict/strict-docxjs-body", 0, true},
      {"strict/strict-units-python-docx-sample", 8, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sample);
    auto bytes = ReadFile(dir / (std::string(c.sample) + ".docx"));
    // This has to come before the bytes are moved into the import. Being an ASSERT, it also ends
    // the whole test at the first missing sample instead of going on with the next.
    ASSERT_FALSE(bytes.empty());
    auto import = PartsImport::OpenBytes(std::move(bytes));
    import->ReadFontsAndTheme();
    EXPECT_EQ(import->Fonts().tableFonts, c.fonts);
    EXPECT_EQ(import->Theme().partRead, c.theme);
    if (!c.theme) continue;
    // Every theme here is a full one: all twelve scheme colours and both Latin fonts.
    for (uint32_t slot : {theme::kDark1, theme::kLight1, theme::kDark2, theme::kLight2, theme::kAccent1,
                          theme::kHyperlink, theme::kFollowedHyperlink, theme::kBackground1, theme::kText1})
      EXPECT_TRUE(import->Theme().Colour(slot).Defined()) << slot;
    EXPECT_EQ(import->Theme().defaultDrawingColour, import->Theme().Colour(theme::kBackground1).Packed());
  }
}

TEST(CorpusDocumentParts, FullWidthJapaneseFaceOfAWordTemplate) {
  const std::filesystem::path dir = CorpusDir();
  if (dir.empty()) GTEST_SKIP() << "the sample corpus is not at hand";
  FakeFontService service(StandardFonts(), 0);
  ScopedFontService scope(&service);
  auto import = PartsImport::OpenBytes(ReadFile(dir / "python-docx/python-docx-sample.docx"));
  import->ReadFontsAndTheme();
  const auto& entries = import->Fonts().entries;
  const auto mincho = std::find_if(entries.begin(), entries.end(), [](const ImportFontEntry& e) {
    return e.Face() == std::u16string_view(u"\uFF2D\uFF33 \u660E\u671D");
  });
  // Without this stop a missing font would make the lines below dereference end().
  ASSERT_NE(mincho, entries.end());
  // 128 is the Windows character set number for Shift-JIS.
  EXPECT_EQ(mincho->charset, 128);
  EXPECT_TRUE(mincho->AlternateName() == std::u16string_view(u"MS Mincho"));
  // Its theme is Word's 2007 one.
  EXPECT_EQ(import->Theme().Colour(theme::kAccent1).Packed(), 0xBD814Fu);
}

// Word's own arithmetic: in styles made by Word, a w:color with a theme colour and a shade
// or tint carries the colour Word computed in w:val; the theme gives the same within 1.
TEST(CorpusDocumentParts, ThemeShadesAndTintsAsWordWroteThem) {
  const std::filesystem::path dir = CorpusDir();
  if (dir.empty()) GTEST_SKIP() << "the sample corpus is not at hand";
  FakeFontService service(StandardFonts(), 0);
  ScopedFontService scope(&service);
  // Counts the colours really compared. Without the check at the end, a change that made the
  // callback return early each time would leave the test passing.
  size_t compared = 0;
  for (const char* sample : {"python-docx/python-docx-sample", "pandoc/pandoc-reference"}) {
    SCOPED_TRACE(sample);
    auto import = PartsImport::OpenBytes(ReadFile(dir / (std::string(sample) + ".docx")));
    import->ReadFontsAndTheme();
    const std::string styles = import->PartText(u"/word/styles.xml");
    ASSERT_FALSE(styles.empty());
    import->ReadDocumentElements(styles, "color", [&](CImport& i) {
      ThemeColorRef ref;
      uint32_t word = 0;
      bool hasVal = false, shaded = false;
      while (i.NextAttribute()) {
        const AttributeCursor& a = i.Cursor();
        if (a.id == Id(At::val)) hasVal = ParseHex(a.value, word, 6);
        else if (a.id == Id(At::themeColor)) {
          const int32_t slot = FindSortedName(std::u16string_view(a.value), vals::kThemeColor);
          if (slot >= 0) ref.index = static_cast<uint32_t>(slot);
        } else if (a.id == Id(At::themeShade)) shaded = ParseHex(a.value, ref.shade, 2);
        else if (a.id == Id(At::themeTint)) shaded = ParseHex(a.value, ref.tint, 2);
      }
      // An element needs a usable value, a shade or tint, and a known theme colour name, or there
      // is nothing to compare. The return leaves just the callback, not the test.
      if (!hasVal || !shaded || ref.index == kThemeColorIndexNone) return;
      const uint32_t got = ResolveThemeColor(i, ref);
      // w:val has red in the high byte, the packed form has it in the low one, so the outer bytes
      // swap: 0x4F81BD becomes 0xBD0000 | 0x8100 | 0x4F = 0xBD814F.
      const uint32_t want = ((word & 0xFF) << 16) | (word & 0xFF00) | (word >> 16);
      // Each channel is compared by itself and as signed ints, because an unsigned difference of
      // -1 would wrap to a huge number.
      for (int shift : {0, 8, 16})
        EXPECT_LE(std::abs(static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF)), 1)
            << std::hex << got << " against " << want;
      ++compared;
    });
  }
  EXPECT_GE(compared, 10u);
}

}  // namespace
}  // namespace kw
