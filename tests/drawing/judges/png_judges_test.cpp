// libwmf's wmf2svg judges the metafiles made of PNG pictures: a palette picture and an RGB
// one, red above blue, must come out at their size with the colours where they were
// (tests/judges/ole_judge.py reads the bitmap wmf2svg embeds).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "drawing/pictures/png_decoder.h"
#include "drawing/png_writer.h"

namespace kw {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string out;
};

Outcome Shell(const std::string& command) {
  Outcome r;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return r;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, pipe)) r.out.append(buf, n);
  const int status = pclose(pipe);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

Outcome Judge(const std::string& args) { return Shell("/usr/bin/python3 '" OLE_JUDGE_SCRIPT "' " + args); }

// "key v1 v2 ..." lines of the judge's png command.
std::map<std::string, std::vector<int>> Stats(const std::string& text) {
  std::map<std::string, std::vector<int>> stats;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string key, word;
    words >> key;
    std::vector<int> values;
    while (words >> word) values.push_back(std::stoi(word.substr(word.find('=') + 1)));
    stats[key] = values;
  }
  return stats;
}

// 24 x 16 pixels, red in the top half and blue in the bottom half.
drawingtest::PngSpec Halves(bool palette) {
  drawingtest::PngSpec s;
  s.width = 24;
  s.height = 16;
  s.colorType = palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB;
  if (palette) s.palette = {{255, 0, 0}, {0, 0, 255}};
  for (uint32_t y = 0; y < s.height; ++y) {
    for (uint32_t x = 0; x < s.width; ++x) {
      const bool top = y < 8;
      if (palette) s.samples.push_back(top ? 0 : 1);
      else s.samples.insert(s.samples.end(), {uint16_t(top ? 255 : 0), 0, uint16_t(top ? 0 : 255)});
    }
  }
  return s;
}

TEST(PngMetafileJudges, Wmf2svgShowsThePictureAsItWas) {
  const fs::path dir = fs::path(JUDGE_WORK) / "png";
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (bool palette : {true, false}) {
    const std::string name = palette ? "palette" : "rgb";
    SCOPED_TRACE(name);
    std::vector<uint8_t> wmf;
    PictureBox box;
    ASSERT_TRUE(RenderPngToMetafile(drawingtest::WritePng(Halves(palette)), wmf, box));
    EXPECT_EQ(box.right, 24);
    EXPECT_EQ(box.bottom, 16);
    const fs::path file = dir / (name + ".wmf"), svg = dir / (name + ".svg"), png = dir / (name + ".png");
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(wmf.data()),
                                                static_cast<std::streamsize>(wmf.size()));
    const Outcome converted = Shell("wmf2svg --inline -o " + Quote(svg) + " " + Quote(file));
    ASSERT_EQ(converted.status, 0) << converted.out;
    std::ifstream in(svg);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    int w = 0, h = 0;
    ASSERT_NE(text.find("<svg width=\""), std::string::npos) << text.substr(0, 300);
    ASSERT_EQ(std::sscanf(text.c_str() + text.find("<svg width=\""), "<svg width=\"%d\" height=\"%d\"", &w, &h), 2);
    EXPECT_EQ(w, 24);
    EXPECT_EQ(h, 16);
    const Outcome extracted = Judge("svgpng " + Quote(svg) + " " + Quote(png));
    ASSERT_EQ(extracted.status, 0) << extracted.out;
    const Outcome read = Judge("png " + Quote(png));
    ASSERT_EQ(read.status, 0) << read.out;
    const auto stats = Stats(read.out);
    EXPECT_EQ(stats.at("size"), (std::vector<int>{24, 16}));
    EXPECT_EQ(stats.at("top"), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(stats.at("bottom"), (std::vector<int>{0, 0, 255}));
  }
}

}  // namespace
}  // namespace kw
