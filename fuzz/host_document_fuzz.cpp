// Feeds one input to everything that reads a host document: the checker, the dump, the
// export's reading (header, record, sections, every block with its runs and fields), the
// settings record's host blocks (title, document information, custom properties) and,
// when the input maps as a single text block, the block editors. Malformed input must end
// in kw::exception; an edited block that no longer maps is a finding.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "docxfilter.h"
#include "host/export_host_state.h"
#include "host/host_block_reader.h"
#include "host/host_document_check.h"
#include "host/host_document_dump.h"
#include "host/host_settings.h"

namespace {

void ReadForExport(const uint8_t* data, size_t size) {
  QxHandle block = HostGlobalAlloc(QX_GHND, size);
  if (!block) return;
  if (size) {
    std::memcpy(HostGlobalLock(block), data, size);
    HostGlobalUnlock(block);
  }
  try {
    // The same bytes as the settings record's host blocks.
    std::vector<kw::CustomProperty> props;
    kw::ReadCustomPropertiesFromHost(props, block);
    std::vector<uint8_t> record(QX_SETTINGS_SIZE, 0);
    kw::StoreLE32(&record[kw::settings::kOptionWord], 0xFFFFFFFFu);
    for (size_t off : {kw::settings::kTitleBlock, kw::settings::kDocumentInfoBlock, kw::settings::kCustomPropertyBlock})
      kw::StoreLE64(&record[off], block);
    kw::DocumentInfo info;
    kw::ReadDocumentInfoFromHost(kw::HostSettings(record.data(), kw::HostSettings::Access::kRead), info, props);
    kw::HostExportState st;
    QxHandle out = 0;
    kw::InitExportFromHost(st, block, QX_INVALID_FILE, &out, nullptr);
    kw::ReadDocumentHeader(st);
    kw::ReadSectionRecords(st);
    while (kw::NextMainBlock(st, kw::HostBlockReader::kCollectNames)) {
      kw::BuildExportRuns(st);
      uint16_t field = st.current.Run(0).fieldId;
      std::u16string text;
      kw::CollectFieldText(st, field, text);
      kw::FieldContinuesInNextBlock(st, 0);
    }
  } catch (const kw::exception&) {
  }
  HostGlobalFree(block);
}

void EditBlock(const uint8_t* data, size_t size) {
  std::vector<uint8_t> block(data, data + size);
  try {
    kw::HostBlockReader r;
    r.SetBuffer(block);
    r.Read(0, kw::HostBlockReader::kCollectNames | kw::HostBlockReader::kInsertionPoints);
    if (r.End() != block.size()) return;
  } catch (const kw::exception&) {
    return;
  }
  uint32_t pos = size > 1 ? data[size - 1] : 1;
  auto remaps = [&] {
    kw::HostBlockReader again;
    again.SetBuffer(block);
    again.Read(0, kw::HostBlockReader::kCollectNames);
    if (again.End() != block.size()) std::abort();
  };
  try {
    size_t entry = 0;
    kw::InsertInlineObject(block, pos, 16, false, (pos & 1) ? &entry : nullptr);
    remaps();
    kw::AppendPositionedObject(block, 64);
    remaps();
    kw::RewriteBlockNames(block, {u"a", u"bc"});
    remaps();
    kw::RewriteBlockNames(block, {});
    remaps();
  } catch (const kw::exception&) {
    // Refusals (a one-byte block, a full text) are fine; a half edit that does not map
    // again would have aborted above.
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> doc(data, size);
  kw::CheckHostDocument(doc);
  kw::DumpHostDocument(doc);
  ReadForExport(data, size);
  EditBlock(data, size);
  return 0;
}
