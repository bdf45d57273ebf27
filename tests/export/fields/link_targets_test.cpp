// Link targets as the package carries them: relative to the document's folder on the same
// root, else absolute; file URLs as the paths they name when a plain path exists.
#include <gtest/gtest.h>

#include "export/fields/link_targets.h"

namespace kw {
namespace {

// Turns one link target at a time into the form stored in the package and compares it with the
// expected text. Target parses the document's folder first, as the relative form is worked out
// against those components; with an empty folder they stay default-constructed and full paths
// remain absolute. The target string is rewritten in place, and the call returns its new length.
std::u16string Target(std::u16string folder, std::u16string target, uint32_t* length = nullptr) {
  UriComponents location;
  if (!folder.empty()) ParseUri(folder, location, kUriOptionBaseDirectory | kUriOptionKeepLastSegment);
  const uint32_t n = MakeRelationshipTarget(target, folder, location);
  if (length) *length = n;
  return target;
}

// Makes the UTF-16 strings readable in failure messages. It encodes unit by unit, which suits
// these tables because they hold no surrogate pairs.
std::string Utf8(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      // U+00E9 gives 0xC0 | 3 = C3, then 0x80 | 0x29 = A9.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// From "C:\Docs\" the target "C:\Other\b.txt" goes up one folder and down again: "..\Other\b.txt".
// Another drive, server or scheme shares no root and keeps the full form.
TEST(LinkTargets, RelativeOnTheSameRootElseAbsolute) {
  struct Case {
    std::u16string folder, target, result;
  };
  const std::u16string docs = u"C:\\Docs\\";
  const std::u16string unc = u"\\\\srv\\share\\docs\\";
  const std::u16string web = u"http://example.com/docs/";
  // File paths ignore ASCII case and come out with '\'. Web addresses keep '/' and ignore case
  // only in scheme and host, so "/Docs/" seen from "/docs/" is another folder and becomes
  // "../Docs/a.html". A target that is already relative only has its separators adjusted, even
  // without a folder.
  const Case cases[] = {
      {docs, u"C:\\Docs\\Images\\a.png", u"Images\\a.png"},
      {docs, u"C:\\Other\\b.txt", u"..\\Other\\b.txt"},
      {docs, u"C:\\Docs\\Sub\\Deep\\f.txt", u"Sub\\Deep\\f.txt"},
      {docs, u"C:/Docs/Images/a.png", u"Images\\a.png"},
      {docs, u"c:\\docs\\IMAGES\\a.png", u"IMAGES\\a.png"},  // ASCII case does not count
      {docs, u"C:\\Docs\\a.txt#part", u"a.txt#part"},
      {docs, u"C:\\Docs\\", u"C:\\Docs\\"},  // the folder itself has no relative form
      {docs, u"D:\\x.txt", u"D:\\x.txt"},
      {docs, u"http://example.com/x", u"http://example.com/x"},
      {docs, u"mailto:someone@example.com", u"mailto:someone@example.com"},
      {docs, u"Images/a.png", u"Images\\a.png"},  // already relative
      {unc, u"\\\\srv\\share\\docs\\f.txt", u"f.txt"},
      {unc, u"\\\\SRV\\share\\other\\g.txt", u"..\\other\\g.txt"},
      {unc, u"\\\\other\\share\\x.txt", u"\\\\other\\share\\x.txt"},
      {unc, u"C:\\Docs\\a.txt", u"C:\\Docs\\a.txt"},
      {web, u"http://example.com/docs/p/q.html?x=1#f", u"p/q.html?x=1#f"},
      {web, u"http://example.com/img/a.png", u"../img/a.png"},
      {web, u"HTTP://EXAMPLE.COM/docs/a.html", u"a.html"},
      {web, u"https://example.com/docs/a.html", u"https://example.com/docs/a.html"},  // another scheme
      {web, u"http://other.org/docs/a.html", u"http://other.org/docs/a.html"},
      {web, u"http://example.com/Docs/a.html", u"../Docs/a.html"},  // addresses compare exactly
      {web, u"Images/a.png", u"Images/a.png"},
      {web, u"C:\\Docs\\a.txt", u"C:\\Docs\\a.txt"},
      {u"", u"C:\\Docs\\a.txt", u"C:\\Docs\\a.txt"},
      {u"", u"sub/a.txt", u"sub\\a.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.folder) + " " + Utf8(c.target));
    EXPECT_EQ(Utf8(Target(c.folder, c.target)), Utf8(c.result));
  }
}

// Decoding comes before the comparison with the folder, so "My%20File.txt" ends as the relative
// "My File.txt". Escapes are read as UTF-8: %C3%A9 is the single character U+00E9.
TEST(LinkTargets, FileUrlsBecomeTheirDecodedPathsWhenOneExists) {
  struct Case {
    std::u16string folder, target, result;
  };
  const std::u16string docs = u"C:\\Docs\\";
  // Decoding %2F would turn one file name into a folder and a file, so such an address stays as it
  // is; the same holds for an encoded quote, NUL, backslash or line feed. A folder given as a file
  // URL still matches a plain path on the same drive, with its own %20 read as a space.
  const Case cases[] = {
      {docs, u"file:///C:/Docs/My%20File.txt", u"My File.txt"},
      {docs, u"file:///C:/Other/%C3%A9.txt", u"..\\Other\\\u00E9.txt"},
      {docs, u"file:///D:/x%20y.txt", u"D:\\x y.txt"},
      {docs, u"file://///srv/share/a%20b.txt", u"\\\\srv\\share\\a b.txt"},
      {u"", u"file:///C:/Docs/a%20b.txt#p1", u"C:\\Docs\\a b.txt#p1"},
      {u"file:///C:/Docs/", u"C:\\Docs\\Sub\\a.txt", u"Sub/a.txt"},  // an address location keeps '/'
      {u"file:///C:/My%20Docs/", u"C:\\My Docs\\a.txt", u"a.txt"},
      // No plain path names these: the address stays.
      {docs, u"file:///C:/Docs/a%22b.txt", u"file:///C:/Docs/a%22b.txt"},
      {docs, u"file:///C:/Docs/a%00b.txt", u"file:///C:/Docs/a%00b.txt"},
      {docs, u"file:///C:/Docs/a%2Fb.txt", u"file:///C:/Docs/a%2Fb.txt"},
      {docs, u"file:///C:/Docs/a%5cb.txt", u"file:///C:/Docs/a%5cb.txt"},
      {docs, u"file:///C:/Docs/a%0Ab.txt", u"file:///C:/Docs/a%0Ab.txt"},
      // A path with "%20" is a path: nothing is decoded.
      {docs, u"C:\\Docs\\a%20b.txt", u"a%20b.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.folder) + " " + Utf8(c.target));
    EXPECT_EQ(Utf8(Target(c.folder, c.target)), Utf8(c.result));
  }
}

TEST(LinkTargets, AnUnusableTargetBecomesEmpty) {
  for (const char16_t* target : {u"", u"\\\\?\\C:\\x", u"#"}) {
    // Starts at a nonzero value so that the check for 0 proves the length was really set.
    uint32_t length = 7;
    EXPECT_EQ(Target(u"C:\\Docs\\", target, &length), u"");
    EXPECT_EQ(length, 0u);
  }
}

}  // namespace
}  // namespace kw
