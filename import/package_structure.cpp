// The structure of the package as the import learns it before any content: content types,
// package and part relationships, the main document and the parts related to it.
#include <algorithm>

#include "frame/error.h"
#include "import/import.h"
#include "package/content_types.h"
#include "util/sorted_table.h"
#include "util/uri.h"

namespace kw {

namespace {

// Marks an entry whose element carried no ContentType attribute, and is the answer for an empty
// part name. It is kept apart from -1, an unrecognised type, because ReadContentTypeEntry stores
// the former and drops the latter.
constexpr int32_t kNoContentTypeGiven = 65;

// UTF-8 entry names to UTF-16 (malformed bytes become U+FFFD; only used for comparison).
std::u16string Utf8ToUtf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const uint8_t b = static_cast<uint8_t>(s[i]);
    // Stands for a stray continuation byte or a lead byte of 0xF8 and above: one U+FFFD for one
    // byte consumed, so the loop still moves on.
    uint32_t cp = 0xFFFD;
    size_t n = 1;
    if (b < 0x80) cp = b;
    else if ((b & 0xE0) == 0xC0) n = 2, cp = b & 0x1F;
    else if ((b & 0xF0) == 0xE0) n = 3, cp = b & 0x0F;
    else if ((b & 0xF8) == 0xF0) n = 4, cp = b & 0x07;
    if (n > 1) {
      if (i + n > s.size()) {
        cp = 0xFFFD;
        n = 1;
      } else {
        for (size_t k = 1; k < n; ++k) {
          const uint8_t c = static_cast<uint8_t>(s[i + k]);
          if ((c & 0xC0) != 0x80) {
            cp = 0xFFFD;
            // Only the bytes already accepted are skipped; the offending one is read again as a
            // start. E2 82 41 fails at k = 2 and gives U+FFFD, then "A".
            n = k;
            break;
          }
          cp = (cp << 6) | (c & 0x3F);
        }
      }
    }
    i += n;
    if (cp >= 0x10000 && cp <= 0x10FFFF) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp > 0x10FFFF ? 0xFFFD : cp));
    }
  }
  return out;
}

// A part name as OPC compares it: percent escapes decoded, no leading "/", ASCII case folded.
std::u16string ComparablePartName(std::u16string name) {
  // Decoding goes first so that a capital written as an escape is folded below like the others.
  // "/Word\Document.xml" comes out as "word/document.xml".
  PercentDecodeInPlace(name);
  std::replace(name.begin(), name.end(), u'\\', u'/');
  if (!name.empty() && name.front() == u'/') name.erase(0, 1);
  for (char16_t& c : name)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return name;
}

int32_t ContentTypeIndex(std::u16string_view text) {
  const int32_t id = FindContentType(text);
  return id < 0 ? -1 : NormalizeContentTypeId(id);
}

}  // namespace

// ---- [Content_Types].xml ------------------------------------------------------------------

void CImport::ReadContentTypes() {
  // The passes share m_passCode and m_startHandler, so one may not begin inside another. This one
  // has to come before the package relationships, which look through m_defaults for their suffix.
  if (m_passCode != pass::kNone) ThrowError(err::kInternal);
  Part part;
  if (!ReadPartByName(u"[Content_Types].xml", part)) ThrowError(err::kBadArgument);
  m_passCode = pass::kContentTypes;
  m_startHandler = Handler(&CImport::ReadContentTypesRoot);
  ParsePart(part);
}

void CImport::ReadContentTypesRoot() {
  if (CurrentFrame().Key() != Key(Ns::ContentTypes, El::Types)) return;
  InstallChildHandler(Handler(&CImport::ReadContentTypeEntry), Handler(&CImport::RestoreParentHandler));
}

void CImport::ReadContentTypeEntry() {
  const uint32_t key = CurrentFrame().Key();
  const bool isDefault = key == Key(Ns::ContentTypes, El::Default);
  if (!isDefault && key != Key(Ns::ContentTypes, El::Override)) return;
  ContentTypeEntry entry;
  entry.contentType = kNoContentTypeGiven;
  while (NextAttribute()) {
    const uint32_t a = m_cursor.Key();
    if (a == Key(Ns::ContentTypes, At::ContentType)) entry.contentType = ContentTypeIndex(m_cursor.value);
    else if (isDefault && a == Key(Ns::ContentTypes, At::Extension)) entry.name = m_cursor.value;
    else if (!isDefault && a == Key(Ns::ContentTypes, At::PartName)) entry.name = m_cursor.value;
  }
  // Judged after the loop because attributes can come in any order. An Override of unrecognised
  // type is dropped here, so its part falls back to the Default for its extension.
  if (entry.name.empty() || entry.contentType == -1) return;
  (isDefault ? m_defaults : m_overrides).push_back(std::move(entry));
}

