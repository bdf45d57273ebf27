// Stored content-control markup from arbitrary bytes (one unit per byte, so that seeds read
// as text): what the whitelist keeps writes back without error, and the markup written,
// read once more, keeps exactly the same properties (the whitelist is stable).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "export/controls/content_control_xml.h"
#include "export/controls/sdt_tokens.h"
#include "frame/error.h"
#include "platform/code_page.h"
#include "xml/wml_dom_tree.h"

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

std::string Written(kw::SdtTokenStream& stream) {
  kw::CWmlDomTree tree(nullptr);
  tree.CreateRootElement(kw::El::document, u"w", kw::NamespaceUri(kw::Ns::WordMain),
                         {kw::Ns::WordMain, kw::Ns::Word2010, kw::Ns::Word2012});
  kw::CWmlDomNode* body = kw::AppendElement(&tree, kw::El::body, u"w");
  kw::CWmlDomNode* sdt = nullptr;
  Require(kw::WriteSdtTokens(stream, body, &sdt));
  Require(sdt != nullptr && stream.Cursor() == stream.Size());
  kw::FinishAndFreeTree(&tree);
  std::string out;
  kw::SaveDomToStream(tree, out);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  std::u16string units(data, data + size);
  units.push_back(0);
  try {
    kw::SdtTokenStream stream;
    int32_t type = -1;
    if (!kw::ParseContentControlXml(units, stream, type)) {
      Require(stream.Empty());
      return 0;
    }
    const std::string xml = Written(stream);
    // The written w:sdt, as stored markup again: the same tokens.
    const size_t from = xml.find("<w:sdt");
    const size_t end = xml.rfind("</w:body>");
    Require(from != std::string::npos && end != std::string::npos);
    std::u16string again;
    const std::string sdt = "<w:sdt xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                            "xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\" "
                            "xmlns:w15=\"http://schemas.microsoft.com/office/word/2012/wordml\"" +
                            xml.substr(from + 6, end - from - 6);
    Require(kw::platform::MultiByteToWide(kw::platform::kCodePageUtf8,
                                          {reinterpret_cast<const uint8_t*>(sdt.data()), sdt.size()}, again));
    again.push_back(0);
    kw::SdtTokenStream second;
    int32_t secondType = -1;
    Require(kw::ParseContentControlXml(again, second, secondType));
    Require(secondType == type);
    Require(std::u16string_view(reinterpret_cast<const char16_t*>(second.Units().data()), second.Size()) ==
            std::u16string_view(reinterpret_cast<const char16_t*>(stream.Units().data()), stream.Size()));
  } catch (const std::bad_alloc&) {
  } catch (const kw::exception&) {
  }
  return 0;
}
