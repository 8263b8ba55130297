#include "pdf/pdf.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <tuple>

#include "fixtures/volle_platte.h"
#include "imaging/saving.h"
#include "model/progress.h"
#include "model/texte.h"
#include "pdf/document.h"
#include "pdf/sequenz.h"
#include "pdf/vorschau.h"
#include "pdf_testprojekt.h"
#include "platform/core/files.h"
#include "platform/core/services.h"

namespace {

// Output and exit status of a shell command.
struct Aufruf {
  std::string aus;
  int status;
};
Aufruf Starte(const std::string& befehl) {
  Aufruf a{"", -1};
  FILE* f = popen((befehl + " 2>&1").c_str(), "r");
  if (!f) return a;
  char puffer[4096];
  size_t n;
  while ((n = fread(puffer, 1, sizeof puffer, f)) > 0) a.aus.append(puffer, n);
  a.status = pclose(f);
  return a;
}

// What outside readers say about a PDF.
struct PdfBefund {
  int blaetter = 0;
  std::string format;                   // "595 x 841"
  std::vector<std::string> bilder;      // "132x20 rgb 8" per image
  std::vector<std::vector<double>> cm;  // the matrix of every image drawn, in order
  int farbschluessel = 0;               // images with the mask 254..255
};

PdfBefund Pruefe(const std::string& datei) {
  PdfBefund b;
  const Aufruf check = Starte("qpdf --check '" + datei + "'");
  EXPECT_EQ(check.status, 0) << check.aus;
  const Aufruf info = Starte("pdfinfo '" + datei + "'");
  std::smatch m;
  if (std::regex_search(info.aus, m, std::regex(R"(Pages:\s+(\d+))"))) b.blaetter = std::stoi(m[1]);
  if (std::regex_search(info.aus, m, std::regex(R"(Page size:\s+(\S+ x \S+) pts)")))
    b.format = m[1];
  // pdfimages -list: page num type width height color comp bpc ...
  std::istringstream liste(Starte("pdfimages -list '" + datei + "'").aus);
  std::string zeile;
  std::getline(liste, zeile);
  std::getline(liste, zeile);
  while (std::getline(liste, zeile)) {
    std::istringstream z(zeile);
    std::string page, num, type, w, h, color, comp, bpc;
    z >> page >> num >> type >> w >> h >> color >> comp >> bpc;
    b.bilder.push_back(w + "x" + h + " " + color + " " + bpc + (type == "image" ? "" : " " + type));
  }
  // The uncompressed file for the drawing matrices and the colour keys.
  const std::string qdf = datei + ".qdf";
  Starte("qpdf --qdf --object-streams=disable '" + datei + "' '" + qdf + "'");
  std::ifstream in(qdf, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Short lines only: the images' own bytes stand in the file as well.
  std::istringstream zeilen(text);
  for (std::string z; std::getline(zeilen, z);) {
    if (z.size() > 200 || z.size() < 3 || z.compare(z.size() - 3, 3, " cm") != 0) continue;
    std::istringstream zahlen(z);
    std::vector<double> v(6);
    for (double& d : v) zahlen >> d;
    if (zahlen) b.cm.push_back(v);
  }
  for (size_t pos = text.find("/Mask"); pos != std::string::npos;
       pos = text.find("/Mask", pos + 1)) {
    const size_t ende = text.find(']', pos);
    std::istringstream werte(text.substr(pos + 5, ende == std::string::npos ? 0 : ende - pos - 5));
    std::string w, alle;
    while (werte >> w) alle += w + " ";
    b.farbschluessel += alle == "[ 254 255 254 255 254 255 " || alle == "[254 255 254 255 254 255 ";
  }
  std::filesystem::remove(qdf);
  return b;
}

class PdfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dienste = ScriptedServices{};
    SetServicesBackend(&dienste);
  }
  void TearDown() override {
    SetServicesBackend(nullptr);
    ArbeitsBild = AnzeigeBild = nullptr;
    ErstelleGlobaleTabellen();
    ProjektPfad.clear();
  }
  std::vector<std::string> Aufrufe(const std::string& art) const {
    std::vector<std::string> v;
    for (const std::string& c : dienste.calls)
      if (c.rfind(art + ":", 0) == 0) v.push_back(c.substr(art.size() + 1));
    return v;
  }
  testimg::TempDir ordner;
  ScriptedServices dienste;
};

TEST_F(PdfTest, FromLinesStacksTheLinesOnTheirSlots) {
  // Seven lines of 400 x 60 pixels (2C only 27 high), pages 400 pixels wide: at quality 3
  // the pictures become 133 x 20, cut to 132 x 20; 2C becomes 9 high and takes no slot.
  pdftest::ZeilenProjekt(ordner.Str(), {4, 3}, 400, 400, 60, 30);
  SavePixmapPng(*pdftest::Zeilenbild(400, 27, 13), ordner.Str() + "part/kurz2C.png", 1);
  Document::Quality = 3;
  Document::TrenneAlleZeilenProSeite("3,2,6,6,6,6,6,6,6");
  Document::ZeigeFenster = Document::FUER_ZEILEN;
  Document::FillSeitenBalken("1 2");
  const std::string datei = ordner.Str() + "zeilen.pdf";
  ASSERT_EQ(ErstellePDFausZeilen(datei), PdfErgebnis::Geschrieben);
  EXPECT_EQ(AktSeite, 1);  // the current page stays where it was
  EXPECT_EQ(Aufrufe("Open"), std::vector<std::string>{datei});
  EXPECT_TRUE(Aufrufe("Notify").empty());

  const PdfBefund b = Pruefe(datei);
  EXPECT_EQ(b.blaetter, 3);
  EXPECT_EQ(b.format, "595 x 841");
  EXPECT_EQ(b.bilder, std::vector<std::string>(6, "132x20 rgb 8"));
  EXPECT_EQ(b.farbschluessel, 6);
  ASSERT_EQ(b.cm.size(), 6u);
  // 567 points between the margins over 400 pixels; the staff system 30 pixels down is
  // 42 points down; three slots of (813 - 42) / 3 = 257 points on sheet 1.
  const double wd = 132 * (3 * 567.0f / 400), hd = 20 * (3 * 567.0f / 400);
  const double y0 = 827 - 42 + 42 - hd;
  // Sheet 1: slots 0 to 2; sheets 2 and 3 start again at the top.
  for (const auto& [y, i] : {std::pair{y0, 0}, {y0 - 257, 1}, {y0 - 514, 2}, {y0, 3}, {y0, 5}}) {
    EXPECT_NEAR(b.cm[size_t(i)][0], wd, 0.01) << i;
    EXPECT_NEAR(b.cm[size_t(i)][3], hd, 0.01) << i;
    EXPECT_NEAR(b.cm[size_t(i)][4], 14, 0.01) << i;
    EXPECT_NEAR(b.cm[size_t(i)][5], y, 0.01) << i;
  }
}

TEST_F(PdfTest, SqueezeChangesTheHeightBelowAFixedTop) {
  pdftest::ZeilenProjekt(ordner.Str(), {1}, 400, 400, 60, 30);
  Document::ZeigeFenster = Document::FUER_ZEILEN;
  Document::FillSeitenBalken("1A");
  const double skala = 567.0f / 400;
  for (const auto& [stauch, faktor] : {std::pair{-10, 0.5}, {0, 1.0}, {40, 3.0}}) {
    Stauch = stauch;
    const std::string datei = ordner.Str() + "s" + std::to_string(stauch + 10) + ".pdf";
    ASSERT_EQ(ErstellePDFausZeilen(datei), PdfErgebnis::Geschrieben);
    const PdfBefund b = Pruefe(datei);
    ASSERT_EQ(b.cm.size(), 1u);
    EXPECT_NEAR(b.cm[0][3], 60 * skala * faktor, 0.01) << stauch;
    EXPECT_NEAR(b.cm[0][5] + b.cm[0][3], 827, 0.01) << stauch;  // the top on the top margin
  }
  Stauch = 0;
}

