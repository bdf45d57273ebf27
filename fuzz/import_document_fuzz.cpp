// Imports a fixed package whose word/document.xml is the input, so that the fuzzer works
// on the main document's markup rather than on the archive around it. The import must end
// with an error code other than 9 (internal) or with a host document, and leave no block
// behind on failure.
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
  std::vector<uint8_t> out;
  if (!zip.WriteArchive(out)) std::abort();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (4u << 20)) return 0;
  const auto package = PackageWith(data, size);
  std::vector<uint8_t> settings(QX_SETTINGS_SIZE, 0);
  kw::StoreLE16(settings.data(), 1800);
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
