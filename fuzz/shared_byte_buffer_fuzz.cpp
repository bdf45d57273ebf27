// Drives SharedByteBuffer with a byte-coded sequence of operations over a few buffers
// that share storage, and checks after each step that every buffer still holds exactly
// the bytes a plain model says it should (copy-on-write never leaks a change into a copy).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "frame/shared_byte_buffer.h"

namespace {

using kw::SharedByteBuffer;

struct Slot {
  SharedByteBuffer buffer;
  std::vector<uint8_t> model;
};

void Check(const Slot& s) {
  if (s.buffer.Size() != s.model.size() || s.buffer.Size() > s.buffer.Capacity()) std::abort();
  if (!s.model.empty() && std::memcmp(s.buffer.Data(), s.model.data(), s.model.size()) != 0)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Slot slots[3];
  size_t i = 0;
  auto next = [&]() -> uint8_t { return i < size ? data[i++] : 0; };
  while (i < size) {
    const uint8_t op = next();
    Slot& a = slots[op % 3];
    Slot& b = slots[(op / 3) % 3];
    switch ((op / 9) % 8) {
      case 0: {  // resize with any options
        const uint32_t n = next() % 200;
        const uint32_t options = next() & 0xF;
        const std::vector<uint8_t> before = a.model;
        const uint8_t* p = a.buffer.Resize(n, options);
        if (a.buffer.Size() != n || (n && !p)) std::abort();
        std::vector<uint8_t> now(p, p + n);
        if (options & SharedByteBuffer::kZeroContents) {
          for (uint8_t v : now)
            if (v != 0) std::abort();
        } else if (!(options & SharedByteBuffer::kDiscardContents)) {
          // The kept prefix is unchanged; what lies past the old size is unspecified.
          const size_t kept = std::min<size_t>(before.size(), n);
          if (kept && std::memcmp(now.data(), before.data(), kept) != 0) std::abort();
        }
        a.model = std::move(now);
        break;
      }
      case 1: {  // write one byte
        if (a.model.empty()) break;
        const size_t at = next() % a.model.size();
        const uint8_t v = next();
        a.buffer.MutableData()[at] = v;
        a.model[at] = v;
        break;
      }
      case 2:
        b.buffer = a.buffer;  // share
        b.model = a.model;
        break;
      case 3:
        b.buffer.CopyFrom(a.buffer);
        b.model = a.model;
        break;
      case 4:
        if (&a != &b) {
          b.buffer.MoveFrom(a.buffer);
          b.model = std::move(a.model);
          a.model.clear();
        }
        break;
      case 5:
        a.buffer.Release();
        a.model.clear();
        break;
      case 6:
        a.buffer.SetFlags(next() & 1);
        break;
      case 7:
        a.buffer.SetGrowth(next() % 64);
        break;
    }
    for (const Slot& s : slots) Check(s);
  }
  return 0;
}
