// Header and footer stories across sections: which part is read and which is shared, and
// the assembly with first-page hand-on, inheritance and empty placeholders.
#include "import/story_assembly.h"

#include <gtest/gtest.h>

#include <chrono>

#include "host/host_records.h"

namespace kw {
namespace {

using K = HostStoryKind;

// Section numbers start at 1 while the vector's indexes start at 0; the links checked below hold
// numbers, so v[0] is named by link 1.
std::vector<ImportSection> Sections(size_t n) {
  std::vector<ImportSection> v(n);
  for (size_t i = 0; i < n; ++i) {
    v[i].number = static_cast<uint32_t>(i + 1);
    v[i].Finish(6);
  }
  return v;
}

// What the header pass does after reading a part with content.
void ReadWithContent(std::vector<ImportSection>& v, size_t s, K k, uint32_t blockSize = 300) {
  auto b = std::make_shared<TBlock>();
  // Only the size matters here: the tests check how many bytes the assembly counts, not what the
  // block holds.
  b->bytes.Resize(blockSize);
  v[s].stories[static_cast<size_t>(k)] = {b};
  // The host flag says that this record holds the story itself. The effective flag says that the
  // section shows one, and is also set where the story is inherited.
  v[s].host.storyFlags |= StoryFlags(k).text;
  v[s].effectiveStoryFlags |= StoryFlags(k).text;
}

// Runs the pass's decisions for one kind over all sections, reading every part asked for.
void Pass(std::vector<ImportSection>& v, K k, HeaderFooterSharing& sharing, int* reads = nullptr) {
  for (size_t s = 0; s < v.size(); ++s) {
    const auto action = sharing.Settle(v, s, k);
    if (action == HeaderFooterSharing::Action::kRead) {
      ReadWithContent(v, s, k);
      if (reads) ++*reads;
    }
    // Record runs for every section, also where nothing was read, and only after the read has set
    // the story flags. Called earlier, it would see a part with content as an empty one.
    sharing.Record(v, s, k);
  }
}

TEST(HeaderFooterSharing, SharedPartIsReadOnceAndInherited) {
  auto v = Sections(2);
  v[0].storyParts[1] = v[1].storyParts[1] = u"/word/header1.xml";
  HeaderFooterSharing sharing;
  int reads = 0;
  Pass(v, K::kDefaultHeader, sharing, &reads);
  EXPECT_EQ(reads, 1);
  // The section flag means "same as the section before". The second section therefore needs
  // neither a story of its own nor a link, and only its effective flag is set.
  EXPECT_TRUE(v[1].host.sectionFlags & 0x00010000);
  EXPECT_TRUE(v[1].effectiveStoryFlags & 0x0001);
  EXPECT_FALSE(v[1].host.storyFlags & 0x0001);
  EXPECT_EQ(StoryLink(v[1], K::kDefaultHeader), 0u);
}

// The third section cannot use the "section before" flag, as its neighbour shows footer2. It names
// section 1 instead, so four sections need only two reads.
TEST(HeaderFooterSharing, NonAdjacentSectionsGetALink) {
  auto v = Sections(4);
  v[0].storyParts[3] = u"/word/footer1.xml";
  v[1].storyParts[3] = u"/word/footer2.xml";
  v[2].storyParts[3] = u"/word/footer1.xml";
  v[3].storyParts[3] = u"/word/footer1.xml";
  HeaderFooterSharing sharing;
  int reads = 0;
  Pass(v, K::kDefaultFooter, sharing, &reads);
  EXPECT_EQ(reads, 2);
  EXPECT_EQ(StoryLink(v[2], K::kDefaultFooter), 1u);
  // The next one follows the link of its neighbour.
  EXPECT_EQ(StoryLink(v[3], K::kDefaultFooter), 1u);
  EXPECT_TRUE(v[3].effectiveStoryFlags & 0x0004);
}

// Settle itself moves the part name on: the first section lacks a title page, so its name goes to
// the second and its own entry is cleared. The sections must therefore be settled in ascending
// order.
TEST(HeaderFooterSharing, FirstPagePartOfASectionWithoutTitlePageMovesOn) {
  auto v = Sections(3);
  v[0].storyParts[4] = u"/word/first.xml";
  v[1].flags |= ImportSection::kTitlePage;
  HeaderFooterSharing sharing;
  EXPECT_EQ(sharing.Settle(v, 0, K::kFirstHeader), HeaderFooterSharing::Action::kNothing);
  EXPECT_TRUE(v[0].storyParts[4].empty());
  EXPECT_EQ(v[1].storyParts[4], u"/word/first.xml");
  EXPECT_EQ(sharing.Settle(v, 1, K::kFirstHeader), HeaderFooterSharing::Action::kRead);
}

// With 70000 sections, a look-up that scanned all earlier ones would make about 2.4 billion
// comparisons. The five-second limit is wide enough for slow machines but still catches that.
TEST(HeaderFooterSharing, ManySectionsSharingAnEmptyPartStayLinear) {
  // Parts that read empty never settle later sections; each look-up must still be cheap.
  auto v = Sections(70000);
  for (auto& s : v) s.storyParts[1] = u"/word/header1.xml";
  HeaderFooterSharing sharing;
  const auto start = std::chrono::steady_clock::now();
  for (size_t s = 0; s < v.size(); ++s) {
    EXPECT_EQ(sharing.Settle(v, s, K::kDefaultHeader), HeaderFooterSharing::Action::kRead);
    // No story flag was set before this call, so the part never counts as available and the next
    // section is told to read it again.
    sharing.Record(v, s, K::kDefaultHeader);  // read, but without content
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(StoryAssembly, OneSectionWithoutStories) {
  auto v = Sections(1);
  EXPECT_EQ(AssembleSectionStories(v, false, {}), secrec::kSmallestSectionSize);
  EXPECT_EQ(v[0].host.storyFlags, secrec::kPageBorderPresent);
  EXPECT_EQ(v[0].host.sectionFlags & secrec::kFirstSectionTakenOver, secrec::kFirstSectionTakenOver);
}

// The 300 bytes are counted once, in the section that owns the header; the two heirs stay at the
// smallest size. Without a layout hook, a story counts with the size of its block.
TEST(StoryAssembly, DefaultStoriesAreInheritedByLaterSections) {
  auto v = Sections(3);
  ReadWithContent(v, 0, K::kDefaultHeader, 300);
  const uint32_t total = AssembleSectionStories(v, false, {});
  EXPECT_EQ(total, 3 * secrec::kSmallestSectionSize + 300);
  EXPECT_TRUE(v[1].host.sectionFlags & 0x00010000);
  EXPECT_TRUE(v[2].host.sectionFlags & 0x00010000);
  EXPECT_TRUE(v[2].effectiveStoryFlags & 0x0001);
}

// With even-and-odd headers on, an even header needs a default header beside it, and a title page
// needs a first-page header too. Above the smallest size that makes 200 + 246 + 2 = 448 bytes for
// the first section and 200 + 492 + 2 = 694 for the second.
TEST(StoryAssembly, EvenPageHeaderAloneGainsPlaceholders) {
  auto v = Sections(2);
  ReadWithContent(v, 0, K::kEvenHeader, 200);
  v[1].flags |= ImportSection::kTitlePage;
  ReadWithContent(v, 1, K::kEvenHeader, 200);
  const size_t empty = EmptyParagraphBlock().size();
  ASSERT_EQ(empty, 246u);
  AssembleSectionStories(v, true, {});
  // Section 1: the even header, an empty default header and the u16 link.
  EXPECT_EQ(v[0].host.totalSize, secrec::kSmallestSectionSize + 200 + empty + 2);
  EXPECT_TRUE(v[0].placeholderFlags & 0x0001);
  EXPECT_EQ(v[0].stories[1].size(), 1u);
  // Section 2 also has a title page: an empty first-page header as well.
  EXPECT_EQ(v[1].host.totalSize, secrec::kSmallestSectionSize + 200 + 2 * empty + 2);
  EXPECT_TRUE(v[1].placeholderFlags & 0x0002);

  // Without even-and-odd headers the even story is written but nothing is supplied.
  auto w = Sections(1);
  ReadWithContent(w, 0, K::kEvenHeader, 200);
  AssembleSectionStories(w, false, {});
  EXPECT_EQ(w[0].placeholderFlags, 0u);
}

// The second section has no title page either, so the story passes over it to the third. Block and
// flag move together, and the 100 bytes count only where the story ends up.
TEST(StoryAssembly, FirstPageHeaderMovesToTheNextTitlePageSection) {
  auto v = Sections(3);
  ReadWithContent(v, 0, K::kFirstHeader, 100);
  v[2].flags |= ImportSection::kTitlePage;
  AssembleSectionStories(v, false, {});
  EXPECT_TRUE(v[0].stories[4].empty());
  EXPECT_FALSE(v[0].host.storyFlags & 0x0002);
  EXPECT_EQ(v[2].stories[4].size(), 1u);
  EXPECT_TRUE(v[2].host.storyFlags & 0x0002);
  EXPECT_EQ(v[2].host.totalSize, secrec::kSmallestSectionSize + 100);

  // Dropped when no later section has a title page.
  auto w = Sections(2);
  ReadWithContent(w, 0, K::kFirstHeader, 100);
  EXPECT_EQ(AssembleSectionStories(w, false, {}), 2 * secrec::kSmallestSectionSize);
}

TEST(StoryAssembly, FirstPageObjectsMoveWithTheirStory) {
  auto v = Sections(2);
  ReadWithContent(v, 0, K::kFirstHeader, 100);
  // The object block goes into the list of story kind 4, the first-page header, and must travel
  // with that story. The receiving section grows by 100 + 40 bytes and two more; the giving one
  // falls back to the smallest size.
  v[0].AddStoryBlock(std::vector<uint8_t>(40, 1), 4, true);
  v[1].flags |= ImportSection::kTitlePage;
  const uint32_t total = AssembleSectionStories(v, false, {});
  EXPECT_TRUE(v[0].objectLists[4].empty());
  EXPECT_FALSE(v[0].host.storyFlags & 0x0200);
  EXPECT_EQ(v[0].host.totalSize, secrec::kSmallestSectionSize);
  ASSERT_EQ(v[1].objectLists[4].size(), 1u);
  EXPECT_TRUE(v[1].host.storyFlags & 0x0200);
  EXPECT_EQ(v[1].host.totalSize, secrec::kSmallestSectionSize + 100 + 40 + 2);
  EXPECT_EQ(total, v[0].host.totalSize + v[1].host.totalSize);
}

// All three sections have title pages, so the story stays in the first one. The third inherits
// from the second, which itself only inherits, and so needs no link.
TEST(StoryAssembly, FirstPageStoriesFollowEarlierTitlePageSections) {
  auto v = Sections(3);
  for (auto& s : v) s.flags |= ImportSection::kTitlePage;
  ReadWithContent(v, 0, K::kFirstHeader, 100);
  AssembleSectionStories(v, false, {});
  EXPECT_TRUE(v[1].host.sectionFlags & 0x00020000);  // from the immediately preceding section
  EXPECT_TRUE(v[2].host.sectionFlags & 0x00020000);
  EXPECT_EQ(StoryLink(v[2], K::kFirstHeader), 0u);
}

// A linked even story sets its text flag but adds only the two bytes of the link. The size also
// shows that no placeholder is supplied here, although even-and-odd headers are on.
TEST(StoryAssembly, EvenStoryLinkIsCountedWithoutABlock) {
  auto v = Sections(1);
  SetStoryLink(v[0], K::kEvenFooter, 1);
  AssembleSectionStories(v, true, {});
  EXPECT_TRUE(v[0].host.storyFlags & 0x8000);
  EXPECT_EQ(v[0].host.totalSize, secrec::kSmallestSectionSize + 2);
}

TEST(StoryAssembly, LayoutAndPlacementHooksAreCalled) {
  auto v = Sections(1);
  ReadWithContent(v, 0, K::kDefaultFooter, 50);
  v[0].placementWord = 0x0004;
  int layouts = 0;
  std::vector<std::pair<K, K>> pairs;
  StoryAssemblyHooks hooks;
  // The hook's return value replaces the block's size: 77 bytes are counted, not 50. It runs once,
  // for the only story present.
  hooks.layoutStory = [&](TBlockList&, ImportSection&, HostStoryKind) { ++layouts; return 77u; };
  hooks.placeObjects = [&](ImportSection&, K h, K f) { pairs.emplace_back(h, f); };
  EXPECT_EQ(AssembleSectionStories(v, false, hooks), secrec::kSmallestSectionSize + 77);
  EXPECT_EQ(layouts, 1);
  // The placement hook gets all three header and footer pairs, with the first-page pair first and
  // the even pair last, although only a default footer exists.
  ASSERT_EQ(pairs.size(), 3u);
  EXPECT_EQ(pairs[0], std::make_pair(K::kFirstHeader, K::kFirstFooter));
  EXPECT_EQ(pairs[2], std::make_pair(K::kEvenHeader, K::kEvenFooter));
}

}  // namespace
}  // namespace kw
