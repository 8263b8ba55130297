#include "ui/zeilen_rects.h"

#include <gtest/gtest.h>

#include "maus_fixture.h"

namespace maustest {
namespace {

using ZeilenRects = MausTest;

TZeilePtr Zeile(const std::string& id, int start, int ende, int top, int bottom) {
  auto z = std::make_shared<TZeile>();
  z->ID = id;
  z->Start = start;
  z->Ende = ende;
  z->Top = top;
  z->Bottom = bottom;
  return z;
}

// Y, H, Top, Bottom of every rectangle.
std::vector<std::array<int, 4>> Werte() {
  std::vector<std::array<int, 4>> w;
  for (const TRectPtr& r : TRect::Liste) w.push_back({r->Y, r->H, r->Top, r->Bottom});
  return w;
}

TEST_F(ZeilenRects, RectanglesAreMadeFromThePagesLinesWithItsTrimOffset) {
  // Page pixels; the page is trimmed at row 100 and shown with Zoom 2.
  TZeile::GesamtListe = {Zeile("2A", 300, 400, 250, 450), Zeile("3A", 200, 300, 150, 380),
                         Zeile("3B", 480, 600, 380, 1098), Zeile("13A", 1, 2, 3, 4)};
  TRect::RectBreit = 0;
  LeseRectsAusZeilen(ArbeitsBild, "");
  EXPECT_EQ(TRect::RectBreit, 200);
  using W = std::array<int, 4>;
  EXPECT_EQ(Werte(), (std::vector<W>{{60, 50, 35, 150}, {200, 60, 150, 509}}));
  // Made with the constructor: 10 pixels narrower than a rectangle drawn with the mouse.
  EXPECT_EQ(TRect::Liste[0]->X, 15);
  EXPECT_EQ(TRect::Liste[0]->B, 190);

  LeseRectsAusZeilen(ArbeitsBild, "2");
  EXPECT_EQ(Werte(), (std::vector<W>{{110, 50, 85, 185}}));
}

TEST_F(ZeilenRects, RectanglesBecomeTheRepairedLinesOfThePage) {
  TZeile::GesamtListe = {Zeile("2A", 300, 400, 250, 450), Zeile("3A", 1, 2, 3, 4)};
  // The first has no divider above: its top lies midway to the picture's top. The second
  // has one above.
  TRect::Liste = {Rect(60, 50), Rect(200, 60, 160, 0)};
  ErzeugeZeilenAusRectListe(1);
  EXPECT_TRUE(TRect::Liste.empty());
  ASSERT_EQ(TZeile::GesamtListe.size(), 3u);
  EXPECT_EQ(TZeile::GesamtListe[0]->ID, "2A");
  const TZeile& a = *TZeile::GesamtListe[1];
  const TZeile& b = *TZeile::GesamtListe[2];
  EXPECT_EQ(a.ID, "3A");
  EXPECT_EQ((std::array<int, 4>{a.Start, a.Ende, a.Top, a.Bottom}),
            (std::array<int, 4>{200, 300, 150, 400}));
  EXPECT_EQ(b.ID, "3B");
  // The last line's open bottom reaches the end of the page, less the repair's margin.
  EXPECT_EQ((std::array<int, 4>{b.Start, b.Ende, b.Top, b.Bottom}),
            (std::array<int, 4>{480, 600, 400, 1098}));
  EXPECT_EQ(Seite().AnzahlZeilen, 2);
  EXPECT_EQ(ProjektIni->Get("Seite3", "AnzahlZeilen"), "2");
  // Every line the count names is stored, the last one with its bottom too.
  EXPECT_EQ(ProjektIni->Get("Seite3", "ZB").substr(0, 17), "400,480,600,1098,");

  // And back: the same rectangles, now with the dividers of the lines.
  LeseRectsAusZeilen(ArbeitsBild, "");
  using W = std::array<int, 4>;
  EXPECT_EQ(Werte(), (std::vector<W>{{60, 50, 35, 160}, {200, 60, 160, 509}}));
}

TEST_F(ZeilenRects, ConversionWithFlagZeroOrWithoutRectangles) {
  TZeile::GesamtListe = {Zeile("3A", 200, 300, 150, 380)};
  Seite().AnzahlZeilen = 1;
  TRect::Liste = {Rect(60, 50)};
  ErzeugeZeilenAusRectListe(0);
  EXPECT_EQ(TRect::Liste.size(), 1u);
  EXPECT_EQ(TZeile::GesamtListe.size(), 1u);

  TRect::Liste.clear();  // every rectangle removed by hand: the page has no lines
  ErzeugeZeilenAusRectListe(1);
  EXPECT_TRUE(TZeile::GesamtListe.empty());
  EXPECT_EQ(Seite().AnzahlZeilen, 0);
}

TEST_F(ZeilenRects, RightClickRemovesTheRectangleOrSetsADivider) {
  using W = std::array<int, 4>;
  const struct {
    int x, y;
    std::vector<W> danach;
    const char* info;
    const char* was;
  } faelle[] = {
      {100, 120, {{200, 50, 0, 0}}, "Anzahl Zeilen=1", "inside the first"},
      {15, 120, {{100, 50, 0, 120}, {200, 50, 120, 0}}, "", "on its left edge: a divider"},
      {100, 170, {{100, 50, 0, 170}, {200, 50, 170, 0}}, "", "between the two"},
      {100, 60, {{100, 50, 60, 0}, {200, 50, 0, 0}}, "", "above the first"},
      {100, 3, {{100, 50, 11, 0}, {200, 50, 0, 0}}, "", "at the top edge: row 11"},
      {100, 300, {{100, 50, 0, 0}, {200, 50, 0, 300}}, "", "below the last"},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.was);
    LetzterInfoText.clear();
    TRect::Liste = {Rect(100, 50), Rect(200, 50)};
    EntferneRect(f.x, f.y);
    EXPECT_EQ(Werte(), f.danach);
    EXPECT_EQ(LetzterInfoText, f.info);
  }
  TRect::Liste.clear();
  EntferneRect(100, 120);
  EXPECT_TRUE(TRect::Liste.empty());
}

TEST_F(ZeilenRects, ScoreModeCopiesThePreviousPagesRectanglesOnlyToAPageWithoutLines) {
  TZeile::GesamtListe = {Zeile("2A", 300, 400, 250, 450)};
  Seite(2).MainRect = RectAusCSV("0,0,400,1000");
  TRect::Liste = {Rect(30, 20)};
  KopiereZeilenAusVorherigerSeite();
  // Converted with page 3's trim offset: the system keeps its page rows.
  using W = std::array<int, 4>;
  EXPECT_EQ(Werte(), (std::vector<W>{{110, 50, 85, 185}}));

  TRect::Liste = {Rect(30, 20)};
  Seite().AnzahlZeilen = 1;
  KopiereZeilenAusVorherigerSeite();
  EXPECT_EQ(Werte(), (std::vector<W>{{30, 20, 0, 0}}));

  AktSeite = 1;
  KopiereZeilenAusVorherigerSeite();
  EXPECT_EQ(Werte(), (std::vector<W>{{30, 20, 0, 0}}));
}

}  // namespace
}  // namespace maustest
