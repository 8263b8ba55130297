/*
 * Cuts the lines of the current page out of its working picture and queues their pictures for
 * saving. Nachbereitung closes the last line, passes Heilen as the repair of each line entering
 * the project list, then calls AddContents. AddContents makes every line's pictures on several
 * threads through MacheZeilenBilder, which touches no shared state. Uebernimm then writes the
 * results into each line and queues the saves one line after another on the calling thread.
 */
#include "imaging/zeilen_schneiden.h"

#include <algorithm>
#include <atomic>

#include "imaging/fenster.h"
#include "imaging/konzentration.h"
#include "imaging/kuerzen.h"
#include "imaging/parallel.h"
#include "imaging/pipeline.h"
#include "imaging/resize.h"
#include "imaging/saving.h"
#include "imaging/state.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/progress.h"
#include "model/settings.h"
#include "platform/core/services.h"
#include "platform/core/system.h"

namespace {

// Only the low byte decides: a pixel whose low byte is 255 counts as background, whatever its
// other bytes hold.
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
  // A picture with other than 4 bytes per pixel is never scanned, so it is handled like one
  // without ink.
  if (rows32 && w > 0) {
    for (int y = y0; y < y1 && first < 0; ++y)
      if (ZeileHatTinte(picture, y, w)) first = y - y0;
    for (int y = y1 - 1; first >= 0 && y >= y0 + first && last < 0; --y)
      if (ZeileHatTinte(picture, y, w)) last = y - y0;
  }
  top = first < 0 ? 0 : std::max(first - 2, 0);
  // bottom is exclusive: ink in window rows 10..50 gives top 8 and bottom 52, a height of 44
  // covering rows 8..51.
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
    // The columns get the same margins: ink in columns 30..500 of a width of 512 gives left 28 and
    // width 474, covering columns 28..501.
    width = (r < 0 ? std::min(2, w) : std::min(r + 2, w)) - left;
  }
  return FensterKopie(picture, left, y0 + top, width, std::min(bottom, h) - top);
}

PixmapPtr AutoSchrumpf(const TPixmap& picture, int& top, int mode) {
  return SchrumpfeBereich(picture, 0, picture.height, picture.width, top, mode);
}

// The order matters. First Top is pushed below the trim rectangle, then the line is refused when
// it starts too near the limit, and only then are Start, Ende and Bottom spread apart. Without a
// rectangle, or with one at Y 0, the limit comes from the picture height. Example: a picture 1000
// rows high and no rectangle, with Top 10, Start 12, Ende 20 and Bottom 30, give a limit of 998.
// Start becomes 15 and Ende 40, and Ende then falls back to 25 because Bottom is not above 44.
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
  // Example: mainRectY 100, Top 300, Start 320 and Bottom 400 give window rows 200..299. With the
  // first ink in its row 10, top is 8 and OffsetY is 320 - 100 - 200 - 8 = 12.
  s.OffsetY = int(int64_t(z.Start) - mainRectY - y0 - top);
  return s;
}

namespace {

// What the shortening needs to know of the project, read once on the main thread.
struct TKurzVorgaben {
  bool kuerzen = false;  // outside stage 4
  int konzentration = 0;
  int schmalsteSeite = 0;
};

TKurzVorgaben LeseKurzVorgaben() {
  TKurzVorgaben v;
  v.kuerzen = Stufe != 4;
  v.konzentration = IniToInt(ProjektIni->Get("General", "Konzentration"));
  if (v.konzentration > 50 && v.konzentration <= 100)
    v.schmalsteSeite = TSeitenInfo::SmallOderBiggestWeit(1);
  return v;
}

// The pictures of one line, made without touching any shared state, so that the lines of a
// page can be made at once on several threads.
struct TZeilenBilder {
  TZeilenSchnitt schnitt;
  PixmapPtr kurz, klein;
  int offsetKurz = 0;
  std::vector<uint8_t> marks;
};

TZeilenBilder MacheZeilenBilder(const TPixmap& page, const TZeile& z, int mainRectY,
                                const TKurzVorgaben& v) {
  TZeilenBilder b;
  b.schnitt = SchneideZeile(page, z, mainRectY);
  const PixmapPtr& bild = b.schnitt.Bild;
  if (!bild) return b;
  if (v.kuerzen) {
    // Score lines (PartiturAn 1) share the page table's shortening fields; the others use their
    // own.
    const auto& felder = z.PartiturAn == 1 ? TSeitenInfo::KuerzenFeld : z.KuerzenFeld;
    b.kurz = KuerzeUndVerdichte(*bild, b.schnitt.OffsetY, felder, v.konzentration, v.schmalsteSeite,
                                b.offsetKurz, &b.marks);
  }
  // Lines narrower than 400 pixels keep their size in the small copy.
  b.klein = BoxReduce(*bild, std::max(bild->width / 400, 1));
  return b;
}

// Stores what was made into the line and queues its pictures: zeile, kurz, klein.
void Uebernimm(TZeile& z, TZeilenBilder& b) {
  const PixmapPtr& bild = b.schnitt.Bild;
  if (!bild) return;
  SpeichereImHintergrund(bild, ProjektPfad + "part/zeile" + z.ID + ".png");
  z.OffsetY = b.schnitt.OffsetY;
  if (b.kurz) {
    z.OffsetKurz = b.offsetKurz;
    SpeichereImHintergrund(b.kurz, ProjektPfad + "part/kurz" + z.ID + ".png");
    // Each shortened line replaces the marks, so after a page they belong to its last shortened
    // line. This is why Uebernimm runs on one thread in line order.
    Konzentration::NehmeDieseZeile = std::move(b.marks);
    Konzentration::Von = 1;
    Konzentration::Bis = bild->height - 1;
  }
  z.FileBreit = bild->width & ~3;
  if (b.klein) SpeichereImHintergrund(b.klein, ProjektPfad + "part/klein" + z.ID + ".png");
}

}  // namespace

