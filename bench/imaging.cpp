#include <benchmark/benchmark.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/synthetic_page.h"
#include "imaging/contrast.h"
#include "imaging/pipeline.h"
#include "imaging/resize.h"
#include "imaging/saving.h"
#include "imaging/skew.h"
#include "imaging/state.h"
#include "model/globals.h"
#include "model/records.h"

// The page pipeline on a 300-dpi A4 page, grey and black-and-white. The pages are the
// generated ones stored as a scanner stores them, or the first grey and the first
// black-and-white scan of the folder that the environment variable BENCH_SCANS names.

namespace {

namespace fs = std::filesystem;

constexpr int kSkew = 40;

struct Page {
  PixmapPtr pixmap;  // as loaded, for the single-step benchmarks
  std::string ext;   // SeitenExt of its scan file in the project folder
};

struct Pages {
  Page grey, bw;
  std::string project;  // folder holding Seite1 (grey) and Seite2 (black and white)
  std::string source = "generated";
};

// Writes the page as a scanner stores it: 8-bit grey, or 1 bit for black and white.
void WriteScannerPng(const TPixmap& page, const std::string& path, bool oneBit) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(p);
  png_init_io(p, f);
  png_set_IHDR(p, info, png_uint_32(page.width), png_uint_32(page.height), oneBit ? 1 : 8,
               PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(p, info);
  if (oneBit) png_set_packing(p);
  std::vector<uint8_t> row(size_t(page.width));
  for (int y = 0; y < page.height; ++y) {
    const uint32_t* src = page.Row32(y);
    for (int x = 0; x < page.width; ++x)
      row[size_t(x)] = oneBit ? uint8_t((src[x] & 0xFF) >= 128) : uint8_t(src[x]);
    png_write_row(p, row.data());
  }
  png_write_end(p, nullptr);
  png_destroy_write_struct(&p, &info);
  std::fclose(f);
}

std::string ScanName(const std::string& project, int n, const std::string& ext) {
  return project + "Seite" + std::to_string(n) + ext;
}

// The first scan of the folder of the kind asked (255 grey, 2 black and white), copied
// into the project as page n.
Page FromScans(const char* folder, int kind, const std::string& project, int n) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  for (const auto& f : files) {
    const std::string ext = f.extension().string();
    if (ext != ".png" && ext != ".tif" && ext != ".tiff") continue;
    if (auto pic = LadeScan(f.string()); pic && IstGraustufenBild(*pic) == kind) {
      fs::copy_file(f, ScanName(project, n, ext), fs::copy_options::overwrite_existing, ec);
      return {pic, ext};
    }
  }
  return {};
}

Page Generated(bool blackWhite, const std::string& project, int n) {
  fixtures::PageSpec vorgabe;
  vorgabe.skewPixels = kSkew;
  vorgabe.blackWhite = blackWhite;
  const std::string file = ScanName(project, n, ".png");
  WriteScannerPng(*fixtures::MakeSyntheticPage(vorgabe).pixmap, file, blackWhite);
  return {LadeScan(file), ".png"};
}

const Pages& TestPages() {
  static Pages pages = [] {
    Pages p;
    p.project =
        (fs::temp_directory_path() / ("velmora_bench_" + std::to_string(::getpid()))).string() +
        "/";
    fs::create_directories(p.project);
    if (const char* scans = std::getenv("BENCH_SCANS"); scans && *scans) {
      p.grey = FromScans(scans, 255, p.project, 1);
      p.bw = FromScans(scans, 2, p.project, 2);
      p.source = scans;
    }
    if (!p.grey.pixmap) p.grey = Generated(false, p.project, 1);
    if (!p.bw.pixmap) p.bw = Generated(true, p.project, 2);
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(TestPages().project, ec);
    });
    return p;
  }();
  return pages;
}

// Page n of the project with the settings of an edited page: a trim, the skew, three
// cleaning rectangles.
void SetUpPage(int n, const Page& p) {
  ProjektPfad = TestPages().project;
  SeitenPrefix = "Seite";
  SeitenExt = p.ext;
  auto page = std::make_shared<TSeitenInfo>();
  page->ID = n;
  page->SchwarzPunkt = 40;
  page->WeissPunkt = 200;
  page->HandWinkel = kSkew;
  page->MainRect = std::make_shared<TRect>();
  page->MainRect->Set(30, 40, p.pixmap->width - 70, p.pixmap->height - 90);
  page->ClearRects = std::make_shared<std::vector<std::string>>(
      std::vector<std::string>{"0,0,400,120", "100,3000,600,200", "2000,1500,300,300"});
  TSeitenInfo::Seite[size_t(n)] = page;
  AktSeite = n;
}

// Stage 2's run: through contrast and cleaning, the display copy after the skew.
void RunPipeline(benchmark::State& state, int n, const Page& p) {
  if (!p.pixmap) {
    state.SkipWithError("no page");
    return;
  }
  SetUpPage(n, p);
  for (auto _ : state) {
    if (!DoTheSteps(2, 3)) state.SkipWithError("scan not loaded");
    benchmark::DoNotOptimize(ArbeitsBild.get());
  }
  state.SetLabel(std::to_string(p.pixmap->width) + "x" + std::to_string(p.pixmap->height) + p.ext +
                 " " + TestPages().source);
}