TEST_F(PdfTest, ALineTooWideForTheSheetIsScaledDownToFitTheMargins) {
  // Pages 400 pixels wide fill the 567 points between the margins; lines 1A and 1C are 360
  // pixels wide, 1B (which compaction could not narrow) 520: at the common scale it would
  // run 170 points past the right margin.
  pdftest::ZeilenProjekt(ordner.Str(), {3}, 400, 360, 60, 30);
  SavePixmapPng(*pdftest::Zeilenbild(520, 60, 30), ordner.Str() + "part/kurz1B.png", 1);
  Document::ZeigeFenster = Document::FUER_ZEILEN;
  Document::FillSeitenBalken("1A 1B 1C");
  const std::string datei = ordner.Str() + "breit.pdf";
  ASSERT_EQ(ErstellePDFausZeilen(datei), PdfErgebnis::Geschrieben);
  const PdfBefund b = Pruefe(datei);
  ASSERT_EQ(b.cm.size(), 3u);

  const double skala = 567.0f / 400;
  for (size_t i : {0u, 2u}) {  // the common scale
    EXPECT_NEAR(b.cm[i][0], 360 * skala, 0.01) << i;
    EXPECT_NEAR(b.cm[i][3], 60 * skala, 0.01) << i;
  }
  const std::vector<double>& breit = b.cm[1];
  EXPECT_NEAR(breit[4], 14, 0.01);                     // on the left margin
  EXPECT_NEAR(breit[0], 567, 0.01);                    // up to the right margin, not past it
  EXPECT_LE(breit[4] + breit[0], 581 + 0.01);          // W - R
  EXPECT_NEAR(breit[3] / breit[0], 60.0 / 520, 1e-4);  // width and height scaled together
  // Its staff system keeps its slot: one spacing ((813 - 42) / 6 = 128 points) below the
  // first line's, within the truncation to whole points.
  const double system0 = b.cm[0][5] + b.cm[0][3] - 30 * b.cm[0][3] / 60;
  const double system1 = breit[5] + breit[3] - 30 * breit[3] / 60;
  EXPECT_NEAR(system0 - system1, 128, 1.0);
  EXPECT_NEAR(b.cm[2][5], b.cm[0][5] - 2 * 128, 0.01);
}

TEST_F(PdfTest, ALineExactlyAsWideAsTheSpaceKeepsItsPositions) {
  // Pages 1092 pixels wide: 567 / 1092 points per pixel, which in single precision puts a
  // line of 1092 pixels a hair past the right margin. Staff systems 260 pixels down are 135
  // points down, so seven slots are (813 - 135) / 7 = 96 points apart. A line 4 pixels wider
  // is really too wide and is scaled to fit.
  pdftest::ZeilenProjekt(ordner.Str(), {3}, 1092, 1092, 300, 260);
  SavePixmapPng(*pdftest::Zeilenbild(1096, 300, 260), ordner.Str() + "part/kurz1C.png", 1);
  Document::TrenneAlleZeilenProSeite("7,7,7,7,7,7,7,7,7");
  Document::ZeigeFenster = Document::FUER_ZEILEN;
  Document::FillSeitenBalken("1A 1B 1C");
  const std::string datei = ordner.Str() + "genau.pdf";
  dienste.confirmAnswers = {1};  // the marks running down the lines land on each other
  ASSERT_EQ(ErstellePDFausZeilen(datei), PdfErgebnis::Geschrieben);
  const PdfBefund b = Pruefe(datei);
  ASSERT_EQ(b.cm.size(), 3u);
  const double skala = 567.0f / 1092;
  for (size_t i : {0u, 1u}) {
    EXPECT_NEAR(b.cm[i][0], 1092 * skala, 0.01) << i;
    EXPECT_NEAR(b.cm[i][3], 300 * skala, 0.01) << i;
  }
  // The image tops: on the top margin, then one spacing lower each.
  EXPECT_NEAR(b.cm[0][5] + b.cm[0][3], 827, 0.01);
  EXPECT_NEAR(b.cm[1][5] + b.cm[1][3], 827 - 96, 0.01);
  EXPECT_NEAR(b.cm[2][0], 567, 0.01);
  EXPECT_NEAR(b.cm[2][3], 300 * 567.0 / 1096, 0.01);
}

// Sheet `blatt` (from 1) of a PDF as poppler draws it in grey at 144 dpi: two pixels per
// point, row 0 at the top.
struct TGerendert {
  int w = 0, h = 0;
  std::vector<uint8_t> grau;
  int At(double x, double y) const {  // the pixel under the point (x, y) of the sheet
    const int px = int(x * 2), py = int((h / 2.0 - y) * 2);
    if (px < 0 || py < 0 || px >= w || py >= h) return -1;
    return grau[size_t(py) * size_t(w) + size_t(px)];
  }
};

TGerendert Rendere(const std::string& datei, int blatt) {
  TGerendert r;
  const std::string vorsilbe = datei + "-blatt";
  const std::string nummer = std::to_string(blatt);
  const Aufruf a = Starte("pdftoppm -gray -r 144 -f " + nummer + " -l " + nummer +
                          " -singlefile '" + datei + "' '" + vorsilbe + "'");
  EXPECT_EQ(a.status, 0) << a.aus;
  std::ifstream pgm(vorsilbe + ".pgm", std::ios::binary);
  std::string kopf;
  int max = 0;
  pgm >> kopf >> r.w >> r.h >> max;
  pgm.get();
  EXPECT_EQ(kopf, "P5");
  r.grau.assign(std::istreambuf_iterator<char>(pgm), std::istreambuf_iterator<char>());
  EXPECT_EQ(r.grau.size(), size_t(r.w) * size_t(r.h));
  std::filesystem::remove(vorsilbe + ".pgm");
  return r;
}

TEST_F(PdfTest, NoLinesPaperHidesTheInkOfAnother) {
  // Three tall lines (400 x 240 pixels, 340 points high) in slots 126 points apart: each
  // line's picture reaches two slots down, over the lower staff system of the line above.
  // Ink: bands of black in the upper and the lower staff system, left of column 300.
  constexpr int w = 400, h = 240;
  auto tinte = [](int x, int y) {
    return x < 300 && ((y >= 20 && y < 60) || (y >= 150 && y < 200)) && (y / 8) % 2 == 0;
  };
  struct Papier {
    uint32_t pixel;
    const char* name;
  };
  for (const Papier papier : {Papier{0xFFC8C8C8u, "grey"}, Papier{0xFFFFFFFFu, "white"},
                              Papier{0x00FFFFFFu, "transparent white"}}) {
    pdftest::ZeilenProjekt(ordner.Str(), {3}, w, w, h, 40);
    PixmapPtr bild = TPixmap::Make(w, h, PF_RGBA8888);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) bild->Row32(y)[x] = tinte(x, y) ? 0xFF000000u : papier.pixel;
    for (const char* id : {"1A", "1B", "1C"})
      SavePixmapPng(*bild, ordner.Str() + "part/kurz" + id + ".png", 1);
    Document::ZeigeFenster = Document::FUER_ZEILEN;
    Document::FillSeitenBalken("1A 1B 1C");
    const std::string datei = ordner.Str() + "papier.pdf";
    // Each line's lower staff system stands between the staff systems of the next: the user
    // is asked, and writes the PDF all the same.
    dienste.calls.clear();
    dienste.confirmAnswers = {1};
    ASSERT_EQ(ErstellePDFausZeilen(datei), PdfErgebnis::Geschrieben);
    ASSERT_EQ(Aufrufe("Confirm").size(), 1u) << papier.name;
    EXPECT_NE(Aufrufe("Confirm")[0].find("Zeilen 1A und 1B übereinander"), std::string::npos);
    const PdfBefund b = Pruefe(datei);
    ASSERT_EQ(b.cm.size(), 3u);
    ASSERT_GT(b.cm[1][5] + b.cm[1][3], b.cm[0][5] + 100);  // the pictures overlap
    const TGerendert sheet = Rendere(datei, 1);
    ASSERT_EQ(sheet.w, 1190);

    for (size_t i = 0; i < 3; ++i) {
      const std::vector<double>& cm = b.cm[i];
      int verdeckt = 0, ungleich = 0;
      for (int y = 1; y + 1 < h; ++y)
        for (int x = 1; x + 1 < w; ++x) {
          // The pixel's centre on the sheet.
          const double sx = cm[4] + (x + 0.5) * cm[0] / w;
          const double sy = cm[5] + cm[3] - (y + 0.5) * cm[3] / h;
          const int g = sheet.At(sx, sy);
          // Ink well inside its band shows black whatever is drawn over it.
          bool innen = true;
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) innen = innen && tinte(x + dx, y + dy);
          if (innen && g > 40) ++verdeckt;
          // Where no line has ink the sheet shows the paper: white paper is keyed out, and
          // grey paper over grey paper stays that grey (not the darker product of both).
          const int papierGrau = papier.pixel == 0xFFC8C8C8u ? 0xC8 : 255;
          if (x >= 320 && std::abs(g - papierGrau) > 2) ++ungleich;
        }
      EXPECT_EQ(verdeckt, 0) << papier.name << ", line " << i;
      EXPECT_EQ(ungleich, 0) << papier.name << ", line " << i;
    }
  }
}

