#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

// jpeglib.h needs FILE and size_t declared first.
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <zlib.h>

#include "fixtures/model_haken.h"
#include "fixtures/scan_dateien.h"
#include "platform/core/files.h"
#include "platform/core/picture_header.h"
#include "platform/core/pixmap.h"
#include "test_util.h"

using testutil::ReadFile;
using testutil::TempDir;
using testutil::WriteFile;

namespace {

using Bytes = std::vector<uint8_t>;

// A picture whose every pixel differs from its neighbours: catches swapped channels, rows
// and offsets.
PixmapPtr Pattern(int w, int h, int format, bool alpha) {
  auto pm = MakePixmap(w, h, format);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t a = alpha ? uint32_t((x * 37 + y * 11) & 0xFF) : 0xFF;
      pm->WritePixel(x, y,
                     a << 24 | uint32_t(x * 7 & 0xFF) << 16 | uint32_t(y * 5 & 0xFF) << 8 |
                         uint32_t((x ^ y) & 0xFF));
    }
  return pm;
}

// Largest difference of any channel between two pictures of the same size.
int MaxDifference(const TPixmap& a, const TPixmap& b) {
  int worst = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const uint32_t p = a.ReadPixel(x, y), q = b.ReadPixel(x, y);
      for (int s = 0; s < 32; s += 8)
        worst = std::max(worst, std::abs(int(p >> s & 0xFF) - int(q >> s & 0xFF)));
    }
  return worst;
}

PixmapPtr Load(const Bytes& b) { return LoadPixmapFromMemory(b.data(), b.size()); }

// ---- files made in the test with the libraries themselves ----

void PngToVector(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}

// A PNG of any colour type; rows are given as raw bytes in that type's layout.
Bytes EncodePng(int w, int h, int colorType, int depth, const std::vector<Bytes>& rows,
                const std::vector<png_color>& palette = {}, const Bytes& trns = {}) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, PngToVector, nullptr);
  png_set_IHDR(png, info, w, h, depth, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
  if (!trns.empty()) png_set_tRNS(png, info, trns.data(), int(trns.size()), nullptr);
  png_write_info(png, info);
  for (const auto& r : rows) png_write_row(png, r.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// A TIFF written by libtiff from a picture: 3 or 4 samples, any compression.
void WriteTiff(const std::string& path, const TPixmap& pm, int samples, int compression,
               int pages = 1, uint16_t alphaKind = EXTRASAMPLE_ASSOCALPHA) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  ASSERT_NE(tif, nullptr);
  for (int page = 0; page < pages; ++page) {
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, pm.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, pm.height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 16);
    if (compression == COMPRESSION_JPEG) {
      TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
      TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
      TIFFSetField(tif, TIFFTAG_JPEGQUALITY, 95);
    } else {
      TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    }
    if (samples == 4) {
      TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &alphaKind);
    }
    if (pages > 1) TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    std::vector<uint8_t> row(size_t(pm.width) * samples);
    for (int y = 0; y < pm.height; ++y) {
      for (int x = 0; x < pm.width; ++x) {
        const uint32_t v = page == 0 ? pm.ReadPixel(x, y) : 0xFF000000u;
        for (int s = 0; s < samples; ++s)
          row[size_t(x) * samples + s] = uint8_t(v >> (s == 3 ? 24 : 16 - 8 * s));
      }
      ASSERT_EQ(TIFFWriteScanline(tif, row.data(), uint32_t(y), 0), 1);
    }
    TIFFWriteDirectory(tif);
  }
  TIFFClose(tif);
}

// A little-endian TIFF laid out by hand: 8-bit grey, one uncompressed strip after the
// directory, so cutting the file short cuts only pixel data.
Bytes RawTiff(uint32_t w, uint32_t h, size_t dataBytes) {
  Bytes b = {'I', 'I', 42, 0, 8, 0, 0, 0};
  auto put16 = [&](uint32_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); };
  auto put32 = [&](uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
  const uint32_t dataOffset = 8 + 2 + 9 * 12 + 4;
  const uint32_t entries[9][3] = {{256, 4, w}, {257, 4, h}, {258, 3, 8},
                                  {259, 3, 1}, {262, 3, 1}, {273, 4, dataOffset},
                                  {277, 3, 1}, {278, 4, h}, {279, 4, w * h}};
  put16(9);
  for (const auto& e : entries) put16(e[0]), put16(e[1]), put32(1), put32(e[2]);
  put32(0);
  b.resize(b.size() + dataBytes, 0x80);
  return b;
}

// A JPEG of w x h from its rows (grey or RGB samples), at `quality` (libjpeg's default when
// below 0), progressive or baseline.
Bytes JpegAusZeilen(int w, int h, bool grey, int quality, bool progressive,
                    const std::function<const JSAMPLE*(int)>& zeile) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = JDIMENSION(w);
  c.image_height = JDIMENSION(h);
  c.input_components = grey ? 1 : 3;
  c.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&c);
  if (quality >= 0) jpeg_set_quality(&c, quality, TRUE);
  if (progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(zeile(int(c.next_scanline)));
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  Bytes out(mem, mem + size);
  std::free(mem);
  return out;
}

Bytes EncodeJpeg(const TPixmap& pm, int quality, bool grey = false) {
  auto rgb = pm.Convert(grey ? PF_I8 : PF_RGB888);
  return JpegAusZeilen(pm.width, pm.height, grey, quality, false,
                       [&](int y) { return rgb->Row(y); });
}

// A smooth picture that lossy coding keeps within a few levels.
PixmapPtr Smooth(int w, int h) {
  auto pm = MakePixmap(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t v = uint32_t(60 + x + y) & 0xFF;
      pm->WritePixel(x, y, 0xFF000000u | v << 16 | (255 - v) << 8 | uint32_t(128 + y / 2));
    }
  return pm;
}

Bytes Tga24(int w, int h, const std::vector<uint32_t>& bottomUpPixels) {
  Bytes b(18, 0);
  b[2] = 2;  // uncompressed true colour
  b[12] = uint8_t(w), b[14] = uint8_t(h), b[16] = 24;
  for (uint32_t p : bottomUpPixels)
    b.push_back(uint8_t(p)), b.push_back(uint8_t(p >> 8)), b.push_back(uint8_t(p >> 16));
  return b;
}

Bytes Bmp24(int w, int h, const std::vector<uint32_t>& bottomUpPixels) {
  const int rowBytes = (w * 3 + 3) / 4 * 4;
  Bytes b(54, 0);
  auto set32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
  };
  b[0] = 'B', b[1] = 'M';
  set32(2, uint32_t(54 + rowBytes * h));
  set32(10, 54);
  set32(14, 40);
  set32(18, uint32_t(w));
  set32(22, uint32_t(h));
  b[26] = 1, b[28] = 24;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint32_t p = bottomUpPixels[size_t(y * w + x)];
      b.push_back(uint8_t(p)), b.push_back(uint8_t(p >> 8)), b.push_back(uint8_t(p >> 16));
    }
    b.resize(b.size() + size_t(rowBytes - w * 3), 0);
  }
  return b;
}

// ---- tests ----

TEST(Codecs, PngRoundTripFormats4And6) {
  TempDir dir;
  for (int format : {PF_RGB888, PF_RGBA8888}) {
    auto pm = Pattern(37, 23, format, format == PF_RGBA8888);
    const std::string path = dir / "p.png";
    ASSERT_EQ(SavePixmapPng(*pm, path, 5), 1);
    const std::string bytes = ReadFile(path);
    EXPECT_EQ(uint8_t(bytes[25]), format == PF_RGBA8888 ? 6 : 2);  // IHDR colour type
    EXPECT_EQ(uint8_t(bytes[24]), 8);                              // bit depth
    EXPECT_EQ(uint8_t(bytes[28]), 0);                              // not interlaced
    auto back = LoadPixmapFromUrl(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->format, PF_RGBA8888);
    ASSERT_EQ(back->width, 37);
    ASSERT_EQ(back->height, 23);
    EXPECT_EQ(MaxDifference(*back, *pm), 0) << format;
  }
  // A window is saved with its own size; other formats are converted.
  auto big = Pattern(20, 20, PF_RGBA8888, true);
  ASSERT_EQ(SavePixmapPng(*big->Window(5, 6, 7, 3), dir / "w.png"), 1);
  auto w = LoadPixmapFromUrl(dir / "w.png");
  ASSERT_TRUE(w);
  EXPECT_EQ(w->width, 7);
  EXPECT_EQ(w->ReadPixel(0, 0), big->ReadPixel(5, 6));
  auto bgr = Pattern(4, 4, PF_BGR888, false);
  ASSERT_EQ(SavePixmapPng(*bgr, dir / "b.png"), 1);
  EXPECT_EQ(MaxDifference(*LoadPixmapFromUrl(dir / "b.png"), *bgr), 0);
}

