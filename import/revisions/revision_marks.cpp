// Tracked changes as they are read: w:ins and w:moveTo (insertions), w:del and w:moveFrom
// (deletions) around runs fill a revision slot that every run flushed inside them copies
// (import/format_flush.cpp); the same elements in a paragraph mark's run properties mark
// the paragraph mark, in a row's properties the row. Authors go into the import's table.
#include "import/import.h"
#include "import/recorded_groups.h"
#include "import/tables/table_model.h"
#include "util/date_time.h"
#include "util/text_helpers.h"

namespace kw {

namespace {

bool IsInsertionElement(int32_t el) { return el == Id(El::ins) || el == Id(El::moveTo); }
bool IsDeletionElement(int32_t el) { return el == Id(El::del) || el == Id(El::moveFrom); }

}  // namespace

uint32_t CImport::AddAuthorName(std::u16string_view name) {
  static constexpr std::u16string_view kUnknown = u"UNKNOWN";
  if (name.size() == kUnknown.size()) {
    bool unknown = true;
    for (size_t i = 0; i < name.size() && unknown; ++i) unknown = UpperCaseChar(name[i]) == kUnknown[i];
    if (unknown) return 0;
  }
  return m_revisions.authors.FindOrAdd(name);
}

bool CImport::ReadRevisionAttributes(RevisionMark& mark) {
  bool hasId = false;
  while (NextAttribute()) {
    if (!IsWordNamespaceId(m_cursor.nsId)) continue;
    if (m_cursor.id == Id(At::author)) {
      mark.author = AddAuthorName(m_cursor.value);
    } else if (m_cursor.id == Id(At::date)) {
      // Clock fields are local time, as the export writes them; a value without a zone
      // is read the same way, one with a numeric offset by its offset.
      auto& dates = m_revisions.dates;
      if (auto known = dates.find(m_cursor.value); known != dates.end()) {
        mark.date = known->second;
      } else {
        DateTime date;
        uint64_t fileTime = 0;
        if (!(date.ParseW3CDTF(m_cursor.value, DateTime::kInputIsLocal | DateTime::kZoneOptional) &&
              date.GetFileTime(fileTime, 0)))
          fileTime = 0;
        if (dates.size() >= 4096) dates.clear();
        dates.emplace(m_cursor.value, fileTime);
        mark.date = fileTime;
      }
    } else if (m_cursor.id == Id(At::id)) {
      int32_t id = 0;
      if (ParseInt32(m_cursor.value, id)) {
        mark.id = id;
        hasId = true;
      }
    }
  }
  return hasId;
}

void CImport::ReadRevisionElement() {
  const int32_t el = WordElement();
  RevisionMark mark;
  const bool hasId = ReadRevisionAttributes(mark);
  const bool insertion = IsInsertionElement(el);
  ImportRevisionState& rs = m_revisions;
  if (!hasId) {
    // A change that cannot be told apart is taken as accepted: inserted text stays,
    // unmarked; deleted text goes with its element.
    if (!insertion) return;
    rs.open.push_back({0, {}});
    InstallChildHandler(Handler(&CImport::ReadInlineContent), Handler(&CImport::EndRevisionElement));
    return;
  }
  mark.kind = insertion ? revkind::kInsertion : revkind::kDeletion;
  RevisionMark& slot = insertion ? rs.insertion : rs.deletion;
  // A change inside one of the same kind takes the slot until it ends; the outer change
  // then marks the rest of its content again.
  rs.open.push_back({mark.kind, slot});
  slot = mark;
  InstallChildHandler(Handler(&CImport::ReadInlineContent), Handler(&CImport::EndRevisionElement));
}

void CImport::EndRevisionElement() {
  ImportRevisionState& rs = m_revisions;
  if (rs.open.empty()) return;
  const ImportRevisionState::Open open = rs.open.back();
  rs.open.pop_back();
  if (open.kind == revkind::kInsertion) rs.insertion = open.outer;
  else if (open.kind == revkind::kDeletion) rs.deletion = open.outer;
}

bool CImport::ReadParagraphMarkRevision() {
  const int32_t el = WordElement();
  const bool insertion = IsInsertionElement(el);
  if (!insertion && !IsDeletionElement(el)) return false;
  Take();
  RevisionMark& slot = insertion ? m_revisions.markInsertion : m_revisions.markDeletion;
  slot = RevisionMark{};
  if (ReadRevisionAttributes(slot)) {
    slot.kind = insertion ? revkind::kInsertion : revkind::kDeletion;
    m_paragraphState |= insertion ? pstate::kMarkInsertion : pstate::kMarkDeletion;
  }
  return true;
}

bool CImport::ReadRowRevision(El element) {
  RevisionMark mark;
  if (!ReadRevisionAttributes(mark)) return false;
  const bool insertion = element == El::ins;
  mark.kind = insertion ? revkind::kInsertion : revkind::kDeletion;
  if (CTbl* table = CurrentTable()) (insertion ? table->PendingRowInsertion() : table->PendingRowDeletion()) = mark;
  return true;
}

// The end of a table row: the marks of its cells get the table's depth and their cell's
// number, and the row's own insertion or deletion covers the row.
void CImport::RecordRowRevisionMarks(CTbl& table) {
  TableRow* row = table.CurrentRow();
  if (!row || row->cells.empty()) return;
  ParagraphBuilder& b = table.Builder();
  const uint32_t depth = table.Depth();
  if (!b.RevisionMarks().empty()) {
    size_t index = b.FirstRevisionMarkEndingAfter(row->cells.front().entry.first - 1);
    uint32_t number = 0;
    for (const TableCell& cell : row->cells)
      index = b.JoinRevisionMarks(cell.entry.first - 1, cell.entry.last, depth, ++number, index);
  }
  for (RevisionMark* pending : {&table.PendingRowInsertion(), &table.PendingRowDeletion()}) {
    if (!pending->Active()) continue;
    RevisionMark mark = *pending;
    mark.first = row->cells.front().entry.first - 1;
    mark.last = row->cells.back().entry.last;
    mark.row = depth;
    mark.cell = depth == 1 ? 0 : table.ParentCell() + 1;
    mark.cells = static_cast<uint32_t>(row->cells.size());
    b.InsertRevisionMark(mark);
    *pending = RevisionMark{};
  }
}

}  // namespace kw
