// What the judge tests share: JSON texts for their manifests and the run of
// tests/judges/judge.py over one.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kw::test {

// A JSON string (UTF-8) of UTF-16 text, and a list of them.
std::string Json(std::u16string_view s);
std::string Json(std::string_view utf8);
std::string JsonList(const std::vector<std::u16string>& items);
// Runs the judge over a manifest; returns its exit status, its report in `report`.
int RunJudge(const std::filesystem::path& manifest, std::string& report);

}  // namespace kw::test
