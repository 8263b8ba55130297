#include "imaging/pipeline.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <optional>
#include <set>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "imaging/contrast.h"
#include "imaging/parallel.h"
#include "imaging/scan_prefetch.h"
#include "imaging/skew.h"
#include "imaging/state.h"
#include "imaging/vorschau.h"
#include "imaging/zeilen_schneiden.h"
#include "model/globals.h"
#include "model/progress.h"
#include "model/records.h"
#include "platform/core/files.h"
#include "platform/core/picture_header.h"
#include "platform/core/services.h"
#include "platform/core/system.h"

namespace {

void WaitPointerUntilLater() { RuheBis = MillisecondTicks() + 1000; }

// The scans refused for their size that the user has been told of (path and size).
std::set<std::string> gemeldeteGrosseScans;
// The scan of the last load when it gave no picture and LadeOriginal told the user why.
std::string ladefehlerGemeldet;
// The scan whose last load or derivation ended because memory ran out.
std::string speicherFehlte;

// Notes whether the load or derivation of the scan at path ended for want of memory.
void MerkeSpeicher(const std::string& path, bool fehlte) {
  if (fehlte)
    speicherFehlte = path;
  else if (speicherFehlte == path)
    speicherFehlte.clear();
}

// The header of a scan that claims more than kMaxScanPixels.
std::optional<PictureHeader> ZuGross(const std::string& path) {
  const PictureHeader h = ReadPictureHeader(path);
  if (h.kind != PictureKind::None && h.width * h.height > kMaxScanPixels) return h;
  return std::nullopt;
}

std::string GroessenText(const PictureHeader& h) {
  return std::to_string(h.width) + " x " + std::to_string(h.height);
}

// Millions of pixels, rounded up: a scan just above the limit must not read as at it.
std::string Millionen(int64_t pixel) { return std::to_string((pixel + 999'999) / 1'000'000); }

// A PF_RGBA8888 picture whose rows hold no spare bytes, or nullptr.
PixmapPtr AsPagePicture(PixmapPtr picture) {
  if (!picture || picture->width < 1 || picture->height < 1) return nullptr;
  if (picture->format == PF_RGBA8888 && picture->pitch == picture->width * 4) return picture;
  return picture->Convert(PF_RGBA8888);
}

// An independent copy, its rows copied on several threads.
PixmapPtr CopyPicture(const TPixmap& picture) {
  auto out = TPixmap::MakeUncleared(picture.width, picture.height, picture.format);
  if (!out) return nullptr;
  const size_t rowBytes = size_t(picture.width) * size_t(picture.BytesPerPixel());
  imaging::ParallelRanges(picture.height, picture.width, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) std::memcpy(out->Row(y), picture.Row(y), rowBytes);
  });
  return out;
}

}  // namespace

PixmapPtr LadeScan(const std::string& path) {
  PixmapPtr picture = PathExtension(path) == "tif" ? TTiffImage::Load(path, kMaxScanPixels)
                                                   : LoadPixmapFromUrl(path, kMaxScanPixels);
  return AsPagePicture(std::move(picture));
}

PixmapPtr LadeScanKompakt(const std::string& path) {
  PixmapPtr picture = LoadPixmapCompact(path, PathExtension(path) == "tif", kMaxScanPixels);
  if (picture && picture->format == PF_I8)
    return picture->width >= 1 && picture->height >= 1 ? picture : nullptr;
  return AsPagePicture(std::move(picture));
}

namespace {

// Widens n grey bytes to opaque grey cells: v becomes 0xFF000000 + v * 0x010101. True when
// a byte is neither 0 nor 255 (the row is grey, not black and white).
bool WidenGreyRow(const uint8_t* s, uint32_t* d, int n) {
  int x = 0;
  bool grey = false;
#if defined(__SSE2__)
  // Sixteen bytes at a time: each byte doubled, then each pair doubled, fills a cell with v.
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi8(-1);
  __m128i extreme = full;  // bytes that were 0 or 255 in every step so far
  for (; x + 16 <= n; x += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
    extreme =
        _mm_and_si128(extreme, _mm_or_si128(_mm_cmpeq_epi8(v, zero), _mm_cmpeq_epi8(v, full)));
    const __m128i lo = _mm_unpacklo_epi8(v, v), hi = _mm_unpackhi_epi8(v, v);
    __m128i* out = reinterpret_cast<__m128i*>(d + x);
    _mm_storeu_si128(out, _mm_or_si128(_mm_unpacklo_epi16(lo, lo), alpha));
    _mm_storeu_si128(out + 1, _mm_or_si128(_mm_unpackhi_epi16(lo, lo), alpha));
    _mm_storeu_si128(out + 2, _mm_or_si128(_mm_unpacklo_epi16(hi, hi), alpha));
    _mm_storeu_si128(out + 3, _mm_or_si128(_mm_unpackhi_epi16(hi, hi), alpha));
  }
  grey = _mm_movemask_epi8(extreme) != 0xFFFF;
#endif
  for (; x < n; ++x) {
    d[x] = 0xFF000000u | uint32_t(s[x]) * 0x010101u;
    if (s[x] != 0 && s[x] != 255) grey = true;
  }
  return grey;
}

}  // namespace

PixmapPtr AusKompakt(PixmapPtr picture, int* grauStufen) {
  if (!picture || picture->format != PF_I8) return picture;
  const int w = picture->width;
  auto out = TPixmap::MakeUncleared(w, picture->height, PF_RGBA8888);  // every row written
  if (!out) return nullptr;
  std::atomic<bool> grey{false};
  imaging::ParallelRanges(picture->height, w, [&](int y0, int y1) {
    bool found = false;
    for (int y = y0; y < y1; ++y) found |= WidenGreyRow(picture->Row(y), out->Row32(y), w);
    if (found) grey.store(true, std::memory_order_relaxed);
  });
  if (grauStufen) *grauStufen = grey ? 255 : 2;
  return out;
}

std::string ScanFehlerText(const std::string& path) {
  const std::string datei = PathFileName(path);
  if (FileKind(path) != 1) return "Die Bilddatei " + datei + " fehlt.";
  if (const auto size = ZuGross(path))
    return "Die Bilddatei " + datei + " ist mit " + GroessenText(*size) +
           " Pixeln zu groß; verarbeitet werden Scans bis " + Millionen(kMaxScanPixels) +
           " Millionen Pixel.";
  if (ScanOhneSpeicher(path)) return SpeicherFehltText(path);
  return "Die Bilddatei " + datei + " ist beschädigt oder kein Bild, das gelesen werden kann.";
}

bool LadefehlerGemeldet(const std::string& path) {
  return !path.empty() && std::exchange(ladefehlerGemeldet, std::string()) == path;
}

std::string SpeicherFehltText(const std::string& path) {
  return "Die Bilddatei " + PathFileName(path) +
         " kann nicht verarbeitet werden (zu wenig Speicher); die Datei selbst ist nicht "
         "beschädigt.";
}

bool ScanOhneSpeicher(const std::string& path) { return !path.empty() && speicherFehlte == path; }

bool ScanLesbar(const std::string& path) {
  SetPointer(Pointer::Wait);
  TakeMemoryShortage();  // a note left by earlier work is not this load's
  const bool lesbar =
      TakePrefetchedScanKompakt(path) != nullptr || LadeScanKompakt(path) != nullptr;
  const bool ohneSpeicher = TakeMemoryShortage();  // taken in any case: no note outlives its load
  MerkeSpeicher(path, !lesbar && ohneSpeicher);
  WaitPointerUntilLater();
  return lesbar;
}

PixmapPtr LadeOriginal(const std::string& path) {
  SetPointer(Pointer::Wait);
  int grau = 0;          // the scan kind, when the widening of a compact scan found it
  TakeMemoryShortage();  // a note left by earlier work is not this load's
  PixmapPtr picture = TakePrefetchedScan(path, &grau);
  if (!picture) picture = LadeScan(path);
  const bool ohneSpeicher = TakeMemoryShortage();  // taken in any case: no note outlives its load
  MerkeSpeicher(path, !picture && ohneSpeicher);
  ladefehlerGemeldet.clear();
  if (!picture) {
    if (const auto size = ZuGross(path)) {
      const std::string key = path + "|" + GroessenText(*size);
      if (gemeldeteGrosseScans.insert(key).second) {
        ladefehlerGemeldet = path;
        NotifyUser("Die Seite " + std::to_string(AktSeite) + " ist zu groß: " + PathFileName(path) +
                   " hat " + GroessenText(*size) + " Pixel (" +
                   Millionen(int64_t(size->width) * size->height) +
                   " Millionen).\nVerarbeitet werden Scans bis " + Millionen(kMaxScanPixels) +
                   " Millionen Pixel; ein A3-Scan mit 600 dpi hat etwa 70 Millionen. Bitte die "
                   "Seite mit geringerer "
                   "Auflösung scannen.");
      }
    }
  }
  if (picture) {
    if (const auto page = AktuelleSeite()) {
      page->GrauStufen = grau != 0 ? grau : IstGraustufenBild(*picture);
      page->VorabGroesseEintragen(picture);
    }
  }
  WaitPointerUntilLater();
  return picture;
}

namespace {

// True when a pixel of cells p[0 .. n) has a red byte (its first byte) other than 0 and 255.
bool HasGreyRed(const uint32_t* p, int n) {
  int i = 0;
#if defined(__SSE2__)
  // Eight cells at a time: each red byte compared with 0 and with 255.
  const __m128i low = _mm_set1_epi32(0xFF), zero = _mm_setzero_si128();
  for (; i + 8 <= n; i += 8) {
    const __m128i a = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), low);
    const __m128i b =
        _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 4)), low);
    const __m128i okA = _mm_or_si128(_mm_cmpeq_epi32(a, zero), _mm_cmpeq_epi32(a, low));
    const __m128i okB = _mm_or_si128(_mm_cmpeq_epi32(b, zero), _mm_cmpeq_epi32(b, low));
    if (_mm_movemask_epi8(_mm_and_si128(okA, okB)) != 0xFFFF) return true;
  }
