#include "imaging/vorschau.h"

#include <benchmark/benchmark.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fixtures/synthetic_page.h"
#include "imaging/pipeline.h"
#include "imaging/scan_prefetch.h"
#include "imaging/state.h"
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

void WriteGreyPng(const TPixmap& page, const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(p);
  png_init_io(p, f);
  png_set_IHDR(p, info, png_uint_32(page.width), png_uint_32(page.height), 8, PNG_COLOR_TYPE_GRAY,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(p, info);
  std::vector<uint8_t> row(size_t(page.width));
  for (int y = 0; y < page.height; ++y) {
    const uint32_t* src = page.Row32(y);
    for (int x = 0; x < page.width; ++x) row[size_t(x)] = uint8_t(src[x]);
    png_write_row(p, row.data());
  }
  png_write_end(p, nullptr);
  png_destroy_write_struct(&p, &info);
  std::fclose(f);
}

struct Projekt {
  std::string pfad;
  int w = 0, h = 0;
};

const Projekt& TestProjekt() {
  static Projekt pr = [] {
    Projekt p;
    p.pfad =
        (fs::temp_directory_path() / ("velmora_vorschau_" + std::to_string(::getpid()))).string() +
        "/";
    fs::create_directories(p.pfad);
    fixtures::PageSpec vorgabe;
    vorgabe.skewPixels = kSkew;
    vorgabe.dpi = kDpi;
    const PixmapPtr seite = fixtures::MakeSyntheticPage(vorgabe).pixmap;
    p.w = seite->width, p.h = seite->height;
    WriteGreyPng(*seite, p.pfad + "Seite1.png");
    for (int n = 2; n <= kSeiten; ++n)
      fs::copy_file(p.pfad + "Seite1.png", p.pfad + "Seite" + std::to_string(n) + ".png");
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(TestProjekt().pfad, ec);
    });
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

// Peak resident memory since the last reset, in bytes (VmHWM); the reset (clear_refs 5)
// makes the peak the current resident size.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }
double PeakBytes() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) * 1024.0;
  return 0;
}

void BM_Vorschaubilder26(benchmark::State& state) {
  TestProjekt();
  ProgressWaiter = [] {};
  double peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    SetUpProject();
    LeereBilder();
    ResetPeak();
    state.ResumeTiming();
    ErzeugeVorschau(1);
    while (VorschauSeite <= TSeitenInfo::MaxSeiten) ErzeugeVorschau(0);
    state.PauseTiming();
    peak = std::max(peak, PeakBytes());
    state.ResumeTiming();
  }
  state.counters["peak_MB"] = peak / 1048576.0;
  state.SetLabel(std::to_string(kSeiten) + " pages " + std::to_string(TestProjekt().w) + "x" +
                 std::to_string(TestProjekt().h));
}
BENCHMARK(BM_Vorschaubilder26)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
