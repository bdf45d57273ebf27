// Relationship numbers: the list type that relationships and the export's object records
// keep their numbers in, the module-wide counter they are drawn from, and the id text.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "frame/error.h"

namespace kw {

class CFRIdOwner {
 public:
  // Raised for a list that would hold no number, and for an index outside the list; either
  // ends the conversion with the internal-error code.
  struct ErrBadIDCount : exception {
    ErrBadIDCount() noexcept : exception(err::kInternal) {}
  };
  struct ErrBadIDIndex : exception {
    ErrBadIDIndex() noexcept : exception(err::kInternal) {}
  };

  CFRIdOwner(std::initializer_list<uint32_t> ids);
  explicit CFRIdOwner(std::vector<uint32_t> ids);

  size_t Count() const noexcept { return m_ids.size(); }
  uint32_t Id(size_t index) const;
  // "rId" and the number of that index, see FormatRelationshipId.
  std::u16string IdText(size_t index) const;
  void Add(uint32_t id) { m_ids.push_back(id); }
  const std::vector<uint32_t>& Ids() const noexcept { return m_ids; }

 private:
  std::vector<uint32_t> m_ids;
};

// The next value of the relationship counter. The counter lives as long as the module and is
// never reset: the first number of the process is 1, and numbers go on rising from one
// export to the next.
uint32_t NextRelationshipNumber() noexcept;

// "rId" followed by the number zero-padded to at least five digits ("rId00042", "rId123456").
std::u16string FormatRelationshipId(uint32_t number);

}  // namespace kw
