// The field road: w:fldChar, w:instrText and w:fldSimple followed on a stack of open
// fields, the host field that an instruction makes current, and how that host field is
// finished when its WordprocessingML field ends.
#include "frame/error.h"
#include "import/import.h"
#include "import/recorded_groups.h"

namespace kw {

namespace {
constexpr char16_t kSpace = u' ';
}  // namespace

// ---- The current host field ------------------------------------------------------------

uint32_t CImport::BeginHostField(uint8_t kind, uint8_t flags) {
  // Ids count up from 1, since 0 stands for no field. The data and flag words are left as they
  // are; EndHostField is what zeroes them.
  SettlePendingPlaceholder();
  ImportFieldState& f = m_fields;
  ++f.counter;
  f.currentId = f.counter;
  f.currentKind = kind;
  f.currentFlags = flags;
  return f.currentId;
}

// The counter stays, because ids already on runs must not be given out again. Calling this twice
// does no more than once, so EndField can call it after a finisher that already has.
uint32_t CImport::EndHostField() {
  ImportFieldState& f = m_fields;
  f.currentId = 0;
  f.currentKind = 0;
  f.currentFlags = 0;
  f.dataByte = 0;
  f.dataByte2 = 0;
  f.dataWord = 0;
  f.typedFieldType = 0;
  f.flagWord = 0;
  return 0;
}

// Only the newest id can be taken back: with the counter at 5, removing 5 makes the next field 5
// again, while removing 3 leaves a gap, since 4 and 5 may be on runs.
bool CImport::RemoveHostField(uint32_t id, bool dropEmpty) {
  if (id == 0) return false;
  ImportFieldState& f = m_fields;
  if (f.pendingPlaceholder == id) f.pendingPlaceholder = 0;
  if (f.currentId == id) EndHostField();
  if (id == f.counter) --f.counter;
  return m_currentBuilder->RemoveField(id, dropEmpty);
}

void CImport::AddFieldData(uint32_t fieldType) { m_currentBuilder->AddFieldData(m_fields.record, fieldType); }

void CImport::FinishHostField(uint32_t options) {
  ImportFieldState& f = m_fields;
  ParagraphBuilder& b = *m_currentBuilder;
  // Flushed while the field is still current, so that its waiting text counts as the last run in
  // the checks below.
  FlushCharacterFormat(0);
  const uint32_t id = f.currentId;
  if (id == 0) {
    EndHostField();
    return;
  }
  const bool placeholderKind = f.currentKind == fieldkind::kDropDown || f.currentKind == fieldkind::kTextInput ||
                               f.currentKind == fieldkind::kDate;
  // The field goes, with its data; its id is given out again when it was the last one.
  auto drop = [&] {
    b.RemoveFieldData(id);
    if (f.counter == id) --f.counter;
  };
  if (b.Runs().empty()) {
    // Bit 4 is tested before the placeholder and before bits 1 and 2, here and below. A hyperlink,
    // finished with 7, is therefore dropped when the last run is not its own.
    if (options & 4) drop();
    else if (placeholderKind) AppendPlaceholder();
    else FlushCharacterFormat(1);
  } else if (b.LastRun().fieldId == id) {
    if (placeholderKind && b.FieldRunState(id) == 1) AppendPlaceholder();
  } else if (options & 4) {
    drop();
  } else if (placeholderKind) {
    AppendPlaceholder();
  } else if (b.LastRun().length != 0) {
    FlushCharacterFormat(1);
  } else if ((options & 1) && b.LastRun().fieldId == 0) {
    // The empty run in front is made the field's own instead of adding one. Only bit 0 of its old
    // data byte survives: 0x04 from the field and 0x03 from the run give 0x05.
    RunRecord& last = b.LastRun();
    last.fieldId = id;
    last.fieldKind = f.currentKind;
    last.fieldFlags = f.currentFlags;
    last.dataByte = static_cast<uint8_t>(f.dataByte | (last.dataByte & 1));
    last.dataByte2 = f.dataByte2;
    last.dataWord = f.dataWord;
    b.NoteFieldRun(b.Runs().size() - 1);
  } else if (options & 2) {
    b.AppendUnit(kSpace);
    FlushCharacterFormat(1);
  } else {
    drop();
  }
  EndHostField();
}

void CImport::AppendPlaceholder() {
  m_currentBuilder->AppendUnit(0x0002);
  FlushCharacterFormat(2);
}

void CImport::ResumeFieldResult() {
  FieldStackEntry* top = m_fields.Top();
  if (top) top->flags &= ~fstack::kPageField;
  ParagraphBuilder& b = *m_currentBuilder;
  ImportFieldState& f = m_fields;
  if (f.currentId != 0 || b.TextLength() != b.runStart || b.Runs().empty() || b.Runs().back().fieldId == 0) return;
  // The page field's mark takes the format of the field's result, whose text is dropped.
  const RunRecord last = b.Runs().back();
  // Set by hand, as BeginHostField would give out a new id. The run was copied because a flush can
  // add a run and leave a reference dangling.
  f.currentId = last.fieldId;
  f.currentFlags = last.fieldFlags;
  f.currentKind = last.fieldKind;
  f.dataByte = last.dataByte;
  f.dataByte2 = last.dataByte2;
  f.dataWord = last.dataWord;
  const size_t before = b.Runs().size();
  FlushCharacterFormat(1);
  EndHostField();
  if (b.Runs().size() > before) b.MergeLastRun();
}

// Takes an empty bookmark run off the end and flushes it anew with the same field id and data.
// Inside an open field or with text waiting it does nothing.
void CImport::CarryBookmarkOverParagraphEnd() {
  if (m_fields.depth != 0) return;
  ParagraphBuilder& b = *m_currentBuilder;
  if (b.TextLength() != b.runStart || b.Runs().empty()) return;
  const RunRecord last = b.Runs().back();
  if (last.length != 0 || last.fieldId == 0 || last.fieldKind != fieldkind::kBookmark) return;
  b.TakeLastRun();
  ImportFieldState& f = m_fields;
  f.currentId = last.fieldId;
  f.currentFlags = last.fieldFlags;
  f.currentKind = last.fieldKind;
  f.dataByte = last.dataByte;
  f.dataByte2 = last.dataByte2;
  f.dataWord = last.dataWord;
  FlushCharacterFormat(1);
  EndHostField();
  b.ReleaseCharacterFormat(last.formatIndex);
}

// ---- The field stack -------------------------------------------------------------------

bool CImport::PushField(uint32_t fieldCharacter) {
  // The entry is pushed even when the result is false, so that the field's end has something to
  // pop. Each false return leaves kDropResult set.
  ImportFieldState& f = m_fields;
  ++f.depth;
  // Slot 0 is unused, so the first 21 slots hold 20 levels and level 21 grows the vector. Growth
  // moves the entries: a pointer from Top() must not be kept across a push.
  if (f.stack.size() < size_t{f.depth} + 1) f.stack.resize(size_t{f.depth} + 1);
  FieldStackEntry& e = f.stack[f.depth];
  e = FieldStackEntry{};
  e.character = fieldCharacter;
  e.start = m_currentBuilder->TextLength();
  const bool candidate = f.keepFields && f.currentId == 0;
  if (f.depth == 1) {
    if (candidate) e.flags |= fstack::kCandidate;
    return true;
  }
  FieldStackEntry& parent = f.stack[f.depth - 1];
  if (parent.flags & (fstack::kTyped | fstack::kCandidate | fstack::kInKeptField)) e.flags |= fstack::kInKeptField;
  if (parent.flags & fstack::kDropResult) {
    e.flags |= fstack::kDropResult;
    return false;
  }
  // The outer instruction may not be parsed yet, so a formula is recognised from the text so far:
  // "  =2+" is trimmed to "=2+" and its '=' sets the type. This must precede the next test,
  // because a dropped field still has to carry kInFormula.
  if (f.depth == 2 && fieldCharacter == fchar::kBegin) {
    if (parent.type != Id(FieldType::Formula)) {
      const size_t lead = parent.instruction.find_first_not_of(kSpace);
      parent.instruction.erase(0, lead == std::u16string::npos ? parent.instruction.size() : lead);
      if (!parent.instruction.empty() && parent.instruction[0] == u'=') parent.type = Id(FieldType::Formula);
    }
    if (parent.type == Id(FieldType::Formula)) e.flags |= fstack::kInFormula;
  }
  if (parent.character == fchar::kBegin) {
    // A field inside another's instruction is not imported itself.
    e.flags |= fstack::kDropResult;
    return false;
  }
  if (candidate) e.flags |= fstack::kCandidate;
  return true;
}

// Type and kind together choose the finisher, as one type can have several kinds: FORMTEXT may be
// a text input or a date.
void CImport::EndField() {
  ImportFieldState& f = m_fields;
  FieldStackEntry* top = f.Top();
  if (!top) return;
  if (top->flags & fstack::kHostField) {
    const uint32_t type = top->type;
    const uint8_t kind = f.currentKind;
    const bool formType = type == Id(FieldType::FormText) || type == Id(FieldType::FormCheckBox) ||
                          type == Id(FieldType::FormDropDown);
    if (type == Id(FieldType::FormText) && kind == fieldkind::kTextInput) FinishTextField(false);
    else if (type == Id(FieldType::FormText) && kind == fieldkind::kDate) FinishLegacyDateField();
    else if (type == Id(FieldType::FormCheckBox) && kind == fieldkind::kCheckBox) FinishCheckBoxField();
    else if (type == Id(FieldType::FormDropDown) && kind == fieldkind::kDropDown) FinishListField(false);
    else if (formType && kind == fieldkind::kTyped && (top->flags & fstack::kTyped)) FinishHostField(1);
    else if (type == Id(FieldType::Hyperlink)) FinishHostField(7);
    else FinishHostField(0);
    EndHostField();
  }
  top = f.Top();
  // Only a field whose begin mark carried w:ffData clears the record, so the end of a plain nested
  // field leaves the outer form field's settings alone.
  if (top->flags & fstack::kFormData) f.formField.Clear();
  *top = FieldStackEntry{};
  --f.depth;
}

// Drops the entries without finishing them: no placeholder is added, and runs already flushed keep
// their field id.
void CImport::AbandonOpenFields() {
  ImportFieldState& f = m_fields;
  for (uint32_t i = 1; i <= f.depth && i < f.stack.size(); ++i) f.stack[i] = FieldStackEntry{};
  if (f.depth != 0) f.formField.Clear();
  f.depth = 0;
  EndHostField();
}

// ---- Elements --------------------------------------------------------------------------

void CImport::ReadFldChar() {
  std::u16string type;
  int dirty = -1, locked = -1;  // -1 absent, else the value (a text that does not parse is on)
  while (NextAttribute()) {
    if (!IsWordNamespaceId(m_cursor.nsId)) continue;
    if (m_cursor.id == Id(At::fldCharType)) {
      type = m_cursor.value;
    } else if (m_cursor.id == Id(At::dirty) || m_cursor.id == Id(At::fldLock)) {
      bool on = true;
      ParseStOnOff(m_cursor.value, on);
      (m_cursor.id == Id(At::dirty) ? dirty : locked) = on ? 1 : 0;
    }
  }
  ImportFieldState& f = m_fields;
  if (type == u"begin") {
    if (PushField(fchar::kBegin)) f.Top()->flags |= fstack::kParsePending;
    if (dirty == 1) f.Top()->flags |= fstack::kDirty;
    if (locked == 1) f.Top()->flags |= fstack::kLocked;
    InstallChildHandler(Handler(&CImport::ReadFldCharChild), Handler(&CImport::RestoreParentHandler));
  } else if (type == u"separate") {
    FieldStackEntry* top = f.Top();
    if (!top || top->character != fchar::kBegin) return;
    top->character = fchar::kSeparate;
    top->start = m_currentBuilder->TextLength();
    if (top->flags & fstack::kParsePending) ParseFieldInstruction();
  } else if (type == u"end") {
    FieldStackEntry* top = f.Top();
    if (!top) return;
    top->character = fchar::kEnd;
    // A w:fldSimple is popped by its element's end callback; popping it here as well would take
    // the enclosing field off the stack.
    if (top->flags & fstack::kSimple) return;
    // Must come before EndField wipes the entry: "=" with a nested result "5" becomes "=5".
    if ((top->flags & fstack::kInFormula) && !top->instruction.empty() && f.depth >= 2)
      f.stack[f.depth - 1].instruction += top->instruction;
    if (top->flags & fstack::kParsePending) ParseFieldInstruction();
    EndField();
  }
}

void CImport::ReadFldCharChild() {
  if (!IsWordElement(El::ffData)) return;
  Take();
  if (FieldStackEntry* top = m_fields.Top()) top->flags |= fstack::kFormData;
  m_fields.formField.Clear();
  InstallChildHandler(Handler(&CImport::ReadFfData), Handler(&CImport::RestoreParentHandler));
}

void CImport::ReadInstrText() {
  m_charHandler = TextHandler(&CImport::AppendInstructionText);
  InstallEndCallback(Handler(&CImport::EndInstrText));
}

// Pieces add up: "PA" and "GE" give "PAGE". For a field nested in a formula only text after the
// separator is kept.
void CImport::AppendInstructionText(const char16_t* text, size_t length) {
  FieldStackEntry* top = m_fields.Top();
  if (!top) {
    AppendText(text, length);
  } else if (top->flags & fstack::kInFormula) {
    if (top->character == fchar::kSeparate) top->instruction.append(text, length);
  } else if (top->character == fchar::kBegin) {
    top->instruction.append(text, length);
  } else if ((top->flags & fstack::kDropResult) == 0) {
    AppendText(text, length);
  }
}

void CImport::EndInstrText() { ClearTextHandler(); }

// Pushed as already separated, because the instruction is an attribute and the content is the
// result.
void CImport::ReadFldSimple() {
  if (PushField(fchar::kSeparate)) {
    FieldStackEntry& top = *m_fields.Top();
    top.flags |= fstack::kSimple | fstack::kParsePending;
    while (NextAttribute()) {
      if (!IsWordNamespaceId(m_cursor.nsId)) continue;
      if (m_cursor.id == Id(At::instr)) {
        top.instruction = m_cursor.value;
      } else if (m_cursor.id == Id(At::dirty) || m_cursor.id == Id(At::fldLock)) {
        bool on = true;
        ParseStOnOff(m_cursor.value, on);
        const uint32_t bit = m_cursor.id == Id(At::dirty) ? fstack::kDirty : fstack::kLocked;
        top.flags = on ? (top.flags | bit) : (top.flags & ~bit);
      }
    }
    ParseFieldInstruction();
  }
  // EndField is installed on both paths, since the entry exists even when PushField returned
  // false. The dropped result gets no content handler.
  if (m_fields.Top()->flags & fstack::kDropResult) InstallEndCallback(Handler(&CImport::EndField));
  else InstallChildHandler(Handler(&CImport::ReadParagraphContent), Handler(&CImport::EndField));
}

}  // namespace kw
