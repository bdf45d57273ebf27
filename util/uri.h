// Classification and in-place normalisation of link targets and document locations
// (drive-letter paths, UNC paths, references with a scheme, relative references), with
// dot-segment removal and percent-decoding of resolved references.
#pragma once

#include <cstdint>
#include <string>

namespace kw {

enum class UriKind : uint32_t {
  kNotAccepted = 0,
  kDrivePath = 1,    // "C:\dir\file"
  kUncPath = 2,      // "\\server\share\file"
  kWithScheme = 3,   // "http://...", "file:///...", "mailto:..."
  kRelative = 4,
};

// Flags of UriComponents::flags.
inline constexpr uint32_t kUriOpaque = 0x1;         // the scheme is not followed by "/"
inline constexpr uint32_t kUriMarked = 0x2;         // the caller passed kUriOptionMark
inline constexpr uint32_t kUriFileScheme = 0x4;
inline constexpr uint32_t kUriHasSpaceOrControl = 0x8;  // a unit below U+0021
inline constexpr uint32_t kUriHasNonAscii = 0x10;       // a unit at or above U+007F
inline constexpr uint32_t kUriHasBadPercent = 0x20;     // "%" not followed by two hex digits
inline constexpr uint32_t kUriHasPercentEscape = 0x40;  // "%" and two hex digits

// Options of ParseUri; each removes the query and the fragment.
inline constexpr uint32_t kUriOptionBaseDirectory = 0x1;   // must be absolute; reduced to its directory
inline constexpr uint32_t kUriOptionKeepLastSegment = 0x2; // with the above: append "/" instead
inline constexpr uint32_t kUriOptionMark = 0x10;           // recorded as kUriMarked

// Positions are indexes of UTF-16 units in the text as ParseUri leaves it; 0 is absent
// unless said otherwise.
struct UriComponents {
  UriKind kind = UriKind::kNotAccepted;
  uint32_t fileKind = 0;  // "file" references: 1 drive letter, 2 UNC location
  uint32_t flags = 0;
  uint32_t length = 0;
  uint32_t mainLength = 0;  // before the query and fragment
  int32_t scheme = -1;      // index in "file", "http", "https"
  uint32_t schemeSeparator = 0;
  uint32_t authorityMarker = 0;  // the last of the two slashes before an authority
  uint32_t pathStart = 0;        // after the path's leading "/"
  uint32_t queryStart = 0;       // after "?"
  uint32_t fragmentStart = 0;    // after "#"
  uint32_t schemeLength = 0;
  uint32_t authorityLength = 0;
  uint32_t pathLength = 0;
  uint32_t queryLength = 0;
  uint32_t fragmentLength = 0;
  uint32_t hostOffset = 0;  // inside the authority, after user information
  uint32_t portLength = 0;  // ":" and the port
  uint32_t port = 0;
};

// Classifies and normalises `text` in place; a text that cannot be taken gives kind 0.
void ParseUri(std::u16string& text, UriComponents& components, uint32_t options);
// ParseUri without options, then percent-decoding when an escape was found.
void ParseAndDecodeUri(std::u16string& text);
// Each "%" and two hexadecimal digits becomes a byte; runs of such bytes that form valid
// UTF-8 become their characters, other bytes the unit of the same value. "%00" stays as it
// is (a U+0000 would cut the host's texts), as does a "%" without two hexadecimal digits.
void PercentDecodeInPlace(std::u16string& text);
// Removes "." and ".." segments; a leading "/../" is never resolved.
void RemoveDotSegments(std::u16string& path);

}  // namespace kw
