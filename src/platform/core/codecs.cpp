// Picture file loaders (TIFF, TGA, PNG, JPEG, BMP) and the PNG writer.
//
// Every loader decodes from memory and yields PF_RGBA8888 (opaque files get alpha 255), so
// a loaded page converts to the page format without touching a pixel. A header that
// claims more than kMaxPictureSide on a side or more pixels in all than the caller allows
// (kMaxPicturePixels at most) is refused before anything is allocated; a damaged or
// truncated file gives no picture at all. A small file never costs much memory: headers
// that cannot be a scan are refused, libtiff's and libpng's own allocations are capped, and
// a TGA or BMP whose data ends before its pixels do is refused instead of being padded.
// Memory that runs out while a file is decoded gives no picture either, but is noted on the
// loading thread (NoteMemoryShortage), so callers can tell it from a damaged file; what the
// caps refuse is not noted, since the file claims too much.
//
// libpng and libjpeg report errors by longjmp. The functions that call setjmp touch only
// a context reached through a pointer and create no C++ objects of their own after it, so
// no destructor is skipped and no local is left indeterminate.

#include <algorithm>
#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <string_view>
#include <vector>

// jpeglib.h needs FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>
#include <libdeflate.h>
#include <png.h>
#include <stb/stb_image.h>
#include <tiffio.h>

#include "platform/core/files.h"
#include "platform/core/pixmap.h"
#include "platform/core/stream.h"

namespace {

bool SizeAllowed(int64_t w, int64_t h, int64_t maxPixels) {
  return w > 0 && h > 0 && w <= kMaxPictureSide && h <= kMaxPictureSide &&
         w * h <= std::min(maxPixels, kMaxPicturePixels);
}

// ---- TIFF ---------------------------------------------------------------------------------

struct TiffMem {
  const uint8_t* data;
  toff_t size;
  toff_t pos;
  bool capRefused = false;     // libtiff said an allocation passed the cap of the options
  bool memoryRefused = false;  // libtiff said memory could not be had
};

tsize_t TiffRead(thandle_t h, tdata_t buf, tsize_t n) {
  auto* m = static_cast<TiffMem*>(h);
  if (n <= 0 || m->pos >= m->size) return 0;
  const toff_t k = std::min<toff_t>(toff_t(n), m->size - m->pos);
  std::memcpy(buf, m->data + m->pos, size_t(k));
  m->pos += k;
  return tsize_t(k);
}
tsize_t TiffWrite(thandle_t, tdata_t, tsize_t) { return 0; }
toff_t TiffSeek(thandle_t h, toff_t off, int whence) {
  auto* m = static_cast<TiffMem*>(h);
  toff_t base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? m->size : 0;
  if (off > std::numeric_limits<toff_t>::max() - base) return toff_t(-1);
  m->pos = base + off;  // reads past the end give 0 bytes
  return m->pos;
}
int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t h) { return static_cast<TiffMem*>(h)->size; }
int TiffMap(thandle_t, tdata_t*, toff_t*) { return 0; }
void TiffUnmap(thandle_t, tdata_t, toff_t) {}

// libtiff tells a failed allocation only in words. One beyond the cap of the open options or
// one of its codecs' own limits (a file that claims more than it can hold) names that limit,
// and what follows it may speak of memory as well; one the system refused speaks of memory,
// space or allocating. Only the latter, without the former, is a lack of memory.
int NoteTiffError(TIFF*, void* user, const char*, const char* fmt, va_list ap) {
  auto* m = static_cast<TiffMem*>(user);
  char text[512];
  std::vsnprintf(text, sizeof text, fmt, ap);
  const std::string_view t(text);
  const auto has = [&](std::string_view part) { return t.find(part) != std::string_view::npos; };
  if (has("limit defined in open options") || has("threshold") || has("usage limit"))
    m->capRefused = true;
  else if (has("Out of memory") || has("Not enough memory") || has("No space for") ||
           has("allocate"))
    m->memoryRefused = true;
  return 1;
}

void SilenceTiff() {
  static std::once_flag once;
  std::call_once(once, [] {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
  });
}

bool IsTiff(const uint8_t* d, size_t n) {
  return n >= 4 && ((d[0] == 'I' && d[1] == 'I' && (d[2] == 42 || d[2] == 43) && d[3] == 0) ||
                    (d[0] == 'M' && d[1] == 'M' && d[2] == 0 && (d[3] == 42 || d[3] == 43)));
}

// Copies 8-bit RGBA samples with unassociated alpha unchanged. libtiff's own routine
// multiplies the colour by the alpha, which would turn transparent white paper black.
void PutUnassociatedRgba(TIFFRGBAImage* img, uint32_t* cp, uint32_t, uint32_t, uint32_t w,
                         uint32_t h, int32_t fromskew, int32_t toskew, unsigned char* pp) {
  const int samples = img->samplesperpixel;
  for (; h > 0; --h) {
    for (uint32_t i = 0; i < w; ++i, pp += samples)
      *cp++ =
          uint32_t(pp[0]) | uint32_t(pp[1]) << 8 | uint32_t(pp[2]) << 16 | uint32_t(pp[3]) << 24;
    cp += toskew;
    pp += ptrdiff_t(fromskew) * samples;
  }
}

// What libtiff may allocate at once while it reads a directory, and while it decodes a
// file whose strips or tiles are small. A file with larger strips gets room for them.
constexpr tmsize_t kTiffAllocCap = 64 << 20;

// The most a strip of LZW, Deflate or PackBits data can grow when decoded (deflate's limit
// is 1032:1, LZW's about 1400:1), and the samples and bits a scan can have.
constexpr uint64_t kMaxTiffRatio = 2048;
constexpr uint16_t kMaxTiffSamples = 5;  // CMYK and alpha

