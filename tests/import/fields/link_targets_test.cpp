// Link targets as the host stores them: relative references against the document folder,
// absolute ones moved into the link folder, file URLs as paths, and the targets refused
// because their text could mislead the host's classification of them.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

#include "import/import.h"
#include "import/import_test_support.h"

namespace {

std::string Show(std::u16string_view s) {
  std::string out;
  for (char16_t c : s) {
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else {
      // The backslash, the 'u', four digits and the final zero take seven bytes, and a char16_t
      // never needs more than four digits.
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04X", unsigned{c});
      out += buf;
    }
  }
  return out;
}

// One conversion: the two folders, the target as the document gives it, the option bits and the
// resulting text. The folders in the table end with their separator.
struct TargetCase {
  const char* what;
  std::u16string documentFolder;  // empty: none given
  std::u16string linkFolder;
  std::u16string target;
  uint32_t options;
  std::u16string expected;  // empty: not accepted
};

const TargetCase kCases[] = {
    // Relative references resolve against the document folder and take its kind.
    {"relative path", u"C:\\docs\\", u"", u"a/b.docx", 0, u"C:\\docs\\a\\b.docx"},
    {"relative path climbing", u"C:\\docs\\", u"", u"../b.docx", 0, u"C:\\b.docx"},
    {"relative path climbing twice", u"C:\\docs\\sub\\", u"", u"../../x", 0, u"C:\\x"},
    {"relative path with query and fragment", u"C:\\docs\\", u"", u"a/b.htm?x=1#top", 0, u"C:\\docs\\a\\b.htm?x=1#top"},
    {"relative path from the root", u"http://example.com/docs/", u"", u"/root.png", 0, u"http://example.com/root.png"},
    {"relative path against a URI", u"http://example.com/docs/", u"", u"img/a.png", 0,
     u"http://example.com/docs/img/a.png"},
    {"reference with its own authority", u"http://example.com/docs/", u"", u"//other.org/x", 0, u"http://other.org/x"},
    {"relative path against a UNC folder", u"\\\\srv\\share\\", u"", u"a/b.txt", 0, u"\\\\srv\\share\\a\\b.txt"},
    {"relative path against a file URL", u"file:///C:/My%20Docs/", u"", u"a%20b.txt", 0, u"C:\\My Docs\\a b.txt"},
    {"relative path without a folder", u"", u"", u"a/b.docx", 0, u"a\\b.docx"},
    {"an escape that is not decoded stays", u"C:\\docs\\", u"", u"a%09b", 0, u"C:\\docs\\a%09b"},

    // Absolute targets.
    {"URI stays", u"C:\\docs\\", u"", u"https://example.org/a b?x=1&y=2#frag", 0, u"https://example.org/a b?x=1&y=2#frag"},
    {"file URL becomes a path", u"", u"", u"file:///C:/x/y.png", 0, u"C:\\x\\y.png"},
    {"file URL decoded as UTF-8", u"", u"", u"file:///C:/%C3%A9.txt", 0, u"C:\\\u00E9.txt"},
    {"file URL of a UNC location", u"", u"", u"file://server/share/x.txt", 0, u"\\\\server\\share\\x.txt"},
    {"drive path takes backslashes", u"", u"", u"D:/pics/b.png", 0, u"D:\\pics\\b.png"},
    {"opaque target stays", u"", u"C:\\links\\", u"mailto:x?body=a%0D%0Ab", 0, u"mailto:x?body=a%0D%0Ab"},
    {"query and fragment dropped with 0x10", u"", u"", u"http://x/y?q#f", 0x10, u"http://x/y"},
    {"decoded with 0x40", u"", u"", u"http://x/a%20b", 0x40, u"http://x/a b"},

    // The link folder takes the last segment of absolute targets.
    {"drive path into the link folder", u"", u"C:\\links\\", u"D:\\pics\\b.png", 0, u"C:\\links\\b.png"},
    {"URI into the link folder", u"", u"C:\\links\\", u"http://host/dir/page.htm?q=1#f", 0, u"C:\\links\\page.htm?q=1#f"},
    {"target without a path becomes the link folder", u"", u"C:\\links\\", u"http://host", 0, u"C:\\links\\"},
    {"target naming a folder becomes the link folder", u"", u"C:\\links\\", u"http://host/dir/", 0, u"C:\\links\\"},

    // Refused: control characters, raw or where the text is decoded; a rebased segment
    // that would leave the link folder; a target that does not parse.
    {"raw TAB", u"C:\\docs\\", u"", u"a\tb", 0, u""},
    {"raw DEL", u"", u"", u"http://x/a\x7F", 0, u""},
    {"file URL with an escaped line feed", u"", u"", u"file:///C:/a%0Ab", 0, u""},
    {"file URL with an escaped NUL", u"", u"", u"file:///C:/a%00b", 0, u""},
    {"decoding with 0x40 an escaped control", u"", u"", u"http://x/a%0Ab", 0x40, u""},
    {"rebased segment ..", u"", u"C:\\links\\", u"http://host/a/..", 0, u""},
    {"rebased segment %2e%2e", u"", u"C:\\links\\", u"http://host/a/%2e%2e", 0, u""},
    {"rebased segment .", u"", u"C:\\links\\", u"http://host/a/.", 0, u""},
    {"rebased segment with an escaped slash", u"", u"C:\\links\\", u"http://host/a%2Fb", 0, u""},
    {"rebased segment with an escaped backslash", u"", u"C:\\links\\", u"http://host/a%5Cb", 0, u""},
    {"does not parse", u"C:\\docs\\", u"", u"\\\\?\\C:\\x", 0, u""},
    {"empty", u"C:\\docs\\", u"", u"", 0, u""},
};

TEST(LinkTargets, TargetsBecomeTheHostsLinkTextOrAreRefused) {
  for (const TargetCase& c : kCases) {
    SCOPED_TRACE(c.what);
    // Zero-filled, so a folder that the row leaves out reaches the import as a null pointer.
    std::vector<uint8_t> settings(QX_SETTINGS_SIZE, 0);
    kw::StoreLE16(settings.data(), 1800);
    // The settings hold the folders as 64-bit pointers, the link folder at offset 4 and the
    // document folder right behind it at 12. They point into the strings of the table, which
    // outlive the import; c must stay a reference, as a pointer into a temporary copy would
    // dangle.
    if (!c.linkFolder.empty()) kw::StoreLE64(settings.data() + 4, reinterpret_cast<uintptr_t>(c.linkFolder.c_str()));
    if (!c.documentFolder.empty())
      kw::StoreLE64(settings.data() + 12, reinterpret_cast<uintptr_t>(c.documentFolder.c_str()));
    // No file is opened: the conversion is tested alone, with the settings as its one source of
    // folders. SetDocumentLocation is called before the conversion, which resolves relative
    // targets against the document folder.
    kw::CImport import{kw::ImportArguments{0, QX_INVALID_FILE, nullptr, nullptr, settings.data(), 0}};
    import.SetDocumentLocation();
    // ConvertLinkTarget rewrites the text in place, so it works on a copy and the constant row
    // stays unchanged.
    std::u16string target = c.target;
    uint32_t options = c.options;
    const uint32_t length = import.ConvertLinkTarget(target, options);
    EXPECT_EQ(Show(target), Show(c.expected));
    // The length counts UTF-16 units without a final zero: D:/pics/b.png gives 13. For a refused
    // target it is 0 and the text is left empty, so a caller can test either.
    EXPECT_EQ(length, c.expected.size());
  }
}

}  // namespace
