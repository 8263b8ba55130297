/*
 * Redraws the work canvas for the current stage (Stufe). ZeichneAlles clears the canvas and picks
 * the view: the thumbnail strip in stage 0, the page in stages 1, 2 and 4, the margin zoom in 3
 * and the line page in 5; then it adds the crosshair and the progress overlay and flips. DrawAll
 * lays the mouse rectangle over the view, and in stages 4 and 5 also each rectangle of
 * TRect::Liste. The picture shown is CanvasBild, a resized copy of ArbeitsBild. The helpers at the
 * end convert between canvas and page coordinates using the current page's MainRect.
 */
#include "ui/zeichnen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "imaging/contrast.h"
#include "imaging/resize.h"
#include "imaging/state.h"
#include "imaging/vorschau.h"
#include "model/progress.h"
#include "platform/canvas/canvas.h"
#include "platform/canvas/program_fonts.h"
#include "platform/core/services.h"
#include "platform/core/system.h"
#include "platform/gui/gui.h"
#include "ui/bilder.h"
#include "ui/fortschritt.h"
#include "ui/handler.h"
#include "ui/mdi.h"
#include "ui/menue.h"

namespace {

int CanvasBreite() { return CurrentGraphics().Width(); }
int CanvasHoehe() { return CurrentGraphics().Height(); }
// A missing pixmap counts as 0 by 0, so layout arithmetic still works without a picture.
int Breite(const PixmapPtr& p) { return p ? p->width : 0; }
int Hoehe(const PixmapPtr& p) { return p ? p->height : 0; }

// 0 while no hover handler is installed.
int Hoover() { return Handler::HooverErfolg ? Handler::HooverErfolg() : 0; }

// True once the wrapping millisecond clock has passed `zeit`.
bool Vorbei(uint32_t jetzt, uint32_t zeit) { return static_cast<int32_t>(jetzt - zeit) > 0; }

void ZeigerZuruecksetzen() {
  // RuheBis 0 means no pointer reset is pending. The signed difference survives the clock
  // wrapping: jetzt 5 against zeit 0xFFFFFFF0 gives 21, so the time counts as passed.
  if (RuheBis != 0 && Vorbei(MillisecondTicks(), RuheBis)) {
    SetPointer(Pointer::Default);
    RuheBis = 0;
  }
}

// Stage 2: a moved contrast slider is shown once the slider rested for more than 100 ms, or
// on the eleventh redraw after the move at the latest.
void KontrastNachholen() {
  if (Stufe != 2 || KontrastZeit == 0) return;
  // KontrastAufschub counts the deferred redraws from 0 to 9, which is ten of them. The call that
  // finds it at 10 goes on even while the slider is still moving.
  if (!Vorbei(MillisecondTicks(), KontrastZeit + 100) && KontrastAufschub <= 9) {
    ++KontrastAufschub;
    return;
  }
  KontrastZeit = 0;
  KontrastAufschub = 0;
  // The fresh copy carries none of the page's cleared rectangles, so each one is applied to it
  // again from its four parsed numbers.
  PixmapPtr bild = ClearPixmap();
  if (!bild) return;  // no display copy: nothing to refresh from
  ArbeitsBild = bild;
  if (const auto seite = AktuelleSeite(); seite && seite->ClearRects) {
    for (const std::string& eintrag : *seite->ClearRects) {
      const auto v = ParseClearRect(eintrag);
      ReinigeRect(v[0], v[1], v[2], v[3]);
    }
  }
  // A zoom below 1 counts as 1. If the resize yields nothing, the old CanvasBild stays on show.
  if (PixmapPtr klein = SmoothResize(ArbeitsBild, std::max(Zoom, 1))) CanvasBild = klein;
}

// A page or line picture on white: its paper is transparent white after the contrast step and
// the skew correction, and must not let the canvas's background show through the page.
void BildAufWeiss(const PixmapPtr& bild, int x, int y) {
  if (!bild) return;
  SetColor(255, 255, 255);
  DrawRect(x, y, bild->width, bild->height);
  DrawPixmap(bild, x, y);
}

// The picture shown with its shadow, at (10, 10).
void BildMitSchatten() {
  // Ten rectangles at alpha 0.1, growing by one pixel each from w-4 to w+5, overlap most near the
  // picture and fade outward. The widest ends 10 pixels past the picture's right and bottom edges.
  if (!CanvasBild) return;
  const int w = CanvasBild->width, h = CanvasBild->height;
  SetAlpha(0.1);
  for (int i = 1; i <= 10; ++i) {
    SetColor(81, 81, 101);
    DrawRect(15, 15, w + i - 5, h + i - 5);
  }
  SetAlpha(1.0);
  BildAufWeiss(CanvasBild, 10, 10);
}

}  // namespace

