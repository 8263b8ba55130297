#include "pdf/ueberdeckung.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "imaging/resize.h"
#include "pdf_testprojekt.h"

namespace {

// An A4 sheet in points, with the writer's 5 mm margins.
constexpr double kBlattW = 595, kBlattH = 841, kRand = 14;

// A line picture drawn at one point per pixel, its top `oben` points below the sheet's top.
struct Platz {
  std::string id;
  PixmapPtr bild;
  double oben;
};

TTintenSpur Spur(const Platz& p) {
  const double h = p.bild->height;
  return TintenSpur(p.id, *p.bild, p.bild->width, p.bild->height, kRand, kBlattH - p.oben - h,
                    p.bild->width, h, kBlattW, kBlattH);
}

TUeberdeckung Pruefe(const std::vector<Platz>& zeilen) {
  std::vector<TTintenSpur> spuren;
  for (const Platz& p : zeilen) spuren.push_back(Spur(p));
  return PruefeBlatt(spuren);
}

using Paare = std::vector<std::pair<std::string, std::string>>;
using Namen = std::vector<std::string>;

// Slot tops of six lines on the sheet: the spacing the writer gives six slots when the first
// line's staff system lies `versatz` below its top.
std::vector<double> SechsPlaetze(int versatz) {
  const int abstand = int((kBlattH - 2 * kRand - versatz) / 6);
  std::vector<double> v;
  for (int k = 0; k < 6; ++k) v.push_back(kRand + abstand * k);
  return v;
}

std::vector<Platz> Sechs(const PixmapPtr& bild, int versatz) {
  std::vector<Platz> v;
  const std::vector<double> oben = SechsPlaetze(versatz);
  for (int k = 0; k < 6; ++k) v.push_back({"1" + std::string(1, char('A' + k)), bild, oben[k]});
  return v;
}

TEST(Ueberdeckung, NamesLinesWhoseInkLandsAmongAnothersOrOffTheSheet) {
  constexpr int w = 567;
  // A five-stave system, 230 pixels high: at six per sheet (slots 132 points apart) the
  // lower staves of each line stand among the upper staves of the next, and the last line's
  // lowest staves run past the sheet's bottom edge.
  const PixmapPtr fuenf = pdftest::Systemzeile(w, 230, {20, 60, 100, 140, 180});
  // Tall pictures on grey paper whose staves keep to rows 80 to 150: the papers overlap by
  // 98 points, the ink not at all, and the last picture's paper reaches past the sheet.
  const PixmapPtr grau = pdftest::Systemzeile(w, 230, {90, 124}, 0xFFE1E1E1u);
  // The same two kinds with a scanner's dark edge down their left side, as an untrimmed scan
  // gives them: the edges of all lines overlap, which is not music.
  const PixmapPtr fuenfRand =
      pdftest::Systemzeile(w, 230, {20, 60, 100, 140, 180}, 0x00FFFFFFu, 0, 12);
  const PixmapPtr grauRand = pdftest::Systemzeile(w, 230, {90, 124}, 0xFFE1E1E1u, 0, 12);
  // An ordinary piano system with a page number below it.
  const PixmapPtr klavier = pdftest::Systemzeile(w, 130, {30, 74});
  const PixmapPtr mitNummer = pdftest::Systemzeile(w, 240, {30, 74}, 0x00FFFFFFu, 225);
  const PixmapPtr klein = pdftest::Systemzeile(w, 130, {40});

  struct Fall {
    const char* name;
    std::vector<Platz> zeilen;
    Paare paare;
    Namen oben, unten;
  };
  const std::vector<Fall> faelle = {
      {"five-stave systems at six per sheet",
       Sechs(fuenf, 20),
       {{"1A", "1B"}, {"1B", "1C"}, {"1C", "1D"}, {"1D", "1E"}, {"1E", "1F"}},
       {},
       {"1F"}},
      {"grey papers that alone overlap",
       {{"1A", grau, 14}, {"1B", grau, 146}, {"1C", grau, 660}},
       {},
       {},
       {}},
      {"five-stave systems with a dark edge",
       Sechs(fuenfRand, 20),
       {{"1A", "1B"}, {"1B", "1C"}, {"1C", "1D"}, {"1D", "1E"}, {"1E", "1F"}},
       {},
       {"1F"}},
      {"grey papers with a dark edge that alone overlap",
       {{"1A", grauRand, 14}, {"1B", grauRand, 146}, {"1C", grauRand, 660}},
       {},
       {},
       {}},
      {"ordinary systems at six per sheet", Sechs(klavier, 30), {}, {}, {}},
      // Its page number stands among the next line's upper staff: a few hundred pixels.
      {"a page number among the next line's staff",
       {{"1A", mitNummer, 14}, {"1B", klavier, 214}},
       {},
       {},
       {}},
      // The next line's upper staff takes the place of this line's lower staff.
      {"one staff among another line's staves",
       {{"1A", klavier, 14}, {"1B", klavier, 64}},
       {{"1A", "1B"}},
       {},
       {}},
      // Not neighbours in their slots: only the lines whose ink meets are named.
      {"the first and the third line",
       {{"1A", klavier, 14}, {"1B", klein, 300}, {"1C", klavier, 58}},
       {{"1A", "1C"}},
       {},
       {}},
      // Staves one above the other with a little white between them do not count.
      {"staves close together", {{"1A", klavier, 14}, {"1B", klein, 95}}, {}, {}, {}},
      {"above the top edge", {{"1A", klavier, -80}}, {}, {"1A"}, {}},
      {"below the bottom edge", {{"1A", klavier, 780}}, {}, {}, {"1A"}},
      // Only the page number and white paper run past the bottom edge.
      {"a page number below the bottom edge", {{"1A", mitNummer, 841 - 230}}, {}, {}, {}},
  };
  for (const Fall& f : faelle) {
    const TUeberdeckung b = Pruefe(f.zeilen);
    EXPECT_EQ(b.uebereinander, f.paare) << f.name;
    EXPECT_EQ(b.ueberOben, f.oben) << f.name;
    EXPECT_EQ(b.ueberUnten, f.unten) << f.name;
  }
}

TEST(Ueberdeckung, CountsDarkPixelsWhereTheyLandOnTheSheet) {
  // Grey paper (200) and light grey marks (180) are not ink; 100 and black are. The even rows
  // 0 to 8 hold ink in 30 columns each, the even rows 10 to 18 in 10. A dark edge in the
  // last four columns, in every row, is not counted.
  auto bild = [](bool rand) {
    PixmapPtr p = TPixmap::Make(40, 20, PF_RGBA8888);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 40; ++x) {
        uint32_t g = x % 2 ? 200 : 180;
        if (y % 2 == 0 && x < (y < 10 ? 30 : 10)) g = x % 2 ? 100 : 0;
        if (rand && x >= 36) g = 20;
        p->Row32(y)[x] = 0xFF000000u | g * 0x010101u;
      }
    return p;
  };
  struct Fall {
    const char* name;
    PixmapPtr bild;
    int breite;      // columns drawn
    double oben, h;  // top below the sheet's top edge, drawn height
    uint64_t gesamt, ueberOben, ueberUnten;
  };
  const Fall faelle[] = {
      {"on the sheet", bild(false), 40, 100, 20, 200, 0, 0},
      {"upper half above the sheet", bild(false), 40, -10, 20, 200, 150, 0},
      {"stretched, lower half below the sheet", bild(false), 40, kBlattH - 20, 40, 200, 0, 50},
      {"only the left columns drawn", bild(false), 20, 100, 20, 150, 0, 0},
      {"reduced to RGB", SmoothResize(bild(false), 1)->Convert(PF_RGB888), 40, 100, 20, 200, 0, 0},
      {"a dark edge", bild(true), 40, 100, 20, 200, 0, 0},
      {"a dark edge, lower half below the sheet", bild(true), 40, kBlattH - 10, 20, 200, 0, 50},
  };
  for (const Fall& f : faelle) {
    const TTintenSpur s = TintenSpur("1A", *f.bild, f.breite, 20, 14, kBlattH - f.oben - f.h,
                                     f.breite, f.h, kBlattW, kBlattH);
    EXPECT_EQ(s.gesamt, f.gesamt) << f.name;
    EXPECT_EQ(s.oben, f.ueberOben) << f.name;
    EXPECT_EQ(s.unten, f.ueberUnten) << f.name;
    uint64_t imRaster = 0;
    for (const uint32_t n : s.zellen) imRaster += n;
    EXPECT_EQ(imRaster, f.gesamt - f.ueberOben - f.ueberUnten) << f.name;
  }
  // A rectangle that cannot be drawn leaves nothing to judge.
  EXPECT_EQ(TintenSpur("1A", *bild(false), 40, 20, 14, 0, 0, 20, kBlattW, kBlattH).gesamt, 0u);
  EXPECT_EQ(TintenSpur("1A", *bild(false), 40, 20, 14, 1e300, 40, 20, kBlattW, kBlattH).gesamt, 0u);
}

