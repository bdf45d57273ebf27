// Content controls in the content pass: each w:sdt finds its record by element serial and
// acts on its decision. A captured control asks for its w:sdt (up to its w:sdtContent) to
// be kept as markup, which becomes the data of a typed field over the content; a host-field
// control begins a form field whose result is the content; any other is read plainly.
#include "drawing/drawing_objects.h"
#include "frame/byte_cursor.h"
#include "frame/error.h"
#include "import/import.h"
#include "util/code_pages.h"
#include "util/date_time.h"
#include "util/field_names.h"

#include <new>

namespace kw {

namespace {
constexpr uint32_t kUtf8 = 65001;
thread_local bool t_failCaptureTaking = false;
}  // namespace

void CImport::SetCaptureFailureForTesting(bool fail) noexcept { t_failCaptureTaking = fail; }

void CImport::BeginContentControl(SaxHandler contentHandler) {
  ImportControlState& c = m_controls;
  ++c.contentDepth;
  if (c.contentStack.size() < size_t{c.contentDepth} + 1)
    c.contentStack.resize(size_t{c.contentDepth} + 1, ContentControlRecord::kNoRecord);
  // The records are in document order: one with a smaller serial was not met (its w:sdt
  // lay where this pass reads nothing), one with a greater serial belongs to a later one.
  const uint32_t serial = m_startCount;
  uint32_t current = ContentControlRecord::kNoRecord;
  while (c.nextRecord < c.records.size() && c.records[c.nextRecord].serial < serial) ++c.nextRecord;
  if (c.nextRecord < c.records.size() && c.records[c.nextRecord].serial == serial)
    current = static_cast<uint32_t>(c.nextRecord++);
  c.contentStack[c.contentDepth] = current;
  if (current != ContentControlRecord::kNoRecord && c.state == sdtstate::kNone && m_fields.currentId == 0) {
    const ContentControlRecord& r = c.records[current];
    m_fields.record.Clear();
    c.fieldType = r.fieldType;
    if (r.action == sdtaction::kHostField) {
      BeginControlHostField(r);
      c.state = sdtstate::kHostField;
      c.stateDepth = c.contentDepth;
    } else if (r.action == sdtaction::kCapture && (m_modeFlags & kModeCaptureRunning) == 0) {
      RequestCapture();
      c.state = sdtstate::kCaptured;
      c.stateDepth = c.contentDepth;
    }
  }
  InstallChildHandler(contentHandler, Handler(&CImport::EndContentControl));
}

void CImport::BeginControlHostField(const ContentControlRecord& r) {
  ImportFieldState& f = m_fields;
  const uint8_t lock = ContentControlLockFlags(r);
  const uint8_t flags = static_cast<uint8_t>(lock | hostfieldflag::kFormField);
  BeginFieldContent();
  if (r.Is(El::dropDownList) || r.Is(El::comboBox)) {
    // A drop-down list's text cannot be edited; a combo box's can.
    BeginFormFieldHostField(fieldkind::kDropDown,
                            static_cast<uint8_t>(flags | (r.Is(El::dropDownList) ? hostfieldflag::kReadOnly : 0)));
    // The display texts, each ended by U+0000: empty ones before the first text are passed
    // over, the first empty one after it ends the list; then one more U+0000.
    std::u16string data;
    bool taken = false;
    for (const SdtListItem& item : r.listItems) {
      if (item.displayText.empty()) {
        if (taken) break;
        continue;
      }
      data += item.displayText;
      data.push_back(0);
      taken = true;
    }
    if (!taken) data.push_back(0);
    data.push_back(0);
    f.record.SetUnits(data);
    AddFieldData(r.fieldType);
  } else if (r.Is(El::checkbox)) {
    BeginFormFieldHostField(fieldkind::kCheckBox, flags);
    f.flagWord |= fresult::kFormField;
    f.checkedChar = static_cast<char16_t>(r.checkedCharacter);
    f.uncheckedChar = static_cast<char16_t>(r.uncheckedCharacter);
    f.record.value = (uint32_t{f.uncheckedChar} << 16) | f.checkedChar;
    AddFieldData(r.fieldType);
  } else if (r.Is(El::date)) {
    BeginFormFieldHostField(fieldkind::kDate, flags);
    // The full date as given, without a local-time adjustment; 0 when it does not parse.
    DateTime date;
    uint64_t fileTime = 0;
    if (!(date.ParseW3CDTF(r.fullDate, DateTime::kZoneOptional) && date.GetFileTime(fileTime, 0))) fileTime = 0;
    std::vector<uint8_t>& data = f.record.data;
    data.assign(8, 0);
    StoreLE64(data.data(), fileTime);
    for (char16_t ch : r.dateFormat) {
      data.push_back(static_cast<uint8_t>(ch & 0xFF));
      data.push_back(static_cast<uint8_t>(ch >> 8));
    }
    data.push_back(0);
    data.push_back(0);
    AddFieldData(r.fieldType);
  } else {
    BeginFormFieldHostField(fieldkind::kTextInput, flags);
  }
}

void CImport::EndContentControl() {
  ImportControlState& c = m_controls;
  if (c.contentDepth == 0) return;
  if (c.stateDepth == c.contentDepth && c.state == sdtstate::kCaptured) {
    if ((m_modeFlags & mode::kControlFieldClosed) == 0) FinishHostField(0);
    m_modeFlags &= ~mode::kControlFieldClosed;
    c.state = sdtstate::kNone;
    c.stateDepth = 0;
  } else if (c.stateDepth == c.contentDepth && c.state == sdtstate::kHostField) {
    // Finished by its kind, as a content control.
    const ContentControlRecord* r = c.ContentRecord();
    if (r && r->Is(El::checkbox)) FinishCheckBoxField();
    else if (r && (r->Is(El::dropDownList) || r->Is(El::comboBox) || r->Is(El::date))) FinishListField(true);
    else FinishTextField(true);
    m_modeFlags &= ~mode::kControlFieldClosed;
    c.state = sdtstate::kNone;
    c.stateDepth = 0;
  }
  c.contentStack[c.contentDepth] = ContentControlRecord::kNoRecord;
  --c.contentDepth;
  if (c.contentDepth == 0) {
    c.fieldType = 0;
    c.state = sdtstate::kNone;
    c.stateDepth = 0;
    m_modeFlags &= ~mode::kControlFieldClosed;
  }
}

// The content of a control at each level: only w:sdtContent is read (the properties were
// read by the structure pass; a captured control's went into its markup).
void CImport::ReadSdtBlockChild() {
  if (WordElement() != Id(El::sdtContent)) return;
  Take();
  InstallChildHandler(Handler(&CImport::ReadBlockContent), Handler(&CImport::RestoreParentHandler));
}

void CImport::ReadSdtRunChild() {
  if (WordElement() != Id(El::sdtContent)) return;
  Take();
  InstallChildHandler(Handler(&CImport::ReadParagraphContent), Handler(&CImport::RestoreParentHandler));
}

void CImport::FinishCapturedContentControl(std::string&& markup) {
  ImportControlState& c = m_controls;
  if (markup.empty()) return;
  ImportFieldState& f = m_fields;
  // The field name, the control's markup and two ends.
  std::u16string text(FieldTypeName(c.fieldType));
  text.push_back(0);
  std::u16string units;
  MultiByteToWideString(units, std::span(reinterpret_cast<const uint8_t*>(markup.data()), markup.size()), kUtf8);
  std::string().swap(markup);
  text += units;
  text.push_back(0);
  text.push_back(0);
  f.record.Clear();
  const uint32_t id = BeginHostField(fieldkind::kTyped, f.currentFlags);
  f.record.id = id;
  f.record.kind = fieldkind::kTyped;
  f.record.SetUnits(text);
  f.typedFieldType = c.fieldType;
  AddFieldData(c.fieldType);
}

void CImport::ResetContentControlCapture() {
  ImportControlState& c = m_controls;
  c.fieldType = 0;
  c.state = sdtstate::kNone;
  c.stateDepth = 0;
  m_modeFlags &= ~mode::kControlFieldClosed;
}

bool CImport::CloseCapturedControlForPageField() {
  ImportControlState& c = m_controls;
  if (c.state != sdtstate::kCaptured || c.stateDepth == 0 || (m_modeFlags & mode::kControlFieldClosed) ||
      m_fields.currentId == 0)
    return false;
  m_modeFlags |= mode::kControlFieldClosed;
  FinishHostField(4);
  return true;
}

void CImport::ResetContentControls() {
  ImportControlState& c = m_controls;
  c.records.clear();
  c.openByDepth.clear();
  c.current = ContentControlRecord::kNoRecord;
  c.depth = 0;
  c.nextRecord = 0;
  c.contentStack.clear();
  c.contentDepth = 0;
  c.fieldType = 0;
  c.state = sdtstate::kNone;
  c.stateDepth = 0;
  m_modeFlags &= ~mode::kControlFieldClosed;
}

bool CImport::ShowingPlaceholder() const {
  const ContentControlRecord* r = m_controls.ContentRecord();
  return r && r->showingPlaceholder;
}

// ---- The capture sink ---------------------------------------------------------------------

void CImport::TakeCapture(int32_t elementId, std::string&& markup) {
  if (t_failCaptureTaking) throw std::bad_alloc();
  if (elementId == Id(El::sdt)) {
    FinishCapturedContentControl(std::move(markup));
  } else if (elementId == Id(El::txbxContent)) {
    // Text-box content read from captured text (a text box in a text box) is dropped.
    if (!m_currentDrawing || (m_destination != dest::kMain && m_destination != dest::kHeaderFooter)) return;
    std::u16string& slot = m_currentDrawing->capturedMarkup;
    slot.clear();
    MultiByteToWideString(slot, std::span(reinterpret_cast<const uint8_t*>(markup.data()), markup.size()), kUtf8);
    m_currentDrawing->flags |= CFIShape::kCapturedText;
  }
}

void CImport::AbandonCapture(int32_t elementId) {
  if (elementId == Id(El::sdt)) ResetContentControlCapture();
}

}  // namespace kw
