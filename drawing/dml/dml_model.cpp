// The DrawingML model's helpers: deep copies, merges with a parent, gradient stop order
// and the resolution of a shape style's fillRef and lnRef against the theme.
#include "drawing/dml/dml_model.h"

#include <algorithm>

#include "parts/theme_colors.h"

namespace kw::ooxml {

namespace {

// The position of phClr in kSchemeColourNames of drawing/color_choice.cpp. ReadSchemeColor stores
// that position in schemeIndex, so the two numbers must stay equal.
constexpr int32_t kPlaceholderSlot = 14;  // phClr reads the theme's "none" slot

}  // namespace

// ---- Deep copies ---------------------------------------------------------------------------

void DeepCopy(CT_BlipFillProperties& target, const CT_BlipFillProperties& source) {
  // Without this test a self-copy would lose its contents to the Reset that follows.
  if (&target == &source) return;
  target.Reset();
  if (source.blip) target.blip = std::make_shared<CT_Blip>(*source.blip);
  target.srcRect = source.srcRect;
  target.mode = source.mode;
  target.tile = source.tile;
  target.stretch = source.stretch;
  target.dpi = source.dpi;
  target.rotWithShape = source.rotWithShape;
}

// The copy gets its own list and its own stop objects, so a later change to a stop's colour does
// not reach the source. Null stops are dropped on the way.
void DeepCopy(CT_GradientFillProperties& target, const CT_GradientFillProperties& source) {
  if (&target == &source) return;
  target.gsLst.reset();
  target.shade.reset();
  target.tileRect = RelativeRect{};
  target.flip = -1;
  target.rotWithShape = kUnset32;
  if (source.gsLst) {
    auto stops = std::make_shared<CT_GradientStopList>();
    stops->gs.reserve(source.gsLst->gs.size());
    for (const auto& stop : source.gsLst->gs)
      if (stop) stops->gs.push_back(std::make_shared<CT_GradientStop>(*stop));
    target.gsLst = std::move(stops);
  }
  if (source.shade) target.shade = std::make_shared<EG_ShadeProperties>(*source.shade);
  target.tileRect = source.tileRect;
  target.flip = source.flip;
  target.rotWithShape = source.rotWithShape;
}

void DeepCopy(CT_PatternFillProperties& target, const CT_PatternFillProperties& source) {
  if (&target == &source) return;
  target.fgClr = source.fgClr;
  target.bgClr = source.bgClr;
  target.prst = source.prst;
}

void DeepCopy(CT_SolidColorFillProperties& target, const CT_SolidColorFillProperties& source) {
  if (&target == &source) return;
  target.color = source.color;
}

void DeepCopy(EG_FillProperties& target, const EG_FillProperties& source) {
  if (&target == &source) return;
  // The source's records may be the target's own (a fill that shares its parent's).
  const EG_FillProperties from = source;
  target = EG_FillProperties{};
  target.kind = from.kind;
  // Only the record that the kind names is cloned; the other pointers stay null from the reset
  // above. An unset kind of -1 falls to the default.
  switch (static_cast<El>(from.kind)) {
    case El::solidFill: target.solidFill = CloneShared(from.solidFill); break;
    case El::gradFill: target.gradFill = CloneShared(from.gradFill); break;
    case El::blipFill: target.blipFill = CloneShared(from.blipFill); break;
    case El::pattFill: target.pattFill = CloneShared(from.pattFill); break;
    default: break;  // noFill, grpFill and none carry no record
  }
}

void DeepCopy(LineFillChoice& target, const LineFillChoice& source) {
  if (&target == &source) return;
  const LineFillChoice from = source;
  target = LineFillChoice{};
  target.kind = from.kind;
  switch (static_cast<El>(from.kind)) {
    case El::solidFill: target.solidFill = CloneShared(from.solidFill); break;
    case El::gradFill: target.gradFill = CloneShared(from.gradFill); break;
    case El::pattFill: target.pattFill = CloneShared(from.pattFill); break;
    default: break;
  }
}

void DeepCopy(DashChoice& target, const DashChoice& source) {
  if (&target == &source) return;
  // Holding the list here keeps it alive while the target's fields are overwritten.
  const std::shared_ptr<CT_DashStopList> stops = source.custDash;
  target.kind = source.kind;
  target.prstDash = source.prstDash;
  target.custDash = stops ? std::make_shared<CT_DashStopList>(*stops) : nullptr;
}

// Fill and dash go through their own overloads because they hold shared records; plain assignment
// would leave both lines pointing at the same ones.
void DeepCopy(CT_LineProperties& target, const CT_LineProperties& source) {
  if (&target == &source) return;
  DeepCopy(target.fill, source.fill);
  DeepCopy(target.dash, source.dash);
  target.join = source.join;
  target.headEnd = source.headEnd;
  target.tailEnd = source.tailEnd;
  target.w = source.w;
  target.cap = source.cap;
  target.cmpd = source.cmpd;
  target.algn = source.algn;
}

// Paths and handles hold values only.
void DeepCopy(Path2D& target, const Path2D& source) {
  if (&target != &source) target = source;
}
void DeepCopy(CT_XYAdjustHandle& target, const CT_XYAdjustHandle& source) {
  if (&target != &source) target = source;
}
void DeepCopy(CT_PolarAdjustHandle& target, const CT_PolarAdjustHandle& source) {
  if (&target != &source) target = source;
}

// ---- Merges --------------------------------------------------------------------------------

void SetDefaultColor(DrawingColor& colour, uint32_t packed, uint32_t alpha) {
  // Colour and alpha are filled in separately: a colour with its own RGB value but no alpha keeps
  // the RGB and still takes the given alpha.
  if (!colour.Defined() && packed != kNoDrawingColour) colour.SetRgb(packed);
  if (colour.alpha == kAlphaUnset) colour.alpha = alpha;
}

namespace {

// A colour left without value takes the parent's, an unset alpha the parent's.
void MergeColor(DrawingColor& child, const DrawingColor& parent) {
  SetDefaultColor(child, parent.Packed(), parent.alpha);
}

void MergePattern(CT_PatternFillProperties& child, const CT_PatternFillProperties& parent) {
  MergeColor(child.fgClr, parent.fgClr);
  MergeColor(child.bgClr, parent.bgClr);
  if (child.prst < 0) child.prst = parent.prst;
}

// Serves both shape fills and line fills, and expects that the caller has found the two kinds
// equal. The child's record is changed in place, so every holder of that record sees the result.
// Picture fills of the same kind are left as they are.
template <class Fill>
void MergeSameKind(Fill& child, const Fill& parent) {
  switch (static_cast<El>(child.kind)) {
    case El::gradFill:
      if (child.gradFill && parent.gradFill) MergeGradient(*child.gradFill, *parent.gradFill);
      break;
    case El::pattFill:
      if (child.pattFill && parent.pattFill) MergePattern(*child.pattFill, *parent.pattFill);
      break;
    case El::solidFill:
      if (child.solidFill && parent.solidFill) MergeColor(child.solidFill->color, parent.solidFill->color);
      break;
    default: break;
  }
}

}  // namespace

// A child without a kind takes the parent's kind and shares its records, without a copy; DeepCopy
// gives a fill records of its own. With equal kinds only the gaps are filled. With different kinds
// nothing is inherited: a solidFill child under a gradFill parent stays as it is.
void MergeFill(EG_FillProperties& child, const EG_FillProperties& parent) {
  if (&child == &parent) return;
  if (child.kind < 0) {
    child.kind = parent.kind;
    child.solidFill = parent.solidFill;
    child.gradFill = parent.gradFill;
    child.blipFill = parent.blipFill;
    child.pattFill = parent.pattFill;
  } else if (child.kind == parent.kind) {
    MergeSameKind(child, parent);
  }
}

void MergeLineFill(LineFillChoice& child, const LineFillChoice& parent) {
  if (&child == &parent) return;
  if (child.kind < 0) {
    child.kind = parent.kind;
    child.solidFill = parent.solidFill;
    child.gradFill = parent.gradFill;
    child.pattFill = parent.pattFill;
  } else if (child.kind == parent.kind) {
    MergeSameKind(child, parent);
  }
}

// The stop list is inherited whole or not at all; stops of child and parent are never mixed. The
// other properties are filled in one by one.
void MergeGradient(CT_GradientFillProperties& child, const CT_GradientFillProperties& parent) {
  if (&child == &parent) return;
  if (!child.gsLst && parent.gsLst) child.gsLst = parent.gsLst;
  if (!child.shade) {
    child.shade = parent.shade;
  } else if (parent.shade && child.shade != parent.shade && child.shade->kind == parent.shade->kind) {
    EG_ShadeProperties& c = *child.shade;
    const EG_ShadeProperties& p = *parent.shade;
    if (c.kind == Id(El::lin)) {
      if (c.lin.ang == -1) c.lin.ang = p.lin.ang;
      if (c.lin.scaled < 0) c.lin.scaled = p.lin.scaled;
    } else if (c.kind == Id(El::path)) {
      if (c.path.fillToRect.AllNegative()) c.path.fillToRect = p.path.fillToRect;
      if (c.path.path < 0) c.path.path = p.path.path;
    }
  }
  if (child.tileRect.AllNegative()) child.tileRect = parent.tileRect;
  if (child.flip < 0) child.flip = parent.flip;
  if (child.rotWithShape < 0) child.rotWithShape = parent.rotWithShape;
}

// Negative numbers mean unset here, so a width of 0 is a value of the child's own and stays. Fill,
// dash, join and line ends each have their own rule for what counts as missing.
void MergeLine(CT_LineProperties& child, const CT_LineProperties& parent) {
  if (&child == &parent) return;
  if (child.w < 0) child.w = parent.w;
  if (child.cap < 0) child.cap = parent.cap;
  if (child.cmpd < 0) child.cmpd = parent.cmpd;
  if (child.algn < 0) child.algn = parent.algn;
  MergeLineFill(child.fill, parent.fill);

  if (child.dash.kind < 0) {
    child.dash.kind = parent.dash.kind;
    child.dash.prstDash = parent.dash.prstDash;
    child.dash.custDash = parent.dash.custDash;
  } else if (child.dash.kind == parent.dash.kind && child.dash.kind == Id(El::prstDash) && child.dash.prstDash < 0) {
    child.dash.prstDash = parent.dash.prstDash;
  }

  if (child.join.kind < 0) {
    child.join = parent.join;
  } else if (child.join.kind == parent.join.kind && child.join.kind == Id(El::miter) && child.join.lim == -1) {
    child.join.lim = parent.join.lim;
  }

  // Both ends follow one rule. An end without a type is replaced whole, its own width and length
  // included. An end of the parent's type takes only the missing sizes, and one of another type
  // takes nothing.
  for (auto [c, p] : {std::pair{&child.headEnd, &parent.headEnd}, std::pair{&child.tailEnd, &parent.tailEnd}}) {
    if (c->type < 0) {
      *c = *p;
    } else if (c->type == p->type) {
      if (c->w < 0) c->w = p->w;
      if (c->len < 0) c->len = p->len;
    }
  }
}

// ---- Gradient stops ------------------------------------------------------------------------

void NormalizeGradientStops(CT_GradientStopList& stops) {
  auto& gs = stops.gs;
  // Null entries have to go first, since the comparisons below dereference each stop.
  std::erase(gs, nullptr);
  // A stable sort keeps stops at one position in document order, so the first one of each
  // position is the one that stays.
  std::stable_sort(gs.begin(), gs.end(), [](const auto& a, const auto& b) { return a->pos < b->pos; });
  // std::unique drops only neighbours that are equal, so it relies on the sort. Positions 50000,
  // 0, 50000 become 0, 50000, and the 50000 that was read first stays.
  gs.erase(std::unique(gs.begin(), gs.end(), [](const auto& a, const auto& b) { return a->pos == b->pos; }), gs.end());
}

// ---- Theme style references ----------------------------------------------------------------

bool IsPlaceholderColor(const DrawingColor& colour) noexcept {
  // The kind is tested as well as the slot, because schemeIndex has a meaning only for a scheme
  // colour.
  return colour.kind == Id(El::schemeClr) && colour.schemeIndex == kPlaceholderSlot;
}

namespace {

// The placeholder becomes the reference's colour with the placeholder's own modifiers
// applied again; then no copied colour keeps a modifier list.
void ReplacePlaceholder(DrawingColor& colour, const DrawingColor& reference) {
  if (IsPlaceholderColor(colour)) {
    // Copied before the next line overwrites the colour together with its list.
    const DrawingColorModifierList modifiers = colour.modifiers;
    colour = reference;
    colour.ApplyModifiers(modifiers);
  }
  colour.modifiers = DrawingColorModifierList{};
}

// What resolving a reference to `fill` (or a line with it) costs the theme's budget: one
// per record, stop and dash stop, and each modifier a placeholder applies again. The
// count stops once it passes `limit`.
template <class Fill>
uint64_t ResolutionCost(const Fill& fill, uint64_t limit) {
  uint64_t cost = 1;
  if (fill.kind == Id(El::gradFill) && fill.gradFill && fill.gradFill->gsLst) {
    for (const auto& stop : fill.gradFill->gsLst->gs) {
      // A gradient of three stops, one of them a placeholder with two modifiers, costs 1 + 3 + 1 +
      // 1 = 6. A null stop still counts as one.
      cost += 1 + (stop && IsPlaceholderColor(stop->color) ? stop->color.modifiers.size() : 0);
      // The sum is now above the limit, which is enough for Charge to refuse it, so the rest of a
      // long list need not be walked.
      if (cost > limit) break;
    }
  } else if (fill.kind == Id(El::solidFill) && fill.solidFill && IsPlaceholderColor(fill.solidFill->color)) {
    cost += fill.solidFill->color.modifiers.size();
  }
  return cost;
}

// Takes the cost from the budget; a reference it cannot pay spends the rest, so that no
// later one is counted again.
bool Charge(const ThemeData& theme, uint64_t cost) {
  // A cost equal to the budget is still paid. With 5 left, a cost of 6 sets the budget to 0, and
  // since each cost is at least 1, later references are refused too.
  if (cost > theme.styleResolutionBudget) {
    theme.styleResolutionBudget = 0;
    return false;
  }
  theme.styleResolutionBudget -= cost;
  return true;
}

// Changes the colours in place, so the fill must already be a deep copy; otherwise the theme's own
// entry would change for later shapes. Only gradient stops and a solid colour are visited.
template <class Fill>
void ReplacePlaceholders(Fill& fill, const DrawingColor& reference) {
  if (fill.kind == Id(El::gradFill) && fill.gradFill && fill.gradFill->gsLst) {
    for (const auto& stop : fill.gradFill->gsLst->gs)
      if (stop) ReplacePlaceholder(stop->color, reference);
  } else if (fill.kind == Id(El::solidFill) && fill.solidFill) {
    ReplacePlaceholder(fill.solidFill->color, reference);
  }
}

}  // namespace

// Indexes count from 1: 2 reads fillStyles[1]. Those above 1000 select the background list, so
// 1001 reads backgroundFillStyles[0]. Negative values, 0 and 1000 name no entry. On false the
// style's fill is untouched.
bool ResolveFillReference(CT_ShapeStyle& style, const ThemeData& theme) {
  const int32_t idx = style.fillRef.idx;
  const EG_FillProperties* entry = nullptr;
  if (idx >= 1 && idx < 1000) {
    if (static_cast<size_t>(idx) <= theme.fillStyles.size()) entry = theme.fillStyles[static_cast<size_t>(idx) - 1].get();
  } else if (idx > 1000) {
    if (static_cast<size_t>(idx) - 1000 <= theme.backgroundFillStyles.size())
      entry = theme.backgroundFillStyles[static_cast<size_t>(idx) - 1001].get();
  }
  // The charge comes before the copy, so a refused reference costs no copying, and a missing entry
  // costs no budget.
  if (!entry || !Charge(theme, ResolutionCost(*entry, theme.styleResolutionBudget))) return false;
  DeepCopy(style.fill, *entry);
  // If the reference brings no colour, placeholders stay in the copied fill with their modifiers.
  if (style.fillRef.color.HasColour()) ReplacePlaceholders(style.fill, style.fillRef.color);
  return true;
}

// Works like ResolveFillReference but has a single list, so an index past its end fails.
bool ResolveLineReference(CT_ShapeStyle& style, const ThemeData& theme) {
  const int32_t idx = style.lnRef.idx;
  if (idx < 1 || static_cast<size_t>(idx) > theme.lineStyles.size()) return false;
  const CT_LineProperties* entry = theme.lineStyles[static_cast<size_t>(idx) - 1].get();
  if (!entry) return false;
  const uint64_t limit = theme.styleResolutionBudget;
  uint64_t cost = ResolutionCost(entry->fill, limit);
  // Custom dash stops are copied with the line as well, so they are added before the one charge
  // for the whole line.
  if (entry->dash.custDash) cost += entry->dash.custDash->ds.size();
  if (!Charge(theme, cost)) return false;
  DeepCopy(style.ln, *entry);
  if (style.lnRef.color.HasColour()) ReplacePlaceholders(style.ln.fill, style.lnRef.color);
  return true;
}

}  // namespace kw::ooxml
