// Writer of compound files: a tree of storages and streams, taken from a file read or
// built from nothing, written as a new version-3 file (512-byte sectors). Streams copied
// from the file read keep their bytes, class ids, state bits and times; every storage's
// members form a balanced red-black tree, as the directory format asks.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data_status.h"
#include "platform/ole/compound_file.h"

namespace kw::platform {

class CompoundFileBuilder {
 public:
  struct Node {
    std::u16string name;
    CfbEntryType type = CfbEntryType::kStream;
    ClassId classId{};
    uint32_t stateBits = 0;
    uint64_t creationTime = 0;
    uint64_t modifiedTime = 0;
    uint32_t parent = kNoEntry;
    std::vector<uint32_t> children;
    // A stream's bytes: those of entry `source` of the file read, or `bytes`.
    uint32_t source = kNoEntry;
    std::vector<uint8_t> bytes;
    uint64_t size = 0;
  };

  // An empty root named "Root Entry".
  CompoundFileBuilder();

  // The whole tree of a file read, node i standing for its entry i. The reader must stay
  // open while the builder is used. kOutOfMemory or kOk.
  DataStatus Load(const CompoundFile& source) noexcept;

  const std::vector<Node>& Nodes() const noexcept { return m_nodes; }
  uint32_t FindChild(uint32_t storage, std::u16string_view name) const noexcept;

  // A new storage in `storage`, or an existing one of that name; kNoEntry for a name that
  // cannot be used or that names a stream, or when memory runs out.
  uint32_t AddStorage(uint32_t storage, std::u16string_view name) noexcept;
  // Adds a stream, or replaces the bytes of the stream of that name (its class id, state
  // bits and times stay). kMalformed for an unusable name or one that names a storage.
  DataStatus PutStream(uint32_t storage, std::u16string_view name, std::span<const uint8_t> bytes) noexcept;
  // kMalformed when the name cannot be used or another member of the storage has it.
  DataStatus Rename(uint32_t node, std::u16string_view name) noexcept;
  void SetClassId(uint32_t node, const ClassId& classId) noexcept { m_nodes[node].classId = classId; }

  // The file. kTooLarge when it would reach 4 GB, kOutOfMemory when memory runs out.
  DataStatus Write(std::vector<uint8_t>& out) const noexcept;

 private:
  bool UsableName(uint32_t storage, std::u16string_view name, uint32_t except) const noexcept;
  DataStatus WriteChecked(std::vector<uint8_t>& out) const;

  const CompoundFile* m_source = nullptr;
  std::vector<Node> m_nodes;
};

}  // namespace kw::platform