TEST_F(PdfTest, LinesTooTallForTheirSlotsAreNamedBeforeAnythingIsWritten) {
  // Pages 567 pixels wide fill the 567 points between the margins: one point per pixel. At
  // six per sheet the slots are about 132 points apart.
  struct Fall {
    const char* name;
    PixmapPtr bild;
    int versatz;  // the staff system's top in the picture
    int zeilen;
    const char* frage;  // what the question names; nullptr: no question
  };
  const Fall faelle[] = {
      {"five-stave systems", pdftest::Systemzeile(567, 230, {20, 60, 100, 140, 180}), 20, 6,
       "Auf Blatt 1 liegen Noten der Zeilen 1A und 1B übereinander.\n"
       "Auf Blatt 1 liegen Noten der Zeilen 1B und 1C übereinander.\n"
       "Auf Blatt 1 liegen Noten der Zeilen 1C und 1D übereinander.\n"
       "Auf Blatt 1 liegen Noten der Zeilen 1D und 1E übereinander.\n"
       "Auf Blatt 1 liegen Noten der Zeilen 1E und 1F übereinander.\n"
       "Auf Blatt 1 reichen Noten der Zeile 1F über den unteren Blattrand hinaus.\n"},
      {"tall pictures whose grey papers alone overlap",
       pdftest::Systemzeile(567, 230, {90, 124}, 0xFFE1E1E1u), 90, 3, nullptr},
      {"ordinary piano systems", pdftest::Systemzeile(567, 130, {30, 74}), 30, 6, nullptr},
  };
  for (const Fall& f : faelle) {
    for (const int antwort : {0, 1}) {
      pdftest::ZeilenProjekt(ordner.Str(), {f.zeilen}, 567, 567, 130, f.versatz);
      for (int k = 0; k < f.zeilen; ++k)
        SavePixmapPng(*f.bild, ordner.Str() + "part/kurz1" + char('A' + k) + ".png", 1);
      Document::ZeigeFenster = Document::FUER_ZEILEN;
      Document::FillSeitenBalken("1");
      // An older PDF of that name stays as it is when the user declines.
      const std::string datei = ordner.Str() + "hoch.pdf";
      std::ofstream(datei) << "alt";
      dienste = ScriptedServices{};
      dienste.confirmAnswers = {antwort};
      const PdfErgebnis ergebnis = ErstellePDFausZeilen(datei);

      const std::vector<std::string> fragen = Aufrufe("Confirm");
      std::ifstream gelesen(datei);
      const std::string anfang((std::istreambuf_iterator<char>(gelesen)), {});
      if (!f.frage) {
        EXPECT_TRUE(fragen.empty()) << f.name;
        EXPECT_EQ(ergebnis, PdfErgebnis::Geschrieben) << f.name;
        continue;
      }
      ASSERT_EQ(fragen.size(), 1u) << f.name;
      EXPECT_EQ(fragen[0],
                std::string("Manche Zeilen sind zu hoch für ihren Platz im PDF:\n") + f.frage +
                    "\nBitte in den PDF-Einstellungen bei \"Anzahl Zeilen pro Blatt\" für Blatt "
                    "1 weniger Zeilen eintragen.\n\nPDF trotzdem erstellen?")
          << f.name;
      if (antwort == 1) {
        EXPECT_EQ(ergebnis, PdfErgebnis::Geschrieben) << f.name;
        EXPECT_EQ(anfang.substr(0, 5), "%PDF-") << f.name;
        EXPECT_EQ(Aufrufe("Open"), std::vector<std::string>{datei}) << f.name;
      } else {
        EXPECT_EQ(ergebnis, PdfErgebnis::Abgelehnt) << f.name;
        EXPECT_EQ(anfang, "alt") << f.name;
        EXPECT_TRUE(Aufrufe("Open").empty()) << f.name;
        EXPECT_EQ(Fortschritt, 0) << f.name;
      }
    }
  }
}

// A line taller than the whole sheet, at one line per sheet: fewer lines cannot help, so the
// question names the line with what does help instead.
TEST_F(PdfTest, ALineTallerThanTheSheetIsNamedWithWhatHelps) {
  // One point per pixel: 1000 points high, where the margins leave 813.
  pdftest::ZeilenProjekt(ordner.Str(), {2}, 567, 567, 130, 20);
  const PixmapPtr hoch = pdftest::Systemzeile(567, 1000, {20, 300, 600, 900});
  for (const char* id : {"1A", "1B"})
    SavePixmapPng(*hoch, ordner.Str() + "part/kurz" + id + ".png", 1);
  Document::TrenneAlleZeilenProSeite("1,1,1,1,1,1,1,1,1");
  Document::ZeigeFenster = Document::FUER_ZEILEN;
  Document::FillSeitenBalken("1");
  const std::string datei = ordner.Str() + "hoch.pdf";
  dienste.confirmAnswers = {1};
  EXPECT_EQ(ErstellePDFausZeilen(datei), PdfErgebnis::Geschrieben);
  EXPECT_EQ(Aufrufe("Confirm"),
            std::vector<std::string>{
                "Manche Zeilen sind zu hoch für ihren Platz im PDF:\n"
                "Auf Blatt 1 reichen Noten der Zeile 1A über den unteren Blattrand hinaus.\n"
                "Auf Blatt 2 reichen Noten der Zeile 1B über den unteren Blattrand hinaus.\n\n"
                "Die Zeilen 1A und 1B sind selbst allein auf einem Blatt höher als der Platz "
                "zwischen oberem und unterem Rand. Bitte in Schritt \"4. Zeilen finden\" ihre "
                "Rahmen kleiner ziehen oder sie in je zwei Zeilen teilen, oder in den "
                "PDF-Einstellungen die \"Notenzeilen-Stauchung\" weiter Richtung \"enger\" "
                "stellen.\n\nPDF trotzdem erstellen?"});
  EXPECT_EQ(Pruefe(datei).blaetter, 2);

  // Squeezed to half their height they fit: no question.
  const struct StauchZurueck {
    ~StauchZurueck() { Stauch = 0; }
  } zurueck;
  Stauch = Document::kMinStauch;
  dienste.calls.clear();
  EXPECT_EQ(ErstellePDFausZeilen(datei), PdfErgebnis::Geschrieben);
  EXPECT_TRUE(Aufrufe("Confirm").empty());
}