#endif
  for (; i < n; ++i) {
    const uint32_t red = p[i] & 0xFFu;
    if (red != 0 && red != 255) return true;
  }
  return false;
}

}  // namespace

int IstGraustufenBild(const TPixmap& picture) {
  if (picture.BytesPerPixel() != 4) return 255;
  // A grey scan usually shows a grey pixel in its first rows: look there first, then let
  // several threads search the rest (a black-and-white scan is searched to its end).
  const int w = picture.width, h = picture.height;
  const int first = std::min(h, 16);
  for (int y = 0; y < first; ++y)
    if (HasGreyRed(picture.Row32(y), w)) return 255;
  std::atomic<bool> grey{false};
  imaging::ParallelRanges(h - first, w, [&](int y0, int y1) {
    for (int y = first + y0; y < first + y1 && !grey.load(std::memory_order_relaxed); ++y)
      if (HasGreyRed(picture.Row32(y), w)) grey.store(true, std::memory_order_relaxed);
  });
  return grey ? 255 : 2;
}

PixmapPtr TurnHalf(const TPixmap& picture) {
  const PixmapPtr converted =
      picture.format == PF_RGBA8888 ? nullptr : picture.Convert(PF_RGBA8888);
  const TPixmap& src = converted ? *converted : picture;
  const int w = src.width, h = src.height;
  auto out = TPixmap::MakeUncleared(w, h, PF_RGBA8888);
  if (!out) return nullptr;
  // Row y reversed becomes row h - 1 - y: the whole pixel buffer read backwards.
  imaging::ParallelRanges(h, w, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      const uint32_t* s = src.Row32(y);
      std::reverse_copy(s, s + w, out->Row32(h - 1 - y));
    }
  });
  return out;
}

