#include "parts/document_parts.h"

#include "parts/font_list.h"

namespace kw {

void ImportDocumentProperties(CImport& /*import*/) {}

// Without the font table, the list holds the default font only.
void ImportFontTable(CImport& import) { InitDefaultFont(import); }

void ImportThemePart(CImport& /*import*/) {}
void ImportNumberingPart(CImport& /*import*/) {}
void ImportStylesPart(CImport& /*import*/) {}

}  // namespace kw
