/*
 * Turns an image relationship into an object's part name or link, then settles the picture's
 * format and size. ResolvePictureRelationship fills partName and format, or linkedName, and
 * LoadPicturePart works from those fields, so it has to run after them. A usable part wins over a
 * link, and an object left with neither, and without OLE data, goes through
 * MakeUnknownFormatPicture. The metafile and signature tests look at bytes only and touch no
 * object.
 */
#include "drawing/pictures/picture_loader.h"

#include <algorithm>
#include <cstring>

#include "drawing/pictures/picture_bytes.h"
#include "drawing/pictures/placeable_header.h"
#include "frame/error.h"
#include "host/host_objects.h"
#include "import/import.h"
#include "package/content_types.h"
#include "platform/metafile/enh_metafile.h"
#include "platform/metafile/metafile_writer.h"
#include "util/code_pages.h"
#include "util/sorted_table.h"
#include "util/value_parsers.h"

namespace kw {

namespace {

constexpr int32_t kFormatUnknown = Id(ContentType::ImageUnknown);  // 52
constexpr int32_t kFormatWmf = Id(ContentType::ImageXWmf);         // 60
constexpr int32_t kFormatEmf = Id(ContentType::ImageXEmf);         // 57
constexpr int32_t kFormatPng = Id(ContentType::ImagePng);          // 47
constexpr int32_t kFormatBmp = Id(ContentType::ImageXBmp);         // 56
constexpr int32_t kFirstPictureType = 41;
constexpr int32_t kLastPictureType = 60;

bool IsImageRelationship(int32_t type) {
  return type == Id(RelationshipType::Image) || type == Id(RelationshipType::StrictImage);
}

// Turns a status of the platform's metafile writer into the import's raised errors, so the
// placeholder functions return only when their buffer was made.
void Check(platform::DataStatus status) {
  if (status == platform::DataStatus::kOutOfMemory) ThrowError(err::kOutOfMemory);
  if (status != platform::DataStatus::kOk) ThrowError(err::kInternal);
}

// What the bytes of an image/unknown or image/x-wmf part turn out to be.
void ClassifyMetafileBytes(CFObj& object, std::span<const uint8_t> bytes) {
  PlaceableHeader header;
  // The first match wins. Bytes that match none of the tests leave the format as the content type
  // gave it, 52 or 60.
  if (IsPngSignature(bytes)) {
    object.format = kFormatPng;
  } else if (IsBitmapSignature(bytes)) {
    object.format = kFormatBmp;
  } else if (CheckPlaceableHeader(bytes, true, &header)) {
    object.placeableHeader = header;
    // The box follows the 4-byte key and the 2-byte handle. Its words are signed, so each is cast
    // to int16_t before widening: 0xFFFF becomes -1, not 65535.
    object.geometry.left = static_cast<int16_t>(LoadLE16(header.data() + 6));
    object.geometry.top = static_cast<int16_t>(LoadLE16(header.data() + 8));
    object.geometry.right = static_cast<int16_t>(LoadLE16(header.data() + 10));
    object.geometry.bottom = static_cast<int16_t>(LoadLE16(header.data() + 12));
    const uint32_t perInch = LoadLE16(header.data() + 14);
    // The header counts units per inch and the geometry per 10 inches, so 1440 becomes 14400 in
    // both directions.
    object.geometry.unitsPer10InchesX = object.geometry.unitsPer10InchesY = perInch * 10;
    object.format = kFormatWmf;
    object.flags |= CFObj::kPlaceableHeader;
  } else if (IsEnhMetafile(bytes)) {
    object.format = kFormatEmf;
  }
}

}  // namespace

bool IsEnhMetafile(std::span<const uint8_t> bytes) noexcept { return platform::IsEnhMetafile(bytes); }

bool ConvertEnhMetafile(std::span<const uint8_t> emf, std::vector<uint8_t>& wmf, PictureBox& geometry) noexcept {
  // The conversion works on a local copy that starts with the caller's units only. The caller's
  // geometry is written after success, so a failure leaves it as it was.
  platform::PictureGeometry g;
  g.unitsPer10InchesX = geometry.unitsPer10InchesX;
  g.unitsPer10InchesY = geometry.unitsPer10InchesY;
  if (platform::ConvertEnhMetafile(emf, wmf, g) != platform::DataStatus::kOk) {
    wmf.clear();
    return false;
  }
  geometry.left = g.left;
  geometry.top = g.top;
  geometry.right = g.right;
  geometry.bottom = g.bottom;
  geometry.unitsPer10InchesX = g.unitsPer10InchesX;
  geometry.unitsPer10InchesY = g.unitsPer10InchesY;
  return true;
}

bool IsWindowsMetafile(std::span<const uint8_t> bytes) noexcept {
  if (bytes.size() < 18) return false;
  const uint16_t type = LoadLE16(bytes.data()), headerWords = LoadLE16(bytes.data() + 2),
                 version = LoadLE16(bytes.data() + 4);
  return (type == 1 || type == 2) && headerWords == 9 && (version == 0x100 || version == 0x300);
}

bool IsPngSignature(std::span<const uint8_t> bytes) noexcept {
  static constexpr uint8_t kSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  return bytes.size() >= 8 && std::memcmp(bytes.data(), kSignature, 8) == 0;
}

bool IsBitmapSignature(std::span<const uint8_t> bytes) noexcept {
  return bytes.size() > 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

int32_t PictureFormatOfContentType(int32_t contentType) noexcept {
  // Aliases are folded before the range test, so the test sees the preferred index.
  const int32_t f = NormalizeContentTypeId(contentType);
  return f >= kFirstPictureType && f <= kLastPictureType ? f : -1;
}

bool ResolvePictureRelationship(CImport& import, CFObj& object, std::u16string_view id, PictureTarget mode) {
  if (id.empty()) return false;
  RelationshipEntry rel;
  if (!import.FindRelationship(id, rel) || !IsImageRelationship(rel.type)) return false;
  // Target mode 1 is taken as a part of the package and 0 as an external link. Each branch is
  // skipped when the caller asked for the other kind only, and the relationship then gives
  // nothing.
  if (rel.targetMode == 1 && mode != PictureTarget::kExternal) {
    object.partName = rel.target;
    if (object.partName.empty()) return false;
    import.ResolveRelationshipTarget(object.partName);
    object.format = PictureFormatOfContentType(import.GetPartContentType(object.partName));
    return object.format >= 0;
  }
  if (rel.targetMode == 0 && mode != PictureTarget::kInternal) {
    object.linkedName = rel.target;
    if (object.linkedName == kUnknownFormatLink) {
      // This text is a marker rather than a real target, so it is flagged and kept out of the link
      // conversion below.
      object.flags |= CFObj::kUnknownFormatLink;
      return true;
    }
    // The host's link text; a target the conversion refuses gives no link.
    object.flags &= ~CFObj::kUnknownFormatLink;
    uint32_t options = 0;
    const uint32_t length = import.ConvertLinkTarget(object.linkedName, options);
    // The reported length is capped at the present size, so the resize can shorten the name but
    // never pad it with null characters.
    object.linkedName.resize(std::min<size_t>(length, object.linkedName.size()));
    return !object.linkedName.empty();
  }
  return false;
}

void LoadPicturePart(CImport& import, CFObj& object) {
  if (!object.partName.empty()) {
    Part part;
    if (import.ReadPartByName(object.partName, part) && part.UncompressedSize() != 0) {
      // Only formats 52 and 60 need a look at the bytes. For any other, the content type decides
      // the format and the size comes from the package entry without inflating the part.
      if (object.format != kFormatUnknown && object.format != kFormatWmf) {
        // The bytes are read when the record is written.
        object.dataSize = part.UncompressedSize();
        object.linkedName.clear();
        return;
      }
      const std::vector<uint8_t>* bytes = nullptr;
      try {
        bytes = &ReadPictureBytes(import, object.partName, part);
      } catch (const kw::exception& e) {
        // Running out of memory is passed on. Any other import error leaves `bytes` null, and
        // control falls through to the link or the placeholder.
        if (e.code == err::kOutOfMemory) throw;
      }
      if (bytes && !bytes->empty()) {
        ClassifyMetafileBytes(object, *bytes);
        object.dataSize = static_cast<uint32_t>(bytes->size());
        object.linkedName.clear();
        return;
      }
    }
  }
  DropOverlongLinkedName(object, import.ImportCodePage());
  // When an overlong name was just dropped, the placeholder may already be in place. The second
  // call then returns at once, because the object is no longer empty.
  if (object.linkedName.empty() && !object.oleObject) MakeUnknownFormatPicture(object);
  // From here on the object stands on its link, OLE data or placeholder, so the name of the
  // unusable part must not remain.
  object.partName.clear();
}

void MakeUnknownFormatPicture(CFObj& object) {
  if (object.HoldsData() || object.dataSize != 0 || !object.linkedName.empty() || object.oleObject) return;
  if (object.originalWidth != 0 && object.originalHeight != 0) {
    // The extent is capped at the largest signed 16-bit value: a width of 40000 gives a
    // placeholder 32767 wide.
    const int32_t w = static_cast<int32_t>(std::min<uint32_t>(object.originalWidth, 32767));
    const int32_t h = static_cast<int32_t>(std::min<uint32_t>(object.originalHeight, 32767));
    if (object.backgroundKind == 0 && object.transparentColor != kNoTransparentColour) {
      FillColorMetafileTemplate(object.data, w, h, object.transparentColor);
    } else {
      FillMetafileTemplate(object.data, w, h);
    }
    object.format = kFormatWmf;
    object.dataSize = static_cast<uint32_t>(object.data.size());
    return;
  }
  object.linkedName = kUnknownFormatLink;
  object.flags |= CFObj::kUnknownFormatLink;
}

bool DropOverlongLinkedName(CFObj& object, uint32_t codePage) {
  if (object.linkedName.empty()) return false;
  // The limit counts bytes in the code page, not UTF-16 units: 20000 characters of two bytes each
  // make 40000 bytes and are dropped.
  if (NarrowString(object.linkedName, codePage).size() <= static_cast<size_t>(picrec::kMaxLinkedNameBytes)) return false;
  object.linkedName.clear();
  object.flags &= ~CFObj::kUnknownFormatLink;
  MakeUnknownFormatPicture(object);
  return true;
}

void UpdateScaleFromSize(CFObj& object, int32_t width, int32_t height) {
  // Handles one direction. A shown size of 1440 against a natural 2880 gives a scale of 50, while
  // a natural size of 0 takes the shown one at 100. Equal sizes return early and leave the scale
  // as it stands. The clamp keeps a huge ratio within int32_t.
  auto side = [](int32_t shown, uint32_t& natural, int32_t& scale) {
    if (shown <= 0 || static_cast<uint32_t>(shown) == natural) return;
    if (natural < 1) {
      natural = static_cast<uint32_t>(shown);
      scale = 100;
    } else {
      scale = static_cast<int32_t>(std::clamp<int64_t>(MulDiv64(shown, 100, natural), 0, INT32_MAX));
    }
  };
  side(width, object.originalWidth, object.scaleX);
  side(height, object.originalHeight, object.scaleY);
}

void FillMetafileTemplate(std::vector<uint8_t>& buffer, int32_t width, int32_t height) {
  Check(platform::MakeOutlinePlaceholder(width, height, buffer));
}

void FillColorMetafileTemplate(std::vector<uint8_t>& buffer, int32_t width, int32_t height, uint32_t colour) {
  Check(platform::MakeColorPlaceholder(width, height, colour, buffer));
}

}  // namespace kw