PixmapPtr TurnQuarter(const TPixmap& picture) {
  const PixmapPtr converted =
      picture.format == PF_RGBA8888 ? nullptr : picture.Convert(PF_RGBA8888);
  const TPixmap& src = converted ? *converted : picture;
  const int w = src.width, h = src.height;
  auto out = TPixmap::Make(h, w, PF_RGBA8888);
  if (!out) return nullptr;
  // Destination pixel (h - 1 - y, x) = source pixel (x, y), in tiles for the caches.
  constexpr int kTile = 64;
  imaging::ParallelRanges((w + kTile - 1) / kTile, static_cast<long long>(h) * kTile,
                          [&](int t0, int t1) {
                            for (int x0 = t0 * kTile; x0 < std::min(w, t1 * kTile); x0 += kTile) {
                              const int x1 = std::min(w, x0 + kTile);
                              for (int y0 = 0; y0 < h; y0 += kTile) {
                                const int y1 = std::min(h, y0 + kTile);
                                for (int y = y0; y < y1; ++y) {
                                  const uint32_t* s = src.Row32(y);
                                  const int dx = h - 1 - y;
                                  for (int x = x0; x < x1; ++x) out->Row32(x)[dx] = s[x];
                                }
                              }
                            }
                          });
  return out;
}