int32_t CImport::GetPartContentType(std::u16string_view name) const {
  if (name.empty()) return kNoContentTypeGiven;
  auto findOverride = [&](std::u16string_view n) -> int32_t {
    for (const auto& o : m_overrides)
      if (o.name == n) return o.contentType;
    return -2;
  };
  int32_t found = findOverride(name);
  if (found == -2 && name.front() != u'/') found = findOverride(u"/" + std::u16string(name));
  // Both "not listed" (-2) and "listed without a type" go on to the default for the extension.
  if (found != -2 && found != kNoContentTypeGiven) return found;

  const size_t dot = name.rfind(u'.');
  if (dot == std::u16string_view::npos) return -1;
  const std::u16string_view ext = name.substr(dot + 1);
  // The last dot may belong to a folder: "/a.b/part" would give the extension "b/part", so the
  // name counts as having none.
  if (ext.find_first_of(u"/\\:") != std::u16string_view::npos) return -1;
  for (const auto& d : m_defaults)
    if (d.name == ext) return d.contentType;
  std::u16string lower(ext);
  bool hasUpper = false;
  for (char16_t& c : lower)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32), hasUpper = true;
  // "PNG" is sought as written above, then as "png", then against defaults folded as well, such as
  // "Png".
  if (hasUpper) {
    for (const auto& d : m_defaults)
      if (d.name == lower) return d.contentType;
    for (const auto& d : m_defaults) {
      std::u16string dl = d.name;
      for (char16_t& c : dl)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
      if (dl == lower) return d.contentType;
    }
  }
  return -1;
}

bool CImport::ReadPartByName(std::u16string_view name, Part& out) const {
  if (m_package.FindPart(name, out)) return true;
  // Serves archives whose entry names use backslashes: "/word/document.xml" is tried as
  // "word\document.xml".
  if (name.find(u'/') != std::u16string_view::npos) {
    std::u16string alt(name);
    if (!alt.empty() && alt.front() == u'/') alt.erase(0, 1);
    std::replace(alt.begin(), alt.end(), u'/', u'\\');
    if (m_package.FindPart(alt, out)) return true;
  }
  // OPC compares part names without regard to ASCII case, and targets are written
  // percent-encoded: a last look-up decodes and folds both sides.
  if (name.empty()) return false;
  const std::u16string wanted = ComparablePartName(std::u16string(name));
  for (const auto& [entryName, part] : m_package.Entries()) {
    if (ComparablePartName(Utf8ToUtf16(entryName)) == wanted) {
      out = part;
      return true;
    }
  }
  return false;
}

// ---- Relationships ------------------------------------------------------------------------

void CImport::ParseRelationshipPart(const std::u16string& name, uint32_t passCode) {
  Part part;
  // A missing relationship part is no error. Returning before m_passCode is set leaves it at
  // kNone, which the next pass demands.
  if (!ReadPartByName(name, part)) return;
  m_passCode = passCode;
  m_startHandler = Handler(&CImport::ReadRelationshipsRoot);
  ParsePart(part);
}

void CImport::ReadPackageRelationships() {
  if (m_passCode != pass::kNone) ThrowError(err::kInternal);
  std::u16string alternative = m_relsSuffix;
  for (const auto& d : m_defaults) {
    if (d.contentType == Id(ContentType::Relationships)) {
      alternative = u"." + d.name;
      break;
    }
  }
  Part part;
  std::u16string name = u"_rels/" + m_relsSuffix;
  if (!ReadPartByName(name, part) && alternative != m_relsSuffix) {
    const std::u16string altName = u"_rels/" + alternative;
    if (ReadPartByName(altName, part)) {
      // Kept in the member because ReadPartRelationships builds its part names with the same
      // suffix. It changes only when a part of the alternative name exists.
      m_relsSuffix = alternative;
      name = altName;
    }
  }
  ParseRelationshipPart(name, pass::kPackageRelationships);
}

