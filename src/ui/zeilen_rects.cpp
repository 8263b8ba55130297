/*
 * Keeps the stage-4 rectangles of TRect::Liste in step with the page's lines. LeseRectsAusZeilen
 * builds them from TZeile::GesamtListe in canvas pixels. The drag and right-click handlers move
 * them and set their dividers. ErzeugeZeilenAusRectListe turns them back into picture rows. A drag
 * shares state in TRect: movingRect and its neighbours are picked on the first step and kept while
 * movingRect is set, and SchiebeOffsetMaus holds the previous mouse row, -1 before the first step.
 */
#include "ui/zeilen_rects.h"

#include <algorithm>
#include <cstdio>

#include "imaging/state.h"
#include "imaging/zeilen_schneiden.h"
#include "model/globals.h"
#include "ui/maus.h"

namespace {

// The trim's top row is subtracted before scaling, so rectangle rows count from the trimmed
// picture; it is 0 without a page or MainRect.
int SeitenOffsetY() {
  const TSeitenInfoPtr seite = AktuelleSeite();
  return seite && seite->MainRect ? seite->MainRect->Y : 0;
}

// d and the new SchiebeOffsetMaus of a drag step: the first step of a drag moves nothing.
int SchrittWeite() {
  // Because SchiebeOffsetMaus is updated on every call, each step is relative to the last; a step
  // the caller then refuses is lost, not carried over.
  const int d = TRect::SchiebeOffsetMaus == -1 ? 0 : TRect::MausY - TRect::SchiebeOffsetMaus;
  TRect::SchiebeOffsetMaus = TRect::MausY;
  return d;
}

// Strict on both ends: a mouse exactly on a rectangle's first or last row hits nothing.
bool UnterMaus(const TRect& r) { return r.Y < TRect::MausY && TRect::MausY < r.Y + r.H; }

}  // namespace

TRectPtr ErzeugeRect(const TZeile& zeile) {
  const int m = SeitenOffsetY();
  const int z = AnzeigeZoom();
  auto r = std::make_shared<TRect>();
  // Canvas rows sit 10 below the scaled picture rows: Start 250, trim 50 and zoom 2 give Y 110,
  // and integer division drops odd rows.
  r->Y = (zeile.Start - m) / z + 10;
  r->H = (zeile.Ende - zeile.Start) / z;
  r->Top = (zeile.Top - m) / z + 10;
  r->Bottom = (zeile.Bottom - m) / z + 10;
  return r;
}

void LeseRectsAusZeilen(const PixmapPtr& picture, std::string p) {
  TRect::Liste.clear();
  if (p.empty()) p = std::to_string(AktSeite);
  TRect::RectBreit = picture ? picture->width / AnzeigeZoom() : 0;
  // A line matches when the page number in its ID, written as decimal text, equals p.
  for (const TZeilePtr& zeile : TZeile::GesamtListe)
    if (zeile && std::to_string(SeiteAusZeilenID(zeile->ID)) == p)
      TRect::Liste.push_back(ErzeugeRect(*zeile));
}

void KopiereZeilenAusVorherigerSeite() {
  const TSeitenInfoPtr seite = AktuelleSeite();
  // Only for an existing page after the first that has no lines yet; the copied rectangles keep
  // the previous page's canvas rows.
  if (AktSeite <= 1 || !seite || seite->AnzahlZeilen > 0) return;
  LeseRectsAusZeilen(ArbeitsBild, std::to_string(AktSeite - 1));
}

