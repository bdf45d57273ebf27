#include "parts/styles_import.h"

namespace kw {

uint32_t FindStyle(const CImport& /*import*/, std::u16string_view /*styleId*/) { return 0; }

bool ApplyParagraphStyle(CImport& /*import*/, uint32_t /*styleIndex*/) { return false; }

}  // namespace kw
