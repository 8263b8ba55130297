#include "imaging/contrast.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "imaging/parallel.h"
#include "imaging/state.h"
#include "model/progress.h"
#include "platform/core/services.h"
#include "platform/core/system.h"

namespace {

inline int Grey(uint32_t v) { return static_cast<int>(v & 0xFFu); }

int ClampInt(int v, int lo, int hi) { return std::min(std::max(v, lo), hi); }

// Frame columns of one row: the outer two at each side, clipped to the row.
void FrameColumns(uint32_t* row, int width) {
  for (int x : {0, 1, width - 2, width - 1})
    if (x >= 0 && x < width) row[x] = kTransparent;
}

bool IsFrameRow(int y, int height) { return y < 2 || y >= height - 2; }

}  // namespace

ContrastPoints ClampContrastPoints(int schwarzPunkt, int weissPunkt) {
  ContrastPoints p;
  p.schwarz = ClampInt(schwarzPunkt, 5, 200);
  p.weiss = std::max(ClampInt(weissPunkt, 50, 250), p.schwarz + 5);
  return p;
}

namespace {

// Adds the cells p[0 .. n) to the range.
void AddToRange(const uint32_t* p, int n, GreyRange& r) {
  int i = 0;
#if defined(__SSE2__)
  // Four cells at a time, byte by byte: only the low byte of each cell is kept (the others
  // become 0); bytes 0 and 1 count as 255 for the darkest, 254 and 255 as 0 for the lightest.
  const __m128i low = _mm_set1_epi32(0xFF);
  const __m128i one = _mm_set1_epi8(1), zero = _mm_setzero_si128(), full = _mm_set1_epi8(-1);
  __m128i dark = full, light = zero;
  for (; i + 4 <= n; i += 4) {
    const __m128i v = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), low);
    const __m128i belowTwo = _mm_cmpeq_epi8(_mm_subs_epu8(v, one), zero);
    dark = _mm_min_epu8(dark, _mm_or_si128(v, belowTwo));
    const __m128i aboveLight = _mm_cmpeq_epi8(_mm_adds_epu8(v, one), full);
    light = _mm_max_epu8(light, _mm_andnot_si128(aboveLight, v));
  }
  alignas(16) uint8_t d[16], l[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(d), dark);
  _mm_store_si128(reinterpret_cast<__m128i*>(l), light);
  for (int k = 0; k < 16; k += 4) {
    r.darkest = std::min(r.darkest, int(d[k]));
    r.lightest = std::max(r.lightest, int(l[k]));
  }
#endif
  for (; i < n; ++i) {
    const int v = Grey(p[i]);
    if (v < r.darkest && v >= 2) r.darkest = v;
    if (v > r.lightest && v <= 253) r.lightest = v;
  }
}

// The range of the pixels in columns x0 .. x1 - 1 of rows y0 .. y1 - 1.
GreyRange ScanRange(const TPixmap& picture, int x0, int y0, int x1, int y1) {
  const int h = std::max(y1 - y0, 0);
  std::vector<GreyRange> parts(static_cast<size_t>(h));
  imaging::ParallelRanges(h, x1 - x0, [&](int r0, int r1) {
    GreyRange r;
    for (int y = y0 + r0; y < y0 + r1; ++y) AddToRange(picture.Row32(y) + x0, x1 - x0, r);
    parts[static_cast<size_t>(r0)] = r;
  });
  GreyRange all;
  for (const auto& r : parts) {
    all.darkest = std::min(all.darkest, r.darkest);
    all.lightest = std::max(all.lightest, r.lightest);
  }
  return all;
}

}  // namespace

GreyRange ScanGreyRange(const TPixmap& picture) {
  if (picture.BytesPerPixel() != 4) return {};
  return ScanRange(picture, 0, 0, picture.width, picture.height);
}

std::array<uint32_t, 256> ContrastTable(const GreyRange& range, const ContrastPoints& points) {
  std::array<uint32_t, 256> table{};
  const double factor = 255.0 / (range.lightest - range.darkest);
  const double second = 255.0 / (points.weiss - points.schwarz);
  for (int v = 0; v < 256; ++v) {
    const int t = ClampInt(static_cast<int>((v - range.darkest) * factor), 0, 255);
    if (t > points.weiss) {
      table[size_t(v)] = kTransparent;
    } else if (t < points.schwarz) {
      table[size_t(v)] = kSchwarz;
    } else {
      const int g = ClampInt(static_cast<int>((t - points.schwarz) * second), 0, 255);
      table[size_t(v)] = kSchwarz + uint32_t(g) * 0x010101u;
    }
  }
  return table;
}

