// The readers of the document-level parts that the import driver calls (the settings part
// is read by the import itself).
// Until each part is imported its reader reads nothing; the font table's reader already
// gives the font list its default font, which every later pass relies on.
#pragma once

namespace kw {

class CImport;

void ImportDocumentProperties(CImport& import);  // core, extended and custom properties
void ImportFontTable(CImport& import);
void ImportThemePart(CImport& import);
void ImportNumberingPart(CImport& import);
void ImportStylesPart(CImport& import);

}  // namespace kw
