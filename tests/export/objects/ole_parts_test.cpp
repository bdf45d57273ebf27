// The storage half of an OLE object's export: the embedding as stored, the picture its
// presentation cache offers (a metafile, a bitmap drawn, or the placeholder), the ProgID,
// and the storages that end the export.
#include "export/objects/ole_parts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "frame/error.h"
#include "platform/le_bytes.h"
#include "platform/metafile/dib_fixture.h"
#include "platform/metafile/dib_metafile.h"
#include "platform/metafile/metafile_writer.h"
#include "platform/ole/compound_file_builder.h"
#include "platform/ole/presentation_stream.h"
#include "util/value_parsers.h"

namespace kw {
namespace {

using platform::DataStatus;

// Reads the fixture byte for byte. If the file cannot be opened, the iterator pair is already at
// its end and the result is an empty vector, with no failure reported here.
std::vector<uint8_t> PackageObject() {
  std::ifstream in(DOCX_TEST_DATA "/platform/ole/package-object.bin", std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A presentation stream of `format` and `aspect` holding `data`.
std::vector<uint8_t> Presentation(uint32_t format, uint32_t aspect, std::span<const uint8_t> data) {
  std::vector<uint8_t> p;
  // The builder makes the stream for whatever payload it is given, a bitmap or nothing at all
  // included. The checks here are EXPECT because ASSERT can only be used in a function returning
  // void.
  EXPECT_EQ(platform::BuildMetafilePresentation(100, 50, data, p), DataStatus::kOk);
  // Format and aspect are patched in place at byte offsets 4 and 12, so the builder's own values
  // for them never reach a test.
  platform::PutLE32(p.data() + 4, format);
  platform::PutLE32(p.data() + 12, aspect);
  return p;
}

// The package object with the given presentation streams added to its root.
std::vector<uint8_t> WithStreams(const std::vector<std::pair<std::u16string, std::vector<uint8_t>>>& streams) {
  // A named local, so the bytes stay alive until the builder has written its copy.
  const std::vector<uint8_t> object = PackageObject();
  platform::CompoundFile file;
  EXPECT_EQ(file.Open(object), DataStatus::kOk);
  platform::CompoundFileBuilder builder;
  EXPECT_EQ(builder.Load(file), DataStatus::kOk);
  for (const auto& [name, bytes] : streams) EXPECT_EQ(builder.PutStream(0, name, bytes), DataStatus::kOk);
  std::vector<uint8_t> out;
  EXPECT_EQ(builder.Write(out), DataStatus::kOk);
  return out;
}

// The code of the kw::exception that fn throws, or 0 when it returns normally. Any other exception
// type passes through and fails the test.
uint32_t CodeOf(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const kw::exception& e) {
    return e.code;
  }
  return 0;
}

TEST(OleParts, ThePictureIsTheCachedMetafileElseTheBitmapElseThePlaceholder) {
  std::vector<uint8_t> metafile;
  // 300 x 200 differs from the 960 x 720 asked of ReadOleParts, so the cached metafile cannot be
  // mistaken for the placeholder.
  ASSERT_EQ(platform::MakeColorPlaceholder(300, 200, 0x0000FF, metafile), DataStatus::kOk);
  const std::vector<uint8_t> dib = platform::test::MakeDib({.width = 5, .height = 3, .bits = 8});
  std::vector<uint8_t> drawnDib;
  ASSERT_EQ(platform::DrawDibToMetafile(dib, platform::DibPalette::kNone, drawnDib), DataStatus::kOk);
  // Offset 4 of the header is the width. At 8 bits, three rows of 5 pixels padded to 8 take 24
  // bytes; a width of 5000 claims 15000.
  std::vector<uint8_t> lyingDib = dib;
  platform::PutLE32(lyingDib.data() + 4, 5000);  // wider than its bytes
  std::vector<uint8_t> placeholder;
  // Must be given the size passed to ReadOleParts below, scaled by 254/144: 960 becomes 1693 and
  // 720 becomes 1270. The outlines are compared byte for byte.
  ASSERT_EQ(platform::MakeOutlinePlaceholder(MulDiv(960, 254, 144), MulDiv(720, 254, 144), placeholder),
            DataStatus::kOk);
  const auto pres = [](int n) { return platform::PresentationStreamName(n); };

  struct Case {
    const char* what;
    std::vector<uint8_t> storage;
    std::vector<uint8_t> expected;
  };
  // Format 3 is a metafile and 8 a bitmap; aspect 1 is content and 4 an icon. A content metafile
  // wins even from a later stream, and an icon's metafile is passed over for a bitmap. The icon
  // case leaves stream 1 out, so the search must not stop at the first missing number.
  const Case cases[] = {
      {"no cache", PackageObject(), placeholder},
      {"a content metafile", WithStreams({{pres(0), Presentation(3, 1, metafile)}}), metafile},
      {"a bitmap, then a metafile in a later stream",
       WithStreams({{pres(0), Presentation(8, 1, dib)}, {pres(1), Presentation(3, 1, metafile)}}), metafile},
      {"a bitmap alone", WithStreams({{pres(0), Presentation(8, 1, dib)}}), drawnDib},
      {"an icon's metafile and a bitmap",
       WithStreams({{pres(0), Presentation(3, 4, metafile)}, {pres(2), Presentation(8, 1, dib)}}), drawnDib},
      {"a bitmap whose header lies", WithStreams({{pres(0), Presentation(8, 1, lyingDib)}}), placeholder},
      {"a stream that does not parse, then a metafile",
       WithStreams({{pres(0), {1, 2, 3}}, {pres(1), Presentation(3, 1, metafile)}}), metafile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The embedding points into c.storage, so the storage has to outlive parts.
    const OleParts parts = ReadOleParts(c.storage, 960, 720);
    EXPECT_EQ(parts.presentation, c.expected);
    EXPECT_EQ(parts.progId, u"Package");
    // The embedding is the stored bytes themselves.
    EXPECT_EQ(parts.embedding.data(), c.storage.data());
    EXPECT_EQ(parts.embedding.size(), c.storage.size());
  }
}

TEST(OleParts, AStorageThatCannotBeUsedEndsTheExportWithCode5) {
  std::vector<uint8_t> broken = PackageObject();
  // Offset 48 of the compound file header holds the directory's first sector.
  platform::PutLE32(broken.data() + 48, 0x7FFF);  // the directory lies past the end
  // This storage opens and its stream is a content metafile, but one without data. That ends the
  // export, whereas a stream that does not parse is skipped.
  const std::vector<uint8_t> emptyMetafile = WithStreams({{platform::PresentationStreamName(0), Presentation(3, 1, {})}});
  const std::vector<uint8_t> nothing;
  const std::vector<uint8_t>* storages[] = {&broken, &emptyMetafile, &nothing};
  for (const std::vector<uint8_t>* storage : storages)
    EXPECT_EQ(CodeOf([&] { ReadOleParts(*storage, 960, 720); }), err::kWrite);
}

TEST(OleParts, RenderOlePresentationDrawsOnlyADrawableBitmap) {
  // A negative height means the rows are stored top down, which has to be drawable too.
  const std::vector<uint8_t> dib = platform::test::MakeDib({.width = 4, .height = -2, .bits = 24});
  std::vector<uint8_t> out;
  EXPECT_GT(RenderOlePresentation(dib, out), 0u);
  EXPECT_EQ(out.size(), platform::GetLE32(out.data() + 6) * 2);  // the header's size in words
  // 39 bytes is one short of the 40-byte bitmap header, and 40000 is above 32767, the most a
  // signed 16-bit metafile coordinate holds. On the first pass out still holds the drawing made
  // above, so finding it empty shows that a refusal clears it.
  for (const std::vector<uint8_t>& bad :
       {std::vector<uint8_t>(dib.begin(), dib.begin() + 39), platform::test::MakeDib({.width = 40000, .height = 1})}) {
    EXPECT_EQ(RenderOlePresentation(bad, out), 0u);
    EXPECT_TRUE(out.empty());
  }
}

}  // namespace
}  // namespace kw
