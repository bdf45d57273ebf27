// The export's protection: the settings record's text or password into the record and its
// marks, and the w:documentProtection element.
#include "parts/protection_export.h"

#include "export/export.h"
#include "export/wml_out.h"
#include "host/host_settings.h"
#include "parts/protection_password.h"
#include "util/formatters.h"
#include "xml/wml_dom_node.h"

namespace kw {

void ReadExportProtection(CExport& exporter) { ReadExportProtection(exporter.Host().protection, exporter.Protection()); }

void ReadExportProtection(ExportProtection& raw, DocProtection& p) {
  p.Reset();
  // Bits above 0x3FF are dropped, among them the 0x400 and 0x800 that tell the kind of input; from
  // here on the choice rests on which string is filled, the protection text before the password.
  // The masked value is stored back because WriteSettingsPart writes the same field out.
  const uint32_t flags = raw.hostFlags & 0x3FF;
  raw.hostFlags = flags;
  bool read = false;
  if (!raw.protectionText.Empty()) {
    read = ParseProtectionText(p, raw.protectionText.View()) == hr::kOk;
  } else if (!raw.password.Empty()) {
    read = SetProtectionPassword(p, raw.password.View()) == hr::kOk;
  }
  // Clearing sits ahead of both early returns, so each return path drops the raw strings. The
  // views taken from them above must not be used past this point.
  raw.protectionText.Clear();
  raw.password.Clear();
  // Also taken when neither string was filled, since read is then still false.
  if (!read) {
    p.Reset();
    return;
  }
  if (p.hashBytes.empty()) return;  // nothing to enforce with
  const bool editing = (flags & settings::kEditingAllowed) != 0;
  const bool formatting = (flags & settings::kFormattingAllowed) != 0;
  // Checked first because with nothing restricted there is no edit kind to choose, and the enforce
  // mark must stay unset by this function.
  if (editing && formatting) {
    p.allPermittedMark = 1;
    return;
  }
  p.enforceMark = 1;
  p.enforcement = 1;
  p.formatting = formatting ? 0 : 1;
  // Editing decides before forms. Flags 0x20 give kNone with formatting 1, so only formatting is
  // restricted; flags 0x100 without the forms bit give kReadOnly with formatting 0.
  p.edit = editing ? DocProtection::kNone
                   : (flags & settings::kFormsAllowed) ? DocProtection::kForms : DocProtection::kReadOnly;
}

void WriteDocumentProtection(CWmlDomNode* settings, const DocProtection& p, bool full) {
  using namespace wml;
  CWmlDomNode* node = Add(settings, El::documentProtection);
  if (!full) {
    Set(node, At::edit, u"readOnly");
    Set(node, At::enforcement, u"0");
    return;
  }
  // An index outside the table, negative ones included, gives an empty view instead of a read past
  // the end.
  const auto name = [](int32_t index, const auto& table) {
    return index >= 0 && static_cast<size_t>(index) < table.size() ? table[static_cast<size_t>(index)]
                                                                    : std::u16string_view();
  };
  const std::u16string_view edit = name(p.edit, protection::kEditNames);
  if (!edit.empty()) Set(node, At::edit, edit);
  if (p.formatting) Set(node, At::formatting, u"1");
  if (p.enforceMark) Set(node, At::enforcement, u"1");
  if (p.cryptProviderType > 0) Set(node, At::cryptProviderType, name(p.cryptProviderType, protection::kProviderNames));
  if (p.cryptAlgorithmClass > 0)
    Set(node, At::cryptAlgorithmClass, name(p.cryptAlgorithmClass, protection::kClassNames));
  if (p.cryptAlgorithmType > 0) Set(node, At::cryptAlgorithmType, name(p.cryptAlgorithmType, protection::kTypeNames));
  if (p.cryptAlgorithmSid != 0) SetInt(node, At::cryptAlgorithmSid, p.cryptAlgorithmSid);
  SetInt(node, At::cryptSpinCount, p.spinCount);
  // Pointers keep the secret strings from being copied into the table.
  const std::pair<At, const SecretU16String*> texts[] = {
      {At::cryptProvider, &p.cryptProvider},
      {At::algIdExt, &p.algIdExt},
      {At::algIdExtSource, &p.algIdExtSource},
      {At::cryptProviderTypeExt, &p.cryptProviderTypeExt},
      {At::cryptProviderTypeExtSource, &p.cryptProviderTypeExtSource},
      {At::hash, &p.hashValue},
      {At::salt, &p.saltValue},
  };
  for (const auto& [attribute, text] : texts)
    if (!text->Empty()) Set(node, attribute, text->View());
}

}  // namespace kw
