// Secrets the driver takes in: a password (the first line of standard input, UTF-8) and a
// protection text (a file, since it holds the legacy hash). Both are kept only in wiping
// strings; neither is ever printed or taken from the command line.
#pragma once

#include <string>

#include "driver.h"
#include "frame/wipe.h"

namespace docxtool {

// The first line of standard input without its line end ("\n" or "\r\n"); an empty input
// is an empty password. Input that is not UTF-8 (or a line beyond 64 KiB) is a usage
// error: false with `exitCode` set.
bool ReadPasswordLine(kw::SecretU16String& password, const char* usage, int& exitCode);

// A text file (UTF-8, its trailing line ends dropped) into `text`. False with `exitCode` set
// when it cannot be read; `valid` is false (and `text` empty) when it is no UTF-8.
bool ReadSecretTextFile(const std::string& path, kw::SecretU16String& text, bool& valid, int& exitCode);

}  // namespace docxtool
