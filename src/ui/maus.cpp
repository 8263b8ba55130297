#include "ui/maus.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "imaging/contrast.h"
#include "imaging/resize.h"
#include "imaging/state.h"
#include "model/globals.h"
#include "model/info_texte.h"
#include "model/progress.h"
#include "model/texte.h"
#include "platform/core/services.h"
#include "platform/core/system.h"
#include "ui/baender.h"
#include "ui/handler.h"
#include "ui/stufen.h"
#include "ui/zeilen_rects.h"

namespace {

// A new line rectangle needs more than this height and width (canvas pixels).
constexpr int kMinHoehe = 14;
constexpr int kMinBreite = 34;

void MarkiereSeiteGeaendert() {
  if (const TSeitenInfoPtr seite = AktuelleSeite()) {
    seite->AktualisierungNoetig = 1;
    seite->AktBisZeilenNoetig = 1;
  }
}

// Stage 3: the drawn line gives the page's skew. r is normalised, so (B - 1, H - 1) is the
// end point. A release without a line drawn to the right of its start sets nothing: a click
// would otherwise turn the page by its own height.
//
// HandWinkel is the offset across the whole width of the page, while a staff line, and the
// line drawn along it, ends well inside the page: the line's rise is scaled by the page's
// width over the distance between its two ends, both taken in page pixels.
void SchraegeAusLinie(TRect& r, bool linieGezogen) {
  const TSeitenInfoPtr seite = AktuelleSeite();
  if (r.X <= 0 || !linieGezogen || !seite || !ArbeitsBild) return;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (!RandZoomSeitenPunkt(r.X, r.Y, x0, y0) || !RandZoomSeitenPunkt(r.B - 1, r.H - 1, x1, y1) ||
      x1 - x0 < 1)
    return;
  seite->HandWinkel = int(std::lround((y0 - y1) * ArbeitsBild->width / (x1 - x0)));
  seite->AktualisierungNoetig = 1;
  seite->AktBisZeilenNoetig = 1;
  r.X = -1;
  WinkelNun();
}

// Stage 1. r is normalised, so a click without a drag has a width or height of 1: it would
// trim the page to a few pixels and lose its trim, so it changes nothing.
void TrimmeAusBand(TRect& r) {
  if (r.B <= 1 || r.H <= 1) {
    TrimRectAusSeite();  // the rubber band's copy, made while the button was down, goes
    r.X = -1;
    return;
  }
  TRect::TrimRect = r.Copy();
  MarkiereSeiteGeaendert();
  Verkleinerung(*RectAusMaus(r));
  r.X = -1;
}

// Stage 4: the rubber band becomes a new line rectangle when it lies on the picture and is
// large enough, and is dropped again when it overlaps a neighbour.
void NeueZeilenRect(const TRect& r) {
  if (r.Y <= 9 || r.Y + r.H > CanvasHoehe() + 10 || r.H <= kMinHoehe || r.B <= kMinBreite) return;
  if (static_cast<int>(TRect::Liste.size()) >= TSeitenInfo::kMaxZeilenProSeite) {
    SetHelpText(
        "Eine Seite kann höchstens 26 Zeilen haben; bitte benachbarte Systeme zu "
        "einem Rahmen zusammenfassen.");
    return;
  }
  MarkiereSeiteGeaendert();
  auto neu = std::make_shared<TRect>();
  neu->Set(15, r.Y, TRect::RectBreit, r.H);
  TRect::Liste.push_back(neu);
  SortRects(TRect::Liste);
  TesteUeberlagerung(neu);
  MDI::SetInfoText(63, {std::to_string(TRect::Liste.size())});
}

}  // namespace

void TrimRectAusSeite() {
  auto t = std::make_shared<TRect>();
  t->H = 1;  // SetFromMainRect takes the page's trim only into a rectangle with a height
  SetFromMainRect(*t, Zoom);
  TRect::TrimRect = t;
}

int AnzeigeZoom() { return Zoom > 0 ? Zoom : 1; }

int CanvasHoehe() { return CanvasBild ? CanvasBild->height : 0; }

void ZeigeInfo(const std::string& text) {
  LetzterInfoText = text;
  if (InfoTextSink) InfoTextSink(text);
}

void Check(TRect& r, int x, int y, int mode) {
  TRect::MausX = x;
  TRect::MausY = y;
  if (mode == 0 || mode == 1) {
    Set(r, x, y, mode);
    return;
  }
  if (mode != 3) return;

  TRect::SchiebeOffsetMaus = -1;
  MausModus = 0;
  TRect::movingRect = nullptr;

  // In stage 3 B holds the end point's x, set only by a drag step right of the start.
  const bool linieGezogen = r.B > r.X + 3;
  if (r.B < 0) r.X += r.B, r.B = -r.B;
  if (r.H < 0) r.Y += r.H, r.H = -r.H;
  r.B += 1;
  r.H += 1;

  switch (Stufe) {
    case 1:
      TrimmeAusBand(r);
      break;
    case 2:
      MarkiereSeiteGeaendert();
      if (!ReinigeNun(r.X, r.Y, r.B, r.H)) r.X = -1;  // the band goes: nothing was wiped
      break;
    case 3:
      SchraegeAusLinie(r, linieGezogen);
      break;
    case 4:
      NeueZeilenRect(r);
      break;
    case 5:
      if (TRect::MausY <= CanvasHoehe() + 50) BeschneideZeilen(r);
      break;
    default:
      break;
  }
}

