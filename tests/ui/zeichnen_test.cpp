#include "ui/zeichnen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>

#include "ansicht_projekt.h"
#include "imaging/pipeline.h"
#include "imaging/resize.h"
#include "imaging/vorschau.h"
#include "model/texte.h"
#include "pdf/pdf.h"
#include "platform/canvas/program_fonts.h"
#include "platform/core/system.h"
#include "ui/handler.h"
#include "ui/stufen.h"

namespace {

using ansicht::IstGrau;
using Ansicht = ansicht::Projekt;

uint32_t Rgb(int r, int g, int b) { return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }

// Red within one pixel of (x, y) of the back buffer.
bool RotNahe(int x, int y) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (ansicht::Projekt::Pixel(x + dx, y + dy) == Rgb(255, 0, 0)) return true;
  return false;
}

// Redraws in the idle view until the thumbnails of pages 1 to n exist (one page per redraw),
// then lets the run end, so that no progress box and no nested redraw follow.
void ZeichneBisVorschauFertig(int n) {
  ErzeugeVorschau(3);
  for (int i = 0; i < 40; ++i) {
    bool fertig = true;
    for (int p = 1; p <= n; ++p) fertig = fertig && VorschauBild(p);
    if (fertig) break;
    ZeichneAlles();
  }
  for (int p = 1; p <= n; ++p) ASSERT_TRUE(VorschauBild(p)) << "no thumbnail of page " << p;
  for (int i = 0; i < 10 && Fortschritt > 0; ++i) ErzeugeVorschau(0);
  ASSERT_EQ(Fortschritt, 0);
}

TEST_F(Ansicht, IdleViewWithoutProjectShowsOnlyTheBackground) {
  OhneProjekt();
  Stufe = 0;
  ZeichneAlles();
  for (const auto& [x, y] : {std::pair{5, 5}, {15, 15}, {300, 200}, {880, 690}})
    EXPECT_EQ(Pixel(x, y), kHintergrund) << x << "," << y;
  EXPECT_EQ(Vorne(300, 200), kHintergrund);  // presented
  EXPECT_EQ(VorschauBild(1), nullptr);       // the driver was not called
}

TEST_F(Ansicht, IdleViewDrawsThumbnailsThatStandStillWhenTheyFit) {
  Stufe = 0;
  VorschauBreite = 252;
  ZeichneBisVorschauFertig(4);
  TSeitenInfo::MaxSeiten = 3;  // 3 x 252 = 756 fit into the canvas
  VorschauScroll = 1;
  ZeichneAlles();
  EXPECT_EQ(VorschauScroll, 0);
  EXPECT_EQ(VorschauOffset, 0);
  for (const int x : {10, 262, 514}) {
    EXPECT_TRUE(IstGrau(Pixel(x + 20, 30))) << x;    // a page, in grey
    EXPECT_EQ(Pixel(x - 3, 30), kHintergrund) << x;  // the gap before it
  }
  EXPECT_EQ(Pixel(780, 30), kHintergrund);  // no fourth column
  TSeitenInfo::MaxSeiten = 4;
}

