// The images of both PDF writers as two outside readers decode them (poppler's pdfimages
// and qpdf): the very pixels of the pictures, as 8-bit RGB with the colour key, through a
// predictor stream.

#include <gtest/gtest.h>
#include <libdeflate.h>
#include <zlib.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <system_error>

#include "fixtures/model_haken.h"
#include "fixtures/neu_verweigert.h"
#include "imaging/resize.h"
#include "pdf/bildstrom.h"
#include "pdf/pdf.h"
#include "pdf/pdf_datei.h"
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
  EXPECT_NE(b.dict.find("/Mask [ 254 255 254 255 254 255 ]"), std::string::npos) << was;
  // The filter and its parameters alike: a name and a dictionary, or arrays of one.
  const std::string parameter =
      "<< /BitsPerComponent 8 /Colors 1 /Columns " + std::to_string(3 * b.w) + " /Predictor 15 >>";
  const bool einzeln = b.dict.find("/Filter /FlateDecode") != std::string::npos &&
                       b.dict.find("/DecodeParms " + parameter) != std::string::npos;
  const bool reihen = b.dict.find("/Filter [ /FlateDecode ]") != std::string::npos &&
                      b.dict.find("/DecodeParms [ " + parameter + " ]") != std::string::npos;
  EXPECT_TRUE(einzeln || reihen) << was << b.dict;
  EXPECT_TRUE(b.poppler == erwartet) << was << ": pdfimages decodes other pixels";
  EXPECT_TRUE(b.qpdf == erwartet) << was << ": qpdf decodes other pixels";
}

