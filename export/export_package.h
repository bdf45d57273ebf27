// What the export's writers need of the package writer beyond CreatePart.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "xml/vocabulary.h"

namespace kw {

class CWmlDomTree;
class CWmlPackagePart;
class CWmlPackageRelation;

CWmlDomTree* GetDomTree(CWmlPackagePart* part);
// The relationship's number (0 for none) and the "rId" text of a number.
uint32_t RelationNumber(const CWmlPackageRelation* relation);
std::u16string RelationshipIdText(uint32_t number);
// The namespaces declared on the roots of the document, its headers and footers.
std::span<const Ns> DocumentRootNamespaces();

}  // namespace kw
