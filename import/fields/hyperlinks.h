// Names and texts of links: the document's internal bookmark names and the backslash
// doubling of values placed in a field's quoted arguments.
#pragma once

#include <string>
#include <string_view>

namespace kw {

// Names Word keeps for itself: at least five units, "_" first, and in ASCII upper case
// beginning with "_HLK", "_HLT", "_REF" or "_TOC", or exactly "_GOBACK".
bool IsInternalBookmark(std::u16string_view name);
// A second backslash after every backslash.
std::u16string DoubleBackslashes(std::u16string_view text);

}  // namespace kw
