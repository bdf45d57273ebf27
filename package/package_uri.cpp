// Part names and relationship targets.
#include "package/package_uri.h"

// Splits a name into full name, folder and file name, and builds the Target text of a relationship
// from two such names. The kind is set before Assign runs because Assign reads it to decide
// whether a scheme goes in front. FormatRelationshipTarget then combines the source's folder with
// the target's full name, and ReplaceAll escapes the spaces.
PackageUri::PackageUri(std::u16string_view name, PackageUriKind kind) : m_kind(kind) { Assign(name); }

void PackageUri::Assign(std::u16string_view name) {
  m_fullName.assign(name);
  if (m_kind == PackageUriKind::kExternal) {
    if (name.find(u':') == 1) {
      m_fullName.insert(0, u"file:///");  // a drive letter and a colon
    } else if (name.find(u'\\') == std::u16string_view::npos && name.find(u"://") == std::u16string_view::npos &&
               name.find(u'@') == std::u16string_view::npos) {
      m_fullName.insert(0, u"http://");
    }
  }
  // Cleared before the early returns, so a second Assign cannot leave the folder of the previous
  // name behind.
  m_fileName.clear();
  m_folder.clear();
  if (name == u"/" || name.size() < 5) return;
  const size_t slash = name.rfind(u'/');
  const size_t dot = name.rfind(u'.');
  // The last dot must come after the last slash, so "/a.b/file" stays unsplit, while
  // "/word/document.xml" gives "/word/" and "document.xml".
  if (slash == std::u16string_view::npos || dot == std::u16string_view::npos || dot < slash) return;
  m_fileName.assign(name.substr(slash + 1));
  m_folder.assign(name.substr(0, slash + 1));
}

std::u16string PackageUri::RelativeName() const {
  if (m_fullName.size() < 2 || m_fullName.front() != u'/') return {};
  return m_fullName.substr(1);
}

std::u16string PackageUri::RelativeFolder() const {
  if (m_folder.size() < 2 || m_folder.front() != u'/') return {};
  return m_folder.substr(1);
}

std::u16string FormatRelationshipTarget(const PackageUri& source, const PackageUri& target, TargetMode mode) {
  // The root "/" is too short for Assign to split and has no folder, so it serves as its own base.
  const std::u16string base = source.FullName() == u"/" ? std::u16string(u"/") : source.Folder();
  if (base.empty()) return {};
  if (target.Kind() != PackageUriKind::kPart && target.Kind() != PackageUriKind::kExternal) return {};
  std::u16string result;
  if (mode == TargetMode::kExternal) {
    result = target.FullName();
  } else if (mode == TargetMode::kInternal) {
    result = target.FullName();
    // From "/word/document.xml", the target "/word/media/a.png" becomes "media/a.png". A target
    // outside the folder keeps its leading "/" and stays absolute within the package.
    if (result.starts_with(base)) result.erase(0, base.size());
  } else {
    return {};
  }
  if (!result.empty()) ReplaceAll(u" ", u"%20", result);
  return result;
}

void ReplaceAll(std::u16string_view find, std::u16string_view replacement, std::u16string& text) {
  // An empty search text matches at every position, and the loop below would not end.
  if (find.empty()) return;
  for (size_t at = text.find(find); at != std::u16string::npos; at = text.find(find, at + replacement.size())) {
    text.replace(at, find.size(), replacement);
  }
}
