/*
 * Decodes PNG bytes with libpng into an uncompressed bottom-up DIB, and can have that DIB drawn
 * into a Windows metafile. ReadHeader chooses the bitmap depth and colour table, Decode then
 * checks the sizes and allocates, and ReadRows fills the rows. The phases share one PngRun, which
 * libpng's callbacks also reach by pointer, so it has to outlive the png struct. Alpha channels
 * and palette transparency are blended onto white, since the bitmap carries no alpha.
 */
#include "drawing/pictures/png_decoder.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "frame/byte_cursor.h"
#include "platform/metafile/dib_metafile.h"
#include "util/value_parsers.h"

namespace kw {

namespace {

constexpr size_t kInfoHeaderSize = 40;
constexpr size_t kSignatureSize = 8;
constexpr png_alloc_size_t kChunkMallocMax = 8u << 20;
// Zeros handed out past the end of the data before the read is called off.
constexpr size_t kMaxReadPastEnd = 1u << 16;

// Everything the libpng calls share: plain data only, so that a jump back from the
// error function leaves nothing half-destroyed. The buffers are owned by the caller.
struct PngRun {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t position = 0;
  // Sums the missing bytes over all reads, so many short reads past the end reach the limit just
  // as one long read does.
  size_t pastEnd = 0;

  png_structp png = nullptr;
  png_infop info = nullptr;
  bool outOfMemory = false;

  // What was read and decided.
  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colorType = 0, interlace = 0;
  bool alpha = false;        // rows carry alpha, composited on white
  uint16_t dibBits = 0;      // 1, 4, 8 or 24
  uint32_t colorCount = 0;
  uint8_t table[256][4] = {};  // B, G, R, 0
  size_t readRowBytes = 0;   // libpng's rows
  png_uint_32 ppmX = kDefaultPixelsPerMetre, ppmY = kDefaultPixelsPerMetre;
  bool hasResolution = false;