TIFF* OpenTiff(TiffMem* mem, tmsize_t cap) {
  SilenceTiff();
  mem->pos = 0;
  TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
  if (!opts) return nullptr;
  TIFFOpenOptionsSetMaxSingleMemAlloc(opts, cap);
  TIFFOpenOptionsSetErrorHandlerExtR(opts, NoteTiffError, mem);
  TIFF* tif = TIFFClientOpenExt("scan", "rm", mem, TiffRead, TiffWrite, TiffSeek, TiffClose,
                                TiffSize, TiffMap, TiffUnmap, opts);
  TIFFOpenOptionsFree(opts);
  return tif;
}

// Whether the first directory describes a picture a scanner could have written, whose
// every strip or tile lies inside the file with data enough for its pixels. Gives the
// largest single buffer decoding will ask libtiff for.
bool TiffPlausible(TIFF* tif, uint64_t fileSize, uint32_t w, uint32_t h, uint64_t* largestBuffer) {
  uint16_t samples = 1, bits = 1, compression = COMPRESSION_NONE, planar = PLANARCONFIG_CONTIG;
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
  if (samples < 1 || samples > kMaxTiffSamples) return false;
  if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16) return false;

  const bool tiled = TIFFIsTiled(tif) != 0;
  if (tiled) {
    // A strip never holds more rows than the picture, but a tile's size is free: one far
    // larger than the picture would lift the allocation cap below for nothing.
    uint32_t tw = 0, th = 0;
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tw);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &th);
    const auto aufgerundet = [](uint64_t n) { return (n + 15) / 16 * 16; };
    if (uint64_t(tw) * th > std::max<uint64_t>(aufgerundet(w) * aufgerundet(h), 1024 * 1024))
      return false;
  }
  const uint64_t strile = tiled ? TIFFTileSize64(tif) : TIFFStripSize64(tif);
  if (strile == 0) return false;
  // The separate-plane reader of TIFFRGBAImageGet takes one buffer for up to four planes.
  *largestBuffer = strile * (planar == PLANARCONFIG_SEPARATE ? 4 : 1);

  const uint32_t count = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
  uint32_t rowsPerStrip = h;
  if (!tiled) TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
  rowsPerStrip = std::clamp<uint32_t>(rowsPerStrip, 1, h);
  const uint32_t stripsPerPlane = (h - 1) / rowsPerStrip + 1;
  const bool ratioKnown = compression == COMPRESSION_NONE || compression == COMPRESSION_LZW ||
                          compression == COMPRESSION_ADOBE_DEFLATE ||
                          compression == COMPRESSION_DEFLATE || compression == COMPRESSION_PACKBITS;
  if (count == 0) return false;
  for (uint32_t i = 0; i < count; ++i) {
    int err = 0;
    const uint64_t offset = TIFFGetStrileOffsetWithErr(tif, i, &err);
    if (err) return false;
    const uint64_t bytes = TIFFGetStrileByteCountWithErr(tif, i, &err);
    if (err || bytes == 0 || offset > fileSize || bytes > fileSize - offset) return false;
    if (!ratioKnown) continue;
    uint64_t decoded = strile;
    if (!tiled) {
      const uint32_t strip = i % stripsPerPlane;
      const uint32_t rows = std::min(rowsPerStrip, h - strip * rowsPerStrip);
      decoded = TIFFVStripSize64(tif, rows);
    }
    const uint64_t most = compression == COMPRESSION_NONE ? bytes : bytes * kMaxTiffRatio;
    // An uncompressed last strip may be written without the padding of its last row.
    if (decoded > most + (compression == COMPRESSION_NONE ? TIFFScanlineSize64(tif) : 0))
      return false;
  }
  return true;
}

PixmapPtr DecodeTiff(TiffMem& mem, int64_t maxPixels) {
  const size_t size = size_t(mem.size);
  TIFF* tif = OpenTiff(&mem, kTiffAllocCap);
  if (!tif) return nullptr;
  uint32_t w = 0, h = 0;
  uint64_t largest = 0;
  if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h) ||
      !SizeAllowed(w, h, maxPixels) || !TiffPlausible(tif, size, w, h, &largest)) {
    TIFFClose(tif);
    return nullptr;
  }
  if (largest + (1 << 20) > uint64_t(kTiffAllocCap)) {
    // Large strips (a page stored as one compressed strip): open again with room for them.
    TIFFClose(tif);
    tif = OpenTiff(&mem, tmsize_t(largest + (1 << 20)));
    if (!tif) return nullptr;
  }
  PixmapPtr pm;
  char msg[1024];
  TIFFRGBAImage img;
  if (TIFFRGBAImageOK(tif, msg) && TIFFRGBAImageBegin(&img, tif, 1, msg)) {
    img.req_orientation = ORIENTATION_TOPLEFT;
    if (img.alpha == EXTRASAMPLE_UNASSALPHA && img.bitspersample == 8 && img.isContig &&
        img.photometric == PHOTOMETRIC_RGB && img.samplesperpixel >= 4)
      img.put.contig = PutUnassociatedRgba;
    // Uncleared: a successful get writes every cell of the raster (a failed one drops it).
    pm = TPixmap::MakeUncleared(int(w), int(h), PF_RGBA8888, 4);
    // The raster's cells are 0xAABBGGRR, i.e. the bytes R, G, B, A: our format 6.
    if (pm && !TIFFRGBAImageGet(&img, reinterpret_cast<uint32_t*>(pm->pixels), w, h)) pm = nullptr;
    TIFFRGBAImageEnd(&img);
  }
  TIFFClose(tif);
  return pm;
}

PixmapPtr LoadTiff(const uint8_t* data, size_t size, int64_t maxPixels) {
  if (!IsTiff(data, size)) return nullptr;
  TiffMem mem{data, toff_t(size), 0};
  PixmapPtr pm = DecodeTiff(mem, maxPixels);
  if (!pm && mem.memoryRefused && !mem.capRefused) NoteMemoryShortage();
  return pm;
}

// More images than any scanner or fax writes into one file; counting stops there.
constexpr int kMaxTiffImages = 10000;

