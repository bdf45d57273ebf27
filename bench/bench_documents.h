// A large generated word/document.xml for the benchmarks: the body of a typical document
// (paragraphs with properties, runs with revision ids, tables, drawings in mc: blocks)
// repeated under a root with the usual thirty-odd namespace declarations.
#pragma once

#include <cstddef>
#include <string>

namespace kw::bench {

// About `targetBytes` of UTF-8 XML, the same text on every call.
std::string GenerateDocumentXml(size_t targetBytes);

}  // namespace kw::bench
