// Costs of reading and writing a page scan: the yardstick that the other benchmarks are
// compared with. The page is the generated 300-dpi grey page, stored as a scanner stores it
// (8-bit grey PNG, 8-bit grey LZW TIFF), and its black-and-white version as a scanner's
// black-and-white mode stores it (1-bit PNG, 1-bit Group 4 TIFF), and as the program itself saves a
// page (8-bit RGBA PNG of unfiltered rows, compression 1). With BENCH_SCANS set to a folder,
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
#include "fixtures/scan_dateien.h"
#include "fixtures/synthetic_page.h"
#include "platform/core/files.h"
#include "platform/core/pixmap.h"

namespace {

struct Files {
  std::string dir, png, tiff, pngBW, tiffBW, pngRgba;
  PixmapPtr page;

  Files() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "velmora-bench-XXXXXX").string();
    dir = ::mkdtemp(tmpl.data());
    png = dir + "/page.png";
    tiff = dir + "/page.tif";
    pngBW = dir + "/page-bw.png";
    tiffBW = dir + "/page-bw.tif";
    pngRgba = dir + "/page-rgba.png";
    page = fixtures::MakeSyntheticPage().pixmap;
    benchhilfen::WriteScannerPng(*page, png);
    benchhilfen::WriteGreyTiff(*page, tiff);
    SavePixmapPng(*page, pngRgba, 1);
    fixtures::PageSpec bw;
    bw.blackWhite = true;
    const PixmapPtr bwPage = fixtures::MakeSyntheticPage(bw).pixmap;
    benchhilfen::WriteScannerPng(*bwPage, pngBW, true);
    benchhilfen::WriteG4Tiff(*bwPage, tiffBW);
  }
  ~Files() { RemoveDirectory(dir, 1); }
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
void BM_LoadPngRgba300(benchmark::State& state) { Load(state, Shared().pngRgba); }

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
BENCHMARK(BM_LoadPngRgba300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePng300)->Unit(benchmark::kMillisecond);

// Crafted files of a few bytes that claim a picture of gigabytes: each must come back as no
// picture at once (they used to take seconds and 1 to 4.5 GB). Arg: 0 a run-length TGA of
// 18 bytes, 1 a BMP of 34 bytes with an unknown compression, 2 a TIFF of 198 bytes with 4096
// samples per pixel, 3 a PNG of 133 bytes whose text chunk claims 2 GB, 4 a PNG of 143 bytes
// whose compressed text chunk claims 1 GB. Counter: the process's peak resident memory in MB
// while the file is read.
std::vector<uint8_t> Crafted(int kind) {
  std::vector<uint8_t> b;
  if (kind >= 3) {
    const std::string png =
        kind == 3
            ? fixtures::PngMitLangemChunk("tEXt", 0x7FFFFFFF, std::string("Author\0", 7))
            : fixtures::PngMitLangemChunk(
                  "zTXt", 0x40000000, std::string("Comment\0\0x\x9C\xCB\xC9\x2F\x4B\x05\x00", 17));
    return {png.begin(), png.end()};
  }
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
  benchhilfen::ResetPeak();
  for (auto _ : state) {
    PixmapPtr pm = LoadPixmapFromMemory(file.data(), file.size());
    if (pm) state.SkipWithError("a crafted file gave a picture");
    benchmark::DoNotOptimize(pm.get());
  }
  state.counters["peak_MB"] = benchhilfen::StatusMB("VmHWM");
  state.SetLabel(std::to_string(file.size()) + " bytes");
}
BENCHMARK(BM_LoadCraftedHeader)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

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