void ZeichneAlles() {
  // With NoRedraw 1 nothing is drawn. With NoRedraw 2 the frame is drawn but not flipped, once,
  // and the flag is cleared.
  if (NoRedraw == 1) return;
  ZeigerZuruecksetzen();
  WechslePanels();

  // Without the MDI canvas or its graphics, the drawing goes to whatever graphics are current.
  if (MDI::Canvas)
    if (GraphicsPtr g = CanvasGraphics(MDI::Canvas)) SetGraphics(g);
  SetViewport(0, 0, CanvasBreite(), CanvasHoehe());
  SetBlend(3);
  SetClsColor(111, 131, 151);
  SetImageFont(Font36);
  SetColor(255, 255, 255);
  SetScale(1, 1);
  // The trim mask of stage 1 leaves the alpha lowered for the rest of its redraw; a redraw
  // begins opaque, so the view after it (the thumbnails) is not drawn faded.
  SetAlpha(1.0);
  Cls();

  switch (Stufe) {
    case 0:
      ZeichneVorschauLeiste();
      break;
    case 1:
    case 2:
    case 4:
      ZeichneSeite();
      break;
    case 3:
      ZeichneRandZoom();
      break;
    case 5:
      ZeichneZeilenSeite();
      break;
    default:
      break;
  }
  ZeichneFadenkreuz();
  if (Fortschritt >= 1.0) ZeichneFortschritt();
  SetColor(255, 255, 255);

  if (NoRedraw == 2) {
    NoRedraw = 0;
    return;
  }
  Flip(-1);
}

// Lets handler code start a redraw without depending on this file.
void InstalliereZeichnen() { Handler::ZeichneAlles = ZeichneAlles; }

void ZeichneSeite() {
  // A pending contrast update replaces CanvasBild first, so the shadow and the picture match the
  // new contrast.
  KontrastNachholen();
  BildMitSchatten();
  DrawAll();
}

void ZeichneZeilenSeite() {
  BildMitSchatten();
  // The small picture sits 350 pixels above the bottom of the canvas panel.
  BildAufWeiss(KleinBild, 10, GadgetHeight(MDI::CanvasPanel) - 350);
  DrawAll();
}

int RandZoomRechtsX() { return CanvasBreite() - 300; }
// Centres the picture in the canvas panel: a panel 1000 wide and a picture 400 wide give 300.
int RandZoomMitteX() { return GadgetWidth(MDI::CanvasPanel) / 2 - Breite(CanvasBild) / 2; }

void ZeichneRandZoom() {
  const int cw = CanvasBreite(), ch = CanvasHoehe();
  SetColor(255, 255, 255);
  if (CanvasBild) {
    const int w = CanvasBild->width;
    BildAufWeiss(CanvasBild, RandZoomMitteX(), 0);
    SetColor(255, 255, 255);
    SetAlpha(0.7);
    // A white veil at alpha 0.7 dims the centred page so the two margin strips stand out.
    DrawRect(RandZoomMitteX(), 0, w, 1111);
    SetAlpha(1.0);
  }
  BildAufWeiss(RandStreifenLinks, 0, 0);
  BildAufWeiss(RandStreifenRechts, RandZoomRechtsX(), 0);
  ZeichneRahmenBox(30, 10, 250, 80);
  ZeichneRahmenBox(cw - 280, 10, 250, 80);
  SetColor(111, 131, 151);
  // Separators between the 300-pixel margin columns and the middle.
  DrawRect(300, 0, 10, ch);
  DrawRect(cw - 310, 0, 10, ch);
  SetColor(222, 111, 1);
  SetImageFont(Font36);
  DrawText("Zoom auf den", 40, 12);
  DrawText("linken Rand:", 50, 45);
  DrawText("Zoom auf den", cw - 270, 12);
  DrawText("rechten Rand:", cw - 270, 45);
  DrawAll();
}

void ZeichneVorschauLeiste() {
  SetScale(1, 1);
  const int n = TSeitenInfo::MaxSeiten;
  if (n <= 0) return;
  ErzeugeVorschau(0);

  const int cw = CanvasBreite();
  const int w = VorschauBreite;
  if (w == 252) SetScale(0.66, 0.66);  // the thumbnails are made for 360-pixel columns
  const int total = w * n;
  // Each redraw moves the offset by scroll times step. Adding total keeps the modulo positive when
  // scrolling left. The steps 8 and 4 divide 360 and 252, so one-step scrolling stops exactly on a
  // column: w 360 and offset 352 with scroll 1 give 360, and the scroll is cleared.
  if (VorschauScroll != 0) {
    if (total > cw) {
      const int schritt = w == 360 ? 8 : 4;
      VorschauOffset = (VorschauScroll * schritt + VorschauOffset + total) % total;
      if (VorschauOffset % w == 0) VorschauScroll = 0;
    } else if (VorschauOffset % w == 0) {
      VorschauScroll = 0;
    }
  }
  SetColor(255, 255, 255);
  if (total > cw) {
    // A carousel: after the last page the first follows again.
    for (int i = 0; i <= 98; ++i) {
      const int x = i * w + 10 - VorschauOffset;
      if (x > cw) break;
      if (x < -w) continue;
      if (ImagePtr bild = VorschauBild(i % n + 1)) DrawImage(bild, x, 10);
    }
  } else {
    VorschauOffset = 0;
    for (int i = 0; i < n; ++i)
      if (ImagePtr bild = VorschauBild(i + 1)) DrawImage(bild, i * w + 10, 10);
  }
  SetScale(1, 1);
}