// Memory running out while the thumbnails of an opened project are made (for the large page
// 4 alone, or for every thumbnail): when the run ends, one message names each page that got
// no thumbnail, says why and what to do; the resting driver says no more. With memory back,
// opening again makes every thumbnail and says nothing.
TEST_F(Ansicht, ThumbnailsMemoryDidNotSufficeForAreNamedOnceWhenTheRunEnds) {
  const auto meldungen = [] {
    std::vector<std::string> v;
    for (const std::string& c : services().calls)
      if (c.rfind("Notify:", 0) == 0) v.push_back(c.substr(7));
    return v;
  };
  const auto seite = [](int p) {
    return "\nSeite " + std::to_string(p) + ": Die Bilddatei Seite" + std::to_string(p) +
           ".png kann nicht verarbeitet werden (zu wenig Speicher); die Datei selbst ist nicht "
           "beschädigt.";
  };
  const struct {
    const char* name;
    bool (*verweigert)(int64_t bytes);
    std::vector<int> seiten;
  } faelle[] = {
      // Page 4 takes 8.7 MB as a picture, the others 2.2 MB.
      {"the large page", [](int64_t bytes) { return bytes > (int64_t(4) << 20); }, {4}},
      {"every thumbnail", [](int64_t bytes) { return bytes < (int64_t(1) << 20); }, {1, 2, 3, 4}},
  };
  for (const auto& fall : faelle) {
    SCOPED_TRACE(fall.name);
    services().calls.clear();
    {
      const fixtures::Zurueck zurueck(PictureMemoryRefused);
      PictureMemoryRefused = fall.verweigert;
      ASSERT_EQ(OeffneProjekt("Probe"), 1);
      VorschauZuEnde();
    }
    for (int i = 0; i < 5; ++i) ErzeugeVorschau(0);  // resting
    std::string erwartet = "Diese Seiten konnten nicht berechnet werden:";
    for (int p : fall.seiten) erwartet += seite(p);
    erwartet += "\nBitte andere Programme schließen und das Projekt nochmals öffnen.";
    EXPECT_EQ(meldungen(), std::vector<std::string>{erwartet});
    for (int p = 1; p <= 4; ++p) {
      const bool genannt =
          std::find(fall.seiten.begin(), fall.seiten.end(), p) != fall.seiten.end();
      EXPECT_EQ(VorschauBild(p) == nullptr, genannt) << "page " << p;
    }
  }
  services().calls.clear();
  ASSERT_EQ(OeffneProjekt("Probe"), 1);
  VorschauZuEnde();
  for (int i = 0; i < 5; ++i) ErzeugeVorschau(0);
  EXPECT_TRUE(meldungen().empty()) << meldungen().front();
  for (int p = 1; p <= 4; ++p) EXPECT_NE(VorschauBild(p), nullptr) << "page " << p;
}

TEST_F(Ansicht, ACarouselGlidesOneColumnPerStepperAction) {
  Stufe = 0;
  ZeichneBisVorschauFertig(4);
  struct Fall {
    int breite, richtung, schritt, redraws;
  } faelle[] = {{252, 1, 4, 63}, {360, 1, 8, 45}, {252, -1, 4, 63}};
  for (const Fall& f : faelle) {
    VorschauBreite = f.breite;
    VorschauOffset = 0;
    VorschauScroll = f.richtung;
    const int total = 4 * f.breite;
    ZeichneAlles();
    EXPECT_EQ(VorschauOffset, (f.richtung * f.schritt + total) % total);
    for (int i = 1; i < f.redraws; ++i) ZeichneAlles();
    EXPECT_EQ(VorschauScroll, 0) << f.breite;
    EXPECT_EQ(VorschauOffset, f.richtung > 0 ? f.breite : total - f.breite);
    ZeichneAlles();  // at rest
    EXPECT_EQ(VorschauOffset, f.richtung > 0 ? f.breite : total - f.breite);
    EXPECT_TRUE(IstGrau(Pixel(30, 30)));  // a column starts at the left edge again
  }
  VorschauBreite = 252;
  VorschauOffset = 0;
}

TEST_F(Ansicht, ProgressBoxFromOnePercentAndTheFrameHeldBackOnce) {
  OhneProjekt();
  Stufe = 0;
  for (const double prozent : {0.5, 1.0, 50.0}) {
    Fortschritt = prozent;
    ZeichneAlles();
    EXPECT_EQ(Pixel(300, 300), prozent >= 1 ? 0x9B9B9Bu : kHintergrund) << prozent;
  }
  // NoRedraw 2: drawn but not presented, once.
  Fortschritt = 0;
  ZeichneAlles();
  Fortschritt = 50;
  NoRedraw = 2;
  ZeichneAlles();
  EXPECT_EQ(NoRedraw, 0);
  EXPECT_EQ(Pixel(300, 300), 0x9B9B9Bu);
  EXPECT_EQ(Vorne(300, 300), kHintergrund);
  ZeichneAlles();
  EXPECT_EQ(Vorne(300, 300), 0x9B9B9Bu);
  // NoRedraw 1: nothing at all.
  Fortschritt = 0;
  NoRedraw = 1;
  ZeichneAlles();
  EXPECT_EQ(Pixel(300, 300), 0x9B9B9Bu);
}

