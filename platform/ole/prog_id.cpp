/*
 * Names the server of an embedded object and converts class ids to and from text. FindProgId asks
 * the built-in table about the root's class id first and reads the CompObj stream only when the
 * table has no answer. The table is made at compile time by the same text parser that serves
 * ParseClassId, and one byte map is used for parsing and formatting, so the two directions stay
 * each other's inverse.
 */
#include "platform/ole/prog_id.h"

#include <new>

#include "platform/code_page.h"
#include "platform/le_bytes.h"

namespace kw::platform {

namespace {

constexpr int HexValue(char c) noexcept {
  return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The text form groups the first three fields as little-endian integers and the last
// eight bytes in order: byte positions of each pair of hex digits.
constexpr int kTextToByte[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};

// Takes 36 characters, or 38 with both braces. May leave some bytes written when it fails, so
// callers pass a local id and use it only on success.
constexpr bool ParseGuidText(std::string_view text, ClassId& out) noexcept {
  if (text.size() == 38 && text.front() == '{' && text.back() == '}') text = text.substr(1, 36);
  if (text.size() != 36) return false;
  int nibbles = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (text[i] != '-') return false;
      continue;
    }
    const int v = HexValue(text[i]);
    if (v < 0) return false;
    // Two digits make one byte, placed through the map: the text 0003000C is stored as 0C 00 03
    // 00.
    uint8_t& b = out[kTextToByte[nibbles / 2]];
    // The high digit overwrites the byte and the low digit is then merged in, so the old contents
    // of out do not matter.
    b = static_cast<uint8_t>(nibbles % 2 == 0 ? v << 4 : (b | v));
    ++nibbles;
  }
  return nibbles == 32;
}

constexpr ClassId Guid(std::string_view text) {
  ClassId id{};
  // The table is constexpr, and reaching a throw is not allowed in a constant expression, so a
  // mistyped id stops the build.
  if (!ParseGuidText(text, id)) throw "bad class id";  // a compile-time error in the table
  return id;
}

struct KnownServer {
  ClassId classId;
  std::u16string_view progId;
};

// Servers whose class ids are published and that documents commonly embed.
constexpr KnownServer kKnownServers[] = {
    {Guid("0003000C-0000-0000-C000-000000000046"), u"Package"},
    {Guid("00020900-0000-0000-C000-000000000046"), u"Word.Document.6"},
    {Guid("00020906-0000-0000-C000-000000000046"), u"Word.Document.8"},
    {Guid("F4754C9B-64F5-4B40-8AF4-679732AC0607"), u"Word.Document.12"},
    {Guid("00020810-0000-0000-C000-000000000046"), u"Excel.Sheet.5"},
    {Guid("00020811-0000-0000-C000-000000000046"), u"Excel.Chart.5"},
    {Guid("00020820-0000-0000-C000-000000000046"), u"Excel.Sheet.8"},
    {Guid("00020821-0000-0000-C000-000000000046"), u"Excel.Chart.8"},
    {Guid("00020830-0000-0000-C000-000000000046"), u"Excel.Sheet.12"},
    {Guid("64818D10-4F9B-11CF-86EA-00AA00B929E8"), u"PowerPoint.Show.8"},
    {Guid("64818D11-4F9B-11CF-86EA-00AA00B929E8"), u"PowerPoint.Slide.8"},
    {Guid("CF4F55F4-8F87-4D47-80BB-5808164BB3F8"), u"PowerPoint.Show.12"},
    {Guid("00020803-0000-0000-C000-000000000046"), u"MSGraph.Chart.8"},
    {Guid("0002CE02-0000-0000-C000-000000000046"), u"Equation.3"},
};

constexpr size_t kCompObjHeaderSize = 28;
constexpr uint32_t kFormatMarker = 0xFFFFFFFF;
constexpr uint32_t kFormatMarkerAlt = 0xFFFFFFFE;

}  // namespace

std::u16string_view ProgIdForClassId(const ClassId& classId) noexcept {
  for (const KnownServer& s : kKnownServers) {
    // The view refers to a string literal, so callers may keep it for as long as they like.
    if (s.classId == classId) return s.progId;
  }
  return {};
}

DataStatus ReadCompObjProgId(std::span<const uint8_t> compObj, std::u16string& out) noexcept {
  out.clear();
  LeCursor c(compObj);
  c.Skip(kCompObjHeaderSize);
  // Lengths are used as read; the single check after the last field decides whether the stream was
  // long enough for all of them.
  c.Skip(c.U32());  // the user type
  const uint32_t marker = c.U32();
  if (marker == kFormatMarker || marker == kFormatMarkerAlt) {
    // A standard format is one number, read only to step over it.
    c.U32();
  } else {
    c.Skip(marker);  // a registered format's name (nothing for 0)
  }
  std::span<const uint8_t> text = c.Bytes(c.U32());
  if (!c.Ok()) return DataStatus::kMalformed;
  // The stored length may include the terminator. Text is cut at the first zero byte, and used
  // whole if there is none.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == 0) {
      text = text.first(i);
      break;
    }
  }
  try {
    if (!MultiByteToWide(kAnsiCodePage, text, out)) return DataStatus::kMalformed;
  } catch (const std::bad_alloc&) {
    out.clear();
    return DataStatus::kOutOfMemory;
  }
  return DataStatus::kOk;
}

DataStatus FindProgId(const CompoundFile& file, std::u16string& out) noexcept {
  out.clear();
  if (!file.IsOpen()) return DataStatus::kNotFound;
  try {
    const std::u16string_view known = ProgIdForClassId(file.Root().classId);
    if (!known.empty()) {
      out = known;
      return DataStatus::kOk;
    }
    // The octal form matters: in a hex escape the C of CompObj would be read as another digit.
    const uint32_t compObj = file.FindChild(0, u"\001CompObj");
    if (compObj == kNoEntry) return DataStatus::kOk;
    std::vector<uint8_t> bytes;
    const DataStatus status = file.ReadStream(compObj, bytes);
    // Only a lack of memory is passed on. Any other failure to read or decode the stream means an
    // object without a ProgID, which is not an error.
    if (status == DataStatus::kOutOfMemory) return status;
    if (status != DataStatus::kOk || ReadCompObjProgId(bytes, out) != DataStatus::kOk) out.clear();
    return DataStatus::kOk;
  } catch (const std::bad_alloc&) {
    out.clear();
    return DataStatus::kOutOfMemory;
  }
}

std::string FormatClassId(const ClassId& classId) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text = "{";
  for (int pair = 0; pair < 16; ++pair) {
    // Dashes come after 4, 6, 8 and 10 bytes, which puts them at positions 8, 13, 18 and 23 of the
    // text without braces, where the parser expects them.
    if (pair == 4 || pair == 6 || pair == 8 || pair == 10) text += '-';
    const uint8_t b = classId[kTextToByte[pair]];
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text + "}";
}

bool ParseClassId(std::string_view text, ClassId& out) noexcept {
  // Parsed into a local so that out keeps its old value when the text is refused.
  ClassId id{};
  if (!ParseGuidText(text, id)) return false;
  out = id;
  return true;
}

}  // namespace kw::platform