// Black-and-white pictures become 1-bit grey PNGs that load back as the same two values;
// anything else is encoded as EncodePixmapPng encodes it.
TEST(Codecs, BlackAndWhitePicturesAreWrittenWithOneBit) {
  TempDir dir;
  for (const auto& [w, h] : {std::pair{1, 1}, {7, 3}, {8, 2}, {9, 5}, {37, 23}}) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    auto pm = MakePixmap(w, h, PF_RGBA8888);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        pm->Row32(y)[x] = (x * 7 + y * 3) % 5 < 2 ? 0xFF000000u : 0xFFFFFFFFu;
    const Bytes bytes = EncodePixmapPngCompact(*pm, 5);
    ASSERT_FALSE(bytes.empty());
    const std::string path = dir / "bw.png";
    WriteFile(path, std::string(bytes.begin(), bytes.end()));
    const PictureHeader kopf = ReadPictureHeader(path);
    EXPECT_EQ(kopf.kind, PictureKind::Png);
    EXPECT_EQ(kopf.bitDepth, 1);
    EXPECT_EQ(kopf.colourType, 0);
    auto back = LoadPixmapFromUrl(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->format, PF_RGBA8888);
    ASSERT_EQ(back->width, w);
    ASSERT_EQ(back->height, h);
    EXPECT_EQ(MaxDifference(*back, *pm), 0);
    auto kompakt = LoadPixmapCompact(path);
    ASSERT_TRUE(kompakt);
    EXPECT_EQ(kompakt->format, PF_I8);
    EXPECT_EQ(kompakt->Row(0)[0], pm->Row32(0)[0] == 0xFF000000u ? 0 : 255);
  }
  // One pixel of another value (grey, transparent white) keeps the 8-bit RGBA file.
  for (const uint32_t anders : {0xFF808080u, 0x00FFFFFFu}) {
    auto pm = MakePixmap(9, 4, PF_RGBA8888);
    pm->ClearPixels(0xFFFFFFFFu);
    pm->Row32(2)[8] = anders;
    EXPECT_EQ(EncodePixmapPngCompact(*pm, 5), EncodePixmapPng(*pm, 5));
  }
  auto rgb = Pattern(5, 5, PF_RGB888, false);
  EXPECT_EQ(EncodePixmapPngCompact(*rgb, 5), EncodePixmapPng(*rgb, 5));
}

TEST(Codecs, PngSaveFailures) {
  TempDir dir;
  auto pm = Pattern(4, 4, PF_RGBA8888, false);
  EXPECT_EQ(SavePixmapPng(*pm, dir / "no/folder/x.png"), 0);
  EXPECT_EQ(SavePixmapPng(*pm, dir.path()), 0);  // a folder
  EXPECT_EQ(SavePixmapPng(*MakePixmap(0, 4), dir / "empty.png"), 0);
  EXPECT_FALSE(PathExists(dir / "empty.png"));
  // A full disk: the write fails and no partial file is left behind.
  if (PathExists("/dev/full")) {
    EXPECT_EQ(SavePixmapPng(*Pattern(300, 300, PF_RGBA8888, true), "/dev/full"), 0);
  }
}

TEST(Codecs, PngColourTypesExpandToRgba) {
  const png_color palette[2] = {{255, 0, 0}, {0, 0, 255}};
  const struct {
    const char* name;
    Bytes png;
    uint32_t first, second;  // pixels (0, 0) and (1, 0)
  } cases[] = {
      {"grey 1 bit", EncodePng(2, 1, PNG_COLOR_TYPE_GRAY, 1, {{0x40}}), 0xFF000000, 0xFFFFFFFF},
      {"grey 8 bit", EncodePng(2, 1, PNG_COLOR_TYPE_GRAY, 8, {{0x11, 0xEE}}), 0xFF111111,
       0xFFEEEEEE},
      {"grey 16 bit", EncodePng(2, 1, PNG_COLOR_TYPE_GRAY, 16, {{0x12, 0x34, 0xAB, 0xCD}}),
       0xFF121212, 0xFFABABAB},
      {"grey alpha", EncodePng(2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {{0x20, 0x00, 0x30, 0x80}}),
       0x00202020, 0x80303030},
      {"palette",
       EncodePng(2, 1, PNG_COLOR_TYPE_PALETTE, 8, {{0, 1}}, {palette[0], palette[1]}, {0x00}),
       0x00FF0000, 0xFF0000FF},
      {"rgb 16 bit",
       EncodePng(2, 1, PNG_COLOR_TYPE_RGB, 16, {{1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0}}), 0xFF010203,
       0xFF040506},
  };
  for (const auto& c : cases) {
    auto pm = Load(c.png);
    ASSERT_TRUE(pm) << c.name;
    EXPECT_EQ(pm->format, PF_RGBA8888) << c.name;
    EXPECT_EQ(pm->ReadPixel(0, 0), c.first) << c.name;
    EXPECT_EQ(pm->ReadPixel(1, 0), c.second) << c.name;
  }
}

TEST(Codecs, TiffRoundTrips) {
  TempDir dir;
  auto rgb = Pattern(41, 35, PF_RGB888, false);
  auto rgba = Pattern(41, 35, PF_RGBA8888, true);
  WriteTiff(dir / "rgb.tif", *rgb, 3, COMPRESSION_LZW);
  WriteTiff(dir / "rgba.tif", *rgba, 4, COMPRESSION_ADOBE_DEFLATE);
  WriteTiff(dir / "unassoc.tif", *rgba, 4, COMPRESSION_LZW, 1, EXTRASAMPLE_UNASSALPHA);
  WriteTiff(dir / "two.tif", *rgb, 3, COMPRESSION_NONE, 2);  // the first image counts
  auto smooth = Smooth(64, 48);
  WriteTiff(dir / "jpeg.tif", *smooth, 3, COMPRESSION_JPEG);
  {
    TIFF* t = TIFFOpen((dir / "jpeg.tif").c_str(), "r");
    ASSERT_NE(t, nullptr);
    uint16_t compression = 0;
    TIFFGetField(t, TIFFTAG_COMPRESSION, &compression);
    TIFFClose(t);
    ASSERT_EQ(compression, COMPRESSION_JPEG);
  }
  const struct {
    std::string file;
    const TPixmap* expected;
    int tolerance;
  } cases[] = {{"rgb.tif", rgb.get(), 0},
               {"rgba.tif", rgba.get(), 0},
               {"unassoc.tif", rgba.get(), 0},  // colours not multiplied by the alpha
               {"two.tif", rgb.get(), 0},
               {"jpeg.tif", smooth.get(), 8}};
  for (const auto& c : cases) {
    for (auto pm : {LoadPixmapFromUrl(dir / c.file), TTiffImage::Load(dir / c.file)}) {
      ASSERT_TRUE(pm) << c.file;
      EXPECT_EQ(pm->format, PF_RGBA8888);
      ASSERT_EQ(pm->width, c.expected->width);
      ASSERT_EQ(pm->height, c.expected->height);
      EXPECT_LE(MaxDifference(*pm, *c.expected), c.tolerance) << c.file;
    }
  }
  EXPECT_FALSE(TTiffImage::Load(dir / "missing.tif"));
}

// The directory offsets of a little-endian classic TIFF, in the order of its chain.
std::vector<size_t> Verzeichnisse(const std::string& tiff) {
  const auto le = [&](size_t at, int bytes) {
    size_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | uint8_t(tiff[at + size_t(i)]);
    return v;
  };
  std::vector<size_t> ifds;
  for (size_t at = le(4, 4); at != 0 && ifds.size() < 10; at = le(at + 2 + 12 * le(at, 2), 4))
    ifds.push_back(at);
  return ifds;
}

// Points the last directory of the chain to the one at `ziel`.
std::string Weiter(std::string tiff, size_t ziel) {
  const size_t letzte = Verzeichnisse(tiff).back();
  const size_t count = uint8_t(tiff[letzte]) | size_t(uint8_t(tiff[letzte + 1])) << 8;
  for (int i = 0; i < 4; ++i) tiff[letzte + 2 + 12 * count + size_t(i)] = char(ziel >> (8 * i));
  return tiff;
}

TEST(Codecs, TiffImagesAreCountedWithoutPreviews) {
  TempDir dir;
  auto seite = Pattern(120, 90, PF_RGBA8888, false);
  auto klein = Pattern(30, 22, PF_RGBA8888, false);
  using fixtures::G4TiffBytes;
  const std::string drei = G4TiffBytes({{seite.get()}, {seite.get()}, {seite.get()}});
  ASSERT_EQ(Verzeichnisse(drei).size(), 3u);
  const struct {
    const char* datei;
    std::string bytes;
    int bilder;
  } faelle[] = {
      {"eins.tif", G4TiffBytes({{seite.get()}}), 1},
      {"drei.tif", drei, 3},
      {"vorschau.tif", G4TiffBytes({{seite.get()}, {klein.get(), true}, {seite.get()}}), 2},
      {"grau.tif", fixtures::TiffBytes(*seite), 1},
      {"gross.tif", fixtures::TiffBytes(*seite, "wb"), 1},
      // A chain that leads back to its start, or off the end of the file, ends there.
      {"kreis.tif", Weiter(drei, Verzeichnisse(drei)[0]), 3},
      {"ins-leere.tif", Weiter(drei, drei.size() + 1000), 3},
      {"bild.png", fixtures::PngBytes(*seite), 0},
      {"text.tif", "Kein Bild.\n", 0},
  };
  for (const auto& f : faelle) {
    WriteFile(dir / f.datei, f.bytes);
    EXPECT_EQ(TTiffImage::CountImages(dir / f.datei), f.bilder) << f.datei;
  }
  EXPECT_EQ(TTiffImage::CountImages(dir / "fehlt.tif"), 0);
  // Each page of the multi-image file is a picture the loader reads; it gives the first.
  WriteFile(dir / "drei.tif", drei);
  auto erstes = TTiffImage::Load(dir / "drei.tif");
  ASSERT_TRUE(erstes);
  EXPECT_EQ(erstes->width, 120);
}

