/*
 * Turns packed DIBs from MakeDib into metafiles and reads them back record by record with ReadWmf.
 * The first test compares geometry, colour table and pixel rows with the source, the next two
 * cover damaged headers and oversized sides, and the last follows the palette. The expected
 * offsets rest on MakeDib's layout: a 40-byte header, then masks and colours, then the rows.
 */
#include "platform/metafile/dib_metafile.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/metafile/dib_fixture.h"
#include "platform/metafile/wmf_records.h"

namespace kw::platform::test {
namespace {

// The DIB inside a metafile's StretchDIB record.
std::vector<uint8_t> DibOf(const WmfFile& f) {
  const WmfRecord* r = f.Find(0x0F43);
  // With no such record the result is empty, and the size check in the caller fails.
  if (!r) return {};
  // The DIB follows 22 bytes of parameters: a 4-byte raster operation, a 2-byte colour usage and
  // eight 2-byte coordinates.
  return std::vector<uint8_t>(r->params + 22, r->params + r->paramBytes);
}

TEST(DibMetafile, DrawsEveryDibKindBottomUpWithItsTable) {
  const struct {
    const char* what;
    DibSpec spec;
    uint32_t tableBytes;  // masks and colours that must follow the header
  } cases[] = {
      {"1 bit", {.width = 13, .height = 5, .bits = 1}, 8},
      {"1 bit, biClrUsed 1", {.width = 13, .height = 5, .bits = 1, .used = 1}, 4},
      {"4 bits", {.width = 7, .height = 3, .bits = 4}, 64},
      {"4 bits, biClrUsed 5", {.width = 7, .height = 3, .bits = 4, .used = 5}, 20},
      {"8 bits", {.width = 9, .height = 4, .bits = 8}, 1024},
      {"8 bits, biClrUsed 16", {.width = 9, .height = 4, .bits = 8, .used = 16}, 64},
      {"16 bits with masks", {.width = 5, .height = 6, .bits = 16, .compression = kBiBitfields}, 12},
      {"16 bits plain", {.width = 5, .height = 6, .bits = 16}, 0},
      {"24 bits", {.width = 11, .height = 7, .bits = 24}, 0},
      {"24 bits with an optional table", {.width = 11, .height = 7, .bits = 24, .used = 3}, 12},
      {"32 bits with masks", {.width = 3, .height = 2, .bits = 32, .compression = kBiBitfields}, 12},
      {"top-down 8 bits", {.width = 9, .height = -4, .bits = 8, .used = 2}, 8},
      {"top-down 24 bits", {.width = 10, .height = -3, .bits = 24}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto dib = MakeDib(c.spec);
    std::vector<uint8_t> wmf;
    ASSERT_EQ(DrawDibToMetafile(dib, DibPalette::kNone, wmf), DataStatus::kOk);
    const WmfFile f = ReadWmf(wmf);
    ASSERT_TRUE(f.ok) << f.problem;
    // Without a palette the metafile creates no objects; the palette test expects one.
    EXPECT_EQ(f.objects, 0);
    const WmfRecord* ext = f.Find(0x020C);
    ASSERT_NE(ext, nullptr);
    const int32_t rows = c.spec.height < 0 ? -c.spec.height : c.spec.height;
    // The window extent is stored height first, then width.
    EXPECT_EQ(GetLE16(ext->params), rows);
    EXPECT_EQ(GetLE16(ext->params + 2), c.spec.width);
    EXPECT_EQ(GetLE16(f.Find(0x0107)->params), kStretchColorOnColor);

    const WmfRecord* blt = f.Find(0x0F43);
    ASSERT_NE(blt, nullptr);
    EXPECT_EQ(GetLE32(blt->params), kRopSourceCopy);
    // Source height, width, y and x, then the same four for the destination. Both sizes are equal,
    // so the bitmap is drawn unscaled from corner to corner.
    const uint16_t expectCoords[] = {uint16_t(rows), uint16_t(c.spec.width), 0, 0, uint16_t(rows), uint16_t(c.spec.width), 0, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(GetLE16(blt->params + 6 + 2 * i), expectCoords[i]) << i;

    const auto drawn = DibOf(f);
    const size_t stride = (size_t(c.spec.width) * c.spec.bits + 31) / 32 * 4;
    // An exact size proves that nothing was lost or added. The 9 by 4 case at 8 bits with 16
    // colours gives 40 + 64 + 4 * 12 = 152 bytes.
    ASSERT_EQ(drawn.size(), 40 + c.tableBytes + stride * rows);
    EXPECT_EQ(static_cast<int32_t>(GetLE32(drawn.data() + 8)), rows);  // bottom-up
    EXPECT_TRUE(std::equal(drawn.begin() + 40, drawn.begin() + 40 + c.tableBytes, dib.begin() + 40));
    // Row r of the drawing is the picture's r-th row from the bottom.
    for (int32_t r = 0; r < rows; ++r) {
      // A top-down source is read from its last row up: with 4 rows, drawn row 0 comes from source
      // row 3. A bottom-up source keeps its order.
      const int32_t from = c.spec.height < 0 ? rows - 1 - r : r;
      EXPECT_TRUE(std::equal(drawn.begin() + 40 + c.tableBytes + r * stride,
                             drawn.begin() + 40 + c.tableBytes + (r + 1) * stride,
                             dib.begin() + 40 + c.tableBytes + from * stride))
          << "row " << r;
    }
  }
}

TEST(DibMetafile, RefusesDibsWhoseHeaderLies) {
  // With biClrUsed 0 this has a full table, so it takes 40 + 1024 + 64 = 1128 bytes. The breaks
  // are measured against that: 1000 bytes can't hold the table, and a height of 9 needs 72 bytes
  // of rows where only 64 exist.
  const DibSpec good{.width = 8, .height = 8, .bits = 8};
  const struct {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> breakIt;
    DataStatus expected = DataStatus::kMalformed;
  } cases[] = {
      {"shorter than a header", [](auto& d) { d.resize(39); }},
      {"a core header (12 bytes)", [](auto& d) { PutLE32(d.data(), 12); }},
      {"a V5 header", [](auto& d) { PutLE32(d.data(), 124); }},
      {"width 0", [](auto& d) { PutLE32(d.data() + 4, 0); }},
      {"negative width", [](auto& d) { PutLE32(d.data() + 4, uint32_t(-8)); }},
      {"height 0", [](auto& d) { PutLE32(d.data() + 8, 0); }},
      {"two planes", [](auto& d) { PutLE16(d.data() + 12, 2); }},
      {"7 bits per pixel", [](auto& d) { PutLE16(d.data() + 14, 7); }},
      {"run-length compressed", [](auto& d) { PutLE32(d.data() + 16, 1); }},
      {"JPEG inside", [](auto& d) { PutLE32(d.data() + 16, 4); }},
      {"masks at 8 bits", [](auto& d) { PutLE32(d.data() + 16, kBiBitfields); }},
      {"more colours than 8 bits hold", [](auto& d) { PutLE32(d.data() + 32, 257); }},
      {"a table past the end", [](auto& d) { d.resize(40 + 1000); }},
      {"rows past the end", [](auto& d) { d.pop_back(); }},
      {"a height that lies", [](auto& d) { PutLE32(d.data() + 8, 9); }},
      {"a huge height", [](auto& d) { PutLE32(d.data() + 8, 0x7FFFFFFF); }},
      {"the lowest height", [](auto& d) { PutLE32(d.data() + 8, 0x80000000u); }},
      {"a huge width", [](auto& d) { PutLE32(d.data() + 4, 0x7FFFFFFF); }},
  };
  for (const auto& c : cases) {
    auto dib = MakeDib(good);
    c.breakIt(dib);
    // Starts with a byte in it, so the emptiness check proves that a refusal clears the output.
    std::vector<uint8_t> wmf{1};
    EXPECT_EQ(DrawDibToMetafile(dib, DibPalette::kNone, wmf), c.expected) << c.what;
    EXPECT_TRUE(wmf.empty()) << c.what;
  }
  std::vector<uint8_t> wmf;
  // The unbroken DIB is accepted, so each refusal above comes from its one change.
  EXPECT_EQ(DrawDibToMetafile(MakeDib(good), DibPalette::kNone, wmf), DataStatus::kOk);
}

// 32767 is the largest signed 16-bit value, and a side of just that length still passes. The limit
// applies to the absolute height, so -40000 is refused as well. One bit per pixel keeps the test
// data small.
TEST(DibMetafile, SidesOver32767PixelsGiveNoMetafile) {
  const struct {
    int32_t width, height;
    DataStatus expected;
  } cases[] = {
      {40000, 1, DataStatus::kTooLarge},
      {1, -40000, DataStatus::kTooLarge},
      {32767, 1, DataStatus::kOk},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> wmf;
    EXPECT_EQ(DrawDibToMetafile(MakeDib({.width = c.width, .height = c.height, .bits = 1}), DibPalette::kNone, wmf),
              c.expected)
        << c.width << " x " << c.height;
  }
}

// A table of at least two colours becomes the palette, with one entry for each colour. The case
// with a single colour and the one with no table get the default palette of 256 entries instead.
TEST(DibMetafile, APaletteFromTheColourTableOrTheDefault) {
  const struct {
    const char* what;
    DibSpec spec;
    uint16_t entries;
    uint32_t first;  // the palette's first colour, red in the low byte
  } cases[] = {
      {"16 colours", {.width = 4, .height = 4, .bits = 8, .used = 16}, 16, 0},
      {"2 colours at 1 bit", {.width = 4, .height = 4, .bits = 1}, 2, 0},
      {"one colour: the default", {.width = 4, .height = 4, .bits = 8, .used = 1}, 256, 0},
      {"24 bits: the default", {.width = 4, .height = 4, .bits = 24}, 256, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto dib = MakeDib(c.spec);
    std::vector<uint8_t> wmf;
    ASSERT_EQ(DrawDibToMetafile(dib, DibPalette::kSelect, wmf), DataStatus::kOk);
    const WmfFile f = ReadWmf(wmf);
    ASSERT_TRUE(f.ok) << f.problem;
    EXPECT_EQ(f.objects, 1);
    // Stretch mode, palette created, selected and realised, window, bitmap, end.
    const uint16_t order[] = {0x0107, 0x00F7, 0x0234, 0x0035, 0x020B, 0x020C, 0x0F43, 0x0000};
    // The count is checked first, so the loop below can't index past the records.
    ASSERT_EQ(f.records.size(), std::size(order));
    for (size_t i = 0; i < std::size(order); ++i) EXPECT_EQ(f.records[i].function, order[i]) << i;
    const WmfRecord* palette = f.Find(0x00F7);
    // The entry count follows a 2-byte version. Entries begin at offset 4 and take 4 bytes each:
    // red, green, blue and flags.
    EXPECT_EQ(GetLE16(palette->params + 2), c.entries);
    const uint8_t* entry = palette->params + 4;
    if (c.entries == 256) {
      // 20 greys, then the cube from black; the last 20 entries black.
      const uint8_t greys[] = {0, 13, 26, 40, 53, 67, 80, 93, 107, 120, 134, 147, 161, 174, 187, 201, 214, 228, 241, 255};
      for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(entry[4 * i], greys[i]);
        EXPECT_EQ(entry[4 * i + 1], greys[i]);
        EXPECT_EQ(entry[4 * i + 2], greys[i]);
      }
      // The cube has 6 levels a channel in steps of 51, which makes 216 colours. With 20 greys
      // before it and 20 black entries behind it, that fills all 256.
      const uint8_t* cube = entry + 4 * 20;
      EXPECT_EQ(cube[4 * 1 + 2], 51);     // blue steps fastest
      EXPECT_EQ(cube[4 * 215 + 0], 255);  // white last
      EXPECT_EQ(cube[4 * 215 + 1], 255);
      EXPECT_EQ(cube[4 * 215 + 2], 255);
      EXPECT_EQ(entry[4 * 255], 0);
    } else {
      // The table's RGBQUADs (blue, green, red) turned into palette entries.
      const uint8_t* table = dib.data() + 40;
      // Red and blue change places. Entry 1 from MakeDib is blue 37, green 11, red 254 and must
      // become 254, 11, 37, with flags 0.
      for (int i = 0; i < c.entries; ++i) {
        EXPECT_EQ(entry[4 * i + 0], table[4 * i + 2]);
        EXPECT_EQ(entry[4 * i + 1], table[4 * i + 1]);
        EXPECT_EQ(entry[4 * i + 2], table[4 * i + 0]);
        EXPECT_EQ(entry[4 * i + 3], 0);
      }
    }
  }
}

}  // namespace
}  // namespace kw::platform::test
