// The reading side of `docxfilter bench`: the parse of one part against the bare parsers,
// the whole import against its unavoidable work, and the generated test document.
#pragma once

#include <functional>
#include <vector>

#include "driver.h"

namespace docxtool {

// Takes "-n N" out of the arguments (5 without it); false (and a usage error in
// `exitCode`) when N is not a count from 1 to 1000.
bool TakeRepeat(Args args, std::vector<char*>& rest, int& repeat, const char* usage, int& exitCode);
// The least wall time of `repeat` calls, in seconds.
double Best(int repeat, const std::function<void()>& run);

// bench xml FILE.docx [PART] [-n N]
int BenchXml(Args args);
// bench import FILE.docx [-n N]
int BenchImport(Args args);
// bench generate [--plain|--parts|--fields|--tables|--review|--drawings] OUT.docx [MB]
int BenchGenerate(Args args);
// bench password [-n N] (bench_password.cpp)
int BenchPassword(Args args);

}  // namespace docxtool