void CImport::ReadPartRelationships(std::u16string_view name) {
  if (m_passCode != pass::kNone) ThrowError(err::kInternal);
  m_partRelationships.clear();
  m_partRelationshipIndex.clear();
  m_partRelationshipsIndexed = false;
  m_currentFolder.clear();
  m_currentPart.assign(name);
  std::u16string fileName(name);
  // For "/word/document.xml" the folder is "/word/" and the part read is
  // "/word/_rels/document.xml" plus the suffix. The folder keeps its final slash because
  // ResolveRelationshipTarget puts it straight before a target; a name without a slash leaves it
  // empty.
  const size_t slash = name.rfind(u'/');
  if (slash != std::u16string_view::npos) {
    m_currentFolder.assign(name.substr(0, slash + 1));
    fileName.assign(name.substr(slash + 1));
  }
  ParseRelationshipPart(m_currentFolder + u"_rels/" + fileName + m_relsSuffix, pass::kPartRelationships);
}

void CImport::ReadRelationshipsRoot() {
  if (CurrentFrame().Key() != Key(Ns::PackageRelationships, El::Relationships)) return;
  InstallChildHandler(Handler(&CImport::ReadRelationship), Handler(&CImport::RestoreParentHandler));
}

void CImport::ReadRelationship() {
  if (CurrentFrame().Key() != Key(Ns::PackageRelationships, El::Relationship)) return;
  RelationshipEntry entry;
  while (NextAttribute()) {
    const uint32_t a = m_cursor.Key();
    if (a == Key(Ns::PackageRelationships, At::Id)) {
      entry.id = m_cursor.value;
    } else if (a == Key(Ns::PackageRelationships, At::Target)) {
      entry.target = m_cursor.value;
      std::replace(entry.target.begin(), entry.target.end(), u'\\', u'/');
      // The entry is kept with an empty target, so its id can still be found, but it cannot fill a
      // slot or name the main document.
      if (entry.target == u"NULL" || entry.target == u"null") entry.target.clear();
    } else if (a == Key(Ns::PackageRelationships, At::TargetMode)) {
      // 1 is internal, 0 external and -1 any other text. FillSlot and LocateMainDocument accept
      // only 1.
      entry.targetMode = m_cursor.value == u"External" ? 0 : m_cursor.value == u"Internal" ? 1 : -1;
    } else if (a == Key(Ns::PackageRelationships, At::Type)) {
      entry.type = FindRelationshipType(std::u16string_view(m_cursor.value));
    }
  }
  if (entry.type == -1 || entry.id.empty()) return;
  if (m_passCode == pass::kPackageRelationships) {
    m_packageRelationships.push_back(std::move(entry));
    return;
  }
  m_partRelationships.push_back(std::move(entry));
  // Growing the vector may move the ids that the keys of the index view, so the index must be
  // rebuilt before its next use.
  m_partRelationshipsIndexed = false;
}

bool CImport::FindRelationship(std::u16string_view id, RelationshipEntry& out) const {
  // A part may have thousands (one per hyperlink); the first of an id is the one found.
  if (!m_partRelationshipsIndexed) {
    m_partRelationshipIndex.clear();
    m_partRelationshipIndex.reserve(m_partRelationships.size());
    // The keys are views into the stored ids, not copies. With "rId1" at 0 and again at 3,
    // try_emplace leaves it at 0.
    for (size_t i = 0; i < m_partRelationships.size(); ++i)
      m_partRelationshipIndex.try_emplace(std::u16string_view(m_partRelationships[i].id), i);
    m_partRelationshipsIndexed = true;
  }
  auto it = m_partRelationshipIndex.find(id);
  if (it == m_partRelationshipIndex.end()) return false;
  out = m_partRelationships[it->second];
  return true;
}

void CImport::ResolveRelationshipTarget(std::u16string& target) const {
  // A rooted target is left as written. Otherwise, with "/word/" as the current folder,
  // "../media/a.png" becomes "/media/a.png", so ReadPartRelationships must have run last for the
  // part that owns the target.
  if (target.empty() || target.front() == u'/') return;
  target = m_currentFolder + target;
  RemoveDotSegments(target);
}

// ---- The main document and its related parts ---------------------------------------------

