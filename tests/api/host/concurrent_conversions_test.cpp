// A host with worker threads: every sample package is imported from a file descriptor and
// exported again into a block on N threads at once, for several rounds, between damaged
// packages and lying host documents; afterwards one thread alone converts the same input.
// Every concurrent result must equal the lone one and no block may be left. The threads
// start together before any conversion has run in the process, so the libraries' first use
// is concurrent too. `make tsan` runs this under ThreadSanitizer.
//
// DOCXFILTER_TEST_THREADS (default: the machine's cores, at least 4) and
// DOCXFILTER_TEST_ROUNDS (default 3) change the load.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <latch>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "docxfilter.h"
#include "host_library.h"

namespace {

using hosttest::Lib;
using Bytes = std::vector<uint8_t>;

// Converts the same inputs on many threads and then on one, and compares the results. Import and
// Export each add their result codes and digests to an Outcome, and Convert chains them, exporting
// what was imported only if the import succeeded. ReadZip and NormalisedParts reduce an exported
// package to digests that do not depend on relationship numbers or salts. The threads share the
// library, inputs they only read and an atomic message counter; each writes to its own ThreadWork,
// which the test reads after all threads have been joined.
constexpr QxWindow kWindow = 0x5157;
// Byte offset of the window token in the settings record; ImportSettings writes four bytes there.
constexpr size_t kSettingsWindow = 260;
constexpr uint16_t kNoResult = 0xFFFF;  // the test's own mark: the call could not be made

uint64_t Digest(std::string_view s) {
  uint64_t h = 0xCBF29CE484222325ull;  // FNV-1a
  for (unsigned char c : s) h = (h ^ c) * 0x100000001B3ull;
  return h;
}
uint64_t Digest(const Bytes& b) { return Digest(std::string_view(reinterpret_cast<const char*>(b.data()), b.size())); }

// Reads a little-endian number of up to four bytes: 50 4B 05 06 gives 0x06054B50. There is no
// bounds check here, so the caller must know that at + width lies inside the block.
uint32_t Le(const Bytes& b, size_t at, size_t width) {
  uint32_t v = 0;
  for (size_t i = 0; i < width; ++i) v |= static_cast<uint32_t>(b[at + i]) << (8 * i);
  return v;
}
// The reverse of Le, with the same duty on the caller: 1800 in two bytes is stored as 08 07, and
// higher bits that do not fit the width are dropped.
void PutLe(Bytes& b, size_t at, uint32_t v, size_t width) {
  for (size_t i = 0; i < width; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// ---- Reading the packages back -------------------------------------------------------
struct ZipEntry {
  std::string name;
  size_t dataOffset = 0;  // of the stored bytes in the archive
  size_t storedSize = 0;
  Bytes content;          // inflated
};

// The entries in central-directory order with their contents; false for anything this
// small reader cannot follow (every offset and size is checked against the archive).
bool ReadZip(const Bytes& zip, std::vector<ZipEntry>& entries) {
  entries.clear();
  // The end record of a ZIP archive has 22 fixed bytes, so anything shorter cannot be one, and the
  // subtraction below cannot wrap.
  if (zip.size() < 22) return false;
  size_t end = zip.size() - 22;
  // A comment of up to 65535 bytes may follow the end record, which bounds the backward search. In
  // an archive of 100000 bytes it runs from offset 99978 down to 34443.
  const size_t lowest = zip.size() > 22 + 65535 ? zip.size() - 22 - 65535 : 0;
  while (Le(zip, end, 4) != 0x06054B50) {
    if (end == lowest) return false;
    --end;
  }
  const size_t count = Le(zip, end + 10, 2);
  size_t at = Le(zip, end + 16, 4);
  for (size_t i = 0; i < count; ++i) {
    // The offset comes from the archive itself. Comparing it with the size first keeps the
    // subtraction from wrapping, and 46 bytes is the fixed part of a central header, so the field
    // reads below stay inside the block.
    if (at > zip.size() || zip.size() - at < 46 || Le(zip, at, 4) != 0x02014B50) return false;
    const uint32_t method = Le(zip, at + 10, 2);
    const size_t stored = Le(zip, at + 20, 4), size = Le(zip, at + 24, 4);
    const size_t nameLength = Le(zip, at + 28, 2);
    const size_t skip = nameLength + Le(zip, at + 30, 2) + Le(zip, at + 32, 2);
    const size_t local = Le(zip, at + 42, 4);
    if (zip.size() - at - 46 < skip || local > zip.size() || zip.size() - local < 30) return false;
    ZipEntry e;
    e.name.assign(reinterpret_cast<const char*>(zip.data() + at + 46), nameLength);
    // The local header has its own name and extra-field lengths, and the extra field may differ
    // from the central one, so the start of the data must be worked out from the local lengths.
    e.dataOffset = local + 30 + Le(zip, local + 26, 2) + Le(zip, local + 28, 2);
    e.storedSize = stored;
    // The 256 MiB limit is checked before the content is resized, so a damaged size field cannot
    // ask for gigabytes.
    if (e.dataOffset > zip.size() || zip.size() - e.dataOffset < stored || size > (size_t{1} << 28)) return false;
    const uint8_t* data = zip.data() + e.dataOffset;
    if (method == 0) {
      if (stored != size) return false;
      e.content.assign(data, data + size);
    } else if (method == 8) {
      e.content.resize(size);
      z_stream z{};
      // Negative window bits select raw deflate, since ZIP entries carry no zlib header or
      // trailer.
      if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
      z.next_in = const_cast<Bytef*>(data);
      z.avail_in = static_cast<uInt>(stored);
      z.next_out = e.content.data();
      z.avail_out = static_cast<uInt>(size);
      // The whole input and the whole output are supplied at once, so one call must reach the end
      // of the stream. An entry that inflates to fewer or more bytes than its header says is
      // refused.
      const int r = inflate(&z, Z_FINISH);
      const bool whole = r == Z_STREAM_END && z.total_out == size;
      inflateEnd(&z);
      if (!whole) return false;
    } else {
      return false;
    }
    entries.push_back(std::move(e));
    at += 46 + skip;
  }
  return true;
}

// Relationship numbers come from one counter that runs on across calls and threads, so
// one export's ids are increasing but not the same from call to call: each quoted
// "rIdN" becomes its rank among the package's numbers. Salts and the hashes made with
// them are random by design.
using PartDigests = std::vector<std::pair<std::string, uint64_t>>;

PartDigests NormalisedParts(const std::vector<ZipEntry>& entries) {
  std::vector<std::string> texts;
  std::set<uint64_t> numbers;
  // Calls visit with the range of the digits and their value. The closing quote is required, so
  // \"rId12x\" is passed over, and the limit of 18 digits keeps std::stoull from overflowing.
  auto forEachId = [](const std::string& t, auto&& visit) {
    for (size_t at = t.find("\"rId"); at != std::string::npos; at = t.find("\"rId", at + 1)) {
      size_t end = at + 4;
      while (end < t.size() && t[end] >= '0' && t[end] <= '9') ++end;
      if (end > at + 4 && end - at - 4 <= 18 && end < t.size() && t[end] == '"')
        visit(at + 4, end, std::stoull(t.substr(at + 4, end - at - 4)));
    }
  };
  // The numbers of all parts are gathered before any text is rewritten, because one rank table
  // serves the whole package and a part may hold a number lower than those in earlier parts.
  for (const ZipEntry& e : entries) {
    texts.emplace_back(e.content.begin(), e.content.end());
    forEachId(texts.back(), [&](size_t, size_t, uint64_t n) { numbers.insert(n); });
  }
  std::map<uint64_t, size_t> rank;
  // The set iterates in ascending order, so the numbers 41, 57 and 90 get the ranks 1, 2 and 3.
  for (uint64_t n : numbers) rank.emplace(n, rank.size() + 1);
  PartDigests parts;
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string& t = texts[i];
    std::string out;
    // Everything in t before this position is already in out; each visit appends the gap up to the
    // digits and then the rank, so with the ranks above \"rId57\" becomes \"rId#2\".
    size_t copied = 0;
    forEachId(t, [&](size_t begin, size_t end, uint64_t n) {
      out.append(t, copied, begin - copied);
      out += '#' + std::to_string(rank[n]);
      copied = end;
    });
    out.append(t, copied);
    // The equals sign and quote belong to the search text, so w:hash does not match w:hashValue.
    // Values are masked in the rewritten text, after the ids, because replacing them shifts
    // positions.
    for (const char* attribute : {" w:salt=\"", " w:hash=\"", " w:saltValue=\"", " w:hashValue=\""}) {
      for (size_t at = out.find(attribute); at != std::string::npos; at = out.find(attribute, at + 1)) {
        const size_t begin = at + std::strlen(attribute), end = out.find('"', begin);
        if (end != std::string::npos) out.replace(begin, end - begin, "*");
      }
    }
    parts.emplace_back(entries[i].name, Digest(out));
  }
  return parts;
}

// ---- One conversion as the host makes it ---------------------------------------------
struct Outcome {
  // Stays kNoResult when the call could not be made, which is distinct from success (0) and keeps
  // Convert from going on to the export.
  uint16_t importCode = kNoResult;
  uint64_t host = 0;      // digest of the host document
  uint64_t settings = 0;  // digest of the settings record after the import
  uint16_t exportCode = kNoResult;
  bool readable = false;  // the package could be read back
  PartDigests parts;
  // Compares every member, the parts with their names and order included, so a field added here
  // takes part in the comparison at once. Difference needs a matching line to be able to name it.
  bool operator==(const Outcome&) const = default;
};

// Names the first difference in the order of the conversion, since an early one usually causes the
// later ones. It is meant for unequal outcomes: if all common parts agree, it falls through to the
// part counts.
std::string Difference(const Outcome& got, const Outcome& want) {
  if (got.importCode != want.importCode)
    return "import result " + std::to_string(got.importCode) + " instead of " + std::to_string(want.importCode);
  if (got.host != want.host) return "another host document";
  if (got.settings != want.settings) return "another settings record written back";
  if (got.exportCode != want.exportCode)
    return "export result " + std::to_string(got.exportCode) + " instead of " + std::to_string(want.exportCode);
  if (got.readable != want.readable) return "the package reads differently";
  for (size_t i = 0; i < std::min(got.parts.size(), want.parts.size()); ++i) {
    if (got.parts[i].first != want.parts[i].first) return "part " + got.parts[i].first + " instead of " + want.parts[i].first;
    if (got.parts[i].second != want.parts[i].second) return "another " + got.parts[i].first;
  }
  return std::to_string(got.parts.size()) + " parts instead of " + std::to_string(want.parts.size());
}

// A block's bytes, and the block freed; a failed free is counted in `faults`.
Bytes TakeBlock(QxHandle h, std::vector<std::string>& faults) {
  // The size has to be asked for and the bytes copied before the block is freed; afterwards the
  // handle is no longer usable.
  Bytes out(static_cast<size_t>(Lib().size(h)));
  if (const void* p = Lib().lock(h); p && !out.empty()) std::memcpy(out.data(), p, out.size());
  Lib().unlock(h);
  if (Lib().free(h) != 0) faults.push_back("a result block could not be freed");
  return out;
}

// Returns 0 when no block could be allocated. Otherwise the caller owns the block and must free
// it, or the block counts in the test no longer match.
QxHandle MakeBlock(const Bytes& bytes) {
  const QxHandle h = Lib().alloc(QX_GHND, bytes.size());
  if (h == 0) return 0;
  if (!bytes.empty()) std::memcpy(Lib().lock(h), bytes.data(), bytes.size());
  Lib().unlock(h);
  return h;
}

Bytes ImportSettings() {
  Bytes s(QX_SETTINGS_SIZE, 0);
  PutLe(s, 0, 1800, 2);
  PutLe(s, kSettingsWindow, static_cast<uint32_t>(kWindow), 4);
  return s;
}

// From the file (`path`) through a descriptor, or from a block holding `package`.
void Import(Outcome& o, Bytes& host, const std::string* path, const Bytes* package, std::vector<std::string>& faults) {
  Bytes settings = ImportSettings();
  // Goes in as 1800 and carries the result handle out after a successful import. Values up to
  // 0xFFFF are not taken for a handle, so the untouched 1800 is accepted after a failure.
  uint64_t slot = 1800;
  if (path) {
    const int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC);
    // Returning here leaves importCode at kNoResult, and the recorded fault fails the test even if
    // the lone run meets the same problem.
    if (fd < 0) return faults.push_back("cannot open " + *path);
    o.importCode = Lib().import(0, fd, nullptr, &slot, settings.data(), 0);
    ::close(fd);
  } else {
    const QxHandle in = MakeBlock(*package);
    if (in == 0) return faults.push_back("no block for the package");
    o.importCode = Lib().import(in, QX_INVALID_FILE, nullptr, &slot, settings.data(), 0);
    // The import does not take over the input block, so it is freed here whatever the result code
    // was.
    if (Lib().free(in) != 0) faults.push_back("the package block could not be freed");
  }
  // Taken before the result code is looked at, so the record a failed import leaves behind is
  // compared as well.
  o.settings = Digest(settings);
  if (o.importCode != 0) {
    if (slot > 0xFFFF) faults.push_back("a failed import handed back a block");
    return;
  }
  host = TakeBlock(slot, faults);
  o.host = Digest(host);
}

void Export(Outcome& o, const Bytes& host, std::vector<std::string>& faults) {
  const QxHandle in = MakeBlock(host);
  if (in == 0) return faults.push_back("no block for the host document");
  QxHandle out = 0;
  uint32_t size = 0;
  o.exportCode = Lib().exportDoc(in, QX_INVALID_FILE, &out, nullptr, &size);
  // Freed before the result is examined, so the early return for a failed export leaves no input
  // block behind.
  if (Lib().free(in) != 0) faults.push_back("the host document block could not be freed");
  if (o.exportCode != 0) {
    if (out != 0) faults.push_back("a failed export handed back a block");
    return;
  }
  const Bytes package = TakeBlock(out, faults);
  if (package.size() != size) faults.push_back("the reported package size is not the block's");
  std::vector<ZipEntry> entries;
  // A package that cannot be read back leaves parts empty; for a sample that was imported, the
  // lone run reports this as a failure.
  o.readable = ReadZip(package, entries);
  if (o.readable) o.parts = NormalisedParts(entries);
}

// ---- What runs --------------------------------------------------------------------
struct BadInput {
  std::string label;
  bool package;  // a damaged package to import, else a lying host document to export
  Bytes bytes;
};

Outcome Convert(const std::string& sample, std::vector<std::string>& faults) {
  Outcome o;
  Bytes host;
  Import(o, host, &sample, nullptr, faults);
  if (o.importCode == 0) Export(o, host, faults);
  return o;
}

// A damaged package that is imported after all goes on to the export, so that its result block is
// used and compared like that of a sample.
Outcome Convert(const BadInput& bad, std::vector<std::string>& faults) {
  Outcome o;
  if (bad.package) {
    Bytes host;
    Import(o, host, nullptr, &bad.bytes, faults);
    if (o.importCode == 0) Export(o, host, faults);
  } else {
    Export(o, bad.bytes, faults);
  }
  return o;
}

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Walks a colon-separated list of directories and skips empty or missing ones. The set drops files
// found twice and sorts the paths, so an index means the same sample on each thread and in the
// lone run.
std::vector<std::string> Samples() {
  std::set<std::string> found;
  std::string_view dirs = DOCX_SAMPLE_DIRS;
  while (!dirs.empty()) {
    const size_t colon = dirs.find(':');
    const std::filesystem::path dir(std::string(dirs.substr(0, colon)));
    // Without a further colon, substr above has taken the whole rest, and the emptied view ends
    // the loop.
    dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
    std::error_code ec;
    if (dir.empty() || !std::filesystem::is_directory(dir, ec)) continue;
    for (const auto& f : std::filesystem::recursive_directory_iterator(dir, ec))
      if (f.is_regular_file() && f.path().extension() == ".docx") found.insert(f.path().string());
  }
  return {found.begin(), found.end()};
}

// Damaged copies of a package and lying copies of a host document.
std::vector<BadInput> BadInputs(const Bytes& package, const Bytes& host) {
  std::vector<BadInput> bad;
  bad.push_back({"a package cut in half", true, Bytes(package.begin(), package.begin() + package.size() / 2)});
  std::vector<ZipEntry> entries;
  if (ReadZip(package, entries)) {
    for (const ZipEntry& e : entries) {
      // Sixteen stored bytes are the least for which eight bytes from the middle on still belong
      // to the part: with 16, the bytes 8 to 15 are changed. XOR with a nonzero value alters each
      // of them.
      if (e.name == "word/document.xml" && e.storedSize >= 16) {
        Bytes broken = package;
        for (size_t i = 0; i < 8; ++i) broken[e.dataOffset + e.storedSize / 2 + i] ^= 0xA5;
        bad.push_back({"a package whose document part is garbled", true, std::move(broken)});
      }
    }
  }
  Bytes renamed = package;
  const std::string_view name = "[Content_Types].xml";
  for (auto at = std::search(renamed.begin(), renamed.end(), name.begin(), name.end()); at != renamed.end();
       at = std::search(at + 1, renamed.end(), name.begin(), name.end()))
    at[14] = 'z';  // "[Content_Typez].xml", in the local and the central header
  bad.push_back({"a package without content types", true, std::move(renamed)});

  Bytes lie = host;
  PutLe(lie, 2, 0xFFFF, 2);
  bad.push_back({"a host document claiming 65535 text blocks", false, std::move(lie)});
  // Starts again from the intact document, so that each copy carries a single lie.
  lie = host;
  PutLe(lie, 4, static_cast<uint32_t>(host.size() + 1), 4);
  bad.push_back({"a host document whose first block lies past its end", false, std::move(lie)});
  bad.push_back({"a host document cut short", false, Bytes(host.begin(), host.begin() + host.size() * 2 / 3)});
  return bad;
}

// An unset or empty variable gives the fallback, and text without a number reads as 0. The minimum
// applies to both, so a core count of 0 or 2 still gives 4 threads.
size_t Setting(const char* name, size_t fallback, size_t least) {
  const char* v = std::getenv(name);
  const size_t n = v && *v ? std::strtoul(v, nullptr, 10) : fallback;
  return std::max(n, least);
}

// The callback may run on several converting threads at once, hence the atomic. Relaxed order is
// enough because only the total matters and it is read after the threads have been joined.
std::atomic<uint64_t> g_messages{0};
intptr_t CountMessage(void*, QxWindow, uint32_t, uint64_t, intptr_t) {
  g_messages.fetch_add(1, std::memory_order_relaxed);
  return 0;
}
int WindowRect(void*, QxWindow, QxRect* r) {
  *r = QxRect{0, 0, 800, 600};
  return 1;
}

TEST(ConcurrentConversions, EveryThreadGetsWhatOneThreadAloneGets) {
  ASSERT_NE(Lib().handle, nullptr);
  const std::vector<std::string> samples = Samples();
  ASSERT_FALSE(samples.empty()) << "no .docx below " << DOCX_SAMPLE_DIRS;
  const Bytes samplePackage = ReadFile(std::string(DOCX_SAMPLES_DIR) + "/sample.docx");
  const Bytes sampleHost = ReadFile(std::string(DOCX_SAMPLES_DIR) + "/sample.host");
  ASSERT_GT(samplePackage.size(), 100u);
  ASSERT_GT(sampleHost.size(), 100u);
  const std::vector<BadInput> bad = BadInputs(samplePackage, sampleHost);

  // The window token of every import is a real window, so the registration is read on
  // every thread.
  QxHostWindowCallbacks callbacks{};
  callbacks.structSize = sizeof callbacks;
  callbacks.sendMessage = &CountMessage;
  callbacks.getWindowRect = &WindowRect;
  callbacks.getClientRect = &WindowRect;
  ASSERT_EQ(Lib().registerWindow(&callbacks), 1);

  const size_t threads = Setting("DOCXFILTER_TEST_THREADS", std::thread::hardware_concurrency(), 4);
  const size_t rounds = Setting("DOCXFILTER_TEST_ROUNDS", 3, 1);
  // Taken before any thread starts; the concurrent and the lone conversions must each bring the
  // count back to this number.
  const uint64_t blocksBefore = Lib().count();

  // Each thread runs every sample each round, starting at its own place in the list, and
  // one bad input after every third sample.
  struct ThreadWork {
    std::vector<std::vector<Outcome>> samples;  // [round][sample]
    std::vector<std::pair<size_t, Outcome>> bad;
    std::vector<std::string> faults;
  };
  // Sized once before the threads start and not resized later, so the reference each thread holds
  // to its element stays valid.
  std::vector<ThreadWork> work(threads);
  std::latch start(static_cast<std::ptrdiff_t>(threads));
  const auto began = std::chrono::steady_clock::now();
  {
    // Leaving this scope joins every jthread, which is what lets the code below read work without
    // a lock.
    std::vector<std::jthread> pool;
    for (size_t t = 0; t < threads; ++t) {
      // The index t is captured by value because the loop goes on changing it while the thread
      // runs.
      pool.emplace_back([&, t] {
        ThreadWork& w = work[t];
        // The result slots are allocated before the latch, so the threads go straight from the
        // start signal into their first conversion.
        w.samples.assign(rounds, std::vector<Outcome>(samples.size()));
        start.arrive_and_wait();
        for (size_t r = 0; r < rounds; ++r) {
          for (size_t k = 0; k < samples.size(); ++k) {
            // The shift makes threads work on different samples at the same moment. With 7
            // samples, thread 1 begins round 0 at index 5 and goes on with 6 and 0. Within a round
            // each index occurs once, so each slot is written once.
            const size_t s = (k + t * 5 + r) % samples.size();
            w.samples[r][s] = Convert(samples[s], w.faults);
            if ((k + t) % 3 == 0) {
              // In round 0, thread 0 takes bad inputs 0, 1 and 2 at k = 0, 3 and 6, while thread 1
              // takes 1 and 2 at k = 2 and 5. Thread 0 runs one at k = 0 in every round, however
              // few samples there are.
              const size_t b = (k / 3 + t + r) % bad.size();
              w.bad.emplace_back(b, Convert(bad[b], w.faults));
            }
          }
        }
      });
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  EXPECT_EQ(Lib().count(), blocksBefore) << "blocks were left by the concurrent conversions";

  // The same input on this thread alone.
  std::vector<std::string> faults;
  std::vector<Outcome> want;
  size_t imported = 0;
  for (const std::string& s : samples) {
    want.push_back(Convert(s, faults));
    const Outcome& o = want.back();
    // A sample the library refuses is no failure in itself; the threads must then have got the
    // same refusal.
    if (o.importCode != 0) continue;
    ++imported;
    EXPECT_TRUE(o.exportCode == 0 && o.readable && !o.parts.empty())
        << s << ": imported, but the export gave " << o.exportCode;
  }
  EXPECT_GT(imported, 0u) << "no sample can be imported: the comparison would say little";
  std::vector<Outcome> wantBad;
  for (const BadInput& b : bad) {
    wantBad.push_back(Convert(b, faults));
    // A damaged package is judged by its import and a lying host document by its export, the one
    // call made for it.
    EXPECT_NE(b.package ? wantBad.back().importCode : wantBad.back().exportCode, 0) << b.label << " was accepted";
  }
  EXPECT_EQ(Lib().count(), blocksBefore) << "blocks were left by the lone conversions";
  for (const std::string& f : faults) ADD_FAILURE() << f;

  size_t compared = 0, differing = 0, badRuns = 0;
  for (size_t t = 0; t < threads; ++t) {
    for (const std::string& f : work[t].faults) ADD_FAILURE() << "thread " << t << ": " << f;
    for (size_t r = 0; r < rounds; ++r) {
      // Counting in the loop header includes the samples that match and leave the body through
      // continue.
      for (size_t s = 0; s < samples.size(); ++s, ++compared) {
        const Outcome& got = work[t].samples[r][s];
        if (got == want[s]) continue;
        // Only the first 20 differences are printed, a limit shared with the bad inputs below,
        // while the counter runs on for the final check.
        if (++differing <= 20)
          ADD_FAILURE() << "thread " << t << ", round " << r + 1 << ", " << samples[s] << ": "
                        << Difference(got, want[s]);
      }
    }
    for (const auto& [b, got] : work[t].bad) {
      ++badRuns;
      if (got == wantBad[b]) continue;
      if (++differing <= 20)
        ADD_FAILURE() << "thread " << t << ", " << bad[b].label << ": " << Difference(got, wantBad[b]);
    }
  }
  EXPECT_EQ(differing, 0u);
  EXPECT_GT(badRuns, 0u);
  Lib().registerWindow(nullptr);

  std::printf("%zu threads x %zu rounds x %zu samples (%zu conversions compared, %zu bad inputs) in %.1f s; "
              "%llu window messages\n",
              threads, rounds, samples.size(), compared, badRuns, seconds,
              static_cast<unsigned long long>(g_messages.load()));
  for (size_t b = 0; b < bad.size(); ++b)
    std::printf("  %s: error %u\n", bad[b].label.c_str(), bad[b].package ? wantBad[b].importCode : wantBad[b].exportCode);
}

}  // namespace
