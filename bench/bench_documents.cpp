// The generated document of the benchmarks.
#include "bench_documents.h"

#include <zlib.h>

#include <utility>

#include "package/zip_package.h"

namespace kw::bench {
namespace {

constexpr const char* kRoot =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<w:document xmlns:wpc=\"http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas\" "
    "xmlns:cx=\"http://schemas.microsoft.com/office/drawing/2014/chartex\" "
    "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
    "xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\" "
    "xmlns:v=\"urn:schemas-microsoft-com:vml\" "
    "xmlns:wp14=\"http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing\" "
    "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
    "xmlns:w10=\"urn:schemas-microsoft-com:office:word\" "
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\" "
    "xmlns:w15=\"http://schemas.microsoft.com/office/word/2012/wordml\" "
    "xmlns:wpg=\"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup\" "
    "xmlns:wpi=\"http://schemas.microsoft.com/office/word/2010/wordprocessingInk\" "
    "xmlns:wne=\"http://schemas.microsoft.com/office/word/2006/wordml\" "
    "xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\" "
    "mc:Ignorable=\"w14 w15 wp14\"><w:body>";

// One repeat unit of GenerateDocumentXml: a paragraph, a table and a shape inside
// AlternateContent. The copies are identical, ids included. The shape's two branches agree in
// size: at 12700 EMU to the point, 1828800 by 914400 is the 144pt by 72pt of the VML fallback, so
// keep both in step when changing either.
constexpr const char* kParagraphs =
    "<w:p w14:paraId=\"1A2B3C4D\" w14:textId=\"77FF0011\" w:rsidR=\"00C1A2B3\" w:rsidRDefault=\"00C1A2B3\" "
    "w:rsidP=\"00D4E5F6\"><w:pPr><w:pStyle w:val=\"BodyText\"/><w:spacing w:before=\"120\" w:after=\"240\" "
    "w:line=\"276\" w:lineRule=\"auto\"/><w:ind w:left=\"720\" w:firstLine=\"360\"/><w:jc w:val=\"both\"/>"
    "<w:rPr><w:lang w:val=\"en-GB\"/></w:rPr></w:pPr><w:r w:rsidRPr=\"00A1B2C3\"><w:rPr><w:rFonts "
    "w:ascii=\"Calibri\" w:hAnsi=\"Calibri\" w:cs=\"Arial\"/><w:b/><w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/>"
    "</w:rPr><w:t>The quick brown fox jumps over the lazy dog, </w:t></w:r><w:r><w:rPr><w:i/>"
    "<w:color w:val=\"1F3864\" w:themeColor=\"accent1\" w:themeShade=\"80\"/></w:rPr><w:t xml:space=\"preserve\">"
    "and then some more text &amp; a reference &#x263A; to make the run longer than most. </w:t></w:r>"
    "<w:bookmarkStart w:id=\"0\" w:name=\"_GoBack\"/><w:bookmarkEnd w:id=\"0\"/><w:proofErr w:type=\"spellStart\"/>"
    "<w:r><w:t>Lorem</w:t></w:r><w:proofErr w:type=\"spellEnd\"/></w:p>\r\n"
    "<w:tbl><w:tblPr><w:tblStyle w:val=\"TableGrid\"/><w:tblW w:w=\"0\" w:type=\"auto\"/><w:tblLook "
    "w:val=\"04A0\" w:firstRow=\"1\" w:lastRow=\"0\" w:firstColumn=\"1\" w:lastColumn=\"0\" w:noHBand=\"0\" "
    "w:noVBand=\"1\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"4675\"/><w:gridCol w:w=\"4675\"/></w:tblGrid>"
    "<w:tr w:rsidR=\"00B2C3D4\"><w:tc><w:tcPr><w:tcW w:w=\"4675\" w:type=\"dxa\"/></w:tcPr><w:p><w:r>"
    "<w:t>Cell one</w:t></w:r></w:p></w:tc><w:tc><w:tcPr><w:tcW w:w=\"4675\" w:type=\"dxa\"/></w:tcPr>"
    "<w:p><w:r><w:t>Cell two</w:t></w:r></w:p></w:tc></w:tr></w:tbl>\r\n"
    "<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><wp:anchor distT=\"0\" "
    "distB=\"0\" distL=\"114300\" distR=\"114300\" simplePos=\"0\" relativeHeight=\"251659264\" "
    "behindDoc=\"0\" locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\"><wp:simplePos x=\"0\" y=\"0\"/>"
    "<wp:positionH relativeFrom=\"column\"><wp:posOffset>0</wp:posOffset></wp:positionH><wp:extent "
    "cx=\"1828800\" cy=\"914400\"/><wp:docPr id=\"1\" name=\"Text Box 1\"/><a:graphic><a:graphicData "
    "uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"><wps:wsp><wps:spPr>"
    "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1828800\" cy=\"914400\"/></a:xfrm><a:prstGeom "
    "prst=\"rect\"><a:avLst/></a:prstGeom></wps:spPr><wps:bodyPr/></wps:wsp></a:graphicData></a:graphic>"
    "</wp:anchor></w:drawing></mc:Choice><mc:Fallback><w:pict><v:rect style=\"width:144pt;height:72pt\"/>"
    "</w:pict></mc:Fallback></mc:AlternateContent></w:r></w:p>\r\n";

// Closes the body and document elements that kRoot leaves open. The last section's properties must
// come at the very end of the body, after all the copies of kParagraphs. Sizes are in twips, 1440
// to the inch, so the page is 8.5 by 11 inches with one-inch margins.
constexpr const char* kEnd =
    "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
    "w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/></w:sectPr>"
    "</w:body></w:document>";

}  // namespace

// Appends whole copies of kParagraphs while the text is shorter than targetBytes. The tail is not
// counted in the test, so the result ends up to one copy plus kEnd beyond the target. A target no
// larger than kRoot gives a valid document with an empty body.
std::string GenerateDocumentXml(size_t targetBytes) {
  std::string xml = kRoot;
  const std::string body = kParagraphs;
  // The last copy starts below targetBytes, so the text never outgrows targetBytes plus one copy
  // plus kEnd, and kEnd fits easily in the 1024 spare bytes. One allocation therefore serves the
  // whole loop.
  xml.reserve(targetBytes + body.size() + 1024);
  while (xml.size() < targetBytes) xml += body;
  xml += kEnd;
  return xml;
}

// Writes numbered paragraphs of four runs each, with variations picked by the paragraph number.
// The document refers to no styles, lists or relationships, so MinimalPackage can wrap it with an
// empty relationships argument.
std::string GenerateParagraphs(size_t targetBytes) {
  std::string xml =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
      R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><w:body>)";
  xml.reserve(targetBytes + 1024);
  size_t i = 0;
  while (xml.size() < targetBytes) {
    // The pPr element stays open here, because the two conditional lines below add further
    // paragraph properties to it. It is closed at the start of the text that follows them.
    xml += R"(<w:p><w:pPr><w:spacing w:after="120" w:line="276" w:lineRule="auto"/>)";
    if (i % 7 == 0) xml += R"(<w:jc w:val="both"/><w:ind w:left="720" w:hanging="360"/>)";
    // A sectPr inside a paragraph's properties ends a section at that paragraph. It comes at
    // paragraphs 499, 999 and so on, so each of these sections holds 500 paragraphs; the remainder
    // belongs to the sectPr at the end of the body.
    if (i % 500 == 499) xml += R"(<w:sectPr><w:pgSz w:w="12240" w:h="15840"/></w:sectPr>)";
    xml += R"(</w:pPr><w:r><w:rPr><w:b/><w:sz w:val="24"/></w:rPr><w:t>Paragraph )" + std::to_string(i) +
           R"(</w:t></w:r><w:r><w:t xml:space="preserve"> with plain text that runs on for a while, </w:t></w:r>)"
           R"(<w:r><w:rPr><w:i/><w:color w:val="1F4E79"/></w:rPr><w:t>an italic coloured part</w:t><w:tab/></w:r>)"
           R"(<w:r><w:rPr><w:lang w:val="en-GB"/></w:rPr><w:t>and the end of the paragraph.</w:t>)";
    // The last run is still open at this point, so the break becomes part of it. The run and the
    // paragraph are closed by the next append. Paragraph 0 is divisible by both 7 and 11 and so
    // has the break as well as the justified layout.
    if (i % 11 == 0) xml += "<w:br/>";
    xml += "</w:r></w:p>";
    ++i;
  }
  return xml + "<w:sectPr/></w:body></w:document>";
}

