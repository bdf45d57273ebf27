// The inflated bytes of a picture part. The last part read is kept on the import, so a
// picture shown many times is inflated once for all of its records.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

class Part;

namespace kw {

class CImport;

// The bytes of the part `name` (its entry `part`); raised as the import's part reads
// raise: 3 out of memory, 4 any other failure.
const std::vector<uint8_t>& ReadPictureBytes(CImport& import, std::u16string_view name, const Part& part);
// The same, finding the part first; a part the package lacks is code 4.
const std::vector<uint8_t>& ReadPictureBytes(CImport& import, std::u16string_view name);
// Forgets the bytes read last when they are too many to keep for the next record.
void ReleaseLargePictureBytes(CImport& import) noexcept;
inline constexpr size_t kMaxKeptPictureBytes = size_t{4} << 20;

}  // namespace kw
