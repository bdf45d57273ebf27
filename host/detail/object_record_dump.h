// The dump of one object record: its head through the head-field table and its body
// (picture record, markup body with its picture, frame text, OLE item).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/detail/json_writer.h"
#include "host/host_objects.h"
#include "host/host_records.h"

namespace kw::detail {

struct ObjectDumpContext {
  const std::vector<std::u16string>* blockNames = nullptr;  // the names of the block holding it
  std::optional<HostInlineEntry> entry;                     // an inline object's entry
};

// One JSON object for the record at `offset` (of the dumped document); a record whose
// parts do not fit shows what could be read and the error code.
void DumpObjectRecord(JsonWriter& j, size_t offset, std::span<const uint8_t> record, HeadForm form,
                      const ObjectDumpContext& context);

}  // namespace kw::detail
