// The object state of one exporter: the records the object pass makes from the host's
// object records (pictures, charts, barcodes, stored drawings, OLE objects, text frames),
// the four lists the body writer takes them from, and the counters that number media,
// embeddings, custom-XML parts and the z-order of objects without a rank of their own.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/host_objects.h"
#include "package/fr_id_owner.h"
#include "package/package_uri.h"

namespace kw {

// What an object's run is written as.
enum class ExportObjectKind : int32_t {
  kNothing = -1,   // unknown type, a text frame inside a text frame, a dropped picture
  kDrawing = 0,    // w:drawing (pictures, charts, barcodes, stored drawings)
  kTextFrame = 1,  // a VML text box with the frame's own story
  kOle = 2,        // w:object
};

// The host's markup kinds (charts, barcodes, stored drawings), -1 for others.
enum class MarkupKind : int32_t { kNone = -1, kBarcode = 0, kChart = 1, kDrawing = 2 };

struct ExportObject {
  ExportObject() = default;
  ExportObject(const ExportObject&) = delete;
  ExportObject& operator=(const ExportObject&) = delete;

  HostDrawingDescription description;
  HeadForm headForm = HeadForm::kInline;
  uint32_t storyIndex = 0;  // 0 main story, else the 1-based section of a header or footer
  int32_t storyKind = -1;   // -1 main story, else the header/footer slot 0-5
  uint32_t blockIndex = 0;  // 1-based block of its story that holds the record (0 for list records)
  uint32_t objectId = 0;    // number of its unique name in the export's object-name table
  ExportObjectKind kind = ExportObjectKind::kNothing;
  // [0] the picture (or OLE picture), [1] the custom-XML part or the OLE embedding.
  CFRIdOwner relationships{0, 0};
  PackageUri picturePart;
  std::u16string linkText;                // a linked picture's file name
  std::span<const uint8_t> recordBody;    // the markup body of a chart, barcode or drawing
  PackageUri xmlPart;
  MarkupKind hostKind = MarkupKind::kNone;
  uint32_t markupVersion = 100;
  PackageUri embeddingPart;
  std::u16string progId;
  int32_t zOrder = 0;  // set by the z-order assignment
  // Text frames: the frame's own host document, its document record (an offset in it, 0
  // when not found) and the objects of its text (character positions, anchored).
  std::span<const uint8_t> frameDocument;
  size_t frameRecordOffset = 0;
  std::array<std::vector<std::unique_ptr<ExportObject>>, 2> children;
  std::array<size_t, 2> childCursors{};
};

// The object lists by story and placement.
enum class ObjectList : uint8_t { kMainInline, kMainAnchored, kStoriesInline, kStoriesAnchored, kCount };
inline constexpr size_t kObjectListCount = static_cast<size_t>(ObjectList::kCount);

struct ObjectExportState {
  std::array<std::vector<std::unique_ptr<ExportObject>>, kObjectListCount> lists;
  std::array<size_t, kObjectListCount> cursors{};
  std::unique_ptr<ExportObject> pageFrame;  // the page-level text frame, when present
  // Counters of the root exporter, each incremented before use.
  uint32_t images = 0;
  uint32_t oleObjects = 0;
  uint32_t customXml = 0;
  uint32_t objectIdCounter = 0;  // of the decorated names
  // z-order of objects without a rank: DrawingML anchors, VML text boxes, other VML shapes.
  uint32_t anchorZ = 0;
  uint32_t textBoxZ = 0;
  uint32_t shapeZ = 0;
};

// The extension of a picture record as a part name may carry it: the bytes up to the first
// NUL (at most four), lower-cased; empty unless every one is a letter or a digit.
std::u16string ReadPictureExtension(std::span<const uint8_t> record);

// The content-type index of a picture extension (lower-cased), with the extension it is
// written as in `written`; -1 for an extension the table does not know (then `written` is
// the extension lower-cased).
int32_t MapImageExtension(std::u16string_view extension, std::u16string& written);

struct HostDocHeader;
// The offset of a frame document's valid document record, 0 when there is none.
size_t FindFrameDocRecord(std::span<const uint8_t> doc, const HostDocHeader& header);

// The VML horizontal alignment of a flag word: "right" (4), "center" (8), else "left".
std::u16string_view VmlHorizontalAlign(uint16_t flags);

// The part of a link text after its last backslash.
std::u16string GetLinkFileName(const ExportObject& object);

// The z-order ranks of the anchored objects: header and footer objects first, then the
// main story's and the page-level frame. Only objects with a non-zero z-order word take one.
void AssignZOrderRanks(std::vector<ExportObject*>& stories, std::vector<ExportObject*>& main);

}  // namespace kw