void VerschiebeEinzelRect() {
  if (PartiturModus != 0) {
    VerschiebePartitur();
    return;
  }
  // On the first step of a drag, and only in stage 4, the rectangle under the mouse is looked up;
  // its list neighbours become the limits.
  if (!TRect::movingRect) {
    TRect::vorherRect = nullptr;
    TRect::nachherRect = nullptr;
    if (Stufe != 4) return;
    const auto& liste = TRect::Liste;
    for (size_t i = 0; i < liste.size(); ++i) {
      if (!UnterMaus(*liste[i])) continue;
      TRect::movingRect = liste[i];
      if (i > 0) TRect::vorherRect = liste[i - 1];
      if (i + 1 < liste.size()) TRect::nachherRect = liste[i + 1];
      break;
    }
    if (!TRect::movingRect) return;
  }
  TRect& r = *TRect::movingRect;
  const TRectPtr& oben = TRect::vorherRect;
  const TRectPtr& unten = TRect::nachherRect;
  const int newY = r.Y + SchrittWeite();
  // A step that comes within 4 pixels of a neighbour is refused: with oben ending at 140, newY
  // must be 145 or more.
  if (oben && newY <= oben->Y + oben->H + 4) return;
  if (unten && newY + r.H >= unten->Y - 4) return;
  r.Y = newY;
  if (oben) {
    // The shared divider goes to the middle of the gap: oben ending at 140 and newY 160 give 150
    // for both r.Top and oben->Bottom.
    r.Top = (oben->Y + oben->H + newY) / 2;
    oben->Bottom = r.Top;
  } else {
    r.Top = newY / 2;
  }
  if (unten) {
    const int mitte = (newY + r.H + unten->Y) / 2;
    r.Bottom = mitte;
    unten->Top = mitte;
  }
}

void VerschiebePartitur() {
  if (!TRect::movingRect) {
    if (Stufe != 4) return;
    const auto it = std::find_if(TRect::Liste.begin(), TRect::Liste.end(),
                                 [](const TRectPtr& r) { return UnterMaus(*r); });
    if (it == TRect::Liste.end()) return;
    TRect::movingRect = *it;
    TRect::vorherRect = TRect::Liste.front();
    TRect::nachherRect = TRect::Liste.back();
  }
  const int d = SchrittWeite();
  for (const TRectPtr& r : TRect::Liste) {
    r->Y += d;
    // 0 means no divider, so those stay 0 instead of being shifted.
    if (r->Top != 0) r->Top += d;
    if (r->Bottom != 0) r->Bottom += d;
  }
}

void EntferneRect(int x, int y) {
  auto& liste = TRect::Liste;
  const auto treffer = std::find_if(liste.begin(), liste.end(), [&](const TRectPtr& r) {
    return r->X < x && x < r->X + r->B && r->Y < y && y < r->Y + r->H;
  });
  if (treffer != liste.end()) {
    liste.erase(treffer);
    ZeigeInfo("Anzahl Zeilen=" + std::to_string(liste.size()));
    return;
  }
  if (liste.empty()) return;
  // The divider is never placed above canvas row 11, just below the 10-row offset the rectangles
  // carry.
  const int d = std::max(y, 11);
  const auto darunter =
      std::find_if(liste.begin(), liste.end(), [&](const TRectPtr& r) { return r->Y > d; });
  // Below every rectangle, the divider ends the last one; otherwise it starts the first rectangle
  // lower than it and ends the one before that.
  if (darunter == liste.end()) {
    liste.back()->Bottom = d;
    return;
  }
  (*darunter)->Top = d;
  if (darunter != liste.begin()) (*(darunter - 1))->Bottom = d;
}

void ErzeugeZeileausRect(TRect& r, int prev) {
  const int z = AnzeigeZoom();
  r.Y = std::max(r.Y - 10, 0);
  // Without its own divider, the top falls halfway between prev and the new Y: Y 110 and prev 80
  // give Y 100 and Top 90, then rows 200 and 180 at zoom 2.
  r.Top = r.Top > 10 ? r.Top - 10 : (prev + r.Y) / 2;
  if (r.Bottom > 0) r.Bottom -= 10;
  TZeile::AddZeileAusHand(r.Y * z, (r.Y + r.H) * z, r.Top * z, r.Bottom * z);
}

void ErzeugeZeilenAusRectListe(int flag) {
  if (flag == 0) return;
  TZeile::Liste.clear();
  int prev = 0;
  for (const TRectPtr& r : TRect::Liste) {
    ErzeugeZeileausRect(*r, prev);
    // prev takes Y after the 10-row offset was removed, so it is in the same units as the next
    // rectangle's adjusted Y.
    prev = r->Y + r->H;
  }
  TRect::Liste.clear();
  Nachbereitung();
}

void ShowList() {
  std::printf("TRect.Liste: %zu\n", TRect::Liste.size());
  for (const TRectPtr& r : TRect::Liste)
    std::printf("  X=%d Y=%d B=%d H=%d Top=%d Bottom=%d\n", r->X, r->Y, r->B, r->H, r->Top,
                r->Bottom);
}
