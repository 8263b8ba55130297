#include "ui/stufen.h"

#include <algorithm>
#include <memory>
#include <string>

#include "imaging/fenster.h"
#include "imaging/info_bild.h"
#include "imaging/kuerzen.h"
#include "imaging/pipeline.h"
#include "imaging/resize.h"
#include "imaging/saving.h"
#include "imaging/skew.h"
#include "imaging/state.h"
#include "model/globals.h"
#include "model/info_texte.h"
#include "model/progress.h"
#include "model/settings.h"
#include "model/texte.h"
#include "platform/core/services.h"
#include "platform/core/system.h"
#include "platform/gui/events.h"
#include "platform/gui/gui.h"
#include "ui/baender.h"
#include "ui/bilder.h"
#include "ui/maus.h"
#include "ui/mdi.h"
#include "ui/menue.h"
#include "ui/zeichnen.h"
#include "ui/zeilen_rects.h"

namespace {

void WartezeigerNachlaufen() { RuheBis = MillisecondTicks() + 1000; }

// Where the edge strips of the skew view come from: the page columns of their first
// columns, the page row of their first row, and page pixels per strip pixel.
struct TRandLage {
  int links = 0, rechts = 0, zeile = 0, faktor = 1;
};
TRandLage RandLage;

// The canvas picture of ArbeitsBild for the stage's display factor.
void ZeigeArbeitsBild(int modus) {
  Zoom = BerechneZoom(*ArbeitsBild, modus);
  CanvasBild = SmoothResize(ArbeitsBild, Zoom);
}

// The page's scan could not be derived (missing or unreadable, or memory ran out): the stage
// stays, so the user can step to another page, but shows nothing of this one. A scan too
// large was named by the load itself the first time.
void SeiteFehlt(bool ohneSpeicher = false) {
  CanvasBild = KleinBild = RandStreifenLinks = RandStreifenRechts = nullptr;
  TRect::Liste.clear();
  const std::string pfad = ScanPfad(AktSeite);
  ohneSpeicher = ohneSpeicher || ScanOhneSpeicher(pfad);
  if (!LadefehlerGemeldet(pfad))
    NotifyUser("Die Seite " + std::to_string(AktSeite) + " kann nicht geladen werden.\r" +
               (ohneSpeicher
                    ? SpeicherFehltText(pfad) + "\rBitte andere Programme schließen und die Seite "
                                                "nochmals wählen."
                    : ScanFehlerText(pfad)));
  WartezeigerNachlaufen();
}

// The resets change what the page's thumbnail and lines were made from.
void SeiteVeraltet(TSeitenInfo& seite) {
  seite.AktualisierungNoetig = 1;
  seite.AktBisZeilenNoetig = 1;
}

// The bands of slots 1 to 3 emptied.
void BaenderLeeren(std::array<TRectPtr, 4>& felder) {
  for (size_t k = 1; k <= 3; ++k)
    if (felder[k]) felder[k]->H = 0;
}

}  // namespace

int BerechneZoom(int w, int h, int panelBreite, int hoehe) {
  // A side of the panel that has no size yet (no window laid out) sets no limit.
  const int nachHoehe = hoehe > 0 ? h / hoehe + 1 : 1;
  const int nachBreite = panelBreite > 0 ? w / panelBreite + 1 : 1;
  return std::max({nachHoehe, nachBreite, 1});
}

int BerechneZoom(const TPixmap& picture, int mode) {
  const int hoehe = mode == 1 ? GadgetHeight(MDI::CanvasPanel) - 20 : MDI::kCanvasHoehe;
  return BerechneZoom(picture.width, picture.height, GadgetWidth(MDI::CanvasPanel), hoehe);
}

void VorbereitenVonHand() {
  SetPointer(Pointer::Wait);
  Stufe = 1;
  TRect::MausRect = std::make_shared<TRect>();
  if (!DoTheSteps(0, 0)) return SeiteFehlt();
  MDI::SetGadgetColors();
  ZeigeGroessenInfo();
  ZeigeArbeitsBild(1);
  TrimRectAusSeite();
  WartezeigerNachlaufen();
}

void ReinigeSeiteVonHand() {
  SetPointer(Pointer::Wait);
  Stufe = 2;
  TRect::MausRect = std::make_shared<TRect>();
  const auto seite = AktuelleSeite();
  if (seite && seite->GrauStufen == 2) {
    DisableGadget(MDI::Gadget[MDI::SLID_SCHWARZ]);
    DisableGadget(MDI::Gadget[MDI::SLID_WEISS]);
    MDI::ManipulateSliders(0);
  } else {
    EnableGadget(MDI::Gadget[MDI::SLID_SCHWARZ]);
    EnableGadget(MDI::Gadget[MDI::SLID_WEISS]);
    if (seite) MDI::ChangeKontrastSlider(1, seite->SchwarzPunkt, seite->WeissPunkt);
  }
  if (!DoTheSteps(2, 3)) return SeiteFehlt();
  MDI::SetGadgetColors();
  ZeigeArbeitsBild(3);
  KontrastZeit = 0;
  ZeigeBildfarbenInfo();
  WartezeigerNachlaufen();
}

