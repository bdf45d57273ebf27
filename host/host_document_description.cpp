// The text form of a host document description.
#include "host/host_document_description.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "frame/utf16.h"
#include "host/host_names.h"
#include "host/host_object_builder.h"
#include "util/base64.h"

namespace kw {

namespace {

// Thrown by the helpers and by Parser for a line they cannot accept. It carries no data, because
// ParseHostDescription counts the lines: it catches this type, reports the current line number and
// raises kBadArgument instead, so a single bad line ends the whole parse.
struct BadLine {};

// The tokens are views into `s`, not copies, so they live only as long as the line does, and
// Parser::Object relies on their addresses. There is no quoting: a blank always ends a token, so
// an option's value cannot contain one unless it is written as an escape that Text resolves later.
std::vector<std::string_view> Split(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    size_t j = i;
    while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
    // Trailing blanks leave i and j at the end of the string. Without this test they would yield
    // an empty token, and Parser::Line could no longer read t[0][0] unchecked.
    if (j > i) out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

// Decimal, or hexadecimal after 0x: "16" and "0x10" both give 16. The whole string must be digits,
// so an empty string, a sign, trailing characters or a value beyond 64 bits is a bad line. A bare
// "0x" is too short for the prefix test and fails as decimal at the x.
uint64_t Number(std::string_view s) {
  int base = 10;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    s.remove_prefix(2);
    base = 16;
  }
  uint64_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
  if (ec != std::errc() || p != s.data() + s.size()) throw BadLine{};
  return v;
}

// Takes off one minus sign and leaves the rest to Number, so "-0x10" is -16, while "--5" and "-"
// are rejected there.
int64_t Signed(std::string_view s) {
  if (!s.empty() && s[0] == '-') return -static_cast<int64_t>(Number(s.substr(1)));
  return static_cast<int64_t>(Number(s));
}

// UTF-8 with the escapes \n \t \\ \uXXXX to UTF-16.
std::u16string Text(std::string_view s) {
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // A backslash that is the last character has nothing to escape. It falls through to the
    // one-byte case below and is kept as it is.
    if (c == '\\' && i + 1 < s.size()) {
      char e = s[i + 1];
      if (e == 'n') out.push_back(u'\n');
      else if (e == 't') out.push_back(u'\t');
      else if (e == '\\') out.push_back(u'\\');
      else if (e == 'u' && i + 6 <= s.size()) {
        out.push_back(static_cast<char16_t>(Number(std::string("0x") + std::string(s.substr(i + 2, 4)))));
        i += 6;
        continue;
      } else {
        // Any other backslash is itself (paths).
        out.push_back(u'\\');
        // Only the backslash is consumed. The character after it goes through the loop in its own
        // turn, since it may be the first byte of a multi-byte sequence.
        ++i;
        continue;
      }
      i += 2;
      continue;
    }
    uint32_t cp;
    size_t n;
    // The first byte gives the sequence length n and the top bits of the code point. The bytes C3
    // A9, for example, start with 0x03 and n = 2, and the loop below makes (0x03 << 6) | 0x29 =
    // 0xE9. A continuation byte in first place matches no case and is rejected.
    if (c < 0x80) { cp = c; n = 1; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; n = 2; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; n = 3; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; n = 4; }
    else throw BadLine{};
    // Must come before the loop, which reads up to s[i + n - 1].
    if (i + n > s.size()) throw BadLine{};
    for (size_t k = 1; k < n; ++k) {
      unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) throw BadLine{};
      cp = (cp << 6) | (d & 0x3F);
    }
    AppendCodePoint(out, cp);
    i += n;
  }
  return out;
}

// The rest of the line after the first `skip` tokens.
std::string_view Rest(std::string_view line, size_t skip) {
  // Skips blanks and tokens by the same rule as Split, so `skip` counts the same tokens. Blanks
  // inside and at the end of the remaining text are kept, which is why names and titles are taken
  // from here and not from the tokens.
  size_t i = 0;
  for (size_t t = 0; t < skip; ++t) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
  }
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  // With fewer than `skip` tokens, i has stopped at the end of the line and the result is empty.
  return line.substr(i);
}

// Matches KEY=VALUE and sets `value` only on success; the value may be empty. The '=' must follow
// the key directly, so "bulletsize=4" does not match the key "bullet" and callers can test keys in
// any order.
bool Option(std::string_view token, std::string_view key, std::string_view& value) {
  if (token.size() <= key.size() || token.substr(0, key.size()) != key || token[key.size()] != '=') return false;
  value = token.substr(key.size() + 1);
  return true;
}

