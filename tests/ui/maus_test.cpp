#include "ui/maus.h"

#include <gtest/gtest.h>

#include "maus_fixture.h"
#include "ui/handler.h"
#include "ui/stufen.h"

namespace maustest {
namespace {

using MausStufe4 = MausTest;

TEST_F(MausStufe4, ReleaseMakesALineRectangleOnlyWhenLargeEnoughAndOnThePicture) {
  // The picture covers canvas rows 10..509; sizes count after normalising and adding 1.
  const struct {
    int x0, y0, x1, y1;
    bool gemacht;
    int y, h;
    const char* was;
  } faelle[] = {
      {50, 50, 50, 50, false, 0, 0, "click without a drag: 1 x 1"},
      {20, 50, 120, 80, true, 50, 31, "drag down and right"},
      {120, 80, 20, 50, true, 50, 31, "drag up and left is normalised first"},
      {20, 50, 120, 63, false, 0, 0, "height 14"},
      {20, 50, 120, 64, true, 50, 15, "height 15"},
      {20, 50, 53, 80, false, 0, 0, "width 34"},
      {20, 50, 54, 80, true, 50, 31, "width 35"},
      {20, 9, 120, 40, false, 0, 0, "begins above the picture"},
      {20, 10, 120, 40, true, 10, 31, "begins on the first row"},
      {20, 480, 120, 509, true, 480, 30, "ends on the last row"},
      {20, 480, 120, 510, false, 0, 0, "reaches below the picture"},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.was);
    TRect::Liste.clear();
    LetzterInfoText.clear();
    Seite().AktualisierungNoetig = Seite().AktBisZeilenNoetig = 0;
    Ziehe(f.x0, f.y0, {{f.x0 + 1, f.y0}, {f.x1, f.y1}});
    EXPECT_EQ(MausModus, 0);
    if (!f.gemacht) {
      EXPECT_TRUE(TRect::Liste.empty());
      EXPECT_EQ(LetzterInfoText, "");
      EXPECT_EQ(Seite().AktBisZeilenNoetig, 0);
      continue;
    }
    ASSERT_EQ(TRect::Liste.size(), 1u);
    const TRect& r = *TRect::Liste[0];
    EXPECT_EQ(r.X, 15);
    EXPECT_EQ(r.Y, f.y);
    EXPECT_EQ(r.H, f.h);
    EXPECT_EQ(r.B, TRect::RectBreit);
    EXPECT_EQ(r.Top, 0);
    EXPECT_EQ(r.Bottom, 0);
    EXPECT_EQ(LetzterInfoText, " Anzahl der Zeilen:  1");
    EXPECT_EQ(Seite().AktualisierungNoetig, 1);
    EXPECT_EQ(Seite().AktBisZeilenNoetig, 1);
  }
}

TEST_F(MausStufe4, ANewRectangleOverlappingANeighbourIsRemovedAgain) {
  const struct {
    int y0, y1;
    std::vector<int> ys;
    const char* was;
  } faelle[] = {
      {150, 180, {100, 300}, "touches the rectangle above"},
      {151, 299, {100, 151, 300}, "ends where the rectangle below begins"},
      {151, 300, {100, 300}, "reaches into the rectangle below"},
      {100, 130, {100, 300}, "same Y as a rectangle: the new one goes, the old stays"},
      {360, 400, {100, 300, 360}, "below the last one"},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.was);
    const TRectPtr a = Rect(100, 50), b = Rect(300, 50);
    TRect::Liste = {a, b};
    Ziehe(20, f.y0, {{120, f.y1}});
    EXPECT_EQ(Ys(), f.ys);
    EXPECT_EQ(TRect::Liste[0], a);
    EXPECT_EQ(LetzterInfoText, " Anzahl der Zeilen:  " + std::to_string(f.ys.size()));
  }
}

TEST_F(MausStufe4, TheTwentySeventhRectangleIsRefusedWithAHelpText) {
  for (int i = 0; i < 26; ++i) TRect::Liste.push_back(Rect(1000 + 30 * i, 20));
  Ziehe(20, 50, {{120, 80}});
  EXPECT_EQ(TRect::Liste.size(), 26u);
  EXPECT_NE(LetzterHilfeText.find("26 Zeilen"), std::string::npos);
}

