// docProps/core.xml, app.xml and custom.xml of the export.
#include "parts/document_properties_export.h"

#include "export/export.h"
#include "host/host_settings.h"
#include "util/formatters.h"
#include "util/value_parsers.h"
#include "util/xml_char_escapes.h"
#include "xml/dom_attributes.h"
#include "xml/wml_dom_tree.h"

namespace kw {

namespace {

constexpr uint32_t kCoreBits = DocumentInfo::kCreated | DocumentInfo::kModified | DocumentInfo::kCreator |
                               DocumentInfo::kSubject | DocumentInfo::kKeywords | DocumentInfo::kTitle;
// 0x6F has six bits, one for each property the core part can write. A new core property needs its
// bit here as well as a row in a table below; otherwise a document holding just that property gets
// no part.
static_assert(kCoreBits == 0x6F);
constexpr uint32_t kAppBits = 0x390;  // of those only application and hyperlink base are ever set

// The format identifier of user-defined properties.
constexpr std::u16string_view kUserDefinedFmtid = u"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}";

CWmlDomNode* AddText(CWmlDomNode* parent, El element, Ns ns, std::u16string_view text) {
  CWmlDomNode* node = AppendElement(parent, element, NamespacePrefix(ns), NamespaceUri(ns));
  SetElementText(node, text);
  return node;
}

// What XML text cannot carry, as "_xHHHH_" escapes (a literal escape protected), so that
// the package reader gives the same text back.
std::u16string Escaped(std::u16string_view text) {
  // The encoder edits its argument in place, so it works on a copy and the caller's text stays as
  // it was.
  std::u16string s(text);
  EncodeXmlCharEscapes(s, false);
  return s;
}

}  // namespace

void WriteCorePropertiesPart(CExport& exporter) {
  const DocumentInfo& info = exporter.Host().info;
  if (!(info.presence & kCoreBits)) return;
  CWmlDomTree* tree = exporter.CreatePart(u"/docProps/core.xml", ExportPartType::kCoreProperties);
  // Without a tree there is nothing to finish or free, so the part is skipped and the export goes
  // on.
  if (!tree) return;
  tree->CreateRootElement(El::coreProperties, NamespacePrefix(Ns::CoreProperties), NamespaceUri(Ns::CoreProperties),
                          {Ns::DcElements, Ns::DcTerms, Ns::DcmiType, Ns::Xsi});
  const struct {
    uint32_t bit;
    El element;
    Ns ns;
    const std::u16string* text;
  } texts[] = {
      {DocumentInfo::kTitle, El::title, Ns::DcElements, &info.title},
      {DocumentInfo::kSubject, El::subject, Ns::DcElements, &info.subject},
      {DocumentInfo::kKeywords, El::keywords, Ns::CoreProperties, &info.keywords},
      {DocumentInfo::kCreator, El::creator, Ns::DcElements, &info.creator},
  };
  // The presence bit decides, not the text: a title that is present but empty still gets its
  // element.
  for (const auto& t : texts)
    if (info.presence & t.bit) AddText(tree, t.element, t.ns, *t.text);
  const struct {
    uint32_t bit;
    El element;
    const DateTime* date;
  } dates[] = {{DocumentInfo::kCreated, El::created, &info.created}, {DocumentInfo::kModified, El::modified, &info.modified}};
  // A date that cannot be formatted is left out without an error. If it was the one property
  // present, the part is still written, with an empty root.
  for (const auto& d : dates) {
    std::u16string text;
    if (!(info.presence & d.bit) || !d.date->FormatW3CDTF(text, 0)) continue;
    CWmlDomNode* node = AddText(tree, d.element, Ns::DcTerms, text);
    // The type value is a qualified name, so its prefix has to be the one the root declares for
    // DcTerms. The import ignores a date that lacks this attribute.
    std::u16string type(NamespacePrefix(Ns::DcTerms));
    type += u":W3CDTF";
    SetPrefixedAttributeString(node, At::type, NamespacePrefix(Ns::Xsi), type);
  }
  FinishAndFreeTree(tree);
}

void WriteAppPropertiesPart(CExport& exporter) {
  const DocumentInfo& info = exporter.Host().info;
  // The part is created when a bit of the mask is set, and the two elements are then chosen by
  // their own bits.
  if (!(info.presence & kAppBits)) return;
  CWmlDomTree* tree = exporter.CreatePart(u"/docProps/app.xml", ExportPartType::kExtendedProperties);
  if (!tree) return;
  tree->CreateRootElement(El::Properties, {}, NamespaceUri(Ns::ExtendedProperties), {Ns::DocPropsVTypes});
  if (info.presence & DocumentInfo::kApplication) SetElementText(AppendElement(tree, El::Application), info.application);
  if (info.presence & DocumentInfo::kHyperlinkBase)
    SetElementText(AppendElement(tree, El::HyperlinkBase), info.hyperlinkBase);
  FinishAndFreeTree(tree);
}

void WriteCustomPropertiesPart(CExport& exporter) {
  HostExportState& host = exporter.Host();
  // The presence bit is what counts here, not the length of the list. This return and the one for
  // a missing tree leave the list as it is.
  if (!(host.info.presence & DocumentInfo::kCustomProperties)) return;
  CWmlDomTree* tree = exporter.CreatePart(u"/docProps/custom.xml", ExportPartType::kCustomProperties);
  if (!tree) return;
  tree->CreateRootElement(El::Properties, {}, NamespaceUri(Ns::CustomProperties), {Ns::DocPropsVTypes});
  const std::u16string_view vt = NamespacePrefix(Ns::DocPropsVTypes);
  const std::u16string_view vtUri = NamespaceUri(Ns::DocPropsVTypes);
  // Identifiers 0 and 1 are reserved in a property set, so numbering starts at 2: three properties
  // get 2, 3 and 4.
  uint32_t pid = 2;
  for (const CustomProperty& p : host.customProperties) {
    CWmlDomNode* node = AppendElement(tree, El::property);
    SetAttributeString(node, At::fmtid, kUserDefinedFmtid);
    SetAttributeString(node, At::pid, FormatUnsigned(pid++));
    SetAttributeString(node, At::name, p.name);
    // It receives the parsed number, which is not used: just the success of the parse matters, and
    // the property's own text is what gets written.
    int32_t i32 = 0;
    switch (p.typeIndex) {
      case CustomProperty::kBoolean:
        // The value comes from the flag, not from valueText, so the part gets one of the two
        // spellings whatever the source had.
        SetElementText(AppendElement(node, El::bool_, vt, vtUri), p.boolean ? u"true" : u"false");
        break;
      // A number whose text the schema type does not take goes out as a string, so that the
      // part stays valid and the text is kept.
      case CustomProperty::kDouble:
        if (IsXsdDouble(p.valueText)) SetElementText(AppendElement(node, El::r8, vt, vtUri), p.valueText);
        else SetElementText(AppendElement(node, El::lpwstr, vt, vtUri), Escaped(p.valueText));
        break;
      case CustomProperty::kInt32:
        if (ParseInt32(p.valueText, i32)) SetElementText(AppendElement(node, El::i4, vt, vtUri), p.valueText);
        else SetElementText(AppendElement(node, El::lpwstr, vt, vtUri), Escaped(p.valueText));
        break;
      case CustomProperty::kString:
        SetElementText(AppendElement(node, El::lpwstr, vt, vtUri), p.valueText);
        break;
      default:
        break;
    }
  }
  FinishAndFreeTree(tree);
  // The presence bit stays set, so after this it no longer tells whether the list holds anything.
  host.customProperties.clear();
}

}  // namespace kw
