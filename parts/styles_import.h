// The styles the body import asks for. Until the styles part is read no style exists:
// every look-up finds nothing and no style can be applied, so paragraphs start from the
// document defaults.
#pragma once

#include <cstdint>
#include <string_view>

namespace kw {

class CImport;

// 1-based index of the style with this w:styleId; 0 when there is none.
uint32_t FindStyle(const CImport& import, std::u16string_view styleId);
// Copies a paragraph or table style's formats into the current ones; false when the index
// names no such style.
bool ApplyParagraphStyle(CImport& import, uint32_t styleIndex);

}  // namespace kw