TEST(Codecs, JpegTgaBmp) {
  auto smooth = Smooth(40, 24);
  auto jpeg = Load(EncodeJpeg(*smooth, 95));
  ASSERT_TRUE(jpeg);
  EXPECT_EQ(jpeg->width, 40);
  EXPECT_LE(MaxDifference(*jpeg, *smooth), 8);
  auto greyPage = smooth->Convert(PF_I8)->Convert(PF_RGBA8888);
  auto greyJpeg = Load(EncodeJpeg(*greyPage, 95, true));
  ASSERT_TRUE(greyJpeg);
  EXPECT_LE(MaxDifference(*greyJpeg, *greyPage), 4);

  // Both store rows bottom-up: the first pixel given is the lower left one.
  const std::vector<uint32_t> px = {0x102030, 0x405060, 0x708090, 0xA0B0C0};
  for (const Bytes& file : {Tga24(2, 2, px), Bmp24(2, 2, px)}) {
    auto pm = Load(file);
    ASSERT_TRUE(pm);
    EXPECT_EQ(pm->format, PF_RGBA8888);
    EXPECT_EQ(pm->ReadPixel(0, 1), 0xFF102030u);
    EXPECT_EQ(pm->ReadPixel(1, 1), 0xFF405060u);
    EXPECT_EQ(pm->ReadPixel(0, 0), 0xFF708090u);
    EXPECT_EQ(pm->ReadPixel(1, 0), 0xFFA0B0C0u);
  }
}

// Sets a big-endian 32-bit value and mends the CRC of the PNG chunk that holds it.
Bytes PngWithSize(uint32_t w, uint32_t h) {
  Bytes b = EncodePng(2, 1, PNG_COLOR_TYPE_GRAY, 8, {{0, 0}});
  for (int i = 0; i < 4; ++i)
    b[16 + i] = uint8_t(w >> (24 - 8 * i)), b[20 + i] = uint8_t(h >> (24 - 8 * i));
  const uint32_t crc = uint32_t(crc32(0, b.data() + 12, 17));
  for (int i = 0; i < 4; ++i) b[29 + i] = uint8_t(crc >> (24 - 8 * i));
  return b;
}

Bytes JpegWithSize(uint16_t w, uint16_t h) {
  Bytes b = EncodeJpeg(*Smooth(16, 16), 90);
  for (size_t i = 2; i + 9 < b.size(); ++i)
    if (b[i] == 0xFF && b[i + 1] == 0xC0) {
      b[i + 5] = uint8_t(h >> 8), b[i + 6] = uint8_t(h), b[i + 7] = uint8_t(w >> 8),
            b[i + 8] = uint8_t(w);
      break;
    }
  return b;
}

Bytes Cut(Bytes b, size_t n) {
  b.resize(std::min(n, b.size()));
  return b;
}

TEST(Codecs, DamagedAndOversizedFilesAreNoPicture) {
  TempDir dir;
  auto pm = Pattern(64, 64, PF_RGBA8888, false);
  ASSERT_EQ(SavePixmapPng(*pm, dir / "ok.png"), 1);
  const Bytes png = testutil::Bytes(ReadFile(dir / "ok.png"));
  WriteTiff(dir / "jpeg.tif", *Smooth(64, 64), 3, COMPRESSION_JPEG);
  const Bytes jpegTiff = testutil::Bytes(ReadFile(dir / "jpeg.tif"));
  const Bytes jpeg = EncodeJpeg(*Smooth(64, 64), 90);
  const Bytes tiff = RawTiff(64, 64, 64 * 64);
  Bytes tgaRle(18, 0);
  tgaRle[2] = 10, tgaRle[12] = 0x50, tgaRle[13] = 0xC3, tgaRle[14] = 0x50, tgaRle[15] = 0xC3,
  tgaRle[16] = 24;
  tgaRle.resize(100, 0x7F);
  Bytes bmpHuge = Bmp24(2, 2, {0, 0, 0, 0});
  bmpHuge[18] = 0x50, bmpHuge[19] = 0xC3, bmpHuge[22] = 0x50, bmpHuge[23] = 0xC3;
  Bytes pngBadCrc = png;
  pngBadCrc[png.size() / 2] ^= 0xFF;

  ASSERT_TRUE(Load(png));  // the intact ones load
  ASSERT_TRUE(Load(jpegTiff));
  ASSERT_TRUE(Load(jpeg));
  ASSERT_TRUE(Load(tiff));

  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"empty", {}},
      {"garbage", Bytes(300, 0x5A)},
      {"png signature only", Cut(png, 8)},
      {"png cut in the header", Cut(png, 20)},
      {"png cut in the data", Cut(png, png.size() / 2)},
      {"png without its end", Cut(png, png.size() - 6)},
      {"png with a damaged chunk", pngBadCrc},
      {"png 50000 x 50000", PngWithSize(50000, 50000)},
      {"png 40001 x 1", PngWithSize(40001, 1)},
      {"png 20000 x 20001", PngWithSize(20000, 20001)},
      {"tiff cut in the header", Cut(tiff, 6)},
      {"tiff cut in the directory", Cut(tiff, 60)},
      {"tiff cut in the data", Cut(tiff, tiff.size() - 100)},
      {"tiff 50000 x 50000", RawTiff(50000, 50000, 16)},
      {"jpeg tiff cut", Cut(jpegTiff, jpegTiff.size() / 2)},
      {"jpeg cut in the header", Cut(jpeg, 30)},
      {"jpeg cut in the data", Cut(jpeg, jpeg.size() / 2)},
      {"jpeg 50000 x 50000", JpegWithSize(50000, 50000)},
      {"bmp 50000 x 50000", bmpHuge},
      {"bmp cut in the data", Cut(Bmp24(4, 4, std::vector<uint32_t>(16, 0)), 70)},
      {"tga 50000 x 50000", tgaRle},
      {"tga cut in the data", Cut(Tga24(4, 4, std::vector<uint32_t>(16, 0)), 40)},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(Load(c.bytes)) << c.name;
    WriteFile(dir / "bad.tif", c.bytes);
    EXPECT_FALSE(LoadPixmapFromUrl(dir / "bad.tif")) << c.name;
    EXPECT_FALSE(TTiffImage::Load(dir / "bad.tif")) << c.name;
    EXPECT_FALSE(LoadPixmapCompact(dir / "bad.tif")) << c.name;
    EXPECT_FALSE(TakeMemoryShortage()) << c.name << ": damaged, not out of memory";
  }
  EXPECT_FALSE(LoadPixmapFromUrl(dir / "missing.png"));
  EXPECT_FALSE(TakeMemoryShortage());
}

// An 8-bit RGB TIFF whose pixels lie in one LZW-compressed strip, which libtiff decodes into
// one buffer of the strip's size.
Bytes TiffOneStrip(int w, int h) {
  TempDir dir;
  const std::string path = dir / "streifen.tif";
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  if (!tif) return {};
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, h);
  Bytes row(size_t(w) * 3, 0);
  for (int y = 0; y < h; ++y) {
    for (size_t i = 0; i < row.size(); ++i) row[i] = uint8_t((i * 7 + size_t(y) * 13) % 251);
    TIFFWriteScanline(tif, row.data(), uint32_t(y), 0);
  }
  TIFFClose(tif);
  return testutil::Bytes(ReadFile(path));
}

// The address space the process takes now, in bytes.
uint64_t AddressSpace() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
  return 0;
}

// Under a real limit of the address space (in a child process), a sound file whose picture
// does not fit into what is left gives no picture and is noted as a lack of memory, whether
// the picture itself or, with room for the picture, libtiff's buffer for the strip is what
// cannot be had. (Not under the sanitizers, whose shadow memory no such limit leaves room for.)
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizer = true;
#else
constexpr bool kSanitizer = false;
#endif

