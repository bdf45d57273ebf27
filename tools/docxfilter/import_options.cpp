/*
 * Parses the import options of the command line, runs the import with them and collects what it
 * hands back. TakeImportOptions fills an ImportOptions, MakeImportSettings lays that out as the
 * byte record the filter reads, and ImportPackage passes the record to QX_Import. The filter
 * writes block handles into the same record, and TakeHandBack copies those blocks out and frees
 * them. A caller that asks ImportPackage for the record has to call TakeHandBack on it, even after
 * a failed import, or the blocks stay allocated.
 */
#include "import_options.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "docxfilter.h"

namespace docxtool {

namespace {

struct OptionName {
  std::string_view name;
  uint32_t bit;
};
// These names are also spelled out in the error text of TakeImportOptions, so a new entry needs
// adding there too.
constexpr std::array<OptionName, 4> kOptionNames{{
    {"hyperlink-fields", 0x00000400},
    {"keep-fields", 0x00080000},
    {"bookmarks", 0x04000000},
    {"form-fields", 0x20000000},
}};

// A hexadecimal word ("0x" optional) of at most 32 bits.
bool ParseHexWord(std::string_view text, uint32_t& value) {
  // strtoull takes a leading sign and negates the number after '-', so signs are refused first.
  if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  const std::string copy(text);
  char* end = nullptr;
  errno = 0;
  const unsigned long long v = std::strtoull(copy.c_str(), &end, 16);
  // `*end` catches trailing characters such as the "g" in "12g"; the last test catches words above
  // 32 bits where unsigned long long is wider.
  if (!end || *end || errno == ERANGE || v > 0xFFFFFFFFull) return false;
  value = static_cast<uint32_t>(v);
  return true;
}

// Names joined by ",", each a name of the table or a hexadecimal word.
bool ParseOptionWord(std::string_view text, uint32_t& value) {
  if (text.empty()) return false;
  uint32_t word = 0;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    // "bookmarks,0x80" gives 0x04000000 | 0x80 = 0x04000080. An empty item, as after a trailing
    // comma, is neither a name nor a number and fails the whole word.
    const std::string_view item = text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
    uint32_t bits = 0;
    bool known = false;
    for (const auto& n : kOptionNames)
      if (item == n.name) bits = n.bit, known = true;
    if (!known && !ParseHexWord(item, bits)) return false;
    word |= bits;
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  // Stored only once the whole text has parsed, so a bad list leaves the caller's word as it was.
  value = word;
  return true;
}

// UTF-8 to UTF-16; false for text that is not well-formed UTF-8.
bool Utf8ToUtf16(std::string_view s, std::u16string& out) {
  out.clear();
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<uint8_t>(s[i]);
    uint32_t cp = 0;
    size_t n = 0;
    // The lead byte gives the sequence length and the top bits. 0xC0 and 0xC1 are refused because
    // they could only begin overlong forms, and bytes from 0xF5 up would pass U+10FFFF.
    if (b < 0x80) cp = b, n = 1;
    else if (b >= 0xC2 && b < 0xE0) cp = b & 0x1F, n = 2;
    else if (b >= 0xE0 && b < 0xF0) cp = b & 0x0F, n = 3;
    else if (b >= 0xF0 && b < 0xF5) cp = b & 0x07, n = 4;
    else return false;
    if (i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k) {
      const auto t = static_cast<uint8_t>(s[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (t & 0x3F);
    }
    // Refuses what the lead byte can't show: overlong forms (E0 80 80 decodes to 0), surrogate
    // code points and values above U+10FFFF.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    if (cp >= 0x10000) {
      // U+1F600 becomes 0xF600 after the subtraction, which splits into 0xD83D and 0xDE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += n;
  }
  return true;
}

// Writes the address low byte first, one byte at a time, because offsets such as 210 are not
// aligned for a 64-bit store. Only the address is kept, so the text must outlive the record's use.
void StorePointer(std::vector<uint8_t>& record, size_t offset, const void* p) {
  const auto v = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p));
  for (int b = 0; b < 8; ++b) record[offset + b] = static_cast<uint8_t>(v >> (8 * b));
}

}  // namespace

// Arguments it doesn't know, misspelled options included, go to `rest` in order for the command to
// judge. When an option is repeated, the last value wins.
bool TakeImportOptions(Args args, std::vector<char*>& rest, ImportOptions& options,
                       const char* usage, int& exitCode) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    const bool text = arg == "--field-names" || arg == "--link-folder" || arg == "--document-folder" ||
                      arg == "--document-path";
    if (arg != "--options" && !text) {
      rest.push_back(args[i]);
      continue;
    }
    const bool hasValue = i + 1 < args.size();
    // A missing value reads as "", which ParseOptionWord refuses. The text options test hasValue
    // instead, since an empty text is valid for them.
    const char* value = hasValue ? args[i + 1] : "";
    if (arg == "--options") {
      if (!ParseOptionWord(value, options.optionWord)) {
        exitCode = UsageError(std::string("--options takes a hexadecimal option word or names joined by \",\" "
                                          "(hyperlink-fields, keep-fields, bookmarks, form-fields), not \"") +
                                  value + "\"",
                              usage);
        return false;
      }
    } else {
      std::u16string converted;
      if (!hasValue || !Utf8ToUtf16(value, converted)) {
        exitCode = UsageError(std::string(arg) + " takes a UTF-8 text", usage);
        return false;
      }
      if (arg == "--field-names") {
        std::vector<std::u16string> names;
        size_t start = 0;
        while (start < converted.size()) {
          size_t comma = converted.find(u',', start);
          if (comma == std::u16string::npos) comma = converted.size();
          // Empty names are dropped ("A,,B" gives A and B), because an empty name would end the
          // list in the record early.
          if (comma > start) names.push_back(converted.substr(start, comma - start));
          start = comma + 1;
        }
        // Set even when no name is left, so an empty list given on purpose stays distinct from the
        // option not being given.
        options.fieldNames = std::move(names);
      } else if (arg == "--link-folder") {
        options.linkFolder = std::move(converted);
      } else if (arg == "--document-folder") {
        options.documentFolder = std::move(converted);
      } else {
        options.documentPath = std::move(converted);
      }
    }
    ++i;
  }
  return true;
}