TEST_F(MausStufe4, DraggingMovesTheRectangleUnderTheMouseAndKeepsItsNeighboursApart) {
  const TRectPtr a = Rect(100, 50), b = Rect(200, 50), c = Rect(300, 50);
  TRect::Liste = {a, b, c};
  Check(*TRect::MausRect, 20, 220, 0);
  MausModus = 1;
  Check(*TRect::MausRect, 30, 221, 1);  // the first step moves nothing
  EXPECT_EQ(TRect::movingRect, b);
  EXPECT_EQ(b->Y, 200);
  Check(*TRect::MausRect, 40, 231, 1);
  EXPECT_EQ(b->Y, 210);
  EXPECT_EQ(b->Top, (150 + 210) / 2);
  EXPECT_EQ(a->Bottom, b->Top);
  EXPECT_EQ(b->Bottom, (210 + 50 + 300) / 2);
  EXPECT_EQ(c->Top, b->Bottom);
  Check(*TRect::MausRect, 50, 271, 1);  // would end 4 pixels above c: refused and lost
  EXPECT_EQ(b->Y, 210);
  Check(*TRect::MausRect, 60, 265, 1);  // goes on from the last mouse row
  EXPECT_EQ(b->Y, 204);
  EXPECT_EQ(a->Y, 100);
  EXPECT_EQ(c->Y, 300);

  // The release offers the rubber band, which starts inside the dragged rectangle.
  MausModus = 3;
  Check(*TRect::MausRect, 60, 265, MausModus);
  EXPECT_EQ(TRect::Liste.size(), 3u);
  EXPECT_EQ(LetzterInfoText, " Anzahl der Zeilen:  3");
  EXPECT_EQ(TRect::movingRect, nullptr);
  EXPECT_EQ(TRect::SchiebeOffsetMaus, -1);

  // The next drag starts anew on the rectangle above.
  Ziehe(20, 120, {{20, 121}, {20, 111}});
  EXPECT_EQ(a->Y, 90);
  EXPECT_EQ(a->Top, 45);  // no rectangle above: half its top
}

TEST_F(MausStufe4, ScoreModeMovesAllRectanglesAndOnlyTheDividersThatAreSet) {
  PartiturModus = 1;
  const TRectPtr a = Rect(100, 50), b = Rect(200, 50, 170, 260);
  TRect::Liste = {a, b};
  Ziehe(20, 120, {{20, 121}, {20, 141}, {20, 11}});
  EXPECT_EQ(a->Y, 100 + 20 - 130);  // may leave the picture
  EXPECT_EQ(b->Y, 200 - 110);
  EXPECT_EQ(b->Top, 170 - 110);
  EXPECT_EQ(b->Bottom, 260 - 110);
  EXPECT_EQ(a->Top, 0);
  EXPECT_EQ(a->Bottom, 0);
}

TEST_F(MausStufe4, HoverIsStrictlyInsideARectangleAndOnlyInStageFour) {
  TRect::Liste = {Rect(100, 50)};
  const struct {
    int stufe, y, erwartet;
  } faelle[] = {{4, 100, 0}, {4, 101, 1}, {4, 149, 1}, {4, 150, 0}, {5, 120, 0}};
  for (const auto& f : faelle) {
    Stufe = f.stufe;
    Check(*TRect::MausRect, 30, f.y, 0);
    EXPECT_EQ(HooverErfolg(), f.erwartet) << "stage " << f.stufe << ", y " << f.y;
  }
}

using MausStufe2 = MausTest;

TEST_F(MausStufe2, ReleaseStoresACleaningRectangleInPagePixelsAndWipesIt) {
  Stufe = 2;
  ArbeitsBild->Row32(170 - 100)[50] = 0xFF000000;  // page pixel (50, 170)
  const PixmapPtr vorher = CanvasBild;
  Ziehe(30, 40, {{80, 70}});
  ASSERT_EQ(Seite().ClearRects->size(), 1u);
  EXPECT_EQ(Seite().ClearRects->at(0), "40,160,102,62");
  EXPECT_NE(ArbeitsBild->Row32(70)[50], 0xFF000000u);
  EXPECT_NE(CanvasBild, vorher);
  EXPECT_EQ(Seite().AktBisZeilenNoetig, 1);
  EXPECT_EQ(DefaultScriptedServices().pointer, Pointer::Wait);
}

