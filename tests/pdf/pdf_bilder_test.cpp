// The images of both PDF writers as two outside readers decode them (poppler's pdfimages
// and qpdf): the very pixels of the pictures, as 8-bit RGB with the colour key, through a
// predictor stream.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <system_error>

#include "fixtures/neu_verweigert.h"
#include "imaging/resize.h"
#include "pdf/pdf.h"
#include "pdf/sequenz.h"
#include "pdf_testprojekt.h"
#include "platform/core/services.h"

namespace {

std::string Ausgabe(const std::string& befehl) {
  std::string aus;
  FILE* f = popen(befehl.c_str(), "r");
  if (!f) return aus;
  char puffer[1 << 16];
  size_t n;
  while ((n = fread(puffer, 1, sizeof puffer, f)) > 0) aus.append(puffer, n);
  EXPECT_EQ(pclose(f), 0) << befehl;
  return aus;
}

// One image of a PDF as the readers see it.
struct TGelesen {
  int w = 0, h = 0;
  std::string dict;              // its dictionary, as qpdf prints it
  std::vector<uint8_t> poppler;  // the decoded samples, from pdfimages
  std::vector<uint8_t> qpdf;     // the decoded samples, from qpdf
  std::set<int> filter;          // the PNG filter types of its rows
};

std::vector<TGelesen> LiesBilder(const std::string& datei) {
  std::vector<TGelesen> bilder;
  // pdfimages -list: page num type width height color comp bpc enc interp object ID ...
  std::istringstream liste(Ausgabe("pdfimages -list '" + datei + "'"));
  std::string zeile;
  std::getline(liste, zeile);
  std::getline(liste, zeile);
  const std::string vorsilbe = datei + "-bild";
  Ausgabe("pdfimages '" + datei + "' '" + vorsilbe + "'");
  while (std::getline(liste, zeile)) {
    std::istringstream z(zeile);
    std::string page, num, type, color, comp, bpc, enc, interp, objekt;
    TGelesen b;
    z >> page >> num >> type >> b.w >> b.h >> color >> comp >> bpc >> enc >> interp >> objekt;
    const std::string zeige = "qpdf --show-object=" + objekt + " ";
    b.dict = Ausgabe(zeige + "'" + datei + "'");
    const std::string q = Ausgabe(zeige + "--filtered-stream-data '" + datei + "'");
    b.qpdf.assign(q.begin(), q.end());

    char name[16];
    std::snprintf(name, sizeof name, "-%03d.ppm", int(bilder.size()));
    std::ifstream ppm(vorsilbe + name, std::ios::binary);
    std::string kopf;
    int w = 0, h = 0, max = 0;
    ppm >> kopf >> w >> h >> max;
    ppm.get();
    EXPECT_EQ(kopf, "P6");
    EXPECT_EQ(w, b.w);
    b.poppler.assign(std::istreambuf_iterator<char>(ppm), std::istreambuf_iterator<char>());
    std::filesystem::remove(vorsilbe + name);

    // The stream itself: inflated, each row begins with its filter type.
    const std::string roh = Ausgabe(zeige + "--raw-stream-data '" + datei + "'");
    const size_t zeilenBytes = 1 + 3 * size_t(b.w);
    std::vector<uint8_t> gefiltert(zeilenBytes * size_t(b.h));
    uLongf n = uLongf(gefiltert.size());
    EXPECT_EQ(uncompress(gefiltert.data(), &n, reinterpret_cast<const Bytef*>(roh.data()),
                         uLong(roh.size())),
              Z_OK);
    for (size_t y = 0; y < size_t(b.h); ++y) b.filter.insert(gefiltert[y * zeilenBytes]);
    bilder.push_back(std::move(b));
  }
  return bilder;
}

void PruefeBild(const TGelesen& b, const std::vector<uint8_t>& erwartet, const char* was) {
  EXPECT_NE(b.dict.find("/ColorSpace /DeviceRGB"), std::string::npos) << was << b.dict;
  EXPECT_NE(b.dict.find("/BitsPerComponent 8 /ColorSpace"), std::string::npos) << was;
  EXPECT_NE(b.dict.find("/Filter /FlateDecode"), std::string::npos) << was;
  EXPECT_NE(b.dict.find("/Mask [ 254 255 254 255 254 255 ]"), std::string::npos) << was;
  EXPECT_NE(b.dict.find("/DecodeParms << /BitsPerComponent 8 /Colors 1 /Columns " +
                        std::to_string(3 * b.w) + " /Predictor 15 >>"),
            std::string::npos)
      << was << b.dict;
  EXPECT_TRUE(b.poppler == erwartet) << was << ": pdfimages decodes other pixels";
  EXPECT_TRUE(b.qpdf == erwartet) << was << ": qpdf decodes other pixels";
}

class PdfBilder : public ::testing::Test {
 protected:
  void SetUp() override { SetServicesBackend(&dienste); }
  void TearDown() override {
    PdfArbeiterStart = nullptr;
    SetServicesBackend(nullptr);
    ArbeitsBild = AnzeigeBild = nullptr;
    ErstelleGlobaleTabellen();
    ProjektPfad.clear();
  }
  testimg::TempDir ordner;
  ScriptedServices dienste;
};

TEST_F(PdfBilder, LinesDecodeToTheirPictures) {
  // 1A: mottled grey paper with a staff, as a line of a grey scan looks (its rows go
  // through the filters); 1B: black on transparent white.
  pdftest::ZeilenProjekt(ordner.Str(), {2}, 400, 400, 60, 30);
  PixmapPtr grau = TPixmap::Make(400, 60);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 400; ++x) {
      const bool linie = y >= 20 && y <= 40 && y % 5 == 0;
      const uint32_t g = linie ? 0 : 225 + (x / 3 + y / 2) % 7 + (x * 7 + y * 13) % 3;
      grau->WritePixel(x, y, 0xFF000000u | g * 0x010101u);
    }
  SavePixmapPng(*grau, ordner.Str() + "part/kurz1A.png", 1);
  Document::ZeigeFenster = Document::FUER_ZEILEN;
  Document::FillSeitenBalken("1A 1B");
  const std::string datei = ordner.Str() + "zeilen.pdf";
  ASSERT_EQ(ErstellePDFausZeilen(datei), PdfErgebnis::Geschrieben);

