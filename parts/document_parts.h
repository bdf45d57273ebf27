// The readers of the document-level parts that the import driver calls (the settings part
// is read by the import itself). The document properties fill the import's document
// information and custom properties (the latter only when the settings record asks for
// them); the font table's reader (font_table_import.cpp) always leaves the default font,
// which every later pass relies on, and the theme's (theme_import.cpp) the theme fonts and
// colours; until the other parts are imported their readers read nothing.
#pragma once

namespace kw {

class CImport;

void ImportDocumentProperties(CImport& import);  // core, extended and custom properties
void ImportFontTable(CImport& import);
void ImportThemePart(CImport& import);
void ImportNumberingPart(CImport& import);  // parts/numbering_import.cpp
void ImportStylesPart(CImport& import);     // parts/styles_import.cpp

}  // namespace kw
