// Relationship numbers and their id text.
#include "package/fr_id_owner.h"

#include <atomic>
#include <cstdio>

namespace kw {
namespace {

// Process-wide and never reset: numbers run on from one export to the next and stay
// unique across conversions running on several threads at once (one number, one
// increment), so one export's numbers increase but need not be consecutive.
std::atomic<uint32_t> g_relationshipCounter{0};

}  // namespace

CFRIdOwner::CFRIdOwner(std::initializer_list<uint32_t> ids) : m_ids(ids) {
  if (m_ids.empty()) throw ErrBadIDCount();
}

CFRIdOwner::CFRIdOwner(std::vector<uint32_t> ids) : m_ids(std::move(ids)) {
  if (m_ids.empty()) throw ErrBadIDCount();
}

uint32_t CFRIdOwner::Id(size_t index) const {
  if (index >= m_ids.size()) throw ErrBadIDIndex();
  return m_ids[index];
}

std::u16string CFRIdOwner::IdText(size_t index) const { return FormatRelationshipId(Id(index)); }

uint32_t NextRelationshipNumber() noexcept { return ++g_relationshipCounter; }

std::u16string FormatRelationshipId(uint32_t number) {
  char digits[16];
  const int n = std::snprintf(digits, sizeof digits, "rId%05u", number);
  return std::u16string(digits, digits + n);
}

}  // namespace kw
