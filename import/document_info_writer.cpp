/*
 * Fills the hand-back slots of the host's settings record. The option word picks the parts: a slot
 * whose bit is clear is left untouched, and a chosen one is zeroed first and gets a handle only if
 * there is something to give. Local holders keep the new blocks until the last one is made, so the
 * record never points at a block that a later failure frees. The protection flags are written only
 * together with a protection block.
 */
#include "import/document_info_writer.h"

#include <algorithm>
#include <array>

#include "frame/byte_cursor.h"
#include "frame/global_block.h"

namespace kw {

namespace {

// An empty date gives an empty text, which still takes its place in the list as a lone terminator.
std::u16string DateText(const DateTime& d) {
  std::u16string text;
  if (!d.IsEmpty()) d.FormatW3CDTF(text, DateTime::kNoZone);
  return text;
}

// Six texts, each ended by U+0000, then a final U+0000.
QxHandle TextListBlock(const std::array<std::u16string, 6>& texts) {
  // Starts at 1 for the closing U+0000: six empty texts need 7 units, so 14 bytes.
  size_t units = 1;
  for (const auto& t : texts) units += t.size() + 1;
  GlobalBlock block;
  block.Allocate(units * 2);
  auto* out = static_cast<uint8_t*>(block.Lock());
  size_t at = 0;
  for (const auto& t : texts) {
    for (char16_t c : t) StoreLE16(out + 2 * at++, c);
    StoreLE16(out + 2 * at++, 0);
  }
  StoreLE16(out + 2 * at, 0);
  block.Unlock();
  return block.Detach();
}

}  // namespace

void WriteDocumentInfoToHost(uint8_t* settings, const DocumentInfo& info, std::u16string_view documentTitle,
                             std::vector<CustomProperty>& properties, ImportedProtection& protection) {
  if (!settings) return;
  const uint32_t options = LoadLE32(settings + settings::kOptionWord);
  // Holders own the blocks until all are made; then the record takes them over.
  GlobalBlock title, documentInfo, custom, protectionText;
  bool writeProtectionFlags = false;

  if (options & settings::kTitleExchange) {
    StoreLE64(settings + settings::kTitleBlock, 0);
    // The import's title only decides whether a title is handed back; the text itself comes from
    // the document record.
    const bool hasTitle = !info.title.empty() || (info.presence & DocumentInfo::kTitle);
    if (hasTitle && !documentTitle.empty()) title.Attach(StringToGlobalBlock(documentTitle, false), 0);
  }
  if (options & settings::kDocumentInfoExchange) {
    StoreLE64(settings + settings::kDocumentInfoBlock, 0);
    // Works on a copy, as `info` is const; "a,b" goes out with a tab between the two words.
    std::u16string keywords = info.keywords;
    std::replace(keywords.begin(), keywords.end(), u',', u'\t');
    documentInfo.Attach(TextListBlock({DateText(info.created), DateText(info.modified), info.creator, info.subject,
                                       info.application, keywords}),
                        0);
  }
  if (options & settings::kCustomPropertyExchange) {
    StoreLE64(settings + settings::kCustomPropertyBlock, 0);
    if (!properties.empty()) {
      WriteCustomPropertiesToHost(properties, custom);
      properties.clear();
    }
  }
  if (options & settings::kHandBackProtection) {
    StoreLE64(settings + settings::kProtectionBlock, 0);
    if (protection.read) {
      DocProtection& record = protection.record;
      bool handBack = true;
      if (protection.LegacyProtection()) {
        record.edit = DocProtection::kNone;
      } else {
        // Starting from flags of 0 and with no formatting restriction, forms give 0x502 (0x2
        // added, 0x28 removed) and comments or read-only give 0x500.
        protection.hostFlags |= 0x520;
        if (record.formatting) protection.hostFlags &= ~settings::kFormattingAllowed;
        switch (record.edit) {
          case DocProtection::kForms:
            protection.hostFlags = (protection.hostFlags | 0x2) & ~0x28u;
            break;
          case DocProtection::kComments:
          case DocProtection::kReadOnly:
            protection.hostFlags &= ~0x2Bu;
            break;
          default:
            // Tracked changes and no restriction: the host has no way to enforce them;
            // only a formatting restriction is handed back.
            handBack = record.formatting != 0;
        }
      }
      if (handBack) {
        protectionText.Attach(ProtectionToHostBlock(record), 0);
        writeProtectionFlags = true;
      }
    }
  }

  // Detach gives up the holder's ownership, so from here the caller has to free the block.
  if (!title.Empty()) StoreLE64(settings + settings::kTitleBlock, title.Detach());
  if (!documentInfo.Empty()) StoreLE64(settings + settings::kDocumentInfoBlock, documentInfo.Detach());
  if (!custom.Empty()) StoreLE64(settings + settings::kCustomPropertyBlock, custom.Detach());
  if (!protectionText.Empty()) StoreLE64(settings + settings::kProtectionBlock, protectionText.Detach());
  if (writeProtectionFlags) StoreLE32(settings + settings::kProtectionFlags, protection.hostFlags);
}

}  // namespace kw
