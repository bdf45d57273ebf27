// The objects of a header or footer placed against the page: once a section's stories are
// laid out, each page object (a group with its members) is described for the header and
// footer placement with its reference areas, alignment, offsets and relative size, and
// the placement moves the page-level records of its pictures onto the page, measuring the
// header or footer text in the host where a position depends on it.
#include <algorithm>

#include "drawing/drawing_objects.h"
#include "host/host_messages.h"
#include "import/doc_data.h"
#include "import/header_footer_placement.h"
#include "import/import.h"
#include "import/import_section.h"

namespace kw {

namespace {

// The drawing object's horizontal reference as the placement codes it: the two
// side-dependent margins are numbered the other way round there.
int32_t HorizontalReference(int32_t code) noexcept {
  if (code == 6) return 7;  // outside margin
  if (code == 7) return 6;  // inside margin
  return code;
}

int32_t Align(int32_t code) noexcept { return code >= 0 && code <= 5 ? code : PlacedObject::kNone; }

PlacedObject Describe(const CFIShape& o) {
  PlacedObject p;
  p.left = o.left;
  p.top = o.top;
  p.right = o.right;
  p.bottom = o.bottom;
  p.horizontalReference = HorizontalReference(o.hRelativeFrom);
  p.verticalReference = o.vRelativeFrom;
  p.horizontalAlign = Align(o.hAlign);
  p.verticalAlign = Align(o.vAlign);
  p.offsetX = o.left;
  p.offsetY = o.top;
  p.horizontalPercent = o.hPct;
  p.verticalPercent = o.vPct;
  p.relativeWidth = o.widthPct;
  p.relativeHeight = o.heightPct;
  p.widthReference = o.widthRelativeFrom;
  p.heightReference = o.heightRelativeFrom;
  p.anchorPosition = o.anchorPosition;
  p.recordIndex = o.pageRecord;
  return p;
}

// A top-level page object with its members (their laid-out boxes), walked without
// recursion.
PlacedObject DescribeTree(const CFIShape& root) {
  PlacedObject top = Describe(root);
  struct Level {
    const CFIShape* node;
    PlacedObject* placed;
  };
  std::vector<Level> pending{{&root, &top}};
  while (!pending.empty()) {
    const Level level = pending.back();
    pending.pop_back();
    PlacedObject& parent = *level.placed;
    for (const auto& m : level.node->children) {
      if (!m || m->Has(CFIShape::kDropText)) continue;
      PlacedObject child;
      // Members were laid out into the page object's space: their boxes stand.
      child.left = m->left;
      child.top = m->top;
      child.right = m->right;
      child.bottom = m->bottom;
      child.recordIndex = m->pageRecord;
      child.anchorPosition = m->anchorPosition;
      parent.children.push_back(std::move(child));
    }
    // Children are kept by value: the member groups are entered once their vector is final.
    size_t i = 0;
    for (const auto& m : level.node->children) {
      if (!m || m->Has(CFIShape::kDropText)) continue;
      if (m->IsGroup()) pending.push_back({m.get(), &parent.children[i]});
      ++i;
    }
  }
  return top;
}

// The placement moves a page object with its members but writes only the object's own
// record: the records of the members (the pictures of a group) follow here, with their
// sizes where the object was scaled.
void UpdateMemberRecords(const PlacedObject& before, const PlacedObject& after, std::vector<std::vector<uint8_t>>& records) {
  std::vector<std::pair<const PlacedObject*, const PlacedObject*>> pending;
  for (size_t i = 0; i < after.children.size() && i < before.children.size(); ++i)
    pending.emplace_back(&before.children[i], &after.children[i]);
  while (!pending.empty()) {
    const auto [b, a] = pending.back();
    pending.pop_back();
    if (a->recordIndex != 0 && a->recordIndex <= records.size()) {
      std::vector<uint8_t>& r = records[a->recordIndex - 1];
      SetObjectRecordPosition(r, false, a->left);
      SetObjectRecordPosition(r, true, a->top);
      if (a->Width() != b->Width()) SetObjectRecordWidth(r, a->Width());
      if (a->Height() != b->Height()) SetObjectRecordHeight(r, a->Height());
    }
    for (size_t i = 0; i < a->children.size() && i < b->children.size(); ++i)
      pending.emplace_back(&b->children[i], &a->children[i]);
  }
}

}  // namespace

void CImport::PlacePageObjects(ImportSection& section, HostStoryKind headerKind, HostStoryKind footerKind) {
  std::vector<uint8_t> docRecord;
  bool haveRecord = false;
  auto story = [&](HostStoryKind kind, std::vector<PlacedObject>& objects) {
    const size_t k = static_cast<size_t>(kind);
    PlacementStory s;
    s.text = section.stories[k].empty() ? nullptr : section.stories[k].front().get();
    s.records = &section.objectLists[k];
    s.hasObjectsToPlace = (section.placementWord & StoryFlags(kind).text) != 0 && !section.pageObjects[k].empty();
    for (const auto& o : section.pageObjects[k])
      if (o) objects.push_back(DescribeTree(*o));
    s.objects = &objects;
    return s;
  };
  std::vector<PlacedObject> headerObjects, footerObjects;
  PlacementStory header = story(headerKind, headerObjects);
  PlacementStory footer = story(footerKind, footerObjects);
  if (!header.hasObjectsToPlace && !footer.hasObjectsToPlace) return;
  PlacementServices services;
  services.measure = [&](const TBlock& block, int32_t width) -> int32_t {
    if (m_hostWindow == 0 || block.bytes.Empty()) return 0;
    if (!haveRecord) {
      docRecord.assign(size_t{m_docData.RunningSize()} + 4, 0);
      ByteWriter w(docRecord.data(), docRecord.size());
      WriteDocData(m_docData, w);
      docRecord.erase(docRecord.begin(), docRecord.begin() + 4);
      haveRecord = true;
    }
    return MeasureBlockInHost(m_hostWindow, static_cast<uint16_t>(m_requestedVersion),
                              std::span<const uint8_t>(block.bytes.Data(), block.bytes.Size()), docRecord, width);
  };
  const std::vector<PlacedObject> headerBefore = headerObjects, footerBefore = footerObjects;
  PlaceHeaderFooterObjects(section, headerKind, header, footer, services);
  for (size_t i = 0; i < headerObjects.size(); ++i)
    UpdateMemberRecords(headerBefore[i], headerObjects[i], *header.records);
  for (size_t i = 0; i < footerObjects.size(); ++i)
    UpdateMemberRecords(footerBefore[i], footerObjects[i], *footer.records);
}

}  // namespace kw
