// Feeds UTF-16 text (little-endian byte pairs after one option byte) to the URI
// classifier and the reference helpers, and checks that every position it reports lies
// inside the normalised text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "util/uri.h"

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

// A start or marker of 0 counts as absent, so the range that goes with it is not checked. The sums
// are made in 64 bits, since a large start plus a large length could wrap round in 32 bits and
// pass.
void CheckComponents(const std::u16string& text, const kw::UriComponents& c) {
  if (c.kind == kw::UriKind::kNotAccepted) return;
  const uint64_t n = text.size();
  Require(c.length == n);
  Require(c.mainLength <= c.length);
  if (c.pathStart) Require(uint64_t{c.pathStart} + c.pathLength <= c.mainLength);
  if (c.queryStart) Require(uint64_t{c.queryStart} + c.queryLength <= n);
  if (c.fragmentStart) Require(uint64_t{c.fragmentStart} + c.fragmentLength <= n);
  // One unit lies between the marker and the authority: a marker at 5 with length 11 needs a
  // mainLength of at least 17.
  if (c.authorityMarker && c.kind != kw::UriKind::kUncPath) {
    Require(uint64_t{c.authorityMarker} + 1 + c.authorityLength <= c.mainLength);
  }
  Require(c.portLength <= c.authorityLength);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint32_t options = data[0] & 0x13;
  std::u16string text;
  // An odd byte at the end is dropped: four input bytes give one unit, from bytes 1 and 2.
  for (size_t i = 1; i + 1 < size; i += 2) text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));

  std::u16string parsed = text;
  kw::UriComponents c;
  kw::ParseUri(parsed, c, options);
  CheckComponents(parsed, c);

  std::u16string decoded = text;
  kw::PercentDecodeInPlace(decoded);
  Require(decoded.size() <= text.size());
  // Decoding may keep a NUL that the input held but may not make one.
  for (size_t i = 0; i < decoded.size(); ++i) Require(decoded[i] != 0 || text.find(u'\0') != std::u16string::npos);

  std::u16string path = text;
  kw::RemoveDotSegments(path);
  Require(path.size() <= text.size());

  std::u16string link = text;
  kw::ParseAndDecodeUri(link);
  return 0;
}