void ZeichneFadenkreuz() {
  // Red in stages 1 and 2. Red in stage 5 only while the mouse is at most 50 pixels below the
  // picture. Green in stage 4 only while nothing is hovered.
  bool zeigen = false;
  switch (Stufe) {
    case 1:
    case 2:
      SetColor(255, 0, 0);
      zeigen = true;
      break;
    case 5:
      SetColor(255, 0, 0);
      zeigen = TRect::MausY <= Hoehe(CanvasBild) + 50;
      break;
    case 4:
      SetColor(0, 255, 0);
      zeigen = Hoover() == 0;
      break;
    default:
      break;
  }
  if (zeigen) {
    DrawRect(TRect::MausX, 0, 1, CanvasHoehe());
    DrawRect(0, TRect::MausY, CanvasBreite(), 1);
  }
  SetColor(255, 255, 255);
}

void DrawAll() {
  SetColor(0, 255, 0);
  TRect* maus = TRect::MausRect.get();
  switch (Stufe) {
    case 3:
      if (maus) Line(*maus);
      break;
    case 1:
      // The mask leaves the alpha at 0.3, so the rubber band drawn after it is translucent.
      if (TRect::TrimRect) CutOut(*TRect::TrimRect);
      SetColor(0, 255, 0);
      if (maus) Draw(*maus);
      break;
    case 2:
    case 5:
      SetColor(255, 0, 0);
      if (maus) Draw(*maus);
      break;
    case 4:
      SetColor(255, 255, 0);
      if (maus && Hoover() != 1) Draw(*maus);
      break;
    default:
      break;
  }
  if (Stufe != 4 && Stufe != 5) return;
  // The first rectangle's cut line is measured from 0. Only stage 4 tracks the previous bottom, Y
  // + H, skipping null entries.
  int vorher = 0;
  for (const TRectPtr& r : TRect::Liste) {
    if (!r) continue;
    SetColor(255, 255, 0);
    Draw(*r);
    if (Stufe == 4) {
      CheckTrennLinien(*r, vorher);
      vorher = r->Y + r->H;
    }
  }
}

void Draw(TRect& r) {
  // X of -1 marks a rectangle that is not in use.
  if (r.X == -1) return;
  // ColorTyp 1 is a translucent red fill. Any other type gets a two-pixel outline whose right and
  // bottom edges start at X + B and Y + H.
  if (r.ColorTyp == 1) {
    ZeichneRotesRect(r.X, r.Y, r.B, r.H);
  } else {
    DrawRect(r.X, r.Y, r.B, 2);
    DrawRect(r.X, r.Y, 2, r.H);
    DrawRect(r.X + r.B, r.Y, 2, r.H);
    DrawRect(r.X, r.Y + r.H, r.B, 2);
  }
  // Only the mouse rectangle gets the stage extras below.
  if (&r != TRect::MausRect.get()) return;
  switch (Stufe) {
    case 1:
      // The trim rectangle follows the rubber band until the release has been handled.
      if (MausModus > 0) TRect::TrimRect = r.Copy();
      break;
    case 2:
    case 5:
      ZeichneRotesRect(r.X, r.Y, r.B, r.H);
      break;
    case 4:
      SetColor(255, 255, 0);
      break;
    default:
      break;
  }
}

void CheckTrennLinien(const TRect& r, int prevBottom) {
  // Without a set Top, the cut lies halfway between the previous bottom and this rectangle's top:
  // 200 and 240 give 220. A Bottom of 0 draws no second line.
  ZeichneSchnittLinie(r.Top != 0 ? r.Top : (prevBottom + r.Y) / 2, r.B);
  if (r.Bottom != 0) ZeichneSchnittLinie(r.Bottom, r.B);
}

void ZeichneSchnittLinie(int y, int w) {
  SetColor(255, 0, 0);
  DrawRect(10, y, w + 10, 2);
  SetColor(1, 1, 1);  // tints the white scissors almost black
  if (ImgSchereW) DrawImage(ImgSchereW, 30, y - 10);
}

