#include "parts/document_parts.h"

#include <vector>

#include "frame/error.h"
#include "import/document_info_members.h"
#include "import/import.h"
#include "parts/document_properties_import.h"

namespace kw {

namespace {

// The longest title the document record holds: its length field counts the bytes with the NUL.
constexpr size_t kMaxTitleUnits = 32766;

void ReadPropertiesSlot(CImport& import, RelatedSlot slot, PropertiesPart kind) {
  const std::u16string& name = import.RelatedPartName(slot);
  Part part;
  if (name.empty() || !import.ReadPartByName(name, part)) return;
  std::vector<uint8_t> bytes;
  import.InflatePart(part, bytes);
  DocumentHandBack& h = import.HandBack();
  PropertiesPass pass{h.info, h.customProperties, import.ModeWord(), h.settings};
  ReadPropertiesPart(kind, bytes, pass);
}

}  // namespace

void ImportDocumentProperties(CImport& import) {
  if (import.PassCode() != 0) ThrowError(err::kInternal);
  ReadPropertiesSlot(import, RelatedSlot::kCoreProperties, PropertiesPart::kCore);
  ReadPropertiesSlot(import, RelatedSlot::kExtendedProperties, PropertiesPart::kExtended);
  if (import.OptionWord() & settings::kCustomPropertyExchange)
    ReadPropertiesSlot(import, RelatedSlot::kCustomProperties, PropertiesPart::kCustom);

  // dc:title becomes the document record's title; a longer one than the record holds is
  // cut at a character boundary rather than failing the import.
  const DocumentInfo& info = import.HandBack().info;
  if (info.presence & DocumentInfo::kTitle) {
    std::u16string_view title = info.title;
    if (title.size() > kMaxTitleUnits) {
      size_t n = kMaxTitleUnits;
      if (title[n - 1] >= 0xD800 && title[n - 1] <= 0xDBFF) --n;
      title = title.substr(0, n);
    }
    import.DocData().SetTitle(title);
  }
}

}  // namespace kw
