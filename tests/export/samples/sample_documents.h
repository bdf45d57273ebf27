// Host documents that the export's tests share: each with what a reader must find in
// the exported package (its body paragraphs and the page setup of each section).
#pragma once

#include <string>
#include <vector>

#include "host/host_document_builder.h"

namespace kw::test {

struct ExpectedSection {
  uint32_t width, height;
  int32_t left, top, right, bottom;
  bool compare = true;  // false where a header or footer makes readers report other margins
};

// A style as LibreOffice must show it (by display name); empty parent or next: none.
struct ExpectedStyle {
  std::u16string name;
  bool paragraph = true;
  std::u16string parent;
  std::u16string next;
};

// An ordered list as pandoc reads it: start, style and delimiter ("Decimal", "Period").
struct ExpectedList {
  int start;
  std::string style;
  std::string delimiter;
};

// A table as pandoc reads it: rows of cells with their text (paragraphs joined by "\n",
// empty ones left out), spans and nested tables; what LibreOffice shows of it besides.
struct ExpectedTable;
struct ExpectedCell {
  std::u16string text;
  int colspan = 1;
  int rowspan = 1;
  std::vector<ExpectedTable> nested;
};
struct ExpectedTable {
  std::vector<std::vector<ExpectedCell>> rows;
  std::vector<std::vector<ExpectedCell>> libreOfficeRows;  // where LibreOffice differs
  bool touchesNext = false;  // LibreOffice joins it with the next one
  int columns = 0;           // LibreOffice's table:table-column count
  int headerRows = 0;
  int keepTogether = 0;
  int minHeight = 0;
};

struct SampleDocument {
  std::string name;
  HostDescDocument doc;
  std::vector<std::u16string> paragraphs;  // as a reader shows them; "\n" for a line break
  // Where the readers differ from `paragraphs` (tracked changes): empty = the same.
  std::vector<std::u16string> pandocParagraphs;
  std::vector<std::u16string> libreOfficeParagraphs;
  std::vector<ExpectedSection> sections;
  // Numbered documents: the label before each paragraph ("" none), as LibreOffice shows it.
  std::vector<std::u16string> labels;
  std::vector<ExpectedStyle> styles;
  std::vector<ExpectedList> pandocLists;  // every ordered list, nested ones included, in order
  std::vector<std::pair<int, std::u16string>> pandocHeaders;
  std::vector<std::u16string> pandocStyles;  // custom paragraph styles pandoc names
  // Body tables in document order (pandoc's reading, one per w:tbl).
  std::vector<ExpectedTable> tables;
  // Whether the import reads back all the readers look for.
  bool roundTrips = true;
  // Whether a round trip through the import is judged at all (its text survives).
  bool judgeRoundTrip = true;
};

std::vector<SampleDocument> SampleDocuments();
// A host document from a description in tests/data/host/.
HostDescDocument DescribedDocument(const std::string& file);

// Building blocks.
HostDescParagraph TextParagraph(std::u16string text, uint16_t section = 0);
HostDescRun TextRun(std::u16string text);
HostDescSection Section(uint32_t width, uint32_t height, std::array<int16_t, 4> margins, bool landscape = false);

}  // namespace kw::test
