// A list of mark events kept in position order that takes insertions anywhere: the event
// lists of bookmarks and editable ranges are built by inserting each range's start and end
// at places found by their neighbours, and a story may hold many thousands of them. The
// list is held in chunks of a bounded size, each knowing the smallest of two keys among
// its events, so that a search by position or by key skips whole chunks.
#pragma once

#include <cstdint>
#include <vector>

namespace kw {

class EventSequence {
 public:
  // No node: the end of the list, or "not found".
  static constexpr uint32_t kNone = UINT32_MAX;
  // A key that no search limit reaches.
  static constexpr uint32_t kNoKey = UINT32_MAX;

  struct Item {
    uint32_t position = 0;
    uint32_t payload = 0;  // the caller's
    uint32_t keys[2] = {kNoKey, kNoKey};
  };

  bool Empty() const noexcept { return m_items.empty(); }
  uint32_t Size() const noexcept { return static_cast<uint32_t>(m_items.size()); }
  const Item& At(uint32_t node) const { return m_items[node]; }
  uint32_t Position(uint32_t node) const { return m_items[node].position; }

  uint32_t First() const noexcept;
  uint32_t Last() const noexcept;
  uint32_t Next(uint32_t node) const noexcept;
  uint32_t Prev(uint32_t node) const noexcept;
  // Whether node a comes before node b.
  bool Before(uint32_t a, uint32_t b) const noexcept;

  // Inserts before `node` (kNone: at the end); returns the new node. Nodes keep their
  // numbers for the life of the list.
  uint32_t InsertBefore(uint32_t node, const Item& item);
  uint32_t InsertAfter(uint32_t node, const Item& item) { return InsertBefore(Next(node), item); }
  uint32_t PushBack(const Item& item) { return InsertBefore(kNone, item); }
  uint32_t PushFront(const Item& item) { return InsertBefore(First(), item); }

  // On a list in position order: the first node whose position is at least (above) p.
  uint32_t LowerBound(uint32_t p) const noexcept;
  uint32_t UpperBound(uint32_t p) const noexcept;

  // From `from` on (kNone: nothing), the first node whose key `which` is at most `limit`
  // while positions stay at most `maxPosition`; else the first node beyond that position,
  // or kNone.
  uint32_t FindKeyAtMost(uint32_t from, int which, uint32_t limit, uint32_t maxPosition) const noexcept;

  // The payloads in list order.
  std::vector<uint32_t> Payloads() const;

 private:
  struct Chunk {
    std::vector<uint32_t> nodes;
    uint32_t minKey[2] = {kNoKey, kNoKey};
    uint32_t order = 0;  // index in m_order
  };
  struct Where {
    uint32_t chunk = 0;
    uint32_t index = 0;
  };
  void Split(uint32_t chunk);
  void Recompute(Chunk& c) const;
  uint32_t ChunkAt(uint32_t order) const { return m_order[order]; }

  std::vector<Item> m_items;
  std::vector<Where> m_where;
  std::vector<Chunk> m_chunks;
  std::vector<uint32_t> m_order;  // chunk numbers in list order
};

}  // namespace kw