void AdjustKontrast(TPixmap& picture, int schwarzPunkt, int weissPunkt) {
  if (picture.BytesPerPixel() != 4) return;
  const GreyRange range = ScanGreyRange(picture);
  if (!range.Usable()) return;
  const auto table = ContrastTable(range, ClampContrastPoints(schwarzPunkt, weissPunkt));
  const int w = picture.width;
  imaging::ParallelRanges(picture.height, w, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      uint32_t* row = picture.Row32(y);
      for (int x = 0; x < w; ++x) row[x] = table[row[x] & 0xFFu];
    }
  });
}

void DrawFrame(TPixmap& picture) {
  if (picture.BytesPerPixel() != 4) return;
  const int w = picture.width, h = picture.height;
  for (int y = 0; y < h; ++y) {
    uint32_t* row = picture.Row32(y);
    if (IsFrameRow(y, h))
      std::fill(row, row + w, kTransparent);
    else
      FrameColumns(row, w);
  }
}

namespace {

// The first x in [x, end) where a dark patch starts in scan order: the cell has grey 0 and
// neither its left neighbour nor the cell above is opaque black; end when there is none. The
// cells passed over would each have been passed over one by one as well: a cell that is not
// such a start is left alone, so it changes nothing for the cells after it. (x >= 1.)
int NextPatchStart(const uint32_t* row, const uint32_t* above, int x, int end) {
#if defined(__SSE2__)
  const __m128i low = _mm_set1_epi32(0xFF), zero = _mm_setzero_si128();
  const __m128i black = _mm_set1_epi32(static_cast<int>(kSchwarz));
  for (; x + 4 <= end; x += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
    const __m128i dark = _mm_cmpeq_epi32(_mm_and_si128(v, low), zero);
    if (_mm_movemask_epi8(dark) == 0) continue;
    const __m128i left = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x - 1));
    const __m128i up = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + x));
    const __m128i joined = _mm_or_si128(_mm_cmpeq_epi32(left, black), _mm_cmpeq_epi32(up, black));
    if (_mm_movemask_epi8(_mm_andnot_si128(joined, dark)) != 0) break;
  }
#endif
  while (x < end && (Grey(row[x]) != 0 || row[x - 1] == kSchwarz || above[x] == kSchwarz)) ++x;
  return x;
}

}  // namespace

namespace {

// The speck removal of row y: P runs over `row`; `above` is row y - 1 as it ends up,
// `below` and `below2` rows y + 1 and y + 2 as they are when row y's turn comes. Writes
// `row` and `below`.
void CleanRow(const uint32_t* above, uint32_t* row, uint32_t* below, const uint32_t* below2,
              int w) {
  const auto black = [](uint32_t v) { return v == kSchwarz; };
  for (int x = 2; x <= w - 3; ++x) {
    // Only a pixel that starts a dark patch in scan order.
    x = NextPatchStart(row, above, x, w - 2);
    if (x > w - 3) break;
    uint32_t& P = row[x];
    const bool pBlack = black(P);
    if (black(row[x + 1])) {
      const int c = int(pBlack) + int(black(above[x + 1]));
      const bool f = black(below[x + 1]);
      if (black(row[x + 2])) {
        if (f || c > 0) continue;
        row[x + 1] = kTransparent;
      } else if (f) {
        if (c > 0) continue;
        row[x + 1] = kTransparent;
      } else if (c == 1) {
        row[x + 1] = kTransparent;
      } else if (c == 2) {
        continue;
      }
    }
    if (black(below[x])) {
      const int b = int(pBlack) + int(black(below[x - 1]));
      const bool g = black(below2[x]);
      const bool br = black(below[x + 1]);
      if (!br && g) {
        if (b == 0) below[x] = P = kTransparent;
      } else if (!br) {
        if (b == 1)
          below[x] = P = kTransparent;
        else if (b == 0)
          P = kTransparent;
      } else if (!g && b == 0) {
        below[x] = P = kTransparent;
      }
    } else {
      P = kTransparent;
    }
  }
}

// Row y of a black-and-white page before the speck removal: paper (every cell whose grey is
// not 0) transparent white, the frame (outer two rows and columns) too.
void WhitenRow(const TPixmap& src, int y, uint32_t* d) {
  const int w = src.width;
  if (IsFrameRow(y, src.height)) {
    std::fill(d, d + w, kTransparent);
    return;
  }
  const uint32_t* s = src.Row32(y);
  int x = 0;
#if defined(__SSE2__)
  // Four cells at a time: those with grey 0 kept, the others transparent white.
  const __m128i low = _mm_set1_epi32(0xFF), zero = _mm_setzero_si128();
  const __m128i paper = _mm_set1_epi32(static_cast<int>(kTransparent));
  for (; x + 4 <= w; x += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
    const __m128i ink = _mm_cmpeq_epi32(_mm_and_si128(v, low), zero);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x),
                     _mm_or_si128(_mm_and_si128(ink, v), _mm_andnot_si128(ink, paper)));
  }
