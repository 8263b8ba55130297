#include "pdf/pdf.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "fixtures/synthetic_page.h"
#include "imaging/state.h"
#include "imaging/temp_dir.h"
#include "model/globals.h"
#include "model/records.h"
#include "pdf/document.h"
#include "pdf/pdf_testprojekt.h"
#include "pdf/sequenz.h"
#include "platform/core/files.h"
#include "platform/core/services.h"

// The two PDF writers at quality 1 on generated 300-dpi material, saving to a temporary
// file; the progress wait is the no-op of the layers below the shell.

namespace {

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

void BM_PdfFromLines54(benchmark::State& state) {
  testimg::TempDir ordner;
  pdftest::LeeresProjekt(ordner.Str(), 9);
  std::filesystem::create_directories(ordner.Str() + "part");
  for (int p = 1; p <= 9; ++p) {
    fixtures::PageSpec vorgabe;
    vorgabe.seed = uint32_t(p);
    vorgabe.systems = 6;
    const fixtures::SyntheticPage seite = fixtures::MakeSyntheticPage(vorgabe);
    pdftest::NeueSeite(p, seite.pixmap->width, seite.pixmap->height);
    SchneideZeilen(seite, p, ordner.Str());
  }
  Document::ZeigeFenster = Document::FUER_ZEILEN;
  Document::FillSeitenBalken("1 - 9");
  const std::string datei = ordner.Str() + "zeilen.pdf";
  for (auto _ : state)
    if (ErstellePDFausZeilen(datei) != PdfErgebnis::Geschrieben) state.SkipWithError("no PDF");
  state.counters["pdf_bytes"] = double(FileByteSize(datei));
  state.counters["lines"] = double(TSeitenInfo::PDF_Sequenz.size());
}
BENCHMARK(BM_PdfFromLines54)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PdfFromPages9(benchmark::State& state) {
  testimg::TempDir ordner;
  pdftest::SeitenProjekt(ordner.Str(), 9, 300);
  Document::ZeigeFenster = Document::FUER_SEITEN;
  Document::FillSeitenBalken("1 - 9");
  const std::string datei = ordner.Str() + "seiten.pdf";
  for (auto _ : state)
    if (ErstellePDFausSeiten(datei) != PdfErgebnis::Geschrieben) state.SkipWithError("no PDF");
  state.counters["pdf_bytes"] = double(FileByteSize(datei));
  ArbeitsBild = AnzeigeBild = nullptr;
}
BENCHMARK(BM_PdfFromPages9)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
