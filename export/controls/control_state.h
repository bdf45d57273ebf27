// What the exporter keeps of content controls and legacy form fields: the control found
// or open in the current block with its token stream and range, the block's paragraphs and
// tables as the placement rules see them, and the record of the form field being written.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "export/controls/control_ranges.h"
#include "export/controls/sdt_tokens.h"
#include "host/form_field_record.h"
#include "xml/stored_xml.h"
#include "xml/vocabulary.h"

namespace kw {

class CWmlDomNode;

struct ExportControlState {
  CWmlDomNode* sdt = nullptr;      // the open control's w:sdt
  CWmlDomNode* content = nullptr;  // its w:sdtContent
  uint32_t level = 0;              // 98 to 101 of the control found; 0 none
  int32_t markupNamespace = Id(Ns::WordMain);
  int32_t typeElement = -1;
  SdtTokenStream tokens;
  StoredXmlDocument markup;  // the stored markup of the control being found, loaded
  uint32_t fieldId = 0;    // of the control found
  uint32_t nextIndex = 0;  // 1-based in the field list, after the control found; 0 none further
  uint32_t tableDepth = 0;
  uint32_t start = 0, end = 0;  // block positions; end kContinuesPastBlock past the block
  // The block's paragraphs and tables for the placement rules (made once per block).
  std::vector<PositionSpan> paragraphs;
  ControlTables tables;
  // The legacy form field being written.
  FormFieldRecord formField;
  // Names made for drop-down lists without entries (kept on the root exporter).
  uint32_t emptyListNames = 0;

  static constexpr uint32_t kContinuesPastBlock = 0xFFFFFFFF;
};

}  // namespace kw
