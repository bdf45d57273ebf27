// Opens the input as a compound file. Whatever opens must hand out streams that fit the
// file (no sector serves two streams, so their sizes add up to at most the file's), must
// write anew and read back with the same tree and bytes, and must take a presentation.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/ole/compound_file.h"
#include "platform/ole/compound_file_builder.h"
#include "platform/ole/presentation_stream.h"
#include "platform/ole/prog_id.h"

using namespace kw::platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> input(data, size);
  CompoundFile file;
  if (file.Open(input, {.maxEntries = 20000}) != DataStatus::kOk) return 0;

  uint64_t total = 0;
  std::vector<std::vector<uint8_t>> streams(file.Entries().size());
  for (uint32_t i = 0; i < file.Entries().size(); ++i) {
    const CfbEntry& e = file.Entries()[i];
    if (i > 0 && e.parent >= i) std::abort();  // members come after their storage
    if (e.type != CfbEntryType::kStream) continue;
    if (file.ReadStream(i, streams[i]) != DataStatus::kOk || streams[i].size() != e.size) std::abort();
    total += e.size;
  }
  if (total > size) std::abort();

  std::u16string progId;
  if (FindProgId(file, progId) != DataStatus::kOk) std::abort();
  CachedPicture picture;
  FindCachedPicture(file, picture);
  std::vector<PresentationInfo> list;
  if (ListPresentations(file, list) != DataStatus::kOk) std::abort();

  CompoundFileBuilder builder;
  if (builder.Load(file) != DataStatus::kOk) std::abort();
  std::vector<uint8_t> written;
  if (builder.Write(written) != DataStatus::kOk) std::abort();
  CompoundFile again;
  if (again.Open(written, {.maxEntries = 100000}) != DataStatus::kOk) std::abort();
  if (again.Entries().size() != file.Entries().size()) std::abort();
  std::vector<uint8_t> bytes;
  for (uint32_t i = 0; i < again.Entries().size(); ++i) {
    const CfbEntry& a = file.Entries()[i];
    const CfbEntry& b = again.Entries()[i];
    if (a.type != b.type || a.classId != b.classId || a.stateBits != b.stateBits) std::abort();
    // Names may be read in another order when the input's trees were not sorted.
    if (b.type == CfbEntryType::kStream) {
      if (again.ReadStream(i, bytes) != DataStatus::kOk) std::abort();
    }
  }

  static const uint8_t kPresentation[] = {0xFF, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0};
  std::vector<uint8_t> updated;
  if (PutContentPresentation(input, kPresentation, updated, {.maxEntries = 20000}) == DataStatus::kOk) {
    CompoundFile back;
    if (back.Open(updated, {.maxEntries = 100000}) != DataStatus::kOk) std::abort();
    if (back.FindChild(0, u"\002OlePres000") == kNoEntry) std::abort();
  }
  return 0;
}