// The items of a comma-separated list.
std::vector<std::string_view> Items(std::string_view s) {
  std::vector<std::string_view> out;
  size_t start = 0;
  // Runs one step past the last character so that the final item is closed too. Empty items are
  // kept: "1,,2" gives three, and an empty string gives one empty item, which Number later
  // rejects.
  for (size_t i = 0; i <= s.size(); ++i)
    if (i == s.size() || s[i] == ',') {
      out.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  return out;
}

// Maps the two words to the value that indexes a section's stories, links and objectLists. Used by
// the `header`, `footer` and `link` lines, so all three accept the same words.
HostStoryKind StoryKind(std::string_view which, std::string_view kind) {
  bool header = which == "header";
  if (!header && which != "footer") throw BadLine{};
  if (kind == "default") return header ? HostStoryKind::kDefaultHeader : HostStoryKind::kDefaultFooter;
  if (kind == "first") return header ? HostStoryKind::kFirstHeader : HostStoryKind::kFirstFooter;
  if (kind == "even") return header ? HostStoryKind::kEvenHeader : HostStoryKind::kEvenFooter;
  throw BadLine{};
}

// A known name wins; anything else must be a number, which allows kinds that have no name in the
// table.
uint8_t FieldKind(std::string_view s) {
  for (const auto& e : kFieldKindNames)
    if (e.name == s) return static_cast<uint8_t>(e.value);
  return static_cast<uint8_t>(Number(s));
}

// Options a paragraph and a paragraph style share; false for another token.
bool ParagraphOption(std::string_view tok, HostParagraphFormat& f) {
  std::string_view v;
  if (Option(tok, "align", v)) {
    // Clearing the old alignment first lets a later align= replace an earlier one instead of
    // mixing their bits. Left has no flag of its own: it is the cleared state. An unknown word
    // throws here rather than returning false, since the key was recognised.
    f.flags &= static_cast<uint16_t>(~parafmt::kAlignMask);
    if (v == "right") f.flags |= parafmt::kAlignRight;
    else if (v == "centre" || v == "center") f.flags |= parafmt::kAlignCentre;
    else if (v == "justify") f.flags |= parafmt::kAlignJustify;
    else if (v != "left") throw BadLine{};
  } else if (Option(tok, "left", v)) f.leftIndent = static_cast<int16_t>(Signed(v));
  else if (Option(tok, "right", v)) f.rightIndent = static_cast<int16_t>(Signed(v));
  else if (Option(tok, "first", v)) f.firstLineIndent = static_cast<int16_t>(Signed(v));
  else if (Option(tok, "before", v)) f.spaceBefore = static_cast<uint16_t>(Number(v));
  else if (Option(tok, "after", v)) f.spaceAfter = static_cast<uint16_t>(Number(v));
  else return false;
  return true;
}

// Options a run and a style share for the font; false for another token.
bool FontOption(std::string_view tok, HostDescFont& font) {
  std::string_view v;
  if (tok == "bold") font.bold = true;
  else if (tok == "italic") font.italic = true;
  else if (tok == "strike") font.strike = true;
  else if (tok == "ansiname") font.wideName = false;
  else if (Option(tok, "underline", v)) font.underline = static_cast<uint8_t>(Number(v));
  else if (Option(tok, "size", v)) font.heightTwips = static_cast<int16_t>(Number(v));
  else if (Option(tok, "font", v)) font.face = Text(v);
  else if (Option(tok, "charset", v)) font.charset = static_cast<uint8_t>(Number(v));
  else return false;
  return true;
}

// Pairs a word of the `list` line with the number stored in listKind.
struct ListKindName {
  std::string_view name;
  uint16_t kind;
};
// "none" is 1, not 0. A kind outside this table can still be given as a number.
constexpr ListKindName kListKinds[] = {{"none", 1},       {"bullet", 2},     {"decimal", 3},   {"lowerLetter", 4},
                                       {"upperLetter", 5}, {"upperRoman", 6}, {"lowerRoman", 7}};

// "list KIND [options]": the list record of a paragraph or style and the texts it names.
void ListRecord(const std::vector<std::string_view>& t, HostParagraphFormatExt& ext, HostDescListTexts& texts,
                uint32_t& colour, uint32_t& shading) {
  // `colour` and `shading` are passed apart from `ext` because a style keeps them in fields of its
  // own, while a paragraph keeps them inside the record. Fields without an option on this line
  // keep the value the caller passed in.
  if (t.size() < 2) throw BadLine{};
  bool named = false;
  for (const auto& k : kListKinds)
    if (t[1] == k.name) {
      ext.listKind = k.kind;
      named = true;
    }
  if (!named) ext.listKind = static_cast<uint16_t>(Number(t[1]));
  std::string_view v;
  // Accepts exactly one UTF-16 unit after escapes are resolved: "(" gives 0x28. An empty value, or
  // a character that needs a surrogate pair, is a bad line.
  auto character = [](std::string_view text) {
    std::u16string c = Text(text);
    if (c.size() != 1) throw BadLine{};
    return static_cast<uint16_t>(c[0]);
  };
  for (size_t i = 2; i < t.size(); ++i) {
    std::string_view tok = t[i];
    // `start` and `bulletsize` below write the same field, value14, so of the two the later one on
    // the line wins.
    if (Option(tok, "level", v)) ext.listLevel = static_cast<uint16_t>(Number(v));
    else if (Option(tok, "start", v) || Option(tok, "bulletsize", v)) ext.value14 = static_cast<uint16_t>(Signed(v));
    else if (tok == "restart") ext.value5 |= 0x1;
    else if (tok == "outline") ext.value5 |= 0x8;
    else if (Option(tok, "suffix", v)) {
      // The separator is stored as a character code: tab 9, space 32, and 0 for nothing. Another
      // character is given by its number.
      if (v == "tab") ext.separator = 9;
      else if (v == "space") ext.separator = 32;
      else if (v == "nothing") ext.separator = 0;
      else ext.separator = static_cast<uint8_t>(Number(v));
    } else if (Option(tok, "before", v)) ext.value9 = character(v);
    else if (Option(tok, "after", v)) ext.value11 = character(v);
    else if (Option(tok, "prefix", v)) texts.prefix = Text(v);
    else if (Option(tok, "suffixtext", v)) texts.suffix = Text(v);
    else if (Option(tok, "symbol", v)) ext.value13 = static_cast<uint8_t>(Number(v));
    else if (Option(tok, "bullet", v)) ext.value20 = static_cast<uint16_t>(Number(v));
    else if (Option(tok, "bulletfont", v)) texts.bulletFont = Text(v);
    else if (Option(tok, "colour", v) || Option(tok, "color", v)) colour = static_cast<uint32_t>(Number(v));
    else if (Option(tok, "shading", v)) shading = static_cast<uint32_t>(Number(v));
    else throw BadLine{};
  }
}

// ---- Objects ------------------------------------------------------------------------
enum class ObjectPlace { kInline, kAnchored, kPage, kLeading };

// The second argument of `object` and `frame` lines. It decides which list PlaceObject appends to
// and, through FormOf, which form of head the record gets.
ObjectPlace Place(std::string_view s) {
  if (s == "inline") return ObjectPlace::kInline;
  if (s == "anchored") return ObjectPlace::kAnchored;
  if (s == "page") return ObjectPlace::kPage;
  if (s == "leading") return ObjectPlace::kLeading;
  throw BadLine{};
}

// Page-level and leading objects share the list form, so the default case covers both.
HeadForm FormOf(ObjectPlace place) {
  switch (place) {
    case ObjectPlace::kInline: return HeadForm::kInline;
    case ObjectPlace::kAnchored: return HeadForm::kPositioned;
    default: return HeadForm::kList;
  }
}

// Two digits per byte, without separators: "0a1b" gives the bytes 0A and 1B. An odd number of
// digits is rejected, and an empty value gives no bytes.
std::vector<uint8_t> HexBytes(std::string_view v) {
  if (v.size() % 2) throw BadLine{};
  std::vector<uint8_t> out;
  for (size_t i = 0; i < v.size(); i += 2) out.push_back(static_cast<uint8_t>(Number("0x" + std::string(v.substr(i, 2)))));
  return out;
}

// "A,B,..." as numbers.
std::vector<int64_t> NumberList(std::string_view v) {
  // Cuts at commas as Items does, but converts at once, so an empty item is a bad line: "1,2," is
  // rejected. The result therefore holds at least one number, and callers check the exact count
  // they need.
  std::vector<int64_t> out;
  size_t start = 0;
  for (size_t i = 0; i <= v.size(); ++i)
    if (i == v.size() || v[i] == ',') {
      out.push_back(Signed(v.substr(start, i - start)));
      start = i + 1;
    }
  return out;
}

// The options every object takes: head fields, the picture's bytes and extension.
struct ObjectOptions {
  // Filled by ObjectOption for both `object` and `frame` lines. Object and EndFrame then set the
  // type and pass the head to PlaceObject.
  HostDescObjectHead head;
  std::u16string name;
  HostDescPicture picture;
  bool pictureBytes = false;   // some picture option was given
  bool withPicture = false;    // markup kinds: add the picture record
  bool noItem = false;         // OLE: a body that is not the host's item
  uint32_t version = markupbody::kVersionValue;
  // When given, replaces the type that the object's kind or the frame's place would imply. Being
  // optional, it keeps "not given" apart from type 0.
  std::optional<uint32_t> type;
  // Text frames.
  std::optional<uint16_t> border;
  // This, the border and the inset are read only by EndFrame, which turns them into fields of the
  // frame document's header.
  std::optional<uint32_t> fill;
  std::optional<std::array<uint16_t, 4>> inset;
  // Tells at=0 apart from no position at all; in the second case PlaceObject works out the
  // position.
  bool anchorGiven = false;
};

bool ObjectOption(std::string_view tok, ObjectOptions& o) {
  // Returns false for an unknown token, which the callers reject. A known key with a bad value
  // throws from here. Tokens are applied from left to right, so a repeated option overrides the
  // earlier one, while flags accumulate.
  std::string_view v;
  HostDescObjectHead& h = o.head;
  if (Option(tok, "width", v)) h.width = static_cast<int32_t>(Signed(v));
  else if (Option(tok, "height", v)) h.height = static_cast<int32_t>(Signed(v));
  else if (Option(tok, "x", v)) h.x = static_cast<int32_t>(Signed(v));
  else if (Option(tok, "y", v)) h.y = static_cast<int32_t>(Signed(v));
  else if (Option(tok, "at", v)) {
    h.anchorPosition = static_cast<uint32_t>(Number(v));
    o.anchorGiven = true;
  } else if (Option(tok, "scale", v)) {
    // The scale is written to both the head and the picture, so the two records agree.
    auto n = NumberList(v);
    if (n.size() != 2) throw BadLine{};
    h.scaleX = static_cast<uint16_t>(n[0]);
    h.scaleY = static_cast<uint16_t>(n[1]);
    o.picture.scaleX = h.scaleX;
    o.picture.scaleY = h.scaleY;
  } else if (Option(tok, "wrap", v)) {
    if (v == "none") h.wrap = 1;
    else if (v == "topbottom") h.wrap = 2;
    else if (v == "square") h.wrap = 3;
    else h.wrap = static_cast<uint32_t>(Number(v));
  } else if (Option(tok, "align", v)) {
    // Drops an alignment set by an earlier token, so that only one remains. The plain flag words
    // below only add bits, and so does flags=.
    h.flags &= static_cast<uint16_t>(~drawflag::kAlignMask);
    if (v == "left") h.flags |= drawflag::kAlignLeft;
    else if (v == "right") h.flags |= drawflag::kAlignRight;
    else if (v == "center" || v == "centre") h.flags |= drawflag::kAlignCenter;
    else throw BadLine{};
  } else if (tok == "behind") h.flags |= drawflag::kBehindText;
  else if (tok == "nomove") h.flags |= drawflag::kNoMove;
  else if (tok == "noresize") h.flags |= drawflag::kNoResize;
  else if (tok == "hidden") h.flags |= drawflag::kHidden;
  else if (tok == "absolute") h.flags |= hostobj::kAbsolutePosition;
  else if (Option(tok, "flags", v)) h.flags |= static_cast<uint16_t>(Number(v));
  else if (Option(tok, "dist", v)) {
    auto n = NumberList(v);
    if (n.size() != 4) throw BadLine{};
    for (size_t i = 0; i < 4; ++i) h.distances[i] = static_cast<uint16_t>(n[i]);
  } else if (Option(tok, "z", v)) h.zOrder = static_cast<int32_t>(Signed(v));
  else if (Option(tok, "transparency", v)) h.transparency = static_cast<uint8_t>(Number(v));
  else if (Option(tok, "name", v)) {
    // The name is kept twice: here with its escapes resolved, for the name lists of inline and
    // anchored objects, and in the head as the raw bytes of the token.
    o.name = Text(v);
    h.listName = std::string(v);
    h.listExtension = true;
  } else if (Option(tok, "type", v)) o.type = static_cast<uint32_t>(Number(v));
  else if (Option(tok, "ext", v)) {
    // Keeps at most four characters, so "jpeg" stays whole; "none" means an empty extension.
    // Giving only an extension still counts as a picture option, so the markup kinds then get a
    // picture record even without bytes.
    o.picture.extension = v == "none" ? std::string() : std::string(v.substr(0, 4));
    o.pictureBytes = true;
  } else if (Option(tok, "png", v)) {
    // png=W,H or png=W,H,COLOUR: a generated image of one colour, with a default colour when the
    // third number is left out.
    auto n = NumberList(v);
    if (n.size() < 2 || n.size() > 3) throw BadLine{};
    o.picture.bytes = BuildSolidPng(static_cast<uint32_t>(n[0]), static_cast<uint32_t>(n[1]),
                                    n.size() == 3 ? static_cast<uint32_t>(n[2]) : 0x4080C0u);
    o.pictureBytes = true;
  } else if (Option(tok, "base64", v)) {
    // Bytes from an earlier option on the same line are dropped, so png, base64, hex and size
    // replace one another.
    o.picture.bytes.clear();
    Base64Decode(reinterpret_cast<const uint8_t*>(v.data()), static_cast<uint32_t>(v.size()), o.picture.bytes);
    o.pictureBytes = true;
  } else if (Option(tok, "hex", v)) {
    o.picture.bytes = HexBytes(v);
    o.pictureBytes = true;
  } else if (Option(tok, "size", v)) {
    // Here `size` is a byte count, unlike in FontOption. It gives content of an exact length, all
    // of one filler value, without spelling it out in the description.
    o.picture.bytes.assign(static_cast<size_t>(Number(v)), 0x5A);
    o.pictureBytes = true;
  } else if (tok == "picture") o.withPicture = true;
  else if (tok == "noitem") o.noItem = true;
  else if (Option(tok, "version", v)) o.version = static_cast<uint32_t>(Number(v));
  else if (Option(tok, "border", v)) o.border = static_cast<uint16_t>(Number(v));
  else if (Option(tok, "fill", v)) o.fill = static_cast<uint32_t>(Number(v));
  else if (Option(tok, "inset", v)) {
    // The order is left, top, right, bottom, as EndFrame reads it.
    auto n = NumberList(v);
    if (n.size() != 4) throw BadLine{};
    o.inset = std::array<uint16_t, 4>{static_cast<uint16_t>(n[0]), static_cast<uint16_t>(n[1]),
                                      static_cast<uint16_t>(n[2]), static_cast<uint16_t>(n[3])};
  } else return false;
  return true;
}

// A text frame being described: its own document, its head, where it goes.
struct FrameContext {
  // Filled by the lines between `frame` and its `end`, through Story() and Record().
  HostDescDocument doc;
  ObjectOptions options;
  ObjectPlace place = ObjectPlace::kInline;
};

// Builds the document one line at a time. Most lines act on a current target left by earlier ones:
// the innermost open frame, else the open header or footer, else the body. A frame stays apart
// from the document until its `end`, when EndFrame turns it into an object record and places it in
// whatever encloses it. ParseHostDescription feeds in each line, checks OpenFrames and calls Take
// last.
class Parser {
 public:
  void Line(std::string_view line);
  // Moves the document out, so it is to be called once, after the last line.
  HostDescDocument Take() { return std::move(m_doc); }
  bool OpenFrames() const { return !m_frames.empty(); }

 private:
  // An open frame takes precedence over an open header or footer, since a frame may be described
  // inside one. The result changes with `frame`, `header`, `footer` and `end`, so it is asked for
  // afresh on each line rather than stored.
  HostDescStory& Story() {
    if (!m_frames.empty()) return m_frames.back()->doc.body;
    return m_story ? *m_story : m_doc.body;
  }
  // A block's index is the number of paragraphs before it that end a block. With paragraphs A, B
  // and C where B ends a block, the current block is 1. After a `block` line, ranges, tables and
  // objects already belong to the next block, even before its first paragraph is given.
  uint32_t CurrentBlock() {
    uint32_t b = 0;
    for (const auto& p : Story().paragraphs)
      if (p.endBlock) ++b;
    return b;
  }
  // Creates an empty paragraph when the story has none, so a description may start directly with
  // `run` or `block`.
  HostDescParagraph& Paragraph() {
    if (Story().paragraphs.empty()) Story().paragraphs.emplace_back();
    return Story().paragraphs.back();
  }
  // The last section, created with its defaults if needed, so `header`, `footer` and `link` may
  // come before any `section` line.
  HostDescSection& Section() {
    if (m_doc.sections.empty()) m_doc.sections.emplace_back();
    return m_doc.sections.back();
  }

  // Inside a frame, titles, names and document bookmarks go to the frame's own record, not to the
  // main document's.
  HostDescDocRecord& Record() { return m_frames.empty() ? m_doc.record : m_frames.back()->doc.record; }
  void Object(std::string_view line, const std::vector<std::string_view>& t);
  void PlaceObject(ObjectPlace place, ObjectOptions& o, std::vector<uint8_t> body);
  void EndFrame();

  HostDescDocument m_doc;
  // Null while no header or footer is open. It points into an element of m_doc.sections, so no
  // section may be added while it is set; the `section` line checks this.
  HostDescStory* m_story = nullptr;
  HostStoryKind m_storyKind = HostStoryKind::kDefaultHeader;  // of m_story
  std::vector<std::unique_ptr<FrameContext>> m_frames;  // text frames being described, innermost last
  size_t m_cellsLeft = 0;  // `cell` lines still due for the last table
  // What a `list` line applies to: the paragraph or the style of the line before it.
  enum class ListTarget { kNone, kParagraph, kStyle } m_listTarget = ListTarget::kNone;
};

void Parser::Line(std::string_view line) {
  auto t = Split(line);
  // Split yields no empty tokens, so t[0][0] exists. A '#' starts a comment only as the first
  // non-blank character; later in a line it is ordinary text.
  if (t.empty() || t[0][0] == '#') return;
  std::string_view cmd = t[0];
  std::string_view v;
  if (cmd == "title") Record().title = Text(Rest(line, 1));
  else if (cmd == "location") Record().location = Text(Rest(line, 1));
  else if (cmd == "name") Record().names.push_back(Text(Rest(line, 1)));
  else if (cmd == "style") {
    HostDescStyle st;
    // The first " : " separates options from the name, so the name itself may contain another one.
    size_t colon = line.find(" : ");
    if (colon == std::string_view::npos) {
      // The short form: "style [char] NAME".
      bool character = t.size() > 2 && t[1] == "char";
      // The size test matters for "style char": with only two tokens, "char" is taken as the name
      // of a paragraph style.
      st.type = character ? 2 : 1;
      st.name = Text(Rest(line, character ? 2 : 1));
    } else {
      st.name = Text(line.substr(colon + 3));
      auto options = Split(line.substr(0, colon));
      HostDescFont font;
      // A style gets a font only if some font option was given; otherwise st.font stays unset
      // instead of holding a default font.
      bool hasFont = false;
      for (size_t i = 1; i < options.size(); ++i) {
        std::string_view tok = options[i];
        if (tok == "char") st.type = 2;
        else if (Option(tok, "type", v)) st.type = static_cast<uint16_t>(Number(v));
        else if (Option(tok, "parent", v)) st.parent = static_cast<int16_t>(Signed(v));
        else if (Option(tok, "next", v)) st.next = static_cast<int16_t>(Signed(v));
        else if (Option(tok, "border", v)) st.list.borderColour = static_cast<uint32_t>(Number(v));
        else if (Option(tok, "shading", v)) st.list.shadingColour = static_cast<uint32_t>(Number(v));
        else if (Option(tok, "colour", v) || Option(tok, "color", v)) st.colour = static_cast<uint32_t>(Number(v));
        else if (Option(tok, "background", v)) st.background = static_cast<uint32_t>(Number(v));
        else if (Option(tok, "baseline", v)) st.baseline = static_cast<int16_t>(Signed(v));
        else if (Option(tok, "mask", v)) st.propertyMask = static_cast<uint16_t>(Number(v));
        else if (FontOption(tok, font)) hasFont = true;
        else if (!ParagraphOption(tok, st.format)) throw BadLine{};
      }
      if (hasFont) st.font = font;
    }
    // Styles go to the main document's record even while a frame is open, unlike the fields
    // reached through Record(). The `list` line below takes the style from the same place.
    m_doc.record.styles.push_back(st);
    m_listTarget = ListTarget::kStyle;
  } else if (cmd == "paragraph") {
    HostDescParagraph p;
    for (size_t i = 1; i < t.size(); ++i) {
      if (Option(t[i], "style", v)) p.styleIndex = static_cast<uint16_t>(Number(v));
      else if (Option(t[i], "section", v)) p.section = static_cast<uint16_t>(Number(v));
      else if (!ParagraphOption(t[i], p.format)) throw BadLine{};
    }
    Story().paragraphs.push_back(p);
    // A `run` line does not change the target, so `list` may also follow the runs of its
    // paragraph.
    m_listTarget = ListTarget::kParagraph;
  } else if (cmd == "list") {
    if (m_listTarget == ListTarget::kStyle) {
      // The target is kStyle only after a style was pushed, so styles is not empty here.
      HostDescStyle& st = m_doc.record.styles.back();
      ListRecord(t, st.list, st.listTexts, st.numberColour, st.numberShading);
    } else if (m_listTarget == ListTarget::kParagraph) {
      HostDescParagraph& p = Paragraph();
      // Starts from the record already present, so a second `list` line for the same paragraph
      // adds to the first instead of resetting it.
      HostParagraphFormatExt ext = p.formatExt.value_or(HostParagraphFormatExt{});
      ListRecord(t, ext, p.listTexts, ext.borderColour, ext.shadingColour);
      p.formatExt = ext;
    } else {
      throw BadLine{};
    }
  } else if (cmd == "run") {
    // "run OPTIONS :" at the line's end is a run without text (a field of its own).
    size_t colon = line.find(" : ");
    // Only a line without any " : " can be the empty form. The colon is then set to the blank
    // before the final ':', so that the options are cut off at the same place as in the normal
    // form.
    const bool empty = colon == std::string_view::npos && line.size() >= 2 && line.substr(line.size() - 2) == " :";
    if (empty) colon = line.size() - 2;
    if (colon == std::string_view::npos) throw BadLine{};
    HostDescRun r;
    // The text keeps its leading and trailing blanks, since it is taken from the line and not from
    // the tokens.
    if (!empty) r.text = Text(line.substr(colon + 3));
    auto options = Split(line.substr(0, colon));
    for (size_t i = 1; i < options.size(); ++i) {
      std::string_view tok = options[i];
      if (FontOption(tok, r.font)) continue;
      if (Option(tok, "colour", v) || Option(tok, "color", v)) r.colour = static_cast<uint32_t>(Number(v));
      else if (Option(tok, "background", v)) r.background = static_cast<uint32_t>(Number(v));
      else if (Option(tok, "baseline", v)) r.baseline = static_cast<int16_t>(Signed(v));
      else if (Option(tok, "field", v)) r.fieldId = static_cast<uint16_t>(Number(v));
      else if (Option(tok, "kind", v)) r.fieldKind = FieldKind(v);
      else if (Option(tok, "flags", v)) r.fieldFlags = static_cast<uint8_t>(Number(v));
      else if (Option(tok, "lcid", v)) r.ext.lcid = static_cast<uint16_t>(Number(v));
      else if (Option(tok, "cstyle", v)) r.ext.styleIndex = static_cast<uint16_t>(Number(v));
      else throw BadLine{};
    }
    Paragraph().runs.push_back(r);
  } else if (cmd == "block") {
    Paragraph().endBlock = true;
  } else if (cmd == "continuation") {
    Story().continuationEntries = true;
  } else if (cmd == "bookmark" || cmd == "permission" || cmd == "docbookmark") {
    // A permission without a name is one for everyone (name index 0).
    if (t.size() < (cmd == "permission" ? 3u : 4u)) throw BadLine{};
    HostDescRange r{static_cast<uint32_t>(Number(t[1])), static_cast<uint32_t>(Number(t[2])), {}};
    std::optional<uint16_t> raw;
    // index=N stores a raw name index in place of a name, and the range's own name stays empty.
    if (t.size() > 3 && Option(t[3], "index", v)) raw = static_cast<uint16_t>(Number(v));
    else r.name = Text(Rest(line, 3));
    std::vector<HostDescRange>* list;
    std::vector<HostDescRawName>* rawNames;
    if (cmd == "docbookmark") {  // of the text frame being described, if any
      list = &Record().bookmarks;
      rawNames = &Record().rawBookmarkNames;
    } else {
      // Bookmarks and permissions belong to the current block of the current story, whereas
      // document bookmarks belong to the record.
      auto& ex = Story().Extras(CurrentBlock());
      list = cmd == "bookmark" ? &ex.bookmarks : &ex.permissions;
      rawNames = cmd == "bookmark" ? &ex.rawBookmarkNames : &ex.rawPermissionNames;
    }
    // Must come before the push_back: list->size() is at this point the index the new range is
    // about to get, which ties the raw index to it.
    if (raw) rawNames->push_back({list->size(), *raw});
    list->push_back(r);
  } else if (cmd == "mark") {
    if (t.size() < 3) throw BadLine{};
    HostDescMark m{static_cast<uint32_t>(Number(t[1])), {}};
    auto& ex = Story().Extras(CurrentBlock());
    // The same pairing as for ranges: the size is read before the mark is added, so it is that
    // mark's index.
    if (Option(t[2], "index", v)) ex.rawMarkNames.push_back({ex.marks.size(), static_cast<uint16_t>(Number(v))});
    else m.name = Text(Rest(line, 2));
    ex.marks.push_back(m);
  } else if (cmd == "revision") {
    if (t.size() < 5 || (t[1] != "insert" && t[1] != "delete")) throw BadLine{};
    HostDescRevision r;
    r.kind = t[1] == "insert" ? kRevisionInsertion : kRevisionDeletion;
    r.first = static_cast<uint32_t>(Number(t[2]));
    r.last = static_cast<uint32_t>(Number(t[3]));
    r.author = Text(Rest(line, 4));
    Story().Extras(CurrentBlock()).revisions.push_back(r);
  } else if (cmd == "table") {
    if (t.size() < 4) throw BadLine{};
    HostDescTable tab;
    tab.rows = static_cast<uint16_t>(Number(t[1]));
    tab.columns = static_cast<uint16_t>(Number(t[2]));
    // Two forms: "table 2 3 0 W W W" names the first paragraph and then column widths, while
    // "table 2 3 cells" leaves the paragraphs to the `cell` lines that follow. Tokens that are not
    // options count as widths in the first form and are errors in the second.
    const bool cellByCell = t[3] == "cells";
    if (!cellByCell) tab.firstParagraph = static_cast<uint32_t>(Number(t[3]));
    for (size_t i = 4; i < t.size(); ++i) {
      if (Option(t[i], "list", v)) {
        if (v == "base") tab.list = HostTableList::kTable6;
        else if (v == "further") tab.list = HostTableList::kFurther;
        else if (v == "main") tab.list = HostTableList::kMain;
        else throw BadLine{};
      } else if (Option(t[i], "format", v)) {
        tab.formatIndex = static_cast<uint16_t>(Number(v));
      } else if (Option(t[i], "merge", v)) {
        for (std::string_view f : Items(v)) tab.mergeFlags.push_back(static_cast<uint16_t>(Number(f)));
      } else if (!cellByCell) {
        tab.columnWidths.push_back(static_cast<uint32_t>(Number(t[i])));
      } else {
        throw BadLine{};
      }
    }
    if (!tab.rows || !tab.columns) throw BadLine{};
    Story().Extras(CurrentBlock()).tables.push_back(tab);
    // Two rows of three columns expect six `cell` lines. Widening to size_t first keeps the
    // product of two 16-bit values from overflowing int. The other form sets the count to 0, so
    // `cell` lines after it are rejected.
    m_cellsLeft = cellByCell ? size_t{tab.rows} * tab.columns : 0;
  } else if (cmd == "cell") {
    // Looks in the current block only, so a `block` line between a table and its cells makes the
    // next `cell` a bad line unless that block has tables of its own.
    auto& tables = Story().Extras(CurrentBlock()).tables;
    if (t.size() < 2 || tables.empty() || m_cellsLeft == 0) throw BadLine{};
    HostDescCell cell;
    if (t[1] != "empty") {
      // "3-5" sets the first and last paragraph, and "3" only the first. "empty" skips this and
      // leaves both at their defaults.
      size_t dash = t[1].find('-');
      cell.paragraph = static_cast<int32_t>(Number(t[1].substr(0, dash)));
      if (dash != std::string_view::npos) cell.lastParagraph = static_cast<int32_t>(Number(t[1].substr(dash + 1)));
    }
    for (size_t i = 2; i < t.size(); ++i) {
      std::string_view tok = t[i];
      // Unlike `width`, `left` may be negative and is stored as its 32-bit two's complement: -100
      // becomes 0xFFFFFF9C.
      if (Option(tok, "at", v)) {
        auto pos = Items(v);
        if (pos.size() != 2) throw BadLine{};
        cell.positions = {static_cast<uint32_t>(Number(pos[0])), static_cast<uint32_t>(Number(pos[1]))};
      } else if (Option(tok, "left", v)) cell.left = static_cast<uint32_t>(static_cast<int32_t>(Signed(v)));
      else if (Option(tok, "width", v)) cell.width = static_cast<uint32_t>(Number(v));
      else if (Option(tok, "format", v)) cell.format = static_cast<uint16_t>(Number(v));
      else if (Option(tok, "merge", v)) cell.mergeFlags = static_cast<uint16_t>(Number(v));
      else if (Option(tok, "name", v)) cell.name = Text(v);
      else if (Option(tok, "formula", v)) cell.formula = Text(v);
      else if (Option(tok, "numfmt", v)) cell.numberFormat = Text(v);
      else if (Option(tok, "nameindex", v)) cell.nameIndex = static_cast<uint16_t>(Number(v));
      else if (Option(tok, "formulaindex", v)) cell.formulaIndex = static_cast<uint16_t>(Number(v));
      else if (Option(tok, "numfmtindex", v)) cell.numberFormatIndex = static_cast<uint16_t>(Number(v));
      else if (Option(tok, "t", v)) cell.option = static_cast<uint8_t>(Number(v));
      else throw BadLine{};
    }
    tables.back().cells.push_back(cell);
    --m_cellsLeft;
  } else if (cmd == "cellformat") {
    auto& ex = Story().Extras(CurrentBlock());
    HostCellFormat f;
    f.rowOptions = 5;  // the import's template: the row may break, not a header
    // Converts to the element type of the target array, so one helper serves arrays of different
    // widths. Exactly four items are required.
    auto four = [](std::string_view list, auto& out) {
      auto items = Items(list);
      if (items.size() != 4) throw BadLine{};
      for (size_t k = 0; k < 4; ++k) out[k] = static_cast<std::remove_reference_t<decltype(out[0])>>(Number(items[k]));
    };
    // Decides whether the line adds a format. A bare "cellformat" adds the template, and
    // "cellformat noext" alone only switches the extensions off for the block. Any other option
    // adds a format.
    bool fields = t.size() == 1;  // a bare line: the template format
    for (size_t i = 1; i < t.size(); ++i) {
      std::string_view tok = t[i];
      if (tok == "noext") {
        ex.cellFormatExtensions = false;
        continue;
      }
      fields = true;
      if (Option(tok, "borders", v)) four(v, f.borderWidths);
      else if (Option(tok, "padding", v)) four(v, f.distances);
      else if (Option(tok, "colours", v) || Option(tok, "colors", v)) four(v, f.borderColours);
      else if (Option(tok, "shading", v)) f.background = static_cast<uint32_t>(Number(v));
      else if (Option(tok, "valign", v)) f.verticalAlign = static_cast<uint8_t>(Number(v));
      else if (Option(tok, "row", v)) f.rowOptions = static_cast<uint8_t>(Number(v));
      else if (Option(tok, "height", v)) f.rowHeight = static_cast<uint16_t>(Number(v));
      else throw BadLine{};
    }
    if (fields) ex.cellFormats.push_back(f);
  } else if (cmd == "fielddata") {
    if (t.size() < 4) throw BadLine{};
    HostDescFieldData fd;
    fd.fieldId = static_cast<uint16_t>(Number(t[1]));
    fd.fieldKind = FieldKind(t[2]);
    fd.value = static_cast<uint32_t>(Number(t[3]));
    std::u16string items = Text(Rest(line, 4));
    std::vector<std::u16string> parts;
    // No text gives no parts at all, where the loop alone would give one empty part. Empty items
    // between bars are kept: "a||b" makes three.
    if (!items.empty()) {
      size_t start = 0;
      for (size_t i = 0; i <= items.size(); ++i)
        if (i == items.size() || items[i] == u'|') {
          parts.push_back(items.substr(start, i - start));
          start = i + 1;
        }
    }
    fd.data = HostDescFieldData::Texts(parts);
    Story().Extras(CurrentBlock()).fieldData.push_back(fd);
  } else if (cmd == "object") {
    Object(line, t);
  } else if (cmd == "frame") {
    if (t.size() < 2) throw BadLine{};
    auto frame = std::make_unique<FrameContext>();
    frame->place = Place(t[1]);
    for (size_t i = 2; i < t.size(); ++i)
      if (!ObjectOption(t[i], frame->options)) throw BadLine{};
    // From here until the matching `end`, Story() and Record() lead into this frame. Frames can be
    // nested, and each `end` closes the innermost.
    m_frames.push_back(std::move(frame));
    // Keeps a `list` line inside the frame from reaching a paragraph or style given before it.
    m_listTarget = ListTarget::kNone;
  } else if (cmd == "fieldtext" || cmd == "fieldbytes") {
    // The data as one text without a terminating NUL, or as bytes in hexadecimal.
    if (t.size() < 4) throw BadLine{};
    HostDescFieldData fd;
    fd.fieldId = static_cast<uint16_t>(Number(t[1]));
    fd.fieldKind = FieldKind(t[2]);
    fd.value = static_cast<uint32_t>(Number(t[3]));
    if (cmd == "fieldtext") {
      for (char16_t c : Text(Rest(line, 4))) {
        // Low byte first, so "A" becomes 41 00.
        fd.data.push_back(static_cast<uint8_t>(c & 0xFF));
        fd.data.push_back(static_cast<uint8_t>(c >> 8));
      }
    } else {
      // Each token is one byte in hexadecimal without a prefix: "4d 5a" gives two bytes.
      for (size_t i = 4; i < t.size(); ++i) fd.data.push_back(static_cast<uint8_t>(Number(std::string("0x") + std::string(t[i]))));
    }
    Story().Extras(CurrentBlock()).fieldData.push_back(fd);
  } else if (cmd == "section") {
    // Adding a section may reallocate m_doc.sections and leave m_story dangling, so an open header
    // or footer must be ended first. Frames have no sections of their own here.
    if (m_story || !m_frames.empty()) throw BadLine{};
    HostDescSection s;
    for (size_t i = 1; i < t.size(); ++i) {
      if (Option(t[i], "width", v)) s.header.pageWidth = static_cast<uint32_t>(Number(v));
      else if (Option(t[i], "height", v)) s.header.pageHeight = static_cast<uint32_t>(Number(v));
      else if (t[i] == "landscape") s.header.sectionFlags |= secrec::kLandscape;
      else if (t[i] == "restart") s.header.sectionFlags |= secrec::kPageNumberRestart;
      else if (Option(t[i], "columns", v)) s.columns.count = static_cast<uint16_t>(Number(v));
      else if (Option(t[i], "spacing", v)) {
        // Giving a spacing also marks the columns as equal in width.
        s.columns.spacing = static_cast<uint32_t>(Number(v));
        s.header.sectionFlags |= secrec::kEqualColumns;
      } else throw BadLine{};
    }
    m_doc.sections.push_back(s);
  } else if (cmd == "header" || cmd == "footer") {
    if (m_story || !m_frames.empty() || t.size() != 2) throw BadLine{};
    m_storyKind = StoryKind(cmd, t[1]);
    auto& slot = Section().stories[static_cast<size_t>(m_storyKind)];
    // Starts from an empty story, so a second header of the same kind in the same section replaces
    // the first.
    slot.emplace();
    m_story = &*slot;
    m_listTarget = ListTarget::kNone;
  } else if (cmd == "link") {
    if (t.size() != 4) throw BadLine{};
    // Refers to the current section, as `header` does: "link footer even 2" stores 2 in the even
    // footer's slot.
    Section().links[static_cast<size_t>(StoryKind(t[1], t[2]))] = static_cast<uint16_t>(Number(t[3]));
  } else if (cmd == "end") {
    // An open frame is closed before an open header or footer, because a frame inside a header
    // must end first. An `end` with nothing open is a bad line.
    if (!m_frames.empty()) {
      EndFrame();
      return;
    }
    if (!m_story) throw BadLine{};
    // A header or footer without any lines still gets one empty paragraph, as the body and the
    // frames do.
    if (m_story->paragraphs.empty()) m_story->paragraphs.emplace_back();
    m_story = nullptr;
    m_listTarget = ListTarget::kNone;
  } else {
    throw BadLine{};
  }
}

void Parser::Object(std::string_view line, const std::vector<std::string_view>& t) {
  if (t.size() < 3) throw BadLine{};
  const std::string_view kind = t[1];
  const ObjectPlace place = Place(t[2]);
  // The text after " : ": a linked name or the markup's XML.
  std::string_view text;
  size_t optionsEnd = t.size();
  if (size_t colon = line.find(" : "); colon != std::string_view::npos) {
    // Kept raw here; only the `link` kind passes it through Text, while the markup kinds use it as
    // written.
    text = line.substr(colon + 3);
    optionsEnd = 0;
    // Tokens are views into this same line, so their addresses show which stand before the
    // separator. In "object chart inline width=100 : <c/>" four do, and only the fourth is read as
    // an option. The words of the text are thereby kept away from ObjectOption.
    for (const auto tok : t)
      if (tok.data() < line.data() + colon) ++optionsEnd;
  }
  ObjectOptions o;
  for (size_t i = 3; i < optionsEnd; ++i)
    if (!ObjectOption(t[i], o)) throw BadLine{};
  std::vector<uint8_t> body;
  // Only the markup kinds use this. The `picture` option alone gives a record with default picture
  // data, and without any picture option none is passed.
  const std::optional<HostDescPicture> picture =
      (o.pictureBytes || o.withPicture) ? std::optional<HostDescPicture>(o.picture) : std::nullopt;
  if (kind == "picture") {
    o.head.type = hostobj::kPicture;
    body = BuildPictureRecord(o.picture);
  } else if (kind == "link") {
    o.head.type = hostobj::kPicture;
    o.picture.linkedName = Text(text);
    // A link is defined by its name, so one without text after " : " is rejected.
    if (o.picture.linkedName.empty()) throw BadLine{};
    body = BuildPictureRecord(o.picture);
  } else if (kind == "chart" || kind == "barcode" || kind == "drawing") {
    o.head.type = kind == "chart" ? hostobj::kChart : kind == "barcode" ? hostobj::kBarcode : hostobj::kDrawing;
    body = BuildMarkupBody(text, picture, o.version);
  } else if (kind == "ole") {
    o.head.type = hostobj::kOleObject;
    // With `noitem` the given bytes become the body unchanged; otherwise they are wrapped as an
    // item together with the object's size.
    body = o.noItem ? o.picture.bytes : BuildOleItemBody(o.picture.bytes, o.head.width, o.head.height);
  } else if (kind == "raw") {
    body = o.picture.bytes;
  } else {
    throw BadLine{};
  }
  // Comes after the kinds so that an explicit type= wins. For `raw`, which sets no type, it is the
  // way to choose one.
  if (o.type) o.head.type = *o.type;
  PlaceObject(place, o, std::move(body));
}

void Parser::PlaceObject(ObjectPlace place, ObjectOptions& o, std::vector<uint8_t> body) {
  // The target is whatever is open now. EndFrame therefore closes its frame before it calls this,
  // so that the object lands in the enclosing story.
  HostDescStory& story = Story();
  const HeadForm form = FormOf(place);
  switch (place) {
    case ObjectPlace::kInline: {
      HostDescBlockExtras& ex = story.Extras(CurrentBlock());
      HostInlineEntry entry;
      ex.inlineObjects.push_back(BuildObjectRecord(form, o.head, body, &entry));
      // Entries and names run parallel to inlineObjects. The resize fills any gap, so for the
      // third object the list is brought to 2 elements and the push puts the new entry at index 2.
      ex.inlineEntries.resize(ex.inlineObjects.size() - 1);
      ex.inlineEntries.push_back(entry);
      ex.inlineObjectNames.resize(ex.inlineObjects.size() - 1);
      ex.inlineObjectNames.push_back(o.name);
      break;
    }
    case ObjectPlace::kAnchored: {
      if (!o.anchorGiven) {
        // The start of the current paragraph in its block.
        if (story.paragraphs.empty()) story.paragraphs.emplace_back();
        // Worked out only when at= was not given. A paragraph is added first if the story is
        // empty, because size() - 1 needs one.
        o.head.anchorPosition = StoryPosition(story, story.paragraphs.size() - 1, 0);
      }
      HostDescBlockExtras& ex = story.Extras(CurrentBlock());
      ex.positionedObjects.push_back(BuildObjectRecord(form, o.head, body));
      // Keeps the names at the same indexes as the objects, as for the inline lists; this form has
      // no entries.
      ex.positionedObjectNames.resize(ex.positionedObjects.size() - 1);
      ex.positionedObjectNames.push_back(o.name);
      break;
    }
    case ObjectPlace::kPage:
      // A page-level object of the header or footer being described.
      if (!m_story || !m_frames.empty()) throw BadLine{};
      // Filed in the section under the kind of the open header or footer, not inside its story.
      Section().objectLists[static_cast<size_t>(m_storyKind)].push_back(BuildObjectRecord(form, o.head, body));
      break;
    case ObjectPlace::kLeading:
      // Leading objects belong to the document itself, so they are refused inside a header, footer
      // or frame.
      if (m_story || !m_frames.empty()) throw BadLine{};
      m_doc.leadingObjects.push_back(BuildObjectRecord(form, o.head, body));
      break;
  }
}

void Parser::EndFrame() {
  // The frame is taken off the stack before it is placed. Were it still there, Story() would
  // return the frame's own body, and the page and leading cases would refuse every frame.
  std::unique_ptr<FrameContext> frame = std::move(m_frames.back());
  m_frames.pop_back();
  m_listTarget = ListTarget::kNone;
  HostDescDocument& doc = frame->doc;
  if (doc.body.paragraphs.empty()) doc.body.paragraphs.emplace_back();
  ObjectOptions& o = frame->options;
  HostDocRecordHeader& h = doc.record.header;
  if (o.inset) {
    h.marginLeft = (*o.inset)[0];
    h.marginTop = (*o.inset)[1];
    h.marginRight = (*o.inset)[2];
    h.marginBottom = (*o.inset)[3];
  } else {
    // Without an inset the text starts at the frame's edge, rather than at the default margins of
    // a document record.
    h.marginLeft = h.marginTop = h.marginRight = h.marginBottom = 0;
  }
  h.pageColour = o.fill.value_or(kAutoPageColour);
  h.reserved34 = o.border.value_or(0);
  // The frame's size doubles as the page size of its document. That field is unsigned, so a
  // negative width or height becomes 0 rather than a huge number.
  h.pageWidth = static_cast<uint32_t>(std::max(o.head.width, 0));
  h.pageHeight = static_cast<uint32_t>(std::max(o.head.height, 0));
  // An explicit type= wins; otherwise a leading frame gets a type different from the other places.
  o.head.type = o.type.value_or(frame->place == ObjectPlace::kLeading ? hostobj::kPageTextFrame : hostobj::kTextFrame);
  if (frame->place == ObjectPlace::kInline) o.head.frameFlags |= 1;
  // The body is built only after the header fields above are set, since they are part of `doc`.
  PlaceObject(frame->place, o, BuildFrameBody(doc));
}

}  // namespace

