// The real readers as judges: every sample document is exported and read back by
// xmllint, pandoc, LibreOffice and the Open XML SDK validator (tests/judges/judge.py).
#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <iterator>
#include <fstream>

#include "export/export_harness.h"
#include "export/samples/sample_documents.h"

namespace kw::test {
namespace {

// A JSON string (UTF-8) of UTF-16 text.
std::string Json(std::u16string_view s) {
  std::string out = "\"";
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out + "\"";
}

std::string JsonList(const std::vector<std::u16string>& items) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + Json(items[i]);
  return out + "]";
}

// Runs the judge over a manifest; returns its exit status, its report in `report`.
int RunJudge(const std::filesystem::path& manifest, std::string& report) {
  const std::string command = std::string("'") + JUDGE_PYTHON + "' '" + JUDGE_SCRIPT + "' '" + manifest.string() +
                              "' --validator '" + JUDGE_VALIDATOR + "' --profile '" + JUDGE_PROFILE + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, pipe)) report.append(buf, n);
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The package exported again from the host document the import makes of it.
std::vector<uint8_t> ReExport(const std::vector<uint8_t>& package) {
  ImportResult imported = ImportToMemory(package);
  if (!imported.produced) return {};
  return ExportToMemory(imported.host).package;
}

// Real packages whose round trip cannot read as the original yet, and what they wait
// for: their text differences are shown as notes, every other check holds.
const std::pair<const char*, std::u16string_view> kTextAwaits[] = {
    {"fields-lo.docx",
     u"the export of fields and form fields (the readers show a form field's result as "
     u"text, or none), the import of content controls (the table of contents in w:sdt) and "
     u"the headings' outline numbering (LibreOffice shows the original's as an indent)"},
};

class RealReaders : public ExportTest {};

