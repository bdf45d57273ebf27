/*
 * Renders one import's hand-back as a single JSON object with a fixed set of keys, so that a block
 * the import did not supply shows as null or an empty list. The blocks are NUL-separated text,
 * which Split cuts into views that stay valid only while the caller's ImportHandBack lives.
 */
#include "host/import_handback_dump.h"

#include <array>
#include <string_view>
#include <vector>

#include "host/detail/json_writer.h"

namespace kw {

namespace {

// The texts of a block separated by `separator`, up to an empty one or the end.
std::vector<std::u16string_view> Split(std::u16string_view units, char16_t separator) {
  std::vector<std::u16string_view> out;
  size_t start = 0;
  while (start < units.size()) {
    size_t end = units.find(separator, start);
    if (end == std::u16string_view::npos) end = units.size();
    out.push_back(units.substr(start, end - start));
    // A separator at the very end adds no empty item, but two in a row do: "a", NUL, NUL, "b"
    // gives "a", "" and "b".
    start = end + 1;
  }
  return out;
}

// Without a NUL, find returns npos and substr keeps the whole text.
std::u16string_view UpToNul(std::u16string_view units) { return units.substr(0, units.find(u'\0')); }

}  // namespace

std::string ImportHandBackJson(const ImportHandBack& h) {
  detail::JsonWriter w;
  w.BeginObject();
  if (h.title) w.Text("title", UpToNul(*h.title));
  else w.Null("title");

  if (h.documentInfo) {
    static constexpr std::array<std::string_view, 6> kNames{"created", "modified", "creator",
                                                           "subject", "application", "keywords"};
    const std::vector<std::u16string_view> texts = Split(*h.documentInfo, u'\0');
    w.BeginObject("documentInformation");
    // The texts are matched to the names by position; a block with fewer than six gives empty
    // strings for the rest.
    for (size_t i = 0; i < kNames.size(); ++i) w.Text(kNames[i], i < texts.size() ? texts[i] : std::u16string_view());
    w.End();
  } else {
    w.Null("documentInformation");
  }

  w.BeginArray("customProperties");
  if (h.customProperties) {
    // name U+0001 type U+0001 U+0001 value U+0000 ..., an empty item ends the list.
    for (std::u16string_view item : Split(*h.customProperties, u'\0')) {
      if (item.empty()) break;
      // The doubled U+0001 makes an empty third field, which is why the value is read from index
      // 3.
      const std::vector<std::u16string_view> f = Split(item, u'\x0001');
      w.BeginObject();
      w.Text("name", f.size() > 0 ? f[0] : std::u16string_view());
      w.Text("type", f.size() > 1 ? f[1] : std::u16string_view());
      w.Text("value", f.size() > 3 ? f[3] : std::u16string_view());
      w.End();
    }
  }
  w.End();

  w.BeginObject("protection");
  w.Hex("flags", h.protectionFlags, 8);
  if (h.protection) w.Text("text", UpToNul(*h.protection));
  else w.Null("text");
  w.End();
  w.End();
  std::string out = w.Take();
  out.push_back('\n');
  return out;
}

}  // namespace kw
