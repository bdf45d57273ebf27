// A small indented JSON writer for the host-document dump.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kw::detail {

// Builds the text in one string while a stack remembers the open levels. Each value passes through
// Prefix first, which places the comma, line break and key, so callers only have to match every
// Begin with an End before Take.
class JsonWriter {
 public:
  void BeginObject(std::string_view key = {}) { Open(key, '{'); }
  void BeginArray(std::string_view key = {}) { Open(key, '['); }
  // Needs an open level. The level is popped before the line break, so that the bracket lines up
  // with its parent; an empty level stays on one line as {} or [].
  void End() {
    char close = m_stack.back().array ? ']' : '}';
    bool empty = m_stack.back().first;
    m_stack.pop_back();
    if (!empty) NewLine();
    m_out.push_back(close);
  }
  void Number(std::string_view key, int64_t v) { Prefix(key); m_out += std::to_string(v); }
  void Unsigned(std::string_view key, uint64_t v) { Prefix(key); m_out += std::to_string(v); }
  // Written as a quoted string, as JSON has no hex numbers. Digits beyond the count are cut from
  // the top: 0x12345 with 4 digits gives "0x2345".
  void Hex(std::string_view key, uint64_t v, int digits) {
    Prefix(key);
    static const char* kDigits = "0123456789ABCDEF";
    std::string s = "\"0x";
    for (int i = digits - 1; i >= 0; --i) s.push_back(kDigits[(v >> (4 * i)) & 0xF]);
    s.push_back('"');
    m_out += s;
  }
  void Bool(std::string_view key, bool v) { Prefix(key); m_out += v ? "true" : "false"; }
  void Null(std::string_view key) { Prefix(key); m_out += "null"; }
  void String(std::string_view key, std::string_view ascii) {
    Prefix(key);
    Quote(ascii);
  }
  void Text(std::string_view key, std::u16string_view text);
  void Bytes(std::string_view key, const uint8_t* data, size_t n);  // hex string
  size_t Depth() const { return m_stack.size(); }
  // Closes open levels until `depth` remain (after an error part-way through).
  void EndTo(size_t depth) {
    while (m_stack.size() > depth) End();
  }
  std::string Take() { return std::move(m_out); }

 private:
  struct Level {
    bool array;
    // True until the level gets its first value; decides on the comma and on the line break before
    // the closing bracket.
    bool first;
  };
  void NewLine() {
    m_out.push_back('\n');
    m_out.append(2 * m_stack.size(), ' ');
  }
  // The key is used only directly inside an object; in an array or at the top it is ignored.
  void Prefix(std::string_view key) {
    if (!m_stack.empty()) {
      if (!m_stack.back().first) m_out.push_back(',');
      m_stack.back().first = false;
      NewLine();
      if (!m_stack.back().array) {
        Quote(key);
        m_out += ": ";
      }
    }
  }
  void Open(std::string_view key, char c) {
    Prefix(key);
    m_out.push_back(c);
    m_stack.push_back({c == '[', true});
  }
  void Quote(std::string_view s);

  std::string m_out;
  std::vector<Level> m_stack;
};

}  // namespace kw::detail