void AddOneContent(TZeile& zeile, const PixmapPtr& picture) {
  const TSeitenInfoPtr seite = AktuelleSeite();
  if (!picture || !seite) return;
  zeile.FileBreit = seite->Weit = picture->width & ~3;
  TZeilenBilder b = MacheZeilenBilder(*picture, zeile, seite->MainRect ? seite->MainRect->Y : 0,
                                      LeseKurzVorgaben());
  Uebernimm(zeile, b);
}

void AddContents(const PixmapPtr& picture) {
  const TSeitenInfoPtr seite = AktuelleSeite();
  if (!seite) return;
  SetPointer(Pointer::Wait);
  std::vector<TZeile*> zeilen;
  for (const TZeilePtr& z : TZeile::GesamtListe)
    if (z && SeiteAusZeilenID(z->ID) == AktSeite) zeilen.push_back(z.get());
  if (picture && !zeilen.empty()) {
    seite->Weit = picture->width & ~3;
    for (TZeile* z : zeilen) z->FileBreit = seite->Weit;
    // The lines are made at once, then stored and queued in their order.
    const TKurzVorgaben v = LeseKurzVorgaben();
    const int y0 = seite->MainRect ? seite->MainRect->Y : 0;
    std::vector<TZeilenBilder> bilder(zeilen.size());
    // This is the work of one line given to ParallelRanges: 4 bytes per pixel of the whole
    // picture, shared among the lines. For example, 2000 x 3000 pixels and 10 lines give
    // 2,400,000.
    const long long proZeile = 4LL * picture->width * picture->height / int(zeilen.size());
    std::atomic<bool> ohneSpeicher{false};  // a picture of a line could not be had
    imaging::ParallelRanges(int(zeilen.size()), proZeile, [&](int von, int bis) {
      TakeMemoryShortage();  // what this thread noted before is not this page's
      for (int i = von; i < bis; ++i)
        bilder[size_t(i)] = MacheZeilenBilder(*picture, *zeilen[size_t(i)], y0, v);
      // A shortage on any thread marks the page. It is noted on the calling thread only after
      // every picture that was made has been queued.
      if (TakeMemoryShortage()) ohneSpeicher = true;
    });
    for (size_t i = 0; i < zeilen.size(); ++i) Uebernimm(*zeilen[i], bilder[i]);
    if (ohneSpeicher) NoteMemoryShortage();
  }
  seite->AnzahlZeilen = int(zeilen.size());
  RuheBis = MillisecondTicks() + 1000;
  ModelHooks::EnableMenus();
}

void Nachbereitung() {
  const TSeitenInfoPtr seite = AktuelleSeite();
  const int y0 = seite && seite->MainRect ? seite->MainRect->Y : 0;
  // A last line with Bottom 99999 has no end of its own. It is closed at the end of the working
  // picture, counted in page rows by adding the trim rectangle's Y.
  if (!TZeile::Liste.empty() && TZeile::Liste.back() && TZeile::Liste.back()->Bottom == 99999)
    TZeile::Liste.back()->Bottom = (ArbeitsBild ? ArbeitsBild->height : 0) + y0;
  // The lines must be repaired and in the project list before AddContents, which reads this page's
  // lines from that list.
  TZeile::FuegeAlleZeilenInGesamtListe([](TZeile& z) { return Heilen(z); });
  AddContents(ArbeitsBild);
  TZeile::StartUp(0);
  if (seite) seite->SaveToIni();
}
