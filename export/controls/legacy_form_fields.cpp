// Legacy form fields: FORMTEXT, FORMCHECKBOX and FORMDROPDOWN fields with their w:ffData,
// from the host's own form fields that no content control holds (kinds 14 to 17) and from
// typed fields that carry the properties as text.
#include <algorithm>

#include "export/controls/form_field_data.h"
#include "export/controls/host_form_fields.h"
#include "export/export.h"
#include "export/wml_out.h"
#include "util/field_names.h"

namespace kw {

namespace {

std::optional<int16_t> FontHeight(const HostBlockReader& r, uint16_t fontIndex) {
  if (fontIndex == 0 || fontIndex > r.Count(HostCount::kFonts)) return std::nullopt;
  return r.Font(fontIndex - 1u).height;
}

std::u16string DataUnits(std::span<const uint8_t> data) {
  std::u16string units(data.size() / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i) units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  return units;
}

}  // namespace

std::u16string CExport::FieldText(const ExportField& field) {
  std::u16string text;
  const HostBlockReader& r = m_host.current;
  const std::u16string_view block = r.Text();
  const std::vector<HostExportRun>& runs = m_host.runs;
  // The characters of a run (1-based positions), within the block's text before its final
  // character.
  auto append = [&](std::u16string_view t, uint32_t first, uint32_t length) {
    const size_t from = std::max<size_t>(first, 1);
    const size_t end = std::min<size_t>(size_t{first} + length, t.empty() ? 0 : t.size());
    if (from < end) text.append(t.substr(from - 1, end - from));
  };
  size_t i = field.firstRun == 0 ? runs.size() : field.firstRun - 1;
  for (; i < runs.size() && runs[i].fieldId == field.head.fieldId; ++i) append(block, runs[i].first, runs[i].length);
  if (i < runs.size() || !(field.flags & exportfield::kContinues)) return text;
  // The field goes on in the following blocks of the story.
  HostBlockReader next;
  next.SetBuffer(m_host.doc);
  size_t at = r.End();
  for (uint32_t left = m_host.blocksLeft; left > 0; --left) {
    next.Read(at, 0);
    at = next.End();
    size_t j = 0;
    for (; j < next.RunCount() && next.Run(j).fieldId == field.head.fieldId; ++j) {
      const HostRun run = next.Run(j);
      append(next.Text(), run.first, run.length);
    }
    if (j < next.RunCount()) break;
  }
  return text;
}

bool CExport::WriteFormField(CWmlDomNode* parent) {
  CWmlDomNode* begin = WriteFieldChar(parent, 0);
  if (!begin) return false;
  WriteFormFieldData(m_controls.formField, m_fields.type, begin);
  if (!WriteInstrText(parent, FieldTypeName(m_fields.type))) return false;
  if (m_fields.type == Id(FieldType::FormText)) {
    WriteFieldSeparate(parent);
  } else {
    // A check box or list shows no result: its characters are not written, and the
    // field's end closes it.
    m_flags |= expflag::kFieldOpen | expflag::kFormFieldOpen;
  }
  return true;
}

void CExport::WriteCheckBoxFormField(CWmlDomNode* parent, const ExportField& field) {
  m_fields.type = Id(FieldType::FormCheckBox);
  const HostBlockReader& r = m_host.current;
  const std::vector<HostExportRun>& runs = m_host.runs;
  std::optional<int16_t> first, previous;
  if (field.firstRun >= 1 && field.firstRun <= runs.size()) {
    first = FontHeight(r, runs[field.firstRun - 1].fontIndex);
    if (field.firstRun >= 2) previous = FontHeight(r, runs[field.firstRun - 2].fontIndex);
  }
  PrepareCheckBoxRecord(m_controls.formField, m_fields.attribute, static_cast<char16_t>(field.head.value & 0xFFFF),
                        FieldText(field), first, previous);
  WriteFormField(parent);
}

void CExport::WriteDropDownFormField(CWmlDomNode* parent, const ExportField& field, bool placeholder) {
  m_fields.type = Id(FieldType::FormDropDown);
  std::optional<std::u16string> units;
  if (field.hasData) units = DataUnits(field.data);
  const std::u16string text = placeholder ? std::u16string() : FieldText(field);
  PrepareDropDownRecord(m_controls.formField, units ? std::optional<std::u16string_view>(*units) : std::nullopt,
                        placeholder, text, m_root->m_controls.emptyListNames);
  WriteFormField(parent);
}

void CExport::WriteTextFormField(CWmlDomNode* parent, const ExportField& field, bool placeholder) {
  m_fields.type = Id(FieldType::FormText);
  PrepareDateRecord(m_controls.formField, m_fields.attribute, field.hasData ? field.data : std::span<const uint8_t>{},
                    placeholder, m_runValues.lcid);
  if (WriteFormField(parent) && placeholder) WriteEmptyTextFieldResult(parent);
}

void CExport::WriteEmptyTextFormField(CWmlDomNode* parent, bool placeholder) {
  m_fields.type = Id(FieldType::FormText);
  PrepareTextInputRecord(m_controls.formField, m_fields.attribute);
  if (WriteFormField(parent) && placeholder) WriteEmptyTextFieldResult(parent);
}

void CExport::WriteEmptyTextFieldResult(CWmlDomNode* parent) {
  if (!parent) return;
  // What a text field without text shows: five en spaces.
  for (int i = 0; i < 5; ++i) {
    CWmlDomNode* run = wml::Add(parent, El::r);
    wml::Add(wml::Add(run, El::rPr), El::noProof);
    wml::SetText(wml::Add(run, El::t), u"\u2002");
  }
}

}  // namespace kw
