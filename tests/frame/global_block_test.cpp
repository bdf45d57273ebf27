/*
 * Checks GlobalBlock, a holder for one block of the host's global memory, against the host's own
 * functions for locking, sizing and freeing. The holder takes at most one lock and undoes it when
 * it lets the block go, and it frees the block only if it owns it. Lock counts read through
 * HostGlobalUnlock and the number of live blocks show whether both rules hold.
 */
#include "frame/global_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>

namespace kw {
namespace {

// Every test leaves the table as it found it.
class GlobalBlockTest : public ::testing::Test {
 protected:
  void SetUp() override { m_before = HostGlobalCount(); }
  void TearDown() override { EXPECT_EQ(HostGlobalCount(), m_before) << "a block leaked"; }
  uint64_t m_before = 0;
};

TEST_F(GlobalBlockTest, AllocatesZeroFilledBlocksOfExactlyTheSizeAsked) {
  GlobalBlock b;
  b.Allocate(37);
  EXPECT_EQ(b.Size(), 37u);
  EXPECT_EQ(HostGlobalSize(b.Handle()), 37u);
  auto* p = static_cast<uint8_t*>(b.Lock());
  ASSERT_NE(p, nullptr);
  for (size_t i = 0; i < 37; ++i) EXPECT_EQ(p[i], 0);
  EXPECT_EQ(b.Lock(), p);  // locked once, the pointer kept
  EXPECT_EQ(HostGlobalUnlock(b.Handle()), 0u) << "the holder took exactly one lock";
  // Puts back the lock that the check above took off, so the block is locked again when
  // Allocate(0) has to free it.
  HostGlobalLock(b.Handle());
  b.Allocate(0);  // frees the old block, holds nothing
  EXPECT_TRUE(b.Empty());
  EXPECT_EQ(b.Lock(), nullptr);
  EXPECT_EQ(b.Data(), nullptr);
}

TEST_F(GlobalBlockTest, FreeReleasesAnOwnedBlockEvenWhenLocked) {
  GlobalBlock b;
  b.Allocate(8);
  const QxHandle h = b.Handle();
  b.Lock();
  b.Free();
  EXPECT_TRUE(b.Empty());
  EXPECT_EQ(b.Flags(), 0u);
  // A freed handle can no longer be locked, which proves the release although the holder had it
  // locked.
  EXPECT_EQ(HostGlobalLock(h), nullptr) << "the handle is stale now";
}

TEST_F(GlobalBlockTest, NotOwnedBlocksSurviveFreeAttachAndDestruction) {
  const QxHandle host = HostGlobalAlloc(QX_GHND, 16);
  const QxHandle other = HostGlobalAlloc(QX_GHND, 4);
  {
    GlobalBlock b(host, GlobalBlock::kNotOwned);
    static_cast<uint8_t*>(b.Lock())[0] = 0x5A;
    b.Attach(host, 0);  // the handle already held: nothing changes
    EXPECT_EQ(b.Flags(), GlobalBlock::kNotOwned);
    EXPECT_NE(b.Data(), nullptr);
    b.Attach(other, 0);  // releases the not-owned block without freeing it
    EXPECT_EQ(b.Handle(), other);
    // The cached pointer belonged to the previous block and must not outlive the change of handle.
    EXPECT_EQ(b.Data(), nullptr);
  }  // `other` was owned: freed here
  EXPECT_EQ(HostGlobalLock(other), nullptr);
  auto* p = static_cast<uint8_t*>(HostGlobalLock(host));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[0], 0x5A);
  // A count of 0 after one lock and one unlock means that the test's own lock was the only one
  // left.
  EXPECT_EQ(HostGlobalUnlock(host), 0u) << "the holder's lock was undone";
  EXPECT_EQ(HostGlobalFree(host), 0u);
}

TEST_F(GlobalBlockTest, DetachHandsTheBlockOverUnlocked) {
  GlobalBlock b;
  b.Allocate(4);
  b.Lock();
  const QxHandle h = b.Detach();
  EXPECT_TRUE(b.Empty());
  EXPECT_NE(HostGlobalLock(h), nullptr);
  EXPECT_EQ(HostGlobalUnlock(h), 0u);
  EXPECT_EQ(HostGlobalFree(h), 0u);
}

TEST_F(GlobalBlockTest, LockOfAHandleThatNamesNoBlockRaisesOutOfMemory) {
  const QxHandle stale = HostGlobalAlloc(QX_GHND, 1);
  HostGlobalFree(stale);
  // One handle was valid until it was freed and two are made up. They are held as not owned, so
  // the holder does not try to free them.
  for (QxHandle h : {stale, QxHandle{0x1234}, ~QxHandle{0}}) {
    GlobalBlock b(h, GlobalBlock::kNotOwned);
    EXPECT_THROW(b.Lock(), std::bad_alloc);
    EXPECT_EQ(b.Size(), 0u);
  }
}

TEST_F(GlobalBlockTest, MoveTransfersOwnership) {
  GlobalBlock a;
  a.Allocate(3);
  const QxHandle h = a.Handle();
  GlobalBlock b(std::move(a));
  EXPECT_TRUE(a.Empty());
  EXPECT_EQ(b.Handle(), h);
  GlobalBlock c;
  c.Allocate(5);
  // TearDown would report c's first block of 5 bytes as leaked if the assignment merely overwrote
  // the handle.
  c = std::move(b);  // c's own block is freed
  EXPECT_EQ(c.Handle(), h);
}

TEST_F(GlobalBlockTest, StringToGlobalBlock) {
  const QxHandle h = StringToGlobalBlock(u"Ab\u00e9", false);
  ASSERT_NE(h, 0u);
  // Three units and a terminating zero, two bytes each, make 8.
  EXPECT_EQ(HostGlobalSize(h), 8u);
  const uint8_t expected[8] = {'A', 0, 'b', 0, 0xE9, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(HostGlobalLock(h), expected, 8));
  EXPECT_EQ(HostGlobalUnlock(h), 0u) << "handed over unlocked";
  HostGlobalFree(h);

  EXPECT_EQ(StringToGlobalBlock(u"", false), 0u);
  const QxHandle empty = StringToGlobalBlock(u"", true);
  ASSERT_NE(empty, 0u);
  EXPECT_EQ(HostGlobalSize(empty), 2u);
  const uint8_t zeros[2] = {0, 0};
  EXPECT_EQ(0, std::memcmp(HostGlobalLock(empty), zeros, 2));
  HostGlobalFree(empty);
}

}  // namespace
}  // namespace kw
