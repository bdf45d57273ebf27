// The settings record of `export --settings FILE`.
#include "settings_file.h"

#include <filesystem>
#include <vector>

#include "frame/error.h"
#include "secret_input.h"

namespace docxtool {

// Parses the description, then fills in the protection text, then the password, and builds the
// record last, since the record is made from the completed description.
bool LoadSettingsFile(const std::string& path, const char* usage, std::unique_ptr<kw::HostSettingsRecord>& record,
                      int& exitCode) {
  BlockGuard block(ReadFileToBlock(path, exitCode));
  if (!block.Get()) return false;
  const size_t size = HostGlobalSize(block.Get());
  std::string text(size, '\0');
  if (size != 0) {
    const auto* p = static_cast<const char*>(HostGlobalLock(block.Get()));
    if (!p) {
      exitCode = Fail(kExitCannotRead, "cannot read input " + path);
      return false;
    }
    // Copied out because the parser runs after the block is unlocked.
    text.assign(p, size);
    HostGlobalUnlock(block.Get());
  }
  kw::HostSettingsDescription description;
  // Declared outside the try block so that the handler can still read the line number the parser
  // stored before it threw.
  size_t line = 0;
  try {
    description = kw::ParseHostSettingsDescription(text, &line);
  } catch (const kw::exception&) {
    exitCode = UsageError(path + ":" + std::to_string(line) + ": cannot read this line", usage);
    return false;
  }
  if (!description.protectionFile.empty()) {
    std::filesystem::path file(description.protectionFile);
    // A relative name counts from the settings file's folder, not the working directory:
    // "prot.txt" named in "conf/set.txt" is read from "conf/prot.txt".
    if (file.is_relative()) file = std::filesystem::path(path).parent_path() / file;
    bool valid = true;
    if (!ReadSecretTextFile(file.string(), description.protectionText, valid, exitCode)) return false;
    if (!valid) {
      exitCode = UsageError("the protection text in " + file.string() + " is not UTF-8", usage);
      return false;
    }
  }
  // Standard input is touched only when the description asks for a password, and only after the
  // protection file was read, so a bad file fails without waiting for input.
  if (description.passwordFromInput && !ReadPasswordLine(description.password, usage, exitCode)) return false;
  try {
    // `record` is assigned only once construction succeeds; on an exception it keeps what it held
    // before.
    record = std::make_unique<kw::HostSettingsRecord>(description);
  } catch (const kw::exception& e) {
    exitCode = FailResult(static_cast<uint16_t>(e.code), "settings of " + path);
    return false;
  } catch (const std::bad_alloc&) {
    exitCode = FailResult(3, "settings of " + path);
    return false;
  }
  return true;
}

}  // namespace docxtool
