// The document location: the settings' link folder and document folder parsed for the
// link targets, the fallbacks of the document folder, and the document record's location
// text, directly on the import object and through a whole import.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

#include "import/document_info_members.h"
#include "import/import.h"
#include "import/import_test_support.h"

namespace {

using namespace importtest;

// ASCII as it stands, anything else as \uXXXX, so that failures are readable.
std::string Show(std::u16string_view s) {
  std::string out;
  for (char16_t c : s) {
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else {
      // Six characters and the closing zero need seven bytes, as a UTF-16 unit never takes more
      // than four hexadecimal digits.
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04X", unsigned{c});
      out += buf;
    }
  }
  return out;
}

// A settings record whose text fields point at the given texts (null when absent).
struct SettingsRecord {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(QX_SETTINGS_SIZE, 0);
  // The byte record holds raw pointers into these strings, so they must neither change nor go away
  // while an import uses the record.
  std::optional<std::u16string> linkFolder, documentFolder, documentPath;

  SettingsRecord(std::optional<std::u16string> link, std::optional<std::u16string> folder,
                 std::optional<std::u16string> path)
      : linkFolder(std::move(link)), documentFolder(std::move(folder)), documentPath(std::move(path)) {
    kw::StoreLE16(bytes.data(), 1800);
    // Point takes the address of the member's text, not of the constructor's argument, so the
    // pointer stays good after the constructor returns.
    Point(4, linkFolder);
    Point(12, documentFolder);
    Point(210, documentPath);
  }
  // A copy would carry pointers into the strings of the original. Deleting the copy constructor
  // also keeps the compiler from supplying a move.
  SettingsRecord(const SettingsRecord&) = delete;

