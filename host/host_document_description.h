// A line-based text form of a host document description, for readable fixtures and for
// `docxfilter build`. One directive per line; '#' starts a comment line.
//
//   title TEXT | location TEXT | name TEXT | style [char] NAME
//   style [char] [type=N] [parent=N] [next=N] [FONT...] [PARAGRAPH...] [border=HEX]
//         [shading=HEX] [colour=HEX] [background=HEX] [baseline=TWIPS] [mask=HEX] : NAME
//         (mask: the character properties a character style sets, 0x1 fonts to 0x100
//         shading; default all)
//   paragraph [style=N] [section=N] [PARAGRAPH...]
//   list KIND [level=N] [start=N] [bulletsize=TWIPS] [restart] [outline]
//        [suffix=tab|space|nothing|N] [before=C] [after=C] [prefix=TEXT] [suffixtext=TEXT]
//        [symbol=N] [bullet=HEX] [bulletfont=FACE] [colour=HEX] [shading=HEX]
//                                          the list record of the paragraph or style above
//   run [FONT...] [colour=HEX] [background=HEX] [baseline=TWIPS] [field=ID] [kind=NAME|N]
//       [flags=N] [lcid=N] [cstyle=N] : TEXT
//                                          (ending in " :", a field run without text)
// where FONT is bold, italic, strike, underline=N, size=TWIPS, font=FACE, charset=N, ansiname
// (the face has no wide name) and
// PARAGRAPH is align=left|right|centre|justify, left=N, right=N, first=N, before=N, after=N.
// KIND is none, bullet, decimal, lowerLetter, upperLetter, upperRoman, lowerRoman or the
// host's number. A list's prefix, suffix and bullet-font texts go into the names of the
// paragraph's block (of the document record for a style); its colours are the number's
// (for a style, the paragraph's border and shading colours are border= and shading=).
//   block                                  the story continues in a new text block
//   continuation                           the current story's blocks end as the import's
//                                          do: an entry holds only the final character
//   bookmark FIRST LAST NAME | permission FIRST LAST [NAME] | mark POSITION NAME
//                                          a permission without a name is for everyone;
//                                          index=N instead of a name writes that raw index
//   docbookmark FIRST LAST NAME|index=N      a bookmark range of the document record
//                                          (inside a frame: of the frame's own record)
//   revision insert|delete FIRST LAST AUTHOR
//   table ROWS COLUMNS FIRST-PARAGRAPH [WIDTH ...] [list=base|further|main] [format=N]
//         [merge=F,F,...]                  cells: consecutive paragraphs of the block
//   table ROWS COLUMNS cells [list=...] [format=N]   then ROWS x COLUMNS `cell` lines:
//   cell P[-Q]|empty [at=FIRST,LAST] [left=N] [width=N] [format=N] [merge=N] [name=TEXT]
//        [formula=TEXT] [numfmt=TEXT] [nameindex=N] [formulaindex=N] [numfmtindex=N] [t=N]
//                                          paragraphs P to Q of the block (0-based), or
//                                          none (first = last + 1 where its text would be)
//   cellformat [borders=L,T,R,B] [padding=L,T,R,B] [colours=L,T,R,B] [shading=HEX]
//              [valign=N] [row=N] [height=N] [noext]
//                                          a cell format of the block (format=N counts
//                                          these from 1, before the tables' own); noext
//                                          leaves the block's format extensions out
//   fielddata ID KIND VALUE [ITEM|ITEM...]  each item followed by a NUL
//   fieldtext ID KIND VALUE TEXT             the text alone, without a NUL
//   fieldbytes ID KIND VALUE [HH ...]        the data as bytes in hexadecimal
//   section [width=N] [height=N] [landscape] [columns=N] [spacing=N] [restart]
//   header|footer default|first|even        a story of the current section, up to `end`
//   link header|footer default|first|even SECTION
//   end
//   object KIND PLACE [OBJECT...] [: TEXT]     an object record
//   frame PLACE [OBJECT...] [border=N] [fill=HEX] [inset=L,T,R,B]
//                                          a text frame whose own story follows up to `end`
// KIND is picture, link (TEXT: the linked file name), chart, barcode or drawing (TEXT: the
// XML), ole (the storage bytes in the host's item, or the bare bytes with noitem) or raw
// (type=HEX and the bytes). PLACE is inline (table 5 of the current block, shown at the
// next U+0001 of its text), anchored (the block's positioned objects, at=POSITION, by
// default the current paragraph's start), page (the current header or footer's object
// list) or leading (the document's leading records; a leading frame is the page-level
// frame). OBJECT is width=N, height=N, x=N, y=N, at=N, scale=X,Y, wrap=none|topbottom|
// square|N, align=left|right|center, behind, nomove, noresize, hidden, absolute,
// flags=HEX, dist=L,T,R,B, z=N, transparency=N, name=TEXT, type=HEX, version=N, and the
// picture's ext=EXT|none (stored as given), png=W,H[,RRGGBB], base64=DATA, hex=DATA,
// size=N (N filler bytes) or picture (a picture record without bytes), or noitem.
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