  // Set by the caller between the two phases.
  uint8_t* pixels = nullptr;     // the bitmap's rows, bottom-up
  size_t dibStride = 0;
  uint8_t* alphaRows = nullptr;  // rows with alpha: one row, or all of an interlaced image
  png_bytep* rowPointers = nullptr;
};

void ReadData(png_structp png, png_bytep out, png_size_t length) {
  auto* run = static_cast<PngRun*>(png_get_io_ptr(png));
  const size_t available = run->position < run->size ? run->size - run->position : 0;
  const size_t n = std::min<size_t>(available, length);
  if (n) std::memcpy(out, run->data + run->position, n);
  run->position += n;
  if (n < length) {
    // A read past the end gives zeros, which libpng then refuses as a chunk; a stream of
    // them is not read for ever.
    std::memset(out + n, 0, length - n);
    run->pastEnd += length - n;
    if (run->pastEnd > kMaxReadPastEnd) png_error(png, "read past the end");
  }
}

// The jump lands in the setjmp of the phase that is running and unwinds no C++ frames. Code
// between that setjmp and a libpng call must therefore own nothing that needs a destructor.
[[noreturn]] void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

png_voidp Allocate(png_structp png, png_alloc_size_t size) {
  void* p = std::malloc(size);
  // After the jump back, this flag is what lets Decode tell a failed allocation from malformed
  // data.
  if (!p) static_cast<PngRun*>(png_get_mem_ptr(png))->outOfMemory = true;
  return p;
}
void Release(png_structp, png_voidp p) { std::free(p); }

// Spreads the greys evenly from black to white: depth 2 gives the four entries 0, 85, 170 and 255.
void GreyTable(PngRun& r, int depth) {
  const uint32_t n = depth == 1 ? 2 : depth == 2 ? 4 : depth == 4 ? 16 : 256;
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t v = static_cast<uint8_t>(i * 255 / (n - 1));
    r.table[i][0] = r.table[i][1] = r.table[i][2] = v;
  }
  r.colorCount = n;
}

// Blends one sample with white, and the 127 rounds to nearest. Alpha 255 returns c and alpha 0
// returns 255; c = 0 with alpha 128 gives (32385 + 127) / 255 = 127.
uint8_t OverWhite(uint32_t c, uint32_t a) { return static_cast<uint8_t>((c * a + 255 * (255 - a) + 127) / 255); }

// One row with alpha into a row of the bitmap, on white.
void CompositeRow(const PngRun& r, const uint8_t* from, uint8_t* to) {
  if (r.dibBits == 24) {
    // The source is already blue, green, red, alpha, because ReadHeader asks for BGR, so the three
    // results land in DIB order.
    for (png_uint_32 x = 0; x < r.width; ++x, from += 4) {
      *to++ = OverWhite(from[0], from[3]);
      *to++ = OverWhite(from[1], from[3]);
      *to++ = OverWhite(from[2], from[3]);
    }
  } else {
    // The blended grey is stored as a palette index. That works because the table for grey with
    // alpha has 256 entries, each equal to its index.
    for (png_uint_32 x = 0; x < r.width; ++x, from += 2) *to++ = OverWhite(from[0], from[1]);
  }
}

// PNG rows run top-down and the bitmap's bottom-up: with a height of 100, row 0 goes to bitmap row
// 99.
uint8_t* BitmapRow(const PngRun& r, png_uint_32 y) { return r.pixels + size_t{r.height - 1 - y} * r.dibStride; }

// The two libpng phases. Each sets its own jump target and holds only plain data; false
// when libpng jumped back with an error.
bool ReadHeader(PngRun* r) {
  // The jump target is valid only while this function is active, which is why ReadRows sets one of
  // its own.
  if (setjmp(png_jmpbuf(r->png))) return false;
  png_set_read_fn(r->png, r, ReadData);
  png_set_user_limits(r->png, kPngMaxSide, kPngMaxSide);
  png_set_chunk_malloc_max(r->png, kChunkMallocMax);
  png_read_info(r->png, r->info);
  png_get_IHDR(r->png, r->info, &r->width, &r->height, &r->bitDepth, &r->colorType, &r->interlace, nullptr,
               nullptr);
  switch (r->colorType) {
    case PNG_COLOR_TYPE_GRAY:
      if (r->bitDepth == 16) png_set_strip_16(r->png);
      // The bitmap is 1, 4, 8 or 24 bits deep, so 2-bit samples are unpacked to a byte each. They
      // become an 8-bit bitmap with a four-entry table.
      if (r->bitDepth == 2) png_set_packing(r->png);
      GreyTable(*r, std::min(r->bitDepth, 8));
      r->dibBits = r->bitDepth == 1 ? 1 : r->bitDepth == 4 ? 4 : 8;
      break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      if (r->bitDepth == 16) png_set_strip_16(r->png);
      GreyTable(*r, 8);
      r->dibBits = 8;
      r->alpha = true;
      break;
    case PNG_COLOR_TYPE_PALETTE: {
      if (r->bitDepth == 2) png_set_packing(r->png);
      png_colorp palette = nullptr;
      int entries = 0;
      if (png_get_PLTE(r->png, r->info, &palette, &entries) == 0) entries = 0;
      png_bytep trans = nullptr;
      int transCount = 0;
      if (png_get_tRNS(r->png, r->info, &trans, &transCount, nullptr) == 0) transCount = 0;
      r->colorCount = static_cast<uint32_t>(std::clamp(entries, 0, 256));
      for (uint32_t i = 0; i < r->colorCount; ++i) {
        // The tRNS chunk may be shorter than the palette, and the entries beyond it are opaque.
        // The alpha is blended into the table itself, so the rows stay plain indexes and need no
        // compositing.
        const uint32_t a = trans && i < static_cast<uint32_t>(transCount) ? trans[i] : 255;
        r->table[i][0] = OverWhite(palette[i].blue, a);
        r->table[i][1] = OverWhite(palette[i].green, a);
        r->table[i][2] = OverWhite(palette[i].red, a);
      }
      r->dibBits = r->bitDepth == 1 ? 1 : r->bitDepth == 4 ? 4 : 8;
      break;
    }
    default:  // RGB and RGB with alpha
      png_set_bgr(r->png);
      if (r->bitDepth == 16) png_set_strip_16(r->png);
      r->dibBits = 24;
      r->alpha = (r->colorType & PNG_COLOR_MASK_ALPHA) != 0;
      break;
  }
  png_set_interlace_handling(r->png);
  // This must follow the transforms requested above, because the row size read below has to
  // include them: 16-bit RGB with alpha shrinks from 8 to 4 bytes a pixel.
  png_read_update_info(r->png, r->info);
  png_uint_32 x = 0, y = 0;
  int unit = 0;
  // Only a density in metres with a non-zero vertical value counts, and a horizontal 0 borrows the
  // vertical one. Otherwise the defaults stay and hasResolution remains false.
  if (png_get_pHYs(r->png, r->info, &x, &y, &unit) && unit == PNG_RESOLUTION_METER && y != 0) {
    r->ppmX = x != 0 ? x : y;
    r->ppmY = y;
    r->hasResolution = true;
  }
  r->readRowBytes = png_get_rowbytes(r->png, r->info);
  return true;
}

bool ReadRows(PngRun* r) {
  if (setjmp(png_jmpbuf(r->png))) return false;
  if (!r->alpha) {
    // Without alpha the row pointers lead straight into the bitmap, so libpng writes the final
    // rows itself.
    png_read_image(r->png, r->rowPointers);
  } else if (r->interlace == PNG_INTERLACE_NONE) {
    for (png_uint_32 y = 0; y < r->height; ++y) {
      png_read_row(r->png, r->alphaRows, nullptr);
      CompositeRow(*r, r->alphaRows, BitmapRow(*r, y));
    }
  } else {
    // An interlaced image is completed over several passes, so every alpha row must be kept until
    // the last pass before any can be blended.
    png_read_image(r->png, r->rowPointers);
    for (png_uint_32 y = 0; y < r->height; ++y) CompositeRow(*r, r->rowPointers[y], BitmapRow(*r, y));
  }
  // Reads the chunks after the image data. An error there also makes the whole decode fail.
  png_read_end(r->png, nullptr);
  return true;
}

// The header, the colour table and zeroed rows of the bitmap.
void StartDib(const PngRun& r, size_t image, DecodedPng& out) {
  const size_t tableBytes = 4 * size_t{r.colorCount};
  out.dib = ZeroedBytes(kInfoHeaderSize + tableBytes + image);
  uint8_t* p = out.dib.data();
  StoreLE32(p, kInfoHeaderSize);
  StoreLE32(p + 4, r.width);
  StoreLE32(p + 8, r.height);  // positive: rows bottom-up
  StoreLE16(p + 12, 1);
  StoreLE16(p + 14, r.dibBits);
  StoreLE32(p + 16, 0);  // BI_RGB
  StoreLE32(p + 20, static_cast<uint32_t>(image));
  StoreLE32(p + 24, r.ppmX);
  StoreLE32(p + 28, r.ppmY);
  StoreLE32(p + 32, r.colorCount);
  for (uint32_t i = 0; i < r.colorCount; ++i) std::memcpy(p + kInfoHeaderSize + 4 * i, r.table[i], 4);
  out.width = r.width;
  out.height = r.height;
  out.bitCount = r.dibBits;
  out.colorCount = r.colorCount;
  out.pixelsPerMetreX = r.ppmX;
  out.pixelsPerMetreY = r.ppmY;
  // A file without a usable density leaves the units at their defaults in `out`. Otherwise 2835
  // pixels per metre become 2835 * 254 / 1000, about 720 units per 10 inches.
  if (r.hasResolution) {
    out.unitsPer10InchesX = static_cast<uint32_t>(MulDiv64(r.ppmX, 254, 1000));
    out.unitsPer10InchesY = static_cast<uint32_t>(MulDiv64(r.ppmY, 254, 1000));
  }
}

// Both phases with the buffers in between.
PngStatus Decode(PngRun& run, DecodedPng& out) {
  if (!ReadHeader(&run)) return run.outOfMemory ? PngStatus::kOutOfMemory : PngStatus::kMalformed;
  // Sizes in 64 bits against the cap before anything is allocated.
  const uint64_t stride = (uint64_t{run.width} * run.dibBits + 31) / 32 * 4;
  // The stride rounds a row up to whole 4-byte words: 10 pixels of 24 bits are 240 bits and take
  // 32 bytes, so 5 such rows take 160.
  const uint64_t image = stride * run.height;
  const bool allAlphaRows = run.alpha && run.interlace != PNG_INTERLACE_NONE;
  // One row buffer serves a plain image with alpha, while an interlaced one needs room for all
  // rows. The cap below applies to this buffer too.
  const uint64_t alphaBytes = run.alpha ? uint64_t{run.readRowBytes} * (allAlphaRows ? run.height : 1) : 0;
  if (run.width == 0 || run.height == 0 || image > kPngMaxRowBytes || alphaBytes > kPngMaxRowBytes) {
    return PngStatus::kTooLarge;
  }
  if (!run.alpha && run.readRowBytes > stride) return PngStatus::kMalformed;  // rows would not fit the bitmap's
  StartDib(run, static_cast<size_t>(image), out);
  run.dibStride = static_cast<size_t>(stride);
  run.pixels = out.dib.data() + kInfoHeaderSize + 4 * size_t{run.colorCount};
  ZeroedBytes alphaRows(static_cast<size_t>(alphaBytes));
  // The list stays empty for alpha without interlacing, the one case that ReadRows takes row by
  // row.
  std::vector<png_bytep> rowPointers(run.alpha && !allAlphaRows ? 0 : run.height);
  for (png_uint_32 y = 0; y < rowPointers.size(); ++y) {
    rowPointers[y] = allAlphaRows ? alphaRows.data() + size_t{y} * run.readRowBytes : BitmapRow(run, y);
  }
  run.alphaRows = alphaRows.data();
  run.rowPointers = rowPointers.data();
  // The buffers belong to this frame rather than to ReadRows, so a jump back inside ReadRows skips
  // none of their destructors.
  if (!ReadRows(&run)) return run.outOfMemory ? PngStatus::kOutOfMemory : PngStatus::kMalformed;
  return PngStatus::kOk;
}

}  // namespace

