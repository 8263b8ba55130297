#pragma once

// A generated project on disk for the PDF writers: line pictures ("part/kurz" + ID + ".png")
// or page scans ("Seite" + n + ".png"), with the records that a computed project holds.

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/synthetic_page.h"
#include "imaging/state.h"
#include "imaging/temp_dir.h"
#include "model/globals.h"
#include "model/records.h"
#include "model/settings.h"
#include "pdf/document.h"
#include "platform/core/pixmap.h"

namespace pdftest {

// A shortened line: transparent white with a five-line staff around row `mitte`, in black.
inline PixmapPtr Zeilenbild(int w, int h, int mitte) {
  PixmapPtr p = TPixmap::Make(w, h, PF_RGBA8888);
  for (int y = 0; y < h; ++y) {
    uint32_t* row = p->Row32(y);
    const bool linie = (y - mitte) % 4 == 0 && y >= mitte - 8 && y <= mitte + 8;
    for (int x = 0; x < w; ++x) row[x] = linie || x % 97 == 0 ? 0xFF000000u : 0x00FFFFFFu;
  }
  return p;
}

// A line of printed music, `w` x `h`: staves of five black lines (2 pixels thick, 6 apart)
// whose top rows are `staves`, with a few note heads and stems, on `papier` (mottled by a few
// grey levels when it is not white). A page number, when `seitenzahl` > 0, stands near the
// bottom right corner, its top at that row; a scanner's dark edge, when `rand` > 0, runs down
// the first `rand` columns.
inline PixmapPtr Systemzeile(int w, int h, const std::vector<int>& staves,
                             uint32_t papier = 0x00FFFFFFu, int seitenzahl = 0, int rand = 0) {
  PixmapPtr p = TPixmap::Make(w, h, PF_RGBA8888);
  const bool weiss = (papier & 0xFFFFFFu) == 0xFFFFFFu;
  uint32_t zufall = 12345;
  for (int y = 0; y < h; ++y) {
    uint32_t* row = p->Row32(y);
    for (int x = 0; x < w; ++x) {
      zufall = zufall * 1103515245u + 12345u;
      const uint32_t g = (papier & 0xFF) - (weiss ? 0 : (zufall >> 16) % 5);
      row[x] = weiss ? papier : 0xFF000000u | g * 0x010101u;
    }
  }
  auto schwarz = [&](int x0, int y0, int bw, int bh) {
    for (int y = std::max(y0, 0); y < std::min(y0 + bh, h); ++y)
      for (int x = std::max(x0, 0); x < std::min(x0 + bw, w); ++x) p->Row32(y)[x] = 0xFF000000u;
  };
  for (const int top : staves) {
    for (int k = 0; k < 5; ++k) schwarz(10, top + 6 * k, w - 20, 2);
    for (int x = 40, n = 0; x + 8 < w - 10; x += 37, ++n) {
      const int kopf = top + (n * 7) % 24;  // heads on lines and spaces
      schwarz(x, kopf, 7, 5);
      schwarz(x + 6, kopf - 18, 1, 20);  // a stem up
    }
  }
  if (seitenzahl > 0) schwarz(w - 40, seitenzahl, 8, 10);
  schwarz(0, 0, rand, h);
  return p;
}

inline TSeitenInfoPtr NeueSeite(int p, int weit, int hoch) {
  auto s = std::make_shared<TSeitenInfo>();
  s->ID = p;
  s->Weit = weit;
  s->Hoch = hoch;
  s->SchwarzPunkt = 5;
  s->WeissPunkt = 250;
  s->GrauStufen = 255;
  s->MainRect = std::make_shared<TRect>();
  s->MainRect->Set(0, 0, 0, 0);
  s->ClearRects = std::make_shared<std::vector<std::string>>();
  TSeitenInfo::Seite[size_t(p)] = s;
  return s;
}

// Fresh tables and PDF values, the project folder `ordner` (with "/").
inline void LeeresProjekt(const std::string& ordner, int seiten) {
  ErstelleGlobaleTabellen();
  ProjektIni = std::make_unique<TIniDocument>();
  ProjektIni->Set("general", "Konzentration", "100");
  Document::SetzeStartwerte();
  PDFModusSeiten = 0;
  PDFDialogOffen = 0;
  ProjektPfad = ordner;
  ProjektName = "Test";
  SeitenPrefix = "Seite";
  SeitenExt = ".png";
  TSeitenInfo::MaxSeiten = seiten;
  AktSeite = 1;
}

// linesPerPage[p - 1] lines on page p, every page `seitenWeit` pixels wide, every line
// picture w x h with its staff system at row `offset`.
inline void ZeilenProjekt(const std::string& ordner, const std::vector<int>& linesPerPage,
                          int seitenWeit, int w, int h, int offset) {
  LeeresProjekt(ordner, int(linesPerPage.size()));
  std::filesystem::create_directories(ordner + "part");
  const PixmapPtr bild = Zeilenbild(w, h, offset);
  for (size_t p = 0; p < linesPerPage.size(); ++p) {
    NeueSeite(int(p + 1), seitenWeit, seitenWeit * 3 / 2)->AnzahlZeilen = linesPerPage[p];
    for (int k = 0; k < linesPerPage[p]; ++k) {
      auto z = std::make_shared<TZeile>();
      z->ID = std::to_string(p + 1) + char('A' + k);
      z->FileBreit = w;
      z->OffsetKurz = offset;
      TZeile::GesamtListe.push_back(z);
      SavePixmapPng(*bild, ordner + "part/kurz" + z->ID + ".png", 1);
    }
  }
}

// `seiten` synthetic scans at `dpi`, each with its size in its record.
inline void SeitenProjekt(const std::string& ordner, int seiten, int dpi) {
  LeeresProjekt(ordner, seiten);
  for (int p = 1; p <= seiten; ++p) {
    fixtures::PageSpec vorgabe;
    vorgabe.dpi = dpi;
    vorgabe.seed = uint32_t(p);
    const PixmapPtr scan = fixtures::MakeSyntheticPage(vorgabe).pixmap;
    SavePixmapPng(*scan, ordner + "Seite" + std::to_string(p) + ".png", 1);
    NeueSeite(p, scan->width, scan->height);
  }
}

// The top left w x h pixels as RGB bytes, read pixel by pixel.
inline std::vector<uint8_t> Rgb(const TPixmap& bild, int w, int h) {
  std::vector<uint8_t> v;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t p = bild.ReadPixel(x, y);
      v.insert(v.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
    }
  return v;
}

}  // namespace pdftest
