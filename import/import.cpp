// The import object: construction, the input kinds and the fixed order of the passes.
#include "import/import.h"

#include <algorithm>

#include "frame/byte_cursor.h"
#include "frame/error.h"
#include "frame/host_file.h"
#include "frame/host_pointer.h"
#include "frame/module_state.h"
#include "host/host_settings.h"
#include "parts/document_parts.h"
#include "parts/numbering_import.h"
#include "platform/host_file.h"
#include "platform/host_window.h"

namespace kw {

// Stores the caller's handles and sets defaults; the input is not opened or checked until
// ImportDocument runs.
CImport::CImport(const ImportArguments& args)
    : m_inputFile(args.file),
      m_inputMemory(args.memory),
      m_versionSlot(args.versionSlot),
      m_settings(static_cast<uint8_t*>(args.settings)),
      m_reserved(args.reserved) {
  // Attached as not owned, so the block still belongs to the caller after the import.
  if (args.block != 0) m_inputBlock.Attach(args.block, GlobalBlock::kNotOwned);
  m_modeFlags = mode::kConstructed;
  m_pageBorderOptions = 6;
  SetDefaultTabStop(720);
  StoreLE16(m_hostParaFormat.data() + 62, 1);
  StoreLE32(m_hostParaFormat.data() + 86, 0x40000000u);
  StoreLE32(m_hostParaFormat.data() + 90, 0x50000000u);
  InitImportCodePage(*this);
  m_theme.defaultDrawingColour = m_windowTextColour;
}

CImport::~CImport() = default;

// Accepts both the transitional and the strict Word namespace. The -1 for other namespaces lets
// callers compare with Word element ids without checking the namespace themselves.
int32_t CImport::WordElement() const {
  const ElementFrame& f = CurrentFrame();
  return (f.nsId == Id(Ns::WordMain) || f.nsId == Id(Ns::StrictWordMain)) ? f.elementId : -1;
}

// The main document part is read twice, first for structure and then for content, with numbering
// and styles imported in between. A failure on the way leaves the caller's version slot at the 0
// that OpenImportSource put there.
void CImport::ImportDocument() {
  OpenImportSource();
  ReadContentTypes();
  ReadPackageRelationships();
  LocateMainDocument();
  ImportDocumentProperties(*this);
  SetDocumentLocation();
  ImportFontTable(*this);
  ImportThemePart(*this);
  ImportSettingsPart();
  TakeNumberSeparators();
  ReadDocumentPart(pass::kStructure);
  kw::ImportNumberingPart(*this);
  kw::ImportStylesPart(*this);
  ReadDocumentPart(pass::kContent);
  ReadHeadersFooters();
  WriteImportResult();
  WriteBackSettings();
  // The slot is filled last, so a non-zero value in it means that every step before has finished.
  if (m_versionSlot) *m_versionSlot = m_output.Detach();
}

// The record is optional; without it the values from the version slot and the members' defaults
// stay in force.
void CImport::ReadSettingsRecord() {
  if (!m_settings) return;
  // The whole record is checked once, before the loads at fixed offsets.
  if (IsBadWriteBlock(m_settings, settings::kSize)) ThrowError(err::kBadArgument);
  // Replaces the version taken from the version slot, since this runs after the slot was read.
  m_requestedVersion = LoadLE16(m_settings + settings::kVersion);
  m_optionWord = LoadLE32(m_settings + settings::kOptionWord);
  m_inputSize = LoadLE32(m_settings + settings::kPackageSize);
  const QxWindow window = LoadLE64(m_settings + settings::kHostWindow);
  // A handle that is no window is dropped without an error, and m_hostWindow keeps its earlier
  // value.
  if (IsHostWindow(window)) m_hostWindow = window;
  // What the fields, links and bookmarks of the document become.
  m_fields.keepFields = (m_optionWord & settings::kKeepFields) != 0;
  m_fields.hostFormFields = (m_optionWord & settings::kFieldControlOption) != 0;
  m_fields.linkFields = (m_optionWord & settings::kFieldBookmarkOption) != 0;
  m_fields.bookmarkRanges = (m_optionWord & settings::kBookmarkOption) != 0;
  if (m_fields.keepFields) {
    const HostSettings record(m_settings, HostSettings::Access::kRead);
    ReadKeptFieldTypes(record.FieldNames());
  }
}

// Checks the arguments, opens the package and prepares the parser and the builder. The settings
// must be read before the input is opened, because they carry the length for memory input.
void CImport::OpenImportSource() {
  if (m_versionSlot) {
    if (IsBadWriteBlock(m_versionSlot, sizeof(uint64_t))) ThrowError(err::kBadArgument);
    // The slot serves both ways: on entry its low 16 bits hold the requested version, on success
    // it receives the result. The version therefore has to be read before the slot is cleared.
    m_requestedVersion = static_cast<uint32_t>(*m_versionSlot & 0xFFFF);
    *m_versionSlot = 0;
  }
  ReadSettingsRecord();
  // A newer version is lowered to the one written here and an older one is refused, so past these
  // two lines the versions are equal.
  if (m_requestedVersion > kHostFormatVersion) m_requestedVersion = kHostFormatVersion;
  if (m_requestedVersion < kHostFormatVersion) ThrowError(err::kVersion);

  // When several inputs are given, the global block comes before the file and the file before the
  // memory pointer.
  if (!m_inputBlock.Empty()) OpenInputFromGlobalBlock();
  else if (m_inputFile != QX_INVALID_FILE) OpenInputFromFile();
  else if (m_inputMemory) OpenInputFromMemory();
  else ThrowError(err::kRead);

  m_fonts.entries.reserve(10);
  ProbeMsxmlVersion();
  SetCaptureSink(this);
  // Parts are handed to the parser in pieces so that it does not keep a second copy of a
  // whole large part.
  SaxReaderSettings reader;
  reader.chunkSize = 64u << 10;
  SetReaderSettings(reader);
  const ScreenDpi dpi = GetScreenDpi(m_hostWindow);
  // Values below 96, including 0, are raised to 96.
  m_dpiX = std::max<uint32_t>(dpi.x, 96);
  m_dpiY = std::max<uint32_t>(dpi.y, 96);
  InstallParagraphBuilder();
}

// Unlike the other two inputs, the bytes are not copied here: the package gets the address of the
// locked block, and this method does not unlock it.
void CImport::OpenInputFromGlobalBlock() {
  const size_t size = m_inputBlock.Size();
  if (size == 0) ThrowError(err::kBadArgument);
  const auto* bytes = static_cast<const uint8_t*>(m_inputBlock.Lock());
  OpenPackageBytes(bytes, size);
}

// Reads from the current file position to the end, so a package may follow other data: size 5000
// at position 1000 gives 4000 bytes. A position already at the end counts as empty input.
void CImport::OpenInputFromFile() {
  uint64_t size = 0, position = 0;
  if (!GetFileSizeOf(m_inputFile, size) || size == 0) ThrowError(err::kBadArgument);
  if (!GetFilePosition(m_inputFile, position) || position > size) ThrowError(err::kRead);
  if (position == size) ThrowError(err::kBadArgument);
  const uint64_t length = size - position;
  // The allocation and the read take 32-bit lengths; this limit keeps the casts below from cutting
  // the value.
  if (length > 0xFFFFFFF0ull) ThrowError(err::kOutOfMemory);
  uint8_t* data = m_inputCopy.Allocate(static_cast<uint32_t>(length));
  ReadHostFile(m_inputFile, data, static_cast<uint32_t>(length), err::kRead);
  OpenPackageBytes(data, static_cast<size_t>(length));
}

void CImport::OpenInputFromMemory() {
  // The length must come with the pointer: guessing it from the readable region would
  // hand unrelated memory of the process to the ZIP reader.
  const uint32_t length = m_inputSize;
  if (length == 0 || IsBadReadBlock(m_inputMemory, length)) ThrowError(err::kBadArgument);
  // The package works on this copy, so the caller's memory is not read again after this method.
  uint8_t* data = m_inputCopy.Allocate(length);
  std::copy_n(static_cast<const uint8_t*>(m_inputMemory), length, data);
  OpenPackageBytes(data, length);
}

void CImport::OpenPackageBytes(const uint8_t* bytes, size_t length) {
  // OLE compound files hold the older binary documents and encrypted packages, which are not ZIP
  // archives, so they are turned away before the package is opened. The length test comes first so
  // that the cast loses nothing.
  if (length <= 0xFFFFFFFFu && IsCompoundFile(bytes, static_cast<uint32_t>(length))) ThrowError(err::kBadArgument);
  if (!m_package.OpenFromMemory(bytes, length)) ThrowError(err::kBadArgument);
}

// The builder keeps pointers to this object and to its members, so the import object must stay at
// its address while the builder is in use.
void CImport::InstallParagraphBuilder() {
  m_builder = std::make_unique<ParagraphBuilder>(&m_names);
  m_builder->SetObserver(this);
  m_builder->Tables().SetOwner(this, m_builder.get());
  m_builder->SetObjectWriter(this);
  m_builder->SetMarkNames(&m_permissions.editors, &m_revisions.authors);
  m_currentBuilder = m_builder.get();
}

namespace {

// Lack of memory keeps its own error code; other ZIP failures are reported as read errors.
void ThrowOnFailure(ZipStatus status) {
  if (status == ZipStatus::kOutOfMemory) ThrowError(err::kOutOfMemory);
  if (status != ZipStatus::kOk) ThrowError(err::kRead);
}

}  // namespace

void CImport::InflatePart(const Part& part, std::vector<uint8_t>& bytes) { ThrowOnFailure(part.GetData(bytes)); }

void CImport::InflatePart(const Part& part, PageBytes& bytes) { ThrowOnFailure(part.GetData(bytes)); }

// The inflated bytes live until ParseXml returns, so handlers must copy whatever they want to keep
// from them.
void CImport::ParsePart(const Part& part) {
  std::vector<uint8_t> bytes;
  InflatePart(part, bytes);
  ParseXml(std::span<const uint8_t>(bytes));
}

}  // namespace kw
