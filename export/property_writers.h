// The shared writers of w:pPr and w:rPr children and the small value conversions the
// part writers share. Properties are written relative to a style: one equal to the
// style's is left out, one the style has and the paragraph or run lacks is written off.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "export/export_formats.h"
#include "host/host_records.h"

namespace kw {

class CWmlDomNode;
class ExportFontTable;

// Language tags of LCIDs already asked for in this document.
class LanguageTagCache {
 public:
  // "x-none" for 0; else the tag of the LCID, false when it has none.
  bool MakeLanguageTag(uint32_t lcid, std::u16string& tag);

 private:
  struct Entry {
    std::u16string tag;
    uint32_t lcid;
  };
  std::vector<Entry> m_entries;
  size_t m_lastHit = 0;
};

// What the property writers need of the exporter.
struct PropertyContext {
  ExportFontTable* fonts = nullptr;      // runs' faces are registered here
  LanguageTagCache* languages = nullptr;
  int32_t rightTabPosition = 0;          // the current cell's width, else the section's text width
  // The default stops that the settings' default tab stop gives (kind 1 for left-to-right
  // paragraphs, kind 2 for right-to-left ones); none when null. Stops at the end of a
  // paragraph's list that are among them are not written: the default gives them.
  const std::array<HostTabStop, kHostTabStopCount>* defaultTabs = nullptr;
  const std::array<HostTabStop, kHostTabStopCount>* defaultTabsRtl = nullptr;
};

// "auto" for the automatic and unset colours, else RRGGBB (with "#" when asked).
std::u16string ColorValue(uint32_t hostColour, bool withHash = false);
// 0 -> 0, 1..3 -> 1, else (w * 8 + 10) / 20, at most 255.
uint32_t TwipsToEighthPoints(int32_t width);

// Children of w:pPr for the paragraph format, compared with the style (none: nothing is
// compared and everything is written). Returns 1, or 0 for a null node.
int WriteParagraphProperties(PropertyContext& ctx, CWmlDomNode* pPr, const ExportParagraphFormat& format,
                             const ExportStyleView* style);

// Children of w:rPr. With `styleToWrite`, the properties of that style (under its mask),
// those equal to the style it is based on (`basedOn`, none: all written) left to it;
// otherwise those of the run (font and values) compared with the paragraph style and the
// run's character style. Returns 1 when the node was given.
int WriteCharacterProperties(PropertyContext& ctx, CWmlDomNode* rPr, const HostFontSpec& font,
                             const ExportRunValues& run, const ExportStyleView* styleToWrite,
                             const ExportStyleView* paragraphStyle, const ExportStyleView* characterStyle,
                             const ExportStyleView* basedOn = nullptr);

// w:shd clear / auto / the colour (auto at or above 0x1000000).
void WriteShading(CWmlDomNode* parent, uint32_t hostColour);
// w:rPr with w:sz = |size| / 10 half-points, for cell paragraph marks.
void WriteParagraphMarkSize(CWmlDomNode* pPr, int32_t size);

}  // namespace kw
