/*
 * Compares the checks for readable and writable memory with pages whose protection is known. The
 * fixture maps five pages and opens the middle three; each test then changes protections, cuts a
 * hole or lays another mapping over a page before it asks about ranges. Two tests work without the
 * fixture: one uses up the file descriptors to see the answers when the memory map cannot be read,
 * the other tries ordinary stack, heap and constant data.
 */
#include "frame/host_pointer.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace kw {
namespace {

// Three read-write pages whose protections the tests set, between two no-access pages so
// that the kernel cannot merge them with mappings around them.
class HostPointer : public ::testing::Test {
 protected:
  void SetUp() override {
    m_page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void* p = mmap(nullptr, 5 * m_page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(p, MAP_FAILED);
    m_mapping = static_cast<uint8_t*>(p);
    m_base = m_mapping + m_page;
    ASSERT_EQ(0, mprotect(m_base, 3 * m_page, PROT_READ | PROT_WRITE));
  }
  // Unmapping the whole span also covers the hole and the shared page some tests leave in it,
  // since munmap accepts ranges with gaps.
  void TearDown() override { munmap(m_mapping, 5 * m_page); }
  // Index 0 is the first of the three usable pages, not the no-access page below it.
  uint8_t* Page(size_t i) const { return m_base + i * m_page; }
  void Protect(size_t i, int prot) { ASSERT_EQ(0, mprotect(Page(i), m_page, prot)); }

  size_t m_page = 0;
  uint8_t* m_mapping = nullptr;
  uint8_t* m_base = nullptr;
};

TEST_F(HostPointer, SizeZeroIsNeverBadAndNullAlwaysIs) {
  EXPECT_FALSE(IsBadReadBlock(nullptr, 0));
  EXPECT_FALSE(IsBadWriteBlock(nullptr, 0));
  EXPECT_TRUE(IsBadReadBlock(nullptr, 1));
  EXPECT_TRUE(IsBadWriteBlock(nullptr, 1));
  // Even on an unreadable page a block of size 0 is not bad, so the size decides before the
  // address does.
  Protect(0, PROT_NONE);
  EXPECT_FALSE(IsBadReadBlock(Page(0), 0));
  EXPECT_EQ(GetReadableLength(nullptr), 0u);
}

TEST_F(HostPointer, ReadWriteReadOnlyAndGuardPages) {
  Protect(1, PROT_READ);
  Protect(2, PROT_NONE);
  struct Case {
    const char* what;
    size_t offset;
    size_t size;
    bool badRead;
    bool badWrite;
  };
  const size_t pg = m_page;
  // Offsets count from m_base: page 0 is read-write, page 1 read-only, page 2 without access. With
  // pages of 4096 bytes the third case covers 4088 to 4103, eight bytes on either side of the
  // first border, so it can be read but not written.
  const Case cases[] = {
      {"inside the read-write page", 10, 100, false, false},
      {"the whole read-write page", 0, pg, false, false},
      {"read-write into read-only", pg - 8, 16, false, true},
      {"inside the read-only page", pg + 8, 16, false, true},
      {"read-only into the guard page", 2 * pg - 8, 16, true, true},
      {"inside the guard page", 2 * pg + 8, 1, true, true},
      {"from read-write across read-only into the guard", 0, 2 * pg + 1, true, true},
      {"last byte before the guard", 2 * pg - 1, 1, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(IsBadReadBlock(m_base + c.offset, c.size), c.badRead);
    EXPECT_EQ(IsBadWriteBlock(m_base + c.offset, c.size), c.badWrite);
  }
}

TEST_F(HostPointer, RangeOverTwoSeparateReadWriteMappingsIsGood) {
  // A shared mapping laid over the middle page is a mapping of its own (it never merges
  // with the private ones around it).
  void* p = mmap(Page(1), m_page, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
  ASSERT_EQ(p, Page(1));
  EXPECT_FALSE(IsBadReadBlock(Page(0), 3 * m_page));
  EXPECT_FALSE(IsBadWriteBlock(Page(0), 3 * m_page));
  // One page that does not fit spoils the whole range: all three can still be read, but the last
  // can no longer be written.
  Protect(2, PROT_READ);
  EXPECT_FALSE(IsBadReadBlock(Page(0), 3 * m_page));
  EXPECT_TRUE(IsBadWriteBlock(Page(0), 3 * m_page));
}

TEST_F(HostPointer, UnmappedHoleAndAddressWrapAreBad) {
  ASSERT_EQ(0, munmap(Page(1), m_page));
  EXPECT_TRUE(IsBadReadBlock(Page(0), 2 * m_page));
  EXPECT_TRUE(IsBadReadBlock(Page(1), 1));
  EXPECT_FALSE(IsBadReadBlock(Page(2), m_page));
  // Starts 16 bytes below the top of the address space and is 32 long, so its end would wrap round
  // to address 16.
  EXPECT_TRUE(IsBadReadBlock(reinterpret_cast<void*>(UINTPTR_MAX - 15), 32));
}

TEST_F(HostPointer, ReadableLengthRunsToTheEndOfTheRegion) {
  Protect(1, PROT_NONE);
  // The region ends where the unreadable page 1 begins: with pages of 4096 bytes, 3996 remain from
  // byte 100 on.
  EXPECT_EQ(GetReadableLength(Page(0) + 100), m_page - 100);
  EXPECT_EQ(GetReadableLength(Page(1)), 0u);
  EXPECT_EQ(GetReadableLength(Page(2) + m_page - 1), 1u);
}

TEST(HostPointerNoDescriptors, AMapThatCannotBeReadMakesEveryRangeBad) {
  rlimit old{};
  ASSERT_EQ(0, getrlimit(RLIMIT_NOFILE, &old));
  rlimit low = old;
  // A low soft limit keeps the loop below short; it opens files until open fails for want of a
  // descriptor.
  low.rlim_cur = 64;
  ASSERT_EQ(0, setrlimit(RLIMIT_NOFILE, &low));
  std::vector<int> fds;
  for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) fds.push_back(fd);
  uint8_t b[8] = {};
  // The results are only stored here and checked once descriptors are available again, so
  // reporting a failure does not run without them.
  const bool badRead = IsBadReadBlock(b, sizeof b);
  const size_t readable = GetReadableLength(b);
  for (int fd : fds) close(fd);
  ASSERT_EQ(0, setrlimit(RLIMIT_NOFILE, &old));
  EXPECT_TRUE(badRead) << "unchecked is not the same as good";
  EXPECT_EQ(readable, 0u);
  EXPECT_FALSE(IsBadReadBlock(b, sizeof b));
}

TEST(HostPointerOrdinaryMemory, StackHeapAndConstantData) {
  std::vector<uint8_t> heap(1000);
  uint8_t stack[64] = {};
  static const char kConstant[] = "constant data lives in a read-only mapping";
  EXPECT_FALSE(IsBadWriteBlock(heap.data(), heap.size()));
  EXPECT_FALSE(IsBadWriteBlock(stack, sizeof stack));
  EXPECT_FALSE(IsBadReadBlock(kConstant, sizeof kConstant));
  EXPECT_TRUE(IsBadWriteBlock(const_cast<char*>(kConstant), sizeof kConstant));
  // At least, not equal: the region may run on past the vector's own 1000 bytes.
  EXPECT_GE(GetReadableLength(heap.data()), heap.size());
}

}  // namespace
}  // namespace kw