// Ink drawn beside the sheet lands in no cell, on either side; ink on the sheet in its last,
// partly covered cell column stays there. A line 200 pixels wide drawn 200 points wide on a
// sheet 100 points wide, ink in rows 0 to 5 of 20 (too few to count as a dark edge).
TEST(Ueberdeckung, InkBesideTheSheetLandsInNoCell) {
  struct Fall {
    const char* name;
    double x;         // the picture's left edge on the sheet
    int tinte0, bis;  // ink in the pixel columns [tinte0, bis)
    uint64_t imRaster, letzteSpalte;
  };
  const Fall faelle[] = {
      {"right of the sheet", 0, 150, 200, 0, 0},
      {"left of the sheet", -100, 0, 50, 0, 0},
      {"in the last cell column, on the sheet", 0, 96, 100, 24, 24},
  };
  for (const Fall& f : faelle) {
    PixmapPtr bild = TPixmap::Make(200, 20, PF_RGBA8888);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 200; ++x)
        bild->Row32(y)[x] = y < 6 && x >= f.tinte0 && x < f.bis ? 0xFF000000u : 0x00FFFFFFu;
    const TTintenSpur s = TintenSpur("1A", *bild, 200, 20, f.x, 500, 200, 20, 100, kBlattH);
    EXPECT_EQ(s.gesamt, uint64_t(6 * (f.bis - f.tinte0))) << f.name;
    ASSERT_EQ(s.spalten, 13) << f.name;  // points 0 to 103: the last cell is points 96 to 103
    uint64_t imRaster = 0, letzteSpalte = 0;
    for (size_t i = 0; i < s.zellen.size(); ++i) {
      imRaster += s.zellen[i];
      if (i % size_t(s.spalten) == size_t(s.spalten - 1)) letzteSpalte += s.zellen[i];
    }
    EXPECT_EQ(imRaster, f.imRaster) << f.name;
    EXPECT_EQ(letzteSpalte, f.letzteSpalte) << f.name;
  }
}

