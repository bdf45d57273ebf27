// Markup objects: charts, barcodes and drawings of the host travel as pictures whose
// non-visual properties carry this filter's MarkupObject marker in an extension. The
// marker names the object's kind, the custom-XML part with its markup and the picture
// that shows it; both are loaded into the current host object, which then becomes a
// chart, barcode or drawing record. A marker that does not work out leaves the plain
// picture.
#include "drawing/markup_object.h"

#include <array>
#include <cstring>

#include "drawing/drawing_objects.h"
#include "drawing/pictures/picture_loader.h"
#include "frame/error.h"
#include "host/host_format.h"
#include "import/import.h"
#include "package/content_types.h"
#include "util/value_parsers.h"

namespace kw {

namespace {

constexpr std::array<std::u16string_view, 3> kKinds = {u"barcode", u"chart", u"drawing"};
constexpr std::array<uint32_t, 3> kKindTypes = {hostobj::kBarcode, hostobj::kChart, hostobj::kDrawing};
constexpr uint32_t kMarkupVersion = 100;

bool IsRelationshipsNamespace(int32_t ns) {
  return ns == Id(Ns::Relationships) || ns == Id(Ns::StrictRelationships);
}

bool IsCustomXmlRelationship(int32_t type) {
  return type == Id(RelationshipType::CustomXml) || type == Id(RelationshipType::StrictCustomXml);
}

// The kind of a "val": one of the three names or its number; the third (drawing) only in
// the newer namespace. 0 for anything else.
uint32_t KindType(std::u16string_view value, bool newerNamespace) {
  int32_t index = -1;
  for (size_t i = 0; i < kKinds.size(); ++i)
    if (value == kKinds[i]) index = static_cast<int32_t>(i);
  int32_t number = 0;
  if (index < 0 && ParseInt32(value, number) && number >= 0 && number <= 2) index = number;
  if (index < 0 || (index == 2 && !newerNamespace)) return 0;
  return kKindTypes[static_cast<size_t>(index)];
}

// Out of memory ends the import; any other failure only ends what was being loaded.
template <class Fn>
void LoadQuietly(Fn fn) {
  try {
    fn();
  } catch (const kw::exception& e) {
    if (e.code == err::kOutOfMemory) throw;
  }
}

}  // namespace

void CImport::ReadMarkupObject() {
  const ElementFrame& f = CurrentFrame();
  if (f.nsId != Id(Ns::Qx1900) || f.elementId != Id(El::MarkupObject)) return;
  uint32_t type = 0;
  int32_t version = static_cast<int32_t>(kMarkupVersion);
  std::u16string markupId, pictureId;
  while (NextAttribute()) {
    const int32_t ns = m_cursor.nsId;
    if (m_cursor.id == Id(At::val) && (ns == Id(Ns::Qx1900) || ns == Id(Ns::Qx2300))) {
      type = KindType(m_cursor.value, ns == Id(Ns::Qx2300));
    } else if (m_cursor.id == Id(At::version) && ns == Id(Ns::Qx1900)) {
      version = ParseDecimalInt(m_cursor.value);
    } else if (m_cursor.id == Id(At::id) && IsRelationshipsNamespace(ns)) {
      markupId = m_cursor.value;
    } else if (m_cursor.id == Id(At::pict) && ns == Id(Ns::Qx2300)) {
      pictureId = m_cursor.value;
    }
  }
  // A drawing's markup is its stored DrawingML, not a custom-XML part.
  if (type == hostobj::kDrawing) markupId.clear();
  CFObj* object = m_drawing.currentObject.get();
  if (!object || type == 0 || version != static_cast<int32_t>(kMarkupVersion)) return;
  if (markupId.empty() && pictureId.empty()) return;
  LoadMarkupObjectParts(*this, *object, type, kMarkupVersion, markupId, pictureId);
}

void LoadMarkupObjectParts(CImport& import, CFObj& object, uint32_t type, uint32_t version,
                           std::u16string_view markupId, std::u16string_view pictureId) {
  object.type = type;
  object.xmlHeader.version = version;
  if (!pictureId.empty()) {
    bool ended = true;
    LoadQuietly([&] {
      if (ResolvePictureRelationship(import, object, pictureId, PictureTarget::kInternal)) LoadPicturePart(import, object);
      ended = false;
    });
    if (ended) return;
  }
  if (markupId.empty()) return;
  LoadQuietly([&] {
    RelationshipEntry rel;
    if (!import.FindRelationship(markupId, rel) || !IsCustomXmlRelationship(rel.type) || rel.targetMode != 1) return;
    std::u16string name = rel.target;
    import.ResolveRelationshipTarget(name);
    Part part;
    if (name.empty() || !import.ReadPartByName(name, part)) return;
    std::vector<uint8_t> bytes;
    import.InflatePart(part, bytes);
    if (bytes.empty() || bytes.size() > 0xFFFFFFFFu) return;
    const uint32_t size = static_cast<uint32_t>(bytes.size());
    std::memcpy(object.xmlDocument.Resize(size, SharedByteBuffer::kDiscardContents), bytes.data(), size);
    object.xmlHeader.length = size;
  });
}

}  // namespace kw
