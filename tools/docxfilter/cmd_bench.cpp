// `docxfilter bench MODE ...`. `bench export FILE.host` times one export to memory and
// reports the rate over the host document and over the word/document.xml it wrote, the peak
// memory the process grew by, and, for scale, zlib's default deflate of the same
// document.xml bytes. The reading modes (xml, import, generate) are in bench_read.cpp.
#include <sys/resource.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_read.h"
#include "commands.h"

namespace docxtool {
namespace {

// Times a single export of a host document and puts the result in proportion. Cmd_bench first
// hands the reading modes to their own functions; what remains must be an export. It loads the
// document, exports it to a memory block, then uses the small ZIP reader here to get
// word/document.xml back out of that block. Those bytes serve both as the base for the rates and
// as the input of the deflate run. The order matters for memory: the peak is read around the
// export, before the extracted copy adds to it.
uint16_t LE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Builds the value from two halves: the bytes 50 4B 05 06 give 0x4B50 and 0x0605, together
// 0x06054B50. The cast comes before the shift so that a high top byte does not run into the sign
// bit of int.
uint32_t LE32(const uint8_t* p) { return LE16(p) | (static_cast<uint32_t>(LE16(p + 2)) << 16); }

// The inflated bytes of one entry of a ZIP archive (stored or deflated); false when the
// archive has no such entry or it cannot be read.
bool ReadZipEntry(const uint8_t* zip, size_t size, const std::string& name, std::vector<uint8_t>& out) {
  if (size < 22) return false;
  // The end record is 22 bytes plus an optional comment of unknown length, so the search starts at
  // the last place it can fit and moves backwards.
  size_t eocd = size - 22;
  while (eocd > 0 && LE32(zip + eocd) != 0x06054b50) --eocd;
  // The loop also stops at offset 0 without a match, so the signature is tested once more.
  if (LE32(zip + eocd) != 0x06054b50) return false;
  const uint16_t entries = LE16(zip + eocd + 10);
  size_t at = LE32(zip + eocd + 16);
  for (uint16_t i = 0; i < entries; ++i) {
    // A central directory header has 46 fixed bytes; they must lie inside the archive before its
    // fields are read.
    if (at + 46 > size || LE32(zip + at) != 0x02014b50) return false;
    const uint16_t method = LE16(zip + at + 10);
    // Sizes come from the central directory because a local header may hold zeros when the sizes
    // follow the data.
    const uint32_t packed = LE32(zip + at + 20), unpacked = LE32(zip + at + 24);
    const uint16_t nameLength = LE16(zip + at + 28), extra = LE16(zip + at + 30), comment = LE16(zip + at + 32);
    const uint32_t local = LE32(zip + at + 42);
    if (at + 46 + nameLength > size) return false;
    if (std::string(reinterpret_cast<const char*>(zip + at + 46), nameLength) == name) {
      if (local + 30 > size) return false;
      // The local header carries its own name and extra lengths, and its extra field can differ
      // from the directory's. With a local header at 0, a 17-byte name and no extra field, the
      // data starts at 30 + 17 = 47.
      const size_t data = local + 30 + LE16(zip + local + 26) + LE16(zip + local + 28);
      if (data + packed > size) return false;
      out.resize(unpacked);
      if (method == 0) {
        std::memcpy(out.data(), zip + data, unpacked);
        return packed == unpacked;
      }
      z_stream z{};
      // Negative window bits select raw deflate, the form ZIP entries use; zlib would otherwise
      // expect its own header and fail.
      if (inflateInit2(&z, -15) != Z_OK) return false;
      z.next_in = const_cast<Bytef*>(zip + data);
      z.avail_in = packed;
      z.next_out = out.data();
      z.avail_out = unpacked;
      // One call is enough because the output buffer has the full declared size. A stream that
      // ends early or would need more room does not give Z_STREAM_END and counts as unreadable.
      const int rc = inflate(&z, Z_FINISH);
      inflateEnd(&z);
      return rc == Z_STREAM_END && z.total_out == unpacked;
    }
    // Steps over the fixed bytes and the three variable fields: 46 + 17 with no extra field or
    // comment moves on 63 bytes.
    at += 46 + nameLength + extra + comment;
  }
  return false;
}

double PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss);
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int Cmd_bench(Args args) {
  static const char* kUsage =
      "bench export FILE.host | xml FILE.docx [PART] | import FILE.docx | generate "
      "[--plain|--parts|--fields|--tables|--review|--drawings] OUT.docx | "
      "password";
  if (!args.empty()) {
    const Args rest = args.subspan(1);
    if (std::strcmp(args[0], "xml") == 0) return BenchXml(rest);
    if (std::strcmp(args[0], "import") == 0) return BenchImport(rest);
    if (std::strcmp(args[0], "generate") == 0) return BenchGenerate(rest);
    if (std::strcmp(args[0], "password") == 0) return BenchPassword(rest);
  }
  // The count is tested first, so args[0] is not read when there are no arguments.
  if (args.size() != 2 || std::strcmp(args[0], "export") != 0)
    return UsageError("bench takes a mode (export, xml, import, generate, password) and its files", kUsage);
  int exitCode = kExitOk;
  BlockGuard input(ReadFileToBlock(args[1], exitCode));
  if (!input.Get()) return exitCode;
  const double hostBytes = static_cast<double>(HostGlobalSize(input.Get()));
  // Read after the input is loaded, so the growth does not include the host document itself.
  const double peakBefore = PeakKilobytes();

  QxHandle package = 0;
  uint32_t size = 0;
  const auto start = std::chrono::steady_clock::now();
  const uint16_t code = QX_Export(input.Get(), QX_INVALID_FILE, &package, nullptr, &size);
  const double exportSeconds = Seconds(start);
  if (code != 0) return FailResult(code, std::string("export of ") + args[1]);
  BlockGuard output(package);
  const double peakGrowth = (PeakKilobytes() - peakBefore) * 1024.0;

  std::vector<uint8_t> document;
  // The pointer is used only up to the unlock below; ReadZipEntry copies the bytes into
  // `document`, which stays usable afterwards.
  const auto* zip = static_cast<const uint8_t*>(HostGlobalLock(output.Get()));
  const bool found = zip && ReadZipEntry(zip, size, "word/document.xml", document);
  HostGlobalUnlock(output.Get());
  if (!found) return Fail(9, "the package has no readable word/document.xml");

  // compressBound covers the worst case for these default settings, so a single deflate call can
  // finish. The buffer is allocated before the clock starts.
  std::vector<uint8_t> packed(compressBound(static_cast<uLong>(document.size())));
  const auto deflateStart = std::chrono::steady_clock::now();
  z_stream z{};
  deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  z.next_in = document.data();
  z.avail_in = static_cast<uInt>(document.size());
  z.next_out = packed.data();
  z.avail_out = static_cast<uInt>(packed.size());
  deflate(&z, Z_FINISH);
  deflateEnd(&z);
  const double deflateSeconds = Seconds(deflateStart);

  const double mb = 1024.0 * 1024.0;
  const double xmlBytes = static_cast<double>(document.size());
  std::printf("host document     %10.2f MB\n", hostBytes / mb);
  std::printf("document.xml      %10.2f MB (package %.2f MB)\n", xmlBytes / mb, size / mb);
  std::printf("export            %10.3f s   %8.2f MB/s of host document, %8.2f MB/s of document.xml\n",
              exportSeconds, hostBytes / mb / exportSeconds, xmlBytes / mb / exportSeconds);
  // A ratio of 1.50 means that the export took half as long again as compressing the same XML
  // alone.
  std::printf("deflate alone     %10.3f s   (export / deflate = %.2f)\n", deflateSeconds,
              exportSeconds / deflateSeconds);
  std::printf("peak memory grew  %10.2f MB   (%.2f x document.xml)\n", peakGrowth / mb, peakGrowth / xmlBytes);
  return kExitOk;
}

}  // namespace docxtool
