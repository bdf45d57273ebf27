// Text frames on export: a frame record holds a small host document of its own; the object
// pass collects the objects of its text, and its run is a VML text box whose content a
// nested exporter writes. The nested exporter shares the root's package, fonts, styles,
// lists, names and counters, and reads the frame's document instead of the host's.
#include <algorithm>
#include <array>
#include <climits>
#include <memory>
#include <string>

#include "drawing/export/object_export_state.h"
#include "export/export.h"
#include "export/wml_out.h"
#include "frame/byte_cursor.h"
#include "frame/error.h"
#include "host/host_block_reader.h"
#include "host/host_document.h"
#include "host/host_format.h"
#include "host/host_records.h"
#include "util/name_decoration.h"
#include "xml/dom_attributes.h"
#include "xml/wml_dom_node.h"

namespace kw {

namespace {

// The frame's border width (twips) in its document record.
constexpr size_t kFrameBorderWidthAt = 34;

// Twips as points, as the inset writes them ("1.5pt").
std::u16string InsetPoints(int16_t twips) {
  // Widening to 32 bits before the sign is taken lets even -32768 be negated without overflow. The
  // division then runs on the magnitude with the sign put in front, so -25 twips gives 25 / 20 = 1
  // with 5 left over, and "-1.25pt".
  const int32_t t = twips;
  const bool negative = t < 0;
  const uint32_t a = static_cast<uint32_t>(negative ? -t : t);
  std::string text = (negative ? "-" : "") + std::to_string(a / 20);
  // One twip is 0.05 point, so two decimals are exact. 1 twip leaves 5 hundredths and writes
  // "0.05pt"; 30 twips leaves 50 and drops the last zero, "1.5pt".
  if (const uint32_t rest = (a % 20) * 5; rest != 0) {
    text += '.';
    text += static_cast<char>('0' + rest / 10);
    if (rest % 10) text += static_cast<char>('0' + rest % 10);
  }
  text += "pt";
  return std::u16string(text.begin(), text.end());
}

// The 14-byte header of a frame's host document, checked as the root's is.
HostDocHeader FrameHeader(std::span<const uint8_t> doc) {
  // The size is tested before the header is read. A version above the known one gets its own
  // error, while an older one, a document without blocks, or blocks that would start inside the
  // header count as bad input.
  if (doc.size() < hostdoc::kMinExportSize) ThrowError(err::kBadArgument);
  ByteReader r(doc);
  const HostDocHeader header = HostDocHeader::Read(r);
  if (header.version > kHostFormatVersion) ThrowError(err::kVersion);
  if (header.version < kHostFormatVersion || header.blockCount == 0 || header.firstBlockOffset < 14)
    ThrowError(err::kBadArgument);
  return header;
}

}  // namespace

// Returns the offset of the document record within the frame's document. The record starts at
// least 8 bytes in, so 0 is free to mean "none".
size_t FindFrameDocRecord(std::span<const uint8_t> doc, const HostDocHeader& header) {
  ByteReader r(doc);
  const size_t reserved = LocateReservedWord(doc, header);
  // The first test must come first: with the reserved word past the end, the unsigned subtraction
  // would wrap to a huge size and pass.
  if (reserved > doc.size() || doc.size() - reserved < 8) return 0;
  const uint32_t length = r.U32At(reserved + 4);
  const size_t at = reserved + 8;
  // The length is compared with the bytes that remain, not added to the offset, so a huge stored
  // length cannot overflow its way through.
  if (length < docrec::kHeaderSize || length > doc.size() - at) return 0;
  return ValidateDocRecord(doc.subspan(at, length)) ? at : 0;
}

void CExport::CollectFrameObjects(ExportObject& object, std::span<const uint8_t> body) {
  object.kind = ExportObjectKind::kTextFrame;
  // A span only views the bytes, so the buffer behind the host document must live as long as this
  // object.
  object.frameDocument = body;
  const HostDocHeader header = FrameHeader(body);
  HostBlockReader block;
  block.SetBuffer(body);
  size_t at = header.firstBlockOffset;
  // The blocks lie one behind the other: each read starts where the previous block ended. The
  // objects found go to the frame's own children, not to the host's lists.
  for (uint32_t b = 1; b <= header.blockCount; ++b) {
    block.Read(at, HostBlockReader::kCollectNames);
    at = block.End();
    WriteObjectParts(&block, ObjectList::kMainInline, 0, -1, HeadForm::kInline, true, {}, 0, 0, 0, &object.children[0]);
  }
  object.frameRecordOffset = FindFrameDocRecord(body, header);
  if (object.frameRecordOffset == 0) ThrowError(err::kInternal);
}

// Picks the first leading object that is a page text frame with text blocks; at most one is kept.
// It gets its object id from the root's table, so the name is unique across nested exporters.
void CExport::FindPageFrame() {
  const HostDocHeader& header = m_host.header;
  if (header.leadingObjectCount == 0) return;
  const std::span<const uint8_t> doc = m_host.doc;
  size_t at = header.leadingObjectOffset;
  for (uint16_t i = 0; i < header.leadingObjectCount; ++i) {
    const size_t length = ObjectRecordLength(doc, at, recsize::kListHead);
    const std::span<const uint8_t> record = doc.subspan(at, length);
    // The offset moves on before any test, so the records skipped below are still stepped over.
    at += length;
    HostDrawingDescription d = ToDrawingDescription(record, -567);
    if (d.type != hostobj::kPageTextFrame) continue;
    const std::span<const uint8_t> body = record.subspan(recsize::kListHead, d.dataLength);
    if (body.size() < hostdoc::kMinExportSize || ByteReader(body).U16At(2) == 0) {
      m_objects.pageFrame.reset();  // a frame without text blocks: the walk goes on
      continue;
    }
    auto frame = std::make_unique<ExportObject>();
    frame->headForm = HeadForm::kList;
    frame->description = d;
    frame->objectId = MakeUniqueObjectId({}, m_root->m_objectNames, m_root->m_objects.objectIdCounter);
    CollectFrameObjects(*frame, body);
    // A stored order switches this exporter to stored z orders, which the nested exporters
    // inherit. Without one the frame gets the largest 32-bit value.
    if (frame->description.zOrder != 0) m_flags |= expflag::kZOrder;
    else frame->description.zOrder = 0x7FFFFFFF;
    // This has to follow CollectFrameObjects, which sets the record offset that the border width
    // is read through.
    KeepPageFrameOnPage(*frame);
    m_objects.pageFrame = std::move(frame);
    return;
  }
}

void CExport::KeepPageFrameOnPage(ExportObject& frame) {
  HostDrawingDescription& d = frame.description;
  int64_t pageWidth = m_host.pageWidth, pageHeight = m_host.pageHeight;
  std::array<int64_t, 4> margins{};
  for (size_t i = 0; i < 4; ++i) margins[i] = m_host.margins[i] < 0 ? 0 : m_host.margins[i];
  if (!m_host.sectionStates.empty()) {
    const HostSectionState& s = m_host.sectionStates[0];
    // The first section overrides the document's page, but a zero size or a margin outside 0 to
    // 65534 leaves the document's value in force.
    if (s.pageWidth != 0) pageWidth = s.pageWidth;
    if (s.pageHeight != 0) pageHeight = s.pageHeight;
    for (size_t i = 0; i < 4; ++i)
      if (s.margins[i] >= 0 && s.margins[i] <= 65534) margins[i] = s.margins[i];
  }
  // The position is corrected before the size, because the limits below are measured from x and y.
  if (d.y >= pageHeight) d.y = 567;
  if (d.x >= pageWidth) d.x = static_cast<int32_t>(margins[0]);
  // The width may reach from x to the right margin: on a page of 12240 with x and margin at 1440,
  // 10000 is cut to 9360. The inner maximum turns negative room into a limit of 0.
  d.width = static_cast<int32_t>(std::clamp<int64_t>(d.width, INT32_MIN, std::max<int64_t>(pageWidth - d.x - margins[2], 0)));
  d.height =
      static_cast<int32_t>(std::clamp<int64_t>(d.height, INT32_MIN, std::max<int64_t>(pageHeight - d.y - margins[3], 0)));
  const uint16_t border = ByteReader(frame.frameDocument.subspan(frame.frameRecordOffset)).U16At(kFrameBorderWidthAt);
  // The halves round in opposite directions, so an odd border does not push the far edge out: 15
  // moves x by 7 and takes 8 off the width.
  if (border > 0) {
    d.x += border / 2;
    d.y += border / 2;
    d.width -= (border + 1) / 2;
    d.height -= (border + 1) / 2;
  }
}

void CExport::WritePageFrame(CWmlDomNode* paragraph) {
  // The frame is moved out while it is written and put back at the end, so a call made in between
  // finds none and returns.
  std::unique_ptr<ExportObject> frame = std::move(m_objects.pageFrame);
  if (!frame) return;
  ByteReader r(frame->frameDocument.subspan(frame->frameRecordOffset));
  // The fill is the host's page colour here, where WriteTextFrame takes the colour from the
  // frame's own record.
  CWmlDomNode* textBox = WriteTextBoxShape(paragraph, *frame, r.U16At(kFrameBorderWidthAt), m_host.pageColour, true);
  if (!textBox) ThrowError(err::kInternal);
  WriteTextBoxContent(textBox, *frame);
  m_objects.pageFrame = std::move(frame);
  m_pageFrameWritten = true;
}

CExport::CExport(CExport& parent, ExportObject& frame)
    : m_hostDocument(parent.m_hostDocument),
      m_outFile(QX_INVALID_FILE),
      m_outBlock(nullptr),
      m_settings(parent.m_settings),
      m_outSize(nullptr),
      m_root(parent.m_root),
      m_fonts(CurrentFontService(), kUserLanguage) {
  m_parent = &parent;
  m_frame = &frame;
  if (frame.frameDocument.empty()) ThrowError(err::kInternal);
  // Only these two flags are inherited. The second tells the nested exporter that the picture
  // shape type is already written, so it is not defined twice.
  m_flags = parent.m_flags & (expflag::kZOrder | expflag::kPictureShapeType);
  m_package = parent.m_package;
  m_mainPart = parent.m_mainPart;
  m_props = parent.m_props;
  // The copied properties are pointed at the root's fonts and languages, so what the frame's text
  // uses is gathered in the same tables as the rest.
  m_props.fonts = &m_root->m_fonts;
  m_props.languages = &m_root->m_languages;
  m_symbolFont = m_root->m_symbolFont;
  m_paraFormat = DefaultParagraphFormat();
  m_charFormat.font.weight = 0;
  m_objectNames.ResetWithDot();
  // The frame's host document in place of the host's.
  HostExportState& st = m_host;
  st.doc = frame.frameDocument;
  st.header = FrameHeader(st.doc);
  st.version = st.header.version;
  st.hostWindow = parent.m_host.hostWindow;
  st.optionWord = parent.m_host.optionWord;
  st.protectionFlags = parent.m_host.protectionFlags;
  CopyDocumentLocation(st, parent.m_host);
  ReadDocumentHeader(st);
  if (!st.docRecordValid) ThrowError(err::kInternal);
  SetDefaultTabStop(st, parent.m_host.defaultTab);
}

void CExport::WriteTextBoxBody(CWmlDomNode* parent) {
  // The frame's bookmarks are those of its own document record, with its names; names and
  // ids are the root's, so they stay unique across the document.
  BuildStoryBookmarkEvents();
  m_storyKind = kStoryFrame;
  m_objectStoryIndex = 0;
  m_objectStoryKind = -1;
  WriteTextRange(parent, 0, m_host.header.firstBlockOffset, m_host.header.blockCount);
}

void CExport::WriteTextBoxContent(CWmlDomNode* textBox, ExportObject& frame) {
  const std::span<const uint8_t> record = frame.frameDocument.subspan(frame.frameRecordOffset);
  ByteReader r(record);
  std::u16string inset;
  // Four signed 16-bit margins follow one another in the record; 100, 50, 100, 50 become
  // "5pt,2.5pt,5pt,2.5pt".
  for (size_t i = 0; i < 4; ++i) {
    if (i) inset += u',';
    inset += InsetPoints(static_cast<int16_t>(r.U16At(docrec::kMarginLeft + 2 * i)));
  }
  SetAttributeString(textBox, At::inset, inset);
  CWmlDomNode* content = wml::Add(textBox, El::txbxContent);
  // The nested exporter keeps pointers to this exporter and to the frame, so it is a local that
  // ends with the text box.
  CExport child(*this, frame);
  child.WriteTextBoxBody(content);
}

// False means that no text box was made: either the frame has no document record, or the shape
// could not be created.
bool CExport::WriteTextFrame(CWmlDomNode* paragraph, ExportObject& frame) {
  if (frame.frameRecordOffset == 0) return false;
  ByteReader r(frame.frameDocument.subspan(frame.frameRecordOffset));
  const int32_t border = r.U16At(kFrameBorderWidthAt);
  const uint32_t fill = r.U32At(docrec::kPageColour);
  CWmlDomNode* textBox = WriteTextBoxShape(paragraph, frame, border, fill, false);
  if (!textBox) return false;
  WriteTextBoxContent(textBox, frame);
  return true;
}

}  // namespace kw
