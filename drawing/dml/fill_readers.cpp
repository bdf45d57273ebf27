// The readers of DrawingML fills and lines into the model: the six fill elements with
// their gradient stops, shades, picture and pattern details, and a:ln with its fill, dash,
// join and line ends. Used by shapes, pictures, groups, canvases and the theme's styles.
#include <memory>

#include "drawing/dml/detail/dml_reading.h"
#include "util/measures.h"

namespace kw {

using namespace ooxml;
using namespace ooxml::detail;

namespace {

// The four values of a relative rectangle, reset to 0 first.
void ReadRelativeRect(CImport& import, RelativeRect& rect) {
  // An element that is present counts its missing sides as 0, while a rectangle whose element is
  // absent keeps its sides unset. An srcRect with only l="25000" becomes 25000, 0, 0, 0, and one
  // without attributes gives four zeros, for which AnyNotNegative is true.
  rect = RelativeRect{0, 0, 0, 0};
  ForEachAttribute(import, [&](At id, std::u16string_view value) {
    int32_t* field = id == At::l ? &rect.l : id == At::t ? &rect.t : id == At::r ? &rect.r : id == At::b ? &rect.b : nullptr;
    int32_t v = 0;
    if (field && ParseSignedMeasure(value, v)) *field = v;
  });
}

// Takes only what stands on the gradFill tag itself; stops, shade and tile rectangle arrive later
// through ReadGradientFillChild. Fills and lines both use it.
void ReadGradientAttributes(CImport& import, CT_GradientFillProperties& gradient) {
  ForEachAttribute(import, [&](At id, std::u16string_view value) {
    if (id == At::flip) gradient.flip = ReadName(value, names::kTileFlips);
    else if (id == At::rotWithShape) gradient.rotWithShape = ReadBoolean(value);
  });
}

void ReadPatternAttributes(CImport& import, CT_PatternFillProperties& pattern) {
  ForEachAttribute(import, [&](At id, std::u16string_view value) {
    if (id == At::prst) pattern.prst = ReadName(value, names::kPresetPatterns);
  });
}

void ReadLinearShade(CImport& import, EG_ShadeProperties& shade) {
  ForEachAttribute(import, [&](At id, std::u16string_view value) {
    if (id == At::ang) {
      uint32_t angle = 0;
      // 5400000 stands for 90 degrees (90 times 60000). If the text is no angle, ang keeps -1, its
      // unset value, instead of the 0 of the local, which would be a real direction.
      if (ParseAngle(value, angle)) shade.lin.ang = static_cast<int32_t>(angle);
    } else if (id == At::scaled) {
      shade.lin.scaled = ReadBoolean(value);
    }
  });
}

void ReadTile(CImport& import, CT_BlipFillProperties::Tile& tile) {
  ForEachAttribute(import, [&](At id, std::u16string_view value) {
    int64_t offset = 0;
    int32_t scale = 0;
    switch (id) {
      case At::tx: if (ParseInt64OrMeasure(value, offset)) tile.tx = offset; break;
      case At::ty: if (ParseInt64OrMeasure(value, offset)) tile.ty = offset; break;
      case At::sx: if (ParseSignedMeasure(value, scale)) tile.sx = scale; break;
      case At::sy: if (ParseSignedMeasure(value, scale)) tile.sy = scale; break;
      case At::flip: tile.flip = ReadName(value, names::kTileFlips); break;
      case At::algn: tile.algn = ReadName(value, names::kRectAlignments); break;
      default: break;
    }
  });
}

// Serves both ends of a line. Width and length look up the same list, so w="lg" with len="sm"
// stores 0 and 2.
void ReadLineEnd(CImport& import, LineEnd& end) {
  ForEachAttribute(import, [&](At id, std::u16string_view value) {
    if (id == At::type) end.type = ReadName(value, names::kLineEndTypes);
    else if (id == At::w) end.w = ReadName(value, names::kLineEndSizes);
    else if (id == At::len) end.len = ReadName(value, names::kLineEndSizes);
  });
}

void ReadLineAttributes(CImport& import, CT_LineProperties& line) {
  ForEachAttribute(import, [&](At id, std::u16string_view value) {
    if (id == At::w) {
      // A width below 0 is no width (the schema's range starts at 0): the line keeps the
      // default width instead of handing a negative one to the host.
      int32_t w = 0;
      if (ParseCoordinateMeasure(value, w) && w >= 0) line.w = w;
    } else if (id == At::cap) {
      line.cap = ReadName(value, names::kLineCaps);
    } else if (id == At::cmpd) {
      line.cmpd = ReadName(value, names::kCompoundLines);
    } else if (id == At::algn) {
      line.algn = ReadName(value, names::kPenAlignments);
    }
  });
}


}  // namespace

// ---- Fills ---------------------------------------------------------------------------------

bool CImport::ReadFillProperties(EG_FillProperties& fill) {
  // Tries the current element as one of the six fills. Its id is stored unchanged as kind, and
  // kind alone tells which of the pointers counts, because a pointer from an earlier fill in the
  // same record is not cleared.
  const int32_t element = DrawingElement(*this);
  switch (static_cast<El>(element)) {
    case El::noFill:
    case El::grpFill:
      fill.kind = element;
      break;
    case El::solidFill:
      fill.kind = element;
      fill.solidFill = std::make_shared<CT_SolidColorFillProperties>();
      ReadColorChoice(fill.solidFill->color);
      break;
    case El::gradFill:
      fill.kind = element;
      fill.gradFill = std::make_shared<CT_GradientFillProperties>();
      ReadGradientAttributes(*this, *fill.gradFill);
      // Hands the new record to the child handler, which gets it back through Target from
      // m_currentObject. The pointer is raw and fill.gradFill stays the owner, so the record must
      // not be replaced while its children are being read. Pointer and installed handler go
      // together: ReadGradientFillChild expects a CT_GradientFillProperties.
      m_currentObject = CurrentFrame().savedObject = fill.gradFill.get();
      InstallChildHandler(Handler(&CImport::ReadGradientFillChild), Handler(&CImport::RestoreParentHandler));
      break;
    case El::blipFill:
      fill.kind = element;
      fill.blipFill = std::make_shared<CT_BlipFillProperties>();
      ReadBlipFill(*fill.blipFill);
      break;
    case El::pattFill:
      fill.kind = element;
      fill.pattFill = std::make_shared<CT_PatternFillProperties>();
      ReadPatternAttributes(*this, *fill.pattFill);
      m_currentObject = CurrentFrame().savedObject = fill.pattFill.get();
      InstallChildHandler(Handler(&CImport::ReadPatternColors), Handler(&CImport::RestoreParentHandler));
      break;
    default:
      return false;  // not a fill: the caller's element stays unread
  }
  // The fill mark tells the caller that the element was a fill; the engine clears it at
  // the next start tag.
  m_parseFlags |= kTakenMark16;
  return true;
}

void CImport::ReadGradientFillChild() {
  // Runs for the children of a gradFill, in a shape's fill as well as in a line's, and so knows
  // only the gradient and not its owner.
  auto* gradient = Target<CT_GradientFillProperties>(m_currentObject);
  if (!gradient) return;
  switch (static_cast<El>(DrawingElement(*this))) {
    case El::gsLst:
      gradient->gsLst = std::make_shared<CT_GradientStopList>();
      m_currentObject = CurrentFrame().savedObject = gradient->gsLst.get();
      InstallChildHandler(Handler(&CImport::ReadGradientStopList), Handler(&CImport::RestoreParentHandler));
      break;
    case El::lin:
      // lin and path exclude each other, so each starts a new shade record; if both appear, the
      // later one wins and nothing of the earlier remains. lin has all its data in attributes and
      // needs no child handler.
      gradient->shade = std::make_shared<EG_ShadeProperties>();
      gradient->shade->kind = Id(El::lin);
      ReadLinearShade(*this, *gradient->shade);
      break;
    case El::path:
      gradient->shade = std::make_shared<EG_ShadeProperties>();
      gradient->shade->kind = Id(El::path);
      ForEachAttribute(*this, [&](At id, std::u16string_view value) {
        if (id == At::path) gradient->shade->path.path = ReadName(value, names::kPathShades);
      });
      m_currentObject = CurrentFrame().savedObject = gradient->shade.get();
      InstallChildHandler(Handler(&CImport::ReadPathShade), Handler(&CImport::RestoreParentHandler));
      break;
    case El::tileRect:
      ReadRelativeRect(*this, gradient->tileRect);
      break;
    default: break;
  }
}

// Each a:gs appends a stop; its children are the stop's colour.
void CImport::ReadGradientStopList() {
  auto* stops = Target<CT_GradientStopList>(m_currentObject);
  if (!stops || DrawingElement(*this) != Id(El::gs)) return;
  // Each stop is allocated on its own, so the address of its colour, handed to the colour handler
  // below, stays valid when later stops make the vector grow and move its pointers. The reference
  // itself is used only within this call.
  auto& stop = stops->gs.emplace_back(std::make_shared<CT_GradientStop>());
  ForEachAttribute(*this, [&](At id, std::u16string_view value) {
    int32_t pos = 0;
    // A stop with no usable pos keeps kUnsetPosition, the largest unsigned value, and thus sorts
    // last in NormalizeGradientStops; 50000 is the middle. Here the stops stay in document order.
    if (id == At::pos && ParsePercentageBounded(value, pos)) stop->pos = static_cast<uint32_t>(pos);
  });
  PushColorChoiceHandler(stop->color, Handler(&CImport::RestoreParentHandler));
}

void CImport::ReadPathShade() {
  auto* shade = Target<EG_ShadeProperties>(m_currentObject);
  if (shade && DrawingElement(*this) == Id(El::fillToRect)) ReadRelativeRect(*this, shade->path.fillToRect);
}

void CImport::ReadBlipFill(CT_BlipFillProperties& blipFill) {
  ForEachAttribute(*this, [&](At id, std::u16string_view value) {
    if (id == At::dpi) {
      uint32_t dpi = 0;
      if (ParseUInt32(value, dpi)) blipFill.dpi = static_cast<int32_t>(dpi);
    } else if (id == At::rotWithShape) {
      blipFill.rotWithShape = ReadBoolean(value);
    }
  });
  // Keeps the address of the caller's record, so blipFill has to outlive the element, whether it
  // is a member of a larger record or owned through a pointer as in EG_FillProperties.
  m_currentObject = CurrentFrame().savedObject = &blipFill;
  InstallChildHandler(Handler(&CImport::ReadBlipFillChild), Handler(&CImport::RestoreParentHandler));
}

void CImport::ReadBlipFillChild() {
  auto* blipFill = Target<CT_BlipFillProperties>(m_currentObject);
  if (!blipFill) return;
  switch (static_cast<El>(DrawingElement(*this))) {
    case El::blip: {
      // The two relationship ids; nothing inside the blip is read.
      blipFill->blip = std::make_shared<CT_Blip>();
      while (NextAttribute()) {
        // The loop reads the cursor itself because the namespace matters here: only embed and link
        // from the relationships namespace are taken, and attributes of the same local name
        // elsewhere are passed over.
        if (!IsRelationships(m_cursor.nsId)) continue;
        if (m_cursor.id == Id(At::embed)) blipFill->blip->embed = m_cursor.value;
        else if (m_cursor.id == Id(At::link)) blipFill->blip->link = m_cursor.value;
      }
      break;
    }
    case El::srcRect: ReadRelativeRect(*this, blipFill->srcRect); break;
    case El::stretch:
      blipFill->mode = Id(El::stretch);
      // The current object is left as the blip fill, since ReadStretch fills in that same record.
      // mode is set already, so a stretch without fillRect still counts as stretch, with the
      // rectangle unset.
      InstallChildHandler(Handler(&CImport::ReadStretch), Handler(&CImport::RestoreParentHandler));
      break;
    case El::tile:
      blipFill->mode = Id(El::tile);
      ReadTile(*this, blipFill->tile);
      break;
    default: break;
  }
}

void CImport::ReadStretch() {
  auto* blipFill = Target<CT_BlipFillProperties>(m_currentObject);
  if (blipFill && DrawingElement(*this) == Id(El::fillRect)) ReadRelativeRect(*this, blipFill->stretch.fillRect);
}

void CImport::ReadPatternColors() {
  auto* pattern = Target<CT_PatternFillProperties>(m_currentObject);
  if (!pattern) return;
  const int32_t element = DrawingElement(*this);
  if (element == Id(El::fgClr)) ReadColorChoice(pattern->fgClr);
  else if (element == Id(El::bgClr)) ReadColorChoice(pattern->bgClr);
}

// ---- Lines ---------------------------------------------------------------------------------

void CImport::ReadLineProperties(CT_LineProperties& line, SaxHandler end) {
  // The end handler comes from the caller, who can thus run its own step when the line ends;
  // ReadLineFromElement is the variant that just returns to the parent. line is kept by address
  // and has to live until then.
  ReadLineAttributes(*this, line);
  m_currentObject = CurrentFrame().savedObject = &line;
  InstallChildHandler(Handler(&CImport::ReadLinePropertiesChild), end);
}

void CImport::ReadLineFromElement(CT_LineProperties& line) {
  ReadLineProperties(line, Handler(&CImport::RestoreParentHandler));
}

void CImport::ReadLinePropertiesChild() {
  auto* line = Target<CT_LineProperties>(m_currentObject);
  if (!line) return;
  const int32_t element = DrawingElement(*this);
  switch (static_cast<El>(element)) {
    // noFill has no details, but its kind must be stored: an explicit empty fill differs from -1,
    // which lets a merge take the parent's fill.
    case El::noFill: line->fill.kind = element; break;
    case El::solidFill:
      line->fill.kind = element;
      line->fill.solidFill = std::make_shared<CT_SolidColorFillProperties>();
      ReadColorChoice(line->fill.solidFill->color);
      break;
    case El::gradFill:
      line->fill.kind = element;
      line->fill.gradFill = std::make_shared<CT_GradientFillProperties>();
      ReadGradientAttributes(*this, *line->fill.gradFill);
      m_currentObject = CurrentFrame().savedObject = line->fill.gradFill.get();
      InstallChildHandler(Handler(&CImport::ReadGradientFillChild), Handler(&CImport::RestoreParentHandler));
      break;
    case El::pattFill:
      line->fill.kind = element;
      line->fill.pattFill = std::make_shared<CT_PatternFillProperties>();
      ReadPatternAttributes(*this, *line->fill.pattFill);
      m_currentObject = CurrentFrame().savedObject = line->fill.pattFill.get();
      InstallChildHandler(Handler(&CImport::ReadPatternColors), Handler(&CImport::RestoreParentHandler));
      break;
    case El::prstDash:
      // The kind is set before val is looked at, so a prstDash element without val leaves the kind
      // given and the preset at -1.
      line->dash.kind = element;
      ForEachAttribute(*this, [&](At id, std::u16string_view value) {
        if (id == At::val) line->dash.prstDash = ReadName(value, names::kPresetDashes);
      });
      break;
    case El::custDash:
      line->dash.kind = element;
      line->dash.custDash = std::make_shared<CT_DashStopList>();
      m_currentObject = CurrentFrame().savedObject = line->dash.custDash.get();
      InstallChildHandler(Handler(&CImport::ReadDashStop), Handler(&CImport::RestoreParentHandler));
      break;
    case El::round:
    case El::bevel:
      line->join.kind = element;
      break;
    case El::miter:
      line->join.kind = element;
      ForEachAttribute(*this, [&](At id, std::u16string_view value) {
        int32_t lim = 0;
        // 800000 is a limit of 800 percent. A missing or negative limit leaves lim at -1 while the
        // join is still a miter.
        if (id == At::lim && ParseNonNegativeMeasure(value, lim)) line->join.lim = lim;
      });
      break;
    case El::headEnd: ReadLineEnd(*this, line->headEnd); break;
    case El::tailEnd: ReadLineEnd(*this, line->tailEnd); break;
    default: break;  // a:extLst and the rest are skipped
  }
}

void CImport::ReadDashStop() {
  auto* stops = Target<CT_DashStopList>(m_currentObject);
  if (!stops || DrawingElement(*this) != Id(El::ds)) return;
  DashStop stop;  // 0 for a missing or invalid value
  ForEachAttribute(*this, [&](At id, std::u16string_view value) {
    int32_t v = 0;
    // One parse serves both lengths, and v goes to d or sp according to the attribute. d="300000"
    // with sp="100000" is a dash of three line widths and a gap of one.
    if ((id == At::d || id == At::sp) && ParseNonNegativeMeasure(value, v)) (id == At::d ? stop.d : stop.sp) = v;
  });
  // Appended even when both lengths are 0, so the list has one entry for each ds, in document
  // order.
  stops->ds.push_back(stop);
}

}  // namespace kw
