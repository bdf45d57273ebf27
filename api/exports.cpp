// The five C exports of the filter. The conversions run inside the common frame; the
// capability record and the password functions do not use it.
#include "docxfilter.h"

#include "export/export_entry.h"
#include "frame/conversion_frame.h"
#include "frame/filter_info.h"
#include "import/import_entry.h"
#include "parts/password_entry.h"

extern "C" {

QX_API uint16_t QX_Import(QxHandle block, QxFile file, const void* memory, uint64_t* versionSlot,
                          void* settings, uint64_t reserved) {
  const kw::ImportArguments args{block, file, memory, versionSlot, settings, reserved};
  return kw::RunConversionFrame([&] { kw::RunImport(args); });
}

QX_API uint16_t QX_Export(QxHandle hostDocument, QxFile outFile, QxHandle* outBlock,
                          void* settings, uint32_t* outSize) {
  const kw::ExportArguments args{hostDocument, outFile, outBlock, settings, outSize};
  return kw::RunConversionFrame([&] { kw::RunExport(args); });
}

QX_API void GetFilterInfo(void* record) { kw::FillFilterInfo(record); }

QX_API QxHandle EncryptPassword(const QxChar* password) {
  return kw::EncryptPasswordEntry(password);
}

QX_API uint32_t VerifyPassword(const QxChar* password, const QxChar* protectionText) {
  return kw::VerifyPasswordEntry(password, protectionText);
}

}  // extern "C"
