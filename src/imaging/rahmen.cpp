#include "imaging/rahmen.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "imaging/contrast.h"
#include "imaging/fenster.h"
#include "imaging/pipeline.h"
#include "model/globals.h"
#include "model/projekt.h"
#include "model/settings.h"
#include "model/wechsel.h"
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

// The scan for a batch tool as LadeKompakt gives it. When there is none, `r` says why:
// memory ran out (ENOMEM), or the file cannot be read as a picture.
PixmapPtr LadeFuerWerkzeug(const std::string& path, TScanErgebnis& r) {
  TakeMemoryShortage();  // a note left by earlier work is not this load's
  PixmapPtr p = LadeKompakt(path);
  const bool ohneSpeicher = TakeMemoryShortage();
  if (!p && ohneSpeicher) r.Fehler = ENOMEM;
  if (!p && !ohneSpeicher) r.Unlesbar = true;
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

namespace {

// A frame as its four edges: columns x0 .. x1 - 1 and rows y0 .. y1 - 1.
struct TKanten {
  int x0, y0, x1, y1;
  bool Innen(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
  bool operator==(const TKanten&) const = default;
};

// A straight black run (its gaps short) of the pixels a .. b (inclusive) of a line n pixels
// long is a dark edge or a scanner's streak, no mark, when it is longer than a heavy line
// holds and runs along the picture's border: it crosses the frame from edge to edge (lo ..
// hi - 1; where the frame reaches the two outermost lines, those the frame scans take for
// the edge, the run need only reach them too), or it lies in the border band (`amRand`)
// and leaves the frame or reaches those outermost lines. A mark running out to the side of
// the page is none of these.
bool LaeuftAmRand(int a, int b, int lo, int hi, int n, bool amRand) {
  if (b - a + 1 <= kSchwer) return false;
  if (a < std::max(lo, 2) && b >= std::min(hi, n - 2)) return true;
  return amRand && (a < lo || b >= hi || a <= 1 || b >= n - 2);
}

// A row's or column's black pixels: all that the frame scan counts, those outside the
// frame, and whether one of its two outermost pixels at either end is black.
struct TLinie {
  int schwarz, draussen;
  bool rand;
  // A streak beside the one the frame scan stopped at: heavy outside the frame, and
  // reaching the picture's edge.
  bool Streifen() const { return draussen > kSchwer && rand; }
};

// The border band by one edge of the frame: the lines between the picture's edge and what
// lies inside. From line `start` on in the direction `step`, it runs as the frame scan ran,
// past the lines that are not heavy and through the heavy ones that stopped the scan (at
// most kRand of them: a streak's width), then on over blank lines through every further
// streak (TLinie::Streifen); never to line `grenze`. Returns the first line past the band.
template <typename Zaehle>
int BandEnde(int start, int step, int grenze, Zaehle zaehle) {
  const auto vor = [&](int i) { return step > 0 ? i < grenze : i > grenze; };
  TLinie l{0, 0, false};
  int i = start;
  while (vor(i) && (l = zaehle(i)).schwarz <= kSchwer) i += step;
  for (int n = 0; vor(i) && n < kRand && l.schwarz > kSchwer; ++n)
    if (vor(i += step)) l = zaehle(i);
  for (int j = i;; i = j) {
    while (vor(j) && (l = zaehle(j)).schwarz <= kLeer) j += step;
    if (!vor(j) || !l.Streifen()) return i;
    while (vor(j) && l.Streifen())
      if (vor(j += step)) l = zaehle(j);
  }
}

// The longest gap in a streak that still joins its pieces into one run.
constexpr int kLuecke = 8;

// What the fill has learnt of the pixels: the bits of TRandStriche::zustand.
enum : uint8_t { kBesucht = 1, kZeileGeprueft = 2, kSpalteGeprueft = 4, kStrich = 8 };

// The dark edges and streaks along the border of a picture, found run by run as the fill
// meets them and remembered per pixel, so every run is looked at once.
struct TRandStriche {
  const uint32_t* px;
  int w, h;
  TKanten regel;  // the frame of the margin rule
  // Four bits a pixel, two pixels a byte; made when a mark reaches out, as most pages have
  // white around the frame.
  std::vector<uint8_t> zustand;
  // The border band (BandEnde), found when first needed: rows above `oben` and below
  // `unten`, columns left of `links` and right of `rechts`.
  int oben = -1, unten = 0, links = 0, rechts = 0;

  uint8_t Zustand(int x, int y) {
    if (zustand.empty()) zustand.assign((size_t(w) * size_t(h) + 1) / 2, 0);
    const size_t i = size_t(y) * size_t(w) + size_t(x);
    return uint8_t(zustand[i / 2] >> (4 * (i % 2))) & 0xF;
  }
  void Setze(int x, int y, uint8_t bits) {
    Zustand(x, y);
    const size_t i = size_t(y) * size_t(w) + size_t(x);
    zustand[i / 2] |= uint8_t(bits << (4 * (i % 2)));
  }
  bool Schwarz(int x, int y) const { return px[int64_t(y) * w + x] == kSchwarz; }

  void FindeBand() {
    const auto zeile = [&](int y) {
      TLinie l{0, 0, false};
      for (int x = 0; x < w; ++x)
        if (Schwarz(x, y))
          ++l.schwarz, l.draussen += !regel.Innen(x, y), l.rand |= x <= 1 || x >= w - 2;
      return l;
    };
    // Columns are counted kBlock at a time, row by row, so each row is read a cache line
    // at a time.
    constexpr int kBlock = 16;
    std::vector<TLinie> spalten;
    std::vector<bool> gezaehlt;
    const auto spalte = [&](int x) {
      if (spalten.empty())
        spalten.assign(size_t(w), {0, 0, false}), gezaehlt.assign(size_t(w / kBlock + 1), false);
      if (!gezaehlt[size_t(x / kBlock)]) {
        gezaehlt[size_t(x / kBlock)] = true;
        const int von = x / kBlock * kBlock, bis = std::min(von + kBlock, w);
        for (int y = 0; y < h; ++y)
          for (int i = von; i < bis; ++i)
            if (Schwarz(i, y)) {
              TLinie& l = spalten[size_t(i)];
              l.schwarz += y >= 2 && y <= h - 3, l.draussen += !regel.Innen(i, y),
                  l.rand |= y <= 1 || y >= h - 2;
            }
      }
      return spalten[size_t(x)];
    };
    // Where the frame stops short of the picture's edge, its margin ends at a blank line and
    // the frame scan's first heavy line is the next one.
    oben = BandEnde(regel.y0 > 0 ? regel.y0 + kRand + 1 : 2, 1, regel.y1, zeile);
    unten = BandEnde(regel.y1 < h ? regel.y1 - kRand - 1 : h - 2, -1, regel.y0 - 1, zeile);
    links = BandEnde(regel.x0 > 0 ? regel.x0 + kRand + 1 : 2, 1, regel.x1, spalte);
    rechts = BandEnde(regel.x1 < w ? regel.x1 - kRand - 1 : w - 2, -1, regel.x0 - 1, spalte);
  }
  bool ZeileAmRand(int y) {
    if (oben < 0) FindeBand();
    return y < oben || y > unten;
  }
  bool SpalteAmRand(int x) {
    if (oben < 0) FindeBand();
    return x < links || x > rechts;
  }

  // The last black pixel of the run from i in the direction `step`, up to `grenze`: gaps of
  // up to kLuecke white pixels do not end it, since a scanner's streak is often broken.
  template <typename Pixel>
  static int Ende(int i, int step, int grenze, Pixel schwarz) {
    for (int weiss = 0, j = i; j != grenze && weiss <= kLuecke;) {
      j += step;
      if (schwarz(j))
        i = j, weiss = 0;
      else
        ++weiss;
    }
    return i;
  }

  // Whether the black pixel (x, y) lies on a dark line along the border: on a row run or
  // a column run that LaeuftAmRand. The run is marked whichever way it was judged.
  bool Strich(int x, int y) {
    uint8_t z = Zustand(x, y);
    if (z & kStrich) return true;
    if (!(z & kZeileGeprueft)) {
      const int a = Ende(x, -1, 0, [&](int i) { return Schwarz(i, y); });
      const int b = Ende(x, 1, w - 1, [&](int i) { return Schwarz(i, y); });
      const uint8_t bit =
          LaeuftAmRand(a, b, regel.x0, regel.x1, w, ZeileAmRand(y)) ? kStrich : kZeileGeprueft;
      for (int i = a; i <= b; ++i) Setze(i, y, bit);
      if (bit == kStrich) return true;
    }
    if (!(z & kSpalteGeprueft)) {
      const int a = Ende(y, -1, 0, [&](int i) { return Schwarz(x, i); });
      const int b = Ende(y, 1, h - 1, [&](int i) { return Schwarz(x, i); });
      const uint8_t bit =
          LaeuftAmRand(a, b, regel.y0, regel.y1, h, SpalteAmRand(x)) ? kStrich : kSpalteGeprueft;
      for (int i = a; i <= b; ++i) Setze(x, i, bit);
      if (bit == kStrich) return true;
    }
    return false;
  }
};

// Follows the black pixels outside the frame `k` that are 8-connected to a black pixel on
// its edge rows and columns, and returns the frame grown to hold them. Only pixels outside
// `k` are visited, so the work stays in the margins; dark lines along the border are neither
// followed nor followed from.
TKanten FolgeNachAussen(const TKanten& k, TRandStriche& s, std::vector<int64_t>& stapel) {
  const uint32_t* px = s.px;
  const int w = s.w, h = s.h;
  TKanten neu = k;
  // Calls f for the black pixels outside `k` around (x, y).
  const auto draussen = [&](int x, int y, auto&& f) {
    for (int ny = std::max(y - 1, 0); ny <= std::min(y + 1, h - 1); ++ny) {
      const uint32_t* row = px + int64_t(ny) * w;
      for (int nx = std::max(x - 1, 0); nx <= std::min(x + 1, w - 1); ++nx)
        if (row[nx] == kSchwarz && !k.Innen(nx, ny)) f(nx, ny);
    }
  };
  // Pushes the unvisited black pixels outside `k` around (x, y) that are no border line.
  const auto nachbarn = [&](int x, int y) {
    draussen(x, y, [&](int nx, int ny) {
      if (s.Zustand(nx, ny) & kBesucht) return;
      s.Setze(nx, ny, kBesucht);
      if (!s.Strich(nx, ny)) stapel.push_back(int64_t(ny) * w + nx);
    });
  };
  // A black pixel on the frame's edge seeds the fill, unless it lies on a border line.
  const auto saat = [&](int x, int y) {
    bool raus = false;
    draussen(x, y, [&](int, int) { raus = true; });
    if (raus && !s.Strich(x, y)) nachbarn(x, y);
  };
  const uint32_t* oben = px + int64_t(k.y0) * w;
  const uint32_t* unten = px + int64_t(k.y1 - 1) * w;
  for (int x = k.x0; x < k.x1; ++x) {
    if (oben[x] == kSchwarz) saat(x, k.y0);
    if (unten[x] == kSchwarz) saat(x, k.y1 - 1);
  }
  for (int y = k.y0; y < k.y1; ++y) {
    const uint32_t* row = px + int64_t(y) * w;
    if (row[k.x0] == kSchwarz) saat(k.x0, y);
    if (row[k.x1 - 1] == kSchwarz) saat(k.x1 - 1, y);
  }
  while (!stapel.empty()) {
    const int64_t i = stapel.back();
    stapel.pop_back();
    const int x = int(i % w), y = int(i / w);
    neu = {std::min(neu.x0, x), std::min(neu.y0, y), std::max(neu.x1, x + 1),
           std::max(neu.y1, y + 1)};
    nachbarn(x, y);
  }
  return neu;
}

}  // namespace

std::array<int, 4> RahmenUmGanzeZeichen(const uint32_t* pixels, int w, int h,
                                        const std::array<int, 4>& rahmen) {
  TKanten k{std::clamp(rahmen[0], 0, std::max(w, 0)), std::clamp(rahmen[1], 0, std::max(h, 0)), 0,
            0};
  k.x1 = int(std::clamp<int64_t>(int64_t(rahmen[0]) + rahmen[2], k.x0, w));
  k.y1 = int(std::clamp<int64_t>(int64_t(rahmen[1]) + rahmen[3], k.y0, h));
  if (k.x1 <= k.x0 || k.y1 <= k.y0) return rahmen;
  TRandStriche striche{pixels, w, h, k, {}};
  // Growing the frame can bring other marks onto its edges: grow until none is cut.
  std::vector<int64_t> stapel;
  for (;;) {
    const TKanten neu = FolgeNachAussen(k, striche, stapel);
    if (neu == k) break;
    k = neu;
  }
  if (k == striche.regel) return rahmen;
  return {k.x0, k.y0, k.x1 - k.x0, k.y1 - k.y0};
}

namespace {

// A page's record and lines as they were before its scan was cropped, put back when the
// scan could not be replaced.
struct TSeitenStand {
  TSeitenInfoPtr seite;
  TSeitenInfo kopie;
  TRect trim;
  std::vector<std::string> rechtecke;
  std::vector<TZeilePtr> liste;
  std::vector<std::pair<TZeilePtr, TZeile>> zeilen;
};

TSeitenStand MerkeSeite(int n) {
  TSeitenStand s;
  s.seite = TSeitenInfo::Seite[size_t(n)];
  s.kopie = *s.seite;
  if (s.seite->MainRect) s.trim = *s.seite->MainRect;
  if (s.seite->ClearRects) s.rechtecke = *s.seite->ClearRects;
  s.liste = TZeile::GesamtListe;
  for (const TZeilePtr& z : TZeile::GesamtListe)
    if (z && SeiteAusZeilenID(z->ID) == n) s.zeilen.emplace_back(z, *z);
  return s;
}

void SetzeZurueck(const TSeitenStand& s) {
  *s.seite = s.kopie;
  if (s.seite->MainRect) *s.seite->MainRect = s.trim;
  if (s.seite->ClearRects) *s.seite->ClearRects = s.rechtecke;
  TZeile::GesamtListe = s.liste;
  for (const auto& [z, kopie] : s.zeilen) *z = kopie;
  AktualisiereProjektIni();
}

// Replaces the scan of page `seite` by the written temporary file `neu` and, when `folge`
// moves the page with it, "config.ini" by the settings that follow, as one change of the
// project folder (WechsleDateien). When the change cannot be made, the page is as before.
int WechsleSeite(TLockedTempFile& neu, const std::string& scan, const std::string& target,
                 int seite, const std::function<void()>& folge) {
  using S = TWechselSchritt;
  std::vector<S> schritte{
      {target == scan ? S::kErsetze : S::kNeu, PathFileName(neu.path()), PathFileName(target)}};
  std::optional<TSeitenStand> vorher;
  std::optional<TLockedTempFile> ini;
  if (folge) {
    vorher = MerkeSeite(seite);
    folge();
    if (ProjektIniSchreibbar()) {
      AktualisiereProjektIni();
      const std::string text = ProjektIni->ToText();
      ini.emplace(ProjektPfad + "config.ini", [&text](int fd) { return WriteAllBytes(fd, text); });
      if (!ini->ok()) {
        SetzeZurueck(*vorher);
        return ini->error();
      }
      MeldeDateiSchritt("einstellungen");
      schritte.push_back({S::kErsetze, PathFileName(ini->path()), "config.ini"});
    }
  }
  if (target != scan) schritte.push_back({S::kEntferne, PathFileName(scan), ""});
  if (const int fehler = WechsleDateien(ProjektPfad, schritte)) {
    if (vorher) SetzeZurueck(*vorher);
    return fehler;
  }
  neu.Keep();
  if (ini) ini->Keep();
  return 0;
}

}  // namespace

int SchreibeScanNeu(const TPixmap& picture, const std::string& path, int seite,
                    const std::function<void()>& folge) {
  if (path.empty() || IstZipEintrag(path)) return EROFS;
  const std::string scan = seite > 0 ? ScanPfad(seite) : path;
  const std::string target = PathWithoutExtension(scan) + ".png";
  // PNG data under a ".tif" name could no longer be read as that scan: when the ".png" name
  // belongs to another file, the scan stays as it is.
  if (target != scan && PathExists(target)) return EEXIST;
  // A scan the user made read-only is kept as it is.
  if (const int verweigert = FileWriteRefused(scan)) return verweigert;
  // A black-and-white scan goes back as it came, one bit a pixel.
  const std::vector<uint8_t> png = EncodePixmapPngCompact(picture, 5);
  if (png.empty()) return ENOMEM;
  // Written beside it under a name of its own, locked; it replaces the scan only complete.
  TLockedTempFile neu(
      target,
      [&png](int fd) {
        return WriteAllBytes(
            fd, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
      },
      scan);
  if (!neu.ok()) return neu.error();
  MeldeDateiSchritt("scan");
  if (seite > 0) return WechsleSeite(neu, scan, target, seite, folge);
  // A scan of no page: replaced alone. A ".png" file beside a ".tif" scan that appeared
  // meanwhile is never replaced.
  const bool ok =
      target == scan ? ReplaceFile(neu.path(), target) == 1 : RenamePath(neu.path(), target) == 1;
  if (!ok) return target != scan && PathExists(target) ? EEXIST : (errno ? errno : EIO);
  neu.Keep();
  if (target != scan) RemoveFile(scan);
  return 0;
}

TScanErgebnis Bearbeite(const std::string& path) {
  TScanErgebnis r;
  PixmapPtr p = LadeFuerWerkzeug(path, r);
  if (!p) return r;
  if (IstGraustufenBild(*p) == 255) {
    r.Graustufen = true;
    return r;
  }
  uint32_t* px = Zellen(*p);
  r.Wert = EntferneAlleFehler(px, p->width, p->height, kSchwarz) +
           EntferneAlleFehler(px, p->width, p->height, kWeiss);
  // The folder of a project that another instance holds is that instance's to change.
  const int seite = SeiteDesScans(path);
  if (seite > 0 && ProjektBelegt()) {
    r.Belegt = true;
    return r;
  }
  r.Fehler = SchreibeScanNeu(*p, path, seite);
  r.Geschrieben = r.Fehler == 0;
  return r;
}

TScanErgebnis Beschneide(const std::string& path) {
  TScanErgebnis r;
  PixmapPtr p = LadeFuerWerkzeug(path, r);
  if (!p || p->width < 1 || p->height < 1) return r;
  if (IstGraustufenBild(*p) == 255) {
    r.Graustufen = true;
    return r;
  }
  const TRahmen rahmen = Rahmen(Zellen(*p), p->width, p->height);
  if (!rahmen.inhalt || rahmen.r[2] < 1 || rahmen.r[3] < 1)
    return r;  // no content: the scan stays as it is
  const auto [x, y, w, h] = RahmenUmGanzeZeichen(Zellen(*p), p->width, p->height, rahmen.r);
  PixmapPtr cut = FensterKopie(*p, x, y, w, h);
  if (!cut) {
    r.Fehler = ENOMEM;
    return r;
  }
  const double old = double(p->width) * p->height;
  r.Wert = int(100.0 - double(cut->width) * cut->height * 100.0 / old);
  const int seite = SeiteDesScans(path);  // before the file is replaced
  // The settings of a project that another instance holds are not written here: its scan
  // stays as it is, so that scan and settings keep agreeing.
  if (seite > 0 && ProjektBelegt()) {
    r.Belegt = true;
    return r;
  }
  // Settings that cannot be read now would no longer fit the scan once they can again.
  if (seite > 0 && !ProjektIniSchreibbar()) {
    r.EinstellungenGesperrt = true;
    return r;
  }
  const std::array<int, 4> ausschnitt{std::clamp(x, 0, p->width), std::clamp(y, 0, p->height),
                                      cut->width, cut->height};
  const auto folge = [&] {
    r.Folge =
        FolgeDemBeschnitt(*TSeitenInfo::Seite[size_t(seite)], p->width, p->height, ausschnitt);
  };
  r.Fehler = SchreibeScanNeu(*cut, path, seite, seite > 0 ? std::function<void()>(folge) : nullptr);
  r.Geschrieben = r.Fehler == 0;
  if (r.Geschrieben) r.Seite = seite;
  if (!r.Geschrieben) r.Folge = {};
  return r;
}

int SeiteDesScans(const std::string& path) {
  if (path.empty() || IstZipEintrag(path)) return 0;
  const auto datei = FileStampOf(path);
  if (!datei) return 0;
  for (int n = 1; n <= TSeitenInfo::MaxSeiten && n < TSeitenInfo::kSlots; ++n) {
    if (!TSeitenInfo::Seite[size_t(n)]) continue;
    const auto seite = FileStampOf(ScanPfad(n));
    if (seite && seite->device == datei->device && seite->inode == datei->inode) return n;
  }
  return 0;
}

namespace {

// A rectangle of page pixels, wide enough for whatever numbers a settings file holds.
struct TFenster {
  int64_t x = 0, y = 0, w = 0, h = 0;
  bool Leer() const { return w <= 0 || h <= 0; }
  bool operator==(const TFenster&) const = default;
};

TFenster Schnitt(const TFenster& a, const TFenster& b) {
  const int64_t x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int64_t x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  return {x0, y0, std::max<int64_t>(x1 - x0, 0), std::max<int64_t>(y1 - y0, 0)};
}

// The window kept, in page pixels: the scan's window `roh` (clipped to the old scan) after
// the page's turns, and the size of the old scan turned the same way.
struct TGedreht {
  TFenster roh, c;
  int64_t pw = 0, ph = 0;
};

TGedreht DreheAusschnitt(const TSeitenInfo& seite, int altBreite, int altHoehe,
                         const std::array<int, 4>& ausschnitt) {
  TGedreht g;
  g.pw = altBreite, g.ph = altHoehe;
  g.roh = Schnitt({ausschnitt[0], ausschnitt[1], ausschnitt[2], ausschnitt[3]}, {0, 0, g.pw, g.ph});
  g.c = g.roh;
  if (seite.Muss180Grad == 1) g.c = {g.pw - g.c.x - g.c.w, g.ph - g.c.y - g.c.h, g.c.w, g.c.h};
  if (seite.Muss90Grad == 1) {
    g.c = {g.ph - g.c.y - g.c.h, g.c.x, g.c.h, g.c.w};  // a quarter turn clockwise
    std::swap(g.pw, g.ph);
  }
  return g;
}

// The trimmed page as the pipeline cut it from the page before, and what is left of it.
struct TZuschnitt {
  TFenster vorher, bleibt, nachher;
};

// Clips the trim to the window kept, or resets it when too little of it is left.
TZuschnitt FolgeZuschnitt(TSeitenInfo& seite, const TGedreht& g, TSeitenFolge& folge) {
  std::optional<TrimWindow> trim;
  if (const TRectPtr& m = seite.MainRect)
    trim = ComputeTrim(int(g.pw), int(g.ph), m->X, m->Y, m->B, m->H);
  TZuschnitt z;
  z.vorher = trim ? TFenster{trim->x, trim->y, trim->w, trim->h} : TFenster{0, 0, g.pw, g.ph};
  z.bleibt = Schnitt(z.vorher, g.c);
  const TFenster& c = g.c;
  if (trim) {
    if (z.bleibt.w <= 9 || z.bleibt.h <= 9) {  // too little for a trim: the page is shown whole
      seite.MainRect = RectAusCSV("0,0,0,0");
      folge.ZuschnittZurueck = true;
      z.bleibt = {};  // nothing of the page that lines and rectangles were placed on is left
    } else {
      // The window itself, so the trim cuts the same pixels from the new scan.
      seite.MainRect->Set(int(z.bleibt.x - c.x), int(z.bleibt.y - c.y), int(z.bleibt.w),
                          int(z.bleibt.h));
      folge.ZuschnittGekuerzt = !(z.bleibt == z.vorher);
    }
  }
  z.nachher = folge.ZuschnittZurueck ? TFenster{0, 0, c.w, c.h} : z.bleibt;
  return z;
}

// Lines: their rows move with the page; a line whose staff is cut away takes the page's
// other lines with it, since their letters must run from A without a gap.
void FolgeZeilen(TSeitenInfo& seite, const TFenster& bleibt, const TFenster& c,
                 TSeitenFolge& folge) {
  const auto hier = [&seite](const TZeilePtr& z) {
    return z && SeiteAusZeilenID(z->ID) == seite.ID;
  };
  const int64_t oben = bleibt.y, unten = bleibt.y + bleibt.h;
  bool hatZeilen = false, verloren = false;
  for (const TZeilePtr& z : TZeile::GesamtListe) {
    if (!hier(z)) continue;
    hatZeilen = true;
    verloren |= bleibt.Leer() || z->Ende < oben || z->Start >= unten;
  }
  if (hatZeilen && verloren) {
    std::erase_if(TZeile::GesamtListe, hier);
    seite.AnzahlZeilen = 0;
    folge.ZeilenZurueck = true;
  } else if (hatZeilen) {
    const auto neu = [&](int v) { return int(std::clamp<int64_t>(v, oben, unten) - c.y); };
    for (const TZeilePtr& z : TZeile::GesamtListe) {
      if (!hier(z)) continue;
      z->Top = neu(z->Top);
      z->Start = neu(z->Start);
      z->Ende = neu(z->Ende);
      z->Bottom = neu(z->Bottom);
    }
  }
}

// Cleaning rectangles keep what they wipe of the page that is left.
void FolgeRechtecke(TSeitenInfo& seite, const TFenster& bleibt, const TFenster& c,
                    TSeitenFolge& folge) {
  if (!seite.ClearRects) return;
  std::vector<std::string> rechtecke;
  for (const std::string& eintrag : *seite.ClearRects) {
    if (eintrag.empty()) continue;
    const auto v = ParseClearRect(eintrag);
    const TFenster r = Schnitt({v[0], v[1], v[2], v[3]}, bleibt);
    if (r.Leer()) {
      ++folge.RechteckeWeg;
      continue;
    }
    rechtecke.push_back(IntArrayZuCSV({int(r.x - c.x), int(r.y - c.y), int(r.w), int(r.h)}));
  }
  *seite.ClearRects = std::move(rechtecke);
}

// The skew is an offset across the trimmed page's width: the same slant on another width
// is another offset.
void SkaliereSchraege(TSeitenInfo& seite, const TZuschnitt& z) {
  if (seite.HandWinkel != 0 && z.nachher.w != z.vorher.w && z.vorher.w > 0)
    seite.HandWinkel =
        int(std::lround(double(seite.HandWinkel) * double(z.nachher.w) / double(z.vorher.w)));
}

// Weit and Hoch: the size of the scan while the page was only loaded, else the size of
// the trimmed page (a width rounded down to a multiple of 4 once the lines were cut).
void FolgeGroesse(TSeitenInfo& seite, int altBreite, int altHoehe, const TFenster& roh,
                  const TZuschnitt& z) {
  if (seite.Weit <= 0) return;
  if (seite.Weit == altBreite && seite.Hoch == altHoehe) {
    seite.Weit = int(roh.w);
    seite.Hoch = int(roh.h);
  } else if (!(z.nachher.w == z.vorher.w && z.nachher.h == z.vorher.h)) {
    seite.Weit = int(seite.Weit == z.vorher.w ? z.nachher.w : z.nachher.w & ~int64_t(3));
    seite.Hoch = int(z.nachher.h);
  }
}

}  // namespace

TSeitenFolge FolgeDemBeschnitt(TSeitenInfo& seite, int altBreite, int altHoehe,
                               const std::array<int, 4>& ausschnitt) {
  TSeitenFolge folge;
  const TGedreht g = DreheAusschnitt(seite, altBreite, altHoehe, ausschnitt);
  const TZuschnitt z = FolgeZuschnitt(seite, g, folge);
  FolgeZeilen(seite, z.bleibt, g.c, folge);
  FolgeRechtecke(seite, z.bleibt, g.c, folge);
  SkaliereSchraege(seite, z);
  FolgeGroesse(seite, altBreite, altHoehe, g.roh, z);
  seite.AktualisierungNoetig = 1;
  seite.AktBisZeilenNoetig = 1;
  return folge;
}

}  // namespace Tools
