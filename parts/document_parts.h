// The readers of the document-level parts that the import driver calls (the settings part
// is read by the import itself). The document properties fill the import's document
// information and custom properties (the latter only when the settings record asks for
// them); until the other parts are imported their readers read nothing, and the font
// table's reader gives the font list its default font, which every later pass relies on.
#pragma once

namespace kw {

class CImport;

void ImportDocumentProperties(CImport& import);  // core, extended and custom properties
void ImportFontTable(CImport& import);
void ImportThemePart(CImport& import);
void ImportNumberingPart(CImport& import);
void ImportStylesPart(CImport& import);

}  // namespace kw