TEST_F(MausStufe2, RectanglesOffThePictureOrPastTheLimitAreNotStored) {
  Stufe = 2;
  const struct {
    int x0, y0, x1, y1;
    const char* gespeichert;  // "" = nothing
    const char* was;
  } faelle[] = {
      {2, 40, 60, 70, "0,160,102,62", "begins left of the picture: cut off"},
      {2, 40, 5, 70, "", "wholly left of the picture"},
      {207, 40, 260, 70, "394,160,108,62", "begins 5 pixels inside the right edge"},
      {208, 40, 260, 70, "", "begins 4 pixels inside the right edge"},
      {30, 507, 80, 540, "40,1094,102,68", "begins 5 pixels inside the bottom edge"},
      {30, 508, 80, 540, "", "begins 4 pixels inside the bottom edge"},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.was);
    Seite().ClearRects->clear();
    Ziehe(f.x0, f.y0, {{f.x1, f.y1}});
    if (*f.gespeichert) {
      ASSERT_EQ(Seite().ClearRects->size(), 1u);
      EXPECT_EQ(Seite().ClearRects->at(0), f.gespeichert);
    } else {
      EXPECT_TRUE(Seite().ClearRects->empty());
    }
  }

  // A drag out past the bottom keeps its corner: released there or back on the picture, it
  // wipes from where it began (never from the canvas's top left corner).
  const struct {
    std::vector<std::pair<int, int>> weg;
    const char* gespeichert;
  } unten[] = {{{{100, 600}}, "40,880,142,402"}, {{{100, 600}, {100, 520}}, "40,880,142,242"}};
  for (const auto& f : unten) {
    Seite().ClearRects->clear();
    Ziehe(30, 400, f.weg);
    ASSERT_EQ(Seite().ClearRects->size(), 1u);
    EXPECT_EQ(Seite().ClearRects->at(0), f.gespeichert);
  }

  Seite().ClearRects->assign(TSeitenInfo::kMaxClearRects, "1,1,1,1");
  ArbeitsBild->Row32(170 - 100)[50] = 0xFF000000;  // page pixel (50, 170), inside the band
  DefaultScriptedServices().calls.clear();
  Ziehe(30, 40, {{80, 70}});
  EXPECT_EQ(Seite().ClearRects->size(), size_t(TSeitenInfo::kMaxClearRects));
  EXPECT_NE(LetzterHilfeText.find("99"), std::string::npos);
  // Past the limit nothing is wiped, the user is told so and the band goes.
  EXPECT_EQ(ArbeitsBild->Row32(70)[50], 0xFF000000u);
  ASSERT_FALSE(DefaultScriptedServices().calls.empty());
  EXPECT_EQ(DefaultScriptedServices().calls.back(),
            "Notify:Eine Seite kann höchstens 99 Reinigungsrechtecke haben.\n\nDieser Bereich "
            "wird nicht gelöscht.");
  EXPECT_EQ(TRect::MausRect->X, -1);
  // Below the limit again, the next band is drawn and wiped as before.
  Seite().ClearRects->pop_back();
  Ziehe(30, 40, {{80, 70}});
  EXPECT_EQ(Seite().ClearRects->size(), size_t(TSeitenInfo::kMaxClearRects));
  EXPECT_NE(ArbeitsBild->Row32(70)[50], 0xFF000000u);
  EXPECT_EQ(TRect::MausRect->X, 30);
}

using MausStufe3 = MausTest;

