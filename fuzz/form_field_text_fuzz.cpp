// The host's form-field text from arbitrary bytes (one unit per byte): read for each of the
// three form-field types, the record holds only what the readers of w:ffData take (entries
// and lengths within their limits once written), and w:ffData is written from it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "export/controls/form_field_data.h"
#include "export/controls/form_field_text.h"
#include "frame/error.h"
#include "host/form_field_record.h"
#include "xml/wml_dom_tree.h"

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  const std::u16string units(data, data + size);
  try {
    for (uint32_t type : {70u, 71u, 83u}) {
      kw::FormFieldRecord r;
      kw::ParseFormFieldText(r, type, units);
      Require(r.maxLength <= kw::fflimit::kMaxLength);
      Require(r.defaultState <= 25 && r.checked <= 25);
      Require(r.textInputType >= 0 && r.textInputType <= 5);
      kw::CWmlDomTree tree(nullptr);
      tree.CreateRootElement(kw::El::document, u"w", kw::NamespaceUri(kw::Ns::WordMain), {kw::Ns::WordMain});
      kw::CWmlDomNode* fldChar = kw::AppendElement(&tree, kw::El::fldChar, u"w");
      kw::WriteFormFieldData(r, type, fldChar);
      kw::FinishAndFreeTree(&tree);
      std::string out;
      kw::SaveDomToStream(tree, out);
      Require(out.find("<w:ffData>") != std::string::npos);
    }
  } catch (const std::bad_alloc&) {
  } catch (const kw::exception&) {
  }
  return 0;
}
