// The streaming serializer that keeps a captured subtree as XML text (UTF-8), and the sink
// that receives the text when the captured element ends. Captured text is parsed again
// later, so everything that could change its meaning is escaped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kw {

// Receives finished captures. `elementId` is the captured element's id (El::sdt,
// El::txbxContent or any other); the receiver decides whether to keep the markup.
class CaptureSink {
 public:
  virtual void TakeCapture(int32_t elementId, std::string&& markup) = 0;
  // A capture that could not be started; a content control resets its stored state here.
  virtual void AbandonCapture(int32_t /*elementId*/) {}
  virtual ~CaptureSink() = default;
};

class CaptureWriter {
 public:
  // Starts a new text, headed by an XML declaration when asked.
  void Begin(bool withDeclaration);
  // A start tag; its attributes follow through Attribute() until the next call of any other
  // member. An element without content is closed as "<name/>".
  void StartElement(std::string_view qualifiedName);
  void Attribute(std::string_view qualifiedName, std::string_view value);
  void Characters(std::string_view text);
  void EndElement(std::string_view qualifiedName);
  // The text so far; the writer is empty afterwards.
  std::string Finish();

  static void AppendEscapedText(std::string& out, std::string_view text);
  static void AppendEscapedAttribute(std::string& out, std::string_view value);

 private:
  void CloseStartTag();

  std::string m_out;
  bool m_startOpen = false;  // "<name attr='...'" written, '>' not yet
};

}  // namespace kw
