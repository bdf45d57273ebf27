#include "import_options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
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
  else TakeHandBack(record, nullptr);
  return code;
}

namespace {

// Offsets of the settings record the import writes its hand-back into.
constexpr size_t kTitleBlock = 36;
constexpr size_t kProtectionFlags = 268;
constexpr size_t kDocumentInfoBlock = 350;
constexpr size_t kCustomPropertyBlock = 358;
constexpr size_t kProtectionBlock = 366;

uint64_t Load(const std::vector<uint8_t>& record, size_t offset, int bytes) {
  uint64_t v = 0;
  for (int b = bytes - 1; b >= 0; --b) v = (v << 8) | record[offset + static_cast<size_t>(b)];
  return v;
}

// The block's units (its size rounded down to whole units), and the block freed.
std::optional<std::u16string> TakeBlock(std::vector<uint8_t>& record, size_t offset) {
  const QxHandle handle = Load(record, offset, 8);
  if (handle == 0) return std::nullopt;
  std::u16string units;
  const size_t size = HostGlobalSize(handle);
  if (const auto* p = static_cast<const uint8_t*>(HostGlobalLock(handle))) {
    for (size_t i = 0; i + 1 < size; i += 2) units.push_back(static_cast<char16_t>(p[i] | p[i + 1] << 8));
    HostGlobalUnlock(handle);
  }
  HostGlobalFree(handle);
  for (int b = 0; b < 8; ++b) record[offset + static_cast<size_t>(b)] = 0;
  return units;
}

}  // namespace

void TakeHandBack(std::vector<uint8_t>& settings, kw::ImportHandBack* out) {
  if (settings.size() < QX_SETTINGS_SIZE) return;
  kw::ImportHandBack h;
  h.title = TakeBlock(settings, kTitleBlock);
  h.documentInfo = TakeBlock(settings, kDocumentInfoBlock);
  h.customProperties = TakeBlock(settings, kCustomPropertyBlock);
  h.protection = TakeBlock(settings, kProtectionBlock);
  h.protectionFlags = static_cast<uint32_t>(Load(settings, kProtectionFlags, 4));
  if (out) *out = std::move(h);
}

}  // namespace docxtool
