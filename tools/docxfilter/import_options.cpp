#include "import_options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "docxfilter.h"

namespace docxtool {

bool TakeImportOptions(Args args, std::vector<char*>& rest, ImportOptions& options,
                       const char* usage, int& exitCode) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (std::strcmp(args[i], "--options") != 0) {
      rest.push_back(args[i]);
      continue;
    }
    const char* text = i + 1 < args.size() ? args[i + 1] : "";
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 16);
    if (!*text || *text == '-' || !end || *end || errno == ERANGE || value > 0xFFFFFFFFull) {
      exitCode = UsageError(std::string("--options takes a hexadecimal option word, not \"") + text + "\"", usage);
      return false;
    }
    options.optionWord = static_cast<uint32_t>(value);
    ++i;
  }
  return true;
}

std::vector<uint8_t> MakeImportSettings(const ImportOptions& options) {
  std::vector<uint8_t> settings(QX_SETTINGS_SIZE, 0);
  settings[0] = 1800 & 0xFF;
  settings[1] = 1800 >> 8;
  for (int b = 0; b < 4; ++b) settings[194 + b] = static_cast<uint8_t>(options.optionWord >> (8 * b));
  return settings;
}

uint16_t ImportPackage(QxHandle input, uint64_t& slot, const ImportOptions& options,
                       std::vector<uint8_t>* settings) {
  std::vector<uint8_t> record = MakeImportSettings(options);
  const uint16_t code = QX_Import(input, QX_INVALID_FILE, nullptr, &slot, record.data(), 0);
  if (settings) *settings = std::move(record);
  return code;
}

}  // namespace docxtool
