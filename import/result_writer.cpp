// The result of the import: the host document block (main story, document record,
// section records) and the page settings written back into the caller's settings record.
#include <algorithm>

#include "drawing/anchored_objects.h"
#include "frame/byte_cursor.h"
#include "frame/error.h"
#include "import/import.h"
#include "import/story_assembly.h"

namespace kw {

namespace {
namespace settings {
constexpr size_t kPageWidth = 20;
constexpr size_t kPageHeight = 24;
constexpr size_t kMargins = 28;
constexpr size_t kPageColour = 44;
constexpr size_t kAfterColour = 48;
}  // namespace settings
}  // namespace

uint32_t CImport::AssembleStories() {
  StoryAssemblyHooks hooks;
  hooks.layoutStory = [this](TBlockList& blocks, ImportSection& section, HostStoryKind kind) {
    // Objects placed against the page go to the section and kind whose story this is.
    m_drawing.pageSection = &section;
    m_drawing.pageKind = static_cast<uint32_t>(kind);
    const uint32_t size = WriteAnchoredObjects(*this, blocks, false);
    m_drawing.pageSection = nullptr;
    return size;
  };
  hooks.placeObjects = [this](ImportSection& section, HostStoryKind header, HostStoryKind footer) {
    PlacePageObjects(section, header, footer);
  };
  return AssembleSectionStories(m_sections, (m_modeFlags & mode::kEvenOddHeaders) != 0, hooks);
}

void CImport::WriteImportResult() {
  // Objects read but never attached, shape types and OLE references that wait for their
  // object are not needed any more.
  m_currentDrawing.reset();
  m_drawing.ReleasePending();
  if (m_mainStory.size() > 0xFFFF || m_sections.size() > 0xFFFF) ThrowError(err::kInconsistentData);
  HostDocHeader header;
  header.version = static_cast<uint16_t>(m_requestedVersion);
  header.blockCount = static_cast<uint16_t>(m_mainStory.size());
  header.firstBlockOffset = 14;
  header.leadingObjectCount = 0;
  header.leadingObjectOffset = 0;
  const uint64_t b = WriteAnchoredObjects(*this, m_mainStory, true);
  const uint64_t t = AssembleStories();
  const uint64_t size = 14 + b + 4 + (uint64_t{m_docData.RunningSize()} + 4) + 2 + t;
  if (size > 0xFFFFFFFFull) ThrowError(err::kOutOfMemory);

  m_output.Allocate(static_cast<size_t>(size));
  auto* data = static_cast<uint8_t*>(m_output.Lock());
  ByteWriter w(data, static_cast<size_t>(size));
  std::vector<uint8_t> head;
  ByteSink hs(head);
  header.Write(hs);
  w.Bytes(head);
  for (const auto& block : m_mainStory)
    if (block && block->ByteSize() != 0) w.Bytes(std::span(block->bytes.Data(), block->bytes.Size()));
  w.U32(0);
  WriteDocData(m_docData, w);
  w.U16(static_cast<uint16_t>(m_sections.size()));
  for (size_t i = 0; i < m_sections.size(); ++i) {
    m_currentSection = i;
    m_sections[i].Write(w);
  }
  if (w.Position() != size) ThrowError(err::kInternal);
  m_output.Unlock();
}

void CImport::WriteBackSettings() {
  if (!m_settings) return;
  const HostDocRecordHeader& h = m_docData.Header();
  StoreLE32(m_settings + settings::kPageWidth, h.pageWidth);
  StoreLE32(m_settings + settings::kPageHeight, h.pageHeight);
  const uint16_t margins[4] = {h.marginLeft, h.marginTop, h.marginRight, h.marginBottom};
  for (size_t i = 0; i < 4; ++i) StoreLE16(m_settings + settings::kMargins + 2 * i, margins[i]);
  StoreLE32(m_settings + settings::kPageColour, h.pageColour);
  StoreLE32(m_settings + settings::kAfterColour, 0);
  WriteDocumentInfoToHost();
}

}  // namespace kw
