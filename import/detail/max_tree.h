// A list of values that only grows at its end, with the largest value of every aligned
// stretch kept in a binary tree: ForEachAtLeast visits, in order, exactly the entries whose
// value reaches a threshold, in time proportional to their number (times the tree's height).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kw::detail {

class MaxTree {
 public:
  void Clear() {
    m_size = 0;
    m_capacity = 0;
    m_tree.clear();
  }
  size_t Size() const noexcept { return m_size; }

  void Append(uint32_t value) {
    if (m_size == m_capacity) Grow();
    ++m_size;
    Set(m_size - 1, value);
  }

  void Set(size_t index, uint32_t value) {
    size_t node = m_capacity + index;
    m_tree[node] = value;
    for (node /= 2; node >= 1; node /= 2) {
      const uint32_t v = m_tree[2 * node] > m_tree[2 * node + 1] ? m_tree[2 * node] : m_tree[2 * node + 1];
      if (m_tree[node] == v) break;
      m_tree[node] = v;
    }
  }

  template <class F>
  void ForEachAtLeast(uint32_t threshold, F&& f) const {
    if (m_size == 0 || m_tree[1] < threshold) return;
    // An explicit stack of nodes still to visit, left child on top.
    std::vector<size_t> stack{1};
    while (!stack.empty()) {
      const size_t node = stack.back();
      stack.pop_back();
      if (m_tree[node] < threshold) continue;
      if (node >= m_capacity) {
        const size_t index = node - m_capacity;
        if (index < m_size) f(index);
        continue;
      }
      stack.push_back(2 * node + 1);
      stack.push_back(2 * node);
    }
  }

 private:
  void Grow() {
    const size_t capacity = m_capacity == 0 ? 16 : 2 * m_capacity;
    std::vector<uint32_t> tree(2 * capacity, 0);
    for (size_t i = 0; i < m_size; ++i) tree[capacity + i] = m_tree[m_capacity + i];
    for (size_t node = capacity - 1; node >= 1; --node)
      tree[node] = tree[2 * node] > tree[2 * node + 1] ? tree[2 * node] : tree[2 * node + 1];
    m_tree.swap(tree);
    m_capacity = capacity;
  }

  size_t m_size = 0;
  size_t m_capacity = 0;
  std::vector<uint32_t> m_tree;  // node 1 is the root, leaves at m_capacity + index
};

}  // namespace kw::detail
