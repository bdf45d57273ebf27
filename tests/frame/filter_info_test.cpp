/*
 * Checks the information record that a filter writes into a buffer supplied by its host. The host
 * announces the buffer's size in the first four bytes, and FillFilterInfo copies at most that many
 * bytes of the 56-byte record that BuildFilterInfo makes. The page tests change memory protection
 * to show that a buffer that cannot be read or written in full is left as it was.
 */
#include "frame/filter_info.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstring>
#include <vector>

#include "frame/byte_cursor.h"
#include "frame/two_pages.h"

namespace kw {
namespace {

constexpr uint8_t kFill = 0xAA;

TEST(FilterInfo, RecordHoldsTheFixedValues) {
  const auto r = BuildFilterInfo(56);
  EXPECT_EQ(LoadLE32(&r[0]), 56u);
  EXPECT_EQ(LoadLE32(&r[4]), 1800u);
  EXPECT_EQ(LoadLE32(&r[8]), 1800u);
  EXPECT_EQ(LoadLE32(&r[12]), 1u);
  EXPECT_EQ(LoadLE32(&r[16]), 4u);
  EXPECT_EQ(LoadLE32(&r[20]), 0x0020007Fu);
  EXPECT_EQ(LoadLE16(&r[24]), 300u);
  for (size_t i = 26; i < r.size(); ++i) EXPECT_EQ(r[i], 0) << i;
}

TEST(FilterInfo, CopiesAsManyBytesAsTheHostAnnouncesUpTo56) {
  struct Case {
    uint32_t announced;
    uint32_t copied;  // 0: buffer left untouched
  };
  // Fewer than 4 bytes cannot even hold the size field, so nothing is written; more than 56 is cut
  // to the record's length.
  const Case cases[] = {{0, 0}, {3, 0}, {4, 4}, {10, 10}, {56, 56}, {100, 56}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.announced);
    std::vector<uint8_t> buf(120, kFill);
    StoreLE32(buf.data(), c.announced);
    const std::vector<uint8_t> before = buf;
    FillFilterInfo(buf.data());
    if (c.copied == 0) {
      EXPECT_EQ(buf, before);
      continue;
    }
    const auto expected = BuildFilterInfo(c.copied);
    EXPECT_EQ(0, std::memcmp(buf.data(), expected.data(), c.copied));
    // The size field comes back with the number of bytes copied: a host that announced 100 reads
    // 56.
    EXPECT_EQ(LoadLE32(buf.data()), c.copied);
    for (size_t i = c.copied; i < buf.size(); ++i) ASSERT_EQ(buf[i], kFill) << i;
  }
}

TEST(FilterInfo, TenBytesEndInTheMiddleOfTheThirdField) {
  std::vector<uint8_t> buf(16, kFill);
  StoreLE32(buf.data(), 10);
  FillFilterInfo(buf.data());
  // 0x0708 is 1800. The third field starts at byte 8, so only its two low bytes fit into the ten.
  const uint8_t expected[16] = {10, 0, 0, 0, 0x08, 0x07, 0, 0, 0x08, 0x07,
                                kFill, kFill, kFill, kFill, kFill, kFill};
  EXPECT_EQ(0, std::memcmp(buf.data(), expected, 16));
}

class FilterInfoPages : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(m_base, nullptr); }
  // The two members below are initialised from this one, so it must stay declared before them.
  TwoPages m_pages;
  const size_t m_page = m_pages.Page();
  uint8_t* const m_base = m_pages.Base();
};

TEST_F(FilterInfoPages, LeavesAReadOnlyBufferUnchanged) {
  std::memset(m_base, kFill, m_page);
  StoreLE32(m_base, 56);
  ASSERT_EQ(0, mprotect(m_base, m_page, PROT_READ));
  FillFilterInfo(m_base);  // would fault if it wrote
  EXPECT_EQ(LoadLE32(m_base), 56u);
  EXPECT_EQ(m_base[4], kFill);
}

TEST_F(FilterInfoPages, LeavesABufferThatRunsIntoAGuardPageUnchanged) {
  ASSERT_EQ(0, mprotect(m_base + m_page, m_page, PROT_NONE));
  // The record would run 40 bytes into the protected page. A partial copy of the first 16 is not
  // accepted either, as the check on byte 4 shows.
  uint8_t* record = m_base + m_page - 16;  // 16 writable bytes, 56 announced
  std::memset(record, kFill, 16);
  StoreLE32(record, 56);
  FillFilterInfo(record);
  EXPECT_EQ(record[4], kFill);
  EXPECT_EQ(LoadLE32(record), 56u);
}

TEST_F(FilterInfoPages, IgnoresNullAndUnreadableBuffers) {
  FillFilterInfo(nullptr);
  ASSERT_EQ(0, mprotect(m_base + m_page, m_page, PROT_NONE));
  uint8_t* straddling = m_base + m_page - 2;  // the size field itself runs into the hole
  straddling[0] = 56;
  straddling[1] = 0;
  FillFilterInfo(straddling);
  EXPECT_EQ(straddling[0], 56);
  ASSERT_EQ(0, mprotect(m_base, m_page, PROT_NONE));
  FillFilterInfo(m_base);  // would fault if it read
}

}  // namespace
}  // namespace kw
