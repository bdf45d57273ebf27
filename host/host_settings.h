// The host's settings record (374 bytes, packed, owned by the host) and what both
// conversions read from it and the import writes back into it. The record is checked
// over its whole length at entry; texts it points to are read with every page checked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "docxfilter.h"
#include "frame/byte_cursor.h"
#include "frame/wipe.h"
#include "util/date_time.h"

namespace kw {

namespace settings {
inline constexpr size_t kSize = QX_SETTINGS_SIZE;  // 374
inline constexpr size_t kVersion = 0;           // u16
inline constexpr size_t kLinkFolder = 4;        // pointer to UTF-16
inline constexpr size_t kDocumentFolder = 12;   // pointer to UTF-16
inline constexpr size_t kPageWidth = 20;        // u32
inline constexpr size_t kPageHeight = 24;       // u32
inline constexpr size_t kMargins = 28;          // i16 x 4: left, top, right, bottom
inline constexpr size_t kTitleBlock = 36;       // handle
inline constexpr size_t kPageColour = 44;       // u32
inline constexpr size_t kCleared48 = 48;        // u32, the import sets 0
inline constexpr size_t kOptionWord = 194;      // u32
inline constexpr size_t kDocumentPath = 210;    // pointer to UTF-16
inline constexpr size_t kPackageSize = 234;     // u32
inline constexpr size_t kFontOption = 238;      // u64, opaque here
inline constexpr size_t kHostWindow = 260;      // window
inline constexpr size_t kProtectionFlags = 268; // u32
inline constexpr size_t kProtectionText = 272;  // pointer to UTF-16
inline constexpr size_t kFieldNames = 314;      // pointer to a list of UTF-16 texts
inline constexpr size_t kDocumentInfoBlock = 350;   // handle
inline constexpr size_t kCustomPropertyBlock = 358; // handle
inline constexpr size_t kProtectionBlock = 366;     // handle

// Option word bits.
inline constexpr uint32_t kTitleExchange = 0x00000080;
inline constexpr uint32_t kFieldBookmarkOption = 0x00000400;
inline constexpr uint32_t kKeepFields = 0x00080000;
inline constexpr uint32_t kDocumentInfoExchange = 0x02000000;
inline constexpr uint32_t kBookmarkOption = 0x04000000;
inline constexpr uint32_t kCustomPropertyExchange = 0x08000000;
inline constexpr uint32_t kHandBackProtection = 0x10000000;
inline constexpr uint32_t kFieldControlOption = 0x20000000;

// Host protection flags.
inline constexpr uint32_t kProtectionIsText = 0x400;
inline constexpr uint32_t kProtectionIgnoreText = 0x800;
inline constexpr uint32_t kEditingAllowed = 0x20;
inline constexpr uint32_t kFormattingAllowed = 0x100;
inline constexpr uint32_t kFormsAllowed = 0x2;

// Bounds of what the filter reads behind the record's pointers.
inline constexpr size_t kMaxPathUnits = 32768;
inline constexpr size_t kMaxProtectionUnits = 1 << 20;
inline constexpr size_t kMaxFieldNames = 1024;
inline constexpr size_t kMaxFieldNameUnits = 256;
}  // namespace settings

// A view of the host's record. Empty when the host gave none.
class HostSettings {
 public:
  enum class Access { kRead, kReadWrite };
  HostSettings() = default;
  // Checks that all 374 bytes are readable (and writable for kReadWrite): else code 1.
  HostSettings(void* record, Access access);

  bool Present() const { return m_record != nullptr; }
  bool Writable() const { return m_writable; }

  uint16_t U16(size_t off) const;
  int16_t I16(size_t off) const { return static_cast<int16_t>(U16(off)); }
  uint32_t U32(size_t off) const;
  uint64_t U64(size_t off) const;
  // Writes need write access (else code 9: a reading conversion never writes).
  void SetU16(size_t off, uint16_t v);
  void SetI16(size_t off, int16_t v) { SetU16(off, static_cast<uint16_t>(v)); }
  void SetU32(size_t off, uint32_t v);
  void SetU64(size_t off, uint64_t v);

  uint16_t Version() const { return U16(settings::kVersion); }
  uint32_t OptionWord() const { return U32(settings::kOptionWord); }
  uint32_t ProtectionFlags() const { return U32(settings::kProtectionFlags); }
  // The host window when it is a valid window, else 0.
  QxWindow HostWindow() const;
  QxHandle Handle(size_t off) const { return U64(off); }
  // The text a pointer field points to (empty for a null pointer); code 1 when it is not
  // readable or has no end within `maxUnits`.
  std::u16string Text(size_t off, size_t maxUnits = settings::kMaxPathUnits) const;
  // The same into a wiping string, reserved to its exact size first.
  void SecretText(size_t off, SecretU16String& out, size_t maxUnits = settings::kMaxProtectionUnits) const;
  // The field-name list at 314: texts up to an empty one, at most kMaxFieldNames (more
  // give code 1). No list (a null pointer) is told from an empty one.
  std::optional<std::vector<std::u16string>> FieldNames() const;

