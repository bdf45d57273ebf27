// Content controls on export: host form fields made controls where a level fits, the next
// control of the block's field list found, loaded and placed, and opened and closed as the
// body writer reaches its range. One control is open at a time.
#include <algorithm>

#include "export/controls/content_control_xml.h"
#include "export/controls/sdt_markup.h"
#include "export/export.h"
#include "export/wml_out.h"
#include "util/code_pages.h"
#include "util/field_names.h"
#include "xml/wml_dom_node.h"

namespace kw {

namespace {

constexpr char16_t kObjectAnchor = 0x0001;
constexpr uint32_t kControlFlags = expflag::kControlOpen | expflag::kControlReachesBlockEnd |
                                   expflag::kControlContinues | expflag::kPlaceholderSpaces;

std::u16string DataUnits(std::span<const uint8_t> data) {
  std::u16string units(data.size() / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i) units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  return units;
}

bool IsControlType(uint32_t type) { return type >= sdtlevel::kCell && type <= sdtlevel::kRow; }

// Whether the kept properties hold w:showingPlcHdr (an element record: no value holds the
// unit U+FFFE, which XML cannot carry).
bool KeepsShowingPlaceholder(const SdtTokenStream& tokens) {
  const std::span<const uint16_t> u = tokens.Units();
  for (size_t i = 0; i + 2 < u.size(); ++i)
    if (u[i] == kSdtElement && u[i + 1] == Id(El::showingPlcHdr) && u[i + 2] == Id(Ns::WordMain)) return true;
  return false;
}

// The face of a host font: its wide name where the block has one, else its ANSI name read
// in the system code page.
std::u16string FaceOf(const HostBlockReader& r, uint16_t fontIndex) {
  if (fontIndex == 0 || fontIndex > r.Count(HostCount::kFonts)) return {};
  if (const auto ext = r.FontExt(fontIndex - 1u)) {
    std::u16string wide = ext->FaceName();
    if (!wide.empty()) return wide;
  }
  std::u16string face;
  for (unsigned char b : r.Font(fontIndex - 1u).FaceName()) {
    if (face.size() >= 256) break;
    face.push_back(kWindows1252Table[b]);
  }
  return face;
}

}  // namespace

void CExport::BuildControlBlockView() {
  const HostBlockReader& r = m_host.current;
  ExportControlState& c = m_controls;
  c.paragraphs.resize(r.ParagraphCount());
  for (size_t i = 0; i < c.paragraphs.size(); ++i) {
    const HostParagraph p = r.Paragraph(i);
    c.paragraphs[i] = {p.first, p.last};
  }
  // The table writer's models, each table with its rows of cells and the tables nested
  // in it, every list in text order. Walked breadth first, without recursion: a table's
  // index is its place in the walk.
  ControlTables& out = c.tables;
  out.tables.clear();
  out.top.clear();
  const ExportTableState& st = m_tables;
  if (!st.root) return;
  std::vector<std::pair<const exp::CTable*, int32_t>> walk;
  for (const exp::CTable* t = st.root->firstChild; t; t = t->next) walk.emplace_back(t, -1);
  for (size_t i = 0; i < walk.size(); ++i) {
    const auto [t, parent] = walk[i];
    const uint32_t index = static_cast<uint32_t>(i);
    ControlTable table;
    table.first = t->first;
    table.last = t->last;
    table.parent = parent;
    if (t->columns != 0) {
      const size_t rows = std::min<size_t>(t->rows, t->cells.size() / t->columns);
      table.rows.resize(rows);
      for (size_t row = 0; row < rows; ++row) {
        table.rows[row].reserve(t->columns);
        for (size_t col = 0; col < t->columns; ++col) {
          const exp::ExportTableCell& cell = t->cells[row * t->columns + col];
          table.rows[row].push_back({cell.first, cell.last});
        }
      }
    }
    out.tables.push_back(std::move(table));
    if (parent < 0) out.top.push_back(index);
    else out.tables[static_cast<size_t>(parent)].nested.push_back(index);
    for (const exp::CTable* child = t->firstChild; child; child = child->next) walk.emplace_back(child, index);
  }
}

void CExport::ConvertFieldToContentControl(ExportField& field) {
  const HostBlockReader& r = m_host.current;
  const std::u16string_view text = r.Text();
  const ExportControlState& c = m_controls;
  FormFieldPlace place;
  place.start = field.start;
  place.end = field.end;
  place.textAfter = (field.flags & exportfield::kTextAfter) != 0;
  place.continues = (field.flags & exportfield::kContinues) != 0;
  place.textField = field.kind == fieldkind::kTextInput;
  if (!place.continues && !place.textField) {
    const size_t from = std::min<size_t>(std::max<uint32_t>(field.start, 1) - 1, text.size());
    const size_t to = std::min<size_t>(field.end, text.size());
    place.anchorInside = from < to && text.substr(from, to - from).find(kObjectAnchor) != std::u16string_view::npos;
  }
  // The first runs of a block that carry on the field the block before began are that
  // field's tail, not a field of their own.
  if (field.firstRun == 1 && field.head.fieldId == m_fields.id) return;
  const FormFieldLevel level = SettleFormFieldLevel(place, c.paragraphs, c.tables);
  if (level.level == 0) return;
  field.tableDepth = level.tableDepth;
  field.flags |= exportfield::kLevelSettled;
  if (level.widen) {
    ++field.end;
    field.flags &= ~exportfield::kTextAfter;
  }

  std::vector<HostExportRun>& runs = m_host.runs;
  const HostExportRun* first = field.firstRun >= 1 && field.firstRun <= runs.size() ? &runs[field.firstRun - 1] : nullptr;
  const std::u16string units = DataUnits(field.data);
  SdtMarkupSource source;
  source.id = m_root->NextMarkId();
  source.attributeByte = first ? first->fieldFlags : 0;
  source.placeholder = (field.flags & exportfield::kPlaceholder) != 0;
  source.firstChar = field.start >= 1 && field.start <= text.size() ? text[field.start - 1] : 0;
  source.checkedChar = static_cast<char16_t>(field.head.value & 0xFFFF);
  source.uncheckedChar = static_cast<char16_t>(field.head.value >> 16);
  if (field.kind == fieldkind::kCheckBox && first) source.font = FaceOf(r, first->fontIndex);
  source.data = units;
  source.bytes = field.data;
  field.markup = BuildFormFieldControlData(field.kind, source);
  field.kind = fieldkind::kTyped;
  field.type = level.level;
  field.textLength = static_cast<uint32_t>(field.markup.size());
  field.nameLength = 0;
  // The runs are written as the control's field from now on.
  for (size_t i = field.firstRun == 0 ? runs.size() : field.firstRun - 1;
       i < runs.size() && runs[i].fieldId == field.head.fieldId; ++i)
    runs[i].fieldKind = fieldkind::kTyped;
}

void CExport::ResetContentControlState() {
  ExportControlState& c = m_controls;
  c.sdt = c.content = nullptr;
  c.level = 0;
  c.typeElement = -1;
  c.tokens.Clear();
  c.fieldId = 0;
  c.nextIndex = 0;
  c.tableDepth = 0;
  c.start = c.end = 0;
  m_flags &= ~kControlFlags;
}

bool CExport::ParseContentControlXml(const ExportField& field) {
  ExportControlState& c = m_controls;
  c.sdt = c.content = nullptr;
  const std::u16string units = field.markup.empty() ? DataUnits(field.data) : field.markup;
  if (size_t{field.nameLength} + 1 > units.size()) {
    c.tokens.Clear();
    c.typeElement = -1;
    return false;
  }
  return kw::ParseContentControlXml(std::u16string_view(units).substr(field.nameLength + 1), c.tokens, c.typeElement,
                                    c.markup);
}

int CExport::FindNextContentControl(bool blockStart) {
  ExportControlState& c = m_controls;
  const std::vector<ExportField>& list = m_fields.list;
  const bool continuing = (m_flags & expflag::kControlContinues) != 0;
  c.tableDepth = 0;
  c.start = c.end = 0;
  bool search = true;
  if (blockStart) {
    if (!continuing && c.fieldId != 0) ResetContentControlState();
    c.nextIndex = 0;
    m_flags &= ~expflag::kControlReachesBlockEnd;
    if (list.empty()) search = false;
  } else {
    c.tokens.Clear();
    c.level = 0;
    c.fieldId = 0;
    if ((m_flags & expflag::kControlReachesBlockEnd) || c.nextIndex >= list.size()) search = false;
  }

  bool found = false, settled = false, placeholder = false, reach = false;
  uint32_t start = 0, end = 0;
  if (search && continuing) {
    // The control goes on from the previous block: over this block's first runs.
    c.nextIndex = 1;
    found = true;
    if (!list.empty() && list.front().head.fieldId == c.fieldId) {
      start = list.front().start;
      end = list.front().end;
      reach = (list.front().flags & exportfield::kReachesBlockEnd) != 0;
    }
  } else if (search) {
    for (size_t k = c.nextIndex; k < list.size() && !found; ++k) {
      const ExportField& f = list[k];
      if (f.kind != fieldkind::kTyped || !IsControlType(f.type)) continue;
      // Markup that does not load gives no control: its range stays plain content, and
      // the search goes on with the block's next control.
      if (!ParseContentControlXml(f)) continue;
      c.level = f.type;
      c.nextIndex = static_cast<uint32_t>(k + 1);
      c.fieldId = f.head.fieldId;
      start = f.start;
      end = f.end;
      reach = (f.flags & exportfield::kReachesBlockEnd) != 0;
      if (f.flags & exportfield::kLevelSettled) {
        settled = true;
        c.start = f.start;
        c.end = f.end;
        c.tableDepth = f.tableDepth;
        placeholder = (f.flags & exportfield::kPlaceholder) != 0;
      } else {
        // A stored control that shows its placeholder shows the blank the import made of
        // it (U+0002) as spaces, as a host form field's control does.
        placeholder = KeepsShowingPlaceholder(c.tokens);
      }
      found = true;
    }
    if (!found) c.nextIndex = static_cast<uint32_t>(list.size());
  }
  if (found && !settled) {
    const ControlRange range = PlaceControlRange(c.level, start, end, reach, c.paragraphs, c.tables);
    c.level = range.level;
    c.start = range.start;
    c.end = range.end;
    c.tableDepth = range.tableDepth;
  }

  int result = 1;
  if (continuing) {
    c.start = 0;
    if (c.level != sdtlevel::kBlock || c.tableDepth != 0) {
      c.level = sdtlevel::kBlock;
      c.tableDepth = 0;
      c.end = 0;
      result = 0;
    }
  }
  m_flags &= ~(expflag::kControlReachesBlockEnd | expflag::kControlContinues | expflag::kPlaceholderSpaces);
  if (found) {
    if (placeholder) m_flags |= expflag::kPlaceholderSpaces;
    if (reach && c.level == sdtlevel::kBlock && c.tableDepth == 0 && result == 1) {
      m_flags |= expflag::kControlReachesBlockEnd;
      if (FieldContinuesInNextBlock(m_host, static_cast<uint16_t>(c.fieldId))) {
        m_flags |= expflag::kControlContinues;
        c.end = ExportControlState::kContinuesPastBlock;
      }
    }
  }
  return result;
}

CWmlDomNode* CExport::OpenContentControl(CWmlDomNode* parent) {
  ExportControlState& c = m_controls;
  c.start = 0;
  if (!parent) {
    m_flags |= expflag::kControlOpen;
    return nullptr;
  }
  c.tokens.SetCursor(0);
  CWmlDomNode* sdt = nullptr;
  if (!WriteSdtTokens(c.tokens, parent, &sdt) || !sdt) {
    // A stream the whitelist made always writes; should one not, the content stays where
    // it is and the control is not open.
    return parent;
  }
  m_flags |= expflag::kControlOpen;
  c.sdt = sdt;
  c.content = wml::Add(sdt, El::sdtContent);
  return c.content;
}

void CExport::CloseContentControl() {
  ExportControlState& c = m_controls;
  m_flags &= ~expflag::kControlOpen;
  c.sdt = c.content = nullptr;
  c.tableDepth = 0;
  c.end = 0;
  FindNextContentControl(false);
}

CWmlDomNode* CExport::LeaveContentControl() {
  CWmlDomNode* parent = m_controls.sdt ? m_controls.sdt->Parent() : nullptr;
  if (m_controls.level == sdtlevel::kBlock && parent) m_container = parent;
  CloseContentControl();
  return parent;
}

bool CExport::IsAtBlockContentControlEnd() const noexcept {
  const ExportControlState& c = m_controls;
  return (m_flags & expflag::kControlOpen) && c.level == sdtlevel::kBlock && c.end <= m_paraLast &&
         c.tableDepth == TableDepth();
}

bool CExport::IsPastInlineContentControlEnd() const noexcept {
  const ExportControlState& c = m_controls;
  return (m_flags & expflag::kControlOpen) && c.level == sdtlevel::kInline && m_blockPos > c.end;
}

bool CExport::IsAtInlineContentControlEnd() const noexcept {
  const ExportControlState& c = m_controls;
  return (m_flags & expflag::kControlOpen) && c.level == sdtlevel::kInline && m_blockPos >= c.end;
}

void CExport::OpenPendingBlockContentControl() {
  if (m_flags & expflag::kControlOpen) return;
  ExportControlState& c = m_controls;
  while (c.level == sdtlevel::kBlock) {
    if (m_blockPos < c.start) return;
    if (m_blockPos == c.start) {
      // One that opens deeper in tables starting here waits for the table writer to open
      // them (it is looked at again once the tables of the paragraph are open).
      if (c.tableDepth != TableDepth()) return;
      if (CWmlDomNode* content = OpenContentControl(m_container); content && (m_flags & expflag::kControlOpen))
        m_container = content;
      return;
    }
    // Passed while another was open, or placed where nothing can hold it: dropped.
    c.tableDepth = 0;
    c.end = 0;
    FindNextContentControl(false);
  }
}

void CExport::OpenTableLevelControl(uint32_t level, uint32_t depth) {
  ExportControlState& c = m_controls;
  if ((m_flags & expflag::kControlOpen) || !m_container || c.level != level || m_blockPos != c.start ||
      c.tableDepth != depth)
    return;
  if (CWmlDomNode* content = OpenContentControl(m_container); content && (m_flags & expflag::kControlOpen))
    m_container = content;
}

void CExport::CloseTableLevelControl(uint32_t level, uint32_t depth, bool whenEnded) {
  ExportControlState& c = m_controls;
  if (!(m_flags & expflag::kControlOpen) || c.level != level || c.tableDepth != depth) return;
  // A row control may cover further rows, a control around a table what follows it.
  if (whenEnded && c.end > m_paraLast) return;
  if (c.sdt && c.sdt->Parent()) m_container = c.sdt->Parent();
  CloseContentControl();
}

bool CExport::IsAtInlineContentControlStart() {
  if (m_flags & expflag::kControlOpen) return false;
  ExportControlState& c = m_controls;
  while (c.level == sdtlevel::kInline) {
    if (m_blockPos < c.start) return false;
    if (m_blockPos == c.start) return true;
    c.tableDepth = 0;
    c.end = 0;
    FindNextContentControl(false);
  }
  return false;
}

}  // namespace kw
