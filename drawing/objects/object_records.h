// Host object records written from the import's kw::CFObj descriptions: pictures (linked,
// or embedded with their bytes), the markup bodies of charts, barcodes and stored
// drawings with their substitute picture, under any of the three heads. Sizing walks the
// same decisions as writing, so a block is sized exactly for what it receives.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "drawing/drawing_objects.h"
#include "frame/byte_cursor.h"
#include "host/host_objects.h"

namespace kw {

class CImport;
class UniqueStringTable;

// The extension of a picture format (content-type index) as the picture record stores
// it; empty for a format the record does not name.
std::string_view PictureRecordExtension(int32_t format) noexcept;

// Bytes of the record of `object` under `form` (head and body); 0 when the object cannot
// be stored (a type other than picture, OLE object, chart, barcode and drawing). Sets
// `hasName` when the object has a name. An object with an OLE reference is first offered
// to LoadOleObject (drawing/objects/ole_object.h): when it takes the object, the record
// is the OLE item with its storage, else the object is stored as its picture. A linked name too long for the record is dropped here (the object
// becomes the placeholder picture), so that sizing and writing agree.
uint32_t GetHostObjectRecordSize(CImport& import, CFObj& object, bool& hasName, HeadForm form);

// Writes the record at the writer's position and leaves the writer after it. Form 0
// writes the whole 20-byte head; forms 1 and 2 find their head in place (written by the
// object output) and fill its type, flags, length and, for form 1, scales. Nothing is
// written for an object that cannot be stored. Embedded picture bytes not held in memory
// are read from the picture part: a part of another length than recorded is code 9, a
// part that cannot be read code 4 (3 when memory runs out). An OLE object's storage is
// released once its record is written.
void WriteHostObjectRecord(CImport& import, ByteWriter& out, CFObj& object, HeadForm form);

// The records of a block's inline objects (the order of the block writer: measure, remap
// the names when one is named, write the records, fill the entries).
uint32_t MeasureObjectRecords(CImport& import, std::span<const std::shared_ptr<CFObj>> objects, bool& hasName);
// For every named object: flag kNamed, and its name index from the document's names
// into the block's (0 for an index beyond the document's).
void RemapObjectNameIds(std::span<const std::shared_ptr<CFObj>> objects, const UniqueStringTable& names,
                        UniqueStringTable& blockNames);
void WriteObjectRecords(CImport& import, ByteWriter& out, std::span<const std::shared_ptr<CFObj>> objects);
// One 42-byte entry per list slot from the writer's position: the name index and the
// natural size (a null slot's entry is left as it is).
void FillObjectEntries(ByteWriter& entries, std::span<const std::shared_ptr<CFObj>> objects);

}  // namespace kw
