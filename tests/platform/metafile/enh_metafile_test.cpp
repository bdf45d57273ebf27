/*
 * Builds small EMF files in memory and checks how their headers are recognised and read, and how
 * conversion wraps them in a Windows metafile. MakeEmf turns an EmfSpec into bytes. The tests then
 * either patch single fields at fixed offsets, to see which damage is refused, or vary the spec,
 * to see how the picture geometry follows. Converted output goes through ReadWmf, so its record
 * structure is checked before the individual fields are compared.
 */
#include "platform/metafile/enh_metafile.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/metafile/wmf_records.h"

namespace kw::platform::test {
namespace {

// The defaults make a picture of 100 x 50 pixels, because the right and bottom edges are
// inclusive: 109 - 10 + 1 and 69 - 20 + 1.
struct EmfSpec {
  Rect32 bounds{10, 20, 109, 69};
  Rect32 frame{0, 0, 2645, 1322};
  int32_t pixels[2] = {1920, 1080};
  int32_t millimetres[2] = {508, 286};
  // Also the number of header bytes allocated, so fields past it are not written at all.
  uint32_t headerSize = 108;
  size_t bodyBytes = 0;  // filler records after the header
};

// A header record, comment records of filler, and the end record.
std::vector<uint8_t> MakeEmf(const EmfSpec& s) {
  std::vector<uint8_t> e(s.headerSize);
  // The bounds check drops fields that a short header has no room for: at 88 bytes the field at 84
  // still fits, those at 100 and 104 do not. Use it only before records are appended, since after
  // that e.size() no longer marks the end of the header.
  auto put = [&](size_t at, uint32_t v) {
    if (at + 4 <= e.size()) PutLE32(e.data() + at, v);
  };
  put(0, 1);
  put(4, s.headerSize);
  // Walks the four edges as consecutive int32_t values, so it relies on Rect32 holding left, top,
  // right, bottom in that order without padding.
  const int32_t* r = &s.bounds.left;
  for (int i = 0; i < 4; ++i) put(8 + 4 * i, static_cast<uint32_t>(r[i]));
  r = &s.frame.left;
  for (int i = 0; i < 4; ++i) put(24 + 4 * i, static_cast<uint32_t>(r[i]));
  put(40, 0x464D4520);
  put(44, 0x10000);
  put(72, static_cast<uint32_t>(s.pixels[0]));
  put(76, static_cast<uint32_t>(s.pixels[1]));
  put(80, static_cast<uint32_t>(s.millimetres[0]));
  put(84, static_cast<uint32_t>(s.millimetres[1]));
  // These two micrometre fields are fixed and do not follow a spec that changes pixels or
  // millimetres.
  put(100, 508000);
  put(104, 285750);
  uint32_t records = 1;
  for (size_t left = s.bodyBytes; left > 0;) {
    const size_t n = std::min<size_t>(left, 4000);  // EMR_COMMENT of n data bytes
    const size_t at = e.size();
    // Record sizes are multiples of 4, so the data is padded: 5 bytes take 8, and a full 4000
    // bytes make a record of 4012. The count written below stays the unpadded n.
    e.resize(at + 12 + (n + 3) / 4 * 4);
    PutLE32(e.data() + at, 70);
    PutLE32(e.data() + at + 4, static_cast<uint32_t>(e.size() - at));
    PutLE32(e.data() + at + 8, static_cast<uint32_t>(n));
    // The value depends on the index and on the record's offset, so the filler is not one constant
    // that would hide misplaced bytes.
    for (size_t i = 0; i < n; ++i) e[at + 12 + i] = static_cast<uint8_t>(i * 31 + at);
    left -= n;
    ++records;
  }
  const size_t at = e.size();
  e.resize(at + 20);
  PutLE32(e.data() + at, 14);  // EMR_EOF
  PutLE32(e.data() + at + 4, 20);
  // The end record repeats its own size in its last four bytes.
  PutLE32(e.data() + at + 16, 20);
  ++records;
  // The total size and record count are known only once the end record is in place. They occupy
  // bytes 48 to 55, hence the test for 56.
  if (s.headerSize >= 56) {
    PutLE32(e.data() + 48, static_cast<uint32_t>(e.size()));
    PutLE32(e.data() + 52, records);
  }
  return e;
}

TEST(EnhMetafile, RecognisesAHeaderRecord) {
  const auto good = MakeEmf({});
  const struct {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> change;
    bool expected;
  } cases[] = {
      {"as made", [](auto&) {}, true},
      {"a header of 88 bytes", [](auto& e) { PutLE32(e.data() + 4, 88); }, true},
      {"87 bytes in all", [](auto& e) { e.resize(87); }, false},
      {"a header of 84 bytes", [](auto& e) { PutLE32(e.data() + 4, 84); }, false},
      {"a header larger than the data", [](auto& e) { PutLE32(e.data() + 4, uint32_t(e.size() + 1)); }, false},
      {"another first record", [](auto& e) { PutLE32(e.data(), 2); }, false},
      {"no signature", [](auto& e) { e[43] = 'X'; }, false},
  };
  for (const auto& c : cases) {
    // Each case changes its own copy, so no damage carries over to the next one.
    auto e = good;
    c.change(e);
    EXPECT_EQ(IsEnhMetafile(e), c.expected) << c.what;
  }
}

// The full file is 108 + 20 = 128 bytes in two records, the header and the end record.
TEST(EnhMetafile, ReadsTheHeaderWithinItsOwnSize) {
  EnhMetafileHeader h;
  const auto full = MakeEmf({});
  ASSERT_EQ(ReadEnhMetafileHeader(full, h), DataStatus::kOk);
  EXPECT_EQ(h.recordSize, 108u);
  EXPECT_EQ(h.bounds.right, 109);
  EXPECT_EQ(h.frame.bottom, 1322);
  EXPECT_EQ(h.fileBytes, full.size());
  EXPECT_EQ(h.records, 2u);
  EXPECT_EQ(h.devicePixelsX, 1920);
  EXPECT_EQ(h.deviceMillimetresY, 286);
  EXPECT_EQ(h.deviceMicrometresX, 508000);
  // An 88-byte header: the fields past it read as 0, whatever bytes follow.
  auto shortHeader = MakeEmf({.headerSize = 88});
  // h still holds 508000 micrometres from the first read, so the 0 expected below shows that the
  // reader resets fields the short header lacks.
  ASSERT_EQ(ReadEnhMetafileHeader(shortHeader, h), DataStatus::kOk);
  EXPECT_EQ(h.recordSize, 88u);
  EXPECT_EQ(h.devicePixelsY, 1080);
  EXPECT_EQ(h.deviceMicrometresX, 0);
  EXPECT_EQ(h.openGl, 0u);
}

// The cases start from a valid 128-byte file and spoil one property each. The last one keeps both
// edges within 16 bits, yet the width is 20000 + 20000 + 1 = 40001, too much for a signed 16-bit
// extent.
TEST(EnhMetafile, DamagedHeadersGiveNoMetafile) {
  const struct {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> breakIt;
  } cases[] = {
      {"not an EMF", [](auto& e) { e[40] = 0; }},
      {"a header record larger than the data", [](auto& e) { PutLE32(e.data() + 4, 0x10000); }},
      {"a file size beyond the data", [](auto& e) { PutLE32(e.data() + 48, uint32_t(e.size() + 4)); }},
      {"a file size below the header", [](auto& e) { PutLE32(e.data() + 48, 100); }},
      {"empty bounds", [](auto& e) { PutLE32(e.data() + 16, 5); }},  // right 5 < left 10
      {"bounds beyond 16 bits", [](auto& e) { PutLE32(e.data() + 16, 40000); }},
      {"a right edge of INT32_MAX", [](auto& e) { PutLE32(e.data() + 16, 0x7FFFFFFF); }},
      {"a left edge below -32768", [](auto& e) { PutLE32(e.data() + 8, uint32_t(-40000)); }},
      {"an extent over 32767", [](auto& e) {
         PutLE32(e.data() + 8, uint32_t(-20000));
         PutLE32(e.data() + 16, 20000);
       }},
  };
  for (const auto& c : cases) {
    auto e = MakeEmf({});
    c.breakIt(e);
    // Starts non-empty so that the check for an empty result proves a failed conversion clears the
    // output.
    std::vector<uint8_t> wmf{1};
    PictureGeometry g;
    EXPECT_EQ(ConvertEnhMetafile(e, wmf, g), DataStatus::kMalformed) << c.what;
    EXPECT_TRUE(wmf.empty()) << c.what;
  }
}

// The 20000 filler bytes become five records of 4012, so the EMF is 108 + 20060 + 20 = 20188 bytes
// and needs chunks of 8192, 8192 and 3804.
TEST(EnhMetafile, WrapsTheWholeEmfInCommentChunks) {
  const auto emf = MakeEmf({.bodyBytes = 20000});
  ASSERT_GT(emf.size(), 2u * 8192);
  std::vector<uint8_t> wmf;
  PictureGeometry g;
  ASSERT_EQ(ConvertEnhMetafile(emf, wmf, g), DataStatus::kOk);
  // The records point into wmf, so wmf must stay alive and unchanged while f is in use.
  const WmfFile f = ReadWmf(wmf);
  ASSERT_TRUE(f.ok) << f.problem;
  // Window over the bounds, the chunks, a framed rectangle, the end.
  ASSERT_EQ(f.records.size(), 2u + 3 + 2);
  EXPECT_EQ(f.records[0].function, 0x020B);
  EXPECT_EQ(static_cast<int16_t>(GetLE16(f.records[0].params)), 20);  // y
  EXPECT_EQ(static_cast<int16_t>(GetLE16(f.records[0].params + 2)), 10);
  EXPECT_EQ(f.records[1].function, 0x020C);
  EXPECT_EQ(GetLE16(f.records[1].params), 50);  // 69 + 1 - 20
  EXPECT_EQ(GetLE16(f.records[1].params + 2), 100);
  const WmfRecord& frame = f.records[5];
  EXPECT_EQ(frame.function, 0x041B);
  // Rectangle parameters are stored last edge first, and the inclusive bounds 109 and 69 become
  // the exclusive edges 110 and 70.
  const int16_t edges[] = {70, 110, 20, 10};  // bottom, right, top, left
  for (int i = 0; i < 4; ++i) EXPECT_EQ(static_cast<int16_t>(GetLE16(frame.params + 2 * i)), edges[i]);

  std::vector<uint8_t> joined;
  uint16_t x = 0;
  uint16_t checksum = 0;
  size_t remaining = emf.size();
  for (int k = 0; k < 3; ++k) {
    const WmfRecord& r = f.records[2 + k];
    ASSERT_EQ(r.function, 0x0626);
    const uint8_t* p = r.params;
    EXPECT_EQ(GetLE16(p), 0x000F);  // MFCOMMENT
    const uint16_t count = GetLE16(p + 2);
    const uint8_t* c = p + 4;
    EXPECT_EQ(GetLE32(c), 0x43464D57u);  // "WMFC"
    EXPECT_EQ(GetLE32(c + 4), 1u);
    EXPECT_EQ(GetLE32(c + 8), 0x10000u);
    // The checksum covers the whole set, so the first chunk's value is kept and every chunk must
    // repeat it.
    if (k == 0) checksum = GetLE16(c + 12);
    EXPECT_EQ(GetLE16(c + 12), checksum);
    EXPECT_EQ(GetLE32(c + 14), 0u);  // flags
    EXPECT_EQ(GetLE32(c + 18), 3u);  // records in the set
    const uint32_t chunk = GetLE32(c + 22);
    EXPECT_EQ(chunk, k < 2 ? 8192u : emf.size() - 2 * 8192);
    remaining -= chunk;
    // Counts what is still to come after this chunk: 11996, then 3804, then 0.
    EXPECT_EQ(GetLE32(c + 26), remaining);
    EXPECT_EQ(GetLE32(c + 30), emf.size());
    EXPECT_EQ(count, 34 + chunk);
    joined.insert(joined.end(), c + 34, c + 34 + chunk);
    // The checksum is the complement of the XOR of all their words with it at 0.
    for (size_t w = 0; w < r.words; ++w) {
      const size_t at = r.offset + 2 * w;
      x ^= (at == size_t(c + 12 - wmf.data())) ? 0 : GetLE16(wmf.data() + at);
    }
  }
  EXPECT_EQ(joined, emf);
  EXPECT_EQ(checksum, static_cast<uint16_t>(~x));
}

// Resolution is in units per 10 inches and chosen per axis: the frame, in hundredths of a
// millimetre, comes first, then the device size. Vertically the default frame gives 25400 * 50 /
// 1322 = 960.7, rounded to 961.
TEST(EnhMetafile, TheGeometryComesFromTheBoundsTheFrameAndTheDevice) {
  const struct {
    const char* what;
    EmfSpec spec;
    PictureGeometry expected;
  } cases[] = {
      // 100 x 50 pixels over a frame of 26.45 x 13.22 mm: 25400 * 100 / 2645 = 960.3.
      {"from the frame", {}, {10, 20, 110, 70, 960, 961}},
      // No frame extent: 254 * 1920 / 508 = 960, 254 * 1080 / 286 = 959.2.
      {"from the device", {.frame = {0, 0, 0, 0}}, {10, 20, 110, 70, 960, 959}},
      {"neither", {.frame = {5, 5, 5, 5}, .pixels = {0, 0}}, {10, 20, 110, 70, 7, 7}},
      {"the frame on one axis only", {.frame = {0, 0, 1270, 0}, .pixels = {0, 1080}}, {10, 20, 110, 70, 2000, 959}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> wmf;
    // The 7s are a caller's preset: with neither a frame extent nor device pixels, conversion must
    // leave them as they are.
    PictureGeometry g{.unitsPer10InchesX = 7, .unitsPer10InchesY = 7};
    ASSERT_EQ(ConvertEnhMetafile(MakeEmf(c.spec), wmf, g), DataStatus::kOk);
    EXPECT_EQ(g.left, c.expected.left);
    EXPECT_EQ(g.top, c.expected.top);
    EXPECT_EQ(g.right, c.expected.right);
    EXPECT_EQ(g.bottom, c.expected.bottom);
    EXPECT_EQ(g.unitsPer10InchesX, c.expected.unitsPer10InchesX);
    EXPECT_EQ(g.unitsPer10InchesY, c.expected.unitsPer10InchesY);
  }
}

}  // namespace
}  // namespace kw::platform::test