// Runs `probe` in a child process whose address space is limited to what it takes at that
// moment plus `room` (0: no limit); the child's exit code (5 when `probe` threw), or -1 when
// it did not exit.
int ImKindMitWenigRaum(uint64_t room, const std::function<int()>& probe) {
  std::fflush(nullptr);
  const pid_t kind = fork();
  if (kind < 0) return -1;
  if (kind == 0) {
    if (room > 0) {
      // The picture memory kept for the next pictures counts in the address space but is
      // handed back when a new picture needs the room: a picture that cannot be had makes
      // it go first, so that the limit counts from the memory in use.
      const rlimit vorab{AddressSpace() + (uint64_t(1) << 30), RLIM_INFINITY};
      if (setrlimit(RLIMIT_AS, &vorab) != 0) _exit(3);
      if (TPixmap::Make(40000, 40000)) _exit(3);
      TakeMemoryShortage();
      // Likewise the free space of the main heap, left by what the process freed before:
      // it is taken here, so that a buffer needs new room as well.
      while (mallinfo2().fordblks > (1u << 20))
        if (!std::malloc(64 << 10)) _exit(3);
      for (int i = 0; i < 4096 && mallinfo2().fordblks > (64u << 10); ++i)
        if (!std::malloc(4 << 10)) _exit(3);
      const rlimit limit{AddressSpace() + room, RLIM_INFINITY};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
    }
    try {
      _exit(probe());
    } catch (...) {  // nothing may go on in the child: not the rest of the test
      _exit(5);
    }
  }
  int status = 0;
  if (waitpid(kind, &status, 0) != kind || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(Codecs, ASoundFileBeyondALimitOfTheAddressSpaceIsALackOfMemory) {
  if (kSanitizer) GTEST_SKIP() << "no address-space limit under the sanitizers";
  constexpr int kSeite = 4100;  // 67 MB as a page picture
  const Bytes png = EncodePng(kSeite, kSeite, PNG_COLOR_TYPE_GRAY, 8,
                              std::vector<Bytes>(kSeite, Bytes(kSeite, 0x80)));
  // A strip of 70 MB: more than a heap of the allocator's other arenas can hold, which a
  // failed allocation falls back to.
  const Bytes tiff = TiffOneStrip(kSeite, kSeite * 7 / 5);
  // Each load runs in a child of its own, so no picture memory kept for the next pictures
  // reaches the next load (or this process).
  const struct {
    const char* name;
    const Bytes* bytes;
    uint64_t room;  // address space left for the load; 0: no limit
    int expected;   // 0: no picture, memory noted; 1: loaded
  } cases[] = {{"png, no limit", &png, 0, 1},
               {"tiff, no limit", &tiff, 0, 1},
               {"png, no room for the picture", &png, 8 << 20, 0},
               {"tiff, no room for the picture", &tiff, 8 << 20, 0},
               {"tiff, no room for the strip", &tiff, 106 << 20, 0}};
  for (const auto& c : cases) {
    const int ergebnis = ImKindMitWenigRaum(c.room, [&] {
      const bool geladen = Load(*c.bytes) != nullptr;
      const bool speicher = TakeMemoryShortage();
      return geladen ? (speicher ? 4 : 1) : speicher ? 0 : 2;
    });
    EXPECT_EQ(ergebnis, c.expected)
        << c.name
        << " (0: no picture, noted; 1: loaded; 2: not noted; 3: no limit; 4: loaded but noted; "
           "-1: did not exit)";
  }
}

// A progressive grey JPEG of w x h, flat grey: libjpeg keeps all its coefficients, two bytes
// a pixel, before the first row comes out.
Bytes ProgressiveGreyJpeg(int w, int h) {
  const std::vector<JSAMPLE> zeile(size_t(w), 0x80);
  return JpegAusZeilen(w, h, true, -1, true, [&](int) { return zeile.data(); });
}

// An uncompressed 8-bit grey TGA of w x h, stored top row first.
Bytes GreyTga(int w, int h) {
  Bytes b = {0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (int v : {w, h}) b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8));
  b.push_back(8);
  b.push_back(0x20);
  b.resize(b.size() + size_t(w) * size_t(h), 0x80);
  return b;
}

// Under a real limit of the address space, memory that runs out inside a decoder's own
// allocation (libpng's row buffers, libjpeg's coefficients, stb's pixels) or for a loader's
// own buffer (the bytes of the file) gives no picture and is noted as a lack of memory, never
// taken for a damaged file, and leaves no file open. Each file loads without the limit. (Not
// under the sanitizers.)
TEST(Codecs, MemoryRunningOutInsideADecoderIsALackOfMemory) {
  if (kSanitizer) GTEST_SKIP() << "no address-space limit under the sanitizers";
  TempDir dir;
  // libpng's two row buffers of a 16-bit RGBA row 40000 wide take 640 KB before the picture
  // (160 KB) is made.
  const Bytes png = EncodePng(kMaxPictureSide, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16,
                              {Bytes(size_t(kMaxPictureSide) * 8, 0x40)});
  const Bytes jpeg = ProgressiveGreyJpeg(6000, 6000);  // 72 MB of coefficients
  const Bytes tga = GreyTga(4500, 4500);               // stb's pixels: 20 MB, then 81 MB
  // A file of 80 MB (sparse) that no loader knows: its bytes cannot be read into memory.
  const std::string gross = dir / "gross.png";
  std::ofstream(gross).close();
  std::filesystem::resize_file(gross, uint64_t(80) << 20);
  const auto ausSpeicher = [](const Bytes& b) { return [&b] { return Load(b); }; };
  const struct {
    const char* name;
    std::function<PixmapPtr()> load;
    uint64_t room;
    bool bekannt;  // loads without the limit
  } cases[] = {{"libpng", ausSpeicher(png), 32 << 10, true},
               {"libjpeg", ausSpeicher(jpeg), 8 << 20, true},
               {"stb", ausSpeicher(tga), 8 << 20, true},
               {"the file's bytes", [&] { return LoadPixmapFromUrl(gross); }, 8 << 20, false}};
  for (const auto& c : cases) {
    // The lowest free descriptor, before and after: a file left open takes it (6).
    const auto freierDeskriptor = [] {
      const int fd = ::dup(0);
      ::close(fd);
      return fd;
    };
    const auto probe = [&] {
      const int frei = freierDeskriptor();
      const bool geladen = c.load() != nullptr;
      const bool speicher = TakeMemoryShortage();
      if (freierDeskriptor() != frei) return 6;
      return geladen ? (speicher ? 4 : 1) : speicher ? 0 : 2;
    };
    EXPECT_EQ(ImKindMitWenigRaum(0, probe), c.bekannt ? 1 : 2) << c.name << ", no limit";
    EXPECT_EQ(ImKindMitWenigRaum(c.room, probe), 0)
        << c.name << " (0: no picture, noted; 1: loaded; 2: not noted; 3: no limit; "
        << "4: loaded but noted; 5: threw; 6: a file left open; -1: did not exit)";
  }
}

// The 1-bit PNG writer's row buffer is given back when libpng gives up inside a row: here
// zlib finds no memory for its compressor under a limit of the address space, and the heap
// in use is the same before and after. (Not under the sanitizers.)
TEST(Codecs, TheOneBitWriterLeavesNothingBehindWhenLibpngGivesUp) {
  if (kSanitizer) GTEST_SKIP() << "no address-space limit under the sanitizers";
  auto pm = MakePixmap(kMaxPictureSide, 2, PF_RGBA8888);
  pm->ClearPixels(0xFFFFFFFFu);
  pm->Row32(1)[7] = 0xFF000000u;
  ASSERT_FALSE(EncodePixmapPngCompact(*pm, 5).empty());
  const int ergebnis = ImKindMitWenigRaum(32 << 10, [&] {
    const size_t vorher = mallinfo2().uordblks;
    const bool leer = EncodePixmapPngCompact(*pm, 5).empty();
    const size_t nachher = mallinfo2().uordblks;
    if (!leer) return 1;
    return nachher > vorher ? 2 : 0;
  });
  EXPECT_EQ(ergebnis, 0) << "(0: failed, nothing left; 1: written; 2: memory left in use)";
}

// ---- crafted headers: a few bytes that claim a large picture ----

void Put16(Bytes& b, uint32_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); }
void Put32(Bytes& b, uint32_t v) { Put16(b, v & 0xFFFF), Put16(b, v >> 16); }

// A little-endian TIFF of one strip whose directory says what the caller asks; the strip is
// `dataBytes` bytes of zeros right after the directory.
Bytes CraftedTiff(uint32_t w, uint32_t h, uint16_t samples, uint16_t bits, uint16_t compression,
                  uint16_t planar, uint32_t dataBytes = 64) {
  Bytes b = {'I', 'I', 42, 0, 8, 0, 0, 0};
  const uint32_t dataOffset = 8 + 2 + 10 * 12 + 4;
  const uint32_t entries[10][3] = {{256, 4, w},           {257, 4, h}, {258, 3, bits},
                                   {259, 3, compression}, {262, 3, 2}, {273, 4, dataOffset},
                                   {277, 3, samples},     {278, 4, h}, {279, 4, dataBytes},
                                   {284, 3, planar}};
  Put16(b, 10);
  for (const auto& e : entries) Put16(b, e[0]), Put16(b, e[1]), Put32(b, 1), Put32(b, e[2]);
  Put32(b, 0);
  b.resize(b.size() + dataBytes, 0);
  return b;
}

// A little-endian RGB TIFF of w x h in one tile of tw x th, JPEG-compressed by its word (so no
// ratio check applies), the tile 64 bytes of zeros after the directory.
Bytes CraftedTiledTiff(uint32_t w, uint32_t h, uint32_t tw, uint32_t th) {
  Bytes b = {'I', 'I', 42, 0, 8, 0, 0, 0};
  const uint32_t dataOffset = 8 + 2 + 10 * 12 + 4;
  const uint32_t entries[10][3] = {{256, 4, w},          {257, 4, h}, {258, 3, 8},  {259, 3, 7},
                                   {262, 3, 2},          {277, 3, 3}, {322, 4, tw}, {323, 4, th},
                                   {324, 4, dataOffset}, {325, 4, 64}};
  Put16(b, 10);
  for (const auto& e : entries) Put16(b, e[0]), Put16(b, e[1]), Put32(b, 1), Put32(b, e[2]);
  Put32(b, 0);
  b.resize(b.size() + 64, 0);
  return b;
}

