#include "pdf/pdf.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench_hilfen.h"
#include "fixtures/synthetic_page.h"
#include "imaging/pipeline.h"
#include "imaging/state.h"
#include "imaging/temp_dir.h"
#include "model/globals.h"
#include "model/records.h"
#include "pdf/document.h"
#include "pdf/pdf_testprojekt.h"
#include "pdf/sequenz.h"
#include "pdf/ueberdeckung.h"
#include "platform/core/files.h"
#include "platform/core/services.h"

// The two PDF writers at quality 1 on generated 300-dpi material, saving to a temporary
// file; the progress wait is the no-op of the layers below the shell. Each also reports the
// resident memory before the writer starts (after the material is made, freed memory given
// back) and its peak while the writer runs, in MB, from the first run.

namespace {

// Runs the writer, the first time with the memory counters.
template <class Schreiber>
void MitSpeicher(benchmark::State& state, Schreiber schreibe) {
  bool gemessen = false;
  for (auto _ : state) {
    if (!gemessen) {
      state.PauseTiming();
      malloc_trim(0);
      const double vorher = benchhilfen::StatusMB("VmRSS");
      benchhilfen::ResetPeak();
      state.ResumeTiming();
      if (!schreibe()) state.SkipWithError("no PDF");
      state.PauseTiming();
      const double spitze = benchhilfen::StatusMB("VmHWM");
      state.counters["rss_before_MB"] = vorher;
      state.counters["peak_MB"] = spitze;
      state.counters["peak_over_before"] = vorher > 0 ? spitze / vorher : 0;
      gemessen = true;
      state.ResumeTiming();
    } else if (!schreibe()) {
      state.SkipWithError("no PDF");
    }
  }
}

// The systems of a generated page cut out as shortened lines do: a band around each staff
// system, white made transparent white.
void SchneideZeilen(const fixtures::SyntheticPage& seite, int p, const std::string& ordner) {
  const int breite = seite.pixmap->width - seite.pixmap->width % 4;
  for (size_t k = 0; k < seite.systems.size(); ++k) {
    const int oben = std::max(0, seite.systems[k].top - 60);
    const int unten = std::min(seite.pixmap->height, seite.systems[k].bottom + 60);
    PixmapPtr zeile = seite.pixmap->Window(0, oben, breite, unten - oben)->Copy();
    for (int y = 0; y < zeile->height; ++y) {
      uint32_t* row = zeile->Row32(y);
      for (int x = 0; x < zeile->width; ++x)
        if ((row[x] & 0xFF) > 200) row[x] = 0x00FFFFFFu;
    }
    auto z = std::make_shared<TZeile>();
    z->ID = std::to_string(p) + char('A' + k);
    z->FileBreit = zeile->width;
    z->OffsetKurz = seite.systems[k].top - oben;
    TZeile::GesamtListe.push_back(z);
    SavePixmapPng(*zeile, ordner + "part/kurz" + z->ID + ".png", 1);
  }
}

void PdfFromLines(benchmark::State& state, int seiten, const std::string& plaetze = "") {
  testimg::TempDir ordner;
  pdftest::LeeresProjekt(ordner.Str(), seiten);
  if (!plaetze.empty()) Document::TrenneAlleZeilenProSeite(plaetze);
  std::filesystem::create_directories(ordner.Str() + "part");
  for (int p = 1; p <= seiten; ++p) {
    fixtures::PageSpec vorgabe;
    vorgabe.seed = uint32_t(p);
    vorgabe.systems = 6;
    const fixtures::SyntheticPage seite = fixtures::MakeSyntheticPage(vorgabe);
    pdftest::NeueSeite(p, seite.pixmap->width, seite.pixmap->height);
    SchneideZeilen(seite, p, ordner.Str());
  }
  Document::ZeigeFenster = Document::FUER_ZEILEN;
  Document::FillSeitenBalken("1 - " + std::to_string(seiten));
  const std::string datei = ordner.Str() + "zeilen.pdf";
  MitSpeicher(state, [&] { return ErstellePDFausZeilen(datei) == PdfErgebnis::Geschrieben; });
  state.counters["pdf_bytes"] = double(FileByteSize(datei));
  state.counters["lines"] = double(TSeitenInfo::PDF_Sequenz.size());
}

void PdfFromPages(benchmark::State& state, int seiten) {
  testimg::TempDir ordner;
  pdftest::SeitenProjekt(ordner.Str(), seiten, 300);
  Document::ZeigeFenster = Document::FUER_SEITEN;
  Document::FillSeitenBalken("1 - " + std::to_string(seiten));
  // A page derived before, as when the user has looked at one.
  AktSeite = 1;
  DoTheSteps(3, 3);
  const std::string datei = ordner.Str() + "seiten.pdf";
  MitSpeicher(state, [&] { return ErstellePDFausSeiten(datei) == PdfErgebnis::Geschrieben; });
  state.counters["pdf_bytes"] = double(FileByteSize(datei));
  ArbeitsBild = AnzeigeBild = nullptr;
}

void BM_PdfFromLines54(benchmark::State& state) { PdfFromLines(state, 9); }
BENCHMARK(BM_PdfFromLines54)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PdfFromPages9(benchmark::State& state) { PdfFromPages(state, 9); }
BENCHMARK(BM_PdfFromPages9)->Unit(benchmark::kMillisecond)->UseRealTime();

// A project of ten pages, for the memory a PDF of that size needs: from lines all sixty
// lines on nine sheets of seven slots; from pages the first nine entries, the most sheets a
// PDF from pages has.
void BM_PdfFromLines60(benchmark::State& state) { PdfFromLines(state, 10, "7,7,7,7,7,7,7,7,7"); }
BENCHMARK(BM_PdfFromLines60)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PdfFromPages10(benchmark::State& state) { PdfFromPages(state, 10); }
BENCHMARK(BM_PdfFromPages10)->Unit(benchmark::kMillisecond)->UseRealTime();

// Where the ink of the six lines of a 300-dpi page lands on an A4 sheet at six per sheet, and
// the judgement of that sheet: what the PDF from lines adds to each sheet it draws.
void BM_TintenSpurSechsZeilen(benchmark::State& state) {
  testimg::TempDir ordner;
  pdftest::LeeresProjekt(ordner.Str(), 1);
  std::filesystem::create_directories(ordner.Str() + "part");
  const fixtures::SyntheticPage seite = fixtures::MakeSyntheticPage({});
  SchneideZeilen(seite, 1, ordner.Str());
  std::vector<PixmapPtr> bilder;
  for (const TZeilePtr& z : TZeile::GesamtListe)
    bilder.push_back(LoadPixmapFromUrl(ordner.Str() + "part/kurz" + z->ID + ".png"));
  const double skala = 567.0 / seite.pixmap->width;
  for (auto _ : state) {
    std::vector<TTintenSpur> spuren;
    for (size_t k = 0; k < bilder.size(); ++k) {
      const double h = bilder[k]->height * skala;
      spuren.push_back(TintenSpur("1A", *bilder[k], bilder[k]->width, bilder[k]->height, 14,
                                  827 - 132.0 * double(k) - h, bilder[k]->width * skala, h, 595,
                                  841));
    }
    benchmark::DoNotOptimize(PruefeBlatt(spuren));
  }
  state.counters["lines"] = double(bilder.size());
}
BENCHMARK(BM_TintenSpurSechsZeilen)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
