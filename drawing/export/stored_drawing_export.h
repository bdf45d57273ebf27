// Stored drawings on export: the Strict DrawingML that the import kept for a shape, group
// or canvas is loaded again, measured (a shape's extent and offset, a canvas's outline) and
// converted by a whitelist into the Transitional form under a:graphicData.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>

#include "xml/stored_xml.h"
#include "xml/vocabulary.h"

namespace kw {

class CWmlDomNode;
class UniqueStringTable;

enum class StoredDrawingRoot : uint8_t { kNone, kShape, kGroup, kCanvas };

struct LoadedStoredDrawing {
  StoredXmlDocument document;
  const StoredXmlNode* root = nullptr;
  StoredDrawingRoot kind = StoredDrawingRoot::kNone;
  std::u16string_view prefix;  // what the mc:Choice requires: "wps", "wpg" or "wpc"
};

// The XML of a markup body ({version, offset, length, 0}, the XML at the offset): false when
// there is none, it does not parse, or it is not a stored drawing.
bool LoadStoredDrawing(std::span<const uint8_t> recordBody, LoadedStoredDrawing& out);
// The shape root's spPr > xfrm: extent and offset (EMU), each left alone when absent or bad.
void ReadStoredShapeTransform(const StoredXmlNode& root, int64_t& cx, int64_t& cy, int64_t& x, int64_t& y);
// The canvas root's whole > ln width (EMU), left alone when absent or bad.
void ReadStoredCanvasOutline(const StoredXmlNode& root, int32_t& width);

// Groups nest at most this deep in a drawing that is converted.
inline constexpr int kMaxStoredGroupDepth = 64;

// What the converter needs of the export: the object-name table with its counter, and the
// drawing object's own id (its root's cNvPr repeats the frame's wp:docPr).
struct StoredDrawingNames {
  UniqueStringTable* names = nullptr;
  uint32_t* counter = nullptr;
  uint32_t objectId = 0;
  std::map<std::u16string, uint32_t> connections;  // stored cNvPr id -> written id
};

// Converts the root into `graphicData` (its "uri" and the root element); a null output only
// checks that the conversion would succeed, naming nothing. On success with output,
// `extensionList` receives the root's own (empty) extension list in its schema place, for
// the drawing's marker.
bool ConvertStoredDrawing(const LoadedStoredDrawing& drawing, CWmlDomNode* graphicData, StoredDrawingNames& names,
                          CWmlDomNode** extensionList);

}  // namespace kw
