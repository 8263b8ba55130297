#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_hilfen.h"
#include "fixtures/synthetic_page.h"
#include "imaging/konzentration.h"
#include "imaging/kuerzen.h"
#include "imaging/pipeline.h"
#include "imaging/saving.h"
#include "imaging/state.h"
#include "imaging/temp_dir.h"
#include "imaging/vorschau.h"
#include "imaging/zeilen_schneiden.h"
#include "model/globals.h"
#include "model/progress.h"
#include "model/records.h"
#include "model/settings.h"

// The line work on generated 300-dpi A4 pages with six staff systems: cutting a page's
// lines, shortening one line, compacting it, and recomputing a ten-page project through the
// driver. The saving queue is emptied after every run (nothing is written).

namespace {

namespace fs = std::filesystem;

constexpr int kSeiten = 10;

// A project of ten generated pages (different seeds), each with its six lines, in a
// temporary folder; page 1's finished picture is kept for the single-step benchmarks.
struct Projekt {
  std::string pfad;
  PixmapPtr fertig;  // page 1 after contrast
};

const Projekt& TestProjekt() {
  static const testimg::TempDir ordner;  // removed at exit, after the project
  static Projekt pr = [] {
    Projekt p;
    p.pfad = ordner.Str();
    fs::create_directories(p.pfad + "part");
    ProjektPfad = p.pfad;
    SeitenPrefix = "Seite";
    SeitenExt = ".png";
    TSeitenInfo::MaxSeiten = kSeiten;
    TZeile::GesamtListe.clear();
    for (int n = 1; n <= kSeiten; ++n) {
      fixtures::PageSpec vorgabe;
      vorgabe.seed = uint32_t(n);
      const fixtures::SyntheticPage page = fixtures::MakeSyntheticPage(vorgabe);
      benchhilfen::WriteScannerPng(*page.pixmap, ScanPfad(n));
      benchhilfen::SeiteMitZeilen(n, page);
    }
    ProjektIni->Set("General", "Konzentration", "100");
    AktSeite = 1;
    DoTheSteps(3, 3);
    p.fertig = ArbeitsBild;
    return p;
  }();
  return pr;
}

// Page 1's line 1C as cut (the cut picture that shortening starts from).
PixmapPtr GeschnitteneZeile(TZeile& z) {
  const Projekt& p = TestProjekt();
  z = *TZeile::Element("1C");
  TZeilenSchnitt s = SchneideZeile(*p.fertig, z, 0);
  z.OffsetY = s.OffsetY;
  return s.Bild;
}

void BM_CutLines300(benchmark::State& state) {
  const Projekt& p = TestProjekt();
  AktSeite = 1;
  Stufe = 0;
  for (auto _ : state) {
    AddContents(p.fertig);  // cut, shorten (three bands, compaction 100%), small copy
    LeereSpeicherListe();
  }
  state.SetLabel(std::to_string(TSeitenInfo::Seite[1]->AnzahlZeilen) + " lines of " +
                 std::to_string(p.fertig->width) + "x" + std::to_string(p.fertig->height));
}
BENCHMARK(BM_CutLines300)->Unit(benchmark::kMillisecond);

void BM_BeschneideZeile(benchmark::State& state) {
  TZeile z;
  const PixmapPtr line = GeschnitteneZeile(z);
  for (auto _ : state) {
    benchmark::DoNotOptimize(BeschneideZeileJetzt(z, line).get());
    LeereSpeicherListe();
  }
  state.SetLabel(std::to_string(line->width) + "x" + std::to_string(line->height));
}
BENCHMARK(BM_BeschneideZeile)->Unit(benchmark::kMillisecond);

void BM_Compaction(benchmark::State& state) {
  TZeile z;
  const PixmapPtr line = GeschnitteneZeile(z);
  const int schmal = TSeitenInfo::SmallOderBiggestWeit(1);
  int breite = 0;
  for (auto _ : state) breite = Konzentration::Konzentriere(*line, 75, schmal)->width;
  state.SetLabel(std::to_string(line->width) + "x" + std::to_string(line->height) + " -> " +
                 std::to_string(breite));
}
BENCHMARK(BM_Compaction)->Unit(benchmark::kMillisecond);

void BM_RecomputeProject10(benchmark::State& state) {
  TestProjekt();
  ProgressWaiter = [] {};
  Stufe = 0;
  for (auto _ : state) {
    TSeitenInfo::AlleSeitenNoetig(2);
    ErzeugeVorschau(2);
    while (VorschauSeite <= TSeitenInfo::MaxSeiten) ErzeugeVorschau(0);
    LeereSpeicherListe();
  }
  state.SetLabel(std::to_string(kSeiten) + " pages, 6 lines each");
}
BENCHMARK(BM_RecomputeProject10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
