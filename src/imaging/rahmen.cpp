#include "imaging/rahmen.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "imaging/fenster.h"
#include "imaging/pipeline.h"
#include "platform/core/files.h"

namespace Tools {

namespace {

constexpr int kLeer = 9;      // at most this many black pixels: a blank row or column
constexpr int kSchwer = 100;  // more than this: a heavy one
constexpr int kRand = 40;     // margin kept around the content

uint32_t AndereFarbe(uint32_t colour) { return colour == kSchwarz ? kWeiss : kSchwarz; }

// The same-coloured neighbours of pixel i (left, right, up, down by index) and the last found.
int Nachbarn(const uint32_t* p, int64_t total, int64_t i, int w, uint32_t colour, int64_t& m) {
  int n = 0;
  for (int64_t j : {i - 1, i + 1, i - w, i + w})
    if (j >= 0 && j < total && p[j] == colour) ++n, m = j;
  return n;
}

// Scans lines from `von` to `bis` (inclusive) in the direction `step` (+1 or -1); a range
// that runs the other way is empty (so on pictures of 1 or 2 lines nothing is scanned).
// Blank lines move the candidate, a heavy line ends the scan. Returns whether a blank line
// was met.
bool Durchlaufe(const std::vector<int>& counts, int von, int bis, int step, int& candidate) {
  bool met = false;
  for (int i = von; step > 0 ? i <= bis : i >= bis; i += step) {
    if (counts[size_t(i)] <= kLeer) candidate = i, met = true;
    if (counts[size_t(i)] > kSchwer) break;
  }
  return met;
}

bool IstZipEintrag(const std::string& path) {
  std::string head = path.substr(0, 5);
  for (char& c : head) c = char(std::tolower(static_cast<unsigned char>(c)));
  return head == "zip::";
}

// The loaded scan as a compact picture (rows of exactly 4 x width bytes), or nullptr.
PixmapPtr LadeKompakt(const std::string& path) {
  PixmapPtr p = LadeScan(path);
  if (p && (p->format != PF_RGBA8888 || p->pitch != 4 * p->width)) {
    p = p->Convert(PF_RGBA8888);
    if (p && p->pitch != 4 * p->width) p = FensterKopie(*p, 0, 0, p->width, p->height);
  }
  return p;
}

uint32_t* Zellen(TPixmap& p) { return reinterpret_cast<uint32_t*>(p.pixels); }

}  // namespace

int CheckGegenVier(uint32_t* pixels, int64_t total, int64_t index, int width, uint32_t colour,
                   int depth) {
  int64_t m = -1;
  const int n = Nachbarn(pixels, total, index, width, colour, m);
  if (n >= 2) return 1;
  if (n == 1 && depth != 1 && CheckGegenVier(pixels, total, m, width, colour, depth + 1) == 1)
    return 1;
  pixels[index] = AndereFarbe(colour);
  return 0;
}

int EntferneAlleFehler(uint32_t* pixels, int width, int height, uint32_t colour) {
  if (height - 2 <= 2 || width < 1) return 0;
  const int64_t total = int64_t(width) * height;
  const uint32_t other = AndereFarbe(colour);
  int count = 0;
  for (int y = 2; y <= height - 3; ++y) {
    uint32_t* row = pixels + int64_t(y) * width;
    for (int x = 0; x < width; ++x) {
      if (row[x] != colour) continue;
      const int64_t i = int64_t(y) * width + x;
      int64_t m = -1;
      const int n = Nachbarn(pixels, total, i, width, colour, m);
      if (n >= 2) continue;
      if (n == 1 && CheckGegenVier(pixels, total, m, width, colour, 1) == 1) continue;
      row[x] = other;
      ++count;
    }
  }
  return count;
}

int CheckeEineZeile(const uint32_t* pixels, int y, int width, int& blank) {
  const uint32_t* row = pixels + int64_t(y) * width;
  int n = 0;
  for (int x = 0; x < width; ++x) n += row[x] == kSchwarz;
  if (n <= kLeer) blank = y;
  return n;
}

int CheckeEineSpalte(const uint32_t* pixels, int x, int width, int height, int& blank) {
  int n = 0;
  for (int y = 2; y <= height - 3; ++y) n += pixels[int64_t(y) * width + x] == kSchwarz;
  if (n <= kLeer) blank = x;
  return n;
}

namespace {

struct TRahmen {
  std::array<int, 4> r;
  bool inhalt;  // some row and some column are heavy
};

TRahmen Rahmen(const uint32_t* pixels, int w, int h) {
  // Rows and columns 2 .. n - 3 are what the scans look at; a picture 1 or 2 pixels high or
  // wide has none of them in one direction, and no content to frame in the other.
  if (w <= 2 || h <= 2) return {{0, 0, std::max(w, 0), std::max(h, 0)}, false};
  // Every row and column counted once, row by row (the columns over rows 2 .. h - 3).
  std::vector<int> rows(size_t(std::max(h, 0)), 0), cols(size_t(std::max(w, 0)), 0);
  int unused = 0;
  for (int y = 0; y < h; ++y) rows[size_t(y)] = CheckeEineZeile(pixels, y, w, unused);
  for (int y = 2; y <= h - 3; ++y) {
    const uint32_t* row = pixels + int64_t(y) * w;
    for (int x = 0; x < w; ++x) cols[size_t(x)] += row[x] == kSchwarz;
  }

  int c = 0;
  Durchlaufe(rows, 2, h - 3, 1, c);
  const int top = std::max(c - kRand, 0);
  c = 0;
  const int bottom = Durchlaufe(rows, h - 2, 2, -1, c) ? std::min(c + kRand, h) : h;
  c = 0;
  Durchlaufe(cols, 2, w - 3, 1, c);
  const int left = std::max(c - kRand, 0);
  c = 0;
  const int right = Durchlaufe(cols, w - 2, 2, -1, c) ? std::min(c + kRand, w) : w;
  const auto schwer = [](const std::vector<int>& v) {
    return std::any_of(v.begin(), v.end(), [](int n) { return n > kSchwer; });
  };
  return {{left, top, right - left, bottom - top}, schwer(rows) && schwer(cols)};
}

}  // namespace

std::array<int, 4> FindeRahmen(const uint32_t* pixels, int w, int h) {
  return Rahmen(pixels, w, h).r;
}

bool SchreibeScanNeu(const TPixmap& picture, const std::string& path) {
  if (path.empty() || IstZipEintrag(path)) return false;
  const std::string target = PathWithoutExtension(path) + ".png";
  // PNG data under a ".tif" name could no longer be read as that scan: when the ".png" name
  // belongs to another file, the scan stays as it is.
  if (target != path && PathExists(target)) return false;
  const std::string temp = PathDirectory(path) + "/." + PathFileName(path) + ".neu.png";
  if (!SavePixmapPng(picture, temp, 5)) {
    RemoveFile(temp);
    return false;
  }
  const bool ok = target == path ? ReplaceFile(temp, path) == 1 : RenamePath(temp, target) == 1;
  if (!ok) {
    RemoveFile(temp);
    return false;
  }
  if (target != path) RemoveFile(path);
  return true;
}

TScanErgebnis Bearbeite(const std::string& path) {
  TScanErgebnis r;
  PixmapPtr p = LadeKompakt(path);
  if (!p) return r;
  if (IstGraustufenBild(*p) == 255) {
    r.Graustufen = true;
    return r;
  }
  uint32_t* px = Zellen(*p);
  r.Wert = EntferneAlleFehler(px, p->width, p->height, kSchwarz) +
           EntferneAlleFehler(px, p->width, p->height, kWeiss);
  r.Geschrieben = SchreibeScanNeu(*p, path);
  return r;
}

TScanErgebnis Beschneide(const std::string& path) {
  TScanErgebnis r;
  PixmapPtr p = LadeKompakt(path);
  if (!p || p->width < 1 || p->height < 1) return r;
  if (IstGraustufenBild(*p) == 255) {
    r.Graustufen = true;
    return r;
  }
  const TRahmen rahmen = Rahmen(Zellen(*p), p->width, p->height);
  const auto [x, y, w, h] = rahmen.r;
  if (!rahmen.inhalt || w < 1 || h < 1) return r;  // no content: the scan stays as it is
  PixmapPtr cut = FensterKopie(*p, x, y, w, h);
  if (!cut) return r;
  const double old = double(p->width) * p->height;
  r.Wert = int(100.0 - double(cut->width) * cut->height * 100.0 / old);
  r.Geschrieben = SchreibeScanNeu(*cut, path);
  return r;
}

}  // namespace Tools