// Writes tables of 200 rows and four grid columns, each after a title paragraph that also keeps
// neighbouring tables from touching. The size is tested only between tables, so the result can
// pass targetBytes by nearly a whole table, and a target just above the length of the root still
// yields a full one.
std::string GenerateTables(size_t targetBytes) {
  std::string xml =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
      R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><w:body>)";
  xml.reserve(targetBytes + 65536);
  const std::string cellPr = R"(<w:tcW w:w="2000" w:type="dxa"/>)";
  // Builds one cell of the fixed width. Extra cell properties go in after tcW, and the text is
  // inserted as it stands, so it must already be valid XML content. An empty text still yields a
  // paragraph, which a cell must contain.
  auto cell = [&](const std::string& pr, const std::string& text) {
    return "<w:tc><w:tcPr>" + cellPr + pr + R"(</w:tcPr><w:p><w:r><w:t>)" + text + "</w:t></w:r></w:p></w:tc>";
  };
  size_t t = 0;
  while (xml.size() < targetBytes) {
    xml += R"(<w:p><w:r><w:t>Table )" + std::to_string(t) + "</w:t></w:r></w:p>";
    xml += R"(<w:tbl><w:tblPr><w:tblW w:w="5000" w:type="pct"/><w:tblBorders><w:top w:val="single" w:sz="4"/>)"
           R"(<w:left w:val="single" w:sz="4"/><w:bottom w:val="single" w:sz="4"/><w:right w:val="single" w:sz="4"/>)"
           R"(<w:insideH w:val="single" w:sz="4"/><w:insideV w:val="single" w:sz="4"/></w:tblBorders></w:tblPr>)"
           R"(<w:tblGrid><w:gridCol w:w="2000"/><w:gridCol w:w="2000"/><w:gridCol w:w="2000"/><w:gridCol w:w="2000"/></w:tblGrid>)";
    // Every row is made of one, two and one cells, which fill the four grid columns. Keep that sum
    // when changing a branch. The first column restarts its vertical merge at rows 0, 4, 8 and so
    // on; since 200 is divisible by 4, the last group is complete, and the labels read group 0,
    // group 4, group 8.
    for (size_t r = 0; r < 200; ++r) {
      const std::string n = std::to_string(r);
      xml += R"(<w:tr><w:trPr><w:cantSplit/></w:trPr>)";
      // Groups of four rows joined down the first column.
      xml += r % 4 == 0 ? cell(R"(<w:vMerge w:val="restart"/>)", "group " + n) : cell("<w:vMerge/>", "");
      // Each third row joins its two middle cells with hMerge. Unlike gridSpan, this form keeps
      // the second cell in the row, marked as a continuation, so the row still has four tc
      // elements.
      if (r % 3 == 0) {
        xml += cell(R"(<w:hMerge w:val="restart"/><w:shd w:val="clear" w:fill="DDEEFF"/>)", "wide " + n) +
               cell("<w:hMerge/>", "");
      } else {
        xml += cell("", "cell " + n + " b") + cell(R"(<w:shd w:val="clear" w:fill="1F3864"/>)", "dark " + n);
      }
      // Rows 5, 15, 25 and so on to 195 carry a table inside their last cell, which makes twenty
      // nested tables in each outer one.
      if (r % 10 == 5) {
        // This cell is written out by hand because cell() can only wrap text in a paragraph. The
        // empty paragraph after the inner table is needed: a table cell has to end with a
        // paragraph, not with a table.
        xml += R"(<w:tc><w:tcPr><w:tcW w:w="2000" w:type="dxa"/></w:tcPr><w:tbl><w:tblGrid><w:gridCol w:w="900"/>)"
               R"(<w:gridCol w:w="900"/></w:tblGrid><w:tr>)" +
               cell("", "in " + n) + cell("", "ner") + R"(</w:tr></w:tbl><w:p/></w:tc>)";
      } else {
        xml += cell("", "last " + n);
      }
      xml += "</w:tr>";
    }
    xml += "</w:tbl>";
    ++t;
  }
  // The empty paragraph keeps the body from ending directly on a table before the final section
  // properties.
  return xml + "<w:p/><w:sectPr/></w:body></w:document>";
}

// Writes paragraphs that each hold a bookmark, an external hyperlink and a REF field pointing back
// to that bookmark. The relationships argument is overwritten with a complete relationships part,
// root element included, which is the form MinimalPackage expects. Do not hand it to
// PackageWithParts, which supplies its own root and takes bare Relationship elements.
std::string GenerateFieldParagraphs(size_t targetBytes, std::string& relationships) {
  std::string xml =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
      R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><w:body>)";
  relationships = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                  R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
  xml.reserve(targetBytes + 1024);
  size_t i = 0;
  // Only the document text counts towards targetBytes. The relationships grow by one entry per
  // paragraph on top of it.
  while (xml.size() < targetBytes) {
    const std::string n = std::to_string(i);
    xml += R"(<w:p><w:pPr><w:spacing w:after="120" w:line="276" w:lineRule="auto"/>)";
    if (i % 7 == 0) xml += R"(<w:jc w:val="both"/><w:ind w:left="720" w:hanging="360"/>)";
    if (i % 500 == 499) xml += R"(<w:sectPr><w:pgSz w:w="12240" w:h="15840"/></w:sectPr>)";
    // The number n ties the pieces together: paragraph 5 has bookmark id 5 named mark5, the link
    // id L5 and the instruction REF mark5. The field is in its long form, with begin, instruction,
    // separator, cached result and end in separate runs, so a reader has to collect it across
    // runs.
    xml += R"(</w:pPr><w:bookmarkStart w:id=")" + n + R"(" w:name="mark)" + n + R"("/>)"
           R"(<w:r><w:rPr><w:b/><w:sz w:val="24"/></w:rPr><w:t>Paragraph )" + n + R"(</w:t></w:r>)"
           R"(<w:bookmarkEnd w:id=")" + n + R"("/><w:r><w:t xml:space="preserve"> with a </w:t></w:r>)"
           R"(<w:hyperlink r:id="L)" + n + R"("><w:r><w:rPr><w:rStyle w:val="Hyperlink"/></w:rPr>)"
           R"(<w:t>link to a page</w:t></w:r></w:hyperlink><w:r><w:t xml:space="preserve"> and a </w:t></w:r>)"
           R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve"> REF mark)" + n +
           R"( \h </w:instrText></w:r><w:r><w:fldChar w:fldCharType="separate"/></w:r>)"
           R"(<w:r><w:rPr><w:i/><w:color w:val="1F4E79"/></w:rPr><w:t>reference</w:t></w:r>)"
           R"(<w:r><w:fldChar w:fldCharType="end"/></w:r><w:r><w:tab/><w:t>to the start, )"
           R"(with plain text that runs on for a while as the body of a real document would, )"
           R"(and more of it again, with yet another clause to fill the line, until the paragraph ends.</w:t>)";
    if (i % 11 == 0) xml += "<w:br/>";
    xml += "</w:r></w:p>";
    // The Id must equal the r:id of the hyperlink written above in the same pass, or the link has
    // no target. The address lies outside the package, which is why TargetMode has to be External.
    relationships += R"(<Relationship Id="L)" + n +
                     R"(" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" )"
                     R"(Target="https://example.org/pages/)" + n + R"(?view=full" TargetMode="External"/>)";
    ++i;
  }
  // The root opened before the loop is closed only here, so the argument is not well-formed XML
  // until the function is about to return.
  relationships += "</Relationships>";
  return xml + "<w:sectPr/></w:body></w:document>";
}

