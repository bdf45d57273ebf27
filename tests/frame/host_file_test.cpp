/*
 * Runs the host file reads and writes against real descriptors: pipes, /dev/full and values that
 * are not open files. A failing call is expected to surface as the code its caller passed, which
 * CodeOf returns, or as a plain false when that code is 0. The count moved is reported even for a
 * read that fails. The compound file test needs no descriptor and works on a byte vector.
 */
#include "frame/host_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "frame/code_of.h"
#include "frame/error.h"

namespace kw {
namespace {

// Owns both ends of a pipe. An end set to -1 is skipped by the destructor, so the write end can be
// closed early without a second close.
struct Pipe {
  int fd[2] = {-1, -1};
  Pipe() { EXPECT_EQ(0, pipe(fd)); }
  ~Pipe() {
    for (int f : fd)
      if (f >= 0) close(f);
  }
  void CloseWriter() {
    close(fd[1]);
    fd[1] = -1;
  }
};

TEST(ReadHostFile, CountZeroSucceedsWithoutTouchingTheFile) {
  // Starts away from 0, so the check shows that the call stored the 0 itself.
  uint32_t moved = 99;
  EXPECT_TRUE(ReadHostFile(QX_INVALID_FILE, nullptr, 0, err::kRead, &moved));
  EXPECT_EQ(moved, 0u);
  EXPECT_TRUE(WriteHostFile(QX_INVALID_FILE, nullptr, 0, err::kWrite));
}

TEST(ReadHostFile, InvalidHandlesAndNullBuffersFailWithTheCallersCode) {
  uint8_t b[4];
  Pipe p;
  // The last value has only zeros in its low 32 bits: cut down to an int it would become
  // descriptor 0.
  for (QxFile f : {QX_INVALID_FILE, QxFile{-7}, QxFile{1} << 40}) {
    SCOPED_TRACE(f);
    EXPECT_EQ(CodeOf([&] { ReadHostFile(f, b, 1, err::kRead); }), err::kRead);
    EXPECT_FALSE(ReadHostFile(f, b, 1, 0));
    EXPECT_EQ(CodeOf([&] { WriteHostFile(f, b, 1, err::kWrite); }), err::kWrite);
  }
  EXPECT_EQ(CodeOf([&] { ReadHostFile(p.fd[0], nullptr, 1, err::kRead); }), err::kRead);
  EXPECT_EQ(CodeOf([&] { WriteHostFile(p.fd[1], nullptr, 1, err::kWrite); }), err::kWrite);
}

TEST(ReadHostFile, ShortReadOnAPipeClosedEarlyFails) {
  Pipe p;
  ASSERT_EQ(3, write(p.fd[1], "abc", 3));
  // With the write end open the read would wait for seven more bytes; closing it gives end of file
  // after the 3 written.
  p.CloseWriter();
  uint8_t b[10];
  uint32_t moved = 0;
  EXPECT_EQ(CodeOf([&] { ReadHostFile(p.fd[0], b, 10, err::kRead, &moved); }), err::kRead);
  EXPECT_EQ(moved, 3u);
}

TEST(ReadHostFile, PartialReadsAreJoinedUntilTheCountIsReached) {
  Pipe p;
  std::thread writer([&] {
    for (int i = 0; i < 50; ++i) {
      const uint8_t c = static_cast<uint8_t>(i);
      ASSERT_EQ(1, write(p.fd[1], &c, 1));
      // The pauses let the reader empty the pipe in between, so that single reads tend to return
      // less than the 50 bytes asked for.
      if (i % 10 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  std::vector<uint8_t> b(50);
  uint32_t moved = 0;
  EXPECT_TRUE(ReadHostFile(p.fd[0], b.data(), 50, err::kRead, &moved));
  writer.join();
  EXPECT_EQ(moved, 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(b[i], i);
}

TEST(WriteHostFile, WriteErrorsRaiseTheCallersCode) {
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  const uint8_t b[16] = {};
  EXPECT_EQ(CodeOf([&] { WriteHostFile(full, b, sizeof b, err::kWrite); }), err::kWrite);
  EXPECT_FALSE(WriteHostFile(full, b, sizeof b, 0));
  close(full);
  EXPECT_EQ(CodeOf([&] { WriteHostFile(full, b, sizeof b, err::kWrite); }), err::kWrite)
      << "a closed descriptor";
}

TEST(WriteHostFile, WritesEverythingThroughAPipe) {
  Pipe p;
  std::vector<uint8_t> data(200000);  // more than a pipe buffer: the write is split
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 31);
  std::vector<uint8_t> got(data.size());
  // Reading needs a thread of its own: the write blocks once the pipe is full and would wait for
  // ever for a reader that comes after it.
  std::thread reader([&] {
    uint32_t moved = 0;
    EXPECT_TRUE(ReadHostFile(p.fd[0], got.data(), static_cast<uint32_t>(got.size()), 0, &moved));
  });
  EXPECT_TRUE(WriteHostFile(p.fd[1], data.data(), static_cast<uint32_t>(data.size()), err::kWrite));
  reader.join();
  EXPECT_EQ(got, data);
}

TEST(IsCompoundFile, NeedsTheSignatureAndMoreThan512Bytes) {
  std::vector<uint8_t> b(513, 0);
  const uint8_t sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::copy(sig, sig + 8, b.begin());
  EXPECT_TRUE(IsCompoundFile(b.data(), 513));
  EXPECT_FALSE(IsCompoundFile(b.data(), 512));
  EXPECT_FALSE(IsCompoundFile(nullptr, 513));
  // Changes the eighth signature byte alone, from 0xE1, to show that the comparison runs to the
  // last one.
  b[7] = 0xE0;
  EXPECT_FALSE(IsCompoundFile(b.data(), 513));
}

}  // namespace
}  // namespace kw
