// `docxfilter memory`: a self-check of the host memory blocks through the library's C
// interface, the calls a host makes: allocate, fill, lock, size, free, and refusal of
// stale and forged handles.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "commands.h"

namespace docxtool {

namespace {

// Counts failed expectations and carries on, so one run reports each broken rule on stderr; a
// check that holds prints nothing.
struct Check {
  int failures = 0;
  void operator()(bool ok, const char* what) {
    if (!ok) {
      ++failures;
      std::fprintf(stderr, "memory: FAILED: %s\n", what);
    }
  }
};

}  // namespace

int Cmd_memory(Args args) {
  if (!args.empty()) return UsageError("memory takes no arguments", "memory");
  Check check;
  const uint64_t before = HostGlobalCount();
  // Size 0 is held to the same rules as the rest: a non-zero handle, a non-null lock and a
  // reported size of 0.
  const uint64_t sizes[] = {0, 1, 56, 4096, 1u << 20};
  std::vector<QxHandle> blocks;
  uint64_t bytes = 0;
  for (uint64_t size : sizes) {
    const QxHandle h = HostGlobalAlloc(QX_GHND, size);
    check(h != 0, "allocation");
    if (!h) continue;
    blocks.push_back(h);
    bytes += size;
    check(HostGlobalSize(h) == size, "size exactly as asked");
    auto* p = static_cast<uint8_t*>(HostGlobalLock(h));
    check(p != nullptr, "lock");
    if (!p) continue;
    bool zero = true;
    for (uint64_t i = 0; i < size; ++i) zero = zero && p[i] == 0;
    check(zero, "zero-filled");
    // The pattern mixes in the size, cut to its low byte: byte 10 is 126 in the 56-byte block (70
    // + 56) and 70 in the 4096-byte one.
    for (uint64_t i = 0; i < size; ++i) p[i] = static_cast<uint8_t>(i * 7 + size);
    check(HostGlobalLock(h) == p, "second lock gives the same pointer");
    // Two locks are held by now, so the first unlock has to report 1 remaining and the second 0.
    check(HostGlobalUnlock(h) == 1, "unlock counts down");
    check(HostGlobalUnlock(h) == 0, "unlock to zero");
  }
  // Failed allocations never enter the list, so they don't upset this count as well.
  check(HostGlobalCount() == before + blocks.size(), "live block count");
  for (QxHandle h : blocks) {
    const auto* p = static_cast<const uint8_t*>(HostGlobalLock(h));
    const uint64_t size = HostGlobalSize(h);
    bool same = p != nullptr;
    // Compared only after the whole set was allocated and filled, so a block overwritten by a
    // later one shows up here.
    for (uint64_t i = 0; same && i < size; ++i) same = p[i] == static_cast<uint8_t>(i * 7 + size);
    check(same, "contents kept");
    check(HostGlobalFree(h) == 0, "free of a locked block");  // still locked: allowed
    check(HostGlobalLock(h) == nullptr, "stale handle refused by lock");
    check(HostGlobalSize(h) == 0, "stale handle refused by size");
    // Free returns 0 when it succeeds and the handle itself when it refuses.
    check(HostGlobalFree(h) == h, "stale handle refused by free");
  }
  check(HostGlobalLock(0x1234) == nullptr, "forged handle refused");
  check(HostGlobalFree(0x1234) == 0x1234, "forged handle not freed");
  check(HostGlobalCount() == before, "every block freed");
  if (check.failures)
    return Fail(kExitSelfCheck, std::to_string(check.failures) + " memory block check(s) failed");
  std::printf("memory: ok (%zu blocks, %llu bytes: allocated zero-filled, filled, locked, sized, "
              "freed; stale and forged handles refused)\n",
              blocks.size(), static_cast<unsigned long long>(bytes));
  return kExitOk;
}

}  // namespace docxtool
