// The picture side of an imported object: the picture relationship and part of a
// kw::CFObj, Windows and enhanced metafiles recognised by their bytes, the placeholder
// pictures that stand in for a picture that cannot be had, and the scale of a picture
// shown at another size than its own.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "drawing/drawing_objects.h"

namespace kw {

class CImport;

inline constexpr std::u16string_view kUnknownFormatLink = u"Unknown Format";

// Which targets ResolvePictureRelationship takes.
enum class PictureTarget : uint8_t { kExternal = 0, kInternal = 1, kEither = 2 };

// The picture relationship `id` of the current part into the object: an internal target
// becomes its part name (absolute) with the part's picture format, an external one its
// linked name. True when the relationship is an image relationship of an accepted mode
// and gave a picture format or a linked name.
bool ResolvePictureRelationship(CImport& import, CFObj& object, std::u16string_view id, PictureTarget mode);

// Reads and classifies the object's picture part: its size; for the formats that do not
// say what they are (image/unknown, image/x-wmf) the bytes: a placeable header, an
// enhanced metafile, or PNG or bitmap bytes. Without a usable part (and without a linked
// name or OLE data) the object gets the placeholder picture. Raises only out of memory.
void LoadPicturePart(CImport& import, CFObj& object);

// For an object without picture bytes, linked name and OLE data: with a natural size, a
// placeholder metafile of that size (coloured when the object has a plain background
// colour); without one, the linked name "Unknown Format".
void MakeUnknownFormatPicture(CFObj& object);

// A linked name whose form in the import's code page does not fit the picture record
// (over 32767 bytes) is dropped and the object gets the placeholder; true when dropped.
bool DropOverlongLinkedName(CFObj& object, uint32_t codePage);

// The scales of a picture shown at width x height twips (values of 0 or below leave a
// direction alone); an object without a natural size takes the shown one at 100 %.
void UpdateScaleFromSize(CFObj& object, int32_t width, int32_t height);

// The two placeholder metafiles (58 and 76 bytes), the extent clamped to 1..32767.
void FillMetafileTemplate(std::vector<uint8_t>& buffer, int32_t width, int32_t height);
void FillColorMetafileTemplate(std::vector<uint8_t>& buffer, int32_t width, int32_t height, uint32_t colour);

bool IsEnhMetafile(std::span<const uint8_t> bytes) noexcept;
// An enhanced metafile as a Windows metafile (the EMF carried in the metafile's comment
// records, a framed rectangle over its bounds for readers that do not replay them). The
// geometry becomes the EMF's bounds and units per 10 inches. False, with `wmf` empty and
// the geometry unchanged, when the header does not check out.
bool ConvertEnhMetafile(std::span<const uint8_t> emf, std::vector<uint8_t>& wmf, PictureBox& geometry) noexcept;
// The 18-byte header of a Windows metafile (memory or disk, header of 9 words, version
// 0x100 or 0x300) at the start of the bytes.
bool IsWindowsMetafile(std::span<const uint8_t> bytes) noexcept;
bool IsPngSignature(std::span<const uint8_t> bytes) noexcept;
// More than two bytes beginning with "BM".
bool IsBitmapSignature(std::span<const uint8_t> bytes) noexcept;

// The picture format of a content-type index: picture types (41..60, aliases folded onto
// their preferred names) as they are, -1 for any other.
int32_t PictureFormatOfContentType(int32_t contentType) noexcept;

}  // namespace kw
