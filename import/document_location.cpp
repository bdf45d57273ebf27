// The document's location: the link folder and the document folder of the settings,
// parsed once for the link targets, and the document record's location text.
#include "import/import.h"

#include <algorithm>
#include <utility>

#include "host/host_settings.h"
#include "import/document_info_members.h"
#include "util/uri.h"

namespace kw {

namespace {

constexpr uint32_t kFolderOptions = kUriOptionBaseDirectory | kUriOptionKeepLastSegment;
// "file:///", before the drive letter or the two slashes of a UNC location.
constexpr size_t kFileUrlPrefix = 8;
// The longest text the document record holds: its length field counts the bytes with the NUL.
constexpr size_t kMaxLocationUnits = 32766;

// Parses `text` as a folder into `out`; a text that does not parse leaves `out` absent.
bool ParseFolder(std::u16string text, uint32_t options, ParsedFolder& out) {
  UriComponents components;
  ParseUri(text, components, options);
  if (components.kind == UriKind::kNotAccepted) {
    out = {};
    return false;
  }
  out.text = std::move(text);
  out.components = components;
  return true;
}

bool IsFileUrl(const UriComponents& c) {
  return c.kind == UriKind::kWithScheme && (c.flags & kUriFileScheme) && (c.fileKind == 1 || c.fileKind == 2);
}

// The location text of a parsed document folder: file URLs become file-system paths, and
// file-system paths take '\' separators; other URIs stay as they are.
std::u16string LocationText(const ParsedFolder& folder) {
  std::u16string copy = folder.text;
  const UriComponents& c = folder.components;
  bool fileSystemPath = c.kind == UriKind::kDrivePath || c.kind == UriKind::kUncPath;
  if (IsFileUrl(c)) {
    copy.erase(0, std::min(kFileUrlPrefix, copy.size()));
    PercentDecodeInPlace(copy);
    fileSystemPath = true;
  }
  if (fileSystemPath) std::replace(copy.begin(), copy.end(), u'/', u'\\');
  return copy;
}

}  // namespace

void CImport::SetDocumentLocation() {
  const HostSettings settingsRecord(m_settings, HostSettings::Access::kRead);
  ParseFolder(settingsRecord.Text(settings::kLinkFolder), kFolderOptions, m_linkFolder);

  // The document folder, else the package's hyperlink base, else the folder of the
  // document's own file. A folder whose location text the document record cannot carry
  // is passed over like one that does not parse.
  const auto usable = [this](std::u16string text, uint32_t options) {
    return ParseFolder(std::move(text), options, m_documentFolder) &&
           LocationText(m_documentFolder).size() <= kMaxLocationUnits;
  };
  if (!usable(settingsRecord.Text(settings::kDocumentFolder), kFolderOptions) &&
      !usable(std::u16string(HyperlinkBase()), kFolderOptions) &&
      !usable(settingsRecord.Text(settings::kDocumentPath), kUriOptionBaseDirectory)) {
    m_documentFolder = {};
    return;
  }
  m_docData.SetLocation(LocationText(m_documentFolder));
}

}  // namespace kw
