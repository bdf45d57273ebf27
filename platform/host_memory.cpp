// Global memory blocks for a Linux host: a handle is an id into a mutex-guarded table of
// live blocks, so a stale, foreign or forged handle is looked up and refused, never
// dereferenced. Ids are never reused within a process.
#include "platform/host_memory.h"

#include <cstdlib>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace {

struct FreeDeleter {
  void operator()(uint8_t* p) const noexcept { std::free(p); }
};

struct Block {
  std::unique_ptr<uint8_t, FreeDeleter> data;
  uint64_t size = 0;
  uint32_t locks = 0;
};

// The high bits tag our handles so that a small integer or a pointer passed by mistake
// is never a live id.
constexpr uint64_t kHandleTag = uint64_t{0x5158} << 48;
constexpr uint64_t kIdMask = (uint64_t{1} << 48) - 1;

struct Table {
  std::mutex mutex;
  std::unordered_map<uint64_t, Block> blocks;
  uint64_t nextId = 1;
};

// Never destroyed: a host may free blocks from its own static destructors.
Table& GetTable() {
  static Table* table = new Table;
  return *table;
}

Block* Find(Table& t, QxHandle h) {
  if ((h & ~kIdMask) != kHandleTag) return nullptr;
  auto it = t.blocks.find(h);
  return it == t.blocks.end() ? nullptr : &it->second;
}

}  // namespace

extern "C" {

QX_API QxHandle HostGlobalAlloc(uint32_t /*flags*/, uint64_t size) {
  if (size > kw::kMaxHostBlockSize) return 0;
  // An empty block still gets one byte, so that its lock gives a non-null pointer.
  std::unique_ptr<uint8_t, FreeDeleter> data(
      static_cast<uint8_t*>(std::calloc(size ? static_cast<size_t>(size) : 1, 1)));
  if (!data) return 0;
  Table& t = GetTable();
  std::lock_guard lock(t.mutex);
  if (t.nextId > kIdMask) return 0;
  const QxHandle h = kHandleTag | t.nextId++;
  try {
    t.blocks.emplace(h, Block{std::move(data), size, 0});
  } catch (...) {  // the table itself could not grow: report it as out of memory
    return 0;
  }
  return h;
}

QX_API void* HostGlobalLock(QxHandle block) {
  Table& t = GetTable();
  std::lock_guard lock(t.mutex);
  Block* b = Find(t, block);
  if (!b) return nullptr;
  if (b->locks != UINT32_MAX) ++b->locks;
  return b->data.get();
}

QX_API uint32_t HostGlobalUnlock(QxHandle block) {
  Table& t = GetTable();
  std::lock_guard lock(t.mutex);
  Block* b = Find(t, block);
  if (!b) return 0;
  if (b->locks) --b->locks;
  return b->locks;
}

QX_API uint64_t HostGlobalSize(QxHandle block) {
  Table& t = GetTable();
  std::lock_guard lock(t.mutex);
  Block* b = Find(t, block);
  return b ? b->size : 0;
}

QX_API QxHandle HostGlobalFree(QxHandle block) {
  std::unique_ptr<uint8_t, FreeDeleter> doomed;
  {
    Table& t = GetTable();
    std::lock_guard lock(t.mutex);
    Block* b = Find(t, block);
    if (!b) return block;
    doomed = std::move(b->data);
    t.blocks.erase(block);
  }
  return 0;
}

QX_API uint64_t HostGlobalCount(void) {
  Table& t = GetTable();
  std::lock_guard lock(t.mutex);
  return t.blocks.size();
}

}  // extern "C"
