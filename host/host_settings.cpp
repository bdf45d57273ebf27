// The settings record: checked access, texts behind its pointers, and what the two
// conversions read from it.
#include "host/host_settings.h"

#include <algorithm>
#include <cstdio>

#include "frame/byte_cursor.h"
#include "frame/global_block.h"
#include "frame/host_pointer.h"
#include "platform/host_window.h"
#include "util/sorted_table.h"
#include "util/text_helpers.h"
#include "util/xml_char_escapes.h"

namespace kw {

namespace {
// Units before the NUL, through the guarded length of util (every byte checked readable);
// code 1 when unreadable or when there is no NUL within maxUnits.
size_t GuardedLength(const uint8_t* p, size_t maxUnits) {
  // The limit is one unit above maxUnits, so a text of exactly maxUnits units still has its NUL
  // found: 256 gives a limit of 257. The clamp keeps the + 1 from wrapping and the limit below the
  // 0xFFFFFFFF tested below.
  uint32_t limit = static_cast<uint32_t>(std::min<size_t>(maxUnits, 0xFFFFFFF0u)) + 1;
  uint32_t n = SafeWcsNLen(reinterpret_cast<const char16_t*>(p), limit);
  if (n == 0xFFFFFFFFu || n > maxUnits) ThrowError(err::kBadArgument);
  return n;
}
}  // namespace

std::u16string ReadHostText(const void* text, size_t maxUnits) {
  if (!text) return {};
  const auto* p = static_cast<const uint8_t*>(text);
  size_t n = GuardedLength(p, maxUnits);
  // The reader covers the n measured units only, without the NUL.
  ByteReader r(p, 2 * n);
  return r.U16String(n);
}

void ReadHostSecretText(const void* text, size_t maxUnits, SecretU16String& out) {
  // Cleared before anything can throw, so a null pointer or an unreadable text leaves no earlier
  // secret in `out`.
  out.Clear();
  if (!text) return;
  const auto* p = static_cast<const uint8_t*>(text);
  size_t n = GuardedLength(p, maxUnits);
  // Exactly sized once: no regrowth leaves a copy behind.
  out.Value().reserve(n);
  for (size_t i = 0; i < n; ++i) out.Value().push_back(static_cast<char16_t>(LoadLE16(p + 2 * i)));
}

// The members are set only after both checks pass. A null record keeps their defaults: reads then
// give 0 and writes throw, even when kReadWrite was asked for.
HostSettings::HostSettings(void* record, Access access) {
  if (!record) return;
  if (IsBadReadBlock(record, settings::kSize)) ThrowError(err::kBadArgument);
  if (access == Access::kReadWrite && IsBadWriteBlock(record, settings::kSize)) ThrowError(err::kBadArgument);
  m_record = static_cast<uint8_t*>(record);
  m_writable = access == Access::kReadWrite;
}

// Without a record the value is 0, so an absent record looks like one with no option or flag set.
// U32 and U64 do the same.
uint16_t HostSettings::U16(size_t off) const {
  if (!m_record) return 0;
  return ByteReader(m_record, settings::kSize, err::kInternal).U16At(off);
}
uint32_t HostSettings::U32(size_t off) const {
  if (!m_record) return 0;
  return ByteReader(m_record, settings::kSize, err::kInternal).U32At(off);
}
uint64_t HostSettings::U64(size_t off) const {
  // An offset whose 8 bytes don't fit gives 0 here, which the pointer and handle readers take as
  // "none". The matching SetU64 throws instead.
  if (!m_record || !InRange(settings::kSize, off, 8)) return 0;
  return LoadLE64(m_record + off);
}
void HostSettings::SetU16(size_t off, uint16_t v) {
  // No separate null check is needed: the constructor makes m_writable true only together with a
  // non-null m_record.
  if (!m_writable) ThrowError(err::kInternal);
  ByteWriter(m_record, settings::kSize).U16At(off, v);
}
void HostSettings::SetU32(size_t off, uint32_t v) {
  if (!m_writable) ThrowError(err::kInternal);
  ByteWriter(m_record, settings::kSize).U32At(off, v);
}
void HostSettings::SetU64(size_t off, uint64_t v) {
  if (!m_writable || !InRange(settings::kSize, off, 8)) ThrowError(err::kInternal);
  StoreLE64(m_record + off, v);
}

QxWindow HostSettings::HostWindow() const {
  QxWindow w = U64(settings::kHostWindow);
  return IsHostWindow(w) ? w : 0;
}

// An absent record and a null pointer both end as address 0 and so as an empty text; a caller that
// must tell them apart asks Present() first.
std::u16string HostSettings::Text(size_t off, size_t maxUnits) const {
  return ReadHostText(reinterpret_cast<const void*>(static_cast<uintptr_t>(U64(off))), maxUnits);
}

void HostSettings::SecretText(size_t off, SecretU16String& out, size_t maxUnits) const {
  ReadHostSecretText(reinterpret_cast<const void*>(static_cast<uintptr_t>(U64(off))), maxUnits, out);
}

// The list carries no count, so it is walked text by text, each with its own length check. nullopt
// also stands for an absent record, since U64 gives 0 then.
std::optional<std::vector<std::u16string>> HostSettings::FieldNames() const {
  auto* p = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(U64(settings::kFieldNames)));
  if (!p) return std::nullopt;
  std::vector<std::u16string> names;
  for (;;) {
    std::u16string name = ReadHostText(p, settings::kMaxFieldNameUnits);
    if (name.empty()) break;
    // Tested after the end marker, so exactly kMaxFieldNames names followed by the empty text pass
    // and one name more throws.
    if (names.size() == settings::kMaxFieldNames) ThrowError(err::kBadArgument);
    // Steps over the name and its NUL: "ab" moves p by 6 bytes. This has to come before the move
    // below, after which name.size() can't be relied on.
    p += 2 * (name.size() + 1);
    names.push_back(std::move(name));
  }
  return names;
}