void CImport::FillSlot(RelatedSlot slot, std::initializer_list<int32_t> types, uint32_t contentType,
                       bool fromPackage, bool resolve) {
  RelatedPart& s = m_related[static_cast<size_t>(slot)];
  const auto& list = fromPackage ? m_packageRelationships : m_partRelationships;
  // The types stand in order of preference: a usable relationship of the first wins over one of
  // the second, wherever they are in the list. When the first relationship of a type is external
  // or has no target, the next type is tried.
  for (int32_t type : types) {
    for (const auto& r : list) {
      if (r.type != type) continue;
      if (r.targetMode == 1 && !r.target.empty()) {
        s.name = r.target;
        if (resolve) ResolveRelationshipTarget(s.name);
        s.contentType = contentType;
        return;
      }
      break;  // only the first relationship of a type counts
    }
  }
  // With no usable relationship, the first Override of the wanted content type fills the slot
  // under its own name. Failing that too, the slot stays as LocateMainDocument reset it.
  for (const auto& o : m_overrides) {
    if (o.contentType == static_cast<int32_t>(contentType)) {
      s.name = o.name;
      s.contentType = contentType;
      return;
    }
  }
}

void CImport::LocateMainDocument() {
  for (auto& s : m_related) s = RelatedPart{};
  RelatedPart& main = m_related[static_cast<size_t>(RelatedSlot::kMainDocument)];
  auto isMainType = [](int32_t t) {
    return t == Id(ContentType::DocumentMain) || t == Id(ContentType::TemplateMain) ||
           t == Id(ContentType::MacroEnabledDocumentMain) || t == Id(ContentType::MacroEnabledTemplateMain);
  };
  bool found = false;
  for (RelationshipType type : {RelationshipType::OfficeDocument, RelationshipType::StrictOfficeDocument}) {
    auto it = std::find_if(m_packageRelationships.begin(), m_packageRelationships.end(),
                           [&](const RelationshipEntry& r) { return r.type == Id(type); });
    if (it == m_packageRelationships.end() || it->targetMode != 1 || it->target.empty()) continue;
    std::u16string target = it->target;
    // Package targets start at the root, and the names in m_overrides are compared exactly, so
    // "word/document.xml" needs its leading slash to match "/word/document.xml".
    if (target.front() != u'/') target = u"/" + target;
    RemoveDotSegments(target);
    auto o = std::find_if(m_overrides.begin(), m_overrides.end(),
                          [&](const ContentTypeEntry& e) { return e.name == target; });
    if (o != m_overrides.end()) {
      // An Override of another type leaves `found` false and hands over to the search by content
      // type below. With no Override for it at all, the target is accepted as DocumentMain.
      if (isMainType(o->contentType)) {
        main = {o->name, static_cast<uint32_t>(o->contentType)};
        found = true;
      }
    } else {
      main = {target, static_cast<uint32_t>(Id(ContentType::DocumentMain))};
      found = true;
    }
    // The first type with a usable target decides; the strict type is not tried after it, even if
    // the target was refused.
    break;
  }
  if (!found) {
    for (ContentType type : {ContentType::DocumentMain, ContentType::TemplateMain,
                             ContentType::MacroEnabledDocumentMain, ContentType::MacroEnabledTemplateMain}) {
      auto o = std::find_if(m_overrides.begin(), m_overrides.end(),
                            [&](const ContentTypeEntry& e) { return e.contentType == Id(type); });
      if (o != m_overrides.end()) {
        main = {o->name, static_cast<uint32_t>(o->contentType)};
        found = true;
        break;
      }
    }
  }
  if (!found) ThrowError(err::kBadArgument);

  // Must come before the slots are filled: it loads m_partRelationships and sets m_currentFolder,
  // and FillSlot uses both for the parts related to the main document.
  ReadPartRelationships(main.name);
  FillSlot(RelatedSlot::kStyles, {131, 52}, 31, false, true);
  FillSlot(RelatedSlot::kTheme, {135, 56}, 18, false, true);
  FillSlot(RelatedSlot::kSettings, {128, 49}, 30, false, true);
  FillSlot(RelatedSlot::kFontTable, {102, 24}, 23, false, true);
  FillSlot(RelatedSlot::kNumbering, {116, 38}, 29, false, true);
  // These come from the package's relationships, and their targets stay as written:
  // m_currentFolder now belongs to the main document and would give them a wrong folder.
  FillSlot(RelatedSlot::kCoreProperties, {149}, 34, true, false);
  FillSlot(RelatedSlot::kExtendedProperties, {98, 20}, 15, true, false);
  FillSlot(RelatedSlot::kCustomProperties, {87, 9}, 8, true, false);
}

}  // namespace kw
