// Marks inside tables: the bookmarks and editable ranges that the table writer flushes
// at row starts, row ends and table ends. The mark lists of the body writer are not
// built yet, so no mark is ever due here.
#include "export/export.h"

namespace kw {

void CExport::SelectRowPermissionRanges() {}
void CExport::FlushRowMarks(CWmlDomNode*) {}
void CExport::FlushMarksAfterRow(CWmlDomNode*) {}
void CExport::FlushMarksAfterTable(CWmlDomNode*) {}

}  // namespace kw