// The record holds raw pointers into `texts`, so the caller must keep that vector alive and
// unchanged until the import returns.
std::vector<uint8_t> MakeImportSettings(const ImportOptions& options, std::vector<std::u16string>& texts) {
  std::vector<uint8_t> settings(QX_SETTINGS_SIZE, 0);
  // 1800 is 0x0708, stored low byte first as 08 07.
  settings[0] = 1800 & 0xFF;
  settings[1] = 1800 >> 8;
  for (int b = 0; b < 4; ++b) settings[194 + b] = static_cast<uint8_t>(options.optionWord >> (8 * b));
  texts.clear();
  // Four is the most that is added: three folder or path texts and the name list. A fifth could
  // reallocate the vector and move short strings, whose characters may lie inside the string
  // object.
  texts.reserve(4);  // the pointers below stay valid
  auto text = [&](size_t offset, const std::u16string& value) {
    // An empty text leaves the pointer in the record null.
    if (value.empty()) return;
    texts.push_back(value);
    StorePointer(settings, offset, texts.back().c_str());
  };
  text(4, options.linkFolder);
  text(12, options.documentFolder);
  text(210, options.documentPath);
  if (options.fieldNames) {
    // Each name ends with U+0000; an empty name ends the list.
    std::u16string list;
    // For A and B the list is A 0 B 0, and the terminator that c_str() adds supplies the empty
    // name at the end.
    for (const auto& n : *options.fieldNames) {
      list += n;
      list.push_back(0);
    }
    texts.push_back(std::move(list));
    StorePointer(settings, 314, texts.back().c_str());
  }
  return settings;
}

// `texts` dies on return, so the text pointers in a record given to the caller no longer point at
// anything; cmd_roundtrip clears them before it exports.
uint16_t ImportPackage(QxHandle input, uint64_t& slot, const ImportOptions& options,
                       std::vector<uint8_t>* settings) {
  std::vector<std::u16string> texts;
  std::vector<uint8_t> record = MakeImportSettings(options, texts);
  const uint16_t code = QX_Import(input, QX_INVALID_FILE, nullptr, &slot, record.data(), 0);
  if (settings) *settings = std::move(record);
  else TakeHandBack(record, nullptr);
  return code;
}

namespace {

// Offsets of the settings record the import writes its hand-back into.
constexpr size_t kTitleBlock = 36;
// Holds a plain 32-bit number, unlike the neighbouring offsets, which hold 64-bit block handles.
constexpr size_t kProtectionFlags = 268;
constexpr size_t kDocumentInfoBlock = 350;
constexpr size_t kCustomPropertyBlock = 358;
constexpr size_t kProtectionBlock = 366;

// Goes from the highest byte down, as the record is little-endian: 08 07 read as two bytes gives
// 0x0708.
uint64_t Load(const std::vector<uint8_t>& record, size_t offset, int bytes) {
  uint64_t v = 0;
  for (int b = bytes - 1; b >= 0; --b) v = (v << 8) | record[offset + static_cast<size_t>(b)];
  return v;
}

// The block's units (its size rounded down to whole units), and the block freed.
std::optional<std::u16string> TakeBlock(std::vector<uint8_t>& record, size_t offset) {
  const QxHandle handle = Load(record, offset, 8);
  // No block gives nullopt, while a block without any units gives an empty string.
  if (handle == 0) return std::nullopt;
  std::u16string units;
  const size_t size = HostGlobalSize(handle);
  if (const auto* p = static_cast<const uint8_t*>(HostGlobalLock(handle))) {
    for (size_t i = 0; i + 1 < size; i += 2) units.push_back(static_cast<char16_t>(p[i] | p[i + 1] << 8));
    HostGlobalUnlock(handle);
  }
  HostGlobalFree(handle);
  // With the handle cleared, a second call on the same record finds nothing and can't free the
  // block twice.
  for (int b = 0; b < 8; ++b) record[offset + static_cast<size_t>(b)] = 0;
  return units;
}

}  // namespace

// Passing null for `out` just frees the blocks. A record shorter than QX_SETTINGS_SIZE is left
// alone, as the fixed offsets might lie outside it.
void TakeHandBack(std::vector<uint8_t>& settings, kw::ImportHandBack* out) {
  if (settings.size() < QX_SETTINGS_SIZE) return;
  kw::ImportHandBack h;
  h.title = TakeBlock(settings, kTitleBlock);
  h.documentInfo = TakeBlock(settings, kDocumentInfoBlock);
  h.customProperties = TakeBlock(settings, kCustomPropertyBlock);
  h.protection = TakeBlock(settings, kProtectionBlock);
  h.protectionFlags = static_cast<uint32_t>(Load(settings, kProtectionFlags, 4));
  if (out) *out = std::move(h);
}

}  // namespace docxtool