// A BMP header of `header` bytes (12: the old OS/2 one) for a picture of w x h, and nothing
// after it.
Bytes CraftedBmp(uint32_t header, uint32_t w, uint32_t h, uint32_t compression) {
  Bytes b = {'B', 'M'};
  Put32(b, 14 + header), Put32(b, 0), Put32(b, 14 + header), Put32(b, header);
  if (header == 12) {
    Put16(b, w), Put16(b, h), Put16(b, 1), Put16(b, 24);
  } else {
    Put32(b, w), Put32(b, h), Put16(b, 1), Put16(b, 24), Put32(b, compression);
    b.resize(14 + header, 0);
  }
  return b;
}

// A TGA header: type (2 plain, 10 run-length), size, 24 bits per pixel; nothing after it.
Bytes CraftedTga(uint8_t type, uint16_t w, uint16_t h) {
  Bytes b(18, 0);
  b[2] = type;
  b[12] = uint8_t(w), b[13] = uint8_t(w >> 8), b[14] = uint8_t(h), b[15] = uint8_t(h >> 8);
  b[16] = 24;
  return b;
}

// A run-length coded 24-bit TGA of w x h: runs of 100 pixels of one colour, then raw packets
// of 3 pixels, until every pixel is given; rows bottom-up as usual.
Bytes RleTga(uint16_t w, uint16_t h) {
  Bytes b = CraftedTga(10, w, h);
  for (int done = 0, k = 0; done < w * h; ++k) {
    if (k % 2 == 0) {
      const int n = std::min(100, w * h - done);
      b.push_back(uint8_t(0x80 | (n - 1)));
      b.push_back(0x30), b.push_back(0x20), b.push_back(0x10);
      done += n;
    } else {
      const int n = std::min(3, w * h - done);
      b.push_back(uint8_t(n - 1));
      for (int i = 0; i < n; ++i) b.push_back(0xC0), b.push_back(0xB0), b.push_back(0xA0);
      done += n;
    }
  }
  return b;
}

// A PNG of 100 x 100 with a chunk before its pixel data that claims far more bytes than the
// file holds; `fields` are the first bytes of its data.
Bytes PngClaiming(const char* type, uint32_t claimed, const std::string& fields) {
  return testutil::Bytes(fixtures::PngMitLangemChunk(type, claimed, fields));
}

TEST(Codecs, CraftedHeadersAreNoPicture) {
  // Each of these made the decoders allocate hundreds of megabytes to gigabytes before they
  // gave up or returned a zero-padded picture.
  Bytes paletteFarAway = CraftedTga(1, 16, 16);  // colour-mapped: 256 entries of 24 bits
  paletteFarAway[1] = 1, paletteFarAway[3] = 0x88, paletteFarAway[4] = 0x13;  // first entry 5000
  paletteFarAway[6] = 1, paletteFarAway[7] = 24, paletteFarAway[16] = 8;
  paletteFarAway.resize(18 + 256 * 3 + 16 * 16, 0x40);
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"tiff 4096 samples, lzw", CraftedTiff(1000, 1000, 4096, 8, COMPRESSION_LZW, 1)},
      {"tiff 4096 samples, deflate", CraftedTiff(600, 600, 4096, 8, COMPRESSION_ADOBE_DEFLATE, 1)},
      {"tiff 65535 samples, planes", CraftedTiff(64, 64, 65535, 8, COMPRESSION_LZW, 2)},
      {"tiff 6 samples", CraftedTiff(16, 16, 6, 8, COMPRESSION_NONE, 1, 16 * 16 * 6)},
      {"tiff 255 bits", CraftedTiff(64, 64, 1, 255, COMPRESSION_NONE, 1)},
      {"tiff 3 bits", CraftedTiff(64, 64, 1, 3, COMPRESSION_NONE, 1, 64 * 64)},
      {"tiff 20000 x 20000 in 64 bytes, lzw", CraftedTiff(20000, 20000, 4, 8, COMPRESSION_LZW, 1)},
      {"tiff 20000 x 20000 in 64 bytes, plain", CraftedTiff(20000, 20000, 4, 8, 1, 1)},
      {"tiff tile of 60000 x 60000 over 16 x 16", CraftedTiledTiff(16, 16, 60000, 60000)},
      {"tiff strip beyond the end", Cut(CraftedTiff(64, 64, 1, 8, 1, 1, 64 * 64), 2000)},
      {"bmp unknown compression", CraftedBmp(40, 20000, 20000, 0x80000000u)},
      {"bmp run-length", CraftedBmp(40, 20000, 20000, 1)},
      {"bmp old header", CraftedBmp(12, 20000, 20000, 0)},
      {"bmp header of 64 bytes", CraftedBmp(64, 2, 2, 0)},
      {"tga run-length, no data", CraftedTga(10, 20000, 20000)},
      {"tga run-length, data for half", Cut(RleTga(200, 100), RleTga(200, 100).size() / 2)},
      {"tga plain, no data", CraftedTga(2, 20000, 20000)},
      {"tga palette past the end", paletteFarAway},
      {"png of 133 bytes, text claiming 2 GB",
       PngClaiming("tEXt", 0x7FFFFFFF, std::string("Author\0", 7))},
      {"png of 143 bytes, compressed text claiming 1 GB",
       PngClaiming("zTXt", 0x40000000,
                   std::string("Comment\0\0x\x9C\xCB\xC9\x2F\x4B\x05\x00", 17))},
      {"png, international text claiming 2 GB",
       PngClaiming("iTXt", 0x7FFFFFFF, std::string("XML:com.adobe.xmp\0\0\0\0\0<x/>", 27))},
      {"png, suggested palette claiming 2 GB",
       PngClaiming("sPLT", 0x7FFFFFFF, std::string("Scanner\0\x08", 9))},
  };
  EXPECT_EQ(CraftedBmp(40, 1, 1, 0x80000000u).size(), 54u);
  for (const auto& c : cases) {
    EXPECT_FALSE(Load(c.bytes)) << c.name;
    // Refused by the caps on the decoders' allocations: a file claiming too much, not a
    // system short of memory.
    EXPECT_FALSE(TakeMemoryShortage()) << c.name;
    EXPECT_LT(c.bytes.size(), 5000u) << c.name;
  }
}

// Memory that runs out while a file is decoded gives no picture, noted as a lack of memory on
// the loading thread only; with memory back, the same file loads and nothing is noted.
TEST(Codecs, ALoadThatRunsOutOfMemorySaysSo) {
  TempDir dir;
  auto grey = TPixmap::Make(24, 16, PF_RGBA8888);
  grey->ClearPixels(0xFF808080u);
  const auto colour = Pattern(24, 16, PF_RGBA8888, false);
  ASSERT_EQ(SavePixmapPng(*colour, dir / "colour.png"), 1);
  ASSERT_EQ(SavePixmapPng(*grey, dir / "grey.png"), 1);
  WriteFile(dir / "scan.jpg", EncodeJpeg(*Smooth(24, 16), 90));
  WriteTiff(dir / "scan.tif", *colour, 4, COMPRESSION_LZW);
  WriteFile(dir / "scan.bmp", Bmp24(2, 2, {0, 0, 0, 0}));
  WriteFile(dir / "scan.tga", Tga24(2, 2, {0, 0, 0, 0}));
  const struct {
    const char* name;
    std::function<PixmapPtr()> load;
  } cases[] = {
      {"png", [&] { return LoadPixmapFromUrl(dir / "colour.png"); }},
      {"grey png, compact", [&] { return LoadPixmapCompact(dir / "grey.png"); }},
      {"colour png, compact", [&] { return LoadPixmapCompact(dir / "colour.png"); }},
      {"jpeg", [&] { return LoadPixmapFromUrl(dir / "scan.jpg"); }},
      {"tiff", [&] { return TTiffImage::Load(dir / "scan.tif"); }},
      {"tiff, compact", [&] { return LoadPixmapCompact(dir / "scan.tif", true); }},
      {"bmp", [&] { return LoadPixmapFromUrl(dir / "scan.bmp"); }},
      {"tga", [&] { return LoadPixmapFromUrl(dir / "scan.tga"); }},
  };
  for (const auto& c : cases) {
    PictureMemoryRefused = [](int64_t) { return true; };
    EXPECT_FALSE(c.load()) << c.name;
    PictureMemoryRefused = nullptr;
    bool andererThread = true;
    std::thread([&] { andererThread = TakeMemoryShortage(); }).join();
    EXPECT_FALSE(andererThread) << c.name;
    EXPECT_TRUE(TakeMemoryShortage()) << c.name;
    EXPECT_FALSE(TakeMemoryShortage()) << c.name << ": taking the note clears it";

    EXPECT_TRUE(c.load()) << c.name;
    EXPECT_FALSE(TakeMemoryShortage()) << c.name;
  }
}

