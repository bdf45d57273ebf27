// The two parts of an OLE object: its storage under /word/embeddings/ as the host record
// holds it, and under /word/media/ the picture of its presentation cache as a Windows
// metafile (export/objects/ole_parts.h); the ProgID goes to the object for its markup.
#include <algorithm>

#include "drawing/export/object_export_state.h"
#include "export/export.h"
#include "export/objects/ole_parts.h"
#include "frame/error.h"
#include "frame/shared_byte_buffer.h"
#include "package/content_types.h"

namespace kw {

bool CExport::WriteOleParts(std::span<const uint8_t> item, uint32_t storageLength, ExportObject& object) {
  if (kQxobjStorageOffset > item.size() || storageLength > item.size() - kQxobjStorageOffset)
    ThrowError(err::kInconsistentData);
  const std::span<const uint8_t> storage = item.subspan(kQxobjStorageOffset, storageLength);
  // A storage that cannot be opened ends the export (code 5).
  OleParts parts = ReadOleParts(storage, object.description.width, object.description.height);
  object.progId = std::move(parts.progId);
  if (parts.presentation.size() > 0xFFFFFFFFu) ThrowError(err::kOutOfMemory);
  SharedByteBuffer buffer;
  std::copy(parts.presentation.begin(), parts.presentation.end(),
            buffer.Resize(static_cast<uint32_t>(parts.presentation.size())));
  std::vector<uint8_t>().swap(parts.presentation);
  const uint32_t k = ++m_root->m_objects.oleObjects;
  AddObjectPart(object, u"/word/media/", u"OLEImage", k, u"wmf", ContentType::ImageXWmf, {}, &buffer,
                object.picturePart, 0);
  AddObjectPart(object, u"/word/embeddings/", u"OLEObject", k, u"bin", ContentType::OleObject, parts.embedding,
                nullptr, object.embeddingPart, 1);
  return true;
}

}  // namespace kw
