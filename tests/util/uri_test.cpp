/*
 * Exercises ParseUri, which rewrites a text in place and fills UriComponents with offsets into the
 * rewritten text, along with percent decoding and the resolving of dot segments. The offsets are
 * meaningful only next to the edited text, so the helpers keep both together and cut components
 * out for comparison. The dot-segment code is held against a slow reference on random paths, then
 * against fixed cases and very long inputs.
 */
#include "util/uri.h"

#include <gtest/gtest.h>

#include <random>

#include <string>

namespace kw {
namespace {

// Narrows a text for failure messages; units from 0x80 up become a question mark.
std::string N(std::u16string_view s) {
  std::string r;
  for (char16_t c : s) r += c < 0x80 ? static_cast<char>(c) : '?';
  return r;
}

// Holds the rewritten text beside its components, because the offsets index this text and not the
// input.
struct Parsed {
  std::u16string text;
  UriComponents c;
};
// Works on a copy, since parsing may insert, replace or drop characters.
Parsed Parse(std::u16string_view in, uint32_t options = 0) {
  Parsed p{std::u16string(in), {}};
  ParseUri(p.text, p.c, options);
  return p;
}
// A start past the end makes substr throw, so a wildly wrong offset fails the test instead of
// reading outside the text.
std::u16string_view Slice(const Parsed& p, uint32_t start, uint32_t length) {
  return std::u16string_view(p.text).substr(start, length);
}

TEST(ParseUri, DriveLetterPaths) {
  auto p = Parse(u"C:");
  EXPECT_EQ(p.text, u"C:/");
  EXPECT_EQ(p.c.kind, UriKind::kDrivePath);
  // The added slash sits at index 2, so the empty path starts at 3, just behind it.
  EXPECT_EQ(p.c.pathStart, 3u);
  EXPECT_EQ(p.c.pathLength, 0u);
  p = Parse(u"d:dir\\file.txt");
  EXPECT_EQ(p.text, u"d:/dir/file.txt");
  EXPECT_EQ(Slice(p, p.c.pathStart, p.c.pathLength), u"dir/file.txt");
  EXPECT_EQ(p.c.schemeLength, 1u);
  EXPECT_EQ(p.c.schemeSeparator, 1u);
  p = Parse(u"C:\\a b\\x.doc#frag");
  EXPECT_EQ(p.text, u"C:/a b/x.doc#frag");
  // The main part stops before the fragment mark: "C:/a b/x.doc" is 12 units.
  EXPECT_EQ(p.c.mainLength, 12u);
  EXPECT_EQ(Slice(p, p.c.fragmentStart, p.c.fragmentLength), u"frag");
  EXPECT_EQ(p.c.flags, kUriHasSpaceOrControl);
  // The base directory keeps everything up to the last slash, leaving "dir/" with its 4 units as
  // the path.
  p = Parse(u"C:\\dir\\file.doc", kUriOptionBaseDirectory);
  EXPECT_EQ(p.text, u"C:/dir/");
  EXPECT_EQ(p.c.pathLength, 4u);
}

TEST(ParseUri, UncPaths) {
  auto p = Parse(u"\\\\server\\share\\file.doc");
  EXPECT_EQ(p.c.kind, UriKind::kUncPath);
  EXPECT_EQ(p.text, u"//server/share/file.doc");
  // The marker is the index of the second slash, so the authority begins one unit after it.
  EXPECT_EQ(p.c.authorityMarker, 1u);
  EXPECT_EQ(p.c.authorityLength, 6u);
  EXPECT_EQ(Slice(p, p.c.pathStart, p.c.pathLength), u"share/file.doc");
  p = Parse(u"\\\\server");
  EXPECT_EQ(p.c.kind, UriKind::kUncPath);
  EXPECT_EQ(p.c.authorityLength, 6u);
  // A start of 0 is how a missing path is reported here.
  EXPECT_EQ(p.c.pathStart, 0u);
  for (std::u16string_view bad : {u"\\\\?\\C:\\x", u"\\\\\\x", u"\\\\"}) {
    EXPECT_EQ(Parse(bad).c.kind, UriKind::kNotAccepted) << N(bad);
  }
}

TEST(ParseUri, HttpComponents) {
  auto p = Parse(u"http://user@example.com:8080/a/b.htm?x=1#top");
  EXPECT_EQ(p.c.kind, UriKind::kWithScheme);
  EXPECT_EQ(p.c.scheme, 1);
  EXPECT_EQ(p.c.schemeLength, 4u);
  EXPECT_EQ(p.c.authorityMarker, 6u);
  EXPECT_EQ(Slice(p, p.c.authorityMarker + 1, p.c.authorityLength), u"user@example.com:8080");
  // The host offset counts from the start of the authority and skips "user@". The port length of 5
  // includes the colon of ":8080".
  EXPECT_EQ(p.c.hostOffset, 5u);
  EXPECT_EQ(p.c.portLength, 5u);
  EXPECT_EQ(p.c.port, 8080u);
  EXPECT_EQ(Slice(p, p.c.pathStart, p.c.pathLength), u"a/b.htm");
  EXPECT_EQ(Slice(p, p.c.queryStart, p.c.queryLength), u"x=1");
  EXPECT_EQ(Slice(p, p.c.fragmentStart, p.c.fragmentLength), u"top");
  // Scheme and slashes take 7 units, the authority 21 and "/a/b.htm" 8, which makes 36 before the
  // question mark.
  EXPECT_EQ(p.c.mainLength, 36u);
  EXPECT_EQ(p.c.length, p.text.size());
  EXPECT_EQ(Parse(u"HTTPS://h/").c.scheme, 2);
  // A question mark ends the authority even when no slash came first.
  p = Parse(u"http://host?q");
  EXPECT_EQ(p.c.authorityLength, 4u);
  EXPECT_EQ(p.c.pathStart, 0u);
}

TEST(ParseUri, OpaqueAndUnknownSchemes) {
  auto p = Parse(u"mailto:someone@example.com");
  EXPECT_EQ(p.c.kind, UriKind::kWithScheme);
  EXPECT_EQ(p.c.scheme, -1);
  EXPECT_EQ(p.c.flags, kUriOpaque);
  // An opaque address has no directory to cut back to, so asking for one makes the parse fail.
  EXPECT_EQ(Parse(u"mailto:someone@example.com", kUriOptionBaseDirectory).c.kind, UriKind::kNotAccepted);
  p = Parse(u"ftp://host/dir/f");
  EXPECT_EQ(p.c.scheme, -1);
  EXPECT_EQ(p.c.flags, 0u);
  EXPECT_EQ(p.c.port, 0u);
  EXPECT_EQ(Parse(u"x-y.z+1:/p").c.kind, UriKind::kWithScheme);
}

TEST(ParseUri, FileForms) {
  // The spellings are brought to one form per kind: a drive path gets three slashes (kind 1), a
  // server path gets five (kind 2). A bar after the drive letter becomes a colon, and a leading
  // localhost is dropped once, so a second localhost is taken as the server name.
  const struct {
    std::u16string_view in, out;
    uint32_t fileKind;
  } cases[] = {
      {u"file://localhost/C:/dir/a.doc", u"file:///C:/dir/a.doc", 1},
      {u"file:C|", u"file:///C:/", 1},
      {u"file:c|\\x", u"file:///c:/x", 1},
      {u"file://server/share", u"file://///server/share", 2},
      {u"file:\\\\server\\share", u"file://///server/share", 2},
      {u"file:////////C:/x", u"file:///C:/x", 1},
      {u"FILE:///C:/x", u"FILE:///C:/x", 1},
      {u"file://localhost/localhost/x", u"file://///localhost/x", 2},
      {u"file:///:C:/x", u"file:///C:/x", 1},
      {u"file://localhost:/C:/x", u"file:///C:/x", 1},
  };
  for (const auto& c : cases) {
    auto p = Parse(c.in);
    EXPECT_EQ(p.text, c.out) << N(c.in);
    EXPECT_EQ(p.c.fileKind, c.fileKind) << N(c.in);
    EXPECT_EQ(p.c.flags & kUriFileScheme, kUriFileScheme);
    EXPECT_EQ(p.c.scheme, 0);
  }
}

TEST(ParseUri, BaseDirectory) {
  auto p = Parse(u"http://h/dir/page.htm?q#f", kUriOptionBaseDirectory);
  EXPECT_EQ(p.text, u"http://h/dir/");
  EXPECT_EQ(p.c.length, p.text.size());
  EXPECT_EQ(p.c.queryStart, 0u);
  EXPECT_EQ(p.c.fragmentStart, 0u);
  // Keeping the last segment treats it as a directory: a slash is appended, and "dir/page.htm/"
  // has 13 units.
  p = Parse(u"http://h/dir/page.htm", kUriOptionBaseDirectory | kUriOptionKeepLastSegment);
  EXPECT_EQ(p.text, u"http://h/dir/page.htm/");
  EXPECT_EQ(p.c.pathLength, 13u);
  EXPECT_EQ(p.c.mainLength, p.text.size());
  p = Parse(u"http://h/page", kUriOptionBaseDirectory);
  EXPECT_EQ(p.text, u"http://h/");
  // With no path after the host, no slash is added; the path is empty and its start is the index
  // of the second slash.
  p = Parse(u"http://host", kUriOptionBaseDirectory);
  EXPECT_EQ(p.text, u"http://host");
  EXPECT_EQ(p.c.pathStart, 6u);
  EXPECT_EQ(p.c.pathLength, 0u);
  EXPECT_EQ(Parse(u"dir/file", kUriOptionBaseDirectory).c.kind, UriKind::kNotAccepted);
  // Marking cuts off query and fragment and leaves a flag behind.
  p = Parse(u"a/b?q#f", kUriOptionMark);
  EXPECT_EQ(p.text, u"a/b");
  EXPECT_EQ(p.c.flags, kUriMarked);
}

TEST(ParseUri, RelativeReferences) {
  // A query or fragment mark with nothing after it is removed from the text. In "a?#b" the
  // question mark goes, which moves the fragment start from 3 to 2.
  auto p = Parse(u"media\\image1.png?");
  EXPECT_EQ(p.c.kind, UriKind::kRelative);
  EXPECT_EQ(p.text, u"media/image1.png");
  EXPECT_EQ(p.c.queryStart, 0u);
  EXPECT_EQ(p.c.pathStart, 0u);
  EXPECT_EQ(p.c.pathLength, 16u);
  p = Parse(u"../a.doc#");
  EXPECT_EQ(p.text, u"../a.doc");
  EXPECT_EQ(p.c.kind, UriKind::kRelative);
  p = Parse(u"a?#b");
  EXPECT_EQ(p.text, u"a#b");
  EXPECT_EQ(p.c.fragmentStart, 2u);
  EXPECT_EQ(Slice(p, p.c.fragmentStart, p.c.fragmentLength), u"b");
  p = Parse(u"/word/document.xml");
  EXPECT_EQ(p.c.pathStart, 1u);
  EXPECT_EQ(p.c.pathLength, 17u);
  p = Parse(u"//host/x");
  EXPECT_EQ(p.c.authorityMarker, 1u);
  EXPECT_EQ(p.c.authorityLength, 4u);
  // Removing the lone mark leaves nothing, so this is refused like the empty text, while "#x"
  // still has a fragment to refer to.
  EXPECT_EQ(Parse(u"#").c.kind, UriKind::kNotAccepted);
  EXPECT_EQ(Parse(u"").c.kind, UriKind::kNotAccepted);
  EXPECT_EQ(Parse(u"#x").c.kind, UriKind::kRelative);
}

TEST(ParseUri, CharacterFlags) {
  // One input raises four flags: the space, "%zz" without hex digits, the valid "%41" and the
  // letter beyond ASCII.
  auto p = Parse(u"a b%zz%41\u00e9");
  EXPECT_EQ(p.c.flags, kUriHasSpaceOrControl | kUriHasBadPercent | kUriHasPercentEscape | kUriHasNonAscii);
  EXPECT_EQ(Parse(u"a%4").c.flags, kUriHasBadPercent);
  EXPECT_EQ(Parse(u"\\\\?\\x y").c.flags, kUriHasSpaceOrControl);  // also for kind 0
}

TEST(PercentDecode, DecodesEscapesAndUtf8) {
  // Neighbouring escapes are read together as UTF-8, and where that fails each byte becomes the
  // unit of the same value. An escaped NUL stays as written and also splits the sequence around
  // it, so C3 and A9 on its two sides stand alone.
  const std::pair<std::u16string_view, std::u16string_view> cases[] = {
      {u"a b%zz%41", u"a b%zzA"},
      {u"%C3%A9t%C3%A9", u"\u00e9t\u00e9"},
      {u"%E2%82%AC", u"\u20ac"},
      {u"%F0%9F%98%80", u"\U0001F600"},
      {u"%e9t%e9", u"\u00e9t\u00e9"},        // not UTF-8: each byte stands for itself
      {u"%C3%28", u"\u00c3("},
      {u"%ED%A0%80", u"\u00ed\u00a0\u0080"},  // an encoded surrogate is not UTF-8
      {u"%C3", u"\u00c3"},
      {u"a%00b", u"a%00b"},
      {u"%C3%00%A9", u"\u00c3%00\u00a9"},
      {u"%", u"%"},
      {u"%4", u"%4"},
      {u"%%41", u"%A"},
      {u"%2F%2e", u"/."},
  };
  for (auto [in, out] : cases) {
    std::u16string s(in);
    PercentDecodeInPlace(s);
    EXPECT_EQ(s, out) << N(in);
  }
  std::u16string link = u"file:///C:/M%C3%BCller/a%20b.doc";
  ParseAndDecodeUri(link);
  EXPECT_EQ(link, u"file:///C:/M\u00fcller/a b.doc");
  std::u16string plain = u"http://h/a b";
  ParseAndDecodeUri(plain);
  EXPECT_EQ(plain, u"http://h/a b");
}

// The resolving as first written (a search and an erase per segment), which the one-pass
// form must match.
void ReferenceRemoveDotSegments(std::u16string& path) {
  // Erasing two units leaves the second slash at the same position, so searching again from there
  // finds a following "/./" as well.
  for (size_t pos = path.find(u"/./"); pos != std::u16string::npos; pos = path.find(u"/./", pos)) path.erase(pos, 2);
  if (path.size() >= 2 && path.compare(path.size() - 2, 2, u"/.") == 0) path.pop_back();
  // Starting at 1 leaves a leading "/../" alone, since no segment stands before it, and keeps dots
  // - 1 below from wrapping.
  size_t from = 1;
  for (;;) {
    const size_t dots = path.size() > from ? path.find(u"/../", from) : std::u16string::npos;
    if (dots == std::u16string::npos) break;
    const size_t slash = path.rfind(u'/', dots - 1);
    if (slash == std::u16string::npos || dots == 0) break;
    const size_t segStart = slash + 1;
    // A ".." that could not be resolved must not be eaten by the next one, so the search moves
    // past it.
    if (path.compare(segStart, dots - segStart, u"..") == 0 && dots - segStart == 2) {
      from = dots + 1;
      continue;
    }
    // Removes the segment together with the dots and their slash: "/a/b/c/../../d" loses "c/../"
    // and becomes "/a/b/../d". The search then restarts, because the join can form a new match
    // further left.
    path.erase(segStart, dots + 4 - segStart);
    from = 1;
  }
  // A closing "/.." has no slash behind it, so the loop misses it. "/a/b/.." is cut to "/a/",
  // while "a/.." stays because no slash precedes its first segment.
  if (path.size() >= 4 && path.compare(path.size() - 3, 3, u"/..") == 0) {
    const size_t dots = path.size() - 3;
    const size_t slash = dots == 0 ? std::u16string::npos : path.rfind(u'/', dots - 1);
    if (slash != std::u16string::npos && !(dots - slash - 1 == 2 && path.compare(slash + 1, 2, u"..") == 0)) {
      path.erase(slash + 1);
    }
  }
}

TEST(RemoveDotSegments, OnePassAgreesWithTheSearchAndErase) {
  std::mt19937 random(7);
  // Slash and dot appear twice to make dot segments frequent in paths of at most 13 units. The
  // fixed seed makes a failure repeatable.
  const char16_t alphabet[] = {u'/', u'/', u'.', u'.', u'a', u'b'};
  for (int round = 0; round < 200000; ++round) {
    std::u16string in;
    const size_t n = random() % 14;
    for (size_t i = 0; i < n; ++i) in.push_back(alphabet[random() % 6]);
    std::u16string expected = in, actual = in;
    ReferenceRemoveDotSegments(expected);
    RemoveDotSegments(actual);
    ASSERT_EQ(actual, expected) << N(in);
  }
}

TEST(RemoveDotSegments, ManyDotSegmentsCostTheirLength) {
  std::u16string dots = u"/a";
  // An erase per segment would move the long tail each time and grow with the square of the
  // length.
  for (int i = 0; i < 500000; ++i) dots += u"/.";
  dots += u"/b";
  RemoveDotSegments(dots);
  EXPECT_EQ(dots, u"/a/b");
  std::u16string pairs = u"/a";
  for (int i = 0; i < 300000; ++i) pairs += u"/x/..";
  pairs += u"/b";
  RemoveDotSegments(pairs);
  EXPECT_EQ(pairs, u"/a/b");
}

TEST(ParseUri, FileUrlSeparatorsWithoutLettersGoAtOnce) {
  // Colons, bars and slashes ahead of the drive letter carry no name, so the whole run collapses
  // into the usual three slashes.
  std::u16string mixed = u"file:/:/|/c:/x";
  UriComponents c;
  ParseUri(mixed, c, 0);
  EXPECT_EQ(mixed, u"file:///c:/x");
  EXPECT_EQ(c.fileKind, 1u);
  // A long run of them costs its length.
  std::u16string colons = u"file:" + std::u16string(400000, u':') + u"/C:/a";
  ParseUri(colons, c, 0);
  EXPECT_EQ(colons, u"file:///C:/a");
  EXPECT_EQ(c.kind, UriKind::kWithScheme);
}

TEST(RemoveDotSegments, Cases) {
  // Leading ".." segments with nothing to remove survive, as in "/x/../../y": the first pair
  // cancels "x", the second is left, and the result is "/../y".
  const std::pair<std::u16string_view, std::u16string_view> cases[] = {
      {u"/word/../media/./a.png", u"/media/a.png"},
      {u"../a/../b", u"../b"},
      {u"/a/b/c/../../d", u"/a/d"},
      {u"a/b/c/../../d", u"a/d"},
      {u"/a/b/..", u"/a/"},
      {u"/../a", u"/../a"},
      {u"a/../../b", u"a/../../b"},
      {u"/a/./././b", u"/a/b"},
      {u"/a/.", u"/a/"},
      {u"/../../a/../b", u"/../../b"},
      {u"/x/../../y", u"/../y"},
      {u"/../..", u"/../.."},
      {u"a/..", u"a/.."},
      {u"", u""},
      {u"/media/image.png", u"/media/image.png"},
  };
  for (auto [in, out] : cases) {
    std::u16string s(in);
    RemoveDotSegments(s);
    EXPECT_EQ(s, out) << N(in);
  }
}

}  // namespace
}  // namespace kw
