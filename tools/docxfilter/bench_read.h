// The reading side of `docxfilter bench`: the parse of one part against the bare parsers,
// the whole import against its unavoidable work, and the generated test document.
#pragma once

#include "driver.h"

namespace docxtool {

// bench xml FILE.docx [PART] [-n N]
int BenchXml(Args args);
// bench import FILE.docx [-n N]
int BenchImport(Args args);
// bench generate [--parts] OUT.docx [MB]
int BenchGenerate(Args args);

}  // namespace docxtool
