// The on/off children of w:pPr and w:rPr and the format flag each one sets; shared by the
// direct property handlers and the recorded property lists.
#pragma once

#include <array>
#include <cstdint>

#include "import/format_records.h"
#include "xml/vocabulary.h"

namespace kw {

struct ParagraphOnOff {
  El element;
  uint32_t flag;
};

// `toggles`: a style replay inverts the flag rather than setting it.
struct RunOnOff {
  El element;
  uint32_t flag;
  bool toggles;
};

inline constexpr std::array<ParagraphOnOff, 18> kParagraphOnOff{{
    {El::adjustRightInd, pflag::kAdjustRightInd}, {El::autoSpaceDE, pflag::kAutoSpaceDE},
    {El::autoSpaceDN, pflag::kAutoSpaceDN},       {El::bidi, pflag::kBidi},
    {El::contextualSpacing, pflag::kContextualSpacing}, {El::keepLines, pflag::kKeepLines},
    {El::keepNext, pflag::kKeepNext},             {El::kinsoku, pflag::kKinsoku},
    {El::mirrorIndents, pflag::kMirrorIndents},   {El::overflowPunct, pflag::kOverflowPunct},
    {El::pageBreakBefore, pflag::kPageBreakBefore}, {El::snapToGrid, pflag::kSnapToGrid},
    {El::suppressAutoHyphens, pflag::kSuppressAutoHyphens}, {El::suppressLineNumbers, pflag::kSuppressLineNumbers},
    {El::suppressOverlap, pflag::kSuppressOverlap}, {El::topLinePunct, pflag::kTopLinePunct},
    {El::widowControl, pflag::kWidowControl},     {El::wordWrap, pflag::kWordWrap},
}};

inline constexpr std::array<RunOnOff, 12> kRunOnOff{{
    {El::b, cflag::kBold, true},          {El::bCs, cflag::kBoldCs, true},      {El::caps, cflag::kCaps, true},
    {El::cs, cflag::kCs, false},          {El::dstrike, cflag::kDoubleStrike, false}, {El::i, cflag::kItalic, true},
    {El::iCs, cflag::kItalicCs, true},    {El::noProof, cflag::kNoProof, false}, {El::rtl, cflag::kRtl, false},
    {El::specVanish, cflag::kSpecVanish, false}, {El::strike, cflag::kStrike, true}, {El::vanish, cflag::kVanish, true},
}};

// The paragraph flag of an on/off element, 0 when the element is none of them.
constexpr uint32_t ParagraphOnOffFlag(int32_t element) noexcept {
  for (const ParagraphOnOff& p : kParagraphOnOff)
    if (Id(p.element) == element) return p.flag;
  return 0;
}

// The run on/off entry of an element, null when the element is none of them.
constexpr const RunOnOff* FindRunOnOff(int32_t element) noexcept {
  for (const RunOnOff& r : kRunOnOff)
    if (Id(r.element) == element) return &r;
  return nullptr;
}

}  // namespace kw