TEST_F(RealReaders, AcceptEverySampleWithItsParagraphsAndPageSetup) {
  const std::filesystem::path dir = std::filesystem::path(JUDGE_WORK) / "samples";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::string manifest = "{\"docs\": [\n";
  bool first = true;
  // Every sample as exported, and (where the import reads everything it holds) as
  // exported again after a round trip through the import.
  std::vector<SampleDocument> samples = SampleDocuments();
  for (const SampleDocument& s : SampleDocuments()) {
    if (s.name == "changes") continue;  // tracked changes are not read back by the import yet
    SampleDocument again = s;
    again.name += "-roundtrip";
    if (!s.roundTrips) {
      // What the import does not read back: the text must survive, no more.
      again.labels.clear();
      again.styles.clear();
      again.pandocLists.clear();
      again.pandocHeaders.clear();
      again.pandocStyles.clear();
    }
    samples.push_back(std::move(again));
  }
  for (const SampleDocument& sample : samples) {
    SCOPED_TRACE(sample.name);
    ExportResult r = ExportToMemory(BuildHostDocument(sample.doc));
    ASSERT_EQ(r.code, 0);
    if (sample.name.ends_with("-roundtrip")) {
      r.package = ReExport(r.package);
      ASSERT_FALSE(r.package.empty());
    }
    std::ofstream(dir / (sample.name + ".docx"), std::ios::binary)
        .write(reinterpret_cast<const char*>(r.package.data()), static_cast<std::streamsize>(r.package.size()));
    manifest += first ? "" : ",\n";
    first = false;
    manifest += "{\"file\": " + Json(std::u16string(sample.name.begin(), sample.name.end()) + u".docx") +
                ", \"paragraphs\": " + JsonList(sample.paragraphs);
    if (!sample.pandocParagraphs.empty()) manifest += ", \"pandoc_paragraphs\": " + JsonList(sample.pandocParagraphs);
    if (!sample.libreOfficeParagraphs.empty())
      manifest += ", \"lo_paragraphs\": " + JsonList(sample.libreOfficeParagraphs);
    if (!sample.labels.empty()) manifest += ", \"labels\": " + JsonList(sample.labels);
    if (!sample.styles.empty()) {
      manifest += ", \"styles\": [";
      for (size_t i = 0; i < sample.styles.size(); ++i) {
        const ExpectedStyle& st = sample.styles[i];
        manifest += (i ? ", " : "") + std::string("{\"name\": ") + Json(st.name) + ", \"family\": \"" +
                    (st.paragraph ? "paragraph" : "text") + "\"";
        manifest += ", \"parent\": " + (st.parent.empty() ? std::string("null") : Json(st.parent));
        if (st.paragraph) manifest += ", \"next\": " + (st.next.empty() ? std::string("null") : Json(st.next));
        manifest += "}";
      }
      manifest += "]";
    }
    if (!sample.pandocLists.empty()) {
      manifest += ", \"pandoc_lists\": [";
      for (size_t i = 0; i < sample.pandocLists.size(); ++i) {
        const ExpectedList& l = sample.pandocLists[i];
        manifest += (i ? ", " : "") + std::string("[") + std::to_string(l.start) + ", \"" + l.style + "\", \"" +
                    l.delimiter + "\"]";
      }
      manifest += "]";
    }
    if (!sample.pandocHeaders.empty()) {
      manifest += ", \"pandoc_headers\": [";
      for (size_t i = 0; i < sample.pandocHeaders.size(); ++i)
        manifest += (i ? ", " : "") + std::string("[") + std::to_string(sample.pandocHeaders[i].first) + ", " +
                    Json(sample.pandocHeaders[i].second) + "]";
      manifest += "]";
    }
    if (!sample.pandocStyles.empty()) manifest += ", \"pandoc_styles\": " + JsonList(sample.pandocStyles);
    manifest += ", \"sections\": [";
    for (size_t i = 0; i < sample.sections.size(); ++i) {
      const ExpectedSection& s = sample.sections[i];
      manifest += (i ? ", " : "") + std::string("{\"width\": ") + std::to_string(s.width) +
                  ", \"height\": " + std::to_string(s.height) + ", \"left\": " + std::to_string(s.left) +
                  ", \"top\": " + std::to_string(s.top) + ", \"right\": " + std::to_string(s.right) +
                  ", \"bottom\": " + std::to_string(s.bottom) + ", \"compare\": " + (s.compare ? "true" : "false") +
                  "}";
    }
    manifest += "]}";
  }
  // Real packages written by other word processors, through the import and this export:
  // they must read as the originals do.
  const std::filesystem::path real = std::filesystem::path(DOCX_TEST_DATA) / "import" / "documents";
  if (std::filesystem::is_directory(real)) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(real))
      if (entry.path().extension() == ".docx") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
      SCOPED_TRACE(path.string());
      std::ifstream in(path, std::ios::binary);
      const std::vector<uint8_t> original{std::istreambuf_iterator<char>(in), {}};
      const std::vector<uint8_t> again = ReExport(original);
      ASSERT_FALSE(again.empty());
      const std::string name = path.stem().string() + "-real-roundtrip.docx";
      std::ofstream(dir / name, std::ios::binary)
          .write(reinterpret_cast<const char*>(again.data()), static_cast<std::streamsize>(again.size()));
      const std::string ref = path.string();
      manifest += ",\n{\"file\": " + Json(std::u16string(name.begin(), name.end())) +
                  ", \"reference\": " + Json(std::u16string(ref.begin(), ref.end()));
      for (const auto& [file, awaits] : kTextAwaits)
        if (path.filename() == file) manifest += ", \"text_awaits\": " + Json(awaits);
      manifest += "}";
    }
  }
  manifest += "\n]}\n";
  std::ofstream(dir / "manifest.json") << manifest;
  std::string report;
  EXPECT_EQ(RunJudge(dir / "manifest.json", report), 0) << report;
}

}  // namespace
}  // namespace kw::test
