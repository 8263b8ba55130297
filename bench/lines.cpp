#include <benchmark/benchmark.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/synthetic_page.h"
#include "imaging/konzentration.h"
#include "imaging/kuerzen.h"
#include "imaging/pipeline.h"
#include "imaging/saving.h"
#include "imaging/state.h"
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

// A project of ten generated pages (different seeds), each with its six lines, in a
// temporary folder; page 1's finished picture is kept for the single-step benchmarks.
struct Projekt {
  std::string pfad;
  PixmapPtr fertig;  // page 1 after contrast
};

const Projekt& TestProjekt() {
  static Projekt pr = [] {
    Projekt p;
    p.pfad =
        (fs::temp_directory_path() / ("velmora_lines_" + std::to_string(::getpid()))).string() +
        "/";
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
      WriteGreyPng(*page.pixmap, ScanPfad(n));
      auto s = std::make_shared<TSeitenInfo>();
      s->ID = n;
      s->SchwarzPunkt = 40;
      s->WeissPunkt = 200;
      s->MainRect = std::make_shared<TRect>();
      s->MainRect->Set(0, 0, 0, 0);
      s->ClearRects = std::make_shared<std::vector<std::string>>();
      TSeitenInfo::Seite[size_t(n)] = s;
      // Lines: each system with the cut limits half-way to its neighbours.
      const auto& sys = page.systems;
      for (size_t i = 0; i < sys.size(); ++i) {
        auto z = std::make_shared<TZeile>();
        z->ID = ZeilenIDAusNummer(n, int(i) + 1);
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
      s->AnzahlZeilen = int(sys.size());
    }
    ProjektIni->Set("General", "Konzentration", "100");
    AktSeite = 1;
    DoTheSteps(3, 3);
    p.fertig = ArbeitsBild;
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(TestProjekt().pfad, ec);
    });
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
