// Fields, links, bookmarks and editable ranges read by the real readers: the packages of
// the fixtures in tests/data/export/fields/, and the samples of the shared corpus that
// carry them, round-tripped as a host that keeps fields, links and bookmarks does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "export/export_harness.h"
#include "export/judges/judge_runner.h"
#include "host/host_document_description.h"
#include "host/host_document_dump.h"

namespace kw::test {
namespace {

using FieldReaders = ExportTest;

// The temporary stream closes at the end of the statement, so the bytes are on disk before a later
// step or the judge opens the file.
void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
}

// Binary mode keeps each byte as it is, so packages can be read this way as well as text. A file
// that cannot be opened gives an empty string.
std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A document part with its ids and relationship ids numbered by first appearance.
std::string Normalised(const std::string& xml) {
  // The harness function works on a list of parts; a list of one is passed and its only result
  // taken. The ids below are then searched in that result.
  std::string out = NormaliseRelationshipIds({xml})[0];
  const std::regex id("w:id=\"[0-9]+\"");
  // Keyed by the whole attribute as matched, such as w:id="17". All elements that carry a w:id
  // share this one numbering.
  std::map<std::string, int> numbers;
  std::string result;
  size_t last = 0;
  for (auto it = std::sregex_iterator(out.begin(), out.end(), id); it != std::sregex_iterator(); ++it) {
    // Copies what lies between the previous match and this one; `last` is the end of the previous
    // match.
    result.append(out, last, static_cast<size_t>(it->position()) - last);
    // The size is read before the insertion, so numbers start at 0, and emplace leaves an id
    // already seen with its first number: 7, 3, 7 become 0, 1, 0. Start and end marks with the
    // same id therefore still match each other.
    auto [pos, added] = numbers.emplace(it->str(), static_cast<int>(numbers.size()));
    result += "w:id=\"" + std::to_string(pos->second) + "\"";
    last = static_cast<size_t>(it->position() + it->length());
  }
  // The rest after the last match, or the whole text when no id was found.
  result.append(out, last, std::string::npos);
  return result;
}

// What the fixtures must show; the texts of their paragraphs are the host's.
struct Fixture {
  // The stem of the description read from the test data and of the .docx and .json files written
  // for the judge.
  const char* name;
  // Members of a JSON object without its braces and without a trailing comma, since the manifest
  // entry puts them last and closes the object itself.
  std::string expectations;
};

// Exactly 40 characters: 26 letters, 10 digits and 4 capitals. It must stay above kFixtures, whose
// initialisers read it. A seven-character prefix such as qxbm_2_ leaves room for 33 of them, hence
// the substr(0, 33) in the expected names.
const std::string k40 = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";

// The raw strings are JSON, so a backslash in an expected link is doubled there as JSON asks. They
// are closed and reopened where k40 is spliced in.
const Fixture kFixtures[] = {
    {"marks",
     R"("paragraphs": ["Bookmarks, marks and editable ranges",
        "The outer range holds an inner one and overlaps a third.",
        "A point mark stands here, and another one at the start of the next paragraph.",
        "This sentence may be changed by everyone; this one only by Ann Editor.",
        "Long names: forty, forty-one and sixty units, each cut to forty.",
        "Cross-reference to the inner range: inner one (a REF field)."],
      "bookmarks": [["outer", "outer range holds an inner one"], ["inner", "inner one"],
        ["overlapping", "one and overlaps a third"], ["title", "Bookmarks, marks and editable ranges"],
        ["qxbm_1_title", "Bookmarks, marks and editable ranges"], ["point_here", ""],
        ["paragraph_start", ""], [")" + k40 + R"(", "forty,"],
        ["qxbm_2_)" + k40.substr(0, 33) + R"(", "forty-one"], ["qxbm_3_)" + k40.substr(0, 33) + R"(", "sixty"],
        ["in_header", "Header"]],
      "bookmark_refs": [["text", "inner"]],
      "permissions": [["group", "everyone"], ["user", "Ann Editor"]],
      "page_fields": [])"},
    {"links",
     R"("paragraphs": ["Links", "Same folder: picture; next to it: other file; other drive: drive D.",
        "Web: a page, a site, mail, quoted.", "Inside the document: with a hash and by anchor; a file URL: my file.",
        "Typed and stored: typed link and stored link.", "The chapter the anchors name."],
      "bookmarks": [["chapter", "The chapter the anchors name."]],
      "hrefs": ["Images\\a.png", "..\\Other\\b.txt", "D:\\x.txt", "http://example.com/page?x=1#section",
        "https://example.org/", "mailto:someone@example.com", "http://example.com/a\"b", "#chapter", "#chapter",
        "My File.txt", "http://example.org/typed#part", "http://example.org/stored"],
      "pandoc_links": [["picture", "Images\\a.png"], ["other file", "..\\Other\\b.txt"], ["drive D", "D:\\x.txt"],
        ["a page", "http://example.com/page?x=1#section"], ["a site", "https://example.org/"],
        ["mail", "mailto:someone@example.com"], ["quoted", "http://example.com/a\"b"],
        ["with a hash", "#chapter"], ["by anchor", "#chapter"], ["my file", "My File.txt"],
        ["typed link", "http://example.org/typed#part"], ["stored link", "http://example.org/stored"]])"},
    {"fields",
     R"("paragraphs": ["Fields", "Page 1 of 3; roman i, ROMAN I, letters a and A.",
        "The target sentence is referred to below.",
        "Reference: The target sentence; on page 1; stored: The target sentence.",
        "Dated 1 January 2026, table 1, merged «Name», unknown kept, included (not included).",
        "An index entry and a contents entry."],
      "lo_text": false,
      "bookmarks": [["target", "The target sentence"]],
      "bookmark_refs": [["text", "target"], ["page", "target"], ["text", "target"]],
      "page_fields": [["page-number", "1"], ["page-count", "1"], ["page-number", "i"], ["page-number", "I"],
        ["page-count", "a"], ["page-count", "A"], ["page-number", "I"], ["page-count", "i"]])"},
    {"hostile", R"("marks_only": true)"},  // its parts are checked, and that the readers take it
    // Spans across cells hold LibreOffice's layout spaces: the names are checked. LibreOffice
    // shows a range split over cells as a point per cell.
    {"table-marks",
     R"("marks_only": true,
      "tables": [{"rows": [[["p1", 1, 1], ["p2", 1, 1]], [["p3", 1, 1], ["p4", 1, 1]]], "touches_next": false,
          "columns": 2, "header_rows": 0, "keep_together": 0, "min_height": 0},
        {"rows": [[["p8", 1, 1, [{"rows": [[["p6", 1, 1]], [["p7", 1, 1]]], "touches_next": false, "columns": 1,
            "header_rows": 0, "keep_together": 0, "min_height": 0}]], ["p9", 1, 1]]], "touches_next": false,
          "columns": 2, "header_rows": 0, "keep_together": 0, "min_height": 0}],
      "bookmarks": [["across", null], ["first_row", null], ["to_the_end", null], ["nested", null],
        ["between_rows", ""]],
      "permissions": [["group", "everyone"], ["user", "Ann Editor"], ["user", "Bob Editor"],
        ["user", "Carl Editor"]])"},
};

