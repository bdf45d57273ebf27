// Documents of the shared sample corpus: how many host styles each gives, how many lists
// and list instances its numbering part holds, and how many paragraphs (table cells
// included) carry a list number, directly or through their style. Skipped where the corpus is absent.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "package/zip_package.h"
#include "parts/styles_test_support.h"

namespace {

using namespace stylestest;

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The package's parts, with some left out.
importtest::Parts PartsOf(const std::vector<uint8_t>& package, const std::vector<std::string>& without = {}) {
  ZipPackage zip;
  importtest::Parts parts;
  if (!zip.OpenFromMemory(package.data(), package.size())) return parts;
  for (const auto& [name, part] : zip.Entries()) {
    if (std::find(without.begin(), without.end(), name) != without.end()) continue;
    std::vector<uint8_t> bytes;
    if (part.GetData(bytes) != ZipStatus::kOk) continue;
    parts[name] = std::string(bytes.begin(), bytes.end());
  }
  return parts;
}

size_t NumberedParagraphs(const importtest::Parts& parts) {
  const auto doc = Read(importtest::ImportParts(parts));
  EXPECT_EQ(doc.code, 0);
  return doc.Numbered().size();
}

struct Fact {
  const char* sample;
  size_t hostStyles;
  size_t abstracts, instances;
  size_t numberedDirect, numberedByStyle;
};

class CorpusFacts : public testing::TestWithParam<Fact> {};

TEST_P(CorpusFacts, StylesListsAndNumberedParagraphs) {
  const Fact& f = GetParam();
  const std::string dir = DOCX_CORPUS;
  if (dir.empty() || !std::filesystem::exists(dir + "/" + f.sample)) GTEST_SKIP() << "no corpus sample " << f.sample;
  const auto package = ReadFile(dir + "/" + f.sample);
  const auto parts = PartsOf(package);
  ASSERT_FALSE(parts.empty());
  const auto doc = Read(importtest::ImportBytes(package));
  ASSERT_EQ(doc.code, 0);
  EXPECT_EQ(doc.styles.size(), f.hostStyles);
  {
    KeptImport kept(parts);
    EXPECT_EQ(kept.import->Numbering().abstracts.size(), f.abstracts);
    EXPECT_EQ(kept.import->Numbering().instances.size(), f.instances);
  }
  // Without its styles part a document keeps only the numbers its paragraphs name directly.
  const size_t all = doc.Numbered().size();
  const size_t direct = NumberedParagraphs(PartsOf(package, {"word/styles.xml"}));
  EXPECT_EQ(direct, f.numberedDirect);
  EXPECT_EQ(all - direct, f.numberedByStyle);
}

// lo-features numbers five headings through their style with an unnumbered level ("none",
// empty text): they take the level's formats but have no number to show.
INSTANTIATE_TEST_SUITE_P(
    Samples, CorpusFacts,
    testing::Values(Fact{"docxjs/docxjs-body.docx", 32, 4, 5, 9, 0},
                    Fact{"docxjs/docxjs-protect-comments.docx", 29, 1, 1, 0, 0},
                    Fact{"docxjs/docxjs-protect-forms.docx", 29, 1, 1, 0, 0},
                    Fact{"docxjs/docxjs-protect-nopassword.docx", 29, 1, 1, 0, 0},
                    Fact{"docxjs/docxjs-protect-readonly.docx", 29, 1, 1, 0, 0},
                    Fact{"docxjs/docxjs-protect-trackedchanges.docx", 29, 1, 1, 0, 0},
                    Fact{"libreoffice/lo-features.docx", 24, 6, 7, 15, 0},
                    Fact{"libreoffice/lo-plain.docx", 7, 0, 0, 0, 0},
                    Fact{"libreoffice/lo-reexport-pandoc-features.docx", 75, 9, 17, 15, 0},
                    Fact{"pandoc/pandoc-features.docx", 68, 4, 8, 15, 0},
                    Fact{"python-docx/python-docx-sample.docx", 62, 9, 9, 0, 4}),
    [](const testing::TestParamInfo<Fact>& i) {
      std::string n = std::filesystem::path(i.param.sample).stem().string();
      for (char& c : n)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

TEST(CorpusFacts, StrictSamplesGiveTheirTransitionalTwinsDocuments) {
  const std::string dir = DOCX_CORPUS;
  if (dir.empty() || !std::filesystem::exists(dir + "/strict")) GTEST_SKIP() << "no corpus";
  const std::pair<const char*, const char*> twins[] = {
      {"strict/strict-docxjs-body.docx", "docxjs/docxjs-body.docx"},
      {"strict/strict-units-docxjs-body.docx", "docxjs/docxjs-body.docx"},
      {"strict/strict-units-python-docx-sample.docx", "python-docx/python-docx-sample.docx"},
      {"strict/strict-pandoc-html-spans.docx", "pandoc/pandoc-html-spans.docx"},
  };
  for (const auto& [strict, transitional] : twins) {
    SCOPED_TRACE(strict);
    const auto a = importtest::ImportBytes(ReadFile(dir + "/" + strict));
    const auto b = importtest::ImportBytes(ReadFile(dir + "/" + transitional));
    ASSERT_EQ(a.code, 0);
    EXPECT_EQ(a.block, b.block);
  }
}

}  // namespace