  const std::vector<TGelesen> bilder = LiesBilder(datei);
  ASSERT_EQ(bilder.size(), 2u);
  PruefeBild(bilder[0], pdftest::Rgb(*grau, 400, 60), "1A");
  EXPECT_EQ(bilder[0].filter.count(0), 0u);  // every row filtered
  PruefeBild(bilder[1], pdftest::Rgb(*LoadPixmapFromUrl(ordner.Str() + "part/kurz1B.png"), 400, 60),
             "1B");
}

TEST_F(PdfBilder, PagesDecodeToTheDerivedPage) {
  // A 200-dpi page (1654 x 2339, cut to 1652 x 2336), at full resolution and reduced.
  pdftest::SeitenProjekt(ordner.Str(), 1, 200);
  Document::ZeigeFenster = Document::FUER_SEITEN;
  Document::FillSeitenBalken("1");
  for (const int quality : {1, 2}) {
    Document::Quality = quality;
    const std::string datei = ordner.Str() + "seiten" + std::to_string(quality) + ".pdf";
    ASSERT_EQ(ErstellePDFausSeiten(datei), PdfErgebnis::Geschrieben);
    ASSERT_TRUE(AnzeigeBild);
    const PixmapPtr seite = quality > 1 ? SmoothResize(AnzeigeBild, quality) : AnzeigeBild;
    const int w = seite->width / 4 * 4, h = seite->height / 4 * 4;
    const std::vector<TGelesen> bilder = LiesBilder(datei);
    ASSERT_EQ(bilder.size(), 1u);
    EXPECT_EQ(bilder[0].w, w);
    EXPECT_EQ(bilder[0].h, h);
    PruefeBild(bilder[0], pdftest::Rgb(*seite, w, h), quality > 1 ? "quality 2" : "quality 1");
    EXPECT_EQ(bilder[0].filter.count(0), 0u);
  }
  Document::Quality = 1;
}

