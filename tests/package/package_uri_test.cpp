// Splitting part names and forming relationship targets.
#include "package/package_uri.h"

#include <gtest/gtest.h>

namespace {

// Narrows unit by unit so that gtest can compare and print plain strings; this keeps the text
// intact only for ASCII, which all names here are.
std::string N(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// A split needs a dot after the last slash and at least five characters. "/wo.rd/document" has its
// dot in the folder, so folder and file name stay empty, though the relative name is still given.
// The relative forms drop the leading slash; "word/document.xml" has none, so it is split but has
// no relative forms.
TEST(PackageUri, SplitsIntoFolderAndFileName) {
  const struct {
    std::u16string_view name;
    const char* folder;
    const char* file;
    const char* relativeName;
    const char* relativeFolder;
  } cases[] = {
      {u"/word/document.xml", "/word/", "document.xml", "word/document.xml", "word/"},
      {u"/", "", "", "", ""},
      {u"/a.b", "", "", "a.b", ""},        // four characters: not split
      {u"/ab.c", "/", "ab.c", "ab.c", ""},  // five: split, folder "/" has no relative form
      {u"/wo.rd/document", "", "", "wo.rd/document", ""},
      {u"/word/media", "", "", "word/media", ""},
      {u"word/document.xml", "word/", "document.xml", "", ""},
      {u"/customXml/item1.xml", "/customXml/", "item1.xml", "customXml/item1.xml", "customXml/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(N(std::u16string(c.name)));
    PackageUri uri(c.name, PackageUriKind::kPart);
    EXPECT_EQ(N(uri.FullName()), N(std::u16string(c.name)));
    EXPECT_EQ(N(uri.Folder()), c.folder);
    EXPECT_EQ(N(uri.FileName()), c.file);
    EXPECT_EQ(N(uri.RelativeName()), c.relativeName);
    EXPECT_EQ(N(uri.RelativeFolder()), c.relativeFolder);
  }
}

TEST(PackageUri, ExternalNamesGetASchemeOnlyWhenTheyHaveNone) {
  const struct {
    std::u16string_view name;
    const char* full;
  } cases[] = {
      {u"C:\\docs\\a b.docx", "file:///C:\\docs\\a b.docx"},
      {u"\\\\server\\share\\x.doc", "\\\\server\\share\\x.doc"},
      {u"https://example.com/x", "https://example.com/x"},
      {u"mailto:someone@example.com", "mailto:someone@example.com"},
      {u"www.example.com", "http://www.example.com"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.full);
    EXPECT_EQ(N(PackageUri(c.name, PackageUriKind::kExternal).FullName()), c.full);
  }
  // The prefix depends on the kind, not on the text alone: the same name as a part stays bare.
  EXPECT_EQ(N(PackageUri(u"www.example.com", PackageUriKind::kPart).FullName()), "www.example.com");
  PackageUri copy = PackageUri(u"/word/styles.xml", PackageUriKind::kPart);
  // Self-assignment must keep the strings; an assignment that cleared its target before copying
  // would lose them.
  copy = copy;
  EXPECT_EQ(N(copy.FileName()), "styles.xml");
}

// A target inside the source's folder loses that folder, so from "/word/document.xml" the part
// "/word/media/image1.png" becomes "media/image1.png"; one outside it keeps its absolute name.
// What cannot be formed gives an empty string instead of an exception, so callers have to test for
// it.
TEST(FormatRelationshipTarget, IsRelativeToTheSourceFolder) {
  const PackageUri root(u"/", PackageUriKind::kPart);
  const PackageUri document(u"/word/document.xml", PackageUriKind::kPart);
  // No dot in the last segment, so this name is not split and its folder is empty. The root "/"
  // has an empty folder too, yet it can be a source.
  const PackageUri noFolder(u"/word/media", PackageUriKind::kPart);
  const struct {
    const char* what;
    // A reference, so the three sources above must outlive the table.
    const PackageUri& source;
    PackageUri target;
    TargetMode mode;
    const char* text;
  } cases[] = {
      {"package to document", root, {u"/word/document.xml", PackageUriKind::kPart}, TargetMode::kInternal,
       "word/document.xml"},
      {"document to styles", document, {u"/word/styles.xml", PackageUriKind::kPart}, TargetMode::kInternal,
       "styles.xml"},
      {"document to media", document, {u"/word/media/image1.png", PackageUriKind::kPart}, TargetMode::kInternal,
       "media/image1.png"},
      {"outside the folder", document, {u"/customXML/item1.xml", PackageUriKind::kPart}, TargetMode::kInternal,
       "/customXML/item1.xml"},
      {"external with spaces", document, {u"C:\\my  docs\\a.doc", PackageUriKind::kExternal},
       TargetMode::kExternal, "file:///C:\\my%20%20docs\\a.doc"},
      {"percent kept", document, {u"http://x/a%20b c", PackageUriKind::kExternal}, TargetMode::kExternal,
       "http://x/a%20b%20c"},
      {"source without folder", noFolder, {u"/word/styles.xml", PackageUriKind::kPart}, TargetMode::kInternal, ""},
      {"unset mode", document, {u"/word/styles.xml", PackageUriKind::kPart}, TargetMode::kUnset, ""},
      {"target kind not set", document, {u"/word/styles.xml", PackageUriKind::kNotSet}, TargetMode::kInternal, ""},
      {"target kind 2", document, {u"/word/styles.xml", static_cast<PackageUriKind>(2)}, TargetMode::kInternal, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(N(FormatRelationshipTarget(c.source, c.target, c.mode)), c.text);
  }
}

// The search goes on behind the inserted text. With "a" replaced by "aa", rescanning would find a
// new match in each insertion and never end; instead "aaa" gives exactly six letters.
TEST(ReplaceAll, NeverRescansInsertedText) {
  std::u16string s = u"a  b";
  ReplaceAll(u" ", u"%20", s);
  EXPECT_EQ(s, u"a%20%20b");
  s = u"aaa";
  ReplaceAll(u"a", u"aa", s);
  EXPECT_EQ(s, u"aaaaaa");
  // An empty pattern would match at every position, so it must leave the text alone.
  ReplaceAll(u"", u"x", s);
  EXPECT_EQ(s, u"aaaaaa");
}

}  // namespace
