// Reading and writing of the host format records over the byte cursors.
#include "host/host_records.h"

#include <algorithm>

namespace kw {

namespace {
template <size_t N>
void ReadArray(ByteReader& r, std::array<uint8_t, N>& a) {
  auto b = r.Bytes(N);
  std::copy(b.begin(), b.end(), a.begin());
}
}  // namespace

HostDocHeader HostDocHeader::Read(ByteReader& r) {
  HostDocHeader h;
  h.version = r.U16();
  h.blockCount = r.U16();
  h.firstBlockOffset = r.U32();
  h.leadingObjectCount = r.U16();
  h.leadingObjectOffset = r.U32();
  return h;
}
void HostDocHeader::Write(ByteSink& s) const {
  s.U16(version);
  s.U16(blockCount);
  s.U32(firstBlockOffset);
  s.U16(leadingObjectCount);
  s.U32(leadingObjectOffset);
}

HostBlockFormatHeader HostBlockFormatHeader::Read(ByteReader& r) {
  HostBlockFormatHeader h;
  h.size = r.U32();
  for (auto& c : h.counts) c = r.U16();
  h.flags = r.U16();
  return h;
}
void HostBlockFormatHeader::Write(ByteSink& s) const {
  s.U32(size);
  for (auto c : counts) s.U16(c);
  s.U16(flags);
}

HostRun HostRun::Read(ByteReader& r) {
  HostRun x;
  x.fontIndex = r.U16();
  x.first = r.U16();
  x.length = r.U16();
  x.baseline = r.I16();
  x.colour = r.U32();
  x.fieldId = r.U16();
  x.fieldFlags = r.U8();
  x.fieldKind = r.U8();
  x.background = r.U32();
  return x;
}
void HostRun::Write(ByteSink& s) const {
  s.U16(fontIndex);
  s.U16(first);
  s.U16(length);
  s.I16(baseline);
  s.U32(colour);
  s.U16(fieldId);
  s.U8(fieldFlags);
  s.U8(fieldKind);
  s.U32(background);
}

HostRunExt HostRunExt::Read(ByteReader& r) {
  HostRunExt x;
  x.styleIndex = r.U16();
  x.fieldByte = r.U8();
  x.reserved3 = r.U8();
  x.lcid = r.U16();
  x.fieldWord = r.U32();
  x.fieldByte2 = r.U8();
  x.placeholderWidth = r.U16();
  ReadArray(r, x.reserved13);
  return x;
}
void HostRunExt::Write(ByteSink& s) const {
  s.U16(styleIndex);
  s.U8(fieldByte);
  s.U8(reserved3);
  s.U16(lcid);
  s.U32(fieldWord);
  s.U8(fieldByte2);
  s.U16(placeholderWidth);
  s.Bytes(reserved13);
}

HostFontEntry HostFontEntry::Read(ByteReader& r) {
  HostFontEntry f;
  f.height = r.I16();
  f.width = r.I16();
  f.escapement = r.I16();
  f.orientation = r.I16();
  f.weight = r.I16();
  f.italic = r.U8();
  f.underline = r.U8();
  f.strike = r.U8();
  f.charset = r.U8();
  f.outPrecision = r.U8();
  f.clipPrecision = r.U8();
  f.quality = r.U8();
  f.pitchFamily = r.U8();
  ReadArray(r, f.faceName);
  return f;
}
void HostFontEntry::Write(ByteSink& s) const {
  s.I16(height);
  s.I16(width);
  s.I16(escapement);
  s.I16(orientation);
  s.I16(weight);
  s.U8(italic);
  s.U8(underline);
  s.U8(strike);
  s.U8(charset);
  s.U8(outPrecision);
  s.U8(clipPrecision);
  s.U8(quality);
  s.U8(pitchFamily);
  s.Bytes(faceName);
}
void HostFontEntry::SetFaceName(std::string_view ansi) {
  faceName.fill(0);
  // Keep a terminating zero inside the 32 bytes.
  size_t n = std::min(ansi.size(), faceName.size() - 1);
  for (size_t i = 0; i < n; ++i) faceName[i] = static_cast<uint8_t>(ansi[i]);
}
std::string HostFontEntry::FaceName() const {
  std::string s;
  for (uint8_t b : faceName) {
    if (!b) break;
    s.push_back(static_cast<char>(b));
  }
  return s;
}

HostFontExt HostFontExt::Read(ByteReader& r) {
  HostFontExt x;
  ReadArray(r, x.attributes);
  for (auto& c : x.faceName) c = static_cast<char16_t>(r.U16());
  return x;
}
void HostFontExt::Write(ByteSink& s) const {
  s.Bytes(attributes);
  for (char16_t c : faceName) s.U16(c);
}
void HostFontExt::SetFaceName(std::u16string_view name) {
  faceName.fill(0);
  size_t n = std::min(name.size(), faceName.size() - 1);
  for (size_t i = 0; i < n; ++i) faceName[i] = name[i];
}
std::u16string HostFontExt::FaceName() const {
  std::u16string s;
  for (char16_t c : faceName) {
    if (!c) break;
    s.push_back(c);
  }
  return s;
}

std::array<uint8_t, HostFontSpec::kSize> HostFontSpec::Bytes() const {
  std::vector<uint8_t> v;
  ByteSink s(v);
  font.Write(s);
  ext.Write(s);
  std::array<uint8_t, kSize> a{};
  std::copy(v.begin(), v.end(), a.begin());
  return a;
}

HostParagraph HostParagraph::Read(ByteReader& r) {
  HostParagraph p;
  p.formatIndex = r.U16();
  p.first = r.U16();
  p.last = r.U16();
  return p;
}
void HostParagraph::Write(ByteSink& s) const {
  s.U16(formatIndex);
  s.U16(first);
  s.U16(last);
}

HostParagraphExt HostParagraphExt::Read(ByteReader& r) {
  HostParagraphExt x;
  x.styleIndex = r.U16();
  ReadArray(r, x.reserved);
  return x;
}
void HostParagraphExt::Write(ByteSink& s) const {
  s.U16(styleIndex);
  s.Bytes(reserved);
}

HostParagraphFormat HostParagraphFormat::Read(ByteReader& r) {
  HostParagraphFormat f;
  f.flags = r.U16();
  f.leftIndent = r.I16();
  f.rightIndent = r.I16();
  f.firstLineIndent = r.I16();
  f.spaceBefore = r.U16();
  f.spaceAfter = r.U16();
  f.lineSpacing = r.U16();
  f.borderWord = r.U16();
  f.borderWidth = r.U16();
  f.borderDistance = r.U16();
  for (auto& t : f.tabs) {
    t.kind = r.U8();
    t.position = r.U16();
  }
  return f;
}
void HostParagraphFormat::Write(ByteSink& s) const {
  s.U16(flags);
  s.I16(leftIndent);
  s.I16(rightIndent);
  s.I16(firstLineIndent);
  s.U16(spaceBefore);
  s.U16(spaceAfter);
  s.U16(lineSpacing);
  s.U16(borderWord);
  s.U16(borderWidth);
  s.U16(borderDistance);
  for (const auto& t : tabs) {
    s.U8(t.kind);
    s.U16(t.position);
  }
}

HostParagraphFormatExt HostParagraphFormatExt::Read(ByteReader& r) {
  HostParagraphFormatExt x;
  x.listKind = r.U16();
  x.listLevel = r.U16();
  x.separator = r.U8();
  x.value5 = r.U16();
  x.startValue = r.U16();
  x.value9 = r.U16();
  x.value11 = r.U16();
  x.value13 = r.U8();
  x.value14 = r.U16();
  x.nameIndex16 = r.U16();
  x.nameIndex18 = r.U16();
  x.value20 = r.U16();
  x.nameIndex22 = r.U16();
  x.borderColour = r.U32();
  x.shadingColour = r.U32();
  return x;
}
void HostParagraphFormatExt::Write(ByteSink& s) const {
  s.U16(listKind);
  s.U16(listLevel);
  s.U8(separator);
  s.U16(value5);
  s.U16(startValue);
  s.U16(value9);
  s.U16(value11);
  s.U8(value13);
  s.U16(value14);
  s.U16(nameIndex16);
  s.U16(nameIndex18);
  s.U16(value20);
  s.U16(nameIndex22);
  s.U32(borderColour);
  s.U32(shadingColour);
}

HostTableHead HostTableHead::Read(ByteReader& r) {
  HostTableHead h;
  h.rows = r.U16();
  h.columns = r.U16();
  ReadArray(r, h.reserved);
  return h;
}
void HostTableHead::Write(ByteSink& s) const {
  s.U16(rows);
  s.U16(columns);
  s.Bytes(reserved);
}

HostTableCell HostTableCell::Read(ByteReader& r) {
  HostTableCell c;
  c.first = r.U16();
  c.last = r.U16();
  c.left = r.U32();
  c.width = r.U32();
  c.formatIndex = r.U16();
  c.mergeFlags = r.U16();
  c.nameIndex = r.U16();
  return c;
}
void HostTableCell::Write(ByteSink& s) const {
  s.U16(first);
  s.U16(last);
  s.U32(left);
  s.U32(width);
  s.U16(formatIndex);
  s.U16(mergeFlags);
  s.U16(nameIndex);
}

HostCellExtra HostCellExtra::Read(ByteReader& r) {
  HostCellExtra x;
  x.formulaName = r.U16();
  x.numberFormatName = r.U16();
  x.option = r.U8();
  ReadArray(r, x.reserved);
  return x;
}
void HostCellExtra::Write(ByteSink& s) const {
  s.U16(formulaName);
  s.U16(numberFormatName);
  s.U8(option);
  s.Bytes(reserved);
}

HostCellFormat HostCellFormat::Read(ByteReader& main, ByteReader* ext) {
  HostCellFormat f;
  for (auto& w : f.borderWidths) w = main.U16();
  for (auto& d : f.distances) d = main.U16();
  f.background = main.U32();
  f.verticalAlign = main.U8();
  f.rowOptions = main.U8();
  f.rowHeight = main.U16();
  auto a = main.Bytes(4);
  std::copy(a.begin(), a.end(), f.reserved24.begin());
  if (ext) {
    auto b = ext->Bytes(4);
    std::copy(b.begin(), b.end(), f.reserved24.begin() + 4);
    for (auto& c : f.borderColours) c = ext->U32();
    ReadArray(*ext, f.reserved48);
  }
  return f;
}
void HostCellFormat::WriteMain(ByteSink& s) const {
  for (auto w : borderWidths) s.U16(w);
  for (auto d : distances) s.U16(d);
  s.U32(background);
  s.U8(verticalAlign);
  s.U8(rowOptions);
  s.U16(rowHeight);
  s.Bytes(std::span<const uint8_t>(reserved24.data(), 4));
}
void HostCellFormat::WriteExt(ByteSink& s) const {
  s.Bytes(std::span<const uint8_t>(reserved24.data() + 4, 4));
  for (auto c : borderColours) s.U32(c);
  s.Bytes(reserved48);
}

HostFieldDataHead HostFieldDataHead::Read(ByteReader& r) {
  HostFieldDataHead h;
  h.fieldId = r.U16();
  h.fieldKind = r.U8();
  ReadArray(r, h.reserved);
  h.value = r.U32();
  h.dataLength = r.U32();
  return h;
}
void HostFieldDataHead::Write(ByteSink& s) const {
  s.U16(fieldId);
  s.U8(fieldKind);
  s.Bytes(reserved);
  s.U32(value);
  s.U32(dataLength);
}

HostSectionRange HostSectionRange::Read(ByteReader& r) {
  HostSectionRange x;
  x.section = r.U16();
  x.first = r.U16();
  x.last = r.U16();
  ReadArray(r, x.reserved);
  return x;
}
void HostSectionRange::Write(ByteSink& s) const {
  s.U16(section);
  s.U16(first);
  s.U16(last);
  s.Bytes(reserved);
}

HostDocRecordHeader HostDocRecordHeader::Read(ByteReader& r) {
  HostDocRecordHeader h;
  h.headerSize = r.U16();
  h.reserved2 = r.U16();
  h.pageWidth = r.U32();
  h.pageHeight = r.U32();
  h.marginLeft = r.U16();
  h.marginTop = r.U16();
  h.marginRight = r.U16();
  h.marginBottom = r.U16();
  h.pageColour = r.U32();
  h.reserved24 = r.U32();
  h.titleLength = r.U16();
  h.locationLength = r.U16();
  h.styleCount = r.U16();
  h.reserved34 = r.U16();
  h.nameCount = r.U16();
  h.nameListLength = r.U32();
  h.bookmarkCount = r.U16();
  h.reserved44 = r.U32();
  return h;
}
void HostDocRecordHeader::Write(ByteSink& s) const {
  s.U16(headerSize);
  s.U16(reserved2);
  s.U32(pageWidth);
  s.U32(pageHeight);
  s.U16(marginLeft);
  s.U16(marginTop);
  s.U16(marginRight);
  s.U16(marginBottom);
  s.U32(pageColour);
  s.U32(reserved24);
  s.U16(titleLength);
  s.U16(locationLength);
  s.U16(styleCount);
  s.U16(reserved34);
  s.U16(nameCount);
  s.U32(nameListLength);
  s.U16(bookmarkCount);
  s.U32(reserved44);
}

HostSectionHeader HostSectionHeader::FromBytes(std::span<const uint8_t> first) {
  std::array<uint8_t, kSize> b{};
  std::copy_n(first.begin(), std::min(first.size(), kSize), b.begin());
  ByteReader r(b);
  HostSectionHeader h;
  h.totalSize = r.U32();
  h.headerLength = r.U32();
  h.storyFlags = r.U16();
  h.reserved10 = r.U32();
  h.headerDistance = r.I16();
  h.firstHeaderDistance = r.I16();
  h.footerDistance = r.I16();
  h.firstFooterDistance = r.I16();
  h.pageWidth = r.U32();
  h.pageHeight = r.U32();
  for (auto& m : h.margins) m = r.I16();
  h.sectionFlags = r.U32();
  for (auto& l : h.links) l = r.U16();
  return h;
}
void HostSectionHeader::Write(ByteSink& s) const {
  s.U32(totalSize);
  s.U32(headerLength);
  s.U16(storyFlags);
  s.U32(reserved10);
  s.I16(headerDistance);
  s.I16(firstHeaderDistance);
  s.I16(footerDistance);
  s.I16(firstFooterDistance);
  s.U32(pageWidth);
  s.U32(pageHeight);
  for (auto m : margins) s.I16(m);
  s.U32(sectionFlags);
  for (auto l : links) s.U16(l);
}

HostColumnRecord HostColumnRecord::Read(ByteReader& r) {
  HostColumnRecord c;
  c.count = r.U16();
  c.line = r.U16();
  ReadArray(r, c.reserved4);
  c.spacing = r.U32();
  ReadArray(r, c.reserved12);
  return c;
}
void HostColumnRecord::Write(ByteSink& s) const {
  s.U16(count);
  s.U16(line);
  s.Bytes(reserved4);
  s.U32(spacing);
  s.Bytes(reserved12);
}

HostPageBorder HostPageBorder::Read(ByteReader& r) {
  HostPageBorder b;
  b.length = r.U16();
  for (auto& w : b.widths) w = r.U16();
  for (auto& d : b.distances) d = r.U16();
  for (auto& c : b.colours) c = r.U32();
  b.flags = r.U32();
  ReadArray(r, b.reserved38);
  return b;
}
void HostPageBorder::Write(ByteSink& s) const {
  s.U16(length);
  for (auto w : widths) s.U16(w);
  for (auto d : distances) s.U16(d);
  for (auto c : colours) s.U32(c);
  s.U32(flags);
  s.Bytes(reserved38);
}

size_t ObjectRecordLength(std::span<const uint8_t> data, size_t offset, size_t headSize, uint32_t code) {
  size_t lengthField = headSize == recsize::kInlineHead     ? kInlineHeadBodyLength
                       : headSize == recsize::kListHead     ? kListHeadBodyLength
                       : headSize == recsize::kPositionedHead ? kPositionedHeadBodyLength
                                                             : 0;
  if (!lengthField || !InRange(data.size(), offset, headSize)) ThrowError(code);
  uint64_t total = uint64_t{headSize} + LoadLE32(data.data() + offset + lengthField);
  if (!InRange(data.size(), offset, total)) ThrowError(code);
  return static_cast<size_t>(total);
}

HostParagraphFormat EmptyBlockParagraphFormat() {
  HostParagraphFormat f;
  f.borderWord = 0;
  f.borderWidth = 0;
  for (size_t i = 0; i < kHostTabStopCount; ++i) f.tabs[i] = {1, static_cast<uint16_t>(1134 * (i + 1))};
  return f;
}

HostFontSpec EmptyBlockFont() {
  HostFontSpec f;
  f.font.height = -10;
  f.font.weight = 400;
  f.font.quality = 2;
  f.font.pitchFamily = 0x12;
  f.font.SetFaceName("Arial");
  f.ext.SetFaceName(u"Arial");
  return f;
}

namespace {
std::vector<uint8_t> MakeEmptyParagraphBlock() {
  std::vector<uint8_t> out;
  ByteSink s(out);
  s.U32(textblk::kUtf16Marker << 16);
  s.U16(kStoryEnd);
  HostBlockFormatHeader h;
  h.size = textblk::kEmptyParagraphBlockSize - 10;
  h.counts = {1, 1, 1, 1, 0, 0, 0, 0};
  h.flags = blkflag::kFontExtensions;
  h.Write(s);
  HostRun run;
  run.length = 0;
  run.Write(s);
  HostFontSpec font = EmptyBlockFont();
  font.font.Write(s);
  HostParagraph{1, 1, 1}.Write(s);
  EmptyBlockParagraphFormat().Write(s);
  font.ext.Write(s);
  return out;
}
}  // namespace

std::span<const uint8_t> EmptyParagraphBlock() {
  static const std::vector<uint8_t> block = MakeEmptyParagraphBlock();
  return block;
}

}  // namespace kw