 private:
  uint8_t* m_record = nullptr;
  bool m_writable = false;
};

// Reads a NUL-terminated UTF-16 text from host memory, each page checked before it is
// read; code 1 when unreadable or longer than maxUnits. A null pointer gives "".
std::u16string ReadHostText(const void* text, size_t maxUnits);
void ReadHostSecretText(const void* text, size_t maxUnits, SecretU16String& out);

// What the import takes from the record at its start.
struct ImportSettings {
  bool present = false;
  uint16_t version = 0;
  QxWindow hostWindow = 0;
  uint32_t optionWord = 0;
  std::u16string linkFolder;
  std::u16string documentFolder;
  std::u16string documentPath;
  uint32_t packageSize = 0;
  std::optional<std::vector<std::u16string>> fieldNames;  // under the keep-fields option
};
ImportSettings ReadImportSettings(const HostSettings& s);

// Document information exchanged through the settings record.
struct DocumentInfo {
  static constexpr uint32_t kCreated = 0x1;
  static constexpr uint32_t kModified = 0x2;
  static constexpr uint32_t kCreator = 0x4;
  static constexpr uint32_t kSubject = 0x8;
  static constexpr uint32_t kApplication = 0x10;
  static constexpr uint32_t kKeywords = 0x20;
  static constexpr uint32_t kTitle = 0x40;
  static constexpr uint32_t kHyperlinkBase = 0x80;
  static constexpr uint32_t kCustomProperties = 0x400;
  std::u16string title, subject, keywords, creator, application, hyperlinkBase;
  DateTime created, modified;
  uint32_t presence = 0;
};

// One custom document property: its name, its type (index and name), its value as text
// and, for a Boolean, as a value.
struct CustomProperty {
  // The value beside the text, as a variant type: a Boolean carries its value, the other
  // types only their tag (their text is the value).
  enum class ValueType : uint16_t { kEmpty = 0, kInt32 = 3, kDouble = 5, kBoolean = 11, kString = 31 };
  static constexpr int32_t kBoolean = 0, kDouble = 1, kInt32 = 2, kString = 3, kNoType = -1;

  std::u16string name;
  std::u16string typeName;   // "Boolean", "Double", "Int32" or "String"
  std::u16string valueText;
  ValueType valueType = ValueType::kEmpty;
  bool boolean = false;      // the value of a Boolean
  int32_t typeIndex = kNoType;
  uint32_t flag = 0;

  // The name without leading and trailing spaces; never decoded.
  void SetName(std::u16string_view text);
  // Boolean, with the value text "True" or "False".
  void SetBoolean(bool value);
  // String: the value text with its "_xHHHH_" escapes decoded, except those of U+0000 and
  // U+0001, which stay as written (the host text separates properties with them).
  void SetStringType();
  // 0..3 set the index and its type name; a larger one is refused.
  bool SetTypeIndex(uint32_t index);
  // "Boolean", "Double", "Int32" or "String" exactly (case counts) sets the type; another
  // text is refused.
  bool SetTypeName(std::u16string_view text);
  // The value text by the type: a Boolean takes "False" or "True" only, a Double or an
  // Int32 any text but the empty one, a String any text, whose units that XML text cannot
  // carry become "_xHHHH_" escapes (an escape-like text in it is protected). False, and
  // nothing changed, for a refused text or a property without type.
  bool SetValueText(std::u16string_view text);
  // The property as host text: name, U+0001, type name, U+0001, U+0001, value text, U+0000
  // (HostTextUnits() units).
  void WriteHostText(ByteWriter& out) const;
  size_t HostTextUnits() const;
  void ClearValue();
  void ClearStrings();
};

// The export's protection settings from the record: the protection text or the plain
// password (as the host flags say), kept only in wiping strings.
struct ExportProtection {
  uint32_t hostFlags = 0;  // low 10 bits kept after reading
  SecretU16String protectionText;
  SecretU16String password;
};
void ReadExportProtection(const HostSettings& s, ExportProtection& out);

// The list (emptied first) from a custom-property block: per property name, U+0001, type
// name, U+0001, a third field (skipped), U+0001, value text, U+0000, and one more U+0000 at
// the end. The reading ends at a property cut off by U+0000 or the block's end, an unknown
// type or a value its type refuses; the properties before it stay. A property without name
// is dropped. Returns the list's size.
size_t ReadCustomPropertiesFromHost(std::vector<CustomProperty>& out, QxHandle block);

// The title, document-information and custom-property blocks, each under its option bit.
void ReadDocumentInfoFromHost(const HostSettings& s, DocumentInfo& info, std::vector<CustomProperty>& properties);

// The units of a document-information block as the import hands it to the host: created,
// modified ("%04u-%02u-%02uT%02u:%02u:%02u", no zone), creator, subject, application and
// keywords (',' become TAB), each with a zero after it, then one more zero; absent items
// are empty. The block is 2 x size() bytes.
std::u16string MakeDocumentInfoBlockText(const DocumentInfo& info);

// The UTF-16 text of a host block up to its first NUL or its end.
std::u16string ReadBlockText(QxHandle block);

}  // namespace kw
