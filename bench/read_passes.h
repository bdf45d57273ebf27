// One reading pass over a whole document with handlers that do nothing: the bare parsers
// (the yardsticks) and the reading engine, shared by the benchmarks and `docxfilter bench`.
#pragma once

#include <string_view>

namespace kw::bench {

// libxml2 SAX2 (namespace-aware, the library our reader runs on) with the options our
// reader uses. False when the document is not well-formed.
bool Libxml2Sax2Pass(std::string_view xml);

// expat; `namespaces` selects its namespace mode. False when the document is not
// well-formed.
bool ExpatPass(std::string_view xml, bool namespaces);

// The whole SAX engine (frames, ids, handler stacks, markup compatibility) with a handler
// that takes every element and does nothing else. Raises the engine's error on a document
// it refuses.
void EnginePass(std::string_view xml);

}  // namespace kw::bench
