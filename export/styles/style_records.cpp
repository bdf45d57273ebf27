// Host style records as the styles writer reads them, and unique style identifiers.
#include "export/styles/style_records.h"

#include "frame/byte_cursor.h"
#include "frame/utf16.h"
#include "util/formatters.h"

namespace kw {

ExportStyleRecord ReadExportStyleRecord(std::span<const uint8_t> document, size_t offset) {
  ByteReader r(document, err::kInternal);
  // Moves the one shared reader to a field counted from the record's start, so the reads below do
  // not depend on their order or on how far the last one went. The reference must be used before
  // the next call.
  auto at = [&](size_t field) -> ByteReader& {
    r.Seek(offset);
    r.Skip(field);
    return r;
  };
  ExportStyleRecord rec;
  rec.type = at(docrec::kStyleType).U16();
  rec.parent = at(docrec::kStyleParent).I16();
  rec.next = at(docrec::kStyleNext).I16();
  rec.font = HostFontEntry::Read(at(docrec::kStyleFontRequest));
  rec.colour = at(docrec::kStyleColour).U32();
  rec.background = at(docrec::kStyleBackground).U32();
  rec.baseline = at(docrec::kStyleBaseline).I16();
  rec.propertyMask = at(docrec::kStylePropertyMask).U16();
  rec.numberColour = at(docrec::kStyleNumberColour).U32();
  rec.numberShading = at(docrec::kStyleNumberShading).U32();
  rec.format = HostParagraphFormat::Read(at(docrec::kStyleParaFormat));
  rec.list = HostParagraphFormatExt::Read(at(docrec::kStyleListRecord));
  return rec;
}

// Five calls with "Quote" give Quote, Quote1, Quote11, Quote111 and then Quote2.
std::u16string StyleIdentifierTable::MakeUnique(std::u16string identifier) {
  constexpr int kAppendedOnes = 3;
  const std::u16string base = identifier;
  for (int i = 0; i <= kAppendedOnes; ++i) {
    if (m_taken.insert(identifier).second) return identifier;
    identifier += u'1';
  }
  // The counter is kept per requested identifier across calls, so numbers already tried are not
  // tried again.
  uint32_t& next = m_nextNumber.try_emplace(base, 2).first->second;
  // Goes round again when a candidate was already handed out, for instance to a style really named
  // that way.
  for (;;) {
    std::u16string candidate = base + FormatUnsigned(next++);
    if (m_taken.insert(candidate).second) return candidate;
  }
}

std::u16string XmlCarriableText(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c < 0x20 && c != 0x9 && c != 0xA && c != 0xD) continue;
    if (c == 0xFFFE || c == 0xFFFF) continue;
    // A valid surrogate pair is copied whole and the index moved past its second half, which would
    // otherwise be taken for a lone surrogate.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      out += c;
      out += text[++i];
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      out += u'\uFFFD';
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace kw
