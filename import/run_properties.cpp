// The children of w:rPr applied to the current character format.
#include <array>
#include <string>
#include <string_view>

#include "frame/error.h"
#include "import/import.h"
#include "import/on_off_properties.h"
#include "parts/styles_import.h"
#include "util/language_tags.h"

namespace kw {

namespace {


// A document names the same few languages on run after run, and the tag's lookup goes
// through the locale library; the last few answers are kept (the lookup is a pure function),
// one cache per thread, so that conversions on other threads share nothing with it.
bool ParseLanguageCodeCached(std::u16string_view text, int32_t& language) {
  // The used flag keeps an entry that was never filled from matching an empty tag, since its tag
  // is empty too. A failed lookup is stored as well, with ok false, so a tag that is not
  // recognised costs one lookup while it stays in the cache.
  struct Entry {
    std::u16string tag;
    int32_t language = 0;
    bool ok = false;
    bool used = false;
  };
  constexpr size_t kEntries = 4;
  constexpr size_t kMaxCachedTag = 32;
  thread_local std::array<Entry, kEntries> cache;
  thread_local size_t next = 0;
  for (const Entry& e : cache) {
    if (e.used && e.tag == text) {
      // A cached failure leaves the caller's language untouched, just as the uncached path below
      // does.
      if (e.ok) language = e.language;
      return e.ok;
    }
  }
  int32_t value = 0;
  const bool ok = ParseLanguageCode(text, value);
  if (ok) language = value;
  // Longer tags are still looked up but not stored, which bounds the text held per thread.
  if (text.size() <= kMaxCachedTag) {
    Entry& e = cache[next];
    // Entries are replaced in turn: with four slots, the fifth distinct tag overwrites the first
    // one stored, however recently that one was used.
    next = (next + 1) % kEntries;
    e.tag.assign(text);
    e.language = value;
    e.ok = ok;
    e.used = true;
  }
  return ok;
}

}  // namespace

void CImport::ReadRunProperties() {
  const int32_t el = WordElement();
  if (el < 0) return;
  CharacterFormat& cf = m_charFormat;
  if (const RunOnOff* onOff = FindRunOnOff(el)) {
    Take();
    cf.flags = ReadValOnOff() ? (cf.flags | onOff->flag) : (cf.flags & ~onOff->flag);
    return;
  }
  switch (static_cast<El>(el)) {
    case El::color:
      Take();
      while (NextAttribute()) {
        const std::u16string_view v = m_cursor.value;
        if (m_cursor.id == Id(At::val)) {
          detail::ReadHexColourOrAuto(v, cf.colour);
        } else if (m_cursor.id == Id(At::themeColor)) {
          cf.SetThemeColor(v);
        } else if (m_cursor.id == Id(At::themeShade)) {
          // The result of ParseHex is not checked, so the field is preset; otherwise a shade from
          // a style or an earlier element could outlast a text that does not parse.
          cf.colourTheme.shade = 0xFFFFFFFFu;
          ParseHex(v, cf.colourTheme.shade, 2);
        } else if (m_cursor.id == Id(At::themeTint)) {
          cf.colourTheme.tint = 0xFFFFFFFFu;
          ParseHex(v, cf.colourTheme.tint, 2);
        }
      }
      break;
    case El::highlight: {
      Take();
      // Clearing first means that a w:highlight without w:val removes an inherited highlight, as
      // an unknown colour name does.
      cf.highlight = kNoColour;
      while (NextAttribute()) {
        if (m_cursor.id != Id(At::val)) continue;
        const int32_t i = FindSortedRecord(std::u16string_view(m_cursor.value), vals::kHighlight);
        cf.highlight = i < 0 ? kNoColour : vals::kHighlight[static_cast<size_t>(i)].colour;
      }
      break;
    }
    case El::lang:
      Take();
      while (NextAttribute()) {
        // One element sets up to three languages. The slot gets 1024 before the lookup, so an
        // unrecognised tag ends as 1024 and not as the language the run had before; a slot whose
        // attribute is absent keeps its value.
        uint32_t* slot = m_cursor.id == Id(At::val)        ? &cf.language
                         : m_cursor.id == Id(At::eastAsia) ? &cf.eastAsianLanguage
                         : m_cursor.id == Id(At::bidi)     ? &cf.complexLanguage
                                                            : nullptr;
        if (!slot) continue;
        *slot = 1024;
        int32_t lcid = 0;
        if (ParseLanguageCodeCached(m_cursor.value, lcid)) *slot = static_cast<uint32_t>(lcid);
      }
      break;
    case El::position: {
      Take();
      cf.position = 0;
      while (NextAttribute()) {
        if (m_cursor.id != Id(At::val)) continue;
        int32_t v = 0;
        // Unlike w:sz below, a value that does not parse resets the position to 0 and does not
        // keep the old one.
        cf.position = detail::ReadSignedHpsMeasure(m_cursor.value, v) ? v : 0;
      }
      break;
    }
    case El::rFonts:
      Take();
      while (NextAttribute()) {
        const int32_t a = m_cursor.id;
        const std::u16string_view v = m_cursor.value;
        // Naming a font directly also drops the theme font of that slot. Attributes are applied in
        // document order, so the later of w:ascii and w:asciiTheme is applied last.
        auto font = [&](size_t slot) {
          cf.fonts[slot] = FindOrAddFontByName(*this, v);
          cf.themeFonts[slot] = -1;
        };
        if (a == Id(At::ascii)) font(CharacterFormat::kAscii);
        else if (a == Id(At::eastAsia)) font(CharacterFormat::kEastAsia);
        else if (a == Id(At::hAnsi)) font(CharacterFormat::kHAnsi);
        else if (a == Id(At::cs)) font(CharacterFormat::kComplex);
        else if (a == Id(At::asciiTheme)) cf.SetAsciiTheme(v);
        else if (a == Id(At::eastAsiaTheme)) cf.SetEastAsiaTheme(v);
        else if (a == Id(At::hAnsiTheme)) cf.SetHAnsiTheme(v);
        else if (a == Id(At::cstheme)) cf.SetCsTheme(v);
        else if (a == Id(At::hint)) cf.SetHint(v);
      }
      break;
    case El::rStyle: {
      Take();
      // While the styles are unresolved the reference is dropped: neither the style's properties
      // nor its index reach the format.
      if (m_modeFlags & mode::kStylesUnresolved) break;
      const std::u16string* id = nullptr;
      // The test of id comes before NextAttribute because id points into the cursor, whose value
      // changes when it advances.
      while (!id && NextAttribute())
        if (m_cursor.id == Id(At::val) && IsWordNamespaceId(m_cursor.nsId)) id = &m_cursor.value;
      if (!id) break;
      const uint32_t style = FindStyle(*this, *id);
      // An id that leads to no style record changes nothing. Otherwise the style's properties are
      // laid over the current format, including what earlier siblings set, while later siblings
      // override the style.
      if (const StyleRecord* s = m_styles.At(style)) {
        ApplyCharacterPropertyList(cf, s->runProperties, replay::kToggle);
        cf.style = style;
      }
      break;
    }
    case El::shd:
      Take();
      ReadShading(cf.shading);
      break;
    case El::sz:
    case El::szCs:
      Take();
      while (NextAttribute()) {
        if (m_cursor.id != Id(At::val)) continue;
        uint32_t v = 0;
        if (detail::ReadHpsMeasure(m_cursor.value, v)) (el == Id(El::sz) ? cf.size : cf.complexSize) = v;
      }
      break;
    case El::u:
      Take();
      while (NextAttribute()) {
        if (m_cursor.id != Id(At::val)) continue;
        const int32_t i = FindSortedName(std::u16string_view(m_cursor.value), vals::kUnderline);
        // The position in the sorted name table is itself the stored value. An unknown name still
        // underlines, as a single line; a missing w:val leaves the underline as it was.
        cf.underline = i < 0 ? vals::kUnderlineSingle : static_cast<uint32_t>(i);
      }
      break;
    case El::vertAlign:
      Take();
      while (NextAttribute())
        if (m_cursor.id == Id(At::val)) cf.SetVertAlign(m_cursor.value);
      break;
    default:
      break;
  }
}

// The font is selected after the children are done, because several of them change the fonts,
// theme fonts and hint of the same format.
void CImport::EndRunProperties() { SelectFontForCharacter(*this, 0x0001); }

}  // namespace kw