// The samples of the shared corpus that carry fields, links, bookmarks or editable ranges.
const char* const kCorpusSamples[] = {
    "libreoffice/lo-features.docx",        "libreoffice/lo-features-ooxml-filter.docx",
    "docxjs/docxjs-links-notes.docx",      "libreoffice/lo-html.docx",
    "libreoffice/lo-reexport-pandoc-features.docx", "libreoffice/lo-reexport-pandoc-html-spans.docx",
    "pandoc/pandoc-features.docx",         "pandoc/pandoc-reference.docx",
    "pandoc/pandoc-toc.docx",              "pandoc/pandoc-html-spans.docx",
    "docxjs/docxjs-body.docx",             "strict/strict-docxjs-body.docx",
    "python-docx/python-docx-sample.docx", "docxjs/docxjs-protect-comments.docx",
    "docxjs/docxjs-protect-forms.docx",    "docxjs/docxjs-protect-nopassword.docx",
    "docxjs/docxjs-protect-readonly.docx", "docxjs/docxjs-protect-trackedchanges.docx",
};

// The marks, fields and text of a part with neighbouring texts joined: a second cycle may
// join runs that the first kept apart around a field it did not write (form fields).
std::string JoinedTokens(const std::string& xml) {
  // Deleting each "][" turns [ab][cd] into [abcd], so the same text compares equal wherever its
  // runs were split.
  return std::regex_replace(MarkupTokens(xml), std::regex("\\]\\["), "");
}

