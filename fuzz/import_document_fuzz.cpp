// Imports a fixed package whose word/document.xml is the input, so that the fuzzer works
// on the main document's markup rather than on the archive around it. The package's
// document relationships hold external hyperlinks (rId100 to rId103). An input that does
// not begin with "<" gives its first byte as options: bit 0 HYPERLINK fields and bookmark
// fields, bit 1 keep-fields, bit 2 bookmark ranges, bit 3 host form fields, bit 4 a
// document folder, bit 5 a link folder. The import must end with an error code other than
// 9 (internal) or with a host document, and leave no block behind on failure.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "docxfilter.h"
#include "frame/byte_cursor.h"
#include "frame/conversion_frame.h"
#include "import/import_entry.h"
#include "package/zip_package.h"

namespace {

std::vector<uint8_t> PackageWith(const uint8_t* document, size_t size) {
  static const std::string types =
      R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
      R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
      R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>)";
  static const std::string rels =
      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>)";
  ZipPackage zip;
  auto add = [&](const char* name, const uint8_t* data, size_t n) {
    Part part;
    static const uint8_t kNone = 0;
    part.SetNameUtf8(name);
    part.SetData(n ? data : &kNone, static_cast<uint32_t>(n));
    zip.AddPart(part);
  };
  add("[Content_Types].xml", reinterpret_cast<const uint8_t*>(types.data()), types.size());
  add("_rels/.rels", reinterpret_cast<const uint8_t*>(rels.data()), rels.size());
  add("word/document.xml", document, size);
  static const std::string documentRels =
      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId100" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" Target="https://example.org/a?b=1#c" TargetMode="External"/>)"
      R"(<Relationship Id="rId101" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" Target="../up/file.txt" TargetMode="External"/>)"
      R"(<Relationship Id="rId102" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" Target="mailto:a@example.org" TargetMode="External"/>)"
      R"(<Relationship Id="rId103" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" Target="file:///C:/a%20b/c.txt" TargetMode="External"/>)"
      R"(</Relationships>)";
  add("word/_rels/document.xml.rels", reinterpret_cast<const uint8_t*>(documentRels.data()), documentRels.size());
  std::vector<uint8_t> out;
  if (!zip.WriteArchive(out)) std::abort();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (4u << 20)) return 0;
  uint8_t options = 0;
  if (size > 0 && data[0] != '<') {
    options = data[0];
    ++data;
    --size;
  }
  const auto package = PackageWith(data, size);
  std::vector<uint8_t> settings(QX_SETTINGS_SIZE, 0);
  kw::StoreLE16(settings.data(), 1800);
  uint32_t word = 0;
  if (options & 1) word |= 0x400;
  if (options & 2) word |= 0x80000;
  if (options & 4) word |= 0x04000000;
  if (options & 8) word |= 0x20000000;
  kw::StoreLE32(settings.data() + 194, word);
  static const std::u16string folder = u"C:\\docs\\sub\\";
  static const std::u16string links = u"C:\\links\\";
  if (options & 16) kw::StoreLE64(settings.data() + 12, reinterpret_cast<uintptr_t>(folder.c_str()));
  if (options & 32) kw::StoreLE64(settings.data() + 4, reinterpret_cast<uintptr_t>(links.c_str()));
  kw::StoreLE32(settings.data() + 234, static_cast<uint32_t>(package.size()));
  const uint64_t before = HostGlobalCount();
  uint64_t slot = 0;
  const kw::ImportArguments args{0, QX_INVALID_FILE, package.data(), &slot, settings.data(), 0};
  const uint16_t code = kw::RunConversionFrame([&] { kw::RunImport(args); });
  if (code == 0) {
    if (slot == 0) std::abort();
    HostGlobalFree(slot);
  } else if (slot != 0 || code == 9) {
    std::abort();
  }
  if (HostGlobalCount() != before) std::abort();
  return 0;
}
