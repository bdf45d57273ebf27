/*
 * Scans the current element's attributes for a font name and a character code, then hands both to
 * InsertSymbolCharacter with the font found or added.
 */
#include "import/symbol_reader.h"

#include <string>

#include "import/import.h"
#include "import/recorded_groups.h"
#include "parts/symbol_character.h"
#include "util/value_parsers.h"

namespace kw {

void ReadSymbolElement(CImport& import) {
  std::u16string face;
  uint32_t code = 0;
  while (import.NextAttribute()) {
    const AttributeCursor& c = import.Cursor();
    if (!IsWordNamespaceId(c.nsId)) continue;
    if (c.id == Id(At::font)) face = c.value;
    else if (c.id == Id(At::char_) && c.value.size() == 4) ParseHex(c.value, code, 4);
  }
  // A code that is not exactly four characters long is not parsed and stays 0, so it inserts
  // nothing.
  if (code == 0 || face.empty()) return;
  InsertSymbolCharacter(import, static_cast<char16_t>(code), FindOrAddFont(import, face), 0, false);
}

}  // namespace kw