// Writes paragraphs dense with tracked changes, editable ranges, content controls and text boxes.
// Each paragraph is put together in its own string first, because some are wrapped as a whole in a
// block-level control before they are appended.
std::string GenerateReviewParagraphs(size_t targetBytes) {
  std::string xml =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
      R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
      R"(xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml" )"
      R"(xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006" )"
      R"(xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" )"
      R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
      R"(xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape" )"
      R"(xmlns:v="urn:schemas-microsoft-com:vml"><w:body>)";
  xml.reserve(targetBytes + 4096);
  // The counter of changes runs on through the whole document, independent of the paragraph
  // number, so no two changes share an id.
  size_t i = 0, changes = 0;
  // A change by one of fifty authors, dated within a month.
  auto change = [&](const char* element, const std::string& content) {
    // The id takes the old value of the counter, while the author and date below see the raised
    // one. The first change thus has id 0, author Reviewer 1 and the time 2024-05-11T09:11. Days
    // run from 10 to 29 and minutes from 10 to 59, so both have two digits without padding.
    const std::string n = std::to_string(changes++);
    return std::string("<w:") + element + R"( w:id=")" + n + R"(" w:author="Reviewer )" + std::to_string(changes % 50) +
           R"(" w:date="2024-05-)" + std::to_string(10 + changes % 20) + "T09:" + std::to_string(10 + changes % 50) +
           R"(:00Z">)" + content + "</w:" + element + ">";
  };
  while (xml.size() < targetBytes) {
    const std::string n = std::to_string(i);
    std::string p = R"(<w:p><w:pPr><w:spacing w:after="120" w:line="276" w:lineRule="auto"/>)";
    if (i % 7 == 0) p += R"(<w:jc w:val="both"/><w:ind w:left="720" w:hanging="360"/>)";
    if (i % 500 == 499) p += R"(<w:sectPr><w:pgSz w:w="12240" w:h="15840"/></w:sectPr>)";
    // A del element among the run properties of the paragraph mark has no content of its own: it
    // says that the mark itself was deleted, so accepting the change joins this paragraph to the
    // next.
    if (i % 9 == 0) p += "<w:rPr>" + change("del", "") + "</w:rPr>";
    p += R"(</w:pPr><w:r><w:rPr><w:b/><w:sz w:val="24"/></w:rPr><w:t>Paragraph )" + n + "</w:t></w:r>";
    p += change("ins", R"(<w:r><w:t xml:space="preserve"> with plain text that runs on for a while, </w:t></w:r>)");
    // Deleted text has to stand in delText instead of t, so a reader that gathers only t elements
    // does not show it as live text.
    p += change("del", R"(<w:r><w:delText xml:space="preserve">words taken out again, </w:delText></w:r>)");
    // Even paragraphs alternate between a named editor and everyone. The name is built only when
    // the number is a multiple of 4, so its remainder by 20 can be just 0, 4, 8, 12 or 16: five
    // different editors in all.
    if (i % 2 == 0) {
      // An editable range around a run, for an editor or for everyone.
      p += R"(<w:permStart w:id=")" + n +
           (i % 4 == 0 ? R"(" w:ed="editor)" + std::to_string(i % 20) + R"(@example.org"/>)" : R"(" w:edGrp="everyone"/>)");
    }
    p += R"(<w:r><w:rPr><w:i/><w:color w:val="1F4E79"/></w:rPr><w:t>an italic coloured part</w:t></w:r>)";
    // The closing mark repeats the condition and the id of permStart. Both must change together,
    // or a range is left open.
    if (i % 2 == 0) p += R"(<w:permEnd w:id=")" + n + R"("/>)";
    p += change("moveTo", R"(<w:r><w:tab/></w:r>)");
    p += change("moveFrom", R"(<w:r><w:delText xml:space="preserve">moved away </w:delText></w:r>)");
    if (i % 2 == 1) {
      // A control of one of four kinds, some showing their placeholder.
      static const char* kProperties[] = {
          R"(<w:date w:fullDate="2024-05-17T00:00:00Z"><w:dateFormat w:val="d.M.yyyy"/></w:date>)",
          R"(<w14:checkbox><w14:checked w14:val="1"/></w14:checkbox>)",
          R"(<w:dropDownList><w:listItem w:displayText="alpha" w:value="a"/><w:listItem w:displayText="beta" w:value="b"/></w:dropDownList>)",
          R"(<w:showingPlcHdr/><w:text/>)"};
      // This table is read with the same index as kProperties, so an entry added to one needs its
      // partner in the other. The first text is the control's fullDate, 2024-05-17, in its format
      // d.M.yyyy; the third is the display text of the list item with value b.
      static const char* kContent[] = {"17.5.2024", "â", "beta", "Click or tap here to enter text."};
      // The number is odd here, so halving it first makes the kinds take turns: paragraphs 1, 3, 5
      // and 7 give 0, 1, 2 and 3, and paragraph 9 starts again at 0. Without the halving only odd
      // indexes would come up.
      const size_t k = (i / 2) % 4;
      p += R"(<w:sdt><w:sdtPr><w:alias w:val="Control )" + n + R"("/><w:tag w:val="c)" + n + R"("/>)" +
           kProperties[k] + "</w:sdtPr><w:sdtContent><w:r><w:t>" + kContent[k] + "</w:t></w:r></w:sdtContent></w:sdt>";
    }
    if (i % 21 == 0) {
      // A text box, with its VML twin for readers without DrawingML shapes.
      const std::string box = R"(<w:txbxContent><w:p><w:r><w:t>Text box )" + n + R"( with a short line.</w:t></w:r></w:p></w:txbxContent>)";
      p += R"(<w:r><mc:AlternateContent><mc:Choice Requires="wps"><w:drawing><wp:anchor><wp:extent cx="1828800" cy="457200"/>)"
           R"(<a:graphic><a:graphicData uri="http://schemas.microsoft.com/office/word/2010/wordprocessingShape"><wps:wsp>)"
           R"(<wps:cNvSpPr txBox="1"/><wps:spPr/><wps:txbx>)" + box +
           R"(</wps:txbx><wps:bodyPr/></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></mc:Choice>)"
           R"(<mc:Fallback><w:pict><v:shape><v:textbox>)" + box + R"(</v:textbox></v:shape></w:pict></mc:Fallback>)"
           R"(</mc:AlternateContent></w:r>)";
    }
    // The closing run is kept apart until it is complete, since on even paragraphs the whole run
    // becomes the content of an ins element. A break added on every eleventh paragraph therefore
    // falls inside the insertion too.
    std::string last = R"(<w:r><w:rPr><w:lang w:val="en-GB"/></w:rPr><w:t>and the end of the paragraph.</w:t>)";
    if (i % 11 == 0) last += "<w:br/>";
    last += "</w:r>";
    p += i % 2 == 0 ? change("ins", last) : last;
    p += "</w:p>";
    // Now and then a paragraph in a block-level control that is kept as its markup.
    if (i % 40 == 20)
      p = R"(<w:sdt><w:sdtPr><w:docPartObj><w:docPartGallery w:val="Quick Parts"/></w:docPartObj></w:sdtPr><w:sdtContent>)" +
          p + "</w:sdtContent></w:sdt>";
    xml += p;
    ++i;
  }
  return xml + "<w:sectPr/></w:body></w:document>";
}

// Alternates between content controls on even paragraphs and legacy form fields on odd ones. The
// controls repeat after 8 paragraphs and the fields after 6, so the full mix repeats after 24.
std::string GenerateFormParagraphs(size_t targetBytes) {
  std::string xml =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
      R"(xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml"><w:body>)";
  xml.reserve(targetBytes + 1024);
  const std::string text =
      R"(<w:r><w:t xml:space="preserve"> with plain text that runs on for a while as the body of a real )"
      R"(document would, and more of it again, with yet another clause to fill the line.</w:t></w:r>)";
  // The opening and closing halves of a field's first run. Each kind of field puts its name,
  // switches and own settings between the two, because ffData lives inside the fldChar that begins
  // the field.
  const std::string begin = R"(<w:r><w:fldChar w:fldCharType="begin"><w:ffData>)";
  const std::string end = R"(</w:ffData></w:fldChar></w:r>)";
  size_t i = 0;
  while (xml.size() < targetBytes) {
    const std::string n = std::to_string(i);
    const std::string head = R"(<w:pPr><w:spacing w:after="120"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t>Item )" + n +
                             R"(</w:t></w:r>)";
    std::string p;
    if (i % 2 == 0) {
      // The sdtPr element is left open on purpose: every case below adds the element for its kind
      // and then closes it. The control's id is offset by 100000 and follows the paragraph number,
      // so it is unique in the document.
      const std::string sdtPr = R"(<w:sdtPr><w:alias w:val="Control )" + n + R"("/><w:tag w:val="c)" + n +
                                R"("/><w:id w:val=")" + std::to_string(100000 + i) + R"("/>)";
      // Halving the even number picks the kind in turn: paragraphs 0, 2, 4 and 6 give the
      // drop-down list, the checkbox, the date and the rich text control.
      switch (i / 2 % 4) {
        case 0:
          // The shown text and the stored choice agree: lastValue is b, which is the value of the
          // item displayed as beta.
          p = "<w:p>" + head + "<w:sdt>" + sdtPr +
              R"(<w:dropDownList w:lastValue="b"><w:listItem w:displayText="alpha" w:value="a"/>)"
              R"(<w:listItem w:displayText="beta" w:value="b"/><w:listItem w:displayText="gamma" w:value="c"/>)"
              R"(</w:dropDownList></w:sdtPr><w:sdtContent><w:r><w:t>beta</w:t></w:r></w:sdtContent></w:sdt>)" +
              text + "</w:p>";
          break;
        case 1:
          // The shown character is the one named as the checked state, 2612 in hexadecimal, and
          // its run uses the same font as that state. If the checked value is changed to 0, the
          // content should become the character of the unchecked state.
          p = "<w:p>" + head + "<w:sdt>" + sdtPr +
              R"(<w14:checkbox><w14:checked w14:val="1"/><w14:checkedState w14:val="2612" w14:font="MS Gothic"/>)"
              R"(<w14:uncheckedState w14:val="2610" w14:font="MS Gothic"/></w14:checkbox></w:sdtPr><w:sdtContent>)"
              R"(<w:r><w:rPr><w:rFonts w:ascii="MS Gothic" w:hAnsi="MS Gothic"/></w:rPr><w:t>&#x2612;</w:t></w:r>)"
              R"(</w:sdtContent></w:sdt>)" + text + "</w:p>";
          break;
        case 2:
          // The date is held twice, as the fullDate value and as text: 2020-03-01 in the format
          // dd.MM.yyyy reads 01.03.2020. Change both together.
          p = "<w:p>" + head + "<w:sdt>" + sdtPr +
              R"(<w:date w:fullDate="2020-03-01T00:00:00Z"><w:dateFormat w:val="dd.MM.yyyy"/><w:lid w:val="de-DE"/>)"
              R"(<w:storeMappedDataAs w:val="dateTime"/><w:calendar w:val="gregorian"/></w:date></w:sdtPr>)"
              R"(<w:sdtContent><w:r><w:t>01.03.2020</w:t></w:r></w:sdtContent></w:sdt>)" + text + "</w:p>";
          break;
        default:
          // Here the control encloses the paragraph, where the three other kinds sit inside one
          // among its runs. Readers meet it as a child of the body, so it exercises a different
          // path from the inline controls.
          p = "<w:sdt>" + sdtPr + R"(<w:richText/></w:sdtPr><w:sdtContent><w:p>)" + head + text +
              "</w:p></w:sdtContent></w:sdt>";
          break;
      }
    } else {
      std::string field;
      // Halving the odd number gives 0, 1 and 2 for paragraphs 1, 3 and 5. The cases leave the
      // field open, and the end mark common to all three is added after the switch.
      switch (i / 2 % 3) {
        case 0:
          field = begin + R"(<w:name w:val="Text)" + n + R"("/><w:enabled/><w:calcOnExit w:val="0"/>)"
                  R"(<w:textInput><w:default w:val="entry"/><w:maxLength w:val="40"/></w:textInput>)" + end +
                  R"(<w:r><w:instrText xml:space="preserve"> FORMTEXT </w:instrText></w:r>)"
                  R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>entry</w:t></w:r>)";
          break;
        case 1:
          // A checkbox field has no separator and no cached result; its state is held only in the
          // field data. The end mark therefore follows the instruction directly.
          field = begin + R"(<w:name w:val="Check)" + n + R"("/><w:enabled/><w:calcOnExit w:val="0"/>)"
                  R"(<w:checkBox><w:sizeAuto/><w:default w:val="1"/></w:checkBox>)" + end +
                  R"(<w:r><w:instrText xml:space="preserve"> FORMCHECKBOX </w:instrText></w:r>)";
          break;
        default:
          // The result is a zero-based index into the entries, so 1 selects two. No cached text is
          // written for it, so a reader has to look the entry up.
          field = begin + R"(<w:name w:val="List)" + n + R"("/><w:enabled/><w:calcOnExit w:val="0"/>)"
                  R"(<w:ddList><w:result w:val="1"/><w:listEntry w:val="one"/><w:listEntry w:val="two"/>)"
                  R"(<w:listEntry w:val="three"/></w:ddList>)" + end +
                  R"(<w:r><w:instrText xml:space="preserve"> FORMDROPDOWN </w:instrText></w:r>)";
          break;
      }
      p = "<w:p>" + head + field + R"(<w:r><w:fldChar w:fldCharType="end"/></w:r>)" + text + "</w:p>";
    }
    xml += p;
    ++i;
  }
  return xml + "<w:sectPr/></w:body></w:document>";
}