  void Point(size_t offset, const std::optional<std::u16string>& text) {
    // An absent text gives a null pointer, while an empty one gives a valid pointer to a zero
    // unit. The table uses both, as {} and u"", because the import has to cope with either.
    kw::StoreLE64(bytes.data() + offset, text ? reinterpret_cast<uintptr_t>(text->c_str()) : 0);
  }
};

// The first five fields are input and the last four the expected result. linkText and folderText
// are the parsed forms with '/' separators; location is the form meant for the host.
struct LocationCase {
  const char* what;
  std::optional<std::u16string> linkFolder;
  std::optional<std::u16string> documentFolder;
  std::u16string hyperlinkBase;
  std::optional<std::u16string> documentPath;
  // Expected: the parsed link folder, the parsed document folder and its kind, and the
  // document record's location text.
  std::u16string linkText;
  std::u16string folderText;
  kw::UriKind folderKind;
  std::u16string location;
};

const LocationCase kCases[] = {
    // File URLs lose "file:///" and are percent-decoded (UTF-8 sequences included).
    {"file URL with an escaped space", {}, u"file:///C:/My%20Documents/Reports", u"", {},
     u"", u"file:///C:/My%20Documents/Reports/", kw::UriKind::kWithScheme, u"C:\\My Documents\\Reports\\"},
    {"file URL with UTF-8 escapes", {}, u"file:///C:/R%C3%A9sum%C3%A9s/%F0%9F%93%81/", u"", {},
     u"", u"file:///C:/R%C3%A9sum%C3%A9s/%F0%9F%93%81/", kw::UriKind::kWithScheme,
     u"C:\\R\u00E9sum\u00E9s\\\U0001F4C1\\"},
    {"file URL naming localhost", {}, u"file://localhost/D:/Shared/", u"", {},
     u"", u"file:///D:/Shared/", kw::UriKind::kWithScheme, u"D:\\Shared\\"},
    {"file URL of a UNC location", {}, u"file://server/share/dir", u"", {},
     u"", u"file://///server/share/dir/", kw::UriKind::kWithScheme, u"\\\\server\\share\\dir\\"},
    {"file URL with a drive bar", {}, u"file:C|/x", u"", {},
     u"", u"file:///C:/x/", kw::UriKind::kWithScheme, u"C:\\x\\"},

    // Drive-letter and UNC paths keep their text with '\' separators.
    {"drive path with backslashes", {}, u"C:\\Users\\Ann\\Docs", u"", {},
     u"", u"C:/Users/Ann/Docs/", kw::UriKind::kDrivePath, u"C:\\Users\\Ann\\Docs\\"},
    {"drive path with mixed slashes and a trailing one", {}, u"e:/work\\q1/", u"", {},
     u"", u"e:/work/q1/", kw::UriKind::kDrivePath, u"e:\\work\\q1\\"},
    {"drive letter alone", {}, u"D:", u"", {}, u"", u"D:/", kw::UriKind::kDrivePath, u"D:\\"},
    {"drive path not decoded", {}, u"C:\\a%20b", u"", {}, u"", u"C:/a%20b/", kw::UriKind::kDrivePath, u"C:\\a%20b\\"},
    {"UNC path", {}, u"\\\\server\\share\\dir", u"", {},
     u"", u"//server/share/dir/", kw::UriKind::kUncPath, u"\\\\server\\share\\dir\\"},

    // Other URIs stay as they are: no decoding, '/' kept; query and fragment dropped.
    {"http folder", {}, u"http://example.com/docs/Q1%20plan?x=1#top", u"", {},
     u"", u"http://example.com/docs/Q1%20plan/", kw::UriKind::kWithScheme, u"http://example.com/docs/Q1%20plan/"},
    {"https folder without a path", {}, u"https://example.com", u"", {},
     u"", u"https://example.com", kw::UriKind::kWithScheme, u"https://example.com"},

    // The fallbacks, in order.
    {"relative document folder falls back to the hyperlink base", {}, u"docs/reports", u"http://intranet/base", {},
     u"", u"http://intranet/base/", kw::UriKind::kWithScheme, u"http://intranet/base/"},
    {"opaque document folder falls back to the hyperlink base", {}, u"mailto:ann@example.com", u"C:\\Base",
     u"D:\\ignored\\a.docx", u"", u"C:/Base/", kw::UriKind::kDrivePath, u"C:\\Base\\"},
    {"a parsed document folder wins over the hyperlink base", {}, u"C:\\Docs", u"http://intranet/base",
     u"D:\\x\\a.docx", u"", u"C:/Docs/", kw::UriKind::kDrivePath, u"C:\\Docs\\"},
    {"the file path loses its file name", {}, u"", u"", u"C:\\docs\\report.docx",
     u"", u"C:/docs/", kw::UriKind::kDrivePath, u"C:\\docs\\"},
    {"absent document folder and base: the file path", {}, {}, u"", u"\\\\srv\\share\\a.docx",
     u"", u"//srv/share/", kw::UriKind::kUncPath, u"\\\\srv\\share\\"},
    {"unparseable folder and base: the file path", {}, u"\\\\?\\C:\\x", u"relative/base", u"file:///D:/Work/a%20b.docx",
     u"", u"file:///D:/Work/", kw::UriKind::kWithScheme, u"D:\\Work\\"},
    {"nothing parses: no location", {}, u"docs", u"base", u"report.docx",
     u"", u"", kw::UriKind::kNotAccepted, u""},
    {"all empty: no location", u"", u"", u"", u"", u"", u"", kw::UriKind::kNotAccepted, u""},

    // The link folder is parsed on its own and never gives the location.
    {"link folder drive path", u"C:\\links", u"", u"", {}, u"C:/links/", u"", kw::UriKind::kNotAccepted, u""},
    {"link folder http page keeps its last segment", u"http://host/a/b.htm?q", u"C:\\d", u"", {},
     u"http://host/a/b.htm/", u"C:/d/", kw::UriKind::kDrivePath, u"C:\\d\\"},
    {"relative link folder is dropped", u"links\\here", u"C:\\d", u"", {}, u"", u"C:/d/", kw::UriKind::kDrivePath, u"C:\\d\\"},
};

TEST(DocumentLocation, SettingsTextsGiveTheFoldersAndTheLocation) {
  for (const LocationCase& c : kCases) {
    SCOPED_TRACE(c.what);
    SettingsRecord record(c.linkFolder, c.documentFolder, c.documentPath);
    // The import gets no package, only the settings. SetDocumentLocation is called directly, so
    // the hyperlink base that a package would supply has to be put in by hand before that call.
    kw::CImport import{kw::ImportArguments{0, QX_INVALID_FILE, nullptr, nullptr, record.bytes.data(), 0}};
    import.HandBack().info.hyperlinkBase = c.hyperlinkBase;
    import.SetDocumentLocation();

    EXPECT_EQ(Show(import.LinkFolder().text), Show(c.linkText));
    // A link folder that was dropped must also count as absent, not as present with an empty text.
    EXPECT_EQ(import.LinkFolder().Present(), !c.linkText.empty());
    EXPECT_EQ(Show(import.DocumentFolder().text), Show(c.folderText));
    EXPECT_EQ(import.DocumentFolder().components.kind, c.folderKind);
    EXPECT_EQ(Show(import.DocData().Location()), Show(c.location));
    // The record's length field and running size follow the text.
    const uint32_t bytes = c.location.empty() ? 0 : static_cast<uint32_t>(c.location.size() * 2 + 2);
    EXPECT_EQ(import.DocData().Header().locationLength, bytes);
    EXPECT_EQ(import.DocData().RunningSize(), 48 + bytes);
  }
}

TEST(DocumentLocation, KeepsTheComponentsOfTheParsedFolders) {
  // The texts differ in kind on purpose: the URL has a scheme and a port, the UNC path has
  // neither.
  SettingsRecord record(u"http://links.example.com:8080/store", u"\\\\server\\share\\dir", {});
  kw::CImport import{kw::ImportArguments{0, QX_INVALID_FILE, nullptr, nullptr, record.bytes.data(), 0}};
  import.SetDocumentLocation();

  const kw::UriComponents& link = import.LinkFolder().components;
  EXPECT_EQ(link.kind, kw::UriKind::kWithScheme);
  EXPECT_EQ(link.scheme, 1);
  EXPECT_EQ(link.port, 8080u);
  // The length covers the text as kept, including the slash added behind "store".
  EXPECT_EQ(link.length, import.LinkFolder().text.size());
  const kw::UriComponents& folder = import.DocumentFolder().components;
  EXPECT_EQ(folder.kind, kw::UriKind::kUncPath);
  // The authority is the server name alone, six letters without the leading slashes.
  EXPECT_EQ(folder.authorityLength, 6u);
  // Positions refer to the parsed text "//server/share/dir/" and not to the host's backslash form.
  // The path begins behind the slash that follows the server.
  EXPECT_EQ(Show(import.DocumentFolder().text.substr(folder.pathStart, folder.pathLength)), "share/dir/");
}

TEST(DocumentLocation, WithoutSettingsTheHyperlinkBaseStillServes) {
  // The null settings pointer takes away the document folder and the file path together, so the
  // hyperlink base is the only source left.
  kw::CImport import{kw::ImportArguments{0, QX_INVALID_FILE, nullptr, nullptr, nullptr, 0}};
  import.HandBack().info.hyperlinkBase = u"file:///C:/Base%20Folder";
  import.SetDocumentLocation();
  EXPECT_FALSE(import.LinkFolder().Present());
  EXPECT_EQ(Show(import.DocData().Location()), Show(u"C:\\Base Folder\\"));
}

// The document record of a result block: the location text behind the title.
std::u16string ResultLocation(const std::vector<uint8_t>& block) {
  // The document record is found only by walking the whole result: the head gives the number of
  // blocks and the offset of the first, and the end of each block is the start of the next.
  std::span<const uint8_t> all(block);
  kw::ByteReader r(all);
  r.U16();
  const size_t blocks = r.U16();
  size_t offset = r.U32();
  kw::HostBlockReader reader;
  reader.SetBuffer(all);
  for (size_t i = 0; i < blocks; ++i) {
    reader.Read(offset);
    offset = reader.End();
  }
  // After the loop, offset stands behind the last block. Four bytes are skipped there, and the
  // record's size follows.
  r.Seek(offset + 4);
  const uint32_t size = r.U32();
  // A reader of its own makes positions count from the start of the record, which the Seek below
  // relies on.
  kw::ByteReader rec(all.subspan(r.Position(), size));
  const kw::HostDocRecordHeader h = kw::HostDocRecordHeader::Read(rec);
  // Less than one unit means that no location was written, so there is no closing zero to check or
  // remove either.
  if (h.locationLength < 2) return {};
  // The title lies between the header and the location and its length varies, so it has to be
  // added to the header size.
  rec.Seek(size_t{h.headerSize} + h.titleLength);
  // The length field counts bytes, and the closing zero is part of it; the zero is checked and
  // then taken off.
  std::u16string text = rec.U16String(h.locationLength / 2);
  EXPECT_EQ(text.back(), u'\0');
  text.pop_back();
  return text;
}

struct Imported {
  // Starts with a value none of the tests expect, so a code that was never set cannot pass for a
  // result.
  uint16_t code = 0xFFFF;
  std::vector<uint8_t> block;
};

Imported ImportWith(SettingsRecord& record) {
  const std::vector<uint8_t> package = BuildPackage(MinimalParts("<w:p><w:r><w:t>Hello</w:t></w:r></w:p>"));
  // The import is given only a pointer to the package, so the size has to be stored in the record
  // first. This is why the record is not const.
  kw::StoreLE32(record.bytes.data() + 234, static_cast<uint32_t>(package.size()));
  Imported out;
  uint64_t slot = 0;
  out.code = Import(0, QX_INVALID_FILE, package.data(), &slot, record.bytes.data());
  // After a failed import the slot is expected to be zero, and the block stays empty. Otherwise
  // the bytes are copied out first, because the host block is freed here.
  if (slot != 0) {
    const auto* p = static_cast<const uint8_t*>(HostGlobalLock(slot));
    out.block.assign(p, p + HostGlobalSize(slot));
    HostGlobalUnlock(slot);
    HostGlobalFree(slot);
  }
  return out;
}

TEST(DocumentLocation, ImportWritesTheLocationIntoTheDocumentRecord) {
  // All three texts would parse. The link folder and the file path are there to show that neither
  // replaces the document folder.
  SettingsRecord record(u"http://links/", u"file:///C:/Team%20Share/Caf%C3%A9", u"D:\\other\\a.docx");
  const Imported r = ImportWith(record);
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(Show(ResultLocation(r.block)), Show(u"C:\\Team Share\\Caf\u00E9\\"));
  // The host's texts are read, never written.
  EXPECT_EQ(Show(*record.documentFolder), Show(u"file:///C:/Team%20Share/Caf%C3%A9"));
}

TEST(DocumentLocation, ImportWithoutAnyFolderLeavesNoLocation) {
  SettingsRecord record({}, {}, {});
  const Imported r = ImportWith(record);
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(Show(ResultLocation(r.block)), "");
}

TEST(DocumentLocation, UnreadableFolderTextFailsTheImportWithTheArgumentCode) {
  SettingsRecord record({}, {}, {});
  // The address is not null, so it does not count as an absent text and the import has to try to
  // read it. The failure must come back as a code and not as a crash.
  kw::StoreLE64(record.bytes.data() + 12, 0x10);  // no page is mapped there
  const Imported r = ImportWith(record);
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.block.empty());
}

}  // namespace
