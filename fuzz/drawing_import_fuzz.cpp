// Imports a fixed package around the input so that the fuzzer works on drawings: the
// document relates a PNG picture (rImg), a missing picture (rGone), an external hyperlink
// (rLink) and a default header (rH, relating the same picture). An input that does not
// begin with "<" gives its first byte as options: bit 0 puts the input into the header,
// under a fixed document whose section names it, instead of into the document. The
// import must end with an error code other than 9 (internal) or with a host document that
// the host format's check accepts, and leave no block behind on failure.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "docxfilter.h"
#include "frame/byte_cursor.h"
#include "frame/conversion_frame.h"
#include "host/host_document_check.h"
#include "import/import_entry.h"
#include "package/zip_package.h"

namespace {

// A 2 x 1 red PNG.
constexpr uint8_t kPng[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x7B, 0x40, 0xE8, 0xDD, 0x00, 0x00, 0x00,
    0x0D, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0x00, 0x44, 0x00, 0x08, 0xFE, 0x01, 0xFF,
    0xC6, 0x9E, 0x79, 0xF7, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

constexpr const char* kRelType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

std::string Relationship(const char* id, const char* type, const char* target, bool external = false) {
  return std::string("<Relationship Id=\"") + id + "\" Type=\"" + kRelType + type + "\" Target=\"" + target + "\"" +
         (external ? " TargetMode=\"External\"" : "") + "/>";
}

std::vector<uint8_t> PackageWith(const uint8_t* input, size_t size, bool inHeader) {
  static const std::string types =
      R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
      R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
      R"(<Default Extension="png" ContentType="image/png"/>)"
      R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
      R"(<Override PartName="/word/header1.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml"/></Types>)";
  static const std::string rels =
      std::string(R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)") +
      Relationship("rId1", "officeDocument", "word/document.xml") + "</Relationships>";
  static const std::string documentRels =
      std::string(R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)") +
      Relationship("rImg", "image", "media/a.png") + Relationship("rGone", "image", "media/missing.png") +
      Relationship("rLink", "hyperlink", "https://example.org/", true) + Relationship("rH", "header", "header1.xml") +
      "</Relationships>";
  static const std::string headerRels =
      std::string(R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)") +
      Relationship("rImg", "image", "media/a.png") + "</Relationships>";
  static const std::string fixedDocument =
      R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
      R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><w:body><w:p><w:r><w:t>a</w:t>)"
      R"(</w:r></w:p><w:sectPr><w:headerReference w:type="default" r:id="rH"/></w:sectPr></w:body></w:document>)";
  static const std::string fixedHeader =
      R"(<w:hdr xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:p/></w:hdr>)";
  ZipPackage zip;
  auto add = [&](const char* name, const uint8_t* data, size_t n) {
    Part part;
    static const uint8_t kNone = 0;
    part.SetNameUtf8(name);
    part.SetData(n ? data : &kNone, static_cast<uint32_t>(n));
    zip.AddPart(part);
  };
  auto addText = [&](const char* name, const std::string& text) {
    add(name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
  };
  addText("[Content_Types].xml", types);
  addText("_rels/.rels", rels);
  addText("word/_rels/document.xml.rels", documentRels);
  addText("word/_rels/header1.xml.rels", headerRels);
  add("word/media/a.png", kPng, sizeof kPng);
  if (inHeader) {
    addText("word/document.xml", fixedDocument);
    add("word/header1.xml", input, size);
  } else {
    add("word/document.xml", input, size);
    addText("word/header1.xml", fixedHeader);
  }
  std::vector<uint8_t> out;
  if (!zip.WriteArchive(out)) std::abort();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  uint8_t options = 0;
  if (size > 0 && data[0] != '<') {
    options = data[0];
    ++data;
    --size;
  }
  const auto package = PackageWith(data, size, (options & 1) != 0);
  std::vector<uint8_t> settings(QX_SETTINGS_SIZE, 0);
  kw::StoreLE16(settings.data(), 1800);
  kw::StoreLE32(settings.data() + 234, static_cast<uint32_t>(package.size()));
  const uint64_t before = HostGlobalCount();
  uint64_t slot = 0;
  const kw::ImportArguments args{0, QX_INVALID_FILE, package.data(), &slot, settings.data(), 0};
  const uint16_t code = kw::RunConversionFrame([&] { kw::RunImport(args); });
  if (code == 0) {
    if (slot == 0) std::abort();
    const QxHandle result = static_cast<QxHandle>(slot);
    const auto* bytes = static_cast<const uint8_t*>(HostGlobalLock(result));
    const std::vector<uint8_t> doc(bytes, bytes + HostGlobalSize(result));
    HostGlobalUnlock(result);
    HostGlobalFree(slot);
    if (!kw::CheckHostDocument(doc).empty()) std::abort();
  } else if (slot != 0 || code == 9) {
    std::abort();
  }
  if (HostGlobalCount() != before) std::abort();
  return 0;
}