// Copies the texts out of host memory, so the result no longer depends on the host's pointers. Any
// text that fails its check throws and no partial result is returned.
ImportSettings ReadImportSettings(const HostSettings& s) {
  ImportSettings out;
  if (!s.Present()) return out;
  out.present = true;
  out.version = s.Version();
  out.hostWindow = s.HostWindow();
  out.optionWord = s.OptionWord();
  out.linkFolder = s.Text(settings::kLinkFolder);
  out.documentFolder = s.Text(settings::kDocumentFolder);
  out.documentPath = s.Text(settings::kDocumentPath);
  out.packageSize = s.U32(settings::kPackageSize);
  // Without the option the list pointer isn't followed at all, so a bad pointer there does no harm
  // and fieldNames stays nullopt.
  if (out.optionWord & settings::kKeepFields) out.fieldNames = s.FieldNames();
  return out;
}

// Both kinds of secret come from the same pointer field; the flags decide which string receives
// it. At most one of the two is filled, and both are emptied first so that a reused `out` keeps
// nothing from an earlier call.
void ReadExportProtection(const HostSettings& s, ExportProtection& out) {
  out.protectionText.Clear();
  out.password.Clear();
  out.hostFlags = 0;
  if (!s.Present()) return;
  uint32_t flags = s.ProtectionFlags();
  // The text flag wins over the ignore flag: 0xC00 fills protectionText, 0x800 alone reads
  // nothing, and neither bit means a plain password.
  if (flags & settings::kProtectionIsText) {
    s.SecretText(settings::kProtectionText, out.protectionText);
  } else if (!(flags & settings::kProtectionIgnoreText)) {
    s.SecretText(settings::kProtectionText, out.password);
  }
  // Drops the two selector bits handled above: 0x520 becomes 0x120. If reading the secret throws,
  // hostFlags stays 0.
  out.hostFlags = flags & 0x3FF;
}

namespace {
// Two orders must hold at once: the position of each name is its type index (kBoolean to kString),
// and the names are sorted for the lookup in SetTypeName. The assertion below checks only the
// sorting.
constexpr std::array<std::u16string_view, 4> kCustomPropertyTypes{u"Boolean", u"Double", u"Int32", u"String"};
static_assert(IsSortedOrdinal(kCustomPropertyTypes));
}  // namespace

void CustomProperty::SetName(std::u16string_view text) {
  name.assign(text);
  TrimSpaces(name);
}

void CustomProperty::SetBoolean(bool value) {
  SetTypeIndex(kBoolean);
  valueType = ValueType::kBoolean;
  boolean = value;
  valueText = value ? u"True" : u"False";
}

void CustomProperty::SetStringType() {
  // Works on valueText in place, so the raw text must be assigned before this call.
  DecodeXmlCharEscapes(valueText, u'\x0002');
  SetTypeIndex(kString);
  valueType = ValueType::kString;
}

bool CustomProperty::SetTypeIndex(uint32_t index) {
  if (index > 3) return false;
  typeIndex = static_cast<int32_t>(index);
  typeName = kCustomPropertyTypes[index];
  return true;
}

bool CustomProperty::SetTypeName(std::u16string_view text) {
  const int32_t i = FindSortedName(text, kCustomPropertyTypes);
  return i >= 0 && SetTypeIndex(static_cast<uint32_t>(i));
}

