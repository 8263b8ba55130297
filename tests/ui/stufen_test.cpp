#include "ui/stufen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

#include "ansicht_projekt.h"
#include "fixtures/scan_dateien.h"
#include "imaging/resize.h"
#include "model/info_texte.h"
#include "model/settings.h"
#include "platform/core/system.h"
#include "platform/gui/events.h"
#include "ui/maus.h"
#include "ui/zeichnen.h"

namespace {

using Ansicht = ansicht::Projekt;

std::string Info() { return GadgetText(MDI::Gadget[MDI::LABEL_INFO]); }
int PanelBreite() { return GadgetWidth(MDI::CanvasPanel); }
int PanelHoehe() { return GadgetHeight(MDI::CanvasPanel); }
std::string Rect(const TRect& r) {
  return std::to_string(r.X) + "," + std::to_string(r.Y) + "," + std::to_string(r.B) + "," +
         std::to_string(r.H);
}

TEST(BerechneZoom, WholeNumberDivisionsAtLeastOne) {
  struct Fall {
    int w, h, panel, hoehe, zoom;
  } faelle[] = {
      {2480, 3508, 895, 1800, 3},  // the width decides
      {2480, 3508, 895, 700, 6},   // stage 1 on a panel 720 high: the height decides
      {620, 877, 895, 1800, 1},    // smaller than the panel: unreduced
      {895, 100, 895, 1800, 2},    // exactly the panel's width is already too wide
      {620, 877, 0, 1800, 1},      // a panel without size sets no limit (and no division)
      {2480, 3508, 0, 1800, 2},   {2480, 3508, 895, -20, 3},
  };
  for (const Fall& f : faelle)
    EXPECT_EQ(BerechneZoom(f.w, f.h, f.panel, f.hoehe), f.zoom) << f.w << "x" << f.h;
}

TEST_F(Ansicht, Stage1ShowsTheTurnedUntrimmedPageAndTheTrimRectangle) {
  for (const int quer : {0, 1}) {
    Seite(1).Muss90Grad = quer;
    Seite(1).MainRect->Set(40, 60, 400, 500);
    TRect::TrimRect->Set(11, 11, 11, 11);  // a trim rectangle on screen takes the page's
    Stufe = 0;
    VorbereitenVonHand();

    EXPECT_EQ(Stufe, 1);
    ASSERT_TRUE(ArbeitsBild && AnzeigeBild && CanvasBild);
    EXPECT_EQ(AnzeigeBild->width, 620);  // the scan as loaded
    EXPECT_EQ(ArbeitsBild->width, quer ? 877 : 620);
    EXPECT_EQ(ArbeitsBild->height, quer ? 620 : 877);  // turned, not trimmed
    const int zoom = std::max(ArbeitsBild->height / (PanelHoehe() - 20) + 1,
                              ArbeitsBild->width / PanelBreite() + 1);
    EXPECT_EQ(Zoom, zoom);
    EXPECT_EQ(CanvasBild->width, ArbeitsBild->width / zoom);
    EXPECT_EQ(TRect::TrimRect->X, 40 / zoom + 10);
    EXPECT_EQ(TRect::TrimRect->H, 500 / zoom);
    EXPECT_EQ(TRect::MausRect->X, 15);  // a fresh rubber band
    EXPECT_GT(int32_t(RuheBis - MillisecondTicks()), 500);
  }
}

TEST_F(Ansicht, TrimStoresTheRectangleAndCutsTheWorkingPicture) {
  struct Fall {
    int quer, x, y, b, h;
    std::string mainRect;  // "" = unchanged
    int w, hoch;
  } faelle[] = {
      {0, 20, 30, 300, 400, "20,30,300,400", 300, 400},
      {0, 100, 30, 620, 400, "100,30,519,400", 519, 400},  // past the right edge: one short
      {0, 20, 800, 300, 400, "20,800,300,76", 300, 76},    // past the bottom
      {0, 616, 30, 3, 400, "", 0, 0},                      // starts in the last four columns
      {0, 20, 873, 300, 3, "", 0, 0},                      // in the last four rows
      {1, 20, 30, 870, 400, "20,30,856,400", 856, 400},    // across: the width is 877
  };
  for (const Fall& f : faelle) {
    Seite(1).Muss90Grad = f.quer;
    Seite(1).MainRect->Set(0, 0, 0, 0);
    VorbereitenVonHand();
    TRect r;
    r.Set(f.x, f.y, f.b, f.h);
    Verkleinerung(r);
    if (f.mainRect.empty()) {
      EXPECT_EQ(Rect(*Seite(1).MainRect), "0,0,0,0") << f.x << "," << f.y;
      EXPECT_EQ(ArbeitsBild->width, f.quer ? 877 : 620);
    } else {
      EXPECT_EQ(Rect(*Seite(1).MainRect), f.mainRect);
      EXPECT_EQ(ArbeitsBild->width, f.w);
      EXPECT_EQ(ArbeitsBild->height, f.hoch);
    }
  }
}

TEST_F(Ansicht, Stage1ResetForgetsTurnsAndTrim) {
  Seite(1).Muss180Grad = 1;
  Seite(1).Muss90Grad = 1;
  Seite(1).MainRect->Set(40, 60, 400, 500);
  Seite(1).AktBisZeilenNoetig = 0;
  VorbereitenVonHand();
  TRect::TrimRect->Set(30, 40, 200, 250);
  VorbereitenReset();
  EXPECT_EQ(Seite(1).Muss180Grad, 0);
  EXPECT_EQ(Seite(1).Muss90Grad, 0);
  EXPECT_EQ(Rect(*Seite(1).MainRect), "0,0,0,0");
  EXPECT_EQ(Seite(1).AktBisZeilenNoetig, 1);  // the lines were cut from the trimmed page
  ASSERT_TRUE(ArbeitsBild);
  EXPECT_EQ(ArbeitsBild->width, 620);
  EXPECT_EQ(ArbeitsBild->height, 877);
  EXPECT_NE(ArbeitsBild, AnzeigeBild);
  EXPECT_EQ(TRect::TrimRect->Y, 0);
  EXPECT_EQ(Zoom, 877 / (PanelHoehe() - 20) + 1);
}

TEST_F(Ansicht, Stage2AppliesContrastAndSetsTheSliders) {
  Seite(1).SchwarzPunkt = 40;
  Seite(1).WeissPunkt = 200;
  Seite(1).GrauStufen = 255;
  KontrastZeit = 1234;
  ReinigeSeiteVonHand();
  EXPECT_EQ(Stufe, 2);
  EXPECT_EQ(KontrastZeit, 0u);
  EXPECT_TRUE(GadgetEnabled(MDI::Gadget[MDI::SLID_SCHWARZ]));
  EXPECT_EQ(Seite(1).SchwarzPunkt, 40);
  ASSERT_TRUE(ArbeitsBild && AnzeigeBild && CanvasBild);
  EXPECT_EQ(Zoom, std::max(877 / 1800 + 1, 620 / PanelBreite() + 1));
  // The display copy is the page before contrast (opaque); the working picture after it,
  // with the paper made transparent.
  EXPECT_EQ(AnzeigeBild->ReadPixel(300, 5) >> 24, 0xFFu);
  EXPECT_EQ(ArbeitsBild->ReadPixel(0, 0), 0x00FFFFFFu);

  // A black-and-white scan: the sliders have nothing to do.
  AktSeite = 3;
  Seite(3).GrauStufen = 2;
  ReinigeSeiteVonHand();
  EXPECT_FALSE(GadgetEnabled(MDI::Gadget[MDI::SLID_SCHWARZ]));
  EXPECT_FALSE(GadgetEnabled(MDI::Gadget[MDI::SLID_WEISS]));
  EXPECT_EQ(SliderValue(MDI::Gadget[MDI::SLID_WEISS]), 250);
}

TEST_F(Ansicht, Stage2ResetClearsPointsAndCleaning) {
  Seite(1).SchwarzPunkt = 40;
  Seite(1).WeissPunkt = 200;
  Seite(1).ClearRects->push_back("10,10,100,100");
  ReinigeSeiteVonHand();
  ReinigeReset();
  EXPECT_EQ(Seite(1).SchwarzPunkt, 5);
  EXPECT_EQ(Seite(1).WeissPunkt, 250);  // as the slider shows it
  EXPECT_TRUE(Seite(1).ClearRects->empty());
  EXPECT_EQ(Seite(1).AktBisZeilenNoetig, 1);
  EXPECT_EQ(SliderValue(MDI::Gadget[MDI::SLID_SCHWARZ]), 5);
  ASSERT_TRUE(ArbeitsBild);
  EXPECT_EQ(ArbeitsBild->ReadPixel(300, 5), AnzeigeBild->ReadPixel(300, 5));  // no contrast
}

TEST_F(Ansicht, Stage3EdgeStripsFollowPageHeightAndZoom) {
  struct Fall {
    int seite, zoomStufe;
    int streifenBreite, zeilen, ersteZeile;
  } faelle[] = {
      {1, 1, 300, 876, 0},                // 877 rows: all but the last
      {4, 1, 300, 1199, 1754 / 2 - 600},  // taller than 1200: the middle 1199 rows
      {4, 2, 300, 1753 / 2, 0},           // zoomed out: 600 wide, halved
  };
  for (const Fall& f : faelle) {
    AktSeite = f.seite;
    ZoomStufe = f.zoomStufe;
    FindeWinkelVonHand();
    EXPECT_EQ(Stufe, 3);
    ASSERT_TRUE(ArbeitsBild && RandStreifenLinks && RandStreifenRechts);
    const int w4 = ArbeitsBild->width / 4 * 4;
    EXPECT_EQ(Seite(f.seite).Weit, w4);
    EXPECT_EQ(Seite(f.seite).Hoch, ArbeitsBild->height);
    EXPECT_EQ(RandStreifenLinks->width, f.streifenBreite);
    EXPECT_EQ(RandStreifenRechts->width, f.streifenBreite);
    EXPECT_EQ(RandStreifenLinks->height, f.zeilen);
    if (f.zoomStufe == 1) {  // windows onto the working picture
      EXPECT_EQ(RandStreifenLinks->Row(0), ArbeitsBild->Row(f.ersteZeile));
      EXPECT_EQ(RandStreifenRechts->Row(0), ArbeitsBild->Row(f.ersteZeile) + (w4 - 301) * 4);
    }
  }
  ZoomStufe = 1;
}

TEST_F(Ansicht, Stage3OnPagesNarrowerThanTheStrips) {
  for (const int zoomStufe : {1, 2}) {
    for (const int breite : {3, 200, 500}) {
      AktSeite = 1;
      ZoomStufe = zoomStufe;
      AnzeigeBild = TPixmap::Make(breite, 300);
      AnzeigeBild->ClearPixels(0xFFFFFFFFu);
      WinkelNun();
      ASSERT_TRUE(ArbeitsBild);
      EXPECT_EQ(Seite(1).Weit, breite / 4 * 4);
      EXPECT_LE(RandStreifenLinks ? RandStreifenLinks->width : 0, 300);
      EXPECT_LE(RandStreifenRechts ? RandStreifenRechts->width : 0, 300);
      ZeichneAlles();
    }
  }
  ZoomStufe = 1;
}

TEST_F(Ansicht, Stage3ShowsOnlyASkewAboveOnePixelAndResetsIt) {
  for (const int winkel : {1, -1, 12}) {
    Seite(1).HandWinkel = winkel;
    FindeWinkelVonHand();
    ASSERT_TRUE(ArbeitsBild && AnzeigeBild);
    bool gleich = true;
    for (int y = 0; y < ArbeitsBild->height && gleich; y += 7)
      gleich = ArbeitsBild->ReadPixel(600, y) == AnzeigeBild->ReadPixel(600, y);
    EXPECT_EQ(gleich, winkel != 12) << winkel;
    EXPECT_NE(Info().find(NeigungsText()), std::string::npos) << Info();
  }
  Seite(1).AktBisZeilenNoetig = 0;
  WinkelReset();
  EXPECT_EQ(Seite(1).HandWinkel, 0);
  EXPECT_EQ(Seite(1).AktBisZeilenNoetig, 1);
  EXPECT_NE(Info().find("keine Neigung"), std::string::npos) << Info();
}

TEST_F(Ansicht, Stage3LineDrawnAlongAStaffLineLevelsIt) {
  // A page sheared by a known offset; the skew line is drawn with the mouse along the top
  // line of its third system, from its left end to its right end as the edge strips show
  // them (zoomed out, the strips end before the line does). The corrected page shows that
  // staff line level: each of its columns within the tolerance of the line's median row.
  struct Fall {
    int skew, zoomStufe, toleranz;
  };
  for (const Fall& f : {Fall{-30, 1, 1}, Fall{24, 1, 1}, Fall{-30, 2, 2}, Fall{41, 2, 2}}) {
    SCOPED_TRACE(std::to_string(f.skew) + " at zoom level " + std::to_string(f.zoomStufe));
    fixtures::PageSpec vorgabe;
    vorgabe.dpi = 150;
    vorgabe.blackWhite = true;
    vorgabe.specks = 0;
    vorgabe.skewPixels = f.skew;
    const fixtures::SyntheticPage page = fixtures::MakeSyntheticPage(vorgabe);
    const int w = page.pixmap->width, h = page.pixmap->height, w4 = w / 4 * 4;
    const auto drift = [&](int x) { return int(std::lround(double(f.skew) * x / (w - 1))); };
    // The staff line gets a grey of its own, which the correction moves but keeps.
    constexpr uint32_t kMarke = 0xFF010101u;
    const int top = page.systems[2].top;
    for (int x = page.left; x < page.right; ++x)
      for (int y = top + drift(x); y < top + drift(x) + page.lineThickness; ++y)
        if (page.pixmap->Row32(y)[x] == 0xFF000000u) page.pixmap->Row32(y)[x] = kMarke;

    AktSeite = 1;
    Seite(1).HandWinkel = 0;
    ZoomStufe = f.zoomStufe;
    Stufe = 3;
    AnzeigeBild = page.pixmap;
    WinkelNun();
    int cx0, cy0, cx1, cy1;
    if (f.zoomStufe == 1) {  // strips of page columns 0.. and w4 - 301.., rows from von
      const int von = h > 1200 ? h / 2 - 600 : 0, x0 = page.left, x1 = page.right - 1;
      cx0 = x0, cy0 = top + drift(x0) - von;
      cx1 = RandZoomRechtsX() + x1 - (w4 - 301), cy1 = top + drift(x1) - von;
    } else {  // columns 200 .. 799 and w4 - 801 .. w4 - 202, halved; a line starts right of x 1
      cx0 = 2, cy0 = (top + drift(204)) / 2;
      cx1 = RandZoomRechtsX() + 299, cy1 = (top + drift(w4 - 202)) / 2;
    }
    TRect::MausRect = std::make_shared<TRect>();
    Check(*TRect::MausRect, cx0, cy0, 0);
    MausModus = 1;
    Check(*TRect::MausRect, cx1, cy1, 1);
    MausModus = 3;
    Check(*TRect::MausRect, cx1, cy1, MausModus);
    EXPECT_EQ(Seite(1).AktBisZeilenNoetig, 1);
    ASSERT_GT(std::abs(Seite(1).HandWinkel), 1);

    std::vector<int> zeilen;  // the line's top row in every column that shows it
    for (int x = 0; x < ArbeitsBild->width; ++x)
      for (int y = 0; y < ArbeitsBild->height; ++y)
        if (ArbeitsBild->Row32(y)[x] == kMarke) {
          zeilen.push_back(y);
          break;
        }
    ASSERT_GT(zeilen.size(), size_t(page.right - page.left) * 9 / 10);
    std::vector<int> sortiert = zeilen;
    std::nth_element(sortiert.begin(), sortiert.begin() + sortiert.size() / 2, sortiert.end());
    const int mitte = sortiert[sortiert.size() / 2];
    int daneben = 0;
    for (int y : zeilen) daneben += std::abs(y - mitte) > f.toleranz;
    EXPECT_EQ(daneben, 0) << "HandWinkel " << Seite(1).HandWinkel << ", first column at "
                          << zeilen.front() << ", last at " << zeilen.back();
  }
  ZoomStufe = 1;
  Seite(1).HandWinkel = 0;
}

TEST_F(Ansicht, Stage4ShowsTheFinishedPage) {
  Seite(4).AnzahlZeilen = 0;
  AktSeite = 4;
  FindeZeilenVonHand();
  EXPECT_EQ(Stufe, 4);
  ASSERT_TRUE(ArbeitsBild && CanvasBild);
  EXPECT_EQ(Zoom, std::max(1754 / 1800 + 1, 1240 / PanelBreite() + 1));
  EXPECT_EQ(CanvasBild->width, 1240 / Zoom);
  EXPECT_EQ(ArbeitsBild->ReadPixel(0, 0), 0x00FFFFFFu);  // contrast applied
  EXPECT_NE(Info().find("Anzahl der Zeilen:  0"), std::string::npos) << Info();
}

// A line picture of page 1 on disk with its record: 600 x 300, the staff system from row 100
// to 200.
class AnsichtZeile : public ansicht::Projekt {
 protected:
  void SetUp() override {
    ansicht::Projekt::SetUp();
    MakeDirectory(ProjektPfad + "part", 1);
    auto bild = TPixmap::Make(600, 300);
    bild->ClearPixels(0xFFFFFFFFu);
    for (int y = 100; y <= 200; y += 25)
      for (int x = 0; x < 600; ++x) bild->WritePixel(x, y, 0xFF000000u);
    ASSERT_NE(SavePixmapPng(*bild, ProjektPfad + "part/zeile1A.png"), 0);
    zeile_ = std::make_shared<TZeile>();
    zeile_->ID = "1A";
    zeile_->Start = 300;
    zeile_->Ende = 400;
    zeile_->OffsetY = 100;
    TZeile::GesamtListe.push_back(zeile_);
    AktZeilenID = "1A";
  }
  TZeilePtr zeile_;
};

TEST_F(AnsichtZeile, Stage5ShowsTheLineAndItsShortenedForm) {
  zeile_->KuerzenFeld[3]->Set(0, 150, 0, 40);  // 40 rows below the system
  BearbeiteZeilenVonHand();
  EXPECT_EQ(Stufe, 5);
  ASSERT_TRUE(ArbeitsBild && CanvasBild && KleinBild);
  EXPECT_EQ(ArbeitsBild->width, 600);
  EXPECT_EQ(Zoom, 1);
  EXPECT_EQ(KleinBild->height, 260);
  EXPECT_EQ(Info(), "Zeilen ID=1A");
  ASSERT_FALSE(TRect::Liste.empty());
  EXPECT_EQ(TRect::Liste[0]->Y, 100 + 10);  // the staff system's rectangle
}

TEST_F(AnsichtZeile, Stage5DrawsTheBandsAndHidesTheCrosshairBelowTheLine) {
  zeile_->KuerzenFeld[3]->Set(0, 150, 0, 40);  // rows 250..289 of the line picture
  BearbeiteZeilenVonHand();
  TRect::MausX = 700;
  for (const int mausY : {200, 360, 361}) {
    TRect::MausY = mausY;
    ZeichneAlles();
    const bool kreuz = mausY <= 300 + 50;
    EXPECT_EQ(Pixel(700, mausY) == 0xFF0000u, kreuz) << mausY;
  }
  EXPECT_EQ(Pixel(300, 110), 0xFFFF00u);                   // the staff system's outline
  EXPECT_EQ(Pixel(300, 280), 0xFFCCCCu);                   // the band: red at 0.2 over white paper
  EXPECT_EQ(Pixel(300, 250), 0xFFFFFFu);                   // above the band
  const int klein = GadgetHeight(MDI::CanvasPanel) - 350;  // the shortened line below
  EXPECT_EQ(Pixel(300, klein + 2), 0xFFFFFFu);
  EXPECT_EQ(Pixel(300, klein + 100), 0u);  // its staff line at row 100
}

TEST_F(AnsichtZeile, ALinePictureWithoutItsRecordIsShownButNotShortened) {
  TZeile::GesamtListe.clear();
  BearbeiteZeilenVonHand();
  ASSERT_TRUE(CanvasBild);
  EXPECT_EQ(CanvasBild->width, 600);
  EXPECT_FALSE(KleinBild);
  EXPECT_TRUE(TRect::Liste.empty());
  ZeichneAlles();
}

TEST_F(AnsichtZeile, Stage5WithoutItsPictureSaysSoAndDrawsNothing) {
  AktZeilenID = "2C";
  BearbeiteZeilenVonHand();
  EXPECT_EQ(Stufe, 5);
  EXPECT_EQ(Info(), "kein zeilen bild geladen");
  EXPECT_FALSE(CanvasBild);
  EXPECT_FALSE(KleinBild);
  EXPECT_TRUE(TRect::Liste.empty());
  ZeichneAlles();  // nothing to show, nothing to crash on
}

TEST_F(AnsichtZeile, Stage5ResetInScoreMode) {
  for (const int antwort : {0, 1}) {
    TSeitenInfo::KuerzenFeld[1]->Set(0, -50, 0, 30);
    zeile_->KuerzenFeld[2]->Set(0, 10, 0, 20);
    zeile_->PartiturAn = 1;
    PartiturModus = 1;
    services().confirmAnswers = {antwort};
    services().calls.clear();
    ZeileKuerzenReset();
    std::vector<std::string> fragen;
    for (const std::string& c : services().calls)
      if (c.rfind("Confirm:", 0) == 0) fragen.push_back(c);
    EXPECT_EQ(fragen, std::vector<std::string>{
                          "Confirm:Partitur-Mode!\rWirklich den reset auf ALLE Zeilen anwenden?"});
    if (antwort == 1) {  // every line: the shared bands go, the line keeps its own
      EXPECT_EQ(TSeitenInfo::KuerzenFeld[1]->H, 0);
      EXPECT_EQ(zeile_->KuerzenFeld[2]->H, 20);
      EXPECT_EQ(PartiturModus, 1);
    } else {  // Cancel: score mode off, only this line's bands go
      EXPECT_EQ(TSeitenInfo::KuerzenFeld[1]->H, 30);
      EXPECT_EQ(zeile_->KuerzenFeld[2]->H, 0);
      EXPECT_EQ(zeile_->PartiturAn, 0);
      EXPECT_EQ(PartiturModus, 0);
      // Stored, or the next opening would bring the band and score mode back.
      EXPECT_EQ(ProjektIni->Get("Zeilen", "Kurz" + zeile_->ID), "0,0,10,0,0,0,0");
    }
    EXPECT_EQ(Info(), "Zeilen ID=1A");
  }
}

TEST_F(Ansicht, AnUnreadableScanKeepsTheStageAndSaysSoOnce) {
  const std::string pfad = ProjektPfad + "Seite2.png";
  std::string heil;
  {
    std::ifstream f(pfad, std::ios::binary);
    heil.assign(std::istreambuf_iterator<char>(f), {});
  }
  struct Fall {
    std::string inhalt, grund;
    bool ohneSpeicher = false;  // every picture refused, as when memory runs out
  } faelle[] = {
      {"\x89PNG\r\n\x1a\n kein Bild", "Die Bilddatei Seite2.png ist beschädigt"},
      // Too large: the load names the size the first time, the stage every time after.
      {fixtures::PngKopf(12500, 12500), "Die Bilddatei Seite2.png ist mit 12500 x 12500 Pixeln"},
      // A sound scan: not called damaged.
      {heil,
       "Die Bilddatei Seite2.png kann nicht verarbeitet werden (zu wenig Speicher); die Datei "
       "selbst ist nicht beschädigt.\rBitte andere Programme schließen und die Seite nochmals "
       "wählen.",
       true},
  };
  AktSeite = 2;
  using Eintritt = void (*)();
  for (const Fall& fall : faelle) {
    std::ofstream(pfad, std::ios::binary | std::ios::trunc) << fall.inhalt;
    bool ersterEintritt = true;
    for (Eintritt eintritt :
         {&VorbereitenVonHand, &ReinigeSeiteVonHand, &FindeWinkelVonHand, &FindeZeilenVonHand}) {
      services().calls.clear();
      if (fall.ohneSpeicher) PictureMemoryRefused = [](int64_t) { return true; };
      eintritt();
      PictureMemoryRefused = nullptr;
      EXPECT_GE(Stufe, 1);
      EXPECT_FALSE(CanvasBild);
      std::vector<std::string> meldungen;
      for (const std::string& c : services().calls)
        if (c.rfind("Notify:", 0) == 0) meldungen.push_back(c);
      ASSERT_EQ(meldungen.size(), 1u) << "one message for one cause";
      const std::string& meldung = meldungen[0];
      if (ersterEintritt && fall.inhalt.size() == 33) {
        EXPECT_NE(meldung.find("Notify:Die Seite 2 ist zu groß: Seite2.png hat 12500 x 12500"),
                  std::string::npos)
            << meldung;
      } else {
        EXPECT_NE(meldung.find("Notify:Die Seite 2 kann nicht geladen werden."), std::string::npos)
            << meldung;
        EXPECT_NE(meldung.find(fall.grund), std::string::npos) << "says why: " << meldung;
      }
      ersterEintritt = false;
      ZeichneAlles();
    }
  }
  std::ofstream(pfad, std::ios::binary | std::ios::trunc) << heil;
}

}  // namespace
