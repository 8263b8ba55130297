#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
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
// generated ones, or the first grey and first black-and-white scan of the folder that the
// environment variable BENCH_SCANS names.

namespace {

namespace fs = std::filesystem;

constexpr int kSkew = 40;

struct Pages {
  PixmapPtr grey, bw;
  std::string project;  // folder holding Seite1.png (grey) and Seite2.png (black and white)
  std::string source = "generated";
};

PixmapPtr FromScans(const char* folder, int kind) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  for (const auto& f : files) {
    const std::string ext = f.extension().string();
    if (ext != ".png" && ext != ".tif" && ext != ".tiff") continue;
    if (auto pic = LadeScan(f.string()); pic && IstGraustufenBild(*pic) == kind) return pic;
  }
  return nullptr;
}

const Pages& TestPages() {
  static Pages pages = [] {
    Pages p;
    if (const char* scans = std::getenv("BENCH_SCANS"); scans && *scans) {
      p.grey = FromScans(scans, 255);
      p.bw = FromScans(scans, 2);
      p.source = scans;
    }
    if (!p.grey) {
      fixtures::PageSpec spec;
      spec.skewPixels = kSkew;
      p.grey = fixtures::MakeSyntheticPage(spec).pixmap;
    }
    if (!p.bw) {
      fixtures::PageSpec spec;
      spec.skewPixels = kSkew;
      spec.blackWhite = true;
      p.bw = fixtures::MakeSyntheticPage(spec).pixmap;
    }
    p.project =
        (fs::temp_directory_path() / ("velmora_bench_" + std::to_string(::getpid()))).string() +
        "/";
    fs::create_directories(p.project);
    SavePixmapPng(*p.grey, p.project + "Seite1.png", 5);
    SavePixmapPng(*p.bw, p.project + "Seite2.png", 5);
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
void SetUpPage(int n, const PixmapPtr& scan) {
  ProjektPfad = TestPages().project;
  SeitenPrefix = "Seite";
  SeitenExt = ".png";
  auto page = std::make_shared<TSeitenInfo>();
  page->ID = n;
  page->SchwarzPunkt = 40;
  page->WeissPunkt = 200;
  page->HandWinkel = kSkew;
  page->MainRect = std::make_shared<TRect>();
  page->MainRect->Set(30, 40, scan->width - 70, scan->height - 90);
  page->ClearRects = std::make_shared<std::vector<std::string>>(
      std::vector<std::string>{"0,0,400,120", "100,3000,600,200", "2000,1500,300,300"});
  TSeitenInfo::Seite[size_t(n)] = page;
  AktSeite = n;
}

void RunPipeline(benchmark::State& state, int n, const PixmapPtr& scan) {
  SetUpPage(n, scan);
  for (auto _ : state) {
    if (!DoTheSteps(2, 3)) state.SkipWithError("scan not loaded");
    benchmark::DoNotOptimize(ArbeitsBild.get());
  }
  state.SetLabel(std::to_string(scan->width) + "x" + std::to_string(scan->height) + " " +
                 TestPages().source);
}

void BM_DoTheStepsGrey300(benchmark::State& state) { RunPipeline(state, 1, TestPages().grey); }
BENCHMARK(BM_DoTheStepsGrey300)->Unit(benchmark::kMillisecond);

void BM_DoTheStepsBW300(benchmark::State& state) { RunPipeline(state, 2, TestPages().bw); }
BENCHMARK(BM_DoTheStepsBW300)->Unit(benchmark::kMillisecond);

// Loading the grey page alone, the yardstick of the whole pipeline above.
void BM_LadeScan300(benchmark::State& state) {
  const std::string file = TestPages().project + "Seite1.png";
  for (auto _ : state) benchmark::DoNotOptimize(LadeScan(file).get());
}
BENCHMARK(BM_LadeScan300)->Unit(benchmark::kMillisecond);

void BM_KorrigiereDrehung300(benchmark::State& state) {
  const PixmapPtr page = TestPages().grey;
  for (auto _ : state) benchmark::DoNotOptimize(SkewCorrect(kSkew, page).get());
}
BENCHMARK(BM_KorrigiereDrehung300)->Unit(benchmark::kMillisecond);

void BM_Contrast300(benchmark::State& state) {
  const PixmapPtr page = TestPages().grey;
  for (auto _ : state) benchmark::DoNotOptimize(ClearPixmapFrom(*page, 255, 40, 200).get());
}
BENCHMARK(BM_Contrast300)->Unit(benchmark::kMillisecond);

void BM_SmoothResize3_300(benchmark::State& state) {
  const PixmapPtr page = TestPages().grey;
  for (auto _ : state) benchmark::DoNotOptimize(BoxReduce(*page, 3).get());
}
BENCHMARK(BM_SmoothResize3_300)->Unit(benchmark::kMillisecond);

// One line picture as the saving thread writes it (temporary name, then renamed).
void BM_SavePngLine(benchmark::State& state) {
  const PixmapPtr page = ClearPixmapFrom(*TestPages().grey, 255, 40, 200);
  const PixmapPtr line = page->Window(0, 600, 2480, 400)->Copy();
  const std::string file = TestPages().project + "zeile1A.png";
  for (auto _ : state)
    if (!SpeicherePngSicher(*line, file)) state.SkipWithError("not written");
  state.SetLabel(std::to_string(line->width) + "x" + std::to_string(line->height));
}
BENCHMARK(BM_SavePngLine)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
