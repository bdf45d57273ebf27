// The SAX reading engine: it turns the reader's callbacks into calls of start handlers
// installed per depth, keeps a frame per open element, reads attributes through one cursor,
// resolves markup compatibility and captures requested subtrees as XML text.
// The import object derives from SaxEngine (which is the content and the error handler, in
// that order); its handlers are its own member functions without arguments:
//
//   class CImport : public SaxEngine, public CaptureSink {
//     void ReadBody() {                       // start handler of the body's children
//       switch (CurrentFrame().Key()) {
//         case Key(Ns::WordMain, El::p):
//         case Key(Ns::StrictWordMain, El::p):
//           InstallChildHandler(Handler(&CImport::ReadParagraph), Handler(&CImport::EndParagraph));
//           break;
//       }                                     // not taken: skipped with its subtree
//     }
//   };
//
// Before a parse set m_startHandler (the handler of the document element) and m_passCode,
// then call ParseXml; call ProbeMsxmlVersion once to make capture available.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xml/capture_writer.h"
#include "xml/sax_handler.h"
#include "xml/sax_reader.h"
#include "xml/vocabulary.h"

namespace kw {

class SaxEngine;
using SaxHandler = void (SaxEngine::*)();
using SaxTextHandler = void (SaxEngine::*)(const char16_t* text, size_t length);

// Declarations in scope: "xmlns:prefix" (or "xmlns" for the default namespace) -> URI.
using NamespaceScope = std::map<std::string, std::string, std::less<>>;

// One open element.
struct ElementFrame {
  int32_t elementId = kUnknownName;
  int32_t nsId = kNoNamespace;
  std::string unlistedUri;  // UTF-8; only when nsId is -1
  // The element's own declarations in document order: qualified name -> URI.
  std::vector<std::pair<std::string, std::string>> declarations;
  void* savedObject = nullptr;  // the current object when the element started

  uint32_t Key() const noexcept { return MakeKey(nsId, elementId); }
};

// The handlers of one depth.
struct HandlerPair {
  SaxHandler savedStart = nullptr;  // current when the element at this depth was taken
  SaxHandler end = nullptr;         // runs when that element ends
};

// The attributes of the element being handled; valid only inside its start handler.
struct AttributeCursor {
  const SaxAttributes* list = nullptr;
  int32_t count = 0;
  int32_t index = -1;
  int32_t id = kNoLocalName;          // -2 none, -1 unlisted name, else the attribute id
  int32_t nsId = kUnlistedNamespace;  // -1 for an unlisted URI
  int32_t elementNsId = kNoNamespace; // the namespace of attributes without a prefix
  std::u16string value;
  std::string unlistedUri;  // UTF-8; only when nsId is -1
  bool scanned = false;     // declarations and mc: attributes of the element collected

  uint32_t Key() const noexcept { return MakeKey(nsId, id); }
};

class SaxEngine : public SAXContentHandlerImpl, public SAXErrorHandlerImpl {
 public:
  // Bits of the parse flags.
  static constexpr uint32_t kParseFailed = 0x1;
  static constexpr uint32_t kCaptureRequested = 0x2;
  static constexpr uint32_t kDocumentElementSeen = 0x4;
  static constexpr uint32_t kBodySeen = 0x8;
  static constexpr uint32_t kTakenMark16 = 0x10;
  static constexpr uint32_t kTakenMark32 = 0x20;
  // Bits of the mode flags that the engine uses (the import owns the other bits).
  static constexpr uint32_t kModeCaptureAvailable = 1u << 13;
  static constexpr uint32_t kModeCaptureRunning = 1u << 14;
  static constexpr uint32_t kModeChoiceEvaluation = 1u << 17;
  // The pass in which markup-compatibility choices are read.
  static constexpr uint32_t kContentPass = 5;

  SaxEngine();
  ~SaxEngine() override;

  template <class Derived>
  static SaxHandler Handler(void (Derived::*f)()) noexcept {
    return static_cast<SaxHandler>(f);
  }
  template <class Derived>
  static SaxTextHandler TextHandler(void (Derived::*f)(const char16_t*, size_t)) noexcept {
    return static_cast<SaxTextHandler>(f);
  }

  // Parses a part's bytes or captured text with the current start handler as the handler of
  // the document element. Raises the code a handler recorded, 2 for malformed XML, 3 when
  // memory runs out. A stop for want of a handler ends the part quietly.
  void ParseXml(std::span<const uint8_t> bytes);
  void ParseXml(std::string_view utf8) { ParseXml(std::as_bytes(std::span(utf8))); }
  void ParseXml(std::span<const std::byte> bytes);
  void ParseXml(std::u16string_view text);
  // The same parse of bytes, recording its events into `recording` for ReplayXml: a document
  // read twice is parsed once (the recording is complete only if the parse read all of it).
  void ParseXml(std::span<const uint8_t> bytes, SaxRecording& recording);
  // Reads a complete recording's document again as ParseXml read its text: the same handler
  // calls, results and error codes.
  void ReplayXml(const SaxRecording& recording);

  // Capture is always available here; kept for the import's start-up sequence.
  void ProbeMsxmlVersion();
  void SetReaderSettings(const SaxReaderSettings& settings) { m_readerSettings = settings; }
  void SetCaptureSink(CaptureSink* sink) noexcept { m_captureSink = sink; }
  // The handler that reads the children of a taken VML choice in the content pass.
  void SetVmlChoiceHandler(SaxHandler handler) noexcept { m_vmlChoiceHandler = handler; }

