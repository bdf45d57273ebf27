// Streaming compression of an entry: the same bytes and headers as compressing the whole
// data at once, however it is cut, and nothing left behind when it fails part-way.
#include "package/part_stream.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Text that compresses like markup, with stretches of noise that do not.
std::vector<uint8_t> MixedData(size_t size) {
  // The generator has a fixed seed, so every run tests the same bytes. A turn adds either up to
  // 3000 bytes of noise (about one in four) or one 79-byte line of markup, so most of the data is
  // noise and barely shrinks.
  std::vector<uint8_t> data;
  data.reserve(size);
  std::mt19937 random(7);
  const std::string text = "<w:p><w:r><w:t xml:space=\"preserve\">Some text of a paragraph</w:t></w:r></w:p>\n";
  while (data.size() < size) {
    if (random() % 4 == 0) {
      for (int i = 0; i < 3000 && data.size() < size; ++i) data.push_back(static_cast<uint8_t>(random()));
    } else {
      for (char c : text) data.push_back(static_cast<uint8_t>(c));
    }
  }
  // The markup branch does not check the size and can run past it by part of a line; this cuts the
  // excess.
  data.resize(size);
  return data;
}

// Compares the header images as well as the fields, so a streamed entry can stand in an archive
// wherever a whole one could.
void ExpectSameEntry(const Part& streamed, const Part& whole) {
  EXPECT_EQ(streamed.Method(), whole.Method());
  EXPECT_EQ(streamed.Crc32(), whole.Crc32());
  EXPECT_EQ(streamed.CompressedSize(), whole.CompressedSize());
  EXPECT_EQ(streamed.UncompressedSize(), whole.UncompressedSize());
  EXPECT_EQ(streamed.LocalImageForArchive(), whole.LocalImageForArchive());
  EXPECT_EQ(streamed.CentralImageForArchive(1234), whole.CentralImageForArchive(1234));
  const auto a = streamed.StoredBytes(), b = whole.StoredBytes();
  // The form with both ends also compares the lengths; a stream that stopped early would not pass
  // as a matching prefix.
  EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end()));
}

TEST(PartStream, PiecesOfAnySizeGiveTheEntryOfOneCompression) {
  const std::vector<uint8_t> data = MixedData(700 * 1024);
  Part whole;
  ASSERT_TRUE(whole.SetNameUtf8("word/document.xml"));
  ASSERT_EQ(whole.SetData(data.data(), static_cast<uint32_t>(data.size())), ZipStatus::kOk);
  // The first size exceeds the 716800 bytes of data, so everything goes in with one call. 65536
  // and 65537 cut on and just beside 64 KiB boundaries, and 4093 never lines up with them.
  for (size_t piece : {size_t{1} << 20, size_t{65536}, size_t{65537}, size_t{4093}, size_t{1}}) {
    SCOPED_TRACE(piece);
    Part streamed;
    ASSERT_TRUE(streamed.SetNameUtf8("word/document.xml"));
    PartStream stream(streamed);
    const size_t count = piece == 1 ? 20000 : data.size();  // byte by byte only for a start
    std::vector<uint8_t> head(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(count));
    for (size_t at = 0; at < count; at += piece)
      ASSERT_EQ(stream.Append(head.data() + at, std::min(piece, count - at)), ZipStatus::kOk);
    if (count < data.size()) {
      ASSERT_EQ(stream.Append(data.data() + count, data.size() - count), ZipStatus::kOk);
    }
    ASSERT_EQ(stream.Finish(), ZipStatus::kOk);
    EXPECT_EQ(streamed.Name(), "word/document.xml");
    ExpectSameEntry(streamed, whole);
    // Equality with the whole entry is not enough, as both could be wrong in the same way;
    // unpacking must give the data back.
    std::vector<uint8_t> back;
    EXPECT_EQ(streamed.GetData(back), ZipStatus::kOk);
    EXPECT_EQ(back, data);
  }

  // No bytes at all: a stored, empty entry, as SetData leaves it.
  Part empty, emptyWhole;
  const uint8_t none = 0;
  ASSERT_EQ(emptyWhole.SetData(&none, 0), ZipStatus::kOk);
  PartStream stream(empty);
  EXPECT_EQ(stream.Append(&none, 0), ZipStatus::kOk);
  EXPECT_EQ(stream.Finish(), ZipStatus::kOk);
  ExpectSameEntry(empty, emptyWhole);
}

// Each case sets one limit low and leaves the other at its maximum, so that only one can cause the
// failure. With 32768-byte pieces the tenth append raises the total from 294912 to 327680, past
// the second case's 307200.
TEST(PartStream, AFailurePartWayLeavesTheEntryEmptyAndStaysFailed) {
  const std::vector<uint8_t> data = MixedData(400 * 1024);
  const struct {
    const char* what;
    uint64_t maxCompressed;
    uint64_t maxLength;
  } cases[] = {
      {"compressed bytes beyond the cap", 20000, PartStream::kMaxEntryBytes},
      {"data beyond the size an entry records", PartStream::kMaxEntryBytes, 300 * 1024},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Part part;
    ASSERT_TRUE(part.SetNameUtf8("word/document.xml"));
    PartStream stream(part, c.maxCompressed, c.maxLength);
    ZipStatus status = ZipStatus::kOk;
    // Stops at the first append that fails, so the checks below see the state right after it.
    for (size_t at = 0; at < data.size() && status == ZipStatus::kOk; at += 32768)
      status = stream.Append(data.data() + at, std::min<size_t>(32768, data.size() - at));
    EXPECT_EQ(status, ZipStatus::kStreamFailed);
    EXPECT_EQ(stream.Append(data.data(), 10), ZipStatus::kStreamFailed);  // the first failure stays
    EXPECT_EQ(stream.Finish(), ZipStatus::kStreamFailed);
    // The entry must look like an empty stored one, with no sizes or checksum left over from the
    // pieces that were accepted.
    EXPECT_EQ(part.Method(), 0);
    EXPECT_EQ(part.CompressedSize(), 0u);
    EXPECT_EQ(part.UncompressedSize(), 0u);
    EXPECT_EQ(part.Crc32(), 0u);
    EXPECT_TRUE(part.StoredBytes().empty());
  }
}

}  // namespace
