// word/settings.xml of the export, its children in schema order, this filter's own
// elements last under mc:Ignorable.
#include "parts/settings_export.h"

#include <cstdio>

#include "export/export.h"
#include "export/wml_out.h"
#include "frame/module_state.h"
#include "parts/protection_export.h"
#include "util/formatters.h"
#include "xml/dom_attributes.h"
#include "xml/wml_dom_tree.h"

namespace kw {

namespace {

constexpr uint32_t kVersionMark = 0x2000;  // document information: the version mark is written

void SetQx(CWmlDomNode* node, At name, Ns ns, std::u16string_view value) {
  SetPrefixedAttributeString(node, name, NamespacePrefix(ns), value);
}

}  // namespace

void WriteSettingsPart(CExport& exporter) {
  using namespace wml;
  HostExportState& host = exporter.Host();
  uint32_t version[4] = {};
  // The mark goes into the host's document information before the part is created, so it stays
  // there even when CreatePart gives no tree.
  if (GetModuleFileVersion(version) && version[0] >= 24) host.info.presence |= kVersionMark;
  CWmlDomTree* tree = exporter.CreatePart(u"/word/settings.xml", ExportPartType::kSettings);
  if (!tree) return;
  // The two prefixes named as ignorable let a reader that does not know these namespaces skip
  // their elements instead of rejecting the part.
  tree->CreateRootElement(El::settings, u"w", NamespaceUri(Ns::WordMain),
                          {Ns::MarkupCompatibility, Ns::Qx2400, Ns::Qx2500}, u"qx24 qx25");
  const uint32_t flags = exporter.Flags();
  const DocProtection& protection = exporter.Protection();
  // Either mark asks for the full element, so an export that permits everything still carries its
  // password hash.
  const bool protect = protection.enforceMark || protection.allPermittedMark;
  // The calls below append in sequence, so a new element has to be inserted at its schema
  // position.
  if (host.pageColour != kAutoPageColour) Add(tree, El::displayBackgroundShape);
  if (flags & expflag::kBorderNotHeader) Add(tree, El::bordersDoNotSurroundHeader);
  if (flags & expflag::kBorderNotFooter) Add(tree, El::bordersDoNotSurroundFooter);
  if (protect) WriteDocumentProtection(tree, protection, true);
  else if (flags & expflag::kEditableRanges) WriteDocumentProtection(tree, protection, false);
  AddValInt(tree, El::defaultTabStop, static_cast<int32_t>(host.defaultTab));
  if (flags & expflag::kEvenOddHeaders) Add(tree, El::evenAndOddHeaders);
  Add(Add(tree, El::compat), El::noExtraLineSpacing);
  if (host.info.presence & kVersionMark) {
    // Four 32-bit numbers take at most 10 digits each; with three dots and the NUL that is 44
    // characters, which fits.
    char text[64];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", version[0], version[1], version[2], version[3]);
    CWmlDomNode* mark = AddNs(tree, El::qxVer, Ns::Qx2400);
    SetQx(mark, At::val, Ns::Qx2400, std::u16string(text, text + std::char_traits<char>::length(text)));
  }
  if (protect) {
    CWmlDomNode* node = AddNs(tree, El::qxProtect, Ns::Qx2500);
    if (protection.allPermittedMark) SetQx(node, At::none, Ns::Qx2500, u"1");
    // ReadFilterProtection reads this number back and adds 0x400 to it.
    SetQx(node, At::perm, Ns::Qx2500, FormatUnsigned(host.protection.hostFlags & 0x3FF));
    if (protection.legacyHash != 0) {
      // A password equivalent: its text is wiped once the element holds it.
      SecretU16String legacy(FormatUnsigned(protection.legacyHash));
      SetQx(node, At::doch, Ns::Qx2500, legacy.View());
      // Written only when the flag is clear; on import a missing attribute counts as 1.
      if (!protection.legacyFlag) SetQx(node, At::doceh, Ns::Qx2500, u"0");
    }
  }
  FinishAndFreeTree(tree);
}

}  // namespace kw
