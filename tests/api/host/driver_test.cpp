// The command-line driver as scripts use it: exit statuses and the error line.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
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
      {"", 64, "docxfilter: error 64: "},
      {"no-such-command", 64, "docxfilter: error 64: unknown command 'no-such-command'"},
      {"info extra", 64, "docxfilter: error 64: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const DriverRun r = Driver(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.out.find(c.output), std::string::npos) << r.out;
  }
}

}  // namespace
