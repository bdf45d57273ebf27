// Editable ranges through the export: w:permStart for an editor or for everyone, ranges
// merged across blocks, their order where they start or end together, ranges whose editor
// names nobody, and the document flag their starts set.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "export/export.h"
#include "export/export_entry.h"
#include "export/export_harness.h"
#include "host/host_block_reader.h"
#include "host/host_document_description.h"

namespace kw::test {
namespace {

using EditableRanges = ExportTest;

TEST_F(EditableRanges, StartAndEndStandAtTheirPositions) {
  struct Case {
    const char* what;
    std::string description;
    std::string tokens;
  };
  const std::string text = "paragraph\nrun : abcdefg\n";
  const Case cases[] = {
      {"for everyone and for an editor", text + "permission 1 2\npermission 3 5 alice\n",
       "^[a]<perm:*>[b]</perm:*>[c]<perm:alice>[de]</perm:alice>[fg]/"},
      {"ranges that start together: the longer opens first", text + "permission 0 5 a\npermission 0 2 b\n",
       "<perm:a><perm:b>^[ab]</perm:b>[cde]</perm:a>[fg]/"},
      {"ranges that end together close in reverse", text + "permission 1 5 c\npermission 3 5 d\n",
       "^[a]<perm:c>[bc]<perm:d>[de]</perm:d></perm:c>[fg]/"},
      {"a range reaching past the story ends with it", text + "permission 6 9999 z\n",
       "^[abcdef]<perm:z>[g]/</perm:z>"},
      {"one range over two blocks is one pair",
       "continuation\nparagraph\nrun : abc\npermission 1 4 e\nblock\nparagraph\nrun : def\npermission 0 2 e\n",
       "^[a]<perm:e>[bc]/^[de]</perm:e>[f]/"},
      {"ranges of two editors over two blocks stay apart",
       "continuation\nparagraph\nrun : abc\npermission 1 4 e\nblock\nparagraph\nrun : def\npermission 0 2 f\n",
       "^[a]<perm:e>[bc]/</perm:e><perm:f>^[de]</perm:f>[f]/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(MarkupTokens(ExportedBody(c.description)), c.tokens);
  }
}

// A document whose main block's names hold an empty name at `emptyAt` (1-based).
std::vector<uint8_t> WithEmptyName(const std::string& description, size_t emptyAt) {
  HostDocLayout layout;
  std::vector<uint8_t> doc = BuildHostDocument(ParseHostDescription(description), &layout);
  const size_t at = layout.blockOffsets[0];
  const size_t end = GetBlockEnd(doc, at);
  std::vector<uint8_t> block(doc.begin() + static_cast<std::ptrdiff_t>(at), doc.begin() + static_cast<std::ptrdiff_t>(end));
  std::vector<std::u16string> names;
  ReadBlockNames(block, names);
  names.insert(names.begin() + static_cast<std::ptrdiff_t>(emptyAt - 1), u"");
  RewriteBlockNames(block, names);
  doc.erase(doc.begin() + static_cast<std::ptrdiff_t>(at), doc.begin() + static_cast<std::ptrdiff_t>(end));
  doc.insert(doc.begin() + static_cast<std::ptrdiff_t>(at), block.begin(), block.end());
  return doc;
}

TEST_F(EditableRanges, AnEditorThatNamesNobodyDropsItsRangeAndNoOtherIsLost) {
  // The block's names become "alice" and an empty name: ranges naming a name past them
  // or the empty one are dropped with their ends, and never become everyone's.
  const std::string d =
      "paragraph\nrun : abcdefg\npermission 0 1 index=9\npermission 1 2 index=2\npermission 3 5 index=1\n"
      "permission 5 6 alice\n";
  ExportResult r = ExportToMemory(WithEmptyName(d, 2));
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(MarkupTokens(r.Part("word/document.xml")),
            "^[abc]<perm:alice>[de]</perm:alice><perm:alice>[f]</perm:alice>[g]/");
}

// The root's flags after a whole export, and whether settings.xml protects the document.
struct FlagResult {
  uint32_t flags = 0;
  bool protection = false;
};

FlagResult ExportFlags(const std::string& description) {
  const std::vector<uint8_t> doc = BuildHostDocument(ParseHostDescription(description));
  QxHandle in = HostGlobalAlloc(QX_GHND, doc.size());
  std::memcpy(HostGlobalLock(in), doc.data(), doc.size());
  HostGlobalUnlock(in);
  QxHandle out = 0;
  uint32_t size = 0;
  FlagResult result;
  {
    CExport exporter(ExportArguments{in, QX_INVALID_FILE, &out, nullptr, &size});
    exporter.ExportDocument();
    result.flags = exporter.Flags();
  }
  HostGlobalFree(in);
  std::vector<uint8_t> package(size);
  std::memcpy(package.data(), HostGlobalLock(out), size);
  HostGlobalUnlock(out);
  HostGlobalFree(out);
  const auto parts = ReadArchive(package);
  auto settings = parts.find("word/settings.xml");
  result.protection = settings != parts.end() && settings->second.find("<w:documentProtection") != std::string::npos;
  return result;
}

TEST_F(EditableRanges, TheDocumentIsMarkedExactlyWhenAStartWasWritten) {
  struct Case {
    const char* what;
    std::string ranges;
    bool marked;
  };
  const Case cases[] = {
      {"no range", "", false},
      {"a range for everyone", "permission 1 2\n", true},
      {"a range of an editor in a header", "section\nheader default\nparagraph\nrun : h\npermission 0 1 ann\nend\n",
       true},
      {"only a range whose editor names nobody", "permission 1 2 index=7\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FlagResult r = ExportFlags("paragraph\nrun : abc\n" + c.ranges);
    EXPECT_EQ((r.flags & expflag::kEditableRanges) != 0, c.marked);
    EXPECT_EQ(r.protection, c.marked);
  }
}

TEST_F(EditableRanges, SixtyFiveThousandRangesInEachOfThreeBlocksMergeInBoundedTime) {
  // In every block the odd ranges run from its start to its end for one of five editors
  // (one range each over the three blocks), the even ones are short and overlap.
  std::string d = "continuation\n";
  for (int b = 0; b < 3; ++b) {
    if (b) d += "block\n";
    d += "paragraph\nrun : " + std::string(100, 'x') + "\n";
    for (uint32_t i = 0; i < 65535; ++i) {
      if (i % 2) d += "permission 0 101 e" + std::to_string(i % 5) + "\n";
      else d += "permission " + std::to_string(i % 90) + " " + std::to_string(i % 90 + 5) + "\n";
    }
  }
  const std::vector<uint8_t> doc = BuildHostDocument(ParseHostDescription(d));
  const auto t0 = std::chrono::steady_clock::now();
  const ExportResult r = ExportToMemory(doc);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  ASSERT_EQ(r.code, 0);
  const std::string xml = r.Part("word/document.xml");
  EXPECT_EQ(Count(xml, "<w:permStart "), 3u * 32768 + 32767);
  EXPECT_EQ(Count(xml, "<w:permEnd "), 3u * 32768 + 32767);
  RecordProperty("seconds", std::to_string(seconds));
#if defined(NDEBUG) && !defined(__SANITIZE_ADDRESS__)
  EXPECT_LT(seconds, 10.0);  // well under a second of work; a quadratic merge takes minutes
#endif
}

}  // namespace
}  // namespace kw::test