void FindeWinkelVonHand() {
  SetPointer(Pointer::Wait);
  Stufe = 3;
  if (!DoTheSteps(1, 1)) return SeiteFehlt();
  WinkelNun();
}

void WinkelNun() {
  SetPointer(Pointer::Wait);
  const auto seite = AktuelleSeite();
  if (!seite || !AnzeigeBild) return SeiteFehlt();
  ArbeitsBild = AnzeigeBild->Copy();
  if (!ArbeitsBild) return SeiteFehlt(true);
  // A skew of one pixel either way is shown uncorrected.
  if (seite->HandWinkel > 1 || seite->HandWinkel < -1)
    if (PixmapPtr gerade = KorrigiereDrehung(seite->HandWinkel, ArbeitsBild)) ArbeitsBild = gerade;
  const int w = ArbeitsBild->width, h = ArbeitsBild->height;
  const int w4 = w / 4 * 4;
  seite->Hoch = h;
  seite->Weit = w4;
  ZeigeArbeitsBild(3);

  // The strips along both edges, where the user draws the skew line. Pages narrower than
  // the strips give narrower strips (the windows are cut to the picture).
  if (ZoomStufe == 2) {
    const int zeilen = std::min(h, 2400) - 1;
    RandStreifenLinks = SmoothResize(FensterKopie(*ArbeitsBild, 200, 0, 600, zeilen), 2);
    RandStreifenRechts = SmoothResize(FensterKopie(*ArbeitsBild, w4 - 801, 0, 600, zeilen), 2);
    RandLage = {std::clamp(200, 0, w), std::clamp(w4 - 801, 0, w), 0, 2};
  } else {
    const int von = h > 1200 ? h / 2 - 600 : 0;
    const int zeilen = h > 1200 ? 1199 : h - 1;
    RandStreifenLinks = ArbeitsBild->Window(0, von, 300, zeilen);
    RandStreifenRechts = ArbeitsBild->Window(w4 - 301, von, 300, zeilen);
    RandLage = {0, std::clamp(w4 - 301, 0, w), von, 1};
  }
  MDI::SetInfoText(60, {NeigungsText(), QualitaetsText()});
  WartezeigerNachlaufen();
}

bool RandZoomSeitenPunkt(int cx, int cy, double& x, double& y) {
  // A pixel of a reduced view stands for the centre of the page pixels it averages.
  const auto auf = [&](const PixmapPtr& bild, int bildX, int spalte, int zeile, int faktor) {
    if (!bild || cx < bildX || cx >= bildX + bild->width || cy < 0 || cy >= bild->height)
      return false;
    x = spalte + (cx - bildX) * double(faktor) + (faktor - 1) * 0.5;
    y = zeile + cy * double(faktor) + (faktor - 1) * 0.5;
    return true;
  };
  // The right strip is drawn last, over whatever it meets, then the left one.
  const int f = RandLage.faktor;
  return auf(RandStreifenRechts, RandZoomRechtsX(), RandLage.rechts, RandLage.zeile, f) ||
         auf(RandStreifenLinks, 0, RandLage.links, RandLage.zeile, f) ||
         auf(CanvasBild, RandZoomMitteX(), 0, 0, std::max(Zoom, 1));
}

void FindeZeilenVonHand() {
  SetPointer(Pointer::Wait);
  Stufe = 4;
  if (!DoTheSteps(3, 3)) return SeiteFehlt();
  ZeigeArbeitsBild(3);
  LeseRectsAusZeilen(ArbeitsBild, "");
  MDI::SetInfoText(63, {std::to_string(AktuelleSeite()->AnzahlZeilen)});
  if (!TRect::MausRect) TRect::MausRect = std::make_shared<TRect>();
  Set(*TRect::MausRect, PolledMouseX(), PolledMouseY(), 0);
}

void BearbeiteZeilenVonHand() {
  Stufe = 5;
  TSeitenInfo::ErstelleZeilenIDListe();
  if (!TRect::MausRect) TRect::MausRect = std::make_shared<TRect>();
  Set(*TRect::MausRect, PolledMouseX(), PolledMouseY(), 0);
  ZeigeZeilenBild();
}

