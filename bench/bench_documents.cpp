// The generated document of the benchmarks.
#include "bench_documents.h"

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

constexpr const char* kEnd =
    "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
    "w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/></w:sectPr>"
    "</w:body></w:document>";

}  // namespace

std::string GenerateDocumentXml(size_t targetBytes) {
  std::string xml = kRoot;
  const std::string body = kParagraphs;
  xml.reserve(targetBytes + body.size() + 1024);
  while (xml.size() < targetBytes) xml += body;
  xml += kEnd;
  return xml;
}

std::string GenerateParagraphs(size_t targetBytes) {
  std::string xml =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
      R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><w:body>)";
  xml.reserve(targetBytes + 1024);
  size_t i = 0;
  while (xml.size() < targetBytes) {
    xml += R"(<w:p><w:pPr><w:spacing w:after="120" w:line="276" w:lineRule="auto"/>)";
    if (i % 7 == 0) xml += R"(<w:jc w:val="both"/><w:ind w:left="720" w:hanging="360"/>)";
    if (i % 500 == 499) xml += R"(<w:sectPr><w:pgSz w:w="12240" w:h="15840"/></w:sectPr>)";
    xml += R"(</w:pPr><w:r><w:rPr><w:b/><w:sz w:val="24"/></w:rPr><w:t>Paragraph )" + std::to_string(i) +
           R"(</w:t></w:r><w:r><w:t xml:space="preserve"> with plain text that runs on for a while, </w:t></w:r>)"
           R"(<w:r><w:rPr><w:i/><w:color w:val="1F4E79"/></w:rPr><w:t>an italic coloured part</w:t><w:tab/></w:r>)"
           R"(<w:r><w:rPr><w:lang w:val="en-GB"/></w:rPr><w:t>and the end of the paragraph.</w:t>)";
    if (i % 11 == 0) xml += "<w:br/>";
    xml += "</w:r></w:p>";
    ++i;
  }
  return xml + "<w:sectPr/></w:body></w:document>";
}

std::vector<uint8_t> MinimalPackage(const std::string& documentXml) {
  const std::string types =
      R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
      R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
      R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>)";
  const std::string rels =
      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>)";
  ZipPackage zip;
  for (const auto& [name, text] : {std::pair<const char*, const std::string*>{"[Content_Types].xml", &types},
                                   {"_rels/.rels", &rels}, {"word/document.xml", &documentXml}}) {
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
