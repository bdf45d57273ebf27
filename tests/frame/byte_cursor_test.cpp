/*
 * Checks the classes that read, overwrite and append little-endian values in byte buffers, and the
 * range test for offsets and lengths. The reader and the writer work on a fixed buffer, while the
 * sink grows a vector. A request that does not fit must raise an error code, which CodeOf turns
 * into a value to compare, and must leave the cursor and the bytes as they were.
 */
#include "frame/byte_cursor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "frame/code_of.h"

namespace kw {
namespace {

TEST(ByteReader, ReadsLittleEndianValuesInOrder) {
  const uint8_t b[] = {0x01, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xFF, 0xFF, 'A', 0, 0xE9, 0};
  ByteReader r(b, sizeof b);
  EXPECT_EQ(r.U8(), 1);
  EXPECT_EQ(r.U16(), 0x1234);
  EXPECT_EQ(r.U32(), 0x12345678u);
  EXPECT_EQ(r.I16(), -1);
  EXPECT_EQ(r.U16String(2), u"A\u00e9");
  EXPECT_TRUE(r.AtEnd());
  // Reading at an offset works even with the cursor at the end: bytes 1 to 4 are 34 12 78 56.
  EXPECT_EQ(r.U32At(1), 0x56781234u);
}

TEST(ByteReader, EveryReadPastTheEndRaisesTheReadersCode) {
  // The large counts aim at sums and products that wrap. SIZE_MAX / 2 + 1 units of two bytes come
  // to 0, and so does 2 + (SIZE_MAX - 1); a check made after the arithmetic would let both
  // through.
  const std::vector<uint8_t> b(6, 0);
  const std::vector<std::pair<const char*, std::function<void(ByteReader&)>>> reads = {
      {"U64 over 6 bytes", [](ByteReader& r) { r.U64(); }},
      {"U32 after 4", [](ByteReader& r) { r.Skip(4); r.U32(); }},
      {"Seek past the end", [](ByteReader& r) { r.Seek(7); }},
      {"Skip a huge count", [](ByteReader& r) { r.Skip(SIZE_MAX); }},
      {"Bytes longer than left", [](ByteReader& r) { r.Bytes(7); }},
      {"U16String whose byte count overflows", [](ByteReader& r) { r.U16String(SIZE_MAX / 2 + 1); }},
      {"U16String of 4 units", [](ByteReader& r) { r.U16String(4); }},
      {"U32At near the end", [](ByteReader& r) { r.U32At(3); }},
      {"U16At at a huge offset", [](ByteReader& r) { r.U16At(SIZE_MAX); }},
      {"BytesAt whose end wraps", [](ByteReader& r) { r.BytesAt(2, SIZE_MAX - 1); }},
  };
  for (const auto& [what, read] : reads) {
    SCOPED_TRACE(what);
    ByteReader inconsistent(b.data(), b.size());
    EXPECT_EQ(CodeOf([&] { read(inconsistent); }), err::kInconsistentData);
    ByteReader named(b.data(), b.size(), err::kBadArgument);
    EXPECT_EQ(CodeOf([&] { read(named); }), err::kBadArgument);
  }
}

TEST(ByteReader, AFailedReadDoesNotMoveTheCursor) {
  const uint8_t b[3] = {1, 2, 3};
  ByteReader r(b, 3);
  r.U8();
  EXPECT_EQ(CodeOf([&] { r.U32(); }), err::kInconsistentData);
  EXPECT_EQ(r.Position(), 1u);
  EXPECT_EQ(r.U16(), 0x0302);
}

TEST(ByteWriter, WritesInPlaceAndRefusesToOverrun) {
  std::vector<uint8_t> b(8, 0xEE);
  ByteWriter w(b.data(), b.size());
  w.U16(0x0102);
  w.U32(0x03040506);
  w.U16At(6, 0xA0B0);
  EXPECT_EQ(b, (std::vector<uint8_t>{2, 1, 6, 5, 4, 3, 0xB0, 0xA0}));
  EXPECT_EQ(CodeOf([&] { w.U32(0); }), err::kInternal);
  // Offset 5 is inside the buffer, but four bytes from there would end at 9 of 8.
  EXPECT_EQ(CodeOf([&] { w.U32At(5, 0); }), err::kInternal);
  EXPECT_EQ(CodeOf([&] { w.U16String(u"abc"); }), err::kInternal);
  EXPECT_EQ(b[6], 0xB0) << "a refused write changes nothing";
  ByteWriter named(b.data(), 2, err::kWrite);
  EXPECT_EQ(CodeOf([&] { named.Zeros(3); }), err::kWrite);
}

TEST(ByteSink, AppendsAndPatchesOnlyWhatWasWritten) {
  std::vector<uint8_t> out;
  ByteSink s(out);
  s.U32(0);
  s.U16String(u"Hi");
  // Four bytes of length and two units of text make 8, so the patched field counts itself.
  s.U32At(0, static_cast<uint32_t>(s.Size()));
  EXPECT_EQ(out, (std::vector<uint8_t>{8, 0, 0, 0, 'H', 0, 'i', 0}));
  EXPECT_EQ(CodeOf([&] { s.U32At(6, 1); }), err::kInternal);
}

TEST(InRange, HandlesOffsetsAndLengthsThatWouldOverflow) {
  EXPECT_TRUE(InRange(10, 10, 0));
  EXPECT_FALSE(InRange(10, 11, 0));
  // 5 + SIZE_MAX wraps to 4, which would look as if it fitted into 10.
  EXPECT_FALSE(InRange(10, 5, SIZE_MAX));
  EXPECT_FALSE(InRange(10, SIZE_MAX, 2));
}

}  // namespace
}  // namespace kw
