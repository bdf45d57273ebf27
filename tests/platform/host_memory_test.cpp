// The host memory block table through its C interface, as host and filter both use it.
#include "platform/host_memory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Compares the number of live blocks before and after each test, so blocks held elsewhere in the
// process do not matter, but every test must free what it allocates.
class HostMemory : public ::testing::Test {
 protected:
  void SetUp() override { m_before = HostGlobalCount(); }
  void TearDown() override { EXPECT_EQ(HostGlobalCount(), m_before) << "a block leaked"; }
  uint64_t m_before = 0;
};

// Size 0 is a real block too: it has a non-zero handle and a non-null pointer, so callers can tell
// it from a failed allocation.
TEST_F(HostMemory, BlocksHaveExactlyTheSizeAskedAndStartZeroFilled) {
  for (uint64_t size : {0ull, 1ull, 3ull, 4097ull, 1ull << 20}) {
    SCOPED_TRACE(size);
    const QxHandle h = HostGlobalAlloc(QX_GMEM_MOVEABLE, size);  // zero-filled without ZEROINIT too
    ASSERT_NE(h, 0u);
    EXPECT_EQ(HostGlobalSize(h), size);
    auto* p = static_cast<uint8_t*>(HostGlobalLock(h));
    ASSERT_NE(p, nullptr) << "also an empty block locks";
    for (uint64_t i = 0; i < size; ++i) ASSERT_EQ(p[i], 0) << i;
    EXPECT_EQ(HostGlobalUnlock(h), 0u);
    EXPECT_EQ(HostGlobalFree(h), 0u);
  }
}

// Unlock returns the locks that remain: after two locks it gives 1, then 0, and stays at 0 when
// called once more. The block is locked again before the free at the end, so that free happens
// with a lock outstanding.
TEST_F(HostMemory, LocksCountAndThePointerIsStable) {
  const QxHandle h = HostGlobalAlloc(QX_GHND, 64);
  void* p = HostGlobalLock(h);
  std::memset(p, 0x33, 64);
  EXPECT_EQ(HostGlobalLock(h), p);
  EXPECT_EQ(HostGlobalUnlock(h), 1u);
  EXPECT_EQ(HostGlobalUnlock(h), 0u);
  EXPECT_EQ(HostGlobalUnlock(h), 0u) << "no count below zero";
  EXPECT_EQ(HostGlobalLock(h), p) << "same data after unlocking";
  EXPECT_EQ(static_cast<uint8_t*>(p)[63], 0x33);
  EXPECT_EQ(HostGlobalFree(h), 0u) << "a locked block can be freed";
}

TEST_F(HostMemory, StaleForeignAndForgedHandlesAreRefused) {
  const QxHandle live = HostGlobalAlloc(QX_GHND, 8);
  // Freed at once, so this is a handle that was valid but no longer is; the live block stays to
  // show whether a refused call damages it.
  const QxHandle stale = HostGlobalAlloc(QX_GHND, 8);
  ASSERT_EQ(HostGlobalFree(stale), 0u);
  int local = 0;
  const QxHandle refused[] = {
      stale,
      stale + 1000,                                     // an id not handed out yet
      0x1234,                                           // a small integer
      static_cast<QxHandle>(reinterpret_cast<uintptr_t>(&local)),  // a pointer
      live ^ (QxHandle{1} << 60),                       // a live id with other tag bits
      ~QxHandle{0},
  };
  for (QxHandle h : refused) {
    SCOPED_TRACE(h);
    EXPECT_EQ(HostGlobalLock(h), nullptr);
    EXPECT_EQ(HostGlobalSize(h), 0u);
    EXPECT_EQ(HostGlobalUnlock(h), 0u);
    // Free returns 0 for success and the handle itself for failure, the reverse of what a truth
    // test suggests.
    EXPECT_EQ(HostGlobalFree(h), h) << "free reports the handle it could not free";
  }
  EXPECT_EQ(HostGlobalSize(live), 8u) << "refusals touched no live block";
  // Freeing handle 0 returns 0, which reads as success.
  EXPECT_EQ(HostGlobalFree(0), 0u);
  EXPECT_EQ(HostGlobalFree(live), 0u);
}

TEST_F(HostMemory, HugeRequestsFailCleanly) {
  // The largest 64-bit size would wrap if anything were added to it; the next request is just one
  // byte over the limit. The count check in TearDown also shows that failed requests leave no
  // block behind.
  EXPECT_EQ(HostGlobalAlloc(QX_GHND, ~uint64_t{0}), 0u);
  EXPECT_EQ(HostGlobalAlloc(QX_GHND, kw::kMaxHostBlockSize + 1), 0u);
}

// Each thread asks for its own size, 16 to 19 bytes, so a handle mixed up between threads shows as
// a wrong size. Failures are counted in an atomic and checked once after the joins.
TEST_F(HostMemory, ThreadsMayAllocateAndFreeAtTheSameTime) {
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 500; ++i) {
        const QxHandle h = HostGlobalAlloc(QX_GHND, 16 + t);
        auto* p = static_cast<uint8_t*>(HostGlobalLock(h));
        if (!p || HostGlobalSize(h) != uint64_t(16 + t)) ++failures;
        if (p) p[0] = static_cast<uint8_t>(t);
        // The block is still locked here, so this also frees locked blocks under contention.
        if (HostGlobalFree(h) != 0) ++failures;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
}

}  // namespace
