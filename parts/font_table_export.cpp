// The font table part of the export.
#include "parts/font_table_export.h"

#include <algorithm>

#include "export/wml_out.h"
#include "export/export.h"
#include "util/formatters.h"
#include "xml/wml_dom_tree.h"

namespace kw {
namespace {

// Turns the export's font registry into the font table part. WriteFontTable creates the part, adds
// one element with its children for each entry, and ends by handing the tree to FinishAndFreeTree.
// The two helpers unpack one shared byte: bits 4 to 6 choose the family word and bits 0 and 1 the
// pitch word, so 0x12 is written as roman and variable.
std::u16string_view FamilyValue(uint8_t pitchAndFamily) {
  switch (pitchAndFamily & 0x70) {
    case 0x10: return u"roman";
    case 0x20: return u"swiss";
    case 0x30: return u"modern";
    case 0x40: return u"script";
    case 0x50: return u"decorative";
    default: return u"auto";
  }
}

// Both 0 and 3 fall through to default; the bits above the lowest two play no part.
std::u16string_view PitchValue(uint8_t pitchAndFamily) {
  switch (pitchAndFamily & 0x03) {
    case 1: return u"fixed";
    case 2: return u"variable";
    default: return u"default";
  }
}

}  // namespace

void WriteFontTable(CExport& exporter) {
  const ExportFontTable& fonts = exporter.Fonts();
  if (fonts.Empty()) return;
  CWmlDomTree* tree = exporter.CreatePart(u"/word/fontTable.xml", ExportPartType::kFontTable);
  if (!tree) return;
  tree->CreateRootElement(El::fonts, u"w", NamespaceUri(Ns::WordMain), {});
  for (const ExportFont& font : fonts.Entries()) {
    CWmlDomNode* node = wml::Add(tree, El::font);
    wml::Set(node, At::name, font.face);
    if (!font.altNames.empty()) wml::AddVal(node, El::altName, font.altNames.front());
    // All zeros count as no data, so the element is left out; the signature below follows the same
    // rule.
    if (std::any_of(font.panose.begin(), font.panose.end(), [](uint8_t b) { return b != 0; }))
      wml::AddVal(node, El::panose1, FormatPanose(font.panose));
    wml::SetHex(wml::Add(node, El::charset), At::val, font.charset, 2);
    wml::AddVal(node, El::family, FamilyValue(font.pitchAndFamily));
    wml::AddVal(node, El::pitch, PitchValue(font.pitchAndFamily));
    if (std::any_of(font.signature.begin(), font.signature.end(), [](uint32_t v) { return v != 0; })) {
      CWmlDomNode* sig = wml::Add(node, El::sig);
      // The order must match the signature array: four usb words, then two csb words.
      constexpr At kSig[] = {At::usb0, At::usb1, At::usb2, At::usb3, At::csb0, At::csb1};
      for (size_t i = 0; i < 6; ++i) wml::SetHex(sig, kSig[i], font.signature[i], 8);
    }
  }
  FinishAndFreeTree(tree);
}

}  // namespace kw
