// Host object records for fixtures: picture records (embedded and linked), the markup
// bodies of charts, barcodes and stored drawings, the host's own OLE item, text-frame
// bodies with their own host document, and the three heads around a body. The layouts
// are the import's (drawing/objects/object_records.cpp writes the same bytes).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_document_builder.h"
#include "host/host_format.h"
#include "host/host_objects.h"

namespace kw {

struct HostDescPicture {
  std::vector<uint8_t> bytes;     // embedded picture bytes
  std::string extension = "png";  // the record's four extension bytes as given (at most 4)
  std::u16string linkedName;      // a linked picture when not empty
  uint16_t scaleX = 100;
  uint16_t scaleY = 100;
};

// The picture record: 24-byte head, then the linked name (8-bit in code page 1252, its
// UTF-16 copy) or the picture bytes from offset 26.
std::vector<uint8_t> BuildPictureRecord(const HostDescPicture& picture);
// The body of a chart, barcode or drawing: {version, 16, X, 0}, the XML, the picture record.
std::vector<uint8_t> BuildMarkupBody(std::string_view xml, const std::optional<HostDescPicture>& picture,
                                     uint32_t version = markupbody::kVersionValue);
// The host OLE item around a compound-file storage, with its rectangle in pixels at 96 dpi.
std::vector<uint8_t> BuildOleItemBody(std::span<const uint8_t> storage, int32_t width, int32_t height,
                                      uint32_t itemNumber = 1);
// A text frame's body: its own host document (header, blocks, reserved word, document
// record, no sections). Its record carries the frame's insets as margins, its fill colour
// as the page colour (20) and its border width at 34.
std::vector<uint8_t> BuildFrameBody(const HostDescDocument& frame);

// A PNG of w x h pixels of one colour (0xRRGGBB), for readable fixtures.
std::vector<uint8_t> BuildSolidPng(uint32_t width, uint32_t height, uint32_t rgb);

// The head fields a fixture sets; the record writers place them through the head-field table.
struct HostDescObjectHead {
  uint32_t type = hostobj::kPicture;
  uint32_t wrap = 1;  // 1 none, 2 top and bottom, 3 square
  uint32_t anchorPosition = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 1440;
  int32_t height = 1440;
  uint16_t scaleX = 100;
  uint16_t scaleY = 100;
  uint16_t flags = 0;
  std::array<uint16_t, 4> distances{};
  uint32_t nameNumber = 0;  // set by the block builder from the object's name
  int32_t zOrder = 0;
  uint8_t transparency = 0;
  uint16_t frameFlags = 0;  // inline entry
  // 36-byte head: an extension after the body with the full size and this ANSI name.
  bool listExtension = false;
  std::string listName;
};

// Head and body. The 20-byte head takes the size as its natural size (clamped), and
// `entry`, when given, receives the 42-byte entry with the whole size and transparency.
std::vector<uint8_t> BuildObjectRecord(HeadForm form, const HostDescObjectHead& head, std::span<const uint8_t> body,
                                       HostInlineEntry* entry = nullptr);

}  // namespace kw
