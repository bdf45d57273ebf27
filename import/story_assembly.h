// The header and footer stories of the sections: which part a section reads and which it
// shares with an earlier section (as an inherited story or a link), and the assembly of
// every section's stories before the section records are written (first-page stories handed
// on, default and even-page stories inherited, empty placeholders supplied).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/host_format.h"
#include "import/import_section.h"

namespace kw {

// The section's link field of a story kind (0 = none).
uint32_t StoryLink(const ImportSection& s, HostStoryKind k);
void SetStoryLink(ImportSection& s, HostStoryKind k, uint32_t sectionNumber);

// Decides, in the header and footer pass, for each section in order and each kind, whether
// its part must be read or is shared with an earlier section. Nearest earlier sections that
// name the same part are found through an index, so many sections sharing one part cost
// no more than one look-up each.
class HeaderFooterSharing {
 public:
  enum class Action { kNothing, kShared, kRead };

  // For section `s` (0-based) and kind `k`: hands a first-page part of a section without a
  // distinct first page on to the next section, settles a part an earlier section already
  // read (inherited flag or link, and the effective flag), or asks for the part to be read.
  Action Settle(std::vector<ImportSection>& sections, size_t s, HostStoryKind k);
  // Called after section `s` has been handled for kind `k` (read or shared).
  void Record(const std::vector<ImportSection>& sections, size_t s, HostStoryKind k);

 private:
  std::array<std::unordered_map<std::u16string, size_t>, kHostStoryKindCount> m_lastCarrier;
};

struct StoryAssemblyHooks {
  // Lays out a story's blocks (the story of kind `kind` of `section`) and serialises their
  // objects; returns the story's byte size. Object records it adds to the section's
  // object lists count in the section's size by themselves.
  std::function<uint32_t(TBlockList&, ImportSection& section, HostStoryKind kind)> layoutStory;
  // Places the objects of a (header kind, footer kind) pair of a section against its page.
  std::function<void(ImportSection&, HostStoryKind, HostStoryKind)> placeObjects;
};

// Prepares every section's header and footer stories and returns the total byte size of the
// section records. Sizes are counted in 64 bits; a total beyond 32 bits raises code 2.
uint32_t AssembleSectionStories(std::vector<ImportSection>& sections, bool evenAndOddHeaders,
                                const StoryAssemblyHooks& hooks);

// A one-block story holding the host's empty paragraph block (a supplied placeholder).
TBlockList EmptyPlaceholderStory();

}  // namespace kw
