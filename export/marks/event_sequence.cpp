/*
 * Keeps events in list order as chunks of node numbers, with m_order giving the sequence of the
 * chunks. A node number is an index into m_items and m_where, which only grow, so it stays valid
 * while insertions and splits move the node about. Each move must be entered in m_where, because
 * stepping and comparing go from there to the chunk and its order. Nodes are not removed, so no
 * listed chunk is empty and front() and back() can be used on it. The position searches bisect and
 * need the caller to insert in position order.
 */
#include "export/marks/event_sequence.h"

#include <algorithm>

namespace kw {

namespace {
// A chunk is split in two when it grows beyond this many events.
constexpr size_t kChunkLimit = 256;
}  // namespace

uint32_t EventSequence::First() const noexcept {
  return m_order.empty() ? kNone : m_chunks[m_order.front()].nodes.front();
}

uint32_t EventSequence::Last() const noexcept {
  return m_order.empty() ? kNone : m_chunks[m_order.back()].nodes.back();
}

uint32_t EventSequence::Next(uint32_t node) const noexcept {
  if (node == kNone) return kNone;
  const Where w = m_where[node];
  const Chunk& c = m_chunks[w.chunk];
  if (w.index + 1 < c.nodes.size()) return c.nodes[w.index + 1];
  if (c.order + 1 < m_order.size()) return m_chunks[ChunkAt(c.order + 1)].nodes.front();
  return kNone;
}

uint32_t EventSequence::Prev(uint32_t node) const noexcept {
  // Here kNone means the place past the end, so a LowerBound that found nothing can be passed
  // straight in and yields the last node. Next answers kNone for it instead, which makes
  // InsertAfter append.
  if (node == kNone) return Last();
  const Where w = m_where[node];
  const Chunk& c = m_chunks[w.chunk];
  if (w.index > 0) return c.nodes[w.index - 1];
  if (c.order > 0) return m_chunks[ChunkAt(c.order - 1)].nodes.back();
  return kNone;
}

// Node numbers follow insertion, not list order, so the chunks' orders are compared first and the
// indexes only within one chunk.
bool EventSequence::Before(uint32_t a, uint32_t b) const noexcept {
  if (a == b || a == kNone) return false;
  if (b == kNone) return true;
  const Where wa = m_where[a], wb = m_where[b];
  const uint32_t oa = m_chunks[wa.chunk].order, ob = m_chunks[wb.chunk].order;
  return oa != ob ? oa < ob : wa.index < wb.index;
}

void EventSequence::Recompute(Chunk& c) const {
  c.minKey[0] = c.minKey[1] = kNoKey;
  for (uint32_t n : c.nodes) {
    c.minKey[0] = std::min(c.minKey[0], m_items[n].keys[0]);
    c.minKey[1] = std::min(c.minKey[1], m_items[n].keys[1]);
  }
}

uint32_t EventSequence::InsertBefore(uint32_t node, const Item& item) {
  const auto id = static_cast<uint32_t>(m_items.size());
  m_items.push_back(item);
  m_where.emplace_back();
  uint32_t chunk, index;
  if (m_order.empty()) {
    m_chunks.emplace_back();
    m_order.push_back(0);
    chunk = 0;
    index = 0;
  } else if (node == kNone) {
    chunk = m_order.back();
    index = static_cast<uint32_t>(m_chunks[chunk].nodes.size());
  } else {
    chunk = m_where[node].chunk;
    index = m_where[node].index;
  }
  Chunk& c = m_chunks[chunk];
  c.nodes.insert(c.nodes.begin() + index, id);
  // The new node and those shifted behind it get their new indexes; nodes before it have not
  // moved.
  for (size_t i = index; i < c.nodes.size(); ++i) m_where[c.nodes[i]] = {chunk, static_cast<uint32_t>(i)};
  // An insertion can only lower a minimum, so no rescan is needed. A split can raise it, hence
  // Recompute there.
  c.minKey[0] = std::min(c.minKey[0], item.keys[0]);
  c.minKey[1] = std::min(c.minKey[1], item.keys[1]);
  // This comes last because Split adds to m_chunks, which may reallocate and leave c dangling.
  if (c.nodes.size() > kChunkLimit) Split(chunk);
  return id;
}

void EventSequence::Split(uint32_t chunk) {
  const auto fresh = static_cast<uint32_t>(m_chunks.size());
  // The chunk is added before the references are taken, for the same reason.
  m_chunks.emplace_back();
  Chunk& c = m_chunks[chunk];
  Chunk& d = m_chunks[fresh];
  // A chunk of 257 nodes keeps 128 and hands 129 to the new one.
  const size_t half = c.nodes.size() / 2;
  d.nodes.assign(c.nodes.begin() + static_cast<std::ptrdiff_t>(half), c.nodes.end());
  c.nodes.resize(half);
  for (size_t i = 0; i < d.nodes.size(); ++i) m_where[d.nodes[i]] = {fresh, static_cast<uint32_t>(i)};
  Recompute(c);
  Recompute(d);
  m_order.insert(m_order.begin() + c.order + 1, fresh);
  // Chunks behind the split have moved up by one in m_order, and their stored order must follow.
  for (size_t o = c.order + 1; o < m_order.size(); ++o) m_chunks[m_order[o]].order = static_cast<uint32_t>(o);
}

uint32_t EventSequence::LowerBound(uint32_t p) const noexcept {
  // The first chunk whose last event is at p or beyond holds the answer.
  auto it = std::partition_point(m_order.begin(), m_order.end(), [&](uint32_t ch) {
    return m_items[m_chunks[ch].nodes.back()].position < p;
  });
  if (it == m_order.end()) return kNone;
  const std::vector<uint32_t>& nodes = m_chunks[*it].nodes;
  auto n = std::partition_point(nodes.begin(), nodes.end(), [&](uint32_t x) { return m_items[x].position < p; });
  // The chosen chunk's last event is at p or beyond, so n cannot be the end iterator.
  return *n;
}

uint32_t EventSequence::UpperBound(uint32_t p) const noexcept {
  // At the largest position p + 1 would wrap to 0 and find the first node.
  return p == UINT32_MAX ? kNone : LowerBound(p + 1);
}

uint32_t EventSequence::FindKeyAtMost(uint32_t from, int which, uint32_t limit, uint32_t maxPosition) const noexcept {
  if (from == kNone) return kNone;
  const Where w = m_where[from];
  for (uint32_t order = m_chunks[w.chunk].order; order < m_order.size(); ++order) {
    const Chunk& c = m_chunks[ChunkAt(order)];
    // The first chunk may be entered midway, where its minimum can come from a node before the
    // start; it is then scanned node by node.
    const size_t begin = order == m_chunks[w.chunk].order ? w.index : 0;
    // A whole chunk within the positions and without a small enough key is passed over.
    if (begin == 0 && c.minKey[which] > limit && m_items[c.nodes.back()].position <= maxPosition) continue;
    for (size_t i = begin; i < c.nodes.size(); ++i) {
      const Item& item = m_items[c.nodes[i]];
      // With limit 7 and maxPosition 5, events at 5 with keys 9 and 12 are passed and an event at
      // 8 is returned whatever its key, as the place to insert before.
      if (item.position > maxPosition || item.keys[which] <= limit) return c.nodes[i];
    }
  }
  return kNone;
}

std::vector<uint32_t> EventSequence::Payloads() const {
  std::vector<uint32_t> out;
  out.reserve(m_items.size());
  // m_items is in insertion order, so the walk goes through the chunks.
  for (uint32_t ch : m_order)
    for (uint32_t n : m_chunks[ch].nodes) out.push_back(m_items[n].payload);
  return out;
}

}  // namespace kw
