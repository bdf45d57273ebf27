// Reading and rewriting an OLE object's storage: opening it (every chain walked once) and
// writing it anew with a content presentation added, for storages of 5 to 50 MB made of
// one large stream and a thousand small ones. Time per byte should stay flat.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/metafile/metafile_writer.h"
#include "platform/ole/compound_file.h"
#include "platform/ole/compound_file_builder.h"
#include "platform/ole/presentation_stream.h"

namespace {

using namespace kw::platform;

std::vector<uint8_t> MakeStorage(size_t megabytes) {
  CompoundFileBuilder b;
  std::vector<uint8_t> big(megabytes << 20);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 131 + (i >> 12));
  if (b.PutStream(0, u"\001Ole10Native", big) != DataStatus::kOk) std::abort();
  for (int i = 0; i < 1000; ++i) {
    std::u16string name = u"Part ";
    for (char c : std::to_string(i)) name += static_cast<char16_t>(c);
    if (b.PutStream(0, name, std::vector<uint8_t>(100 + i, static_cast<uint8_t>(i))) != DataStatus::kOk) std::abort();
  }
  std::vector<uint8_t> file;
  if (b.Write(file) != DataStatus::kOk) std::abort();
  return file;
}

void BM_OpenStorage(benchmark::State& state) {
  const std::vector<uint8_t> file = MakeStorage(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    CompoundFile f;
    if (f.Open(file) != DataStatus::kOk) std::abort();
    benchmark::DoNotOptimize(f.Entries().data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
}

void BM_RewriteWithPresentation(benchmark::State& state) {
  const std::vector<uint8_t> file = MakeStorage(static_cast<size_t>(state.range(0)));
  std::vector<uint8_t> wmf, presentation, out;
  if (MakeOutlinePlaceholder(2000, 1000, wmf) != DataStatus::kOk) std::abort();
  if (BuildMetafilePresentation(3528, 1764, wmf, presentation) != DataStatus::kOk) std::abort();
  for (auto _ : state) {
    if (PutContentPresentation(file, presentation, out) != DataStatus::kOk) std::abort();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
}

BENCHMARK(BM_OpenStorage)->Arg(5)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RewriteWithPresentation)->Arg(5)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace
