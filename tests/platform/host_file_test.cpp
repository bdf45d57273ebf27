/*
 * Checks size, position and truncation on raw file descriptors: a temporary file gives exact
 * numbers, while a pipe and invalid handles must make the calls fail.
 */
#include "platform/host_file.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

namespace {

TEST(PlatformHostFile, SizePositionAndTruncateOfARegularFile) {
  FILE* f = tmpfile();
  ASSERT_NE(f, nullptr);
  const int fd = fileno(f);
  ASSERT_EQ(10, write(fd, "0123456789", 10));
  uint64_t size = 0, pos = 0;
  ASSERT_TRUE(kw::GetFileSizeOf(fd, size));
  EXPECT_EQ(size, 10u);
  ASSERT_EQ(4, lseek(fd, 4, SEEK_SET));
  ASSERT_TRUE(kw::GetFilePosition(fd, pos));
  EXPECT_EQ(pos, 4u);
  // Cuts at the current position, so 10 bytes become 4.
  ASSERT_TRUE(kw::TruncateFileAt(fd, pos));
  ASSERT_TRUE(kw::GetFileSizeOf(fd, size));
  EXPECT_EQ(size, 4u);
  fclose(f);
}

TEST(PlatformHostFile, APipeHasNoSizeAndNoPosition) {
  int p[2];
  ASSERT_EQ(0, pipe(p));
  uint64_t v = 0;
  EXPECT_FALSE(kw::GetFileSizeOf(p[0], v));
  EXPECT_FALSE(kw::GetFilePosition(p[0], v));
  // Uses the write end, so the failure comes from the pipe and not from a read-only descriptor.
  EXPECT_FALSE(kw::TruncateFileAt(p[1], 0));
  close(p[0]);
  close(p[1]);
  EXPECT_FALSE(kw::GetFileSizeOf(QX_INVALID_FILE, v));
  // The low 32 bits are zero, so narrowing before the check would turn this into descriptor 0.
  EXPECT_FALSE(kw::IsValidFileHandle(QxFile{1} << 33));
}

}  // namespace
