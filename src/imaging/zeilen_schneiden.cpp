#include "imaging/zeilen_schneiden.h"

#include <algorithm>

#include "imaging/fenster.h"
#include "imaging/kuerzen.h"
#include "imaging/pipeline.h"
#include "imaging/resize.h"
#include "imaging/saving.h"
#include "imaging/state.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/progress.h"
#include "platform/core/services.h"
#include "platform/core/system.h"

namespace {

bool IstTinte(uint32_t v) { return (v & 0xFFu) != 0xFFu; }

bool ZeileHatTinte(const TPixmap& p, int y, int w) {
  const uint32_t* row = p.Row32(y);
  for (int x = 0; x < w; ++x)
    if (IstTinte(row[x])) return true;
  return false;
}

bool SpalteHatTinte(const TPixmap& p, int x, int y0, int y1) {
  for (int y = y0; y <= y1; ++y)
    if (IstTinte(p.Row32(y)[x])) return true;
  return false;
}

}  // namespace

// AutoSchrumpf over rows y0 .. y1 - 1 and columns 0 .. w - 1 of a picture; `top` is
// counted from y0.
static PixmapPtr SchrumpfeBereich(const TPixmap& picture, int y0, int y1, int w, int& top,
                                  int mode) {
  const int h = y1 - y0;
  const bool rows32 = picture.BytesPerPixel() == 4;
  int first = -1, last = -1;
  if (rows32 && w > 0) {
    for (int y = y0; y < y1 && first < 0; ++y)
      if (ZeileHatTinte(picture, y, w)) first = y - y0;
    for (int y = y1 - 1; first >= 0 && y >= y0 + first && last < 0; --y)
      if (ZeileHatTinte(picture, y, w)) last = y - y0;
  }
  top = first < 0 ? 0 : std::max(first - 2, 0);
  const int bottom = first < 0 ? 2 : last + 2;

  int left = 0, width = w;
  if (mode != 1) {
    int l = -1, r = -1;
    if (first >= 0) {
      for (int x = 0; x < w && l < 0; ++x)
        if (SpalteHatTinte(picture, x, y0 + first, y0 + last)) l = x;
      for (int x = w - 1; x >= l && r < 0; --x)
        if (SpalteHatTinte(picture, x, y0 + first, y0 + last)) r = x;
    }
    left = l < 0 ? 0 : std::max(l - 2, 0);
    width = (r < 0 ? std::min(2, w) : std::min(r + 2, w)) - left;
  }
  return FensterKopie(picture, left, y0 + top, width, std::min(bottom, h) - top);
}

PixmapPtr AutoSchrumpf(const TPixmap& picture, int& top, int mode) {
  return SchrumpfeBereich(picture, 0, picture.height, picture.width, top, mode);
}

int HeileZeile(TZeile& z, const TRect* mainRect, int weit, int arbeitsBildHoehe) {
  const int my = mainRect ? mainRect->Y : 0;
  const int mh = mainRect ? mainRect->H : 0;
  if (z.Bottom <= 0) return 0;
  if (z.Top <= my) z.Top = my + 1;
  const int limit = my > 0 ? my + mh - 2 : arbeitsBildHoehe - 2;
  if (z.Top >= limit - 2) return 0;
  if (z.Start >= limit - 1) return 0;
  if (z.Ende >= limit) return 0;
  if (z.Bottom > limit) z.Bottom = limit;
  if (z.Start <= z.Top + 4) z.Start = z.Top + 5;
  if (z.Ende <= z.Start + 24) z.Ende = z.Start + 25;
  if (z.Bottom <= z.Ende + 4) z.Ende = z.Bottom - 5;
  if (z.Ende < z.Start - 25) return 0;
  z.FileBreit = weit;
  return 1;
}

int Heilen(TZeile& zeile) {
  const int p = SeiteAusZeilenID(zeile.ID);
  const TSeitenInfoPtr seite =
      p >= 1 && p < TSeitenInfo::kSlots ? TSeitenInfo::Seite[size_t(p)] : nullptr;
  if (!seite) return 0;
  return HeileZeile(zeile, seite->MainRect.get(), seite->Weit,
                    ArbeitsBild ? ArbeitsBild->height : 0);
}

TZeilenSchnitt SchneideZeile(const TPixmap& page, const TZeile& z, int mainRectY) {
  // Limits off the page (negative, or below its end after a later trim) are clipped.
  const int64_t y0 = std::clamp<int64_t>(int64_t(z.Top) - mainRectY, 0, page.height);
  const int64_t y1 = std::clamp<int64_t>(int64_t(z.Bottom) - mainRectY, y0, page.height);
  TZeilenSchnitt s;
  int top = 0;
  s.Bild = SchrumpfeBereich(page, int(y0), int(y1), page.width & ~3, top, 1);
  s.OffsetY = int(int64_t(z.Start) - mainRectY - y0 - top);
  return s;
}

void AddOneContent(TZeile& zeile, const PixmapPtr& picture) {
  const TSeitenInfoPtr seite = AktuelleSeite();
  if (!picture || !seite) return;
  const int w = picture->width & ~3;
  zeile.FileBreit = w;
  seite->Weit = w;
  TZeilenSchnitt s = SchneideZeile(*picture, zeile, seite->MainRect ? seite->MainRect->Y : 0);
  if (!s.Bild) return;
  SpeichereImHintergrund(s.Bild, ProjektPfad + "part/zeile" + zeile.ID + ".png");
  zeile.OffsetY = s.OffsetY;
  if (Stufe != 4) BeschneideZeileJetzt(zeile, s.Bild);
  zeile.FileBreit = s.Bild->width & ~3;
  // Lines narrower than 400 pixels keep their size in the small copy.
  if (PixmapPtr klein = SmoothResize(s.Bild, std::max(s.Bild->width / 400, 1)))
    SpeichereImHintergrund(klein, ProjektPfad + "part/klein" + zeile.ID + ".png");
}

void AddContents(const PixmapPtr& picture) {
  const TSeitenInfoPtr seite = AktuelleSeite();
  if (!seite) return;
  SetPointer(3);
  int n = 0;
  for (const TZeilePtr& z : TZeile::GesamtListe) {
    if (!z || SeiteAusZeilenID(z->ID) != AktSeite) continue;
    ++n;
    AddOneContent(*z, picture);
  }
  seite->AnzahlZeilen = n;
  RuheBis = MillisecondTicks() + 1000;
  ModelHooks::EnableMenus();
}

void Nachbereitung() {
  const TSeitenInfoPtr seite = AktuelleSeite();
  const int y0 = seite && seite->MainRect ? seite->MainRect->Y : 0;
  if (!TZeile::Liste.empty() && TZeile::Liste.back() && TZeile::Liste.back()->Bottom == 99999)
    TZeile::Liste.back()->Bottom = (ArbeitsBild ? ArbeitsBild->height : 0) + y0;
  TZeile::FuegeAlleZeilenInGesamtListe([](TZeile& z) { return Heilen(z); });
  AddContents(ArbeitsBild);
  TZeile::StartUp(0);
  if (seite) seite->SaveToIni();
}