#endif
  for (; x < w; ++x) d[x] = (s[x] & 0xFFu) ? kTransparent : s[x];
  FrameColumns(d, w);
}

// The speck removal on several threads, with the result of one pass in scan order.
//
// Row y's pass writes rows y and y + 1 and reads rows y - 1 to y + 2, so a row's outcome
// depends on every row above it. The page is cut into bands that run at the same time, each
// as if the band above had changed nothing at their border (it reads its own copies of the
// rows across the border and writes what would spill across into a copy). Then the bands
// are checked from the top: where the band above did change the border, the band is run
// again from its first row with the true rows until its state meets the one it had
// computed: after row y, only row y as it ends up and row y + 1 as it stands decide
// everything below, since the rows further down are still untouched. Each band keeps row
// y + 1 as it stood after its first rows for that comparison.
// Bands are at least this many rows high (a band is run again in part at most).
constexpr int kMinBandRows = 64;

class BandCleaning {
 public:
  BandCleaning(const TPixmap& src, TPixmap& out, int bands)
      : src_(src), out_(out), w_(src.width), h_(src.height) {
    const int rows = h_;
    for (int b = 0; b < bands; ++b) {
      Band band;
      band.y0 = int(int64_t(rows) * b / bands);
      band.y1 = int(int64_t(rows) * (b + 1) / bands);
      bands_.push_back(std::move(band));
    }
  }

  void Run() {
    imaging::RunChunks(int(bands_.size()), [&](int b) { RunBand(b); });
    for (size_t b = 1; b < bands_.size(); ++b) Reconcile(int(b));
  }

 private:
  static constexpr int kSnapshots = 16;

  struct Band {
    int y0 = 0, y1 = 0;                   // rows [y0, y1) belong to the band
    std::vector<uint32_t> above;          // row y0 - 1 before the speck removal
    std::vector<uint32_t> first;          // row y0 before the speck removal
    std::vector<uint32_t> spill, spill2;  // rows y1 and y1 + 1, as the band's rows leave them
    std::vector<std::vector<uint32_t>> snapshots;  // row y0 + k + 1 after row y0 + k's pass
  };

  std::vector<uint32_t> Whitened(int y) const {
    std::vector<uint32_t> row(size_t(w_), kTransparent);
    if (y >= 0 && y < h_) WhitenRow(src_, y, row.data());
    return row;
  }

  int FirstCleanRow(const Band& b) const { return std::max(b.y0, 2); }
  int EndCleanRow(const Band& b) const { return std::min(b.y1, h_ - 2); }

