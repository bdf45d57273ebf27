// The command-line driver as scripts use it: exit statuses and the error line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

struct DriverRun {
  int status;
  std::string out;  // stdout and stderr together
};

DriverRun Driver(const std::string& args) {
  const std::string cmd = std::string(DOCX_BIN_DIR) + "/docxfilter " + args + " 2>&1";
  DriverRun r{-1, {}};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  const int w = pclose(p);
  r.status = WIFEXITED(w) ? WEXITSTATUS(w) : -1;
  return r;
}

TEST(Driver, ExitStatusesAndMessages) {
  struct Case {
    const char* args;
    int status;
    const char* output;  // must appear in the output
  };
  const Case cases[] = {
      {"info", 0, "format version    1800"},
      {"memory", 0, "memory: ok"},
      {"--help", 0, "exit status:"},
      {"info --help", 0, "usage: docxfilter info"},
      {"--version", 0, "library: libdocxfilter.so.1, version "},
      {"-V", 0, "host format version: 1800"},
      {"--help", 0, "-V, --version"},
      {"", 64, "docxfilter: error 64: "},
      {"no-such-command", 64, "docxfilter: error 64: unknown command 'no-such-command'"},
      {"info extra", 64, "docxfilter: error 64: "},
      // Reading a directory or a device ended in an uncaught stream exception (abort), and
      // /dev/zero in unbounded memory; now they are inputs that cannot be read.
      {"check /", 4, "docxfilter: error 4: cannot read input /: not a regular file"},
      {"dump /", 4, "docxfilter: error 4: cannot read input /: not a regular file"},
      {"build / /nonexistent/out.host", 4, "docxfilter: error 4: cannot read input /: not a regular file"},
      {"check /dev/zero", 4, "not a regular file"},
      {"dump /nonexistent/in.host", 4, "docxfilter: error 4: cannot read input /nonexistent/in.host"},
      // The option word is hexadecimal and 32 bits wide; anything else is a usage error.
      {"import --options zz a.docx b.host", 64, "--options takes a hexadecimal option word"},
      {"import --options -1 a.docx b.host", 64, "--options takes a hexadecimal option word"},
      {"import --options 100000000 a.docx b.host", 64, "--options takes a hexadecimal option word"},
      {"roundtrip a.docx b.docx --options", 64, "--options takes a hexadecimal option word"},
      {"import --options 0x80000 /nonexistent/in.docx b.host", 4, "cannot read input /nonexistent/in.docx"},
      {"import a.docx b.host --handback", 64, "--handback takes a file name"},
      // Option names joined by ",", and hexadecimal words among them.
      {"import --options keep-fields,bookmarks,0x400 /nonexistent/in.docx b.host", 4, "cannot read input"},
      {"import --options bookmarks,nope a.docx b.host", 64, "--options takes a hexadecimal option word"},
      {"import --options bookmarks, a.docx b.host", 64, "--options takes a hexadecimal option word"},
      {"import --field-names", 64, "--field-names takes a UTF-8 text"},
      {"roundtrip --link-folder", 64, "--link-folder takes a UTF-8 text"},
      {"import --field-names '' --document-folder 'C:\\d\\' --document-path x --link-folder y /nonexistent/in.docx b.host",
       4, "cannot read input"},
      {"import --help", 0, "[--field-names A,B] [--link-folder DIR] [--document-folder DIR] [--document-path FILE]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const DriverRun r = Driver(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.out.find(c.output), std::string::npos) << r.out;
  }
}


// What the import handed back, as JSON beside the host document; the blocks are the
// driver's to free (a leak check of the driver's run would show them otherwise).
TEST(Driver, ImportWritesWhatCameBack) {
  char dirTemplate[] = "/tmp/docxfilter-driver-XXXXXX";
  ASSERT_NE(::mkdtemp(dirTemplate), nullptr);
  const std::string dir = dirTemplate;
  const std::string input = std::string(DOCX_TEST_DATA) + "/import/documents/pandoc-paragraphs.docx";
  const DriverRun r =
      Driver("import --handback " + dir + "/h.json --options 0x1A000080 " + input + " " + dir + "/out.host");
  ASSERT_EQ(r.status, 0) << r.out;
  std::ifstream in(dir + "/h.json");
  const std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const char* part : {R"("title": null)", R"("created": "2026-12-26T07:09:14")", R"("customProperties": [])",
                           R"("flags": "0x00000000")", R"("text": null)"})
    EXPECT_NE(json.find(part), std::string::npos) << part << "\n" << json;
  ::unlink((dir + "/h.json").c_str());
  ::unlink((dir + "/out.host").c_str());
  ::rmdir(dir.c_str());
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// A failed export leaves no output behind: before, the driver created the file first and
// an empty OUT.docx stayed after the error. A file that was there already is not touched.
TEST(Driver, FailedExportLeavesNoOutput) {
  char dirTemplate[] = "/tmp/docxfilter-driver-XXXXXX";
  ASSERT_NE(::mkdtemp(dirTemplate), nullptr);
  const std::string dir = dirTemplate;
  const std::string bad = dir + "/bad.host";
  std::ofstream(bad) << "not a host document";
  const std::string fresh = dir + "/new.docx";
  DriverRun r = Driver("export " + bad + " " + fresh);
  EXPECT_NE(r.status, 0) << r.out;
  EXPECT_FALSE(Exists(fresh));

  const std::string existing = dir + "/old.docx";
  std::ofstream(existing) << "keep me";
  r = Driver("export " + bad + " " + existing);
  EXPECT_NE(r.status, 0) << r.out;
  std::ifstream in(existing);
  std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, "keep me");

  ::unlink(bad.c_str());
  ::unlink(fresh.c_str());
  ::unlink(existing.c_str());
  ::rmdir(dir.c_str());
}

// The options reach the filter: the document folder resolves a relative link, the
// field-name list keeps the types it names (an empty one none), and `dump` shows the
// field data by kind.
TEST(Driver, ImportOptionsReachTheFilter) {
  char dirTemplate[] = "/tmp/docxfilter-options-XXXXXX";
  ASSERT_NE(::mkdtemp(dirTemplate), nullptr);
  const std::string dir = dirTemplate;
  const std::string in = std::string(DOCX_TEST_DATA) + "/import/documents/fields-lo.docx";
  const DriverRun a = Driver("import --options hyperlink-fields,keep-fields --document-folder 'C:\\docs\\sub\\' "
                             "--field-names DATE,REF " + in + " " + dir + "/a.host");
  ASSERT_EQ(a.status, 0) << a.out;
  const DriverRun dumpA = Driver("dump " + dir + "/a.host");
  EXPECT_NE(dumpA.out.find("\"target\": \"C:\\\\docs\\\\notes\\\\readme.txt\""), std::string::npos) << dumpA.out;
  EXPECT_NE(dumpA.out.find("\"items\": [\n"), std::string::npos);
  EXPECT_NE(dumpA.out.find("\"REF\""), std::string::npos);   // REF kept
  EXPECT_EQ(dumpA.out.find("\"PAGEREF\""), std::string::npos);  // PAGEREF not named
  EXPECT_NE(dumpA.out.find("\"numberFormat\": 3"), std::string::npos);  // the footer's page fields
  const DriverRun b = Driver("import --options keep-fields --field-names '' " + in + " " + dir + "/b.host");
  ASSERT_EQ(b.status, 0) << b.out;
  EXPECT_EQ(Driver("dump " + dir + "/b.host").out.find("\"typed\""), std::string::npos);
  for (const char* f : {"/a.host", "/b.host"}) ::unlink((dir + f).c_str());
  ::rmdir(dir.c_str());
}

}  // namespace
