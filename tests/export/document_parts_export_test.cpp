// The document-level parts of the export: docProps/core.xml, app.xml and custom.xml from
// the document information of the settings record, word/settings.xml with its options,
// version mark and protection, their golden forms, and what the import takes back of them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "export/export_harness.h"
#include "frame/byte_cursor.h"
#include "frame/module_state.h"
#include "host/host_document_description.h"
#include "host/host_document_dump.h"
#include "host/import_handback_dump.h"
#include "host/host_settings_builder.h"
#include "import/import.h"
#include "parts/protection_hash.h"
#include "parts/settings_import.h"

namespace kw::test {
namespace {

// The tests turn short text descriptions into a host document and a settings record, run the
// export in memory, and search the XML text of the parts it produced. The round-trip tests pass
// the package on to the import, either through ImportHandingBack, which collects the blocks the
// import leaves as handles in the settings record, or through the harness when only the host
// document matters. The version mark depends on state outside the tests, so FixedVersion replaces
// it for a scope and puts it back. Every test relies on the fixture base having set the time zone
// to UTC.
std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Built from a description file under the test data directory and used for the golden comparison,
// so an edit to that file may call for new golden forms.
std::vector<uint8_t> TwoSections() {
  return BuildHostDocument(ParseHostDescription(ReadFile(std::filesystem::path(DOCX_TEST_DATA) / "host" / "two_sections.txt")));
}

// One section with a plain body, so what differs between the cases of a test is the settings
// record alone.
std::vector<uint8_t> Plain() { return BuildHostDocument(OneSection(PlainStory(u"Text"))); }

// An export with the settings record that `lines` describe (and the protection text or
// password a `protection` or `password` line stands for).
ExportResult ExportWith(const std::vector<uint8_t>& doc, const std::string& lines, std::u16string_view secret = {}) {
  HostSettingsDescription d = ParseHostSettingsDescription(lines);
  d.protectionText.Assign(secret);
  d.password.Assign(secret);
  // The export gets a bare pointer from Data(), so the record has to be a named object that lives
  // until ExportToMemory has returned.
  HostSettingsRecord record(d);
  return ExportToMemory(doc, record.Data());
}

// The version the settings part marks, whatever the build was configured with.
class FixedVersion {
 public:
  // The override receives a pointer into this object, so the object must outlive every export that
  // should see the version. m_version is initialised before the body runs, so the array is already
  // filled when its address is handed over.
  explicit FixedVersion(std::array<uint32_t, 4> v) : m_version(v) { m_previous = OverrideModuleFileVersion(m_version.data()); }
  // Runs also when an ASSERT leaves the test early, so a failing test does not pass its version on
  // to the next one.
  ~FixedVersion() { OverrideModuleFileVersion(m_previous); }

