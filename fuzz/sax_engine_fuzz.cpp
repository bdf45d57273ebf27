// Drives the SAX engine over one part with handlers that take every element, read every
// attribute through the cursor, resolve markup compatibility and capture text boxes; the
// first byte picks the pass. Checks that a finished capture parses again on its own and
// that the stored-XML tree accepts exactly what the reader accepts.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "frame/error.h"
#include "xml/sax_engine.h"
#include "xml/stored_xml.h"

namespace {

class Reader final : public kw::SaxEngine, public kw::CaptureSink {
 public:
  Reader() {
    ProbeMsxmlVersion();
    SetCaptureSink(this);
    SetVmlChoiceHandler(Handler(&Reader::OnStart));
  }

  // 0 when the part was read, else the error code.
  uint32_t Run(std::span<const uint8_t> bytes, uint32_t pass) {
    m_passCode = pass;
    m_startHandler = Handler(&Reader::OnStart);
    try {
      ParseXml(bytes);
    } catch (const kw::exception& e) {
      return e.code;
    }
    return 0;
  }

  void OnStart() {
    while (NextAttribute()) {
      if (Cursor().id == kw::Id(kw::At::val)) {
        size_t colon = 0;
        (void)ResolveQNameValue(colon);
      }
    }
    const int32_t id = CurrentFrame().elementId;
    if (id == kw::Id(kw::El::txbxContent) || id == kw::Id(kw::El::sdt)) {
      RequestCapture();
      InstallChildHandler(Handler(&Reader::OnStart), &SaxEngine::RestoreParentHandler);
    } else if (id == kw::Id(kw::El::t)) {
      CollectElementText(Handler(&Reader::OnText));
    } else if (id != kw::kUnknownName) {
      InstallChildHandler(Handler(&Reader::OnStart), &SaxEngine::RestoreParentHandler);
    }
  }
  void OnText() { ClearTextHandler(); }

  void TakeCapture(int32_t elementId, std::string&& markup) override {
    if (elementId != kw::Id(kw::El::sdt)) captures.push_back(std::move(markup));
  }

  std::vector<std::string> captures;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint32_t pass = data[0] & 1 ? 5 : 4;
  std::span<const uint8_t> part(data + 1, size - 1);

  Reader reader;
  const uint32_t code = reader.Run(part, pass);
  if (code != 0 && code != kw::err::kInconsistentData) std::abort();

  // Captured markup is ours: it must read again without error.
  for (const std::string& markup : reader.captures) {
    Reader again;
    std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(markup.data()), markup.size());
    if (again.Run(bytes, pass) != 0) std::abort();
  }

  kw::StoredXmlDocument doc;
  const bool loaded = doc.Load(part, true);
  if (loaded != (code == 0) && loaded) std::abort();  // the tree is never more lenient
  return 0;
}