TEST_F(MausStufe3, TheLineDrawnToTheRightGivesTheSkew) {
  // The skew is the line's rise scaled from the distance between its ends to the page's
  // width, both in page pixels. Here both ends lie in the left edge strip of the 400-pixel
  // page: at full size its columns 0.., rows 0..; zoomed out columns 200.. and rows 0..,
  // halved (a strip pixel stands for the centre of the four it averages).
  Stufe = 3;
  struct Fall {
    int zoomStufe, endeX, winkel;
  };
  for (const Fall& f : {Fall{1, 200, 22},    // (20, 100) to (200, 90): 10 * 400 / 180
                        Fall{2, 90, 57}}) {  // (240.5, 200.5) to (380.5, 180.5): 20 * 400 / 140
    ZoomStufe = f.zoomStufe;
    Seite().HandWinkel = 0;
    WinkelNun();
    TRect::MausRect = std::make_shared<TRect>();
    Check(*TRect::MausRect, 20, 100, 0);  // the start follows the mouse
    MausModus = 1;
    Check(*TRect::MausRect, 23, 130, 1);  // not more than 3 pixels right: ignored
    Check(*TRect::MausRect, f.endeX, 90, 1);
    Check(*TRect::MausRect, 10, 50, 1);  // left of the start: the end point stays
    EXPECT_EQ(TRect::MausRect->B, f.endeX);
    EXPECT_EQ(TRect::MausRect->H, 90);
    RandStreifenRechts = nullptr;  // the view is built again on release
    MausModus = 3;
    Check(*TRect::MausRect, 10, 50, MausModus);
    EXPECT_EQ(Seite().HandWinkel, f.winkel);
    EXPECT_EQ(TRect::MausRect->X, -1);
    EXPECT_EQ(Seite().AktBisZeilenNoetig, 1);
    EXPECT_NE(RandStreifenRechts, nullptr);  // the skew view was rebuilt
    RandStreifenLinks = RandStreifenRechts = nullptr;
  }
}

TEST_F(MausStufe3, NoSkewWithoutADrawnLineOrWhileThePageHasOne) {
  Stufe = 3;
  Ziehe(20, 100, {{22, 140}});  // a click, no valid drag step
  EXPECT_EQ(Seite().HandWinkel, 0);
  EXPECT_EQ(Seite().AktBisZeilenNoetig, 0);

  Seite().HandWinkel = 7;
  Check(*TRect::MausRect, 20, 100, 0);
  EXPECT_EQ(TRect::MausRect->X, 0);  // no line can be started
  Ziehe(20, 100, {{200, 90}});
  EXPECT_EQ(Seite().HandWinkel, 7);
}

TEST_F(MausTest, TrimReleaseCopiesTheTrimRectangleAndUsesTheRubberBand) {
  Stufe = 1;
  Ziehe(30, 40, {{130, 240}});
  EXPECT_EQ(TRect::TrimRect->X, 30);
  EXPECT_EQ(TRect::TrimRect->Y, 40);
  EXPECT_EQ(TRect::TrimRect->B, 101);
  EXPECT_EQ(TRect::TrimRect->H, 201);
  EXPECT_EQ(TRect::MausRect->X, -1);
  EXPECT_EQ(Seite().AktualisierungNoetig, 1);
  EXPECT_EQ(Seite().AktBisZeilenNoetig, 1);
  // The page's trim in picture pixels: canvas (30, 40) is pixel (40, 60) at Zoom 2.
  EXPECT_EQ(Seite().MainRect->ToCSV(), "40,60,202,402,0,0,0");
  EXPECT_EQ(ArbeitsBild->width, 202);
  EXPECT_EQ(ArbeitsBild->height, 402);
}

// The picture covers canvas rows 10..509, so rows past 559 are far below it.
TEST_F(MausTest, ATrimNeedsADragAndMayRunPastTheBottomOfThePicture) {
  Stufe = 1;
  Zoom = 2;
  struct Fall {
    const char* was;
    int x0, y0;
    std::vector<std::pair<int, int>> weg;
    const char* mainRect;  // the page's trim afterwards
  };
  const Fall faelle[] = {
      {"a click on the picture", 30, 40, {}, "0,100,400,1000,0,0,0"},
      {"a drag along a row", 30, 40, {{130, 40}}, "0,100,400,1000,0,0,0"},
      {"a click far below the picture", 130, 600, {}, "0,100,400,1000,0,0,0"},
      // Cut back to end one row inside the page, as a drag past its right edge is.
      {"a drag out past the bottom", 30, 40, {{130, 300}, {130, 600}}, "40,60,202,939,0,0,0"},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.was);
    Seite().MainRect = RectAusCSV("0,100,400,1000");
    Seite().AktualisierungNoetig = Seite().AktBisZeilenNoetig = 0;
    ArbeitsBild = Weiss(400, 1000);
    TRect::MausRect = std::make_shared<TRect>();
    Ziehe(f.x0, f.y0, f.weg);
    EXPECT_EQ(Seite().MainRect->ToCSV(), f.mainRect);
    const bool getrimmt = std::string(f.mainRect) != "0,100,400,1000,0,0,0";
    EXPECT_EQ(Seite().AktBisZeilenNoetig, getrimmt ? 1 : 0);
    if (!getrimmt) {
      // The trim rectangle shows the page's trim again, not the click.
      EXPECT_EQ(TRect::TrimRect->Y, 60);
      EXPECT_EQ(TRect::TrimRect->H, 500);
      EXPECT_EQ(ArbeitsBild->height, 1000);
    }
  }
}

