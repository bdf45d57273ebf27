// The version report. The library's version is read from the name of the file the dynamic
// linker loaded for its soname (libdocxfilter.so.1 -> libdocxfilter.so.1.0.0), so that a
// driver run with another release of the same soname reports that release; the version
// the driver was built with stands in when the file is not named that way.
#include "version_info.h"

#include <dlfcn.h>
#include <link.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "docxfilter.h"
#include "docxfilter_version.h"

namespace docxtool {

namespace {

// The real path of the loaded library, or "".
std::string LoadedLibraryFile() {
  void* handle = dlopen(DOCX_LIBRARY_SONAME, RTLD_LAZY | RTLD_NOLOAD);
  if (!handle) return {};
  std::string file;
  link_map* map = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name) {
    if (char* real = realpath(map->l_name, nullptr)) {
      file = real;
      std::free(real);
    }
  }
  dlclose(handle);
  return file;
}

// "1.2.3" from ".../libdocxfilter.so.1.2.3", else "".
std::string VersionOfFile(const std::string& file) {
  const std::string stem = std::string(DOCX_LIBRARY_LINKER_NAME) + ".";
  const size_t slash = file.rfind('/');
  const std::string name = file.substr(slash == std::string::npos ? 0 : slash + 1);
  if (name.size() <= stem.size() || name.compare(0, stem.size(), stem) != 0) return {};
  const std::string version = name.substr(stem.size());
  if (version.find_first_not_of("0123456789.") != std::string::npos) return {};
  return version;
}

}  // namespace

bool IsVersion(const char* arg) { return std::strcmp(arg, "-V") == 0 || std::strcmp(arg, "--version") == 0; }

int PrintVersion() {
  const std::string file = LoadedLibraryFile();
  std::string version = VersionOfFile(file);
  if (version.empty()) version = DOCX_LIBRARY_VERSION;

  uint8_t record[QX_FILTER_INFO_SIZE] = {};
  const uint32_t announced = sizeof record;
  std::memcpy(record, &announced, sizeof announced);
  GetFilterInfo(record);
  const uint32_t format = record[4] | record[5] << 8 | record[6] << 16 | uint32_t{record[7]} << 24;

  std::printf("docxfilter %s\n", version.c_str());
  std::printf("library: %s, version %s%s%s%s\n", DOCX_LIBRARY_SONAME, version.c_str(), file.empty() ? "" : " (",
              file.c_str(), file.empty() ? "" : ")");
  std::printf("host format version: %" PRIu32 "\n", format);
  std::printf("module file version: %s (the version mark of exported settings)\n", DOCXFILTER_MODULE_VERSION_STRING);
  return 0;
}

}  // namespace docxtool
