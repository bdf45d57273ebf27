// Reads back the Windows metafiles the tests make: the header and the record list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/le_bytes.h"

namespace kw::platform::test {

struct WmfRecord {
  size_t offset = 0;
  uint32_t words = 0;
  uint16_t function = 0;
  const uint8_t* params = nullptr;  // after the size and function
  size_t paramBytes = 0;
};

struct WmfFile {
  bool ok = false;
  std::string problem;
  uint32_t sizeWords = 0;
  uint16_t objects = 0;
  uint32_t largest = 0;
  std::vector<WmfRecord> records;

  const WmfRecord* Find(uint16_t function, size_t nth = 0) const {
    for (const auto& r : records) {
      if (r.function == function && nth-- == 0) return &r;
    }
    return nullptr;
  }
};

// Checks what every reader relies on: the header's fields, record sizes that add up to
// the file, the header's largest record, and the end-of-file record last.
inline WmfFile ReadWmf(const std::vector<uint8_t>& bytes) {
  WmfFile f;
  if (bytes.size() < 18 || GetLE16(bytes.data()) != 1 || GetLE16(bytes.data() + 2) != 9 ||
      GetLE16(bytes.data() + 4) != 0x300) {
    f.problem = "bad header";
    return f;
  }
  f.sizeWords = GetLE32(bytes.data() + 6);
  f.objects = GetLE16(bytes.data() + 10);
  f.largest = GetLE32(bytes.data() + 12);
  if (size_t{f.sizeWords} * 2 != bytes.size()) {
    f.problem = "size field differs from the file";
    return f;
  }
  uint32_t largest = 0;
  for (size_t at = 18; at < bytes.size();) {
    if (at + 6 > bytes.size()) {
      f.problem = "record head cut off";
      return f;
    }
    WmfRecord r;
    r.offset = at;
    r.words = GetLE32(bytes.data() + at);
    r.function = GetLE16(bytes.data() + at + 4);
    if (r.words < 3 || at + size_t{r.words} * 2 > bytes.size()) {
      f.problem = "record size out of range at " + std::to_string(at);
      return f;
    }
    r.params = bytes.data() + at + 6;
    r.paramBytes = size_t{r.words} * 2 - 6;
    largest = std::max(largest, r.words);
    f.records.push_back(r);
    at += size_t{r.words} * 2;
  }
  if (f.records.empty() || f.records.back().function != 0 || f.records.back().words != 3) {
    f.problem = "no end-of-file record last";
    return f;
  }
  if (largest != f.largest) {
    f.problem = "largest record " + std::to_string(largest) + ", header says " + std::to_string(f.largest);
    return f;
  }
  f.ok = true;
  return f;
}

}  // namespace kw::platform::test