TEST_F(PdfTest, MarginsThatLeaveNoRoomAreRefusedByBothWriters) {
  // Each margin is in range on its own; together they leave less than 50 mm of the sheet
  // (or a negative width, which drew every picture mirrored and off the sheet).
  struct Fall {
    int w, h, l, r, t, b;
    const char* steht;  // what the message names
  };
  const Fall faelle[] = {
      {100, 100, 99, 99, 99, 99, "größer als die Blattbreite (100 mm)"},
      {210, 297, 99, 99, 5, 5, "bleiben nur 12 mm der Blattbreite von 210 mm"},
      {100, 150, 5, 5, 80, 80, "größer als die Blatthöhe (150 mm)"},
      {100, 100, 26, 25, 5, 5, "bleiben nur 49 mm der Blattbreite"},
  };
  for (const Fall& f : faelle) {
    for (bool seiten : {false, true}) {
      if (seiten)
        pdftest::SeitenProjekt(ordner.Str(), 1, 12);
      else
        pdftest::ZeilenProjekt(ordner.Str(), {1}, 400, 400, 60, 30);
      std::tie(PDF_W, PDF_H, PDF_L, PDF_R, PDF_T, PDF_B) = std::tie(f.w, f.h, f.l, f.r, f.t, f.b);
      Document::ZeigeFenster = seiten ? Document::FUER_SEITEN : Document::FUER_ZEILEN;
      Document::FillSeitenBalken(seiten ? "1" : "1A");
      dienste.calls.clear();
      const std::string datei = ordner.Str() + "rand.pdf";
      EXPECT_EQ(seiten ? ErstellePDFausSeiten(datei) : ErstellePDFausZeilen(datei),
                PdfErgebnis::Fehler)
          << f.steht;
      EXPECT_FALSE(std::filesystem::exists(datei)) << f.steht;
      EXPECT_TRUE(Aufrufe("Open").empty());
      EXPECT_EQ(Fortschritt, 0);
      const std::vector<std::string> meldungen = Aufrufe("Notify");
      ASSERT_EQ(meldungen.size(), 1u) << f.steht;
      EXPECT_NE(meldungen[0].find(f.steht), std::string::npos) << meldungen[0];
      EXPECT_NE(meldungen[0].find("Es wurde kein PDF erstellt."), std::string::npos);
    }
  }
  // Exactly 50 mm left, and margins below zero (pictures reaching past the sheet's edge), are
  // the user's choice.
  pdftest::ZeilenProjekt(ordner.Str(), {1}, 400, 400, 60, 30);
  std::tie(PDF_W, PDF_H, PDF_L, PDF_R, PDF_T, PDF_B) = std::tuple(100, 100, 25, 25, 25, 25);
  Document::ZeigeFenster = Document::FUER_ZEILEN;
  Document::FillSeitenBalken("1A");
  EXPECT_EQ(ErstellePDFausZeilen(ordner.Str() + "a.pdf"), PdfErgebnis::Geschrieben);
  std::tie(PDF_L, PDF_R, PDF_T, PDF_B) = std::tuple(-10, -10, 0, -20);
  EXPECT_EQ(ErstellePDFausZeilen(ordner.Str() + "b.pdf"), PdfErgebnis::Geschrieben);
  EXPECT_EQ(Pruefe(ordner.Str() + "b.pdf").cm.size(), 1u);
}

TEST_F(PdfTest, FromPagesPlacesEveryPageOnTheGrid) {
  // Two A4 pages at 46 dpi (380 x 538): the width decides, 567 / 380 points per pixel; the
  // pictures are cut to 380 x 536.
  pdftest::SeitenProjekt(ordner.Str(), 2, 46);
  Document::ZeigeFenster = Document::FUER_SEITEN;
  Document::FillSeitenBalken("2 * 1");
  ASSERT_EQ(TSeitenInfo::PDF_Sequenz, (std::vector<std::string>{" 2", "===", " 1"}));
  // Corners are truncated toward zero: the width, a hair over 567 points in single
  // precision, puts the centred and right-aligned pages at 13.
  const double s = 567.0f / 380;
  const double wd = 380 * s, hd = 536 * s;
  struct Fall {
    int orientation;
    double x, y;
  };
  for (const Fall& f : {Fall{4, double(int(14 + (567 - wd) / 2)), double(int(14 + (813 - hd) / 2))},
                        Fall{0, 14, double(int(827 - hd))}, Fall{8, double(int(581 - wd)), 14}}) {
    TSeitenInfo::PDF_Orientation = f.orientation;
    const std::string datei = ordner.Str() + "seiten" + std::to_string(f.orientation) + ".pdf";
    ASSERT_EQ(ErstellePDFausSeiten(datei), PdfErgebnis::Geschrieben);
    EXPECT_EQ(AktSeite, 1);  // the last page derived
    const PdfBefund b = Pruefe(datei);
    EXPECT_EQ(b.blaetter, 2);
    EXPECT_EQ(b.format, "595 x 841");
    EXPECT_EQ(b.bilder, std::vector<std::string>(2, "380x536 rgb 8"));
    EXPECT_EQ(b.farbschluessel, 2);
    ASSERT_EQ(b.cm.size(), 2u);
    EXPECT_NEAR(b.cm[0][0], 567, 0.01);
    EXPECT_NEAR(b.cm[0][3], hd, 0.01);
    EXPECT_NEAR(b.cm[0][4], f.x, 0.001) << f.orientation;
    EXPECT_NEAR(b.cm[0][5], f.y, 0.001) << f.orientation;
  }
  // Quality 2 embeds half the pixels at the same size on the sheet.
  Document::Quality = 2;
  TSeitenInfo::PDF_Orientation = 4;
  const std::string datei = ordner.Str() + "q2.pdf";
  ASSERT_EQ(ErstellePDFausSeiten(datei), PdfErgebnis::Geschrieben);
  const PdfBefund b = Pruefe(datei);
  EXPECT_EQ(b.bilder, std::vector<std::string>(2, "188x268 rgb 8"));
  EXPECT_NEAR(b.cm[0][0], 188 * (2 * 567.0f / 380), 0.01);
}

TEST_F(PdfTest, NeverMoreThanNineSheets) {
  pdftest::ZeilenProjekt(ordner.Str(), {1}, 400, 400, 60, 30);
  Document::TrenneAlleZeilenProSeite("1,1,1,1,1,1,1,1,1");
  Document::ZeigeFenster = Document::FUER_ZEILEN;
  Document::FillSeitenBalken("1A 1A 1A 1A 1A 1A 1A 1A 1A 1A 1A 1A");
  ASSERT_EQ(ErstellePDFausZeilen(ordner.Str() + "z.pdf"), PdfErgebnis::Geschrieben);
  EXPECT_EQ(Pruefe(ordner.Str() + "z.pdf").blaetter, 9);

  pdftest::SeitenProjekt(ordner.Str(), 1, 12);
  Document::ZeigeFenster = Document::FUER_SEITEN;
  Document::FillSeitenBalken("1 1 1 1 1 1 1 1 1 1 1 1");
  ASSERT_EQ(ErstellePDFausSeiten(ordner.Str() + "s.pdf"), PdfErgebnis::Geschrieben);
  EXPECT_EQ(Pruefe(ordner.Str() + "s.pdf").blaetter, 9);
}

