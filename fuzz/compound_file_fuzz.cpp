// Opens the input as a compound file. Whatever opens must hand out streams that fit the
// file (no sector serves two streams, so their sizes add up to at most the file's), must
// write anew and read back with the same tree and bytes, and must take a presentation.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/ole/compound_file.h"
#include "platform/ole/compound_file_builder.h"
#include "platform/ole/presentation_stream.h"
#include "platform/ole/prog_id.h"

using namespace kw::platform;

namespace {

// The entries storage by storage, each storage's members in directory order (stable).
std::vector<uint32_t> SortedOrder(const CompoundFile& f) {
  std::vector<uint32_t> order{0};
  for (size_t k = 0; k < order.size(); ++k) {
    const size_t first = order.size();
    const auto& members = f.Entries()[order[k]].children;
    order.insert(order.end(), members.begin(), members.end());
    std::stable_sort(order.begin() + static_cast<ptrdiff_t>(first), order.end(), [&](uint32_t a, uint32_t b) {
      return CompareCfbNames(f.Entries()[a].name, f.Entries()[b].name) < 0;
    });
  }
  return order;
}

}  // namespace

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
  // The writer puts members in directory order, so compare both trees storage by storage
  // with their members sorted.
  const std::vector<uint32_t> before = SortedOrder(file), after = SortedOrder(again);
  if (before.size() != after.size()) std::abort();
  std::vector<uint32_t> rank(file.Entries().size()), rankAgain(again.Entries().size());
  for (uint32_t k = 0; k < before.size(); ++k) {
    rank[before[k]] = k;
    rankAgain[after[k]] = k;
  }
  std::vector<uint8_t> bytes;
  for (uint32_t k = 0; k < before.size(); ++k) {
    const CfbEntry& a = file.Entries()[before[k]];
    const CfbEntry& b = again.Entries()[after[k]];
    if (a.name != b.name || a.type != b.type || a.classId != b.classId || a.stateBits != b.stateBits ||
        a.creationTime != b.creationTime || a.modifiedTime != b.modifiedTime) {
      std::abort();
    }
    if (k > 0 && rank[a.parent] != rankAgain[b.parent]) std::abort();
    if (b.type == CfbEntryType::kStream) {
      if (again.ReadStream(after[k], bytes) != DataStatus::kOk || bytes != streams[before[k]]) std::abort();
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
