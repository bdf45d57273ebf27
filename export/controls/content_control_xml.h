// The stored markup of a content control loaded and filtered into its token stream: the
// w:sdt element an import captured, or the markup made for a host form field.
#pragma once

#include <cstdint>
#include <string_view>

namespace kw {

class SdtTokenStream;
class StoredXmlDocument;

// `xml` is the field data after the field name and its NUL. The markup runs to the next
// NUL (which must be there) and starts at its first '<'. The root must be w:sdt (Strict,
// Transitional or without namespace) with content, and hold a w:sdtPr or w:sdtEndPr. On
// success the stream holds the w:sdt record, always in the Transitional namespace, with
// the kept w:sdtPr and then the kept w:sdtEndPr (the first of each), its cursor at the
// start; on failure it is empty and the control is not written. Markup that cannot be
// loaded (not well-formed, a DOCTYPE, an unbound prefix, nesting past the reader's cap)
// fails.
bool ParseContentControlXml(std::u16string_view xml, SdtTokenStream& stream, int32_t& typeElement);
// The same with a document that is loaded anew for each control (set up once).
bool ParseContentControlXml(std::u16string_view xml, SdtTokenStream& stream, int32_t& typeElement,
                            StoredXmlDocument& scratch);

}  // namespace kw
