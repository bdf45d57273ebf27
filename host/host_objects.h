// Host object records as the object export needs them: recognition of the host's own
// OLE item and the drawing description made from an object record's head.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace kw {

// Offset of the storage in a host OLE item body: u32 N + 54 at 0, class record
// {0xFFFF, 0, 10, "CQxobjItem"} at 4, u32 N at 38, N storage bytes at 42.
inline constexpr size_t kQxobjStorageOffset = 42;

// The storage length N of a host OLE item, 0 when the body is not one. The class record
// is checked for every item.
uint32_t FindQxobjItem(std::span<const uint8_t> body);

// The drawing description of one object, from the head fields the object export reads.
struct HostDrawingDescription {
  uint32_t type = 0;        // HostObjectType; 32768 for a type of 0
  uint16_t value6 = 0;      // 36-byte head: u16 at 6; 20-byte head: horizontal scale
  uint32_t constant = 1;
  int32_t value8 = 0;       // 36-byte head: i16 at 8; 20-byte head: vertical scale
  int64_t position = 0;     // 36-byte head: absolute, or relative to the base position
  int32_t width = 0;
  int32_t height = 0;
  uint16_t value18 = 0;
  uint16_t value26 = 0;
  uint16_t words[5] = {};   // 36-byte head: u16 at 20 (flags), 28, 30, 32, 34; 20-byte head: [0] = flags at 4
  uint32_t dataLength = 0;
  bool hasExtension = false;
  uint32_t ext4 = 0, ext12 = 0, ext16 = 0;
};

// From a record with a 36-byte head (section object lists, leading records); the ANSI
// name of its extension, when it has one, goes to *name. Code 2 when the head or the
// extension does not lie inside the record.
HostDrawingDescription ToDrawingDescription(std::span<const uint8_t> record, int64_t basePosition,
                                            std::string* name = nullptr);
// From a record with a 20-byte head (inline objects): width and height are the natural
// size at 10 and 12; a positive size from the 42-byte entry replaces them.
HostDrawingDescription ObjectToDrawingDescription(std::span<const uint8_t> record,
                                                  std::optional<std::span<const uint8_t>> entry = std::nullopt);
HostDrawingDescription CopyDrawingDescription(const HostDrawingDescription& d);

}  // namespace kw
