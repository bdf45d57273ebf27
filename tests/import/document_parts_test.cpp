// The document-level parts through whole imports: document information, custom properties
// and protection handed back through the settings record, the title in the document
// record, the settings the import object keeps, and what damaged parts do.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "import/document_info_members.h"
#include "import/import.h"
#include "import/import_test_support.h"

namespace {

using namespace importtest;

const std::string kData = std::string(DOCX_TEST_DATA) + "/import/document-parts/";

std::string Fixture(const std::string& name) {
  std::ifstream in(kData + name, std::ios::binary);
  // A missing file would otherwise give an empty text, which PackageWith takes as "leave this part
  // out", and the test would quietly run on another package.
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The document-level parts a package gets, each only when its text is given.
struct DocumentParts {
  // The tests fill these by position, so the order settings, core, app, custom must stay as it is.
  std::string settings, core, app, custom;
};

// Extends the minimal package so that each added part is reachable: it gets an Override in the
// content types, a relationship that names it and the part itself. Missing one of the three could
// leave the part unread, and a test for damaged input would pass or fail for the wrong reason.
Parts PackageWith(const DocumentParts& d, const std::string& body = "<w:p><w:r><w:t>x</w:t></w:r></w:p>") {
  Parts parts = MinimalParts(body);
  // Both references are held while further parts are inserted, so Parts has to be a container that
  // keeps references valid on insertion, as std::map does.
  std::string& types = parts["[Content_Types].xml"];
  std::string& rels = parts["_rels/.rels"];
  const auto add = [&](const std::string& name, const std::string& type, const std::string& relType,
                       const std::string& text) {
    if (text.empty()) return;
    // The new entry goes right before the closing tag. If MinimalParts lost that tag, find would
    // give npos and insert would throw.
    types.insert(types.find("</Types>"), "<Override PartName=\"/" + name + "\" ContentType=\"" + type + "\"/>");
    // The id comes from the number of parts, which grows with the assignment below. If one call
    // makes r3, the next makes r4, so the ids stay distinct; the assignment must therefore remain
    // last.
    rels.insert(rels.find("</Relationships>"),
                "<Relationship Id=\"r" + std::to_string(parts.size()) + "\" Type=\"" + relType + "\" Target=\"" + name +
                    "\"/>");
    parts[name] = text;
  };
  add("docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml",
      "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties", d.core);
  add("docProps/app.xml", "application/vnd.openxmlformats-officedocument.extended-properties+xml",
      "http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties", d.app);
  add("docProps/custom.xml", "application/vnd.openxmlformats-officedocument.custom-properties+xml",
      "http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties", d.custom);
  // Settings belong to the main document and not to the package, so their relationship goes into
  // word/_rels/document.xml.rels and its target is relative to word/.
  if (!d.settings.empty()) {
    types.insert(types.find("</Types>"),
                 R"(<Override PartName="/word/settings.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml"/>)");
    parts["word/_rels/document.xml.rels"] =
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="st" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings" Target="settings.xml"/></Relationships>)";
    parts["word/settings.xml"] = d.settings;
  }
  return parts;
}

// An empty text gives a package without any settings part, which NumberSeparatorsAreAlwaysSet uses
// for its first row.
Parts PackageWithSettings(const std::string& settings) { return PackageWith({settings, "", "", ""}); }

// Declares the w, qx24 and qx25 prefixes on the root, so the bodies can use them without declaring
// them again.
std::string Settings(const std::string& body) {
  return R"(<w:settings xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
         R"(xmlns:qx24="http://schemas.docxfilter.invalid/qx/2400" xmlns:qx25="http://schemas.docxfilter.invalid/qx/2500">)" +
         body + "</w:settings>";
}

constexpr uint32_t kAll = kw::settings::kTitleExchange | kw::settings::kDocumentInfoExchange |
                          kw::settings::kCustomPropertyExchange | kw::settings::kHandBackProtection;

// What came back through the settings record (the blocks are freed).
struct HandBack {
  uint16_t code = 0xFFFF;
  std::vector<uint8_t> block;
  std::u16string title, info, custom, protection;
  // Kept beside the texts because a zero handle and a block with an empty text would otherwise
  // look the same.
  bool hasTitle = false, hasInfo = false, hasCustom = false, hasProtection = false;
  uint32_t protectionFlags = 0;
};

// Copies the units, closing zeros included, and then frees the block. The handle is dead
// afterwards, so each one may be taken only once.
std::u16string TakeBlock(QxHandle h) {
  std::u16string s;
  const auto* p = static_cast<const uint8_t*>(HostGlobalLock(h));
  for (size_t i = 0; i + 1 < HostGlobalSize(h); i += 2) s.push_back(static_cast<char16_t>(kw::LoadLE16(p + i)));
  HostGlobalUnlock(h);
  HostGlobalFree(h);
  return s;
}

// Runs a whole import and then collects the four blocks from the settings bytes that came back.
// The handles are read whatever the code was, which lets the tests check that a failed import left
// none behind.
HandBack ImportHandBack(const Parts& parts, uint32_t options = kAll) {
  const ImportResult r = ImportParts(parts, options);
  HandBack h;
  h.code = r.code;
  h.block = r.block;
  const auto take = [&](size_t off, std::u16string& text, bool& present) {
    const QxHandle handle = kw::LoadLE64(r.settings.data() + off);
    // Only a handle other than zero is taken, since there is nothing to lock or free for zero.
    present = handle != 0;
    if (present) text = TakeBlock(handle);
  };
  take(kw::settings::kTitleBlock, h.title, h.hasTitle);
  take(kw::settings::kDocumentInfoBlock, h.info, h.hasInfo);
  take(kw::settings::kCustomPropertyBlock, h.custom, h.hasCustom);
  take(kw::settings::kProtectionBlock, h.protection, h.hasProtection);
  h.protectionFlags = kw::LoadLE32(r.settings.data() + kw::settings::kProtectionFlags);
  return h;
}

std::u16string U(std::string_view s) { return Utf8ToUtf16(s); }
// Texts joined by U+0000, as the host blocks hold them.
std::u16string Zeros(std::initializer_list<std::u16string> items) {
  // An empty item adds a bare zero. The u"" at the end of an expected list is therefore the extra
  // zero that closes the block, while the title has a single text and no such extra zero.
  std::u16string out;
  for (const auto& i : items) {
    out += i;
    out += u'\0';
  }
  return out;
}

TEST(DocumentParts, DocumentInformationAndCustomPropertiesAreHandedBack) {
  const HandBack h = ImportHandBack(PackageWith({"", Fixture("docxjs-body-core.xml"), "", Fixture("docxjs-body-custom.xml")}));
  ASSERT_EQ(h.code, 0);
  EXPECT_EQ(h.title, Zeros({u"docx library: body features"}));
  // The keywords are split at the commas only, so the blank after each comma stays behind the tab.
  // The package has no extended properties, which leaves the application text empty.
  EXPECT_EQ(h.info, Zeros({u"2026-12-26T03:57:09", u"2026-12-26T03:57:09", u"docx generator", u"corpus", u"",
                           u"docx\t corpus\t tables", u""}));
  // The property without a value still keeps its separators, so the number of fields does not
  // depend on the content.
  EXPECT_EQ(h.custom, Zeros({u"Department\x0001String\x0001\x0001" u"Corpus", u"Empty\x0001String\x0001\x0001",
                             U("Ünïcode name") + u"\x0001String\x0001\x0001" + U("välue"), u""}));
  // The title is the document record's too.
  EXPECT_EQ(ReadHostDocument(h.block).docRecord.titleLength, (27 + 1) * 2);
}

TEST(DocumentParts, CustomPropertiesOfAnotherWriter) {
  const HandBack h = ImportHandBack(PackageWith({Fixture("lo-features-settings.xml"), Fixture("lo-features-core.xml"),
                                                 Fixture("lo-features-app.xml"), Fixture("lo-features-custom.xml")}));
  ASSERT_EQ(h.code, 0);
  // The vt:filetime property is not one the host keeps.
  EXPECT_EQ(h.custom, Zeros({u"Approved\x0001" u"Boolean\x0001\x0001True", u"Project\x0001String\x0001\x0001" u"Corpus",
                             u"Revision number\x0001" u"Double\x0001\x0001" u"42.5", u""}));
  // The keywords hold no comma here, so "corpus docx" stays a single keyword with its blank.
  EXPECT_EQ(h.info, Zeros({u"2026-01-02T03:04:05", u"2026-12-26T10:11:12", u"Corpus Maker", u"docx corpus",
                           u"LibreOffice/7.4.7.2$Linux_X86_64 LibreOffice_project/40$Build-2", u"corpus docx", u""}));
  // Forms protection without a hash.
  EXPECT_EQ(h.protectionFlags, 0x502u);
  // Without a hash the algorithm, hash and salt fields are empty and the spin count is 0, but the
  // semicolons stay, so the later fields keep their positions.
  EXPECT_EQ(h.protection, Zeros({u"__QX_PERM__;__QX_WML_Begin__;forms;0;1;;;;0;;hash;typeAny;;;;;;;;;;;__QX_WML_End__;"}));
}

TEST(DocumentParts, CustomPropertyOfAThirdWriter) {
  const HandBack h = ImportHandBack(PackageWith({"", "", "", Fixture("pandoc-features-custom.xml")}));
  ASSERT_EQ(h.code, 0);
  EXPECT_EQ(h.custom, Zeros({u"date\x0001String\x0001\x0001" u"2026-12-26", u""}));
}

TEST(DocumentParts, CustomPropertiesOnlyWhenAskedFor) {
  const Parts parts = PackageWith({"", "", "", Fixture("docxjs-body-custom.xml")});
  // Asks for another exchange instead of none, to show that the option for custom properties alone
  // decides.
  const HandBack h = ImportHandBack(parts, kw::settings::kDocumentInfoExchange);
  ASSERT_EQ(h.code, 0);
  EXPECT_FALSE(h.hasCustom);
  // Not asked for, the part is not even read: a damaged one does no harm.
  Parts damaged = parts;
  damaged["docProps/custom.xml"] = "<Properties";
  EXPECT_EQ(ImportHandBack(damaged, kw::settings::kDocumentInfoExchange).code, 0);
  // The same damaged package now fails, which proves that the run before it passed because the
  // part was skipped and not because the damage was harmless.
  EXPECT_EQ(ImportHandBack(damaged, kw::settings::kCustomPropertyExchange).code, 2);
}

// The five protections of one writer: the host flags each gives, and the texts.
TEST(DocumentParts, ProtectionOfWordDocuments) {
  // The flags follow the kind of restriction and not the password: "readonly" and "nopassword"
  // both expect 0x500. What differs between them is the text, compared in full further down.
  struct Case {
    const char* mode;
    bool handedBack;
    uint32_t flags;
  } cases[] = {
      {"readonly", true, 0x500}, {"comments", true, 0x500}, {"forms", true, 0x502},
      {"nopassword", true, 0x500},
      // The host cannot enforce tracked changes: nothing comes back.
      {"trackedchanges", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const HandBack h = ImportHandBack(PackageWithSettings(Fixture(std::string("docxjs-protect-") + c.mode + "-settings.xml")));
    ASSERT_EQ(h.code, 0);
    EXPECT_EQ(h.hasProtection, c.handedBack);
    EXPECT_EQ(h.protectionFlags, c.flags);
  }
  const HandBack readOnly = ImportHandBack(PackageWithSettings(Fixture("docxjs-protect-readonly-settings.xml")));
  // The fields run from the edit restriction over algorithm name, hash, salt and spin count to the
  // provider data. In the texts of this file the number after 24 is the algorithm's sid plus
  // 32768, here 12 + 32768 = 32780.
  EXPECT_EQ(readOnly.protection,
            Zeros({u"__QX_PERM__;__QX_WML_Begin__;readOnly;0;1;SHA-256;Uhvd+zM387uRSIiJF3xV7B/P3Kb/mDR4au2gcHa6wyg=;"
                   u"fm4dYqARBwQFxTsZize8cA==;100000;rsaAES;hash;typeAny;12;;;;;;24;32780;;;__QX_WML_End__;"}));
  const HandBack none = ImportHandBack(PackageWithSettings(Fixture("docxjs-protect-nopassword-settings.xml")));
  EXPECT_EQ(none.protection,
            Zeros({u"__QX_PERM__;__QX_WML_Begin__;readOnly;0;1;;;;0;;hash;typeAny;;;;;;;;;;;__QX_WML_End__;"}));
  // Without the option nothing is handed back.
  const HandBack off = ImportHandBack(PackageWithSettings(Fixture("docxjs-protect-readonly-settings.xml")), 0);
  EXPECT_FALSE(off.hasProtection);
  EXPECT_EQ(off.protectionFlags, 0u);
}

// This filter's own protection element: with a legacy hash that decides, the host flags it
// carries come back unchanged and the edit restriction becomes "none"; otherwise the edit
// restriction decides as for any document.
TEST(DocumentParts, ProtectionWrittenByThisFilter) {
  // Names no algorithm, only the sid 14, which the expected texts show as SHA-512. The first three
  // rows of flags and fields below differ only by what the filter's own element adds.
  const std::string element =
      R"(<w:documentProtection w:edit="readOnly" w:enforcement="1" w:cryptProviderType="rsaAES" )"
      R"(w:cryptAlgorithmClass="hash" w:cryptAlgorithmType="typeAny" w:cryptAlgorithmSid="14" )"
      R"(w:cryptSpinCount="100000" w:hash="AAAA" w:salt="AQID"/>)";
  // The legacy row keeps its flags: perm 3 with 0x400 added is 0x403. An absent doceh counts as 1,
  // as the end of that row's fields shows; with doceh 0 the edit restriction decides and gives
  // 0x500. The own element counts only behind the protection it belongs to, so placed before it
  // both its hash and its flags are ignored. For perm 2047 the ten low bits and 0x400 make 0x7FF,
  // and the readOnly path turns that into 0x7D4.
  struct Case {
    const char* what;
    std::string settings;
    uint32_t flags;
    const char16_t* fields;
  } cases[] = {
      {"legacy hash", element + R"(<qx25:qxProtect qx25:perm="3" qx25:doch="4660"/>)", 0x403,
       u"none;0;1;SHA-512;AAAA;AQID;100000;rsaAES;hash;typeAny;14;;;;;;24;32782;4660;1;"},
      {"legacy hash that does not decide", element + R"(<qx25:qxProtect qx25:perm="3" qx25:doch="4660" qx25:doceh="0"/>)",
       0x500, u"readOnly;0;1;SHA-512;AAAA;AQID;100000;rsaAES;hash;typeAny;14;;;;;;24;32782;4660;0;"},
      {"before the protection it belongs to", R"(<qx25:qxProtect qx25:perm="3" qx25:doch="4660"/>)" + element, 0x500,
       u"readOnly;0;1;SHA-512;AAAA;AQID;100000;rsaAES;hash;typeAny;14;;;;;;24;32782;;;"},
      // Without a legacy hash the edit path starts from the flags carried (10 bits, 0x400 added).
      {"flags only", element + R"(<qx25:qxProtect qx25:perm="2047"/>)", 0x7D4,
       u"readOnly;0;1;SHA-512;AAAA;AQID;100000;rsaAES;hash;typeAny;14;;;;;;24;32782;;;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The own element needs the qx25 prefix, which Settings declares on the root.
    const HandBack h = ImportHandBack(PackageWithSettings(Settings(c.settings)));
    ASSERT_EQ(h.code, 0);
    EXPECT_EQ(h.protectionFlags, c.flags);
    // The whole text is compared, so a field that is added, lost or moved shows up even where its
    // value is empty.
    EXPECT_EQ(h.protection, Zeros({u"__QX_PERM__;__QX_WML_Begin__;" + std::u16string(c.fields) + u"__QX_WML_End__;"}));
  }
}

TEST(DocumentParts, HostileAndDamagedParts) {
  // A property named and valued with the escape of the host text's separator.
  const std::string custom =
      R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/custom-properties" )"
      R"(xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes">)"
      R"(<property fmtid="{D5CDD505-2E9C-101B-9397-08002B2CF9AE}" pid="2" name="_x0001_"><vt:lpwstr>_x0001_</vt:lpwstr></property>)"
      R"(</Properties>)";
  const HandBack h = ImportHandBack(PackageWith({"", "", "", custom}));
  ASSERT_EQ(h.code, 0);
  // The escape has to come back as the seven characters it was written with. Decoded, it would
  // become U+0001, the separator itself, and the host would read extra fields out of one name or
  // value.
  EXPECT_EQ(h.custom, Zeros({u"_x0001_\x0001String\x0001\x0001_x0001_", u""}));

  // Malformed XML in any of the four parts must fail the whole import. A well-formed part with a
  // foreign root is passed over instead and still gives 0.
  struct Case {
    const char* what;
    DocumentParts parts;
    uint16_t code;
  } cases[] = {
      {"malformed core properties", {"", "<cp:coreProperties", "", ""}, 2},
      {"malformed extended properties", {"", "", "<Properties><Application>x</Properties>", ""}, 2},
      {"malformed custom properties", {"", "", "", "<Properties><property></Properties>"}, 2},
      {"malformed settings", {"<w:settings", "", "", ""}, 2},
      {"foreign roots", {"<a/>", "<a/>", "<a/>", "<a/>"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const HandBack r = ImportHandBack(PackageWith(c.parts));
    EXPECT_EQ(r.code, c.code);
    if (c.code != 0) {
      // A failure must leave neither a result block nor a handle, because the host has no reason
      // to look for blocks to free after an error code.
      EXPECT_TRUE(r.block.empty());
      EXPECT_FALSE(r.hasTitle || r.hasInfo || r.hasCustom || r.hasProtection);
    }
  }
}

TEST(DocumentParts, TitleLongerThanTheRecordHoldsIsCut) {
  std::string title(40000, 'a');
  // Replaces four letters with the four UTF-8 bytes of one emoji, so the byte count stays at
  // 40000. In UTF-16 the emoji is a surrogate pair in units 32765 and 32766.
  title.replace(32765, 4, "\xF0\x9F\x98\x80");
  const HandBack h = ImportHandBack(PackageWith(
      {"", R"(<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" )"
           R"(xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title>)" + title + "</dc:title></cp:coreProperties>",
       "", ""}));
  ASSERT_EQ(h.code, 0);
  // A cut one unit later would leave half of the surrogate pair. The pair goes as a whole, and
  // 32765 letters remain.
  EXPECT_EQ(h.title, Zeros({std::u16string(32765, u'a')}));
  // The document record is cut at the same place as the title handed back: 32766 units with the
  // zero, or 65532 bytes.
  EXPECT_EQ(ReadHostDocument(h.block).docRecord.titleLength, (32765 + 1) * 2);
}

// ---- The import object after the document-level passes --------------------------------

struct Imported {
  // The import object gets pointers to the package, the settings and, through them, the path.
  // These members are declared before it, so they are destroyed after it.
  std::vector<uint8_t> package;
  std::vector<uint8_t> settings = std::vector<uint8_t>(QX_SETTINGS_SIZE, 0);
  std::u16string documentPath;
  std::unique_ptr<kw::CImport> import;

  // Runs the whole import at once and keeps the object, so that a test can look at what it still
  // holds. The code is not checked here; a test sees a failure only through the values it
  // compares.
  explicit Imported(const Parts& parts, std::u16string path = u"") : package(BuildPackage(parts)),
                                                                        documentPath(std::move(path)) {
    kw::StoreLE16(settings.data(), 1800);
    kw::StoreLE32(settings.data() + 234, static_cast<uint32_t>(package.size()));
    // An empty path leaves the field at zero, which the import sees as no path at all. The pointer
    // refers to the member and not to the argument, which has been moved from by now.
    if (!documentPath.empty())
      kw::StoreLE64(settings.data() + 210, reinterpret_cast<uintptr_t>(documentPath.c_str()));
    uint64_t slot = 0;
    import = std::make_unique<kw::CImport>(
        kw::ImportArguments{0, QX_INVALID_FILE, package.data(), &slot, settings.data(), 0});
    import->ImportDocument();
    // These tests look only at the import object, so the result block is released straight away.
    HostGlobalFree(slot);
  }
};

TEST(DocumentParts, NumberSeparatorsAreAlwaysSet) {
  struct Case {
    const char* what;
    std::string settings;
    char16_t decimal, thousands, list;
  } cases[] = {
      {"no settings part", "", u'.', u',', u','},
      {"settings without separators", Settings("<w:zoom/>"), u'.', u',', u','},
      {"both given", Settings(R"(<w:decimalSymbol w:val=","/><w:listSeparator w:val=";"/>)"), u',', u',', u';'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Imported i(PackageWithSettings(c.settings));
    EXPECT_EQ(i.import->DecimalSymbol(), c.decimal);
    EXPECT_EQ(i.import->ThousandsSeparator(), c.thousands);
    EXPECT_EQ(i.import->ListSeparator(), c.list);
  }
}

TEST(DocumentParts, SettingsKeptForTheirReaders) {
  // Puts the filter's own elements next to ordinary settings, with a protection that is present
  // but not enforced.
  const Imported i(PackageWithSettings(Settings(R"(<w:trackRevisions/><w:doNotTrackMoves/><qx24:qxVer qx24:val="24.1.310.2"/>)"
                                         R"(<w:documentProtection w:edit="none" w:enforcement="0"/>)"
                                         R"(<qx25:qxProtect qx25:none="1"/>)")));
  const kw::DocumentHandBack& h = i.import->HandBack();
  EXPECT_EQ(h.settings.trackingFlags, 0x5u);
  // The four numbers of the dotted version are kept one by one, so readers can compare them as
  // numbers and not as text.
  EXPECT_EQ(h.settings.producerVersion, (std::array<uint32_t, 4>{24, 1, 310, 2}));
  EXPECT_EQ(h.settings.documentFlags, kw::DocumentSettings::kTabAtHangingIndent | kw::DocumentSettings::kWrittenByThisFilter);
  // The protection counts as read although it is "none" and not enforced: the field records that
  // the element was there, not that it restricts anything.
  EXPECT_TRUE(h.protection.read);
  EXPECT_TRUE(h.protection.allPermitted);
  // This holds with version 24.1.310.2. The next package shows the opposite for an old version.
  EXPECT_TRUE(i.import->ModeFlags() & kw::mode::kConstructed);

  // The version of the first edition clears the construction bit the table emission reads.
  const Imported old(PackageWith({"", "", R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties">)"
                                          "<Application>QX_WML 14.0.100.500</Application></Properties>",
                                  ""}));
  EXPECT_FALSE(old.import->ModeFlags() & kw::mode::kConstructed);
  // Shows that the version was found in the Application text, so the cleared bit above is a result
  // of its value and not of a version that could not be read.
  EXPECT_TRUE(old.import->ModeFlags() & kw::mode::kProducerVersionKnown);
}

TEST(DocumentParts, HyperlinkBaseGivesTheDocumentLocation) {
  // The base is pasted into the XML unescaped, so a caller must not pass text with '&' or '<'.
  const auto app = [](const std::string& base) {
    return R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties">)"
           "<HyperlinkBase>" + base + "</HyperlinkBase></Properties>";
  };
  const Imported i(PackageWith({"", "", app("file:///C:/Shared%20Docs/"), ""}));
  // The base is kept as the document wrote it, while the location made from it is decoded and uses
  // backslashes.
  EXPECT_EQ(i.import->HyperlinkBase(), u"file:///C:/Shared%20Docs/");
  EXPECT_EQ(i.import->DocData().Location(), u"C:\\Shared Docs\\");

  // A base whose location text the document record cannot hold is passed over: the
  // document's own folder decides (the import used to fail with code 2).
  const Imported longBase(PackageWith({"", "", app("http://intranet/" + std::string(33000, 'a')), ""}), u"D:\\work\\a.docx");
  // The base has 16 + 33000 = 33016 units and needs more than 66000 bytes. The next fallback is
  // the file path without its file name.
  EXPECT_EQ(longBase.import->DocData().Location(), u"D:\\work\\");
  // The same base without a file path to fall back on: the import must still succeed.
  const HandBack h = ImportHandBack(PackageWith({"", "", app("http://intranet/" + std::string(33000, 'a')), ""}));
  EXPECT_EQ(h.code, 0);
}

}  // namespace
