/*
 * Maps the words after a field's format switch to number-format codes by way of sorted tables.
 * ParseFieldSwitches cuts an instruction into switches and hands the argument of "\*" to
 * NormalizeFormatKeyword, which tries the exact keyword, then an exact alias, then an ASCII
 * upper-case form, and rewrites the string to the table's spelling. The row index it returns goes
 * through FormatKeywordCode, and PageNumberFormatFromCode narrows a code to the host's page
 * formats. NormalizeNumberSeparators stands apart and works on formula text.
 */
#include "import/fields/format_keywords.h"

#include <array>

#include "util/sorted_table.h"

namespace kw {

namespace {

struct Keyword {
  std::u16string_view name;
  // 255 in the table equals kTextFormatCode: the keyword is valid but sets no number format, so a
  // search for one goes on past it.
  uint8_t code;
};

// Sorted in ordinal UTF-16 order, searched case-sensitively.
constexpr std::array<Keyword, 54> kKeywords{{
    {u"AIUEO", 20},         {u"ALPHABETIC", 3},     {u"ARABICABJAD", 48},   {u"ARABICALPHA", 46},
    {u"Arabic", 0},         {u"ArabicDash", 57},    {u"BAHTTEXT", 255},     {u"CHARFORMAT", 255},
    {u"CHINESENUM1", 37},   {u"CHINESENUM2", 38},   {u"CHINESENUM3", 39},   {u"CHOSUNG", 25},
    {u"CIRCLENUM", 18},     {u"Caps", 255},         {u"CardText", 6},       {u"DBCHAR", 14},
    {u"DBNUM1", 10},        {u"DBNUM2", 11},        {u"DBNUM3", 16},        {u"DBNUM4", 17},
    {u"DollarText", 255},   {u"FirstCap", 255},     {u"GANADA", 24},        {u"GB1", 26},
    {u"GB2", 27},           {u"GB3", 28},           {u"GB4", 29},           {u"HEBREW1", 45},
    {u"HEBREW2", 47},       {u"HINDIARABIC", 51},   {u"HINDICARDTEXT", 52}, {u"HINDILETTER1", 49},
    {u"HINDILETTER2", 50},  {u"Hex", 8},            {u"IROHA", 21},         {u"KANJINUM1", 41},
    {u"KANJINUM2", 42},     {u"KANJINUM3", 43},     {u"Lower", 255},        {u"MERGEFORMAT", 255},
    {u"OrdText", 7},        {u"Ordinal", 5},        {u"Roman", 1},          {u"SBCHAR", 15},
    {u"THAIARABIC", 54},    {u"THAICARDTEXT", 55},  {u"THAILETTER", 53},    {u"Upper", 255},
    {u"VIETCARDTEXT", 56},  {u"ZODIAC1", 30},       {u"ZODIAC2", 31},       {u"ZODIAC3", 32},
    {u"alphabetic", 4},     {u"roman", 2},
}};
static_assert(IsSortedRecords(kKeywords));

struct Alias {
  std::u16string_view name;
  // Has to be the exact spelling of a row in kKeywords, because Replace looks it up there; the
  // asserts on the alias tables cover the order of the names, not this.
  std::u16string_view keyword;
};

constexpr std::array<Alias, 11> kAliases{{
    {u"ALPHABETISCH", u"ALPHABETIC"}, {u"ARABIC", u"Arabic"}, {u"ARABISCH", u"Arabic"},
    {u"Alphabetic", u"ALPHABETIC"},   {u"ROMAN", u"Roman"},   {u"Roman", u"Roman"},
    {u"R\u00D6MISCH", u"Roman"},      {u"aLPHABETISCH", u"Lower"}, {u"alphabetisch", u"Lower"},
    {u"r\u00D6MISCH", u"roman"},      {u"r\u00F6misch", u"roman"},
}};
static_assert(IsSortedRecords(kAliases));

constexpr std::u16string_view kInitial = u"INITIAL";

// Searched with a name whose a-z were raised and whose other letters were left alone, hence the
// sharp s inside an upper-case entry: "Großschrift" arrives as "GROßSCHRIFT".
constexpr std::array<Alias, 31> kUpperAliases{{
    {u"ALLEINITIAL", u"Caps"},          {u"ALPHABETISCH", u"ALPHABETIC"},  {u"ARABE", u"Arabic"},
    {u"ARABIC", u"Arabic"},             {u"ARABICDASH", u"ArabicDash"},    {u"ARABISCH", u"Arabic"},
    {u"CAPS", u"Caps"},                 {u"CARDTEXT", u"CardText"},        {u"COMFORMATO", u"MERGEFORMAT"},
    {u"DOLLARTEXT", u"DollarText"},     {u"FIRSTCAP", u"FirstCap"},        {u"FORMATVERBINDEN", u"MERGEFORMAT"},
    {u"FUSIONFORMAT", u"MERGEFORMAT"},  {u"GROSSBUCHSTABEN", u"Upper"},    {u"GRO\u00DFSCHRIFT", u"Upper"},
    {u"GRUNDTEXT", u"CardText"},        {u"HEX", u"Hex"},                  {kInitial, u"Caps"},
    {u"KLEINBUCHSTABEN", u"Lower"},     {u"KLEINSCHRIFT", u"Lower"},       {u"LOWER", u"Lower"},
    {u"MIN\u00DAS", u"Lower"},          {u"ORDINAL", u"Ordinal"},          {u"ORDNUNGSZAHL", u"Ordinal"},
    {u"ORDTEXT", u"OrdText"},           {u"ROMAN", u"Roman"},              {u"R\u00D6MISCH", u"Roman"},
    {u"SATZANFANGGROSS", u"FirstCap"},  {u"UPPER", u"Upper"},              {u"W\u00C4HRUNGSTEXT", u"DollarText"},
    {u"ZEICHENFORMAT", u"CHARFORMAT"},
}};
static_assert(IsSortedRecords(kUpperAliases));

int32_t KeywordIndex(std::u16string_view name) { return FindSortedRecord(name, kKeywords); }

int32_t Replace(std::u16string& keyword, std::u16string_view spelling) {
  const int32_t i = KeywordIndex(spelling);
  // The spelling is a view into one of the static tables, never into the keyword itself, so the
  // assignment cannot overwrite its own source.
  keyword.assign(spelling);
  return i;
}

}  // namespace

int32_t NormalizeFormatKeyword(std::u16string& keyword, bool initial) {
  const int32_t exact = KeywordIndex(keyword);
  if (exact >= 0) return exact;
  if (const int32_t a = FindSortedRecord(std::u16string_view(keyword), kAliases); a >= 0)
    return Replace(keyword, kAliases[static_cast<size_t>(a)].keyword);
  std::u16string upper = keyword;
  bool changed = false;
  for (char16_t& c : upper) {
    if (c >= u'a' && c <= u'z') {
      c = static_cast<char16_t>(c - 32);
      changed = true;
    }
  }
  const bool lowerFirst = !keyword.empty() && keyword[0] >= u'a' && keyword[0] <= u'z';
  // Without a raised letter the upper-case form equals the keyword, which the exact search has
  // already missed.
  if (changed) {
    if (const int32_t i = KeywordIndex(upper); i >= 0) {
      std::u16string_view spelling = kKeywords[static_cast<size_t>(i)].name;
      // The case of the first letter picks between the two alphabetic rows: "aLPHABETIC" becomes
      // "alphabetic" with code 4, "AlphaBetic" becomes "ALPHABETIC" with code 3.
      if (spelling == u"ALPHABETIC" && !keyword.empty() && keyword[0] == u'a') spelling = u"alphabetic";
      return Replace(keyword, spelling);
    }
  }
  const int32_t u = FindSortedRecord(std::u16string_view(upper), kUpperAliases);
  if (u < 0) return -1;
  std::u16string_view result = kUpperAliases[static_cast<size_t>(u)].keyword;
  // The upper-case table knows just the capital forms, so a small first letter is carried over
  // here: "rOMAN" finds "ROMAN", gives "Roman" and ends as "roman", code 2 instead of 1.
  if (lowerFirst) {
    if (result == u"ALPHABETIC") result = u"alphabetic";
    else if (result == u"Roman") result = u"roman";
  }
  if (result == u"Caps" && initial && upper == kInitial) result = u"FirstCap";
  return Replace(keyword, result);
}

// An index out of range, -1 included, gives the same code as a text keyword; a caller that must
// tell an unknown word from a text format tests the index first.
uint8_t FormatKeywordCode(int32_t index) {
  return index >= 0 && static_cast<size_t>(index) < kKeywords.size() ? kKeywords[static_cast<size_t>(index)].code
                                                                     : kTextFormatCode;
}

// "PAGE \* MERGEFORMAT \* Roman" gives 1: MERGEFORMAT has code 255 and the loop goes on. "PAGE \*
// foo \* Roman" gives the default, because the unknown word ends the search. A quote that is not
// closed runs to the end of the text.
uint32_t ParseFieldSwitches(std::u16string_view s, uint32_t defaultCode) {
  size_t i = 0;
  const size_t n = s.size();
  auto skipBlanks = [&] {
    while (i < n && s[i] < 0x21) ++i;
  };
  auto isLetter = [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
  skipBlanks();
  if (i == n) return defaultCode;
  // The field name: a quoted name, or a word; nothing when the text begins with "\".
  if (s[i] == u'"') {
    const size_t close = s.find(u'"', i + 1);
    i = close == std::u16string_view::npos ? n : close + 1;
  } else if (s[i] != u'\\') {
    while (i < n && s[i] >= 0x21) ++i;
  }
  for (;;) {
    while (i < n && s[i] != u'\\') ++i;
    if (i >= n) return defaultCode;
    ++i;
    if (i >= n) return defaultCode;
    std::u16string name(1, s[i++]);
    if (isLetter(name[0]) && i < n && isLetter(s[i])) name.push_back(s[i++]);
    skipBlanks();
    std::u16string argument;
    if (i < n && s[i] == u'"') {
      const size_t close = s.find(u'"', i + 1);
      const size_t end = close == std::u16string_view::npos ? n : close;
      argument.assign(s.substr(i + 1, end - i - 1));
      i = close == std::u16string_view::npos ? n : close + 1;
    } else {
      const size_t start = i;
      while (i < n && s[i] >= 0x21) ++i;
      argument.assign(s.substr(start, i - start));
    }
    if (name == u"*" && !argument.empty()) {
      // The flag for "INITIAL" can be false here: "Caps" and "FirstCap" both carry 255, so the
      // code comes out the same.
      const int32_t k = NormalizeFormatKeyword(argument, false);
      if (k < 0) return defaultCode;
      const uint8_t code = FormatKeywordCode(k);
      if (code != kTextFormatCode) return code;
    }
  }
}

// Codes without a page format of their own, such as 8 for "Hex", fall back to 3 like Arabic.
uint32_t PageNumberFormatFromCode(uint32_t code) {
  switch (code) {
    case 1: return 6;
    case 2: return 7;
    case 3: return 5;
    case 4: return 4;
    default: return 3;
  }
}

void NormalizeNumberSeparators(std::u16string& text, const NumberSeparators& separators) {
  if (!separators.differ) return;
  // Through three private-use units, so that swapped separators do not run into each other.
  for (char16_t& c : text) {
    // With decimal "," and thousands ".", "1.234,5" becomes "1,234.5". Writing "." at once would
    // let the thousands pass turn it into ",". Where two separators are the same character, the
    // earlier pass takes it, so decimal wins over the others.
    if (c == separators.decimal) c = 0xFDD0;
  }
  for (char16_t& c : text) {
    if (c == separators.thousands) c = 0xFDD1;
  }
  for (char16_t& c : text) {
    if (c == separators.list) c = 0xFDD2;
  }
  for (char16_t& c : text) {
    if (c == 0xFDD0) c = u'.';
    else if (c == 0xFDD1 || c == 0xFDD2) c = u',';
  }
}

}  // namespace kw
