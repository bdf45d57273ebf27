// The fields of a host text block: its runs grouped by field id into ExportField records,
// each with its field-data record and what it is written as.
#include <algorithm>

#include "export/export.h"
#include "util/field_names.h"
#include "util/text_helpers.h"

namespace kw {

namespace {

constexpr char16_t kPlaceholder = 0x0002;

// Pairs the bytes with the low one first, so 41 00 becomes 'A' whatever the machine's byte order.
// An odd last byte is dropped: 5 bytes give 2 units.
std::u16string DataUnits(std::span<const uint8_t> data) {
  std::u16string units(data.size() / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  return units;
}

// The kind fills the low 8 bits, so keys sort by id first and by kind within an id: id 3 with kind
// 2 gives 0x302.
uint32_t IndexKey(uint16_t id, uint8_t kind) { return uint32_t{id} << 8 | kind; }

}  // namespace

// Rebuilds the list for the block in m_host.current and rewinds the cursor that WriteFieldStart
// advances. The id, kind and type of the field being written stay untouched, because that field
// may have begun in an earlier block.
void CExport::CollectFields() {
  ExportFieldState& f = m_fields;
  f.list.clear();
  f.cursor = 0;
  const HostBlockReader& r = m_host.current;

  // The field-data records by id and kind, so that each lookup finds at once the record
  // a search from where the last one stopped (wrapping once) would find.
  f.dataIndex.clear();
  f.dataCursor = 0;
  const uint32_t records = r.FieldDataCount();
  f.dataIndex.reserve(records);
  for (uint32_t i = 0; i < records; ++i) {
    const HostFieldDataHead head = r.FieldDataAt(i).head;
    f.dataIndex.emplace_back(IndexKey(head.fieldId, head.fieldKind), i);
  }
  // Records with the same key end up in record order, which the lower_bound searches below rely
  // on.
  std::sort(f.dataIndex.begin(), f.dataIndex.end());

  const std::vector<HostExportRun>& runs = m_host.runs;
  const std::u16string_view text = r.Text();
  size_t i = 0;
  while (i < runs.size()) {
    const HostExportRun& run = runs[i];
    if (run.fieldId == 0 || run.fieldKind == 0) {
      ++i;
      continue;
    }
    ExportField field;
    field.kind = run.fieldKind;
    field.start = field.end = run.first;
    if (run.length != 0) field.end = run.first + run.length - 1;
    else field.flags |= exportfield::kEmpty;
    field.firstRun = field.lastRun = static_cast<uint32_t>(i + 1);
    size_t j = i + 1;
    // Following runs join by id alone; the kind stays that of the first run. A joined run at 5
    // with length 3 moves the end to 7, and one of length 0 puts it at its own first position.
    for (; j < runs.size() && runs[j].fieldId == run.fieldId; ++j) {
      field.flags &= ~exportfield::kEmpty;
      field.lastRun = static_cast<uint32_t>(j + 1);
      field.end = runs[j].first + (runs[j].length ? runs[j].length - 1 : 0);
    }
    if (j < runs.size()) {
      if (runs[j].fieldId == 0 && runs[j].length != 0) field.flags |= exportfield::kTextAfter;
    } else {
      field.flags |= exportfield::kReachesBlockEnd;
      if (FieldContinuesInNextBlock(m_host, run.fieldId)) {
        field.flags |= exportfield::kContinues;
        field.flags &= ~exportfield::kEmpty;
      }
    }
    field.head.fieldId = run.fieldId;
    if (FieldKindHasData(field.kind)) {
      const uint32_t key = IndexKey(run.fieldId, field.kind);
      // With records 2 and 7 under one key, a cursor at 5 finds 7, while a cursor at 8 finds
      // nothing and wraps to 2. The cursor then rests on the record found, so looking up the same
      // key again gives the same record.
      auto lo = std::lower_bound(f.dataIndex.begin(), f.dataIndex.end(), std::make_pair(key, f.dataCursor));
      if (lo == f.dataIndex.end() || lo->first != key)
        lo = std::lower_bound(f.dataIndex.begin(), f.dataIndex.end(), std::make_pair(key, uint32_t{0}));
      if (lo != f.dataIndex.end() && lo->first == key) {
        const HostBlockReader::FieldData fd = r.FieldDataAt(lo->second);
        field.hasData = true;
        field.head = fd.head;
        field.data = fd.data;
        f.dataCursor = lo->second;
      } else {
        // Kind 0 takes the default case below, and the field still enters the list, so
        // WriteFieldStart finds its id and leaves the result as plain text.
        field.kind = 0;
      }
    }
    switch (field.kind) {
      case fieldkind::kExternalLink:
      case fieldkind::kBookmarkLink:
      case fieldkind::kPageNumber:
      case fieldkind::kBookmark:
      case fieldkind::kInstruction:
      case fieldkind::kPageCount:
        break;
      case fieldkind::kTyped:
        if (!ClassifyFieldInstruction(field)) field.kind = 0, field.type = 0;
        break;
      case fieldkind::kCheckBox:
        ConvertFieldToContentControl(field);
        break;
      case fieldkind::kDropDown:
      case fieldkind::kTextInput:
      case fieldkind::kDate:
        if (field.start == field.end && field.start >= 1 && field.start <= text.size() &&
            text[field.start - 1] == kPlaceholder)
          field.flags |= exportfield::kPlaceholder;
        ConvertFieldToContentControl(field);
        break;
      default:
        field.kind = 0;
        field.type = 0;
        break;
    }
    f.list.push_back(std::move(field));
    i = j;
  }
}

// Expects the data as a name, a NUL and then the arguments. On false, CollectFields sets the kind
// to 0; an unknown name alone is no reason for that, since WriteTypedField can write it.
bool CExport::ClassifyFieldInstruction(ExportField& field) {
  field.textLength = static_cast<uint32_t>(field.data.size() / 2);
  if (field.textLength < 3) return false;
  const std::u16string units = DataUnits(field.data);
  const size_t nul = units.find(u'\0');
  if (nul == std::u16string::npos || nul == 0) return false;
  std::u16string name = units.substr(0, nul);
  if (TrimSpaces(name) == 0) return false;
  // Measured up to the NUL and not on the trimmed name, since WriteTypedField reads arguments from
  // nameLength + 1. For " REF " it is 5.
  field.nameLength = static_cast<uint32_t>(nul);
  field.type = FindFieldType(name);
  if (field.type == Id(FieldType::Embed) || field.type == Id(FieldType::Shape)) return false;
  // While a content control of an earlier block is open, only content controls are fields.
  const bool control = field.type >= Id(FieldType::SdtCell) && field.type <= Id(FieldType::SdtRow);
  if (!control && m_fields.type >= Id(FieldType::SdtCell)) return false;
  return true;
}

}  // namespace kw