TEST(Codecs, SoundFilesNextToTheCraftedOnesStillLoad) {
  // Read through stb's callbacks (files of 128 bytes and more) and through memory.
  std::vector<uint32_t> px(16 * 16);
  for (size_t i = 0; i < px.size(); ++i) px[i] = uint32_t(i * 0x010203u) & 0xFFFFFFu;
  for (const Bytes& file : {Tga24(16, 16, px), Bmp24(16, 16, px)}) {
    auto pm = Load(file);
    ASSERT_TRUE(pm) << file.size();
    EXPECT_EQ(pm->ReadPixel(0, pm->height - 1), 0xFF000000u | px[0]);
  }
  // A BMP whose last row lacks its padding.
  Bytes bmp = Bmp24(3, 50, std::vector<uint32_t>(150, 0x112233));
  bmp.resize(bmp.size() - 3);
  ASSERT_TRUE(Load(bmp));
  // Run-length coded TGA, runs and raw packets across rows.
  const Bytes rle = RleTga(200, 100);
  auto pm = Load(rle);
  ASSERT_TRUE(pm);
  EXPECT_EQ(pm->ReadPixel(0, 99), 0xFF102030u);
  EXPECT_EQ(pm->ReadPixel(100, 99), 0xFFA0B0C0u);
  // A TIFF of one LZW strip larger than libtiff's usual allocation cap.
  TempDir dir;
  auto page = MakePixmap(4800, 4800, PF_RGB888);
  page->ClearPixels(0xFFF0F0F0u);
  page->WritePixel(4799, 4799, 0xFF000000u);
  {
    TIFF* tif = TIFFOpen((dir / "one.tif").c_str(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 4800);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 4800);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 4800);
    for (int y = 0; y < 4800; ++y)
      ASSERT_EQ(TIFFWriteScanline(tif, page->Row(y), uint32_t(y), 0), 1);
    TIFFClose(tif);
  }
  auto big = LoadPixmapFromUrl(dir / "one.tif");
  ASSERT_TRUE(big);
  EXPECT_EQ(big->ReadPixel(4799, 4799), 0xFF000000u);
  EXPECT_EQ(big->ReadPixel(0, 0), 0xFFF0F0F0u);
}

// A grey PNG of noise, which deflate cannot shrink, with a text chunk of `textBytes` before
// its pixel data and all the pixel data in one IDAT chunk.
Bytes PngOneIdat(int w, int h, size_t textBytes) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, PngToVector, nullptr);
  png_set_compression_level(png, 1);
  png_set_compression_buffer_size(png, size_t(w) * size_t(h) * 2);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::string text(textBytes, 'x');
  png_text t{};
  t.compression = PNG_TEXT_COMPRESSION_NONE;
  t.key = const_cast<char*>("Comment");
  t.text = text.data();
  t.text_length = text.size();
  png_set_text(png, info, &t, 1);
  png_write_info(png, info);
  Bytes row(static_cast<size_t>(w));
  uint32_t seed = 12345;
  for (int y = 0; y < h; ++y) {
    for (uint8_t& v : row) v = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// The lengths of a PNG's chunks of one type.
std::vector<uint32_t> ChunkLengths(const Bytes& png, const char* type) {
  std::vector<uint32_t> lengths;
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t n = uint32_t(png[at]) << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
    if (std::memcmp(&png[at + 4], type, 4) == 0) lengths.push_back(n);
    at += 12 + size_t(n);
  }
  return lengths;
}

TEST(Codecs, PngWithLongChunksStillLoads) {
  // Chunks beyond libpng's own chunk limit of 8 MB hold the pixel data of a large page; a
  // text chunk of a megabyte is long but harmless.
  const Bytes png = PngOneIdat(3000, 3000, 1 << 20);
  ASSERT_EQ(ChunkLengths(png, "IDAT").size(), 1u);
  EXPECT_GT(ChunkLengths(png, "IDAT")[0], 9'000'000u);
  EXPECT_EQ(ChunkLengths(png, "tEXt"), std::vector<uint32_t>{(1 << 20) + 8});
  auto pm = Load(png);
  ASSERT_TRUE(pm);
  EXPECT_EQ(pm->width, 3000);
  EXPECT_EQ(pm->height, 3000);
  uint32_t seed = 12345;
  for (int x = 0; x < 3; ++x) {
    const uint8_t v = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
    EXPECT_EQ(pm->ReadPixel(x, 0), 0xFF000000u | v * 0x010101u) << x;
  }
}

TEST(Codecs, SizeLimitOfTheCaller) {
  const Bytes png = EncodePng(30, 20, PNG_COLOR_TYPE_GRAY, 8, std::vector<Bytes>(20, Bytes(30, 7)));
  TempDir dir;
  WriteFile(dir / "p.png", png);
  EXPECT_TRUE(LoadPixmapFromMemory(png.data(), png.size(), 600));
  EXPECT_FALSE(LoadPixmapFromMemory(png.data(), png.size(), 599));
  EXPECT_FALSE(LoadPixmapFromUrl(dir / "p.png", 599));
  std::vector<uint32_t> px(30 * 20, 0);
  WriteTiff(dir / "t.tif", *Pattern(30, 20, PF_RGB888, false), 3, COMPRESSION_LZW);
  EXPECT_TRUE(TTiffImage::Load(dir / "t.tif", 600));
  EXPECT_FALSE(TTiffImage::Load(dir / "t.tif", 599));
  const struct {
    const char* name;
    Bytes bytes;
  } files[] = {{"png", png},
               {"tiff", testutil::Bytes(ReadFile(dir / "t.tif"))},
               {"jpeg", EncodeJpeg(*Smooth(30, 20), 90)},
               {"bmp", Bmp24(30, 20, px)},
               {"tga", Tga24(30, 20, px)}};
  for (const auto& f : files) {
    EXPECT_TRUE(LoadPixmapFromMemory(f.bytes.data(), f.bytes.size(), 600)) << f.name;
    EXPECT_FALSE(LoadPixmapFromMemory(f.bytes.data(), f.bytes.size(), 599)) << f.name;
  }
}

TEST(Codecs, RealScansLoadWithTheirSizes) {
  const std::string scans = VELMORA_SCANS_DIR;
  if (FileKind(scans) != 2) GTEST_SKIP() << "no scans at " << scans;
  const struct {
    const char* file;
    int width, height;
    bool bilevel;
  } cases[] = {
      {"elise-page1.png", 2520, 3528, false},
      {"elise-page1-bw.tif", 2520, 3528, true},  // 1-bit Group 4
      {"elise-page2-bw.tif", 2520, 3528, true},
      {"bach-invention1-1853.png", 2480, 3339, true},  // 1-bit grey PNG
      {"roussel-accueil-des-muses-1920.png", 2447, 3475, false},
  };
  for (const auto& c : cases) {
    auto pm = LoadPixmapFromUrl(scans + "/" + c.file);
    ASSERT_TRUE(pm) << c.file;
    EXPECT_EQ(pm->width, c.width) << c.file;
    EXPECT_EQ(pm->height, c.height) << c.file;
    if (!c.bilevel) continue;
    int64_t black = 0, other = 0;
    for (int y = 0; y < pm->height; ++y) {
      const uint32_t* row = pm->Row32(y);
      for (int x = 0; x < pm->width; ++x) {
        black += row[x] == 0xFF000000u;
        other += row[x] != 0xFF000000u && row[x] != 0xFFFFFFFFu;
      }
    }
    EXPECT_EQ(other, 0) << c.file;
    EXPECT_GT(black, int64_t(pm->width) * pm->height / 200) << c.file;  // ink, and paper is white
    EXPECT_LT(black, int64_t(pm->width) * pm->height / 3) << c.file;
  }
}

}  // namespace

namespace {

// Damage anywhere in a file: bytes changed at random (the same each run). Whatever the
// decoders make of it, they must neither crash nor read or write out of bounds (the
// sanitizer build checks the latter).
TEST(Codecs, RandomDamageNeverCrashes) {
  TempDir dir;
  auto small = Smooth(48, 40);
  ASSERT_EQ(SavePixmapPng(*small, dir / "s.png"), 1);
  WriteTiff(dir / "j.tif", *small, 3, COMPRESSION_JPEG);
  WriteTiff(dir / "l.tif", *small, 3, COMPRESSION_LZW);
  std::vector<uint32_t> px(48 * 40, 0x336699);
  const Bytes files[] = {testutil::Bytes(ReadFile(dir / "s.png")),
                         testutil::Bytes(ReadFile(dir / "j.tif")),
                         testutil::Bytes(ReadFile(dir / "l.tif")),
                         EncodeJpeg(*small, 80),
                         Bmp24(48, 40, px),
                         Tga24(48, 40, px)};
  uint64_t state = 12345;
  auto next = [&] {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    return state;
  };
  for (const Bytes& good : files) {
    for (int round = 0; round < 300; ++round) {
      Bytes bad = good;
      const int changes = 1 + int(next() % 4);
      for (int k = 0; k < changes; ++k) bad[next() % bad.size()] = uint8_t(next());
      auto pm = Load(bad);
      if (pm) {
        EXPECT_GT(pm->width, 0);
        EXPECT_EQ(pm->format, PF_RGBA8888);
      }
      // A damaged file that claims a large picture is refused by the caps, not by the system.
      EXPECT_FALSE(TakeMemoryShortage()) << "round " << round;
    }
  }
}

}  // namespace

