// word/numbering.xml: one w:abstractNum per list of the export's list table and one w:num
// per instance, with the level overrides the instance carries. Written after the body,
// once every story has registered its lists.
#include "export/export.h"
#include "export/lists/list_formats.h"
#include "export/wml_out.h"
#include "xml/wml_dom_tree.h"

namespace kw {

using wml::Add;
using wml::AddVal;
using wml::AddValInt;
using wml::Set;
using wml::SetInt;

namespace {

// The element is written in both cases, since without a w:val it counts as on.
void AddOnOff(CWmlDomNode* parent, El element, bool on) {
  CWmlDomNode* node = Add(parent, element);
  if (!on) Set(node, At::val, u"off");
}

std::u16string_view SuffixValue(const ExportListLevel& level) {
  if (!level.InUse()) return u"tab";
  if (level.suffixChar < 2) return u"nothing";
  if (level.suffixChar == 32) return u"space";
  return u"tab";
}

// The higher bit wins when several are set: 3 gives "double" and 5 gives "words".
std::u16string_view UnderlineValue(uint8_t underline) {
  if (underline & 0x4) return u"words";
  if (underline & 0x2) return u"double";
  if (underline & 0x1) return u"single";
  return u"none";
}

}  // namespace

// The text of a numbered level is built from `levels`, not from `level`, so the entry of `levels`
// at this level must be the level being written. An override therefore comes with a copy of the
// list's levels that has the overrides applied.
void CExport::WriteListLevel(CWmlDomNode* parent, const ExportListLevel& level,
                             const std::array<ExportListLevel, kListLevels>& levels, const ExportList& list) {
  const ExportListTable& lists = Lists();
  const bool bulletList = (list.flags & listflag::kBulletList) != 0;
  CWmlDomNode* lvl = Add(parent, El::lvl);
  SetInt(lvl, At::ilvl, level.level);
  // Unused levels, bullets and a start of 0 are all written as 1.
  AddValInt(lvl, El::start, level.InUse() && !bulletList && level.value != 0 ? level.value : 1);
  AddVal(lvl, El::numFmt, NumberFormatName(level.type));
  const std::vector<ExportStyleView>& styles = m_root->m_styles;
  if (level.styleIndex >= 1 && level.styleIndex <= styles.size() && !styles[level.styleIndex - 1].identifier.empty())
    AddVal(lvl, El::pStyle, styles[level.styleIndex - 1].identifier);
  AddVal(lvl, El::suff, SuffixValue(level));

  std::u16string text;
  if (bulletList) {
    text.assign(1, static_cast<char16_t>(level.value));
  } else {
    std::array<size_t, kListLevels> ends{};
    BuildCompoundLevelText(levels, lists.Strings(), text, ends, level.level + 1);
    // Cuts the level's own part out of the joined text unless the list wants the higher levels
    // shown. For level 1 of "%1.%2." with ends 3 and 6 that leaves "%2."; a compound list keeps
    // the whole. Level 0 has no end before it, so it begins at 0.
    const size_t begin = (list.flags & listflag::kCompoundTexts) || level.level == 0 ? 0 : ends[level.level - 1];
    text = text.substr(begin, ends[level.level] - begin);
  }
  AddVal(lvl, El::lvlText, text);

  if (level.leftIndent != 0 || level.firstLineIndent != 0) {
    CWmlDomNode* pPr = Add(lvl, El::pPr);
    if (level.firstLineIndent < 0 && level.leftIndent != 0 && SuffixValue(level) == u"tab") {
      CWmlDomNode* tab = Add(Add(pPr, El::tabs), El::tab);
      Set(tab, At::val, u"num");
      SetInt(tab, At::pos, level.leftIndent);
    }
    CWmlDomNode* ind = Add(pPr, El::ind);
    SetInt(ind, At::left, level.leftIndent);
    if (level.firstLineIndent < 0) {
      // The hanging indent is written as a positive amount, -360 as 360; widening before the
      // negation keeps even the lowest 32-bit value from overflowing.
      SetInt(ind, At::hanging, -static_cast<int64_t>(level.firstLineIndent));
    } else {
      SetInt(ind, At::firstLine, level.firstLineIndent);
    }
  }

  // A filler level has no look of its own, so it ends without run properties.
  if (!level.InUse()) return;
  CWmlDomNode* rPr = Add(lvl, El::rPr);
  if (const ExportFont* font = m_root->m_fonts.Entry(level.fontIndex)) {
    CWmlDomNode* fonts = Add(rPr, El::rFonts);
    Set(fonts, At::hint, u"default");
    for (At a : {At::ascii, At::hAnsi, At::eastAsia, At::cs}) Set(fonts, a, font->face);
  }
  AddOnOff(rPr, El::b, level.weight >= 700);
  // Italic, strike and underline are forced off for bullets, in step with MakeListLevelKey, which
  // ignores them there: bullets that differ only in these share one level.
  AddOnOff(rPr, El::i, level.italic != 0 && !bulletList);
  AddOnOff(rPr, El::strike, level.strike != 0 && !bulletList);
  AddVal(rPr, El::color, ColorValue(level.colour));
  AddValInt(rPr, El::position, 0);
  // kUnsetListSize is negative, so an unset size writes no w:sz.
  if (level.size > 0) AddValInt(rPr, El::sz, level.size);
  AddVal(rPr, El::u, bulletList ? u"none" : UnderlineValue(level.underline));
  WriteShading(rPr, level.shading);
}

void CExport::WriteNumberingPart() {
  const ExportListTable& lists = Lists();
  if (!m_package || lists.Empty()) return;
  CWmlDomTree* tree = CreatePart(u"/word/numbering.xml", ExportPartType::kNumbering);
  if (!tree) return;
  tree->CreateRootElement(El::numbering, u"w", NamespaceUri(Ns::WordMain), {});
  // Each definition and instance enters the part once the next one is begun, so that
  // the part holds about its text in memory however many lists there are (the last is
  // finished with the part, which closes the root on its own line).
  CWmlDomNode* written = nullptr;
  auto next = [&](El element) {
    FinishAndFreeTree(written);
    written = Add(tree, element);
    return written;
  };
  for (size_t i = 0; i < lists.Lists().size(); ++i) {
    const ExportList& list = lists.Lists()[i];
    CWmlDomNode* abstract = next(El::abstractNum);
    SetInt(abstract, At::abstractNumId, static_cast<int64_t>(i));
    const bool multilevel = (list.flags & listflag::kMultilevel) != 0;
    AddVal(abstract, El::multiLevelType, multilevel ? u"multilevel" : u"singleLevel");
    // A single-level list writes only level 0, so a list with a used deeper level must carry
    // kMultilevel; NewList and FillLevel set it.
    for (size_t k = 0; k < (multilevel ? kListLevels : 1); ++k) WriteListLevel(abstract, list.levels[k], list.levels, list);
  }
  // Instances follow all the definitions, the order the numbering schema asks for.
  for (size_t n = 0; n < lists.Instances().size(); ++n) {
    const ExportListInstance& instance = lists.Instances()[n];
    const ExportList& list = lists.Lists()[instance.list - 1];
    CWmlDomNode* num = next(El::num);
    // Definitions are numbered from 0 but instances from 1, which matches the numbers in
    // ListResult, where 0 means no list.
    SetInt(num, At::numId, static_cast<int64_t>(n + 1));
    AddValInt(num, El::abstractNumId, instance.list - 1);
    if (!instance.overrides.empty()) {
      // The texts of an override level see the instance's other overrides.
      std::array<ExportListLevel, kListLevels> levels = list.levels;
      // All overrides are applied before the first is written, because a compound text at a deeper
      // level includes the texts of the levels above it.
      for (const ExportListLevel& o : instance.overrides) levels[o.level] = o;
      for (const ExportListLevel& o : instance.overrides) {
        CWmlDomNode* lvlOverride = Add(num, El::lvlOverride);
        SetInt(lvlOverride, At::ilvl, o.level);
        WriteListLevel(lvlOverride, o, levels, list);
      }
    }
  }
  FinishAndFreeTree(tree);
}

}  // namespace kw
