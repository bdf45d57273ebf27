/*
 * Exercises reference-counted byte storage: when copies share it, when a resize moves it, and
 * which bytes are kept, zeroed or wiped. Fill sets a size and writes rising values, and Bytes
 * takes a snapshot of the used part for comparison. The wipe tests point the free watch at a block
 * while it is still alive, run the step that should release it, and then ask whether it was
 * released and whether it held zeros at that moment.
 */
#include "frame/shared_byte_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "free_watch.h"
#include "frame/shared_byte_array.h"

namespace kw {
namespace {

using B = SharedByteBuffer;

std::vector<uint8_t> Bytes(const B& b) { return {b.Data(), b.Data() + b.Size()}; }

// Writes through the pointer Resize returns, as the storage may have moved. Fill(b, 4, 1) leaves
// 1, 2, 3, 4; values past 255 wrap.
void Fill(B& b, uint32_t n, uint8_t first) {
  uint8_t* p = b.Resize(n);
  for (uint32_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(first + i);
}

TEST(SharedByteArray, AllocatesZeroFilledSharedStorage) {
  SharedByteArray a;
  uint8_t* p = a.Allocate(16);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(a.Size(), 16u);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i], 0);
  p[3] = 7;
  SharedByteArray copy = a;
  EXPECT_EQ(copy.Data(), p);
  a.Allocate(0);
  EXPECT_TRUE(a.Empty());
  EXPECT_EQ(copy.Data()[3], 7) << "the copy keeps the storage";
}

TEST(SharedByteBuffer, GrowsKeepingContentsAndAddingTheGrowth) {
  B b;
  b.SetGrowth(10);
  Fill(b, 4, 1);
  // The growth is added to the size asked for when new storage is made: 4 + 10 = 14 here and 20 +
  // 10 = 30 below. The resize to 12 in between fits into 14.
  EXPECT_EQ(b.Capacity(), 14u);
  const uint8_t* before = b.Data();
  b.Resize(12);
  EXPECT_EQ(b.Data(), before) << "within the capacity nothing moves";
  b.Resize(20);
  EXPECT_EQ(b.Capacity(), 30u);
  EXPECT_EQ(b.Size(), 20u);
  EXPECT_EQ(b.Data()[0], 1);
  EXPECT_EQ(b.Data()[3], 4);
  EXPECT_EQ(b.Data()[19], 0) << "new storage is zero-filled";
}

TEST(SharedByteBuffer, ACopySharesUntilEitherSideResizes) {
  B a;
  Fill(a, 8, 10);
  B copy = a;
  EXPECT_EQ(copy.Data(), a.Data());
  EXPECT_FALSE(a.IsUnique());
  // Shrinking a shared buffer gives it its own exact-size copy; the other keeps its bytes.
  copy.Resize(3);
  EXPECT_NE(copy.Data(), a.Data());
  EXPECT_EQ(copy.Capacity(), 3u);
  EXPECT_EQ(Bytes(copy), (std::vector<uint8_t>{10, 11, 12}));
  copy.MutableData()[0] = 99;
  EXPECT_EQ(Bytes(a), (std::vector<uint8_t>{10, 11, 12, 13, 14, 15, 16, 17}));
  // The copy left the shared block when it was resized, so a is its sole user again.
  EXPECT_TRUE(a.IsUnique());
  // MutableData of a shared buffer copies first.
  B third = a;
  third.MutableData()[1] = 42;
  EXPECT_EQ(a.Data()[1], 11);
}

TEST(SharedByteBuffer, ResizeOptions) {
  struct Case {
    const char* what;
    uint32_t n;
    uint32_t options;
    std::vector<uint8_t> contents;  // of the first 8 bytes of the allocation afterwards
    uint32_t capacity;
  };
  // Each case starts from 6 bytes 1..6 in a capacity of 8 whose spare bytes hold 0xEE.
  const std::vector<Case> cases = {
      {"shrink keeps the dropped bytes", 3, 0, {1, 2, 3, 4, 5, 6, 0xEE, 0xEE}, 8},
      {"shrink with keepSpareZeroed zeroes them", 3, B::kKeepSpareZeroed, {1, 2, 3, 0, 0, 0, 0xEE, 0xEE}, 8},
      {"discard + keepSpareZeroed zeroes everything", 3, B::kDiscardContents | B::kKeepSpareZeroed,
       {0, 0, 0, 0, 0, 0, 0xEE, 0xEE}, 8},
      {"zeroContents at the same size", 6, B::kZeroContents, {0, 0, 0, 0, 0, 0, 0xEE, 0xEE}, 8},
      {"zeroContents growing in place", 8, B::kZeroContents, {0, 0, 0, 0, 0, 0, 0, 0}, 8},
      {"shrinkToFit copies exactly n", 2, B::kShrinkToFit, {1, 2}, 2},
      {"shrinkToFit + discard gives n zeros", 2, B::kShrinkToFit | B::kDiscardContents, {0, 0}, 2},
      {"grow past the capacity keeps the contents", 10, 0, {1, 2, 3, 4, 5, 6, 0, 0}, 10},
      {"grow with discard keeps nothing", 10, B::kDiscardContents, {0, 0, 0, 0, 0, 0, 0, 0}, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    B b;
    uint8_t* p = b.Resize(8);
    std::memset(p, 0xEE, 8);
    for (int i = 0; i < 6; ++i) p[i] = static_cast<uint8_t>(i + 1);
    // Shrinks in place: the capacity stays 8 and the two 0xEE bytes become spare.
    b.Resize(6);
    // p has to be taken anew, because growing past the capacity or shrinking to fit moves to
    // another block.
    p = b.Resize(c.n, c.options);
    EXPECT_EQ(b.Size(), c.n);
    EXPECT_EQ(b.Capacity(), c.capacity);
    // Looks past Size() on purpose, but not past the capacity: after shrinking to fit 2 bytes,
    // just those two may be read.
    const size_t shown = std::min<size_t>(8, c.capacity);
    EXPECT_EQ(std::vector<uint8_t>(p, p + shown), c.contents);
  }
}

TEST(SharedByteBuffer, ResizeToZeroReleasesTheStorage) {
  B b;
  Fill(b, 5, 1);
  EXPECT_EQ(b.Resize(0), nullptr);
  EXPECT_EQ(b.Capacity(), 0u);
  EXPECT_EQ(b.Data(), nullptr);
}

TEST(SharedByteBuffer, CopyFromMakesOwnStorageAndMoveFromEmptiesTheSource) {
  B a;
  a.SetGrowth(4);
  a.SetFlags(B::kWipeOnRelease);
  Fill(a, 3, 7);
  B c;
  // Growth and flags are taken over along with the bytes; the storage alone is separate.
  c.CopyFrom(a);
  EXPECT_NE(c.Data(), a.Data());
  EXPECT_EQ(Bytes(c), Bytes(a));
  EXPECT_EQ(c.Growth(), 4u);
  EXPECT_EQ(c.Flags(), B::kWipeOnRelease);
  B m;
  m.MoveFrom(c);
  EXPECT_EQ(Bytes(m), (std::vector<uint8_t>{7, 8, 9}));
  EXPECT_EQ(c.Data(), nullptr);
  EXPECT_EQ(c.Size(), 0u);
  EXPECT_EQ(c.Growth(), 0u);
  EXPECT_EQ(c.Flags(), 0u);
}

TEST(SharedByteBufferWipe, ReleaseWipesTheWholeCapacityOnlyForTheLastUser) {
  B b;
  b.SetFlags(B::kWipeOnRelease);
  Fill(b, 10, 1);
  b.Resize(4);  // the secret bytes 5..10 stay in the spare capacity
  B copy = b;
  // Watches all 10 bytes of the capacity rather than the 4 in use, so that the leftover bytes
  // count too.
  freewatch::Watch(b.Data(), 10);
  b.Release();
  EXPECT_FALSE(freewatch::Released()) << "the copy still uses the storage";
  EXPECT_EQ(copy.Data()[0], 1) << "not wiped while shared";
  EXPECT_EQ(b.Flags(), 0u);
  // The storage now has copy as its last user, so this release has to wipe and free it.
  freewatch::Watch(copy.Data(), 10);
  copy.Release();
  ASSERT_TRUE(freewatch::Released());
  EXPECT_TRUE(freewatch::WasZero());
}

TEST(SharedByteBufferWipe, AWipingBufferWipesTheStorageItOutgrows) {
  // The round without the flag is the counter-check: the old block is then released with its bytes
  // still in it, which shows that the watch can tell the two apart.
  for (const bool wipe : {true, false}) {
    SCOPED_TRACE(wipe);
    B b;
    if (wipe) b.SetFlags(B::kWipeOnRelease);
    Fill(b, 16, 1);
    freewatch::Watch(b.Data(), 16);
    b.Resize(1000);
    ASSERT_TRUE(freewatch::Released());
    EXPECT_EQ(freewatch::WasZero(), wipe);
    EXPECT_EQ(b.Data()[15], 16);
    EXPECT_EQ(b.Flags() != 0, wipe) << "a resize keeps the wipe flag";
  }
}

TEST(SharedByteBufferWipe, DiscardingResizeAndShrinkToFitKeepWiping) {
  B b;
  b.SetFlags(B::kWipeOnRelease);
  Fill(b, 16, 1);
  freewatch::Watch(b.Data(), 16);
  // No contents are carried over, yet the old block must still be wiped before it is freed.
  b.Resize(64, B::kDiscardContents);
  ASSERT_TRUE(freewatch::Released());
  EXPECT_TRUE(freewatch::WasZero());
  Fill(b, 64, 1);
  // The resize to 64 moved the buffer, so the watch needs the new address.
  freewatch::Watch(b.Data(), 64);
  b.Resize(8, B::kShrinkToFit);
  ASSERT_TRUE(freewatch::Released());
  EXPECT_TRUE(freewatch::WasZero());
  EXPECT_EQ(b.Flags(), B::kWipeOnRelease);
  // The flag has survived two changes of storage, so giving up the last block wipes it as well.
  freewatch::Watch(b.Data(), 8);
  b.Resize(0);
  ASSERT_TRUE(freewatch::Released());
  EXPECT_TRUE(freewatch::WasZero());
}

}  // namespace
}  // namespace kw
