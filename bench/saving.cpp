#include "imaging/saving.h"

#include <benchmark/benchmark.h>
#include <png.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/synthetic_page.h"
#include "imaging/pipeline.h"
#include "imaging/state.h"
#include "imaging/vorschau.h"
#include "model/globals.h"
#include "model/progress.h"
#include "model/records.h"
#include "model/settings.h"

// The whole-project run as the user starts it, with the saving thread writing every line
// picture into a temporary project folder: 26 (and 5) copies of one generated 300-dpi grey
// page with six staff systems. Counters: "computed" (ms until the driver has computed the
// last page), "until_saved" (ms until the last picture is on disk) and "peak_MB" (the
// process's peak resident memory during the run).

namespace {

namespace fs = std::filesystem;

// Writes the page as a scanner stores it: 8-bit grey.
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

// The peak resident memory since the last reset, in MB (Linux: VmHWM).
double PeakMB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// A project of n copies of one generated page, each with the page's six lines, in a fresh
// temporary folder. The folder is removed at exit.
void MacheProjekt(int n) {
  static const std::string pfad = [] {
    const std::string p =
        (fs::temp_directory_path() / ("velmora_saving_" + std::to_string(::getpid()))).string() +
        "/";
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(fs::temp_directory_path() / ("velmora_saving_" + std::to_string(::getpid())),
                     ec);
    });
    return p;
  }();
  std::error_code ec;
  fs::remove_all(pfad, ec);
  fs::create_directories(pfad + "part");
  ProjektPfad = pfad;
  SeitenPrefix = "Seite";
  SeitenExt = ".png";
  TSeitenInfo::MaxSeiten = n;
  TZeile::GesamtListe.clear();
  const fixtures::SyntheticPage page = fixtures::MakeSyntheticPage();
  WriteGreyPng(*page.pixmap, ScanPfad(1));
  for (int s = 1; s <= n; ++s) {
    if (s > 1) fs::copy_file(ScanPfad(1), ScanPfad(s));
    auto seite = std::make_shared<TSeitenInfo>();
    seite->ID = s;
    seite->SchwarzPunkt = 40;
    seite->WeissPunkt = 200;
    seite->MainRect = std::make_shared<TRect>();
    seite->MainRect->Set(0, 0, 0, 0);
    seite->ClearRects = std::make_shared<std::vector<std::string>>();
    TSeitenInfo::Seite[size_t(s)] = seite;
    const auto& sys = page.systems;
    for (size_t i = 0; i < sys.size(); ++i) {
      auto z = std::make_shared<TZeile>();
      z->ID = ZeilenIDAusNummer(s, int(i) + 1);
      z->Start = sys[i].top;
      z->Ende = sys[i].bottom;
      z->Top = i == 0 ? sys[i].top / 2 : (sys[i - 1].bottom + sys[i].top) / 2;
      z->Bottom =
          i + 1 < sys.size() ? (sys[i].bottom + sys[i + 1].top) / 2 : page.pixmap->height - 2;
      z->KuerzenFeld[1]->Set(15, -(z->Start - z->Top) / 2, 100, (z->Start - z->Top) / 3);
      z->KuerzenFeld[2]->Set(15, (z->Ende - z->Start) / 2 - 10, 100, 20);
      z->KuerzenFeld[3]->Set(15, z->Ende - z->Start + 20, 100, 30);
      TZeile::GesamtListe.push_back(z);
    }
    seite->AnzahlZeilen = int(sys.size());
  }
  for (size_t s = size_t(n) + 1; s < size_t(TSeitenInfo::kSlots); ++s)
    TSeitenInfo::Seite[s] = nullptr;
  ProjektIni->Set("General", "Konzentration", "100");
  AktSeite = 1;
  Stufe = 0;
}

void Recompute(benchmark::State& state, int seiten) {
  MacheProjekt(seiten);
  ProgressWaiter = [] {};
  StarteSpeicherThread();
  double berechnet = 0, gespeichert = 0, peak = 0;
  using Uhr = std::chrono::steady_clock;
  for (auto _ : state) {
    ResetPeak();
    const auto start = Uhr::now();
    TSeitenInfo::AlleSeitenNoetig(2);
    ErzeugeVorschau(2);
    while (VorschauSeite <= TSeitenInfo::MaxSeiten) ErzeugeVorschau(0);
    const auto fertig = Uhr::now();
    while (TSaving::Liste.Count() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto ende = Uhr::now();
    state.SetIterationTime(std::chrono::duration<double>(ende - start).count());
    berechnet += std::chrono::duration<double, std::milli>(fertig - start).count();
    gespeichert += std::chrono::duration<double, std::milli>(ende - start).count();
    peak = std::max(peak, PeakMB());
    ArbeitsBild = AnzeigeBild = nullptr;
  }
  StoppeSpeicherThread();
  const double n = double(state.iterations());
  state.counters["computed"] = berechnet / n;
  state.counters["until_saved"] = gespeichert / n;
  state.counters["ratio"] = gespeichert / std::max(berechnet, 1.0);
  state.counters["peak_MB"] = peak;
  state.SetLabel(std::to_string(seiten) + " pages, 6 lines each");
}

void BM_RecomputeProject5(benchmark::State& state) { Recompute(state, 5); }
void BM_RecomputeProject26(benchmark::State& state) { Recompute(state, 26); }

BENCHMARK(BM_RecomputeProject5)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_RecomputeProject26)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