int CountTiffImages(const std::string& path) {
  SilenceTiff();
  TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
  if (!opts) return 0;
  TIFFOpenOptionsSetMaxSingleMemAlloc(opts, kTiffAllocCap);
  // Not mapped: a file that shrinks meanwhile must not end the program. The strips'
  // positions are not read, only each directory's tags.
  TIFF* tif = TIFFOpenExt(path.c_str(), "rmD", opts);
  TIFFOpenOptionsFree(opts);
  if (!tif) return 0;
  int images = 0;
  // libtiff refuses a directory it has read before, so a chain that loops ends.
  for (int dir = 0; dir < kMaxTiffImages; ++dir) {
    uint32_t type = 0;
    if (!TIFFGetField(tif, TIFFTAG_SUBFILETYPE, &type) || !(type & FILETYPE_REDUCEDIMAGE)) ++images;
    if (!TIFFReadDirectory(tif)) break;
  }
  TIFFClose(tif);
  return images;
}

// ---- PNG ----------------------------------------------------------------------------------

struct PngReadContext {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t pos = 0;
  bool keepGrey = false;  // grey rows into a PF_I8 picture, not widened
  int64_t maxPixels = kMaxPicturePixels;
  PixmapPtr pixmap;
  std::vector<png_bytep> rows;
  std::vector<uint8_t> greyRow;
};

// What libpng may allocate at once: its own limit for the data of an ancillary chunk. libpng
// only warns about a chunk that claims more and then allocates and clears all of it, so a
// file of a hundred bytes cost gigabytes; a refused allocation ends such a file at once. A
// row, even of 16-bit RGBA at the widest, is far smaller, and the pixel data are read in
// small pieces however long their chunks are.
constexpr png_alloc_size_t kPngAllocCap = 8'000'000;
static_assert(png_alloc_size_t(kMaxPictureSide) * 8 + 1024 < kPngAllocCap);

png_voidp PngAlloc(png_structp, png_alloc_size_t n) {
  if (n > kPngAllocCap) return nullptr;  // refused: the file claims too much
  void* p = std::malloc(n);
  if (!p) NoteMemoryShortage();
  return p;
}

// Resizes a buffer of the decoders; false (noted as a lack of memory) when it cannot grow.
template <typename T>
bool Resize(std::vector<T>& v, size_t n) {
  try {
    v.resize(n);
    return true;
  } catch (const std::bad_alloc&) {
    NoteMemoryShortage();
    return false;
  }
}
void PngFree(png_structp, png_voidp p) { std::free(p); }

void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

void PngReadFromMemory(png_structp png, png_bytep out, png_size_t n) {
  auto* c = static_cast<PngReadContext*>(png_get_io_ptr(png));
  if (n > c->size - c->pos) png_error(png, "truncated");
  std::memcpy(out, c->data + c->pos, n);
  c->pos += n;
}

bool DecodePng(PngReadContext* c) {
  png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, c, PngError, PngWarning,
                                             nullptr, PngAlloc, PngFree);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_user_limits(png, kMaxPictureSide, kMaxPictureSide);
  png_set_chunk_malloc_max(png, kPngAllocCap);
  png_set_read_fn(png, c, PngReadFromMemory);
  png_read_info(png, info);
  const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  if (!SizeAllowed(w, h, c->maxPixels)) png_error(png, "too large");
  const int colorType = png_get_color_type(png, info);
  if (png_get_bit_depth(png, info) == 16) png_set_strip_16(png);
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8)
    png_set_expand_gray_1_2_4_to_8(png);
  const bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  // Grey scans, the usual case, are decoded as grey rows and widened here in one pass,
  // which is faster than libpng's two widening steps.
  const bool greyRows = colorType == PNG_COLOR_TYPE_GRAY && !hasTrns &&
                        png_get_interlace_type(png, info) == PNG_INTERLACE_NONE;
  if (hasTrns) png_set_tRNS_to_alpha(png);
  if (!greyRows) {
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
      png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);  // only where there is no alpha
    png_set_interlace_handling(png);
  }
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != size_t(w) * (greyRows ? 1 : 4))
    png_error(png, "unexpected layout");
  // Grey rows kept as they are (one byte a pixel) or widened to the page format. Every pixel
  // is written below, and a file that fails on the way is dropped with its picture.
  const bool alsGrau = greyRows && c->keepGrey;
  c->pixmap =
      TPixmap::MakeUncleared(int(w), int(h), alsGrau ? PF_I8 : PF_RGBA8888, alsGrau ? 1 : 4);
  if (!c->pixmap) png_error(png, "out of memory");
  if (greyRows) {
    if (!alsGrau && !Resize(c->greyRow, w)) png_error(png, "out of memory");
    for (png_uint_32 y = 0; y < h; ++y) {
      uint8_t* row = alsGrau ? c->pixmap->Row(int(y)) : c->greyRow.data();
      png_read_row(png, row, nullptr);
      if (alsGrau) continue;
      uint32_t* out = c->pixmap->Row32(int(y));
      for (png_uint_32 x = 0; x < w; ++x) out[x] = 0xFF000000u | row[x] * 0x010101u;
    }
  } else {
    if (!Resize(c->rows, h)) png_error(png, "out of memory");
    for (png_uint_32 y = 0; y < h; ++y) c->rows[y] = c->pixmap->Row(int(y));
    png_read_image(png, c->rows.data());
  }
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// ---- PNG, the fast path -------------------------------------------------------------------
//
// The PNGs of scanners and of the program itself are almost all of one kind: 8 bits, grey,
// grey with alpha, RGB or RGBA, not interlaced, no palette and no transparent colour. Their
// pixel data are inflated here by libdeflate in one call, about twice as fast as zlib inside
// libpng, and their row filters undone straight into the picture, which comes out exactly as
// libpng gives it. Any other file, and any file with the least fault, is left to libpng as
// if this path were not there: every refusal and every note stays libpng's.

constexpr size_t kPngFastCap = size_t(256) << 20;  // the most the pixel data may inflate to

