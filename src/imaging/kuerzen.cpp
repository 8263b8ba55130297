#include "imaging/kuerzen.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/konzentration.h"
#include "imaging/saving.h"
#include "model/globals.h"
#include "model/settings.h"
#include "platform/core/system.h"

namespace {

struct Band {
  int64_t top, bottom;  // top counted from row 0 at least
};

}  // namespace

TGekuerzt KuerzeBild(int hoehe, int offsetY, const std::array<TRectPtr, 4>& felder) {
  const int h = std::max(hoehe, 0);
  TGekuerzt out;
  out.Zeilen.resize(size_t(h));
  for (int y = 0; y < h; ++y) out.Zeilen[size_t(y)] = y;
  out.Hoehe = h;
  out.OffsetKurz = offsetY;

  std::vector<Band> bands;
  for (int k = 1; k <= 3; ++k) {
    const TRectPtr& f = felder[size_t(k)];
    if (!f || f->H <= 0) continue;
    const int64_t top = int64_t(offsetY) + f->Y;
    bands.push_back({std::max<int64_t>(top, 0), top + f->H});
  }
  if (bands.empty()) return out;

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

  // The kept rows move up; the rows below them keep what the picture has at those places.
  r = 0;
  for (auto [a, b] : kept)
    for (int64_t y = a; y < b; ++y) out.Zeilen[size_t(r++)] = int(y);
  // The staff system moves up by the removed rows above it (those of band 1 for bands that
  // the editor made).
  const int64_t staff = std::clamp<int64_t>(offsetY, 0, h);
  int64_t keptAbove = 0;
  for (auto [a, b] : kept) keptAbove += std::max<int64_t>(0, std::min(b, staff) - a);
  out.Hoehe = int(r);
  out.OffsetKurz = int(offsetY - (staff - keptAbove));
  return out;
}

PixmapPtr KuerzeUndVerdichte(const TPixmap& picture, int offsetY,
                             const std::array<TRectPtr, 4>& felder, int konzentration,
                             int schmalsteSeite, int& offsetKurz, std::vector<uint8_t>* marks) {
  const TGekuerzt g = KuerzeBild(picture.height, offsetY, felder);
  offsetKurz = g.OffsetKurz;
  if (picture.BytesPerPixel() != 4) return nullptr;
  std::vector<const uint32_t*> rows(g.Zeilen.size());
  for (size_t y = 0; y < rows.size(); ++y) rows[y] = picture.Row32(g.Zeilen[y]);
  // The compaction sees every row of the moved picture; the result keeps the kept height.
  if (konzentration >= 50 && konzentration <= 100) {
    std::vector<uint8_t> eigene;
    return Konzentration::KonzentriereZeilen(rows, picture.width, konzentration, schmalsteSeite,
                                             g.Hoehe, true, marks ? *marks : eigene);
  }
  const int w = picture.width & ~3;
  PixmapPtr out = TPixmap::Make(w, g.Hoehe, PF_RGBA8888);
  if (!out || w == 0) return out;
  for (int y = 0; y < g.Hoehe; ++y) std::memcpy(out->Row32(y), rows[size_t(y)], size_t(w) * 4);
  return out;
}

PixmapPtr BeschneideZeileJetzt(TZeile& zeile, const PixmapPtr& source) {
  // A line picture read back from a file may come in another format.
  const PixmapPtr picture =
      source && source->format != PF_RGBA8888 ? source->Convert(PF_RGBA8888) : source;
  if (!picture) return nullptr;
  const auto& felder = zeile.PartiturAn == 1 ? TSeitenInfo::KuerzenFeld : zeile.KuerzenFeld;
  const int k = IniToInt(ProjektIni->Get("General", "Konzentration"));
  const int schmal = k > 50 && k <= 100 ? TSeitenInfo::SmallOderBiggestWeit(1) : 0;
  PixmapPtr r = KuerzeUndVerdichte(*picture, zeile.OffsetY, felder, k, schmal, zeile.OffsetKurz,
                                   &Konzentration::NehmeDieseZeile);
  Konzentration::Von = 1;
  Konzentration::Bis = picture->height - 1;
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