// No thread to be had for the workers (the system refuses to start one): both writers do the
// workers' part themselves and write the same images.
TEST_F(PdfBilder, WithoutWorkerThreadsBothWritersWriteTheirImages) {
  int versuche = 0;
  PdfArbeiterStart = [&] {
    ++versuche;
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  };
  pdftest::ZeilenProjekt(ordner.Str(), {2}, 400, 400, 60, 30);
  Document::ZeigeFenster = Document::FUER_ZEILEN;
  Document::FillSeitenBalken("1A 1B");
  const std::string zeilen = ordner.Str() + "zeilen.pdf";
  ASSERT_EQ(ErstellePDFausZeilen(zeilen), PdfErgebnis::Geschrieben);
  EXPECT_EQ(versuche, 2);
  const PixmapPtr linie = LoadPixmapFromUrl(ordner.Str() + "part/kurz1A.png");
  for (const TGelesen& b : LiesBilder(zeilen)) PruefeBild(b, pdftest::Rgb(*linie, 400, 60), "line");

  pdftest::SeitenProjekt(ordner.Str(), 1, 100);
  Document::ZeigeFenster = Document::FUER_SEITEN;
  Document::FillSeitenBalken("1");
  const std::string seiten = ordner.Str() + "seiten.pdf";
  ASSERT_EQ(ErstellePDFausSeiten(seiten), PdfErgebnis::Geschrieben);
  EXPECT_EQ(versuche, 3);
  const int w = AnzeigeBild->width / 4 * 4, h = AnzeigeBild->height / 4 * 4;
  const std::vector<TGelesen> bilder = LiesBilder(seiten);
  ASSERT_EQ(bilder.size(), 1u);
  PruefeBild(bilder[0], pdftest::Rgb(*AnzeigeBild, w, h), "page");
  for (const std::string& c : dienste.calls) EXPECT_NE(c.rfind("Notify:", 0), 0u) << c;
}

// No memory for the rows of an image (the allocation of exactly their size refused, after
// the picture itself was had): each writer names every page or line it could not take over
// and why, writes no PDF and leaves the older PDF at the target as it was.
TEST_F(PdfBilder, AnImageWhoseRowsFindNoMemoryIsNamedAndNoPdfIsWritten) {
  Document::Quality = 1;
  const auto seitenBytes = [this] {  // the rows of page 1 as derived (no trim, no skew)
    const PixmapPtr scan = LoadPixmapFromUrl(ordner.Str() + "Seite1.png");
    const size_t w = size_t(scan->width / 4 * 4), h = size_t(scan->height / 4 * 4);
    return h * (1 + 3 * w);
  };
  const struct {
    const char* name;
    std::function<void()> projekt;
    std::function<size_t()> zeilenBytes;  // the rows of each image, 3 bytes a pixel
    std::function<PdfErgebnis(const std::string&)> schreibe;
    std::vector<std::string> fehlend;
  } faelle[] = {
      {"pages",
       [this] {
         pdftest::SeitenProjekt(ordner.Str(), 1, 100);
         Document::ZeigeFenster = Document::FUER_SEITEN;
         Document::FillSeitenBalken("1");
       },
       seitenBytes,
       ErstellePDFausSeiten,
       {"Seite 1"}},
      {"lines",
       [this] {
         pdftest::ZeilenProjekt(ordner.Str(), {2}, 400, 400, 60, 30);
         Document::ZeigeFenster = Document::FUER_ZEILEN;
         Document::FillSeitenBalken("1A 1B");
       },
       [] { return size_t(60) * (1 + 3 * 400); },
       ErstellePDFausZeilen,
       {"Zeile 1A", "Zeile 1B"}},
  };
  for (const auto& fall : faelle) {
    SCOPED_TRACE(fall.name);
    fall.projekt();
    const std::string datei = ordner.Str() + "alt.pdf";
    std::ofstream(datei) << "altes PDF";
    dienste.calls.clear();
    PdfErgebnis ergebnis;
    {
      const fixtures::NeuVerweigert ohne(fall.zeilenBytes());
      ergebnis = fall.schreibe(datei);
    }
    EXPECT_EQ(ergebnis, PdfErgebnis::Fehler);
    std::string meldung;
    for (const std::string& c : dienste.calls)
      if (c.rfind("Notify:", 0) == 0) meldung += c.substr(7);
    EXPECT_EQ(meldung.rfind("Es wurde kein PDF erstellt", 0), 0u) << meldung;
    for (const std::string& name : fall.fehlend)
      EXPECT_NE(meldung.find(
                    name + ": Ihr Bild kann nicht ins PDF übernommen werden (zu wenig Speicher)."),
                std::string::npos)
          << meldung;
    std::ifstream alt(datei);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(alt), {}), "altes PDF");
    EXPECT_EQ(fall.schreibe(datei), PdfErgebnis::Geschrieben) << "with memory back";
  }
}

}  // namespace
