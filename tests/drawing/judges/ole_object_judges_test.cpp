// Independent readers judge the storage the import makes of the committed fixture (the
// corpus's package object with a PNG picture): python3-olefile and libgsf's gsf find the
// object's streams unchanged and the new presentation stream, which decodes by its fields
// as a content metafile in the object's size (tests/judges/ole_judge.py). The driver
// carries the fixture's object through import, dump, export and repeated round trips; the
// validator accepts the export and LibreOffice draws its picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "drawing/objects/object_records.h"
#include "drawing/pictures/picture_loader.h"
#include "parts/document_parts_support.h"

namespace kw {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string out;
};

Outcome Judge(const std::string& args) {
  Outcome r;
  FILE* pipe = popen(("/usr/bin/python3 '" OLE_JUDGE_SCRIPT "' " + args + " 2>&1").c_str(), "r");
  if (!pipe) return r;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, pipe)) r.out.append(buf, n);
  const int status = pclose(pipe);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

std::vector<uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, std::span<const uint8_t> bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// The lines of a judge's output that hold `word`.
std::vector<std::string> Lines(const std::string& text, const std::string& word = {}) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.find(word) != std::string::npos) lines.push_back(line);
  return lines;
}

TEST(OleObjectJudges, OlefileAndGsfReadTheImportedStorage) {
  const fs::path dir = fs::path(JUDGE_WORK) / "ole";
  fs::remove_all(dir);
  fs::create_directories(dir);
  auto import = partstest::PartsImport::OpenBytes(ReadFile(DOCX_TEST_DATA "/drawing/ole-png.docx"));
  CFObj o;
  o.type = hostobj::kPicture;
  o.oleObject = std::make_shared<COleObject>(true);
  o.oleObject->partName = u"/word/embeddings/oleObject1.bin";
  o.originalWidth = o.originalHeight = 480;
  ASSERT_TRUE(ResolvePictureRelationship(*import, o, u"rId1", PictureTarget::kInternal));
  LoadPicturePart(*import, o);
  bool named = false;
  std::vector<uint8_t> record(GetHostObjectRecordSize(*import, o, named, HeadForm::kInline));
  ASSERT_EQ(o.type, hostobj::kOleObject);
  const std::vector<uint8_t> storage = o.data;
  ByteWriter out(record);
  WriteHostObjectRecord(*import, out, o, HeadForm::kInline);

  const fs::path original = DOCX_TEST_DATA "/platform/ole/package-object.bin", ours = dir / "storage.bin";
  WriteFile(ours, storage);
  const Outcome before = Judge("olefile '" + original.string() + "'");
  const Outcome after = Judge("olefile '" + ours.string() + "' --strict");
  ASSERT_EQ(before.status, 0) << before.out;
  ASSERT_EQ(after.status, 0) << after.out;
  EXPECT_EQ(Lines(after.out, "defects"), std::vector<std::string>{});
  // The object's streams with their bytes (hash), class ids and times, and one stream more.
  const std::vector<std::string> was = Lines(before.out), is = Lines(after.out);
  ASSERT_EQ(is.size(), was.size() + 1) << after.out;
  for (const std::string& line : was) EXPECT_NE(std::find(is.begin(), is.end(), line), is.end()) << line;
  EXPECT_EQ(Lines(after.out, "\\x02OlePres000").size(), 1u) << after.out;

  const Outcome gsf = Judge("gsf '" + ours.string() + "'");
  ASSERT_EQ(gsf.status, 0) << gsf.out;
  for (const char* name : {"\\x01CompObj", "\\x01Ole10Native", "\\x03ObjInfo", "\\x02OlePres000"})
    EXPECT_EQ(Lines(gsf.out, name).size(), 1u) << name << "\n" << gsf.out;

  const Outcome pres = Judge("pres '" + ours.string() + "'");
  ASSERT_EQ(pres.status, 0) << pres.out;
  const std::vector<std::string> streams = Lines(pres.out, "OlePres");
  ASSERT_EQ(streams.size(), 1u) << pres.out;
  for (const char* field : {"marker=ffffffff", "format=3", "targetdevice=4", "aspect=1", "lindex=ffffffff",
                            "advf=2", "width=847", "height=847", "trailing=0"})
    EXPECT_NE(streams[0].find(field), std::string::npos) << field << "\n" << pres.out;
}

// A driver command's exit status and output.
Outcome Driver(const std::string& args) {
  Outcome r;
  FILE* pipe = popen(("'" DOCX_BIN_DIR "/docxfilter' " + args + " 2>&1").c_str(), "r");
  if (!pipe) return r;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, pipe)) r.out.append(buf, n);
  const int status = pclose(pipe);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// The "entry" line of a package part (its size and hash) from the judge's docx listing.
std::string EntryLine(const std::string& listing, const std::string& part) {
  const std::vector<std::string> lines = Lines(listing, " " + part);
  return lines.size() == 1 ? lines[0] : std::string();
}

