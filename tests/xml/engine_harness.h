// A stand-in for the import object: a SaxEngine whose start handler looks the element's
// local name up in a behaviour table and logs what it sees, so tests can compare logs.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frame/error.h"
#include "frame/utf16.h"
#include "xml/sax_engine.h"

namespace kw::test {

enum class Take {
  Children,  // take the element and read its children with the same handler
  EndOnly,   // take it, skip its children, run the end callback
  Collect,   // collect its text (and that of skipped descendants)
  Capture,   // take it with an end callback and ask for a capture
  Ignore,    // do not take it: the subtree is skipped
  Throw1,    // raise code 1
  Object,    // like Children, and make a new current object for the children
  NoChildHandler,  // open the children with no start handler: the part ends there
  CaptureChildren,  // ask for a capture and still read the children (content controls)
};

class EngineHarness : public SaxEngine, public CaptureSink {
 public:
  EngineHarness() {
    ProbeMsxmlVersion();
    SetCaptureSink(this);
    SetVmlChoiceHandler(Handler(&EngineHarness::OnVml));
  }

  // Parses with the generic handler for the document element; returns the error code.
  // With `record` set the parse also records its events; with `replay` set the recording is
  // read instead of the text.
  uint32_t Run(std::string_view xml, uint32_t pass = kContentPass) {
    log.clear();
    m_passCode = pass;
    m_startHandler = Handler(&EngineHarness::OnStart);
    try {
      if (replay)
        ReplayXml(*replay);
      else if (record)
        ParseXml(std::span(reinterpret_cast<const uint8_t*>(xml.data()), xml.size()), *record);
      else
        ParseXml(xml);
    } catch (const kw::exception& e) {
      return e.code;
    }
    return 0;
  }

  uint32_t RunText(std::u16string_view xml) {
    log.clear();
    m_passCode = kContentPass;
    m_startHandler = Handler(&EngineHarness::OnStart);
    try {
      ParseXml(xml);
    } catch (const kw::exception& e) {
      return e.code;
    }
    return 0;
  }

  std::string Joined() const {
    std::string s;
    for (const std::string& e : log) s += e + " ";
    if (!s.empty()) s.pop_back();
    return s;
  }

  void OnStart() {
    const ElementFrame& f = CurrentFrame();
    std::string name = f.elementId >= 0 ? std::string(ElementNameUtf8(f.elementId)) : "?";
    log.push_back("<" + name + (f.nsId >= 0 ? ":" + std::to_string(f.nsId) : ""));
    if (auto hook = hooks.find(name); hook != hooks.end()) hook->second();
    if (readAttributes) {
      while (NextAttribute()) {
        log.push_back("@" + std::to_string(Cursor().nsId) + ":" + std::to_string(Cursor().id) +
                      "=" + NarrowAscii(Cursor().value));
      }
    }
    auto it = behaviour.find(name);
    Take take = it == behaviour.end() ? defaultTake : it->second;
    switch (take) {
      case Take::Children:
        InstallChildHandler(Handler(&EngineHarness::OnStart), Handler(&EngineHarness::OnEnd));
        break;
      case Take::Object:
        objects.push_back(std::make_unique<int>(static_cast<int>(objects.size())));
        m_currentObject = objects.back().get();
        CurrentFrame().savedObject = m_currentObject;
        InstallChildHandler(Handler(&EngineHarness::OnStart), Handler(&EngineHarness::OnEnd));
        break;
      case Take::EndOnly:
        InstallEndCallback(Handler(&EngineHarness::OnEnd));
        break;
      case Take::Collect:
        CollectElementText(Handler(&EngineHarness::OnCollected));
        break;
      case Take::Capture:
        InstallEndCallback(Handler(&EngineHarness::OnEnd));
        RequestCapture();
        break;
      case Take::CaptureChildren:
        InstallChildHandler(Handler(&EngineHarness::OnStart), Handler(&EngineHarness::OnEnd));
        RequestCapture();
        break;
      case Take::NoChildHandler:
        InstallChildHandler(nullptr, Handler(&EngineHarness::OnEnd));
        break;
      case Take::Ignore:
        break;
      case Take::Throw1:
        ThrowError(err::kBadArgument);
    }
  }
  void OnEnd() {
    const ElementFrame& f = CurrentFrame();
    log.push_back(">" + std::string(f.elementId >= 0 ? ElementNameUtf8(f.elementId) : "?") +
                  (m_currentObject ? "#" + std::to_string(*static_cast<int*>(m_currentObject)) : ""));
    RestoreParentHandler();
  }
  void OnCollected() {
    log.push_back("text=" + NarrowAscii(m_collectedText));
    ClearTextHandler();
  }
  void OnVml() {
    log.push_back("vml:" + std::string(ElementNameUtf8(CurrentFrame().elementId)));
    InstallEndCallback(Handler(&EngineHarness::OnEnd));
  }

  void TakeCapture(int32_t elementId, std::string&& markup) override {
    captures.push_back({elementId, std::move(markup)});
  }

  uint32_t StartCount() const { return m_startCount; }
  uint32_t McLevel() const { return m_mcLevel; }

  std::map<std::string, std::function<void()>> hooks;  // run first, by local name
  std::map<std::string, Take> behaviour;
  Take defaultTake = Take::Children;
  bool readAttributes = false;
  SaxRecording* record = nullptr;
  const SaxRecording* replay = nullptr;
  std::vector<std::string> log;
  std::vector<std::pair<int32_t, std::string>> captures;
  std::vector<std::unique_ptr<int>> objects;
};

inline constexpr const char* kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

}  // namespace kw::test
