// Runs the VML style, inset and coordinate-pair readers over one UTF-16 text (little-endian
// byte pairs after one byte of parameters: bit 0 a group member, the rest the resolution):
// none may crash, a box or distance never goes negative where the readers promise it, and
// percentages stay in their range.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "drawing/drawing_objects.h"
#include "drawing/vml/vml_style.h"

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

bool PercentInRange(int32_t v) { return v == kw::kUnsetPercent32 || (v >= -1000000 && v <= 1000000); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  const bool member = (data[0] & 1) != 0;
  const uint32_t dpi = data[0] >> 1;
  std::u16string text;
  for (size_t i = 1; i + 1 < size; i += 2) text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));

  kw::CFIShape parent;
  kw::CFIShape object;
  if (member) object.parent = &parent;
  kw::ParseVmlStyle(object, text, dpi, dpi);
  Require(object.wrapDistance.left >= 0 && object.wrapDistance.top >= 0 && object.wrapDistance.right >= 0 &&
          object.wrapDistance.bottom >= 0);
  Require(PercentInRange(object.hPct) && PercentInRange(object.vPct) && PercentInRange(object.widthPct) &&
          PercentInRange(object.heightPct));
  Require(object.hAlign >= -1 && object.hAlign <= 5 && object.vAlign >= -1 && object.vAlign <= 5);

  kw::ParseInset(object, text, dpi);
  Require(object.leftInset >= 0 && object.topInset >= 0 && object.rightInset >= 0 && object.bottomInset >= 0);

  int32_t a = 0, b = 0;
  const int n = kw::ParseCoordPair(text, a, b);
  Require(n >= 0 && n <= 2);
  (void)kw::ReadVmlBoolean(text);
  return 0;
}