// Returns a document with at least one body paragraph and one section. On failure it stores the
// 1-based line number, if `errorLine` is not null, and raises kBadArgument; on success `errorLine`
// is left untouched.
HostDescDocument ParseHostDescription(std::string_view text, size_t* errorLine) {
  Parser parser;
  size_t number = 0;
  size_t pos = 0;
  // With <=, the text after the last newline is handled even when it is empty: "a\n" gives the
  // lines "a" and "", and blank lines are ignored. At the end nl equals the size, so pos moves
  // past it and the loop stops.
  while (pos <= text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) nl = text.size();
    std::string_view line = text.substr(pos, nl - pos);
    // Accepts CRLF line ends; a '\r' left in place would become part of names and run texts.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++number;
    try {
      parser.Line(line);
    } catch (const BadLine&) {
      if (errorLine) *errorLine = number;
      ThrowError(err::kBadArgument);
    }
    pos = nl + 1;
  }
  // An unclosed frame has not been placed anywhere yet, so its content would be lost silently. The
  // number reported is that of the last line read, not of the `frame` line.
  if (parser.OpenFrames()) {
    if (errorLine) *errorLine = number;
    ThrowError(err::kBadArgument);
  }
  HostDescDocument doc = parser.Take();
  if (doc.body.paragraphs.empty()) doc.body.paragraphs.emplace_back();
  if (doc.sections.empty()) doc.sections.emplace_back();
  return doc;
}

}  // namespace kw
