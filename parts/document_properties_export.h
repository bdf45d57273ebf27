// The document-property parts of the export: docProps/core.xml (title, subject, keywords,
// creator, dates), docProps/app.xml (application, hyperlink base) and docProps/custom.xml
// (the custom properties), each written only when the document information holds
// something for it.
#pragma once

namespace kw {

class CExport;

void WriteCorePropertiesPart(CExport& exporter);
void WriteAppPropertiesPart(CExport& exporter);
// Empties the exporter's custom-property list afterwards.
void WriteCustomPropertiesPart(CExport& exporter);

}  // namespace kw
