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

struct SampleDocument {
  std::string name;
  HostDescDocument doc;
  std::vector<std::u16string> paragraphs;  // as a reader shows them; "\n" for a line break
  // Where the readers differ from `paragraphs` (tracked changes): empty = the same.
  std::vector<std::u16string> pandocParagraphs;
  std::vector<std::u16string> libreOfficeParagraphs;
  std::vector<ExpectedSection> sections;
};

std::vector<SampleDocument> SampleDocuments();

// Building blocks.
HostDescParagraph TextParagraph(std::u16string text, uint16_t section = 0);
HostDescRun TextRun(std::u16string text);
HostDescSection Section(uint32_t width, uint32_t height, std::array<int16_t, 4> margins, bool landscape = false);

}  // namespace kw::test
