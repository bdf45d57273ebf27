// Golden packages: every part of a few representative exports compared with the files
// in tests/data/export/<sample>/, relationship ids normalised (they keep counting from
// one export to the next). DOCX_UPDATE_GOLDEN=1 rewrites the files after a deliberate
// change; review the diff before committing it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "export/export_harness.h"
#include "export/samples/sample_documents.h"
#include "frame/module_state.h"

namespace kw::test {
namespace {

class GoldenPackages : public ExportTest, public ::testing::WithParamInterface<std::string> {};

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_P(GoldenPackages, MatchPartByPart) {
  const std::string name = GetParam();
  SampleDocument sample;
  for (auto& s : SampleDocuments())
    if (s.name == name) sample = s;
  ASSERT_EQ(sample.name, name);
  // The settings' version mark as the default build writes it, however this one is configured.
  static constexpr uint32_t kVersion[4] = {24, 0, 310, 0};
  const uint32_t* previous = OverrideModuleFileVersion(kVersion);
  ExportResult r = ExportToMemory(BuildHostDocument(sample.doc));
  OverrideModuleFileVersion(previous);
  ASSERT_EQ(r.code, 0);

  std::vector<std::string> names, texts;
  for (const auto& [part, bytes] : r.parts) {
    names.push_back(part);
    texts.push_back(bytes);
  }
  texts = NormaliseRelationshipIds(texts);
  const std::filesystem::path dir = std::filesystem::path(DOCX_TEST_DATA) / "export" / name;
  if (std::getenv("DOCX_UPDATE_GOLDEN")) {
    std::filesystem::remove_all(dir);
    for (size_t i = 0; i < names.size(); ++i) {
      std::filesystem::create_directories((dir / names[i]).parent_path());
      std::ofstream(dir / names[i], std::ios::binary) << texts[i];
    }
    GTEST_SKIP() << "golden files rewritten";
  }
  std::vector<std::string> expected;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
    if (entry.is_regular_file()) expected.push_back(std::filesystem::relative(entry.path(), dir).string());
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> sorted = names;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, expected) << "the package's parts";
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(texts[i], ReadFile(dir / names[i]));
  }
}

INSTANTIATE_TEST_SUITE_P(Samples, GoldenPackages,
                         ::testing::Values("plain", "sections", "headers", "formatting", "changes", "styles", "numbering",
                                           "styles-lists", "tables"));

}  // namespace
}  // namespace kw::test
