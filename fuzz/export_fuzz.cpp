// Exports arbitrary bytes as a host document through the export's frame (a mutated host
// document from the builder, as the seeds are): the result is an error code or a package
// that the ZIP reader opens, and no block is left behind.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "docxfilter.h"
#include "export/export_entry.h"
#include "frame/conversion_frame.h"
#include "package/zip_package.h"
#include "platform/font_service_fake.h"

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

// A fixed font table: the machine's fonts would make runs differ between hosts.
std::unique_ptr<kw::FakeFontService> g_fonts;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kw::FakeFont arial;
  arial.names = {{u"Arial", 0x0409}};
  arial.signature.csb = {1, 0};
  arial.metrics.pitchAndFamily = 0x21;
  g_fonts = std::make_unique<kw::FakeFontService>(std::vector<kw::FakeFont>{arial}, 0);
  kw::SetFontService(g_fonts.get());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!g_fonts) LLVMFuzzerInitialize(nullptr, nullptr);
  if (size > 1 << 20) return 0;
  const uint64_t live = HostGlobalCount();
  QxHandle in = HostGlobalAlloc(QX_GHND, size);
  Require(in != 0);
  if (size) std::memcpy(HostGlobalLock(in), data, size);
  HostGlobalUnlock(in);
  QxHandle out = 0;
  uint32_t packageSize = 0;
  const kw::ExportArguments args{in, QX_INVALID_FILE, &out, nullptr, &packageSize};
  const uint16_t code = kw::RunConversionFrame([&] { kw::RunExport(args); });
  if (code == 0) {
    Require(out != 0 && HostGlobalSize(out) == packageSize);
    ZipPackage zip;
    Require(zip.OpenFromMemory(static_cast<const uint8_t*>(HostGlobalLock(out)), packageSize));
    HostGlobalUnlock(out);
    HostGlobalFree(out);
  } else {
    Require(out == 0);
  }
  HostGlobalFree(in);
  Require(HostGlobalCount() == live);
  return 0;
}
