/*
 * Splits a URI or file path into components while rewriting the text in place to a uniform form;
 * it also decodes percent escapes and resolves dot segments. UriParser edits the caller's string
 * and component record together: recorded positions are indexes into the current text, so edits
 * that come after a position is set must correct it. Run splits off the fragment, tries drive
 * path, UNC path, then scheme or relative form, applies the options and finally sets flags from
 * the finished text. RemoveDotSegments works independently of the parser.
 */
#include "util/uri.h"

#include <array>
#include <string_view>
#include <vector>

#include "frame/utf16.h"
#include "util/sorted_table.h"

namespace kw {

namespace {

constexpr std::array<std::u16string_view, 3> kSchemes{u"file", u"http", u"https"};
// FindSortedNameNoCase needs this order. kSchemeFile is the index of "file" here, so a scheme
// sorting before it would change that constant.
static_assert(IsSortedFolded(kSchemes));
constexpr int32_t kSchemeFile = 0;

constexpr bool IsAsciiLetter(char16_t c) noexcept { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
constexpr bool IsDigit(char16_t c) noexcept { return c >= u'0' && c <= u'9'; }
constexpr bool IsSlash(char16_t c) noexcept { return c == u'/' || c == u'\\'; }

// Position 0 stands for "absent"; a relative path without a leading slash keeps pathStart 0 and
// has just a length. mainLength ends before the fragment and, once AuthorityPathQuery has found a
// "?", before the query too. The steps depend on the order in Run.
class UriParser {
 public:
  UriParser(std::u16string& text, UriComponents& c, uint32_t options) : m_s(text), m_c(c), m_options(options) {}

  void Run() {
    m_c = UriComponents{};
    m_c.length = m_c.mainLength = Size();
    if (m_s.empty()) return;
    if (m_options & kUriOptionMark) m_c.flags |= kUriMarked;
    if (!SplitFragment()) return;
    // The drive test comes first because "C:" would also read as a one-letter scheme. The chain
    // ends at the first form that fits.
    if (DrivePath() || UncPath() || SchemeOrRelative()) {
      StripQueryAndFragment();
      BaseDirectory();
    } else {
      m_c.kind = UriKind::kNotAccepted;
    }
    ScanFlags();
  }

 private:
  uint32_t Size() const noexcept { return static_cast<uint32_t>(m_s.size()); }
  bool HasAuthority() const noexcept { return m_c.authorityMarker != 0; }

  // Every position after `at` moves by `delta` units (an insertion or removal at `at`).
  void Shift(uint32_t at, int32_t delta) noexcept {
    // A position equal to `at` stays, so units inserted there join the component that begins
    // there. Lengths such as pathLength are not touched; the caller corrects them.
    auto move = [&](uint32_t& pos) {
      if (pos != 0 && pos > at) pos = static_cast<uint32_t>(static_cast<int64_t>(pos) + delta);
    };
    move(m_c.pathStart);
    move(m_c.queryStart);
    move(m_c.fragmentStart);
    m_c.length = Size();
    if (m_c.mainLength >= at) m_c.mainLength = static_cast<uint32_t>(static_cast<int64_t>(m_c.mainLength) + delta);
  }
  void Insert(uint32_t at, std::u16string_view units) {
    m_s.insert(at, units);
    Shift(at, static_cast<int32_t>(units.size()));
  }
  void Erase(uint32_t at, uint32_t n) {
    m_s.erase(at, n);
    Shift(at, -static_cast<int32_t>(n));
  }
  void BackslashesToSlashes() noexcept {
    for (uint32_t i = 0; i < m_c.mainLength; ++i) {
      if (m_s[i] == u'\\') m_s[i] = u'/';
    }
  }

  bool SplitFragment() {
    const size_t hash = m_s.find(u'#');
    if (hash == std::u16string::npos) return true;
    // A "#" with nothing after it is dropped. If the text was just "#", nothing remains and Run
    // stops.
    if (hash + 1 == m_s.size()) {
      m_s.pop_back();
      m_c.length = m_c.mainLength = Size();
      return !m_s.empty();
    }
    m_c.mainLength = static_cast<uint32_t>(hash);
    m_c.fragmentStart = m_c.mainLength + 1;
    m_c.fragmentLength = Size() - m_c.fragmentStart;
    return true;
  }

  bool DrivePath() {
    if (m_c.mainLength < 2 || m_s[1] != u':' || !IsAsciiLetter(m_s[0])) return false;
    m_c.kind = UriKind::kDrivePath;
    m_c.schemeSeparator = 1;
    m_c.schemeLength = 1;
    if (m_s.size() == 2) {
      m_s.push_back(u'\\');
      m_c.length = m_c.mainLength = Size();
    } else if (!IsSlash(m_s[2])) {
      // "C:foo" becomes "C:\foo", so that the path can begin at 3; Insert also moves the
      // fragment's position and mainLength.
      Insert(2, u"\\");
    }
    m_c.pathStart = 3;
    m_c.pathLength = m_c.mainLength - 3;
    BackslashesToSlashes();
    return true;
  }

  // False with kind 0 when the text begins with two backslashes but is not a UNC path.
  bool UncPath() {
    if (m_c.mainLength < 2 || m_s[0] != u'\\' || m_s[1] != u'\\') return false;
    if (m_c.mainLength < 3 || m_s[2] == u'\\' || m_s[2] == u'?') {
      // Without this mark the chain in Run would go on to SchemeOrRelative, which would take the
      // text for a relative one.
      m_refused = true;
      return false;
    }
    m_c.kind = UriKind::kUncPath;
    m_c.authorityMarker = 1;
    const size_t slash = m_s.find(u'\\', 2);
    if (slash != std::u16string::npos && slash < m_c.mainLength) {
      // In "\\srv\dir\f" the backslash is at 5, which gives authority length 3, path start 6 and
      // path length 5.
      const auto i = static_cast<uint32_t>(slash);
      m_c.pathStart = i + 1;
      m_c.pathLength = m_c.mainLength - i - 1;
      m_c.authorityLength = i - 2;
    } else {
      m_c.authorityLength = m_c.mainLength - 2;
    }
    BackslashesToSlashes();
    return true;
  }

  bool SchemeOrRelative() {
    if (m_refused) return false;
    const bool base = m_options & kUriOptionBaseDirectory;
    uint32_t colon = 0;
    if (IsAsciiLetter(m_s[0])) {
      for (uint32_t i = 1; i < m_c.mainLength; ++i) {
        const char16_t c = m_s[i];
        if (c == u':') {
          colon = i;
          break;
        }
        if (!IsAsciiLetter(c) && !IsDigit(c) && c != u'+' && c != u'-' && c != u'.') break;
      }
    }
    if (colon != 0) {
      m_c.schemeSeparator = 1;
      m_c.schemeLength = colon;
      m_c.scheme = FindSortedNameNoCase(std::u16string_view(m_s).substr(0, colon), kSchemes);
      if (m_c.scheme == kSchemeFile) {
        m_c.flags |= kUriFileScheme;
      } else if (colon + 1 >= m_c.mainLength || m_s[colon + 1] != u'/') {
        // A base directory needs a hierarchy, so "mailto:x" is refused here and relative text
        // further down. The file scheme skips this test because FileForms puts in the slashes
        // itself.
        if (base) return false;
        m_c.flags |= kUriOpaque;
      }
      m_c.kind = UriKind::kWithScheme;
      if (m_c.scheme == kSchemeFile) FileForms();
    } else {
      if (base) return false;
      m_c.kind = UriKind::kRelative;
      BackslashesToSlashes();
    }
    AuthorityPathQuery();
    if (m_c.kind == UriKind::kWithScheme) SchemeDetails();
    return true;
  }

  // "file:" forms: a drive letter gets three slashes after "file:", anything else five;
  // "localhost" is removed once, and a ":" or "|" without a letter before it is dropped.
  void FileForms() {
    constexpr uint32_t kStart = 5;  // right after "file:"
    bool localhostRemoved = false;
    for (;;) {
      uint32_t i = kStart;
      while (i < Size() && IsSlash(m_s[i])) ++i;
      const uint32_t slashes = i - kStart;
      std::u16string letters;
      while (i < Size() && IsAsciiLetter(m_s[i])) letters.push_back(AsciiLower(m_s[i++]));
      const bool endsAtColon = i < Size() && (m_s[i] == u':' || m_s[i] == u'|');
      if (letters == u"localhost" && !localhostRemoved) {
        localhostRemoved = true;
        Erase(kStart + slashes, static_cast<uint32_t>(letters.size()) + (endsAtColon ? 1 : 0));
        continue;
      }
      if (letters.empty() && endsAtColon) {
        // Every ":" and "|" of the run of separators from here goes at once (one at a time,
        // a long run would cost its length squared).
        uint32_t end = i;
        while (end < Size() && (IsSlash(m_s[end]) || m_s[end] == u':' || m_s[end] == u'|')) ++end;
        uint32_t colons = 0;
        for (uint32_t k = i; k < end; ++k) colons += (m_s[k] == u':' || m_s[k] == u'|') ? 1 : 0;
        std::u16string run;
        for (uint32_t k = i; k < end; ++k)
          if (m_s[k] != u':' && m_s[k] != u'|') run.push_back(m_s[k]);
        m_s.replace(i, end - i, run);
        Shift(i, -static_cast<int32_t>(colons));
        continue;
      }
      const uint32_t want = (letters.size() == 1 && endsAtColon) ? 3 : 5;
      if (slashes < want) Insert(kStart, std::u16string(want - slashes, u'/'));
      else if (slashes > want) Erase(kStart, slashes - want);
      return;
    }
  }

  void AuthorityPathQuery() {
    const uint32_t p = m_c.schemeLength + m_c.schemeSeparator;
    uint32_t scan = p;
    if (p + 1 < m_c.mainLength && m_s[p] == u'/' && m_s[p + 1] == u'/') {
      m_c.authorityMarker = p + 1;
      scan = p + 2;
    }
    const uint32_t first = scan;
    for (uint32_t i = scan; i < m_c.mainLength; ++i) {
      const char16_t c = m_s[i];
      // Without an authority, a slash opens the path only in first place: "foo:/bar" has path
      // start 5, while "mailto:a/b" has none.
      if (c == u'/' && m_c.pathStart == 0 && (i == first || HasAuthority())) {
        m_c.pathStart = i + 1;
      } else if (c == u'?') {
        m_c.queryStart = i + 1;
        m_c.queryLength = m_c.mainLength - m_c.queryStart;
        m_c.mainLength = i;
        if (m_c.queryLength == 0) {
          // A "?" with no query behind it leaves the text, so a fragment moves one to the left:
          // "a?#f" becomes "a#f" and its start goes from 3 to 2.
          m_s.erase(i, 1);
          m_c.queryStart = 0;
          m_c.length = Size();
          if (m_c.fragmentStart) --m_c.fragmentStart;
        }
        break;
      }
    }
    if (m_c.pathStart != 0) {
      m_c.pathLength = m_c.mainLength - m_c.pathStart;
      if (HasAuthority()) m_c.authorityLength = m_c.pathStart - m_c.authorityMarker - 2;
    } else if (HasAuthority()) {
      m_c.authorityLength = m_c.mainLength - m_c.authorityMarker - 1;
    } else if (m_c.kind == UriKind::kRelative) {
      m_c.pathLength = m_c.mainLength;
    }
  }

  void SchemeDetails() {
    if (m_c.scheme == kSchemeFile && m_c.pathStart != 0 && m_c.pathLength >= 2) {
      const uint32_t ps = m_c.pathStart;
      if (IsSlash(m_s[ps]) && IsSlash(m_s[ps + 1])) {
        m_c.fileKind = 2;
      } else if (IsAsciiLetter(m_s[ps]) && (m_s[ps + 1] == u':' || m_s[ps + 1] == u'|')) {
        m_c.fileKind = 1;
        m_s[ps + 1] = u':';
        if (ps + 2 >= m_c.mainLength || !IsSlash(m_s[ps + 2])) {
          Insert(ps + 2, u"\\");
          ++m_c.pathLength;
        }
      }
    }
    // The query already lies beyond mainLength, so its backslashes survive. In the relative form
    // the conversion runs before the query is split off and changes them too.
    BackslashesToSlashes();
    if (m_c.scheme != kSchemeFile && m_c.authorityLength != 0) {
      const std::u16string_view authority =
          std::u16string_view(m_s).substr(m_c.authorityMarker + 1, m_c.authorityLength);
      const size_t at = authority.find(u'@');
      if (at != std::u16string_view::npos) m_c.hostOffset = static_cast<uint32_t>(at) + 1;
      // Searching from the host onwards keeps the colon in "u:p@h" from starting a port.
      // "user@host:8080" gives host offset 5, colon 9 and portLength 5, which includes the colon.
      const size_t colon = authority.find(u':', m_c.hostOffset);
      if (colon != std::u16string_view::npos) {
        m_c.portLength = m_c.authorityLength - static_cast<uint32_t>(colon);
        uint32_t port = 0;
        for (size_t i = colon + 1; i < authority.size() && IsDigit(authority[i]); ++i) {
          port = port * 10 + static_cast<uint32_t>(authority[i] - u'0');
        }
        m_c.port = port;
      }
    }
  }

  void StripQueryAndFragment() {
    if (!(m_options & (kUriOptionBaseDirectory | kUriOptionKeepLastSegment | kUriOptionMark))) return;
    if (m_c.queryStart == 0 && m_c.fragmentStart == 0 && m_c.length == m_c.mainLength) return;
    // mainLength ends before both query and fragment, so one resize removes them together.
    m_s.resize(m_c.mainLength);
    m_c.length = m_c.mainLength;
    m_c.queryStart = m_c.queryLength = m_c.fragmentStart = m_c.fragmentLength = 0;
  }

  void BaseDirectory() {
    if (!(m_options & kUriOptionBaseDirectory)) return;
    if (m_c.pathStart == 0 || m_c.pathLength == 0) {
      if (HasAuthority() && m_c.pathStart == 0) m_c.pathStart = m_c.authorityMarker;
      return;
    }
    const uint32_t end = m_c.pathStart + m_c.pathLength;
    if (m_s[end - 1] == u'/') return;
    if (m_options & kUriOptionKeepLastSegment) {
      Insert(end, u"/");
      ++m_c.pathLength;
      return;
    }
    const std::u16string_view path = std::u16string_view(m_s).substr(m_c.pathStart, m_c.pathLength);
    const size_t lastSlash = path.rfind(u'/');
    // In "C:/dir/f" the path is "dir/f", keep is 4 and the text becomes "C:/dir/". A path without
    // a slash goes whole: "C:/f" becomes "C:/".
    const uint32_t keep = lastSlash == std::u16string_view::npos ? 0 : static_cast<uint32_t>(lastSlash) + 1;
    Erase(m_c.pathStart + keep, m_c.pathLength - keep);
    m_c.pathLength = keep;
  }

  void ScanFlags() noexcept {
    for (size_t i = 0; i < m_s.size(); ++i) {
      const char16_t c = m_s[i];
      // The space is grouped with the control units, and 0x7F with the non-ASCII ones.
      if (c < 0x21) m_c.flags |= kUriHasSpaceOrControl;
      else if (c >= 0x7F) m_c.flags |= kUriHasNonAscii;
      else if (c == u'%') {
        const bool escape = i + 2 < m_s.size() && HexDigitValue(m_s[i + 1]) >= 0 && HexDigitValue(m_s[i + 2]) >= 0;
        m_c.flags |= escape ? kUriHasPercentEscape : kUriHasBadPercent;
      }
    }
  }

  std::u16string& m_s;
  UriComponents& m_c;
  uint32_t m_options;
  bool m_refused = false;
};

// Length of the well-formed UTF-8 sequence at bytes[i], 0 when there is none.
size_t Utf8SequenceAt(const std::u16string& bytes, size_t i, uint32_t& cp) noexcept {
  const char16_t b = bytes[i];
  size_t need = 0;
  uint32_t min = 0;
  if (b >= 0xC2 && b <= 0xDF) { need = 1; cp = b & 0x1F; min = 0x80; }
  else if (b >= 0xE0 && b <= 0xEF) { need = 2; cp = b & 0x0F; min = 0x800; }
  else if (b >= 0xF0 && b <= 0xF4) { need = 3; cp = b & 0x07; min = 0x10000; }
  else return 0;
  if (bytes.size() - i <= need) return 0;
  for (size_t k = 1; k <= need; ++k) {
    const char16_t t = bytes[i + k];
    if ((t & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (t & 0x3F);
  }
  // Refuses overlong forms, surrogates and values above the Unicode range: E0 80 80 yields 0,
  // below its minimum 0x800, while E2 82 AC yields 0x20AC and passes.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return need + 1;
}

// Appends a run of decoded bytes: UTF-8 sequences as characters, other bytes as themselves.
void AppendDecodedBytes(const std::u16string& bytes, std::u16string& out) {
  for (size_t i = 0; i < bytes.size();) {
    uint32_t cp = 0;
    const size_t n = bytes[i] >= 0x80 ? Utf8SequenceAt(bytes, i, cp) : 0;
    if (n == 0) {
      out.push_back(bytes[i++]);
      continue;
    }
    AppendCodePoint(out, cp);
    i += n;
  }
}

}  // namespace

void ParseUri(std::u16string& text, UriComponents& components, uint32_t options) {
  UriParser(text, components, options).Run();
}

void ParseAndDecodeUri(std::u16string& text) {
  UriComponents c;
  // Parsing comes before decoding so that an escaped "#" or "?" is not taken for a delimiter. The
  // text keeps the parser's rewriting; the components are dropped, as their positions need not fit
  // the decoded text.
  ParseUri(text, c, 0);
  if (c.flags & kUriHasPercentEscape) PercentDecodeInPlace(text);
}

void PercentDecodeInPlace(std::u16string& text) {
  std::u16string out;
  out.reserve(text.size());
  std::u16string run;  // consecutive escaped bytes
  size_t i = 0;
  while (i < text.size()) {
    int hi = -1, lo = -1;
    if (text[i] == u'%' && text.size() - i >= 3) {
      hi = HexDigitValue(text[i + 1]);
      lo = HexDigitValue(text[i + 2]);
    }
    // "%00" stays as written, so decoding adds no NUL to the text. Decoded output is not scanned
    // again: "%2541" gives "%41".
    const bool escape = hi >= 0 && lo >= 0 && (hi | lo) != 0;
    if (escape) {
      run.push_back(static_cast<char16_t>(hi * 16 + lo));
      i += 3;
      continue;
    }
    // Escaped bytes are collected until an ordinary unit ends the run, because one character may
    // span several escapes: "%C3%A9" gives U+00E9, but "%C3x%A9" gives three units.
    AppendDecodedBytes(run, out);
    run.clear();
    out.push_back(text[i++]);
  }
  AppendDecodedBytes(run, out);
  text.swap(out);
}

void RemoveDotSegments(std::u16string& path) {
  // In one pass each, so that a path of many dot segments (a link target is document
  // data) costs its length, not its length squared.
  // 1. "/./" -> "/", the following "/" examined again; 2. a final "/." loses its ".".
  std::u16string p;
  p.reserve(path.size());
  for (size_t i = 0; i < path.size();) {
    if (path[i] == u'/' && i + 2 < path.size() && path[i + 1] == u'.' && path[i + 2] == u'/') {
      i += 2;
      continue;
    }
    p.push_back(path[i++]);
  }
  if (p.size() >= 2 && p.compare(p.size() - 2, 2, u"/.") == 0) p.pop_back();

  // 3. "segment/../" pairs, over the segments between slashes: a ".." that another
  // segment follows takes the segment before it away, unless that one is ".." too (both
  // stay) or is the text before the first "/": then a leading "/../" stays as it is, and
  // a first segment of its own stops the resolving altogether.
  std::vector<std::u16string_view> segments;
  // The segments are views into p, so p must stay unchanged until result has been built.
  const std::u16string_view all(p);
  size_t start = 0;
  for (size_t i = 0; i <= all.size(); ++i) {
    if (i == all.size() || all[i] == u'/') {
      segments.push_back(all.substr(start, i - start));
      start = i + 1;
    }
  }
  std::vector<std::u16string_view> out;
  out.reserve(segments.size());
  out.push_back(segments[0]);
  bool stopped = false;
  for (size_t j = 1; j < segments.size(); ++j) {
    const std::u16string_view s = segments[j];
    // `out` serves as a stack: "/a/b/../c" pops "b" and gives "/a/c", "/a/../../b" gives "/../b",
    // and "a/../b" stays. A ".." in last place is left for step 4.
    if (stopped || s != u".." || j + 1 == segments.size()) {
      out.push_back(s);
      continue;
    }
    if (out.size() == 1) {
      if (!out[0].empty()) stopped = true;
      out.push_back(s);
    } else if (out.back() == u"..") {
      out.push_back(s);
    } else {
      out.pop_back();
    }
  }
  std::u16string result;
  result.reserve(p.size());
  for (size_t j = 0; j < out.size(); ++j) {
    if (j != 0) result.push_back(u'/');
    result.append(out[j]);
  }
  // 4. A final "segment/..".
  if (result.size() >= 4 && result.compare(result.size() - 3, 3, u"/..") == 0) {
    // For "/a/b/..", dots is 4 and slash is 2, so the cut leaves "/a/". "/../.." stays because the
    // segment before is ".." too, and "a/.." because no slash precedes its segment.
    const size_t dots = result.size() - 3;
    const size_t slash = dots == 0 ? std::u16string::npos : result.rfind(u'/', dots - 1);
    if (slash != std::u16string::npos && !(dots - slash - 1 == 2 && result.compare(slash + 1, 2, u"..") == 0)) {
      result.erase(slash + 1);
    }
  }
  path.swap(result);
}

}  // namespace kw
