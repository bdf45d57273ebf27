// Passwords of document protection: a password or a legacy hash made into the record's
// salted hash, a password checked against a record, and the protection text of a password.
// Results are hr:: values; every failure leaves the record reset or unchanged as stated.
#pragma once

#include <cstdint>
#include <string_view>

#include "docxfilter.h"
#include "parts/doc_protection.h"

namespace kw {

// The salted hash of the legacy hash's text with the record's algorithm, salt and spin
// count becomes the record's hash (bytes, Base64 text, size); the old hash is wiped first.
int32_t StoreProtectionHash(DocProtection& p, uint32_t legacyHash);

// A fresh 16-byte salt, spin count 100000 and SHA-512, then (with `complete`)
// CompleteProtection, then the hash of the record's legacy hash; on success the legacy
// flag is set. A failure of the random source changes nothing.
int32_t MakeProtectionHash(DocProtection& p, bool complete);

// The record a password makes (reset first): its legacy hash and the salted SHA-512 hash
// of that. An empty password leaves the defaults and succeeds. Any failure resets.
int32_t SetProtectionPassword(DocProtection& p, std::u16string_view password);

// hr::kOk when the password opens the record, else hr::kFail. A record without a hash text
// opens for any password unless it holds a legacy hash; a record claiming a hash (its text
// not empty) opens only for a password whose hash equals the decoded bytes, or whose legacy
// hash equals the stored one.
int32_t CheckProtectionPassword(const DocProtection& p, std::u16string_view password);

// SetProtectionPassword, then the protection text with its NUL in a new block for the host
// (`block`, 0 when none was made).
int32_t PasswordToProtectionText(DocProtection& p, std::u16string_view password, QxHandle& block);

}  // namespace kw
