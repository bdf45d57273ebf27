// word/fontTable.xml: the export's font registry written as w:fonts, one w:font per entry
// in index order.
#pragma once

namespace kw {

class CExport;

// Nothing is written for an empty registry or when the part cannot be made.
void WriteFontTable(CExport& exporter);

}  // namespace kw
