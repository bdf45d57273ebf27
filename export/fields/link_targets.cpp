#include "export/fields/link_targets.h"

#include <algorithm>

namespace kw {

namespace {

constexpr size_t kFileUrlPrefix = 8;  // "file:///"

char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// A file URL's text decoded into the path it names; false when no plain path stands for
// it: "%00", an escaped separator, or a decoded control character or '"'.
bool DecodeFilePath(std::u16string_view url, std::u16string& path) {
  for (size_t i = 0; i + 2 < url.size(); ++i) {
    if (url[i] != u'%') continue;
    const int hi = HexValue(url[i + 1]), lo = HexValue(url[i + 2]);
    if (hi < 0 || lo < 0) continue;
    const int v = hi * 16 + lo;
    if (v == 0 || v == '/' || v == '\\') return false;
  }
  path.assign(url);
  PercentDecodeInPlace(path);
  return std::none_of(path.begin(), path.end(), [](char16_t c) { return c < 0x20 || c == u'"'; });
}

enum class Root { kNone, kDrive, kServer, kAddress };

// What a text's root and path are for the comparison: a drive letter or server (paths and
// file URLs naming them, decoded), or a scheme and authority (other addresses), and the
// path from the character before it.
struct RootedPath {
  Root root = Root::kNone;
  std::u16string key;   // drive letter, server, or scheme ":" authority
  std::u16string path;  // beginning with "/"; empty when there is none
  bool fileUrl = false;
  std::u16string plain;  // a file URL's decoded path ("C:/..." or "//server/...")
};

// A drive path "C:/..." or a UNC path "//server/..." as root and path.
void SplitPath(std::u16string_view p, RootedPath& out) {
  if (p.size() >= 2 && p[1] == u':') {
    out.root = Root::kDrive;
    out.key.assign(1, FoldAscii(p[0]));
    out.path.assign(p.size() > 2 ? p.substr(2) : std::u16string_view(u"/"));
    return;
  }
  if (p.size() >= 3 && p[0] == u'/' && p[1] == u'/') {
    const size_t slash = p.find(u'/', 2);
    out.root = Root::kServer;
    out.key.assign(p.substr(2, slash == std::u16string_view::npos ? std::u16string_view::npos : slash - 2));
    for (char16_t& c : out.key) c = FoldAscii(c);
    if (slash != std::u16string_view::npos) out.path.assign(p.substr(slash));
  }
}

RootedPath Describe(std::u16string_view text, const UriComponents& c) {
  RootedPath out;
  const std::u16string_view main = text.substr(0, std::min<size_t>(c.mainLength, text.size()));
  switch (c.kind) {
    case UriKind::kDrivePath:
    case UriKind::kUncPath:
      SplitPath(main, out);
      break;
    case UriKind::kWithScheme:
      if (c.flags & kUriFileScheme) {
        out.fileUrl = true;
        if ((c.fileKind == 1 || c.fileKind == 2) && main.size() >= kFileUrlPrefix &&
            DecodeFilePath(main.substr(kFileUrlPrefix), out.plain))
          SplitPath(out.plain, out);
        else
          out.plain.clear();
        break;
      }
      if (c.flags & kUriOpaque) break;
      out.root = Root::kAddress;
      out.key.assign(main.substr(0, c.schemeLength));
      for (char16_t& ch : out.key) ch = FoldAscii(ch);
      out.key += u':';
      if (c.authorityMarker != 0 && c.authorityMarker + 1 <= main.size())
        for (char16_t ch : main.substr(c.authorityMarker + 1, c.authorityLength)) out.key += FoldAscii(ch);
      if (c.pathStart != 0 && c.pathStart <= main.size()) out.path.assign(main.substr(c.pathStart - 1));
      break;
    default:
      break;
  }
  return out;
}

// The target relative to the document's folder, or empty when there is none.
std::u16string RelativeForm(const RootedPath& d, const RootedPath& t) {
  const std::u16string& D = d.path;
  const std::u16string& T = t.path;
  if (D.empty() || T.empty()) return {};
  const bool fold = d.root != Root::kAddress;
  auto same = [&](char16_t a, char16_t b) { return fold ? FoldAscii(a) == FoldAscii(b) : a == b; };
  if (D.size() == T.size() && std::equal(D.begin(), D.end(), T.begin(), same)) return {};
  size_t i = 1, lastSlash = 0;
  while (i < D.size() && i < T.size() && same(D[i], T[i])) {
    if (D[i] == u'/') lastSlash = i;
    ++i;
  }
  if (i == D.size()) return T.substr(i);
  std::u16string out;
  for (size_t k = i; k < D.size(); ++k)
    if (D[k] == u'/') out += u"../";
  out += T.substr(lastSlash + 1);
  return out;
}

}  // namespace

uint32_t MakeRelationshipTarget(std::u16string& target, std::u16string_view location,
                                const UriComponents& locationUri) {
  std::u16string t = target;
  UriComponents c;
  ParseUri(t, c, 0);
  if (c.kind == UriKind::kNotAccepted) {
    target.clear();
    return 0;
  }
  const size_t mainLength = std::min<size_t>(c.mainLength, t.size());
  const std::u16string tail = t.substr(mainLength);  // query and fragment, as given
  const RootedPath tp = Describe(t, c);

  std::u16string result;
  const bool relativeCandidate = c.kind != UriKind::kRelative && !(c.flags & kUriOpaque) && c.pathLength > 0 &&
                                 locationUri.kind != UriKind::kNotAccepted && tp.root != Root::kNone;
  if (relativeCandidate) {
    const RootedPath dp = Describe(location, locationUri);
    if (dp.root == tp.root && dp.key == tp.key) {
      result = RelativeForm(dp, tp);
      if (!result.empty()) {
        result += tail;
        if (locationUri.kind != UriKind::kWithScheme) std::replace(result.begin(), result.end(), u'/', u'\\');
      }
    }
  }
  if (result.empty()) {
    if (tp.fileUrl && !tp.plain.empty()) {
      result = tp.plain;
      std::replace(result.begin(), result.end(), u'/', u'\\');
      result += tail;
    } else if (c.kind == UriKind::kDrivePath || c.kind == UriKind::kUncPath ||
               (c.kind == UriKind::kRelative && locationUri.kind <= UriKind::kUncPath)) {
      result = t.substr(0, mainLength);
      std::replace(result.begin(), result.end(), u'/', u'\\');
      result += tail;
    } else {
      result = t;
    }
  }
  target = std::move(result);
  return static_cast<uint32_t>(target.size());
}

}  // namespace kw
