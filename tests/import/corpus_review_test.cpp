// Documents of the shared sample corpus with tracked changes, editable ranges, content
// controls and text boxes: what their import keeps of them, as pandoc's and LibreOffice's
// readings of the same files show it. Skipped where the corpus is absent.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "import/revisions/mark_test_support.h"
#include "import/text_boxes/text_box_test_support.h"
#include "platform/scoped_time_zone.h"
#include "util/date_time.h"

namespace {

using namespace marktest;

std::vector<uint8_t> Sample(const std::string& name) {
  const std::string path = std::string(DOCX_CORPUS) + "/" + name;
  if (std::string(DOCX_CORPUS).empty() || !std::filesystem::exists(path)) return {};
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An import of a package as it is, under the option word.
fieldtest::Result ImportPackage(const std::vector<uint8_t>& package, uint32_t options) {
  std::vector<uint8_t> settings(QX_SETTINGS_SIZE, 0);
  kw::StoreLE16(settings.data(), 1800);
  kw::StoreLE32(settings.data() + 194, options);
  kw::StoreLE32(settings.data() + 234, static_cast<uint32_t>(package.size()));
  uint64_t slot = 0;
  const uint16_t code = importtest::Import(0, QX_INVALID_FILE, package.data(), &slot, settings.data());
  std::vector<uint8_t> block;
  if (slot != 0) {
    const auto* p = static_cast<const uint8_t*>(HostGlobalLock(slot));
    block.assign(p, p + HostGlobalSize(slot));
    HostGlobalUnlock(slot);
    HostGlobalFree(slot);
  }
  return fieldtest::Read(code, block);
}

struct Mark {
  std::string kind;
  std::u16string author;
  std::u16string text;
  bool operator==(const Mark&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Mark& m) {
  return os << m.kind << " " << kw::NarrowAscii(m.author) << " '" << kw::NarrowAscii(m.text) << "'";
}

struct ReviewFact {
  const char* sample;
  std::vector<Mark> changes;
  std::vector<std::pair<std::u16string, std::u16string>> ranges;  // editor, covered text
};

class CorpusReview : public ::testing::Test {
 protected:
  kw::ScopedTimeZone m_zone{"UTC0"};
};

TEST_F(CorpusReview, ChangesAndEditableRangesOverTheirText) {
  const ReviewFact facts[] = {
      {"libreoffice/lo-features.docx",
       {{"ins", u"Reviewer One", u"inserted text"},
        {"del", u"Reviewer Two", u"deleted words "},
        {"ins", u"Reviewer \u00DCn\u00EF", u"another author\u2019s insertion"}},
       {}},
      {"docxjs/docxjs-review.docx",
       {{"ins", u"Reviewer One", u"inserted text"},
        {"del", u"Reviewer Two", u"deleted text"},
        {"del", u"Reviewer Two", u"A deleted paragraph mark follows."}},
       {}},
      {"docxjs/docxjs-protect-forms.docx", {}, {{u"", u"an editable range"}}},
  };
  for (const ReviewFact& f : facts) {
    SCOPED_TRACE(f.sample);
    const auto package = Sample(f.sample);
    if (package.empty()) GTEST_SKIP() << "no corpus sample " << f.sample;
    // The option word decides controls only: the marks are the same under each.
    for (uint32_t options : {0u, 0x80000u, 0x20000000u}) {
      const Result r = Read(ImportPackage(package, options));
      ASSERT_EQ(r.code, 0u);
      std::vector<Mark> changes;
      for (const Change& c : r.Changes()) changes.push_back({c.kind, c.author, c.text});
      EXPECT_EQ(changes, f.changes) << options;
      std::vector<std::pair<std::u16string, std::u16string>> ranges;
      for (const Range& g : r.Ranges()) ranges.emplace_back(g.editor, g.text);
      EXPECT_EQ(ranges, f.ranges) << options;
    }
  }
}

// The data records whose text starts with the name.
std::vector<const fieldtest::Data*> DataNamed(const fieldtest::Story& s, std::u16string_view name) {
  std::vector<const fieldtest::Data*> out;
  for (const auto& d : s.data)
    if (d.Units().starts_with(std::u16string(name) + u'\0')) out.push_back(&d);
  return out;
}

TEST_F(CorpusReview, ControlsUnderEachOptionWord) {
  {
    const auto package = Sample("libreoffice/lo-features.docx");
    if (package.empty()) GTEST_SKIP() << "no corpus";
    const fieldtest::Result kept = ImportPackage(package, 0x80000);
    ASSERT_EQ(kept.code, 0u);
    const auto run = DataNamed(kept.main, u"SDTRUN");
    ASSERT_EQ(run.size(), 1u);
    EXPECT_EQ(kept.main.FieldText(run[0]->id), u"beta");
    ASSERT_EQ(DataNamed(kept.main, u"SDTBLOCK").size(), 1u);

    const fieldtest::Result host = ImportPackage(package, 0x20000000);
    ASSERT_EQ(host.code, 0u);
    const fieldtest::Data* list = nullptr;
    for (const auto& d : host.main.data)
      if (d.kind == 15) list = &d;
    ASSERT_TRUE(list);
    EXPECT_EQ(list->Items(), (std::vector<std::u16string>{u"alpha", u"beta", u"gamma"}));

    const fieldtest::Result plain = ImportPackage(package, 0);
    ASSERT_EQ(plain.code, 0u);
    EXPECT_TRUE(DataNamed(plain.main, u"SDTRUN").empty());
    EXPECT_TRUE(DataNamed(plain.main, u"SDTBLOCK").empty());
    EXPECT_NE(plain.main.text.find(u"beta"), std::u16string::npos);
  }
  {
    // pandoc's table of contents: one block control around the TOC field, which goes
    // into the control's field.
    const auto package = Sample("pandoc/pandoc-toc.docx");
    if (package.empty()) GTEST_SKIP() << "no corpus";
    const fieldtest::Result kept = ImportPackage(package, 0x80000);
    ASSERT_EQ(kept.code, 0u);
    ASSERT_EQ(kept.main.data.size(), 1u);
    EXPECT_EQ(DataNamed(kept.main, u"SDTBLOCK").size(), 1u);
  }
  {
    // Check boxes with the characters their documents name: MS Gothic's 2612 checked,
    // Segoe UI Symbol's 2611 unchecked, both unchecked showing 2610.
    const auto package = Sample("docxjs/docxjs-links-notes.docx");
    if (package.empty()) GTEST_SKIP() << "no corpus";
    const fieldtest::Result host = ImportPackage(package, 0x20000000);
    ASSERT_EQ(host.code, 0u);
    std::vector<uint32_t> boxes;
    for (const auto& d : host.main.data)
      if (d.kind == 14) boxes.push_back(d.value);
    EXPECT_EQ(boxes, (std::vector<uint32_t>{0x26102612u, 0x26102611u}));
    const fieldtest::Result kept = ImportPackage(package, 0x80000);
    ASSERT_EQ(kept.code, 0u);
    EXPECT_EQ(DataNamed(kept.main, u"SDTBLOCK").size(), 1u);
    EXPECT_EQ(DataNamed(kept.main, u"SDTRUN").size(), 2u);
  }
}

TEST_F(CorpusReview, OnlyTheTextBoxesTheDrawingImportKeepsHaveStories) {
  const std::u16string kEnd(1, u'\0');
  const struct {
    const char* sample;
    std::vector<std::u16string> boxes;
  } facts[] = {
      // Two wps shapes with a VML fallback each; only the one named a text box keeps its
      // text, read once, from the branch the engine chooses.
      {"libreoffice/lo-features.docx", {u"Text in a floating frame, with bold." + kEnd}},
      // Five wps text bodies in a shape, a group and a canvas, none named a text box; one
      // VML text box.
      {"docxjs/docxjs-drawings.docx", {u"Text inside a VML text box.\nbold line" + kEnd}},
  };
  for (const auto& f : facts) {
    SCOPED_TRACE(f.sample);
    const auto package = Sample(f.sample);
    if (package.empty()) GTEST_SKIP() << "no corpus sample " << f.sample;
    textboxtest::Importer imp(package, 0);
    ASSERT_EQ(imp.Run(), 0u);
    EXPECT_EQ(textboxtest::BoxTexts(imp.MainStory()), f.boxes);
    const std::u16string main = textboxtest::StoryText(imp.MainStory());
    for (const auto& box : f.boxes) EXPECT_EQ(main.find(box.substr(0, 10)), std::u16string::npos);
  }
}

// A fixture made by pandoc: its changes as pandoc reads them back (pandoc-review.expected),
// with their dates read as local time, and its table of contents in one block control.
TEST(ReviewFixtures, PandocChangesAndTableOfContents) {
  std::ifstream in(std::string(DOCX_TEST_DATA) + "/import/documents/pandoc-review.docx", std::ios::binary);
  const std::vector<uint8_t> package{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_FALSE(package.empty());
  auto utc = [](const char16_t* text) {
    kw::DateTime d;
    uint64_t ft = 0;
    EXPECT_TRUE(d.ParseW3CDTF(text, 0) && d.GetFileTime(ft, 0));
    return ft;
  };
  constexpr uint64_t kHour = 36000000000ull;
  const uint64_t ann = utc(u"2020-03-01T10:00:00Z"), bob = utc(u"2020-03-01T11:30:00Z");
  for (const auto& [zone, shift] : {std::pair{"UTC0", uint64_t{0}}, std::pair{"CET-1", kHour}}) {
    SCOPED_TRACE(zone);
    kw::ScopedTimeZone tz(zone);
    const fieldtest::Result f = ImportPackage(package, 0x80000);
    ASSERT_EQ(f.code, 0u);
    const Result r = Read(f);
    std::vector<std::tuple<std::string, std::u16string, uint64_t, std::u16string>> changes;
    for (const Change& c : r.Changes()) changes.emplace_back(c.kind, c.author, c.date, c.text);
    const decltype(changes) expected = {{"ins", u"Ann Author", ann - shift, u"inserted text"},
                                        {"del", u"Bob Builder", bob - shift, u"deleted words"},
                                        {"ins", u"Ann Author", ann - shift, u"another insertion"}};
    EXPECT_EQ(changes, expected);
    EXPECT_EQ(DataNamed(f.main, u"SDTBLOCK").size(), 1u);
  }
}

}  // namespace