// Packs the document with the content types and the package relationships, and with the document's
// own relationships if there are any. That argument must be a whole part with its root, as
// GenerateFieldParagraphs makes it. If a part refuses its data or the archive cannot be written,
// the result is an empty vector, so callers should test for that.
std::vector<uint8_t> MinimalPackage(const std::string& documentXml, const std::string& documentRelationships) {
  // The document needs an Override because no default is declared for the xml extension. The
  // default for rels covers both relationship parts, so adding the document's own one needs no
  // change here.
  const std::string types =
      R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
      R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
      R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>)";
  const std::string rels =
      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>)";
  ZipPackage zip;
  // The list holds pointers, so the strings must outlive the loop below. The two parameters and
  // the two local constants do.
  std::vector<std::pair<const char*, const std::string*>> parts{
      {"[Content_Types].xml", &types}, {"_rels/.rels", &rels}, {"word/document.xml", &documentXml}};
  // A part's relationships belong in the _rels folder next to it, under its own name with .rels
  // added. With an empty argument the part is left out altogether instead of being written without
  // content.
  if (!documentRelationships.empty()) parts.emplace_back("word/_rels/document.xml.rels", &documentRelationships);
  for (const auto& [name, text] : parts) {
    Part part;
    part.SetNameUtf8(name);
    // The length is passed as a 32-bit number, so each text has to stay below 4 GiB. This bounds
    // the targetBytes that can be used for a document meant to be packed.
    if (part.SetData(reinterpret_cast<const uint8_t*>(text->data()), static_cast<uint32_t>(text->size())) !=
        ZipStatus::kOk)
      return {};
    zip.AddPart(part);
  }
  std::vector<uint8_t> archive;
  if (!zip.WriteArchive(archive)) return {};
  return archive;
}

}  // namespace kw::bench

namespace kw::bench {
namespace {

constexpr const char* kW = R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")";
// These two numbers shape both sides: StylesXml defines every level of every chain, and the
// document generators refer to the deepest level. Resolving such a style passes through eight
// chain styles and then Normal, which makes the depth a direct measure of the inheritance work.
constexpr int kChains = 8;
constexpr int kChainDepth = 8;

// The single source of the chain style ids. The definitions, the basedOn links and the references
// in the documents all go through it, so they cannot drift apart. Chain 3 at level 7 is
// Chain3Level7.
std::string ChainStyleId(int chain, int level) {
  return "Chain" + std::to_string(chain) + "Level" + std::to_string(level);
}

// Writes the styles part that the styled and mixed documents rely on: document defaults, Normal,
// three headings with their linked character styles, the chains and a few common styles. Each
// based-on style is defined before the styles that build on it.
std::string StylesXml() {
  std::string x = std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:styles )") + kW + ">";
  // Sizes are in half-points, so 22 is 11pt. Automatic line spacing counts in 240ths of a line, so
  // 259 is about 1.08 lines. The fonts are given only as theme references, so their names have to
  // be looked up in the part from ThemeXml.
  x += R"(<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:asciiTheme="minorHAnsi" w:eastAsiaTheme="minorEastAsia" )"
       R"(w:hAnsiTheme="minorHAnsi" w:cstheme="minorBidi"/><w:sz w:val="22"/><w:szCs w:val="22"/>)"
       R"(<w:lang w:val="en-GB" w:eastAsia="ja-JP" w:bidi="he-IL"/></w:rPr></w:rPrDefault>)"
       R"(<w:pPrDefault><w:pPr><w:spacing w:after="160" w:line="259" w:lineRule="auto"/></w:pPr></w:pPrDefault>)"
       R"(</w:docDefaults>)";
  x += R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/><w:qFormat/></w:style>)"
       R"(<w:style w:type="character" w:default="1" w:styleId="DefaultParagraphFont"><w:name w:val="Default Paragraph Font"/>)"
       R"(<w:uiPriority w:val="1"/><w:semiHidden/></w:style>)";
  for (int h = 1; h <= 3; ++h) {
    const std::string n = std::to_string(h);
    // The size falls with the level: 36 - 4h gives 32, 28 and 24 half-points, or 16pt, 14pt and
    // 12pt. Outline levels count from zero, hence h - 1.
    x += R"(<w:style w:type="paragraph" w:styleId="Heading)" + n + R"("><w:name w:val="heading )" + n +
         R"("/><w:basedOn w:val="Normal"/><w:next w:val="Normal"/><w:link w:val="Heading)" + n +
         R"(Char"/><w:qFormat/><w:pPr><w:keepNext/><w:spacing w:before="240"/><w:outlineLvl w:val=")" +
         std::to_string(h - 1) + R"("/></w:pPr><w:rPr><w:rFonts w:asciiTheme="majorHAnsi" w:hAnsiTheme="majorHAnsi"/>)"
         R"(<w:color w:val="2F5496" w:themeColor="accent1" w:themeShade="BF"/><w:sz w:val=")" + std::to_string(36 - 4 * h) +
         R"("/></w:rPr></w:style>)";
    // The character twin of the heading. The two styles name each other in their link elements, so
    // renaming one id means changing both.
    x += R"(<w:style w:type="character" w:customStyle="1" w:styleId="Heading)" + n + R"(Char"><w:name w:val="Heading )" + n +
         R"( Char"/><w:basedOn w:val="DefaultParagraphFont"/><w:link w:val="Heading)" + n +
         R"("/><w:rPr><w:rFonts w:asciiTheme="majorHAnsi" w:hAnsiTheme="majorHAnsi"/></w:rPr></w:style>)";
  }
  for (int c = 0; c < kChains; ++c) {
    for (int l = 0; l < kChainDepth; ++l) {
      const std::string id = ChainStyleId(c, l);
      // Level 0 hangs on Normal and each deeper level on the one before it. The properties below
      // are spread over different levels, so none of the styles states them all and a reader has
      // to merge the chain.
      x += R"(<w:style w:type="paragraph" w:customStyle="1" w:styleId=")" + id + R"("><w:name w:val="Chain )" +
           std::to_string(c) + " level " + std::to_string(l) + R"("/><w:basedOn w:val=")" +
           (l == 0 ? std::string("Normal") : ChainStyleId(c, l - 1)) + R"("/><w:pPr>)";
      // Even levels set the indent: 120, 360, 600 and 840 twips at levels 0, 2, 4 and 6. The
      // deepest level, 7, sets none and so inherits 840, while its space before, 20 times 7 or
      // 140, is its own.
      if (l % 2 == 0) x += R"(<w:ind w:left=")" + std::to_string(120 * (l + 1)) + R"("/>)";
      if (l % 3 == 1) x += R"(<w:spacing w:before=")" + std::to_string(20 * l) + R"("/>)";
      // Only the deepest style of the odd chains brings a list along. Paragraphs in those styles
      // are bulleted even where the document gives them no numPr, so the list has to be found
      // through the style.
      if (l == kChainDepth - 1 && c % 2 == 1) x += R"(<w:numPr><w:numId w:val="2"/></w:numPr>)";
      x += "</w:pPr><w:rPr>";
      // The remainder keeps the theme colour within accent1 to accent6: chains 0 to 5 use them in
      // turn, and chains 6 and 7 start again at accent1 and accent2.
      if (l % 2 == 1) x += R"(<w:color w:val="ED7D31" w:themeColor="accent)" + std::to_string(1 + c % 6) + R"("/>)";
      if (l % 4 == 3) x += "<w:b/>";
      x += "</w:rPr></w:style>";
    }
  }
  // Emphasis is based on Strong, so it yields bold italics although it states only the italics
  // itself.
  x += R"(<w:style w:type="character" w:styleId="Strong"><w:name w:val="Strong"/><w:basedOn w:val="DefaultParagraphFont"/>)"
       R"(<w:qFormat/><w:rPr><w:b/><w:bCs/></w:rPr></w:style>)"
       R"(<w:style w:type="character" w:styleId="Emphasis"><w:name w:val="Emphasis"/><w:basedOn w:val="Strong"/>)"
       R"(<w:rPr><w:i/><w:iCs/></w:rPr></w:style>)"
       R"(<w:style w:type="paragraph" w:styleId="ListParagraph"><w:name w:val="List Paragraph"/><w:basedOn w:val="Normal"/>)"
       R"(<w:pPr><w:ind w:left="720"/><w:contextualSpacing/></w:pPr></w:style>)";
  return x + "</w:styles>";
}

