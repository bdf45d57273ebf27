// The result of a host form field: where it starts, the placeholder U+0002 that shows an
// empty (or filler-only) result, the cell ends met inside it, and the tidying of each
// kind's result when the field ends. Positions here are text lengths (0-based indexes of
// the story text); the builder's operations take 1-based positions.
#include <algorithm>

#include "frame/error.h"
#include "host/host_records.h"
#include "import/import.h"
#include "platform/date_text.h"

namespace kw {

namespace {

constexpr char16_t kPlaceholder = 0x0002;
constexpr char16_t kEnSpace = 0x2002;
constexpr uint32_t kDefaultPlaceholderWidth = 567;  // 1 cm

}  // namespace

// The text length so far serves as the start, so the first result character has the 1-based
// position resultStart + 1: after 10 characters the start is 10 and the result begins at 11. The
// finishers rely on this offset throughout.
void CImport::BeginFieldContent() {
  ImportFieldState& f = m_fields;
  f.flagWord |= fresult::kFollowed | fresult::kPlaceholderPending;
  f.dataByte = 0;
  f.dataByte2 = 60;
  f.dataWord = 0;
  f.resultStart = m_currentBuilder->TextLength();
}

// A placeholder left undecided by an earlier field is settled first, since that can delete a
// character in front of the new field. The id comes from a rising counter; 0 means "no host field"
// to the finishers and "nothing pending" to pendingPlaceholder.
void CImport::BeginFormFieldHostField(uint8_t kind, uint8_t flags) {
  SettlePendingPlaceholder();
  ImportFieldState& f = m_fields;
  f.record.Clear();
  ++f.counter;
  f.currentId = f.counter;
  f.currentKind = kind;
  f.currentFlags = flags;
  f.record.id = f.currentId;
  f.record.kind = kind;
}

// Acts once per BeginFieldContent, because the pending flag is dropped even when text has already
// arrived. kPlaceholderFirst tells the finishers that the character at resultStart + 1 is the
// placeholder and not content.
void CImport::InsertResultPlaceholder() {
  ImportFieldState& f = m_fields;
  if ((f.flagWord & fresult::kPlaceholderPending) == 0) return;
  f.flagWord &= ~fresult::kPlaceholderPending;
  if (m_currentBuilder->TextLength() > f.resultStart) return;
  f.placeholderWidth = kDefaultPlaceholderWidth;
  AppendPlaceholder();
  f.flagWord |= fresult::kPlaceholderFirst;
}

void CImport::OnCellEndInField(uint32_t cellEnd) {
  ImportFieldState& f = m_fields;
  if (f.flagWord & fresult::kFollowed) {
    // Keeps the list strictly rising, without duplicates; TakeOutCellEnds depends on that when it
    // walks back from the end.
    if (f.cellEnds.empty() || cellEnd > f.cellEnds.back()) f.cellEnds.push_back(cellEnd);
    return;
  }
  if (f.pendingPlaceholder == 0) return;
  const FieldRuns runs = m_currentBuilder->FindFieldRuns(f.pendingPlaceholder);
  // The break leaves the field only if this cell end is the field's own last character; a later
  // cell end just settles the placeholder.
  const bool dropBreak = runs.Found() && cellEnd == runs.lastPosition && m_currentBuilder->CharAt(runs.lastPosition) == kParagraphEnd;
  SettlePendingPlaceholderOf(dropBreak);
}

void CImport::SettlePendingPlaceholder() { SettlePendingPlaceholderOf(false); }

// Deletes the leading placeholder if the field has other content, and keeps it if it would be the
// field's sole character. With the placeholder at 11 and a cell end at 12, dropping the break
// moves the last position to 11 and the placeholder stays; with text up to 15 it goes.
void CImport::SettlePendingPlaceholderOf(bool dropBreak) {
  ImportFieldState& f = m_fields;
  const uint32_t id = f.pendingPlaceholder;
  if (id == 0) return;
  f.pendingPlaceholder = 0;
  ParagraphBuilder& b = *m_currentBuilder;
  FieldRuns runs = b.FindFieldRuns(id);
  if (!runs.Found()) return;
  uint32_t last = runs.lastPosition;
  if (dropBreak) {
    b.ClearFieldMarks(last, last);
    --last;
  }
  if (last > runs.firstPosition && b.CharAt(runs.firstPosition) == kPlaceholder)
    b.DeleteTextRange(runs.firstPosition, runs.firstPosition, 0, 0);
}

void CImport::DeleteFirstPlaceholderOf(uint32_t id) {
  ParagraphBuilder& b = *m_currentBuilder;
  const FieldRuns runs = b.FindFieldRuns(id);
  if (runs.Found() && runs.lastPosition > runs.firstPosition && b.CharAt(runs.firstPosition) == kPlaceholder)
    b.DeleteTextRange(runs.firstPosition, runs.firstPosition, 0, 0);
}

// There is one slot, so a different field still waiting in it is decided now, by the content it
// has at this moment.
void CImport::SetPendingPlaceholder(uint32_t id) {
  ImportFieldState& f = m_fields;
  if (f.pendingPlaceholder != 0 && f.pendingPlaceholder != id) DeleteFirstPlaceholderOf(f.pendingPlaceholder);
  f.pendingPlaceholder = id;
}

void CImport::OnTextRangeDeleted(uint32_t first, uint32_t last, uint32_t n) {
  ImportFieldState& f = m_fields;
  // Pending bookmarks, from the last one back (their positions are text lengths).
  auto& list = f.bookmarks;
  for (size_t k = list.size(); k-- > 0;) {
    PendingBookmark& b = list[k];
    if (b.removed) continue;
    const bool open = (b.flags & PendingBookmark::kOpen) != 0;
    // Deleting 11 to 13 with n = 3 moves a start of 13 to 10: as a text length it lies behind the
    // deleted characters. An open bookmark has no end to move yet.
    if (b.start >= last) {
      b.start -= n;
      if (!open) b.end -= n;
      continue;
    }
    if (!open && b.end < first) break;
    if (open && b.start < first) break;
    // Only flagged, because bookmarkById holds indexes into the list and erasing an entry would
    // shift those behind it.
    b.removed = true;
    f.bookmarkById.erase(b.id);
    ++f.removedBookmarks;
  }
  // Compacts once more than 64 entries and over half the list are flagged: 70 of 130 do it, 70 of
  // 200 do not. The index map has to be rebuilt with it.
  if (f.removedBookmarks > 64 && f.removedBookmarks * 2 > list.size()) {
    std::erase_if(list, [](const PendingBookmark& b) { return b.removed; });
    f.bookmarkById.clear();
    for (size_t k = 0; k < list.size(); ++k) f.bookmarkById.emplace(list[k].id, k);
    f.removedBookmarks = 0;
  }
  // The result being followed.
  if (f.flagWord & fresult::kFollowed) {
    if (f.resultStart >= last) f.resultStart -= n;
    if (f.resultEnd >= last) f.resultEnd -= n;
    // Deleted cell ends go before the rest are shifted; the other way round, an end at 12 moved to
    // 11 by the deletion of 11 would be erased as well.
    std::erase_if(f.cellEnds, [&](uint32_t c) { return c >= first && c <= last; });
    for (uint32_t& c : f.cellEnds)
      if (c > last) c -= n;
  }
}

// ---- Finishing -------------------------------------------------------------------------

void CImport::ResetFormFieldResult() {
  ImportFieldState& f = m_fields;
  if (FieldStackEntry* top = f.Top(); top && (top->flags & fstack::kFormData)) {
    top->flags &= ~fstack::kFormData;
    f.formField.Clear();
  }
  f.checkedChar = f.uncheckedChar = 0;
  f.cellEnds.clear();
  // The finishers hold references to resultStart and resultEnd, which read 0 from here on, so they
  // return straight after the ending.
  f.resultStart = f.resultEnd = f.placeholderWidth = 0;
  EndHostField();
}

// E: an empty result shows the placeholder; X: a placeholder in front of a result goes;
// R: the reset common to all finishers.
void CImport::FinishFormFieldEnding(char ending) {
  ImportFieldState& f = m_fields;
  if (ending == 'E') {
    // Once cell ends were taken out, the text already continues behind the result, so no
    // placeholder is appended and the ending just resets.
    if ((f.flagWord & fresult::kEndsTakenOut) == 0) AppendPlaceholder();
  } else if (ending == 'X') {
    // A length of 1 is the placeholder alone, which stays as the sign of an empty result.
    if ((f.flagWord & fresult::kPlaceholderFirst) && f.resultEnd - f.resultStart >= 2) {
      f.flagWord &= ~fresult::kPlaceholderFirst;
      m_currentBuilder->DeleteTextRange(f.resultStart + 1, f.resultStart + 1, 0, 0);
    }
  }
  ResetFormFieldResult();
}

// Removes the run of cell ends at the tail of the result from the field, leaving the characters in
// the text. With start 10, end 15 and cell ends 12, 14 and 15, the end drops to 13 and the marks
// of 14 and 15 are cleared; 12 lies inside the result and remains.
void CImport::TakeOutCellEnds() {
  ImportFieldState& f = m_fields;
  uint32_t& e = f.resultEnd;
  const uint32_t old = e;
  for (size_t k = f.cellEnds.size(); k > 0 && f.cellEnds[k - 1] == e && e > f.resultStart; --k) {
    --e;
    f.flagWord |= fresult::kEndsTakenOut;
  }
  if (e != old) m_currentBuilder->ClearFieldMarks(e + 1, old);
  f.cellEnds.clear();
}

// Covers the closing paragraph end of a cell that was not recorded as a cell end. It takes at most
// one, and none if TakeOutCellEnds already took some.
void CImport::ApplyTableRule() {
  ImportFieldState& f = m_fields;
  if (f.flagWord & fresult::kEndsTakenOut) return;
  uint32_t& e = f.resultEnd;
  if (InTableCell() && CurrentCellLastParagraph() == m_paragraphSerial && e > f.resultStart &&
      m_currentBuilder->CharAt(e) == kParagraphEnd) {
    m_currentBuilder->ClearFieldMarks(e, e);
    --e;
    f.flagWord |= fresult::kEndsTakenOut;
  }
}

void CImport::FinishTextField(bool contentControl) {
  ImportFieldState& f = m_fields;
  ParagraphBuilder& b = *m_currentBuilder;
  FlushCharacterFormat(0);
  const uint32_t id = f.currentId;
  if (id == 0) return FinishFormFieldEnding('R');
  f.placeholderWidth = kDefaultPlaceholderWidth;
  // References, because the helpers called below change resultEnd and the later comparisons need
  // the current value.
  const uint32_t& s = f.resultStart;
  uint32_t& e = f.resultEnd;
  if (b.Runs().empty() || b.Runs().back().fieldId != id || b.TextLength() == s) return FinishFormFieldEnding('E');
  e = b.TextLength();
  TakeOutCellEnds();
  if ((f.flagWord & fresult::kEndsTakenOut) && e == s) return FinishFormFieldEnding('E');
  uint32_t p = s, fieldId = id;
  if (f.flagWord & fresult::kPlaceholderFirst) {
    if (e - s == 1) return FinishFormFieldEnding('X');
    // Real content starts behind the placeholder: p is a 0-based offset, so with start 10 it
    // becomes 11 and the first content character is at position 12.
    p = s + 1;
    fieldId = 0;
  }
  ApplyTableRule();
  if (f.flagWord & fresult::kEndsTakenOut) {
    if (e == s) return FinishFormFieldEnding('E');
    if ((f.flagWord & fresult::kPlaceholderFirst) && e - s == 1) return FinishFormFieldEnding('X');
  }
  if (ReplaceShowingPlaceholder(contentControl, fieldId)) return FinishFormFieldEnding(e == s ? 'E' : 'X');
  if (e > s && b.CharAt(e) == kParagraphEnd && (f.flagWord & fresult::kEndsTakenOut) == 0 && InTableCell()) {
    if ((f.flagWord & fresult::kPlaceholderFirst) && e - s >= 3) {
      // The flag goes together with the character; left set, the 'X' ending would delete a
      // character of the content too.
      f.flagWord &= ~fresult::kPlaceholderFirst;
      b.DeleteTextRange(s + 1, s + 1, 0, 0);
    }
    // Whether this paragraph end closes the cell is not known yet. The id waits for
    // OnCellEndInField or for the next form field to settle it.
    SetPendingPlaceholder(id);
    return FinishFormFieldEnding('X');
  }
  if (contentControl || !ReplaceEnSpaces(p, fieldId)) return FinishFormFieldEnding('X');
  FinishFormFieldEnding(e == s ? 'E' : 'X');
}

// Unlike a text field, a list result gives up its whole tail of paragraph ends, inside a table or
// not, and en spaces count as content.
void CImport::FinishListField(bool contentControl) {
  ImportFieldState& f = m_fields;
  ParagraphBuilder& b = *m_currentBuilder;
  FlushCharacterFormat(0);
  const uint32_t id = f.currentId;
  if (id == 0) return FinishFormFieldEnding('R');
  f.placeholderWidth = kDefaultPlaceholderWidth;
  const uint32_t& s = f.resultStart;
  uint32_t& e = f.resultEnd;
  if (b.Runs().empty() || b.Runs().back().fieldId != id || b.TextLength() == s) return FinishFormFieldEnding('E');
  e = b.TextLength();
  TakeOutCellEnds();
  if ((f.flagWord & fresult::kEndsTakenOut) && e == s) return FinishFormFieldEnding('E');
  uint32_t fieldId = id;
  if (f.flagWord & fresult::kPlaceholderFirst) {
    if (e - s == 1) return FinishFormFieldEnding('X');
    fieldId = 0;
  }
  // Trailing paragraph ends stay in the text but leave the field.
  const uint32_t old = e;
  while (e > s && b.CharAt(e) == kParagraphEnd) --e;
  if (e != old) {
    b.ClearFieldMarks(e + 1, old);
    if (e == s) return FinishFormFieldEnding('E');
    if ((f.flagWord & fresult::kPlaceholderFirst) && e - s == 1) return FinishFormFieldEnding('X');
  }
  if (ReplaceShowingPlaceholder(contentControl, fieldId) && e == s) return FinishFormFieldEnding('E');
  FinishFormFieldEnding('X');
}

void CImport::FinishLegacyDateField() {
  ImportFieldState& f = m_fields;
  ParagraphBuilder& b = *m_currentBuilder;
  FlushCharacterFormat(0);
  const uint32_t id = f.currentId;
  if (id == 0) return FinishFormFieldEnding('R');
  f.placeholderWidth = kDefaultPlaceholderWidth;
  const uint32_t& s = f.resultStart;
  uint32_t& e = f.resultEnd;
  // An empty result does not finish here as in the other fields: the date record needs a run of
  // the field to read the language from.
  if (b.Runs().empty() || b.Runs().back().fieldId != id || b.TextLength() == s) AppendPlaceholder();
  // The data: the default text read as a date in the language of the field's first run,
  // then the format text.
  const FieldRuns runs = b.FindFieldRuns(id);
  if (!runs.Found()) ThrowError(err::kInternal);
  uint32_t language = b.Runs()[runs.firstRun - 1].language;
  if (language == 0) language = 2048;
  const std::u16string& text = f.formField.defaultText;
  const uint64_t fileTime = text.empty() ? 0 : platform::ParseDateText(text, language);
  f.record.id = id;
  f.record.kind = fieldkind::kDate;
  f.record.value = 0;
  // Layout: 8 bytes of time, low byte first and 0 without a default text, then the format in
  // 16-bit units, low byte first, then a zero unit. A format of 10 units makes 8 + 20 + 2 = 30
  // bytes.
  f.record.data.assign(8, 0);
  StoreLE64(f.record.data.data(), fileTime);
  for (char16_t c : f.formField.format) {
    f.record.data.push_back(static_cast<uint8_t>(c & 0xFF));
    f.record.data.push_back(static_cast<uint8_t>(c >> 8));
  }
  f.record.data.push_back(0);
  f.record.data.push_back(0);
  AddFieldData(f.typedFieldType);
  // Read only now, since an appended placeholder has lengthened the text.
  e = b.TextLength();
  TakeOutCellEnds();
  if ((f.flagWord & fresult::kEndsTakenOut) && e == s) return FinishFormFieldEnding('R');
  uint32_t p = s, fieldId = id;
  if (f.flagWord & fresult::kPlaceholderFirst) {
    if (e - s == 1) return FinishFormFieldEnding('X');
    p = s + 1;
    fieldId = 0;
  }
  const uint32_t old = e;
  while (e > s && b.CharAt(e) == kParagraphEnd) --e;
  if (e != old) {
    b.ClearFieldMarks(e + 1, old);
    if (e == s) return FinishFormFieldEnding('E');
    if ((f.flagWord & fresult::kPlaceholderFirst) && e - s == 1) return FinishFormFieldEnding('X');
  }
  if (ReplaceEnSpaces(p, fieldId) && e == s) return FinishFormFieldEnding('E');
  FinishFormFieldEnding('X');
}

// Reduces the result to a single box character inside the field. An empty result gets the
// unchecked one, a first character that is neither box becomes unchecked, and what follows stays
// in the text but leaves the field.
void CImport::FinishCheckBoxField() {
  ImportFieldState& f = m_fields;
  ParagraphBuilder& b = *m_currentBuilder;
  auto appendBox = [&] {
    f.flagWord &= ~fresult::kFollowed;
    AppendCharacter(f.uncheckedChar, true);
    FinishFormFieldEnding('R');
  };
  FlushCharacterFormat(0);
  const uint32_t id = f.currentId;
  if (id == 0) return FinishFormFieldEnding('R');
  const uint32_t& s = f.resultStart;
  uint32_t& e = f.resultEnd;
  if (b.Runs().empty() || b.Runs().back().fieldId != id || b.TextLength() == s) return appendBox();
  e = b.TextLength();
  TakeOutCellEnds();
  const bool takenOut = (f.flagWord & fresult::kEndsTakenOut) != 0;
  if (takenOut && e == s) return appendBox();
  if (!takenOut) {
    ApplyTableRule();
    if (e == s) return appendBox();
  }
  if (f.flagWord & fresult::kPlaceholderFirst) {
    f.flagWord &= ~fresult::kPlaceholderFirst;
    if (e - s == 1) {
      // The lone placeholder is overwritten in place, so the field keeps its run; the run's
      // placeholder width is then reset because the character is now a box.
      b.SetCharAt(s + 1, f.uncheckedChar);
      const FieldRuns runs = b.FindFieldRuns(id);
      if (runs.Found()) b.SetPlaceholderWidth(runs.firstRun - 1, 0);
      return FinishFormFieldEnding('R');
    }
    b.DeleteTextRange(s + 1, s + 1, 0, 0);
  }
  const char16_t at = b.CharAt(s + 1);
  if (at != f.checkedChar && at != f.uncheckedChar) b.SetCharAt(s + 1, f.uncheckedChar);
  if (e > s + 1) b.ClearFieldMarks(s + 2, e);
  FinishFormFieldEnding('R');
}

// True if the content from offset p on is nothing but en spaces, which then shrink to one
// placeholder. With start 10, end 15 and no placeholder, position 11 is overwritten and 12 to 15
// are deleted. Empty content returns false.
bool CImport::ReplaceEnSpaces(uint32_t p, uint32_t fieldId) {
  ImportFieldState& f = m_fields;
  ParagraphBuilder& b = *m_currentBuilder;
  const uint32_t s = f.resultStart;
  const uint32_t e = f.resultEnd;
  if (p >= e) return false;
  for (uint32_t i = p; i < e; ++i)
    if (b.CharAt(i + 1) != kEnSpace) return false;
  const uint32_t n = e - p;
  if (f.flagWord & fresult::kPlaceholderFirst) {
    b.DeleteTextRange(p + 1, e, 0, fieldId);
  } else {
    b.SetCharAt(s + 1, kPlaceholder);
    f.flagWord |= fresult::kPlaceholderFirst;
    if (e > s + 1) b.DeleteTextRange(s + 2, e, 0, fieldId);
  }
  const FieldRuns runs = b.FindFieldRuns(f.currentId);
  if (runs.Found()) {
    const RunRecord& first = b.Runs()[runs.firstRun - 1];
    // The width is half of |h| times the number of spaces: h = -240 with 5 spaces gives 600. Zero
    // keeps the width set before. The wider types let -32768 be negated and the product exceed 16
    // bits before the cap.
    const int16_t h = static_cast<int16_t>(LoadLE16(b.CharacterFormats().At(first.formatIndex).data()));
    if (h != 0) {
      // The width of the en spaces it stands for, as far as 16 bits reach.
      const uint64_t width = uint64_t{static_cast<uint32_t>(h < 0 ? -int32_t{h} : h)} * n / 2;
      f.placeholderWidth = static_cast<uint32_t>(std::min<uint64_t>(width, 0xFFFF));
    }
    b.SetPlaceholderWidth(runs.firstRun - 1, static_cast<uint16_t>(std::min<uint32_t>(f.placeholderWidth, 0xFFFF)));
  }
  return true;
}

// False means the text was left as it was, either because no placeholder text is showing or
// because the range touches a section boundary; the callers then treat it as ordinary content.
bool CImport::ReplaceShowingPlaceholder(bool contentControl, uint32_t fieldId) {
  if (!contentControl || !ShowingPlaceholder()) return false;
  ImportFieldState& f = m_fields;
  ParagraphBuilder& b = *m_currentBuilder;
  const uint32_t s = f.resultStart;
  uint32_t e = f.resultEnd;
  // The placeholder text may run over several paragraphs; it stays when removing it would
  // take a section's start or end with it.
  auto remove = [&](uint32_t from, uint32_t to) {  // 0-based from..to - 1
    if (to > from) b.DeleteTextRange(from + 1, to, 0, fieldId);
  };
  if (f.flagWord & fresult::kPlaceholderFirst) {
    const char16_t lastChar = b.CharAt(e);
    if ((f.flagWord & fresult::kEndsTakenOut) || (lastChar != kParagraphEnd && lastChar != 0)) {
      if (e > s + 1 && b.CrossesSection(s + 2, e)) return false;
      remove(s + 1, e);
    } else if (e > s + 2) {
      if (b.CrossesSection(s + 2, e - 1)) return false;
      // The closing paragraph end stays in the text, so the result end steps in front of it before
      // the deletion: with start 10 and end 15, the end becomes 14 and 12 to 14 go.
      f.resultEnd = e - 1;
      remove(s + 1, e - 1);
    }
  } else {
    if (e > s + 1 && b.CrossesSection(s + 2, e)) return false;
    // Overwriting the first character instead of deleting everything leaves the field a run, which
    // the width below needs. The section check comes before it so that a refusal changes nothing.
    b.SetCharAt(s + 1, kPlaceholder);
    f.flagWord |= fresult::kPlaceholderFirst;
    remove(s + 1, e);
    const FieldRuns runs = b.FindFieldRuns(f.currentId);
    if (runs.Found()) b.SetPlaceholderWidth(runs.firstRun - 1, kDefaultPlaceholderWidth);
  }
  return true;
}

}  // namespace kw