// The type chooses the rule, so SetTypeIndex or SetTypeName must have succeeded first; with
// kNoType every text is refused.
bool CustomProperty::SetValueText(std::u16string_view text) {
  switch (typeIndex) {
    case kBoolean:
      if (text != u"False" && text != u"True") return false;
      valueType = ValueType::kBoolean;
      boolean = text == u"True";
      valueText.assign(text);
      return true;
    case kDouble:
    case kInt32:
      // Only emptiness is checked; the number is not parsed and its text is kept as given.
      if (text.empty()) return false;
      valueType = typeIndex == kDouble ? ValueType::kDouble : ValueType::kInt32;
      valueText.assign(text);
      return true;
    case kString:
      valueText.assign(text);
      // Escaping runs on the stored copy, the opposite direction to SetStringType.
      EncodeXmlCharEscapes(valueText, false);
      valueType = ValueType::kString;
      return true;
    default:
      return false;
  }
}

// The 4 are three U+0001 and the closing U+0000: "A", "Int32", "7" give 1 + 5 + 1 + 4 = 11 units.
// Blocks are sized from this, so it must change together with WriteHostText.
size_t CustomProperty::HostTextUnits() const { return name.size() + typeName.size() + valueText.size() + 4; }

void CustomProperty::WriteHostText(ByteWriter& out) const {
  out.U16String(name);
  out.U16(0x0001);
  out.U16String(typeName);
  // Two separators in a row leave the third field empty; ReadCustomPropertiesFromHost reads that
  // field and ignores it. The extra U+0000 that ends a whole list is not written here.
  out.U16(0x0001);
  out.U16(0x0001);
  out.U16String(valueText);
  out.U16(0);
}

// The texts stay, ClearStrings empties those. With the type index gone, SetValueText refuses until
// a type is set again.
void CustomProperty::ClearValue() {
  valueType = ValueType::kEmpty;
  boolean = false;
  typeIndex = kNoType;
  flag = 0;
}

void CustomProperty::ClearStrings() {
  name.clear();
  typeName.clear();
  valueText.clear();
}

namespace {
// The block's UTF-16 units (its size rounded down to whole units).
std::u16string BlockUnits(QxHandle block, size_t* byteSize = nullptr) {
  // Not owned: the handle stays the host's and is not freed when the holder goes.
  GlobalBlock holder(block, GlobalBlock::kNotOwned);
  size_t size = holder.Size();
  // Set before the early return, so the caller gets the size of an empty block too.
  if (byteSize) *byteSize = size;
  if (size == 0) return {};
  const auto* data = static_cast<const uint8_t*>(holder.Lock());
  ByteReader r(data, size);
  return r.U16String(size / 2);
}
}  // namespace

std::u16string ReadBlockText(QxHandle block) {
  std::u16string units = BlockUnits(block);
  // A global block can be larger than was asked for, so units after the NUL are not part of the
  // text.
  auto nul = units.find(u'\0');
  if (nul != std::u16string::npos) units.resize(nul);
  return units;
}

size_t ReadCustomPropertiesFromHost(std::vector<CustomProperty>& out, QxHandle block) {
  out.clear();
  if (!block) return 0;
  const std::u16string units = BlockUnits(block);
  if (units.size() < 6) return 0;
  const std::u16string_view all(units);
  // The units from `pos` up to the next U+0001; false at a U+0000 or the block's end.
  const auto field = [&all](size_t& pos, std::u16string_view& text) {
    // The set is built with an explicit length of 2 because it starts with U+0000, which would
    // otherwise end it at once.
    const size_t end = all.find_first_of(std::u16string_view(u"\x0000\x0001", 2), pos);
    if (end == std::u16string_view::npos || all[end] == 0) return false;
    text = all.substr(pos, end - pos);
    pos = end + 1;
    return true;
  };
  size_t pos = 0;
  for (;;) {
    CustomProperty p;
    std::u16string_view name, type, third;
    // The order matters: the type must be set before the value is checked. For "A", U+0001,
    // "Int32", U+0001, U+0001, "7", U+0000, U+0000 the fields end at 1, 7 and 8, and the value
    // spans unit 9.
    if (!field(pos, name) || !field(pos, type) || !p.SetTypeName(type) || !field(pos, third)) break;
    // The value ends at the next U+0000 or U+0001; the block's end ends the reading.
    const size_t end = all.find_first_of(std::u16string_view(u"\x0000\x0001", 2), pos);
    if (end == std::u16string_view::npos || !p.SetValueText(all.substr(pos, end - pos))) break;
    // A nameless property is dropped only after its type and value passed, so a bad one still ends
    // the reading.
    if (!name.empty()) {
      p.name.assign(name);
      out.push_back(std::move(p));
    }
    if (end + 1 >= all.size() || all[end + 1] == 0) break;
    pos = end + 1;
  }
  return out.size();
}

