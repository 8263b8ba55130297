/*
 * Edits the bands of stage 5. A released rubber band becomes the band of its area, and a right
 * click clears one. After a change, the shortened line picture and the canvas rectangles of the
 * staff system and the bands are rebuilt. Baender selects the shared or the line's own band array,
 * so the edits land in the right one.
 */
#include "ui/baender.h"

#include <string>

#include "imaging/kuerzen.h"
#include "imaging/resize.h"
#include "imaging/state.h"
#include "model/globals.h"
#include "model/settings.h"
#include "ui/maus.h"
#include "ui/stufen.h"

namespace {

// Returns a reference, so a write through it changes the selected array itself.
std::array<TRectPtr, 4>& Baender(TZeile& zeile) {
  return PartiturModus == 1 ? TSeitenInfo::KuerzenFeld : zeile.KuerzenFeld;
}

// 0 while no working picture is loaded.
int BildBreite() { return ArbeitsBild ? ArbeitsBild->width : 0; }

}  // namespace

void SpeichereEigeneBaender(const TZeile& zeile) {
  if (ProjektIni) SpeichereKuerzenFelder(zeile.KuerzenFeld, "Kurz" + zeile.ID, PartiturModus);
}

void SetzeAkkoladenRect(const TZeile& zeile) {
  const int z = AnzeigeZoom();
  TRect::Liste.clear();
  auto r = std::make_shared<TRect>();
  // Picture rows are divided by the zoom and shifted by 10. Zoom 2 and OffsetY 100 give Y 60.
  r->Set(15, zeile.OffsetY / z + 10, BildBreite() / z - 10, (zeile.Ende - zeile.Start) / z);
  TRect::Liste.push_back(r);
}

void SetzeDreiKurzRects(const TZeile& zeile, int h) {
  const int z = AnzeigeZoom();
  const auto& quelle = PartiturModus == 1 ? TSeitenInfo::KuerzenFeld : zeile.KuerzenFeld;
  for (int k = 1; k <= 3; ++k) {
    // Slot 0 is never used: the arrays are indexed by area 1 to 3.
    if (!quelle[k] || quelle[k]->H == 0) continue;
    TRect c = *quelle[k];
    c.Y += zeile.OffsetY;
    // Only band 1 is cut at the picture's top and only band 3 at its bottom. Y -30 and H 50 become
    // Y 0 and H 20.
    if (k == 1 && c.Y < 0) {
      c.H += c.Y;  // the part above the picture is dropped
      c.Y = 0;
      if (c.H <= 0) continue;
    } else if (k == 3 && c.Y + c.H > h) {
      c.H = h - c.Y;
      if (c.H < 0) continue;  // starts below the picture
    }
    auto r = std::make_shared<TRect>();
    r->Set(10, c.Y / z + 10, BildBreite() / z, c.H / z);
    r->ColorTyp = 1;
    TRect::Liste.push_back(r);
  }
}

int GetBereich(const TZeile& zeile, const TRect& rect) {
  // e is the picture row where the staff system ends.
  const int e = zeile.OffsetY + zeile.Ende - zeile.Start;
  if (rect.Y + rect.H < zeile.OffsetY) return 1;
  if (rect.Y < zeile.OffsetY) return 0;
  // Both tests follow the start test, so a rectangle reaching past the upper edge is already 0.
  // One that reaches past e while starting inside falls through to 0.
  if (rect.Y + rect.H <= e) return 2;
  if (rect.Y > e) return 3;
  return 0;
}

int GetBereich(const TZeile& zeile, int y) {
  if (y < zeile.OffsetY) return 1;
  return y <= zeile.OffsetY + zeile.Ende - zeile.Start ? 2 : 3;
}

void BeschneideZeilen(const TRect& rect) {
  const TZeilePtr zeile = TZeile::Element(AktZeilenID);
  if (!zeile || !ArbeitsBild) return;  // no line shown
  TRectPtr r = RectAusMaus(rect);
  r->Bereich = GetBereich(*zeile, *r);
  if (r->Bereich == 0) return;  // a band may not straddle an edge of the staff system
  // Only the vertical extent is kept. Y becomes relative to OffsetY, so the band stays with the
  // line.
  r->X = 0;
  r->B = 0;
  r->Y -= zeile->OffsetY;
  // Bereich is 1, 2 or 3 here, because 0 returned above.
  Baender(*zeile)[static_cast<size_t>(r->Bereich)] = r;
  SpeichereEigeneBaender(*zeile);
  KleinBild = SmoothResize(BeschneideZeileJetzt(*zeile, ArbeitsBild), AnzeigeZoom());
  // SetzeAkkoladenRect clears TRect::Liste, so it must run before the bands are appended.
  SetzeAkkoladenRect(*zeile);
  SetzeDreiKurzRects(*zeile, ArbeitsBild->height);
}

void EntferneBeschneideRect(int y) {
  const TZeilePtr zeile = TZeile::Element(AktZeilenID);
  if (!zeile) return;
  // Undoes the canvas shift of 10 and the zoom: y 60 at zoom 2 gives picture row 100.
  const int k = GetBereich(*zeile, (y - 10) * AnzeigeZoom());
  // A missing band is skipped. An existing one is cleared by setting H to 0, not by dropping it.
  if (const TRectPtr& band = Baender(*zeile)[static_cast<size_t>(k)]) band->H = 0;
  // A removed band of the line's own is gone after the next opening too; the shared bands
  // are written with every save of the settings.
  if (PartiturModus != 1) SpeichereEigeneBaender(*zeile);
  ZeigeZeilenBild();
}
