// `--settings FILE` of the export: a settings record built from its text form
// (host/host_settings_builder.h), with the protection text read from the file its
// `protection` line names and the password of its `password` line from standard input.
#pragma once

#include <memory>
#include <string>

#include "driver.h"
#include "host/host_settings_builder.h"

namespace docxtool {

// False with `exitCode` set (and the error printed) when the file or the file it names
// cannot be read, a line cannot be read, or the password is no UTF-8.
bool LoadSettingsFile(const std::string& path, const char* usage, std::unique_ptr<kw::HostSettingsRecord>& record,
                      int& exitCode);

}  // namespace docxtool
