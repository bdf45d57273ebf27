// Independent readers judge the compound files and metafiles that platform/ writes and
// our reader is judged against files other programs wrote: python3-olefile (the system's
// Debian python3), libgsf's `gsf`, libwmf's `wmf2svg` and LibreOffice (headless, private
// profile). The readers' output is made comparable by tests/judges/ole_judge.py.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/metafile/dib_fixture.h"
#include "platform/metafile/dib_metafile.h"
#include "platform/metafile/enh_metafile.h"
#include "platform/metafile/metafile_writer.h"
#include "platform/ole/cfb_fixture.h"
#include "platform/ole/compound_file.h"
#include "platform/ole/compound_file_builder.h"
#include "platform/ole/presentation_stream.h"
#include "platform/ole/prog_id.h"

namespace kw::platform::test {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  // Stays -1 when the pipe can't be opened, and is set to -1 when a signal ended the command, so a
  // check against 0 fails in both cases.
  int status = -1;
  std::string out;
};

// Runs the command through the shell and gathers all it prints. Error output joins standard
// output, so a failing tool's own message appears in the assertion, and a warning from a
// successful judge counts as a line that differs.
Outcome Shell(const std::string& command) {
  Outcome r;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return r;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, pipe)) r.out.append(buf, n);
  // pclose waits for the command and gives a wait status, not an exit code; the macros below take
  // the exit code out of it.
  const int status = pclose(pipe);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Keeps spaces and shell characters in a path literal. The path itself must hold no single quote,
// since that would end the quoting.
std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

