// Runs every measure, percentage and colour reader over one UTF-16 text (little-endian
// byte pairs after two bytes of parameters for the CSS length reader): none may crash,
// and each keeps its documented range.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "util/colors.h"
#include "util/measures.h"

namespace {

// Aborting, unlike assert, still ends the run in builds that define NDEBUG.
void Require(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint32_t ppi = data[0];
  // The remainder 0 to 13 becomes a unit of -1 to 12: a byte of 13 gives 12, and 14 wraps round to
  // -1.
  const int32_t defaultUnit = static_cast<int32_t>(data[1] % 14) - 1;
  std::u16string text;
  // A last byte without a partner is dropped, so five input bytes give one unit. Zeros and lone
  // surrogates go through as they are.
  for (size_t i = 2; i + 1 < size; i += 2) text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));

  uint64_t emu = 0;
  int32_t i32 = 0;
  uint32_t u32 = 0, kind = 0;
  int64_t i64 = 0;
  (void)kw::ParseUniversalMeasure(text, emu, 635);
  (void)kw::ParseUniversalMeasure(text, emu, 0);
  (void)kw::ParseMeasureToTwips(text, i32, 635);
  (void)kw::ParsePercentage(text, i32, false);
  (void)kw::ParseNumberOrPercent(text, u32, kind);
  (void)kw::ParseTwipsMeasure(text, u32);
  (void)kw::ParseTwipsMeasure10(text, u32);
  (void)kw::ParseInt64OrTwipsMeasure(text, i32);
  (void)kw::ParseInt64OrMeasureDiv10(text, i32);
  (void)kw::ParsePairOrTwipsMeasure(text, u32, kind);
  (void)kw::ParseInt32OrMeasure(text, i32);
  (void)kw::ParseInt64OrMeasure(text, i64);
  // The outputs are shared by all the calls, so a range is checked only after a reader reports
  // success; otherwise the value could be left from an earlier call.
  if (kw::ParseMeasureInt32(text, i32)) Require(i32 >= 0);
  if (kw::ParseCoordinateMeasure(text, i32)) Require(i32 >= 0 && i32 <= 20116800);
  if (kw::ParseUInt64Bounded(text, i64)) Require(i64 >= 0 && i64 <= kw::kCoordinateMax);
  if (kw::ParseAngle(text, u32)) Require(u32 <= 21600000);
  if (kw::ParseFixedPercentage(text, i32, true)) Require(i32 >= -100000 && i32 <= 100000);
  if (kw::ParsePositiveFixedPercentage(text, i32)) Require(i32 >= 0 && i32 <= 100000);
  if (kw::ParseVmlFraction(text, u32)) Require(u32 <= 0x10000);
  (void)kw::ParseCssLength(text, ppi, 100, defaultUnit);
  (void)kw::ParseCssLength(text, 0, 0, defaultUnit);

  uint32_t colour = 0;
  // The automatic colour is let through by name here, while the next reader must stay within 24
  // bits.
  if (kw::ParseHexColourOrAuto(text, colour)) Require(colour == kw::kColourAuto || colour <= 0xFFFFFF);
  if (kw::ParseColourValue(text, colour)) Require(colour <= 0xFFFFFF);
  (void)kw::ParseSysColourName(text, colour);
  if (text.size() >= 3) {
    double h = 0, s = 0, l = 0;
    // The second unit fills the upper half, so the top byte may be set: 0x3412 and 0xFF56 give
    // 0xFF563412.
    kw::RgbToHsl(text[0] | (static_cast<uint32_t>(text[1]) << 16), h, s, l);
    // The saturation formula may land a rounding step above 1.
    constexpr double kOne = 1 + 1e-9;
    // A NaN fails these comparisons too.
    Require(h >= 0 && h <= kOne && s >= 0 && s <= kOne && l >= 0 && l <= kOne);
    Require(kw::HslToRgb(h, s, l) <= 0xFFFFFF);
    // Units divided by 1000 reach 65.535, so this also tries components far above 1.
    Require(kw::HslToRgb(text[0] / 1000.0, text[1] / 1000.0, text[2] / 1000.0) <= 0xFFFFFF);
  }
  return 0;
}
