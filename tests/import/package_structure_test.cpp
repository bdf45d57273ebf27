// Content types, relationships and the parts related to the main document, as the import
// learns them before any content is read.
#include <gtest/gtest.h>

#include "import/import.h"
#include "import/import_test_support.h"

namespace {

using namespace importtest;

// An import object opened over a package, with its structure read.
struct Opened {
  // The import gets raw pointers into package, settings and slot. They are declared before it, so
  // they are destroyed after it; keep that order.
  std::vector<uint8_t> package;
  std::vector<uint8_t> settings = std::vector<uint8_t>(QX_SETTINGS_SIZE, 0);
  uint64_t slot = 0;
  std::unique_ptr<kw::CImport> import;

  // Goes as far as the content types and the package's own relationships. The main document is not
  // located here, so a test that needs its relationships calls LocateMainDocument itself.
  explicit Opened(const Parts& parts) : package(BuildPackage(parts)) {
    kw::StoreLE16(settings.data(), 1800);
    // ImportArguments carries only the pointer to the package bytes; their size travels in the
    // settings block.
    kw::StoreLE32(settings.data() + 234, static_cast<uint32_t>(package.size()));
    const kw::ImportArguments args{0, QX_INVALID_FILE, package.data(), &slot, settings.data(), 0};
    import = std::make_unique<kw::CImport>(args);
    import->OpenImportSource();
    import->ReadContentTypes();
    import->ReadPackageRelationships();
  }
};

// The bin extension has no Default and the Override for untyped.bin names no type, so neither
// route can supply one for that part.
constexpr const char* kTypes =
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="png" ContentType="image/png"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
    R"(<Override PartName="/word/untyped.bin"/>)"
    R"(</Types>)";

TEST(PackageStructure, ContentTypeOfAPartName) {
  Parts parts = MinimalParts("<w:p/>");
  // Replaces the entry from MinimalParts, so the expected codes depend on kTypes alone.
  parts["[Content_Types].xml"] = kTypes;
  Opened o(parts);
  auto& imp = *o.import;
  EXPECT_EQ(imp.GetPartContentType(u"/word/document.xml"), 21);
  EXPECT_EQ(imp.GetPartContentType(u"word/document.xml"), 21);  // "/" put in front
  EXPECT_EQ(imp.GetPartContentType(u"/media/a.PNG"), 47);       // the lower-case Default
  // Without an extension no Default can match, and no Override names this part.
  EXPECT_EQ(imp.GetPartContentType(u"/media/noextension"), -1);
  EXPECT_EQ(imp.GetPartContentType(u"/a.b/c"), -1);              // a "/" after the dot
  // An empty name does not count as unknown: it gives 65, not -1.
  EXPECT_EQ(imp.GetPartContentType(u""), 65);
  // An Override without a content type leaves the decision to the extension.
  EXPECT_EQ(imp.GetPartContentType(u"/word/untyped.bin"), -1);
}

TEST(PackageStructure, RelationshipTargetsAndLookups) {
  Parts parts = MinimalParts("<w:p/>");
  // Covers a repeated id, a backslash target, an unknown type and the literal target NULL in one
  // part.
  parts["word/_rels/document.xml.rels"] =
      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="..\media\image1.png"/>)"
      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
      R"(<Relationship Id="rId3" Type="urn:not-a-known-type" Target="x.xml"/>)"
      R"(<Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" Target="NULL" TargetMode="External"/>)"
      R"(</Relationships>)";
  Opened o(parts);
  auto& imp = *o.import;
  // Opened has read only the package-level relationships; the ids looked up below belong to the
  // main document, which must be located first.
  imp.LocateMainDocument();
  kw::RelationshipEntry r;
  ASSERT_TRUE(imp.FindRelationship(u"rId1", r));
  EXPECT_EQ(r.target, u"../media/image1.png");  // backslashes become slashes; first of two ids
  // Resolving rewrites its argument in place, so it works on a copy of the entry's target.
  std::u16string target = r.target;
  imp.ResolveRelationshipTarget(target);
  // The target is taken relative to /word/, the folder of the main document, and the ".." removes
  // that folder.
  EXPECT_EQ(target, u"/media/image1.png");
  EXPECT_FALSE(imp.FindRelationship(u"rId3", r));  // types not in the table are dropped
  ASSERT_TRUE(imp.FindRelationship(u"rId4", r));
  // The target NULL is stored as an empty string, but the entry itself stays and can be found,
  // unlike rId3.
  EXPECT_TRUE(r.target.empty());
  EXPECT_EQ(r.targetMode, 0);
  std::u16string absolute = u"/already/absolute.xml";
  imp.ResolveRelationshipTarget(absolute);
  // A target that starts with a slash is left as it is, without the main document's folder in
  // front.
  EXPECT_EQ(absolute, u"/already/absolute.xml");
}

TEST(PackageStructure, BackslashEntryNamesAreFound) {
  ziptest::Archive a;
  for (const auto& [name, text] : MinimalParts("<w:p><w:r><w:t>b</w:t></w:r></w:p>")) {
    // The loop binds the names as const, so the slashes are replaced in a copy.
    std::string n = name;
    for (char& c : n)
      if (c == '/') c = '\\';
    a.entries.push_back(ziptest::MakeEntry(n, ziptest::Bytes(text)));
  }
  const auto r = ImportBytes(a.Build());
  ASSERT_EQ(r.code, 0);
  // The final mark is appended as a character because a U+0000 inside the literal would end the
  // string when it is converted.
  EXPECT_EQ(ReadHostDocument(r.block).text, std::u16string(u"b\n") + u'\0');
}

TEST(PackageStructure, ExternalMainDocumentRelationshipIsNotUsed) {
  Parts parts = MinimalParts("<w:p><w:r><w:t>main</w:t></w:r></w:p>");
  // This takes the place of the whole package relationship part, so the external entry is the only
  // officeDocument relationship there is.
  parts["_rels/.rels"] =
      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="http://example.com/x.xml" TargetMode="External"/>)"
      R"(</Relationships>)";
  const auto r = ImportParts(parts);
  ASSERT_EQ(r.code, 0);  // the main Override is taken instead
  EXPECT_EQ(ReadHostDocument(r.block).text, std::u16string(u"main\n") + u'\0');
}

}  // namespace
