// Markup objects (charts, barcodes, drawings) carried as pictures with this filter's
// MarkupObject marker; the marker's handler is kw::CImport::ReadMarkupObject.
#pragma once

#include <cstdint>
#include <string_view>

namespace kw {

class CImport;
class CFObj;

// Makes `object` a record of `type` with the markup body version `version`: the picture
// of `pictureId` (an internal image relationship) becomes its picture and the custom-XML
// part of `markupId` its markup. A part that cannot be had leaves the object without it;
// only out of memory is raised.
void LoadMarkupObjectParts(CImport& import, CFObj& object, uint32_t type, uint32_t version,
                           std::u16string_view markupId, std::u16string_view pictureId);

}  // namespace kw