// Writes three abstract lists and the four instances on top of them. StylesXml refers to instance
// 2 and the documents to instances 1 to 4 by number, so these numbers must keep existing.
std::string NumberingXml() {
  std::string x = std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:numbering )") + kW + ">";
  // Makes one level. The indent grows by 720 twips per level with a hanging 360, so at level 0 the
  // text starts at 720 and its number at 360.
  const auto level = [](int ilvl, const std::string& format, const std::string& text, const std::string& extra) {
    return R"(<w:lvl w:ilvl=")" + std::to_string(ilvl) + R"("><w:start w:val="1"/><w:numFmt w:val=")" + format +
           R"("/><w:lvlText w:val=")" + text + R"("/><w:lvlJc w:val="left"/><w:pPr><w:ind w:left=")" +
           std::to_string(720 * (ilvl + 1)) + R"(" w:hanging="360"/></w:pPr>)" + extra + "</w:lvl>";
  };
  x += R"(<w:abstractNum w:abstractNumId="0"><w:multiLevelType w:val="multilevel"/>)";
  // The text is not reset between levels, so each level repeats the numbers of those above it.
  // Level 2 has the pattern %1.%2.%3. and, with the formats taking turns, its first item reads
  // 1.a.i.
  std::string text;
  for (int i = 0; i < 9; ++i) {
    text += "%" + std::to_string(i + 1) + ".";
    x += level(i, i % 3 == 0 ? "decimal" : i % 3 == 1 ? "lowerLetter" : "lowerRoman", text, "");
  }
  x += R"(</w:abstractNum><w:abstractNum w:abstractNumId="1"><w:multiLevelType w:val="hybridMultilevel"/>)";
  // Each bullet character comes with the font it is meant for, Symbol on even levels and Courier
  // New on odd ones. The character and the font are picked by the same test and must stay paired.
  for (int i = 0; i < 9; ++i)
    x += level(i, "bullet", i % 2 ? "o" : "\xEF\x82\xB7",
               i % 2 ? R"(<w:rPr><w:rFonts w:ascii="Courier New" w:hAnsi="Courier New" w:cs="Courier New" w:hint="default"/></w:rPr>)"
                     : R"(<w:rPr><w:rFonts w:ascii="Symbol" w:hAnsi="Symbol" w:hint="default"/></w:rPr>)");
  x += R"(</w:abstractNum><w:abstractNum w:abstractNumId="2"><w:multiLevelType w:val="singleLevel"/>)" +
       level(0, "upperRoman", "(%1)", "") + R"(</w:abstractNum>)";
  // Instances 1 and 4 share one abstract list. Instance 3 overrides the start value with 4, so its
  // first item at level 0 reads (IV) where the abstract level alone would give (I).
  x += R"(<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num><w:num w:numId="2"><w:abstractNumId w:val="1"/></w:num>)"
       R"(<w:num w:numId="3"><w:abstractNumId w:val="2"/><w:lvlOverride w:ilvl="0"><w:startOverride w:val="4"/>)"
       R"(</w:lvlOverride></w:num><w:num w:numId="4"><w:abstractNumId w:val="0"/></w:num>)";
  return x + "</w:numbering>";
}

// Writes the theme that the colour and font references of the styles and runs resolve against.
// Names such as accent1 or minorHAnsi mean nothing to a reader without this part.
std::string ThemeXml() {
  const auto colour = [](const char* name, const char* rgb) {
    return std::string("<a:") + name + R"(><a:srgbClr val=")" + rgb + R"("/></a:)" + name + ">";
  };
  std::string x =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" name="Office Theme"><a:themeElements>)"
      R"(<a:clrScheme name="Office"><a:dk1><a:sysClr val="windowText" lastClr="000000"/></a:dk1>)"
      R"(<a:lt1><a:sysClr val="window" lastClr="FFFFFF"/></a:lt1>)";
  x += colour("dk2", "44546A") + colour("lt2", "E7E6E6") + colour("accent1", "4472C4") + colour("accent2", "ED7D31") +
       colour("accent3", "A5A5A5") + colour("accent4", "FFC000") + colour("accent5", "5B9BD5") +
       colour("accent6", "70AD47") + colour("hlink", "0563C1") + colour("folHlink", "954F72");
  x += R"(</a:clrScheme><a:fontScheme name="Office">)";
  for (const char* kind : {"majorFont", "minorFont"}) {
    // The second letter tells majorFont from minorFont, a against i. A kind with another name
    // would be treated as minor unless this test is changed.
    const bool major = kind[1] == 'a';
    x += std::string("<a:") + kind + R"(><a:latin typeface=")" + (major ? "Calibri Light" : "Calibri") +
         R"(" panose="020F0302020204030204"/><a:ea typeface=""/><a:cs typeface=""/>)"
         R"(<a:font script="Jpan" typeface="游ゴシック"/><a:font script="Hans" typeface="等线"/>)"
         R"(<a:font script="Hebr" typeface="Times New Roman"/><a:font script="Cyrl" typeface="Times New Roman"/></a:)" +
         kind + ">";
  }
  x += R"(</a:fontScheme><a:fmtScheme name="Office"><a:fillStyleLst>)";
  // The schema asks for at least three entries in each of the four style lists, for fills, lines,
  // effects and backgrounds, which is why each loop runs three times.
  for (int i = 0; i < 3; ++i) x += R"(<a:solidFill><a:schemeClr val="phClr"/></a:solidFill>)";
  x += "</a:fillStyleLst><a:lnStyleLst>";
  // Line widths are in EMU, 12700 to the point, so these are 0.5pt, 1pt and 1.5pt.
  for (int w : {6350, 12700, 19050})
    x += R"(<a:ln w=")" + std::to_string(w) + R"("><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:ln>)";
  x += "</a:lnStyleLst><a:effectStyleLst>";
  for (int i = 0; i < 3; ++i) x += "<a:effectStyle><a:effectLst/></a:effectStyle>";
  x += "</a:effectStyleLst><a:bgFillStyleLst>";
  for (int i = 0; i < 3; ++i) x += R"(<a:solidFill><a:schemeClr val="phClr"><a:tint val="95000"/></a:schemeClr></a:solidFill>)";
  return x + "</a:bgFillStyleLst></a:fmtScheme></a:themeElements></a:theme>";
}

// Writes the font table from a small array. The last field of an entry already holds complete
// attributes with their quotes and goes in as it is; the others are bare values that get their
// quotes in the loop.
std::string FontTableXml() {
  struct Font {
    const char* name;
    const char* altName;
    const char* panose;
    const char* charset;
    const char* family;
    const char* sig;
  };
  // The East Asian names are literal text in this source. The part declares UTF-8, so the source
  // has to be saved and compiled in a way that keeps these strings as UTF-8 bytes.
  const Font fonts[] = {
      {"Calibri", "", "020F0502020204030204", "00", "swiss", R"(w:usb0="E4002EFF" w:usb1="C000247B" w:usb2="00000009" w:usb3="00000000" w:csb0="000001FF" w:csb1="00000000")"},
      {"Calibri Light", "", "020F0302020204030204", "00", "swiss", R"(w:usb0="E4002EFF" w:usb1="C000247B" w:usb2="00000009" w:usb3="00000000" w:csb0="000001FF" w:csb1="00000000")"},
      {"Times New Roman", "", "02020603050405020304", "00", "roman", R"(w:usb0="E0002EFF" w:usb1="C000785B" w:usb2="00000009" w:usb3="00000000" w:csb0="000001FF" w:csb1="00000000")"},
      {"Symbol", "", "05050102010706020507", "02", "roman", R"(w:usb0="00000000" w:usb1="10000000" w:usb2="00000000" w:usb3="00000000" w:csb0="80000000" w:csb1="00000000")"},
      {"Courier New", "", "02070309020205020404", "00", "modern", R"(w:usb0="E0002EFF" w:usb1="C0007843" w:usb2="00000009" w:usb3="00000000" w:csb0="000001FF" w:csb1="00000000")"},
      {"游ゴシック", "Yu Gothic", "020B0400000000000000", "80", "swiss", R"(w:usb0="E00002FF" w:usb1="2AC7FDFF" w:usb2="00000016" w:usb3="00000000" w:csb0="0002009F" w:csb1="00000000")"},
      {"等线", "DengXian", "02010600030101010101", "86", "auto", R"(w:usb0="A00002BF" w:usb1="38CF7CFA" w:usb2="00000016" w:usb3="00000000" w:csb0="0004000F" w:csb1="00000000")"},
      {"David", "", "020E0502060401010101", "B1", "swiss", R"(w:usb0="00000801" w:usb1="00000000" w:usb2="00000000" w:usb3="00000000" w:csb0="00000020" w:csb1="00000000")"},
  };
  std::string x = std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:fonts )") + kW + ">";
  for (const Font& f : fonts) {
    x += R"(<w:font w:name=")" + std::string(f.name) + R"(">)";
    // The alternative name is written only when there is one, here for the two East Asian fonts,
    // so no empty altName elements appear.
    if (*f.altName) x += R"(<w:altName w:val=")" + std::string(f.altName) + R"("/>)";
    x += R"(<w:panose1 w:val=")" + std::string(f.panose) + R"("/><w:charset w:val=")" + f.charset +
         R"("/><w:family w:val=")" + f.family + R"("/><w:pitch w:val="variable"/><w:sig )" + f.sig + "/></w:font>";
  }
  return x + "</w:fonts>";
}

