// The end of the styles part: the default paragraph style, the host index of each kept
// style, and one host style record per kept style (its paragraph format with its list
// number, its run format with its font, its parent and next style) in the document record.
#include <algorithm>
#include <string>

#include "frame/error.h"
#include "host/host_records.h"
#include "import/import.h"
#include "parts/font_list.h"
#include "parts/list_numbers.h"
#include "parts/numbering_import.h"
#include "parts/styles_import.h"
#include "util/code_pages.h"

namespace kw {

namespace {

uint16_t ReIntern(uint16_t index, const UniqueStringTable& from, UniqueStringTable& to) {
  if (index == 0 || index > from.Count()) return 0;
  return static_cast<uint16_t>(std::min<uint32_t>(to.FindOrAdd(from.At(index)), 0xFFFF));
}

}  // namespace

// The host keeps a style's face in the import code page in 32 bytes with a terminator:
// a longer face is cut after the last whole character that fits in 31 bytes.
std::array<uint8_t, 32> HostStyleFace(std::u16string_view face, uint32_t codePage) {
  std::array<uint8_t, 32> out{};
  face = face.substr(0, face.find(u'\0'));
  std::string bytes = NarrowString(face, codePage);
  if (bytes.size() >= out.size()) {
    // Character by character (a surrogate pair is one character) until the next would not fit.
    bytes.clear();
    for (size_t i = 0; i < face.size();) {
      const bool pair = face[i] >= 0xD800 && face[i] <= 0xDBFF && i + 1 < face.size() && face[i + 1] >= 0xDC00 &&
                        face[i + 1] <= 0xDFFF;
      const size_t n = pair ? 2 : 1;
      const std::string piece = NarrowString(face.substr(i, n), codePage);
      if (piece.empty() || bytes.size() + piece.size() > out.size() - 1) break;
      bytes += piece;
      i += n;
    }
  }
  std::copy(bytes.begin(), bytes.end(), out.begin());
  return out;
}

uint32_t AddDefaultStyle(CImport& import) {
  std::u16string name = u"Normal";
  for (uint32_t n = 1; FindStyleByName(import, name) != 0; ++n) {
    const std::string digits = std::to_string(n);
    name = u"Normal" + std::u16string(digits.begin(), digits.end());
  }
  StylesState& st = import.Styles();
  StyleRecord s;
  s.styleId = u"Normal";
  s.name = name;
  s.type = styletype::kParagraph;
  s.flags = styleflag::kKept | styleflag::kSettled | styleflag::kMerged;
  s.paragraphFormat = import.DefaultParagraphFormat();
  s.characterFormat = import.DefaultCharacterFormat();
  st.styles.push_back(std::move(s));
  const uint32_t index = static_cast<uint32_t>(st.styles.size());
  st.byId.emplace(st.styles.back().styleId, index);
  st.byName.emplace(st.styles.back().name, index);
  st.defaultParagraphStyle = index;
  return index;
}

void FinishStyles(CImport& import) {
  StylesState& st = import.Styles();
  uint32_t def = st.defaultParagraphStyle;
  if (def == 0) def = st.normalStyle;
  if (def == 0) def = AddDefaultStyle(import);
  st.defaultParagraphStyle = def;

  uint32_t count = 0;
  for (auto& s : st.styles) {
    if ((s.flags & styleflag::kKept) == 0) continue;
    // Host styles are numbered in 16 bits.
    if (count == 0xFFFF) ThrowError(err::kInconsistentData);
    s.hostIndex = ++count;
  }
  st.hostCount = count;
  const uint16_t defaultHost = st.HostIndex(def);
  const auto hostOf = [&](uint32_t index) -> uint16_t {
    const StyleRecord* t = st.At(index);
    if (!t) return 0;
    return (t->flags & styleflag::kKept) ? static_cast<uint16_t>(t->hostIndex) : defaultHost;
  };

  std::vector<uint8_t> block;
  ByteSink out(block);
  UniqueStringTable names;
  for (size_t i = 0; i < st.styles.size(); ++i) {
    const StyleRecord& s = st.styles[i];
    if ((s.flags & styleflag::kKept) == 0) continue;
    uint16_t next = 0;
    if (s.type == styletype::kParagraph && !s.next.empty()) {
      const uint32_t target = FindStyle(import, s.next);
      if (target != 0 && hostOf(target) != s.hostIndex) next = hostOf(target);
    }
    const uint16_t parent = s.basedOnIndex != 0 ? hostOf(s.basedOnIndex) : 0;
    import.AppendHostStyle(s, parent, next, names, out);
  }
  for (auto& s : st.styles)
    if ((s.flags & styleflag::kKept) == 0) s.hostIndex = defaultHost;
  // Table defaults of styles that the table import marks (flag 64) are written by it: no
  // style carries the flag yet.
  import.SetDocumentStyles(std::move(block), static_cast<uint16_t>(count), names);
}

void CImport::AppendHostStyle(const StyleRecord& s, uint16_t parent, uint16_t next, UniqueStringTable& docNames,
                              ByteSink& out) {
  NumberingState& numbering = m_numbering;
  // Each style starts from a clean run and list state.
  m_fonts.output = OutputFontState{};
  m_modeFlags &= ~(mode::kListNumberWritten | mode::kParagraphState6 | mode::kFramedPageNumber);
  ResetParagraphExtension();
  numbering.numberColour = 0x40000000u;
  numbering.numberShading = 0x50000000u;
  m_paraFormat = s.paragraphFormat;
  m_charFormat = s.characterFormat;
  m_paragraphState = pstate::kStyleApplied;
  const bool paragraphStyle = s.type == styletype::kParagraph;
  if (paragraphStyle && m_paraFormat.list != 0) EmitListNumber(*this);
  SelectFontForCharacter(*this, 0x0001);
  FlushParagraphFormat();
  CharacterFormatTable::Record rec{};
  RunRecord run{};
  ComposeRunFormat(rec, run);

  HostStyleRecord r;
  r.type = paragraphStyle ? 1 : 2;
  if (s.builtinIndex >= 0 && (s.flags & styleflag::kCustom) == 0)
    r.builtinIndex = static_cast<uint16_t>(std::min<int32_t>(s.builtinIndex + 1, 0xFFFF));
  r.parent = parent;
  {
    ByteReader fr(std::span<const uint8_t>(rec.data(), HostFontEntry::kSize));
    r.font = HostFontEntry::Read(fr);
  }
  // Consecutive styles mostly share their face: it is converted once.
  StylesState& st = m_styles;
  const std::u16string_view face = CurrentFontEntry(*this).Face();
  if (!st.faceBytesValid || st.faceCodePage != m_importCodePage || st.face != face) {
    st.face.assign(face);
    st.faceCodePage = m_importCodePage;
    st.faceBytes = HostStyleFace(face, m_importCodePage);
    st.faceBytesValid = true;
  }
  r.font.faceName = st.faceBytes;
  r.colour = run.colour;
  r.background = run.background;
  r.baseline = run.vertical;
  r.language = run.language;
  uint32_t mask = 0x1FF;
  if (!paragraphStyle) {
    mask = s.runMarks.first & 0x1FF;
    if (mask == 0) mask = 0x1FF;
  }
  r.propertyMask = static_cast<uint16_t>(mask);
  r.runFlags = m_charFormat.Has(cflag::kNoProof) ? 1 : 0;
  if (m_modeFlags & mode::kListNumberWritten) {
    r.numberColour = numbering.numberColour;
    r.numberShading = numbering.numberShading;
  }
  {
    ByteReader pr(std::span<const uint8_t>(m_hostParaFormat.data(), m_hostParaFormat.size()));
    r.paragraph = HostParagraphFormat::Read(pr);
    r.list = HostParagraphFormatExt::Read(pr);
  }
  r.list.nameIndex16 = ReIntern(r.list.nameIndex16, m_names, docNames);
  r.list.nameIndex18 = ReIntern(r.list.nameIndex18, m_names, docNames);
  r.list.nameIndex22 = ReIntern(r.list.nameIndex22, m_names, docNames);
  r.next = next;
  // A style the document gave no w:name goes by its identifier.
  r.name = s.name.empty() ? s.styleId : s.name;
  r.Write(out);

  m_fonts.output = OutputFontState{};
  m_modeFlags &= ~(mode::kListNumberWritten | mode::kParagraphState6 | mode::kFramedPageNumber);
  ResetParagraphExtension();
  m_paragraphState = 0;
}

}  // namespace kw