TEST(OleObjectJudges, TheDriverCarriesTheFixturesObjectBothWays) {
  const fs::path dir = fs::path(JUDGE_WORK) / "ole-driver";
  fs::remove_all(dir);
  fs::create_directories(dir / "parts");
  const std::string fixture = DOCX_TEST_DATA "/drawing/ole-png.docx";
  const std::string host = (dir / "o.host").string(), out = (dir / "o.docx").string();
  const Outcome imported = Driver("import '" + fixture + "' '" + host + "'");
  ASSERT_EQ(imported.status, 0) << imported.out;
  const Outcome dump = Driver("dump '" + host + "'");
  ASSERT_EQ(dump.status, 0) << dump.out;
  for (const char* text : {"\"type\": \"ole\"", "\"\\u0001Ole10Native\"", "\"\\u0001CompObj\"", "\"\\u0003ObjInfo\"",
                           "\"\\u0002OlePres000\"", "\"format\": 3", "\"aspect\": 1", "847"})
    EXPECT_NE(dump.out.find(text), std::string::npos) << text;

  const Outcome exported = Driver("export '" + host + "' '" + out + "'");
  ASSERT_EQ(exported.status, 0) << exported.out;
  const Outcome listing = Judge("docx '" + out + "' '" + (dir / "parts").string() + "'");
  ASSERT_EQ(listing.status, 0) << listing.out;
  EXPECT_NE(EntryLine(listing.out, "word/media/OLEImage1.wmf"), "") << listing.out;
  const std::vector<std::string> ole = Lines(listing.out, "ole ");
  ASSERT_EQ(ole.size(), 1u) << listing.out;
  for (const char* attribute : {"ProgID=Package", "DrawAspect=Content", "Type=Embed"})
    EXPECT_NE(ole[0].find(attribute), std::string::npos) << attribute << "\n" << ole[0];
  // The exported embedding is the imported storage: the object's streams and its picture.
  const Outcome before = Judge("olefile '" DOCX_TEST_DATA "/platform/ole/package-object.bin'");
  const Outcome after = Judge("olefile '" + (dir / "parts" / "OLEObject1.bin").string() + "' --strict");
  ASSERT_EQ(after.status, 0) << after.out;
  const std::vector<std::string> was = Lines(before.out), is = Lines(after.out);
  ASSERT_EQ(is.size(), was.size() + 1) << after.out;
  for (const std::string& line : was) EXPECT_NE(std::find(is.begin(), is.end(), line), is.end()) << line;

  // Round trips of the export keep the same embedding and picture from the first on.
  const std::string embedding = EntryLine(listing.out, "word/embeddings/OLEObject1.bin");
  const std::string picture = EntryLine(listing.out, "word/media/OLEImage1.wmf");
  ASSERT_NE(embedding, "");
  std::string previous = out;
  for (int cycle = 1; cycle <= 2; ++cycle) {
    const std::string next = (dir / ("r" + std::to_string(cycle) + ".docx")).string();
    const Outcome trip = Driver("roundtrip '" + previous + "' '" + next + "'");
    ASSERT_EQ(trip.status, 0) << trip.out;
    const Outcome again = Judge("docx '" + next + "'");
    EXPECT_EQ(EntryLine(again.out, "word/embeddings/OLEObject1.bin"), embedding) << cycle;
    EXPECT_EQ(EntryLine(again.out, "word/media/OLEImage1.wmf"), picture) << cycle;
    previous = next;
  }

  {
    FILE* pipe = popen(("'" JUDGE_VALIDATOR "' '" + out + "' --officeVersion Microsoft365 2>&1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string report;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, pipe)) report.append(buf, n);
    pclose(pipe);
    EXPECT_NE(report.find("\"ok\": true"), std::string::npos) << report;
    EXPECT_NE(report.find("\"errors\": []"), std::string::npos) << report;
  }

  // A host document whose OLE item holds a storage that cannot be opened: code 5, no output.
  {
    std::vector<uint8_t> bytes = ReadFile(host);
    const uint8_t signature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    const auto at = std::search(bytes.begin(), bytes.end(), std::begin(signature), std::end(signature));
    ASSERT_NE(at, bytes.end());
    // The first directory sector, far beyond the storage.
    const size_t directory = static_cast<size_t>(at - bytes.begin()) + 0x30;
    for (size_t i = 0; i < 4; ++i) bytes[directory + i] = i == 3 ? 0x7F : 0xFF;
    const fs::path bad = dir / "bad.host", badOut = dir / "bad.docx";
    WriteFile(bad, bytes);
    const Outcome refused = Driver("export '" + bad.string() + "' '" + badOut.string() + "'");
    EXPECT_EQ(refused.status, 5) << refused.out;
    EXPECT_NE(refused.out.find("docxfilter: error 5"), std::string::npos) << refused.out;
    EXPECT_FALSE(fs::exists(badOut));
  }

  // LibreOffice draws the object's picture beside the text: what is not white on the page
  // is as tall as the 24-point picture, not as a line of 10-point text.
  const fs::path profile = dir / "lo-profile", png = dir / "o.png";
  const std::string convert = "soffice '-env:UserInstallation=file://" + profile.string() +
                              "' --headless --norestore --convert-to png --outdir '" + dir.string() + "' '" + out +
                              "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(convert.c_str()), 0);
  const Outcome page = Judge("png '" + png.string() + "'");
  ASSERT_EQ(page.status, 0) << page.out;
  int left = 0, top = 0, right = -1, bottom = -1;
  ASSERT_EQ(std::sscanf(Lines(page.out, "box ").at(0).c_str(), "box %d %d %d %d", &left, &top, &right, &bottom), 4)
      << page.out;
  EXPECT_GE(bottom - top, 28) << page.out;
}

}  // namespace
}  // namespace kw
