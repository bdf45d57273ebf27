#include "export/fields/field_instructions.h"

#include <algorithm>

#include "export/marks/mark_state.h"
#include "util/field_names.h"
#include "util/name_decoration.h"

namespace kw {

namespace {

struct Span {
  size_t begin = 0;
  size_t length = 0;
};

// Words split at spaces outside quotes; inside quotes a backslash keeps the next unit.
std::vector<Span> SplitWords(std::u16string_view text) {
  std::vector<Span> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == u' ') ++i;
    if (i >= text.size()) break;
    const size_t begin = i;
    bool quoted = false;
    while (i < text.size() && (quoted || text[i] != u' ')) {
      if (quoted && text[i] == u'\\' && i + 1 < text.size()) {
        i += 2;
        continue;
      }
      if (text[i] == u'"') quoted = !quoted;
      ++i;
    }
    words.push_back({begin, i - begin});
  }
  return words;
}

bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// The letter of a switch word ("\b" gives 'b'), 0 for a word that is no switch.
char16_t SwitchLetter(std::u16string_view word) {
  if (word.size() < 2 || word[0] != u'\\') return 0;
  if (IsLetter(word[1])) return static_cast<char16_t>(word[1] | 0x20);
  return (word[1] == u'!' || word[1] == u'#' || word[1] == u'*' || word[1] == u'@') ? word[1] : 0;
}

// Where a field names a bookmark of this document: its first argument, or the argument
// of one of its switches (for HYPERLINK only while no target came before it).
struct ReferenceRow {
  FieldType type;
  char16_t argumentOf;  // 0: the first argument
};
constexpr ReferenceRow kReferenceRows[] = {
    {FieldType::Ref, 0},        {FieldType::Set, 0},       {FieldType::PageRef, 0}, {FieldType::Ask, 0},
    {FieldType::GotoButton, 0}, {FieldType::NoteRef, 0},   {FieldType::Toc, u'b'},  {FieldType::Index, u'b'},
    {FieldType::Toa, u'b'},     {FieldType::Xe, u'r'},     {FieldType::Hyperlink, u'l'},
};

const ReferenceRow* FindRow(uint32_t type) {
  for (const ReferenceRow& row : kReferenceRows)
    if (Id(row.type) == type) return &row;
  return nullptr;
}

// Cuts, in each token, the bookmark names that a field of the type refers to. A token is
// a word or, for a switch given with its argument in one item ("\b name"), both.
void CutTokens(uint32_t type, std::vector<std::u16string>& tokens) {
  const ReferenceRow* row = FindRow(type);
  if (!row) return;
  bool argumentSeen = false;
  for (size_t i = 0; i < tokens.size(); ++i) {
    std::u16string& token = tokens[i];
    const char16_t letter = SwitchLetter(token);
    if (letter == 0) {
      if (!argumentSeen && row->argumentOf == 0) token = CutBookmarkReference(token);
      argumentSeen = true;
      continue;
    }
    if (letter != row->argumentOf || (row->type == FieldType::Hyperlink && argumentSeen)) continue;
    const std::vector<Span> words = SplitWords(token);
    if (words.size() >= 2) {
      const Span& w = words[1];
      token = token.substr(0, w.begin) + CutBookmarkReference(std::u16string_view(token).substr(w.begin, w.length)) +
              token.substr(w.begin + w.length);
    } else if (i + 1 < tokens.size() && SwitchLetter(tokens[i + 1]) == 0) {
      tokens[i + 1] = CutBookmarkReference(tokens[i + 1]);
      ++i;
    }
  }
}

void AppendEscaped(std::u16string& out, std::u16string_view text, bool anchor) {
  for (char16_t c : text) {
    if (c == u'\\') {
      out += u"\\\\";
    } else if (c == u'"') {
      // A target cannot carry '"' raw; in an anchor the field syntax escapes it.
      out += anchor ? u"\\\"" : u"%22";
    } else {
      out += c;
    }
  }
}

}  // namespace

std::u16string CutBookmarkReference(std::u16string_view word) {
  if (word.size() >= 2 && word.front() == u'"' && word.back() == u'"') {
    std::u16string out = u"\"";
    out += CutToUnits(word.substr(1, word.size() - 2), kBookmarkNameUnits);
    out += u'"';
    return out;
  }
  return std::u16string(CutToUnits(word, kBookmarkNameUnits));
}

std::u16string HyperlinkInstruction(std::u16string_view target, std::u16string_view anchor) {
  std::u16string out = u"HYPERLINK";
  if (!target.empty()) {
    out += u" \"";
    AppendEscaped(out, target, false);
    out += u'"';
  }
  if (!anchor.empty()) {
    out += u" \\l \"";
    AppendEscaped(out, target.empty() ? CutToUnits(anchor, kBookmarkNameUnits) : anchor, true);
    out += u'"';
  }
  return out;
}

std::u16string TypedFieldInstruction(uint32_t type, std::u16string_view name, std::vector<std::u16string> arguments) {
  std::u16string out = u" ";
  if (type == Id(FieldType::kUnknown)) {
    // An unknown name is read back as a reference to a bookmark of that name.
    out += CutBookmarkReference(name);
  } else {
    out += name;
  }
  CutTokens(type, arguments);
  for (const std::u16string& a : arguments) {
    out += u' ';
    out += a;
  }
  out += u' ';
  return out;
}

std::u16string CutInstructionBookmarkNames(std::u16string_view instruction) {
  const std::vector<Span> words = SplitWords(instruction);
  if (words.empty()) return std::u16string(instruction);
  const std::u16string_view first = instruction.substr(words[0].begin, words[0].length);
  std::vector<std::u16string> tokens;
  tokens.reserve(words.size());
  for (const Span& w : words) tokens.emplace_back(instruction.substr(w.begin, w.length));
  if (first.front() == u'=') return std::u16string(instruction);  // a formula names no bookmark
  const uint32_t type = FindFieldType(first);
  if (type == Id(FieldType::kUnknown)) {
    // Read back as a reference to a bookmark of that name: the name is the first argument.
    CutTokens(Id(FieldType::Ref), tokens);
  } else {
    std::vector<std::u16string> rest(tokens.begin() + 1, tokens.end());
    CutTokens(type, rest);
    std::copy(rest.begin(), rest.end(), tokens.begin() + 1);
  }
  // The words go back between the spaces as the host gave them.
  std::u16string out;
  size_t at = 0;
  for (size_t i = 0; i < words.size(); ++i) {
    out += instruction.substr(at, words[i].begin - at);
    out += tokens[i];
    at = words[i].begin + words[i].length;
  }
  out += instruction.substr(at);
  return out;
}

}  // namespace kw