TEST_F(PdfTest, EntriesPastTheNinthSheetAreNamed) {
  // Twenty lines at one line per sheet, with a marker among those past the ninth sheet:
  // nine sheets are written and the eleven lines left out are named, the marker not.
  pdftest::ZeilenProjekt(ordner.Str(), {12, 8}, 400, 400, 60, 30);
  Document::TrenneAlleZeilenProSeite("1,1,1,1,1,1,1,1,1");
  Document::ZeigeFenster = Document::FUER_ZEILEN;
  Document::FillSeitenBalken("1 * 2");
  ASSERT_EQ(TSeitenInfo::PDF_Sequenz.size(), 21u);
  const std::string datei = ordner.Str() + "z.pdf";
  ASSERT_EQ(ErstellePDFausZeilen(datei), PdfErgebnis::Geschrieben);
  const PdfBefund b = Pruefe(datei);
  EXPECT_EQ(b.blaetter, 9);
  EXPECT_EQ(b.cm.size(), 9u);
  EXPECT_EQ(Aufrufe("Open"), std::vector<std::string>{datei});
  EXPECT_EQ(Aufrufe("Notify"),
            std::vector<std::string>{
                "Ein PDF hat höchstens 9 Blätter. Diese Einträge der Reihenfolge passen nicht "
                "mehr darauf und wurden ausgelassen:\n"
                "Eintrag 10: Zeile 1J, Eintrag 11: Zeile 1K, Eintrag 12: Zeile 1L, Eintrag 14: "
                "Zeile 2A, Eintrag 15: Zeile 2B, Eintrag 16: Zeile 2C, Eintrag 17: Zeile 2D, "
                "Eintrag 18: Zeile 2E, Eintrag 19: Zeile 2F, Eintrag 20: Zeile 2G, Eintrag 21: "
                "Zeile 2H"});
  // Nothing past the ninth sheet but a marker and a name of no line: nothing to tell.
  dienste.calls.clear();
  TSeitenInfo::PDF_Sequenz = {"1A", "1B", "1C", "1D", "1E", "1F", "1G", "1H", "1I", "===", "9Z"};
  ASSERT_EQ(ErstellePDFausZeilen(datei), PdfErgebnis::Geschrieben);
  EXPECT_TRUE(Aufrufe("Notify").empty());

  // From pages a sheet per position: the entries from the tenth on that name a page are
  // named by their place, also where an earlier entry put the same page into the PDF;
  // markers and numbers of no page are not; a long list names forty and counts the rest.
  pdftest::SeitenProjekt(ordner.Str(), 2, 12);
  const std::string einleitung =
      "Ein PDF aus Seiten hat höchstens 9 Blätter, eines für jeden der ersten 9 Einträge der "
      "Reihenfolge. Diese Einträge wurden ausgelassen:\n";
  std::vector<std::string> viele(60, " 2");
  std::string vierzig = "Eintrag 10: Seite 2";
  for (int k = 11; k < 50; ++k) vierzig += ", Eintrag " + std::to_string(k) + ": Seite 2";
  struct Fall {
    std::vector<std::string> sequenz;
    int blaetter;
    std::string meldung;  // empty: no message
  };
  const Fall faelle[] = {
      {{" 1", " 1", " 1", " 1", " 1", " 1", " 1", " 1", " 1", " 2", "===", " 7", "1B", " 1"},
       9,
       einleitung + "Eintrag 10: Seite 2, Eintrag 13: Seite 1, Eintrag 14: Seite 1"},
      {{" 2", " 1", " 2", " 1", " 2", " 1", " 2", " 1", " 1", " 2", " 1"},
       9,
       einleitung + "Eintrag 10: Seite 2, Eintrag 11: Seite 1"},
      {{" 1", " 2", "===", " 1", " 2"}, 4, ""},
      {{" 1", " 1", " 1", " 1", " 1", " 1", " 1", " 1", " 1", "===", " 0", "99"}, 9, ""},
      {viele, 9, einleitung + vierzig + " und 11 weitere"},
  };
  for (const Fall& f : faelle) {
    TSeitenInfo::PDF_Sequenz = f.sequenz;
    dienste.calls.clear();
    ASSERT_EQ(ErstellePDFausSeiten(datei), PdfErgebnis::Geschrieben) << f.meldung;
    EXPECT_EQ(Pruefe(datei).blaetter, f.blaetter) << f.meldung;
    EXPECT_EQ(Aufrufe("Notify"),
              f.meldung.empty() ? std::vector<std::string>{} : std::vector<std::string>{f.meldung});
    EXPECT_EQ(Aufrufe("Open"), std::vector<std::string>{datei});
  }
}

TEST_F(PdfTest, MissingPicturesAndEmptySequences) {
  // A refused PDF: the one message, no question, no viewer, and the earlier PDF as it was.
  const auto abgelehnt = [&](PdfErgebnis ergebnis, const std::string& meldung, const auto& vorher,
                             const std::string& datei) {
    EXPECT_EQ(ergebnis, PdfErgebnis::Fehler);
    EXPECT_EQ(Aufrufe("Notify"), std::vector<std::string>{meldung});
    EXPECT_TRUE(Aufrufe("Open").empty());
    EXPECT_TRUE(Aufrufe("Confirm").empty());
    EXPECT_EQ(std::filesystem::last_write_time(datei), vorher);
    EXPECT_EQ(Fortschritt, 0);
  };

  // A line picture gone or damaged after the project was computed: no PDF that lacks it,
  // every such line named once with its reason.
  pdftest::ZeilenProjekt(ordner.Str(), {4}, 400, 400, 60, 30);
  Document::ZeigeFenster = Document::FUER_ZEILEN;
  Document::FillSeitenBalken("1");
  const std::string datei = ordner.Str() + "z.pdf";
  ASSERT_EQ(ErstellePDFausZeilen(datei), PdfErgebnis::Geschrieben);
  const auto frueher = std::filesystem::last_write_time(datei);
  std::filesystem::remove(ordner.Str() + "part/kurz1D.png");
  std::ofstream(ordner.Str() + "part/kurz1B.png", std::ios::binary | std::ios::trunc)
      << "\x89PNG kaputt";
  TSeitenInfo::PDF_Sequenz = {"1A", "1D", "1B", "1C", "1D"};
  dienste.calls.clear();
  abgelehnt(
      ErstellePDFausZeilen(datei),
      "Es wurde kein PDF erstellt, denn diese Zeilen würden darin fehlen:\n"
      "Zeile 1D: Die Bilddatei kurz1D.png fehlt.\n"
      "Zeile 1B: Die Bilddatei kurz1B.png ist beschädigt oder kein Bild, das gelesen "
      "werden kann.\n\n"
      "Bitte im Menü \"Bearbeiten\" den Punkt \"Gesamten Projekt berechnen\" wählen: Er schreibt "
      "die Bilder der Zeilen neu. Danach das PDF nochmals erstellen.",
      frueher, datei);

  // Nothing to draw: no file, and the user is told.
  dienste.calls.clear();
  Document::FillSeitenBalken("* *");
  EXPECT_EQ(ErstellePDFausZeilen(ordner.Str() + "leer.pdf"), PdfErgebnis::Leer);
  EXPECT_FALSE(std::filesystem::exists(ordner.Str() + "leer.pdf"));
  EXPECT_EQ(Aufrufe("Notify").size(), 1u);
  EXPECT_TRUE(Aufrufe("Open").empty());

  // A page whose scan is gone or damaged: the same, every such page named with its reason.
  pdftest::SeitenProjekt(ordner.Str(), 3, 12);
  std::filesystem::remove(ordner.Str() + "Seite1.png");
  std::ofstream(ordner.Str() + "Seite3.png", std::ios::binary | std::ios::trunc) << "kein Bild";
  TSeitenInfo::PDF_Sequenz = {" 1", " 2", " 1", " 3"};
  dienste.calls.clear();
  abgelehnt(ErstellePDFausSeiten(datei),
            "Es wurde kein PDF erstellt, denn diese Seiten würden darin fehlen:\n"
            "Seite 1: Die Bilddatei Seite1.png fehlt.\n"
            "Seite 3: Die Bilddatei Seite3.png ist beschädigt oder kein Bild, das gelesen "
            "werden kann.",
            frueher, datei);
}

// Answers the locked-file question: the first answer after unlocking the target.
class EntsperrendeDienste : public ScriptedServices {
 public:
  std::string gesperrt;
  int ConfirmUser(const std::string& text) override {
    ScriptedServices::ConfirmUser(text);
    std::filesystem::remove(gesperrt);
    return 1;
  }
};

TEST_F(PdfTest, LockedTargetAsksAndNoWritesNothing) {
  pdftest::ZeilenProjekt(ordner.Str(), {1}, 400, 400, 60, 30);
  Document::ZeigeFenster = Document::FUER_ZEILEN;
  Document::FillSeitenBalken("1A");
  // A target that cannot be opened for writing (a folder of that name).
  const std::string datei = ordner.Str() + "gesperrt.pdf";
  std::filesystem::create_directory(datei);
  dienste.confirmAnswers = {1, 0};
  EXPECT_EQ(ErstellePDFausZeilen(datei), PdfErgebnis::Abgelehnt);
  const std::string frage =
      "PDF Saven nicht möglich!\r"
      "Grund: Unter diesem Namen steht ein Ordner, keine Datei.\r"
      "Bitte abbrechen und einen anderen Dateinamen wählen.\rJetzt nochmals versuchen?";
  EXPECT_EQ(Aufrufe("Confirm"), std::vector<std::string>(2, frage));
  EXPECT_TRUE(std::filesystem::is_directory(datei));
  EXPECT_TRUE(Aufrufe("Open").empty());
  EXPECT_EQ(Fortschritt, 0);
  size_t dateien = 0;
  for (const auto& e : std::filesystem::directory_iterator(ordner.Path()))
    dateien += e.is_regular_file();
  EXPECT_EQ(dateien, 0u);  // no temporary file left behind

  // After the reader lets go and the user answers OK, the PDF is written.
  EntsperrendeDienste entsperrt;
  entsperrt.gesperrt = datei;
  SetServicesBackend(&entsperrt);
  EXPECT_EQ(ErstellePDFausZeilen(datei), PdfErgebnis::Geschrieben);
  EXPECT_EQ(entsperrt.calls.front(), "Confirm:" + frage);
  EXPECT_EQ(Pruefe(datei).blaetter, 1);

  // An existing file that can be written is replaced without a question.
  dienste.calls.clear();
  SetServicesBackend(&dienste);
  EXPECT_EQ(ErstellePDFausZeilen(datei), PdfErgebnis::Geschrieben);
  EXPECT_TRUE(Aufrufe("Confirm").empty());
}

