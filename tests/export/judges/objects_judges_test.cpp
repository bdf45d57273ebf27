// Objects read by the real readers (tests/judges/objects_judge.py): the packages of the
// object fixtures in tests/data/host/, what the import gives back of them, and the samples
// of the shared corpus with pictures and shapes round-tripped through the import and the
// export. One LibreOffice call reads them all.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <map>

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

using ObjectReaders = ExportTest;

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
}

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string ObjectsJudge() {
  return (std::filesystem::path(JUDGE_SCRIPT).parent_path() / "objects_judge.py").string();
}

int RunObjectsJudge(const std::filesystem::path& manifest, std::string& report) {
  const std::string command = std::string("'") + JUDGE_PYTHON + "' '" + ObjectsJudge() + "' '" + manifest.string() +
                              "' --validator '" + JUDGE_VALIDATOR + "' --profile '" + JUDGE_PROFILE + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, pipe)) report.append(buf, n);
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A part with its relationship ids, drawing ids and generated names numbered by first
// appearance, so that two cycles compare.
std::string Normalised(const std::string& xml) {
  std::string out = NormaliseRelationshipIds({xml})[0];
  for (const char* pattern : {R"re(\b(id|w:id)="[0-9]+")re", R"re(_qx_id_[0-9]+_)re", R"re(Image [0-9]+)re"}) {
    const std::regex re(pattern);
    std::map<std::string, int> numbers;
    std::string result;
    size_t last = 0;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), re); it != std::sregex_iterator(); ++it) {
      result.append(out, last, static_cast<size_t>(it->position()) - last);
      auto [pos, added] = numbers.emplace(it->str(), static_cast<int>(numbers.size()));
      result += "#" + std::to_string(pos->second);
      last = static_cast<size_t>(it->position() + it->length());
    }
    result.append(out, last, std::string::npos);
    out = result;
  }
  return out;
}

// What LibreOffice 7.4 and pandoc find in the fixtures' packages. Sizes in twips: an
// anchored picture stands at its record's x and y plus its wrap distances; a text frame
// is its record's size less its border. The z ranks give the stacking of the anchored
// objects: behind the text first.
struct Fixture {
  const char* name;
  std::string expectations;
  const char* notReadBack;  // what the import does not read back yet, or reads back otherwise
  const char* description = nullptr;  // instead of tests/data/host/<name>.txt
};

const Fixture kFixtures[] = {
    {"objects",
     // LibreOffice 7.4 drops the canvas, and the inline text frame of this document (it
     // keeps the same frame in smaller documents, and as a v:rect); objects-frames judges
     // the text frames. pandoc gives no Image for the linked picture, none with a size
     // for the OLE object's VML picture.
     R"("objects": [
        {"kind": "picture", "anchor": "char", "width": 2880, "height": 1440, "x": 300, "y": 150, "z": 3},
        {"kind": "picture", "anchor": "char", "width": 1000, "height": 1000, "x": 0, "y": 2000, "background": true, "z": 0},
        {"kind": "picture", "anchor": "as-char", "width": 1440, "height": 720},
        {"kind": "picture", "anchor": "as-char", "width": 720, "height": 720},
        {"kind": "picture", "anchor": "as-char", "width": 1440, "height": 1440},
        {"kind": "picture", "anchor": "as-char", "width": 1440, "height": 1440},
        {"kind": "picture", "anchor": "as-char", "width": 2880, "height": 2000},
        {"kind": "shape", "anchor": "char", "width": 1440, "height": 1440, "x": 100, "y": 100, "geometry": "ellipse", "z": 2},
        {"kind": "group", "anchor": "char", "members": 2, "z": 1},
        {"kind": "ole", "anchor": "as-char", "width": 1440, "height": 1440}],
      "pandoc_images": [[2880, 1440], [1000, 1000], [1440, 720], [720, 720], [1440, 1440], [2880, 2000], [null, null]])",
     // The group comes back as its members, placed by the group's transform. The canvas
     // comes back 20 twips smaller, moved by 10: the export writes it inside its 1-point
     // outline, and the import does not grow it by the outline again.
     R"("dump_skip_types": ["textFrame"], "dump_skip_names": ["Group", "Canvas"],
      "dump_back_records": [
        {"type": "drawing", "name": "Rectangle 3", "size": [1440, 1440], "x": 2000, "y": 100, "root": "w:document"},
        {"type": "drawing", "name": "Rectangle 4", "size": [1440, 1440], "x": 3440, "y": 100, "root": "w:document"}],
      "dump_back_skip_names": ["Canvas"], "dissolve_groups": [0])"},
    {"objects-frames",
     // The page frame's box lies inside its border in LibreOffice: its size is not asked.
     R"("objects": [
        {"kind": "textbox", "anchor": "char", "width": 3000, "height": 1500, "x": 560, "y": 260},
        {"kind": "textbox", "anchor": "char"},
        {"kind": "textbox", "anchor": "as-char", "width": 970, "height": 470, "members": 1},
        {"kind": "picture", "anchor": "as-char", "width": 720, "height": 720}],
      "texts": ["Second frame.", "Page frame text.", "Inside the frame with a picture."],
      "pandoc_images": [[720, 720]])",
     R"("dump_skip_types": ["textFrame"])"},
    {"ole-error-box",
     // An OLE record without the host's item: the grey box that says so.
     R"("objects": [{"kind": "textbox", "anchor": "as-char", "width": 1440, "height": 720}],
      "texts": ["Problem with OLE-object"], "pandoc_images": [])",
     R"("dump_skip_types": ["ole", "textFrame"])",
     "paragraph\nrun : An object that cannot be written \\u0001.\n"
     "object ole inline width=1440 height=720 noitem hex=01\n"},
};