  void RunBand(int index) {
    Band& b = bands_[size_t(index)];
    b.above = Whitened(b.y0 - 1);
    b.spill = Whitened(b.y1);
    b.spill2 = Whitened(b.y1 + 1);
    const auto row = [&](int y) -> uint32_t* {
      if (y == b.y0 - 1) return b.above.data();
      if (y == b.y1) return b.spill.data();
      if (y == b.y1 + 1) return b.spill2.data();
      return out_.Row32(y);
    };
    // Each row is whitened just before the pass that first reads it (two rows ahead), so
    // the pass finds it in the cache.
    int whitened = b.y0;
    const auto whitenTo = [&](int end) {
      for (end = std::min(end, b.y1); whitened < end; ++whitened)
        WhitenRow(src_, whitened, out_.Row32(whitened));
    };
    whitenTo(b.y0 + 1);
    b.first.assign(out_.Row32(b.y0), out_.Row32(b.y0) + w_);
    for (int y = FirstCleanRow(b); y < EndCleanRow(b); ++y) {
      whitenTo(y + 3);
      CleanRow(row(y - 1), row(y), row(y + 1), row(y + 2), w_);
      if (index > 0 && y - b.y0 < kSnapshots) b.snapshots.emplace_back(row(y + 1), row(y + 1) + w_);
    }
    whitenTo(b.y1);
  }

  bool Same(const uint32_t* a, const uint32_t* b) const { return std::equal(a, a + w_, b); }

  // Band `index` once every band above it holds its true result.
  void Reconcile(int index) {
    Band& b = bands_[size_t(index)];
    const Band& up = bands_[size_t(index - 1)];
    const uint32_t* trueAbove = out_.Row32(b.y0 - 1);
    if (Same(trueAbove, b.above.data()) && Same(up.spill.data(), b.first.data())) return;

    // Run again from the band's first row: `above` ends up as it is, `row` and `below` as
    // they stand, `below2` still untouched.
    std::vector<uint32_t> above(trueAbove, trueAbove + w_), row = up.spill;
    std::vector<uint32_t> below = Whitened(b.y0 + 1), below2 = Whitened(b.y0 + 2);
    const int end = EndCleanRow(b);
    int y = b.y0;
    for (; y < end; ++y) {
      CleanRow(above.data(), row.data(), below.data(), below2.data(), w_);
      const int k = y - b.y0;
      if (k < int(b.snapshots.size()) && Same(row.data(), out_.Row32(y)) &&
          Same(below.data(), b.snapshots[size_t(k)].data()))
        return;  // from here on the band's own run is the true one
      std::copy(row.begin(), row.end(), out_.Row32(y));
      above.swap(row);
      row.swap(below);
      below.swap(below2);
      below2 = Whitened(y + 3);
    }
    // Run again to the band's end: what spills into the band below is new as well.
    b.spill = row;
  }

  const TPixmap& src_;
  TPixmap& out_;
  const int w_, h_;
  std::vector<Band> bands_;
};

}  // namespace

void ReinigeSWBild(TPixmap& picture) {
  const int w = picture.width, h = picture.height;
  if (w < 5 || h < 5 || picture.BytesPerPixel() != 4) return;
  for (int y = 2; y <= h - 3; ++y)
    CleanRow(picture.Row32(y - 1), picture.Row32(y), picture.Row32(y + 1), picture.Row32(y + 2), w);
}

PixmapPtr ClearPixmapFrom(const TPixmap& source, int grauStufen, int schwarzPunkt, int weissPunkt) {
  const PixmapPtr converted = source.format == PF_RGBA8888 ? nullptr : source.Convert(PF_RGBA8888);
  const TPixmap& src = converted ? *converted : source;
  auto out = TPixmap::MakeUncleared(src.width, src.height, PF_RGBA8888);  // all written below
  if (!out) return nullptr;
  const int w = src.width, h = src.height;

  if (grauStufen == 2) {
    // Paper (everything not black-grey 0) becomes transparent white, the frame too, then the
    // specks go; in bands on several threads when the page is large enough.
    const int bands = std::min<int>(imaging::Rechenfaeden() * 2, h / kMinBandRows);
    if (bands >= 2 && w >= 5) {
      BandCleaning(src, *out, bands).Run();
      return out;
    }
    imaging::ParallelRanges(h, w, [&](int y0, int y1) {
      for (int y = y0; y < y1; ++y) WhitenRow(src, y, out->Row32(y));
    });
    ReinigeSWBild(*out);
    return out;
  }

  // The frame is drawn first; its transparent white never counts for the range, so the
  // range of the inner pixels is the range of the framed picture.
  GreyRange range;
  if (h > 4 && w > 4) range = ScanRange(src, 2, 2, w - 2, h - 2);
  std::array<uint32_t, 256> table{};
  if (range.Usable()) table = ContrastTable(range, ClampContrastPoints(schwarzPunkt, weissPunkt));
  imaging::ParallelRanges(h, w, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      uint32_t* d = out->Row32(y);
      if (IsFrameRow(y, h)) {
        std::fill(d, d + w, kTransparent);
        continue;
      }
      const uint32_t* s = src.Row32(y);
      if (range.Usable())
        for (int x = 0; x < w; ++x) d[x] = table[s[x] & 0xFFu];
      else
        std::copy(s, s + w, d);
      FrameColumns(d, w);
    }
  });
  return out;
}