// Several switches are present but carry false or 0. A reader has to look at the value: taking the
// mere presence of an element as on would turn on change tracking and separate even-page headers.
// The decimal symbol is a comma and the list separator a semicolon, which a reader that assumes
// the English defaults would get wrong.
constexpr const char* kSettingsXml =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<w:settings xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:zoom w:percent="120"/>)"
    R"(<w:trackRevisions w:val="false"/><w:defaultTabStop w:val="709"/><w:evenAndOddHeaders w:val="false"/>)"
    R"(<w:characterSpacingControl w:val="doNotCompress"/><w:compat><w:noTabHangInd w:val="0"/>)"
    R"(<w:compatSetting w:name="compatibilityMode" w:uri="http://schemas.microsoft.com/office/word" w:val="15"/>)"
    R"(</w:compat><w:themeFontLang w:val="en-GB" w:eastAsia="ja-JP" w:bidi="he-IL"/>)"
    R"(<w:clrSchemeMapping w:bg1="light1" w:t1="dark1" w:bg2="light2" w:t2="dark2" w:accent1="accent1" )"
    R"(w:accent2="accent2" w:accent3="accent3" w:accent4="accent4" w:accent5="accent5" w:accent6="accent6" )"
    R"(w:hyperlink="hyperlink" w:followedHyperlink="followedHyperlink"/>)"
    R"(<w:decimalSymbol w:val=","/><w:listSeparator w:val=";"/></w:settings>)";

// The creation and change times are fixed text and not the current time, so the generated packages
// stay the same from run to run.
constexpr const char* kCoreXml =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" )"
    R"(xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" )"
    R"(xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"><dc:title>Generated document with its parts</dc:title>)"
    R"(<dc:subject>benchmark</dc:subject><dc:creator>bench generate</dc:creator><cp:keywords>styles, lists, scripts</cp:keywords>)"
    R"(<dcterms:created xsi:type="dcterms:W3CDTF">2026-01-02T03:04:05Z</dcterms:created>)"
    R"(<dcterms:modified xsi:type="dcterms:W3CDTF">2026-01-03T04:05:06Z</dcterms:modified></cp:coreProperties>)";

constexpr const char* kAppXml =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties">)"
    R"(<Template>Normal.dotm</Template><Application>Microsoft Office Word</Application><DocSecurity>0</DocSecurity>)"
    R"(<HyperlinkBase>http://intranet.example.com/docs/</HyperlinkBase><AppVersion>16.0000</AppVersion></Properties>)";

// The three properties each use a different value type: a string, a boolean and a 32-bit integer.
// Property ids start at 2 because 0 and 1 are reserved in this format, so a further property takes
// 5.
constexpr const char* kCustomXml =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/custom-properties" )"
    R"(xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes">)"
    R"(<property fmtid="{D5CDD505-2E9C-101B-9397-08002B2CF9AE}" pid="2" name="Department"><vt:lpwstr>Bench</vt:lpwstr></property>)"
    R"(<property fmtid="{D5CDD505-2E9C-101B-9397-08002B2CF9AE}" pid="3" name="Reviewed"><vt:bool>true</vt:bool></property>)"
    R"(<property fmtid="{D5CDD505-2E9C-101B-9397-08002B2CF9AE}" pid="4" name="Pages"><vt:i4>40</vt:i4></property>)"
    R"(</Properties>)";


// Appends the number with its highest byte first, as PNG requires for lengths, sizes and
// checksums, whatever the byte order of the machine. The value 1 becomes three zero bytes and then
// a one.
void PutBE32(std::string& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<char>((v >> s) & 0xFF));
}

// Writes length, type, data and checksum in the order PNG prescribes. The length counts the data
// alone, while the checksum covers type and data. The type must have four characters, since
// exactly four are read from it.
void PngChunk(std::string& png, const char* type, const std::string& data) {
  PutBE32(png, static_cast<uint32_t>(data.size()));
  const std::string body = std::string(type, 4) + data;
  png += body;
  PutBE32(png, static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

// The root of the mixed and drawing documents. It declares the prefixes that the picture, shape
// and text box helpers use without declaring them, so their markup fits only under a root like
// this one. The body is left open, and the generators close it.
constexpr const char* kDocumentRoot =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
    R"(xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml" )"
    R"(xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006" )"
    R"(xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" )"
    R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
    R"(xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture" )"
    R"(xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape" )"
    R"(xmlns:v="urn:schemas-microsoft-com:vml" xmlns:o="urn:schemas-microsoft-com:office:office" )"
    R"(mc:Ignorable="w14"><w:body>)";

// Joins the pictures to their image: InlinePicture writes it as the embed reference and
// PackageWithParts as the Id of the image relationship. It must differ from the rId1 to rId5 used
// there and from the L-numbered link ids.
constexpr const char* kPictureRelationship = "rIdPicture";

// An inline picture of the shared PNG, `id` its drawing's number.
std::string InlinePicture(size_t id) {
  // The size, 1524000 by 952500 EMU, is 120pt by 75pt and appears twice in the markup, as extent
  // and as ext. All the pictures embed the same part, so the document has to be packed with a
  // picture that is not empty, or the reference finds no relationship.
  const std::string n = std::to_string(id);
  return R"(<w:r><w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0"><wp:extent cx="1524000" cy="952500"/>)"
         R"(<wp:docPr id=")" + n + R"(" name="Picture )" + n + R"("/><a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture">)"
         R"(<pic:pic><pic:nvPicPr><pic:cNvPr id=")" + n + R"(" name="chart.png"/><pic:cNvPicPr/></pic:nvPicPr>)"
         R"(<pic:blipFill><a:blip r:embed=")" + kPictureRelationship + R"("/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>)"
         R"(<pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="1524000" cy="952500"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr>)"
         R"(</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>)";
}

// An anchored rectangle with a fill and an outline.
std::string AnchoredShape(size_t id) {
  const std::string n = std::to_string(id);
  // Adding the id to relativeHeight gives each shape its own place in the stacking order. The
  // horizontal offset moves in steps of 100000 EMU and wraps after twenty, so it stays between 0
  // and 1900000.
  return R"(<w:r><w:drawing><wp:anchor distT="0" distB="0" distL="114300" distR="114300" simplePos="0" relativeHeight=")" +
         std::to_string(251659264 + id) +
         R"(" behindDoc="0" locked="0" layoutInCell="1" allowOverlap="1"><wp:simplePos x="0" y="0"/>)"
         R"(<wp:positionH relativeFrom="column"><wp:posOffset>)" + std::to_string(100000 * (id % 20)) +
         R"(</wp:posOffset></wp:positionH><wp:positionV relativeFrom="paragraph"><wp:posOffset>63500</wp:posOffset></wp:positionV>)"
         R"(<wp:extent cx="914400" cy="457200"/><wp:wrapSquare wrapText="bothSides"/><wp:docPr id=")" + n +
         R"(" name="Rectangle )" + n + R"("/><a:graphic><a:graphicData uri="http://schemas.microsoft.com/office/word/2010/wordprocessingShape">)"
         R"(<wps:wsp><wps:cNvSpPr/><wps:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="914400" cy="457200"/></a:xfrm>)"
         R"(<a:prstGeom prst="rect"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val="4472C4"/></a:solidFill>)"
         R"(<a:ln w="12700"><a:solidFill><a:srgbClr val="2F528F"/></a:solidFill></a:ln></wps:spPr><wps:bodyPr/></wps:wsp>)"
         R"(</a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>)";
}

// A VML text box.
std::string VmlTextBox(size_t id) {
  const std::string n = std::to_string(id);
  // The id enters both the shape's name and its spid, so boxes with different ids stay distinct in
  // each. Here the box text is a full paragraph nested inside a run, so a reader has to save its
  // state of the outer paragraph.
  return R"(<w:r><w:pict><v:shape id="TextBox)" + n + R"(" o:spid="_x0000_s)" + std::to_string(1025 + id) +
         R"(" type="#_x0000_t202" style="position:absolute;margin-left:0;margin-top:0;width:144pt;height:36pt;z-index:)" + n +
         R"(" strokeweight=".5pt"><v:textbox><w:txbxContent><w:p><w:r><w:t>VML text box )" + n +
         R"(</w:t></w:r></w:p></w:txbxContent></v:textbox></v:shape></w:pict></w:r>)";
}

