// Link targets as the host stores them: relative references resolved against the
// document's folder, absolute targets moved into the host's link folder when it gives one,
// file URLs made file-system paths, file-system paths with '\' separators. The host opens
// what comes out; the filter only classifies it, and refuses targets whose text could
// mislead that classification: a control character, raw or (where the text is decoded)
// escaped, and a rebased last segment that would leave the link folder.
#include <algorithm>

#include "import/import.h"
#include "util/uri.h"

namespace kw {

namespace {

constexpr uint32_t kDecodeResult = 0x40;
constexpr size_t kFileUrlPrefix = 8;  // "file:///"

bool IsControl(char16_t c) { return c < 0x20 || c == 0x7F; }

bool HasControl(std::u16string_view s) { return std::any_of(s.begin(), s.end(), IsControl); }

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// "%" and two hexadecimal digits that stand for a control character.
bool HasControlEscape(std::u16string_view s) {
  for (size_t i = 0; i + 2 < s.size(); ++i) {
    if (s[i] != u'%') continue;
    const int hi = HexValue(s[i + 1]), lo = HexValue(s[i + 2]);
    if (hi >= 0 && lo >= 0 && IsControl(static_cast<char16_t>(hi * 16 + lo))) return true;
  }
  return false;
}

void SlashesToBackslashes(std::u16string& s) { std::replace(s.begin(), s.end(), u'/', u'\\'); }

std::u16string Part(const std::u16string& s, uint32_t start, uint32_t length) {
  if (start > s.size()) return {};
  return s.substr(start, length);
}

}  // namespace

uint32_t CImport::ConvertLinkTarget(std::u16string& target, uint32_t& options) const {
  auto refuse = [&] {
    target.clear();
    return 0u;
  };
  if (HasControl(target)) return refuse();
  UriComponents c;
  ParseUri(target, c, options);
  if (c.kind == UriKind::kNotAccepted) return refuse();

  bool unresolved = false;
  if (c.kind == UriKind::kRelative) {
    if (m_documentFolder.Present()) {
      // Resolved against the document's folder (RFC 3986, 5.2), taking the folder's kind.
      const std::u16string& b = m_documentFolder.text;
      const UriComponents& bc = m_documentFolder.components;
      std::u16string out;
      if (bc.schemeSeparator != 0) out = b.substr(0, bc.schemeLength) + u":";
      if (c.authorityMarker != 0) {
        out += u"//" + Part(target, c.authorityMarker + 1, c.authorityLength);
        if (c.pathStart != 0) out += u"/" + Part(target, c.pathStart, c.pathLength);
      } else {
        if (bc.authorityMarker != 0) out += u"//" + Part(b, bc.authorityMarker + 1, bc.authorityLength);
        if (c.pathStart != 0) {
          out += u"/" + Part(target, c.pathStart, c.pathLength);
        } else {
          std::u16string joined = u"/";
          if (bc.pathStart != 0) joined += Part(b, bc.pathStart, bc.pathLength);
          joined += target.substr(0, c.pathLength);
          RemoveDotSegments(joined);
          out += joined;
        }
      }
      if (c.queryStart != 0) out += u"?" + Part(target, c.queryStart, c.queryLength);
      if (c.fragmentStart != 0) out += u"#" + Part(target, c.fragmentStart, c.fragmentLength);
      target.swap(out);
      c = bc;
    } else {
      unresolved = true;
    }
  } else if (m_linkFolder.Present() && (c.flags & kUriOpaque) == 0) {
    // Absolute targets move into the link folder: their last segment (with its query and
    // fragment) behind the folder's text. The segment must stay inside the folder.
    const ParsedFolder& folder = m_linkFolder;
    const std::u16string main = target.substr(0, c.mainLength);
    if (c.pathStart == 0 || c.pathLength == 0 || (!main.empty() && main.back() == u'/')) {
      target = folder.text;
    } else {
      const size_t slash = main.rfind(u'/');
      const size_t from = slash == std::u16string::npos ? 0 : slash + 1;
      std::u16string segment = main.substr(from);
      PercentDecodeInPlace(segment);
      if (segment == u"." || segment == u".." || segment.find_first_of(u"/\\") != std::u16string::npos) return refuse();
      target = folder.text.substr(0, folder.components.mainLength) + target.substr(from);
    }
    c = folder.components;
  }

  if (c.kind == UriKind::kWithScheme && (c.flags & kUriFileScheme) && (c.fileKind == 1 || c.fileKind == 2)) {
    // A file URL becomes the path it names; decoded, it must hold no control character.
    if (HasControlEscape(target)) return refuse();
    target.erase(0, std::min(kFileUrlPrefix, target.size()));
    PercentDecodeInPlace(target);
    SlashesToBackslashes(target);
    return static_cast<uint32_t>(target.size());
  }
  if (options & kDecodeResult) {
    if (HasControlEscape(target)) return refuse();
    ParseAndDecodeUri(target);
  }
  if (unresolved || c.kind == UriKind::kDrivePath || c.kind == UriKind::kUncPath) SlashesToBackslashes(target);
  return static_cast<uint32_t>(target.size());
}

}  // namespace kw
