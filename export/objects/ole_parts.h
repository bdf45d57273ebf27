// The storage half of an OLE object's export: from the compound file that a host OLE item
// carries, what its two parts and its markup need: the embedding (the storage as stored),
// the picture of its presentation cache as a Windows metafile, and its ProgID. Only the
// cache streams are read; no object server is run.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kw {

struct OleParts {
  // OLEObject<k>.bin: the storage bytes as the host record holds them (not copied; valid
  // while the record is).
  std::span<const uint8_t> embedding;
  // OLEImage<k>.wmf: the cache's content metafile, else its first bitmap drawn into a
  // metafile, else the 58-byte outline placeholder in the object's size.
  std::vector<uint8_t> presentation;
  // The server's ProgID ("Package", "Excel.Sheet.12", ...); empty when unknown.
  std::u16string progId;
};

// The parts of the storage `storage` (the item's bytes at 42, of the length at 38) for an
// object of width x height twips. A storage that cannot be opened, or a cached metafile
// of 0 bytes, is code 5; out of memory is code 3.
OleParts ReadOleParts(std::span<const uint8_t> storage, int32_t widthTwips, int32_t heightTwips);

// A cached bitmap (a packed DIB with a 40-byte header) drawn into a new Windows metafile
// whose window is the bitmap; returns the metafile's size, 0 (and `out` empty) when the
// bitmap cannot be drawn.
size_t RenderOlePresentation(std::span<const uint8_t> dib, std::vector<uint8_t>& out);

}  // namespace kw