void WipeRect(TPixmap& picture, long long x, long long y, long long w, long long h) {
  if (picture.BytesPerPixel() != 4) return;
  const long long pw = picture.width, ph = picture.height;
  if (x >= pw - 4 || y >= ph - 4) return;
  if (x < 0) w += x, x = 0;
  if (y < 0) h += y, y = 0;
  w = std::min(w, pw - x);
  h = std::min(h, ph - y);
  if (w <= 0 || h <= 0) return;
  for (long long r = y; r < y + h; ++r) {
    uint32_t* row = picture.Row32(int(r)) + x;
    std::fill(row, row + w, kTransparent);
  }
}

std::array<int, 4> ParseClearRect(const std::string& entry) {
  std::array<int, 4> v{};
  size_t pos = 0;
  for (size_t i = 0; i < v.size() && pos <= entry.size(); ++i) {
    size_t comma = entry.find(',', pos);
    if (comma == std::string::npos) comma = entry.size();
    const char* b = entry.data() + pos;
    const char* e = entry.data() + comma;
    while (b < e && (*b == ' ' || *b == '\t')) ++b;
    if (b < e && *b == '+') ++b;
    long long n = 0;
    if (std::from_chars(b, e, n).ec == std::errc::result_out_of_range)
      n = (*b == '-') ? INT_MIN : INT_MAX;
    v[i] = static_cast<int>(std::clamp<long long>(n, INT_MIN, INT_MAX));
    if (comma == entry.size()) break;
    pos = comma + 1;
  }
  return v;
}

int PruefeNachbarn(TPixmap& picture, int x, int y) {
  if (!picture.Contains(x, y) || picture.BytesPerPixel() != 4) return 0;
  const auto black = [&](int px, int py) {
    return picture.Contains(px, py) && picture.Row32(py)[px] == kSchwarz;
  };
  const int count =
      int(black(x - 1, y)) + int(black(x + 1, y)) + int(black(x, y - 1)) + int(black(x, y + 1));
  if (count == 1) picture.Row32(y)[x] = kTransparent;
  return count;
}

uint32_t MittelGrau(const TPixmap& picture, int x, int y, int n) {
  if (n <= 0) return 0;
  long long sum = 0;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) sum += picture.ReadPixel(x + i, y + j) & 0xFFu;
  return uint32_t(sum / n / n) * 0x010101u;
}

PixmapPtr ClearPixmap() {
  if (!AnzeigeBild) return nullptr;
  SetPointer(Pointer::Wait);
  const auto page = AktuelleSeite();
  const int grau = page ? page->GrauStufen : 255;
  const int s = page ? page->SchwarzPunkt : 5, w = page ? page->WeissPunkt : 250;
  auto out = ClearPixmapFrom(*AnzeigeBild, grau, s, w);
  RuheBis = MillisecondTicks() + 1000;
  return out;
}

PixmapPtr AdjustKontrast(const PixmapPtr& picture) {
  if (!picture) return picture;
  const auto page = AktuelleSeite();
  AdjustKontrast(*picture, page ? page->SchwarzPunkt : 5, page ? page->WeissPunkt : 250);
  return picture;
}

void ReinigeRect(int x, int y, int w, int h) {
  if (!ArbeitsBild || ArbeitsBild->BytesPerPixel() != 4) return;
  const auto page = AktuelleSeite();
  const long long ox = page && page->MainRect ? page->MainRect->X : 0;
  const long long oy = page && page->MainRect ? page->MainRect->Y : 0;
  WipeRect(*ArbeitsBild, x - ox, y - oy, w, h);
}
