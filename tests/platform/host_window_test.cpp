/*
 * Registers a fake host's callback table and checks that the kw window calls either reach it or
 * are refused. The table's user pointer leads back to a Fake, which logs messages and the last
 * width and supplies the rectangle, so a test can compare what it passed with what arrived. A
 * table must be registered before a call can get through, and the fixture clears it after each
 * test.
 */
#include "platform/host_window.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace {

struct Fake {
  struct Call {
    QxWindow window;
    uint32_t message;
    uint64_t wparam;
    intptr_t lparam;
  };
  std::vector<Call> calls;
  QxRect rect{1, 2, 301, 402};
  int32_t lastWidth = 0;
};

intptr_t Send(void* user, QxWindow w, uint32_t m, uint64_t wp, intptr_t lp) {
  static_cast<Fake*>(user)->calls.push_back({w, m, wp, lp});
  // Needs 17 bits, so a reply cut to 16 bits on its way back would arrive as 1 and fail the
  // comparison.
  return 0x10001;
}
int Rect(void* user, QxWindow, QxRect* r) {
  *r = static_cast<Fake*>(user)->rect;
  return 1;
}
int Pos(void* user, QxWindow, int32_t, int32_t, int32_t width, int32_t, uint32_t) {
  static_cast<Fake*>(user)->lastWidth = width;
  return 1;
}

// The registration is process-wide: each test leaves none behind.
class HostWindow : public ::testing::Test {
 protected:
  void TearDown() override { HostRegisterWindowCallbacks(nullptr); }
  QxHostWindowCallbacks Callbacks() {
    QxHostWindowCallbacks cb{};
    cb.structSize = sizeof cb;
    cb.user = &m_fake;
    cb.sendMessage = &Send;
    cb.getWindowRect = &Rect;
    cb.getClientRect = &Rect;
    cb.setWindowPos = &Pos;
    return cb;
  }
  Fake m_fake;
};

TEST_F(HostWindow, AWindowIsValidOnlyWithATokenAndRegisteredCallbacks) {
  EXPECT_FALSE(kw::IsHostWindow(7));
  EXPECT_EQ(kw::SendHostMessage(7, 1300, 0, 0), 0) << "nothing sent without callbacks";
  const QxHostWindowCallbacks cb = Callbacks();
  ASSERT_EQ(HostRegisterWindowCallbacks(&cb), 1);
  EXPECT_TRUE(kw::IsHostWindow(7));
  EXPECT_FALSE(kw::IsHostWindow(0));
  // With callbacks in place, token 0 is still stopped before the host; the empty call log proves
  // it.
  EXPECT_EQ(kw::SendHostMessage(0, 1300, 0, 0), 0);
  EXPECT_TRUE(m_fake.calls.empty());
  ASSERT_EQ(HostRegisterWindowCallbacks(nullptr), 1);
  EXPECT_FALSE(kw::IsHostWindow(7));
}

TEST_F(HostWindow, MessagesAndWindowCallsReachTheHostWithTheirArguments) {
  const QxHostWindowCallbacks cb = Callbacks();
  ASSERT_EQ(HostRegisterWindowCallbacks(&cb), 1);
  QxRect r{};
  // The token needs more than 32 bits and wparam uses the top bits of 64, so narrowing either one
  // would show below.
  EXPECT_EQ(kw::SendHostMessage(0xABCDEF0123ull, 1300, 0x5158000000000001ull,
                                reinterpret_cast<intptr_t>(&r)),
            0x10001);
  ASSERT_EQ(m_fake.calls.size(), 1u);
  EXPECT_EQ(m_fake.calls[0].window, 0xABCDEF0123ull);
  EXPECT_EQ(m_fake.calls[0].message, 1300u);
  EXPECT_EQ(m_fake.calls[0].wparam, 0x5158000000000001ull);
  EXPECT_EQ(m_fake.calls[0].lparam, reinterpret_cast<intptr_t>(&r));
  EXPECT_TRUE(kw::GetHostWindowRect(5, r));
  EXPECT_EQ(r.right, 301);
  EXPECT_TRUE(kw::GetHostClientRect(5, r));
  EXPECT_TRUE(kw::SetHostWindowPos(5, 0, 0, 640, 480, 0));
  EXPECT_EQ(m_fake.lastWidth, 640);
}

TEST_F(HostWindow, MissingCallbacksAndOldStructSizes) {
  QxHostWindowCallbacks cb{};
  cb.structSize = sizeof cb;  // every callback null
  ASSERT_EQ(HostRegisterWindowCallbacks(&cb), 1);
  QxRect r{};
  // Validity depends on the token and a registered table, not on its callbacks; a call whose
  // callback is null gives 0 or false.
  EXPECT_TRUE(kw::IsHostWindow(3));
  EXPECT_EQ(kw::SendHostMessage(3, 1301, 0, 0), 0);
  EXPECT_FALSE(kw::GetHostWindowRect(3, r));
  EXPECT_FALSE(kw::SetHostWindowPos(3, 0, 0, 1, 1, 0));
  // This size ends just before the last callback set in the fixture, so that member is not
  // covered.
  cb.structSize = offsetof(QxHostWindowCallbacks, setWindowPos);  // too short to be version 1
  EXPECT_EQ(HostRegisterWindowCallbacks(&cb), 0);
  cb.structSize = sizeof cb + 64;  // a newer host: the known part is taken
  cb.sendMessage = &Send;
  cb.user = &m_fake;
  EXPECT_EQ(HostRegisterWindowCallbacks(&cb), 1);
  EXPECT_EQ(kw::SendHostMessage(3, 1169, 0, 0), 0x10001);
}

}  // namespace
