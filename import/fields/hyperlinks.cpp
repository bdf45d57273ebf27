// w:hyperlink: a host link over the wrapped runs (kind 1 to an external target, kind 2 to
// a bookmark), or in keep-fields mode a typed HYPERLINK field whose items are built from
// the element's attributes. The runs are imported as text whatever the link becomes.
#include "import/fields/hyperlinks.h"

#include "import/import.h"
#include "import/recorded_groups.h"
#include "package/content_types.h"
#include "util/text_helpers.h"

namespace kw {

namespace {

bool IsRelationshipsNamespace(int32_t ns) {
  return ns == Id(Ns::Relationships) || ns == Id(Ns::StrictRelationships);
}

// A value of the rebuilt instruction's quoted arguments: backslashes doubled, control
// characters dropped (as the instruction's reader would drop them), and a double quote
// that cannot end the argument: "%22" in a target or location, "\"" elsewhere.
std::u16string QuotedItemValue(std::u16string_view value, bool isTarget) {
  std::u16string out;
  out.reserve(value.size() + 8);
  for (char16_t c : value) {
    if (c < 0x20 && c != u'\t') continue;
    if (c == u'\\') {
      out += u"\\\\";
    } else if (c == u'"') {
      out += isTarget ? u"%22" : u"\\\"";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

bool IsInternalBookmark(std::u16string_view name) {
  if (name.size() < 5 || name[0] != u'_') return false;
  std::u16string upper(name);
  MakeUpperAscii(upper);
  if (upper == u"_GOBACK") return true;
  for (std::u16string_view prefix : {u"_HLK", u"_HLT", u"_REF", u"_TOC"})
    if (upper.compare(0, prefix.size(), prefix) == 0) return true;
  return false;
}

std::u16string DoubleBackslashes(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    out.push_back(c);
    if (c == u'\\') out.push_back(c);
  }
  return out;
}

void CImport::ReadHyperlink() {
  ImportFieldState& f = m_fields;
  const bool pushed = PushField(fchar::kSeparate);
  FieldStackEntry* e = f.Top();
  if (pushed && f.currentId == 0 && (e->flags & fstack::kInKeptField) == 0) {
    e->type = Id(FieldType::Hyperlink);
    std::u16string rid, anchor, location, frame, tooltip;
    bool history = false;
    bool hasAnchor = false, hasLocation = false, hasFrame = false, hasTooltip = false;
    while (NextAttribute()) {
      if (IsRelationshipsNamespace(m_cursor.nsId) && m_cursor.id == Id(At::id)) {
        rid = m_cursor.value;
      } else if (IsWordNamespaceId(m_cursor.nsId)) {
        if (m_cursor.id == Id(At::anchor)) anchor = m_cursor.value, hasAnchor = true;
        else if (m_cursor.id == Id(At::docLocation)) location = m_cursor.value, hasLocation = true;
        else if (m_cursor.id == Id(At::tgtFrame)) frame = m_cursor.value, hasFrame = true;
        else if (m_cursor.id == Id(At::tooltip)) tooltip = m_cursor.value, hasTooltip = true;
        else if (m_cursor.id == Id(At::history)) {
          bool on = true;
          ParseStOnOff(m_cursor.value, on);
          history = on;
        }
      }
    }
    bool link = true;
    std::u16string target;
    if (!rid.empty()) {
      RelationshipEntry rel;
      link = FindRelationship(rid, rel) &&
             (rel.type == Id(RelationshipType::Hyperlink) || rel.type == Id(RelationshipType::StrictHyperlink)) &&
             rel.targetMode == 0 && !rel.target.empty();
      if (link) target = rel.target;
    }
    if (link && (e->flags & fstack::kCandidate) && IsFieldTypeKept(Id(FieldType::Hyperlink))) {
      // The items a HYPERLINK instruction of these values gives, built from the values
      // themselves so that no value can end its argument and add switches of its own.
      BeginHostField(fieldkind::kTyped, 0);
      e = f.Top();
      e->flags |= fstack::kHostField | fstack::kTyped;
      std::u16string& items = f.dataText;
      items = FieldTypeName(Id(FieldType::Hyperlink));
      items.push_back(0);
      if (!target.empty()) {
        items += u'"' + QuotedItemValue(target, true) + u'"';
        items.push_back(0);
      }
      auto addSwitch = [&](bool has, std::u16string_view name, const std::u16string& value, bool isTarget) {
        if (!has) return;
        items += name;
        items += u" \"" + QuotedItemValue(value, isTarget) + u'"';
        items.push_back(0);
      };
      addSwitch(hasAnchor, u"\\l", anchor, false);
      addSwitch(hasTooltip, u"\\o", tooltip, false);
      addSwitch(hasFrame, u"\\t", frame, false);
      addSwitch(hasLocation, u"\\s", location, true);
      if (!history) {
        items += u"\\h";
        items.push_back(0);
      }
      items.push_back(0);
      f.record.Clear();
      f.record.id = f.currentId;
      f.record.kind = fieldkind::kTyped;
      f.record.SetUnits(items);
      AddFieldData(Id(FieldType::Hyperlink));
    } else if (link) {
      e->flags &= ~(fstack::kTyped | fstack::kCandidate);
      f.record.Clear();
      std::u16string data;
      uint8_t kind = 0;
      if (target.empty()) {
        if (anchor.empty() || IsInternalBookmark(anchor)) link = false;
        data = anchor;
        kind = fieldkind::kBookmarkLink;
      } else {
        if (!anchor.empty() && target.find(u'#') == std::u16string::npos) target += u'#' + anchor;
        uint32_t options = 0;
        const uint32_t length = ConvertLinkTarget(target, options);
        if (length == 0) link = false;
        data = target.substr(0, length);
        kind = fieldkind::kExternalLink;
      }
      if (link) {
        data.push_back(0);
        const uint32_t id = BeginHostField(kind, 0);
        f.record.id = id;
        f.record.kind = kind;
        f.record.SetUnits(data);
        AddFieldData(Id(FieldType::Hyperlink));
        f.Top()->flags |= fstack::kHostField;
      }
    }
  }
  if (f.Top()->flags & fstack::kDropResult) InstallEndCallback(Handler(&CImport::EndField));
  else InstallChildHandler(Handler(&CImport::ReadParagraphContent), Handler(&CImport::EndField));
}

}  // namespace kw
