// The export's reading of the host document: arguments, document record, section
// records and section states.
#include "host/export_host_state.h"

#include <algorithm>

#include "frame/host_pointer.h"
#include "util/text_helpers.h"

namespace kw {

namespace {
constexpr uint32_t kOverrun = err::kInconsistentData;
// The system window colour that an automatic page colour of the host stands for.
constexpr uint32_t kSystemWindowColour = 0x00FFFFFF;

// Compares the special values over all 32 bits before the mask drops the top byte of an ordinary
// colour. An automatic text colour becomes the fixed value 0x00FFFFFF, while the other three
// special values collapse into kAutoPageColour.
uint32_t MapPageColour(uint32_t c) {
  if (c == kAutoTextColour) return kSystemWindowColour;
  if (c == kAutoBackground || c == kAutoPageColour || c == kUnsetColour) return kAutoPageColour;
  return c & 0x00FFFFFF;
}

// A text of `bytes` bytes (terminating zero included) is taken when it is at least 3
// bytes long and its text ends before half that many units.
bool TakeRecordText(std::span<const uint8_t> rec, size_t offset, size_t bytes, std::u16string& out) {
  if (bytes < 3) return false;
  ByteReader r(rec);
  r.Seek(offset);
  // An odd last byte is ignored: 10 bytes give 5 units, room for four characters and their zero,
  // and 11 bytes give the same 5.
  size_t units = bytes / 2;
  std::u16string t = r.U16String(units);
  size_t nul = t.find(u'\0');
  // On failure `out` keeps what it held, so a caller can pass a field that already has a value.
  if (nul == std::u16string::npos || nul >= units) return false;
  t.resize(nul);
  out = std::move(t);
  return true;
}

// The location as a folder; when it parses, a copy becomes the hyperlink base: a file URL
// loses its "file:///" and is percent-decoded, and paths get '\' separators.
void ParseDocumentLocation(HostExportState& st) {
  st.parsedLocation = st.documentLocation;
  st.locationUri = UriComponents{};
  // An empty location leaves the hyperlink base and its presence bit as they were, so a base taken
  // from the settings survives.
  if (st.parsedLocation.empty()) return;
  ParseUri(st.parsedLocation, st.locationUri, kUriOptionBaseDirectory | kUriOptionKeepLastSegment);
  const UriComponents& u = st.locationUri;
  if (u.kind == UriKind::kNotAccepted) return;
  std::u16string base = st.parsedLocation;
  bool fileUrl = u.kind == UriKind::kWithScheme && (u.flags & kUriFileScheme) && (u.fileKind == 1 || u.fileKind == 2);
  if (fileUrl) {
    base.erase(0, std::min<size_t>(8, base.size()));
    PercentDecodeInPlace(base);
  }
  if (fileUrl || u.kind == UriKind::kDrivePath || u.kind == UriKind::kUncPath) ReplaceChar(base, u'/', u'\\');
  st.info.hyperlinkBase = std::move(base);
  st.info.presence |= DocumentInfo::kHyperlinkBase;
}
}  // namespace

// Takes over the raw and the parsed location together, so the nested state needs no parse of its
// own. The hyperlink base in `info` is not copied.
void CopyDocumentLocation(HostExportState& nested, const HostExportState& parent) {
  nested.documentLocation = parent.documentLocation;
  nested.parsedLocation = parent.parsedLocation;
  nested.locationUri = parent.locationUri;
}

void InitExportFromHost(HostExportState& st, QxHandle hostDocument, QxFile outFile, QxHandle* outBlock,
                        void* settingsRecord) {
  // Attached as not owned, because the block belongs to the caller of the export.
  st.document.Attach(hostDocument, GlobalBlock::kNotOwned);
  size_t size = st.document.Size();
  if (!hostDocument || size < hostdoc::kMinExportSize) ThrowError(err::kBadArgument);
  const auto* data = static_cast<const uint8_t*>(st.document.Lock());
  // The span points straight into the locked block and the later readers work on it, so `document`
  // must keep its lock for as long as `doc` is in use.
  st.doc = std::span<const uint8_t>(data, size);
  ByteReader r(st.doc);
  st.header = HostDocHeader::Read(r);
  st.version = st.header.version;
  if (st.header.version != kHostFormatVersion) ThrowError(err::kVersion);
  if (st.header.blockCount == 0 || st.header.firstBlockOffset < hostdoc::kHeaderSize) ThrowError(err::kBadArgument);

  if (outFile == QX_INVALID_FILE) {
    // Without an output file the result goes back through the caller's handle slot, so its 8 bytes
    // must be writable before any work starts. With a file the slot is not looked at.
    if (IsBadWriteBlock(outBlock, 8)) ThrowError(err::kWrite);
  } else {
    st.outputToFile = true;
  }

  HostSettings s(settingsRecord, HostSettings::Access::kRead);
  if (s.Present()) {
    st.hostWindow = s.HostWindow();
    st.optionWord = s.OptionWord();
    st.protectionFlags = s.ProtectionFlags();
    st.pageWidth = s.U32(settings::kPageWidth);
    st.pageHeight = s.U32(settings::kPageHeight);
    // A negative margin means not given, as does a page size of 0. ReadDocumentHeader fills such
    // values from the document record and then from the defaults; without settings the initial -1
    // and 0 have the same effect.
    for (size_t i = 0; i < 4; ++i) st.margins[i] = s.I16(settings::kMargins + 2 * i);
    st.pageColour = MapPageColour(s.U32(settings::kPageColour));
    ReadExportProtection(s, st.protection);
    ReadDocumentInfoFromHost(s, st.info, st.customProperties);
    std::u16string folder = s.Text(settings::kDocumentFolder);
    // Set before the document record is read, so a folder from the settings wins over the location
    // stored in the document.
    if (!folder.empty()) st.documentLocation = std::move(folder);
  }
  SetDefaultTabStop(st, 1134);
  InitPageDefaults(st);
}

// Walks the style records one after another, each giving its own size. Needs docRecordOffset,
// docRecordSize and docRecord to be set, since they bound the walk and give the count.
size_t ReadStyleRecordNames(HostExportState& st, size_t offset) {
  st.styles.clear();
  std::span<const uint8_t> rec = st.doc.subspan(st.docRecordOffset, st.docRecordSize);
  // `offset` counts from the start of the document block, while the walk counts from the start of
  // the document record.
  size_t pos = offset - st.docRecordOffset;
  for (size_t i = 0; i < st.docRecord.styleCount; ++i) {
    ByteReader r(rec, err::kInternal);
    uint32_t size = r.U32At(pos);
    uint32_t nameBytes = r.U32At(pos + docrec::kStyleNameLength);
    // The sum is formed in 64 bits so that a huge name length cannot wrap round and pass. The
    // lower limit on the size also makes sure that `pos` advances with each record.
    if (size < docrec::kStyleFixedSize || uint64_t{size} < uint64_t{docrec::kStyleFixedSize} + nameBytes ||
        !InRange(rec.size(), pos, size))
      ThrowError(err::kInternal);
    // The name up to its zero, within the record.
    ByteReader nr(rec.subspan(pos + docrec::kStyleName, size - docrec::kStyleFixedSize), err::kInternal);
    std::u16string name;
    // A name without a zero ends with its record, because the reader covers only the bytes that
    // the record has beyond its fixed part.
    while (nr.Remaining() >= 2) {
      char16_t c = static_cast<char16_t>(nr.U16());
      if (!c) break;
      name.push_back(c);
    }
    st.styles.push_back({st.docRecordOffset + pos, std::move(name)});
    pos += size;
  }
  return st.docRecordOffset + pos;
}

// Page size and margins are settled in three steps: settings first, then the document record, then
// the defaults. Each step fills only what is still not given, so their order decides which source
// wins.
void ReadDocumentHeader(HostExportState& st) {
  ByteReader r(st.doc, kOverrun);
  size_t reserved = LocateReservedWord(st.doc, st.header);
  r.Seek(reserved);
  r.Skip(4);
  uint32_t D = r.U32();
  size_t recordAt = r.Position();
  // Taking the bytes moves the reader past the record, so the section count is found behind it
  // even when the record proves invalid and is ignored.
  std::span<const uint8_t> rec = r.Bytes(D);

  st.docRecordValid = ValidateDocRecord(rec);
  if (st.docRecordValid) {
    // Offset, size and header are stored before the style names are read, because
    // ReadStyleRecordNames works from them.
    st.docRecordOffset = recordAt;
    st.docRecordSize = D;
    ByteReader hr(rec);
    st.docRecord = HostDocRecordHeader::Read(hr);
    const HostDocRecordHeader& h = st.docRecord;
    ReadStyleRecordNames(st, recordAt + h.headerSize + h.titleLength + h.locationLength);
    LoadNameList(rec, st.recordNames);
    if (st.pageWidth == 0) st.pageWidth = h.pageWidth;
    if (st.pageHeight == 0) st.pageHeight = h.pageHeight;
    const uint16_t rm[4] = {h.marginLeft, h.marginTop, h.marginRight, h.marginBottom};
    for (size_t i = 0; i < 4; ++i)
      if (st.margins[i] < 0) st.margins[i] = rm[i];
    // The title follows the fixed header and the location follows the title. A title from the
    // settings is kept.
    if (!(st.info.presence & DocumentInfo::kTitle) &&
        TakeRecordText(rec, h.headerSize, h.titleLength, st.info.title))
      st.info.presence |= DocumentInfo::kTitle;
    if (st.documentLocation.empty()) TakeRecordText(rec, size_t{h.headerSize} + h.titleLength, h.locationLength,
                                                    st.documentLocation);
    st.bookmarkCount = h.bookmarkCount;
    st.bookmarksOffset = recordAt + GetDocRecordTail(rec) + h.nameListLength;
  }
  // Has to wait until here, when the location has come from either the settings or the record.
  ParseDocumentLocation(st);

  uint16_t sectionCount = r.U16();
  st.sections.clear();
  if (sectionCount) ReadSectionTable(st.sections, st.doc, r.Position(), sectionCount);

  if (st.pageWidth == 0) st.pageWidth = docrec::kDefaultPageWidth;
  if (st.pageHeight == 0) st.pageHeight = docrec::kDefaultPageHeight;
  const int32_t defaults[4] = {docrec::kDefaultMarginLeftRight, docrec::kDefaultMarginTopBottom,
                               docrec::kDefaultMarginLeftRight, docrec::kDefaultMarginTopBottom};
  for (size_t i = 0; i < 4; ++i)
    if (st.margins[i] < 0) st.margins[i] = defaults[i];
  // Margins that leave no room for text are dropped as a pair: a width of 1000 with margins of 600
  // and 500 leaves -100, so both become 0. The 64-bit sum keeps the unsigned width from wrapping.
  if (int64_t{st.pageWidth} - st.margins[0] - st.margins[2] < 1) st.margins[0] = st.margins[2] = 0;
  if (int64_t{st.pageHeight} - st.margins[1] - st.margins[3] < 1) st.margins[1] = st.margins[3] = 0;
}

namespace {

// Follows the links of a story kind; only links to strictly earlier sections are
// followed, so a crafted cycle cannot loop.
size_t ResolveStory(const std::vector<HostParsedSection>& sections, size_t section1, HostStoryKind k) {
  // Section numbers and links are 1-based, and a link of 0 ends the walk. If section 3 links to 2
  // and section 2 has no link, the result is the story of section 2; a link to the same or a later
  // section gives 0, no story.
  size_t s = section1;
  for (;;) {
    const HostParsedSection& sec = sections[s - 1];
    uint16_t link = sec.links[static_cast<size_t>(k)];
    if (link == 0) return sec.storyBlock[static_cast<size_t>(k)];
    if (link >= s || link > sections.size()) return 0;
    s = link;
  }
}

// Works out the page geometry, stories and flags of one state. The section number must already be
// checked against the section table, and the document's page values must be settled, since they
// stand in for a size of 0 or a negative margin.
void FillState(HostExportState& st, HostSectionState& state, const HostSectionState* previous) {
  const HostParsedSection& rec = st.sections[state.section - 1];
  state.record = rec;
  const HostSectionHeader& h = rec.header;
  state.pageWidth = h.pageWidth ? h.pageWidth : st.pageWidth;
  state.pageHeight = h.pageHeight ? h.pageHeight : st.pageHeight;
  for (size_t i = 0; i < 4; ++i) state.margins[i] = h.margins[i] < 0 ? st.margins[i] : h.margins[i];
  state.textWidth = static_cast<int32_t>(int64_t{state.pageWidth} - state.margins[0] - state.margins[2]);
  if (state.textWidth < 1) {
    state.textWidth = static_cast<int32_t>(state.pageWidth);
    state.margins[0] = state.margins[2] = 0;
  }
  state.textHeight = static_cast<int32_t>(int64_t{state.pageHeight} - state.margins[1] - state.margins[3]);
  if (state.textHeight < 1) {
    state.textHeight = static_cast<int32_t>(state.pageHeight);
    state.margins[1] = state.margins[3] = 0;
  }
  for (size_t k = 0; k < kHostStoryKindCount; ++k) {
    auto kind = static_cast<HostStoryKind>(k);
    size_t block = ResolveStory(st.sections, state.section, kind);
    // `previous` still holds real block offsets here, because ReadSectionRecords sets the
    // kSameStory marks only after the last state is filled. A story can therefore be handed on
    // through several sections.
    if (!block && (h.sectionFlags & StoryFlags(kind).takenOver) && previous) block = previous->stories[k];
    state.stories[k] = block;
  }
  auto has = [&](HostStoryKind k) { return state.stories[static_cast<size_t>(k)] != 0; };
  // The distance of the first page applies only when the first-page story is the sole one of its
  // group; with a default or even story beside it, the general distance is taken.
  bool firstOnlyHeader = has(HostStoryKind::kFirstHeader) && !has(HostStoryKind::kDefaultHeader) &&
                         !has(HostStoryKind::kEvenHeader);
  bool firstOnlyFooter = has(HostStoryKind::kFirstFooter) && !has(HostStoryKind::kDefaultFooter) &&
                         !has(HostStoryKind::kEvenFooter);
  state.headerDistance = firstOnlyHeader ? h.firstHeaderDistance : h.headerDistance;
  state.footerDistance = firstOnlyFooter ? h.firstFooterDistance : h.footerDistance;
  if (state.headerDistance < 0) state.headerDistance = secrec::kDefaultHeaderFooterDistance;
  if (state.footerDistance < 0) state.footerDistance = secrec::kDefaultHeaderFooterDistance;
  if (h.sectionFlags & secrec::kPageNumberRestart) state.flags |= HostSectionState::kPageStartChanged;
  if (has(HostStoryKind::kFirstHeader) || has(HostStoryKind::kFirstFooter))
    state.flags |= HostSectionState::kHasFirstPageStory;
  if (has(HostStoryKind::kEvenHeader) || has(HostStoryKind::kEvenFooter)) st.hasEvenStories = true;
}

// Export codes of the host's page-number formats 3..7.
constexpr int32_t kPageFormatCodes[5] = {0, 4, 3, 1, 2};

}  // namespace

// Walks the blocks of the main story and adds a state where a section range starts, then marks
// repeated stories and looks up page-number fields. ReadDocumentHeader must have filled the
// section table before.
void ReadSectionRecords(HostExportState& st) {
  st.sectionStates.clear();
  HostBlockReader r;
  r.SetBuffer(st.doc);
  size_t offset = st.header.firstBlockOffset;
  uint16_t lastSection = 0;
  for (uint32_t b = 1; b <= st.header.blockCount; ++b) {
    r.Read(offset, 0);
    offset = r.End();
    uint32_t n = r.SectionRangeCount();
    if (n == 0) {
      // A block without section ranges is accepted only as the first one; it then stands for the
      // whole document and the remaining blocks are not visited.
      if (b != 1) ThrowError(kOverrun);
      // The whole document is one section.
      st.sections.resize(1);
      HostSectionState state;
      state.section = 1;
      state.block = 1;
      state.rangeIndex = 1;
      FillState(st, state, nullptr);
      st.sectionStates.push_back(state);
      break;
    }
    for (uint32_t i = 0; i < n; ++i) {
      HostSectionRange range = r.SectionRange(i);
      if (i == 0 && (range.first != 1 || range.last == 0)) ThrowError(kOverrun);
      if (range.section == 0 || range.section > st.sections.size()) ThrowError(kOverrun);
      if (i == 0 && range.section == lastSection) continue;  // the section goes on
      HostSectionState state;
      const HostSectionState* previous = st.sectionStates.empty() ? nullptr : &st.sectionStates.back();
      // Further ranges of the same section within a block start as a copy, so geometry, stories
      // and flags are not worked out again. `previous` points into the vector and must not be used
      // after the push_back below.
      if (previous && previous->section == range.section) state = *previous;
      state.section = range.section;
      state.block = b;
      state.rangeIndex = i + 1;
      if (!previous || previous->section != range.section) {
        state.flags = 0;
        FillState(st, state, previous);
      }
      st.sectionStates.push_back(state);
      lastSection = range.section;
    }
  }
  // Neighbouring states repeat their stories by a mark; page-number fields are looked
  // up in the stories of each state that has its own.
  for (size_t i = st.sectionStates.size(); i-- > 1;) {
    auto& cur = st.sectionStates[i];
    const auto& prev = st.sectionStates[i - 1];
    for (size_t k = 0; k < kHostStoryKindCount; ++k)
      if (cur.stories[k] && cur.stories[k] == prev.stories[k]) cur.stories[k] = HostSectionState::kSameStory;
  }
  for (auto& state : st.sectionStates) {
    HostBlockReader story;
    story.SetBuffer(st.doc);
    bool found = false;
    for (size_t k = 0; k < kHostStoryKindCount && !found; ++k) {
      size_t at = state.stories[k];
      if (!at || at == HostSectionState::kSameStory) continue;
      story.Read(at, 0);
      for (size_t f = 0; f < story.FieldDataCount() && !found; ++f) {
        HostFieldDataHead fd = story.FieldDataAt(f).head;
        if (fd.fieldKind != hostfield::kPageNumber) continue;
        found = true;
        state.flags |= HostSectionState::kHasPageField;
        // The high half of the value is the format and the low half the start number: 0x00060005
        // gives format 6, upper roman, starting at 5. Other formats leave pageNumberFormat at -1.
        uint16_t format = static_cast<uint16_t>(fd.value >> 16);
        if (format >= 3 && format <= 7) state.pageNumberFormat = kPageFormatCodes[format - 3];
        uint16_t start = static_cast<uint16_t>(fd.value & 0xFFFF);
        if (start != state.pageNumberStart) {
          state.pageNumberStart = start;
          state.flags |= HostSectionState::kPageStartChanged;
        }
      }
    }
  }
  st.liveSections = static_cast<uint32_t>(st.sectionStates.size());
}

}  // namespace kw
