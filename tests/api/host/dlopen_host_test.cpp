// A host program: loads libdocxfilter.so with dlopen, registers fake window callbacks,
// exchanges memory blocks through the library's C interface, calls the five exports and
// frees what they return, as a word processor on Linux would.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "docxfilter.h"
#include "host_library.h"

// Drives the library's C interface from a single thread, one small exchange per test. The fixture
// registers window callbacks before each test and afterwards expects the library's block count to
// be back at its starting value, so a test must free the blocks it makes through Block as well as
// those the library returns. The three functions declared here report sizes and an offset that the
// first test compares with what this C++ compiler sees.
extern "C" size_t DocxHeaderCheckCallbacksSize(void);
extern "C" size_t DocxHeaderCheckSetWindowPosOffset(void);
extern "C" size_t DocxHeaderCheckCharSize(void);

namespace {

using hosttest::Lib;

struct FakeWindow {
  int messages = 0;
};
// The user pointer is the one registered in SetUp, here the fixture's own window.
intptr_t FakeSend(void* user, QxWindow, uint32_t, uint64_t, intptr_t) {
  ++static_cast<FakeWindow*>(user)->messages;
  return 0;
}
int FakeRect(void*, QxWindow, QxRect* r) {
  *r = QxRect{0, 0, 800, 600};
  return 1;
}

class Host : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(Lib().handle, nullptr);
    QxHostWindowCallbacks cb{};
    cb.structSize = sizeof cb;
    cb.user = &m_window;
    cb.sendMessage = &FakeSend;
    cb.getWindowRect = &FakeRect;
    cb.getClientRect = &FakeRect;
    ASSERT_EQ(Lib().registerWindow(&cb), 1);
    m_before = Lib().count();
  }
  void TearDown() override {
    // The registration points at m_window, so it is withdrawn before the fixture is destroyed.
    Lib().registerWindow(nullptr);
    EXPECT_EQ(Lib().count(), m_before) << "a block was left behind";
  }
  // A block holding the bytes, made by the host.
  QxHandle Block(const std::vector<uint8_t>& bytes) {
    const QxHandle h = Lib().alloc(QX_GHND, bytes.size());
    EXPECT_NE(h, 0u);
    if (!bytes.empty()) std::memcpy(Lib().lock(h), bytes.data(), bytes.size());
    Lib().unlock(h);
    return h;
  }
  FakeWindow m_window;
  uint64_t m_before = 0;
};

TEST_F(Host, HeaderIsTheSameInCAndCxx) {
  EXPECT_EQ(DocxHeaderCheckCallbacksSize(), sizeof(QxHostWindowCallbacks));
  EXPECT_EQ(DocxHeaderCheckSetWindowPosOffset(), offsetof(QxHostWindowCallbacks, setWindowPos));
  EXPECT_EQ(DocxHeaderCheckCharSize(), 2u);
}

TEST_F(Host, CapabilityRecord) {
  uint8_t record[64];
  // The fill pattern makes a write beyond the record visible in byte 56.
  std::memset(record, 0xCC, sizeof record);
  const uint32_t announced = 64;
  // The caller announces the size of its buffer in the first four bytes; the call replaces it with
  // the size of the record, 56.
  std::memcpy(record, &announced, 4);
  Lib().filterInfo(record);
  uint32_t v[6];
  std::memcpy(v, record, sizeof v);
  EXPECT_EQ(v[0], 56u);
  EXPECT_EQ(v[1], 1800u);
  EXPECT_EQ(v[2], 1800u);
  EXPECT_EQ(record[56], 0xCC) << "nothing past the record";
  // A null record must be tolerated; the test passes if the call returns.
  Lib().filterInfo(nullptr);
}

TEST_F(Host, BlocksCrossTheBoundaryBothWays) {
  const QxHandle mine = Block({1, 2, 3});
  EXPECT_EQ(Lib().size(mine), 3u);
  EXPECT_EQ(Lib().free(mine), 0u);
  // Free answers 0 for success and gives the handle itself back when it refuses.
  EXPECT_EQ(Lib().free(mine), mine) << "a second free is refused";
}

TEST_F(Host, ImportOfUnusableInputFailsAndHandsNothingBack) {
  for (const std::vector<uint8_t>& input :
       {std::vector<uint8_t>{}, std::vector<uint8_t>{'P', 'K', 3, 4, 0, 0}}) {
    const QxHandle block = Block(input);
    uint64_t slot = 1800;
    const uint16_t r = Lib().import(block, QX_INVALID_FILE, nullptr, &slot, nullptr, 0);
    EXPECT_NE(r, 0u);
    // The low 16 bits may still hold the 1800 passed in; any higher bit would mean a block handle.
    EXPECT_EQ(slot & ~uint64_t{0xFFFF}, 0u) << "no result block on failure";
    // Frees a block handed back by mistake, so that the check above fails alone and not the block
    // count too.
    if (slot > 0xFFFF) Lib().free(slot);
    // The size can still be asked for after the failed import, so the input block was neither
    // freed nor resized.
    EXPECT_EQ(Lib().size(block), input.size()) << "the host's block is the host's";
    EXPECT_EQ(Lib().free(block), 0u);
  }
}

TEST_F(Host, ExportOfAnUnusableHostDocumentFailsAndHandsNothingBack) {
  const QxHandle doc = Block(std::vector<uint8_t>(15, 0));
  QxHandle out = 0;
  uint32_t size = 12345;
  const uint16_t r = Lib().exportDoc(doc, QX_INVALID_FILE, &out, nullptr, &size);
  EXPECT_NE(r, 0u);
  EXPECT_EQ(out, 0u);
  EXPECT_EQ(Lib().free(doc), 0u);
}

TEST_F(Host, PasswordFunctionsReturnABlockTheHostFrees) {
  const QxHandle text = Lib().encrypt(u"secret");
  ASSERT_NE(text, 0u);
  const auto* p = static_cast<const QxChar*>(Lib().lock(text));
  ASSERT_NE(p, nullptr);
  // Copies the text up to its terminator while the block is locked; the pointer must not be used
  // after the unlock.
  const std::u16string protection(p);
  Lib().unlock(text);
  EXPECT_EQ(Lib().verify(u"secret", protection.c_str()), 1u);
  EXPECT_EQ(Lib().verify(u"wrong", protection.c_str()), 0u);
  EXPECT_EQ(Lib().free(text), 0u);
}

// An absent password or text counts as an empty one: no password gives the text of a
// record without hash, and no password matches no text.
TEST_F(Host, PasswordFunctionsTakeNullAsEmpty) {
  const QxHandle text = Lib().encrypt(nullptr);
  ASSERT_NE(text, 0u);
  const auto* p = static_cast<const QxChar*>(Lib().lock(text));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::u16string(p), u"__QX_PERM__;__QX_WML_Begin__;none;0;1;;;;0;;hash;typeAny;;;;;;;;;;;__QX_WML_End__;");
  Lib().unlock(text);
  EXPECT_EQ(Lib().free(text), 0u);
  EXPECT_EQ(Lib().verify(nullptr, nullptr), 1u);
  EXPECT_EQ(Lib().verify(u"x", nullptr), 0u);
  // Markers without any fields between them are not an empty text: the null password that matched
  // a null text is refused here.
  EXPECT_EQ(Lib().verify(nullptr, u"__QX_PERM__;__QX_WML_Begin__;__QX_WML_End__;"), 0u);
}

}  // namespace
