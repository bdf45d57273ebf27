// The events of one complete parse, kept so that a second reading of the same document
// replays them (SaxReader::Replay) instead of parsing its text again. The events are the
// reader's own: names and URIs with their vocabulary ids, attribute values decoded, the
// character data in the pieces the parser handed over, in document order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/page_memory.h"

namespace kw {

// Gives a recording's chunk back to the system.
struct PageRelease {
  size_t bytes = 0;
  void operator()(char* block) const noexcept { FreePages(block, bytes); }
};

class SaxRecording {
 public:
  SaxRecording() = default;
  SaxRecording(const SaxRecording&) = delete;
  SaxRecording& operator=(const SaxRecording&) = delete;

  // True once a parse has read the whole document into it: no stop, no error, no exception,
  // and memory for every event.
  bool Complete() const noexcept { return m_complete; }
  // The depth limit of the parse that recorded it.
  uint32_t MaxDepth() const noexcept { return m_maxDepth; }
  // Bytes held by the events (names and URIs not counted).
  size_t EventBytes() const noexcept;
  void Clear() noexcept;

 private:
  friend class SaxReader;

  struct Name {
    std::string qualifiedName;
    size_t localLength = 0;
    int32_t elementId = 0;    // as the reader hands it to a start tag
    int32_t attributeId = 0;  // as the reader hands it to an attribute
  };
  struct Uri {
    std::string text;
    int32_t nsId = 0;
  };
  // Events are written whole into one chunk, so that a replay reads each one from a single
  // buffer; chunks are never reallocated, so a long document costs no copies while it grows.
  // They are pages of their own, given back to the system when the recording is cleared.
  struct Chunk {
    std::unique_ptr<char, PageRelease> data;
    size_t size = 0;
    size_t capacity = 0;
  };
  static constexpr size_t kChunkBytes = size_t{1} << 20;

  // Room for an event of at most `bound` bytes; Commit gives back where it ended.
  char* Reserve(size_t bound) {
    if (!m_chunks.empty() && m_chunks.back().capacity - m_chunks.back().size >= bound) [[likely]]
      return m_chunks.back().data.get() + m_chunks.back().size;
    return AddChunk(bound);
  }
  char* AddChunk(size_t bound);
  void Commit(const char* end) noexcept { m_chunks.back().size = static_cast<size_t>(end - m_chunks.back().data.get()); }

  std::vector<Name> m_names;
  std::vector<Uri> m_uris;  // entry 0: no namespace
  std::vector<Chunk> m_chunks;
  uint32_t m_maxDepth = 0;
  bool m_complete = false;
};

}  // namespace kw