void ZeigeZeilenBild() {
  TRect::Liste.clear();
  const std::string datei = ProjektPfad + "part/zeile" + AktZeilenID + ".png";
  // Stage 5 is open as soon as the lines are cut: their pictures may still be on their way
  // to the disk.
  if (!AktZeilenID.empty()) WarteAufDatei(datei);
  ArbeitsBild = AktZeilenID.empty() ? nullptr : LoadPixmapFromUrl(datei);
  if (!ArbeitsBild || ArbeitsBild->width < 1 || ArbeitsBild->height < 1) {
    // Missing, or not written yet by the saving thread: nothing to show or shorten.
    ArbeitsBild = CanvasBild = KleinBild = nullptr;
    SetGadgetText(MDI::Gadget[MDI::LABEL_INFO], "kein zeilen bild geladen");
    return;
  }
  ZeigeArbeitsBild(3);
  KleinBild = PixPfeil;  // stands in while the shortened line is made
  const TZeilePtr zeile = TZeile::Element(AktZeilenID);
  if (zeile) {
    KleinBild = BeschneideZeileJetzt(*zeile, ArbeitsBild);
    SetzeAkkoladenRect(*zeile);
    SetzeDreiKurzRects(*zeile, ArbeitsBild->height);
    KleinBild = KleinBild ? SmoothResize(KleinBild, Zoom) : nullptr;
  } else {
    KleinBild = nullptr;  // a picture without its record: shown, but not shortened
  }
  SetGadgetText(MDI::Gadget[MDI::LABEL_INFO], "Zeilen ID=" + AktZeilenID);
}

void Verkleinerung(const TRect& rect) {
  const auto seite = AktuelleSeite();
  if (!seite || !AnzeigeBild || !ArbeitsBild) return;
  int w = AnzeigeBild->width, h0 = AnzeigeBild->height;
  if (seite->Muss90Grad == 1) std::swap(w, h0);
  if (rect.X >= w - 4 || rect.Y >= h0 - 4) return;
  const int x = rect.X, y = rect.Y;
  int b = rect.B, h = rect.H;
  if (x + b > w) b = w - x - 1;
  if (y + h > h0) h = h0 - y - 1;
  if (PixmapPtr kopie = FensterKopie(*ArbeitsBild, x, y, b, h)) ArbeitsBild = kopie;
  seite->MainRect = RectAusCSV(std::to_string(x) + "," + std::to_string(y) + "," +
                               std::to_string(b) + "," + std::to_string(h));
  ZeigeGroessenInfo();
}

void VorbereitenReset() {
  const auto seite = AktuelleSeite();
  if (!seite) return;
  seite->Muss180Grad = 0;
  seite->Muss90Grad = 0;
  seite->MainRect = RectAusCSV("0,0,0,0");
  SeiteVeraltet(*seite);
  if (!AnzeigeBild) return;
  ArbeitsBild = AnzeigeBild->Copy();
  MDI::SetGadgetColors();
  ZeigeArbeitsBild(1);
  ZeigeGroessenInfo();
  if (TRect::TrimRect) TRect::TrimRect->Y = 0;
}

void ReinigeReset() {
  const auto seite = AktuelleSeite();
  if (!seite) return;
  // Both points go back to a new page's, as the sliders show them after the reset.
  seite->SchwarzPunkt = 5;
  seite->WeissPunkt = 250;
  if (seite->ClearRects) seite->ClearRects->clear();
  SeiteVeraltet(*seite);
  MDI::ManipulateSliders(1);
  if (!AnzeigeBild) return;
  ArbeitsBild = AnzeigeBild->Copy();
  ZeigeArbeitsBild(3);
  ZeigeBildfarbenInfo();
}

void WinkelReset() {
  SetPointer(Pointer::Wait);
  const auto seite = AktuelleSeite();
  if (!seite) return;
  seite->HandWinkel = 0;
  SeiteVeraltet(*seite);
  WinkelNun();
}

void ZeileKuerzenReset() {
  if (PartiturModus == 1 &&
      ConfirmUser("Partitur-Mode!\rWirklich den reset auf ALLE Zeilen anwenden?") == 1) {
    BaenderLeeren(TSeitenInfo::KuerzenFeld);
    ZeigeZeilenBild();
    return;
  }
  PartiturModus = 0;
  MDI::SetGadgetColors();
  if (const TZeilePtr zeile = TZeile::Element(AktZeilenID)) {
    zeile->PartiturAn = 0;
    BaenderLeeren(zeile->KuerzenFeld);
    SpeichereEigeneBaender(*zeile);  // else the next opening brings bands and score flag back
  }
  ZeigeZeilenBild();
}
