// Checks the directory of a compound file written by the tests' subject: each storage's
// members must form a red-black tree in directory order (black top, no red node under a
// red one, one black height on every path). Reads the raw sectors itself.
#pragma once

#include <string>
#include <vector>

#include "platform/le_bytes.h"
#include "platform/ole/compound_file.h"

namespace kw::platform::test {

struct TreeReport {
  std::string problems;  // empty when every tree is sound
  int deepest = 0;       // levels of the deepest member tree
};

inline TreeReport CheckDirectoryTrees(const std::vector<uint8_t>& file) {
  TreeReport report;
  const uint32_t S = 1u << GetLE16(file.data() + 30);
  const uint32_t per = S / 4;
  auto sector = [&](uint32_t s) { return file.data() + S + size_t{s} * S; };
  std::vector<uint32_t> fatSectors;
  const uint32_t fatCount = GetLE32(file.data() + 44);
  for (uint32_t i = 0; i < 109 && fatSectors.size() < fatCount; ++i) fatSectors.push_back(GetLE32(file.data() + 76 + 4 * i));
  for (uint32_t d = GetLE32(file.data() + 68); fatSectors.size() < fatCount; d = GetLE32(sector(d) + 4 * (per - 1))) {
    for (uint32_t i = 0; i + 1 < per && fatSectors.size() < fatCount; ++i) fatSectors.push_back(GetLE32(sector(d) + 4 * i));
  }
  auto next = [&](uint32_t s) { return GetLE32(sector(fatSectors[s / per]) + 4 * (s % per)); };
  std::vector<const uint8_t*> entries;
  for (uint32_t s = GetLE32(file.data() + 48); s != 0xFFFFFFFE; s = next(s)) {
    for (uint32_t k = 0; k < S / 128; ++k) entries.push_back(sector(s) + 128 * k);
  }
  auto name = [&](uint32_t id) {
    std::u16string n;
    const uint16_t len = GetLE16(entries[id] + 64);
    for (uint32_t i = 0; i + 1 < len / 2u; ++i) n += static_cast<char16_t>(GetLE16(entries[id] + 2 * i));
    return n;
  };
  auto fail = [&](const std::string& what, uint32_t id) { report.problems += what + " at entry " + std::to_string(id) + "\n"; };
  for (uint32_t storage = 0; storage < entries.size(); ++storage) {
    const uint8_t type = entries[storage][66];
    if (type != 1 && type != 5) continue;
    const uint32_t top = GetLE32(entries[storage] + 76);
    if (top == 0xFFFFFFFF) continue;
    if (entries[top][67] != 1) fail("red top", top);
    // Depth-first with an explicit stack: (entry, depth, black nodes above and at it).
    struct Item { uint32_t id; int depth; int blacks; };
    std::vector<Item> stack{{top, 1, 1}};
    int blackHeight = -1;
    while (!stack.empty()) {
      const Item it = stack.back();
      stack.pop_back();
      report.deepest = std::max(report.deepest, it.depth);
      const bool red = entries[it.id][67] == 0;
      for (uint32_t side : {68u, 72u}) {
        const uint32_t child = GetLE32(entries[it.id] + side);
        if (child == 0xFFFFFFFF) {
          if (blackHeight < 0) blackHeight = it.blacks;
          if (blackHeight != it.blacks) fail("unequal black height", it.id);
          continue;
        }
        const bool childRed = entries[child][67] == 0;
        if (red && childRed) fail("red under red", child);
        const int order = CompareCfbNames(name(child), name(it.id));
        if ((side == 68 && order >= 0) || (side == 72 && order <= 0)) fail("out of order", child);
        stack.push_back({child, it.depth + 1, it.blacks + (childRed ? 0 : 1)});
      }
    }
  }
  return report;
}

}  // namespace kw::platform::test
