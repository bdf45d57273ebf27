// The instruction texts of the fields the export writes, as pure functions of the host's
// field data: HYPERLINK from a link's target and anchor, a typed field from its name and
// arguments, and the names of bookmarks that instructions refer to, cut to the length
// bookmark names are written with.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kw {

// "HYPERLINK", the target in quotes (up to its first "#"; '\' doubled, '"' as "%22"), then
// for an anchor "\l" and the anchor in quotes ('\' doubled, then '"' as \"). The anchor of
// a link without target names a bookmark of this document and is cut like its name; the
// fragment of a link with a target is kept whole.
std::u16string HyperlinkInstruction(std::u16string_view target, std::u16string_view anchor);

// A typed field's instruction: its name, then each argument, each after a space, and a
// final space. Arguments that name a bookmark of this document are cut like its name.
std::u16string TypedFieldInstruction(uint32_t type, std::u16string_view name, std::vector<std::u16string> arguments);

// A stored instruction with its bookmark names cut: words are split at spaces outside
// quotes and the field is known by its first word.
std::u16string CutInstructionBookmarkNames(std::u16string_view instruction);

// A name a field refers to, cut like a bookmark name: inside the quotes when quoted.
std::u16string CutBookmarkReference(std::u16string_view word);

}  // namespace kw
