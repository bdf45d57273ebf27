/*
 * Splits an OLE object's compound storage into what its export needs. ReadOleParts opens the
 * storage, looks up the ProgID and then settles on one picture: a cached metafile taken as it is,
 * else a cached bitmap drawn by RenderOlePresentation, else an outline in the object's size. A
 * failed storage call throws through Check, while a missing picture or an undrawable bitmap only
 * moves on to the next choice.
 */
#include "export/objects/ole_parts.h"

#include <algorithm>

#include "frame/error.h"
#include "platform/metafile/dib_metafile.h"
#include "platform/metafile/metafile_writer.h"
#include "platform/ole/compound_file.h"
#include "platform/ole/presentation_stream.h"
#include "platform/ole/prog_id.h"
#include "util/value_parsers.h"

namespace kw {

namespace {

// A failed storage call: out of memory is code 3, anything else code 5.
void Check(platform::DataStatus status) {
  if (status == platform::DataStatus::kOk) return;
  ThrowForHResult(status == platform::DataStatus::kOutOfMemory ? hr::kOutOfMemory : hr::kFail, err::kWrite);
}

// 1440 twips, one inch, give 2540 hundredths of a millimetre. The clamp is needed because the
// result can exceed the int32_t range.
int32_t Hundredths(int32_t twips) { return static_cast<int32_t>(std::clamp<int64_t>(MulDiv64(twips, 254, 144), INT32_MIN, INT32_MAX)); }

}  // namespace

size_t RenderOlePresentation(std::span<const uint8_t> dib, std::vector<uint8_t>& out) {
  out.clear();
  const platform::DataStatus status = platform::DrawDibToMetafile(dib, platform::DibPalette::kNone, out);
  if (status == platform::DataStatus::kOutOfMemory) ThrowError(err::kOutOfMemory);
  // Failures other than out of memory become size 0, which sends ReadOleParts on to the outline.
  if (status != platform::DataStatus::kOk) out.clear();
  return out.size();
}

OleParts ReadOleParts(std::span<const uint8_t> storage, int32_t widthTwips, int32_t heightTwips) {
  OleParts parts;
  parts.embedding = storage;
  platform::CompoundFile file;
  Check(file.Open(storage));
  Check(platform::FindProgId(file, parts.progId));

  platform::CachedPicture cached;
  const platform::DataStatus found = platform::FindCachedPicture(file, cached);
  if (found != platform::DataStatus::kNotFound) Check(found);
  if (cached.kind == platform::CachedPicture::Kind::kMetafile) {
    if (cached.data.empty()) ThrowError(err::kWrite);
    parts.presentation = std::move(cached.data);
    return parts;
  }
  if (cached.kind == platform::CachedPicture::Kind::kBitmap && RenderOlePresentation(cached.data, parts.presentation))
    return parts;
  Check(platform::MakeOutlinePlaceholder(Hundredths(widthTwips), Hundredths(heightTwips), parts.presentation));
  return parts;
}

}  // namespace kw