void Set(TRect& r, int x, int y, int mode) {
  // Far below the picture the rubber band starts afresh. Not in stages 1 to 3: there a fresh
  // band would be taken for a trim, a cleaning rectangle or a skew line from the canvas's top
  // left corner, and the skew stage's edge strips may reach further down than the picture. A
  // trim or cleaning rectangle dragged past the bottom is cut to the picture instead.
  if (Stufe > 3 && y > CanvasHoehe() + 50) {
    TRect::MausRect = std::make_shared<TRect>();  // r may be gone now: touch it no more
    return;
  }
  if (Stufe == 3) {
    if (mode == 0) {
      const TSeitenInfoPtr seite = AktuelleSeite();
      if (seite && seite->HandWinkel == 0)
        r.Set(x, y, 0, 0);
      else
        r.X = 0;  // no new line while the page has a skew
    } else if (mode == 1 && r.X > 1 && x > r.X + 3) {
      r.B = x;
      r.H = y;
    }
    return;
  }
  if (mode == 0) {
    r.Set(x, y, 0, 0);
  } else if (mode == 1) {
    r.B = x - r.X;
    r.H = y - r.Y;
    VerschiebeEinzelRect();
  }
}

int HooverErfolg() {
  if (Stufe != 4) return 0;
  for (const TRectPtr& r : TRect::Liste)
    if (r && r->Y < TRect::MausY && TRect::MausY < r->Y + r->H) return 1;
  return 0;
}

void SetFromMainRect(TRect& r, int f) {
  const TSeitenInfoPtr seite = AktuelleSeite();
  if (r.H == 0 || !seite || !seite->MainRect) return;
  if (f < 1) f = 1;
  const TRect& m = *seite->MainRect;
  r.Set(m.X / f + 10, m.Y / f + 10, m.B / f, m.H / f);
}

void TesteUeberlagerung(const TRectPtr& neu) {
  auto& liste = TRect::Liste;
  const auto it = std::find(liste.begin(), liste.end(), neu);
  if (it == liste.end()) return;
  const size_t i = static_cast<size_t>(it - liste.begin());
  const bool oben = i > 0 && neu->Y <= liste[i - 1]->Y + liste[i - 1]->H;
  const bool unten = i + 1 < liste.size() && neu->Y + neu->H > liste[i + 1]->Y;
  // Removed by identity: another rectangle with the same Y stays.
  if (oben || unten) liste.erase(it);
}

TRectPtr UmrechnenInKlein(const TRect& r) {
  const int z = AnzeigeZoom();
  auto k = std::make_shared<TRect>();
  k->Set(r.X / z + 10, r.Y / z + 10, r.B / z, r.H / z);
  return k;
}

TRectPtr RectAusMaus(const TRect& r) {
  int x0 = r.X - 10, y0 = r.Y - 10, w = r.B, h = r.H;
  if (x0 < 0) w += x0;
  if (y0 < 0) h += y0;
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  w = std::max(w, 1);
  h = std::max(h, 1);
  const int z = AnzeigeZoom();
  auto p = std::make_shared<TRect>();
  p->Set(x0 * z, y0 * z, w * z, h * z);
  return p;
}

bool ReinigeNun(int x, int y, int b, int h) {
  SetPointer(Pointer::Wait);
  const TSeitenInfoPtr seite = AktuelleSeite();
  if (!seite || !ArbeitsBild) return true;
  const int z = AnzeigeZoom();
  int x0 = x - 10, y0 = y - 10;
  if (x0 < 0) b += x0;
  if (y0 < 0) h += y0;
  x0 = std::max(x0, 0);
  if (x0 * z >= ArbeitsBild->width - 4) return true;
  y0 = std::max(y0, 0);
  if (y0 * z >= ArbeitsBild->height - 4) return true;
  // A band wholly left of or above the picture leaves nothing to wipe.
  if (b <= 0 || h <= 0) return true;
  if (!seite->ClearRects) seite->ClearRects = std::make_shared<std::vector<std::string>>();
  if (static_cast<int>(seite->ClearRects->size()) >= TSeitenInfo::kMaxClearRects) {
    // The settings keep no more; a rectangle wiped now would be gone after the next load.
    const std::string text = "Eine Seite kann höchstens " +
                             std::to_string(TSeitenInfo::kMaxClearRects) +
                             " Reinigungsrechtecke haben.";
    SetHelpText(text);
    NotifyUser(text + "\n\nDieser Bereich wird nicht gelöscht.");
    return false;
  }
  const int px = x0 * z + (seite->MainRect ? seite->MainRect->X : 0);
  const int py = y0 * z + (seite->MainRect ? seite->MainRect->Y : 0);
  const int pw = b * z, ph = h * z;
  seite->ClearRects->push_back(std::to_string(px) + "," + std::to_string(py) + "," +
                               std::to_string(pw) + "," + std::to_string(ph));
  ReinigeRect(px, py, pw, ph);
  ZeigeBildfarbenInfo();
  CanvasBild = SmoothResize(ArbeitsBild, z);
  RuheBis = MillisecondTicks() + 1000;
  return true;
}

void InstalliereMaus() {
  Handler::MausCheck = [](int x, int y, int modus) {
    // Held here: a move far below the picture replaces TRect::MausRect during the call.
    TRectPtr r = TRect::MausRect;
    if (!r) r = TRect::MausRect = std::make_shared<TRect>();
    Check(*r, x, y, modus);
  };
  Handler::HooverErfolg = HooverErfolg;
  Handler::EntferneRect = EntferneRect;
  Handler::EntferneBeschneideRect = EntferneBeschneideRect;
}
