#include "imaging/saving.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_hilfen.h"
#include "fixtures/synthetic_page.h"
#include "imaging/pipeline.h"
#include "imaging/state.h"
#include "imaging/temp_dir.h"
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

// A project of n copies of one generated page, each with the page's six lines, in a fresh
// temporary folder. The folder is removed at exit.
void MacheProjekt(int n) {
  static const testimg::TempDir ordner;  // removed at exit, after the project
  const std::string pfad = ordner.Str();
  std::error_code ec;
  fs::remove_all(pfad, ec);
  fs::create_directories(pfad + "part");
  ProjektPfad = pfad;
  SeitenPrefix = "Seite";
  SeitenExt = ".png";
  TSeitenInfo::MaxSeiten = n;
  TZeile::GesamtListe.clear();
  const fixtures::SyntheticPage page = fixtures::MakeSyntheticPage();
  benchhilfen::WriteScannerPng(*page.pixmap, ScanPfad(1));
  for (int s = 1; s <= n; ++s) {
    if (s > 1) fs::copy_file(ScanPfad(1), ScanPfad(s));
    benchhilfen::SeiteMitZeilen(s, page);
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
    benchhilfen::ResetPeak();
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
    peak = std::max(peak, benchhilfen::StatusMB("VmHWM"));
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
