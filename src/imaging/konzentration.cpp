#include "imaging/konzentration.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "model/records.h"

namespace Konzentration {

namespace {

// Marks the ten columns i - 5 .. i + 4 around every column whose count exceeds t and returns
// how many columns are marked (a running sum over the starts and ends of the spans).
int ZaehleBreiteMarken(const std::vector<int>& counts, int t, std::vector<int>& delta) {
  const int w = int(counts.size());
  std::fill(delta.begin(), delta.end(), 0);
  for (int i = 0; i < w; ++i) {
    if (counts[i] <= t) continue;
    ++delta[std::max(i - 5, 0)];
    --delta[std::min(i + 5, w)];
  }
  int n = 0, open = 0;
  for (int x = 0; x < w; ++x) {
    open += delta[x];
    n += open > 0;
  }
  return n;
}

// Widens every marked run by one column on each side, pass after pass from left to right,
// until c columns are marked or a pass marks nothing new.
void Wachse(std::vector<uint8_t>& marks, int c) {
  const int w = int(marks.size());
  int count = int(std::count(marks.begin(), marks.end(), uint8_t(1)));
  while (count < c) {
    bool changed = false, reached = false;
    for (int i = 1; i <= w - 2 && !reached;) {
      if (!marks[i]) {
        ++i;
        continue;
      }
      if (!marks[i - 1]) marks[i - 1] = 1, ++count, changed = true;
      if (!marks[i + 1]) {
        marks[i + 1] = 1, ++count, changed = true;
        reached = count >= c;
        i += 2;  // the column just marked is not walked in this pass
      } else {
        reached = count >= c;
        i += 1;
      }
    }
    if (reached || !changed) return;
    count = int(std::count(marks.begin(), marks.end(), uint8_t(1)));
  }
}

// Adds 1 to counts[x] for every ink pixel of the row: not transparent white and a grey below
// `grenze`, four columns at a time.
void ZaehleTinte(const uint32_t* row, int* counts, int w, int grenze) {
  using V4 = uint32_t __attribute__((vector_size(16)));
  using I4 = int32_t __attribute__((vector_size(16)));
  const V4 leer = {kLeer, kLeer, kLeer, kLeer};
  const I4 g = {grenze, grenze, grenze, grenze};
  const V4 grau = {0xFFu, 0xFFu, 0xFFu, 0xFFu};
  int x = 0;
  if (grenze >= kAlleTinte) {
    for (; x + 4 <= w; x += 4) {
      V4 px;
      I4 c;
      std::memcpy(&px, row + x, sizeof px);
      std::memcpy(&c, counts + x, sizeof c);
      c -= reinterpret_cast<I4>(px != leer);  // -1 where the pixel is ink
      std::memcpy(counts + x, &c, sizeof c);
    }
  } else {
    for (; x + 4 <= w; x += 4) {
      V4 px;
      I4 c;
      std::memcpy(&px, row + x, sizeof px);
      std::memcpy(&c, counts + x, sizeof c);
      const I4 tinte = reinterpret_cast<I4>(px != leer) & (reinterpret_cast<I4>(px & grau) < g);
      c -= tinte;
      std::memcpy(counts + x, &c, sizeof c);
    }
  }
  for (; x < w; ++x) counts[x] += row[x] != kLeer && int(row[x] & 0xFFu) < grenze;
}

}  // namespace

int Tintengrenze(const std::vector<const uint32_t*>& rows, int w) {
  using V4 = uint32_t __attribute__((vector_size(16)));
  using I4 = int32_t __attribute__((vector_size(16)));
  const V4 leer = {kLeer, kLeer, kLeer, kLeer};
  const V4 grau = {0xFFu, 0xFFu, 0xFFu, 0xFFu};
  const I4 halb = {127, 127, 127, 127};
  // Light opaque pixels (grey 128 or above): paper that stayed opaque, or the light edges of
  // the ink.
  int64_t alle = 0, hell = 0, leere = 0;
  for (size_t y = 1; y < rows.size(); ++y) {
    const uint32_t* row = rows[y];
    I4 n = {0, 0, 0, 0}, e = {0, 0, 0, 0};
    int x = 0;
    for (; x + 4 <= w; x += 4) {
      V4 px;
      std::memcpy(&px, row + x, sizeof px);
      const I4 istLeer = reinterpret_cast<I4>(px == leer);
      e -= istLeer;
      n -= ~istLeer & (reinterpret_cast<I4>(px & grau) > halb);
    }
    hell += int64_t(n[0]) + n[1] + n[2] + n[3];
    leere += int64_t(e[0]) + e[1] + e[2] + e[3];
    for (; x < w; ++x) {
      hell += row[x] != kLeer && (row[x] & 0xFFu) >= 128;
      leere += row[x] == kLeer;
    }
    alle += w;
  }
  // On clean paper only the edges of the ink are light, far fewer than one pixel in eight.
  if (hell == 0 || hell * 8 < alle) return kAlleTinte;

  // The paper's level: the median grey of the light pixels. Four tables in turn, so that
  // runs of one grey (the paper) do not wait on one counter; each is emptied into the sums
  // before it could overflow.
  std::array<std::array<int32_t, 256>, 4> teile{};
  std::array<int64_t, 256> summen{};
  for (size_t y = 1; y < rows.size(); ++y) {
    const uint32_t* row = rows[y];
    for (int x = 0; x < w; ++x) ++teile[size_t(x & 3)][row[x] & 0xFFu];
    if (y % 4096 == 0 || y + 1 == rows.size())
      for (auto& t : teile) {
        for (size_t g = 0; g < 256; ++g) summen[g] += t[g];
        t.fill(0);
      }
  }
  summen[255] -= leere;  // transparent white sits there under its grey 255: no paper
  int papier = 128;
  for (int64_t summe = 0; papier < 255; ++papier) {
    summe += summen[size_t(papier)];
    if (2 * summe >= hell) break;
  }
  return papier - papier / 4;
}

int GetVertikalInfo(int x, int y, int count, const TPixmap& picture, int grenze) {
  if (count < 1 || x < 0 || x >= picture.width || picture.BytesPerPixel() != 4) return 0;
  const int y0 = std::max(y, 0), y1 = std::min(y + count, picture.height);
  int n = 0;
  for (int row = y0; row < y1; ++row) {
    const uint32_t v = picture.Row32(row)[x];
    n += v != kLeer && int(v & 0xFFu) < grenze;
  }
  return n;
}

void BaueEin(int nachX, int vonX, const TPixmap& source, TPixmap& target) {
  if (vonX < 0 || vonX >= source.width || nachX < 0 || nachX >= target.width) return;
  if (source.BytesPerPixel() != 4 || target.BytesPerPixel() != 4) return;
  const int h = std::min(source.height, target.height);
  for (int y = 0; y < h; ++y) {
    const uint32_t v = source.Row32(y)[vonX];
    if (v != kLeer) target.Row32(y)[nachX] = v;
  }
}

PixmapPtr BaueNeueZeile(const TPixmap& picture) {
  const int w = picture.width, h = picture.height;
  // Columns 0, w - 2 and w - 1 never reach the result.
  std::vector<int> kept;
  for (int x = 1; x <= w - 3 && x < int(NehmeDieseZeile.size()); ++x)
    if (NehmeDieseZeile[x]) kept.push_back(x);
  PixmapPtr out = TPixmap::Make(int(kept.size()), h, PF_RGBA8888);
  if (!out || kept.empty() || picture.BytesPerPixel() != 4) return out;
  // The target starts transparent white and takes every source pixel that is not, so each
  // kept column is a plain copy of its source column.
  for (int y = 0; y < h; ++y) {
    const uint32_t* src = picture.Row32(y);
    uint32_t* dst = out->Row32(y);
    for (size_t n = 0; n < kept.size(); ++n) dst[n] = src[kept[n]];
  }
  return out;
}

PixmapPtr Konzentriere(const TPixmap& picture, int percent) {
  return Konzentriere(picture, percent, TSeitenInfo::SmallOderBiggestWeit(1));
}

PixmapPtr Konzentriere(const TPixmap& picture, int percent, int schmalsteSeite) {
  std::vector<const uint32_t*> rows;
  if (picture.BytesPerPixel() == 4)
    for (int y = 0; y < picture.height; ++y) rows.push_back(picture.Row32(y));
  Von = 1;
  Bis = picture.height - 1;
  return KonzentriereZeilen(rows, rows.empty() ? 0 : picture.width, percent, schmalsteSeite,
                            picture.height, false, NehmeDieseZeile);
}

PixmapPtr KonzentriereZeilen(const std::vector<const uint32_t*>& rows, int w, int percent,
                             int schmalsteSeite, int hoehe, bool breiteVier,
                             std::vector<uint8_t>& marks) {
  const int h = int(rows.size());
  hoehe = std::clamp(hoehe, 0, h);
  marks.assign(size_t(std::max(w, 0)), 0);
  if (w < 1) return TPixmap::Make(0, hoehe);

  // A page whose width is not known yet (0) would ask for no column at all and wipe the line
  // out: the line's own width stands in for it.
  const int64_t base = percent > 50 && schmalsteSeite > 0 ? schmalsteSeite : w;
  const int c = int(std::clamp<int64_t>(base * percent / 100, 0, w + 1));

  // Ink counts of rows 1 .. h - 1, taken once, row by row; what is ink depends on the paper.
  const int grenze = Tintengrenze(rows, w);
  std::vector<int> counts(size_t(w), 0);
  for (int y = 1; y < h; ++y) ZaehleTinte(rows[size_t(y)], counts.data(), w, grenze);

  // Binary search for the ink threshold whose widened marks come nearest the target.
  std::vector<int> delta(size_t(w) + 1);
  int lo = 0, hi = 21 * std::max(h - 1, 0), best = 0;
  bool earlier = false;
  int prevT = 0, prevN = 0, t = 0, n = 0;
  for (;;) {
    if (earlier && prevN < c) best = prevT;
    t = (lo + hi) / 2;
    n = ZaehleBreiteMarken(counts, t, delta);
    prevT = t, prevN = n, earlier = true;
    if (n < c) {
      if (t - lo <= 1) break;
      hi = t;
    } else {
      if (hi - t <= 1) break;
      lo = t;
    }
  }
  const int threshold = n <= c ? t : best;

  for (int x = 0; x < w; ++x) marks[x] = counts[x] > threshold;
  // Columns of equal ink (a bare staff without notes or bar lines) leave the search no
  // threshold between them: rather than dropping the whole line, keep every inked column.
  if (std::none_of(marks.begin(), marks.end(), [](uint8_t m) { return m != 0; }))
    for (int x = 0; x < w; ++x) marks[x] = counts[x] > 0;
  Wachse(marks, c);

  // The kept columns among 1 .. w - 3, closed up (only the first multiple of 4 when asked),
  // copied as runs of neighbouring columns.
  int breite = 0;
  for (int x = 1; x <= w - 3; ++x) breite += marks[x];
  if (breiteVier) breite &= ~3;
  std::vector<std::pair<int, int>> runs;  // (first column, length)
  for (int x = 1, left = breite; x <= w - 3 && left > 0; ++x) {
    if (!marks[x]) continue;
    if (!runs.empty() && runs.back().first + runs.back().second == x)
      ++runs.back().second;
    else
      runs.emplace_back(x, 1);
    --left;
  }
  PixmapPtr out = TPixmap::Make(breite, hoehe, PF_RGBA8888);
  if (!out || breite == 0) return out;
  for (int y = 0; y < hoehe; ++y) {
    const uint32_t* src = rows[size_t(y)];
    uint32_t* dst = out->Row32(y);
    for (auto [x, len] : runs) {
      std::memcpy(dst, src + x, size_t(len) * 4);
      dst += len;
    }
  }
  return out;
}

}  // namespace Konzentration