namespace {

// The picture a compact load stands for: PF_I8 widened to opaque grey, anything else as is.
PixmapPtr Widened(const PixmapPtr& p) {
  if (!p || p->format != PF_I8) return p;
  auto out = TPixmap::Make(p->width, p->height, PF_RGBA8888);
  for (int y = 0; y < p->height; ++y)
    for (int x = 0; x < p->width; ++x)
      out->Row32(y)[x] = 0xFF000000u | uint32_t(p->Row(y)[x]) * 0x010101u;
  return out;
}

}  // namespace

// A scan read ahead is held at one byte a pixel when it is grey, and widened it is exactly
// what the loader gives; pictures that are not opaque grey stay as the loader gives them.
TEST(Codecs, CompactLoadsWidenToTheLoadersPicture) {
  TempDir dir;
  const png_color palette[2] = {{40, 40, 40}, {200, 200, 200}};
  const struct {
    const char* name;
    Bytes png;
    bool grey;
  } cases[] = {
      {"grey 1 bit", EncodePng(9, 2, PNG_COLOR_TYPE_GRAY, 1, {{0x5A, 0x80}, {0xFF, 0x00}}), true},
      {"grey 4 bit", EncodePng(3, 1, PNG_COLOR_TYPE_GRAY, 4, {{0x1F, 0x80}}), true},
      {"grey 8 bit", EncodePng(3, 1, PNG_COLOR_TYPE_GRAY, 8, {{0x00, 0x7F, 0xFF}}), true},
      {"grey 16 bit", EncodePng(2, 1, PNG_COLOR_TYPE_GRAY, 16, {{0x12, 0x34, 0xAB, 0xCD}}), true},
      {"grey palette",
       EncodePng(2, 1, PNG_COLOR_TYPE_PALETTE, 8, {{0, 1}}, {palette[0], palette[1]}), true},
      {"rgb that is grey", EncodePng(2, 1, PNG_COLOR_TYPE_RGB, 8, {{9, 9, 9, 250, 250, 250}}),
       true},
      {"rgb", EncodePng(2, 1, PNG_COLOR_TYPE_RGB, 8, {{9, 9, 10, 250, 250, 250}}), false},
      {"palette with a transparent entry",
       EncodePng(2, 1, PNG_COLOR_TYPE_PALETTE, 8, {{0, 1}}, {palette[0], palette[1]}, {0x00}),
       false},
      {"grey alpha", EncodePng(2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {{0x20, 0xFF, 0x30, 0x80}}),
       false},
  };
  for (const auto& c : cases) {
    const std::string path = dir / "scan.png";
    WriteFile(path, c.png);
    const PixmapPtr full = LoadPixmapFromUrl(path), small = LoadPixmapCompact(path);
    ASSERT_TRUE(full && small) << c.name;
    EXPECT_EQ(small->format, c.grey ? PF_I8 : PF_RGBA8888) << c.name;
    const PixmapPtr wide = Widened(small);
    ASSERT_EQ(wide->width, full->width) << c.name;
    ASSERT_EQ(wide->height, full->height) << c.name;
    EXPECT_EQ(MaxDifference(*wide, *full), 0) << c.name;
  }

  // TIFF: a grey page and one with colour; a ".tif" read as TIFF only refuses a PNG inside.
  auto grey = TPixmap::Make(5, 4, PF_RGBA8888);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) grey->Row32(y)[x] = 0xFF000000u | uint32_t(x * 50 + y) * 0x010101u;
  WriteTiff(dir / "grey.tif", *grey, 3, COMPRESSION_LZW);
  auto colour = Pattern(6, 5, PF_RGB888, false);
  WriteTiff(dir / "colour.tif", *colour, 3, COMPRESSION_NONE);
  for (const char* name : {"grey.tif", "colour.tif"}) {
    const PixmapPtr full = TTiffImage::Load(dir / name),
                    small = LoadPixmapCompact(dir / name, true);
    ASSERT_TRUE(full && small) << name;
    EXPECT_EQ(small->format == PF_I8, std::string(name) == "grey.tif") << name;
    EXPECT_EQ(MaxDifference(*Widened(small), *full), 0) << name;
  }
  WriteFile(dir / "png.tif", cases[2].png);
  EXPECT_FALSE(LoadPixmapCompact(dir / "png.tif", true));
  EXPECT_TRUE(LoadPixmapCompact(dir / "png.tif"));
  EXPECT_FALSE(LoadPixmapCompact(dir / "missing.png"));
}

namespace {

// ---- the fast path for the common PNGs, against libpng alone ----

// A PNG written by libpng: seeded noise (every filter meets every case of its predictor),
// `filters` forced (PNG_FILTER_* flags; all five let libpng choose per row), IDAT chunks of
// `idatPiece` bytes.
struct PngArt {
  int w = 13, h = 7, colorType = PNG_COLOR_TYPE_RGB_ALPHA, depth = 8;
  int filters = PNG_ALL_FILTERS;
  bool interlaced = false;
  size_t idatPiece = 8192;
};

Bytes PngNachArt(const PngArt& a) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, PngToVector, nullptr);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, a.filters);
  png_set_compression_buffer_size(png, a.idatPiece);
  png_set_IHDR(png, info, a.w, a.h, a.depth, a.colorType,
               a.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (a.colorType == PNG_COLOR_TYPE_PALETTE) {
    std::vector<png_color> palette(256);
    for (int i = 0; i < 256; ++i) palette[i] = {png_byte(i), png_byte(255 - i), png_byte(i * 3)};
    png_set_PLTE(png, info, palette.data(), 256);
  }
  png_write_info(png, info);
  const int channels = png_get_channels(png, info);
  Bytes row((size_t(a.w) * channels * a.depth + 7) / 8);
  uint32_t seed = uint32_t(a.w * 977 + a.colorType);
  const int passes = png_set_interlace_handling(png);
  for (int pass = 0; pass < passes; ++pass) {
    seed = uint32_t(a.w * 977 + a.colorType);
    for (int y = 0; y < a.h; ++y) {
      // Noise over a ramp, so that rows and neighbours are alike but not equal.
      for (size_t i = 0; i < row.size(); ++i)
        row[i] = uint8_t(i * 3 + size_t(y) * 5 + ((seed = seed * 1103515245u + 12345u) >> 28));
      png_write_row(png, row.data());
    }
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

uint32_t Be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void PutBe32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (24 - 8 * i));
}

// Where the first chunk of a type begins; npos when there is none.
size_t ChunkAt(const Bytes& png, const char* type) {
  for (size_t at = 8; at + 12 <= png.size(); at += 12 + size_t(Be32(&png[at])))
    if (std::memcmp(&png[at + 4], type, 4) == 0) return at;
  return std::string::npos;
}

// A chunk put in before the chunk at `at`, with its CRC right or wrong.
Bytes MitChunk(Bytes png, size_t at, const char* type, const std::string& data, bool badCrc) {
  Bytes c(8, 0);
  PutBe32(c, 0, uint32_t(data.size()));
  std::memcpy(&c[4], type, 4);
  c.insert(c.end(), data.begin(), data.end());
  c.resize(c.size() + 4);
  PutBe32(c, c.size() - 4, uint32_t(crc32(0, &c[4], uInt(data.size() + 4))) ^ (badCrc ? 1 : 0));
  png.insert(png.begin() + ptrdiff_t(at), c.begin(), c.end());
  return png;
}

// Every chunk's CRC made right again, for damage that is to reach the decoders.
void FixCrcs(Bytes& png) {
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t n = Be32(&png[at]);
    if (n > png.size() - at - 12) return;
    PutBe32(png, at + 8 + n, uint32_t(crc32(0, &png[at + 4], n + 4)));
    at += 12 + size_t(n);
  }
}

// A PNG of w x h RGB pixels from its inflated data as given (filter bytes and all), deflated
// by zlib with `tail` after the stream, in one IDAT chunk.
Bytes PngAusRohdaten(int w, int h, const Bytes& raw, const Bytes& tail = {}) {
  Bytes png = EncodePng(w, h, PNG_COLOR_TYPE_RGB, 8, std::vector<Bytes>(h, Bytes(size_t(w) * 3)));
  Bytes z(compressBound(uLong(raw.size())));
  uLongf zn = z.size();
  EXPECT_EQ(compress(z.data(), &zn, raw.data(), uLong(raw.size())), Z_OK);
  z.resize(zn);
  z.insert(z.end(), tail.begin(), tail.end());
  Bytes out(png.begin(), png.begin() + ptrdiff_t(ChunkAt(png, "IDAT")));
  out = MitChunk(out, out.size(), "IDAT", std::string(z.begin(), z.end()), false);
  const size_t iend = ChunkAt(png, "IEND");
  out.insert(out.end(), png.begin() + ptrdiff_t(iend), png.end());
  return out;
}

// The rows of every pixel, or "none".
std::string Pixel(const PixmapPtr& p) {
  if (!p) return "none";
  std::string s = std::to_string(p->width) + "x" + std::to_string(p->height) + " format " +
                  std::to_string(p->format) + ":";
  const size_t n = size_t(p->width) * size_t(p->BytesPerPixel());
  for (int y = 0; y < p->height; ++y) s.append(reinterpret_cast<const char*>(p->Row(y)), n);
  return s;
}

