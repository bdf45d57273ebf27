// `docxfilter --version` (or -V): the version and soname of the library the driver runs
// with, and the host format version that library writes.
#pragma once

namespace docxtool {

// True for "-V" and "--version".
bool IsVersion(const char* arg);

// Prints "docxfilter VERSION", the library's soname, version and file, and the host
// format version from the capability record; returns the exit status (0).
int PrintVersion();

}  // namespace docxtool
