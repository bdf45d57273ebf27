// The package writer: what a save writes ([Content_Types].xml, relationship parts, parts),
// and what it refuses.
#include "package/wml_package.h"

#include <expat.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <map>
#include <string>

#include "frame/error.h"
#include "package/content_types.h"
#include "xml/dom_attributes.h"

namespace kw {
namespace {

// The expected texts are compared whole, so the single quotes and the CR LF count; the lines after
// the declaration end in LF alone.
const std::string kDeclaration = "<?xml version='1.0' encoding='UTF-8' standalone='yes'?>\r\n";
const std::string kRelBase = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// Relationship numbers come from a counter shared by all packages, so a test cannot know them
// beforehand and reads them from the relationship. Prefix and digits are ASCII, so narrowing loses
// nothing.
std::string Id(const CWmlPackageRelation* r) {
  const std::u16string id = r->IdText();
  return std::string(id.begin(), id.end());
}

// The parser is namespace-aware, so a prefix without a declaration fails too, not only broken
// markup. The final 1 marks the end of input; without it a cut-off document could still count as
// OK.
bool WellFormed(const std::string& xml) {
  XML_Parser parser = XML_ParserCreateNS("UTF-8", '|');
  const bool ok = XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_OK;
  XML_ParserFree(parser);
  return ok;
}

// The entries of the saved archive, read back through our own reader.
std::map<std::string, std::string> Entries(const CWmlPackage& package) {
  GlobalBlock block;
  const uint32_t size = package.GetArchive(block);
  EXPECT_GT(size, 0u);
  std::map<std::string, std::string> entries;
  // The check above only records a failure, since a fatal assertion cannot be used in a function
  // that returns a value; this return keeps an empty block from being read.
  if (size == 0) return entries;
  const auto* data = static_cast<const uint8_t*>(block.Lock());
  // The bytes are copied while the block is locked, because the pointer must not be used after
  // Unlock.
  std::vector<uint8_t> bytes(data, data + size);
  block.Unlock();
  ZipPackage zip;
  EXPECT_TRUE(zip.OpenFromMemory(bytes.data(), bytes.size()));
  for (const auto& [name, part] : zip.Entries()) {
    std::vector<uint8_t> out;
    EXPECT_EQ(part.GetData(out), ZipStatus::kOk) << name;
    entries[name] = std::string(out.begin(), out.end());
  }
  return entries;
}

// The smallest package that can be saved: a main document with a root element, and the package's
// own relationship to it. Tests add to it the thing they check, so a refused save comes from that
// addition.
struct Fixture {
  std::shared_ptr<CWmlPackage> package = CreatePackage();
  CWmlPackagePart* document = nullptr;
  CWmlPackageRelation* officeDocument = nullptr;