ZeroedBytes::ZeroedBytes(size_t size) : m_size(size) {
  // A size of 0 allocates nothing and leaves the pointer null; Decode relies on this when there
  // are no alpha rows.
  if (size == 0) return;
  m_data.reset(static_cast<uint8_t*>(std::calloc(size, 1)));
  if (!m_data) throw std::bad_alloc();
}

void ZeroedBytes::Free::operator()(uint8_t* p) const noexcept { std::free(p); }

bool ZeroedBytes::operator==(const ZeroedBytes& o) const noexcept {
  // The test for size 0 keeps null pointers away from memcmp.
  return m_size == o.m_size && (m_size == 0 || std::memcmp(data(), o.data(), m_size) == 0);
}

PngStatus DecodePng(std::span<const uint8_t> bytes, DecodedPng& out) noexcept {
  out = DecodedPng{};
  if (bytes.size() < kSignatureSize || png_sig_cmp(bytes.data(), 0, kSignatureSize) != 0) return PngStatus::kNotPng;
  PngRun run;
  run.data = bytes.data();
  run.size = bytes.size();
  // The run is passed as the memory pointer, which is how Allocate finds it to set its flag.
  run.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning, &run, Allocate, Release);
  if (!run.png) return PngStatus::kOutOfMemory;
  run.info = png_create_info_struct(run.png);
  // This starting value is also the result when the info struct could not be created.
  PngStatus status = PngStatus::kOutOfMemory;
  if (run.info) {
    try {
      status = Decode(run, out);
    } catch (const std::bad_alloc&) {
      status = PngStatus::kOutOfMemory;
    }
  }
  // Errors inside the phases come back as a status and bad_alloc is caught above, so control
  // reaches this point and the png struct is freed. On failure the partly filled `out` is then
  // emptied.
  png_destroy_read_struct(&run.png, run.info ? &run.info : nullptr, nullptr);
  if (status != PngStatus::kOk) out = DecodedPng{};
  return status;
}

bool RenderPngToMetafile(std::span<const uint8_t> bytes, std::vector<uint8_t>& wmf, PictureBox& geometry) noexcept {
  wmf.clear();
  DecodedPng png;
  if (DecodePng(bytes, png) != PngStatus::kOk) return false;
  if (platform::DrawDibToMetafile(png.dib, platform::DibPalette::kSelect, wmf) != platform::DataStatus::kOk) {
    wmf.clear();
    return false;
  }
  // The geometry is written only after decoding and drawing have both succeeded. The box is in
  // pixels, and the units per 10 inches give its physical size.
  geometry.left = 0;
  geometry.top = 0;
  geometry.right = static_cast<int32_t>(png.width);
  geometry.bottom = static_cast<int32_t>(png.height);
  geometry.unitsPer10InchesX = png.unitsPer10InchesX;
  geometry.unitsPer10InchesY = png.unitsPer10InchesY;
  return true;
}

}  // namespace kw
