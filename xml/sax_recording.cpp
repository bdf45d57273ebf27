// Storage of a recorded parse: chunks of encoded events, the names and the URIs.
#include "xml/sax_recording.h"

#include <algorithm>

namespace kw {

char* SaxRecording::AddChunk(size_t bound) {
  Chunk chunk;
  chunk.capacity = std::max(bound, kChunkBytes);
  chunk.data = std::unique_ptr<char, PageRelease>(static_cast<char*>(AllocatePages(chunk.capacity)),
                                                  PageRelease{chunk.capacity});
  m_chunks.push_back(std::move(chunk));
  return m_chunks.back().data.get();
}

size_t SaxRecording::EventBytes() const noexcept {
  size_t n = 0;
  for (const Chunk& c : m_chunks) n += c.size;
  return n;
}

void SaxRecording::Clear() noexcept {
  std::vector<Name>().swap(m_names);
  std::vector<Uri>().swap(m_uris);
  std::vector<Chunk>().swap(m_chunks);
  m_maxDepth = 0;
  m_complete = false;
}

}  // namespace kw
