// The end-of-shape resolution of fills and outlines: what the current drawing object's
// host object carries (fill colour, opacity, line width), with the model's fill and line
// resolved in place so that the stored drawing holds the same values.
#include "drawing/dml/fill_resolution.h"

#include <algorithm>
#include <limits>

#include "drawing/dml/dml_names.h"
#include "drawing/drawing_objects.h"
#include "import/import.h"
#include "util/value_parsers.h"

namespace kw {

using namespace ooxml;

namespace {

constexpr uint32_t kOpaque = 100000;
constexpr int32_t kOpaqueFixed = 0x10000;
constexpr int32_t kDefaultLineWidth = 9525;     // EMU, 3/4 point
constexpr int32_t kDefaultMiterLimit = 800000;

uint32_t Position(const CT_GradientStop& stop) noexcept { return std::min(stop.pos, kOpaque); }

// Red, green, blue (0, 1, 2) or the alpha (3) of a stop; no colour reads as 0 and an
// unset alpha as opaque.
int64_t Channel(const CT_GradientStop& stop, int channel) noexcept {
  if (channel == 3) return std::min(stop.color.alpha, kOpaque);
  return stop.color.Defined() ? (stop.color.Packed() >> (8 * channel)) & 0xFF : 0;
}

// The grpFill of a group member: a copy of the fill of its nearest group, read before its
// members. A group whose own fill is grpFill passes on its parent group's. Without a
// group, or once the import's budget for such copies is spent, the fill stays grpFill.
void TakeGroupFill(const CFIShape& shape, EG_FillProperties& fill, DrawingImportState& state) {
  for (const CFIShape* p = shape.parent; p; p = p->parent) {
    if (!p->groupModel) continue;
    const EG_FillProperties& groupFill = p->groupModel->grpSpPr.fill;
    if (groupFill.kind == Id(El::grpFill)) continue;
    uint64_t cost = 1;
    if (groupFill.kind == Id(El::gradFill) && groupFill.gradFill && groupFill.gradFill->gsLst)
      cost += groupFill.gradFill->gsLst->gs.size();
    if (cost > state.groupFillBudget) {
      state.groupFillBudget = 0;
      return;
    }
    state.groupFillBudget -= cost;
    DeepCopy(fill, groupFill);
    return;
  }
}

// The averaged colour of a gradient in a new solid record.
std::shared_ptr<CT_SolidColorFillProperties> AverageIntoSolid(std::shared_ptr<CT_GradientFillProperties>& gradient) {
  // The gradient may be shared with a parent or a style: it is resolved as a copy.
  gradient = gradient ? CloneShared(gradient) : std::make_shared<CT_GradientFillProperties>();
  NormalizeGradientFill(*gradient);
  auto solid = std::make_shared<CT_SolidColorFillProperties>();
  AverageGradientColor(gradient->gsLst, solid->color);
  return solid;
}

void FillInColour(DrawingColor& colour, uint32_t defaultColour) {
  if (!colour.Defined()) colour.SetRgb(defaultColour);
  if (colour.alpha == kAlphaUnset) colour.alpha = kOpaque;
}

}  // namespace

int32_t EmuToTwips32(int64_t emu) noexcept {
  // emu + 317 cannot overflow for the values the parsers give; saturate anyway.
  const int64_t sum = emu > std::numeric_limits<int64_t>::max() - 317 ? std::numeric_limits<int64_t>::max() : emu + 317;
  const int64_t twips = sum / 635;
  return static_cast<int32_t>(std::clamp<int64_t>(twips, INT32_MIN, INT32_MAX));
}

// ---- Gradients -----------------------------------------------------------------------------

void NormalizeGradientFill(CT_GradientFillProperties& gradient) {
  if (!gradient.gsLst) gradient.gsLst = std::make_shared<CT_GradientStopList>();
  auto& gs = gradient.gsLst->gs;
  std::erase(gs, nullptr);
  if (gs.size() > 1) NormalizeGradientStops(*gradient.gsLst);
  while (gs.size() < 2) gs.push_back(std::make_shared<CT_GradientStop>());

  CT_GradientStop& first = *gs[0];
  if (!first.color.Defined()) first.color.SetRgb(0x000000);
  if (first.color.alpha == kAlphaUnset) first.color.alpha = kOpaque;
  if (first.pos > kOpaque) first.pos = 0;

  CT_GradientStop& second = *gs[1];
  if (!second.color.Defined()) second.color.SetRgb(0xFFFFFF);
  if (second.color.alpha == kAlphaUnset) second.color.alpha = kOpaque;
  if (second.pos > kOpaque) {
    second.pos = kOpaque;
    gs.resize(2);
  } else {
    size_t keep = 2;
    for (; keep < gs.size(); ++keep) {
      CT_GradientStop& stop = *gs[keep];
      if (!stop.color.Defined() || stop.pos > kOpaque) break;
      if (stop.color.alpha == kAlphaUnset) stop.color.alpha = kOpaque;
    }
    gs.resize(keep);
  }

  if (gradient.flip < 0) gradient.flip = names::kFlipNone;
  if (gradient.rotWithShape < 0) gradient.rotWithShape = 1;
}

void AverageGradientColor(std::shared_ptr<CT_GradientStopList>& stops, DrawingColor& out) {
  out = DrawingColor{};
  if (stops && stops->gs.size() >= 2 && std::none_of(stops->gs.begin(), stops->gs.end(), [](const auto& s) { return !s; })) {
    const auto& gs = stops->gs;
    std::array<int64_t, 4> sum{};
    const CT_GradientStop* previous = gs.front().get();
    for (int c = 0; c < 4; ++c) sum[c] = Channel(*previous, c) * Position(*previous);
    for (size_t i = 1; i < gs.size(); ++i) {
      const CT_GradientStop& stop = *gs[i];
      if (Position(stop) > Position(*previous)) {
        const int64_t width = Position(stop) - Position(*previous);
        for (int c = 0; c < 4; ++c) sum[c] += (Channel(stop, c) + Channel(*previous, c)) * width / 2;
      }
      previous = &stop;  // a stop behind the previous one adds nothing but counts from here
    }
    for (int c = 0; c < 4; ++c) sum[c] += Channel(*previous, c) * (kOpaque - Position(*previous));
    const auto average = [&](int c) { return static_cast<uint32_t>(std::clamp<int64_t>(sum[c] / kOpaque, 0, 255)); };
    out.SetRgb(average(0) | (average(1) << 8) | (average(2) << 16));
    out.alpha = static_cast<uint32_t>(std::clamp<int64_t>(sum[3] / kOpaque, 0, kOpaque));
  }
  stops.reset();
}

// ---- Shape fill ----------------------------------------------------------------------------

void CImport::ApplyShapeFill(EG_FillProperties& fill) {
  CFIShape* shape = m_currentDrawing.get();
  if (!shape) return;
  shape->flags |= CFIShape::kHasFill;
  if (fill.kind == Id(El::grpFill)) TakeGroupFill(*shape, fill, m_drawing);
  if (fill.kind < 0) fill.kind = Id(El::noFill);
  switch (static_cast<El>(fill.kind)) {
    case El::gradFill:
      fill.solidFill = AverageIntoSolid(fill.gradFill);
      fill.kind = Id(El::solidFill);
      ApplySolidFill(fill);
      break;
    case El::noFill:
      shape->flags &= ~CFIShape::kHasFill;
      break;
    case El::solidFill:
      ApplySolidFill(fill);
      break;
    default:
      // Picture, pattern and group fills: the host gets the default drawing colour.
      fill.solidFill = std::make_shared<CT_SolidColorFillProperties>();
      fill.kind = Id(El::solidFill);
      ApplySolidFill(fill);
      break;
  }
}

void CImport::ApplySolidFill(EG_FillProperties& fill) {
  CFIShape* shape = m_currentDrawing.get();
  if (!shape || !fill.solidFill) return;
  // Defaults go into a record of this shape's own, never into one it shares.
  fill.solidFill = CloneShared(fill.solidFill);
  DrawingColor& colour = fill.solidFill->color;
  FillInColour(colour, m_theme.defaultDrawingColour);
  shape->fillColor = colour.Packed();
  shape->opacity = colour.alpha < kOpaque ? MulDiv(kOpaqueFixed, static_cast<int32_t>(colour.alpha), kOpaque) : kOpaqueFixed;
}

// ---- Shape outline -------------------------------------------------------------------------

void CImport::ApplyShapeLine(CT_LineProperties& line) {
  CFIShape* shape = m_currentDrawing.get();
  if (!shape) return;
  shape->flags |= CFIShape::kHasLine;
  const uint32_t defaultColour = m_theme.defaultDrawingColour;
  LineFillChoice& fill = line.fill;
  if (fill.kind < 0) fill.kind = Id(El::noFill);
  switch (static_cast<El>(fill.kind)) {
    case El::gradFill:
      fill.solidFill = AverageIntoSolid(fill.gradFill);
      fill.kind = Id(El::solidFill);
      FillInColour(fill.solidFill->color, defaultColour);
      break;
    case El::noFill:
      shape->flags &= ~CFIShape::kHasLine;
      break;
    case El::solidFill:
      fill.solidFill = fill.solidFill ? CloneShared(fill.solidFill) : std::make_shared<CT_SolidColorFillProperties>();
      FillInColour(fill.solidFill->color, defaultColour);
      break;
    default:
      fill.solidFill = std::make_shared<CT_SolidColorFillProperties>();
      fill.kind = Id(El::solidFill);
      FillInColour(fill.solidFill->color, defaultColour);
      break;
  }

  if (line.dash.kind != Id(El::custDash)) {
    if (line.dash.kind != Id(El::prstDash)) line.dash.kind = Id(El::prstDash), line.dash.prstDash = -1;
    if (line.dash.prstDash < 0) line.dash.prstDash = names::kDashSolid;
  }
  const int32_t join = line.join.kind;
  if (join != Id(El::bevel) && join != Id(El::miter) && join != Id(El::round)) line.join.kind = Id(El::round);
  if (line.join.kind == Id(El::miter) && line.join.lim == -1) line.join.lim = kDefaultMiterLimit;
  for (LineEnd* end : {&line.headEnd, &line.tailEnd}) {
    if (end->type < 0) end->type = names::kLineEndNone;
    if (end->w < 0) end->w = names::kLineEndMedium;
    if (end->len < 0) end->len = names::kLineEndMedium;
  }
  if (line.w < 0) line.w = kDefaultLineWidth;  // unset (merges read any negative width so)
  shape->lineWidth = EmuToTwips32(line.w);
  if (shape->flags & CFIShape::kHasLine) {
    if (line.cap < 0) line.cap = names::kCapFlat;
    if (line.cmpd < 0) line.cmpd = names::kCompoundSingle;
    if (line.algn < 0) line.algn = names::kAlignCenter;
  }
}

}  // namespace kw