 private:
  std::array<uint32_t, 4> m_version;
  // What was in force before, which lets overrides nest as long as they end in reverse order.
  const uint32_t* m_previous;
};

// What an import with `optionWord` hands back, and its host document.
struct HandBack {
  uint16_t code = 0;
  // Stays empty when the import returns no block.
  std::vector<uint8_t> host;
  // An item left unset means its handle in the record was zero, which is distinct from a block
  // that is present but holds no text.
  ImportHandBack blocks;
};

// Reads the 64-bit handle stored at `offset`, copies the block as 16-bit units and frees it, since
// the blocks of the record belong to the caller of the import. The copy keeps every unit up to the
// block's size, terminators included. The handle itself stays in the record, so each offset may be
// taken only once.
std::u16string TakeBlock(std::vector<uint8_t>& record, size_t offset, bool& present) {
  const QxHandle h = LoadLE64(&record[offset]);
  present = h != 0;
  std::u16string units;
  if (!h) return units;
  const auto* p = static_cast<const uint8_t*>(HostGlobalLock(h));
  // The bound i + 1 < size leaves out a lone last byte: a block of 5 bytes gives the units at 0
  // and 2. A failed lock gives no units, while `present` remains true.
  for (size_t i = 0; p && i + 1 < HostGlobalSize(h); i += 2) units.push_back(static_cast<char16_t>(LoadLE16(p + i)));
  HostGlobalUnlock(h);
  HostGlobalFree(h);
  return units;
}

// Runs the import on a memory block with a settings record that is zero apart from its version and
// option word. The import writes its handles into that same record, so the blocks can be taken
// only after the call, and `record` has to stay alive until then.
HandBack ImportHandingBack(const std::vector<uint8_t>& package, uint32_t optionWord) {
  HandBack r;
  QxHandle in = HostGlobalAlloc(QX_GHND, package.size());
  std::memcpy(HostGlobalLock(in), package.data(), package.size());
  HostGlobalUnlock(in);
  std::vector<uint8_t> record(QX_SETTINGS_SIZE, 0);
  StoreLE16(&record[settings::kVersion], 1800);
  StoreLE32(&record[settings::kOptionWord], optionWord);
  uint64_t slot = 0;
  r.code = QX_Import(in, QX_INVALID_FILE, nullptr, &slot, record.data(), 0);
  // The input block remains the caller's after the import, so it is freed here whatever the code
  // was.
  HostGlobalFree(in);
  // Decided by the handle and not by the code, so a block that came with an error code would still
  // be copied and freed.
  if (slot) {
    const auto* data = static_cast<const uint8_t*>(HostGlobalLock(slot));
    r.host.assign(data, data + HostGlobalSize(slot));
    HostGlobalUnlock(slot);
    HostGlobalFree(slot);
  }
  bool present = false;
  // Assigns only when the handle was set, which keeps a missing block apart from an empty one.
  // TakeBlock overwrites `present` on each call, so the shared variable carries nothing over from
  // the block before.
  const auto take = [&](size_t offset, std::optional<std::u16string>& out) {
    std::u16string units = TakeBlock(record, offset, present);
    if (present) out = std::move(units);
  };
  take(settings::kTitleBlock, r.blocks.title);
  take(settings::kDocumentInfoBlock, r.blocks.documentInfo);
  take(settings::kCustomPropertyBlock, r.blocks.customProperties);
  take(settings::kProtectionBlock, r.blocks.protection);
  // The flags are a plain number in the record and not a handle, so they are read even when no
  // protection text came back.
  r.blocks.protectionFlags = LoadLE32(&record[settings::kProtectionFlags]);
  return r;
}

// Cuts off the terminator and whatever follows it: "ab", NUL, NUL becomes "ab". Without a NUL,
// find gives npos and the whole string is returned.
std::u16string UpToNul(const std::u16string& s) { return s.substr(0, s.find(u'\0')); }

class DocumentParts : public ExportTest {};

// Each case exports the same document with other settings lines and looks at the property parts.
// The core case gives its lines out of order, creator first, and expects title, subject, keywords,
// creator, created, modified, so the order cannot come from the input. Its date without a time,
// 2024-04-01, must come out as midnight, 2024-04-01T00:00:00Z.
TEST_F(DocumentParts, PropertyPartsAreWrittenForWhatTheInformationHolds) {
  struct Case {
    const char* what;
    // The number cases sit at the edge of their types: 2147483647 is the largest 32-bit signed
    // value and stays a vt:i4, while 2147483648 is one above it and becomes a vt:lpwstr with the
    // same digits.
    std::string lines;
    std::vector<std::string> present, absent;  // part names
    std::vector<std::pair<std::string, std::string>> contains;  // part, text
    // A part that was not written reads as an empty string, so an entry here passes for a missing
    // part too. It proves something only when the part is also listed in `present`.
    std::vector<std::pair<std::string, std::string>> lacks;
  } cases[] = {
      {"nothing", "", {}, {"docProps/core.xml", "docProps/app.xml", "docProps/custom.xml"}, {}, {}},
      {"only a hyperlink base: app.xml with it alone",
       "folder C:\\Docs\\\n",
       {"docProps/app.xml"},
       {"docProps/core.xml", "docProps/custom.xml"},
       {{"docProps/app.xml", "<HyperlinkBase>C:\\Docs\\</HyperlinkBase>"}},
       {{"docProps/app.xml", "<Application>"}}},
      {"the core properties in their order",
       "creator Ann\ntitle T\nmodified 2024-06-30T17:45:10Z\nsubject S\nkeywords a, b\ncreated 2024-04-01\n",
       {"docProps/core.xml"},
       {"docProps/app.xml"},
       {{"docProps/core.xml",
         "<dc:title>T</dc:title>\n\t<dc:subject>S</dc:subject>\n\t<cp:keywords>a, b</cp:keywords>\n\t"
         "<dc:creator>Ann</dc:creator>\n\t<dcterms:created xsi:type=\"dcterms:W3CDTF\">2024-04-01T00:00:00Z</dcterms:created>\n\t"
         "<dcterms:modified xsi:type=\"dcterms:W3CDTF\">2024-06-30T17:45:10Z</dcterms:modified>"}},
       {}},
      {"three properties numbered from 2",
       "property String A = a\nproperty Boolean B = False\nproperty Int32 C = -3\n",
       {"docProps/custom.xml"},
       {},
       {{"docProps/custom.xml", "pid=\"2\" name=\"A\">\n\t\t<vt:lpwstr>a</vt:lpwstr>"},
        {"docProps/custom.xml", "pid=\"3\" name=\"B\">\n\t\t<vt:bool>false</vt:bool>"},
        {"docProps/custom.xml", "pid=\"4\" name=\"C\">\n\t\t<vt:i4>-3</vt:i4>"},
        {"docProps/custom.xml", "fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\""}},
       {{"docProps/custom.xml", "pid=\"5\""}}},
      {"a control character as a lower-case escape", "property String Bell = a\\u001Bb\n", {"docProps/custom.xml"}, {},
       {{"docProps/custom.xml", "<vt:lpwstr>a_x001b_b</vt:lpwstr>"}}, {}},
      {"\"true\" in lower case ends the host text: no custom properties", "property Boolean Done = true\n", {},
       {"docProps/custom.xml"}, {}, {}},
      // A number the schema type refuses goes out as a string, so the part stays valid.
      {"numbers the schema types refuse",
       "property Double D1 = 1.5e3\nproperty Double D2 = abc\nproperty Double D3 = 1,5\n"
       "property Int32 I1 = 2147483647\nproperty Int32 I2 = 2147483648\nproperty Int32 I3 = 12x\n",
       {"docProps/custom.xml"},
       {},
       {{"docProps/custom.xml", "<vt:r8>1.5e3</vt:r8>"},
        {"docProps/custom.xml", "name=\"D2\">\n\t\t<vt:lpwstr>abc</vt:lpwstr>"},
        {"docProps/custom.xml", "name=\"D3\">\n\t\t<vt:lpwstr>1,5</vt:lpwstr>"},
        {"docProps/custom.xml", "<vt:i4>2147483647</vt:i4>"},
        {"docProps/custom.xml", "name=\"I2\">\n\t\t<vt:lpwstr>2147483648</vt:lpwstr>"},
        {"docProps/custom.xml", "name=\"I3\">\n\t\t<vt:lpwstr>12x</vt:lpwstr>"}},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ExportResult r = ExportWith(Plain(), c.lines);
    // Stops the whole table at the first export that fails, because the part checks would say
    // nothing about it.
    ASSERT_EQ(r.code, 0);
    for (const std::string& p : c.present) EXPECT_TRUE(r.parts.count(p)) << p;
    for (const std::string& p : c.absent) EXPECT_FALSE(r.parts.count(p)) << p;
    for (const auto& [part, text] : c.contains) EXPECT_NE(r.Part(part).find(text), std::string::npos) << r.Part(part);
    for (const auto& [part, text] : c.lacks) EXPECT_EQ(r.Part(part).find(text), std::string::npos) << r.Part(part);
  }
}

TEST_F(DocumentParts, SettingsChildrenFollowTheirConditions) {
  FixedVersion version({24, 0, 310, 0});
  const ExportResult plain = ExportWith(Plain(), "");
  // A reference is fine here because `plain` is a named object. The later checks call Part on a
  // temporary result and therefore copy the string.
  const std::string& s = plain.Part("word/settings.xml");
  EXPECT_NE(s.find("mc:Ignorable=\"qx24 qx25\""), std::string::npos);
  EXPECT_NE(s.find("<w:defaultTabStop w:val=\"1134\"/>"), std::string::npos);
  EXPECT_NE(s.find("<w:compat>\n\t\t<w:noExtraLineSpacing/>\n\t</w:compat>"), std::string::npos);
  EXPECT_NE(s.find("<qx24:qxVer qx24:val=\"24.0.310.0\"/>"), std::string::npos);
  // The names are searched without a prefix or bracket, so any form of these elements would be
  // found. Each of them belongs to a condition that the plain document does not meet.
  for (const char* absent : {"displayBackgroundShape", "documentProtection", "evenAndOddHeaders", "qxProtect"})
    EXPECT_EQ(s.find(absent), std::string::npos) << absent;
  // A settings part that the main document has no relationship to would not be found by a reader,
  // so the relationship is checked along with the part.
  EXPECT_NE(plain.Part("word/_rels/document.xml.rels").find("relationships/settings\" Target=\"settings.xml\""),
            std::string::npos);

  // One setting has to reach two parts: the colour goes into the document, and the settings must
  // ask for the background to be displayed.
  const ExportResult coloured = ExportWith(Plain(), "pagecolour 102030\n");
  EXPECT_NE(coloured.Part("word/settings.xml").find("<w:displayBackgroundShape/>"), std::string::npos);
  EXPECT_NE(coloured.Part("word/document.xml").find("<w:background w:color=\"102030\"/>"), std::string::npos);

  // Page borders that surround header and footer write neither option.
  HostDescDocument bordered = OneSection(PlainStory(u"Text"));
  // The flags work the other way round from the elements: a set bit means that the border
  // surrounds, and a cleared bit writes the "do not surround" option. 0x6 is 0x2 for the header
  // plus 0x4 for the footer.
  bordered.sections[0].pageBorder->flags = 0x6;
  const std::string surrounded = ExportWith(BuildHostDocument(bordered), "").Part("word/settings.xml");
  EXPECT_EQ(surrounded.find("bordersDoNotSurround"), std::string::npos);
  // Only the header bit is left, so the footer option alone is expected.
  bordered.sections[0].pageBorder->flags = 0x2;
  const std::string footerOnly = ExportWith(BuildHostDocument(bordered), "").Part("word/settings.xml");
  EXPECT_EQ(footerOnly.find("bordersDoNotSurroundHeader"), std::string::npos);
  EXPECT_NE(footerOnly.find("<w:bordersDoNotSurroundFooter/>"), std::string::npos);
}

TEST_F(DocumentParts, TheVersionMarkNeedsVersion24) {
  // Whether the import takes the mark as this filter's (24.x.310 and later) is its own rule.
  struct Case {
    std::array<uint32_t, 4> version;
    const char* mark;  // null: none
    bool taken;
  } cases[] = {{{23, 9, 999, 9}, nullptr, false},
               {{24, 0, 310, 0}, "24.0.310.0", true},
               {{25, 2, 1, 65535}, "25.2.1.65535", false},
               {{30, 1, 400, 7}, "30.1.400.7", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version[0]);
    // Made anew for each case and undone at the end of the round, so no case sees the version of
    // the one before.
    FixedVersion version(c.version);
    const std::string s = ExportWith(Plain(), "").Part("word/settings.xml");
    EXPECT_NE(s.find("mc:Ignorable=\"qx24 qx25\""), std::string::npos) << "declared all the same";
    if (c.mark) {
      EXPECT_NE(s.find(std::string("<qx24:qxVer qx24:val=\"") + c.mark + "\"/>"), std::string::npos) << s;
    } else {
      EXPECT_EQ(s.find("qxVer"), std::string::npos) << s;
    }
    // The pass works on references to these four variables and reports through them, so they are
    // declared first and read after ReadSettingsPart. This tries the rule for the mark on the
    // settings part alone, without a whole import.
    uint32_t modeWord = mode::kConstructed;
    uint32_t borders = 6;
    DocumentSettings settings;
    ImportedProtection protection;
    SettingsPass pass(modeWord, borders, settings, protection);
    ReadSettingsPart(std::span(reinterpret_cast<const uint8_t*>(s.data()), s.size()), pass);
    // Both outcomes are compared, so a mark that is wrongly accepted fails as well as one that is
    // wrongly refused.
    EXPECT_EQ((modeWord & mode::kProducerVersionKnown) != 0, c.taken);
    if (c.taken) {
      EXPECT_EQ(settings.producerVersion, c.version);
    }
  }
}

// A password on the host's side, and the flags that restrict editing and formatting.
TEST_F(DocumentParts, ProtectionFromAPassword) {
  const std::string s = ExportWith(Plain(), "password\n", u"secret").Part("word/settings.xml");
  const size_t at = s.find("<w:documentProtection ");
  ASSERT_NE(at, std::string::npos) << s;
  // Base64 text may hold a slash but no ">", so the first "/>" after the start is the end of the
  // element and not a piece of the hash.
  const std::string element = s.substr(at, s.find("/>", at) - at);
  // One unbroken string, so it checks the order of the attributes as well as their values.
  for (const char* attribute :
       {"w:edit=\"readOnly\" w:formatting=\"1\" w:enforcement=\"1\" w:cryptProviderType=\"rsaAES\" "
        "w:cryptAlgorithmClass=\"hash\" w:cryptAlgorithmType=\"typeAny\" w:cryptAlgorithmSid=\"14\" "
        "w:cryptSpinCount=\"100000\" w:hash=\""})
    EXPECT_NE(element.find(attribute), std::string::npos) << element;
  // 8 is the length of the searched text, from the w to the opening quote, so `hash` is the
  // position of the first character of the value.
  const size_t hash = element.find("w:hash=\"") + 8;
  // Algorithm number 14 is SHA-512: 64 bytes in base64 make 22 groups of 4 characters, which is
  // 88.
  EXPECT_EQ(element.find('"', hash) - hash, 88u);
  const size_t salt = element.find("w:salt=\"") + 8;
  // A salt of 16 bytes makes 6 groups of 4 characters, padding included, which is 24.
  EXPECT_EQ(element.find('"', salt) - salt, 24u);
  // The extension carries the older hash of the same password as a decimal number.
  const std::string legacy = std::to_string(LegacyPasswordHash(u"secret"));
  EXPECT_NE(s.find("<qx25:qxProtect qx25:perm=\"0\" qx25:doch=\"" + legacy + "\"/>"), std::string::npos) << s;
  // The password itself must not show up anywhere in the part.
  EXPECT_EQ(s.find("secret"), std::string::npos);

  struct Case {
    // With no flags, as above, the result is readOnly with formatting restricted. 0x002 changes
    // the edit kind to forms and 0x020 to none, while 0x100 drops w:formatting, which shows in
    // w:edit being followed directly by w:enforcement. 0x120 is 0x100 + 0x020, decimal 288, the
    // number expected in qx25:perm.
    uint32_t flags;
    const char* expected;  // what the element and the extension carry
  } cases[] = {
      {0x002, "w:edit=\"forms\" w:formatting=\"1\" w:enforcement=\"1\""},
      {0x020, "w:edit=\"none\" w:formatting=\"1\" w:enforcement=\"1\""},
      {0x100, "w:edit=\"readOnly\" w:enforcement=\"1\""},
      // Both allowed: all permitted, the full form without enforcement.
      {0x120, "<w:documentProtection w:edit=\"none\" w:cryptProviderType"},
      {0x120, "<qx25:qxProtect qx25:none=\"1\" qx25:perm=\"288\" qx25:doch="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    // The flags go into the description in decimal here and in hexadecimal further down, so its
    // reader has to accept both.
    const std::string t =
        ExportWith(Plain(), "password\nprotectionflags " + std::to_string(c.flags) + "\n", u"secret").Part("word/settings.xml");
    EXPECT_NE(t.find(c.expected), std::string::npos) << t;
  }
  // Flag 0x800: the text is ignored.
  EXPECT_EQ(ExportWith(Plain(), "protectionflags 0x800\nprotection p.txt\n", u"anything")
                .Part("word/settings.xml")
                .find("documentProtection"),
            std::string::npos);
}

TEST_F(DocumentParts, ProtectionFromAProtectionText) {
  // The fields are separated by semicolons, and the empty ones count as places. The algorithm
  // number 12, the spin count, the hash and the salt must reach the element unchanged, because
  // there is no password here to derive them from. The 12345 near the end comes out as qx25:doch
  // and the 0 after it as qx25:doceh.
  const std::u16string text =
      u"__QX_PERM__;__QX_WML_Begin__;readOnly;0;1;SHA-256;Uhvd+zM387uRSIiJF3xV7B/P3Kb/mDR4au2gcHa6wyg=;"
      u"fm4dYqARBwQFxTsZize8cA==;100000;rsaAES;hash;typeAny;12;;;;;;24;32780;12345;0;__QX_WML_End__;";
  const std::string s = ExportWith(Plain(), "protection p.txt\n", text).Part("word/settings.xml");
  EXPECT_NE(s.find("w:cryptAlgorithmSid=\"12\" w:cryptSpinCount=\"100000\" "
                   "w:hash=\"Uhvd+zM387uRSIiJF3xV7B/P3Kb/mDR4au2gcHa6wyg=\" w:salt=\"fm4dYqARBwQFxTsZize8cA==\""),
            std::string::npos)
      << s;
  // The host flags of the record (0x400 marks the text), the legacy hash and its flag 0.
  EXPECT_NE(s.find("<qx25:qxProtect qx25:perm=\"0\" qx25:doch=\"12345\" qx25:doceh=\"0\"/>"), std::string::npos) << s;
  // A damaged text gives an export without protection, and no failure.
  for (const char16_t* damaged : {u"__QX_PERM__;__QX_WML_Begin__;readOnly;", u"not a protection text"}) {
    const ExportResult r = ExportWith(Plain(), "protection p.txt\n", damaged);
    ASSERT_EQ(r.code, 0);
    // "Protect" is part of both documentProtection and qxProtect, so one search rules out the
    // element and the extension together.
    EXPECT_EQ(r.Part("word/settings.xml").find("Protect"), std::string::npos);
  }
  // Without hash (a forms protection without password) it is not enforced.
  EXPECT_EQ(ExportWith(Plain(), "protection p.txt\n",
                       u"__QX_PERM__;__QX_WML_Begin__;forms;0;1;;;;0;;hash;typeAny;;;;;;;;;;;__QX_WML_End__;")
                .Part("word/settings.xml")
                .find("Protect"),
            std::string::npos);
}

// The four parts of a builder document with the information, custom properties, page
// colour, folder and protection of a settings file, compared with their golden forms.
// DOCX_UPDATE_GOLDEN=1 rewrites them.
TEST_F(DocumentParts, GoldenParts) {
  // The golden settings part contains the mark, so it would otherwise depend on how the build was
  // configured.
  FixedVersion version({24, 0, 310, 0});
  // The extra lines are simply appended, so info.settings has to end with a line break, or the
  // first of them would run into its last line.
  const std::string lines = ReadFile(std::filesystem::path(DOCX_TEST_DATA) / "host" / "info.settings") +
                            "protectionflags 0x2\nprotection p.txt\n";
  const ExportResult r = ExportWith(
      TwoSections(), lines,
      u"__QX_PERM__;__QX_WML_Begin__;readOnly;0;1;SHA-256;Uhvd+zM387uRSIiJF3xV7B/P3Kb/mDR4au2gcHa6wyg=;"
      u"fm4dYqARBwQFxTsZize8cA==;100000;rsaAES;hash;typeAny;12;;;;;;24;32780;;;__QX_WML_End__;");
  ASSERT_EQ(r.code, 0);
  const std::filesystem::path dir = std::filesystem::path(DOCX_TEST_DATA) / "export" / "document-parts";
  // The order matters for the stored files: relationship ids are renumbered in the order in which
  // they first appear across this list.
  const char* parts[] = {"docProps/core.xml", "docProps/app.xml", "docProps/custom.xml", "word/settings.xml",
                         "_rels/.rels"};
  std::vector<std::string> texts;
  for (const char* part : parts) texts.push_back(r.Part(part));
  // All texts go through in one call, so an id that occurs in two parts gets the same number in
  // both.
  texts = NormaliseRelationshipIds(texts);
  for (size_t i = 0; i < std::size(parts); ++i) {
    SCOPED_TRACE(parts[i]);
    // An empty text means that the part was not written. The check comes before the rewriting, so
    // an update run cannot store an empty golden file for it.
    ASSERT_FALSE(texts[i].empty());
    if (std::getenv("DOCX_UPDATE_GOLDEN")) {
      std::filesystem::create_directories((dir / parts[i]).parent_path());
      std::ofstream(dir / parts[i], std::ios::binary) << texts[i];
      continue;
    }
    // A golden file that does not exist reads as an empty string and shows up as a mismatch, since
    // the exported text is known not to be empty.
    EXPECT_EQ(texts[i], ReadFile(dir / parts[i]));
  }
}

// What the import takes back of the exported information: each item, the custom
// properties with their types (a literal "_x0041_" and a control character survive), and
// numbers the schema types refused as strings.
TEST_F(DocumentParts, InformationRoundTripsThroughTheImport) {
  const ExportResult r =
      ExportWith(Plain(), ReadFile(std::filesystem::path(DOCX_TEST_DATA) / "host" / "info.settings"));
  ASSERT_EQ(r.code, 0);
  const HandBack back = ImportHandingBack(r.package, 0x0A000080);
  ASSERT_EQ(back.code, 0);
  // The three blocks are dereferenced below, so the test has to stop here when one is missing.
  ASSERT_TRUE(back.blocks.title && back.blocks.documentInfo && back.blocks.customProperties);
  EXPECT_EQ(UpToNul(*back.blocks.title), u"Quarterly report");
  // The whole block is compared, not just its start: strings that each end with a NUL, with one
  // more NUL to close the list. The times come back without a zone letter, and the keywords are
  // separated by a tab and a space. The NULs are added as single characters because a literal
  // would be cut at the first one.
  EXPECT_EQ(*back.blocks.documentInfo, std::u16string(u"2024-04-01T09:30:00") + u'\0' + u"2024-06-30T17:45:10" + u'\0' +
                                           u"Ann Example" + u'\0' + u"Sales in the second quarter" + u'\0' +
                                           u"docxfilter test host" + u'\0' + u"sales\t quarterly\t 2024" + u'\0' + u'\0');
  const std::u16string z(1, u'\0');
  // Each property is name, \x01, type, \x01, \x01, value and a NUL, and an extra NUL ends the
  // list. Some literals are split after \x01 because a hexadecimal escape takes in every hex digit
  // that follows: "\x01Boolean" would begin with the single character 0x1B.
  EXPECT_EQ(*back.blocks.customProperties,
            u"Reviewed\x01" u"Boolean\x01\x01True" + z + u"Budget\x01" u"Double\x01\x01" u"1250.5" + z +
                u"Revision\x01Int32\x01\x01" u"7" + z + u"Client name\x01String\x01\x01" u"ACME Corp. \u00e9t\u00e9" + z +
                u"Note\x01String\x01\x01" u"bell\u0007 and a literal _x0041_" + z +
                u"Estimate\x01String\x01\x01" u"about twelve" + z + u"Large\x01String\x01\x01" u"4294967296" + z + z);
}

// A protection the export wrote comes back from the import as a protection text that the
// password verifies against, with the host flags it went out with.
TEST_F(DocumentParts, ProtectionRoundTripsThroughTheImport) {
  // 0x120 is the case that is exported without enforcement. Its hash is written all the same, so
  // the password must still verify after the import.
  for (uint32_t flags : {0x000u, 0x002u, 0x020u, 0x120u}) {
    SCOPED_TRACE(flags);
    const ExportResult r = ExportWith(Plain(), "password\nprotectionflags " + std::to_string(flags) + "\n", u"secret");
    ASSERT_EQ(r.code, 0);
    const HandBack back = ImportHandingBack(r.package, settings::kHandBackProtection);
    ASSERT_EQ(back.code, 0);
    ASSERT_TRUE(back.blocks.protection);
    // The import adds 0x400, the bit that marks a protection text, to the flags that went out:
    // 0x120 comes back as 0x520.
    EXPECT_EQ(back.blocks.protectionFlags, flags | 0x400);
    const std::u16string text = UpToNul(*back.blocks.protection);
    EXPECT_EQ(VerifyPassword(u"secret", text.c_str()), 1u);
    // The wrong case of one letter must be refused, so a check that accepted any password would
    // not pass.
    EXPECT_EQ(VerifyPassword(u"Secret", text.c_str()), 0u);
  }
}

// Even-page headers need w:evenAndOddHeaders in the settings: without the settings part
// an export then import lost them.
TEST_F(DocumentParts, EvenPageHeadersSurviveExportAndImport) {
  const HostDescDocument doc = ParseHostDescription(
      "paragraph\nrun : Body\nsection\nheader default\nparagraph\nrun : Odd header\nend\n"
      "header even\nparagraph\nrun : Even header\nend\n");
  // No settings record is passed, so the option can only come from the even header in the document
  // itself.
  const ExportResult r = ExportToMemory(BuildHostDocument(doc));
  ASSERT_EQ(r.code, 0);
  EXPECT_NE(r.Part("word/settings.xml").find("<w:evenAndOddHeaders/>"), std::string::npos);
  const ImportResult back = ImportToMemory(r.package);
  ASSERT_TRUE(back.produced);
  // Both headers are looked for, since losing the distinction could drop either of them.
  const std::string dump = DumpHostDocument(back.host);
  EXPECT_NE(dump.find("Even header"), std::string::npos);
  EXPECT_NE(dump.find("Odd header"), std::string::npos);
}

}  // namespace
}  // namespace kw::test
