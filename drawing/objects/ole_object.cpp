#include "drawing/objects/ole_object.h"

#include <algorithm>
#include <cstring>

#include "drawing/pictures/picture_bytes.h"
#include "drawing/pictures/picture_loader.h"
#include "drawing/pictures/png_decoder.h"
#include "frame/error.h"
#include "frame/host_file.h"
#include "host/host_objects.h"
#include "import/import.h"
#include "package/content_types.h"
#include "package/zip_part.h"
#include "platform/ole/compound_file.h"
#include "platform/ole/presentation_stream.h"
#include "util/value_parsers.h"

namespace kw {

namespace {

constexpr int32_t kFormatWmf = Id(ContentType::ImageXWmf);  // 60
constexpr int32_t kFormatEmf = Id(ContentType::ImageXEmf);  // 57
constexpr int32_t kFormatPng = Id(ContentType::ImagePng);   // 47

// The item head: its length at 0, the class record {new-class tag, schema, "CQxobjItem"},
// 00 01 00 00, the item number at 24, 1, 0x00010000, 0, the storage length at 38.
constexpr std::array<uint8_t, kOleItemHeadSize> kItemTemplate = {
    0, 0, 0, 0,                                            // N + 54
    0xFF, 0xFF, 0, 0, 10, 0,                               // new class, schema 0, name length
    'C', 'Q', 'x', 'o', 'b', 'j', 'I', 't', 'e', 'm',      // class name
    0x00, 0x01, 0x00, 0x00,                                //
    0, 0, 0, 0,                                            // item number
    1, 0, 0, 0,                                            //
    0x00, 0x00, 0x01, 0x00,                                // 0x00010000
    0, 0,                                                  //
    0, 0, 0, 0,                                            // N
};
constexpr size_t kItemLengthAt = 0, kItemNumberAt = 24, kStorageLengthAt = 38;
static_assert(kStorageLengthAt + 4 == kQxobjStorageOffset);

// Twips to a u32 in other units, as the host's MulDiv rounds; never negative.
uint32_t ScaleTwips(uint32_t twips, uint32_t numerator, uint32_t denominator) {
  return static_cast<uint32_t>(std::clamp<int64_t>(MulDiv64(twips, numerator, denominator), 0, 0xFFFFFFFF));
}

// The embedding part's bytes; false when the part cannot be had (a missing part, a
// damaged entry). Out of memory is raised.
bool ReadEmbedding(CImport& import, std::u16string_view name, std::vector<uint8_t>& bytes) {
  Part part;
  if (!import.ReadPartByName(name, part)) return false;
  // The directory's size is checked before inflating, the bytes themselves after.
  if (part.UncompressedSize() < kMinEmbeddingBytes) return false;
  const ZipStatus status = part.GetData(bytes);
  if (status == ZipStatus::kOutOfMemory) ThrowError(err::kOutOfMemory);
  return status == ZipStatus::kOk;
}

// The object's picture bytes, when it has a picture the presentation can take; empty
// when there is none or its part cannot be read.
std::span<const uint8_t> PresentationPicture(CImport& import, const CFObj& object) {
  if (object.dataSize == 0 || object.partName.empty()) return {};
  if (object.format != kFormatWmf && object.format != kFormatEmf && object.format != kFormatPng) return {};
  try {
    return ReadPictureBytes(import, object.partName);
  } catch (const kw::exception& e) {
    if (e.code == err::kOutOfMemory) throw;
  }
  return {};
}

// Takes the storage as the object's data: the type, the size and the body length.
uint32_t TakeStorage(CFObj& object, std::vector<uint8_t>&& storage) {
  if (storage.size() > 0xFFFFFFFFu - kOleBodyOverhead) return 0;
  object.data = std::move(storage);
  object.dataSize = static_cast<uint32_t>(object.data.size());
  object.type = hostobj::kOleObject;
  return object.dataSize + kOleBodyOverhead;
}

}  // namespace

bool MakePresentationMetafile(std::span<const uint8_t> picture, CFObj& object, std::vector<uint8_t>& wmf) {
  wmf.clear();
  switch (object.format) {
    case kFormatWmf: {
      std::span<const uint8_t> bytes = picture;
      if (object.Has(CFObj::kPlaceableHeader)) {
        if (bytes.size() < picrec::kPlaceableSize) return false;
        bytes = bytes.subspan(picrec::kPlaceableSize);
      }
      if (!IsWindowsMetafile(bytes)) return false;
      wmf.assign(bytes.begin(), bytes.end());
      return true;
    }
    case kFormatEmf:
      return ConvertEnhMetafile(picture, wmf, object.geometry);
    case kFormatPng:
      return RenderPngToMetafile(picture, wmf, object.geometry);
    default:
      return false;
  }
}

uint32_t LoadOleObject(CImport& import, CFObj& object) {
  if (!object.oleObject || object.oleObject->partName.empty()) return 0;
  // Sized once already: the storage is on the object until its record is written.
  if (object.type == hostobj::kOleObject && object.dataSize == object.data.size() &&
      IsCompoundFile(object.data.data(), static_cast<uint32_t>(std::min<size_t>(object.data.size(), 0xFFFFFFFFu))))
    return object.dataSize + kOleBodyOverhead;

  std::vector<uint8_t> embedding;
  if (!ReadEmbedding(import, object.oleObject->partName, embedding)) return 0;
  if (!IsCompoundFile(embedding.data(), static_cast<uint32_t>(std::min<size_t>(embedding.size(), 0xFFFFFFFFu))))
    return 0;
  // A storage our reader refuses would fail every export of the document: the object
  // stays its picture instead.
  {
    platform::CompoundFile check;
    const platform::DataStatus status = check.Open(embedding);
    if (status == platform::DataStatus::kOutOfMemory) ThrowError(err::kOutOfMemory);
    if (status != platform::DataStatus::kOk) return 0;
  }

  std::vector<uint8_t> wmf;
  const std::span<const uint8_t> picture = PresentationPicture(import, object);
  const bool drawn = !picture.empty() && MakePresentationMetafile(picture, object, wmf);
  ReleaseLargePictureBytes(import);
  if (!drawn) return TakeStorage(object, std::move(embedding));

  // The metafile goes into the cache in the object's natural size in 0.01 mm.
  std::vector<uint8_t> presentation, storage;
  platform::DataStatus status = platform::BuildMetafilePresentation(
      ScaleTwips(object.originalWidth, 254, 144), ScaleTwips(object.originalHeight, 254, 144), wmf, presentation);
  std::vector<uint8_t>().swap(wmf);
  if (status == platform::DataStatus::kOk)
    status = platform::PutContentPresentation(embedding, presentation, storage);
  if (status == platform::DataStatus::kOutOfMemory) ThrowError(err::kOutOfMemory);
  if (status != platform::DataStatus::kOk) return 0;
  return TakeStorage(object, std::move(storage));
}

void WriteOleBody(CImport& import, ByteWriter& out, CFObj& object) {
  if (object.data.size() != object.dataSize || object.data.size() > 0xFFFFFFFFu - kOleBodyOverhead)
    ThrowError(err::kInternal);
  const uint32_t n = object.dataSize;
  const size_t start = out.Position();
  const std::span<uint8_t> head = out.Window(kOleItemHeadSize);
  std::memcpy(head.data(), kItemTemplate.data(), kItemTemplate.size());
  StoreLE32(head.data() + kItemLengthAt, n + kOleBodyOverhead - 4);
  StoreLE32(head.data() + kItemNumberAt, ++import.Drawing().oleItemCounter);
  StoreLE32(head.data() + kStorageLengthAt, n);
  out.Seek(start + kOleItemHeadSize);
  out.Bytes(object.data);
  // The natural size, not clamped, in the screen's pixels.
  out.U32(0);
  out.U32(0);
  out.U32(ScaleTwips(object.originalWidth, import.ScreenDpiX(), 1440));
  out.U32(ScaleTwips(object.originalHeight, import.ScreenDpiY(), 1440));
  std::vector<uint8_t>().swap(object.data);
  object.dataSize = 0;
}

}  // namespace kw
