// The streaming XML reader over libxml2's SAX2 parser: elements and attributes arrive with
// namespace ids and decoded values. Every DOCTYPE is refused, no entity beyond the five
// predefined ones and character references exists, nothing outside the input is read, the
// element depth is capped, a namespace error (an unbound prefix) is fatal, and a handler's
// stop is reported apart from malformed input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xml/sax_handler.h"
#include "xml/sax_recording.h"

namespace kw {

struct SaxReaderSettings {
  uint32_t maxDepth = 2000;  // deeper nesting is a fatal error
  size_t chunkSize = 0;      // bytes handed to the parser at a time; 0 = all at once
};

enum class SaxResult {
  Done,       // the whole document was read
  Malformed,  // a fatal error was reported to the error handler
  Stopped,    // a content handler returned false
};

class SaxReader {
 public:
  explicit SaxReader(const SaxReaderSettings& settings = {});
  ~SaxReader();
  SaxReader(const SaxReader&) = delete;
  SaxReader& operator=(const SaxReader&) = delete;

  void SetContentHandler(SAXContentHandlerImpl* handler) noexcept { m_content = handler; }
  void SetErrorHandler(SAXErrorHandlerImpl* handler) noexcept { m_error = handler; }
  void SetLexicalHandler(SaxLexicalHandler* handler) noexcept { m_lexical = handler; }

  // A document as bytes (UTF-8, or UTF-16 with a byte-order mark, as the XML rules detect
  // it), or as UTF-16 text. An exception thrown by a handler stops the parse and is
  // rethrown here. Out of memory inside the parser raises code 3.
  SaxResult Parse(std::span<const uint8_t> bytes);
  SaxResult Parse(std::u16string_view text);

  // The next Parse also records its events into `recording` (cleared first); the recording
  // is complete only if that parse reads the whole document. Running out of memory for it
  // drops the recording and the parse goes on. Comments are not recorded.
  void SetRecording(SaxRecording* recording) noexcept { m_recording = recording; }
  // Hands a complete recording's events to the content handler as Parse handed them over
  // (the same calls, names, values and pieces of text). Raises the internal error for a
  // recording that is not complete or was made under another depth limit.
  SaxResult Replay(const SaxRecording& recording);

  // Depth of the element being reported (1 for the document element).
  uint32_t Depth() const noexcept { return m_depth; }



 private:
  struct Callbacks;
  friend struct Callbacks;

  SaxResult Run(const uint8_t* data, size_t size, const char* encoding);
  void Fail(std::string_view message);
  void Stop();
  static constexpr uint32_t kNotRecorded = UINT32_MAX;
  struct UriEntry {
    const unsigned char* key;
    std::string_view text;
    int32_t nsId;
    mutable uint32_t recorded = kNotRecorded;  // its index in the recording
  };
  struct NameEntry {
    const unsigned char* local = nullptr;
    const unsigned char* prefix = nullptr;
    std::string qname;
    size_t localLength = 0;
    int32_t elementId = -1;
    int32_t attributeId = -1;
    uint32_t recorded = kNotRecorded;  // its index in the recording
  };
  static constexpr size_t kUriSlots = 256;
  static constexpr size_t kNameSlots = 4096;
  const UriEntry& Uri(const unsigned char* uri);
  bool Interned(const unsigned char* text) const;
  std::string_view QName(const unsigned char* prefix, const unsigned char* local, std::string_view& localView,
                         int32_t* elementId = nullptr, int32_t* attributeId = nullptr,
                         uint32_t* recordIndex = nullptr);
  uint32_t RecordedName(const unsigned char* prefix, const unsigned char* local);
  uint32_t RecordedUri(const unsigned char* uri);
  void RecordStart(const unsigned char* local, const unsigned char* prefix, const unsigned char* uri, int nbNs,
                   const unsigned char** ns, int nbAttr, const unsigned char** attrs);
  void RecordEnd();
  void RecordText(const unsigned char* text, size_t length);
  void RecordInstruction(const unsigned char* target, const unsigned char* data);
  template <typename F>
  void Record(F&& write) noexcept;
  void StartElementNs(const unsigned char* local, const unsigned char* prefix, const unsigned char* uri,
                      int nbNs, const unsigned char** ns, int nbAttr, const unsigned char** attrs);
  void EndElementNs(const unsigned char* local, const unsigned char* prefix, const unsigned char* uri);

  SaxReaderSettings m_settings;
  SAXContentHandlerImpl* m_content = nullptr;
  SAXErrorHandlerImpl* m_error = nullptr;
  SaxLexicalHandler* m_lexical = nullptr;

  void* m_parser = nullptr;  // xmlParserCtxtPtr
  bool m_finished = false;
  bool m_outOfMemory = false;
  SaxResult m_result = SaxResult::Done;
  std::exception_ptr m_exception;
  uint32_t m_depth = 0;

  SaxAttributes m_attributes;
  std::vector<const unsigned char*> m_declared;  // prefixes declared by the open elements
  std::vector<uint32_t> m_declaredMarks;         // m_declared size before each open element
  std::vector<UriEntry> m_uris;
  UriEntry m_uriScratch{};
  const UriEntry* m_lastUri = nullptr;  // the entry found last (most names share one URI)
  std::vector<NameEntry> m_names;
  std::vector<std::string> m_slowNames;

  SaxRecording* m_recording = nullptr;  // the parse being recorded
  std::vector<std::string_view> m_declaredViews;  // the replay's m_declared
  // The recording's index of each name by its two dictionary pointers, in a table small
  // enough to stay in the cache; the last URI recorded.
  struct RecordedSlot {
    const unsigned char* local = nullptr;
    const unsigned char* prefix = nullptr;
    uint32_t index = 0;
  };
  static constexpr size_t kRecordedSlots = 2048;
  std::vector<RecordedSlot> m_recordedSlots;
  const unsigned char* m_lastRecordedUri = nullptr;
  uint32_t m_lastRecordedUriIndex = 0;
  bool m_nameInterned = false;  // set by QName: the name it gave has a table entry
  // The replay's open elements: the name and URI of each start tag.
  std::vector<std::pair<uint32_t, uint32_t>> m_openNames;
};

}  // namespace kw