TEST_F(MausStufe3, ASkewLineMayBeDrawnBelowThePicture) {
  Stufe = 3;
  ZoomStufe = 1;
  WinkelNun();
  CanvasBild = Weiss(200, 500);
  // The edge strips reach further down than the reduced page (here 500 rows).
  Ziehe(20, 600, {});  // a click there draws no line
  EXPECT_EQ(Seite().HandWinkel, 0);
  Ziehe(20, 580, {{200, 600}});
  EXPECT_EQ(Seite().HandWinkel, -44);  // 20 rows down over 180 columns: -20 * 400 / 180
  RandStreifenLinks = RandStreifenRechts = nullptr;
}

TEST_F(MausStufe3, ALineOffTheViewSetsNoSkew) {
  // Ends that lie on no picture of the view give no page pixels to measure the line in.
  Stufe = 3;
  ZoomStufe = 1;
  RandStreifenLinks = RandStreifenRechts = CanvasBild = nullptr;
  Ziehe(20, 100, {{200, 90}});
  EXPECT_EQ(Seite().HandWinkel, 0);
  EXPECT_EQ(Seite().AktBisZeilenNoetig, 0);
}

TEST_F(MausTest, AMoveFarBelowThePictureReplacesTheRubberBand) {
  InstalliereMaus();
  Stufe = 5;
  const TRectPtr alt = TRect::MausRect;
  Handler::MausCheck(30, 550, 0);
  EXPECT_EQ(TRect::MausRect, alt);
  EXPECT_EQ(alt->Y, 550);
  Handler::MausCheck(30, 551, 0);  // the handler keeps the old band alive during the call
  EXPECT_NE(TRect::MausRect, alt);
  EXPECT_EQ(TRect::MausRect->X, 15);
  EXPECT_EQ(TRect::MausY, 551);
  Handler::MausCheck = nullptr;
  Handler::HooverErfolg = nullptr;
  Handler::EntferneRect = nullptr;
  Handler::EntferneBeschneideRect = nullptr;
}

TEST_F(MausTest, Conversions) {
  // Trim rectangle from MainRect (0, 100, 400, 1000) reduced by 2, only while it has a height.
  TRect t;
  t.Set(1, 2, 3, 4);
  SetFromMainRect(t, 2);
  EXPECT_EQ(t.X, 10);
  EXPECT_EQ(t.Y, 60);
  EXPECT_EQ(t.B, 200);
  EXPECT_EQ(t.H, 500);
  TRect leer;
  leer.Set(1, 2, 3, 0);
  SetFromMainRect(leer, 2);
  EXPECT_EQ(leer.X, 1);

  TRect p;
  p.Set(41, 60, 81, 40);
  const TRectPtr k = UmrechnenInKlein(p);
  EXPECT_EQ(k->X, 30);
  EXPECT_EQ(k->Y, 40);
  EXPECT_EQ(k->B, 40);
  EXPECT_EQ(k->H, 20);

  TRect band;
  band.Set(5, 7, 20, 30);  // 5 columns and 3 rows left of and above the picture
  TRectPtr r = RectAusMaus(band);
  EXPECT_EQ(r->X, 0);
  EXPECT_EQ(r->Y, 0);
  EXPECT_EQ(r->B, 30);
  EXPECT_EQ(r->H, 54);
  band.Set(0, 0, 4, 4);  // wholly outside: at least 1 x 1
  r = RectAusMaus(band);
  EXPECT_EQ(r->B, 2);
  EXPECT_EQ(r->H, 2);

  // Without a view the factor reads as 1 instead of dividing by 0.
  Zoom = 0;
  SetFromMainRect(t, 0);
  EXPECT_EQ(t.Y, 110);
  EXPECT_EQ(UmrechnenInKlein(p)->X, 51);
  EXPECT_EQ(RectAusMaus(p)->X, 31);
}

}  // namespace
}  // namespace maustest