class PdfBilder : public ::testing::Test {
 protected:
  void SetUp() override { SetServicesBackend(&dienste); }
  void TearDown() override {
    PdfArbeiterStart = nullptr;
    Document::Quality = 1;
    SetServicesBackend(nullptr);
    ArbeitsBild = AnzeigeBild = nullptr;
    ErstelleGlobaleTabellen();
    ProjektPfad.clear();
  }
  // A project of one 100-dpi page, for the PDF from pages.
  void EineSeite() {
    pdftest::SeitenProjekt(ordner.Str(), 1, 100);
    Document::ZeigeFenster = Document::FUER_SEITEN;
    Document::FillSeitenBalken("1");
  }
  // A page of `n` lines of 400 x 60 pixels, all of them in the sequence of the PDF from lines.
  void Zeilen(int n) {
    pdftest::ZeilenProjekt(ordner.Str(), {n}, 400, 400, 60, 30);
    Document::ZeigeFenster = Document::FUER_ZEILEN;
    std::string folge;
    for (const TZeilePtr& z : TZeile::GesamtListe) folge += (folge.empty() ? "" : " ") + z->ID;
    Document::FillSeitenBalken(folge);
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
  EXPECT_EQ(versuche, 1) << "no more threads are tried once the first could not start";
  const PixmapPtr linie = LoadPixmapFromUrl(ordner.Str() + "part/kurz1A.png");
  for (const TGelesen& b : LiesBilder(zeilen)) PruefeBild(b, pdftest::Rgb(*linie, 400, 60), "line");

  pdftest::SeitenProjekt(ordner.Str(), 1, 100);
  Document::ZeigeFenster = Document::FUER_SEITEN;
  Document::FillSeitenBalken("1");
  const std::string seiten = ordner.Str() + "seiten.pdf";
  ASSERT_EQ(ErstellePDFausSeiten(seiten), PdfErgebnis::Geschrieben);
  EXPECT_EQ(versuche, 2);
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
      {"pages", [this] { EineSeite(); }, seitenBytes, ErstellePDFausSeiten, {"Seite 1"}},
      {"lines",
       [this] { Zeilen(2); },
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

// The bytes of a file.
std::string Inhalt(const std::string& datei) {
  std::ifstream f(datei, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Several images made, packed and deflated at once on the workers give the very PDF that one
// thread alone writes, image by image in the same order, and every image shows its own
// picture: lines of other sizes on white and on grey paper (packed plain and filtered), at
// full resolution and reduced, and pages.
TEST_F(PdfBilder, WorkersWriteTheSamePdfAsOneThread) {
  constexpr int kZeilen = 10;
  pdftest::ZeilenProjekt(ordner.Str(), {5, 5}, 400, 400, 60, 30);
  std::vector<PixmapPtr> linien;
  for (int k = 0; k < kZeilen; ++k) {
    const uint32_t papier = k % 2 ? 0x00FFFFFFu : 0x00E6E6E6u;
    linien.push_back(pdftest::Systemzeile(400, 48 + 8 * k, {4 + k}, papier, 0, k % 3));
    const TZeilePtr& z = TZeile::GesamtListe[size_t(k)];
    z->OffsetKurz = 4 + k;
    SavePixmapPng(*linien.back(), ordner.Str() + "part/kurz" + z->ID + ".png", 1);
  }
  Document::ZeigeFenster = Document::FUER_ZEILEN;
  Document::FillSeitenBalken("1A 1B 1C 1D 1E 2A 2B 2C 2D 2E");
  const auto schreibe = [&](const std::string& name, auto schreiber, bool eigeneFaeden) {
    PdfArbeiterStart = nullptr;
    if (!eigeneFaeden)
      PdfArbeiterStart = [] {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      };
    const std::string datei = ordner.Str() + name;
    EXPECT_EQ(schreiber(datei), PdfErgebnis::Geschrieben) << name;
    PdfArbeiterStart = nullptr;
    return Inhalt(datei);
  };
  for (const int quality : {1, 2}) {
    Document::Quality = quality;
    const std::string q = std::to_string(quality);
    const std::string mit = schreibe("zeilen" + q + ".pdf", ErstellePDFausZeilen, true);
    ASSERT_FALSE(mit.empty());
    EXPECT_TRUE(mit == schreibe("zeilen" + q + "-allein.pdf", ErstellePDFausZeilen, false))
        << "quality " << quality;
  }
  Document::Quality = 1;
  const std::vector<TGelesen> bilder = LiesBilder(ordner.Str() + "zeilen1.pdf");
  ASSERT_EQ(bilder.size(), size_t(kZeilen));
  for (int k = 0; k < kZeilen; ++k)
    PruefeBild(bilder[size_t(k)], pdftest::Rgb(*linien[size_t(k)], 400, linien[size_t(k)]->height),
               TZeile::GesamtListe[size_t(k)]->ID.c_str());

  pdftest::SeitenProjekt(ordner.Str(), 4, 100);
  Document::ZeigeFenster = Document::FUER_SEITEN;
  Document::FillSeitenBalken("3 1 4 2");
  const std::string seiten = schreibe("seiten.pdf", ErstellePDFausSeiten, true);
  ASSERT_FALSE(seiten.empty());
  EXPECT_TRUE(seiten == schreibe("seiten-allein.pdf", ErstellePDFausSeiten, false));
}

// No memory for the deflate of an image's rows (the allocation of its output refused): the
// rows go into the PDF as they are and libharu deflates them while saving, so both writers
// still write every image with its pixels.
TEST_F(PdfBilder, RowsWithoutMemoryForTheirDeflateAreDeflatedWhileSaving) {
  const auto grenze = [](size_t zeilenBytes) {
    libdeflate_compressor* packer = libdeflate_alloc_compressor(kBildDeflateStufe);
    const size_t n = libdeflate_zlib_compress_bound(packer, zeilenBytes);
    libdeflate_free_compressor(packer);
    return n;
  };
  const struct {
    const char* name;
    std::function<void()> projekt;
    std::function<PdfErgebnis(const std::string&)> schreibe;
    std::function<PixmapPtr()> bild;  // the picture of the (first) image
  } faelle[] = {
      {"pages", [this] { EineSeite(); }, ErstellePDFausSeiten, [] { return AnzeigeBild; }},
      {"lines", [this] { Zeilen(1); }, ErstellePDFausZeilen,
       [this] { return LoadPixmapFromUrl(ordner.Str() + "part/kurz1A.png"); }},
  };
  for (const auto& fall : faelle) {
    SCOPED_TRACE(fall.name);
    fall.projekt();
    const std::string ueblich = ordner.Str() + "ueblich.pdf", ohne = ordner.Str() + "ohne.pdf";
    ASSERT_EQ(fall.schreibe(ueblich), PdfErgebnis::Geschrieben);
    const PixmapPtr bild = fall.bild();
    const int w = bild->width / 4 * 4, h = bild->height / 4 * 4;
    {
      const fixtures::NeuVerweigert keinPlatz(grenze(PraediktorBytes(w, h)));
      ASSERT_EQ(fall.schreibe(ohne), PdfErgebnis::Geschrieben);
    }
    EXPECT_NE(Inhalt(ohne), Inhalt(ueblich)) << "the refused deflate was not reached";
    const std::vector<TGelesen> bilder = LiesBilder(ohne);
    ASSERT_EQ(bilder.size(), 1u);
    PruefeBild(bilder[0], pdftest::Rgb(*bild, w, h), fall.name);
  }
}

// Memory running out while the document is put together: nothing is saved, and the save
// says so (ENOMEM) instead of leaving a cut-off file in place.
TEST_F(PdfBilder, ADocumentThatFindsNoMemoryIsNotSaved) {
  // Without worker threads the image is deflated while it is made, before memory runs out.
  PdfArbeiterStart = [] {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  };
  PixmapPtr rauschen = TPixmap::Make(256, 256);  // deflates to about its own size
  uint32_t zufall = 12345;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      zufall = zufall * 1664525u + 1013904223u;
      rauschen->WritePixel(x, y, 0xFF000000u | (zufall >> 8));
    }
  TPdfDatei pdf;
  ASSERT_TRUE(pdf.Ok());
  const HPDF_Page blatt = pdf.NeuesBlatt(595, 842);
  const HPDF_Image bild = pdf.Bild(rauschen, 256, 256);
  ASSERT_TRUE(bild);
  pdf.Zeichne(blatt, bild, 10, 10, 256, 256);
  const std::string datei = ordner.Str() + "voll.pdf";
  bool gespeichert = true;
  {
    const fixtures::NeuVerweigert ohne(size_t(64) << 10, SIZE_MAX);  // every large piece
    gespeichert = pdf.Speichere(datei);
  }
  EXPECT_FALSE(gespeichert);
  EXPECT_EQ(errno, ENOMEM);
  EXPECT_FALSE(std::filesystem::exists(datei));
}

// A line picture refused for want of memory while the workers load it ahead, or while it is
// reduced: the PDF is refused with the same message as when one thread does everything,
// naming that line, and no file is written.
TEST_F(PdfBilder, ALinePictureRefusedOnAWorkerIsNamedAsWithoutWorkers) {
  pdftest::ZeilenProjekt(ordner.Str(), {3}, 400, 400, 60, 30);
  // 1B is taller than the others, so that its picture alone can be refused.
  const PixmapPtr hoch = pdftest::Systemzeile(400, 80, {30});
  SavePixmapPng(*hoch, ordner.Str() + "part/kurz1B.png", 1);
  Document::ZeigeFenster = Document::FUER_ZEILEN;
  Document::FillSeitenBalken("1A 1B 1C");
  struct TFall {
    int quality;
    int64_t verweigert;  // the bytes of the picture refused
    const char* grund;   // what the refusal says of 1B
  };
  for (const TFall& fall :
       {TFall{1, 400 * 80 * 4,
              "Die Bilddatei kurz1B.png kann nicht verarbeitet werden (zu wenig Speicher)"},
        TFall{2, 200 * 40 * 3, "Ihr Bild kann nicht verkleinert werden (zu wenig Speicher)."}}) {
    Document::Quality = fall.quality;
    std::vector<std::string> meldungen;
    for (const bool eigeneFaeden : {true, false}) {
      PdfArbeiterStart = nullptr;
      if (!eigeneFaeden)
        PdfArbeiterStart = [] {
          throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        };
      const fixtures::Zurueck zurueck(PictureMemoryRefused);
      PictureMemoryRefused = [&](int64_t bytes) { return bytes == fall.verweigert; };
      dienste.calls.clear();
      const std::string datei = ordner.Str() + "zeilen.pdf";
      EXPECT_EQ(ErstellePDFausZeilen(datei), PdfErgebnis::Fehler);
      EXPECT_FALSE(std::filesystem::exists(datei));
      std::string meldung;
      for (const std::string& c : dienste.calls)
        if (c.rfind("Notify:", 0) == 0) meldung += c.substr(7);
      meldungen.push_back(meldung);
    }
    EXPECT_EQ(meldungen[0], meldungen[1]) << "quality " << fall.quality;
    EXPECT_NE(meldungen[0].find("Zeile 1B: " + std::string(fall.grund)), std::string::npos)
        << meldungen[0];
    EXPECT_EQ(meldungen[0].find("Zeile 1A"), std::string::npos) << meldungen[0];
    EXPECT_EQ(meldungen[0].find("Zeile 1C"), std::string::npos) << meldungen[0];
  }
  Document::Quality = 1;
}

}  // namespace
