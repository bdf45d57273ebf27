// The three input kinds of the import, the version rules and what the caller's arguments
// look like after a failure.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "import/import_test_support.h"

namespace {

using namespace importtest;

std::vector<uint8_t> SmallPackage() { return BuildPackage(MinimalParts("<w:p><w:r><w:t>abc</w:t></w:r></w:p>")); }

// Only the two fields these tests depend on are filled: the version at byte 0 and the length of a
// memory input at byte 234.
std::vector<uint8_t> Settings(uint16_t version, uint32_t inputSize) {
  std::vector<uint8_t> s(QX_SETTINGS_SIZE, 0);
  kw::StoreLE16(s.data(), version);
  kw::StoreLE32(s.data() + 234, inputSize);
  return s;
}

// Copies the block's contents while it is locked, then parses the copy. The handle is not freed
// here; that stays with the calling test.
std::u16string TextOf(uint64_t handle) {
  const auto* p = static_cast<const uint8_t*>(HostGlobalLock(handle));
  std::vector<uint8_t> bytes(p, p + HostGlobalSize(handle));
  HostGlobalUnlock(handle);
  return ReadHostDocument(bytes).text;
}

// The closing NUL is appended as a character, because constructing the string from a literal would
// stop at the first NUL.
const std::u16string kAbc = std::u16string(u"abc\n") + u'\0';

TEST(ImportSource, GlobalBlockIsReadInPlaceAndLeftToTheCaller) {
  const auto package = SmallPackage();
  const QxHandle block = HostGlobalAlloc(QX_GHND, package.size());
  std::copy(package.begin(), package.end(), static_cast<uint8_t*>(HostGlobalLock(block)));
  HostGlobalUnlock(block);
  // The input size is 0 on purpose: a global block brings its own size, so the field is not needed
  // for this kind of input.
  auto settings = Settings(1800, 0);
  uint64_t slot = 0;
  ASSERT_EQ(Import(block, QX_INVALID_FILE, nullptr, &slot, settings.data()), 0);
  ASSERT_NE(slot, 0u);
  EXPECT_EQ(TextOf(slot), kAbc);
  HostGlobalFree(slot);
  // The caller's block is still allocated, unlocked and unchanged.
  const auto* p = static_cast<const uint8_t*>(HostGlobalLock(block));
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(std::equal(package.begin(), package.end(), p));
  // A result of 0 means that the lock taken just above was the last one, so the import has
  // released its own.
  EXPECT_EQ(HostGlobalUnlock(block), 0u);
  HostGlobalFree(block);
}

TEST(ImportSource, FileIsReadFromItsCurrentPosition) {
  const auto package = SmallPackage();
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  // The test works on the descriptor with unbuffered calls, so the stream's own buffer cannot
  // disturb the file position. The stream serves only to create the temporary file and to close
  // it.
  const int fd = fileno(f);
  const std::string junk = "leading bytes that are not part of the package";
  ASSERT_EQ(write(fd, junk.data(), junk.size()), static_cast<ssize_t>(junk.size()));
  ASSERT_EQ(write(fd, package.data(), package.size()), static_cast<ssize_t>(package.size()));
  lseek(fd, static_cast<off_t>(junk.size()), SEEK_SET);
  auto settings = Settings(1800, 0);
  uint64_t slot = 0;
  ASSERT_EQ(Import(0, fd, nullptr, &slot, settings.data()), 0);
  EXPECT_EQ(TextOf(slot), kAbc);
  HostGlobalFree(slot);
  // At the end of the file nothing is left to read.
  lseek(fd, 0, SEEK_END);
  // A nonzero start value makes it visible that the failed import clears the slot.
  slot = 7;
  EXPECT_EQ(Import(0, fd, nullptr, &slot, settings.data()), 1);
  EXPECT_EQ(slot, 0u);
  std::fclose(f);
}

TEST(ImportSource, MemoryNeedsItsLength) {
  const auto package = SmallPackage();
  auto settings = Settings(1800, 0);
  uint64_t slot = 5;
  // Without a length nothing is read beyond what the caller vouches for.
  EXPECT_EQ(Import(0, QX_INVALID_FILE, package.data(), &slot, settings.data()), 1);
  EXPECT_EQ(slot, 0u);
  // Without a settings record the slot carries the requested version. With 1800 in it the version
  // check passes, and the missing length is what fails, giving 1 and not 10.
  slot = 1800;
  EXPECT_EQ(Import(0, QX_INVALID_FILE, package.data(), &slot, nullptr), 1);
  settings = Settings(1800, static_cast<uint32_t>(package.size()));
  ASSERT_EQ(Import(0, QX_INVALID_FILE, package.data(), &slot, settings.data()), 0);
  EXPECT_EQ(TextOf(slot), kAbc);
  HostGlobalFree(slot);
}

TEST(ImportSource, NoInputAtAll) {
  auto settings = Settings(1800, 0);
  uint64_t slot = 0;
  // Having no source at all is reported as 4, apart from the 1 given for a source that yields no
  // bytes.
  EXPECT_EQ(Import(0, QX_INVALID_FILE, nullptr, &slot, settings.data()), 4);
}

// The version comes from the settings when they are given and from the slot otherwise. That is why
// 1799 in the settings fails despite 1800 in the slot, while the reverse succeeds. The last row
// passes no length either, yet expects 10, so the version is checked before the input is read.
TEST(ImportSource, VersionRules) {
  const auto package = SmallPackage();
  struct Case {
    uint16_t settingsVersion;
    uint64_t slotVersion;
    bool withSettings;
    uint16_t code;
  } cases[] = {
      {2000, 0, true, 0}, {1799, 1800, true, 10}, {1800, 1799, true, 0}, {0, 1799, false, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settingsVersion);
    auto settings = Settings(c.settingsVersion, static_cast<uint32_t>(package.size()));
    // The slot works both ways: it goes in with a version and comes out with the result handle, or
    // with 0 after a failure.
    uint64_t slot = c.slotVersion;
    const uint16_t code =
        Import(0, QX_INVALID_FILE, package.data(), &slot, c.withSettings ? settings.data() : nullptr);
    EXPECT_EQ(code, c.code);
    if (code == 0) {
      const auto* p = static_cast<const uint8_t*>(HostGlobalLock(slot));
      EXPECT_EQ(kw::LoadLE16(p), 1800);  // a later version asked for is clamped
      HostGlobalUnlock(slot);
      HostGlobalFree(slot);
    } else {
      EXPECT_EQ(slot, 0u);
    }
  }
}

TEST(ImportSource, GlobalBlockWinsOverFileAndMemory) {
  const auto package = SmallPackage();
  const QxHandle block = HostGlobalAlloc(QX_GHND, package.size());
  std::copy(package.begin(), package.end(), static_cast<uint8_t*>(HostGlobalLock(block)));
  HostGlobalUnlock(block);
  const std::vector<uint8_t> junk(100, 1);
  // The size describes the junk, not the package. Success therefore shows that the block was used
  // with its own size and that neither the descriptor nor the memory was taken as input.
  auto settings = Settings(1800, static_cast<uint32_t>(junk.size()));
  uint64_t slot = 0;
  EXPECT_EQ(Import(block, 12345, junk.data(), &slot, settings.data()), 0);
  HostGlobalFree(slot);
  HostGlobalFree(block);
}

TEST(ImportSource, FailureLeavesNoBlockBehind) {
  const uint64_t before = HostGlobalCount();
  Parts parts = MinimalParts("<w:p/>");
  // An unfinished tag after the root element makes the document part malformed, so the import
  // fails once the package itself has been opened.
  parts["word/document.xml"] += "<trailing";
  EXPECT_EQ(ImportParts(parts).code, 2);
  EXPECT_EQ(HostGlobalCount(), before);
}

}  // namespace

namespace {

TEST(ImportSource, EmptyInputsAreRefused) {
  auto settings = Settings(1800, 0);
  uint64_t slot = 0;
  const QxHandle empty = HostGlobalAlloc(QX_GHND, 0);
  EXPECT_EQ(Import(empty, QX_INVALID_FILE, nullptr, &slot, settings.data()), 1);
  HostGlobalFree(empty);
  // A new temporary file has length 0, so reading from its current position gives nothing.
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(Import(0, fileno(f), nullptr, &slot, settings.data()), 1);
  std::fclose(f);
  EXPECT_EQ(slot, 0u);
}

}  // namespace