// What the loaders make of a file, with and without the fast path: equal pictures (or none
// from both) and no note of a lack of memory.
void GleichWieLibpng(const Bytes& png, const std::string& name, const TempDir& dir) {
  const std::string path = dir / "p.png";
  WriteFile(path, png);
  std::string fast[2], slow[2];
  fast[0] = Pixel(Load(png));
  fast[1] = Pixel(LoadPixmapCompact(path));
  {
    fixtures::Zurueck zurueck(PngOhneSchnellweg);
    PngOhneSchnellweg = true;
    slow[0] = Pixel(Load(png));
    slow[1] = Pixel(LoadPixmapCompact(path));
  }
  EXPECT_FALSE(PngOhneSchnellweg);
  for (int k = 0; k < 2; ++k) {
    const auto [f, s] =
        std::mismatch(fast[k].begin(), fast[k].end(), slow[k].begin(), slow[k].end());
    EXPECT_TRUE(f == fast[k].end() && s == slow[k].end())
        << name << (k ? ", compact" : "") << ": differs from byte " << (f - fast[k].begin())
        << " on; " << fast[k].substr(0, fast[k].find(':')) << " / "
        << slow[k].substr(0, slow[k].find(':'));
  }
  EXPECT_FALSE(TakeMemoryShortage()) << name;
}

TEST(Codecs, CommonPngsGiveTheSamePicturesAsLibpng) {
  TempDir dir;
  const struct {
    int colorType;
    const char* name;
  } kinds[] = {{PNG_COLOR_TYPE_GRAY, "grey"},
               {PNG_COLOR_TYPE_GRAY_ALPHA, "grey alpha"},
               {PNG_COLOR_TYPE_RGB, "rgb"},
               {PNG_COLOR_TYPE_RGB_ALPHA, "rgba"}};
  const struct {
    int flag;
    const char* name;
  } filters[] = {{PNG_FILTER_NONE, "none"},   {PNG_FILTER_SUB, "sub"},
                 {PNG_FILTER_UP, "up"},       {PNG_FILTER_AVG, "average"},
                 {PNG_FILTER_PAETH, "paeth"}, {PNG_ALL_FILTERS, "all"}};
  for (const auto& k : kinds)
    for (const auto& f : filters)
      for (const int w : {1, 2, 13}) {
        PngArt a;
        a.w = w, a.colorType = k.colorType, a.filters = f.flag;
        GleichWieLibpng(PngNachArt(a),
                        std::string(k.name) + ", " + f.name + ", width " + std::to_string(w), dir);
      }
  // Several IDAT chunks, the last short; a row of one pixel.
  PngArt a;
  a.w = 301, a.h = 40, a.idatPiece = 1000;
  const Bytes pieces = PngNachArt(a);
  ASSERT_GT(ChunkLengths(pieces, "IDAT").size(), 3u);
  GleichWieLibpng(pieces, "idat in pieces", dir);
  a.w = 1, a.h = 300, a.colorType = PNG_COLOR_TYPE_GRAY, a.idatPiece = 64;
  GleichWieLibpng(PngNachArt(a), "one column", dir);
  // Ancillary chunks that libpng reads past, before and after the pixel data.
  a = PngArt{};
  const Bytes plain = PngNachArt(a);
  Bytes extra =
      MitChunk(plain, ChunkAt(plain, "IDAT"), "tEXt", std::string("Title\0Seite", 11), false);
  extra = MitChunk(extra, ChunkAt(extra, "IEND"), "vlMo", "x", false);
  GleichWieLibpng(extra, "text and unknown chunk", dir);
}

TEST(Codecs, UncommonOrDamagedPngsAreLeftToLibpng) {
  TempDir dir;
  PngArt a;
  const Bytes good = PngNachArt(a);
  const size_t idat = ChunkAt(good, "IDAT"), iend = ChunkAt(good, "IEND");
  Bytes badIdatCrc = good;
  badIdatCrc[idat + 8 + Be32(&good[idat])] ^= 0x40;
  // Inflated data by hand: three RGB rows of two pixels, filter bytes as given.
  auto roh = [](std::initializer_list<uint8_t> filters) {
    Bytes raw;
    for (uint8_t f : filters) {
      raw.push_back(f);
      for (int i = 0; i < 6; ++i) raw.push_back(uint8_t(f * 40 + i));
    }
    return raw;
  };
  Bytes idatLeer = MitChunk(good, iend, "IDAT", "", false);
  // Rows alike two apart (602 bytes), deflated with zlib's window of 32 KB, whose header is
  // then made to name a window of 512 bytes: zlib refuses the distances beyond it.
  Bytes zweiAbstand;
  for (int y = 0; y < 20; ++y) {
    zweiAbstand.push_back(0);
    for (int i = 0; i < 300; ++i)
      zweiAbstand.push_back(uint8_t((i * 37 + (y & 1) * 101) ^ (i >> 3)));
  }
  Bytes kleinesFenster = PngAusRohdaten(100, 20, zweiAbstand);
  const size_t daten = ChunkAt(kleinesFenster, "IDAT") + 8;
  kleinesFenster[daten] = 0x18, kleinesFenster[daten + 1] = 0x19;
  FixCrcs(kleinesFenster);
  const struct {
    const char* name;
    PngArt art;
  } arten[] = {
      {"interlaced", {13, 7, PNG_COLOR_TYPE_RGB_ALPHA, 8, PNG_ALL_FILTERS, true}},
      {"16 bit", {13, 7, PNG_COLOR_TYPE_RGB, 16}},
      {"grey 16 bit", {5, 3, PNG_COLOR_TYPE_GRAY, 16}},
      {"palette", {13, 7, PNG_COLOR_TYPE_PALETTE, 8}},
      {"1 bit", {13, 7, PNG_COLOR_TYPE_GRAY, 1}},
      {"grey 4 bit", {13, 7, PNG_COLOR_TYPE_GRAY, 4}},
  };
  for (const auto& c : arten) GleichWieLibpng(PngNachArt(c.art), c.name, dir);
  const struct {
    const char* name;
    Bytes png;
  } cases[] = {
      {"good", good},
      {"transparent grey", EncodePng(2, 1, PNG_COLOR_TYPE_GRAY, 8, {{0x10, 0x20}}, {}, {0, 0x10})},
      {"transparent rgb",
       EncodePng(1, 1, PNG_COLOR_TYPE_RGB, 8, {{1, 2, 3}}, {}, {0, 1, 0, 2, 0, 3})},
      {"bad idat crc", badIdatCrc},
      {"bad ancillary crc", MitChunk(good, idat, "tEXt", std::string("Title\0S", 7), true)},
      {"unknown critical chunk", MitChunk(good, idat, "VLMO", "x", false)},
      {"text between the idat chunks", MitChunk(good, iend, "tEXt", std::string("a\0b", 3), false)},
      {"an empty idat chunk at the end", idatLeer},
      {"cut before iend", Cut(good, iend)},
      {"iend cut", Cut(good, good.size() - 1)},
      {"bytes after iend",
       [&] {
         Bytes b = good;
         b.insert(b.end(), {0, 0, 0, 0});
         return b;
       }()},
      {"filters by hand", PngAusRohdaten(2, 3, roh({1, 3, 4}))},
      {"bad filter byte", PngAusRohdaten(2, 3, roh({0, 5, 1}))},
      {"data one byte short", PngAusRohdaten(2, 3, Cut(roh({0, 2, 4}), 20))},
      {"data one byte over", PngAusRohdaten(2, 3,
                                            [&] {
                                              Bytes r = roh({0, 2, 4});
                                              r.push_back(7);
                                              return r;
                                            }())},
      {"garbage after the stream", PngAusRohdaten(2, 3, roh({0, 2, 4}), {1, 2, 3})},
      {"a window too small for the stream", kleinesFenster},
  };
  for (const auto& c : cases) GleichWieLibpng(c.png, c.name, dir);
}

// Damage in a small PNG: bytes changed at random (the same each run), with the CRCs left as
// they are, made right again, or in the inflated data; the fast path and libpng alone agree.
TEST(Codecs, RandomDamageGivesWhatLibpngGives) {
  TempDir dir;
  PngArt a;
  a.w = 9, a.h = 6, a.idatPiece = 100;
  const Bytes good = PngNachArt(a);
  Bytes raw(size_t(6) * (1 + 9 * 3));
  for (size_t i = 0; i < raw.size(); ++i) raw[i] = uint8_t(i * 7 % 251);
  for (size_t y = 0; y < 6; ++y) raw[y * 28] = uint8_t(y % 5);
  uint64_t state = 4711;
  auto next = [&] {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    return state;
  };
  for (int round = 0; round < 300; ++round) {
    const int art = round % 3;
    Bytes bad = art == 2 ? raw : good;
    const int changes = 1 + int(next() % 3);
    for (int k = 0; k < changes; ++k) bad[next() % bad.size()] = uint8_t(next());
    if (art == 1) FixCrcs(bad);
    if (art == 2) bad = PngAusRohdaten(9, 6, bad);
    GleichWieLibpng(bad, "round " + std::to_string(round), dir);
  }
}

}  // namespace
