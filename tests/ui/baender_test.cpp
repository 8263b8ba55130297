#include "ui/baender.h"

#include <gtest/gtest.h>

#include "maus_fixture.h"

namespace maustest {
namespace {

// Stage 5 on line 3A: its picture 400 x 600 shown with Zoom 2 (canvas rows 10..309); the
// staff system begins at row 100 and is 300 rows high, so it ends at row E = 400.
class Baender : public MausTest {
 protected:
  void SetUp() override {
    MausTest::SetUp();
    Stufe = 5;
    zeile = std::make_shared<TZeile>();
    zeile->ID = "3A";
    zeile->OffsetY = 100;
    zeile->Start = 1000;
    zeile->Ende = 1300;
    TZeile::GesamtListe = {zeile};
    AktZeilenID = "3A";
    ArbeitsBild = Weiss(400, 600);
    CanvasBild = Weiss(200, 300);
  }
  static std::array<int, 2> Band(const std::array<TRectPtr, 4>& felder, int k) {
    return {felder[size_t(k)]->Y, felder[size_t(k)]->H};
  }
  // X, Y, B, H and colour of every canvas rectangle.
  static std::vector<std::array<int, 5>> Rects() {
    std::vector<std::array<int, 5>> w;
    for (const TRectPtr& r : TRect::Liste) w.push_back({r->X, r->Y, r->B, r->H, r->ColorTyp});
    return w;
  }
  TZeilePtr zeile;
};

using A2 = std::array<int, 2>;
using R5 = std::array<int, 5>;

TEST_F(Baender, AreaOfARectangleAndOfARow) {
  const struct {
    int y, h, bereich;
  } rects[] = {{0, 99, 1},   {60, 40, 0},  {98, 1, 1},   {100, 300, 2},
               {150, 10, 2}, {390, 11, 0}, {401, 50, 3}, {400, 10, 0}};
  for (const auto& f : rects) {
    TRect r;
    r.Set(0, f.y, 10, f.h);
    EXPECT_EQ(GetBereich(*zeile, r), f.bereich) << "Y " << f.y << ", H " << f.h;
  }
  const struct { int y, bereich; } zeilen[] = {{-5, 1}, {99, 1}, {100, 2}, {400, 2}, {401, 3}};
  for (const auto& f : zeilen) EXPECT_EQ(GetBereich(*zeile, f.y), f.bereich) << f.y;
}

TEST_F(Baender, ABandDrawnAboveTheSystemIsStoredSavedAndShown) {
  // Canvas row 40, 20 high, becomes rows 60..99 and reaches into the system: ignored.
  Ziehe(20, 40, {{120, 59}});
  EXPECT_EQ(Band(zeile->KuerzenFeld, 1), (A2{0, 0}));
  EXPECT_EQ(ProjektIni->Get("Zeilen", "Kurz3A"), "");
  EXPECT_EQ(KleinBild, nullptr);

  // 19 high: rows 60..97, above the system.
  Ziehe(20, 40, {{120, 58}});
  EXPECT_EQ(Band(zeile->KuerzenFeld, 1), (A2{-40, 38}));
  EXPECT_EQ(zeile->KuerzenFeld[1]->Bereich, 1);
  EXPECT_EQ(ProjektIni->Get("Zeilen", "Kurz3A"), "-40,38,0,0,0,0,0");
  ASSERT_NE(KleinBild, nullptr);
  EXPECT_EQ(KleinBild->height, (600 - 38) / 2);
  // The staff system, then the band.
  EXPECT_EQ(Rects(), (std::vector<R5>{{15, 60, 190, 150, 0}, {10, 40, 200, 19, 1}}));
}

TEST_F(Baender, ASecondBandInTheSameAreaReplacesTheFirst) {
  Ziehe(20, 220, {{120, 230}});  // rows 420..441
  Ziehe(20, 250, {{120, 255}});  // rows 480..491
  EXPECT_EQ(Band(zeile->KuerzenFeld, 3), (A2{380, 12}));
  EXPECT_EQ(ProjektIni->Get("Zeilen", "Kurz3A"), "0,0,0,0,380,12,0");
  EXPECT_EQ(TRect::Liste.size(), 2u);
}

TEST_F(Baender, AReleaseFarBelowTheLineDrawsNoBand) {
  Check(*TRect::MausRect, 20, 340, 0);
  MausModus = 1;
  Check(*TRect::MausRect, 120, 350, 1);
  MausModus = 3;
  Check(*TRect::MausRect, 120, 351, MausModus);
  EXPECT_EQ(ProjektIni->Get("Zeilen", "Kurz3A"), "");
  EXPECT_EQ(MausModus, 0);
}

TEST_F(Baender, ARightClickRemovesTheBandOfItsArea) {
  for (int zeileCanvas : {60, 210}) {  // the first and the last row of the system
    zeile->KuerzenFeld[1]->Set(0, -40, 0, 30);
    zeile->KuerzenFeld[2]->Set(0, 50, 0, 20);
    EntferneBeschneideRect(zeileCanvas);
    EXPECT_EQ(zeile->KuerzenFeld[2]->H, 0) << zeileCanvas;
    EXPECT_EQ(zeile->KuerzenFeld[1]->H, 30);
  }
  EntferneBeschneideRect(59);
  EXPECT_EQ(zeile->KuerzenFeld[1]->H, 0);
  EXPECT_EQ(zeile->KuerzenFeld[1]->Y, -40);
  // Stored as well, so the next opening does not bring the bands back.
  EXPECT_EQ(ProjektIni->Get("Zeilen", "Kurz3A"), "-40,0,50,0,0,0,0");

  // In score mode the shared band goes.
  PartiturModus = 1;
  TSeitenInfo::KuerzenFeld[3]->Set(0, 320, 0, 10);
  zeile->KuerzenFeld[3]->Set(0, 320, 0, 10);
  EntferneBeschneideRect(290);
  EXPECT_EQ(TSeitenInfo::KuerzenFeld[3]->H, 0);
  EXPECT_EQ(zeile->KuerzenFeld[3]->H, 10);
  EXPECT_EQ(ProjektIni->Get("Zeilen", "Kurz3A"), "-40,0,50,0,0,0,0");  // the line's own: kept
}

TEST_F(Baender, ScoreModeDrawsTheSharedBandsAndSavesTheLineWithItsFlag) {
  PartiturModus = 1;
  zeile->PartiturAn = 1;
  zeile->KuerzenFeld[2]->Set(0, 5, 0, 7);
  Ziehe(20, 100, {{120, 110}});  // rows 180..201: inside the system
  EXPECT_EQ(Band(TSeitenInfo::KuerzenFeld, 2), (A2{80, 22}));
  EXPECT_EQ(Band(zeile->KuerzenFeld, 2), (A2{5, 7}));
  EXPECT_EQ(ProjektIni->Get("Zeilen", "Kurz3A"), "0,0,5,7,0,0,1");
  EXPECT_EQ(Rects().back(), (R5{10, 100, 200, 11, 1}));
}

TEST_F(Baender, BandRectanglesAreCutToTheLinePicture) {
  zeile->KuerzenFeld[1]->Set(0, -150, 0, 100);  // 50 rows above the picture dropped
  zeile->KuerzenFeld[3]->Set(0, 350, 0, 100);   // rows 450..549 of a 500-row picture
  SetzeAkkoladenRect(*zeile);
  SetzeDreiKurzRects(*zeile, 500);
  EXPECT_EQ(Rects(),
            (std::vector<R5>{{15, 60, 190, 150, 0}, {10, 10, 200, 25, 1}, {10, 235, 200, 25, 1}}));

  zeile->KuerzenFeld[1]->Set(0, -250, 0, 100);  // wholly above the picture
  zeile->KuerzenFeld[3]->Set(0, 450, 0, 100);   // starts below a shorter picture
  SetzeAkkoladenRect(*zeile);
  SetzeDreiKurzRects(*zeile, 500);
  EXPECT_EQ(TRect::Liste.size(), 1u);
}

}  // namespace
}  // namespace maustest