void BM_DoTheStepsGrey300(benchmark::State& state) { RunPipeline(state, 1, TestPages().grey); }
BENCHMARK(BM_DoTheStepsGrey300)->Unit(benchmark::kMillisecond);

void BM_DoTheStepsBW300(benchmark::State& state) { RunPipeline(state, 2, TestPages().bw); }
BENCHMARK(BM_DoTheStepsBW300)->Unit(benchmark::kMillisecond);

// Loading the grey scan alone, the yardstick of the whole pipeline above.
void BM_LadeScan300(benchmark::State& state) {
  const std::string file = ScanName(TestPages().project, 1, TestPages().grey.ext);
  for (auto _ : state) benchmark::DoNotOptimize(LadeScan(file).get());
}
BENCHMARK(BM_LadeScan300)->Unit(benchmark::kMillisecond);

void BM_KorrigiereDrehung300(benchmark::State& state) {
  const PixmapPtr page = TestPages().grey.pixmap;
  for (auto _ : state) benchmark::DoNotOptimize(SkewCorrect(kSkew, page).get());
}
BENCHMARK(BM_KorrigiereDrehung300)->Unit(benchmark::kMillisecond);

void BM_Contrast300(benchmark::State& state) {
  const PixmapPtr page = TestPages().grey.pixmap;
  for (auto _ : state) benchmark::DoNotOptimize(ClearPixmapFrom(*page, 255, 40, 200).get());
}
BENCHMARK(BM_Contrast300)->Unit(benchmark::kMillisecond);

void BM_SmoothResize3_300(benchmark::State& state) {
  const PixmapPtr page = TestPages().grey.pixmap;
  for (auto _ : state) benchmark::DoNotOptimize(BoxReduce(*page, 3).get());
}
BENCHMARK(BM_SmoothResize3_300)->Unit(benchmark::kMillisecond);

// One line picture as the saving thread writes it (temporary name, then renamed).
void BM_SavePngLine(benchmark::State& state) {
  const PixmapPtr page = ClearPixmapFrom(*TestPages().grey.pixmap, 255, 40, 200);
  const PixmapPtr line = page->Window(0, 600, 2480, 400)->Copy();
  const std::string file = TestPages().project + "zeile1A.png";
  for (auto _ : state)
    if (!SpeicherePngSicher(*line, file)) state.SkipWithError("not written");
  state.SetLabel(std::to_string(line->width) + "x" + std::to_string(line->height));
}
BENCHMARK(BM_SavePngLine)->Unit(benchmark::kMillisecond);

// The largest scan the pipeline accepts (kMaxScanPixels): an A4 page at 1245 dpi,
// 10293 x 14558 pixels, derived as for stage 4 and the PDF from pages (turns, trim, skew,
// contrast, cleaning); with the argument 1 the page is also turned by 180 and 90 degrees,
// as a landscape scan fed upside down is. Counters: the process's peak resident memory while the
// pipeline ran (reset before the first iteration) and the resident memory before it, in MB.
int64_t ResidentKb(const char* key) {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  int64_t kb = -1;
  const size_t n = std::strlen(key);
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, key, n) == 0) kb = std::atoll(line + n);
  std::fclose(f);
  return kb;
}

void BM_DoTheStepsLargestScan(benchmark::State& state) {
  fixtures::PageSpec vorgabe;
  vorgabe.dpi = 1245;
  vorgabe.skewPixels = kSkew * 4;
  Page p;
  {
    const PixmapPtr page = fixtures::MakeSyntheticPage(vorgabe).pixmap;
    if (int64_t(page->width) * page->height > kMaxScanPixels) {
      state.SkipWithError("page above the limit");
      return;
    }
    WriteScannerPng(*page, ScanName(TestPages().project, 3, ".png"), false);
    p = {page, ".png"};
  }
  SetUpPage(3, p);
  TSeitenInfo::Seite[3]->Muss180Grad = TSeitenInfo::Seite[3]->Muss90Grad = int(state.range(0));
  const std::string label =
      std::to_string(p.pixmap->width) + "x" + std::to_string(p.pixmap->height) + " grey png";
  p.pixmap = nullptr;
  const int64_t before = ResidentKb("VmRSS:");
  if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);  // resets the peak to the current resident memory
    std::fclose(f);
  }
  for (auto _ : state) {
    if (!DoTheSteps(3, 3)) state.SkipWithError("scan not loaded");
    benchmark::DoNotOptimize(ArbeitsBild.get());
  }
  ArbeitsBild = AnzeigeBild = nullptr;
  state.counters["peak_MB"] = double(ResidentKb("VmHWM:")) / 1024.0;
  state.counters["before_MB"] = double(before) / 1024.0;
  state.SetLabel(label);
}
BENCHMARK(BM_DoTheStepsLargestScan)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