// The samples of the shared corpus with pictures and shapes, and the groups (in LibreOffice's
// order) that come back as their members; LibreOffice 7.4 drops the canvas that
// docxjs-drawings' second group is.
struct CorpusSample {
  const char* path;
  const char* groups;
};
const CorpusSample kCorpusSamples[] = {
    {"docxjs/docxjs-drawings.docx", "[0]"},    {"libreoffice/lo-features.docx", "[0]"},
    {"libreoffice/lo-html.docx", "[]"},        {"pandoc/pandoc-features.docx", "[]"},
    {"python-docx/python-docx-sample.docx", "[]"},
};

TEST_F(ObjectReaders, ShowTheObjectsOfTheFixturesAndTheirRoundTrips) {
  const std::filesystem::path dir = std::filesystem::path(JUDGE_WORK) / "objects";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::string manifest = "{\"docs\": [\n";
  bool first = true;
  auto add = [&](const std::string& entry) {
    manifest += (first ? "" : ",\n") + entry;
    first = false;
  };
  for (const Fixture& f : kFixtures) {
    SCOPED_TRACE(f.name);
    const std::string name = f.name;
    const std::string description =
        f.description ? f.description : ReadText(std::filesystem::path(DOCX_TEST_DATA) / "host" / (name + ".txt"));
    const std::vector<uint8_t> host = BuildHostDocument(ParseHostDescription(description));
    const ExportResult r = ExportToMemory(host);
    ASSERT_EQ(r.code, 0);
    WriteFile(dir / (name + ".docx"), r.package);
    // Imported back: the same object records, and exported again the same objects.
    const ImportResult back = ImportToMemory(r.package);
    ASSERT_EQ(back.code, 0);
    const ExportResult again = ExportToMemory(back.host);
    ASSERT_EQ(again.code, 0);
    WriteFile(dir / (name + "-roundtrip.docx"), again.package);
    std::ofstream(dir / (name + ".json")) << DumpHostDocument(host);
    std::ofstream(dir / (name + "-back.json")) << DumpHostDocument(back.host);
    add("{\"file\": \"" + name + ".docx\", " + f.expectations + "}");
    add("{\"file\": \"" + name + "-roundtrip.docx\", \"reference\": " + Json((dir / (name + ".docx")).string()) +
        ", \"compare\": [\"picture\", \"shape\", \"line\", \"ole\"], \"pandoc_compare\": true, \"dumps\": [\"" + name +
        ".json\", \"" + name + "-back.json\"], " + f.notReadBack + "}");
  }
  if (std::filesystem::is_directory(JUDGE_CORPUS)) {
    for (const auto& [sample, groups] : kCorpusSamples) {
      const std::filesystem::path path = std::filesystem::path(JUDGE_CORPUS) / sample;
      if (!std::filesystem::exists(path)) continue;
      SCOPED_TRACE(sample);
      const std::string original = ReadText(path);
      const ImportResult imported = ImportToMemory({original.begin(), original.end()});
      ASSERT_EQ(imported.code, 0);
      const ExportResult once = ExportToMemory(imported.host);
      ASSERT_EQ(once.code, 0);
      // From the second cycle on, every cycle writes the same document up to ids.
      const ExportResult twice = ExportToMemory(ImportToMemory(once.package).host);
      ASSERT_EQ(twice.code, 0);
      const ExportResult thrice = ExportToMemory(ImportToMemory(twice.package).host);
      ASSERT_EQ(thrice.code, 0);
      EXPECT_EQ(Normalised(twice.Part("word/document.xml")), Normalised(thrice.Part("word/document.xml")));
      EXPECT_EQ(NormaliseRelationshipIds({twice.Part("word/_rels/document.xml.rels")})[0],
                NormaliseRelationshipIds({thrice.Part("word/_rels/document.xml.rels")})[0]);
      for (const auto& [part, bytes] : twice.parts) {
        if (part.starts_with("word/media/")) {
          EXPECT_EQ(thrice.Part(part), bytes) << part;
        }
      }
      const std::string stem = std::filesystem::path(sample).stem().string() + "-objects-roundtrip";
      WriteFile(dir / (stem + ".docx"), once.package);
      // Text boxes are not read back by the import yet; pictures (DrawingML and VML), single
      // shapes, groups' members and OLE objects (or their pictures) are, with their anchors,
      // sizes and geometry.
      add("{\"file\": " + Json(stem + ".docx") + ", \"reference\": " + Json(path.string()) +
          ", \"compare\": [\"picture\", \"shape\", \"line\", \"ole\"], \"skip_text_shapes\": true, \"pandoc_compare\": true, "
          "\"dissolve_groups\": " + groups + "}");
    }
  }
  manifest += "\n]}\n";
  std::ofstream(dir / "manifest.json") << manifest;
  std::string report;
  EXPECT_EQ(RunObjectsJudge(dir / "manifest.json", report), 0) << report;
}

}  // namespace
}  // namespace kw::test
