// Passwords made into protection records and checked against them; every buffer that saw
// password material is wiped before it is let go.
#include "parts/protection_password.h"

#include <new>

#include "frame/error.h"
#include "frame/global_block.h"
#include "frame/module_state.h"
#include "parts/protection_hash.h"
#include "util/base64.h"

namespace kw {

namespace {

constexpr uint32_t kSaltSize = 16;
constexpr int32_t kNewSpinCount = 100000;

void Empty(SecretBytes& bytes) noexcept {
  WipeMemory(bytes.data(), bytes.size());
  bytes.clear();
}

// Equal in length and bytes; every byte is looked at whatever the first difference.
bool SameBytes(const SecretBytes& a, const SecretBytes& b) noexcept {
  // Two empty sequences do not count as equal, so a record whose hash text decoded to no bytes is
  // not opened by this comparison.
  if (a.empty() || a.size() != b.size()) return false;
  uint8_t diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<uint8_t>(a[i] ^ b[i]);
  return diff == 0;
}

// A negative count means no rounds; a plain cast would turn -1 into 4294967295.
uint32_t Spin(const DocProtection& p) noexcept { return p.spinCount > 0 ? static_cast<uint32_t>(p.spinCount) : 0; }

}  // namespace

int32_t StoreProtectionHash(DocProtection& p, uint32_t legacyHash) {
  SecretBytes hash;
  // Computed into a local first, so a refused algorithm, spin count or legacy hash leaves the
  // record's old hash in place.
  const int32_t result = HashLegacyHashText(p.algorithmIndex, legacyHash, p.saltBytes, Spin(p), hash);
  if (result != hr::kOk) return result;
  p.hashValue.Clear();
  Empty(p.hashBytes);
  p.hashSize = 0;
  if (!hash.empty()) {
    p.hashBytes.swap(hash);
    Base64EncodeText(p.hashBytes.data(), static_cast<uint32_t>(p.hashBytes.size()), p.hashValue);
    p.hashSize = static_cast<uint32_t>(p.hashBytes.size());
  }
  return hr::kOk;
}

int32_t MakeProtectionHash(DocProtection& p, bool complete) {
  try {
    // The random bytes go into a local, and no field of the record is touched until the source has
    // succeeded.
    SecretBytes salt(kSaltSize);
    if (GetRandomBytes(salt.data(), kSaltSize) != 0) return hr::kFail;
    p.saltValue.Clear();
    Empty(p.saltBytes);
    p.saltBytes.swap(salt);
    p.saltSize = kSaltSize;
    Base64EncodeText(p.saltBytes.data(), kSaltSize, p.saltValue);
    p.spinCount = kNewSpinCount;
    ParseAlgorithmName(p, u"SHA-512");  // the old name wiped, the size 0, the index 10
    if (complete) CompleteProtection(p);
    // StoreProtectionHash reads salt, spin count and algorithm index from the record, so all three
    // must be set by now. A legacy hash of 0 is refused there, by which time the salt and
    // algorithm have already been replaced.
    const int32_t result = StoreProtectionHash(p, p.legacyHash);
    if (result == hr::kOk) p.legacyFlag = 1;
    return result;
  } catch (const std::bad_alloc&) {
    return hr::kOutOfMemory;
  }
}

int32_t SetProtectionPassword(DocProtection& p, std::u16string_view password) {
  p.Reset();
  if (password.empty()) return hr::kOk;
  int32_t result = hr::kFail;
  try {
    p.legacyHash = LegacyPasswordHash(password);
    result = MakeProtectionHash(p, true);
  } catch (const std::bad_alloc&) {
    result = hr::kOutOfMemory;
  } catch (...) {
    result = hr::kFail;
  }
  if (result != hr::kOk) p.Reset();
  return result;
}

int32_t CheckProtectionPassword(const DocProtection& p, std::u16string_view password) {
  uint32_t legacy = password.empty() ? 0 : LegacyPasswordHash(password);
  int32_t result = hr::kFail;
  SecretBytes hash;
  SecretBytes raw;
  try {
    // The test against 0 keeps an empty password from matching a record that holds no legacy hash.
    // A match here skips the costly iterated hashes.
    if (legacy != 0 && legacy == p.legacyHash) {
      result = hr::kOk;
    } else if (p.hashValue.Empty()) {
      // No hash: the record opens unless a legacy hash guards it.
      result = p.legacyHash == 0 ? hr::kOk : hr::kFail;
    } else if (!password.empty()) {
      // With the legacy flag set, a differing legacy hash ends the check without any iteration.
      // Otherwise up to two iterated hashes are tried: one over the legacy hash's text, as
      // StoreProtectionHash makes it, then one over the password itself.
      bool refused = false;
      if (legacy != 0) {
        if (p.legacyHash != 0 && p.legacyFlag) {
          refused = true;  // the stored legacy hash decides, and it differs
        } else if (HashLegacyHashText(p.algorithmIndex, legacy, p.saltBytes, Spin(p), hash) == hr::kOk &&
                   SameBytes(hash, p.hashBytes)) {
          result = hr::kOk;
        }
      }
      if (!refused && result != hr::kOk) {
        // The password is hashed as UTF-16LE, so 'A' gives 41 00. Reserving the full size keeps
        // push_back from moving the bytes to new storage halfway.
        raw.reserve(password.size() * 2);
        for (char16_t c : password) {
          raw.push_back(static_cast<uint8_t>(c & 0xFF));
          raw.push_back(static_cast<uint8_t>(c >> 8));
        }
        if (HashWithSpinCount(p.algorithmIndex, p.saltBytes, raw, Spin(p), hash) == hr::kOk &&
            SameBytes(hash, p.hashBytes))
          result = hr::kOk;
      }
    }
  } catch (const std::bad_alloc&) {
    result = hr::kOutOfMemory;
  }
  // The branches above set result instead of returning, so that the wipes are reached by each of
  // them and after a failed allocation.
  WipeMemory(&legacy, sizeof legacy);
  Empty(hash);
  Empty(raw);
  return result;
}

int32_t PasswordToProtectionText(DocProtection& p, std::u16string_view password, QxHandle& block) {
  // Cleared first, so the early returns below hand back 0. The record keeps what the password made
  // even when writing the text or making the block fails.
  block = 0;
  int32_t result = SetProtectionPassword(p, password);
  if (result != hr::kOk) return result;
  SecretU16String text;
  result = WriteProtectionText(p, text);
  if (result != hr::kOk) return result;
  // Success without a block: a caller must look at block as well as the result.
  if (text.Empty()) return hr::kOk;
  try {
    block = StringToGlobalBlock(text.View(), false);
  } catch (const std::bad_alloc&) {
    return hr::kOutOfMemory;
  } catch (const kw::exception& e) {
    return e.code == err::kOutOfMemory ? hr::kOutOfMemory : hr::kFail;
  }
  return block ? hr::kOk : hr::kFail;
}

}  // namespace kw
