// The font table (word/fontTable.xml) read into the import's font list, then the default
// font and the check-box font.
#include "frame/error.h"
#include "import/import.h"
#include "import/recorded_groups.h"
#include "parts/document_parts.h"
#include "parts/font_list.h"
#include "parts/symbol_character.h"
#include "util/code_pages.h"
#include "util/value_parsers.h"

namespace kw {

namespace {

// Reads the font table part through a chain of SAX handlers and fills the import's font list.
// ImportFontTable starts the parse at ReadFontsRoot, which installs ReadFontElement for the
// children of the root. Each named font resets the shared scratch entry m_fonts.parsed, lets
// ReadFontChildren fill it, and is added to the list by EndFontElement. The same scratch entry
// then serves for the default font, so that step has to follow the parse.
constexpr std::u16string_view kDefaultFace = u"Times New Roman";
// 18 is 0x12: family 0x10 (roman) with pitch 2 (variable), in the packing ReadFontChildren builds.
constexpr uint8_t kDefaultPitchAndFamily = 18;
constexpr std::u16string_view kCheckBoxFace = u"MS Gothic";

bool IsWordFrame(const ElementFrame& f, El e) { return IsWordNamespaceId(f.nsId) && f.elementId == Id(e); }

}  // namespace

// The pass code doubles as a busy mark, so starting a part while another pass runs throws. The
// result is false when the slot has no name or the part cannot be read, and the pass code is then
// left untouched.
bool CImport::ParseRelatedPart(RelatedSlot slot, uint32_t passCode, SaxHandler root) {
  if (m_passCode != pass::kNone) ThrowError(err::kInternal);
  const std::u16string& name = m_related[static_cast<size_t>(slot)].name;
  if (name.empty()) return false;
  Part part;
  if (!ReadPartByName(name, part)) return false;
  m_passCode = passCode;
  m_startHandler = root;
  ParsePart(part);
  m_passCode = pass::kNone;
  return true;
}

void ImportFontTable(CImport& import) {
  import.ParseRelatedPart(RelatedSlot::kFontTable, pass::kFonts, SaxEngine::Handler(&CImport::ReadFontsRoot));
  ImportFontList& fonts = import.Fonts();
  // The default font, whether or not there was a font table.
  fonts.parsed = ImportFontEntry{};
  fonts.parsed.SetFace(kDefaultFace);
  fonts.parsed.pitchAndFamily = kDefaultPitchAndFamily;
  // AddParsedFont takes its data from the scratch entry, so the face and pitch must be set before
  // this call.
  const uint32_t defaultFont = AddParsedFont(import);
  fonts.defaultFont = defaultFont;
  import.DefaultCharacterFormat().fonts.fill(defaultFont);
  // The check-box font, only when the system has it and it draws the boxes.
  const uint32_t checkBox = FindOrAddFont(import, kCheckBoxFace);
  // Font numbers are one-based, so number 1 is entries[0]. The reference is taken after the lookup
  // because that call may add an entry.
  const ImportFontEntry& entry = fonts.entries[checkBox - 1];
  fonts.checkBox = entry.checkBox ? CheckBoxFont{checkBox, entry.charset} : CheckBoxFont{};
}

void CImport::ReadFontsRoot() {
  // The seen flag lets just one root through; a further one installs no handlers and so adds no
  // fonts.
  if (!IsWordFrame(CurrentFrame(), El::fonts) || (m_parseFlags & kDocumentElementSeen)) return;
  m_parseFlags |= kDocumentElementSeen;
  InstallChildHandler(Handler(&CImport::ReadFontElement), Handler(&CImport::RestoreParentHandler));
}

void CImport::ReadFontElement() {
  if (!IsWordFrame(CurrentFrame(), El::font)) return;
  ImportFontEntry& parsed = m_fonts.parsed;
  // Starting from a blank entry keeps a font without, say, a charset from inheriting the one
  // before it.
  parsed = ImportFontEntry{};
  while (NextAttribute()) {
    if (m_cursor.id == Id(At::name) && IsWordNamespaceId(m_cursor.nsId)) parsed.SetFace(m_cursor.value);
  }
  if (parsed.Face().empty()) return;  // skipped with its children
  InstallChildHandler(Handler(&CImport::ReadFontChildren), Handler(&CImport::EndFontElement));
}

void CImport::EndFontElement() {
  // Every w:font adds an entry: two of the same name give two entries.
  AddImportFont(*this, m_fonts.parsed);
  // Counts the fonts that came from the part; the default and check-box fonts added later do not
  // raise it.
  ++m_fonts.tableFonts;
  RestoreParentHandler();
}

void CImport::ReadFontChildren() {
  const ElementFrame& frame = CurrentFrame();
  if (!IsWordNamespaceId(frame.nsId)) return;
  ImportFontEntry& parsed = m_fonts.parsed;
  switch (static_cast<El>(frame.elementId)) {
    case El::charset:
      while (NextAttribute()) {
        // An unknown name, or one that maps to 0, leaves the charset as it was.
        if (m_cursor.id == Id(At::characterSet) && IsWordNamespaceId(m_cursor.nsId)) {
          uint32_t charset = 0;
          if (CharsetNameToCodePage(m_cursor.value, charset) && charset != 0) parsed.charset = static_cast<uint8_t>(charset);
        } else if (m_cursor.id == Id(At::val) && m_cursor.nsId == Id(Ns::WordMain) && frame.nsId == Id(Ns::WordMain)) {
          // Two hexadecimal digits end the element's reading; any other text counts as a
          // decimal number whose low byte is taken.
          uint32_t charset = 0;
          // The length decides the base: "80" is hexadecimal and gives 128, while "204" is read as
          // decimal 204. A decimal "300" keeps its low byte, 44.
          if (m_cursor.value.size() == 2 && ParseHex(m_cursor.value, charset, 2)) {
            parsed.charset = static_cast<uint8_t>(charset);
            return;
          }
          parsed.charset = static_cast<uint8_t>(ParseDecimalInt(std::u16string_view(m_cursor.value)) & 0xFF);
        }
      }
      break;
    case El::family: {
      if (!FindAttribute(At::val)) break;
      const std::u16string_view v = m_cursor.value;
      uint8_t family = 0;
      if (v == u"decorative") family = 0x50;
      else if (v == u"modern") family = 0x30;
      else if (v == u"roman") family = 0x10;
      else if (v == u"script") family = 0x40;
      else if (v == u"swiss") family = 0x20;
      // The mask 0x0B keeps the pitch bits and bit 3 and clears the old family, so pitch 2
      // followed by roman gives 0x12. An unlisted word, "auto" included, leaves family at 0 and
      // changes nothing.
      if (family != 0) parsed.pitchAndFamily = static_cast<uint8_t>((parsed.pitchAndFamily & 0x0B) | family);
      break;
    }
    case El::pitch: {
      if (!FindAttribute(At::val)) break;
      const std::u16string_view v = m_cursor.value;
      // Everything but the two pitch bits is kept, so family and pitch can come in either order.
      // An unknown word stores nothing.
      const uint8_t kept = parsed.pitchAndFamily & 0xFC;
      if (v == u"default") parsed.pitchAndFamily = kept;
      else if (v == u"fixed") parsed.pitchAndFamily = kept | 1;
      else if (v == u"variable") parsed.pitchAndFamily = kept | 2;
      break;
    }
    case El::sig:
      while (NextAttribute()) {
        if (!IsWordNamespaceId(m_cursor.nsId)) continue;
        uint32_t* field = nullptr;
        const int32_t a = m_cursor.id;
        if (a == Id(At::usb0)) field = &parsed.usb[0];
        else if (a == Id(At::usb1)) field = &parsed.usb[1];
        else if (a == Id(At::usb2)) field = &parsed.usb[2];
        else if (a == Id(At::usb3)) field = &parsed.usb[3];
        else if (a == Id(At::csb0)) field = &parsed.csb[0];
        else if (a == Id(At::csb1)) field = &parsed.csb[1];
        uint32_t v = 0;
        // Text that does not parse as hexadecimal leaves the field at its earlier value.
        if (field && ParseHex(m_cursor.value, v, 8)) *field = v;
      }
      break;
    default:
      break;  // w:altName, w:panose1, the embedded fonts and the rest are not read
  }
}

}  // namespace kw
