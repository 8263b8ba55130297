#include "pdf/vorschau.h"

#include <gtest/gtest.h>

#include "model/progress.h"
#include "model/records.h"
#include "pdf/document.h"
#include "pdf/sequenz.h"
#include "platform/canvas/program_fonts.h"
#include "projekt_fixture.h"

namespace {

using namespace Document;

void Zaehler(const std::vector<int>& counts) {
  for (int k = 0; k < kBlaetter; ++k)
    Feld[size_t(INPUT_ANZ_PRO_SEITE + k)].Text = std::to_string(counts[size_t(k)]);
}

void Eintraege(int n) {
  TSeitenInfo::PDF_Sequenz.clear();
  for (int i = 0; i < n; ++i) TSeitenInfo::PDF_Sequenz.push_back(std::to_string(i) + "A");
}

// Texts are 10 pixels wide per character in these layouts.
TVorschau Layout() {
  return ZeilenvorschauLayout([](const std::string& t, bool) { return int(t.size()) * 10; });
}

struct Fall {
  std::vector<int> counts;
  int entries;
  bool klein;
  double hoch;
  size_t texte;
};

TEST(Vorschau, LinesLayoutFollowsTheLargestCount) {
  const Fall faelle[] = {
      {{6, 6, 6, 6, 6, 6, 6, 6, 6}, 60, false, 102, 54},  // entries past the slots not shown
      {{12, 12, 12, 12, 12, 12, 12, 12, 12}, 5, true, 204, 5},
      {{19, 19, 19, 19, 19, 19, 19, 19, 19}, 0, true, 190, 0},
      {{3, 3, 3, 3, 3, 3, 3, 3, 10}, 34, false, 170, 34},
      {{0, 40, 6, 6, 6, 6, 6, 6, 6}, 1, true, 190, 1},  // counts clamped to 1..19
  };
  for (const Fall& f : faelle) {
    pdftest::BaueProjekt(1, {});
    Zaehler(f.counts);
    Eintraege(f.entries);
    const TVorschau v = Layout();
    EXPECT_EQ(v.KleineSchrift, f.klein);
    EXPECT_DOUBLE_EQ(v.BlattHoch, f.hoch);
    EXPECT_EQ(v.Texte.size(), f.texte);
  }
  // Six slots: the first entry in the middle of its slot, right-aligned at x = 25.
  pdftest::BaueProjekt(1, {});
  Eintraege(7);
  TVorschau v = Layout();
  EXPECT_DOUBLE_EQ(v.Texte[0].Y, 1.5);
  EXPECT_DOUBLE_EQ(v.Texte[0].X, 25 - 20);
  EXPECT_DOUBLE_EQ(v.Texte[6].X, 25 + 41 - 20);  // the seventh opens sheet 2
  EXPECT_DOUBLE_EQ(v.Texte[6].Y, 1.5);

  // Ten slots on sheet 9 after 3 x 8: its entries stand 17 pixels apart.
  Zaehler({3, 3, 3, 3, 3, 3, 3, 3, 10});
  Eintraege(34);
  v = Layout();
  for (int j = 0; j < 10; ++j) EXPECT_DOUBLE_EQ(v.Texte[size_t(24 + j)].Y, (j + 0.5) * 17 - 7);
  EXPECT_DOUBLE_EQ(v.Texte[24].X, 25 + 41 * 8 - 30);

  // Two and three slots: sheet 2 shows its two entries in the upper two of three slots.
  Zaehler({2, 3, 6, 6, 6, 6, 6, 6, 6});
  Eintraege(4);
  v = Layout();
  ASSERT_EQ(v.Texte.size(), 4u);
  EXPECT_DOUBLE_EQ(v.Texte[1].Y, 1.5 * 102 / 2 - 7);
  EXPECT_DOUBLE_EQ(v.Texte[2].Y, 0.5 * 102 / 3 - 7);
  EXPECT_DOUBLE_EQ(v.Texte[3].Y, 1.5 * 102 / 3 - 7);
  EXPECT_DOUBLE_EQ(v.Texte[3].X, 25 + 41 - 20);
}

TEST(Vorschau, PagesLayoutShowsNineBoxes) {
  pdftest::BaueProjekt(12, {});
  TSeitenInfo::PDF_Sequenz = {" 1", "12", " 3"};
  TVorschau v = SeitenvorschauLayout();
  ASSERT_EQ(v.Texte.size(), 3u);
  EXPECT_EQ(v.Texte[1].Text, "12");
  EXPECT_DOUBLE_EQ(v.Texte[1].X, 47);
  EXPECT_DOUBLE_EQ(v.Texte[1].Y, 3);
  TSeitenInfo::PDF_Sequenz.assign(10, " 2");
  EXPECT_EQ(SeitenvorschauLayout().Texte.size(), 9u);
}

TEST(Vorschau, BiggestHochOfTheNamedPages) {
  pdftest::BaueProjekt(5, {0, 0, 1});
  TSeitenInfo::Seite[2]->Hoch = 2000;
  TSeitenInfo::Seite[5]->Hoch = 2400;
  TSeitenInfo::Seite[1]->Hoch = 9999;  // not named
  TSeitenInfo::Seite[3]->Weit = 1700;
  TSeitenInfo::Seite[2]->Weit = 1500;
  TSeitenInfo::PDF_Sequenz = {" 2", "===", " 5", "", "--", "77"};
  EXPECT_EQ(BiggestHoch(), 2400);
  EXPECT_EQ(xxBiggestWeit(0), 1500);
  TZeile::GesamtListe[0]->FileBreit = 1200;
  TSeitenInfo::PDF_Sequenz = {"3A", "==="};
  EXPECT_EQ(xxBiggestWeit(1), 1200);
  TSeitenInfo::PDF_Sequenz = {""};
  EXPECT_EQ(BiggestHoch(), 0);
}

TEST(Vorschau, DrawsSunkenSheetsAndEntries) {
  Font12 = LoadImageFont(VELMORA_SOURCE_DIR "/data/arial.ttf", 12);
  Font11 = LoadImageFont(VELMORA_SOURCE_DIR "/data/arial.ttf", 11);
  ASSERT_TRUE(Font12 && Font11);
  pdftest::BaueProjekt(2, {4, 2});
  PixmapPtr gezeigt;
  ZeigeVorschauBild = [&](const PixmapPtr& p) { gezeigt = p; };
  ZeigeFenster = FUER_ZEILEN;
  FillSeitenBalken("1 2");  // six entries on sheet 1 of six slots, 102 pixels high
  ZeigeVorschauBild = [](const PixmapPtr&) {};
  ASSERT_TRUE(gezeigt);
  EXPECT_EQ(gezeigt, Temp);
  EXPECT_EQ(NoRedraw, 2);
  ASSERT_EQ(Temp->width, kVorschauBreit);
  ASSERT_EQ(Temp->height, kVorschauHoch);
  auto grau = [&](int x, int y) { return Temp->ReadPixel(x, y) & 0xFF; };
  for (int k = 0; k < kBlaetter; ++k) {
    EXPECT_EQ(grau(BlattX(k), 50), 160u) << k;        // left edge
    EXPECT_EQ(grau(BlattX(k) + 10, 1), 160u) << k;    // top edge
    EXPECT_EQ(grau(BlattX(k) + 25, 50), 255u) << k;   // right edge
    EXPECT_EQ(grau(BlattX(k) + 10, 103), 255u) << k;  // bottom edge
    EXPECT_EQ(grau(BlattX(k) + 10, 120), 222u) << k;  // below the sheet
  }
  // Dark text pixels in every slot of sheet 1, none on the empty sheet 2.
  auto dunkel = [&](int x0, int x1, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += grau(x, y) < 100;
    return n;
  };
  for (int j = 0; j < 6; ++j) EXPECT_GT(dunkel(2, 26, 1 + 17 * j, 17 * (j + 1)), 0) << j;
  EXPECT_EQ(dunkel(BlattX(1) + 1, BlattX(1) + 25, 2, 102), 0);

  // The pages kind draws boxes 20 pixels high with one page number each.
  ZeigeFenster = FUER_SEITEN;
  FillSeitenBalken("2 1");
  EXPECT_EQ(grau(BlattX(0), 10), 160u);
  EXPECT_EQ(grau(BlattX(0) + 10, 20), 255u);
  EXPECT_EQ(grau(BlattX(0) + 10, 50), 222u);
  EXPECT_GT(dunkel(2, 26, 2, 19), 0);
  EXPECT_EQ(dunkel(BlattX(2) + 1, BlattX(2) + 25, 2, 19), 0);
  Font12.reset();
  Font11.reset();
}

}  // namespace
