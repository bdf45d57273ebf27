/*
 * Settles which header and footer stories each section ends up with and adds up the sizes of the
 * section records. While parts are being read, HeaderFooterSharing::Settle tells the reader
 * whether a part must be read or an earlier section covers it, and Record notes the carrier
 * afterwards. AssembleSectionStories then walks the sections in order, hands on, inherits, links
 * or fills in stories, and stores the sizes. The stages share the flags in ImportSection:
 * effectiveStoryFlags also counts stories taken over or linked, beyond those in storyFlags. Links
 * are 1-based section numbers, with 0 for none.
 */
#include "import/story_assembly.h"

#include <algorithm>
#include <cstring>

#include "frame/error.h"
#include "host/host_records.h"

namespace kw {

namespace {

constexpr uint16_t kAnyStory = 0x8085;  // default and even headers and footers
const size_t kEmptyBlockSize = EmptyParagraphBlock().size();

const HostStoryFlags& Flags(HostStoryKind k) { return StoryFlags(k); }
size_t Index(HostStoryKind k) { return static_cast<size_t>(k); }

// Bytes an object list adds to its section record: its records and the u16 count.
uint32_t ObjectListSize(const ImportSection& s, HostStoryKind k) {
  // The count is paid for only when there are records: a list of 30 bytes adds 32, an empty one
  // adds 0.
  return s.objectLists[Index(k)].empty() ? 0 : s.objectListBytes[Index(k)] + 2;
}

void ClearStory(ImportSection& s, HostStoryKind k) {
  s.stories[Index(k)].clear();
  // Must come before the list is cleared, because ObjectListSize returns 0 for an empty list and
  // the section would keep the bytes.
  s.host.totalSize -= ObjectListSize(s, k);
  s.objectLists[Index(k)].clear();
  s.objectListBytes[Index(k)] = 0;
  s.pageObjects[Index(k)].clear();
  s.placementWord &= ~static_cast<uint32_t>(Flags(k).text);
}

// Adds an empty placeholder story of kind k to the section.
void AddPlaceholder(ImportSection& s, HostStoryKind k, uint64_t& size) {
  s.stories[Index(k)] = EmptyPlaceholderStory();
  // Added to the caller's running size and not to totalSize, which AssembleSectionStories
  // overwrites with that running size at the end of the section.
  size += kEmptyBlockSize;
  const uint16_t text = Flags(k).text;
  s.host.storyFlags |= text;
  s.effectiveStoryFlags |= text;
  s.placeholderFlags |= text;
}

// A first-page story of a section without a distinct first page moves to the nearest
// following section that has one, unless a section on the way carries its own.
void HandOnFirstPageStory(std::vector<ImportSection>& sections, size_t i, HostStoryKind k) {
  ImportSection& s = sections[i];
  const HostStoryFlags& f = Flags(k);
  const bool carries = (s.host.storyFlags & f.text) || !s.stories[Index(k)].empty() || !s.objectLists[Index(k)].empty();
  if (!carries) return;
  for (size_t j = i + 1; j < sections.size(); ++j) {
    ImportSection& t = sections[j];
    if ((t.host.storyFlags & f.text) || !t.stories[Index(k)].empty() || !t.objectLists[Index(k)].empty())
      break;  // has its own
    // If section 1 has a first-page header but no title page, section 2 has neither and section 3
    // has a title page, the story lands in section 3. Had section 2 its own story, the search
    // would have stopped there.
    if (t.flags & ImportSection::kTitlePage) {
      t.stories[Index(k)] = s.stories[Index(k)];
      t.host.storyFlags |= f.text;
      t.placementWord |= s.placementWord & f.text;
      if (!s.objectLists[Index(k)].empty()) {
        t.objectLists[Index(k)] = s.objectLists[Index(k)];
        t.pageObjects[Index(k)] = s.pageObjects[Index(k)];
        t.objectListBytes[Index(k)] = s.objectListBytes[Index(k)];
        // The target lies further on in the loop of AssembleSectionStories, which starts from this
        // total when it gets there.
        t.host.totalSize += ObjectListSize(t, k);
        t.host.storyFlags |= f.objectList;
      }
      break;
    }
  }
  // The source gives up the story even when no later section took it, since it shows no first page
  // of its own.
  ClearStory(s, k);
  s.host.storyFlags &= ~(f.text | f.objectList);
  s.effectiveStoryFlags &= ~(f.text | f.objectList);
  s.host.sectionFlags &= ~f.takenOver;
  SetStoryLink(s, k, 0);
}

// Default (and even-page) stories apply on from the last section that carried one.
void Inherit(ImportSection& s, HostStoryKind k, uint32_t& lastCarrier) {
  const HostStoryFlags& f = Flags(k);
  // lastCarrier is 0 until some section carries the story. A story that Settle already marked as
  // effective is left alone, so its link is not joined by a taken-over flag.
  if (s.host.storyFlags & f.text) {
    lastCarrier = s.number;
  } else if (lastCarrier != 0 && !(s.effectiveStoryFlags & f.text)) {
    s.host.sectionFlags |= f.takenOver;
    s.effectiveStoryFlags |= f.text;
  }
}

// Makes both kinds effective or neither, by giving the missing one an empty story. It has to
// follow Inherit for both kinds, or a story about to be inherited would be replaced by a
// placeholder.
void CompletePair(ImportSection& s, HostStoryKind defaultKind, HostStoryKind evenKind, uint64_t& size) {
  const bool hasDefault = s.effectiveStoryFlags & Flags(defaultKind).text;
  const bool hasEven = s.effectiveStoryFlags & Flags(evenKind).text;
  if (hasDefault && !hasEven) AddPlaceholder(s, evenKind, size);
  else if (hasEven && !hasDefault) AddPlaceholder(s, defaultKind, size);
}

void InheritFirstPage(std::vector<ImportSection>& sections, size_t i, HostStoryKind k, uint32_t& remembered,
                      uint64_t& size) {
  ImportSection& s = sections[i];
  const HostStoryFlags& f = Flags(k);
  if (s.host.storyFlags & f.text) {
    remembered = s.number;
    return;
  }
  if (remembered == 0) return;
  if (s.effectiveStoryFlags & f.text) {
    // remembered is a 1-based number and i a 0-based index, so they are equal when the remembered
    // section directly precedes this one. At i = 2, remembered 2 means the second section; raising
    // it to 3 makes this section the one that the next can take over from.
    if ((s.host.sectionFlags & f.takenOver) && remembered == i) ++remembered;
    return;
  }
  s.effectiveStoryFlags |= f.text;
  if (remembered == i) {  // the immediately preceding section
    s.host.sectionFlags |= f.takenOver;
    ++remembered;
  } else if (sections[remembered - 1].placeholderFlags & f.text) {
    // An empty story is made anew and not linked to, and this section becomes the remembered one.
    AddPlaceholder(s, k, size);
    remembered = s.number;
  } else {
    // remembered stays as it is, so the next title-page section without a story of its own refers
    // to the same section.
    SetStoryLink(s, k, remembered);
  }
}

}  // namespace

uint32_t StoryLink(const ImportSection& s, HostStoryKind k) {
  switch (k) {
    case HostStoryKind::kEvenHeader: return s.evenLinks[0];
    case HostStoryKind::kEvenFooter: return s.evenLinks[1];
    case HostStoryKind::kDefaultHeader: return s.host.links[0];
    case HostStoryKind::kFirstHeader: return s.host.links[1];
    case HostStoryKind::kDefaultFooter: return s.host.links[2];
    case HostStoryKind::kFirstFooter: return s.host.links[3];
  }
  return 0;
}

void SetStoryLink(ImportSection& s, HostStoryKind k, uint32_t n) {
  // Capped to the width of the field: cut to 16 bits, 65536 would become 0 and read as no link.
  const uint16_t v = static_cast<uint16_t>(std::min<uint32_t>(n, 0xFFFF));
  switch (k) {
    case HostStoryKind::kEvenHeader: s.evenLinks[0] = v; break;
    case HostStoryKind::kEvenFooter: s.evenLinks[1] = v; break;
    case HostStoryKind::kDefaultHeader: s.host.links[0] = v; break;
    case HostStoryKind::kFirstHeader: s.host.links[1] = v; break;
    case HostStoryKind::kDefaultFooter: s.host.links[2] = v; break;
    case HostStoryKind::kFirstFooter: s.host.links[3] = v; break;
  }
}

// Builds a new block on each call, so sections do not share the bytes of their placeholders.
TBlockList EmptyPlaceholderStory() {
  auto block = std::make_shared<TBlock>();
  const auto bytes = EmptyParagraphBlock();
  uint8_t* p = block->bytes.Resize(static_cast<uint32_t>(bytes.size()));
  std::memcpy(p, bytes.data(), bytes.size());
  return TBlockList{block};
}

// Decides how section si gets the part it names. kNothing means there is no part to use here,
// kShared that an earlier section supplies it through a link or the taken-over flag, and kRead
// that the caller must read it. Earlier sections must already be settled and recorded.
HeaderFooterSharing::Action HeaderFooterSharing::Settle(std::vector<ImportSection>& sections, size_t si,
                                                         HostStoryKind k) {
  ImportSection& s = sections[si];
  const size_t ki = Index(k);
  const std::u16string& name = s.storyParts[ki];
  if (name.empty()) return Action::kNothing;
  const bool firstPageKind = k == HostStoryKind::kFirstHeader || k == HostStoryKind::kFirstFooter;
  if (firstPageKind && !(s.flags & ImportSection::kTitlePage)) {
    // The name moves one section at a time: when the next section is settled it passes the name on
    // again if it has no title page either. A section that names its own part keeps it, and after
    // the last section the name is dropped.
    if (si + 1 < sections.size() && sections[si + 1].storyParts[ki].empty()) sections[si + 1].storyParts[ki] = name;
    s.storyParts[ki].clear();
    return Action::kNothing;
  }
  const HostStoryFlags& f = Flags(k);
  bool settled = false;
  // The immediately preceding section first: it may pass on what it inherited itself.
  if (si > 0 && sections[si - 1].storyParts[ki] == name) {
    const ImportSection& p = sections[si - 1];
    if (StoryLink(p, k) != 0) {
      // The predecessor's link is copied, not its number, so the link leads straight to the
      // section it refers to and no chain of links builds up.
      SetStoryLink(s, k, StoryLink(p, k));
      settled = true;
    } else if ((p.host.sectionFlags & f.takenOver) || (p.host.storyFlags & f.text)) {
      s.host.sectionFlags |= f.takenOver;
      settled = true;
    }
  }
  if (!settled) {
    // Otherwise the nearest earlier section with that part that links it or carries it.
    auto it = m_lastCarrier[ki].find(name);
    if (it != m_lastCarrier[ki].end() && it->second + 1 < si + 1) {
      const ImportSection& p = sections[it->second];
      if (StoryLink(p, k) != 0) SetStoryLink(s, k, StoryLink(p, k));
      else SetStoryLink(s, k, p.number);
      settled = true;
    }
  }
  if (!settled) return Action::kRead;
  // Tells the inheritance steps of AssembleSectionStories that this story is already provided for.
  s.effectiveStoryFlags |= f.text;
  return Action::kShared;
}

// To be called after the part was read, because the read sets the story flag tested here. A
// section that merely took the story over is not noted, so the map keeps pointing to one that
// links or carries it.
void HeaderFooterSharing::Record(const std::vector<ImportSection>& sections, size_t si, HostStoryKind k) {
  const ImportSection& s = sections[si];
  const size_t ki = Index(k);
  if (s.storyParts[ki].empty()) return;
  if (StoryLink(s, k) != 0 || (s.host.storyFlags & Flags(k).text)) m_lastCarrier[ki][s.storyParts[ki]] = si;
}

// Completes the sections in one forward pass and returns their total size. Within a section the
// order matters: first-page stories are handed on before sizes are counted, inheritance needs the
// final story flags, and the title-page step needs the default and even stories settled. Without a
// layout hook the blocks' own sizes are added up.
uint32_t AssembleSectionStories(std::vector<ImportSection>& sections, bool evenAndOddHeaders,
                                const StoryAssemblyHooks& hooks) {
  uint64_t total = 0;
  uint32_t lastDefaultHeader = 0, lastDefaultFooter = 0, lastEvenHeader = 0, lastEvenFooter = 0;
  uint32_t firstHeader = 0, firstFooter = 0;
  for (size_t i = 0; i < sections.size(); ++i) {
    ImportSection& s = sections[i];
    if (!(s.flags & ImportSection::kTitlePage)) {
      HandOnFirstPageStory(sections, i, HostStoryKind::kFirstHeader);
      HandOnFirstPageStory(sections, i, HostStoryKind::kFirstFooter);
    }
    uint64_t size = s.host.totalSize;
    for (size_t k = 0; k < kHostStoryKindCount; ++k) {
      if (s.stories[k].empty()) continue;
      if (hooks.layoutStory) {
        // Page-level records the layout adds grow the section record as they are added.
        const uint32_t before = s.host.totalSize;
        size += hooks.layoutStory(s.stories[k], s, static_cast<HostStoryKind>(k));
        // size was taken from totalSize before the layout, so growth is added separately. If
        // totalSize goes from 100 to 130 and the layout returns 500, size becomes 100 + 500 + 30 =
        // 630.
        size += s.host.totalSize - before;
      } else {
        for (const auto& b : s.stories[k]) size += b ? b->ByteSize() : 0;
      }
      s.host.storyFlags |= Flags(static_cast<HostStoryKind>(k)).text;
    }
    if ((s.placementWord & 0x808F) && hooks.placeObjects) {
      hooks.placeObjects(s, HostStoryKind::kFirstHeader, HostStoryKind::kFirstFooter);
      hooks.placeObjects(s, HostStoryKind::kDefaultHeader, HostStoryKind::kDefaultFooter);
      hooks.placeObjects(s, HostStoryKind::kEvenHeader, HostStoryKind::kEvenFooter);
    }
    s.effectiveStoryFlags |= s.host.storyFlags;
    Inherit(s, HostStoryKind::kDefaultHeader, lastDefaultHeader);
    Inherit(s, HostStoryKind::kDefaultFooter, lastDefaultFooter);
    if (evenAndOddHeaders) {
      Inherit(s, HostStoryKind::kEvenHeader, lastEvenHeader);
      Inherit(s, HostStoryKind::kEvenFooter, lastEvenFooter);
      CompletePair(s, HostStoryKind::kDefaultHeader, HostStoryKind::kEvenHeader, size);
      CompletePair(s, HostStoryKind::kDefaultFooter, HostStoryKind::kEvenFooter, size);
    }
    if (s.flags & ImportSection::kTitlePage) {
      InheritFirstPage(sections, i, HostStoryKind::kFirstHeader, firstHeader, size);
      InheritFirstPage(sections, i, HostStoryKind::kFirstFooter, firstFooter, size);
      const uint16_t eff = s.effectiveStoryFlags;
      if (eff & kAnyStory) {
        // A title page without its own first-page story gets an empty one where a default or even
        // story is in effect. With eff 0x0001 only the header is added; with 0x0005 both header
        // and footer are.
        if (!(eff & 0x0002) && (eff & (0x0001 | 0x0080))) AddPlaceholder(s, HostStoryKind::kFirstHeader, size);
        if (!(eff & 0x0008) && (eff & (0x0004 | 0x8000))) AddPlaceholder(s, HostStoryKind::kFirstFooter, size);
      }
    }
    // The even-page stories travel behind a u16 link.
    if ((s.host.storyFlags & 0x0080) || s.evenLinks[0] != 0) {
      // The flag is set for a link alone too, since the two bytes are counted in either case.
      s.host.storyFlags |= 0x0080;
      size += 2;
    }
    if ((s.host.storyFlags & 0x8000) || s.evenLinks[1] != 0) {
      s.host.storyFlags |= 0x8000;
      size += 2;
    }
    // The sum is kept in 64 bits and tested before it is narrowed, so an oversized section raises
    // an error and does not wrap around.
    if (size > 0xFFFFFFFFull) ThrowError(err::kInconsistentData);
    s.host.totalSize = static_cast<uint32_t>(size);
    total += size;
  }
  if (!sections.empty()) sections.front().host.sectionFlags |= secrec::kFirstSectionTakenOver;
  // Sections that fit one by one can still exceed 32 bits together.
  if (total > 0xFFFFFFFFull) ThrowError(err::kInconsistentData);
  return static_cast<uint32_t>(total);
}

}  // namespace kw
