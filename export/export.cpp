// The export object: construction, the driver with its fixed order of parts, and the
// delivery of the saved package.
#include "export/export.h"

#include <cstring>

#include "export/export_entry.h"
#include "export/export_package.h"
#include "frame/host_file.h"
#include "frame/host_pointer.h"
#include "parts/document_properties_export.h"
#include "parts/font_table_export.h"
#include "parts/protection_export.h"
#include "parts/settings_export.h"
#include "platform/host_file.h"
#include "util/language_tags.h"

namespace kw {

CExport::CExport(const ExportArguments& args)
    : m_hostDocument(args.hostDocument),
      m_outFile(args.outFile),
      m_outBlock(args.outBlock),
      m_settings(args.settings),
      m_outSize(args.outSize),
      m_root(this),
      m_fonts(CurrentFontService(), kUserLanguage) {
  m_props.fonts = &m_fonts;
  m_props.languages = &m_languages;
  m_props.defaultTabs = &m_host.tabs;
  m_props.defaultTabsRtl = &m_host.tabsRtl;
  m_paraFormat = DefaultParagraphFormat();
  m_charFormat.font.weight = 0;
  m_objectNames.ResetWithDot();
}

CExport::~CExport() { ReleaseObjects(); }

void CExport::RegisterDefaultFonts() {
  m_fonts.RegisterFontByName(u"Arial", 34, 0, false);
  m_fonts.RegisterFontByName(u"Times New Roman", 18, 0, false);
  m_symbolFont = m_fonts.RegisterFontByName(u"Symbol", 18, 2, false);
}

void CExport::ExportDocument() {
  // 1-2: the host document, the package and its main part, the sections.
  CreateDocumentPart();
  ReadDocumentHeader(m_host);
  ReadSectionRecords(m_host);
  if (m_host.hasEvenStories) m_flags |= expflag::kEvenOddHeaders;
  // 3-4: document properties, styles, the parts of objects.
  WriteDocumentProperties();
  WriteStylesPart();
  WriteAllObjectParts();
  // 5-6: headers and footers, then the body.
  WriteHeadersFooters();
  WriteDocumentBody(nullptr);
  // 7: numbering, fonts, settings.
  WriteNumberingPart();
  WriteFontTable(*this);
  WriteSettingsPart();
  // 8-10.
  SaveAndDeliver();
}

void CExport::CreateDocumentPart() {
  InitExportFromHost(m_host, m_hostDocument, m_outFile, m_outBlock, m_settings);
  ReadExportProtection(*this);
  if (m_host.outputToFile) m_flags |= expflag::kToFile;
  CreatePackageWithMainPart();
  RegisterDefaultFonts();
}

// The writers of later parts plug in here; until they exist the parts are not written.
// (The styles and numbering parts: export/styles/, export/lists/.)
void CExport::WriteDocumentProperties() {
  WriteCorePropertiesPart(*this);
  WriteAppPropertiesPart(*this);
  WriteCustomPropertiesPart(*this);
}
void CExport::WriteSettingsPart() { kw::WriteSettingsPart(*this); }

void CExport::SaveAndDeliver() {
  m_packageSize = 0;
  if (SavePackage()) {
    m_output.Free();
    m_packageSize = static_cast<uint32_t>(CopyArchive(m_output));
  }
  // A package that saved to nothing is not a success.
  if (m_packageSize == 0) ThrowError(err::kOutOfMemory);

  if (m_outFile == QX_INVALID_FILE) {
    *m_outBlock = m_output.Detach();
  } else {
    const void* data = m_output.Lock();
    // The package is complete in memory: cut the file at its position, then write it.
    // A descriptor that cannot seek (a pipe) has nothing to cut.
    uint64_t position = 0;
    if (GetFilePosition(m_outFile, position) && !TruncateFileAt(m_outFile, position)) ThrowError(err::kWrite);
    WriteHostFile(m_outFile, data, m_packageSize, err::kWrite);
    m_output.Unlock();
  }
  if (m_outSize && !IsBadWriteBlock(m_outSize, sizeof(uint32_t)))
    std::memcpy(m_outSize, &m_packageSize, sizeof m_packageSize);
}

}  // namespace kw
