// The export's document protection: what the host's settings record asks for, and the
// w:documentProtection element the settings part carries for it.
#pragma once

#include "host/host_settings.h"
#include "parts/doc_protection.h"

namespace kw {

class CExport;
class CWmlDomNode;

// The exporter's protection from what its settings were read into: a protection text
// (host flag 0x400) parsed, a plain password (neither 0x400 nor 0x800) made into a record;
// a failure leaves the export without protection. Only a record with hash bytes is
// enforced: as the host flags restrict editing and formatting, or all permitted when they
// allow both (0x20 and 0x100). The raw text and password are wiped afterwards.
void ReadExportProtection(CExport& exporter);
// The same from the raw settings into a record.
void ReadExportProtection(ExportProtection& raw, DocProtection& p);

// w:documentProtection under `settings`. Full: edit, formatting, enforcement (the enforce
// mark), the provider, class, type and sid when set, the spin count, then the texts that
// are not empty. Short (a document with editable ranges and no protection): edit
// "readOnly", enforcement "0".
void WriteDocumentProtection(CWmlDomNode* settings, const DocProtection& p, bool full);

}  // namespace kw
