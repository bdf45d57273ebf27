// Embedded OLE objects on import: the embedding part (a compound file) read and checked,
// the object's picture put into the storage's presentation cache as a Windows metafile,
// and the host's OLE item (class "CQxobjItem") that carries the storage in the object
// record. Only the cache streams are written; no object server is run.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "drawing/drawing_objects.h"
#include "frame/byte_cursor.h"

namespace kw {

class CImport;

// The OLE body around a storage of N bytes: the 42-byte item head, the storage, the
// 16-byte pixel rectangle.
inline constexpr uint32_t kOleBodyOverhead = 58;
inline constexpr size_t kOleItemHeadSize = 42;
// Embeddings of this many bytes or fewer are not OLE objects.
inline constexpr size_t kMinEmbeddingBytes = 513;

// The body length of the object's OLE record (storage size + 58) when it is stored as an
// OLE object, else 0 (the object stays its picture). The embedding must be a compound file
// of more than 512 bytes that our reader accepts. With a picture it can draw as a metafile
// (a Windows metafile, an enhanced metafile, a PNG) the object gets a new storage whose
// "\002OlePres000" holds that picture in the object's natural size; otherwise the
// embedding is kept byte for byte. Either way the storage goes to the object's data and
// its type becomes the OLE object. Raises only out of memory (code 3).
uint32_t LoadOleObject(CImport& import, CFObj& object);

// Writes the OLE body of an object that LoadOleObject took (its storage in `data`): the
// item head with the next item number of the import, the storage, and the natural size in
// screen pixels. The storage is released afterwards.
void WriteOleBody(CImport& import, ByteWriter& out, CFObj& object);

// The picture of an OLE object as a Windows metafile without placeable header, for its
// presentation: the metafile itself (format 60, after its placeable header when the object
// says it has one), an enhanced metafile wrapped (57) or a PNG drawn (47); the latter two
// fill the object's geometry. False, with `wmf` empty, for any other picture or one that
// cannot be converted.
bool MakePresentationMetafile(std::span<const uint8_t> picture, CFObj& object, std::vector<uint8_t>& wmf);

}  // namespace kw