TEST_F(Ansicht, APdfWithMoreEntriesThanPagesKeepsTheBarInsideItsFrame) {
  VorschauZuEnde();  // the thumbnail run of the opening adds no steps of its own
  ASSERT_EQ(Fortschritt, 0);
  // Nine sheets from a project of four pages: steps of 90 / 5 would reach 163 %.
  TSeitenInfo::PDF_Sequenz = {" 1", " 2", " 3", " 4", " 1", " 2", " 3", " 4", " 1"};
  const std::string datei = AppDataDir + "zuviel.pdf";
  const auto warten = ProgressWaiter;
  struct Zurueck {
    std::function<void()> warten;
    ~Zurueck() { ProgressWaiter = warten; }
  } zurueck{warten};
  double hoechster = 0;
  int bilder = 0, draussen = 0;
  ProgressWaiter = [&] {
    warten();  // the real wait: its own redraws come from the event hook
    hoechster = std::max(hoechster, Fortschritt);
    ZeichneAlles();
    ++bilder;
    for (int x = 521; x < 560; ++x) draussen += Vorne(x, 380) == 0x3E7DFFu;
    EXPECT_EQ(Vorne(520, 380), 0x6F6F6Fu) << Fortschritt;  // the frame's right edge stays
  };
  EXPECT_EQ(ErstellePDFausSeiten(datei), PdfErgebnis::Geschrieben);
  EXPECT_EQ(bilder, 11);  // the start, nine sheets, the saving
  EXPECT_EQ(draussen, 0);
  EXPECT_LE(hoechster, 90.0);
  EXPECT_GT(hoechster, 80.0);
  EXPECT_EQ(Fortschritt, 0);
  RemoveFile(datei);
}

TEST_F(Ansicht, TheWaitPointerGoesOnceItsTimeHasPassed) {
  OhneProjekt();  // no thumbnail run that sets the pointer itself
  const uint32_t jetzt = MillisecondTicks();
  RuheBis = jetzt + 5000;
  services().calls.clear();
  ZeichneAlles();
  EXPECT_EQ(RuheBis, jetzt + 5000);
  EXPECT_TRUE(services().calls.empty());
  RuheBis = jetzt - 1;
  ZeichneAlles();
  EXPECT_EQ(RuheBis, 0u);
  EXPECT_EQ(services().calls, std::vector<std::string>{"Pointer:0"});
}

TEST_F(Ansicht, ContrastRefreshWaitsForTheSliderToRest) {
  ReinigeSeiteVonHand();
  struct Fall {
    uint32_t alter;    // ms since the slider moved
    int aufgeschoben;  // redraws that show the old picture
  } faelle[] = {{0, 10}, {5000, 0}};
  // A hand-edited cleaning entry that lacks numbers wipes nothing and breaks nothing.
  Seite(1).ClearRects->assign({"10,20", "", "5,5,40,40"});
  for (const Fall& f : faelle) {
    Seite(1).SchwarzPunkt = 120;
    // A move "now" is dated a minute ahead, so that a slow run cannot let 100 ms pass.
    KontrastZeit = f.alter == 0 ? MillisecondTicks() + 60000 : MillisecondTicks() - f.alter;
    KontrastAufschub = 0;
    const PixmapPtr vorher = CanvasBild;
    for (int i = 0; i < f.aufgeschoben; ++i) {
      ZeichneAlles();
      EXPECT_EQ(CanvasBild, vorher);
    }
    ZeichneAlles();
    EXPECT_NE(CanvasBild, vorher);
    EXPECT_EQ(KontrastZeit, 0u);
    EXPECT_EQ(KontrastAufschub, 0);
  }
}

TEST_F(Ansicht, PageViewWithShadowMaskAndCrosshair) {
  Seite(1).MainRect->Set(0, 0, 0, 0);
  VorbereitenVonHand();  // Zoom 2: the page shows as 310 x 438 at (10, 10)
  ASSERT_EQ(Zoom, 2);
  TRect::MausX = 600;
  TRect::MausY = 650;
  MausModus = 0;
  TRect::TrimRect->Set(5, 100, 50, 200);  // reaching into the margin: no mask
  ZeichneAlles();
  const uint32_t klar = Pixel(30, 200);
  EXPECT_TRUE(IstGrau(klar));
  EXPECT_NE(Pixel(323, 300), kHintergrund);  // the shadow right of the page
  EXPECT_EQ(Pixel(331, 300), kHintergrund);
  EXPECT_EQ(Pixel(600, 500), Rgb(255, 0, 0));  // crosshair
  EXPECT_EQ(Pixel(700, 650), Rgb(255, 0, 0));

  TRect::TrimRect->Set(100, 100, -50, 200);  // drawn from the right: normalised in place
  ZeichneAlles();
  EXPECT_EQ(TRect::TrimRect->X, 50);
  EXPECT_EQ(TRect::TrimRect->B, 50);
  EXPECT_LT(Pixel(30, 200) & 0xFF, (klar & 0xFF) - 40) << std::hex << Pixel(30, 200);
}

