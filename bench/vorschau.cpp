#include "imaging/vorschau.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_hilfen.h"
#include "fixtures/synthetic_page.h"
#include "imaging/pipeline.h"
#include "imaging/scan_prefetch.h"
#include "imaging/state.h"
#include "imaging/temp_dir.h"
#include "model/globals.h"
#include "model/progress.h"
#include "model/records.h"

// Opening a project of large pages: the thumbnails of 26 generated 550-dpi A4 pages (8-bit
// grey PNG scans, each trimmed and skew-corrected as an edited page is), built through the
// driver as the idle view builds them. Reports the peak resident memory of the run (peak_MB).

namespace {

namespace fs = std::filesystem;

constexpr int kSeiten = 26;
constexpr int kDpi = 550;  // A4 at 550 dpi: 4547 x 6431 pixels, 117 MB at 4 bytes a pixel
constexpr int kSkew = 40;

struct Projekt {
  std::string pfad;
  int w = 0, h = 0;
};

const Projekt& TestProjekt() {
  static const testimg::TempDir ordner;  // removed at exit, after the project
  static Projekt pr = [] {
    Projekt p;
    p.pfad = ordner.Str();
    fixtures::PageSpec vorgabe;
    vorgabe.skewPixels = kSkew;
    vorgabe.dpi = kDpi;
    const PixmapPtr seite = fixtures::MakeSyntheticPage(vorgabe).pixmap;
    p.w = seite->width, p.h = seite->height;
    benchhilfen::WriteScannerPng(*seite, p.pfad + "Seite1.png");
    for (int n = 2; n <= kSeiten; ++n)
      fs::copy_file(p.pfad + "Seite1.png", p.pfad + "Seite" + std::to_string(n) + ".png");
    return p;
  }();
  return pr;
}

void SetUpProject() {
  const Projekt& p = TestProjekt();
  ProjektPfad = p.pfad;
  SeitenPrefix = "Seite";
  SeitenExt = ".png";
  TSeitenInfo::MaxSeiten = kSeiten;
  for (int n = 1; n <= kSeiten; ++n) {
    auto s = std::make_shared<TSeitenInfo>();
    s->ID = n;
    s->SchwarzPunkt = 40;
    s->WeissPunkt = 200;
    s->HandWinkel = kSkew;
    s->MainRect = std::make_shared<TRect>();
    s->MainRect->Set(30, 40, p.w - 70, p.h - 90);
    s->ClearRects = std::make_shared<std::vector<std::string>>(
        std::vector<std::string>{"0,0,400,120", "100,3000,600,200"});
    s->AktualisierungNoetig = 1;
    TSeitenInfo::Seite[size_t(n)] = s;
  }
}

void BM_Vorschaubilder26(benchmark::State& state) {
  TestProjekt();
  ProgressWaiter = [] {};
  double peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    SetUpProject();
    LeereBilder();
    benchhilfen::ResetPeak();
    state.ResumeTiming();
    ErzeugeVorschau(1);
    while (VorschauSeite <= TSeitenInfo::MaxSeiten) ErzeugeVorschau(0);
    state.PauseTiming();
    peak = std::max(peak, benchhilfen::StatusMB("VmHWM"));
    state.ResumeTiming();
  }
  state.counters["peak_MB"] = peak;
  state.SetLabel(std::to_string(kSeiten) + " pages " + std::to_string(TestProjekt().w) + "x" +
                 std::to_string(TestProjekt().h));
}
BENCHMARK(BM_Vorschaubilder26)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
