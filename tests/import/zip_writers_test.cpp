// Packages as the ZIP writers of other programs make them (Info-ZIP's zip, Python's
// zipfile, the npm docx package): each imports with code 0 and the text of the same parts
// packed by the tests' own archive builder, and its result passes the driver's check.
// Entries that no reader of ours can read stay refused with their codes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>

#include "import/import_test_support.h"

namespace {

using namespace importtest;
namespace fs = std::filesystem;

// The paragraphs of every package here. npm-docx.docx was written from these lines by
// tests/data/import/writers/docx_writer.js: make it again when they change.
const std::vector<std::string> kParagraphs = {
    "Packed by another program's ZIP writer.",
    "Umlaute und Zeichen: \xC3\xA4\xC3\xB6\xC3\xBC \xC3\x9F \xE2\x82\xAC \xE2\x80\x94 \xE6\x96\x87\xE5\xAD\x97.",
    [] {
      std::string s;
      for (int i = 0; i < 40; ++i) s += "The same words again, so that every writer deflates them. ";
      return s;
    }(),
};

const std::string kWriters = std::string(DOCX_TEST_DATA) + "/import/writers/";

Parts CleanParts() {
  std::string body;
  for (const std::string& p : kParagraphs) body += "<w:p><w:r><w:t xml:space=\"preserve\">" + p + "</w:t></w:r></w:p>";
  return MinimalParts(body + "<w:sectPr/>");
}

std::u16string ExpectedText() {
  std::u16string text;
  for (const std::string& p : kParagraphs) text += Utf8ToUtf16(p) + u'\n';
  return text + u'\0';
}

std::vector<uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

bool HasProgram(const char* name) {
  return std::system((std::string("command -v ") + name + " > /dev/null 2>&1").c_str()) == 0;
}

// A fresh folder holding the parts as files, the way a user unzips and zips a package again.
fs::path PartsFolder(const std::string& name, const Parts& parts) {
  const fs::path dir = fs::path(testing::TempDir()) / ("zip-writers-" + name);
  fs::remove_all(dir);
  for (const auto& [part, text] : parts) {
    const fs::path file = dir / part;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }
  return dir;
}

// Imports the package file through the public entry point and compares its text, then
// through the driver, whose result the driver's check must pass.
void ExpectImportsLikeTheCleanPackage(const fs::path& package, const std::string& name) {
  const auto bytes = ReadFile(package);
  ASSERT_FALSE(bytes.empty()) << package;
  const auto r = ImportBytes(bytes);
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(ReadHostDocument(r.block).text, ExpectedText());
  const fs::path out = fs::path(testing::TempDir()) / (name + ".host");
  const std::string driver = std::string(DOCX_BIN_DIR) + "/docxfilter ";
  for (const std::string& command : {driver + "import " + Quoted(package) + " " + Quoted(out),
                                     driver + "check " + Quoted(out)}) {
    EXPECT_EQ(std::system((command + " > /dev/null").c_str()), 0) << command;
  }
}

TEST(ZipWriters, TheCleanPackageGivesTheParagraphs) {
  const fs::path clean = fs::path(testing::TempDir()) / "zip-writers-clean.docx";
  const auto bytes = BuildPackage(CleanParts());
  std::ofstream(clean, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ExpectImportsLikeTheCleanPackage(clean, "clean");
}

struct WriterCase {
  const char* name;
  const char* program;  // what must be installed
  // Shell command run inside the parts folder; OUT stands for the package path.
  std::string command;
};

TEST(ZipWriters, PackagesOfInfoZipAndPythonImportLikeTheCleanOne) {
  const std::string python = "python3 " + Quoted(kWriters + "zipfile_writer.py") + " ";
  const WriterCase cases[] = {
      // Folders as stored entries of size 0, version made by 3.0 on Unix, extra fields.
      {"zip-r", "zip", "zip -q -r OUT ."},
      {"zip-r-9", "zip", "zip -q -r -9 OUT ."},
      // Written to a pipe: sizes and CRC-32 in data descriptors, the local header's zeroed.
      {"zip-r-pipe", "zip", "zip -q -r - . | cat > OUT"},
      {"zip-r-comment", "zip", "zip -q -r OUT . && echo 'a comment after the end record' | zip -q -z OUT"},
      {"zipfile-deflated", "python3", python + "deflated . OUT"},
      {"zipfile-stored", "python3", python + "stored . OUT"},
      {"zipfile-streamed", "python3", python + "streamed . - | cat > OUT"},
      {"zipfile-comment", "python3", python + "comment . OUT"},
  };
  for (const WriterCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(HasProgram(c.program)) << c.program << " is needed (scripts/debian-packages.txt)";
    const fs::path dir = PartsFolder(c.name, CleanParts());
    const fs::path out = dir.parent_path() / (std::string(c.name) + ".docx");
    fs::remove(out);
    std::string command = c.command;
    for (size_t at; (at = command.find("OUT")) != std::string::npos;) command.replace(at, 3, Quoted(out));
    command = "cd " + Quoted(dir) + " && " + command;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    ExpectImportsLikeTheCleanPackage(out, c.name);
  }
}

// JSZip, under the npm docx package, marks deflated entries as needing version 1.0.
TEST(ZipWriters, ThePackageOfTheNpmDocxWriterImportsLikeTheCleanOne) {
  ExpectImportsLikeTheCleanPackage(kWriters + "npm-docx.docx", "npm-docx");
}

TEST(ZipWriters, TheNpmDocxWriterOfTheJudgesTreeWritesAPackageThatImports) {
  const fs::path modules = fs::path(DOCX_JUDGES_DIR) / "node_modules";
  if (!fs::exists(modules / "docx") || !HasProgram("node")) {
    GTEST_SKIP() << "the npm docx package is installed with the judges (npm ci into " << modules << ")";
  }
  const fs::path dir = fs::path(testing::TempDir());
  const fs::path text = dir / "npm-docx-paragraphs.txt";
  {
    std::ofstream f(text, std::ios::binary);
    for (const std::string& p : kParagraphs) f << p << '\n';
  }
  const fs::path out = dir / "npm-docx-now.docx";
  fs::remove(out);
  const std::string command = "NODE_PATH=" + Quoted(modules) + " node " + Quoted(kWriters + "docx_writer.js") +
                              " " + Quoted(text) + " " + Quoted(out);
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  ExpectImportsLikeTheCleanPackage(out, "npm-docx-now");
}

// The reader accepts the writers' version bytes, not more: a main document that no method
// of ours reads is refused (code 4) whatever its version bytes; an archive that spans
// disks or needs ZIP64 records does not open (code 1).
TEST(ZipWriters, EntriesAndArchivesWeCannotReadAreStillRefused) {
  struct Case {
    const char* what;
    std::function<void(ziptest::Entry&)> tamper;  // applied to word/document.xml
    std::function<void(ziptest::Archive&)> archive;
    uint16_t code;
  };
  const auto none = [](ziptest::Archive&) {};
  const Case cases[] = {
      {"bzip2 (method 12)", [](ziptest::Entry& e) { e.method = 12, e.versionNeeded = 0x032E; }, none, 4},
      {"method 12 marked 2.0 for Unix", [](ziptest::Entry& e) { e.method = 12, e.versionNeeded = 0x0314; }, none, 4},
      {"encrypted, marked 2.0 for Unix", [](ziptest::Entry& e) { e.flags = 1, e.versionNeeded = 0x0314; }, none, 4},
      {"an entry needing ZIP64 (4.5)", [](ziptest::Entry& e) { e.versionNeeded = 0x032D; }, none, 4},
      {"archive on disk 1", [](ziptest::Entry&) {}, [](ziptest::Archive& a) { a.disk = 1; }, 1},
      {"ZIP64 end records",
       [](ziptest::Entry&) {},
       [](ziptest::Archive& a) {
         // The classic end record only points at the ZIP64 one, as ZIP64 writers do.
         a.totalEntries = 0xFFFF;
         a.directorySize = 0xFFFFFFFF;
         a.directoryOffset = 0xFFFFFFFF;
         std::vector<uint8_t> records;
         kw::ByteSink sink(records);
         sink.U32(0x06064B50);
         for (int i = 0; i < 52; ++i) sink.U8(0);
         sink.U32(0x07064B50);
         for (int i = 0; i < 16; ++i) sink.U8(0);
         a.afterDirectory = records;
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ziptest::Archive a;
    for (const auto& [name, text] : CleanParts()) {
      auto e = ziptest::MakeEntry(name, ziptest::Bytes(text));
      if (name == "word/document.xml") {
        c.tamper(e);
        if (e.method != 0 && e.method != 8) e.stored = e.content;
      }
      a.entries.push_back(e);
    }
    c.archive(a);
    const auto r = ImportBytes(a.Build());
    EXPECT_EQ(r.code, c.code);
    EXPECT_TRUE(r.block.empty());
  }
}

}  // namespace
