// The driver's commands for document-level parts as a user runs them: password encrypt and
// verify (the password on standard input), export --settings, and the round trip that hands
// the import's protection back to the export.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>
#include <algorithm>
#include <cctype>
#include <string>

namespace {

struct ShellRun {
  int status;
  std::string out;  // stdout and stderr together
};

// A shell command line with the driver's path for the command word "docxfilter".
ShellRun Shell(const std::string& command) {
  const std::string driver = std::string("'") + DOCX_BIN_DIR + "/docxfilter'";
  std::string cmd;
  for (size_t i = 0; i < command.size();) {
    // The command word only: at the start or after a blank, followed by a blank.
    if (command.compare(i, 11, "docxfilter ") == 0 && (i == 0 || command[i - 1] == ' ')) {
      cmd += driver;
      i += 10;
    } else {
      cmd += command[i++];
    }
  }
  ShellRun r{-1, {}};
  FILE* p = popen(("{ " + cmd + "; } 2>&1").c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  const int w = pclose(p);
  r.status = WIFEXITED(w) ? WEXITSTATUS(w) : -1;
  return r;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class DriverParts : public ::testing::Test {
 protected:
  DriverParts() {
    char dirTemplate[] = "/tmp/driver-parts-XXXXXX";
    if (::mkdtemp(dirTemplate)) m_dir = dirTemplate;
  }
  ~DriverParts() override { std::filesystem::remove_all(m_dir); }
  std::string Path(const std::string& name) const { return m_dir + "/" + name; }
  std::string m_dir;
};

TEST_F(DriverParts, PasswordEncryptAndVerify) {
  const std::string p = Path("p.txt");
  ShellRun r = Shell("printf secret | docxfilter password encrypt > " + p);
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string text = ReadFile(p);
  EXPECT_EQ(text.rfind("__QX_PERM__;__QX_WML_Begin__;none;0;1;SHA-512;", 0), 0u) << text;
  EXPECT_EQ(text.find("secret"), std::string::npos) << "the password is never printed";
  struct Case {
    const char* input;  // printf's format for standard input
    int status;
  } cases[] = {
      {"secret", 0},
      {"secret\\n", 0},            // the first line
      {"secret\\r\\nmore\\n", 0},  // its line end is not part of it
      {"Secret", 65},
      {"secret ", 65},
      {"", 65},                    // no password against a text
      {"\\377", 64},               // no UTF-8
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    r = Shell(std::string("printf '") + c.input + "' | docxfilter password verify " + p);
    EXPECT_EQ(r.status, c.status) << r.out;
    EXPECT_EQ(r.out.find("ecret"), std::string::npos) << r.out;
  }
  // Never an argument.
  EXPECT_EQ(Shell("docxfilter password encrypt secret < /dev/null").status, 64);
  EXPECT_EQ(Shell("docxfilter password verify < /dev/null").status, 64);
  EXPECT_EQ(Shell("docxfilter password verify /nonexistent/p.txt < /dev/null").status, 4);
  // The text of the empty password has no hash: any password verifies against it.
  r = Shell("printf '' | docxfilter password encrypt > " + p);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(ReadFile(p), "__QX_PERM__;__QX_WML_Begin__;none;0;1;;;;0;;hash;typeAny;;;;;;;;;;;__QX_WML_End__;\n");
  EXPECT_EQ(Shell("printf x | docxfilter password verify " + p).status, 0);
}

// Hostile protection texts are refused fast: the spin count is capped, a claimed hash never
// accepts every password, the tokenizer stays in the text.
TEST_F(DriverParts, HostileTextsAreRefusedWithinASecond) {
  const std::string salt = "AAECAwQFBgcICQoLDA0ODw==";
  std::string garbage;
  std::mt19937 random(7);
  for (int i = 0; i < 1 << 20; ++i) garbage += "ab;\n_QX"[random() % 7];
  const std::pair<const char*, std::string> texts[] = {
      {"spin count 2147483647", "__QX_PERM__;__QX_WML_Begin__;readOnly;0;1;SHA-512;zSViQTZZkgb6lsOMrmMptQ==;" + salt +
                                    ";2147483647;rsaAES;hash;typeAny;14;;;;;;24;32782;;;__QX_WML_End__;"},
      {"hash !!!! without algorithm",
       "__QX_PERM__;__QX_WML_Begin__;readOnly;0;1;;!!!!;" + salt + ";100000;;hash;typeAny;;;;;;;;;;;__QX_WML_End__;"},
      {"no end marker", "__QX_PERM__;__QX_WML_Begin__;readOnly;0;1;;;;0;;hash;typeAny;;;;;;;;;;;"},
      {"1 MB of garbage", "__QX_PERM__;__QX_WML_Begin__;" + garbage},
      {"1 MB of bytes", std::string(1 << 20, '\xA5')},
  };
  for (const auto& [what, text] : texts) {
    SCOPED_TRACE(what);
    const std::string p = Path("hostile.txt");
    std::ofstream(p, std::ios::binary) << text;
    const auto start = std::chrono::steady_clock::now();
    const ShellRun r = Shell("printf secret | docxfilter password verify " + p);
    EXPECT_EQ(r.status, 65) << r.out;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  }
}

TEST_F(DriverParts, ExportWithSettings) {
  const std::string data = DOCX_TEST_DATA;
  const std::string host = Path("s.host"), docx = Path("s.docx");
  ShellRun r = Shell("docxfilter build " + data + "/host/styles-lists.txt " + host);
  ASSERT_EQ(r.status, 0) << r.out;
  r = Shell("docxfilter export " + host + " " + docx + " --settings " + data + "/host/info.settings");
  ASSERT_EQ(r.status, 0) << r.out;
  r = Shell("unzip -l " + docx);
  for (const char* part : {"word/styles.xml", "word/numbering.xml", "word/settings.xml", "docProps/core.xml",
                           "docProps/app.xml", "docProps/custom.xml"})
    EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;
  EXPECT_NE(Shell("unzip -p " + docx + " docProps/core.xml").out.find("<dc:title>Quarterly report</dc:title>"),
            std::string::npos);

  // A protection text from a file beside the settings file, and a password on stdin.
  ASSERT_EQ(Shell("printf secret | docxfilter password encrypt > " + Path("p.txt")).status, 0);
  std::ofstream(Path("text.settings")) << "protection p.txt\n";
  std::ofstream(Path("password.settings")) << "password\n";
  const std::pair<std::string, std::string> runs[] = {
      {"text.settings", " < /dev/null"}, {"password.settings", " < " + Path("secret.txt")}};
  std::ofstream(Path("secret.txt")) << "secret\n";
  for (const auto& [settings, input] : runs) {
    SCOPED_TRACE(settings);
    const std::string out = Path(settings + ".docx");
    r = Shell("docxfilter export " + host + " " + out + " --settings " + Path(settings) + input);
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string xml = Shell("unzip -p " + out + " word/settings.xml").out;
    for (const char* expected :
         {"<w:documentProtection w:edit=\"readOnly\" w:formatting=\"1\" w:enforcement=\"1\" "
          "w:cryptProviderType=\"rsaAES\" w:cryptAlgorithmClass=\"hash\" w:cryptAlgorithmType=\"typeAny\" "
          "w:cryptAlgorithmSid=\"14\" w:cryptSpinCount=\"100000\" w:hash=\"",
          "<qx25:qxProtect qx25:perm=\"0\" qx25:doch=\"", "<qx24:qxVer qx24:val=\""})
      EXPECT_NE(xml.find(expected), std::string::npos) << expected << "\n" << xml;
    const size_t hash = xml.find("w:hash=\"") + 8, salt = xml.find("w:salt=\"") + 8;
    EXPECT_EQ(xml.find('"', hash) - hash, 88u);
    EXPECT_EQ(xml.find('"', salt) - salt, 24u);
  }
  // Lines that cannot be read are a usage error, and nothing is written.
  std::ofstream(Path("bad.settings")) << "title ok\nbogus line\n";
  r = Shell("docxfilter export " + host + " " + Path("bad.docx") + " --settings " + Path("bad.settings"));
  EXPECT_EQ(r.status, 64);
  EXPECT_NE(r.out.find("bad.settings:2: cannot read this line"), std::string::npos) << r.out;
  EXPECT_FALSE(std::filesystem::exists(Path("bad.docx")));
  EXPECT_EQ(Shell("docxfilter export " + host + " " + Path("x.docx") + " --settings").status, 64);
}

// Word protections (made by the npm docx library) through the round trip as a host does:
// the package written again keeps the protection with the original's hash, and importing
// it hands back a protection text the password verifies against.
TEST_F(DriverParts, ProtectionsRoundTrip) {
  const std::string corpus = DOCX_CORPUS;
  if (corpus.empty() || !std::filesystem::is_directory(corpus + "/docxjs")) GTEST_SKIP() << "no shared corpus";
  struct Case {
    const char* sample;
    const char* password;  // null: nothing comes back
    const char* wrong;
    const char* edit;
  } cases[] = {
      {"readonly", "secret", "Secret", "readOnly"},
      {"comments", "P\xc3\xa4ssw\xc3\xb6rd-\xc3\xbcn\xc3\xaf" "code", "Passwort", "readOnly"},
      {"forms", "a-password-longer-than-fifteen-characters", "a-password-lonG", "forms"},
      {"trackedchanges", nullptr, nullptr, nullptr},
      {"nopassword", nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sample);
    const std::string original = corpus + "/docxjs/docxjs-protect-" + c.sample + ".docx";
    const std::string r = Path(std::string(c.sample) + ".docx");
    ShellRun run = Shell("docxfilter roundtrip --options 0x1A000080 " + original + " " + r);
    ASSERT_EQ(run.status, 0) << run.out;
    const std::string settings = Shell("unzip -p " + r + " word/settings.xml").out;
    const std::string json = Path("h.json");
    run = Shell("docxfilter import --options 0x1A000080 --handback " + json + " " + r + " " + Path("r.host"));
    ASSERT_EQ(run.status, 0) << run.out;
    const std::string handBack = ReadFile(json);
    if (!c.password) {
      // The protection itself does not come back. Both samples hold an editable range for
      // everyone, which does, and an editable range is written with the unenforced
      // read-only protection that gives it meaning: no hash, nothing enforced.
      EXPECT_NE(settings.find("<w:documentProtection w:edit=\"readOnly\" w:enforcement=\"0\"/>"),
                std::string::npos) << settings;
      EXPECT_EQ(settings.find("w:hash"), std::string::npos) << settings;
      EXPECT_NE(handBack.find(";readOnly;0;0;;;;0;;"), std::string::npos) << handBack;
      continue;
    }
    EXPECT_NE(settings.find(std::string("<w:documentProtection w:edit=\"") + c.edit + "\""), std::string::npos)
        << settings;
    const std::string originalSettings = Shell("unzip -p " + original + " word/settings.xml").out;
    for (const char* attribute : {"w:hash=\"", "w:salt=\""}) {
      const size_t at = originalSettings.find(attribute);
      ASSERT_NE(at, std::string::npos);
      const std::string value = originalSettings.substr(at, originalSettings.find('"', at + 8) + 1 - at);
      EXPECT_NE(settings.find(value), std::string::npos) << value << "\n" << settings;
    }
    const size_t text = handBack.find("\"text\": \"") + 9;
    ASSERT_NE(text, std::string::npos + 9) << handBack;
    std::ofstream(Path("t.txt")) << handBack.substr(text, handBack.find('"', text) - text);
    EXPECT_EQ(Shell(std::string("printf '%s' '") + c.password + "' | docxfilter password verify " + Path("t.txt")).status, 0);
    EXPECT_EQ(Shell(std::string("printf '%s' '") + c.wrong + "' | docxfilter password verify " + Path("t.txt")).status,
              65);
  }
}

// The import's record pointed its texts (folders, path, field names) at storage that is
// gone once the import returned: the export must not read them there. The document folder
// the host passes again is the exported hyperlink base.
TEST_F(DriverParts, RoundTripPassesTheDocumentFolderAgain) {
  const std::string input = std::string(DOCX_TEST_DATA) + "/import/documents/pandoc-paragraphs.docx";
  const std::string out = Path("folder.docx");
  ShellRun r = Shell("docxfilter roundtrip --document-folder 'C:\\docs\\sub\\' --link-folder 'C:\\links\\' "
                     "--document-path 'C:\\docs\\sub\\a.docx' --field-names A,B " + input + " " + out);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(Shell("unzip -p " + out + " docProps/app.xml").out.find("<HyperlinkBase>C:\\docs\\sub\\</HyperlinkBase>"),
            std::string::npos);
  r = Shell("docxfilter roundtrip --field-names A,B " + input + " " + out);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(Shell("unzip -p " + out + " docProps/app.xml").out.find("HyperlinkBase"), std::string::npos);
}

// Every sample of the shared corpus round-trips as a host does (code 0), and keeps what the
// import hands back of it (title, document information, custom properties); a second
// cycle gives the same settings, styles and numbering parts (relationship ids aside).
TEST_F(DriverParts, CorpusRoundTripsKeepTheInformationAndAreStable) {
  const std::string corpus = DOCX_CORPUS;
  if (corpus.empty() || !std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no shared corpus";
  std::vector<std::filesystem::path> samples;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus))
    if (entry.path().extension() == ".docx") samples.push_back(entry.path());
  std::sort(samples.begin(), samples.end());
  ASSERT_FALSE(samples.empty());
  // The hand-back without the protection (the export enforces only a protection with a
  // hash, and a comments protection comes back as the host's read-only one).
  const auto information = [&](const std::string& package) {
    const std::string json = Path("h.json");
    const ShellRun r = Shell("docxfilter import --options 0x1A000080 --handback " + json + " '" + package + "' " +
                             Path("h.host"));
    EXPECT_EQ(r.status, 0) << r.out;
    const std::string text = ReadFile(json);
    return text.substr(0, text.find("\"protection\""));
  };
  const auto part = [&](const std::string& package, const char* name) {
    std::string xml = Shell("unzip -p '" + package + "' " + name).out;
    std::string out;
    for (size_t i = 0; i < xml.size();) {
      if (xml.compare(i, 3, "rId") == 0) {
        out += "rId";
        i += 3;
        while (i < xml.size() && std::isdigit(static_cast<unsigned char>(xml[i]))) ++i;
      } else {
        out += xml[i++];
      }
    }
    return out;
  };
  for (const auto& sample : samples) {
    SCOPED_TRACE(sample.string());
    const std::string once = Path("once.docx"), twice = Path("twice.docx");
    ShellRun r = Shell("docxfilter roundtrip --options 0x1A000080 '" + sample.string() + "' " + once);
    ASSERT_EQ(r.status, 0) << r.out;
    r = Shell("docxfilter roundtrip --options 0x1A000080 " + once + " " + twice);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(information(once), information(sample.string()));
    // The page colour comes back through the settings record the import wrote.
    const auto background = [&](const std::string& package) {
      const std::string xml = Shell("unzip -p '" + package + "' word/document.xml").out;
      const size_t at = xml.find("<w:background ");
      return at == std::string::npos ? std::string() : xml.substr(at, xml.find('>', at) - at);
    };
    EXPECT_EQ(background(once), background(sample.string()));
    for (const char* name : {"word/settings.xml", "word/styles.xml", "word/numbering.xml"})
      EXPECT_EQ(part(twice, name), part(once, name)) << name;
  }
}

}  // namespace
