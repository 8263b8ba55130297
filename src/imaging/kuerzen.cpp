#include "imaging/kuerzen.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/fenster.h"
#include "imaging/konzentration.h"
#include "imaging/saving.h"
#include "model/globals.h"
#include "model/settings.h"
#include "platform/core/system.h"

namespace {

struct Band {
  int64_t top, bottom;  // top counted from row 0 at least
};

void KopiereZeilen(const TPixmap& src, int von, int bis, TPixmap& dst, int nach) {
  const size_t bytes = size_t(src.width) * size_t(src.BytesPerPixel());
  if (bis <= von || bytes == 0) return;
  if (src.pitch == dst.pitch && size_t(src.pitch) == bytes) {
    std::memcpy(dst.Row(nach), src.Row(von), bytes * size_t(bis - von));
    return;
  }
  for (int y = von; y < bis; ++y) std::memcpy(dst.Row(nach + y - von), src.Row(y), bytes);
}

}  // namespace

TGekuerzt KuerzeBild(const TPixmap& picture, int offsetY, const std::array<TRectPtr, 4>& felder) {
  const int h = picture.height;
  TGekuerzt out;
  out.Bild = FensterKopie(picture, 0, 0, picture.width, picture.height);
  out.Hoehe = h;
  out.OffsetKurz = offsetY;

  std::vector<Band> bands;
  for (int k = 1; k <= 3; ++k) {
    const TRectPtr& f = felder[size_t(k)];
    if (!f || f->H <= 0) continue;
    const int64_t top = int64_t(offsetY) + f->Y;
    bands.push_back({std::max<int64_t>(top, 0), top + f->H});
  }
  if (bands.empty() || !out.Bild) return out;

  // The source rows kept, as segments in order: the rows above the first band, then the
  // stretch after each band up to the next one. A band reaching below the picture ends the
  // picture at its top.
  std::stable_sort(bands.begin(), bands.end(),
                   [](const Band& a, const Band& b) { return a.top < b.top; });
  std::vector<std::pair<int64_t, int64_t>> kept;
  kept.emplace_back(0, std::min<int64_t>(bands.front().top, h));
  int64_t from = 0;  // rows before this one are removed or already kept
  for (size_t i = 0; i < bands.size(); ++i) {
    if (bands[i].bottom > h) break;
    from = std::max({from, bands[i].bottom, int64_t(0)});
    const int64_t end = std::min<int64_t>(i + 1 < bands.size() ? bands[i + 1].top : h, h);
    if (end > from) kept.emplace_back(from, end), from = end;
  }
  int64_t r = 0;
  for (auto [a, b] : kept) r += b - a;
  if (r <= 1) return out;  // fewer than 2 rows would stay: the picture keeps all of them
  r = 0;
  for (auto [a, b] : kept) {
    if (a > r) KopiereZeilen(picture, int(a), int(b), *out.Bild, int(r));
    r += b - a;
  }
  // The staff system moves up by the removed rows above it (those of band 1 for bands that
  // the editor made).
  const int64_t staff = std::clamp<int64_t>(offsetY, 0, h);
  int64_t keptAbove = 0;
  for (auto [a, b] : kept) keptAbove += std::max<int64_t>(0, std::min(b, staff) - a);
  const int64_t removedAbove = staff - keptAbove;
  out.Hoehe = int(r);
  out.OffsetKurz = int(offsetY - removedAbove);
  return out;
}

PixmapPtr KuerzeUndVerdichte(const TPixmap& picture, int offsetY,
                             const std::array<TRectPtr, 4>& felder, int konzentration,
                             int schmalsteSeite, int& offsetKurz) {
  TGekuerzt g = KuerzeBild(picture, offsetY, felder);
  offsetKurz = g.OffsetKurz;
  if (!g.Bild) return nullptr;
  // The compaction sees the whole moved picture; it is cut to the kept height afterwards.
  PixmapPtr w = g.Bild;
  if (konzentration >= 50 && konzentration <= 100)
    w = Konzentration::Konzentriere(*w, konzentration, schmalsteSeite);
  if (!w) return nullptr;
  return FensterKopie(*w, 0, 0, w->width & ~3, std::min(g.Hoehe, w->height));
}

PixmapPtr BeschneideZeileJetzt(TZeile& zeile, const PixmapPtr& picture) {
  if (!picture) return nullptr;
  const auto& felder = zeile.PartiturAn == 1 ? TSeitenInfo::KuerzenFeld : zeile.KuerzenFeld;
  const int k = IniToInt(ProjektIni->Get("General", "Konzentration"));
  const int schmal = k > 50 && k <= 100 ? TSeitenInfo::SmallOderBiggestWeit(1) : 0;
  PixmapPtr r = KuerzeUndVerdichte(*picture, zeile.OffsetY, felder, k, schmal, zeile.OffsetKurz);
  if (r) SpeichereImHintergrund(r, ProjektPfad + "part/kurz" + zeile.ID + ".png");
  return r;
}

void CopyGanzePixelReihe(TPixmap& picture, int& von, int& nach) {
  if (nach < von && picture.Contains(0, von) && picture.Contains(0, nach))
    std::memcpy(picture.Row(nach), picture.Row(von),
                size_t(picture.width) * size_t(picture.BytesPerPixel()));
  ++von;
  ++nach;
}

void KuerzeAlleZeilen() {
  while (TSaving::Liste.Count() > 3 && SpeicherThreadLaeuft()) SleepMillis(100);
  for (size_t i = 0; i < TZeile::GesamtListe.size(); ++i)
    if (TSaving::Liste.Count() > 0) SleepMillis(10);
}