TEST_F(Ansicht, AfterTheTrimMaskTheThumbnailsAreNotFaded) {
  Stufe = 0;
  ZeichneBisVorschauFertig(4);
  Stufe = 0;
  ZeichneAlles();
  const uint32_t klar = Pixel(40, 40);
  VorbereitenVonHand();
  TRect::TrimRect->Set(60, 60, 100, 100);
  ZeichneAlles();  // the mask leaves the alpha at 0.3 for the rest of this redraw
  Stufe = 0;
  ZeichneAlles();
  EXPECT_EQ(Pixel(40, 40), klar);
}

TEST_F(Ansicht, Stage4DividersAndTheHoverHidesBandAndCrosshair) {
  FindeZeilenVonHand();
  ASSERT_EQ(Zoom, 1);
  ZeichneAlles();
  ASSERT_EQ(ArbeitsBild->ReadPixel(0, 0), 0x00FFFFFFu);
  EXPECT_EQ(Pixel(10, 10), 0xFFFFFFu);  // transparent paper shows white, not the background

  TRect::Liste.clear();
  auto r = std::make_shared<TRect>();
  r->Set(15, 100, 300, 50);  // no divider above: halfway to the top, at 50
  r->Bottom = 200;
  TRect::Liste.push_back(r);
  TRect::MausRect->Set(500, 400, 60, 60);
  TRect::MausX = 700;
  TRect::MausY = 600;
  int hoover = 0;
  Handler::HooverErfolg = [&] { return hoover; };
  ZeichneAlles();
  EXPECT_EQ(Pixel(250, 50), Rgb(255, 0, 0));
  EXPECT_EQ(Pixel(250, 200), Rgb(255, 0, 0));
  EXPECT_EQ(Pixel(100, 100), Rgb(255, 255, 0));  // the rectangle's outline
  EXPECT_EQ(Pixel(500, 430), Rgb(255, 255, 0));  // the rubber band
  EXPECT_EQ(Pixel(700, 650), Rgb(0, 255, 0));    // crosshair, green
  hoover = 1;
  ZeichneAlles();
  EXPECT_NE(Pixel(500, 430), Rgb(255, 255, 0));
  EXPECT_EQ(Pixel(700, 650), kHintergrund);
  Handler::HooverErfolg = nullptr;
}

// The page number of a thumbnail has the same size whatever was drawn before it, e.g. the
// progress box in its small font.
TEST_F(Ansicht, ThumbnailNumbersDoNotTakeTheFontLastUsed) {
  auto seite = TPixmap::Make(400, 560);
  seite->ClearPixels(0xFFFFFFFF);
  TSeitenInfo::Seite[1]->AnzahlZeilen = 0;
  auto blaue = [&](const ImageFontPtr& vorher) {
    SetImageFont(vorher);
    ZeichneVorschauBild(1, seite);
    const ImagePtr bild = VorschauBild(1);
    EXPECT_TRUE(bild);
    int n = 0;
    if (!bild) return n;
    const TPixmap& px = bild->Pixels();
    for (int y = 0; y < px.height; ++y)
      for (int x = 0; x < px.width; ++x) n += (px.Row32(y)[x] & 0xFFFFFF) == 0x0000FF;
    return n;
  };
  const int gross = blaue(Font36);
  EXPECT_GT(gross, 20);
  EXPECT_EQ(blaue(Font12), gross);
}

TEST_F(Ansicht, Stage3GuideAndSkewLine) {
  FindeWinkelVonHand();
  TRect::MausY = 600;
  TRect::MausRect->Set(0, 0, 0, 0);  // no line started: a guide at the mouse's height
  ZeichneAlles();
  EXPECT_EQ(Pixel(450, 600), Rgb(0, 255, 0));
  EXPECT_EQ(Pixel(450, 601), Rgb(0, 255, 0));
  TRect::MausRect->Set(100, 200, 400, 260);
  ZeichneAlles();
  EXPECT_TRUE(RotNahe(250, 230));              // on the line
  EXPECT_NE(Pixel(450, 600), Rgb(0, 255, 0));  // the guide is gone
  EXPECT_EQ(Pixel(80, 200), Rgb(255, 0, 0));   // the start's cross
  TRect::MausRect->Set(100, 200, 105, 260);    // the end too close: only the start marker
  ZeichneAlles();
  EXPECT_FALSE(RotNahe(103, 250));
  // Once the release has turned the line into the page's skew, the band is marked used
  // (X = -1) and no line from the picture's edge to the old end point stays behind.
  TRect::MausRect->Set(-1, 200, 400, 260);
  ZeichneAlles();
  EXPECT_FALSE(RotNahe(200, 230));
  EXPECT_FALSE(RotNahe(400, 260));
}

}  // namespace

