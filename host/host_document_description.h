// A line-based text form of a host document description, for readable fixtures and for
// `docxfilter build`. One directive per line; '#' starts a comment line.
//
//   title TEXT | location TEXT | name TEXT | style [char] NAME
//   paragraph [align=left|right|centre|justify] [style=N] [section=N] [left=N] [right=N]
//             [first=N] [before=N] [after=N]
//   run [bold] [italic] [strike] [underline=N] [size=TWIPS] [font=FACE] [colour=HEX]
//       [field=ID] [kind=NAME|N] [flags=N] [lcid=N] : TEXT
//   block                                  the story continues in a new text block
//   bookmark FIRST LAST NAME | permission FIRST LAST NAME | mark POSITION NAME
//   revision insert|delete FIRST LAST AUTHOR
//   table ROWS COLUMNS FIRST-PARAGRAPH [WIDTH ...]
//   fielddata ID KIND VALUE [ITEM|ITEM...]
//   section [width=N] [height=N] [landscape] [columns=N] [spacing=N] [restart]
//   header|footer default|first|even        a story of the current section, up to `end`
//   link header|footer default|first|even SECTION
//   end
//
// In TEXT, "\n", "\t", "\\" and "\uXXXX" are escapes; another backslash is itself.
// Positions of bookmarks and the like refer to the current story's current block.
#pragma once

#include <string>
#include <string_view>

#include "host/host_document_builder.h"

namespace kw {

// Code 1 for a line that cannot be read; `errorLine` (when given) receives its number.
HostDescDocument ParseHostDescription(std::string_view text, size_t* errorLine = nullptr);

}  // namespace kw
