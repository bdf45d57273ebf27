// Opens the input as a ZIP archive and extracts every entry under small caps. Whatever opens
// must extract to exactly its declared size with a matching CRC, and every entry that
// extracts must survive a write and a second read unchanged.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "package/zip_package.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ZipPackage zip(ZipLimits{.maxPartBytes = 8u << 20, .maxPackageBytes = 32u << 20});
  if (!zip.OpenFromMemory(data, size)) return 0;

  ZipPackage rewritten;
  std::vector<std::pair<std::string, std::vector<uint8_t>>> extracted;
  for (const auto& [name, entry] : zip.Entries()) {
    Part found = entry;
    // Lookups drop one leading "/", so only other names are found under their own name.
    if (!name.starts_with('/') && !zip.FindPart(std::string_view(name), found)) std::abort();
    std::vector<uint8_t> bytes;
    if (found.GetData(bytes) != ZipStatus::kOk) {
      if (!bytes.empty()) std::abort();  // a failed extraction hands nothing out
      continue;
    }
    if (bytes.size() != found.UncompressedSize()) std::abort();
    Part copy;
    static const uint8_t kNone = 0;
    if (!copy.SetNameUtf8(name)) continue;  // names that could escape are never written
    if (copy.SetData(bytes.empty() ? &kNone : bytes.data(), static_cast<uint32_t>(bytes.size())) != ZipStatus::kOk) {
      std::abort();
    }
    if (!rewritten.AddPart(copy)) std::abort();
    extracted.emplace_back(name, std::move(bytes));
  }
  if (extracted.empty()) return 0;

  std::vector<uint8_t> archive;
  if (!rewritten.WriteArchive(archive)) std::abort();
  ZipPackage back(ZipLimits{.maxPartBytes = 8u << 20, .maxPackageBytes = 1u << 30});
  if (!back.OpenFromMemory(archive.data(), archive.size())) std::abort();
  for (const auto& [name, bytes] : extracted) {
    Part part;
    std::vector<uint8_t> again;
    if (!back.FindPart(std::string_view(name), part) || part.GetData(again) != ZipStatus::kOk || again != bytes) {
      std::abort();
    }
  }
  return 0;
}
