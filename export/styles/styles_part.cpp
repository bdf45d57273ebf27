// word/styles.xml: the document defaults and one w:style per host style, in host order.
// Every style's identifier is settled before the first w:style is written, so that
// w:basedOn, w:next, a list level's w:pStyle and the body's w:pStyle and w:rStyle all
// name the identifier the style finally has.
#include "export/export.h"
#include "export/styles/style_records.h"
#include "export/wml_out.h"
#include "parts/builtin_style_ids.h"
#include "xml/wml_dom_tree.h"

namespace kw {

using wml::Add;
using wml::AddVal;
using wml::AddValInt;
using wml::Set;

namespace {

constexpr uint16_t kParagraphStyle = 1;
constexpr uint16_t kCharacterStyle = 2;

// A 1-based style index of the record, style 1 when it names none of the styles.
size_t StyleOrFirst(int32_t index, size_t count) {
  return index < 1 || static_cast<size_t>(index) > count ? 1 : static_cast<size_t>(index);
}

uint32_t ColourOrUnset(uint32_t c) { return c >= 0x1000000 ? kUnsetColour : c; }

// The style's paragraph format as the body's formats are made from the host's.
ExportParagraphFormat StyleParagraphFormat(const ExportStyleRecord& rec) {
  ExportParagraphFormat f = DefaultParagraphFormat();
  f.format = rec.format;
  f.format.flags &= 0xC7FB;
  if (f.format.flags & 0x00E0) f.format.flags |= 0x00E0;
  f.list = rec.list;
  if (f.format.borderWord & 0x0200) {
    f.borderColour = ColourOrUnset(rec.list.borderColour);
    f.shadingColour = ColourOrUnset(rec.list.shadingColour);
  }
  return f;
}

}  // namespace

void CExport::WriteStylesPart() {
  m_stylesWritten = false;
  m_styles.clear();
  const std::vector<HostStyleName>& hostStyles = m_host.styles;
  if (hostStyles.empty()) return;
  CWmlDomTree* tree = CreatePart(u"/word/styles.xml", ExportPartType::kStyles);
  if (!tree) return;

  // The records and the views the property writers compare with.
  const size_t count = hostStyles.size();
  std::vector<ExportStyleRecord> records;
  records.reserve(count);
  m_styles.reserve(count);
  for (const HostStyleName& hs : hostStyles) {
    records.push_back(ReadExportStyleRecord(m_host.doc, hs.offset));
    const ExportStyleRecord& rec = records.back();
    if (rec.type != kParagraphStyle && rec.type != kCharacterStyle) ThrowError(err::kInternal);
    ExportStyleView view;
    view.type = rec.type;
    view.name = hs.name;
    if (rec.type == kParagraphStyle) view.paragraph = StyleParagraphFormat(rec);
    view.font = HostFontSpec{};
    view.font.font = rec.font;
    view.run.colour = rec.colour;
    view.run.shading = rec.background;
    view.run.baseline = rec.baseline;
    // A paragraph style gives every character property, a character style those it sets.
    view.mask = rec.type == kCharacterStyle ? rec.propertyMask & charmask::kAll : charmask::kAll;
    m_styles.push_back(std::move(view));
  }

  // The identifiers, all before the first style is written.
  StyleIdentifierTable identifiers;
  for (ExportStyleView& view : m_styles) {
    std::u16string id = XmlCarriableText(view.name);
    if (view.type == kCharacterStyle && FindBuiltinStyleId(id) == kBuiltinStyleNormal) id += u'1';
    view.identifier = identifiers.MakeUnique(std::move(id));
  }

  tree->CreateRootElement(El::styles, u"w", NamespaceUri(Ns::WordMain), {});
  CWmlDomNode* docDefaults = Add(tree, El::docDefaults);
  CWmlDomNode* defaults = Add(Add(docDefaults, El::rPrDefault), El::rPr);
  Set(Add(defaults, El::rFonts), At::ascii, u"Arial");
  AddValInt(defaults, El::sz, 24);
  FinishAndFreeTree(docDefaults);

  // Style tabs at the right margin stand at the first section's text width.
  if (!m_host.sectionStates.empty()) m_props.rightTabPosition = m_host.sectionStates[0].textWidth;

  // A style enters the part once the next one is begun (the last with the part).
  CWmlDomNode* written = nullptr;
  for (size_t k = 0; k < count; ++k) {
    const ExportStyleRecord& rec = records[k];
    ExportStyleView& style = m_styles[k];
    const bool paragraphStyle = rec.type == kParagraphStyle;
    if (rec.font.faceName[0] != 0 || rec.font.charset != 0) style.fontIndex = m_fonts.RegisterHostFont(rec.font, nullptr);

    FinishAndFreeTree(written);
    CWmlDomNode* node = written = Add(tree, El::style);
    Set(node, At::type, paragraphStyle ? u"paragraph" : u"character");
    Set(node, At::styleId, style.identifier);
    if (k == 0) Set(node, At::default_, u"1");
    AddVal(node, El::name, style.name);

    const size_t parentIndex = StyleOrFirst(rec.parent, count);
    const ExportStyleView& parent = m_styles[parentIndex - 1];
    const bool basedOn = !(paragraphStyle && style.name == u"Normal") && parentIndex != k + 1 &&
                         parent.type == style.type && parent.identifier != style.identifier;
    if (basedOn) AddVal(node, El::basedOn, parent.identifier);
    if (paragraphStyle) AddVal(node, El::next, m_styles[StyleOrFirst(rec.next, count) - 1].identifier);
    Add(node, El::qFormat);

    // Properties equal to those of the style it is based on are inherited, paragraph and
    // character properties alike; a style based on none writes them all (comparing with a
    // parent it does not name, or with itself, would lose them).
    const ExportStyleView* compare = basedOn ? &parent : nullptr;
    if (paragraphStyle) {
      if (style.paragraph.list.listKind >= 2) {
        ListSource source;
        source.styleIndex = static_cast<uint32_t>(k + 1);
        source.leftIndent = style.paragraph.format.leftIndent;
        source.firstLineIndent = style.paragraph.format.firstLineIndent;
        source.record = style.paragraph.list;
        source.number = style.font;
        source.fontIndex = style.fontIndex;
        source.numberColour = rec.numberColour;
        source.numberShading = rec.numberShading;
        source.names = &m_host.recordNames;
        const ListResult list = Lists().RegisterListFormat(source, m_fonts, m_symbolFont);
        style.listInstance = style.paragraph.listInstance = list.instance;
        style.listLevel = style.paragraph.listLevel = list.level;
      }
      CWmlDomNode* pPr = Add(node, El::pPr);
      WriteParagraphProperties(m_props, pPr, style.paragraph, compare);
      wml::DropIfEmpty(pPr);
    }
    CWmlDomNode* rPr = Add(node, El::rPr);
    WriteCharacterProperties(m_props, rPr, style.font, style.run, &style, &parent, nullptr, compare);
    wml::DropIfEmpty(rPr);
  }
  FinishAndFreeTree(tree);
  m_stylesWritten = true;
}

}  // namespace kw
