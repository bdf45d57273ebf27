// Content controls in the structure pass: every w:sdt of the story gets a record with its
// properties (w:sdtPr), and before its content is walked the record is decided: captured
// as markup in a typed field, made a host form field, or imported plainly.
#include <array>

#include "import/import.h"
#include "import/recorded_groups.h"
#include "util/sorted_table.h"
#include "util/value_parsers.h"

namespace kw {

namespace {

using namespace std::string_view_literals;

// What a record keeps is the index in these lists. ContentControlLockFlags depends on the order of
// the lock values: 0 contentLocked, 1 sdtContentLocked, 2 sdtLocked, 3 unlocked.
constexpr std::array kLockValues{u"contentLocked"sv, u"sdtContentLocked"sv, u"sdtLocked"sv, u"unlocked"sv};
constexpr std::array kAppearanceValues{u"boundingBox"sv, u"hidden"sv, u"tags"sv};
constexpr std::array kCalendarValues{u"gregorian"sv,          u"gregorianArabic"sv,    u"gregorianMeFrench"sv,
                                     u"gregorianUs"sv,        u"gregorianXlitEnglish"sv, u"gregorianXlitFrench"sv,
                                     u"hebrew"sv,             u"hijri"sv,              u"japan"sv,
                                     u"korea"sv,              u"none"sv,               u"saka"sv,
                                     u"taiwan"sv,             u"thai"sv};
static_assert(IsSortedOrdinal(kLockValues) && IsSortedOrdinal(kAppearanceValues) && IsSortedOrdinal(kCalendarValues));

constexpr uint32_t kFirstControlFieldType = 98;  // SDTCELL; then SDTRUN, SDTBLOCK, SDTROW by level

bool InW14(int32_t ns) { return ns == Id(Ns::Word2010); }
bool InW15(int32_t ns) { return ns == Id(Ns::Word2012); }

}  // namespace

// Sets what DecideContentControl needs to know about a type: whether it can become a host form
// field at all, and whether it is text, which may do so even around table rows. When a control has
// several type elements, the last one read wins, because both flags are set anew each time.
void ContentControlRecord::SetType(El element) {
  type = static_cast<uint32_t>(Id(element));
  switch (element) {
    case El::richText:
    case El::text:
      hostCapable = 1;
      textLike = 1;
      break;
    case El::checkbox:
    case El::comboBox:
    case El::dropDownList:
    case El::date:
      hostCapable = 1;
      textLike = 0;
      break;
    default:
      hostCapable = 0;
      textLike = 0;
      break;
  }
}

// Opens a record for the w:sdt just met and makes it the current one, so that the property readers
// and nested controls find it. PopContentControlPrepass undoes this at the end of the element.
void CImport::PushContentControlPrepass(uint32_t level) {
  ImportControlState& c = m_controls;
  ++c.depth;
  ContentControlRecord r;
  r.parent = c.current;
  r.level = level;
  r.fieldType = kFirstControlFieldType + level;
  r.depth = c.depth;
  r.index = static_cast<uint32_t>(c.records.size());
  // The content pass finds the record again by this number, so both passes have to count the start
  // of elements in the same way.
  r.serial = m_startCount;
  const uint32_t index = r.index;
  // The vector may move its records when it grows. That is why parents, children and the current
  // control are kept as indices, and why no reference to a record may be held across this call.
  c.records.push_back(std::move(r));
  if (c.current != ContentControlRecord::kNoRecord) c.records[c.current].children.push_back(index);
  if (c.openByDepth.size() < size_t{c.depth} + 1) c.openByDepth.resize(size_t{c.depth} + 1, ContentControlRecord::kNoRecord);
  c.openByDepth[c.depth] = index;
  c.current = index;
  SaxHandler children = nullptr;
  switch (level) {
    case sdtlevel::kCell:
      children = Handler(&CImport::ReadSdtCellPrepass);
      break;
    case sdtlevel::kRun:
      children = Handler(&CImport::ReadSdtRunPrepass);
      break;
    case sdtlevel::kRow:
      children = Handler(&CImport::ReadSdtRowPrepass);
      break;
    default:
      children = Handler(&CImport::ReadSdtBlockPrepass);
      break;
  }
  InstallChildHandler(children, Handler(&CImport::PopContentControlPrepass));
}

// Restores the enclosing control as the current one. A w:sdt without content, or without
// properties, may reach this point undecided and gets its decision here.
void CImport::PopContentControlPrepass() {
  ImportControlState& c = m_controls;
  if (c.current >= c.records.size()) return;
  if (!c.records[c.current].finished) FinishSdtProperties();
  ContentControlRecord& r = c.records[c.current];
  // Marks the content as fully walked; only such controls are decided again when a later sibling
  // turns out to be a host field.
  r.ended = 1;
  if (c.depth < c.openByDepth.size()) c.openByDepth[c.depth] = ContentControlRecord::kNoRecord;
  if (c.depth > 0) --c.depth;
  c.current = r.parent;
}

// The children of a w:sdt in the structure pass: its properties, then its content walked
// as the level's content.
void CImport::ReadSdtPrepassChild(SaxHandler contentHandler) {
  const int32_t el = WordElement();
  if (el == Id(El::sdtPr)) {
    // The decision is made at the end of w:sdtPr, when all the properties are known.
    InstallChildHandler(Handler(&CImport::ReadSdtPr), Handler(&CImport::FinishSdtProperties));
  } else if (el == Id(El::sdtContent)) {
    // A control without w:sdtPr has to be decided before its content is walked, since nested
    // controls look at their parent's action.
    if (m_controls.current < m_controls.records.size() && !m_controls.records[m_controls.current].finished)
      FinishSdtProperties();
    InstallChildHandler(contentHandler, Handler(&CImport::RestoreParentHandler));
  }
}

// The four variants differ only in the handler for the children of w:sdtContent, which must suit
// the place of the control.
void CImport::ReadSdtBlockPrepass() { ReadSdtPrepassChild(Handler(&CImport::PrepassBlock)); }
void CImport::ReadSdtRunPrepass() { ReadSdtPrepassChild(Handler(&CImport::PrepassInline)); }
// A control around cells holds row content, one around rows table content.
void CImport::ReadSdtCellPrepass() { ReadSdtPrepassChild(Handler(&CImport::PrepassRowChild)); }
void CImport::ReadSdtRowPrepass() { ReadSdtPrepassChild(Handler(&CImport::PrepassTableChild)); }

// Called for each child of w:sdtPr, and again for the children of w:placeholder. The namespace
// selects the group of names first, because the later extensions define elements of their own. The
// current record may be held by reference here, as reading attributes adds no records.
void CImport::ReadSdtPr() {
  ImportControlState& c = m_controls;
  if (c.current >= c.records.size()) return;
  ContentControlRecord& r = c.records[c.current];
  const ElementFrame& frame = CurrentFrame();
  const int32_t ns = frame.nsId;
  const int32_t el = frame.elementId;
  // The w:val of the element when it is in a w namespace.
  auto wordVal = [&](std::u16string& out) {
    // Stops at the first match and leaves the target unchanged when there is none, so a missing
    // w:val keeps the earlier text.
    while (NextAttribute()) {
      if (m_cursor.id == Id(At::val) && IsWordNamespaceId(m_cursor.nsId)) {
        out = m_cursor.value;
        return true;
      }
    }
    return false;
  };
  if (IsWordNamespaceId(ns)) {
    switch (static_cast<El>(el)) {
      case El::alias:
        wordVal(r.alias);
        break;
      case El::tag:
        wordVal(r.tag);
        break;
      case El::id:
        if (ReadValInteger(INT32_MIN)) r.id = ValInteger();
        break;
      case El::label:
        if (ReadValInteger(INT32_MIN)) r.label = ValInteger();
        break;
      case El::tabIndex:
        if (ReadValUnsigned(0xFFFFFFFFu)) r.tabIndex = ValUnsigned();
        break;
      case El::lock:
        // A missing or empty value keeps the lock as it was; an unknown name gives a negative
        // index, which yields no lock flags later.
        if (FindAttribute(At::val) && !m_cursor.value.empty())
          r.lock = FindSortedName(std::u16string_view(m_cursor.value), kLockValues);
        break;
      case El::placeholder:
        // The same reader is installed for the children, which is how w:docPart gets here; the
        // ancestor test in its case tells whether it lies in a placeholder.
        InstallChildHandler(Handler(&CImport::ReadSdtPr), Handler(&CImport::RestoreParentHandler));
        break;
      case El::docPart:
        // Only inside w:placeholder (w:docPartList and w:docPartObj are read as types).
        if (GetAncestorElement(true) == Id(El::placeholder)) wordVal(r.placeholder);
        break;
      case El::showingPlcHdr:
        r.showingPlaceholder = ReadValOnOff() ? 1 : 0;
        break;
      case El::temporary:
        r.temporary = ReadValOnOff() ? 1 : 0;
        break;
      case El::dataBinding:
        while (NextAttribute()) {
          if (!IsWordNamespaceId(m_cursor.nsId)) continue;
          if (m_cursor.id == Id(At::prefixMappings)) r.prefixMappings = m_cursor.value;
          else if (m_cursor.id == Id(At::xpath)) r.xpath = m_cursor.value;
          else if (m_cursor.id == Id(At::storeItemID)) r.storeItemId = m_cursor.value;
        }
        break;
      case El::bibliography:
      case El::citation:
      case El::docPartList:
      case El::docPartObj:
      case El::equation:
      case El::group:
      case El::picture:
      case El::richText:
        r.SetType(static_cast<El>(el));
        break;
      case El::comboBox:
      case El::dropDownList:
        r.SetType(static_cast<El>(el));
        while (NextAttribute())
          if (m_cursor.id == Id(At::lastValue) && IsWordNamespaceId(m_cursor.nsId)) r.lastValue = m_cursor.value;
        InstallChildHandler(Handler(&CImport::ReadSdtListItem), Handler(&CImport::RestoreParentHandler));
        break;
      case El::date:
        r.SetType(El::date);
        while (NextAttribute())
          if (m_cursor.id == Id(At::fullDate) && IsWordNamespaceId(m_cursor.nsId)) r.fullDate = m_cursor.value;
        InstallChildHandler(Handler(&CImport::ReadSdtDateChild), Handler(&CImport::RestoreParentHandler));
        break;
      case El::text:
        r.SetType(El::text);
        while (NextAttribute()) {
          if (m_cursor.id != Id(At::multiLine) || !IsWordNamespaceId(m_cursor.nsId)) continue;
          bool on = true;
          // A value that cannot be parsed counts as on.
          if (!ParseStOnOff(m_cursor.value, on)) on = true;
          r.multiLine = on ? 1 : 0;
        }
        break;
      default:
        break;
    }
    return;
  }
  if (InW14(ns)) {
    if (el == Id(El::checkbox)) {
      r.SetType(El::checkbox);
      // The defaults are set before the children are read, so a control that names only one of its
      // two states keeps the usual ballot box, U+2612 or U+2610, for the other.
      r.checkedFont = r.uncheckedFont = u"MS Gothic";
      r.checkedCharacter = 0x2612;
      r.uncheckedCharacter = 0x2610;
      r.checked = 0;
      InstallChildHandler(Handler(&CImport::ReadSdtCheckboxChild), Handler(&CImport::RestoreParentHandler));
    } else if (el == Id(El::entityPicker)) {
      r.SetType(El::entityPicker);
    }
    return;
  }
  if (InW15(ns)) {
    switch (static_cast<El>(el)) {
      case El::repeatingSection:
      case El::repeatingSectionItem:
        r.SetType(static_cast<El>(el));
        break;
      case El::appearance:
        while (NextAttribute())
          if (m_cursor.id == Id(At::val) && InW15(m_cursor.nsId))
            r.appearance = FindSortedName(std::u16string_view(m_cursor.value), kAppearanceValues);
        break;
      case El::color:
        while (NextAttribute()) {
          if (!IsWordNamespaceId(m_cursor.nsId)) continue;
          if (m_cursor.id == Id(At::val)) {
            uint32_t rgb = 0;
            // Turns RRGGBB into the order 0x00BBGGRR: FF8000 becomes 0x0080FF. A value that does
            // not parse leaves the colour unchanged.
            if (ParseHex(m_cursor.value, rgb, 6))
              r.colour = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
          } else if (m_cursor.id == Id(At::themeColor)) {
            const int32_t i = FindSortedName(std::u16string_view(m_cursor.value), vals::kThemeColor);
            r.themeColour = i < 0 ? vals::kThemeColorNone : static_cast<uint32_t>(i);
          } else if (m_cursor.id == Id(At::themeShade) || m_cursor.id == Id(At::themeTint)) {
            uint32_t v = 0;
            if (ParseHex(m_cursor.value, v, 2))
              (m_cursor.id == Id(At::themeShade) ? r.themeShade : r.themeTint) = static_cast<int32_t>(v);
          }
        }
        break;
      case El::webExtensionCreated:
        r.webExtensionCreated = ReadValOnOff() ? 1 : 0;
        break;
      case El::webExtensionLinked:
        r.webExtensionLinked = ReadValOnOff() ? 1 : 0;
        break;
      default:
        break;
    }
  }
}

void CImport::ReadSdtListItem() {
  ImportControlState& c = m_controls;
  if (c.current >= c.records.size() || WordElement() != Id(El::listItem)) return;
  SdtListItem item;
  while (NextAttribute()) {
    if (!IsWordNamespaceId(m_cursor.nsId)) continue;
    if (m_cursor.id == Id(At::displayText)) item.displayText = m_cursor.value;
    else if (m_cursor.id == Id(At::value)) item.value = m_cursor.value;
  }
  // Added even when both texts are empty, so the list keeps the order and number of the items in
  // the document; BeginControlHostField decides how empty display texts are treated.
  c.records[c.current].listItems.push_back(std::move(item));
}

void CImport::ReadSdtDateChild() {
  ImportControlState& c = m_controls;
  if (c.current >= c.records.size()) return;
  ContentControlRecord& r = c.records[c.current];
  const int32_t el = WordElement();
  if (el != Id(El::dateFormat) && el != Id(El::calendar)) return;
  while (NextAttribute()) {
    if (m_cursor.id != Id(At::val) || !IsWordNamespaceId(m_cursor.nsId)) continue;
    if (el == Id(El::dateFormat)) {
      r.dateFormat = m_cursor.value;
    } else if (!m_cursor.value.empty()) {
      const int32_t i = FindSortedName(std::u16string_view(m_cursor.value), kCalendarValues);
      // Unlike the lock, an unknown calendar name leaves the earlier value in place.
      if (i >= 0) r.calendar = static_cast<uint32_t>(i);
    }
  }
}

void CImport::ReadSdtCheckboxChild() {
  ImportControlState& c = m_controls;
  if (c.current >= c.records.size()) return;
  ContentControlRecord& r = c.records[c.current];
  const ElementFrame& frame = CurrentFrame();
  if (!InW14(frame.nsId)) return;
  if (frame.elementId == Id(El::checked)) {
    r.checked = ReadValOnOff() ? 1 : 0;
    return;
  }
  const bool checkedState = frame.elementId == Id(El::checkedState);
  if (!checkedState && frame.elementId != Id(El::uncheckedState)) return;
  while (NextAttribute()) {
    if (!InW14(m_cursor.nsId)) continue;
    if (m_cursor.id == Id(At::font)) {
      (checkedState ? r.checkedFont : r.uncheckedFont) = m_cursor.value;
    } else if (m_cursor.id == Id(At::val)) {
      uint32_t ch = 0;
      // Zero is refused along with unreadable text, so the default character stays instead of a
      // NUL.
      if (ParseHex(m_cursor.value, ch, 4) && ch != 0) (checkedState ? r.checkedCharacter : r.uncheckedCharacter) = ch;
    }
  }
}

// ---- The decision -------------------------------------------------------------------------

void CImport::FinishSdtProperties() {
  ImportControlState& c = m_controls;
  if (c.current >= c.records.size()) return;
  ContentControlRecord& r = c.records[c.current];
  if (r.finished) return;
  // Set before deciding, and tested above, so that the end of w:sdtPr, the start of the content
  // and the end of the control can each call this while the decision is made once.
  r.finished = 1;
  DecideContentControl(r);
}

// Chooses the action from the control's own type and its parent's action, which is already settled
// because parents are decided before their content is walked. A control that becomes a host field
// also changes the controls around it, and through them some that were decided earlier.
void CImport::DecideContentControl(ContentControlRecord& r) {
  auto& records = m_controls.records;
  // A date control around a table row, for example, is not convertible, while a text control in
  // the same place is.
  const bool convertible =
      m_fields.hostFormFields && r.hostCapable && (r.textLike || r.level != sdtlevel::kRow);
  auto keptOrNot = [&](const ContentControlRecord& x) {
    return IsFieldTypeKept(x.fieldType) ? sdtaction::kCapture : sdtaction::kNotKept;
  };
  if (r.parent == ContentControlRecord::kNoRecord) {
    r.action = convertible ? sdtaction::kHostField : keptOrNot(r);
    return;
  }
  const uint32_t parentAction = records[r.parent].action;
  // The whole content is the result of the outer form field, so a control in it gets no field of
  // its own, whatever its type.
  if (parentAction == sdtaction::kHostField || parentAction == sdtaction::kInHostField) {
    r.action = sdtaction::kInHostField;
    return;
  }
  if (!convertible) {
    // Under a plain parent the control is judged as if it were outermost. Under a captured one it
    // is already part of that markup, and under one that is not kept it is not kept either.
    if (parentAction == sdtaction::kPlain) r.action = keptOrNot(r);
    else if (parentAction == sdtaction::kCapture || parentAction == sdtaction::kInCaptured) r.action = sdtaction::kInCaptured;
    else r.action = sdtaction::kNotKept;
    return;
  }
  // A host field inside controls: they cannot keep their markup around it, so they become
  // plain, and the ended controls that lay inside a captured one are decided again.
  r.action = sdtaction::kHostField;
  std::vector<uint32_t> changed;  // records whose action left 1 or 3 (or became 5)
  uint32_t top = r.parent;
  // Walks to the outermost control. Take a captured A holding B and, inside B, a checkbox: the
  // checkbox becomes the host field, A and B become plain, and both are queued because their other
  // children counted on A's markup.
  for (uint32_t a = r.parent; a != ContentControlRecord::kNoRecord; a = records[a].parent) {
    top = a;
    ContentControlRecord& anc = records[a];
    if (anc.action == sdtaction::kNotKept) continue;
    if (anc.action == sdtaction::kCapture || anc.action == sdtaction::kInCaptured) changed.push_back(a);
    anc.action = sdtaction::kPlain;
  }
  // Below an outermost control that is not kept, nothing was captured, so there is nothing to
  // decide again.
  if (records[top].action == sdtaction::kNotKept) return;
  // Only controls inside a captured one need a new decision: those directly inside a
  // control whose action has just changed, and, below a control that now is not kept,
  // those inside it. A control that holds a host field stays plain.
  while (!changed.empty()) {
    const uint32_t p = changed.back();
    changed.pop_back();
    const uint32_t pa = records[p].action;
    for (uint32_t ci : records[p].children) {
      ContentControlRecord& child = records[ci];
      // Skips controls still open, which are on the path just made plain, and those whose action
      // did not depend on a captured ancestor.
      if (!child.ended || child.action != sdtaction::kInCaptured) continue;
      if (pa == sdtaction::kCapture || pa == sdtaction::kInCaptured) continue;
      child.action = pa == sdtaction::kNotKept ? sdtaction::kNotKept : keptOrNot(child);
      // Only a child that is not kept is queued, since its own children must follow it. If it is
      // captured instead, they stay inside its markup and their action remains right.
      if (child.action == sdtaction::kNotKept) changed.push_back(ci);
    }
  }
}

uint8_t CImport::ContentControlLockFlags(const ContentControlRecord& r) const {
  // Bit 1 forbids deleting the field, bit 2 comes from the two locks on the content;
  // sdtContentLocked has both and gives 3. Any other index, including a negative one, gives 0.
  auto flagsOf = [](int32_t lock) -> uint8_t { return lock == 0 ? 2 : lock == 1 ? 3 : lock == 2 ? 1 : 0; };
  uint8_t flags = flagsOf(r.lock);
  if (flags & 1) return flags;
  // The flag that the field cannot be deleted comes from enclosing controls too.
  const auto& records = m_controls.records;
  // Ends at a parent index outside the records. Only bit 1 is inherited: a contentLocked control
  // (2) inside an sdtLocked one gives 3, but an outer content lock adds no bit 2.
  for (uint32_t a = r.parent; a < records.size(); a = records[a].parent) {
    if (flagsOf(records[a].lock) & 1) return static_cast<uint8_t>(flags | 1);
  }
  return flags;
}

}  // namespace kw