// A line taller than the room between the margins does not fit even alone: it is named with
// what helps, and fewer lines are advised only for a sheet where they help, one that holds
// more than one line of which one fits alone.
TEST(Ueberdeckung, LinesTooTallForAnySheetAreNamedWithWhatHelps) {
  constexpr int w = 567;
  const TBlattRaum raum{kBlattH - 2 * kRand, 0.5};
  // A system 230 points high at six per sheet; one of 900 points; one of 1700 points, which
  // not even the tightest squeeze (half the height) brings within the room.
  const PixmapPtr fuenf = pdftest::Systemzeile(w, 230, {20, 60, 100, 140, 180});
  const PixmapPtr hoch = pdftest::Systemzeile(w, 900, {20, 300, 600, 860});
  const PixmapPtr sehrHoch = pdftest::Systemzeile(w, 1700, {20, 600, 1200, 1660});
  const auto pruefe = [&](const std::vector<Platz>& zeilen) {
    std::vector<TTintenSpur> spuren;
    for (const Platz& p : zeilen) spuren.push_back(Spur(p));
    return PruefeBlatt(spuren, raum);
  };
  struct Fall {
    const char* name;
    std::vector<Platz> zeilen;
    Namen zuHoch;
    bool engerReicht, wenigerZeilen;
  };
  const std::vector<Fall> faelle = {
      {"six systems at six per sheet", Sechs(fuenf, 20), {}, true, true},
      {"one tall line alone", {{"1A", hoch, kRand}}, {"1A"}, true, false},
      {"one very tall line alone", {{"1A", sehrHoch, kRand}}, {"1A"}, false, false},
      {"a tall line above an ordinary one",
       {{"1A", hoch, kRand}, {"1B", fuenf, 400}},
       {"1A"},
       true,
       true},
      {"two tall lines", {{"1A", hoch, kRand}, {"1B", hoch, 400}}, {"1A", "1B"}, true, false},
  };
  for (const Fall& f : faelle) {
    const TUeberdeckung b = pruefe(f.zeilen);
    EXPECT_FALSE(b.Leer()) << f.name;
    EXPECT_EQ(b.zuHoch, f.zuHoch) << f.name;
    EXPECT_EQ(b.engerReicht, f.engerReicht) << f.name;
    EXPECT_EQ(b.wenigerZeilen, f.wenigerZeilen) << f.name;
  }

  // The question: fewer lines for sheet 1 only; the tall lines named once each, with the
  // squeeze only where it is enough for all of them.
  const std::vector<Platz> sechs = Sechs(fuenf, 20);
  const std::string frage = UeberdeckungsFrage(
      {{0, pruefe(sechs)}, {1, pruefe({{"2A", hoch, kRand}})}, {2, pruefe({{"2A", hoch, kRand}})}});
  EXPECT_NE(frage.find("\nBitte in den PDF-Einstellungen bei \"Anzahl Zeilen pro Blatt\" für "
                       "Blatt 1 weniger Zeilen eintragen.\n"
                       "Zeile 2A ist selbst allein auf einem Blatt höher als der Platz zwischen "
                       "oberem und unterem Rand. Bitte in Schritt \"4. Zeilen finden\" ihren "
                       "Rahmen kleiner ziehen oder sie in zwei Zeilen teilen, oder in den "
                       "PDF-Einstellungen die \"Notenzeilen-Stauchung\" weiter Richtung "
                       "\"enger\" stellen.\n\nPDF trotzdem erstellen?"),
            std::string::npos)
      << frage;
  EXPECT_EQ(UeberdeckungsFrage(
                {{0, pruefe({{"1A", hoch, kRand}})}, {1, pruefe({{"2A", sehrHoch, kRand}})}}),
            "Manche Zeilen sind zu hoch für ihren Platz im PDF:\n"
            "Auf Blatt 1 reichen Noten der Zeile 1A über den unteren Blattrand hinaus.\n"
            "Auf Blatt 2 reichen Noten der Zeile 2A über den unteren Blattrand hinaus.\n"
            "\n"
            "Die Zeilen 1A und 2A sind selbst allein auf einem Blatt höher als der Platz zwischen "
            "oberem und unterem Rand. Bitte in Schritt \"4. Zeilen finden\" ihre Rahmen kleiner "
            "ziehen oder sie in je zwei Zeilen teilen.\n\nPDF trotzdem erstellen?");
}

