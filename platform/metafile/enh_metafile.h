// Enhanced metafiles: recognising one, reading its header record within its own size,
// and wrapping it into a Windows metafile for an OLE presentation. There is no converter
// of EMF records here; the wrapper carries the whole EMF in the comment records that
// the Windows metafile format defines for it (readers that know them replay the EMF),
// with a framed rectangle over its bounds for readers that do not.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/data_status.h"

namespace kw::platform {

struct Rect32 {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The header record (EMR_HEADER). Fields beyond the record's own size read as 0.
struct EnhMetafileHeader {
  uint32_t recordSize = 0;
  Rect32 bounds;  // device units, inclusive
  Rect32 frame;   // 0.01 mm, inclusive
  uint32_t version = 0;
  uint32_t fileBytes = 0;
  uint32_t records = 0;
  uint16_t handles = 0;
  uint32_t descriptionLength = 0;
  uint32_t descriptionOffset = 0;
  uint32_t paletteEntries = 0;
  int32_t devicePixelsX = 0, devicePixelsY = 0;
  int32_t deviceMillimetresX = 0, deviceMillimetresY = 0;
  uint32_t pixelFormatSize = 0, pixelFormatOffset = 0, openGl = 0;
  int32_t deviceMicrometresX = 0, deviceMicrometresY = 0;
};

// At least 88 bytes that begin with a header record (type 1) of at least 88 bytes and
// at most the data's size, carrying the " EMF" signature.
bool IsEnhMetafile(std::span<const uint8_t> bytes) noexcept;

// The header of an enhanced metafile; kMalformed unless IsEnhMetafile and the file size
// it names lies between its header record's size and the data's size.
DataStatus ReadEnhMetafileHeader(std::span<const uint8_t> bytes, EnhMetafileHeader& out) noexcept;

// Where a picture lies in its own units and how many of them make 10 inches.
struct PictureGeometry {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  uint32_t unitsPer10InchesX = 0, unitsPer10InchesY = 0;
};

// The EMF wrapped into a Windows metafile whose window is the EMF's bounds. The
// geometry becomes the bounds (right and bottom made exclusive); the units per 10
// inches MulDiv(254, device pixels, device millimetres) per axis when both are
// positive, replaced by MulDiv(25400, bounds extent, frame extent) when the frame
// extent is positive; otherwise they stay as they were. kMalformed for a header that
// does not check out or bounds that do not make a 16-bit window of at least 1 x 1.
DataStatus ConvertEnhMetafile(std::span<const uint8_t> emf, std::vector<uint8_t>& wmf,
                              PictureGeometry& geometry) noexcept;

}  // namespace kw::platform
