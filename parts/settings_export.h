// word/settings.xml of the export: page background, border and header options, the
// document protection, the default tab stop, compatibility, and this filter's own
// elements (its version mark and the host's protection flags).
#pragma once

namespace kw {

class CExport;

// Written last, after the font table. The version mark (qx24:qxVer) is written when the
// module's file version is 24 or later, and marked in the document information.
void WriteSettingsPart(CExport& exporter);

}  // namespace kw
