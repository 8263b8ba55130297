// Costs of reading and writing a page scan: the yardstick that the other benchmarks are
// compared with. The page is the generated 300-dpi grey page, stored as a scanner stores it
// (8-bit grey PNG, 8-bit grey LZW TIFF), and its black-and-white version as a scanner's
// black-and-white mode stores it (1-bit PNG, 1-bit Group 4 TIFF). With BENCH_SCANS set to a folder,
// every PNG and TIFF in it is also read, one benchmark per file.
#include <benchmark/benchmark.h>
#include <png.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_hilfen.h"
#include "fixtures/synthetic_page.h"
#include "platform/core/files.h"
#include "platform/core/pixmap.h"

namespace {

struct Files {
  std::string dir, png, tiff, pngBW, tiffBW;
  PixmapPtr page;

  Files() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "velmora-bench-XXXXXX").string();
    dir = ::mkdtemp(tmpl.data());
    png = dir + "/page.png";
    tiff = dir + "/page.tif";
    pngBW = dir + "/page-bw.png";
    tiffBW = dir + "/page-bw.tif";
    page = fixtures::MakeSyntheticPage().pixmap;
    WriteGreyPng();
    WriteGreyTiff();
    fixtures::PageSpec bw;
    bw.blackWhite = true;
    const PixmapPtr bwPage = fixtures::MakeSyntheticPage(bw).pixmap;
    WriteBWPng(*bwPage);
    WriteBWTiff(*bwPage);
  }
  ~Files() { RemoveDirectory(dir, 1); }

  std::vector<uint8_t> GreyRow(int y) const {
    std::vector<uint8_t> row(size_t(page->width));
    const uint32_t* src = page->Row32(y);
    for (int x = 0; x < page->width; ++x) row[size_t(x)] = uint8_t(src[x]);
    return row;
  }

  void WriteGreyPng() const {
    std::FILE* f = std::fopen(png.c_str(), "wb");
    png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(p);
    png_init_io(p, f);
    png_set_IHDR(p, info, png_uint_32(page->width), png_uint_32(page->height), 8,
                 PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(p, info);
    for (int y = 0; y < page->height; ++y) png_write_row(p, GreyRow(y).data());
    png_write_end(p, nullptr);
    png_destroy_write_struct(&p, &info);
    std::fclose(f);
  }

  // Ink (grey below 128) as 0, paper as 1, eight pixels a byte.
  static std::vector<uint8_t> BitRow(const TPixmap& p, int y) {
    std::vector<uint8_t> row(size_t(p.width + 7) / 8, 0);
    for (int x = 0; x < p.width; ++x)
      if ((p.Row32(y)[x] & 0xFF) >= 128) row[size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
    return row;
  }

  void WriteBWPng(const TPixmap& p) const {
    std::FILE* f = std::fopen(pngBW.c_str(), "wb");
    png_structp w = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(w);
    png_init_io(w, f);
    png_set_IHDR(w, info, png_uint_32(p.width), png_uint_32(p.height), 1, PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(w, info);
    for (int y = 0; y < p.height; ++y) png_write_row(w, BitRow(p, y).data());
    png_write_end(w, nullptr);
    png_destroy_write_struct(&w, &info);
    std::fclose(f);
  }

  void WriteBWTiff(const TPixmap& p) const {
    TIFF* t = TIFFOpen(tiffBW.c_str(), "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, p.width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, p.height);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, p.height);
    for (int y = 0; y < p.height; ++y) TIFFWriteScanline(t, BitRow(p, y).data(), uint32_t(y), 0);
    TIFFClose(t);
  }

  void WriteGreyTiff() const {
    TIFF* t = TIFFOpen(tiff.c_str(), "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, page->width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, page->height);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 64);
    for (int y = 0; y < page->height; ++y) TIFFWriteScanline(t, GreyRow(y).data(), uint32_t(y), 0);
    TIFFClose(t);
  }
};

Files& Shared() {
  static Files files;
  return files;
}

void Load(benchmark::State& state, const std::string& path) {
  int64_t pixels = 0;
  for (auto _ : state) {
    PixmapPtr pm = LoadPixmapFromUrl(path);
    if (!pm) {
      state.SkipWithError(("cannot load " + path).c_str());
      return;
    }
    pixels += int64_t(pm->width) * pm->height;
    benchmark::DoNotOptimize(pm->pixels);
  }
  state.counters["Mpixel/s"] =
      benchmark::Counter(double(pixels) / 1e6, benchmark::Counter::kIsRate);
}

void BM_LoadPng300(benchmark::State& state) { Load(state, Shared().png); }
void BM_LoadTiff300(benchmark::State& state) { Load(state, Shared().tiff); }
void BM_LoadPngBW300(benchmark::State& state) { Load(state, Shared().pngBW); }
void BM_LoadTiffG4_300(benchmark::State& state) { Load(state, Shared().tiffBW); }

void BM_SavePng300(benchmark::State& state) {
  const Files& f = Shared();
  const std::string out = f.dir + "/saved.png";
  for (auto _ : state) {
    if (!SavePixmapPng(*f.page, out, 5)) {
      state.SkipWithError("cannot save");
      return;
    }
  }
  state.counters["bytes"] = double(FileByteSize(out));
}

BENCHMARK(BM_LoadPng300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTiff300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPngBW300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTiffG4_300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePng300)->Unit(benchmark::kMillisecond);

// Crafted files of a few bytes that claim a picture of gigabytes: each must come back as no
// picture at once (they used to take seconds and 1.5 to 4.5 GB). Arg: 0 a run-length TGA of
// 18 bytes, 1 a BMP of 34 bytes with an unknown compression, 2 a TIFF of 198 bytes with 4096
// samples per pixel. Counter: the process's peak resident memory in MB.
std::vector<uint8_t> Crafted(int kind) {
  std::vector<uint8_t> b;
  auto put16 = [&](uint32_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); };
  auto put32 = [&](uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
  if (kind == 0) {
    b.assign(18, 0);
    b[2] = 10, b[12] = 0x20, b[13] = 0x4E, b[14] = 0x20, b[15] = 0x4E, b[16] = 24;  // 20000^2
  } else if (kind == 1) {
    b = {'B', 'M'};
    put32(34), put32(0), put32(34), put32(40), put32(20000), put32(20000), put16(1), put16(24);
    put32(0x80000000u);
  } else {
    b = {'I', 'I', 42, 0, 8, 0, 0, 0};
    const uint32_t e[10][3] = {{256, 4, 1000}, {257, 4, 1000}, {258, 3, 8},    {259, 3, 5},
                               {262, 3, 2},    {273, 4, 134},  {277, 3, 4096}, {278, 4, 1000},
                               {279, 4, 64},   {284, 3, 1}};
    put16(10);
    for (const auto& t : e) put16(t[0]), put16(t[1]), put32(1), put32(t[2]);
    put32(0);
    b.resize(b.size() + 64, 0);
  }
  return b;
}

void BM_LoadCraftedHeader(benchmark::State& state) {
  const std::vector<uint8_t> file = Crafted(int(state.range(0)));
  for (auto _ : state) {
    PixmapPtr pm = LoadPixmapFromMemory(file.data(), file.size());
    if (pm) state.SkipWithError("a crafted file gave a picture");
    benchmark::DoNotOptimize(pm.get());
  }
  state.counters["peak_MB"] = benchhilfen::StatusMB("VmHWM");
  state.SetLabel(std::to_string(file.size()) + " bytes");
}
BENCHMARK(BM_LoadCraftedHeader)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (const char* scans = std::getenv("BENCH_SCANS"); scans && *scans) {
    std::vector<std::string> names = ListDirectory(scans);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      const std::string ext = PathExtension(name);
      if (ext != "png" && ext != "tif" && ext != "tiff") continue;
      const std::string path = std::string(scans) + "/" + name;
      benchmark::RegisterBenchmark(("BM_LoadScan/" + name).c_str(), [path](benchmark::State& s) {
        Load(s, path);
      })->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