void ZeichneRotesRect(int x, int y, int w, int h) {
  SetColor(255, 0, 0);
  SetAlpha(0.2);
  DrawRect(x, y, w, h);
  SetAlpha(1.0);
}

// Negative odd numbers leave remainder -1 and also give 0.
int IstGerade(int n) { return n % 2 == 0 ? 1 : 0; }

void DruckeZeile(int art, const std::string& text) {
  switch (art) {
    case 0:
      std::printf("%s\n", text.c_str());
      break;
    default:
      std::printf("%d: %s\n", art, text.c_str());
      break;
  }
  // Flushing makes each line appear at once, even when stdout is buffered.
  std::fflush(stdout);
}

void Line(const TRect& r) {
  if (r.X == -1) return;  // the line has been used up by its release
  // X of 0 means no start point has been set yet, so only a horizontal guide follows the mouse.
  if (r.X == 0) {
    SetAlpha(1.0);
    DrawRect(0, TRect::MausY, 2000, 2);  // a guide at the mouse's height
    return;
  }
  SetColor(255, 0, 0);
  ZeichneKreisKreuz(r.X, r.Y, 20);
  // The end point is kept in B and H. It is drawn only at least 10 pixels right of the start, as
  // three lines one pixel apart.
  if (r.B > r.X + 9) {
    ZeichneKreisKreuz(r.B, r.H, 20);
    DrawLine(r.X, r.Y + 1, r.B, r.H - 1, 1);
    DrawLine(r.X, r.Y, r.B, r.H, 1);
    DrawLine(r.X, r.Y + 1, r.B, r.H + 1, 1);
  }
}

void CutOut(TRect& r) {
  // A rubber band dragged up or left is turned positive: X 100 with B -30 becomes X 70 with B 30.
  if (r.B < 0) r.X += r.B, r.B = -r.B;
  if (r.H < 0) r.Y += r.H, r.H = -r.H;
  const int pw = Breite(CanvasBild), ph = Hoehe(CanvasBild);
  // The mask is drawn only while the rectangle lies inside the picture, which is drawn at (10,
  // 10), and has a positive height.
  if (r.Y > 9 && r.X > 9 && r.X + r.B - 10 <= pw && r.Y + r.H - 10 <= ph && r.H > 0)
    ZeichneMaske(r.X, r.Y, r.B, r.H, pw, ph);
}

void ZeichneMaske(int x, int y, int w, int h, int pw, int ph) {
  // The alpha stays at 0.3: what follows in this redraw is drawn translucent.
  SetAlpha(0.3);
  SetColor(1, 1, 1);
  // The bands left and right of the rectangle span the picture's height. Those above and below
  // span only the rectangle's width, so together the four cover all of the picture but the
  // rectangle.
  DrawRect(10, 10, x - 10, ph);
  DrawRect(x + w, 10, pw - w - x + 10, ph);
  DrawRect(x, 10, w, y - 10);
  DrawRect(x, y + h, w, ph - h - y + 10);
}

void ZeichneKreisKreuz(int x, int y, float r) {
  constexpr double kGrad = 3.14159265358979323846 / 180.0;
  double px = x, py = y + r;  // the vertex at 0 degrees
  // 74 segments of 5 degrees run from 0 to 370 and close the circle. The cross arms are always 20
  // pixels long, whatever r is.
  for (int a = 5; a <= 370; a += 5) {
    const double nx = x + std::sin(a * kGrad) * r, ny = y + std::cos(a * kGrad) * r;
    DrawLine(std::trunc(px), std::trunc(py), nx, ny, 1);
    px = nx, py = ny;
  }
  DrawRect(x - 20, y, 41, 1);
  DrawRect(x, y - 20, 1, 41);
}

void ZeichneRahmenBox(int x, int y, int w, int h) {
  SetAlpha(0.3);
  SetColor(111, 111, 111);
  // A grey shadow offset by 5, then a dark box with a light fill inset by 2 pixels.
  DrawRect(x + 5, y + 5, w, h);
  SetColor(1, 1, 1);
  SetAlpha(1.0);
  DrawRect(x, y, w, h);
  SetColor(242, 232, 222);
  DrawRect(x + 2, y + 2, w - 4, h - 4);
}

namespace {
TRect* Trim() {
  const auto seite = AktuelleSeite();
  return seite ? seite->MainRect.get() : nullptr;
}
}  // namespace

// Adds the page's MainRect offset, and Relativ subtracts it: with MainRect X 50, canvas x 100 is
// page x 150. Without a page, coordinates pass through unchanged.
int SeitenX(int x) { return Trim() ? x + Trim()->X : x; }
int SeitenY(int y) { return Trim() ? y + Trim()->Y : y; }
int RelativX(int x) { return Trim() ? x - Trim()->X : x; }
int RelativY(int y) { return Trim() ? y - Trim()->Y : y; }