  // --- Handler installation, called by a start handler that takes its element.
  void InstallChildHandler(SaxHandler child, SaxHandler end);
  void InstallEndCallback(SaxHandler end);
  void CollectElementText(SaxHandler end);
  void AppendElementText(const char16_t* text, size_t length);
  void ClearTextHandler();
  void RestoreParentHandler();  // the default end callback
  void RequestCapture() noexcept { m_parseFlags |= kCaptureRequested; }

  ElementFrame& CurrentFrame() noexcept { return m_elementStack[m_depth]; }
  const ElementFrame& CurrentFrame() const noexcept { return m_elementStack[m_depth]; }
  uint32_t Depth() const noexcept { return m_depth; }
  // The element id of the parent (parentOnly) or of the nearest enclosing element that is
  // not an mc: AlternateContent, Choice or Fallback; -1 when there is none.
  int32_t GetAncestorElement(bool parentOnly) const noexcept;

  // --- Attribute cursor and value readers.
  void BeginAttributeCursor(const SaxAttributes* list);
  void ResetAttributeCursor();
  bool ReadAttribute(std::string_view* qualifiedName = nullptr);
  bool NextAttribute();
  bool FindAttribute(int32_t attributeId);
  bool FindAttribute(At a) { return FindAttribute(Id(a)); }
  bool FindAttributeByKey(uint32_t key);
  bool ReadValInteger(int32_t defaultValue);
  bool ReadValUnsigned(uint32_t defaultValue);
  bool ReadValOnOff();
  bool ReadValColor(uint32_t& colour);
  bool IsValInWordNamespace();
  uint32_t ReadTblLook();
  uint32_t ReadCnfStyle();
  int32_t ResolveQNameValue(size_t& colon);
  void BuildNamespaceScope(NamespaceScope& scope) const;
  const AttributeCursor& Cursor() const noexcept { return m_cursor; }
  // The result slots of ReadValInteger and ReadValUnsigned.
  int32_t ValInteger() const noexcept { return m_valInteger; }
  uint32_t ValUnsigned() const noexcept { return m_valUnsigned; }

  // --- Markup compatibility.
  void HandleMarkupCompatibility();
  void EvaluateChoiceRequires(std::u16string_view value);
  void EndAlternateContent();

  // --- Capture of subtrees.
  void BeginCapture(const SaxName& name);
  void SetCaptureNamespaces(bool rewriteToTransitional);
  void EndCapture();

  // --- Reader callbacks.
  bool startDocument() override;
  bool endDocument() override;
  bool startElement(const SaxName& name, const SaxAttributes& attributes) override;
  bool endElement(const SaxName& name) override;
  bool skipsNextStart() override;
  bool startSkippedElement() override;
  bool readsEndName() override;
  bool characters(std::string_view text) override;
  void fatalError(const SaxError& error) override;

 protected:
  // Element and handler stacks (entry 0 unused; the document element has depth 1).
  std::vector<ElementFrame> m_elementStack;
  std::vector<HandlerPair> m_handlerStack;
  uint32_t m_depth = 0;
  uint32_t m_skipDepth = 0;  // 0: nothing skipped

  SaxHandler m_startHandler = nullptr;
  SaxHandler m_endScratch = nullptr;  // the end callback being run
  SaxTextHandler m_charHandler = nullptr;
  std::u16string* m_textTarget = nullptr;
  std::u16string m_collectedText;
  void* m_currentObject = nullptr;

  uint32_t m_startCount = 0;
  uint32_t m_endCount = 0;
  uint32_t m_markCount = 0;  // a start count remembered by handlers
  uint32_t m_passCode = 0;
  uint32_t m_parseFlags = 0;
  uint32_t m_modeFlags = 0;
  uint32_t m_errorCode = 0;
  int32_t m_msxmlVersion = -1;

  AttributeCursor m_cursor;
  int32_t m_valInteger = 0;
  uint32_t m_valUnsigned = 0;

  // Markup compatibility: open AlternateContent levels, the innermost taken flag, and the
  // flags of the outer levels (bit n for level n + 1).
  uint32_t m_mcLevel = 0;
  bool m_mcTaken = false;
  std::vector<bool> m_mcOuterTaken;
  SaxHandler m_vmlChoiceHandler = nullptr;

  // Capture.
  CaptureWriter m_captureWriter;
  CaptureSink* m_captureSink = nullptr;
  std::string m_captureUri;
  std::string m_captureLocalName;
  std::string m_captureQualifiedName;
  int32_t m_captureElementId = -1;
  uint32_t m_captureDepth = 0;

  SaxReaderSettings m_readerSettings;

 private:
  void PrepareParse();
  void FinishParse(SaxResult result);
  void GrowStacks();
  void DecodeElementFrame(ElementFrame& frame, const SaxName& name,
                          const SaxAttributes& attributes);
  bool DispatchStart(const SaxName& name, const SaxAttributes& attributes);
  void ForwardStartTag(const SaxName& name, const SaxAttributes& attributes);
  void SkipElement();
  void ResetCapture() noexcept;
  const std::string* FindDeclaration(std::string_view qualifiedName) const noexcept;

  std::u16string m_textScratch;
};

}  // namespace kw
