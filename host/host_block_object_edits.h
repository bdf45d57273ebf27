// Edits of a host text block held alone in a buffer that the object output of the
// import makes while it places objects: an inline object record inserted with its entry,
// object anchors taken out of the text with every table that holds character positions
// kept in step, and the run-data records and fonts that no run needs any more.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "host/host_block_reader.h"

namespace kw {

// A block's runs and fonts unpacked for editing: each run as its 20-byte record and its
// 18-byte extension (zeros without the part), each font joined to 130 bytes.
struct BlockFormatting {
  static constexpr size_t kRunSize = recsize::kRun + recsize::kRunExt;  // 38
  std::vector<std::array<uint8_t, kRunSize>> runs;
  std::vector<HostFontSpec> fonts;
};
BlockFormatting LoadBlockFormatting(const HostBlockReader& block);
// Two runs look alike when everything but their font, position and length is equal.
bool SameRunAttributes(const std::array<uint8_t, BlockFormatting::kRunSize>& a,
                       const std::array<uint8_t, BlockFormatting::kRunSize>& b) noexcept;

// Inserts an inline object record of `recordSize` bytes (its 20-byte head included) at
// character `position` and fills what the object output does not: the natural size
// clamped to 32767 in the head, and in the entry the name id, the transparency byte of
// the 16.16 `opacity` and the full natural size. With `anchorPresent` the object's anchor
// (U+FDD0 at `position`) becomes its character instead of a new character being added.
// Returns the offset of the record; its type and scales are the caller's to write.
size_t InsertObjectRecord(std::vector<uint8_t>& block, uint32_t position, uint32_t recordSize, uint32_t nameId,
                          int32_t opacity, int32_t width, int32_t height, bool anchorPresent);

// The transparency byte of a 16.16 opacity: 0 for an opaque object, else
// MulDiv(0x10000 - opacity, 255, 0x10000).
uint8_t TransparencyByte(int32_t opacity) noexcept;

// Removes the character at each 1-based position (sorted or not, each once) unless the
// position is 0 or beyond the text, or the character is U+0001 or U+000A; returns how
// many were removed. Runs shrink (a run left empty goes, with the run-data records and
// the font no other run uses, and its neighbours merge when they look alike); paragraph,
// section-range and cell positions, frame anchors, marks and the range records follow (a
// range left empty goes, and with the last of its kind its part and flag). One pass over
// the block whatever the number of positions.
uint32_t RemoveAnchorCharacters(std::vector<uint8_t>& block, std::span<const uint32_t> positions);
// The same for one position; true when it was removed.
bool RemoveAnchorCharacter(std::vector<uint8_t>& block, uint32_t position);

// Removes every run-data (field-data) record whose key is `key`.
void RemoveRunDataRecord(std::vector<uint8_t>& block, uint16_t key);
// Removes the 1-based font unless a run uses it; higher font numbers of the runs go down by one.
void RemoveUnusedFont(std::vector<uint8_t>& block, uint16_t font);

}  // namespace kw