// A folder where programs may be run: under the temporary folder, unless that is mounted
// without the right to run programs; then beside this test program, which runs after all.
// Removed with its contents at the end.
class AusfuehrbarerOrdner {
 public:
  AusfuehrbarerOrdner() {
    std::string basis = std::filesystem::temp_directory_path().string();
    struct statvfs fs;
    if (::statvfs(basis.c_str(), &fs) != 0 || (fs.f_flag & ST_NOEXEC) != 0)
      basis = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    std::string vorlage = basis + "/velmora-laeuft-XXXXXX";
    if (::mkdtemp(vorlage.data())) pfad_ = vorlage + "/";
  }
  ~AusfuehrbarerOrdner() {
    std::error_code ec;
    if (!pfad_.empty()) std::filesystem::remove_all(pfad_, ec);
  }
  AusfuehrbarerOrdner(const AusfuehrbarerOrdner&) = delete;
  AusfuehrbarerOrdner& operator=(const AusfuehrbarerOrdner&) = delete;
  const std::string& Str() const { return pfad_; }

 private:
  std::string pfad_;
};

// A copy of a program running from a file of the given name (the system holds such a file
// busy: not even root may write it) until this is destroyed.
class LaufendesProgramm {
 public:
  explicit LaufendesProgramm(const std::string& name) : datei_(ordner_.Str() + name) {
    if (ordner_.Str().empty()) return;
    std::error_code ec;
    std::filesystem::copy_file("/bin/sleep", datei_, ec);
    std::filesystem::permissions(datei_, std::filesystem::perms::owner_all, ec);
    // The copy is running once the end of this pipe that it got closes on starting.
    int ende[2];
    if (ec || ::pipe2(ende, O_CLOEXEC) != 0) return;
    char* argv[] = {const_cast<char*>("sleep"), const_cast<char*>("600"), nullptr};
    if (posix_spawn(&pid_, datei_.c_str(), nullptr, nullptr, argv, environ) != 0) pid_ = 0;
    ::close(ende[1]);
    char c;
    while (pid_ > 0 && ::read(ende[0], &c, 1) < 0 && errno == EINTR) {
    }
    ::close(ende[0]);
  }
  ~LaufendesProgramm() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  LaufendesProgramm(const LaufendesProgramm&) = delete;
  LaufendesProgramm& operator=(const LaufendesProgramm&) = delete;
  // Started and not ended at once (a program that could not run ends with an error).
  bool Laeuft() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }
  const std::string& Datei() const { return datei_; }

 private:
  AusfuehrbarerOrdner ordner_;
  const std::string datei_;
  pid_t pid_ = 0;
};

// The question names what the system says about the target, so the user knows what to
// change: a program running from the file (which stops even root), a file without write
// permission (only where the permission applies), and the words for other reasons.
TEST_F(PdfTest, LockedTargetQuestionNamesTheReason) {
  const auto frage = [](const std::string& grund, const std::string& abhilfe) {
    return "Confirm:PDF Saven nicht möglich!\r" + grund + "\r" + abhilfe +
           "\rJetzt nochmals versuchen?";
  };
  {
    LaufendesProgramm laeuft("laeuft.pdf");
    ASSERT_TRUE(laeuft.Laeuft());
    dienste.calls.clear();
    dienste.confirmAnswers = {0};
    EXPECT_FALSE(ZielIstFrei(laeuft.Datei()));
  }
  EXPECT_EQ(Aufrufe("Confirm").size(), 1u);
  EXPECT_EQ(dienste.calls.back(),
            frage("Grund: Die Datei wird gerade als Programm ausgeführt oder vom System benutzt.",
                  "Bitte das Programm beenden, das die Datei benutzt."));

  if (geteuid() != 0) {
    const std::string nurLesbar = ordner.Str() + "nur_lesbar.pdf";
    std::ofstream(nurLesbar) << "%PDF-1.4";
    std::filesystem::permissions(nurLesbar, std::filesystem::perms::owner_read);
    dienste.calls.clear();
    dienste.confirmAnswers = {0};
    EXPECT_FALSE(ZielIstFrei(nurLesbar));
    EXPECT_EQ(dienste.calls.back(),
              frage("Grund: Keine Schreibrechte für die Datei oder ihren Ordner.",
                    "Bitte Schreibrechte geben, oder abbrechen und einen anderen Ordner wählen."));
  }

  EXPECT_EQ(SchreibGrund(EROFS), "Grund: Der Datenträger ist schreibgeschützt.");
  EXPECT_EQ(SchreibGrund(EPERM), SchreibGrund(EACCES));
  EXPECT_EQ(SchreibGrund(0), "Grund: Die Datei lässt sich nicht zum Schreiben öffnen.");
  EXPECT_EQ(SchreibGrund(EIO).rfind("Grund: Die Datei lässt sich nicht zum Schreiben öffnen (", 0),
            0u);
}