// Empties the directory before use, so a file left by an earlier run can't pass for this run's
// output. Each test takes its own name and can't delete another's files.
fs::path Work(const std::string& name) {
  const fs::path dir = fs::path(JUDGE_WORK) / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// The temporary stream closes at the end of the statement, so the file is complete on disk before
// a judge opens it.
void Save(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// OLE_JUDGE_SCRIPT has to be a string literal, because it is joined to its neighbours at compile
// time.
Outcome Judge(const std::string& args) { return Shell("/usr/bin/python3 '" OLE_JUDGE_SCRIPT "' " + args); }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// 64-bit FNV-1a: each byte is XORed in first and the product then wraps modulo 2^64. It is printed
// as 16 hex digits with leading zeros, to be compared as text. Empty data gives the starting
// value, cbf29ce484222325.
std::string Fnv(const std::vector<uint8_t>& data) {
  uint64_t h = 0xCBF29CE484222325ull;
  for (uint8_t b : data) h = (h ^ b) * 0x100000001B3ull;
  char buf[20];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

// Makes a name printable and unambiguous in a listing. A leading character 1 becomes \x01 and a
// space \x20. A slash is escaped because it separates path parts, a backslash because it starts an
// escape. Two digits are the minimum, so U+0435 gives \x435.
std::string Escape(std::u16string_view name) {
  std::string out;
  for (char16_t c : name) {
    if (c > 0x20 && c < 0x7F && c != '\\' && c != '/') {
      out += static_cast<char>(c);
    } else {
      char buf[12];
      std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned>(c));
      out += buf;
    }
  }
  return out;
}

// An all-zero class id is written as a dash; otherwise the first and last characters of the
// formatted text are dropped.
std::string ClassIdText(const ClassId& id) {
  if (id == ClassId{}) return "-";
  const std::string t = FormatClassId(id);
  return t.substr(1, t.size() - 2);
}

// What our reader finds, in the judge script's line formats.
enum class Format { kOlefile, kGsf };
// Builds the text that is compared line by line with a judge's output, so spacing, field order and
// number formats must match the script exactly. The root gets a line of its own, ahead of the
// sorted entries, in the olefile format only.
std::vector<std::string> OurListing(const CompoundFile& f, Format format) {
  std::vector<std::string> lines;
  if (format == Format::kOlefile) {
    char buf[80];
    std::snprintf(buf, sizeof buf, " state=%08x", f.Root().stateBits);
    lines.push_back("root clsid=" + ClassIdText(f.Root().classId) + buf);
  }
  std::vector<std::string> entries;
  // The gsf lines carry hashes only up to 40 streams. The file with 2,000 streams is therefore
  // compared there by kind, size and path, and both sides must drop the hashes at the same count.
  const size_t streams = std::count_if(f.Entries().begin(), f.Entries().end(),
                                       [](const CfbEntry& e) { return e.type == CfbEntryType::kStream; });
  // Entry 0 is the root, which has no line among the entries.
  for (uint32_t i = 1; i < f.Entries().size(); ++i) {
    const CfbEntry& e = f.Entries()[i];
    std::string path = Escape(e.name);
    // Climbs from parent to parent until it meets the root, putting each name in front: Data, then
    // Inner/Data, then Top/Inner/Data.
    for (uint32_t p = e.parent; p != 0; p = f.Entries()[p].parent) path = Escape(f.Entries()[p].name) + "/" + path;
    std::vector<uint8_t> data;
    if (e.type == CfbEntryType::kStream) {
      // A storage skips this and keeps empty data, so it is listed with size 0 and the hash of no
      // bytes.
      EXPECT_EQ(f.ReadStream(i, data), DataStatus::kOk);
    }
    const std::string kind = e.type == CfbEntryType::kStream ? "stream" : "storage";
    char buf[200];
    if (format == Format::kOlefile) {
      std::snprintf(buf, sizeof buf, " size=%zu clsid=%s state=%08x ctime=%llu mtime=%llu hash=%s ", data.size(),
                    ClassIdText(e.classId).c_str(), e.stateBits, static_cast<unsigned long long>(e.creationTime),
                    static_cast<unsigned long long>(e.modifiedTime), Fnv(data).c_str());
      // The path is appended outside the fixed buffer, because its length grows with the nesting
      // and the escapes.
      entries.push_back(kind + buf + path);
    } else {
      std::snprintf(buf, sizeof buf, " size=%zu ", data.size());
      std::string line = kind + buf + path;
      if (e.type == CfbEntryType::kStream && streams <= 40) line += " hash=" + Fnv(data);
      entries.push_back(line);
    }
  }
  // Readers may walk the directory in different orders; sorting leaves only real differences.
  std::sort(entries.begin(), entries.end());
  lines.insert(lines.end(), entries.begin(), entries.end());
  return lines;
}

// Our reader, olefile (strict for our own files) and gsf agree on `bytes`.
void ExpectReadersAgree(const std::vector<uint8_t>& bytes, const fs::path& path, bool ours, bool withGsf = true) {
  Save(path, bytes);
  CompoundFile f;
  // A failed ASSERT returns from this helper only, so the calling test still goes on to its next
  // case.
  ASSERT_EQ(f.Open(bytes), DataStatus::kOk);
  // Only files from our builder are held to the strict mode; fixtures and files of other programs
  // are read without it.
  const Outcome olefile = Judge("olefile " + Quote(path) + (ours ? " --strict" : ""));
  ASSERT_EQ(olefile.status, 0) << olefile.out;
  EXPECT_EQ(Lines(olefile.out), OurListing(f, Format::kOlefile));
  if (!withGsf) return;
  const Outcome gsf = Judge("gsf " + Quote(path));
  ASSERT_EQ(gsf.status, 0) << gsf.out;
  std::vector<std::string> ours2 = OurListing(f, Format::kGsf);
  EXPECT_EQ(Lines(gsf.out), ours2);
}

std::vector<uint8_t> CorpusObject() { return ReadFileBytes(DOCX_TEST_DATA "/platform/ole/package-object.bin"); }

// Each block makes one shape of compound file and passes it to ExpectReadersAgree, which saves it
// and compares the listings. The trace text names the block when a check inside the helper fails.
TEST(CompoundFileJudges, OlefileAndGsfReadWhatWeWrite) {
  const fs::path dir = Work("written");
  {
    SCOPED_TRACE("an object with a content presentation added");
    std::vector<uint8_t> wmf, pres, out;
    ASSERT_EQ(MakeOutlinePlaceholder(1440, 720, wmf), DataStatus::kOk);
    // Both sizes have the proportion 2 to 1. Read as twips and as hundredths of a millimetre, 1440
    // by 720 and 2540 by 1270 are the same picture, 1 inch by half an inch.
    ASSERT_EQ(BuildMetafilePresentation(2540, 1270, wmf, pres), DataStatus::kOk);
    ASSERT_EQ(PutContentPresentation(CorpusObject(), pres, out), DataStatus::kOk);
    ExpectReadersAgree(out, dir / "presentation.bin", true);
    // The presentation decoded by the published fields.
    const Outcome decoded = Judge("pres " + Quote(dir / "presentation.bin"));
    ASSERT_EQ(decoded.status, 0) << decoded.out;
    // The whole output is compared. The stated size equals the 58 bytes of data found, nothing
    // trails them, and the hash shows that the metafile went in unchanged.
    EXPECT_EQ(decoded.out,
              "\\x02OlePres000 marker=ffffffff format=3 targetdevice=4 aspect=1 lindex=ffffffff advf=2 reserved=0 "
              "width=2540 height=1270 size=58 data=58 trailing=0 hash=" + Fnv(wmf) + "\n");
  }
  {
    SCOPED_TRACE("2,000 streams and a storage");
    CompoundFileBuilder b;
    for (int i = 0; i < 2000; ++i) {
      std::u16string name = u"Item ";
      for (char c : std::to_string(i)) name += static_cast<char16_t>(c);
      // Puts streams on both sides of the 4096-byte limit below which a compound file keeps a
      // stream in its mini stream. Item 0 has 4096 bytes and item 9 has 4105, while item 10 has
      // only 10.
      ASSERT_EQ(b.PutStream(0, name, Pattern(i % 9 == 0 ? 4096 + i : i, i)), DataStatus::kOk);
    }
    const uint32_t storage = b.AddStorage(0, u"Folder");
    b.SetClassId(storage, {0xAA, 0xBB});
    ASSERT_EQ(b.PutStream(storage, u"inside", Pattern(300, 1)), DataStatus::kOk);
    std::vector<uint8_t> out;
    ASSERT_EQ(b.Write(out), DataStatus::kOk);
    ExpectReadersAgree(out, dir / "many.bin", true);
  }
  {
    SCOPED_TRACE("a FAT through the DIFAT");
    CompoundFileBuilder b;
    // 9 MiB take 18,432 sectors of 512 bytes. At 128 entries a sector, that needs 144 FAT sectors,
    // more than the 109 a header can list, so the rest must be found through the DIFAT.
    ASSERT_EQ(b.PutStream(0, u"Huge", Pattern(9 << 20, 2)), DataStatus::kOk);
    ASSERT_EQ(b.PutStream(0, u"tiny", Pattern(3, 3)), DataStatus::kOk);
    ASSERT_EQ(b.PutStream(0, u"empty", {}), DataStatus::kOk);
    std::vector<uint8_t> out;
    ASSERT_EQ(b.Write(out), DataStatus::kOk);
    ExpectReadersAgree(out, dir / "difat.bin", true);
  }
  {
    SCOPED_TRACE("a version-4 file with nested storages, written anew");
    std::vector<FixtureEntry> list;
    // The third value is the parent's index, counted with the root as 0: Inner lies in Top (1),
    // Data in Inner (2). A parent comes before its children in the list.
    list.push_back({u"Top", CfbEntryType::kStorage, 0, {}, {1, 2, 3}, 5});
    list.push_back({u"Inner", CfbEntryType::kStorage, 1, {}, {4}, 6});
    // 6000 bytes lie above the mini stream limit, while the 70 and 76 bytes of the next two lie
    // below it.
    list.push_back({u"Data", CfbEntryType::kStream, 2, Pattern(6000, 4)});
    list.push_back({u"Note", CfbEntryType::kStream, 1, Pattern(70, 5)});
    list.push_back({u"\001CompObj", CfbEntryType::kStream, 0, Pattern(76, 6)});
    const FixtureFile v4 = BuildFixture(list, {.version = 4});
    ExpectReadersAgree(v4.bytes, dir / "v4.bin", false);
    CompoundFile source;
    ASSERT_EQ(source.Open(v4.bytes), DataStatus::kOk);
    CompoundFileBuilder b;
    // Load copies the tree out of the version-4 file, and Write lays it out again as a file of our
    // own, which must then pass the strict check.
    ASSERT_EQ(b.Load(source), DataStatus::kOk);
    std::vector<uint8_t> out;
    ASSERT_EQ(b.Write(out), DataStatus::kOk);
    ExpectReadersAgree(out, dir / "v4-rewritten.bin", true);
  }
  {
    SCOPED_TRACE("an empty storage");
    CompoundFileBuilder b;
    std::vector<uint8_t> out;
    // A builder with nothing added must still write a file that all the readers can open.
    ASSERT_EQ(b.Write(out), DataStatus::kOk);
    ExpectReadersAgree(out, dir / "empty.bin", true);
  }
}

TEST(CompoundFileJudges, OurReaderListsWhatOlefileListsForOtherWriters) {
  const fs::path dir = Work("others");
  ExpectReadersAgree(CorpusObject(), dir / "object.bin", false);

  // A .doc that LibreOffice Writer writes.
  const Outcome lo = Shell("timeout 300 soffice -env:UserInstallation=file://" JUDGE_PROFILE
                       " --headless --convert-to doc --outdir " + Quote(dir) + " '" SAMPLES_DIR "/sample.docx'");
  ASSERT_EQ(lo.status, 0) << lo.out;
  const std::vector<uint8_t> doc = ReadFileBytes((dir / "sample.doc").string());
  // A compound file's header alone takes 512 bytes, so a result no longer than that holds no
  // document.
  ASSERT_GT(doc.size(), 512u);
  // Saved under a second name, so the file that LibreOffice wrote stays as it was.
  ExpectReadersAgree(doc, dir / "sample-copy.doc", false);
  CompoundFile f;
  ASSERT_EQ(f.Open(doc), DataStatus::kOk);
  EXPECT_NE(f.FindChild(0, u"WordDocument"), kNoEntry);
  std::u16string progId;
  ASSERT_EQ(FindProgId(f, progId), DataStatus::kOk);
  EXPECT_EQ(progId, u"Word.Document.8");

  // Rewritten by us, the document keeps every stream (olefile and gsf check it again).
  CompoundFileBuilder b;
  ASSERT_EQ(b.Load(f), DataStatus::kOk);
  std::vector<uint8_t> out;
  ASSERT_EQ(b.Write(out), DataStatus::kOk);
  ExpectReadersAgree(out, dir / "sample-rewritten.doc", true);
  CompoundFile g;
  ASSERT_EQ(g.Open(out), DataStatus::kOk);
  // Compares names, sizes, class ids, state bits, times and content hashes before and after. Where
  // the sectors lie in the file may differ.
  EXPECT_EQ(OurListing(g, Format::kOlefile), OurListing(f, Format::kOlefile));
}

// The metafiles of every kind we make, with the size a reader should find.
struct MadeMetafile {
  std::string name;
  std::vector<uint8_t> bytes;
  // The size stays 0 in the LibreOffice test, which doesn't compare it.
  int width = 0, height = 0;  // window extent
};

std::vector<MadeMetafile> DibMetafiles() {
  const struct {
    const char* name;
    DibSpec spec;
    DibPalette palette;
  } cases[] = {
      {"dib1", {.width = 33, .height = 17, .bits = 1}, DibPalette::kNone},
      {"dib4", {.width = 31, .height = 9, .bits = 4, .used = 7}, DibPalette::kNone},
      {"dib8-palette", {.width = 20, .height = 10, .bits = 8, .used = 200}, DibPalette::kSelect},
      {"dib16-masks", {.width = 18, .height = 12, .bits = 16, .compression = kBiBitfields}, DibPalette::kNone},
      {"dib24-topdown", {.width = 40, .height = -20, .bits = 24}, DibPalette::kSelect},
      {"dib32-masks", {.width = 16, .height = 16, .bits = 32, .compression = kBiBitfields}, DibPalette::kNone},
  };
  std::vector<MadeMetafile> out;
  for (const auto& c : cases) {
    // A top-down DIB has a negative height, but the picture a reader finds is as high as its
    // absolute value: -20 gives 20.
    MadeMetafile m{c.name, {}, c.spec.width, c.spec.height < 0 ? -c.spec.height : c.spec.height};
    EXPECT_EQ(DrawDibToMetafile(MakeDib(c.spec), c.palette, m.bytes), DataStatus::kOk) << c.name;
    out.push_back(std::move(m));
  }
  return out;
}

// A 24-bit DIB whose top half is pure red and bottom half pure blue, written top-down
// or bottom-up.
std::vector<uint8_t> HalvesDib(bool topDown) {
  DibSpec spec{.width = 24, .height = topDown ? -16 : 16, .bits = 24};
  std::vector<uint8_t> dib = MakeDib(spec);
  for (int row = 0; row < 16; ++row) {
    // Rows are counted here as they lie in memory. Top-down, rows 0 to 7 are the upper half;
    // bottom-up, rows 8 to 15 are.
    const bool top = topDown ? row < 8 : row >= 8;
    for (int x = 0; x < 24; ++x) {
      // At 24 bits and without a colour table, pixels start right after the 40-byte header. A row
      // of 24 pixels takes 72 bytes, already a multiple of 4, so there is no padding.
      uint8_t* p = dib.data() + 40 + row * 72 + 3 * x;
      p[0] = top ? 0 : 255;  // blue
      p[1] = 0;
      p[2] = top ? 255 : 0;  // red
    }
  }
  return dib;
}

std::map<std::string, std::vector<int>> PngStats(const fs::path& png) {
  const Outcome r = Judge("png " + Quote(png));
  // An ASSERT can't be used in a function that returns a value. After a failure the map may lack
  // keys, and the callers' at() then throws, which also fails the test.
  EXPECT_EQ(r.status, 0) << r.out;
  std::map<std::string, std::vector<int>> stats;
  for (const std::string& line : Lines(r.out)) {
    std::istringstream in(line);
    std::string key;
    in >> key;
    std::string word;
    std::vector<int> values;
    while (in >> word) values.push_back(std::stoi(word.substr(word.find('=') + 1)));
    stats[key] = values;
  }
  return stats;
}

// Each metafile is saved, converted to SVG and measured there. For the two halves pictures the
// embedded PNG is also taken out, to check that the colours are the right way up.
TEST(MetafileJudges, Wmf2svgConvertsEveryMetafileWeWrite) {
  const fs::path dir = Work("wmf2svg");
  std::vector<MadeMetafile> made = DibMetafiles();
  MadeMetafile outline{"outline", {}, 1440, 720};
  ASSERT_EQ(MakeOutlinePlaceholder(1440, 720, outline.bytes), DataStatus::kOk);
  made.push_back(outline);
  // The same picture is stored in both row orders, and both must come out alike; a lost flip would
  // swap red and blue in one of them.
  for (bool topDown : {true, false}) {
    MadeMetafile halves{topDown ? "halves-topdown" : "halves-bottomup", {}, 24, 16};
    ASSERT_EQ(DrawDibToMetafile(HalvesDib(topDown), DibPalette::kNone, halves.bytes), DataStatus::kOk);
    made.push_back(halves);
  }
  // The coloured placeholder is judged by LibreOffice only: libwmf sizes a picture by
  // what it draws and counts no area for an ExtTextOut without text.
  for (const MadeMetafile& m : made) {
    SCOPED_TRACE(m.name);
    const fs::path wmf = dir / (m.name + ".wmf"), svg = dir / (m.name + ".svg");
    Save(wmf, m.bytes);
    const Outcome r = Shell("wmf2svg --inline -o " + Quote(svg) + " " + Quote(wmf));
    ASSERT_EQ(r.status, 0) << r.out;
    std::ifstream in(svg);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    int w = 0, h = 0;
    ASSERT_EQ(std::sscanf(text.c_str() + text.find("<svg width=\""), "<svg width=\"%d\" height=\"%d\"", &w, &h), 2)
        << text.substr(0, 300);
    // Bitmaps come out pixel for pixel; the outline scaled, keeping its proportions.
    if (m.name == "outline") {
      // The absolute size is the converter's choice, so only the ratio 1440 / 720 = 2 is checked,
      // with room for rounding to whole pixels.
      EXPECT_NEAR(static_cast<double>(w) / h, 2.0, 0.02);
      EXPECT_NE(text.find("<rect"), std::string::npos);
    } else {
      EXPECT_EQ(w, m.width);
      EXPECT_EQ(h, m.height);
      EXPECT_NE(text.find("data:image/png"), std::string::npos);
    }
    // True only for names that begin with halves.
    if (m.name.rfind("halves", 0) == 0) {
      const fs::path png = dir / (m.name + ".png");
      const Outcome x = Judge("svgpng " + Quote(svg) + " " + Quote(png));
      ASSERT_EQ(x.status, 0) << x.out;
      const auto stats = PngStats(png);
      EXPECT_EQ(stats.at("size"), (std::vector<int>{24, 16}));
      EXPECT_EQ(stats.at("top"), (std::vector<int>{255, 0, 0}));  // red above, whichever way the rows ran
      EXPECT_EQ(stats.at("bottom"), (std::vector<int>{0, 0, 255}));
    }
  }
}

// An EMF that LibreOffice Draw writes from a drawing of a blue square and a red circle.
std::vector<uint8_t> DrawEmf(const fs::path& dir) {
  const fs::path svg = dir / "shapes.svg";
  // The temporary stream closes at the end of the statement, so the drawing is complete before
  // LibreOffice reads it.
  std::ofstream(svg) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4cm\" height=\"2cm\" viewBox=\"0 0 400 200\">"
                        "<rect x=\"0\" y=\"0\" width=\"200\" height=\"200\" fill=\"#0000ff\"/>"
                        "<circle cx=\"300\" cy=\"100\" r=\"90\" fill=\"#ff0000\"/></svg>\n";
  const Outcome lo = Shell("timeout 300 soffice -env:UserInstallation=file://" JUDGE_PROFILE
                       " --headless --convert-to emf --outdir " + Quote(dir) + " " + Quote(svg));
  EXPECT_EQ(lo.status, 0) << lo.out;
  return ReadFileBytes((dir / "shapes.emf").string());
}

// Wraps an EMF in a metafile, adds two placeholders and a bitmap, and has one LibreOffice run turn
// all four into PNGs. Counting coloured pixels then shows what was really drawn.
TEST(MetafileJudges, LibreOfficeShowsOurMetafilesAndReplaysTheWrappedEmf) {
  const fs::path dir = Work("libreoffice");
  const std::vector<uint8_t> emf = DrawEmf(dir);
  ASSERT_TRUE(IsEnhMetafile(emf));
  MadeMetafile wrapped{"wrapped-emf", {}, 0, 0};
  PictureGeometry g;
  ASSERT_EQ(ConvertEnhMetafile(emf, wrapped.bytes, g), DataStatus::kOk);
  // The geometry is checked before the damaged copies are tried, because those calls are handed
  // the same g.
  EXPECT_GT(g.right - g.left, 10);
  EXPECT_GT(g.unitsPer10InchesX, 0u);
  // Damaged copies give no metafile.
  {
    std::vector<uint8_t> cut(emf.begin(), emf.end() - 8), none;
    EXPECT_EQ(ConvertEnhMetafile(cut, none, g), DataStatus::kMalformed);  // its file size now lies
    std::vector<uint8_t> header(emf.begin(), emf.begin() + 100);
    EXPECT_EQ(ConvertEnhMetafile(header, none, g), DataStatus::kMalformed);  // the header record itself is cut
  }
  std::vector<MadeMetafile> made{wrapped};
  MadeMetafile colour{"colour", {}, 0, 0}, outline{"outline", {}, 0, 0};
  // Red sits in the low byte of this colour, so 0x0000FF is pure red, as the red count below
  // expects.
  ASSERT_EQ(MakeColorPlaceholder(2000, 1000, 0x0000FF, colour.bytes), DataStatus::kOk);
  ASSERT_EQ(MakeOutlinePlaceholder(2000, 1000, outline.bytes), DataStatus::kOk);
  made.push_back(colour);
  made.push_back(outline);
  MadeMetafile halves{"halves", {}, 0, 0};
  ASSERT_EQ(DrawDibToMetafile(HalvesDib(true), DibPalette::kSelect, halves.bytes), DataStatus::kOk);
  made.push_back(halves);
  std::string files;
  for (const MadeMetafile& m : made) {
    Save(dir / (m.name + ".wmf"), m.bytes);
    files += " " + Quote(dir / (m.name + ".wmf"));
  }
  const fs::path out = dir / "png";
  const Outcome lo = Shell("timeout 300 soffice -env:UserInstallation=file://" JUDGE_PROFILE
                       " --headless --convert-to png --outdir " + Quote(out) + files);
  ASSERT_EQ(lo.status, 0) << lo.out;

  const auto drawing = PngStats(out / "wrapped-emf.png");
  // The EMF's own drawing, not the frame drawn for readers that skip the comments.
  EXPECT_GT(drawing.at("counts")[0], 500) << "red";
  EXPECT_GT(drawing.at("counts")[2], 500) << "blue";
  const auto filled = PngStats(out / "colour.png");
  EXPECT_GT(filled.at("counts")[0], 10000) << "red fill";
  const auto framed = PngStats(out / "outline.png");
  EXPECT_GT(framed.at("counts")[3], 100) << "black frame";
  // No red at all: the outline placeholder must not be filled like the coloured one.
  EXPECT_EQ(framed.at("counts")[0], 0);
  const auto bitmap = PngStats(out / "halves.png");
  // Checked first, because the lines below index the three channels directly.
  ASSERT_EQ(bitmap.at("top").size(), 3u);
  // Limits instead of exact values leave room for blending when the 24 by 16 bitmap is drawn at
  // another size.
  EXPECT_GT(bitmap.at("top")[0], 200);
  EXPECT_LT(bitmap.at("top")[2], 50);
  EXPECT_GT(bitmap.at("bottom")[2], 200);
  EXPECT_LT(bitmap.at("bottom")[0], 50);
}

}  // namespace
}  // namespace kw::platform::test