uint32_t PngUint(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

bool PngChunkIs(const uint8_t* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

// What the chunk walk found.
struct PngFastLayout {
  uint32_t w = 0, h = 0;
  int channels = 0;    // 1 grey, 2 grey and alpha, 3 RGB, 4 RGBA
  size_t rawSize = 0;  // the inflated data: a filter byte and the samples of every row
  size_t firstIdat = 0, idatChunks = 0, idatBytes = 0;
};

// The header: the kinds this path takes, and fields as libpng checks them.
bool ReadPngFastHeader(const uint8_t* f, int64_t maxPixels, PngFastLayout& l) {
  l.w = PngUint(f);
  l.h = PngUint(f + 4);
  const int depth = f[8], colorType = f[9];
  if (!SizeAllowed(l.w, l.h, maxPixels) || depth != 8 || f[10] != 0 || f[11] != 0 || f[12] != 0)
    return false;
  static constexpr int kChannels[7] = {1, 0, 3, 0, 2, 0, 4};  // by colour type; 0 not taken
  l.channels = colorType <= 6 ? kChannels[colorType] : 0;
  if (l.channels == 0) return false;
  l.rawSize = size_t(l.h) * (1 + size_t(l.w) * size_t(l.channels));
  return l.rawSize <= kPngFastCap;
}

// libpng's bound on the length of one IDAT chunk (the inflated data and what deflate may add
// to it); it refuses a longer one.
size_t PngIdatLimit(const PngFastLayout& l) {
  const size_t rowFactor = size_t(l.w) * size_t(l.channels) + 1;
  const size_t n = l.rawSize;
  return std::min<size_t>(n + 6 + 5 * (n / std::min<size_t>(rowFactor, 32566) + 1), 0x7FFFFFFF);
}

// The chunk walk: every chunk whole with a sound CRC, IHDR first, the IDAT chunks one after
// the other, no palette, no transparency, no other critical chunk, no animation (a libpng
// built for animated PNGs checks those chunks), ancillary chunks within libpng's cap, and an
// empty IEND that ends the file.
bool WalkPngChunks(const uint8_t* data, size_t size, int64_t maxPixels, PngFastLayout& l) {
  bool idatDone = false;
  for (size_t at = 8; size - at >= 12;) {
    const uint32_t n = PngUint(data + at);
    const uint8_t* type = data + at + 4;
    if (n > 0x7FFFFFFFu || size - at - 12 < n) return false;
    for (int i = 0; i < 4; ++i)
      if (!((type[i] >= 'A' && type[i] <= 'Z') || (type[i] >= 'a' && type[i] <= 'z'))) return false;
    if (libdeflate_crc32(0, type, n + 4) != PngUint(type + 4 + n)) return false;
    const bool critical = type[0] <= 'Z';
    if (at == 8) {
      if (!PngChunkIs(type, "IHDR") || n != 13 || !ReadPngFastHeader(type + 4, maxPixels, l))
        return false;
    } else if (PngChunkIs(type, "IDAT")) {
      if (idatDone || n > PngIdatLimit(l)) return false;
      if (l.idatChunks++ == 0) l.firstIdat = at;
      l.idatBytes += n;
    } else if (PngChunkIs(type, "IEND")) {
      return n == 0 && l.idatChunks > 0 && at + 12 == size;
    } else if (critical || PngChunkIs(type, "tRNS") || n > kPngAllocCap ||
               PngChunkIs(type, "acTL") || PngChunkIs(type, "fcTL") || PngChunkIs(type, "fdAT")) {
      return false;
    } else {
      idatDone = l.idatChunks > 0;
    }
    at += 12 + size_t(n);
  }
  return false;  // no IEND
}

// The pixel data inflated into a buffer of exactly their size; nullptr when the data do not
// fill it exactly, do not end with the stream, or memory is short (not noted).
std::unique_ptr<uint8_t[]> InflatePngData(const uint8_t* data, const PngFastLayout& l) {
  std::unique_ptr<uint8_t[]> joined;
  const uint8_t* in = data + l.firstIdat + 8;
  if (l.idatChunks > 1) {
    joined.reset(new (std::nothrow) uint8_t[l.idatBytes]);
    if (!joined) return nullptr;
    size_t filled = 0;
    for (size_t at = l.firstIdat, k = 0; k < l.idatChunks; ++k) {
      const uint32_t n = PngUint(data + at);
      std::memcpy(joined.get() + filled, data + at + 8, n);
      filled += n;
      at += 12 + size_t(n);
    }
    in = joined.get();
  }
  // zlib inside libpng keeps only the window the stream's header names, libdeflate reaches back
  // into all it has made: they agree when the window is the largest (32 KB) or holds it all.
  if (l.idatBytes < 2 || (in[0] >> 4 != 7 && l.rawSize > size_t(256) << (in[0] >> 4)))
    return nullptr;
  std::unique_ptr<uint8_t[]> raw(new (std::nothrow) uint8_t[l.rawSize]);
  libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
  if (!raw || !inflater) {
    libdeflate_free_decompressor(inflater);
    return nullptr;
  }
  size_t used = 0;
  const libdeflate_result result = libdeflate_zlib_decompress_ex(
      inflater, in, l.idatBytes, raw.get(), l.rawSize, &used, nullptr);
  libdeflate_free_decompressor(inflater);
  if (result != LIBDEFLATE_SUCCESS || used != l.idatBytes) return nullptr;
  return raw;
}

uint8_t PaethPredictor(int a, int b, int c) {
  const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
  return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Undoes the filter of one row of n bytes, bpp bytes a pixel. `prev` is the row above,
// unfiltered, or nullptr on the first row (all zeros there); `out` may be `in`. False for a
// filter that does not exist.
bool UnfilterPngRow(int filter, const uint8_t* in, const uint8_t* prev, uint8_t* out, size_t n,
                    size_t bpp) {
  if (!prev && filter == 2) filter = 0;  // up from zeros: nothing to add
  if (!prev && filter == 4) filter = 1;  // Paeth with zeros above picks the left neighbour
  switch (filter) {
    case 0:
      if (out != in) std::memcpy(out, in, n);
      return true;
    case 1:
      if (out != in) std::memcpy(out, in, std::min(bpp, n));
      for (size_t i = bpp; i < n; ++i) out[i] = uint8_t(in[i] + out[i - bpp]);
      return true;
    case 2:
      for (size_t i = 0; i < n; ++i) out[i] = uint8_t(in[i] + prev[i]);
      return true;
    case 3:
      if (!prev) {
        if (out != in) std::memcpy(out, in, std::min(bpp, n));
        for (size_t i = bpp; i < n; ++i) out[i] = uint8_t(in[i] + (out[i - bpp] >> 1));
        return true;
      }
      for (size_t i = 0; i < bpp && i < n; ++i) out[i] = uint8_t(in[i] + (prev[i] >> 1));
      for (size_t i = bpp; i < n; ++i) out[i] = uint8_t(in[i] + ((out[i - bpp] + prev[i]) >> 1));
      return true;
    case 4:
      for (size_t i = 0; i < bpp && i < n; ++i) out[i] = uint8_t(in[i] + prev[i]);
      for (size_t i = bpp; i < n; ++i)
        out[i] = uint8_t(in[i] + PaethPredictor(out[i - bpp], prev[i], prev[i - bpp]));
      return true;
    default:
      return false;
  }
}

// Widens one unfiltered row of grey, grey and alpha, or RGB samples to RGBA, as libpng's
// transformations give it (alpha 255 where the file has none).
void WidenPngRow(const uint8_t* s, int channels, uint8_t* d, uint32_t w) {
  if (channels == 1) {
    uint32_t* out = reinterpret_cast<uint32_t*>(d);
    for (uint32_t x = 0; x < w; ++x) out[x] = 0xFF000000u | s[x] * 0x010101u;
  } else if (channels == 2) {
    for (uint32_t x = 0; x < w; ++x, s += 2, d += 4) d[0] = d[1] = d[2] = s[0], d[3] = s[1];
  } else {
    for (uint32_t x = 0; x < w; ++x, s += 3, d += 4)
      d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 0xFF;
  }
}

// The unfiltering: rows that are the picture's bytes already (RGBA, grey kept as grey) are
// unfiltered straight into it, the others in the inflated data and then widened into it.
bool UnfilterPngRows(uint8_t* raw, const PngFastLayout& l, TPixmap& pm) {
  const size_t bpp = size_t(l.channels), n = size_t(l.w) * bpp;
  const bool direct = l.channels == 4 || pm.format == PF_I8;
  for (uint32_t y = 0; y < l.h; ++y) {
    uint8_t* in = raw + size_t(y) * (n + 1);
    uint8_t* out = direct ? pm.Row(int(y)) : in + 1;
    const uint8_t* prev = y == 0 ? nullptr : direct ? pm.Row(int(y) - 1) : in + 1 - (n + 1);
    if (!UnfilterPngRow(in[0], in + 1, prev, out, n, bpp)) return false;
    if (!direct) WidenPngRow(out, l.channels, pm.Row(int(y)), l.w);
  }
  return true;
}

// The picture of a PNG of the common kind, or nullptr where libpng is to read it; nothing is
// noted about memory either way.
PixmapPtr LoadPngFast(const uint8_t* data, size_t size, int64_t maxPixels, bool keepGrey) {
  PngFastLayout l;
  if (!WalkPngChunks(data, size, maxPixels, l)) return nullptr;
  std::unique_ptr<uint8_t[]> raw = InflatePngData(data, l);
  if (!raw) return nullptr;
  const bool alsGrau = keepGrey && l.channels == 1;
  const bool notedBefore = TakeMemoryShortage();
  PixmapPtr pm =
      TPixmap::MakeUncleared(int(l.w), int(l.h), alsGrau ? PF_I8 : PF_RGBA8888, alsGrau ? 1 : 4);
  TakeMemoryShortage();  // libpng tries again and notes what it cannot have
  if (notedBefore) NoteMemoryShortage();
  if (!pm || !UnfilterPngRows(raw.get(), l, *pm)) return nullptr;
  return pm;
}

bool IsPng(const uint8_t* data, size_t size) { return size >= 8 && png_sig_cmp(data, 0, 8) == 0; }

PixmapPtr LoadPng(const uint8_t* data, size_t size, int64_t maxPixels, bool keepGrey = false) {
  if (!IsPng(data, size)) return nullptr;
  if (!PngOhneSchnellweg)
    if (PixmapPtr pm = LoadPngFast(data, size, maxPixels, keepGrey)) return pm;
  PngReadContext c;
  c.data = data;
  c.size = size;
  c.maxPixels = maxPixels;
  c.keepGrey = keepGrey;
  if (!DecodePng(&c)) return nullptr;
  return c.pixmap;
}

// Where the encoder puts its bytes: a file, or a buffer in memory when file is null.
struct PngWriteContext {
  const TPixmap* pixmap;
  std::FILE* file;
  int compression;
  std::vector<uint8_t>* memory = nullptr;
  bool memoryFull = false;                // the buffer could not grow: the bytes are incomplete
  bool bilevel = false;                   // 1-bit grey: every pixel is opaque black or opaque white
  std::vector<png_byte> bilevelRow = {};  // the packed row of a 1-bit picture
};

// No exception may cross libpng's C frames: a buffer that cannot grow is only noted.
void PngWriteToMemory(png_structp png, png_bytep data, png_size_t n) {
  auto* c = static_cast<PngWriteContext*>(png_get_io_ptr(png));
  if (c->memoryFull) return;
  try {
    c->memory->insert(c->memory->end(), data, data + n);
  } catch (...) {
    c->memoryFull = true;
  }
}

void PngFlushMemory(png_structp) {}

// Rows of a black-and-white PF_RGBA8888 picture packed 8 pixels a byte, the first pixel in
// the high bit, 1 for white. The row buffer belongs to the context, which outlives the setjmp
// scope, so a longjmp out of png_write_row leaves nothing behind.
void WriteBilevelRows(png_structp png, PngWriteContext* c) {
  const TPixmap& pm = *c->pixmap;
  const size_t bytes = (size_t(pm.width) + 7) / 8;
  if (!Resize(c->bilevelRow, bytes)) png_error(png, "out of memory");
  png_bytep row = c->bilevelRow.data();
  for (int y = 0; y < pm.height; ++y) {
    const uint32_t* in = pm.Row32(y);
    std::memset(row, 0, bytes);
    for (int x = 0; x < pm.width; ++x)
      if (in[x] == 0xFFFFFFFFu) row[x >> 3] = png_byte(row[x >> 3] | (0x80u >> (x & 7)));
    png_write_row(png, row);
  }
}

bool EncodePng(PngWriteContext* c) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, c, PngError, PngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  const TPixmap& pm = *c->pixmap;
  if (c->file)
    png_init_io(png, c->file);
  else
    png_set_write_fn(png, c, PngWriteToMemory, PngFlushMemory);
  png_set_compression_level(png, c->compression);
  // The program saves grey pictures (red = green = blue): unfiltered rows let deflate see
  // the repeated bytes, which both compresses them best and is the fastest choice.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  if (c->bilevel) {
    png_set_IHDR(png, info, png_uint_32(pm.width), png_uint_32(pm.height), 1, PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    WriteBilevelRows(png, c);
  } else {
    png_set_IHDR(png, info, png_uint_32(pm.width), png_uint_32(pm.height), 8,
                 pm.format == PF_RGB888 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < pm.height; ++y) png_write_row(png, pm.Row(y));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// ---- JPEG ---------------------------------------------------------------------------------

struct JpegContext {
  jpeg_error_mgr err;  // first, so the library's pointer to it is a pointer to the context
  std::jmp_buf jump;
  const uint8_t* data;
  size_t size;
  int64_t maxPixels;
  PixmapPtr pixmap;
  std::vector<uint8_t> cmykRow;
};

void JpegError(j_common_ptr cinfo) {
  if (cinfo->err->msg_code == JERR_OUT_OF_MEMORY) NoteMemoryShortage();
  std::longjmp(reinterpret_cast<JpegContext*>(cinfo->err)->jump, 1);
}

// Warnings of missing or corrupt data would leave a partly grey picture: treat them as
// errors. Other warnings are harmless and ignored.
void JpegMessage(j_common_ptr cinfo, int level) {
  if (level < 0 &&
      (cinfo->err->msg_code == JWRN_JPEG_EOF || cinfo->err->msg_code == JWRN_HIT_MARKER ||
       cinfo->err->msg_code == JWRN_MUST_RESYNC))
    JpegError(cinfo);
}

bool DecodeJpeg(JpegContext* c, jpeg_decompress_struct* cinfo) {
  cinfo->err = jpeg_std_error(&c->err);
  c->err.error_exit = JpegError;
  c->err.emit_message = JpegMessage;
  if (setjmp(c->jump)) {
    jpeg_destroy_decompress(cinfo);
    return false;
  }
  jpeg_create_decompress(cinfo);
  jpeg_mem_src(cinfo, c->data, static_cast<unsigned long>(c->size));
  jpeg_read_header(cinfo, TRUE);
  if (!SizeAllowed(cinfo->image_width, cinfo->image_height, c->maxPixels))
    JpegError(j_common_ptr(cinfo));
  const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
  cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  jpeg_start_decompress(cinfo);
  const int w = int(cinfo->output_width), h = int(cinfo->output_height);
  c->pixmap = MakePixmap(w, h, PF_RGBA8888, 4);
  if (!c->pixmap) JpegError(j_common_ptr(cinfo));
  if (cmyk && !Resize(c->cmykRow, size_t(w) * 4)) JpegError(j_common_ptr(cinfo));
  while (cinfo->output_scanline < cinfo->output_height) {
    uint8_t* row = c->pixmap->Row(int(cinfo->output_scanline));
    JSAMPROW target = cmyk ? c->cmykRow.data() : row;
    jpeg_read_scanlines(cinfo, &target, 1);
    if (cmyk) {  // Adobe writes CMYK inverted: the values are already 255 - ink
      const uint8_t* s = c->cmykRow.data();
      for (int x = 0; x < w; ++x, s += 4, row += 4) {
        row[0] = uint8_t(s[0] * s[3] / 255);
        row[1] = uint8_t(s[1] * s[3] / 255);
        row[2] = uint8_t(s[2] * s[3] / 255);
        row[3] = 255;
      }
    }
  }
  jpeg_finish_decompress(cinfo);
  jpeg_destroy_decompress(cinfo);
  return true;
}

bool IsJpeg(const uint8_t* data, size_t size) {
  return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

PixmapPtr LoadJpeg(const uint8_t* data, size_t size, int64_t maxPixels) {
  if (!IsJpeg(data, size)) return nullptr;
  JpegContext c{};
  c.data = data;
  c.size = size;
  c.maxPixels = maxPixels;
  jpeg_decompress_struct cinfo{};
  if (!DecodeJpeg(&c, &cinfo)) return nullptr;
  return c.pixmap;
}

// ---- TGA and BMP --------------------------------------------------------------------------
//
// stb_image pads a file that ends early with zeros, so a few bytes claiming a large picture
// would cost its full size. The headers are checked first: the data must reach as far as
// the pixels need (for run-length coded TGA, the packets are walked). Behind that, stb reads
// larger files through a callback that notes every read past the end, which refuses what the
// checks let through, whatever format stb took the file for.

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

// A TGA file has no signature; accept only headers that make sense, with data for every
// pixel.
bool IsTga(const uint8_t* d, size_t n) {
  if (n < 18) return false;
  const int mapType = d[1], type = d[2], bpp = d[16];
  if (mapType > 1) return false;
  if (type != 1 && type != 2 && type != 3 && type != 9 && type != 10 && type != 11) return false;
  if ((type == 1 || type == 9) != (mapType == 1)) return false;
  if (bpp != 8 && bpp != 15 && bpp != 16 && bpp != 24 && bpp != 32) return false;
  const uint64_t w = Le16(d + 12), h = Le16(d + 14);
  if (w == 0 || h == 0) return false;
  const uint64_t mapBytes = mapType ? uint64_t(Le16(d + 5)) * ((d[7] + 7) / 8) : 0;
  const uint64_t pixelBytes = (uint64_t(bpp) + 7) / 8;
  uint64_t pos = 18 + d[0] + mapBytes;
  if (type < 9) return pos + w * h * pixelBytes <= n;
  // Run-length coded: packets of up to 128 pixels, each a header byte followed by one pixel
  // (a run) or by its pixels. The walk ends with the data, so it costs no more than the file.
  for (uint64_t pixels = 0; pixels < w * h;) {
    if (pos >= n) return false;
    const uint8_t packet = d[pos++];
    const uint64_t count = (packet & 0x7Fu) + 1;
    pos += packet & 0x80u ? pixelBytes : count * pixelBytes;
    pixels += count;
  }
  return pos <= n;
}

bool IsBmp(const uint8_t* d, size_t n) {
  if (n < 26 || d[0] != 'B' || d[1] != 'M') return false;
  const uint32_t offset = Le32(d + 10), header = Le32(d + 14);
  int64_t w = 0, h = 0;
  int bpp = 0;
  if (header == 12) {  // the old OS/2 header: 16-bit sizes, no compression
    w = Le16(d + 18), h = Le16(d + 20), bpp = Le16(d + 24);
  } else if (header == 40 || header == 56 || header == 108 || header == 124) {
    if (n < 34) return false;
    w = int32_t(Le32(d + 18)), h = int32_t(Le32(d + 22)), bpp = Le16(d + 28);
    // Only plain and bit-field pixels are decoded; other values (run-length, embedded JPEG
    // or PNG, or nonsense) would be read as plain pixels.
    const uint32_t compression = Le32(d + 30);
    if (compression != 0 && compression != 3) return false;
  } else {
    return false;
  }
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
  w = w < 0 ? -w : w;
  h = h < 0 ? -h : h;
  if (w == 0 || h == 0 || offset < 14 + header) return false;
  // Every row but the last with its padding to four bytes; the last may end without it.
  const uint64_t rowBytes = (uint64_t(w) * uint64_t(bpp) + 31) / 32 * 4;
  const uint64_t lastRow = (uint64_t(w) * uint64_t(bpp) + 7) / 8;
  return uint64_t(offset) + rowBytes * uint64_t(h - 1) + lastRow <= n;
}

struct StbReader {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
  bool pastEnd = false;  // stb asked for bytes the file does not have
};

int StbRead(void* user, char* out, int n) {
  auto* r = static_cast<StbReader*>(user);
  if (n <= 0) return 0;
  if (r->pos >= r->size) {
    r->pastEnd = true;
    return 0;
  }
  const size_t k = std::min(size_t(n), r->size - r->pos);
  std::memcpy(out, r->data + r->pos, k);
  r->pos += k;
  return int(k);
}

// A skip may pass the end (the padding after the last row need not be there); only a read
// after it counts.
void StbSkip(void* user, int n) {
  auto* r = static_cast<StbReader*>(user);
  if (n < 0)
    r->pos -= std::min(r->pos, size_t(-int64_t(n)));
  else
    r->pos = std::min(r->pos + size_t(n), r->size + 1);
}

int StbEof(void* user) {
  const auto* r = static_cast<const StbReader*>(user);
  return r->pos >= r->size ? 1 : 0;
}

// stb fills a buffer of 128 bytes at the start and probes other formats in it; a smaller
// file would be read past its end by the probes alone, so it is decoded from memory and only
// the header checks guard it.
constexpr size_t kStbBuffer = 128;

PixmapPtr LoadWithStb(const uint8_t* data, size_t size, int64_t maxPixels) {
  if (size > size_t(INT32_MAX)) return nullptr;
  int w = 0, h = 0, comp = 0;
  if (!stbi_info_from_memory(data, int(size), &w, &h, &comp) || !SizeAllowed(w, h, maxPixels))
    return nullptr;
  stbi_uc* px = nullptr;
  StbReader reader{data, size};
  if (size < kStbBuffer) {
    px = stbi_load_from_memory(data, int(size), &w, &h, &comp, 4);
  } else {
    const stbi_io_callbacks io{StbRead, StbSkip, StbEof};
    px = stbi_load_from_callbacks(&io, &reader, &w, &h, &comp, 4);
  }
  if (!px) {
    const std::string_view grund = stbi_failure_reason() ? stbi_failure_reason() : "";
    if (grund == "outofmem" || grund == "Out of memory") NoteMemoryShortage();
    return nullptr;
  }
  PixmapPtr pm;
  if (!reader.pastEnd && SizeAllowed(w, h, maxPixels)) pm = MakePixmap(w, h, PF_RGBA8888, 4);
  if (pm) std::memcpy(pm->pixels, px, size_t(w) * size_t(h) * 4);
  stbi_image_free(px);
  return pm;
}

// The loaders in turn; keepGrey: a grey PNG is read into PF_I8.
PixmapPtr LoadFromMemory(const uint8_t* data, size_t size, int64_t maxPixels, bool keepGrey) {
  if (!data || size == 0) return nullptr;
  if (auto pm = LoadTiff(data, size, maxPixels)) return pm;
  if (IsTga(data, size) && !IsTiff(data, size))
    if (auto pm = LoadWithStb(data, size, maxPixels)) return pm;
  if (auto pm = LoadPng(data, size, maxPixels, keepGrey)) return pm;
  if (auto pm = LoadJpeg(data, size, maxPixels)) return pm;
  if (IsBmp(data, size)) return LoadWithStb(data, size, maxPixels);
  return nullptr;
}

// A PF_I8 copy of a PF_RGBA8888 picture whose every pixel is opaque with equal red, green
// and blue; nullptr for any other picture.
PixmapPtr GreyCopy(const TPixmap& p) {
  if (p.format != PF_RGBA8888) return nullptr;
  // Copied while checked, in one pass; the copy is dropped at the first pixel not grey.
  auto out = TPixmap::MakeUncleared(p.width, p.height, PF_I8, 1);
  if (!out) return nullptr;
  for (int y = 0; y < p.height; ++y) {
    const uint32_t* s = p.Row32(y);
    uint8_t* d = out->Row(y);
    for (int x = 0; x < p.width; ++x) {
      if (s[x] != (0xFF000000u | (s[x] & 0xFFu) * 0x010101u)) return nullptr;
      d[x] = uint8_t(s[x]);
    }
  }
  return out;
}

// A loader's work; memory that runs out outside the decoders (the file's bytes, a
// container) gives no picture either, noted like a decoder's.
template <typename F>
PixmapPtr NoteShortage(F&& load) {
  try {
    return load();
  } catch (const std::bad_alloc&) {
    NoteMemoryShortage();
    return nullptr;
  }
}

}  // namespace

PixmapPtr LoadPixmapFromMemory(const uint8_t* data, size_t size, int64_t maxPixels) {
  return NoteShortage([&] { return LoadFromMemory(data, size, maxPixels, false); });
}

PixmapPtr LoadPixmapCompact(const std::string& url, bool tiffOnly, int64_t maxPixels) {
  return NoteShortage([&]() -> PixmapPtr {
    const auto bytes = ReadUrlBytes(url);
    if (!bytes) return nullptr;
    PixmapPtr pm = tiffOnly ? LoadTiff(bytes->data(), bytes->size(), maxPixels)
                            : LoadFromMemory(bytes->data(), bytes->size(), maxPixels, true);
    if (!pm || pm->format == PF_I8) return pm;
    if (PixmapPtr grey = GreyCopy(*pm)) return grey;
    TakeMemoryShortage();  // the copy that could not be had is not needed: the picture is there
    return pm;
  });
}

PixmapPtr LoadPixmapFromUrl(const std::string& url, int64_t maxPixels) {
  return NoteShortage([&]() -> PixmapPtr {
    const auto bytes = ReadUrlBytes(url);
    if (!bytes) return nullptr;
    return LoadFromMemory(bytes->data(), bytes->size(), maxPixels, false);
  });
}

int TTiffImage::CountImages(const std::string& path) { return CountTiffImages(path); }

PixmapPtr TTiffImage::Load(const std::string& url, int64_t maxPixels) {
  return NoteShortage([&]() -> PixmapPtr {
    const auto bytes = ReadUrlBytes(url);
    if (!bytes) return nullptr;
    return LoadTiff(bytes->data(), bytes->size(), maxPixels);
  });
}

namespace {

// The picture as the PNG writer takes it: itself, or converted to RGBA or RGB (nullptr when
// it has no pixels or cannot be converted).
const TPixmap* PngQuelle(const TPixmap& pixmap, PixmapPtr& converted) {
  if (pixmap.width <= 0 || pixmap.height <= 0 || !pixmap.pixels) return nullptr;
  if (pixmap.format == PF_RGBA8888 || pixmap.format == PF_RGB888) return &pixmap;
  converted = pixmap.Convert(BytesPerPixel(pixmap.format) == 3 ? PF_RGB888 : PF_RGBA8888);
  return converted.get();
}

}  // namespace

std::vector<uint8_t> EncodePixmapPng(const TPixmap& pixmap, int compression) {
  PixmapPtr converted;
  const TPixmap* src = PngQuelle(pixmap, converted);
  std::vector<uint8_t> bytes;
  if (!src) return bytes;
  PngWriteContext c{src, nullptr, std::clamp(compression, 0, 9), &bytes};
  if (!EncodePng(&c) || c.memoryFull) bytes = {};
  return bytes;
}

namespace {

// True when every pixel of the PF_RGBA8888 picture is opaque black or opaque white.
bool IsBilevel(const TPixmap& pixmap) {
  if (pixmap.format != PF_RGBA8888 || pixmap.width <= 0 || pixmap.height <= 0 || !pixmap.pixels)
    return false;
  for (int y = 0; y < pixmap.height; ++y) {
    const uint32_t* row = pixmap.Row32(y);
    for (int x = 0; x < pixmap.width; ++x)
      if (row[x] != 0xFF000000u && row[x] != 0xFFFFFFFFu) return false;
  }
  return true;
}

}  // namespace

std::vector<uint8_t> EncodePixmapPngCompact(const TPixmap& pixmap, int compression) {
  if (!IsBilevel(pixmap)) return EncodePixmapPng(pixmap, compression);
  std::vector<uint8_t> bytes;
  PngWriteContext c{&pixmap, nullptr, std::clamp(compression, 0, 9), &bytes};
  c.bilevel = true;
  if (!EncodePng(&c) || c.memoryFull) bytes = {};
  return bytes;
}

int SavePixmapPng(const TPixmap& pixmap, const std::string& path, int compression) {
  PixmapPtr converted;
  const TPixmap* src = PngQuelle(pixmap, converted);
  if (!src) return 0;
  const std::string p = NormalizePath(path);
  std::FILE* f = std::fopen(p.c_str(), "wbe");
  if (!f) return 0;
  PngWriteContext c{src, f, std::clamp(compression, 0, 9)};
  bool ok = EncodePng(&c);
  if (std::fflush(f) != 0 || std::ferror(f)) ok = false;
  if (std::fclose(f) != 0) ok = false;
  if (!ok) std::remove(p.c_str());
  return ok ? 1 : 0;
}