PixmapPtr Drehe180(const PixmapPtr& picture) {
  if (!picture) return nullptr;
  SetPointer(Pointer::Wait);
  auto out = TurnHalf(*picture);
  WaitPointerUntilLater();
  return out;
}

PixmapPtr Drehe90(const PixmapPtr& picture) {
  if (!picture) return nullptr;
  return TurnQuarter(*picture);
}

std::optional<TrimWindow> ComputeTrim(int pw, int ph, int x, int y, int w, int h) {
  if (!(w > 9 && h > 9)) return std::nullopt;
  long long X = x, Y = y, W = w, H = h;
  if (X + W > pw) W = pw - X - 1;
  if (Y + H > ph) H = ph - Y - 1;
  if (X < 0) W += X, X = 0;
  if (Y < 0) H += Y, Y = 0;
  if (W < 1 || H < 1) return std::nullopt;
  return TrimWindow{int(X), int(Y), int(W), int(H)};
}

void RealVerkleinerung(int x, int y, int w, int h) {
  if (!ArbeitsBild) return;
  const auto t = ComputeTrim(ArbeitsBild->width, ArbeitsBild->height, x, y, w, h);
  if (!t) return;
  if (auto trimmed = CopyPicture(*ArbeitsBild->Window(t->x, t->y, t->w, t->h)))
    ArbeitsBild = trimmed;
}

