// Page-backed buffers: containers keep their bytes as they grow from the heap into pages and
// back, and a request the system cannot meet is an ordinary allocation failure.
#include "platform/page_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace kw {
namespace {

TEST(PageMemory, ContainersGrowIntoPagesAndKeepTheirBytes) {
  std::vector<uint8_t, PageAllocator<uint8_t>> bytes;
  for (size_t i = 0; i < 3 * kPageBlockThreshold + 17; ++i) bytes.push_back(static_cast<uint8_t>(i * 7));
  for (size_t i = 0; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], static_cast<uint8_t>(i * 7)) << i;
  bytes.resize(100);
  bytes.shrink_to_fit();  // back into the heap
  for (size_t i = 0; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], static_cast<uint8_t>(i * 7)) << i;
  std::vector<uint32_t, PageAllocator<uint32_t>> words(kPageBlockThreshold, 0xA5A5A5A5u);
  EXPECT_EQ(words.back(), 0xA5A5A5A5u);
}

TEST(PageMemory, ARequestTooLargeForTheSystemFailsAsAnAllocation) {
  EXPECT_THROW(AllocatePages(SIZE_MAX / 2), std::bad_alloc);
  PageAllocator<uint64_t> allocator;
  EXPECT_THROW(allocator.allocate(SIZE_MAX / 4), std::bad_alloc);
  void* block = AllocatePages(0);
  ASSERT_NE(block, nullptr);
  FreePages(block, 0);
}

}  // namespace
}  // namespace kw
