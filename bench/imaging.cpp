#include <benchmark/benchmark.h>
#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_hilfen.h"
#include "fixtures/synthetic_page.h"
#include "imaging/contrast.h"
#include "imaging/pipeline.h"
#include "imaging/rahmen.h"
#include "imaging/resize.h"
#include "imaging/saving.h"
#include "imaging/skew.h"
#include "imaging/state.h"
#include "imaging/temp_dir.h"
#include "model/globals.h"
#include "model/records.h"

// The page pipeline on a 300-dpi A4 page, grey and black-and-white (a 1-bit PNG and a Group 4
// TIFF), each beside the loading of its scan alone. The pages are the generated ones stored
// as a scanner stores them, or the first grey, the first black-and-white and the first
// black-and-white TIFF scan of the folder that the environment variable BENCH_SCANS names.

namespace {

namespace fs = std::filesystem;

constexpr int kSkew = 40;

struct Page {
  PixmapPtr pixmap;  // as loaded, for the single-step benchmarks
  std::string ext;   // SeitenExt of its scan file in the project folder
};

struct Pages {
  Page grey, bw, bwTiff;
  std::string project;  // folder holding Seite1 (grey), Seite2 and Seite3 (black and white)
  std::string source = "generated";
};

std::string ScanName(const std::string& project, int n, const std::string& ext) {
  return project + "Seite" + std::to_string(n) + ext;
}

// The first scan of the folder of the kind asked (255 grey, 2 black and white), copied
// into the project as page n; only TIFF files when `tiff` is set.
Page FromScans(const char* folder, int kind, const std::string& project, int n, bool tiff = false) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  for (const auto& f : files) {
    const std::string ext = f.extension().string();
    if (ext != ".png" && ext != ".tif" && ext != ".tiff") continue;
    if (tiff && ext == ".png") continue;
    if (auto pic = LadeScan(f.string()); pic && IstGraustufenBild(*pic) == kind) {
      fs::copy_file(f, ScanName(project, n, ext), fs::copy_options::overwrite_existing, ec);
      return {pic, ext};
    }
  }
  return {};
}

Page Generated(bool blackWhite, const std::string& project, int n, bool tiff = false) {
  fixtures::PageSpec vorgabe;
  vorgabe.skewPixels = kSkew;
  vorgabe.blackWhite = blackWhite;
  const std::string ext = tiff ? ".tif" : ".png";
  const std::string file = ScanName(project, n, ext);
  const PixmapPtr page = fixtures::MakeSyntheticPage(vorgabe).pixmap;
  if (tiff)
    benchhilfen::WriteG4Tiff(*page, file);
  else
    benchhilfen::WriteScannerPng(*page, file, blackWhite);
  return {LadeScan(file), ext};
}

const Pages& TestPages() {
  static const testimg::TempDir ordner;  // removed at exit, after the project
  static Pages pages = [] {
    Pages p;
    p.project = ordner.Str();
    if (const char* scans = std::getenv("BENCH_SCANS"); scans && *scans) {
      p.grey = FromScans(scans, 255, p.project, 1);
      p.bw = FromScans(scans, 2, p.project, 2);
      p.bwTiff = FromScans(scans, 2, p.project, 3, true);
      p.source = scans;
    }
    if (!p.grey.pixmap) p.grey = Generated(false, p.project, 1);
    if (!p.bw.pixmap) p.bw = Generated(true, p.project, 2);
    if (!p.bwTiff.pixmap) p.bwTiff = Generated(true, p.project, 3, true);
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

void BM_DoTheStepsBWG4_300(benchmark::State& state) { RunPipeline(state, 3, TestPages().bwTiff); }
BENCHMARK(BM_DoTheStepsBWG4_300)->Unit(benchmark::kMillisecond);

// Loading a scan alone, the yardstick of the pipelines above.
void LoadPage(benchmark::State& state, int n, const Page& p) {
  const std::string file = ScanName(TestPages().project, n, p.ext);
  for (auto _ : state) benchmark::DoNotOptimize(LadeScan(file).get());
}
void BM_LadeScan300(benchmark::State& state) { LoadPage(state, 1, TestPages().grey); }
BENCHMARK(BM_LadeScan300)->Unit(benchmark::kMillisecond);
void BM_LadeScanBW300(benchmark::State& state) { LoadPage(state, 2, TestPages().bw); }
BENCHMARK(BM_LadeScanBW300)->Unit(benchmark::kMillisecond);
void BM_LadeScanBWG4_300(benchmark::State& state) { LoadPage(state, 3, TestPages().bwTiff); }
BENCHMARK(BM_LadeScanBWG4_300)->Unit(benchmark::kMillisecond);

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

// The rough crop's frame on the black-and-white page: the margin rule alone (0), and grown
// so that it cuts no mark (1), with a stem reaching 60 pixels out of the rule's lower margin
// so that the fill through the margin runs.
void BM_RahmenBW300(benchmark::State& state) {
  PixmapPtr page = TestPages().bw.pixmap->Convert(PF_RGBA8888);
  if (page->pitch != 4 * page->width) {
    state.SkipWithError("rows not packed");
    return;
  }
  auto* px = reinterpret_cast<uint32_t*>(page->pixels);
  const auto regel = Tools::FindeRahmen(px, page->width, page->height);
  const int unten = regel[1] + regel[3];
  for (int y = std::max(unten - 40, 0); y < std::min(unten + 60, page->height); ++y)
    for (int x = page->width / 2; x < page->width / 2 + 3; ++x)
      px[int64_t(y) * page->width + x] = Tools::kSchwarz;
  std::array<int, 4> r{};
  for (auto _ : state) {
    r = Tools::FindeRahmen(px, page->width, page->height);
    if (state.range(0)) r = Tools::RahmenUmGanzeZeichen(px, page->width, page->height, r);
    benchmark::DoNotOptimize(r);
  }
  state.SetLabel(std::to_string(page->width) + "x" + std::to_string(page->height) + ", frame " +
                 std::to_string(r[2]) + "x" + std::to_string(r[3]));
}
BENCHMARK(BM_RahmenBW300)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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
    benchhilfen::WriteScannerPng(*page, ScanName(TestPages().project, 3, ".png"), false);
    p = {page, ".png"};
  }
  SetUpPage(3, p);
  TSeitenInfo::Seite[3]->Muss180Grad = TSeitenInfo::Seite[3]->Muss90Grad = int(state.range(0));
  const std::string label =
      std::to_string(p.pixmap->width) + "x" + std::to_string(p.pixmap->height) + " grey png";
  p.pixmap = nullptr;
  const double before = benchhilfen::StatusMB("VmRSS");
  benchhilfen::ResetPeak();
  for (auto _ : state) {
    if (!DoTheSteps(3, 3)) state.SkipWithError("scan not loaded");
    benchmark::DoNotOptimize(ArbeitsBild.get());
  }
  ArbeitsBild = AnzeigeBild = nullptr;
  state.counters["peak_MB"] = benchhilfen::StatusMB("VmHWM");
  state.counters["before_MB"] = before;
  state.SetLabel(label);
}
BENCHMARK(BM_DoTheStepsLargestScan)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