// A redraw that would draw the frame on screen again leaves it as it is; whatever changes
// between two ticks (the mouse, the page shown, a thumbnail) is on screen after the next one.
TEST_F(Ansicht, AChangeBetweenTicksIsOnScreenAfterTheNext) {
  Seite(1).MainRect->Set(0, 0, 0, 0);
  VorbereitenVonHand();
  TRect::MausX = 600;
  TRect::MausY = 650;
  MausModus = 0;
  ZeichneAlles();
  const uint64_t frames = CurrentGraphics().PresentedFrames();
  ZeichneAlles();
  ZeichneAlles();
  EXPECT_EQ(CurrentGraphics().PresentedFrames(), frames) << "nothing changed";
  EXPECT_EQ(Vorne(600, 500), Rgb(255, 0, 0));

  TRect::MausX = 640;  // the mouse moved
  ZeichneAlles();
  EXPECT_EQ(CurrentGraphics().PresentedFrames(), frames + 1);
  EXPECT_EQ(Vorne(640, 500), Rgb(255, 0, 0));
  EXPECT_NE(Vorne(600, 500), Rgb(255, 0, 0));

  const uint32_t vorher = Vorne(100, 100);
  Seite(1).Muss180Grad = 1 - Seite(1).Muss180Grad;  // the page turned: a new picture
  ASSERT_TRUE(DoTheSteps(0, 1));
  CanvasBild = SmoothResize(ArbeitsBild, Zoom);
  ZeichneAlles();
  EXPECT_EQ(Vorne(100, 100), Pixel(100, 100));
  EXPECT_NE(Vorne(100, 100), vorher);
  Seite(1).Muss180Grad = 1 - Seite(1).Muss180Grad;

  // The idle view: the strip at rest is not presented again; a thumbnail made anew is.
  Stufe = 0;
  ZeichneBisVorschauFertig(4);
  ZeichneAlles();
  const uint64_t ruhe = CurrentGraphics().PresentedFrames();
  ZeichneAlles();
  EXPECT_EQ(CurrentGraphics().PresentedFrames(), ruhe);
  const uint32_t daumen = Vorne(40, 40);
  Seite(1).Muss180Grad = 1 - Seite(1).Muss180Grad;
  Seite(1).AktualisierungNoetig = 1;
  ErzeugeVorschau(1);  // the reset handles page 1 at once
  for (int i = 0; i < 10 && Fortschritt > 0; ++i) ErzeugeVorschau(0);
  ZeichneAlles();
  EXPECT_EQ(Vorne(40, 40), Pixel(40, 40));
  EXPECT_NE(Vorne(40, 40), daumen);
  Seite(1).Muss180Grad = 1 - Seite(1).Muss180Grad;
}

namespace {

TEST(Zeichenhilfen, IstGeradeForEvenAndOddNumbers) {
  const struct {
    int n, gerade;
  } faelle[] = {{0, 1},  {1, 0},    {2, 1},       {-1, 0},     {-2, 1},
                {-7, 0}, {1800, 1}, {INT_MAX, 0}, {INT_MIN, 1}};
  for (const auto& f : faelle) EXPECT_EQ(IstGerade(f.n), f.gerade) << f.n;
}

TEST(Zeichenhilfen, DruckeZeileWritesOneTraceLineAndChangesNothing) {
  const int stufe = Stufe;
  const double fortschritt = Fortschritt;
  const int keinNeuzeichnen = NoRedraw;
  const std::string info = LetzterInfoText;
  testing::internal::CaptureStdout();
  DruckeZeile(0, "Seite 3: 4 Zeilen");
  DruckeZeile(2, "Zoom 2");
  DruckeZeile(-1, "");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Seite 3: 4 Zeilen\n2: Zoom 2\n-1: \n");
  EXPECT_EQ(Stufe, stufe);
  EXPECT_EQ(Fortschritt, fortschritt);
  EXPECT_EQ(NoRedraw, keinNeuzeichnen);
  EXPECT_EQ(LetzterInfoText, info);
}

}  // namespace
