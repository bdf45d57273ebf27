// The PNG decoder over pictures written here with libpng from known samples: the bitmap
// it makes (bit count, colour table, rows bottom-up), the resolution, transparency on
// white, and what it refuses.
#include "drawing/pictures/png_decoder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "drawing/png_writer.h"
#include "frame/byte_cursor.h"
#include "platform/metafile/dib_metafile.h"

namespace kw {
namespace {

using drawingtest::PngSpec;
using drawingtest::WritePng;

// The colour of pixel (x, y) of the decoded bitmap (y counted from the top), as 0xRRGGBB.
uint32_t Pixel(const DecodedPng& d, uint32_t x, uint32_t y) {
  // Rows of the bitmap are padded to a multiple of 32 bits. Five 24-bit pixels are 120 bits, (120
  // + 31) / 32 gives 4 words, so the row takes 16 bytes, not 15.
  const size_t stride = (size_t{d.width} * d.bitCount + 31) / 32 * 4;
  // The pixels follow a 40-byte header and four bytes per colour table entry. The bottom row is
  // stored first, so y = 0 is found at row height - 1.
  const uint8_t* row = d.dib.data() + 40 + 4 * size_t{d.colorCount} + (d.height - 1 - y) * stride;
  if (d.bitCount == 24) return (row[3 * x + 2] << 16) | (row[3 * x + 1] << 8) | row[3 * x];
  uint32_t index = 0;
  // Below 8 bits the leftmost pixel sits in the highest bits of its byte: with 4 bits an even x
  // takes the upper half, with 1 bit x = 0 takes bit 7.
  if (d.bitCount == 8) index = row[x];
  else if (d.bitCount == 4) index = (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF;
  else index = (row[x / 8] >> (7 - x % 8)) & 1;
  // An index past the table would read pixel bytes as a colour. The value returned instead has its
  // top byte set, so it cannot equal an expected 0xRRGGBB.
  if (index >= d.colorCount) return 0xFFFFFFFF;
  const uint8_t* q = d.dib.data() + 40 + 4 * index;
  return (q[2] << 16) | (q[1] << 8) | q[0];
}

// A w x 1 picture whose samples are given per pixel and channel.
PngSpec Row(int colorType, int depth, std::vector<uint16_t> samples, uint32_t width) {
  // The height stays at its default of 1, so the samples must number width times the channels of
  // the colour type; PackRows indexes them on that assumption.
  PngSpec s;
  s.width = width;
  s.colorType = colorType;
  s.bitDepth = depth;
  s.samples = std::move(samples);
  return s;
}

TEST(PngDecoder, EveryColourTypeAndDepthBecomesABitmap) {
  std::vector<png_color> palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {10, 20, 30}};
  struct Case {
    const char* what;
    PngSpec spec;
    uint16_t bitCount;
    uint32_t colorCount;
    std::vector<uint32_t> pixels;  // the first row
  };
  // The palette is cut to what the depth can index: at 1 bit min(4, 2) leaves two entries, at 4
  // bits min(4, 16) keeps all four. That is why the expected colour counts below are 2 and 4, not
  // 16 or 256.
  auto paletted = [&](int depth, std::vector<uint16_t> indexes) {
    PngSpec s = Row(PNG_COLOR_TYPE_PALETTE, depth, indexes, static_cast<uint32_t>(indexes.size()));
    s.palette.assign(palette.begin(), palette.begin() + std::min<size_t>(palette.size(), size_t{1} << depth));
    return s;
  };
  // Grey samples are stretched to the full range: at 2 bits a 1 becomes 255 / 3 = 0x55, at 4 bits
  // 255 / 15 = 0x11. Samples of 16 bits come down to 8, so 0x0304 becomes 3. Bitmaps of 24 bits
  // have no colour table, hence their count of 0.
  const Case cases[] = {
      {"grey 1 bit", Row(PNG_COLOR_TYPE_GRAY, 1, {0, 1, 1}, 3), 1, 2, {0x000000, 0xFFFFFF, 0xFFFFFF}},
      {"grey 2 bits widened to 8", Row(PNG_COLOR_TYPE_GRAY, 2, {0, 1, 2, 3}, 4), 8, 4,
       {0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF}},
      {"grey 4 bits", Row(PNG_COLOR_TYPE_GRAY, 4, {0, 1, 15}, 3), 4, 16, {0x000000, 0x111111, 0xFFFFFF}},
      {"grey 8 bits", Row(PNG_COLOR_TYPE_GRAY, 8, {0, 128, 255}, 3), 8, 256, {0x000000, 0x808080, 0xFFFFFF}},
      {"grey 16 bits", Row(PNG_COLOR_TYPE_GRAY, 16, {0, 0x8000, 0xFFFF}, 3), 8, 256, {0x000000, 0x808080, 0xFFFFFF}},
      {"palette 1 bit", paletted(1, {0, 1}), 1, 2, {0xFF0000, 0x00FF00}},
      {"palette 2 bits", paletted(2, {3, 2, 1}), 8, 4, {0x0A141E, 0x0000FF, 0x00FF00}},
      {"palette 4 bits", paletted(4, {2, 0, 3}), 4, 4, {0x0000FF, 0xFF0000, 0x0A141E}},
      {"palette 8 bits", paletted(8, {1, 3}), 8, 4, {0x00FF00, 0x0A141E}},
      {"RGB 8 bits", Row(PNG_COLOR_TYPE_RGB, 8, {255, 0, 0, 1, 2, 3}, 2), 24, 0, {0xFF0000, 0x010203}},
      {"RGB 16 bits", Row(PNG_COLOR_TYPE_RGB, 16, {0xFFFF, 0, 0x8000, 0x0102, 0x0304, 0x0506}, 2), 24, 0,
       {0xFF0080, 0x010305}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> png = WritePng(c.spec);
    // WritePng returns nothing when libpng reports an error, so this separates a mistake in the
    // case itself from a failure of the decoder.
    ASSERT_FALSE(png.empty());
    DecodedPng d;
    ASSERT_EQ(DecodePng(png, d), PngStatus::kOk);
    EXPECT_EQ(d.bitCount, c.bitCount);
    EXPECT_EQ(d.colorCount, c.colorCount);
    EXPECT_EQ(d.width, c.spec.width);
    EXPECT_EQ(d.height, 1u);
    for (size_t x = 0; x < c.pixels.size(); ++x) EXPECT_EQ(Pixel(d, static_cast<uint32_t>(x), 0), c.pixels[x]) << x;
    // What the metafile writer reads: a bottom-up DIB of the right size.
    platform::DibLayout layout;
    ASSERT_EQ(platform::ParseDib(d.dib, layout), platform::DataStatus::kOk);
    EXPECT_FALSE(layout.topDown);
    EXPECT_EQ(layout.colorCount, c.colorCount ? c.colorCount : 0u);
    // The header, table and pixels must account for the whole buffer, with nothing missing and
    // nothing left over at the end.
    EXPECT_EQ(d.dib.size(), layout.pixelOffset + layout.imageBytes);
  }
}

TEST(PngDecoder, RowsGoBottomUpAndInterlacedPicturesDecodeAlike) {
  PngSpec s;
  s.width = 5;
  s.height = 7;
  // Red encodes the row and green the column, so a swapped, shifted or flipped pixel shows up as a
  // wrong colour. The largest values, 40 * 6 = 240 and 50 * 4 = 200, still fit 8-bit samples.
  for (uint32_t y = 0; y < s.height; ++y)
    for (uint32_t x = 0; x < s.width; ++x) s.samples.insert(s.samples.end(), {uint16_t(40 * y), uint16_t(50 * x), 7});
  DecodedPng plain, interlaced;
  ASSERT_EQ(DecodePng(WritePng(s), plain), PngStatus::kOk);
  s.interlaced = true;
  ASSERT_EQ(DecodePng(WritePng(s), interlaced), PngStatus::kOk);
  // Comparing the whole buffers covers the header and the padding byte of each 15-byte row as well
  // as the colours.
  EXPECT_EQ(plain.dib, interlaced.dib);
  EXPECT_EQ(Pixel(plain, 4, 0), (0u << 16) | (200u << 8) | 7u);
  EXPECT_EQ(Pixel(plain, 0, 6), (240u << 16) | 7u);
  // The first bytes of the pixel data are the bottom row.
  EXPECT_EQ(plain.dib[40 + 2], 240);
}

TEST(PngDecoder, TransparencyIsCompositedOnWhite) {
  struct Case {
    const char* what;
    PngSpec spec;
    std::vector<uint32_t> pixels;
  };
  PngSpec palette = Row(PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2}, 3);
  // Entries 0 and 2 are both black and differ only in alpha, so the expected white and black
  // pixels show that the alpha is looked up per entry and not per colour.
  palette.palette = {{0, 0, 0}, {255, 0, 0}, {0, 0, 0}};
  palette.paletteAlpha = {0, 128};  // the third entry is opaque
  // Each channel becomes (c * a + 255 * (255 - a)) / 255. Grey 100 at alpha 51 gives (5100 +
  // 52020) / 255 = 224, or 0xE0; a channel of 0 at alpha 128 gives 127, or 0x7F, while a channel
  // of 255 stays 255.
  const Case cases[] = {
      {"RGBA", Row(PNG_COLOR_TYPE_RGB_ALPHA, 8, {0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 255, 128}, 3),
       {0xFFFFFF, 0xFF0000, 0x7F7FFF}},
      {"RGBA 16 bits", Row(PNG_COLOR_TYPE_RGB_ALPHA, 16, {0, 0, 0, 0, 0xFFFF, 0xFFFF, 0, 0xFFFF}, 2),
       {0xFFFFFF, 0xFFFF00}},
      {"grey with alpha", Row(PNG_COLOR_TYPE_GRAY_ALPHA, 8, {0, 0, 0, 255, 100, 51}, 3), {0xFFFFFF, 0x000000, 0xE0E0E0}},
      {"palette with tRNS", palette, {0xFFFFFF, 0xFF7F7F, 0x000000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DecodedPng d;
    ASSERT_EQ(DecodePng(WritePng(c.spec), d), PngStatus::kOk);
    for (size_t x = 0; x < c.pixels.size(); ++x) EXPECT_EQ(Pixel(d, static_cast<uint32_t>(x), 0), c.pixels[x]) << x;
  }
  // An interlaced picture with alpha goes through the whole-image path.
  PngSpec big;
  big.width = 9;
  big.height = 9;
  big.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
  big.interlaced = true;
  // All 81 pixels are black with alpha 0, so a decoder that dropped the alpha would give black
  // where white is expected.
  for (int i = 0; i < 81; ++i) big.samples.insert(big.samples.end(), {0, 0, 0, 0});
  DecodedPng d;
  ASSERT_EQ(DecodePng(WritePng(big), d), PngStatus::kOk);
  EXPECT_EQ(Pixel(d, 8, 8), 0xFFFFFFu);
}

TEST(PngDecoder, TheResolutionComesFromPhysInMetres) {
  struct Case {
    bool phys;
    uint32_t x, y;
    uint32_t ppmX, ppmY, unitsX, unitsY;
  };
  // The units are pixels per ten inches, which is pixels per metre times 0.254, rounded: 11811
  // gives 3000 and 5906 gives 1500. Without a usable resolution the result is 3780 per metre,
  // which is 96 per inch.
  const Case cases[] = {
      {false, 0, 0, 3780, 3780, 960, 960},
      {true, 3780, 3780, 3780, 3780, 960, 960},
      {true, 11811, 5906, 11811, 5906, 3000, 1500},  // 300 and 150 per inch
      {true, 0, 5906, 5906, 5906, 1500, 1500},       // a zero x takes y
      {true, 5906, 0, 3780, 3780, 960, 960},         // a zero y: none
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "/" << c.y);
    PngSpec s = Row(PNG_COLOR_TYPE_GRAY, 8, {1}, 1);
    s.resolution = c.phys;
    s.pixelsPerMetreX = c.x;
    s.pixelsPerMetreY = c.y;
    DecodedPng d;
    ASSERT_EQ(DecodePng(WritePng(s), d), PngStatus::kOk);
    EXPECT_EQ(d.pixelsPerMetreX, c.ppmX);
    EXPECT_EQ(d.pixelsPerMetreY, c.ppmY);
    EXPECT_EQ(d.unitsPer10InchesX, c.unitsX);
    EXPECT_EQ(d.unitsPer10InchesY, c.unitsY);
    // Offset 24 of the bitmap header holds its horizontal pixels per metre, so the header has to
    // agree with the field beside it.
    EXPECT_EQ(LoadLE32(d.dib.data() + 24), c.ppmX);
  }
}

// A PNG of its signature, an IHDR with the given fields, an empty IDAT and an IEND.
std::vector<uint8_t> HandMadePng(uint32_t width, uint32_t height, uint8_t depth, uint8_t colorType) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // Builds one chunk as length, type, data and checksum. The checksums are correct, so a refusal
  // of such a picture comes from its header fields or its empty data and not from a damaged chunk.
  auto chunk = [&](const char* type, std::vector<uint8_t> data) {
    std::vector<uint8_t> c(8 + data.size() + 4);
    StoreLE32(c.data(), 0);
    // PNG stores its numbers with the high byte first, so the bytes are placed by hand instead of
    // with the little-endian helper.
    c[0] = uint8_t(data.size() >> 24), c[1] = uint8_t(data.size() >> 16), c[2] = uint8_t(data.size() >> 8),
    c[3] = uint8_t(data.size());
    std::copy(type, type + 4, c.begin() + 4);
    std::copy(data.begin(), data.end(), c.begin() + 8);
    // The CRC covers the type and the data but not the length, which is why it starts at offset 4.
    const uint32_t crc = static_cast<uint32_t>(crc32(0, c.data() + 4, static_cast<uInt>(4 + data.size())));
    for (int i = 0; i < 4; ++i) c[8 + data.size() + i] = uint8_t(crc >> (24 - 8 * i));
    out.insert(out.end(), c.begin(), c.end());
  };
  // The last three of the 13 bytes, for compression, filter and interlacing, stay 0: the standard
  // methods and no interlacing.
  std::vector<uint8_t> ihdr(13, 0);
  for (int i = 0; i < 4; ++i) ihdr[i] = uint8_t(width >> (24 - 8 * i)), ihdr[4 + i] = uint8_t(height >> (24 - 8 * i));
  ihdr[8] = depth;
  ihdr[9] = colorType;
  chunk("IHDR", ihdr);
  chunk("IDAT", {});
  chunk("IEND", {});
  return out;
}

TEST(PngDecoder, RefusesWhatItCannotOrMustNotDecode) {
  const std::vector<uint8_t> good = drawingtest::SolidPng(20, 20, 1, 2, 3);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    PngStatus status;
  };
  std::vector<uint8_t> badCrc = good;
  badCrc[40] ^= 0xFF;  // inside the image data
  // Input without the full eight-byte signature is not a PNG at all; once the signature matches, a
  // broken stream or a side above 32767 is malformed. The last case keeps both sides within that
  // limit, but its rows of 98304 bytes times 32767 come to about 3.2 GB, which gets a status of
  // its own.
  const Case cases[] = {
      {"empty", {}, PngStatus::kNotPng},
      {"seven bytes", std::vector<uint8_t>(good.begin(), good.begin() + 7), PngStatus::kNotPng},
      {"another signature", std::vector<uint8_t>(16, 'x'), PngStatus::kNotPng},
      {"signature only", std::vector<uint8_t>(good.begin(), good.begin() + 8), PngStatus::kMalformed},
      {"truncated in the header", std::vector<uint8_t>(good.begin(), good.begin() + 20), PngStatus::kMalformed},
      {"truncated in the data", std::vector<uint8_t>(good.begin(), good.end() - 20), PngStatus::kMalformed},
      {"a damaged chunk", badCrc, PngStatus::kMalformed},
      {"2^31 x 1 pixels", HandMadePng(0x7FFFFFFF, 1, 8, 2), PngStatus::kMalformed},
      {"32768 pixels wide", HandMadePng(32768, 1, 8, 0), PngStatus::kMalformed},
      {"32767 x 32767 RGB: rows beyond the cap", HandMadePng(32767, 32767, 8, 2), PngStatus::kTooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DecodedPng d;
    EXPECT_EQ(DecodePng(c.bytes, d), c.status);
    EXPECT_TRUE(d.dib.empty());
  }
  // The control: the unchanged picture decodes, so the refusals of its cut and damaged copies come
  // from the changes made to them.
  DecodedPng d;
  EXPECT_EQ(DecodePng(good, d), PngStatus::kOk);
}

TEST(PngDecoder, APaletteOfOneEntryLeavesTheDefaultPaletteToTheMetafile) {
  PngSpec one = Row(PNG_COLOR_TYPE_PALETTE, 8, {0, 0}, 2);
  one.palette = {{9, 8, 7}};
  std::vector<uint8_t> wmf;
  PictureBox box;
  ASSERT_TRUE(RenderPngToMetafile(WritePng(one), wmf, box));
  // The palette record (CreatePalette, 0x00F7) holds 256 entries: the default one.
  bool found = false;
  // Walks the metafile's records, which start after its 18-byte header. Each begins with a 32-bit
  // size in 16-bit words and a 16-bit function number, so six bytes must be left before one is
  // read.
  for (size_t at = 18; at + 6 <= wmf.size();) {
    const uint32_t words = LoadLE32(wmf.data() + at);
    // A record is at least three words long, its own size and function. Stopping at less also
    // keeps a size of 0 from looping forever.
    if (words < 3) break;
    if (LoadLE16(wmf.data() + at + 4) == 0x00F7) {
      // The parameters start at offset 6 with the palette's version word, so the entry count is at
      // offset 8.
      EXPECT_EQ(LoadLE16(wmf.data() + at + 8), 256);
      found = true;
    }
    at += 2 * size_t{words};
  }
  EXPECT_TRUE(found);
  EXPECT_EQ(box.right, 2);
  EXPECT_EQ(box.bottom, 1);
  EXPECT_EQ(box.unitsPer10InchesX, 960u);
  PictureBox untouched;
  // A marker value that shows the box is left alone on failure. The metafile buffer still holds
  // the earlier picture at this point, so finding it empty afterwards proves that it was cleared.
  untouched.right = 5;
  EXPECT_FALSE(RenderPngToMetafile(std::vector<uint8_t>(10, 1), wmf, untouched));
  EXPECT_TRUE(wmf.empty());
  EXPECT_EQ(untouched.right, 5);
}

}  // namespace
}  // namespace kw