TEST(Ueberdeckung, TheQuestionNamesEveryLineSheetBySheet) {
  TUeberdeckung eins;
  eins.uebereinander = {{"1A", "1B"}, {"1B", "1C"}};
  eins.ueberUnten = {"1F"};
  TUeberdeckung drei;
  drei.ueberOben = {"4A"};
  EXPECT_EQ(UeberdeckungsFrage({{0, eins}, {2, drei}}),
            "Manche Zeilen sind zu hoch für ihren Platz im PDF:\n"
            "Auf Blatt 1 liegen Noten der Zeilen 1A und 1B übereinander.\n"
            "Auf Blatt 1 liegen Noten der Zeilen 1B und 1C übereinander.\n"
            "Auf Blatt 1 reichen Noten der Zeile 1F über den unteren Blattrand hinaus.\n"
            "Auf Blatt 3 reichen Noten der Zeile 4A über den oberen Blattrand hinaus.\n"
            "\n"
            "Bitte in den PDF-Einstellungen bei \"Anzahl Zeilen pro Blatt\" für die Blätter 1 "
            "und 3 weniger Zeilen eintragen.\n\nPDF trotzdem erstellen?");
  EXPECT_EQ(UeberdeckungsFrage({}), "");

  // Many findings: the first fifteen, then how many more.
  TUeberdeckung viele;
  for (int k = 0; k < 18; ++k) viele.ueberUnten.push_back("1" + std::string(1, char('A' + k)));
  const std::string frage = UeberdeckungsFrage({{1, viele}});
  EXPECT_NE(frage.find("Zeile 1O über"), std::string::npos);
  EXPECT_EQ(frage.find("Zeile 1P über"), std::string::npos);
  EXPECT_NE(frage.find("und 3 weitere Stellen."), std::string::npos);
  EXPECT_NE(frage.find("für Blatt 2 weniger"), std::string::npos);
}

TEST(Ueberdeckung, FindingsAreKeptSheetBySheet) {
  // The same two lines, overlapping, on sheets 1 and 3; alone on sheet 2.
  const PixmapPtr klavier = pdftest::Systemzeile(567, 130, {30, 74});
  TUeberdeckungen alle;
  for (const int blatt : {0, 1, 2}) {
    alle.Zeile(blatt, Spur({std::to_string(blatt + 1) + "A", klavier, 14}));
    if (blatt != 1) alle.Zeile(blatt, Spur({std::to_string(blatt + 1) + "B", klavier, 58}));
  }
  const std::string frage = alle.Frage();
  EXPECT_NE(frage.find("Auf Blatt 1 liegen Noten der Zeilen 1A und 1B"), std::string::npos);
  EXPECT_NE(frage.find("Auf Blatt 3 liegen Noten der Zeilen 3A und 3B"), std::string::npos);
  EXPECT_EQ(frage.find("Blatt 2"), std::string::npos);
  EXPECT_EQ(TUeberdeckungen().Frage(), "");
}

}  // namespace
