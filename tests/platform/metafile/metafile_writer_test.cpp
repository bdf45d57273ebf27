/*
 * Pins down the exact bytes of the two placeholder pictures, then drives MetafileWriter directly.
 * Record calls append to the writer and Finish delivers the file, so the header totals and any
 * earlier failure are checked after Finish. Sizes in the header and records count 16-bit words,
 * while an escape's own length counts bytes.
 */
#include "platform/metafile/metafile_writer.h"

#include <gtest/gtest.h>

#include "platform/metafile/wmf_records.h"

namespace kw::platform::test {
namespace {

// The header's size is 9 + 5 + 5 + 7 + 3 = 29 words (0x1D), and its largest record is the
// Rectangle with 7. Heights come before widths in the window and Rectangle records: 0x03E8 is 1000
// and 0x07D0 is 2000.
TEST(MetafileWriter, TheOutlinePlaceholderByteForByte) {
  const std::vector<uint8_t> expected = {
      0x01, 0x00, 0x09, 0x00, 0x00, 0x03, 0x1D, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00,  // header
      0x00, 0x00,                                                                                      //
      0x05, 0x00, 0x00, 0x00, 0x0B, 0x02, 0x00, 0x00, 0x00, 0x00,                                      // SetWindowOrg
      0x05, 0x00, 0x00, 0x00, 0x0C, 0x02, 0xE8, 0x03, 0xD0, 0x07,                                      // SetWindowExt
      0x07, 0x00, 0x00, 0x00, 0x1B, 0x04, 0xE8, 0x03, 0xD0, 0x07, 0x00, 0x00, 0x00, 0x00,              // Rectangle
      0x03, 0x00, 0x00, 0x00, 0x00, 0x00,                                                              // end
  };
  std::vector<uint8_t> wmf;
  ASSERT_EQ(MakeOutlinePlaceholder(2000, 1000, wmf), DataStatus::kOk);
  EXPECT_EQ(wmf, expected);
}

// The fill is an ExtTextOut with no characters and the opaque flag 2, which paints its rectangle
// in the background colour. Unlike Rectangle, it stores left, top, right, bottom. The total is 9 +
// 5 + 5 + 5 + 11 + 3 = 38 words (0x26), the largest record being 11.
TEST(MetafileWriter, TheColouredPlaceholderByteForByte) {
  const std::vector<uint8_t> expected = {
      0x01, 0x00, 0x09, 0x00, 0x00, 0x03, 0x26, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0B, 0x00, 0x00, 0x00,  // header
      0x00, 0x00,                                                                                      //
      0x05, 0x00, 0x00, 0x00, 0x0B, 0x02, 0x00, 0x00, 0x00, 0x00,                                      // SetWindowOrg
      0x05, 0x00, 0x00, 0x00, 0x0C, 0x02, 0xE8, 0x03, 0xD0, 0x07,                                      // SetWindowExt
      0x05, 0x00, 0x00, 0x00, 0x01, 0x02, 0x33, 0x22, 0x11, 0x00,                                      // SetBkColor
      0x0B, 0x00, 0x00, 0x00, 0x32, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00,              // ExtTextOut
      0x00, 0x00, 0x00, 0x00, 0xD0, 0x07, 0xE8, 0x03,                                                  //  its rectangle
      0x03, 0x00, 0x00, 0x00, 0x00, 0x00,                                                              // end
  };
  std::vector<uint8_t> wmf;
  ASSERT_EQ(MakeColorPlaceholder(2000, 1000, 0x00112233, wmf), DataStatus::kOk);
  EXPECT_EQ(wmf, expected);
}

TEST(MetafileWriter, PlaceholderExtentsAreClampedTo16Bits) {
  const struct {
    int32_t w, h;
    uint16_t ew, eh;
  } cases[] = {{0, 0, 1, 1}, {-5, 10, 1, 10}, {40000, 32767, 32767, 32767}, {1, 70000, 1, 32767}};
  // Extents are kept within 1 to 32767, so the window is never empty and fits a signed 16-bit
  // field.
  for (const auto& c : cases) {
    std::vector<uint8_t> outline, colour;
    ASSERT_EQ(MakeOutlinePlaceholder(c.w, c.h, outline), DataStatus::kOk);
    ASSERT_EQ(MakeColorPlaceholder(c.w, c.h, 0, colour), DataStatus::kOk);
    // The extent record starts at byte 18 + 10 = 28 and its parameters at 34, height first. Byte
    // 46 is the right edge of the Rectangle that follows.
    EXPECT_EQ(GetLE16(outline.data() + 36), c.ew);
    EXPECT_EQ(GetLE16(outline.data() + 34), c.eh);
    EXPECT_EQ(GetLE16(outline.data() + 46), c.ew);
    // SetBkColor lies in between here, so ExtTextOut starts at 48 and its rectangle at 62, with
    // right at 66 and bottom at 68.
    EXPECT_EQ(GetLE16(colour.data() + 66), c.ew);
    EXPECT_EQ(GetLE16(colour.data() + 68), c.eh);
  }
}

TEST(MetafileWriter, TheHeaderCountsObjectsAndTheLargestRecord) {
  MetafileWriter m;
  m.SetWindowOrg(-3, 4);
  const std::vector<ColorRef> colors = {0x0000FF, 0x00FF00, 0xFF0000};
  EXPECT_EQ(m.CreatePalette(colors), 0);
  // Equal colours still make a new object with the next index.
  EXPECT_EQ(m.CreatePalette(colors), 1);
  m.SelectPalette(1);
  m.RealizePalette();
  const std::vector<uint8_t> data = {1, 2, 3};  // odd: padded to a whole word
  m.Escape(kEscapeComment, data);
  std::vector<uint8_t> out;
  ASSERT_EQ(m.Finish(out), DataStatus::kOk);
  const WmfFile f = ReadWmf(out);
  ASSERT_TRUE(f.ok) << f.problem;
  EXPECT_EQ(f.objects, 2);
  // Three head words, two for version and count, and two per colour make 11, more than the
  // escape's 7.
  EXPECT_EQ(f.largest, 3u + 2 + 6);  // a palette of three entries
  const WmfRecord* org = f.Find(0x020B);
  ASSERT_NE(org, nullptr);
  EXPECT_EQ(static_cast<int16_t>(GetLE16(org->params)), 4);  // y first
  EXPECT_EQ(static_cast<int16_t>(GetLE16(org->params + 2)), -3);
  // Find returns the first match, which is palette 0.
  const WmfRecord* palette = f.Find(0x00F7);
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(GetLE16(palette->params), 0x300);
  EXPECT_EQ(GetLE16(palette->params + 2), 3);
  EXPECT_EQ(palette->params[4], 0xFF);  // red, green, blue, flags
  // Entries take four bytes from offset 4 on, so this is the green byte of the second entry, at 9.
  EXPECT_EQ(palette->params[5 + 4], 0xFF);
  const WmfRecord* escape = f.Find(0x0626);
  ASSERT_NE(escape, nullptr);
  // Three head words, two for function and byte count, and two holding the three padded bytes.
  EXPECT_EQ(escape->words, 3u + 2 + 2);
  EXPECT_EQ(GetLE16(escape->params), kEscapeComment);
  // The count excludes the padding byte.
  EXPECT_EQ(GetLE16(escape->params + 2), 3);
  EXPECT_EQ(f.Find(0x0234)->params[0], 1);
}

TEST(MetafileWriter, AnEscapeOver64KMakesFinishFail) {
  MetafileWriter m;
  // The escape's byte count is a 16-bit field, so 70000 cannot be stored. The test sees the error
  // only from Finish, which must also empty the output.
  m.Escape(kEscapeComment, std::vector<uint8_t>(70000));
  std::vector<uint8_t> out{1};
  EXPECT_EQ(m.Finish(out), DataStatus::kTooLarge);
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace kw::platform::test