  Fixture() {
    document = package->AddPart(PackageUri(u"/word/document.xml", PackageUriKind::kPart), Id(ContentType::DocumentMain));
    // The last argument is the relationship number; 0 asks for the next one from the shared
    // counter.
    officeDocument = package->AddRelationship(PackageUri(u"/word/document.xml", PackageUriKind::kPart),
                                              TargetMode::kInternal, Id(RelationshipType::OfficeDocument), 0);
    CWmlDomTree* tree = document->GetDomTree();
    // The list names the namespaces declared on the root, which is where the xmlns:w of the saved
    // document comes from.
    tree->CreateRootElement(El::document, u"w", NamespaceUri(Ns::WordMain), {Ns::WordMain});
    AppendElement(tree, El::body, u"w");
    FinishAndFreeTree(tree);
  }
};

// Follows one package through a save and compares each entry byte for byte, after reading the
// archive back with the ZIP reader.
TEST(WmlPackage, SavesContentTypesRelationshipsAndParts) {
  Fixture f;
  const uint8_t png[] = {0x89, 'P', 'N', 'G'};
  CWmlPackagePart* image =
      f.package->AddPart(PackageUri(u"/word/media/image1.png", PackageUriKind::kPart), Id(ContentType::ImagePng));
  ASSERT_TRUE(image->SetData(png, sizeof png));
  CWmlPackageRelation* toImage = f.document->AddRelationship(
      PackageUri(u"/word/media/image1.png", PackageUriKind::kPart), TargetMode::kInternal, Id(RelationshipType::Image), 0);
  CWmlPackageRelation* link = f.document->AddRelationship(PackageUri(u"C:\\my docs\\a b.doc", PackageUriKind::kExternal),
                                                          TargetMode::kExternal, Id(RelationshipType::Hyperlink), 0);
  // The same extension twice must give a single Default, and one with path characters must give
  // none; the expected list below has one jfif line and nothing for "../x".
  f.package->AddMediaExtension(u"jfif");
  f.package->AddMediaExtension(u"jfif");
  f.package->AddMediaExtension(u"../x");
  ASSERT_TRUE(f.package->Save());
  EXPECT_FALSE(f.package->Save());  // once only

  const auto entries = Entries(*f.package);
  // Two parts, two relationship parts and the content types. The names come out sorted because a
  // map holds them ('[' before '_' before 'w'), so this says nothing about their order in the
  // archive.
  ASSERT_EQ(entries.size(), 5u);
  auto it = entries.begin();
  EXPECT_EQ((it++)->first, "[Content_Types].xml");
  EXPECT_EQ((it++)->first, "_rels/.rels");
  EXPECT_EQ((it++)->first, "word/_rels/document.xml.rels");
  EXPECT_EQ((it++)->first, "word/document.xml");
  EXPECT_EQ((it++)->first, "word/media/image1.png");

  std::string types = kDeclaration + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">";
  // The Defaults come in a fixed order whether or not a part uses them, with the added extension
  // between dds and bin. Each piece runs from the extension to the content type across the quotes
  // between them, and the loop adds the two ends.
  for (const char* d : {"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml",
                        "xml\" ContentType=\"application/xml", "jpeg\" ContentType=\"image/jpeg",
                        "jpg\" ContentType=\"image/jpeg", "bmp\" ContentType=\"image/x-bmp",
                        "gif\" ContentType=\"image/gif", "png\" ContentType=\"image/png",
                        "tiff\" ContentType=\"image/tiff", "tif\" ContentType=\"image/tiff",
                        "wmf\" ContentType=\"image/x-wmf", "emf\" ContentType=\"image/x-emf",
                        "wdp\" ContentType=\"image/vnd.ms-photo", "jxr\" ContentType=\"image/vnd.ms-photo",
                        "dds\" ContentType=\"image/vnd-ms.dds", "jfif\" ContentType=\"image/png",
                        "bin\" ContentType=\"application/vnd.openxmlformats-officedocument.oleObject"}) {
    types += std::string("\n\t<Default Extension=\"") + d + "\"/>";
  }
  // Only the document has an Override: its type differs from the Default for xml, while the
  // picture's type is the Default for png.
  types +=
      "\n\t<Override PartName=\"/word/document.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>\n</Types>";
  EXPECT_EQ(entries.at("[Content_Types].xml"), types);

  EXPECT_EQ(entries.at("_rels/.rels"),
            kDeclaration + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                           "\n\t<Relationship Id=\"" + Id(f.officeDocument) + "\" Type=\"" + kRelBase +
                "officeDocument\" Target=\"word/document.xml\"/>\n</Relationships>");
  // Relationships stand in the order they were added. The picture's target is relative to /word/;
  // the external one gets its scheme, "%20" for each space and a TargetMode, which internal ones
  // do not carry.
  EXPECT_EQ(entries.at("word/_rels/document.xml.rels"),
            kDeclaration + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                           "\n\t<Relationship Id=\"" + Id(toImage) + "\" Type=\"" + kRelBase +
                "image\" Target=\"media/image1.png\"/>\n\t<Relationship Id=\"" + Id(link) + "\" Type=\"" + kRelBase +
                "hyperlink\" Target=\"file:///C:\\my%20docs\\a%20b.doc\" TargetMode=\"External\"/>\n</Relationships>");
  EXPECT_EQ(entries.at("word/document.xml"),
            kDeclaration +
                "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">\n\t<w:body/>\n"
                "</w:document>");
  // The hex escape ends before 'P', which is no hex digit, so this is the same four bytes as the
  // array above.
  EXPECT_EQ(entries.at("word/media/image1.png"), std::string("\x89PNG"));
  for (const auto& [name, text] : entries) {
    if (name.ends_with(".xml") || name.ends_with(".rels")) {
      EXPECT_TRUE(WellFormed(text)) << name;
    }
  }
}

// A part needs an Override when the Default of its extension gives another type. "item1.xml" is
// text/xml while the xml Default is application/xml, so it gets one; the pictures and the OLE
// object match their Defaults.
TEST(WmlPackage, OverridesOnlyForPartsWithoutADefault) {
  Fixture f;
  const uint8_t bytes[] = {1, 2, 3};
  const struct {
    const char16_t* name;
    ContentType type;
    bool override;
  } parts[] = {
      {u"/word/media/image2.png", ContentType::ImageDotPng, false},  // normalises to image/png
      {u"/word/media/image3.bmp", ContentType::ImageBmp, false},
      {u"/word/embeddings/oleObject1.bin", ContentType::OleObject, false},
      {u"/customXml/item1.xml", ContentType::TextXml, true},
  };
  for (const auto& p : parts) {
    CWmlPackagePart* part = f.package->AddPart(PackageUri(p.name, PackageUriKind::kPart), Id(p.type));
    ASSERT_NE(part, nullptr);
    ASSERT_TRUE(part->SetData(bytes, sizeof bytes));
  }
  CWmlPackagePart* header = f.package->AddPart(PackageUri(u"/word/header1.xml", PackageUriKind::kPart), Id(ContentType::Header));
  header->GetDomTree()->CreateRootElement(El::hdr, u"w", NamespaceUri(Ns::WordMain), {Ns::WordMain});
  // A number other than 0 is used as given, hence rId00007 below. The target lies outside /word/,
  // so it is written with its absolute name.
  header->AddRelationship(PackageUri(u"/customXml/item1.xml", PackageUriKind::kPart), TargetMode::kInternal,
                          Id(RelationshipType::CustomXml), 7);
  ASSERT_TRUE(f.package->Save());
  const auto entries = Entries(*f.package);
  const std::string& types = entries.at("[Content_Types].xml");
  // Part names occur only in Overrides, so a name that is absent from the text has no Override.
  EXPECT_EQ(types.find("image2.png"), std::string::npos);
  EXPECT_EQ(types.find("image3.bmp"), std::string::npos);
  EXPECT_EQ(types.find("oleObject1.bin"), std::string::npos);
  EXPECT_NE(types.find("<Override PartName=\"/customXml/item1.xml\" ContentType=\"text/xml\"/>"), std::string::npos);
  EXPECT_NE(types.find("<Override PartName=\"/word/header1.xml\""), std::string::npos);
  // Bytes set as data are written as they are, even under an XML content type; nothing parses
  // them.
  EXPECT_EQ(entries.at("customXml/item1.xml"), "\x01\x02\x03");
  // The header's tree was never finished by its writer: the save finishes it.
  EXPECT_EQ(entries.at("word/header1.xml"),
            kDeclaration + "<w:hdr xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"/>");
  EXPECT_NE(entries.at("word/_rels/header1.xml.rels")
                .find("Id=\"rId00007\" Type=\"" + kRelBase + "customXml\" Target=\"/customXml/item1.xml\""),
            std::string::npos);
}

// Each block leaves out one thing a package needs. These cases make Save return false, unlike the
// unwritable relationships in the next test, which raise an exception.
TEST(WmlPackage, RefusesToSaveIncompletePackages) {
  {
    auto package = CreatePackage();
    EXPECT_FALSE(package->Save());  // no parts
    GlobalBlock block;
    // Without a successful save there is no archive, and the size 0 says so.
    EXPECT_EQ(package->GetArchive(block), 0u);
  }
  {
    auto package = CreatePackage();
    package->AddPart(PackageUri(u"/word/document.xml", PackageUriKind::kPart), Id(ContentType::DocumentMain))
        ->GetDomTree()
        ->CreateRootElement(El::document, u"w", NamespaceUri(Ns::WordMain), {});
    EXPECT_FALSE(package->Save());  // no package relationship
    EXPECT_FALSE(package->Saved());
  }
  {
    Fixture f;
    f.package->AddPart(PackageUri(u"/word/media/image1.png", PackageUriKind::kPart), Id(ContentType::ImagePng));
    EXPECT_FALSE(f.package->Save());  // picture without bytes
  }
  {
    Fixture f;
    f.package->AddPart(PackageUri(u"/word/styles.xml", PackageUriKind::kPart), Id(ContentType::Styles));
    EXPECT_FALSE(f.package->Save());  // a tree without root element is not XML
  }
}

// These relationships are accepted when they are added and fail only when the save has to write
// them. An unset mode, an unset target kind and a source without a folder leave no target text to
// write; type -1 has no URI.
TEST(WmlPackage, UnwritableRelationshipsFailTheSaveWithAnInternalError) {
  const struct {
    const char* what;
    const char16_t* source;
    TargetMode mode;
    PackageUriKind targetKind;
    int32_t type;
  } cases[] = {
      {"unset mode", u"/word/document.xml", TargetMode::kUnset, PackageUriKind::kPart, 110},
      {"target kind not set", u"/word/document.xml", TargetMode::kInternal, PackageUriKind::kNotSet, 110},
      {"no type", u"/word/document.xml", TargetMode::kInternal, PackageUriKind::kPart, -1},
      {"source without a file name", u"/word/media", TargetMode::kInternal, PackageUriKind::kPart, 110},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    CWmlPackagePart* source = std::u16string_view(c.source) == u"/word/document.xml"
                                  ? f.document
                                  : f.package->AddPart(PackageUri(c.source, PackageUriKind::kPart), Id(ContentType::TextXml));
    ASSERT_NE(source, nullptr);
    // The target is not a part of this package: adding a relationship does not check that it
    // exists, so the failure below comes from the field under test.
    ASSERT_NE(source->AddRelationship(PackageUri(u"/word/media/image1.png", c.targetKind), c.mode, c.type, 0), nullptr);
    try {
      f.package->Save();
      ADD_FAILURE() << "saved";
    } catch (const kw::exception& e) {
      EXPECT_EQ(e.code, err::kInternal);
    }
    EXPECT_FALSE(f.package->Saved());
  }
}

// Content types run from 0 to 63 and relationship types from -1 to 150; the values just outside
// are refused with a null pointer, which callers must check before using the result.
TEST(WmlPackage, RefusesPartsAndRelationshipsOutOfRange) {
  auto package = CreatePackage();
  const PackageUri name(u"/word/x.xml", PackageUriKind::kPart);
  EXPECT_EQ(package->AddPart(name, 64), nullptr);
  EXPECT_EQ(package->AddPart(name, -1), nullptr);
  EXPECT_EQ(package->AddPart(name, Id(ContentType::ImagePict)), nullptr);  // no Default, no Override
  EXPECT_EQ(package->AddPart(name, Id(ContentType::ImagePct)), nullptr);
  // A part name must start with a single slash, name a file with an extension, and contain no
  // "..", backslash or control character. The type is valid here, so only the name can be the
  // cause.
  for (const char16_t* bad : {u"/word/../../x.png", u"/word\\..\\x.png", u"word/x.png", u"/", u"//x.png",
                              u"/word/media/image1.", u"/word/a\u0001.png"}) {
    EXPECT_EQ(package->AddPart(PackageUri(bad, PackageUriKind::kPart), Id(ContentType::ImagePng)), nullptr);
  }
  // The name refused above is accepted with a usable type, so it was the type that failed.
  EXPECT_NE(package->AddPart(name, Id(ContentType::TextXml)), nullptr);
  EXPECT_EQ(package->AddRelationship(name, static_cast<TargetMode>(2), 110, 0), nullptr);
  EXPECT_EQ(package->AddRelationship(name, TargetMode::kInternal, 151, 0), nullptr);
  EXPECT_EQ(package->AddRelationship(name, TargetMode::kInternal, -2, 0), nullptr);
  // Unset mode and type -1 are allowed at this point; a save that still finds them unset raises
  // the internal error.
  EXPECT_NE(package->AddRelationship(name, TargetMode::kUnset, -1, 0), nullptr);
}

TEST(RelationshipNumbers, DrawnFromOneCounterAndFormattedWithFiveDigits) {
  // Takes a number itself to learn where the counter stands. The next drawn one must be first + 1,
  // so creating a package or adding a part must not draw any.
  const uint32_t first = NextRelationshipNumber();
  auto package = CreatePackage();
  CWmlPackagePart* part =
      package->AddPart(PackageUri(u"/word/document.xml", PackageUriKind::kPart), Id(ContentType::DocumentMain));
  CWmlPackageRelation* own = part->AddRelationship(PackageUri(u"/word/styles.xml", PackageUriKind::kPart),
                                                   TargetMode::kInternal, Id(RelationshipType::Styles), 7);
  EXPECT_EQ(own->IdText(), u"rId00007");
  CWmlPackageRelation* drawn = part->AddRelationship(PackageUri(u"/word/numbering.xml", PackageUriKind::kPart),
                                                     TargetMode::kInternal, Id(RelationshipType::Numbering), 0);
  EXPECT_EQ(drawn->Number(), first + 1);  // a given number does not move the counter
  EXPECT_TRUE(part->HasRelationshipNumber(7));
  EXPECT_TRUE(part->HasRelationshipNumber(first + 1));
  // 0 only asks for a number and is never one itself; `first` was drawn but given to no
  // relationship of this part.
  EXPECT_FALSE(part->HasRelationshipNumber(0));
  EXPECT_FALSE(part->HasRelationshipNumber(first));
  // Five digits is the least, not a limit: 42 is padded with zeros, and 123456 keeps all six
  // digits.
  EXPECT_EQ(FormatRelationshipId(42), u"rId00042");
  EXPECT_EQ(FormatRelationshipId(123456), u"rId123456");
  // An owner needs at least one id. This relationship has just one, at index 0, so index 1 is
  // already out of range.
  EXPECT_THROW(CFRIdOwner(std::vector<uint32_t>{}), CFRIdOwner::ErrBadIDCount);
  EXPECT_THROW(own->Ids().Id(1), CFRIdOwner::ErrBadIDIndex);
}

// Refused calls with a null pointer or a length of 0 do not use up the one chance to set data: the
// third call still succeeds, and only after it is the part closed.
TEST(WmlPackagePart, DataIsSetOnce) {
  auto package = CreatePackage();
  CWmlPackagePart* part =
      package->AddPart(PackageUri(u"/word/media/image1.png", PackageUriKind::kPart), Id(ContentType::ImagePng));
  const uint8_t bytes[] = {1, 2};
  EXPECT_FALSE(part->SetData(nullptr, 2));
  EXPECT_FALSE(part->SetData(bytes, 0));
  EXPECT_TRUE(part->SetData(bytes, 2));
  EXPECT_FALSE(part->SetData(bytes, 2));
  SharedByteBuffer buffer;
  buffer.Resize(3)[0] = 9;
  // std::move alone moves nothing; the callee decides. A refusal must leave the bytes with the
  // caller, and the same buffer is handed to the second part below.
  EXPECT_FALSE(part->SetOwnedData(std::move(buffer)));
  EXPECT_EQ(buffer.Size(), 3u);  // refused: untouched

  CWmlPackagePart* other =
      package->AddPart(PackageUri(u"/word/media/image2.png", PackageUriKind::kPart), Id(ContentType::ImagePng));
  EXPECT_TRUE(other->SetOwnedData(std::move(buffer)));
  EXPECT_TRUE(buffer.Empty());
  EXPECT_EQ(other->DataLength(), 3u);
  EXPECT_EQ(other->Data()[0], 9);
  // A picture part has no tree, so code that walks all parts must expect null here.
  EXPECT_EQ(other->GetDomTree(), nullptr);
}

// `bytes` with some of its last eight bytes changed so that the CRC-32 stays the same. At a
// fixed length flipping bit j changes the CRC by a fixed value, and among 64 such values of
// 32 bits some XOR to zero: those flips together leave the CRC as it was.
std::vector<uint8_t> OtherBytesWithTheSameCrc(std::vector<uint8_t> bytes) {
  auto crcOf = [](const std::vector<uint8_t>& b) { return static_cast<uint32_t>(crc32_z(0, b.data(), b.size())); };
  const uint32_t crc = crcOf(bytes);
  // Needs at least eight bytes; with fewer the subtraction would wrap around.
  const size_t tail = bytes.size() - 8;
  // Elimination by XOR: a used basis[b] has b as its highest set bit. With changes 110, 011 and
  // 101, the first goes to row 2 and the second to row 1; the third becomes 011 after row 2 and
  // 000 after row 1, so all three flips together cancel out.
  uint32_t basis[32] = {};
  uint64_t made[32] = {};  // the flips whose changes XOR to basis[b]
  for (int j = 0; j < 64; ++j) {
    // Flips one bit, measures the change and flips it back, so every change is measured against
    // the original bytes.
    bytes[tail + j / 8] ^= static_cast<uint8_t>(1u << (j % 8));
    uint32_t change = crcOf(bytes) ^ crc;
    bytes[tail + j / 8] ^= static_cast<uint8_t>(1u << (j % 8));
    uint64_t flips = uint64_t{1} << j;
    for (int b = 31; b >= 0 && change != 0; --b) {
      if (!((change >> b) & 1)) continue;
      if (basis[b] == 0) {
        basis[b] = change;
        made[b] = flips;
        change = ~0u;  // kept; not a solution
        break;
      }
      change ^= basis[b];
      // Keeps track of which flips make up the reduced value, so that a zero can be turned back
      // into bits to flip.
      flips ^= made[b];
    }
    if (change != 0) continue;
    // There are only 32 rows, so at the latest the 33rd bit reduces to zero. The solution contains
    // bit j itself, while the rows hold only earlier bits, so at least one bit is flipped and the
    // result differs from the input.
    for (int k = 0; k < 64; ++k) {
      if ((flips >> k) & 1) bytes[tail + k / 8] ^= static_cast<uint8_t>(1u << (k % 8));
    }
    return bytes;
  }
  ADD_FAILURE() << "no combination found";
  return bytes;
}

// A picture used several times is compressed once: every entry must still be exactly what
// its own compression gives, and bytes that only share the CRC and length keep their own.
TEST(WmlPackage, PicturesOfTheSameBytesGiveTheEntriesOfTheirOwnCompression) {
  std::vector<uint8_t> picture(20000);
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint8_t>((i * 7919 + i / 100) % 251);
  const std::vector<uint8_t> copy = picture;  // the same bytes elsewhere
  const std::vector<uint8_t> sameCrc = OtherBytesWithTheSameCrc(picture);
  // Without these two checks the test could pass while proving nothing: the bytes must differ
  // although checksum and length agree.
  ASSERT_NE(sameCrc, picture);
  ASSERT_EQ(crc32_z(0, sameCrc.data(), sameCrc.size()), crc32_z(0, picture.data(), picture.size()));
  std::vector<uint8_t> changed = picture;
  changed[5000] ^= 0x40;

  Fixture f;
  // The order matters. image4 meets a picture of equal checksum and length but other bytes, and
  // image6 must then find image4's data and not the first picture's. image3 has equal bytes at
  // another address, and image5 differs from the first in one bit.
  const std::vector<std::pair<std::u16string, const std::vector<uint8_t>*>> images = {
      {u"image1.png", &picture}, {u"image2.png", &picture}, {u"image3.png", &copy},
      {u"image4.png", &sameCrc}, {u"image5.png", &changed}, {u"image6.png", &sameCrc}};
  for (const auto& [name, bytes] : images) {
    CWmlPackagePart* part = f.package->AddPart(PackageUri(u"/word/media/" + name, PackageUriKind::kPart),
                                               Id(ContentType::ImagePng));
    ASSERT_TRUE(part->SetData(bytes->data(), static_cast<uint32_t>(bytes->size())));
  }
  ASSERT_TRUE(f.package->Save());

  const auto& archive = f.package->Archive().Entries();
  for (const auto& [name, bytes] : images) {
    const std::string entryName = "word/media/" + std::string(name.begin(), name.end());
    const auto it = archive.find(entryName);
    ASSERT_NE(it, archive.end()) << entryName;
    // The reference is compressed alone, outside the package, so it cannot have shared anything.
    // It gets the entry's name because the headers contain it.
    Part own;
    ASSERT_EQ(own.SetData(bytes->data(), static_cast<uint32_t>(bytes->size())), ZipStatus::kOk);
    ASSERT_TRUE(own.SetNameUtf8(entryName));
    const Part& written = it->second;
    EXPECT_TRUE(std::ranges::equal(written.CentralImage(), own.CentralImage())) << entryName;
    EXPECT_TRUE(std::ranges::equal(written.LocalImage(), own.LocalImage())) << entryName;
    EXPECT_TRUE(std::ranges::equal(written.StoredBytes(), own.StoredBytes())) << entryName;
  }
  const auto entries = Entries(*f.package);
  for (const auto& [name, bytes] : images) {
    EXPECT_EQ(entries.at("word/media/" + std::string(name.begin(), name.end())),
              std::string(bytes->begin(), bytes->end()));
  }
}

// The caller must pass an empty block; one that is already filled is not replaced, and the call
// returns 0.
TEST(WmlPackage, GetArchiveOnlyIntoAnEmptyBlock) {
  Fixture f;
  ASSERT_TRUE(f.package->Save());
  GlobalBlock block;
  const uint32_t size = f.package->GetArchive(block);
  EXPECT_EQ(size, f.package->Archive().GetArchiveSize());
  EXPECT_EQ(f.package->GetArchive(block), 0u);  // the handle is not empty any more
}

// A package whose document holds `paragraphs` finished paragraphs of varied text, some
// hundreds of kilobytes once saved.
struct LargeDocument {
  std::shared_ptr<CWmlPackage> package = CreatePackage();
  CWmlDomTree* tree = nullptr;
  CWmlDomNode* lastParagraph = nullptr;

  explicit LargeDocument(int paragraphs) {
    const PackageUri name(u"/word/document.xml", PackageUriKind::kPart);
    tree = package->AddPart(name, Id(ContentType::DocumentMain))->GetDomTree();
    package->AddRelationship(name, TargetMode::kInternal, Id(RelationshipType::OfficeDocument), 0);
    tree->CreateRootElement(El::document, u"w", NamespaceUri(Ns::WordMain), {Ns::WordMain});
    CWmlDomNode* body = AppendElement(tree, El::body, u"w");
    // 100003 is prime and larger than the number of paragraphs used here, so the numbers do not
    // repeat; identical paragraphs would compress to almost nothing and stay below the cap the
    // test sets.
    for (int i = 0; i < paragraphs; ++i) {
      lastParagraph = AppendElement(body, El::p, u"w");
      CWmlDomNode* t = AppendElement(AppendElement(lastParagraph, El::r, u"w"), El::t, u"w");
      const std::string text = "Paragraph " + std::to_string(i * 7919 % 100003) + " of the document";
      SetElementText(t, std::u16string(text.begin(), text.end()));
      // Finishing each paragraph at once turns it into saved bytes while the tree above it stays
      // open. The tree itself is left for the test to finish, so that it can still change a node
      // first.
      FinishAndFreeTree(lastParagraph);
    }
  }
};

// Both cases fail inside the document part after earlier output exists, once by a returned false
// and once by an exception; either way the half-written part must not be found in the archive.
TEST(WmlPackage, APartThatFailsWhileItIsWrittenLeavesNothingOfItBehind) {
  {
    // The document outgrows the largest entry while its compression runs: the save fails
    // (the export's code 3), no entry of it is in the archive and no archive comes out.
    LargeDocument d(20000);
    FinishAndFreeTree(d.tree);
    // Set before the save, since the limit is applied while the part is being compressed.
    d.package->SetMaxEntryBytes(64 * 1024);
    EXPECT_FALSE(d.package->Save());
    EXPECT_FALSE(d.package->Saved());
    EXPECT_EQ(d.package->Archive().Entries().count("word/document.xml"), 0u);
    EXPECT_EQ(d.package->Archive().Entries().count("_rels/.rels"), 1u);  // the parts before it were small
    GlobalBlock block;
    EXPECT_EQ(d.package->GetArchive(block), 0u);
    EXPECT_TRUE(block.Empty());
  }
  {
    // The last paragraph's saved bytes cannot be written where they stand (their scope
    // changed after they were made): the save raises the internal error once most of the
    // part went into the compression, and the part is not in the archive.
    LargeDocument d(20000);
    // The paragraph was saved with "w" bound to the WordprocessingML namespace; binding the prefix
    // to another URI makes those bytes mean something else. Taking the last paragraph puts the
    // failure at the end of the part.
    SetAttributeString(ElementOf(d.lastParagraph), u"xmlns:w", u"urn:other");
    FinishAndFreeTree(d.tree);
    try {
      d.package->Save();
      ADD_FAILURE() << "the save went through";
    } catch (const kw::exception& e) {
      EXPECT_EQ(e.code, err::kInternal);
    }
    EXPECT_FALSE(d.package->Saved());
    EXPECT_EQ(d.package->Archive().Entries().count("word/document.xml"), 0u);
    GlobalBlock block;
    EXPECT_EQ(d.package->GetArchive(block), 0u);
  }
}

}  // namespace
}  // namespace kw
