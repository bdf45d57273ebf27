// The real readers as judges: every sample document is exported and read back by
// xmllint, pandoc, LibreOffice and the Open XML SDK validator (tests/judges/judge.py).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <regex>

#include "export/export_harness.h"
#include "export/judges/judge_runner.h"
#include "export/samples/sample_documents.h"
#include "host/host_document_description.h"
#include "host/host_settings_builder.h"

namespace kw::test {
namespace {

std::string JsonTable(const ExpectedTable& t);
// Rows of cells as [text, colspan, rowspan] or [text, colspan, rowspan, [nested tables]].
std::string JsonRows(const std::vector<std::vector<ExpectedCell>>& rows) {
  std::string out = "[";
  for (size_t r = 0; r < rows.size(); ++r) {
    out += r ? ", [" : "[";
    for (size_t c = 0; c < rows[r].size(); ++c) {
      const ExpectedCell& cell = rows[r][c];
      out += (c ? ", [" : "[") + Json(cell.text) + ", " + std::to_string(cell.colspan) + ", " +
             std::to_string(cell.rowspan);
      if (!cell.nested.empty()) {
        out += ", [";
        for (size_t n = 0; n < cell.nested.size(); ++n) out += (n ? ", " : "") + JsonTable(cell.nested[n]);
        out += "]";
      }
      out += "]";
    }
    out += "]";
  }
  return out + "]";
}
std::string JsonTable(const ExpectedTable& t) {
  std::string out = "{\"rows\": " + JsonRows(t.rows);
  if (!t.libreOfficeRows.empty()) out += ", \"lo_rows\": " + JsonRows(t.libreOfficeRows);
  out += std::string(", \"touches_next\": ") + (t.touchesNext ? "true" : "false") +
         ", \"columns\": " + std::to_string(t.columns) + ", \"header_rows\": " + std::to_string(t.headerRows) +
         ", \"keep_together\": " + std::to_string(t.keepTogether) + ", \"min_height\": " +
         std::to_string(t.minHeight) + "}";
  return out;
}

// The package exported again from the host document the import makes of it.
std::vector<uint8_t> ReExport(const std::vector<uint8_t>& package, uint32_t options = 0) {
  ImportResult imported = ImportToMemory(package, options);
  if (!imported.produced) return {};
  return ExportToMemory(imported.host).package;
}

// Real packages whose round trip cannot read as the original yet, and what they wait
// for: their text differences are shown as notes, every other check holds.
const std::pair<const char*, std::u16string_view> kTextAwaits[] = {
    {"fields-lo.docx",
     u"the headings' outline numbering (LibreOffice shows the original's as an indent); "
     u"LibreOffice leaves the original's page reference empty and shows the round trip's "
     u"stored result"},
};

// The manifest fields of a sample (all but its file): paragraphs, labels, styles, pandoc's
// lists, headings and styles, and the sections, without the closing brace.
std::string SampleFields(const SampleDocument& sample) {
  std::string out;
  out += "\"paragraphs\": " + JsonList(sample.paragraphs);
  if (!sample.pandocParagraphs.empty()) out += ", \"pandoc_paragraphs\": " + JsonList(sample.pandocParagraphs);
  if (!sample.libreOfficeParagraphs.empty())
    out += ", \"lo_paragraphs\": " + JsonList(sample.libreOfficeParagraphs);
  if (!sample.labels.empty()) out += ", \"labels\": " + JsonList(sample.labels);
  if (!sample.styles.empty()) {
    out += ", \"styles\": [";
    for (size_t i = 0; i < sample.styles.size(); ++i) {
      const ExpectedStyle& st = sample.styles[i];
      out += (i ? ", " : "") + std::string("{\"name\": ") + Json(st.name) + ", \"family\": \"" +
          (st.paragraph ? "paragraph" : "text") + "\"";
      out += ", \"parent\": " + (st.parent.empty() ? std::string("null") : Json(st.parent));
      if (st.paragraph) out += ", \"next\": " + (st.next.empty() ? std::string("null") : Json(st.next));
      out += "}";
    }
    out += "]";
  }
  if (!sample.pandocLists.empty()) {
    out += ", \"pandoc_lists\": [";
    for (size_t i = 0; i < sample.pandocLists.size(); ++i) {
      const ExpectedList& l = sample.pandocLists[i];
      out += (i ? ", " : "") + std::string("[") + std::to_string(l.start) + ", \"" + l.style + "\", \"" +
          l.delimiter + "\"]";
    }
    out += "]";
  }
  if (!sample.pandocHeaders.empty()) {
    out += ", \"pandoc_headers\": [";
    for (size_t i = 0; i < sample.pandocHeaders.size(); ++i)
      out += (i ? ", " : "") + std::string("[") + std::to_string(sample.pandocHeaders[i].first) + ", " +
             Json(sample.pandocHeaders[i].second) + "]";
    out += "]";
  }
  if (!sample.pandocStyles.empty()) out += ", \"pandoc_styles\": " + JsonList(sample.pandocStyles);
  if (!sample.tables.empty()) {
    out += ", \"tables\": [";
    for (size_t i = 0; i < sample.tables.size(); ++i) out += (i ? ", " : "") + JsonTable(sample.tables[i]);
    out += "]";
  }
  out += ", \"sections\": [";
  for (size_t i = 0; i < sample.sections.size(); ++i) {
    const ExpectedSection& s = sample.sections[i];
    out += (i ? ", " : "") + std::string("{\"width\": ") + std::to_string(s.width) +
        ", \"height\": " + std::to_string(s.height) + ", \"left\": " + std::to_string(s.left) +
        ", \"top\": " + std::to_string(s.top) + ", \"right\": " + std::to_string(s.right) +
        ", \"bottom\": " + std::to_string(s.bottom) + ", \"compare\": " + (s.compare ? "true" : "false") +
        "}";
  }
  out += "]";
  return out;
}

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
    if (s.name == "changes" || !s.judgeRoundTrip) continue;  // the import does not read these back yet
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
    manifest += "{\"file\": " + Json(std::u16string(sample.name.begin(), sample.name.end()) + u".docx") + ", " +
                SampleFields(sample);
    manifest += "}";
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
      // As a host that keeps fields, links and bookmarks.
      const std::vector<uint8_t> again = ReExport(original, kKeepFieldsOptions);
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

// The document information, custom properties, page colour and protection of a settings
// record, as the readers find them in the export; and every sample of the shared corpus
// round-tripped as a host does (the import's hand-back given to the export), with the same
// information, custom properties and page colour as the original in LibreOffice.
TEST_F(RealReaders, ReadTheDocumentLevelParts) {
  const std::filesystem::path dir = std::filesystem::path(JUDGE_WORK) / "document-parts";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::ifstream in(std::filesystem::path(DOCX_TEST_DATA) / "host" / "info.settings", std::ios::binary);
  const std::string info{std::istreambuf_iterator<char>(in), {}};
  SampleDocument sample;
  for (const SampleDocument& s : SampleDocuments())
    if (s.name == "styles-lists") sample = s;
  ASSERT_EQ(sample.name, "styles-lists");
  const std::string meta =
      ", \"meta\": {\"title\": \"Quarterly report\", \"subject\": \"Sales in the second quarter\", "
      "\"keywords\": [\"sales\", \"quarterly\", \"2024\"], \"initial_creator\": \"Ann Example\", "
      "\"created\": \"2024-04-01T09:30:00\", \"modified\": \"2024-06-30T17:45:10\"}"
      ", \"user_defined\": [{\"name\": \"Reviewed\", \"type\": \"boolean\", \"value\": \"true\"}, "
      "{\"name\": \"Budget\", \"type\": \"float\", \"value\": \"1250.5\"}, "
      "{\"name\": \"Revision\", \"type\": \"float\", \"value\": \"7\"}, "
      "{\"name\": \"Client name\", \"type\": \"string\", \"value\": \"ACME Corp. \u00e9t\u00e9\"}, "
      "{\"name\": \"Note\", \"type\": \"string\", \"value\": \"bell and a literal _x0041_\"}, "
      "{\"name\": \"Estimate\", \"type\": \"string\", \"value\": \"about twelve\"}, "
      "{\"name\": \"HyperlinkBase\", \"type\": \"string\", \"value\": \"C:\\\\Reports\\\\2024\\\\\"}]"
      ", \"page_colour\": \"#fdf6e3\"";
  struct Package {
    std::string name;
    std::string settings;
  } packages[] = {
      {"information", info},
      {"information-password", info + "password\n"},
      {"information-all-permitted", info + "password\nprotectionflags 0x120\n"},
      {"information-forms", info + "password\nprotectionflags 0x102\n"},
  };
  std::string manifest = "{\"docs\": [\n";
  bool first = true;
  for (const Package& p : packages) {
    SCOPED_TRACE(p.name);
    HostSettingsDescription d = ParseHostSettingsDescription(p.settings);
    d.password.Assign(u"secret");
    HostSettingsRecord record(d);
    const ExportResult r = ExportToMemory(BuildHostDocument(sample.doc), record.Data());
    ASSERT_EQ(r.code, 0);
    std::ofstream(dir / (p.name + ".docx"), std::ios::binary)
        .write(reinterpret_cast<const char*>(r.package.data()), static_cast<std::streamsize>(r.package.size()));
    manifest += std::string(first ? "" : ",\n") + "{\"file\": \"" + p.name + ".docx\", " + SampleFields(sample) + meta + "}";
    first = false;
  }
  // The corpus through the driver's round trip with the hand-back of the title, document
  // information, custom properties and protection.
  std::vector<std::filesystem::path> corpus;
  if (std::filesystem::is_directory(JUDGE_CORPUS))
    for (const auto& entry : std::filesystem::recursive_directory_iterator(JUDGE_CORPUS))
      if (entry.path().extension() == ".docx") corpus.push_back(entry.path());
  std::sort(corpus.begin(), corpus.end());
  for (const auto& path : corpus) {
    SCOPED_TRACE(path.string());
    const std::string name = path.stem().string() + "-roundtrip.docx";
    const std::string command = std::string("'") + DOCX_BIN_DIR + "/docxfilter' roundtrip --options 0x1A000080 '" +
                                path.string() + "' '" + (dir / name).string() + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string ref = path.string();
    manifest += ",\n{\"file\": " + Json(std::u16string(name.begin(), name.end())) +
                ", \"reference\": " + Json(std::u16string(ref.begin(), ref.end())) +
                ", \"meta_as_reference\": true, \"meta_only\": true}";
  }
  manifest += "\n]}\n";
  std::ofstream(dir / "manifest.json") << manifest;
  std::string report;
  EXPECT_EQ(RunJudge(dir / "manifest.json", report), 0) << report;
}

// The corpus samples with tables through the driver's round trip with the hand-back the
// host gives: the same tables as the originals in both readers (their other content is
// judged elsewhere), and a second cycle writes the same document.xml up to ids.
TEST_F(RealReaders, RoundTripTheCorpusTables) {
  static const char* const kSamples[] = {
      "docxjs/docxjs-body.docx",
      "strict/strict-docxjs-body.docx",
      "strict/strict-units-docxjs-body.docx",
      "libreoffice/lo-features.docx",
      "libreoffice/lo-features-ooxml-filter.docx",
      "libreoffice/lo-html.docx",
      "libreoffice/lo-reexport-pandoc-html-spans.docx",
      "libreoffice/lo-reexport-pandoc-features.docx",
      "pandoc/pandoc-features.docx",
      "pandoc/pandoc-html-spans.docx",
      "strict/strict-pandoc-html-spans.docx",
      "pandoc/pandoc-reference.docx",
      "python-docx/python-docx-sample.docx",
      "strict/strict-units-python-docx-sample.docx",
  };
  const std::filesystem::path corpus(JUDGE_CORPUS);
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus";
  const std::filesystem::path dir = std::filesystem::path(JUDGE_WORK) / "corpus-tables";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  auto roundTrip = [&](const std::filesystem::path& in, const std::filesystem::path& out) {
    const std::string command = std::string("'") + DOCX_BIN_DIR + "/docxfilter' roundtrip --options 0x04080400 '" +
                                in.string() + "' '" + out.string() + "' > /dev/null";
    return std::system(command.c_str());
  };
  auto documentXml = [](const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    const auto parts = ReadArchive(bytes);
    const auto it = parts.find("word/document.xml");
    return it == parts.end() ? std::string() : it->second;
  };
  // The top-level tables, without the ids of marks and revisions and the relationship
  // numbers, which may differ from cycle to cycle.
  auto tables = [](const std::string& xml) {
    std::string out;
    size_t depth = 0, start = 0;
    for (size_t at = 0; (at = xml.find("w:tbl>", at)) != std::string::npos; at += 6) {
      const bool closing = at >= 2 && xml.compare(at - 2, 2, "</") == 0;
      const bool opening = at >= 1 && xml[at - 1] == '<';
      if (opening && depth++ == 0) start = at - 1;
      if (closing && depth > 0 && --depth == 0) out += xml.substr(start, at + 6 - start) + "\n";
    }
    out = std::regex_replace(out, std::regex(R"re(w:id="[^"]*")re"), "w:id=\"\"");
    return NormaliseRelationshipIds({out})[0];
  };
  struct Trip {
    std::string sample, once, twice;
    std::filesystem::path reference, path;
  };
  std::vector<Trip> trips;
  bool anyTable = false;
  for (const char* sample : kSamples) {
    SCOPED_TRACE(sample);
    const std::filesystem::path in = corpus / sample;
    if (!std::filesystem::exists(in)) continue;
    const std::string stem = std::filesystem::path(sample).stem().string();
    const std::filesystem::path once = dir / (stem + "-tables.docx"), twice = dir / (stem + "-tables-again.docx");
    ASSERT_EQ(roundTrip(in, once), 0);
    ASSERT_EQ(roundTrip(once, twice), 0);
    trips.push_back({sample, documentXml(once), documentXml(twice), in, once});
    anyTable = anyTable || trips.back().once.find("<w:tbl>") != std::string::npos;
  }
  if (!anyTable) GTEST_SKIP() << "the import does not read tables back yet";
  std::string manifest = "{\"docs\": [\n";
  bool first = true;
  for (const Trip& t : trips) {
    SCOPED_TRACE(t.sample);
    EXPECT_NE(t.once.find("<w:tbl>"), std::string::npos);
    EXPECT_EQ(tables(t.twice), tables(t.once));
    EXPECT_EQ(TableRuleViolations(t.once), "");
    const std::string name = t.path.filename().string(), ref = t.reference.string();
    manifest += std::string(first ? "" : ",\n") + "{\"file\": " + Json(std::u16string(name.begin(), name.end())) +
                ", \"reference\": " + Json(std::u16string(ref.begin(), ref.end())) + ", \"tables_only\": true}";
    first = false;
  }
  manifest += "\n]}\n";
  std::ofstream(dir / "manifest.json") << manifest;
  std::string report;
  EXPECT_EQ(RunJudge(dir / "manifest.json", report), 0) << report;
}

// Legacy form fields and content controls, as the builder's descriptions give them: the
// validator takes them, LibreOffice shows each legacy field as its fieldmark with its
// parameters and each inline control with its kind, state and items, and both readers keep
// every control's content in place; LibreOffice's own samples round-tripped with form
// fields kept as their text and made host form fields.
TEST_F(RealReaders, FormFieldsAndContentControls) {
  const std::filesystem::path dir = std::filesystem::path(JUDGE_WORK) / "controls";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string section =
      "\"sections\": [{\"width\": 12240, \"height\": 15840, \"left\": 1800, \"top\": 1440, \"right\": 1800, "
      "\"bottom\": 1440, \"compare\": true}]";
  struct Doc {
    const char* name;
    std::string expectations;
  } docs[] = {
      {"forms",
       "\"paragraphs\": [\"Check  end\", \"List  end\", \"Text 42 end\", \"Box \u2612 end\", \"Drop beta end\", "
       "\"Combo x end\", \"Date 26.12.2026 end\", \"Blank       end\", \"A whole paragraph\", \"Anchored  end\"], "
       "\"lo_fieldmarks\": [[\"FORMCHECKBOX\", {\"Checkbox_Checked\": \"true\"}], "
       "[\"FORMDROPDOWN\", {\"Dropdown_ListEntry\": [\"one\", \"two\"], \"Dropdown_Selected\": \"1\"}], "
       "[\"FORMTEXT\", {\"Content\": \"7\", \"Format\": \"0.00\", \"Type\": \"number\", "
       "\"Help\": \"a \\\"help\\\" & more\"}], [\"FORMCHECKBOX\", {}]], "
       "\"lo_controls\": [{\"checkbox\": \"true\", \"checked\": \"true\", \"checked-state\": \"\u2612\", "
       "\"unchecked-state\": \"\u2610\"}, {\"items\": [[\"alpha\", \"alpha\"], [\"beta\", \"beta\"], "
       "[\"gam\\\"ma & <d>\", \"gam\\\"ma & <d>\"]]}, {\"items\": [[\"x\", \"x\"], [\"y\", \"y\"]]}, "
       "{\"date\": \"true\", \"date-format\": \"d.M.yyyy\", \"current-date\": \"2026-12-26T00:00:00Z\"}, "
       "{\"showing-place-holder\": \"true\"}]"},
      {"stored",
       "\"paragraphs\": [\"Choice: beta chosen.\", \"Boxes \u2612 and \u2610.\", \"On 01.03.2020.\", "
       "\"Name:      .\", \"Contents\", \"Chapter one\", \"Body text.\"], \"lo_fieldmarks\": [], "
       "\"lo_controls\": [{\"items\": [[\"alpha\", \"a\"], [\"beta\", \"b\"], [\"gamma\", \"c\"]]}, "
       "{\"checkbox\": \"true\", \"checked\": \"true\", \"checked-state\": \"\u2612\", "
       "\"unchecked-state\": \"\u2610\"}, {\"checkbox\": \"true\", \"checked\": null, \"checked-state\": \"\u2611\", "
       "\"unchecked-state\": \"\u2610\"}, {\"date\": \"true\", \"date-format\": \"dd.MM.yyyy\", "
       "\"date-rfc-language-tag\": \"de-DE\", \"current-date\": \"2020-03-01T00:00:00Z\"}]"},
  };
  std::string manifest = "{\"docs\": [\n";
  for (const Doc& d : docs) {
    SCOPED_TRACE(d.name);
    std::ifstream in(std::filesystem::path(DOCX_TEST_DATA) / "export" / "controls" / (std::string(d.name) + ".txt"));
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    const ExportResult r = ExportToMemory(BuildHostDocument(ParseHostDescription(text)));
    ASSERT_EQ(r.code, 0);
    std::ofstream(dir / (std::string(d.name) + ".docx"), std::ios::binary)
        .write(reinterpret_cast<const char*>(r.package.data()), static_cast<std::streamsize>(r.package.size()));
    manifest += std::string(d.name == docs[0].name ? "" : ",\n") + "{\"file\": \"" + d.name + ".docx\", " +
                d.expectations + ", " + section + "}";
  }
  // LibreOffice's samples through the driver's round trip in both modes: form fields kept
  // as their text come back as the same legacy fields; made host form fields, they come
  // back as controls (the check box with its state and characters, the text field as rich
  // text) and no legacy field is left. Controls the import does not read back are not
  // asked for, so only those in order are compared in the second mode.
  const struct {
    const char* mode;
    const char* options;
    const char* expectations;
  } modes[] = {
      {"kept", "0x80000",
       "\"lo_fieldmarks\": [[\"FORMCHECKBOX\", {\"Checkbox_Checked\": \"true\"}], [\"FORMTEXT\", {}]]"},
      {"host", "0x20080000",
       "\"lo_fieldmarks\": [], \"lo_controls_in_order\": [{\"checkbox\": \"true\", \"checked\": \"true\", "
       "\"checked-state\": \"\u2612\", \"unchecked-state\": \"\u2610\"}, {\"items\": []}]"},
  };
  // In the first mode every stored control also comes back at its level with its type,
  // kept properties and content text as the original has them (compared in the package),
  // and LibreOffice shows the inline ones as it does the original's.
  const std::string dropDown = "{\"items\": [[\"alpha\", \"alpha\"], [\"beta\", \"beta\"], [\"gamma\", \"gamma\"]]}";
  auto reference = [](const std::filesystem::path& path) {
    const std::string ref = path.string();
    return ", \"reference\": " + Json(std::u16string(ref.begin(), ref.end())) + ", \"compare_controls\": true";
  };
  auto roundTrip = [&](const std::filesystem::path& path, const std::string& name, const char* options) {
    const std::string command = std::string("'") + DOCX_BIN_DIR + "/docxfilter' roundtrip --options " + options +
                                " '" + path.string() + "' '" + (dir / name).string() + "' > /dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
  };
  for (const char* sample : {"lo-features", "lo-features-ooxml-filter"}) {
    const std::filesystem::path path = std::filesystem::path(JUDGE_CORPUS) / "libreoffice" / (std::string(sample) + ".docx");
    if (!std::filesystem::exists(path)) continue;
    for (const auto& m : modes) {
      SCOPED_TRACE(std::string(sample) + " " + m.mode);
      const std::string name = std::string(sample) + "-" + m.mode + ".docx";
      roundTrip(path, name, m.options);
      const bool kept = m.mode == modes[0].mode;
      manifest += ",\n{\"file\": \"" + name + "\", \"meta_only\": true, " + m.expectations +
                  (kept ? reference(path) + ", \"lo_controls\": [" + dropDown + "]" : std::string()) + "}";
    }
  }
  const struct {
    const char* sample;
    const char* expectations;
  } stored[] = {
      {"docxjs/docxjs-links-notes",
       "\"lo_controls\": [{\"checkbox\": \"true\", \"checked\": \"true\", \"checked-state\": \"\u2612\", "
       "\"unchecked-state\": \"\u2610\"}, {\"checkbox\": \"true\", \"checked\": null, \"checked-state\": \"\u2611\", "
       "\"unchecked-state\": \"\u2610\"}]"},
      {"pandoc/pandoc-toc", "\"lo_controls\": []"},
  };
  for (const auto& s : stored) {
    const std::filesystem::path path = std::filesystem::path(JUDGE_CORPUS) / (std::string(s.sample) + ".docx");
    if (!std::filesystem::exists(path)) continue;
    SCOPED_TRACE(s.sample);
    const std::string name = path.stem().string() + "-kept.docx";
    roundTrip(path, name, modes[0].options);
    manifest += ",\n{\"file\": \"" + name + "\", \"meta_only\": true, " + s.expectations + reference(path) + "}";
  }
  manifest += "\n]}\n";
  std::ofstream(dir / "manifest.json") << manifest;
  std::string report;
  EXPECT_EQ(RunJudge(dir / "manifest.json", report), 0) << report;
}

}  // namespace
}  // namespace kw::test
