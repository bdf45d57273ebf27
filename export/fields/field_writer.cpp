// The field writers: complex fields (w:fldChar begin, w:instrText, separate, the result
// the body writer writes, end) for links, page numbers and counts, typed fields and stored
// instructions, and bookmark fields. The filter evaluates no field: instructions go out as
// the host holds them.
#include <algorithm>

#include "export/controls/form_field_text.h"
#include "export/export.h"
#include "export/fields/field_instructions.h"
#include "export/fields/link_targets.h"
#include "export/wml_out.h"
#include "util/field_names.h"

namespace kw {

using wml::Add;
using wml::Set;

namespace {

std::u16string DataUnits(std::span<const uint8_t> data) {
  std::u16string units(data.size() / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  return units;
}

// WriteFieldChar indexes this table with its type argument, so the order is fixed: 0 begins, 1
// ends, 2 separates.
constexpr std::u16string_view kFieldCharTypes[] = {u"begin", u"end", u"separate"};

// The number format of a page-number or page-count field (u16 at +8 of its record).
std::u16string_view NumberFormatName(const ExportField& field) {
  if (!field.hasData) return u"Arabic";
  // The format is the upper half of the value: 0x00070000 gives 7, hence "roman". In a \* switch
  // the case of the word picks the case of the number shown.
  switch (field.head.value >> 16) {
    case 4:
      return u"alphabetic";
    case 5:
      return u"ALPHABETIC";
    case 6:
      return u"ROMAN";
    case 7:
      return u"roman";
    default:
      return u"Arabic";
  }
}

}  // namespace

// Compares the run's field id with that of the open field. An equal id changes nothing, so a field
// that spans several runs or blocks is opened once. A null run counts as id 0 and closes the open
// field.
void CExport::TakeRunField(CWmlDomNode* runContainer, const HostExportRun* run) {
  const uint16_t id = run ? run->fieldId : 0;
  if (id == m_fields.id) return;
  if (m_fields.id != 0) {
    // Pending text belongs to the result of the field being closed, so it has to go out ahead of
    // the end mark.
    FlushTextRun(runContainer);
    WriteFieldEnd(runContainer);
  }
  m_fields.id = id;
  m_fields.kind = run ? run->fieldKind : 0;
  m_fields.attribute = run ? run->fieldFlags : 0;
  if (id == 0) return;
  const std::u16string_view text = m_host.current.Text();
  const bool placeholder = m_blockPos >= 1 && m_blockPos <= text.size() && text[m_blockPos - 1] == 0x0002;
  WriteFieldStart(runContainer, placeholder);
}

// Matches the open field's id against the block's list, moving the cursor only forward, so fields
// must arrive in list order. With ids 4, 9, 12 and the cursor at 0, id 9 passes over 4 and leaves
// the cursor at 2. Setting f.kind to 0 on a miss keeps WriteFieldEnd from writing an end mark.
void CExport::WriteFieldStart(CWmlDomNode* parent, bool placeholder) {
  ExportFieldState& f = m_fields;
  if (f.kind == 0) return;
  if (!parent || f.id == 0 || f.cursor >= f.list.size()) {
    f.kind = 0;
    return;
  }
  const ExportField* field = &f.list[f.cursor++];
  while (field->head.fieldId != f.id) {
    if (f.cursor >= f.list.size()) {
      f.kind = 0;
      return;
    }
    field = &f.list[f.cursor++];
  }
  // A field without its data, of a kind not written, or whose name is not taken, leaves
  // its result as plain text.
  if (field->kind == 0) {
    f.kind = 0;
    return;
  }
  switch (f.kind) {
    case fieldkind::kExternalLink:
    case fieldkind::kBookmarkLink:
      WriteHyperlinkField(parent, *field);
      break;
    case fieldkind::kPageNumber:
      WritePageField(parent, *field);
      break;
    case fieldkind::kBookmark:
      WriteBookmarkField(parent, *field);
      break;
    case fieldkind::kTyped:
      WriteTypedField(parent, *field);
      break;
    case fieldkind::kInstruction:
      WriteGenericField(parent, *field);
      break;
    case fieldkind::kPageCount:
      WriteNumPagesField(parent, *field);
      break;
    case fieldkind::kCheckBox:
      WriteCheckBoxFormField(parent, *field);
      break;
    case fieldkind::kDropDown:
      WriteDropDownFormField(parent, *field, placeholder);
      break;
    case fieldkind::kTextInput:
      WriteEmptyTextFormField(parent, placeholder);
      break;
    case fieldkind::kDate:
      WriteTextFormField(parent, *field, placeholder);
      break;
    default:
      f.kind = 0;
      break;
  }
}

// A bookmark field has no field characters, so it is closed by its own end element. Other kinds
// get an end mark only while kFieldOpen is set, which it is not when a writer returned before
// BeginField. The state is cleared in either case, ready for the next id.
void CExport::WriteFieldEnd(CWmlDomNode* parent) {
  ExportFieldState& f = m_fields;
  if (f.kind == fieldkind::kBookmark) {
    if (f.bookmarkOpen) WriteBookmarkEnd(parent, f.bookmarkId);
    f.bookmarkOpen = false;
  } else if (f.kind != 0 && parent && (m_flags & expflag::kFieldOpen)) {
    WriteFieldChar(parent, 1);
  }
  f.id = 0;
  f.kind = 0;
  f.attribute = 0;
  f.type = 0;
  m_flags &= ~(expflag::kFieldOpen | expflag::kFormFieldOpen);
}

CWmlDomNode* CExport::WriteFieldChar(CWmlDomNode* parent, uint32_t type) {
  if (!parent || type > 2) return nullptr;
  if (type == 0) {
    m_flags |= expflag::kFieldOpen;
  } else if (type == 1) {
    // An end without a begin is refused before StartRun, so no run is started for it.
    if (!(m_flags & expflag::kFieldOpen)) return nullptr;
    m_flags &= ~expflag::kFieldOpen;
  }
  CWmlDomNode* c = Add(StartRun(parent), El::fldChar);
  Set(c, At::fldCharType, kFieldCharTypes[type]);
  return c;
}

void CExport::WriteFieldSeparate(CWmlDomNode* parent) {
  if (parent && (m_flags & expflag::kFieldOpen)) WriteFieldChar(parent, 2);
}

// Pads the text with a space on either side where it has none: "PAGE" becomes " PAGE ". Without
// xml:space="preserve" a reader may drop those outer spaces.
bool CExport::WriteInstrText(CWmlDomNode* parent, std::u16string_view text) {
  if (!parent || text.empty()) return false;
  CWmlDomNode* run = StartRun(parent);
  if (!run) return false;
  std::u16string t;
  if (text.front() != u' ') t += u' ';
  t += text;
  if (text.back() != u' ') t += u' ';
  CWmlDomNode* instr = Add(run, El::instrText);
  wml::SetPrefixed(instr, At::space, u"xml", u"preserve");
  wml::SetText(instr, t);
  return true;
}

// Writes the begin mark and the instruction but no separator, since some typed fields have none.
// The begin mark is already out when the text is refused, so that case throws; callers must pass a
// non-empty instruction.
void CExport::BeginField(CWmlDomNode* parent, std::u16string_view instruction) {
  m_flags |= expflag::kFieldOpen;
  WriteFieldChar(parent, 0);
  if (!WriteInstrText(parent, instruction)) ThrowError(err::kInternal);
}

void CExport::WriteGenericField(CWmlDomNode* parent, const ExportField& field) {
  if (!field.hasData) return;
  const std::u16string units = DataUnits(field.data);
  const size_t nul = units.find(u'\0');
  if (nul == std::u16string::npos) return;
  // An empty instruction is no field: its result stays as text.
  if (field.data.size() <= 1 || nul == 0) return;
  // References are cut to the length that bookmark names are written with, or a long name would no
  // longer match its bookmark.
  BeginField(parent, CutInstructionBookmarkNames(std::u16string_view(units).substr(0, nul)));
  WriteFieldSeparate(parent);
}

void CExport::WriteHyperlinkField(CWmlDomNode* parent, const ExportField& field) {
  if (!parent || !field.hasData || field.data.size() < 2) return;
  std::u16string text = DataUnits(field.data);
  // Keeps what precedes the first NUL. Without a NUL, find gives npos and min falls back to the
  // full size.
  text.resize(std::min(text.size(), text.find(u'\0')));
  if (text.empty()) return;
  std::u16string target, anchor;
  if (m_fields.kind == fieldkind::kBookmarkLink || text.front() == u'#') {
    anchor = text.front() == u'#' ? text.substr(1) : text;
    if (anchor.empty()) return;
  } else {
    // Rewrites the text in place, perhaps to a path relative to the document, so it must run
    // before the split at "#". A result of 0 means no usable target, and the link's text stays
    // plain. A settled "page.htm#part" then splits into "page.htm" and "part".
    if (MakeRelationshipTarget(text, m_host.parsedLocation, m_host.locationUri) == 0) return;
    const size_t hash = text.find(u'#');
    target = text.substr(0, hash);
    if (hash != std::u16string::npos) anchor = text.substr(hash + 1);
    if (target.empty()) return;
  }
  BeginField(parent, HyperlinkInstruction(target, anchor));
  WriteFieldSeparate(parent);
}

void CExport::WritePageField(CWmlDomNode* parent, const ExportField& field) {
  // Format 7 gives " PAGE \* roman \* MERGEFORMAT"; the last switch keeps the result's formatting
  // when the field is updated.
  std::u16string instruction = u" PAGE \\* ";
  instruction += NumberFormatName(field);
  instruction += u" \\* MERGEFORMAT";
  BeginField(parent, instruction);
  WriteFieldSeparate(parent);
}

void CExport::WriteNumPagesField(CWmlDomNode* parent, const ExportField& field) {
  std::u16string instruction = u" NUMPAGES \\* ";
  instruction += NumberFormatName(field);
  instruction += u" \\* MERGEFORMAT";
  BeginField(parent, instruction);
  WriteFieldSeparate(parent);
}

void CExport::WriteTypedField(CWmlDomNode* parent, const ExportField& field) {
  // Stays set until WriteFieldEnd, so that ClassifyFieldInstruction can tell, in a later block,
  // that a content control is still open.
  m_fields.type = field.type;
  const uint32_t type = field.type;
  if (type == Id(FieldType::Embed) || type == Id(FieldType::Shape)) {
    m_fields.type = 0;
    return;
  }
  // Content controls are opened and closed by the body and table writers.
  if (type >= Id(FieldType::SdtCell) && type <= Id(FieldType::SdtRow)) return;
  const std::u16string units = DataUnits(field.data);
  // Legacy form fields carry their properties as the field's text.
  if (type == Id(FieldType::FormText) || type == Id(FieldType::FormCheckBox) || type == Id(FieldType::FormDropDown)) {
    // WriteFormField is not handed the field, so its properties must be parsed into
    // m_controls.formField first.
    ParseFormFieldText(m_controls.formField, type, units);
    WriteFormField(parent);
    return;
  }
  std::u16string name;
  if (type == Id(FieldType::kUnknown)) {
    // An unknown name is written as the host stored it (without surrounding spaces).
    name = units.substr(0, field.nameLength);
    const size_t first = name.find_first_not_of(u' ');
    name = first == std::u16string::npos ? std::u16string() : name.substr(first, name.find_last_not_of(u' ') - first + 1);
  } else {
    // A known type goes out under its table name, not in the host's spelling.
    name = FieldTypeName(type);
  }
  std::vector<std::u16string> arguments;
  // For "REF", NUL, "name", NUL, "\h", NUL the name length is 3, so reading starts at 4, takes
  // "name", goes on at 9, takes "\h" and stops at 12, the end.
  for (size_t at = size_t{field.nameLength} + 1; at < units.size();) {
    const size_t nul = units.find(u'\0', at);
    if (nul == std::u16string::npos || nul == at) break;  // unterminated or empty: the last
    arguments.push_back(units.substr(at, nul - at));
    at = nul + 1;
  }
  BeginField(parent, TypedFieldInstruction(type, name, std::move(arguments)));
  // These three types show no result, so the end mark follows the instruction with no separator
  // between.
  if (type != Id(FieldType::Xe) && type != Id(FieldType::Tc) && type != Id(FieldType::Private))
    WriteFieldSeparate(parent);
}

}  // namespace kw
