// The two parts of an OLE object: its storage under /word/embeddings/ and its picture under
// /word/media/. Until the storage is opened here, the picture is the placeholder metafile in
// the object's size and the ProgID stays empty (a storage whose presentation cannot be drawn
// gets the same), so that no embedding is lost.
#include <algorithm>

#include "drawing/export/object_export_state.h"
#include "drawing/pictures/picture_loader.h"
#include "export/export.h"
#include "frame/error.h"
#include "frame/shared_byte_buffer.h"
#include "package/content_types.h"
#include "util/value_parsers.h"

namespace kw {

bool CExport::WriteOleParts(std::span<const uint8_t> item, uint32_t storageLength, ExportObject& object) {
  if (kQxobjStorageOffset > item.size() || storageLength > item.size() - kQxobjStorageOffset)
    ThrowError(err::kInconsistentData);
  const std::span<const uint8_t> storage = item.subspan(kQxobjStorageOffset, storageLength);
  object.progId.clear();
  std::vector<uint8_t> metafile;
  FillMetafileTemplate(metafile, MulDiv(object.description.width, 254, 144),
                       MulDiv(object.description.height, 254, 144));
  SharedByteBuffer buffer;
  std::copy(metafile.begin(), metafile.end(), buffer.Resize(static_cast<uint32_t>(metafile.size())));
  const uint32_t k = ++m_root->m_objects.oleObjects;
  AddObjectPart(object, u"/word/media/", u"OLEImage", k, u"wmf", ContentType::ImageXWmf, {}, &buffer,
                object.picturePart, 0);
  AddObjectPart(object, u"/word/embeddings/", u"OLEObject", k, u"bin", ContentType::OleObject, storage, nullptr,
                object.embeddingPart, 1);
  return true;
}

}  // namespace kw