// A small file system of its own at `ort` (a new folder), for as long as this lives: only
// where the test may mount one (root with the right to); Da() tells.
class EigenesDateisystem {
 public:
  explicit EigenesDateisystem(const std::string& ort) : ort_(ort) {
    std::filesystem::create_directories(ort_);
    da_ = ::mount("velmora-test", ort_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") == 0;
  }
  ~EigenesDateisystem() {
    if (da_) ::umount2(ort_.c_str(), MNT_DETACH);
  }
  EigenesDateisystem(const EigenesDateisystem&) = delete;
  EigenesDateisystem& operator=(const EigenesDateisystem&) = delete;
  bool Da() const { return da_; }
  // Fills it to the last byte.
  void Fuellen() const {
    const int fd = ::open((ort_ + "fuellung").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    const std::string block(4096, 'x');
    while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
    }
    while (fd >= 0 && ::write(fd, block.data(), 1) > 0) {
    }
    if (fd >= 0) ::close(fd);
  }
  bool NurLesen() const {
    return ::mount(nullptr, ort_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                   "size=64k") == 0;
  }

 private:
  std::string ort_;
  bool da_ = false;
};

// A PDF that cannot be saved names the reason the system gave and what to do, for a new file
// and for an older one alike; the older PDF stays as it was and nothing is left behind. A
// file-size limit stands in for a full disk wherever the test may not mount a real one.
TEST_F(PdfTest, ASaveThatFailsNamesTheReason) {
  pdftest::ZeilenProjekt(ordner.Str(), {3}, 400, 400, 60, 30);
  Document::ZeigeFenster = Document::FUER_ZEILEN;
  Document::FillSeitenBalken("1");
  // What the folder holds: names and the start of each file.
  const auto inhalt = [](const std::string& ort) {
    std::vector<std::string> v;
    for (const auto& e : std::filesystem::directory_iterator(ort)) {
      std::ifstream in(e.path(), std::ios::binary);
      v.push_back(e.path().filename().string() + "=" +
                  std::string((std::istreambuf_iterator<char>(in)), {}).substr(0, 20));
    }
    std::sort(v.begin(), v.end());
    return v;
  };
  struct Fall {
    const char* name;
    std::string ort;  // the folder of the PDF
    int fehler;
    std::string grund, abhilfe;
  };
  const std::string voll = "Grund: Der Datenträger ist voll.";
  const std::vector<Fall> faelle = {
      {"file-size limit", ordner.Str() + "begrenzt/", EFBIG,
       "Grund: Die Datei ist zu groß für den Datenträger.",
       "Bitte einen anderen Speicherort wählen und das PDF nochmals erstellen."},
      {"full file system", ordner.Str() + "voll/", ENOSPC, voll,
       "Bitte Platz auf dem Datenträger schaffen und das PDF nochmals erstellen."},
      {"read-only file system", ordner.Str() + "nurlesen/", EROFS,
       "Grund: Der Datenträger ist schreibgeschützt.",
       "Bitte einen anderen Speicherort wählen und das PDF nochmals erstellen."},
      {"missing folder", ordner.Str() + "fehlt/", ENOENT, "Grund: Der Ordner fehlt.",
       "Bitte einen anderen Speicherort wählen und das PDF nochmals erstellen."},
  };
  for (const Fall& f : faelle) {
    for (const bool aelter : {false, true}) {
      SCOPED_TRACE(std::string(f.name) + (aelter ? ", older PDF" : ", new PDF"));
      const std::string datei = f.ort + "z.pdf";
      std::optional<EigenesDateisystem> eigenes;
      if (f.fehler == ENOSPC || f.fehler == EROFS) {
        eigenes.emplace(f.ort);
        if (!eigenes->Da()) {
          std::printf("%s: no file system of its own can be mounted here; not tested\n", f.name);
          continue;
        }
      } else if (f.fehler != ENOENT) {
        std::filesystem::create_directories(f.ort);
      }
      if (aelter && f.fehler != ENOENT) std::ofstream(datei) << "%PDF- alt";
      if (f.fehler == ENOSPC) eigenes->Fuellen();
      if (f.fehler == EROFS) {
        ASSERT_TRUE(eigenes->NurLesen());
      }
      const std::vector<std::string> vorher =
          f.fehler == ENOENT ? std::vector<std::string>{} : inhalt(f.ort);
      dienste.calls.clear();
      PdfErgebnis ergebnis;
      {
        std::optional<fixtures::VollePlatte> begrenzt;
        if (f.fehler == EFBIG) begrenzt.emplace();
        ergebnis = ErstellePDFausZeilen(datei);
      }
      if (f.fehler == EROFS && aelter) {
        // The older file cannot be opened for writing: the question names the reason.
        EXPECT_EQ(ergebnis, PdfErgebnis::Abgelehnt);
        EXPECT_EQ(Aufrufe("Confirm"), std::vector<std::string>{ZielGesperrtFrage(EROFS)});
        EXPECT_NE(Aufrufe("Confirm")[0].find(f.grund), std::string::npos);
      } else {
        EXPECT_EQ(ergebnis, PdfErgebnis::Fehler);
        EXPECT_EQ(Aufrufe("Notify"),
                  std::vector<std::string>{"Das PDF konnte nicht gespeichert werden:\n" + datei +
                                           "\n\n" + f.grund + "\n" + f.abhilfe});
      }
      EXPECT_TRUE(Aufrufe("Open").empty());
      if (f.fehler != ENOENT) {
        EXPECT_EQ(inhalt(f.ort), vorher);
      }
      EXPECT_EQ(Fortschritt, 0);
    }
  }
  EXPECT_EQ(NichtGespeichertText("a.pdf", EACCES),
            "Das PDF konnte nicht gespeichert werden:\na.pdf\n\n"
            "Grund: Keine Schreibrechte für die Datei oder ihren Ordner.\n"
            "Bitte Schreibrechte geben oder einen anderen Ordner wählen und das PDF nochmals "
            "erstellen.");
}

// The writer's messages come in a sensible order: a refusal alone; the question before the
// save; the entries left out only once the PDF is written, before the viewer opens it.
TEST_F(PdfTest, EntriesLeftOutAreToldOnlyWithAWrittenPdf) {
  pdftest::ZeilenProjekt(ordner.Str(), {12}, 400, 400, 60, 30);
  Document::TrenneAlleZeilenProSeite("1,1,1,1,1,1,1,1,1");
  Document::ZeigeFenster = Document::FUER_ZEILEN;
  Document::FillSeitenBalken("1");
  const std::string ausgelassen =
      "Notify:Ein PDF hat höchstens 9 Blätter. Diese Einträge der Reihenfolge passen nicht mehr "
      "darauf und wurden ausgelassen:\nEintrag 10: Zeile 1J, Eintrag 11: Zeile 1K, Eintrag 12: "
      "Zeile 1L";
  const auto meldungen = [](const ScriptedServices& d) {
    std::vector<std::string> v;
    for (const std::string& c : d.calls)
      if (c.rfind("Pointer:", 0) != 0) v.push_back(c.substr(0, c.find(':')));
    return v;
  };
  using Liste = std::vector<std::string>;

  // The target cannot be written and the user gives up: nothing is said of the entries.
  const std::string datei = ordner.Str() + "z.pdf";
  std::filesystem::create_directory(datei);
  dienste.confirmAnswers = {0};
  EXPECT_EQ(ErstellePDFausZeilen(datei), PdfErgebnis::Abgelehnt);
  EXPECT_EQ(meldungen(dienste), (Liste{"Confirm"}));

  // The user frees the target and answers OK: the question, then the entries, then the viewer.
  EntsperrendeDienste entsperrt;
  entsperrt.gesperrt = datei;
  SetServicesBackend(&entsperrt);
  EXPECT_EQ(ErstellePDFausZeilen(datei), PdfErgebnis::Geschrieben);
  EXPECT_EQ(meldungen(entsperrt), (Liste{"Confirm", "Notify", "Open"}));
  EXPECT_EQ(entsperrt.calls[entsperrt.calls.size() - 2], ausgelassen);
  SetServicesBackend(&dienste);
  const auto geschrieben = std::filesystem::last_write_time(datei);

  // A save that fails says so, and only that.
  dienste.calls.clear();
  EXPECT_EQ(ErstellePDFausZeilen(ordner.Str() + "fehlt/z.pdf"), PdfErgebnis::Fehler);
  ASSERT_EQ(Aufrufe("Notify").size(), 1u);
  EXPECT_EQ(Aufrufe("Notify")[0].rfind("Das PDF konnte nicht gespeichert werden:", 0), 0u);

  // A line that would be missing: the refusal alone, and no question.
  std::filesystem::remove(ordner.Str() + "part/kurz1C.png");
  dienste.calls.clear();
  EXPECT_EQ(ErstellePDFausZeilen(datei), PdfErgebnis::Fehler);
  EXPECT_EQ(meldungen(dienste), (Liste{"Notify"}));
  EXPECT_EQ(Aufrufe("Notify")[0].rfind("Es wurde kein PDF erstellt, denn diese Zeilen", 0), 0u);

  // A writer's own question comes after the drawing and before the locked-target question;
  // declined, it leaves nothing written and says nothing of the entries.
  TPdfDatei pdf;
  pdf.Zeichne(pdf.NeuesBlatt(100, 100), pdf.Bild(pdftest::Zeilenbild(40, 20, 10), 40, 20), 0, 0, 40,
              20);
  TPdfAbschluss abschluss;
  abschluss.ausgelassenText = "Ausgelassen:";
  abschluss.ausgelassen = {"Eintrag 10: Zeile 1J"};
  abschluss.frage = [&] { return ConfirmUser("Trotzdem speichern?") == 1; };
  dienste.calls.clear();
  dienste.confirmAnswers = {0};
  Fortschritt = 50;
  EXPECT_EQ(SchliessePdfAb(pdf, datei, abschluss), PdfErgebnis::Abgelehnt);
  EXPECT_EQ(Aufrufe("Confirm"), Liste{"Trotzdem speichern?"});
  EXPECT_TRUE(Aufrufe("Notify").empty());
  EXPECT_EQ(std::filesystem::last_write_time(datei), geschrieben);
  EXPECT_EQ(Fortschritt, 0);
}

// A save killed halfway left its temporary file in the PDF folder: the next PDF written there
// removes it, and only it.
TEST_F(PdfTest, ALeftoverOfAKilledSaveGoesWithTheNextPdfInItsFolder) {
  pdftest::ZeilenProjekt(ordner.Str(), {1}, 400, 400, 60, 30);
  Document::ZeigeFenster = Document::FUER_ZEILEN;
  Document::FillSeitenBalken("1A");
  const std::string noten = ordner.Str() + "Noten/";
  std::filesystem::create_directory(noten);
  const auto vorStunden = [](const std::string& datei, const std::string& inhalt) {
    std::ofstream(datei, std::ios::binary) << inhalt;
    std::filesystem::last_write_time(
        datei, std::filesystem::file_time_type::clock::now() - std::chrono::hours(3));
  };
  vorStunden(noten + "Sonate.pdf.tmpk3J9qZ", "%PDF-1.4\n" + std::string(5000, 'x'));
  vorStunden(noten + "Sonate.pdf.tmp", "%PDF-1.4");            // not the writer's name
  vorStunden(noten + "Brief.odt.tmpk3J9qZ", "%PDF-1.4");       // nor a PDF's
  vorStunden(ordner.Str() + "Alt.pdf.tmpk3J9qZ", "%PDF-1.4");  // another folder
  ASSERT_EQ(ErstellePDFausZeilen(noten + "Etuede.pdf"), PdfErgebnis::Geschrieben);
  std::vector<std::string> da = ListDirectory(noten);
  std::sort(da.begin(), da.end());
  EXPECT_EQ(da, (std::vector<std::string>{"Brief.odt.tmpk3J9qZ", "Etuede.pdf", "Sonate.pdf.tmp"}));
  EXPECT_EQ(FileKind(ordner.Str() + "Alt.pdf.tmpk3J9qZ"), 1);
}

TEST_F(PdfTest, LinesWaitForTheirPictureInTheSavingQueue) {
  pdftest::ZeilenProjekt(ordner.Str(), {1}, 400, 400, 60, 30);
  const std::string pfad = ordner.Str() + "part/kurz1A.png";
  std::filesystem::remove(pfad);
  Document::ZeigeFenster = Document::FUER_ZEILEN;
  Document::FillSeitenBalken("1A");
  // A large job ahead keeps the saving thread busy while the writer starts.
  StarteSpeicherThread();
  SpeichereImHintergrund(pdftest::Zeilenbild(3000, 3000, 1500), ordner.Str() + "gross.png");
  SpeichereImHintergrund(pdftest::Zeilenbild(400, 60, 30), pfad);
  const PdfErgebnis e = ErstellePDFausZeilen(ordner.Str() + "z.pdf");
  StoppeSpeicherThread();
  ASSERT_EQ(e, PdfErgebnis::Geschrieben);
  EXPECT_TRUE(Aufrufe("Notify").empty());
  EXPECT_EQ(Pruefe(ordner.Str() + "z.pdf").bilder.size(), 1u);
}

TEST_F(PdfTest, ProjectWithoutLinesGetsThePagesOfTheText) {
  pdftest::SeitenProjekt(ordner.Str(), 2, 12);
  Document::ZeigeFenster = Document::FUER_ZEILEN;
  Document::FillSeitenBalken("2 1");
  ASSERT_EQ(TSeitenInfo::PDF_Sequenz, std::vector<std::string>{""});
  const std::string datei = ordner.Str() + "z.pdf";
  ASSERT_EQ(ErstellePDF(datei), PdfErgebnis::Geschrieben);
  EXPECT_EQ(TSeitenInfo::PDF_Sequenz, (std::vector<std::string>{" 2", " 1"}));
  EXPECT_EQ(Pruefe(datei).blaetter, 2);
}

TEST_F(PdfTest, CommandInTwoCalls) {
  pdftest::ZeilenProjekt(ordner.Str(), {2}, 400, 400, 60, 30);
  for (int k : {2, 3, 51, 52, 53, 54}) Texte::t[size_t(k)] = "T" + std::to_string(k);
  NotenDir = ordner.Str();
  PDFName = "alt.pdf";
  PDFGroesse = "9.9";

  // A page still waiting for its lines: refused naming it, the window stays closed.
  TSeitenInfo::Seite[1]->AktBisZeilenNoetig = 1;
  PDFDokumentSpeichern();
  EXPECT_EQ(Aufrufe("Notify"), std::vector<std::string>{"Seite 1 ist nicht berechnet.\nBitte "
                                                        "zuerst Projekt durchrechnen lassen."});
  EXPECT_EQ(PDFDialogOffen, 0);
  EXPECT_EQ(LetzterHilfeText, "T52");
  TSeitenInfo::Seite[1]->AktBisZeilenNoetig = 0;

  // First call: the settings window for lines, with the stored text expanded.
  ProjektIni->Set("general", "InputZeilen", "1b");
  PDFDokumentSpeichern();
  EXPECT_EQ(PDFDialogOffen, 1);
  EXPECT_EQ(Document::ZeigeFenster, Document::FUER_ZEILEN);
  EXPECT_EQ(TSeitenInfo::PDF_Sequenz, std::vector<std::string>{"1B"});

  // Second call, cancelled or not lower-case "pdf": nothing written, old values kept.
  for (const std::string& antwort : {std::string(), ordner.Str() + "X.PDF"}) {
    PDFDialogOffen = 1;
    dienste.pathAnswers = {antwort};
    PDFDokumentSpeichern();
    EXPECT_EQ(PDFDialogOffen, 0);
    EXPECT_EQ(LetzterHilfeText, "T2T3");
    EXPECT_EQ(PDFName, "alt.pdf");
  }
  EXPECT_EQ(Aufrufe("Request").back(), "PDF Dokument speichern unter");

  // Second call with a good name: written, told with help text 54, name and size.
  PDFDialogOffen = 1;
  dienste.pathAnswers = {ordner.Str() + "Stueck.pdf"};
  PDFDokumentSpeichern();
  EXPECT_EQ(LetzterHilfeText, "T54");
  EXPECT_EQ(PDFName, "Stueck.pdf");
  EXPECT_EQ(PDFGroesse, "0.1");
  EXPECT_TRUE(std::filesystem::exists(ordner.Str() + "Stueck.pdf"));

  // Nothing to draw: the last PDF's name and size stay as they were.
  Document::FillSeitenBalken("*");
  PDFDialogOffen = 1;
  dienste.pathAnswers = {ordner.Str() + "Leer.pdf"};
  PDFDokumentSpeichern();
  EXPECT_EQ(LetzterHilfeText, "T2T3");
  EXPECT_EQ(PDFName, "Stueck.pdf");
  EXPECT_FALSE(std::filesystem::exists(ordner.Str() + "Leer.pdf"));
  NotenDir.clear();
}

// The locked-target question names the reader only where the system gives no reason; a
// reason comes with what the user can do about it.
TEST(PdfZiel, TheLockedTargetQuestionNamesTheReaderOnlyWithoutAReason) {
  EXPECT_EQ(ZielGesperrtFrage(0),
            "PDF Saven nicht möglich!\rDer PDF-Reader verhindert den Zugriff\r"
            "Bitte zuerst PDF-Reader schließen!\rJetzt nochmals versuchen?");
  struct Fall {
    int fehler;
    std::string abhilfe;
  };
  const Fall faelle[] = {
      {EACCES, "Bitte Schreibrechte geben, oder abbrechen und einen anderen Ordner wählen."},
      {EROFS, "Bitte abbrechen und einen anderen Speicherort wählen."},
      {EISDIR, "Bitte abbrechen und einen anderen Dateinamen wählen."},
      {ETXTBSY, "Bitte das Programm beenden, das die Datei benutzt."},
      {ENOSPC, "Bitte Platz auf dem Datenträger schaffen."},
      {EMFILE, "Bitte andere Programme schließen."},
      {EIO, "Bitte abbrechen und einen anderen Speicherort wählen."},
  };
  for (const Fall& f : faelle)
    EXPECT_EQ(ZielGesperrtFrage(f.fehler), "PDF Saven nicht möglich!\r" + SchreibGrund(f.fehler) +
                                               "\r" + f.abhilfe + "\rJetzt nochmals versuchen?")
        << f.fehler;
}

TEST(PdfGroesse, MegabytesWithOneDecimal) {
  EXPECT_EQ(PDFGroesseText(999'999), "1.0");
  EXPECT_EQ(PDFGroesseText(1'000'000), "1.1");
  EXPECT_EQ(PDFGroesseText(1'234'567), "1.3");
  EXPECT_EQ(PDFGroesseText(123'456), "0.2");
  EXPECT_EQ(PDFGroesseText(50'000), "0.1");
  EXPECT_EQ(PDFGroesseText(-1), "0.1");
}

}  // namespace