// Fixtures and corpus samples go into one manifest, and the judge runs once at the end. A failed
// ASSERT on the way leaves the test before that run, while a failed EXPECT does not.
TEST_F(FieldReaders, ShowTheFieldsLinksAndMarksOfFixturesAndRoundTrips) {
  const std::filesystem::path dir = std::filesystem::path(JUDGE_WORK) / "fields";
  // Starts from an empty directory, so no output of an earlier run can stand in for a file this
  // run did not write.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::string manifest = "{\"docs\": [\n";
  bool first = true;
  // Puts the comma before each entry but the first, as JSON allows none after the last.
  auto add = [&](const std::string& entry) {
    manifest += (first ? "" : ",\n") + entry;
    first = false;
  };
  for (const Fixture& f : kFixtures) {
    SCOPED_TRACE(f.name);
    const std::string description =
        ReadText(std::filesystem::path(DOCX_TEST_DATA) / "export" / "fields" / (std::string(f.name) + ".txt"));
    // The same host document is exported and dumped, so the dump describes what the package was
    // made from.
    const std::vector<uint8_t> host = BuildHostDocument(ParseHostDescription(description));
    const ExportResult r = ExportToMemory(host);
    ASSERT_EQ(r.code, 0);
    WriteFile(dir / (std::string(f.name) + ".docx"), r.package);
    std::ofstream(dir / (std::string(f.name) + ".json")) << DumpHostDocument(host);
    // The hostile fixture's data is not all meant to be written.
    const std::string dump = std::string(f.name) == "hostile" ? "" : ", \"host_dump\": \"" + std::string(f.name) + ".json\"";
    // The section entry gives no measures, only that its page setup is not to be compared.
    add("{\"file\": \"" + std::string(f.name) + ".docx\"" + dump + ", \"sections\": [{\"compare\": false}], " +
        f.expectations + "}");
  }
  // The corpus is optional: without its directory, or without a single sample, the test judges
  // what is there.
  if (std::filesystem::is_directory(JUDGE_CORPUS)) {
    for (const char* sample : kCorpusSamples) {
      const std::filesystem::path path = std::filesystem::path(JUDGE_CORPUS) / sample;
      if (!std::filesystem::exists(path)) continue;
      SCOPED_TRACE(sample);
      const std::string original = ReadText(path);
      // Both imports must use the same options, or the two cycles could differ for that reason
      // alone.
      const ImportResult imported = ImportToMemory({original.begin(), original.end()}, kKeepFieldsOptions);
      ASSERT_EQ(imported.code, 0);
      const ExportResult once = ExportToMemory(imported.host);
      ASSERT_EQ(once.code, 0);
      // A second cycle gives the same document up to ids.
      const ImportResult again = ImportToMemory(once.package, kKeepFieldsOptions);
      ASSERT_EQ(again.code, 0);
      const ExportResult twice = ExportToMemory(again.host);
      ASSERT_EQ(twice.code, 0);
      const std::string a = once.Part("word/document.xml"), b = twice.Part("word/document.xml");
      // Equality up to ids is tried first; only when it fails must the looser joined tokens agree.
      // Just the main document part is compared here.
      if (Normalised(a) != Normalised(b)) {
        EXPECT_EQ(JoinedTokens(a), JoinedTokens(b));
      }
      // The sample's folder is dropped, so stems in kCorpusSamples must differ or one output would
      // overwrite another. The suffix keeps them apart from the fixtures' files.
      const std::string stem = std::filesystem::path(sample).stem().string() + "-fields-roundtrip";
      WriteFile(dir / (stem + ".docx"), once.package);
      // Dumps the first import, from which the judged package was exported, not the second one.
      std::ofstream(dir / (stem + ".json")) << DumpHostDocument(imported.host);
      add("{\"file\": " + Json(stem + ".docx") + ", \"reference\": " + Json(path.string()) +
          ", \"host_dump\": " + Json(stem + ".json") + ", \"compare_marks\": true, \"marks_only\": true}");
    }
  }
  manifest += "\n]}\n";
  // The stream closes with this statement, so the manifest is complete before the judge's process
  // reads it.
  std::ofstream(dir / "manifest.json") << manifest;
  std::string report;
  EXPECT_EQ(RunJudge(dir / "manifest.json", report), 0) << report;
}

}  // namespace
}  // namespace kw::test
