// Packages that are damaged or unusual, with the code each gives, and the input checks
// made before the package is opened.
#include <gtest/gtest.h>

#include "import/import_test_support.h"

namespace {

using namespace importtest;

// Holds only the Default for rels and no Override. With the package relationships erased too, as
// in noMain, nothing in the package points to the main document any more.
constexpr const char* kMainOverrideOnly =
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(</Types>)";

// The target is pasted into the attribute as it stands, so it must already be valid XML and
// percent-encoded the way the case wants it.
std::string RelsTo(const std::string& target) {
  return R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target=")" +
         target + R"("/></Relationships>)";
}

struct Case {
  const char* name;
  Parts parts;
  uint16_t code;
};

// Each case starts from MinimalParts and breaks or bends one aspect of the package, so the code
// can be put down to that change alone. In this table 1 stands for a package without a usable main
// document, 2 for malformed XML and 0 for oddities the import tolerates.
TEST(DamagedPackages, EachGivesItsCode) {
  const std::string para = "<w:p><w:r><w:t>x</w:t></w:r></w:p>";
  Parts noBody = MinimalParts("");
  noBody["word/document.xml"] =
      R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"/>)";
  Parts wrongRoot = MinimalParts("");
  // The XML is well formed and even has a w:body; only the root's name is wrong. That is why the
  // code is 1 and not the 2 of malformed XML.
  wrongRoot["word/document.xml"] =
      R"(<w:hdr xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body/></w:hdr>)";
  Parts malformedDocument = MinimalParts(para);
  // Dropping the last five bytes leaves the markup cut off near its end, after the paragraph has
  // been read.
  malformedDocument["word/document.xml"].resize(malformedDocument["word/document.xml"].size() - 5);
  Parts malformedTypes = MinimalParts(para);
  malformedTypes["[Content_Types].xml"] = "<Types><Default";
  Parts malformedRels = MinimalParts(para);
  // The inner Relationship is never closed, so the end tag that follows does not match.
  malformedRels["_rels/.rels"] = "<Relationships xmlns='x'><Relationship></Relationships>";
  Parts noTypes = MinimalParts(para);
  noTypes.erase("[Content_Types].xml");
  Parts noMain = MinimalParts(para);
  noMain.erase("_rels/.rels");
  noMain["[Content_Types].xml"] = kMainOverrideOnly;
  Parts mainMissing = MinimalParts(para);
  // The relationships still name word/document.xml, so the lookup gets as far as the part name and
  // fails there.
  mainMissing.erase("word/document.xml");
  Parts withoutRels = MinimalParts(para);
  withoutRels.erase("_rels/.rels");
  Parts unknownElements = MinimalParts(
      R"(<w:p><w:r><w:futureThing><w:t>lost</w:t></w:futureThing><w:t>kept</w:t></w:r></w:p><x:y xmlns:x="urn:other"><w:p/></x:y>)");
  // The relationships name styles.xml and numbering.xml, but neither part is added to the package.
  Parts missingOptional = MinimalParts(para);
  missingOptional["word/_rels/document.xml.rels"] =
      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
      R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering" Target="numbering.xml"/>)"
      R"(</Relationships>)";
  Parts otherCase = MinimalParts(para);
  // The part stays stored as word/document.xml; only the target changes case. Package part names
  // are compared without regard to ASCII case.
  otherCase["_rels/.rels"] = RelsTo("Word/Document.XML");
  Parts percentEncoded = MinimalParts(para);
  percentEncoded.erase("word/document.xml");
  // The archive entry holds a real space while the target writes it as %20, so the two match only
  // after decoding.
  percentEncoded["word/main doc.xml"] = Document(para);
  percentEncoded["_rels/.rels"] = RelsTo("word/main%20doc.xml");

  const Case cases[] = {
      {"no [Content_Types].xml", noTypes, 1},
      {"no main document", noMain, 1},
      {"main document named but absent", mainMissing, 1},
      {"root is not w:document", wrongRoot, 1},
      {"no w:body", noBody, 1},
      {"malformed main document", malformedDocument, 2},
      {"malformed content types", malformedTypes, 2},
      {"malformed relationships", malformedRels, 2},
      {"no package relationships: the main Override is used", withoutRels, 0},
      {"unknown elements and namespaces are skipped", unknownElements, 0},
      {"missing styles and numbering are ignored", missingOptional, 0},
      {"part name in another ASCII case", otherCase, 0},
      {"percent-encoded part name", percentEncoded, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = ImportParts(c.parts);
    EXPECT_EQ(r.code, c.code);
    // Ties both directions together: a failed import must leave no block, and a successful one
    // must give a block.
    EXPECT_EQ(r.block.empty(), c.code != 0);
  }
}

TEST(DamagedPackages, BytesThatAreNoZipArchive) {
  std::vector<uint8_t> text(600, 'a');
  EXPECT_EQ(ImportBytes(text).code, 1);
  std::vector<uint8_t> compound(1024, 0);
  const uint8_t signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  // Only the first eight bytes differ from zero. A recognisable signature of another format must
  // give the same code as plain text.
  std::copy(std::begin(signature), std::end(signature), compound.begin());
  EXPECT_EQ(ImportBytes(compound).code, 1);
}

TEST(DamagedPackages, PartThatCannotBeInflated) {
  ziptest::Archive a;
  for (const auto& [name, text] : MinimalParts("<w:p/>")) {
    auto e = ziptest::MakeEntry(name, ziptest::Bytes(text));
    // Only the stored bytes are replaced, after MakeEntry has filled in the rest of the entry. In
    // deflate a first byte of 0xFF announces block type 3, which is reserved, so decoding fails at
    // the first block. The expected 4 differs from the 2 given for XML that inflates but does not
    // parse.
    if (name == "word/document.xml") e.stored = std::vector<uint8_t>(e.Data().size(), 0xFF);
    a.entries.push_back(e);
  }
  EXPECT_EQ(ImportBytes(a.Build()).code, 4);
}

TEST(DamagedPackages, KeptTextOfSkippedElements) {
  const auto r = ImportParts(MinimalParts(
      R"(<w:p><w:r><w:futureThing><w:t>lost</w:t></w:futureThing><w:t>kept</w:t></w:r></w:p>)"));
  ASSERT_EQ(r.code, 0);
  // An unknown element is dropped with its whole content, so "lost" is gone and the sibling text
  // stays. The final zero is appended separately because a literal passed without a length would
  // end at it.
  EXPECT_EQ(ReadHostDocument(r.block).text, std::u16string(u"kept\n") + u'\0');
}

}  // namespace