// The pPr element is written even when the properties are empty, which is valid. Both arguments
// must be finished markup.
std::string Paragraph(const std::string& properties, const std::string& runs) {
  return "<w:p><w:pPr>" + properties + "</w:pPr>" + runs + "</w:p>";
}

// The rPr element is left out when there are no properties. The text is inserted without escaping,
// so a caller has to pass & and < in escaped form. Blanks are marked as preserved because
// sentences are split across runs, and the space between two words is often at the edge of one.
std::string TextRun(const std::string& properties, const std::string& text) {
  return "<w:r>" + (properties.empty() ? std::string() : "<w:rPr>" + properties + "</w:rPr>") +
         R"(<w:t xml:space="preserve">)" + text + "</w:t></w:r>";
}

}  // namespace

// Builds a PNG by hand: signature, IHDR, one IDAT and IEND. The noise keeps the picture large
// after compression, so width and height control the size of the package part fairly directly.
std::string SharedPicturePng(uint32_t width, uint32_t height) {
  // RGB with noisy pixels, which deflate cannot shrink much.
  std::string raw;
  uint32_t seed = 12345;
  for (uint32_t y = 0; y < height; ++y) {
    // Every row of a PNG starts with a byte naming its filter, and 0 means none. The raw data is
    // therefore height times (1 + 3 times width) bytes: 160 by 100 pixels make 100 rows of 481, or
    // 48100 bytes.
    raw.push_back('\0');
    for (uint32_t x = 0; x < width * 3; ++x) {
      // A linear congruential generator, whose unsigned arithmetic wraps by definition. The seed
      // is fixed, so the same size gives the same picture. The byte is taken from bits 16 to 23,
      // since the low bits of such a generator repeat after short periods.
      seed = seed * 1103515245u + 12345u;
      raw.push_back(static_cast<char>((seed >> 16) & 0xFF));
    }
  }
  // compressBound gives the largest size the compressed data can reach, so the buffer is big
  // enough even for noise. packedSize goes in as the capacity and comes back as the true length,
  // to which the string is then cut.
  std::string packed(compressBound(static_cast<uLong>(raw.size())), '\0');
  uLongf packedSize = static_cast<uLongf>(packed.size());
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
            static_cast<uLong>(raw.size()), 9);
  packed.resize(packedSize);
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string header;
  PutBE32(header, width);
  PutBE32(header, height);
  // The length must be given, because the string would otherwise end at its first zero byte. With
  // the two sizes before it, this makes up the 13 bytes that IHDR must have.
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, no interlace
  PngChunk(png, "IHDR", header);
  PngChunk(png, "IDAT", packed);
  PngChunk(png, "IEND", "");
  return png;
}

// Writes chapters that mix headings, styled and numbered paragraphs, links, fields, tracked
// changes, tables and pictures. The second argument is cleared and then filled with bare
// Relationship elements without a root, ready for PackageWithParts. Packing needs that function
// anyway, because the text refers to its styles, lists and picture.
std::string GenerateMixedDocument(size_t targetBytes, std::string& hyperlinkRelationships) {
  std::string xml = kDocumentRoot;
  xml.reserve(targetBytes + 65536);
  hyperlinkRelationships.clear();
  size_t i = 0, changes = 0, drawings = 0;
  // As with the review paragraphs, the id comes from the old counter value and the author and day
  // from the raised one, so the first change has id 0, Reviewer 1 and 11 May. The counter runs on
  // across chapters.
  auto change = [&](const char* element, const std::string& content) {
    const std::string n = std::to_string(changes++);
    return std::string("<w:") + element + R"( w:id=")" + n + R"(" w:author="Reviewer )" + std::to_string(changes % 12) +
           R"(" w:date="2024-05-)" + std::to_string(10 + changes % 20) + R"(T09:30:00Z">)" + content + "</w:" + element + ">";
  };
  while (xml.size() < targetBytes) {
    const std::string n = std::to_string(i);
    // A heading, then body paragraphs in styles at the ends of basedOn chains, some numbered.
    xml += Paragraph(R"(<w:pStyle w:val="Heading)" + std::to_string(1 + i % 3) + R"("/>)",
                     TextRun("", "Chapter " + n + ": results and discussion"));
    for (int k = 0; k < 5; ++k) {
      // Adding k to the chapter number takes the five paragraphs through five neighbouring chains.
      // In chapter 0 they use chains 0 to 4; in chapter 6 they use 6, 7, 0, 1 and 2.
      std::string pPr = R"(<w:pStyle w:val=")" + ChainStyleId(static_cast<int>((i + k) % kChains), kChainDepth - 1) + R"("/>)";
      if (k >= 3)
        pPr += R"(<w:numPr><w:ilvl w:val=")" + std::to_string(k - 3) + R"("/><w:numId w:val=")" +
               std::to_string(1 + i % 2) + R"("/></w:numPr>)";
      // The two stops serve the two tabs in the extra run that the same paragraph gets below. They
      // lie at 5 cm and 16 cm, with 567 twips to the centimetre.
      if (k == 1) pPr += R"(<w:tabs><w:tab w:val="left" w:pos="2835"/><w:tab w:val="right" w:pos="9072"/></w:tabs>)";
      std::string runs = TextRun("", "The measurements of series " + n + " were taken twice, ") +
                         TextRun("<w:b/>", "with the same instrument") +
                         TextRun(R"(<w:i/><w:color w:val="1F4E79"/>)", " and the results agree within the error") +
                         TextRun(R"(<w:lang w:val="en-GB"/>)", ", as the table below shows in detail.");
      if (k == 1) runs += R"(<w:r><w:tab/><w:t>Total</w:t><w:tab/><w:t>)" + n + "</w:t></w:r>";
      if (k == 2) {
        // A link, a bookmark and a cross-reference to it.
        runs += R"(<w:bookmarkStart w:id=")" + n + R"(" w:name="result)" + n + R"("/>)" + TextRun("", " Result " + n) +
                R"(<w:bookmarkEnd w:id=")" + n + R"("/>)" + R"(<w:hyperlink r:id="L)" + n +
                R"("><w:r><w:rPr><w:rStyle w:val="Strong"/></w:rPr><w:t>the data set</w:t></w:r></w:hyperlink>)"
                R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve"> REF result)" + n +
                R"( \h </w:instrText></w:r><w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>Result )" + n +
                R"(</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r>)";
        hyperlinkRelationships += R"(<Relationship Id="L)" + n +
                                  R"(" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" )"
                                  R"(Target="https://data.example.org/series/)" + n + R"(" TargetMode="External"/>)";
      }
      // The language does not fix which of the two calls runs first, so either change may get the
      // lower id. The ids are unique both ways; do not rely on the insertion having the smaller
      // one.
      if (k == 4) {
        // Tracked changes by a dozen reviewers.
        runs += change("ins", TextRun("", " An added sentence from the review.")) +
                change("del", R"(<w:r><w:delText xml:space="preserve"> A sentence taken out.</w:delText></w:r>)");
      }
      xml += Paragraph(pPr, runs);
    }
    // A table with a header row, merges both ways and shading.
    xml += R"(<w:tbl><w:tblPr><w:tblW w:w="5000" w:type="pct"/><w:tblBorders><w:top w:val="single" w:sz="4"/>)"
           R"(<w:left w:val="single" w:sz="4"/><w:bottom w:val="single" w:sz="4"/><w:right w:val="single" w:sz="4"/>)"
           R"(<w:insideH w:val="single" w:sz="4"/><w:insideV w:val="single" w:sz="4"/></w:tblBorders></w:tblPr>)"
           R"(<w:tblGrid><w:gridCol w:w="2400"/><w:gridCol w:w="2400"/><w:gridCol w:w="2400"/><w:gridCol w:w="2400"/></w:tblGrid>)";
    for (int r = 0; r < 6; ++r) {
      // An empty text gives an empty paragraph instead of nothing, since a cell without a
      // paragraph is not valid. The merged continuation cells depend on this.
      auto cell = [](const std::string& pr, const std::string& text) {
        return R"(<w:tc><w:tcPr><w:tcW w:w="2400" w:type="dxa"/>)" + pr + "</w:tcPr>" +
               (text.empty() ? std::string("<w:p/>") : "<w:p>" + TextRun("", text) + "</w:p>") + "</w:tc>";
      };
      xml += r == 0 ? R"(<w:tr><w:trPr><w:tblHeader/></w:trPr>)" : "<w:tr>";
      if (r == 0) {
        xml += cell(R"(<w:shd w:val="clear" w:fill="D9E2F3"/>)", "Series") + cell("", "First") + cell("", "Second") +
               cell("", "Mean");
      } else {
        // The vertical merge restarts at rows 1 and 4, so the groups cover rows 1 to 3 and rows 4
        // to 5, and r / 3 labels them Group 0 and Group 1.
        xml += r % 3 == 1 ? cell(R"(<w:vMerge w:val="restart"/>)", "Group " + std::to_string(r / 3)) : cell("<w:vMerge/>", "");
        // In row 4 one cell spans two grid columns, so the row has three cells where the others
        // have four. With gridSpan no continuation cell is written, so a reader must count columns
        // and not cells.
        if (r == 4)
          xml += cell(R"(<w:gridSpan w:val="2"/>)", "not measured") ;
        else
          xml += cell("", std::to_string(10 + r) + ".5") + cell("", std::to_string(11 + r) + ".25");
        xml += cell("", std::to_string(20 + r));
      }
      xml += "</w:tr>";
    }
    xml += "</w:tbl>";
    // A picture every sixteenth chapter (about every hundred paragraphs and rows).
    if (i % 16 == 0) xml += Paragraph(R"(<w:jc w:val="center"/>)", InlinePicture(++drawings));
    // An empty paragraph that carries only section properties ends a section after chapters 49, 99
    // and so on. The page size in twips is A4.
    if (i % 50 == 49) xml += Paragraph(R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/></w:sectPr>)", "");
    ++i;
  }
  return xml + "<w:sectPr/></w:body></w:document>";
}

