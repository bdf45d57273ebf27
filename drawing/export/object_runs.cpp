// The runs of objects: the body writer asks for the next object of a list at a U+0001 or
// after a paragraph's properties, and the object is written as w:drawing (a picture, or a
// chart, barcode or stored drawing shown by its picture); the z-order ranks of anchored
// objects are assigned once, at the end of the object pass.
#include <algorithm>
#include <string>

#include "drawing/export/object_export_state.h"
#include "drawing/export/stored_drawing_export.h"
#include "export/export.h"
#include "export/wml_out.h"
#include "frame/error.h"
#include "package/content_types.h"
#include "package/wml_package.h"
#include "util/formatters.h"
#include "util/value_parsers.h"
#include "xml/dom_attributes.h"
#include "xml/wml_dom_node.h"

namespace kw {

namespace {

// An inch is 1440 twips or 914400 EMU, and 914400 / 1440 = 635, so the factor is exact and no
// conversion rounds.
constexpr int64_t kEmuPerTwip = 635;
constexpr std::u16string_view kMarkupExtensionUri[2] = {u"{85D670A6-A591-439A-A43B-84359350AC5E}",
                                                        u"{A2A0BA46-8DB7-4952-BFCE-B747086F0524}"};

// Local names such as ext and cNvPr exist in several DrawingML namespaces, so each of these
// helpers binds its elements to one of them.
CWmlDomNode* AddWp(CWmlDomNode* parent, El e) { return wml::AddNs(parent, e, Ns::WordprocessingDrawing); }
CWmlDomNode* AddA(CWmlDomNode* parent, El e) { return wml::AddNs(parent, e, Ns::DrawingMain); }
CWmlDomNode* AddPic(CWmlDomNode* parent, El e) { return wml::AddNs(parent, e, Ns::Picture); }

void Attr(CWmlDomNode* node, AttrName name, std::u16string_view value) { SetAttributeString(node, name, value); }
void AttrInt(CWmlDomNode* node, AttrName name, int64_t value) { SetAttributeInt64(ElementOf(node), name, value); }


// A scale of 0 acts like 100, so it cannot shrink an object to nothing. 1440 at a scale of 50
// gives 720; a scaled result below zero becomes 0.
int32_t Scaled(int32_t size, uint16_t scale) {
  if (scale == 0 || scale == 100) return size;
  const int32_t v = MulDiv(size, scale, 100);
  return v < 0 ? 0 : v;
}

// The product needs 64 bits: in 32 bits it would overflow above 3381864 twips.
int64_t Emu(int64_t twips) { return twips * kEmuPerTwip; }

// The digits and the minus sign are ASCII, so each char widens to one UTF-16 unit unchanged.
std::u16string Decimal(int64_t v) {
  const std::string digits = std::to_string(v);
  return std::u16string(digits.begin(), digits.end());
}

// Stable: key 0, then keys > 0 ascending, then keys < 0 ascending.
void SortMainGroup(std::vector<ExportObject*>& group) {
  // Keys 5, -3, 0, 2, -1 come out as 0, 2, 5, -3, -1.
  auto rank = [](const ExportObject* o) {
    const int32_t k = o->description.zOrder;
    return k == 0 ? 0 : k > 0 ? 1 : 2;
  };
  std::stable_sort(group.begin(), group.end(), [&](const ExportObject* a, const ExportObject* b) {
    const int ra = rank(a), rb = rank(b);
    if (ra != rb) return ra < rb;
    // Two objects of key 0 compare as equal, so the stable sort leaves them in list order.
    return ra != 0 && a->description.zOrder < b->description.zOrder;
  });
}

// Key 0 moves to the front across the stories; after it, each run of neighbours with the same
// story index and kind is sorted on its own. The runs themselves are not reordered, so objects of
// one story are sorted together only where they stand side by side.
void SortStoryGroup(std::vector<ExportObject*>& group) {
  std::stable_partition(group.begin(), group.end(), [](const ExportObject* o) { return o->description.zOrder == 0; });
  auto run = std::find_if(group.begin(), group.end(), [](const ExportObject* o) { return o->description.zOrder != 0; });
  while (run != group.end()) {
    // The first object of a run matches itself, so the end lies at least one further and the loop
    // advances.
    auto end = std::find_if(run, group.end(), [&](const ExportObject* o) {
      return o->storyIndex != (*run)->storyIndex || o->storyKind != (*run)->storyKind;
    });
    std::stable_sort(run, end, [](const ExportObject* a, const ExportObject* b) {
      const int32_t ka = a->description.zOrder, kb = b->description.zOrder;
      // The zeros are already in front, so only the sign matters here: positive keys precede
      // negative ones, and each sign is in ascending order.
      const bool na = ka < 0, nb = kb < 0;
      if (na != nb) return !na;
      return ka < kb;
    });
    run = end;
  }
}

// The step counter moves only for numbered objects, so a key of 0 leaves no gap and that object
// keeps the zOrder it had. From 0x0F0003FF the first two numbered objects get 0x0F0003FF and
// 0x0F0007FF.
void NumberGroup(const std::vector<ExportObject*>& group, uint32_t first) {
  uint32_t k = 0;
  for (ExportObject* o : group)
    if (o->description.zOrder != 0) o->zOrder = static_cast<int32_t>(first + 1024u * k++);
}

}  // namespace

// The ranks follow the order of the vectors, so sorting must come before numbering. The two bases
// differ by one and the step is 1024, so no rank occurs in both groups.
void AssignZOrderRanks(std::vector<ExportObject*>& stories, std::vector<ExportObject*>& main) {
  if (main.size() >= 2) SortMainGroup(main);
  if (stories.size() >= 2) SortStoryGroup(stories);
  NumberGroup(stories, 0x0F000400u);
  NumberGroup(main, 0x0F0003FFu);
}

// The sorting works on separate vectors of raw pointers. The owning lists keep their order, which
// the cursors rely on when they hand out the objects.
void CExport::AssignZOrder() {
  if (!(m_flags & expflag::kZOrder)) return;
  std::vector<ExportObject*> stories, main;
  for (auto& o : m_objects.lists[static_cast<size_t>(ObjectList::kStoriesAnchored)]) stories.push_back(o.get());
  for (auto& o : m_objects.lists[static_cast<size_t>(ObjectList::kMainAnchored)]) main.push_back(o.get());
  // The page-level frame is not in a list, yet it has to be ranked among the main text's anchored
  // objects.
  if (m_objects.pageFrame) main.push_back(m_objects.pageFrame.get());
  if (stories.empty() && main.empty()) return;
  AssignZOrderRanks(stories, main);
}

// Returns the list and, through cursor, the stored position of its next object. Callers advance
// that position itself, so writing, skipping and ending a story go on from the same place. A
// listKind of 0 means the main text, another value the other stories; a nested exporter ignores
// it.
std::vector<std::unique_ptr<ExportObject>>& CExport::ObjectListOf(int listKind, bool anchored, size_t*& cursor) {
  if (m_frame) {
    // A nested exporter takes the objects of its frame's text.
    cursor = &m_frame->childCursors[anchored ? 1 : 0];
    return m_frame->children[anchored ? 1 : 0];
  }
  const ObjectList list = listKind == 0 ? (anchored ? ObjectList::kMainAnchored : ObjectList::kMainInline)
                                        : (anchored ? ObjectList::kStoriesAnchored : ObjectList::kStoriesInline);
  cursor = &m_objects.cursors[static_cast<size_t>(list)];
  return m_objects.lists[static_cast<size_t>(list)];
}

bool CExport::InCurrentStory(const ExportObject& o) const noexcept {
  return o.storyIndex == m_objectStoryIndex && o.storyKind == m_objectStoryKind;
}

// Returns 0 and writes nothing when the list is used up or its next object belongs to another
// story. Otherwise it returns 1, also for a kind that the switch does not write.
int CExport::WriteNextObject(CWmlDomNode* parent, int listKind, bool anchored) {
  size_t* cursor = nullptr;
  auto& list = ObjectListOf(listKind, anchored, cursor);
  if (*cursor >= list.size() || !InCurrentStory(*list[*cursor])) return 0;
  // The cursor moves on before the object is written, so a call made during the writing meets the
  // following object and not this one again.
  ExportObject& object = *list[(*cursor)++];
  bool ok = true;
  switch (object.kind) {
    case ExportObjectKind::kDrawing: ok = WriteDrawingObject(parent, object); break;
    case ExportObjectKind::kOle: ok = WriteOleObject(parent, object); break;
    case ExportObjectKind::kTextFrame: ok = WriteTextFrame(parent, object); break;
    default: break;
  }
  // A writer may have added nodes before it returned false, so the export ends with an error and
  // does not go on with half an object.
  if (!ok) ThrowError(err::kInternal);
  return 1;
}

// Consumes an inline object without writing it, so that the next one asked for is again the one
// that belongs to its place in the text.
void CExport::SkipNextObject(int listKind) {
  size_t* cursor = nullptr;
  auto& list = ObjectListOf(listKind, false, cursor);
  if (*cursor < list.size() && InCurrentStory(*list[*cursor])) ++*cursor;
}

void CExport::WriteParagraphObjects(CWmlDomNode* paragraph, int listKind) {
  // The page-level frame goes into the main story's first paragraph.
  if (listKind == 0 && !m_frame && m_storyKind == kStoryMain && m_objects.pageFrame && !m_pageFrameWritten)
    WritePageFrame(paragraph);
  size_t* cursor = nullptr;
  auto& list = ObjectListOf(listKind, true, cursor);
  // The loop stops at the first object that is not due, so the objects behind it wait as well and
  // the list order is kept.
  while (*cursor < list.size()) {
    const ExportObject& next = *list[*cursor];
    if (!InCurrentStory(next)) break;
    // Records of a story's own list belong to its first paragraph; a block's records to
    // the paragraph that holds their anchor (one whose anchor lay before is overdue).
    const bool due = next.blockIndex == 0 || next.blockIndex < m_blockIndex ||
                     (next.blockIndex == m_blockIndex && next.description.anchorPosition <= m_paraLast);
    // With m_paraLast at 120, an anchor at 118 in the same block is due, while one at 121 waits
    // for a later paragraph.
    if (!due) break;
    WriteNextObject(paragraph, listKind, true);
  }
}

// Without this step a leftover object would stay next in its list, InCurrentStory would refuse it
// in the following story, and the objects behind it would not be written.
void CExport::EndStoryObjects(int listKind) {
  // Objects the story's text did not reach are not written into the next story.
  for (bool anchored : {false, true}) {
    size_t* cursor = nullptr;
    auto& list = ObjectListOf(listKind, anchored, cursor);
    while (*cursor < list.size() && InCurrentStory(*list[*cursor])) ++*cursor;
  }
}

// For a parent without an extension list. A converted drawing already has one, so that path calls
// the entry writer directly.
void CExport::WriteObjectExtension(CWmlDomNode* parent, const ExportObject& object, int index, bool writeId,
                                   bool writePict) {
  WriteObjectExtensionEntry(AddA(parent, El::extLst), object, index, writeId, writePict);
}

// An index of 0 picks the first URI, another value the second. The two switches choose which
// relationship id is repeated here: number 1 leads to the object's data, number 0 to its picture.
// An id of 0 means that there is no relationship, and no attribute is written.
void CExport::WriteObjectExtensionEntry(CWmlDomNode* extensionList, const ExportObject& object, int index,
                                        bool writeId, bool writePict) {
  CWmlDomNode* ext = AddA(extensionList, El::ext);
  if (!ext) ThrowError(err::kWrite);
  Attr(ext, At::uri, kMarkupExtensionUri[index == 0 ? 0 : 1]);
  CWmlDomNode* markup = wml::AddNs(ext, El::MarkupObject, Ns::Qx1900);
  switch (object.hostKind) {
    case MarkupKind::kBarcode: SetPrefixedAttributeString(markup, At::val, u"qx19", u"barcode"); break;
    case MarkupKind::kChart: SetPrefixedAttributeString(markup, At::val, u"qx19", u"chart"); break;
    case MarkupKind::kDrawing: SetPrefixedAttributeString(markup, At::val, u"qx23", u"drawing"); break;
    default: break;
  }
  // Version 100 is left out, so a missing attribute stands for 100.
  if (object.markupVersion != 100)
    SetPrefixedAttributeString(markup, At::version, u"qx19", FormatUnsigned(object.markupVersion));
  if (writeId && object.relationships.Id(1) != 0)
    SetPrefixedAttributeString(markup, At::id, u"r", object.relationships.IdText(1));
  if (writePict && object.relationships.Id(0) != 0)
    SetPrefixedAttributeString(markup, At::pict, u"qx23", object.relationships.IdText(0));
}

// Enters the object's relationship numbers, which are already fixed, in the part that owns the
// node. A number the part already has is left alone, so a second call for the same part adds no
// duplicate.
bool CExport::AddObjectRelationships(CWmlDomNode* node, const ExportObject& object) {
  CWmlPackagePart* part = node ? node->OwningPart() : nullptr;
  if (!part) return false;
  // Both slots are read below. A shorter owner raises an exception, while a relationship that
  // cannot be added returns false.
  if (object.relationships.Count() < 2) throw CFRIdOwner::ErrBadIDIndex();
  const uint32_t xml = object.relationships.Id(1);
  if (xml != 0 && !part->HasRelationshipNumber(xml)) {
    const auto type = object.kind == ExportObjectKind::kOle ? RelationshipType::OleObject : RelationshipType::CustomXml;
    const PackageUri& target = object.kind == ExportObjectKind::kOle ? object.embeddingPart : object.xmlPart;
    if (!part->AddRelationship(target, TargetMode::kInternal, static_cast<int32_t>(type), xml)) return false;
  }
  const uint32_t picture = object.relationships.Id(0);
  if (picture != 0 && !part->HasRelationshipNumber(picture)) {
    // WriteDrawingObject makes the same test on linkText to choose between the link and embed
    // attributes. The two tests must agree, or the blip would point to a relationship of the wrong
    // mode.
    const TargetMode mode = object.linkText.empty() ? TargetMode::kInternal : TargetMode::kExternal;
    if (!part->AddRelationship(object.picturePart, mode, static_cast<int32_t>(RelationshipType::Image), picture))
      return false;
  }
  return true;
}

bool CExport::WriteDrawingObject(CWmlDomNode* paragraph, ExportObject& object) {
  const HostDrawingDescription& d = object.description;
  const bool inlineForm = object.headForm == HeadForm::kInline;
  // A stored drawing is written as DrawingML when its markup loads and converts (checked
  // first, so that nothing of a failed attempt is written); else as its picture.
  LoadedStoredDrawing stored;
  bool converted = false;
  if (object.hostKind == MarkupKind::kDrawing && !object.recordBody.empty() && LoadStoredDrawing(object.recordBody, stored)) {
    StoredDrawingNames check;
    // Without an output node the converter only checks: it creates no nodes and takes no ids.
    converted = ConvertStoredDrawing(stored, nullptr, check, nullptr);
  }
  int64_t cx = Emu(Scaled(d.width, d.scaleX));
  int64_t cy = Emu(Scaled(d.height, d.scaleY));
  int64_t x = 0, y = 0;
  // In the list form the position is used as it stands; in the other forms the left and top
  // distances are added to it.
  if (object.headForm == HeadForm::kList) {
    x = Emu(d.x);
    y = Emu(d.y);
  } else {
    x = Emu(int64_t{d.distances[0]} + d.x);
    y = Emu(int64_t{d.distances[1]} + d.y);
  }
  // The shape's own extent replaces the described size, and its offset moves into the frame's
  // position. The converter writes the root's offset as 0, 0, so the shift is not applied twice.
  if (converted && stored.kind == StoredDrawingRoot::kShape) {
    int64_t offX = 0, offY = 0;
    ReadStoredShapeTransform(*stored.root, cx, cy, offX, offY);
    x += offX;
    y += offY;
  } else if (converted && stored.kind == StoredDrawingRoot::kCanvas) {
    int32_t outline = 0;
    ReadStoredCanvasOutline(*stored.root, outline);
    // The frame loses the outline's width and moves in by half of it: an outline of 12700 takes
    // 12700 off cx and cy and adds 6350 to x and y. A canvas thinner than its outline gets size 0,
    // not a negative one.
    if (outline > 0) {
      cx = std::max<int64_t>(cx - outline, 0);
      cy = std::max<int64_t>(cy - outline, 0);
      x += outline / 2;
      y += outline / 2;
    }
  }
  // This comes before the first node is made, so a failure here leaves no partial run in the
  // paragraph.
  if (!AddObjectRelationships(paragraph, object)) return false;

  CWmlDomNode* run = inlineForm ? StartRun(paragraph) : wml::Add(paragraph, El::r);
  CWmlDomNode* container = run;
  if (converted) {
    CWmlDomNode* choice =
        wml::AddNs(wml::AddNs(run, El::AlternateContent, Ns::MarkupCompatibility), El::Choice, Ns::MarkupCompatibility);
    // Requires names the prefix of the namespace used inside, so that a reader which does not
    // understand it can pass over the choice.
    Attr(choice, At::Requires, stored.prefix);
    container = choice;
  }
  CWmlDomNode* drawing = wml::Add(container, El::drawing);
  CWmlDomNode* frame = AddWp(drawing, inlineForm ? El::inline_ : El::anchor);
  if (!frame) return false;
  // The distances are stored as left, top, right, bottom, hence the indexes 1, 3, 0, 2.
  AttrInt(frame, At::distT, Emu(d.distances[1]));
  AttrInt(frame, At::distB, Emu(d.distances[3]));
  AttrInt(frame, At::distL, Emu(d.distances[0]));
  AttrInt(frame, At::distR, Emu(d.distances[2]));
  if (!inlineForm) {
    const bool ranked = (m_flags & expflag::kZOrder) != 0;
    // With the flag set, AssignZOrder must have run before. Without it the height comes from a
    // counter of the root exporter, so that nested exporters continue the same sequence.
    const int64_t relativeHeight = ranked ? int64_t{object.zOrder} : int64_t{m_root->m_objects.anchorZ++};
    const bool behind = ranked ? d.zOrder < 0 : (d.flags & drawflag::kBehindText) != 0;
    Attr(frame, At::simplePos, u"0");
    AttrInt(frame, At::relativeHeight, relativeHeight < 0 ? 0 : relativeHeight);
    Attr(frame, At::behindDoc, behind ? u"1" : u"0");
    Attr(frame, At::locked, (d.flags & drawflag::kNoMove) ? u"1" : u"0");
    Attr(frame, At::layoutInCell, u"1");
    Attr(frame, At::allowOverlap, u"1");
    Attr(frame, At::hidden, (d.flags & drawflag::kHidden) ? u"true" : u"false");
    CWmlDomNode* simple = AddWp(frame, El::simplePos);
    Attr(simple, At::x, u"0");
    Attr(simple, At::y, u"0");
    const bool onPage = object.headForm == HeadForm::kList;
    CWmlDomNode* h = AddWp(frame, El::positionH);
    Attr(h, At::relativeFrom, onPage ? u"margin" : u"column");
    // positionH holds either an alignment or an offset, so x is dropped when an alignment flag is
    // set. Center is tested before left, and right is what remains.
    if (d.flags & drawflag::kAlignMask) {
      const std::u16string_view align = (d.flags & drawflag::kAlignCenter) ? u"center"
                                        : (d.flags & drawflag::kAlignLeft) ? u"left"
                                                                          : u"right";
      wml::SetText(AddWp(h, El::align), align);
    } else {
      wml::SetText(AddWp(h, El::posOffset), Decimal(x));
    }
    CWmlDomNode* v = AddWp(frame, El::positionV);
    Attr(v, At::relativeFrom, onPage ? u"page" : u"paragraph");
    wml::SetText(AddWp(v, El::posOffset), Decimal(y));
  }
  CWmlDomNode* extent = AddWp(frame, El::extent);
  AttrInt(extent, At::cx, cx);
  AttrInt(extent, At::cy, cy);
  if (!inlineForm) {
    // The schema fixes the order of the children: the wrap element stands between extent and
    // docPr, and an inline frame has none.
    if (d.wrap == 2) {
      AddWp(frame, El::wrapTopAndBottom);
    } else if (d.wrap == 3) {
      Attr(AddWp(frame, El::wrapSquare), At::wrapText, u"bothSides");
    } else {
      AddWp(frame, El::wrapNone);
    }
  }
  CWmlDomNode* docPr = AddWp(frame, El::docPr);
  AttrInt(docPr, At::id, object.objectId);
  const UniqueStringTable& names = m_root->m_objectNames;
  // Ids in the table start at 1. An id outside it gives an empty name, which is still written
  // because docPr must have the attribute.
  Attr(docPr, At::name, object.objectId >= 1 && object.objectId <= names.Count() ? names.At(object.objectId)
                                                                                 : std::u16string_view());
  if (!object.linkText.empty()) Attr(docPr, At::descr, object.linkText);

  CWmlDomNode* graphicData = AddA(AddA(frame, El::graphic), El::graphicData);
  if (converted) {
    // This second pass writes. It uses the root exporter's table and counter, which nested
    // exporters share, and passes objectId so that a root shape or group repeats the id of docPr.
    StoredDrawingNames names;
    names.names = &m_root->m_objectNames;
    names.counter = &m_root->m_objects.objectIdCounter;
    names.objectId = object.objectId;
    CWmlDomNode* extensionList = nullptr;
    if (!ConvertStoredDrawing(stored, graphicData, names, &extensionList)) return false;
    // No blip is written in this form, so the extension carries the picture's relationship id. The
    // picture form below has it in the blip and puts the data's id in its extension.
    WriteObjectExtensionEntry(extensionList, object, 1, false, true);
    return true;
  }
  Attr(graphicData, At::uri, NamespaceUri(Ns::Picture));
  CWmlDomNode* pic = AddPic(graphicData, El::pic);
  CWmlDomNode* nvPicPr = AddPic(pic, El::nvPicPr);
  CWmlDomNode* cNvPr = AddPic(nvPicPr, El::cNvPr);
  Attr(cNvPr, At::id, u"0");
  // An embedded picture with object id 7 is named Image 7; a linked one takes its file's name.
  Attr(cNvPr, At::name, object.linkText.empty() ? u"Image " + FormatUnsigned(object.objectId) : GetLinkFileName(object));
  CWmlDomNode* cNvPicPr = AddPic(nvPicPr, El::cNvPicPr);
  if (d.flags & (drawflag::kNoMove | drawflag::kNoResize)) {
    CWmlDomNode* locks = AddA(cNvPicPr, El::picLocks);
    if (d.flags & drawflag::kNoMove) Attr(locks, At::noMove, u"1");
    if (d.flags & drawflag::kNoResize) Attr(locks, At::noResize, u"1");
  }
  if (!object.recordBody.empty()) WriteObjectExtension(cNvPicPr, object, 0, true, false);
  CWmlDomNode* blipFill = AddPic(pic, El::blipFill);
  CWmlDomNode* blip = AddA(blipFill, El::blip);
  if (object.relationships.Id(0) != 0)
    SetPrefixedAttributeString(blip, object.linkText.empty() ? At::embed : At::link, u"r",
                               object.relationships.IdText(0));
  AddA(AddA(blipFill, El::stretch), El::fillRect);
  CWmlDomNode* spPr = AddPic(pic, El::spPr);
  CWmlDomNode* xfrm = AddA(spPr, El::xfrm);
  // The frame already carries the position, so the inner offset is zero and the inner extent
  // repeats the frame's size.
  CWmlDomNode* off = AddA(xfrm, El::off);
  Attr(off, At::x, u"0");
  Attr(off, At::y, u"0");
  CWmlDomNode* ext = AddA(xfrm, El::ext);
  AttrInt(ext, At::cx, cx);
  AttrInt(ext, At::cy, cy);
  CWmlDomNode* geometry = AddA(spPr, El::prstGeom);
  Attr(geometry, At::prst, u"rect");
  AddA(geometry, El::avLst);
  return true;
}

}  // namespace kw