namespace {

// Trims the working picture to the page's frame. When the skew step follows, corrects the
// trimmed area and no one keeps the trimmed picture itself, the skew reads it through a window
// and the copy is saved. False when memory ran out for the trimmed copy: the untrimmed page
// must not go on in its place.
bool SchneideZu(const TSeitenInfo& page, int preview, int until) {
  const auto& r = page.MainRect;
  if (!r || r->B <= 9 || r->H <= 9) return true;
  const auto t = ComputeTrim(ArbeitsBild->width, ArbeitsBild->height, r->X, r->Y, r->B, r->H);
  const bool skewFollows =
      until != 1 && preview != 1 && t && ComputeSkewGeometry(page.HandWinkel, t->w, t->h).applies;
  if (skewFollows) {
    ArbeitsBild = ArbeitsBild->Window(t->x, t->y, t->w, t->h);
    return true;
  }
  TakeMemoryShortage();
  RealVerkleinerung(r->X, r->Y, r->B, r->H);
  return !TakeMemoryShortage();
}

// The steps of DoTheSteps.
bool Ableiten(int preview, int until) {
  const auto fail = [] {
    ArbeitsBild.reset();
    AnzeigeBild.reset();
    return false;
  };
  // Past the load, a step gives no picture only when memory runs out.
  const auto ohneSpeicher = [&] {
    MerkeSpeicher(ScanPfad(AktSeite), true);
    return fail();
  };
  // The display copy is taken by sharing the picture of that moment: every step makes a new
  // working picture, so the shared one stays as it was. Only when both still name the same
  // picture before the lines are cut (or at the end) does it become a real copy.
  const auto keep = [preview](int step) {
    if (preview >= step) AnzeigeBild = ArbeitsBild;
  };
  const auto separate = [] {
    if (!AnzeigeBild || AnzeigeBild != ArbeitsBild) return true;
    AnzeigeBild = CopyPicture(*ArbeitsBild);
    return AnzeigeBild != nullptr;
  };
  const auto finish = [&] { return separate() ? true : ohneSpeicher(); };

  const auto page = AktuelleSeite();
  if (!page) return fail();

  // Step 0: load and turns (the display copy is the scan before the turns). The pictures
  // that are replaced whatever happens give their memory back before the scan is read.
  ArbeitsBild.reset();
  if (preview >= 0) AnzeigeBild.reset();
  ArbeitsBild = LadeOriginal(ScanPfad(AktSeite));
  if (!ArbeitsBild) return fail();
  keep(0);
  if (page->Muss180Grad == 1) ArbeitsBild = Drehe180(ArbeitsBild);
  if (ArbeitsBild && page->Muss90Grad == 1) ArbeitsBild = Drehe90(ArbeitsBild);
  if (!ArbeitsBild) return ohneSpeicher();
  if (until == 0) return finish();

  // Step 1: trim.
  if (!SchneideZu(*page, preview, until)) return ohneSpeicher();
  keep(1);
  if (until == 1) return finish();

  // Step 2: skew.
  ArbeitsBild = KorrigiereDrehung(page->HandWinkel, ArbeitsBild);
  if (!ArbeitsBild) return ohneSpeicher();
  page->Weit = ArbeitsBild->width;
  page->Hoch = ArbeitsBild->height;
  keep(2);
  if (until == 2) return finish();

  // Step 3: contrast (from the display copy) and the cleaning rectangles.
  ArbeitsBild = ClearPixmap();
  if (!ArbeitsBild) return ohneSpeicher();
  if (page->ClearRects) {
    for (const std::string& entry : *page->ClearRects) {
      const auto v = ParseClearRect(entry);
      ReinigeRect(v[0], v[1], v[2], v[3]);
    }
  }
  keep(3);
  if (until == 3) return finish();

  // Step 4: the lines. No display copy after this step.
  if (!separate()) return ohneSpeicher();
  TakeMemoryShortage();
  if (CutLinesStep)
    CutLinesStep(ArbeitsBild);
  else
    AddContents(ArbeitsBild);
  // A line without its pictures leaves the page not computed.
  if (TakeMemoryShortage()) return ohneSpeicher();
  return true;
}

}  // namespace

bool DoTheSteps(int preview, int until) {
  try {
    return Ableiten(preview, until);
  } catch (const std::bad_alloc&) {
    // Memory that ran out for a step's own buffers ends the derivation as for its pictures.
    MerkeSpeicher(ScanPfad(AktSeite), true);
    ArbeitsBild.reset();
    AnzeigeBild.reset();
    return false;
  }
}

void LeereBilder() {
  DropPrefetchedScans();
  gemeldeteGrosseScans.clear();
  speicherFehlte.clear();
  ArbeitsBild = AnzeigeBild = CanvasBild = KleinBild = nullptr;
  RandStreifenLinks = RandStreifenRechts = nullptr;
  TSaving::Liste.Clear();
  LeereRenderImages();
  VergissVorschauBericht();
}
