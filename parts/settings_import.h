// The settings pass over word/settings.xml, as far as the body import needs it: whether
// even-page headers count, whether page borders surround the header and footer, the
// default tab distance, the hanging-indent tab and HTML paragraph auto spacing. The
// document-level settings reader extends this pass.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace kw {

struct ImportedSettings {
  bool evenAndOddHeaders = false;
  bool bordersDoNotSurroundHeader = false;
  bool bordersDoNotSurroundFooter = false;
  std::optional<uint32_t> defaultTabStop;  // twips; 0 is kept (no default stops)
  bool noTabHangInd = false;
  bool doNotUseHtmlParagraphAutoSpacing = false;

  // The import's page-border option word: 2 the border surrounds the header, 4 the footer.
  uint32_t PageBorderOptions() const {
    return (bordersDoNotSurroundHeader ? 0u : 2u) | (bordersDoNotSurroundFooter ? 0u : 4u);
  }
};

// Reads the settings part's bytes. A root other than w:settings reads nothing; malformed
// XML raises code 2 as every part does.
ImportedSettings ReadSettingsPart(std::span<const uint8_t> xml);

}  // namespace kw