// Pairs a paragraph holding a DrawingML shape, a picture and a VML text box with a plain one. The
// pictures need PackageWithParts and a picture that is not empty.
std::string GenerateDrawingParagraphs(size_t targetBytes) {
  std::string xml = kDocumentRoot;
  xml.reserve(targetBytes + 4096);
  size_t i = 0, drawings = 0;
  while (xml.size() < targetBytes) {
    const std::string n = std::to_string(i);
    // The three drawings take the next three numbers and the counter moves on by three afterwards:
    // the first pass uses 1, 2 and 3, the second 4, 5 and 6. A fourth drawing in the paragraph
    // would need the step raised too.
    std::string runs = TextRun("", "Paragraph " + n + " with a shape, ") + AnchoredShape(drawings + 1);
    runs += TextRun("", "a picture ") + InlinePicture(drawings + 2);
    runs += TextRun("", " and a text box.") + VmlTextBox(drawings + 3);
    drawings += 3;
    xml += Paragraph(R"(<w:spacing w:after="120"/>)", runs);
    xml += Paragraph("", TextRun("", "A plain paragraph between the drawings, with some text to read as a real one would."));
    ++i;
  }
  return xml + "<w:sectPr/></w:body></w:document>";
}


// Writes paragraphs that put style inheritance, lists and fonts by script to work together. The
// style ids, list numbers and theme fonts come from the parts that PackageWithParts adds.
std::string GenerateStyledParagraphs(size_t targetBytes) {
  std::string xml =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
      R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><w:body>)";
  xml.reserve(targetBytes + 2048);
  size_t i = 0;
  while (xml.size() < targetBytes) {
    xml += "<w:p><w:pPr>";
    // Paragraphs 0, 25, 50 and so on are headings, with the level taken from the count of 25s:
    // paragraph 25 is Heading2 and paragraph 75 is Heading1 again.
    if (i % 25 == 0) {
      xml += R"(<w:pStyle w:val="Heading)" + std::to_string(1 + (i / 25) % 3) + R"("/>)";
    } else {
      // The remainder by 8 picks the chain, and always its deepest style. When i is divisible by 3
      // a direct numPr comes on top and has to win over a list from the style: paragraph 3 uses
      // Chain3Level7, which brings list 2, and its own properties ask for list 2 at level 3.
      xml += R"(<w:pStyle w:val=")" + ChainStyleId(static_cast<int>(i % kChains), kChainDepth - 1) + R"("/>)";
      if (i % 3 == 0)
        xml += R"(<w:numPr><w:ilvl w:val=")" + std::to_string(i % 4) + R"("/><w:numId w:val=")" +
               std::to_string(1 + (i / 3) % 4) + R"("/></w:numPr>)";
    }
    if (i % 500 == 499) xml += R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/></w:sectPr>)";
    xml += "</w:pPr>";
    xml += R"(<w:r><w:rPr><w:rFonts w:asciiTheme="minorHAnsi" w:hAnsiTheme="minorHAnsi"/></w:rPr><w:t xml:space="preserve">Paragraph )" +
           std::to_string(i) + R"( in Latin script, </w:t></w:r>)";
    // This run names only its language and no font, so the font comes from the style chain or the
    // document defaults.
    xml += R"(<w:r><w:rPr><w:lang w:val="ru-RU"/></w:rPr><w:t xml:space="preserve">съешь же ещё этих мягких французских булок, </w:t></w:r>)";
    // The rtl mark makes a reader take the complex-script font and the bidi language for this run.
    // The font is named only in that slot, so reading the Latin slot would give the wrong one.
    xml += R"(<w:r><w:rPr><w:rFonts w:cstheme="minorBidi"/><w:rtl/><w:lang w:bidi="he-IL"/></w:rPr><w:t xml:space="preserve">עברית מימין לשמאל </w:t></w:r>)";
    // The font is set only in the East Asian slot, and the hint steers characters that could
    // belong to more than one script towards it.
    xml += R"(<w:r><w:rPr><w:rFonts w:eastAsiaTheme="minorEastAsia" w:hint="eastAsia"/><w:lang w:eastAsia="ja-JP"/></w:rPr>)"
           R"(<w:t>日本語の文章と中文文本。</w:t></w:r>)";
    // Even paragraphs use Emphasis, which is two styles deep, and odd ones Strong. The major theme
    // font set directly on the run has to win over the font that comes from the styles.
    xml += R"(<w:r><w:rPr><w:rStyle w:val=")" + std::string(i % 2 ? "Strong" : "Emphasis") +
           R"("/><w:rFonts w:asciiTheme="majorHAnsi" w:hAnsiTheme="majorHAnsi"/></w:rPr><w:t xml:space="preserve"> and a styled end.</w:t></w:r>)";
    xml += "</w:p>";
    ++i;
  }
  return xml + "<w:sectPr/></w:body></w:document>";
}

// Packs the document with all the supporting parts. The relationships argument must be bare
// Relationship elements, as GenerateMixedDocument returns them, because they are placed inside a
// root made here; their ids must not repeat rId1 to rId5. An empty picture leaves out both the
// image and its relationship. As with MinimalPackage, an empty vector means failure.
std::vector<uint8_t> PackageWithParts(const std::string& documentXml, const std::string& documentRelationships,
                                      const std::string& picture) {
  const std::string types =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
      R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
      R"(<Default Extension="xml" ContentType="application/xml"/><Default Extension="png" ContentType="image/png"/>)"
      R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
      R"(<Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>)"
      R"(<Override PartName="/word/numbering.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml"/>)"
      R"(<Override PartName="/word/theme/theme1.xml" ContentType="application/vnd.openxmlformats-officedocument.theme+xml"/>)"
      R"(<Override PartName="/word/fontTable.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.fontTable+xml"/>)"
      R"(<Override PartName="/word/settings.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml"/>)"
      R"(<Override PartName="/docProps/core.xml" ContentType="application/vnd.openxmlformats-package.core-properties+xml"/>)"
      R"(<Override PartName="/docProps/app.xml" ContentType="application/vnd.openxmlformats-officedocument.extended-properties+xml"/>)"
      R"(<Override PartName="/docProps/custom.xml" ContentType="application/vnd.openxmlformats-officedocument.custom-properties+xml"/>)"
      R"(</Types>)";
  const std::string rels =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
      R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" Target="docProps/core.xml"/>)"
      R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties" Target="docProps/app.xml"/>)"
      R"(<Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties" Target="docProps/custom.xml"/>)"
      R"(</Relationships>)";
  // The root stays open so that the image relationship and the caller's links can be added before
  // it is closed. Targets are relative to the word folder, where the document lies.
  std::string documentRels =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
      R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering" Target="numbering.xml"/>)"
      R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme" Target="theme/theme1.xml"/>)"
      R"(<Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/fontTable" Target="fontTable.xml"/>)"
      R"(<Relationship Id="rId5" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings" Target="settings.xml"/>)";
  if (!picture.empty())
    documentRels += std::string(R"(<Relationship Id=")") + kPictureRelationship +
                    R"(" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="media/chart.png"/>)";
  documentRels += documentRelationships + "</Relationships>";
  // The results are kept in named strings because the list below stores pointers to them. The
  // constants are copied into strings for the same reason: the list takes pointers to std::string.
  const std::string styles = StylesXml(), numbering = NumberingXml(), theme = ThemeXml(), fonts = FontTableXml();
  const std::string settings = kSettingsXml, core = kCoreXml, app = kAppXml, custom = kCustomXml;
  ZipPackage zip;
  for (const auto& [name, text] : std::initializer_list<std::pair<const char*, const std::string*>>{
           {"[Content_Types].xml", &types}, {"_rels/.rels", &rels}, {"word/document.xml", &documentXml},
           {"word/_rels/document.xml.rels", &documentRels}, {"word/styles.xml", &styles},
           {"word/numbering.xml", &numbering}, {"word/theme/theme1.xml", &theme}, {"word/fontTable.xml", &fonts},
           {"word/settings.xml", &settings}, {"docProps/core.xml", &core}, {"docProps/app.xml", &app},
           {"docProps/custom.xml", &custom}, {"word/media/chart.png", &picture}}) {
    // An empty picture is skipped here, in step with the test that leaves out its relationship.
    // Both tests have to agree, or the document would refer to a part that is not in the package.
    if (text->empty()) continue;
    Part part;
    part.SetNameUtf8(name);
    if (part.SetData(reinterpret_cast<const uint8_t*>(text->data()), static_cast<uint32_t>(text->size())) !=
        ZipStatus::kOk)
      return {};
    zip.AddPart(part);
  }
  std::vector<uint8_t> archive;
  if (!zip.WriteArchive(archive)) return {};
  return archive;
}

}  // namespace kw::bench