// Nothing in `info` is reset: an item the host doesn't supply keeps its value, and presence bits
// are only added.
void ReadDocumentInfoFromHost(const HostSettings& s, DocumentInfo& info, std::vector<CustomProperty>& properties) {
  if (!s.Present()) return;
  uint32_t options = s.OptionWord();
  if (options & settings::kTitleExchange) {
    QxHandle h = s.Handle(settings::kTitleBlock);
    // Two bytes hold just the NUL, so such a block has no title.
    if (h && GetGlobalSize(h) > 2) {
      std::u16string title = ReadBlockText(h);
      if (!title.empty()) {
        info.title = std::move(title);
        info.presence |= DocumentInfo::kTitle;
      }
    }
  }
  if (options & settings::kDocumentInfoExchange) {
    QxHandle h = s.Handle(settings::kDocumentInfoBlock);
    size_t size = 0;
    std::u16string units = h ? BlockUnits(h, &size) : std::u16string();
    // Six empty items with their zeros and the final zero make 7 units, 14 bytes; only a larger
    // block can carry something.
    if (size > 14) {
      std::vector<std::u16string> items;
      size_t pos = 0;
      // Empty items are kept, because an item is known only by its position.
      while (items.size() < 6 && pos < units.size()) {
        size_t end = units.find(u'\0', pos);
        if (end == std::u16string::npos) end = units.size();
        items.emplace_back(units.substr(pos, end - pos));
        pos = end + 1;
      }
      // Pads a short block, so the fixed indexes below always exist.
      items.resize(6);
      auto date = [&](const std::u16string& text, DateTime& out, uint32_t bit) {
        if (!text.empty() && out.ParseW3CDTF(text, DateTime::kZoneOptional)) info.presence |= bit;
      };
      auto text = [&](std::u16string& t, std::u16string& out, uint32_t bit) {
        if (t.empty()) return;
        out = std::move(t);
        info.presence |= bit;
      };
      date(items[0], info.created, DocumentInfo::kCreated);
      date(items[1], info.modified, DocumentInfo::kModified);
      text(items[2], info.creator, DocumentInfo::kCreator);
      text(items[3], info.subject, DocumentInfo::kSubject);
      text(items[4], info.application, DocumentInfo::kApplication);
      TabsToCommas(items[5]);
      text(items[5], info.keywords, DocumentInfo::kKeywords);
    }
  }
  if (options & settings::kCustomPropertyExchange) {
    QxHandle h = s.Handle(settings::kCustomPropertyBlock);
    // `properties` is emptied by the reader only, so without the option or a handle the caller's
    // list stays as it was.
    if (h && ReadCustomPropertiesFromHost(properties, h) > 0) info.presence |= DocumentInfo::kCustomProperties;
  }
}

// An absent item still takes its zero, which keeps the later ones in place: with only the creator
// "Bo" the result is 9 units.
std::u16string MakeDocumentInfoBlockText(const DocumentInfo& info) {
  auto date = [&](const DateTime& d, uint32_t bit) {
    if (!(info.presence & bit) || d.IsEmpty()) return std::u16string();
    const SystemTime& t = d.Time();
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04u-%02u-%02uT%02u:%02u:%02u", unsigned{t.year}, unsigned{t.month},
                  unsigned{t.day}, unsigned{t.hour}, unsigned{t.minute}, unsigned{t.second});
    std::u16string out;
    for (const char* c = buf; *c; ++c) out.push_back(static_cast<char16_t>(*c));
    return out;
  };
  auto text = [&](const std::u16string& t, uint32_t bit) { return (info.presence & bit) ? t : std::u16string(); };
  std::u16string keywords = text(info.keywords, DocumentInfo::kKeywords);
  CommasToTabs(keywords);
  std::u16string out;
  // This order must match items[0] to items[5] in ReadDocumentInfoFromHost.
  for (const std::u16string& item : {date(info.created, DocumentInfo::kCreated), date(info.modified, DocumentInfo::kModified),
                                     text(info.creator, DocumentInfo::kCreator), text(info.subject, DocumentInfo::kSubject),
                                     text(info.application, DocumentInfo::kApplication), keywords}) {
    out += item;
    out.push_back(u'\0');
  }
  out.push_back(u'\0');
  return out;
}

}  // namespace kw
